#pragma once
// The moves a player has in a settled game: a click on every pressable thing
// on top, a drag of every held item onto every target in view, and each
// unsolved puzzle of the open view solved as one step.
#include <string>
#include <vector>

namespace lk {
class Node;
class World;
}

namespace lk::solve {

struct Action {
    enum class Kind { Click, Drag, Puzzle };
    Kind kind = Kind::Click;
    std::string node;   // what is clicked, the item dragged, or the puzzle's node
    std::string target; // the drag's target
    int item = 0;       // the item dragged
    std::string label;  // for reports: "click Bg1/obj1", "drag item 2 onto Bg2/sward_hit1", "solve zoom3"
};

std::vector<Action> actions_of(World& world);

// Where a press on the node lands, as autoplay presses it: its collider's
// centre, else its sprite's, else its origin (world units).
struct PressPoint {
    float x = 0, y = 0;
};
PressPoint press_point(const Node& n);

// Whether a press at the node's press point lands on the node itself.
bool on_top(World& world, Node& n);

// Whether a drop of the item on the target can hit, by the targets' rules
// (a single spot takes its one item, a spot of a panel an item of its range,
// a reusable item's targets that item); drops that cannot are not tried.
bool may_take(const Node& target, int item);

// The item number of an inventory item node ("7" under a slot), or -1.
int item_number(const Node& n);

} // namespace lk::solve
