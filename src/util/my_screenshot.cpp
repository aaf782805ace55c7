/*
 * Registers the capture behaviour with a summary and no settings.
 */
#include "util/my_screenshot.h"

#include "platform/registry.h"

namespace lk {

void MyScreenShot::register_class(BehaviourRegistry& reg) {
    reg.add<MyScreenShot>().summary("Captures the screen for the zoom backdrop.");
}

} // namespace lk
