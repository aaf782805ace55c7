/*
 * Keeps the designer's moves apart from the scene: record puts the new value in the waiting map
 * and on the undo stack, undo puts the older value back among the waiting ones, and to_write
 * matches what waits with live nodes by path. None of this moves a node; apply_delta does that on
 * its own.
 */
#include "design/edit_log.h"

#include <cmath>

#include "platform/node.h"

namespace lk::design {

Vec3 snapped(Vec3 v, bool free) {
    if (free) return v;
    return {std::round(v.x), std::round(v.y), v.z};
}

Vec3 dragged(Vec3 from, Vec2 delta, bool free) { return snapped({from.x + delta.x, from.y + delta.y, from.z}, free); }

Vec3 nudged(Vec3 from, int dx, int dy, bool big) {
    float step = big ? 10.0f : 1.0f;
    return {from.x + static_cast<float>(dx) * step, from.y + static_cast<float>(dy) * step, from.z};
}

Vec3 EditLog::value(const Node& n, Field f, const SceneSource& source) const {
    auto it = pending_.find({n.path_with_indexes(), f});
    return it != pending_.end() ? it->second : source.value(&n, f);
}

bool EditLog::pending(const Node& n, Field f) const { return pending_.count({n.path_with_indexes(), f}) != 0; }

void EditLog::record(const Node& n, Field f, Vec3 before, Vec3 after, const SceneSource& source) {
    Key key{n.path_with_indexes(), f};
    // written() leaves originals_ alone, so a move back after a save still finds the text from
    // before the first move.
    if (!originals_.count(key)) originals_[key] = {source.value(&n, f), source.value_text(&n, f)};
    pending_[key] = after;
    undo_.push_back({key.first, f, before, after});
}

std::optional<Change> EditLog::undo() {
    if (undo_.empty()) return std::nullopt;
    Change c = undo_.back();
    undo_.pop_back();
    // The older value waits instead of the entry being dropped, because a save may have written
    // the newer one since.
    pending_[{c.path, c.field}] = c.before;
    return c;
}

std::vector<WriteValue> EditLog::to_write(const Node& root) const {
    std::vector<WriteValue> out;
    for (const auto& [key, v] : pending_) {
        const Node* n = root.find(key.first);
        if (!n) continue;
        WriteValue w{n, key.second, v, std::nullopt, false};
        // Moved from 10 to 15 and undone, a value goes out with its first text, so "10.0" does not
        // turn into "10".
        if (auto o = originals_.find(key); o != originals_.end() && o->second.value == v) {
            w.text = o->second.text;
            w.absent = !o->second.text;
        }
        out.push_back(std::move(w));
    }
    return out;
}

void apply_delta(Node& n, Field f, Vec3 before, Vec3 after) {
    Vec3 d = after - before;
    if (f == Field::Position) n.set_local_position(n.local_position() + d);
    else n.set_local_scale(n.local_scale() + d);
}

} // namespace lk::design
