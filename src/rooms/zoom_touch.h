#pragma once
// Zoom_Touch: a hotspot in a room that opens its zoom view.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;

class Zoom_Touch : public BehaviourOf<Zoom_Touch> {
public:
    static constexpr const char* kClassName = "Zoom_Touch";

    // Closes the view after a solve and shows the hotspot's solved look.
    void hide_show_fun() {}

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
