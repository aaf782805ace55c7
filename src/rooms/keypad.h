#pragma once
// A behaviour whose child nodes are its keys. A Click_fun on such a child
// leaves out its own press feedback and hands the release to the keypad, so
// the buttons need not know which puzzles own keys.
#include "platform/component.h"

namespace lk {

class Node;

class Keypad : public ComponentInterface {
public:
    // A key (a child of the keypad's node) was released.
    virtual void key_released(Node* key) = 0;

protected:
    ~Keypad() = default;
};

} // namespace lk
