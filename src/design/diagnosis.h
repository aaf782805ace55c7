#pragma once
// What `latchkey check` says about a scene, and the steps of its game graph,
// taken from the tree just loaded and kept by node path, so that the panel
// can show a node's findings and the steps of the room the player is in.
#include <string>
#include <vector>

namespace lk {
class BehaviourRegistry;
class Node;
class World;
}

namespace lk::design {

struct NodeFinding {
    std::string path; // path_with_indexes(); "" for the root
    std::string message;
    bool error = true;
};

struct StepLine {
    std::string path;  // where the player acts
    std::string label; // "collect item 7"
    std::string needs; // "item 3, the clue of zoom4"; "" for nothing
    bool reachable = true;
};

struct Diagnosis {
    std::vector<NodeFinding> findings;
    std::vector<StepLine> steps;
    int errors = 0, warnings = 0;

    std::vector<const NodeFinding*> findings_of(const std::string& path) const;
    // The steps at nodes inside the place (a room or a view), in graph order.
    std::vector<const StepLine*> steps_in(const std::string& place) const;
};

// check_scene, and where the scene is a game (its root carries Global) the
// winnability findings and the game graph, as `latchkey check` reads them.
Diagnosis diagnose(const BehaviourRegistry& reg, const Node& root);

// The room or view the player looks at: an inner view, else a zoom view,
// else the room "Bg<current_bg>"; null on the title screen or without a game.
const Node* current_place(World& world);

} // namespace lk::design
