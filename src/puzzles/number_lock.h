#pragma once
// NumberLock: a puzzle of keys whose entry must match the answer.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Node;

class NumberLock : public BehaviourOf<NumberLock> {
public:
    static constexpr const char* kClassName = "NumberLock";

    // A key of this lock was released.
    void click_fun(Node* key) { (void)key; }

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
