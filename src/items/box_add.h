#pragma once
// box_add: the inventory panel, a column of slots built from inv_arr.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;

class box_add : public BehaviourOf<box_add> {
public:
    static constexpr const char* kClassName = "box_add";

    // Begins the add animation of a newly collected item.
    void add_btn1() {}

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
