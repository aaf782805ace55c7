// A copy of a running world (World::copy). The tree is copied node by node
// as it stands: flags, transforms, components with their ids, behaviours
// with their lifecycle state; no hook of the lifecycle runs. References are
// then pointed at the copies (settings through the registry, the rest by the
// classes' `resume_copy`), and the world's own parts follow: state, tweens,
// timed calls, contacts, input, time, log. What holds the game's code as a
// closure, or waits on the platform, cannot be copied and is refused.
#include <utility>

#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

// Compares the type key instead of casting dynamically, so an object of a derived class gives
// null. Copying such an object as a T would cut off its derived part.
template <class T>
const T* exactly(const Component& c) {
    return c.type_key() == detail::type_key_of<T>() ? static_cast<const T*>(&c) : nullptr;
}

// Built-in components whose copy constructor copies every field.
template <class... T>
std::unique_ptr<Component> copy_plain(const Component& c) {
    // The types are tried in order. Once one has matched, the test on out skips the rest; if none
    // matches, the result stays null and copy_component turns that into a refusal.
    std::unique_ptr<Component> out;
    ((out || !exactly<T>(c) ? void() : void(out = std::make_unique<T>(*exactly<T>(c)))), ...);
    return out;
}

std::string where(const Node& n) { return n.parent() ? "node \"" + n.path() + "\"" : "the root node"; }

} // namespace

// One copy operation. The run method copies the tree first, and copy_node fills map and pairs on
// the way; tweens, timed calls, contacts and references are then translated through map. A failure
// anywhere leaves its reason in why and ends the whole copy.
struct WorldCopy {
    struct Pair {
        const Component* original;
        Component* copy;
    };

    const World& from;
    World& to;
    CloneMap map;
    std::vector<Pair> pairs; // tree order
    std::string why;

    bool refuse(std::string reason) {
        why = std::move(reason);
        return false;
    }

    // Returns null after setting why. A behaviour is copied by its registered class, so one whose
    // class is not in the registry, or has no copy function, is refused. Node, id and the
    // lifecycle flags are left to copy_node.
    std::unique_ptr<Component> copy_component(const Component& c) {
        if (const Behaviour* b = c.as_behaviour()) {
            const BehaviourClass* cls = from.registry_ ? from.registry_->find(b->type_name()) : nullptr;
            if (!cls || !cls->copy) {
                refuse("the behaviour " + std::string(b->type_name()) + " on " + where(*c.node()) +
                       " is of a class this build cannot copy");
                return nullptr;
            }
            // A class may veto the copy of one particular object: the returned text is the reason,
            // and an empty text means no objection.
            if (cls->copy_refusal)
                if (std::string no = cls->copy_refusal(*b); !no.empty()) {
                    refuse("the " + std::string(b->type_name()) + " on " + where(*c.node()) + ": " + no);
                    return nullptr;
                }
            return cls->copy(*b);
        }
        // The state of a running effect is assigned by hand after the copy constructor, so the
        // copy goes on with the same live particles and pending emission.
        if (auto* fx = exactly<ParticleEffect>(c)) {
            auto out = std::make_unique<ParticleEffect>(*fx);
            out->particles_ = fx->particles_;
            out->emit_pending = fx->emit_pending;
            out->plays = fx->plays;
            return out;
        }
        if (auto* s = exactly<SoundSource>(c)) {
            auto out = std::make_unique<SoundSource>(*s);
            out->voice = s->voice; // the copy's audio service keeps the same voices
            return out;
        }
        if (auto* button = exactly<UIButton>(c)) {
            // Listeners are closures whose captured pointers cannot be redirected. The on_click
            // bindings name their target node as data, so they are copied here and remapped at the
            // end of run.
            if (!button->listeners.empty()) {
                refuse("the button on " + where(*c.node()) + " has listeners that code added (functions of the game)");
                return nullptr;
            }
            return std::make_unique<UIButton>(*button);
        }
        auto out = copy_plain<SpriteRenderer, BoxCollider, Body, UIText, UIImage, RawImage, RectShape, InputField,
                              Animation, WebViewFrame>(c);
        if (!out) refuse("the " + std::string(c.type_name()) + " on " + where(*c.node()) + " is of a kind that cannot be copied");
        return out;
    }

    // Fields are assigned directly instead of through the node's methods, so activity stays as it
    // was and no hook is triggered. On refusal null passes up through each level, and the
    // unique_ptrs free what was built so far.
    std::unique_ptr<Node> copy_node(const Node& src, Node* parent) {
        auto n = std::make_unique<Node>(src.name_);
        n->tag_ = src.tag_;
        n->active_self_ = src.active_self_;
        n->active_in_hierarchy_ = src.active_in_hierarchy_;
        n->doomed_ = src.doomed_;
        n->world_dirty_ = src.world_dirty_;
        n->world_z_ = src.world_z_;
        n->world_inverse_ = src.world_inverse_;
        n->world_matrix_ = src.world_matrix_;
        n->world_ = &to;
        n->parent_ = parent;
        n->local_position_ = src.local_position_;
        n->local_rotation_ = src.local_rotation_;
        n->local_scale_ = src.local_scale_;
        n->tree_index = src.tree_index;
        map.nodes[&src] = n.get();
        for (auto& c : src.components_) {
            std::unique_ptr<Component> copy = copy_component(*c);
            if (!copy) return nullptr;
            copy->node_ = n.get();
            // The id stays the same because contacts are stored by component id: run copies a_id
            // and b_id unchanged, and World::forget compares them with the id of a dying
            // component.
            copy->id_ = c->id_;
            copy->doomed_ = c->doomed_;
            copy->enabled_ = c->enabled_;
            // The flags decide which hooks are still to come. Without awoken_ the copy would run
            // awake a second time when its node is next activated, and start_queued_ has to agree
            // with the start queue that run copies.
            if (Behaviour* b = copy->as_behaviour()) {
                const Behaviour* o = c->as_behaviour();
                b->awoken_ = o->awoken_;
                b->started_ = o->started_;
                b->start_queued_ = o->start_queued_;
                b->enable_hooked_ = o->enable_hooked_;
            }
            map.components[c.get()] = copy.get();
            pairs.push_back({c.get(), copy.get()});
            n->components_.push_back(std::move(copy));
        }
        n->children_.reserve(src.children_.size());
        for (auto& ch : src.children_) {
            auto child = copy_node(*ch, n.get());
            if (!child) return nullptr;
            n->children_.push_back(std::move(child));
        }
        return n;
    }

