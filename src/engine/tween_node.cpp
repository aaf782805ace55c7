// Tweens of a node's transform: position, scale and z rotation; and the
// node's destruction when a time is reached.
#include <cmath>
#include <string>

#include "engine/tween_access.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

// Animates a node's transform and destroys nodes on a timer. The factories find the manager
// through the node's world and hand it a tween that has the node as its target. Start values are
// read from the node when the tween starts, not when it is made, and later steps interpolate from
// them and write back to the node. The tweens hold plain node pointers and do not own the node. A
// copy looks up the matching node through the clone map and fails if there is none.
TweenManager* manager_of(Node* n) {
    World* w = n ? n->world() : nullptr;
    return w ? &w->tweens() : nullptr;
}

enum class Channel { WorldPosition, LocalPosition, LocalScale };

// Any axis other than 0 or 1 yields z, so the whole-vector marker -1 must be filtered out before
// the call.
float& axis_of(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A Vec3 property, whole or one axis; a single axis leaves the others to
// whatever else moves them.
class NodeVecTween final : public Tween {
public:
    NodeVecTween(Node* n, Channel ch, int axis, Vec3 to, float duration)
        : Tween(n, duration), node_(n), channel_(ch), axis_(axis), to_(to) {}

protected:
    void take_start() override {
        from_ = read();
        // A relative target is an offset: from 3 with a target of 2 ends at 5, while an absolute
        // one ends at 2. For single-axis tweens the other components computed here are never
        // written.
        Vec3 to{target_or(to_.x, relative() ? 0 : from_.x), target_or(to_.y, relative() ? 0 : from_.y),
                target_or(to_.z, relative() ? 0 : from_.z)};
        end_ = relative() ? from_ + to : to;
    }
    void apply(float e) override {
        Vec3 v = lerp(from_, end_, e);
        if (axis_ >= 0) {
            // Reads the current value again rather than using from_, so a move_x and a move_y on
            // the same node can run together without undoing each other.
            Vec3 cur = read();
            axis_of(cur, axis_) = axis_of(v, axis_);
            v = cur;
        }
        write(v);
    }
    TweenRef copy_for(TweenManager&, CloneMap& map, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        Node* n = TweenAccess::node_in(node_, map, why);
        if (!n) return nullptr;
        auto t = std::make_shared<NodeVecTween>(n, channel_, axis_, to_, duration_);
        // Start and end are carried over, so a copy taken midway follows the same path instead of
        // measuring from where the node is now.
        t->from_ = from_;
        t->end_ = end_;
        return t;
    }

private:
    Vec3 read() const {
        switch (channel_) {
        case Channel::WorldPosition: return node_->position();
        case Channel::LocalPosition: return node_->local_position();
        case Channel::LocalScale: return node_->local_scale();
        }
        return {};
    }
    void write(Vec3 v) {
        switch (channel_) {
        case Channel::WorldPosition: node_->set_position(v); break;
        case Channel::LocalPosition: node_->set_local_position(v); break;
        case Channel::LocalScale: node_->set_local_scale(v); break;
        }
    }

    Node* node_;
    Channel channel_;
    int axis_; // -1: all three
    Vec3 to_, from_{}, end_{};
};

// Turns by a signed distance fixed at the start. An absolute target takes the short way, while a
// relative one keeps its full size, so 720 makes two whole turns.
class RotateZTween final : public Tween {
public:
    RotateZTween(Node* n, float to, float duration) : Tween(n, duration), node_(n), to_(to) {}

protected:
    void take_start() override {
        from_ = node_->local_rotation().z;
        if (std::isnan(to_)) delta_ = 0;
        else if (relative()) delta_ = to_;
        else {
            // Shortest way round; half a turn goes forward.
            delta_ = normalize_degrees(to_ - from_);
            // From 10 to 350 the difference is 340, which becomes -20, so the node turns back
            // through 0 rather than nearly all the way round.
            if (delta_ > 180) delta_ -= 360;
        }
    }
    void apply(float e) override {
        // At the end an absolute target is used as given, because from_ + delta_ may miss it by a
        // rounding error or a whole turn. A relative to_ is a distance and cannot stand in for the
        // angle.
        float z = e == 1 && !relative() && !std::isnan(to_) ? to_ : from_ + delta_ * e;
        node_->set_local_rotation_z(normalize_degrees(z));
    }
    TweenRef copy_for(TweenManager&, CloneMap& map, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        Node* n = TweenAccess::node_in(node_, map, why);
        if (!n) return nullptr;
        auto t = std::make_shared<RotateZTween>(n, to_, duration_);
        t->from_ = from_;
        t->delta_ = delta_;
        return t;
    }

private:
    Node* node_;
    float to_, from_ = 0, delta_ = 0;
};

// Waits, then destroys the node once the game time reaches `due`. A tween
// counts the frame it is made in, a timed call does not; waiting for the
// game time itself lets the node go in the frame in which a timed call of
// the same delay runs. Fired a frame early, it looks again at the next one.
class DestroyTween final : public Tween {
public:
    DestroyTween(Node* n, float wait, double due) : Tween(n, wait), node_(n), due_(due) { ease_ = Ease::Linear; }

protected:
    void on_finish() override {
        World* w = node_->world();
        // The small slack absorbs rounding in the summed game time. With due = 6 and a time of
        // 5.98 the node stays and another look is scheduled; without a world there is no clock to
        // wait for, so it goes at once.
        if (!w || w->time() + 1e-9 >= due_) {
            node_->destroy();
            return;
        }
        // A tween added during a step is not visited until the next advance, so this retries once
        // per frame instead of looping within one. The original due time is passed on unchanged.
        if (TweenManager* m = manager()) m->add(std::make_shared<DestroyTween>(node_, 0.0f, due_));
    }
    TweenRef copy_for(TweenManager&, CloneMap& map, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        Node* n = TweenAccess::node_in(node_, map, why);
        if (!n) return nullptr;
        // due_ is an absolute game time, not a remaining wait, and is copied as such.
        return std::make_shared<DestroyTween>(n, duration_, due_);
    }

private:
    Node* node_;
    double due_;
};

TweenRef vec_tween(Node* n, Channel ch, int axis, Vec3 to, float duration) {
    // A null node gives a dead tween, so callers get a reference back rather than a crash.
    if (!n) return TweenAccess::dead();
    return TweenAccess::finish<Tween>(manager_of(n), std::make_shared<NodeVecTween>(n, ch, axis, to, duration));
}

} // namespace

