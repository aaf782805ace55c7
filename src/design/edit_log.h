#pragma once
// The designer's moves: the values waiting to be written, the undo stack,
// and the first text of each value touched, so that a node moved back is
// written back byte for byte as it was. Nodes are named by their paths, so
// the log outlives a reload of the scene.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/scene_source.h"
#include "platform/math.h"

namespace lk {
class Node;
}

namespace lk::design {

// Whole scene units, unless free (Shift held): x and y are rounded, z kept.
Vec3 snapped(Vec3 v, bool free);
// A value moved by `delta` (in the parent's units) and snapped.
Vec3 dragged(Vec3 from, Vec2 delta, bool free);
// An arrow key's step: one unit, ten with Shift.
Vec3 nudged(Vec3 from, int dx, int dy, bool big);

struct Change {
    std::string path; // the node's path_with_indexes()
    Field field = Field::Position;
    Vec3 before{}, after{};
};

class EditLog {
public:
    // The value the file holds for the node, or the one waiting to be written.
    Vec3 value(const Node& n, Field f, const SceneSource& source) const;
    bool pending(const Node& n, Field f) const;
    bool any_pending() const { return !pending_.empty(); }

    // Records a move from `before` to `after`; the first move of a value
    // keeps its text as the file has it now.
    void record(const Node& n, Field f, Vec3 before, Vec3 after, const SceneSource& source);
    // The last move, taken back (its value waits to be written again); nullopt when none.
    std::optional<Change> undo();
    std::size_t undo_depth() const { return undo_.size(); }

    // What to write into the file: each waiting value, found under `root`.
    std::vector<WriteValue> to_write(const Node& root) const;
    // The file now holds every waiting value.
    void written() { pending_.clear(); }

private:
    using Key = std::pair<std::string, Field>;
    struct Original {
        Vec3 value{};
        std::optional<std::string> text; // nullopt: the key was absent
    };
    std::map<Key, Vec3> pending_;
    std::map<Key, Original> originals_;
    std::vector<Change> undo_;
};

// Moves a node by the change of its value (what the game did to it since
// stays), so the shown node follows the numbers.
void apply_delta(Node& n, Field f, Vec3 before, Vec3 after);

} // namespace lk::design
