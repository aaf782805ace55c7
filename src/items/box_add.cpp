#include "items/box_add.h"

#include "platform/registry.h"

namespace lk {

void box_add::register_class(BehaviourRegistry& reg) {
    reg.add<box_add>().summary("The inventory panel.").op("add_btn1", &box_add::add_btn1);
}

} // namespace lk
