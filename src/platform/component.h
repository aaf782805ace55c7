#pragma once
// Base of everything that hangs on a node: the built-in components (sprite,
// collider, text, ...) and the game's behaviours.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lk {

class Behaviour;
class Node;
class World;

namespace detail {
template <class T>
const void* type_key_of() {
    static const char key = 0;
    return &key;
}
} // namespace detail

class Component {
public:
    Component();
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Node* node() const { return node_; }
    World* world() const;
    std::uint64_t id() const { return id_; }

    // Name of the component kind: "SpriteRenderer", "BoxCollider", or a behaviour's class name.
    virtual std::string_view type_name() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;

    // Identifies the concrete class without RTTI, for fast lookups.
    const void* type_key() const { return type_key_; }
    // This component as a behaviour, or null for a built-in.
    virtual Behaviour* as_behaviour() { return nullptr; }
    // This component as the class or interface whose key is `key`
    // (detail::type_key_of), or null: how lookups reach classes that are not
    // final without run-time type information, which the web build leaves
    // out. A class answers for itself and the interfaces it implements.
    virtual void* as_base(const void* key) {
        (void)key;
        return nullptr;
    }
    const Behaviour* as_behaviour() const { return const_cast<Component*>(this)->as_behaviour(); }

    bool enabled() const { return enabled_; }
    virtual void set_enabled(bool on);

    // Removes the component at the end of the frame.
    void destroy();
    bool marked_for_destroy() const { return doomed_; }

protected:
    // Tells the world that what this component draws has changed, when it
    // draws now (a hidden one tells it when it is shown). Every write to a
    // field the draw list reads goes through here: see World::draw_list.
    void drawing_changed() const;
    template <class T, class V>
    void set_drawn(T& field, V&& value) {
        if (field == value) return;
        field = std::forward<V>(value);
        drawing_changed();
    }

    bool enabled_ = true;
    const void* type_key_ = nullptr;

private:
    friend class Node;
    friend class World;
    friend struct WorldCopy;
    Node* node_ = nullptr;
    std::uint64_t id_;
    bool doomed_ = false;
};

// Base of the interfaces that behaviour classes implement for the layers
// below them (core/root_links.h): the way back from one to its component.
class ComponentInterface {
public:
    virtual Component* component() = 0;
    const Component* component() const { return const_cast<ComponentInterface*>(this)->component(); }

protected:
    ~ComponentInterface() = default;
};

namespace detail {
// Implements the way back for a class Self implementing the interface I.
template <class Self, class I>
class Implements : public I {
    static_assert(std::is_base_of_v<ComponentInterface, I>, "an interface of a behaviour is a ComponentInterface");

public:
    Component* component() final { return static_cast<Self*>(this); }

protected:
    ~Implements() = default;
};
} // namespace detail

// Gives a component type its clone and name without repeating them.
template <class Self, class Base = Component>
class ComponentOf : public Base {
public:
    ComponentOf() { this->type_key_ = detail::type_key_of<Self>(); }
    ComponentOf(const ComponentOf& o) : Base(o) { this->type_key_ = detail::type_key_of<Self>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    void* as_base(const void* key) override {
        return key == detail::type_key_of<Self>() ? static_cast<Self*>(this) : Base::as_base(key);
    }
};

} // namespace lk
