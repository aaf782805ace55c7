// Tweens copied for a copy of a running world (World::copy). A tween is
// copied with its kind, settings and playhead; what it acts on follows the
// map. A tween that runs the game's code (a callback, a setter, a delayed
// call) cannot be copied: the code would still act on the original.
#include <string>

#include "engine/tween_access.h"
#include "platform/codec.h"
#include "platform/component.h"
#include "platform/node.h"
#include "platform/tween.h"

namespace lk {

namespace {

// What is left of a tween no manager plays any more: its settings and
// playhead, all that can still be read of it.
struct Spent final : Tween {
    Spent() : Tween(nullptr, 0) {}
};

} // namespace

// Kinds of their own say how they are copied.
TweenRef Tween::copy_for(TweenManager&, CloneMap& map, std::string& why) const {
    if (!kWorldCopy) return TweenAccess::refused(why);
    why = TweenAccess::describe(*this, map) + " is of a kind that cannot be copied";
    return nullptr;
}

TweenRef TweenAccess::refused(std::string& why) {
    why = "this build copies no tweens";
    return nullptr;
}

std::string TweenAccess::describe(const Tween& t, const CloneMap& map) {
    const void* target = t.target_;
    if (!target) return "a tween without a target";
    if (auto it = map.nodes.find(static_cast<const Node*>(target)); it != map.nodes.end())
        return it->first->parent() ? "a tween of node \"" + it->first->path() + "\"" : "a tween of the root node";
    if (auto it = map.components.find(static_cast<const Component*>(target)); it != map.components.end()) {
        const Component* c = it->first;
        std::string on = c->node() && c->node()->parent() ? "node \"" + c->node()->path() + "\"" : "the root node";
        return "a tween of the " + std::string(c->type_name()) + " on " + on;
    }
    return "a tween of something outside the world's tree";
}

Node* TweenAccess::node_in(const Node* n, const CloneMap& map, std::string& why) {
    if (auto it = map.nodes.find(n); it != map.nodes.end()) return it->second;
    why = "a tween acts on a node that is not in the world's tree";
    return nullptr;
}

Component* TweenAccess::component_in(const Component* c, const CloneMap& map, std::string& why) {
    if (auto it = map.components.find(c); it != map.components.end()) return it->second;
    why = "a tween acts on a component that is not in the world's tree";
    return nullptr;
}

TweenRef TweenAccess::copy(const Tween& t, TweenManager& into, CloneMap& map, std::string& why) {
    if (auto it = map.tweens.find(&t); it != map.tweens.end()) return it->second;
    // The target of a tween that still plays is its node or component.
    const void* target = nullptr;
    if (t.target_) {
        if (auto n = map.nodes.find(static_cast<const Node*>(t.target_)); n != map.nodes.end()) target = n->second;
        else if (auto c = map.components.find(static_cast<const Component*>(t.target_)); c != map.components.end())
            target = c->second;
        else if (!t.killed_) {
            why = describe(t, map);
            return nullptr;
        }
    }
    TweenRef copy;
    if (t.killed_) {
        // Never plays again: nothing of its kind matters, its code never runs.
        copy = spent_copy(t);
    } else if (t.on_complete_ || t.on_update_ || t.on_kill_) {
        why = describe(t, map) + " has a callback of the game (on_complete, on_update or on_kill)";
        return nullptr;
    } else {
        copy = t.copy_for(into, map, why);
        if (!copy) return nullptr;
        copy_state(t, *copy);
    }
    copy->target_ = target;
    copy->manager_ = t.manager_ ? &into : nullptr;
    copy->target_tracked_ = t.target_tracked_ && target;
    if (copy->target_tracked_) into.track(target);
    map.tweens[&t] = copy;
    return copy;
}

void TweenAccess::copy_state(const Tween& from, Tween& to) {
    to.duration_ = from.duration_;
    to.delay_ = from.delay_;
    to.loops_ = from.loops_;
    to.loop_type_ = from.loop_type_;
    to.ease_ = from.ease_;
    to.relative_ = from.relative_;
    to.auto_kill_ = from.auto_kill_;
    to.killed_ = from.killed_;
    to.paused_ = from.paused_;
    to.complete_ = from.complete_;
    to.started_ = from.started_;
    to.pos_ = from.pos_;
    to.epoch_ = from.epoch_;
}

TweenRef TweenAccess::spent_copy(const Tween& t) {
    // A sequence stays one, for whoever holds it as a sequence.
    TweenRef copy = const_cast<Tween&>(t).as_sequence() ? TweenRef(std::make_shared<Sequence>())
                                                        : TweenRef(std::make_shared<Spent>());
    copy_state(t, *copy);
    return copy;
}

bool TweenManager::copy_into(TweenManager& out, CloneMap& map, std::string& why) const {
    for (auto& t : tweens_) {
        TweenRef copy = TweenAccess::copy(*t, out, map, why);
        if (!copy) return false;
        out.tweens_.push_back(std::move(copy));
    }
    out.needs_sweep_ = needs_sweep_;
    return true;
}

TweenRef copy_of(const TweenRef& t, const CloneMap& map) {
    if (!t) return nullptr;
    if (auto it = map.tweens.find(t.get()); it != map.tweens.end()) return it->second;
    // No manager plays it any more (killed since, or made without one).
    return TweenAccess::spent_copy(*t);
}

SequenceRef copy_of(const SequenceRef& s, const CloneMap& map) {
    return std::static_pointer_cast<Sequence>(copy_of(TweenRef(s), map));
}

} // namespace lk
