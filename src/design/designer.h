#pragma once
// Designer mode's state and actions, apart from any window: the scene file's
// text beside its tree, what check says of it, the selection, a drag in
// progress, the moves and their undo, and writing them back. The window
// hands it pointer positions in world units and keys; it changes the world's
// nodes and the file, and says what the panel shows.
#include <optional>
#include <string>
#include <vector>

#include "design/diagnosis.h"
#include "design/edit_log.h"
#include "design/panel.h"
#include "design/pick.h"
#include "design/scene_source.h"

namespace lk {
class BehaviourRegistry;
class Node;
class World;
}

namespace lk::design {

// The outline of a node, in world units.
struct Outline {
    bool has_collider = false;
    Vec2 collider[4]{};          // corners, in order round the box
    bool has_bounds = false;
    Vec2 bounds_min{}, bounds_max{}; // what the node and its children draw
};
Outline outline_of(World& world, const Node& n);
// Only the collider's corners (no draw list is made); false without one.
bool collider_corners(const Node& n, Vec2 out[4]);

class Designer {
public:
    explicit Designer(const BehaviourRegistry& registry) : registry_(registry) {}

    // A scene was just loaded from `text` (before the game adds nodes of its
    // own). `checked` is a tree of the same text not started yet, for check's
    // findings, when `root` already runs; null: `root` itself.
    void scene_loaded(std::string text, const Node& root, const Node* checked = nullptr);
    // The loaded tree now runs in `world`: waiting moves are shown again and
    // the selection is found by its path.
    void attach(World& world);

    // Pointer in world units (`screen`: window pixels, to tell one place from another).
    void press(World& world, Vec2 at, Vec2 screen);
    void move(World& world, Vec2 at, Vec2 screen, bool free);
    void release(World& world, Vec2 at, Vec2 screen, bool free);
    bool dragging() const { return drag_.has_value() && drag_->moved; }

    void nudge(World& world, int dx, int dy, bool big);
    // Scales the selection by one step up (+1) or down (-1).
    void scale_step(World& world, int direction);
    bool undo(World& world);
    // Writes the waiting moves into the file and checks the result; false
    // when nothing could be written (the panel's status says why).
    bool save(World& world, const std::string& file);

    Node* selected() const { return selected_; }
    void select(Node* n);
    Overlays& overlays() { return overlays_; }
    const EditLog& edits() const { return edits_; }
    const SceneSource& source() const { return source_; }
    const Diagnosis& diagnosis() const { return diagnosis_; }
    void set_status(std::vector<std::string> lines, bool ok) {
        status_ = std::move(lines);
        status_ok_ = ok;
    }
    // Adds a line to the status (a reload after a save keeps the save's result).
    void add_status(std::string line, bool ok);
    std::vector<PanelLine> panel(World& world) const;

private:
    struct Drag {
        Node* node = nullptr;
        Vec2 from{};      // press point, world
        Vec3 base{};      // the value when the drag began
        Vec3 shown{};     // the value the node shows now
        bool moved = false;
        Vec2 screen{};
    };
    void change(World& world, Field f, Vec3 to);

    const BehaviourRegistry& registry_;
    SceneSource source_;
    Diagnosis diagnosis_;
    EditLog edits_;
    PickCycle cycle_;
    Overlays overlays_;
    Node* selected_ = nullptr;
    std::string selected_path_;
    std::size_t stack_index_ = 0, stack_size_ = 0;
    std::vector<Node*> press_stack_;
    std::optional<Drag> drag_;
    std::vector<std::string> status_;
    bool status_ok_ = true;
};

} // namespace lk::design