    template <class T>
    T* mapped(T* p) const {
        // Gives null both for a null pointer and for an object that was not reached in the tree
        // walk. Callers that fill lists drop such entries, while the pressed and hovered nodes
        // simply become null.
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, Node>) {
            auto it = map.nodes.find(p);
            return it == map.nodes.end() ? nullptr : it->second;
        } else {
            auto it = map.components.find(p);
            return it == map.components.end() ? nullptr : static_cast<T*>(it->second);
        }
    }

    Behaviour* mapped_behaviour(const Behaviour* b) const {
        auto it = map.components.find(b);
        return it == map.components.end() ? nullptr : it->second->as_behaviour();
    }

    bool run() {
        // Within a tick the due calls sit in running_, which is not copied. After run_timers that
        // list is empty, so between frames timers_ holds the pending calls.
        if (from.in_tick_) return refuse("a frame is running: a world is copied between frames");
        if (from.platform_.completions && !from.platform_.completions->empty())
            return refuse("a platform completion is pending (an http answer, a kit event or a web view message)");
        map.whole_world = true;

        // The tree has to come before the tweens and everything below, since they look up their
        // targets in the map it fills.
        if (from.root_) {
            to.root_ = copy_node(*from.root_, nullptr);
            if (!to.root_) return false;
        }
        if (!from.tweens_->copy_into(*to.tweens_, map, why)) return false;

        to.time_ = from.time_;
        to.frame_ = from.frame_;
        to.log_ = from.log_;
        to.log_.set_sink(nullptr); // the copy's back end gives it its own
        to.random_ = from.random_;
        to.input_ = from.input_;
        to.gui_ = from.gui_;
        to.camera_ = from.camera_;
        to.registry_ = from.registry_;
        to.game_ = from.game_;
        to.state_ = from.state_.copy(map);
        // The cached lists of nodes, behaviours and colliders are not copied, as they point into
        // the original tree. This flag makes the next rebuild_caches collect them from the new
        // one.
        to.structure_dirty_ = true;

        // Due times are absolute game time and stay valid because time_ is copied as well: a call
        // due at 12.5 in a world at 10 is 2.5 seconds away in both worlds.
        for (const World::Timer& t : from.timers_)
            if (Behaviour* b = mapped_behaviour(t.target)) {
                World::Timer c = t;
                c.target = b;
                to.timers_.push_back(std::move(c));
            }
        // The counter must stay above the copied sequence numbers, because run_timers takes only
        // calls below it. With a counter of 0, a copied call with number 7 would not count as due.
        to.timer_seq_ = from.timer_seq_;
        for (const Behaviour* b : from.start_queue_)
            if (Behaviour* c = mapped_behaviour(b)) to.start_queue_.push_back(c);
        for (const World::Contact& k : from.contacts_)
            if (Node* a = mapped(k.a), *b = mapped(k.b); a && b) to.contacts_.push_back({k.a_id, k.b_id, a, b});
        // Nodes and components already marked keep their doomed_ flag in the copy, so they must be
        // queued here too for destroy_marked to remove them at the end of its next tick.
        for (Node* n : from.doomed_nodes_)
            if (Node* c = mapped(n)) to.doomed_nodes_.push_back(c);
        for (Component* n : from.doomed_components_)
            if (Component* c = mapped(n)) to.doomed_components_.push_back(c);
        to.pressed_ = mapped(from.pressed_);
        to.pressed_this_frame_ = from.pressed_this_frame_;
        to.hovered_ = mapped(from.hovered_);
        to.pointer_known_ = from.pointer_known_;

        // References, once everything they may point at is there.
        for (const Pair& p : pairs) {
            if (auto* button = Node::as<UIButton>(p.copy))
                for (auto& bind : button->on_click) Codec<Node*>::remap(bind.target, map);
            Behaviour* b = p.copy->as_behaviour();
            if (!b) continue;
            // Registered settings are redirected first; resume_copy then gets the original beside
            // the copy for whatever state the class itself has to carry over. The registry and
            // class need no null check: copy_component refuses a behaviour without them, so none
            // gets into pairs.
            remap_references(*from.registry_, *b, map);
            const BehaviourClass* cls = from.registry_->find(b->type_name());
            if (cls->resume_copy) cls->resume_copy(*b, *p.original->as_behaviour(), map);
        }
        return true;
    }
};

// Returns null when the copy is refused and, if why is given, puts the reason there. The
// half-built world is destroyed before the current tween manager is restored.
std::unique_ptr<World> World::copy(Platform for_copy, std::string* why) const {
    // Making a manager makes it the current one; the original keeps its place.
    const bool current = TweenManager::current() == tweens_.get();
    auto out = std::make_unique<World>(for_copy);
    WorldCopy copier{*this, *out, {}, {}, {}};
    bool ok = copier.run();
    if (!ok) {
        if (why) *why = copier.why;
        out.reset();
    }
    if (current) tweens_->make_current();
    return out;
}

} // namespace lk
