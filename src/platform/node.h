#pragma once
// A scene node: name, activity, tag, transform, children and components.
// Nodes own their children; destroying a node takes effect at the end of the
// frame, so pointers handed out stay valid for the rest of it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lk {

class Behaviour;

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Identity
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    World* world() const { return world_; }

    // Activity: a node is active in the hierarchy when it and all its ancestors are.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    // Hierarchy
    Node* parent() const { return parent_; }
    Node* root();
    int child_count() const { return static_cast<int>(children_.size()); }
    Node* child(int index) const;
    Node* find_child(std::string_view name) const; // first direct child with that name
    // Slash path below this node; a segment "#k" is the child at index k. "" and "." give this node.
    Node* find(std::string_view path) const;
    std::string path() const; // from the root, names joined by '/'; "" for the root
    std::string path_with_indexes() const; // like path(), with "#k" where a name is ambiguous
    int sibling_index() const;
    void set_sibling_index(int index);
    // Takes ownership; index -1 appends. Returns the child.
    Node* add_child(std::unique_ptr<Node> child, int index = -1);
    Node* add_child(std::string name) { return add_child(std::make_unique<Node>(std::move(name))); }
    // Moves this node under another parent, keeping its world transform when asked.
    void set_parent(Node* new_parent, bool keep_world = true);
    bool is_ancestor_of(const Node* other) const;
    // Whether `n` is this node or one below it, found without touching `n`,
    // so a pointer kept between frames can be checked before it is used.
    bool subtree_holds(const Node* n) const;

    // Transform: world = parent's world x translate x rotate(z) x scale.
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p);
    Vec3 local_rotation() const; // Euler degrees; z read back in [0, 360)
    void set_local_rotation(Vec3 euler);
    void set_local_rotation_z(float degrees);
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s);

    Vec3 position() const; // world
    void set_position(Vec3 world_position);
    float rotation_z() const; // world, in [0, 360)
    Vec3 lossy_scale() const;
    const Affine& world_matrix() const {
        if (world_dirty_) update_world();
        return world_matrix_;
    }
    Vec2 world_to_local(Vec2 p) const {
        if (world_dirty_) update_world();
        return world_inverse_.apply(p);
    }
    Vec2 local_to_world(Vec2 p) const;

    // Components
    template <class T, class... Args>
    T* add(Args&&... args) {
        return static_cast<T*>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* add_component(std::unique_ptr<Component> c);
    // Exact classes (final) are matched by their key; others, and interfaces,
    // are answered by the component (Component::as_base).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>) return c->type_key() == detail::type_key_of<T>() ? static_cast<T*>(c) : nullptr;
        else if constexpr (std::is_same_v<T, Behaviour>) return c->as_behaviour();
        else if constexpr (std::is_same_v<T, Component>) return c;
        else return static_cast<T*>(c->as_base(detail::type_key_of<T>()));
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->marked_for_destroy()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->marked_for_destroy()) out.push_back(t);
        return out;
    }
    Behaviour* behaviour(std::string_view class_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A deep copy of this subtree with its components; references between
    // behaviours inside the subtree point at the copies. Detached until added.
    std::unique_ptr<Node> clone() const;

    // Destroys the node and its subtree at the end of the frame.
    void destroy();
    bool marked_for_destroy() const { return doomed_; }

private:
    friend class World;
    friend class Component;
    friend struct WorldCopy;

    void attach(World* w);
    void mark_transform_dirty();
    // Tells the world the drawing may have changed, unless `same`.
    void moved(bool same) const;
    void update_hierarchy_activity(bool parent_active);

    void update_world() const;

    // What the per-frame loops and point queries read first sits together.
    bool active_self_ = true;
    bool active_in_hierarchy_ = false; // false until attached to a world under an active chain
    bool doomed_ = false;
    mutable bool world_dirty_ = true;
    mutable float world_z_ = 0;
    mutable Affine world_inverse_{};
    mutable Affine world_matrix_{};
    World* world_ = nullptr;
    Node* parent_ = nullptr;

    Vec3 local_position_{};
    Vec3 local_rotation_{};
    Vec3 local_scale_{1, 1, 1};
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;

public:
    int tree_index = 0; // pre-order index, kept by the world for draw order
};

} // namespace lk
