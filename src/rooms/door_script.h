#pragma once
// Door_script: anything that opens with one press and stays open — a door, a
// cupboard, a drawer. Its state is door_arr[door number], saved at once; the
// open look is rebuilt from it at every start.
#include <vector>

#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of Door_script, one set per world.
struct Door_scriptState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class Door_script : public BehaviourOf<Door_script> {
public:
    static constexpr const char* kClassName = "Door_script";

    // ---- scene settings, in declaration order
    Node* move_clip = nullptr; // shown when the door opens; none: the door itself
    bool just_show = false;
    bool just_skew = false;    // "top" and "bot" are shown at every start
    float moveX = 0;           // move variant: where the open door stands, in world units
    float moveY = 0;
    bool zooming = false;      // reacts only while a zoom view is open
    int saw_another_hint = 0;  // clue index marked seen on a press; 0 for none
    int iobj_remove = 0;       // item used up on a press; 0 for none
    int door_val = 0;          // index of door_arr; 0: the number in the name ("door3")
    bool open_eff = true;
    std::vector<Node*> hide_arr;
    std::vector<Node*> show_arr;

    // ---- class-wide
    Door_scriptState& cs() const { return state<Door_scriptState>(); }

    void start() override;
    void on_pointer_down() override;

    // The open look: "panel" hidden, "object" shown, then the lists.
    void hide_show_fun();

    // The move variant: a point is set and neither just_show nor just_skew.
    bool moves() const { return (moveX != 0 || moveY != 0) && !just_show && !just_skew; }

    static void register_class(BehaviourRegistry& reg);

private:
    lk::Global* root_global() const;
    // door_val, from the name when 0; -1 when there is no number in 0 to 104.
    int door_number();
};

} // namespace lk
