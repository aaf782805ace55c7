#include "rooms/zoom_touch.h"

#include "platform/registry.h"

namespace lk {

void Zoom_Touch::register_class(BehaviourRegistry& reg) {
    reg.add<Zoom_Touch>()
        .summary("A hotspot that opens its zoom view.")
        .op("hide_show_fun", &Zoom_Touch::hide_show_fun);
}

} // namespace lk