namespace tw {

TweenRef move(Node* n, Vec3 to, float d) { return vec_tween(n, Channel::WorldPosition, -1, to, d); }
TweenRef local_move(Node* n, Vec3 to, float d) { return vec_tween(n, Channel::LocalPosition, -1, to, d); }
// The zeros only fill the vector; with axis 0 just x is written.
TweenRef move_x(Node* n, float to, float d) { return vec_tween(n, Channel::WorldPosition, 0, {to, 0, 0}, d); }
TweenRef move_y(Node* n, float to, float d) { return vec_tween(n, Channel::WorldPosition, 1, {0, to, 0}, d); }
TweenRef local_move_x(Node* n, float to, float d) { return vec_tween(n, Channel::LocalPosition, 0, {to, 0, 0}, d); }
TweenRef local_move_y(Node* n, float to, float d) { return vec_tween(n, Channel::LocalPosition, 1, {0, to, 0}, d); }
TweenRef scale(Node* n, Vec3 to, float d) { return vec_tween(n, Channel::LocalScale, -1, to, d); }
TweenRef scale(Node* n, float u, float d) { return vec_tween(n, Channel::LocalScale, -1, {u, u, u}, d); }

TweenRef rotate_z(Node* n, float to_degrees, float d) {
    if (!n) return TweenAccess::dead();
    return TweenAccess::finish<Tween>(manager_of(n), std::make_shared<RotateZTween>(n, to_degrees, d));
}

TweenRef destroy_after(Node* n, float seconds) {
    World* w = n ? n->world() : nullptr;
    // Unlike the transform tweens, this needs the world right away, because the due time is
    // measured from its clock.
    if (!w) return TweenAccess::dead();
    const double due = w->time() + static_cast<double>(seconds);
    return TweenAccess::finish<Tween>(&w->tweens(), std::make_shared<DestroyTween>(n, seconds, due));
}

} // namespace tw

} // namespace lk
