#pragma once
// MyScreenShot: captures the screen continuously; the zoom backdrop follows the capture's scale.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;

class MyScreenShot : public BehaviourOf<MyScreenShot> {
public:
    static constexpr const char* kClassName = "MyScreenShot";

    // Asks for a capture of the screen this frame.
    void Capture() {}

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
