#pragma once
// A behaviour: one of the game's classes on a node. Every hook does nothing
// by default; a class overrides the ones it needs.
#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/state.h"

namespace lk {

class Log;
class Random;
struct Platform;

class Behaviour;

// A method of a behaviour class that a timed call runs. One per method, so
// its address tells methods apart when a call is cancelled or looked for.
struct MethodCall {
    void (*run)(Behaviour&);
};

namespace detail {
template <class>
struct method_of;
template <class C, class R>
struct method_of<R (C::*)()> {
    using owner = C;
};
// A service's function that runs on the behaviour it is given.
template <class C, class R>
struct method_of<R (*)(C&)> {
    using owner = C;
};
template <auto Method>
void run_method(Behaviour& b) {
    using C = typename method_of<decltype(Method)>::owner;
    if constexpr (std::is_member_function_pointer_v<decltype(Method)>) (static_cast<C&>(b).*Method)();
    else Method(static_cast<C&>(b));
}
template <auto Method>
inline const MethodCall method_call{&run_method<Method>};
} // namespace detail

class Behaviour : public Component {
public:
    Behaviour() = default;
    // A copy starts a life of its own: not awoken, not started.
    Behaviour(const Behaviour& other) : Component(other) {}

    // Lifecycle, in the order the world calls them.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    // Pointer, on the node whose collider was pressed. Release goes to the
    // pressed node wherever the pointer is then.
    virtual void on_pointer_down() {}
    virtual void on_pointer_drag() {}
    virtual void on_pointer_up() {}
    virtual void on_pointer_up_as_button() {} // release over the pressed node
    virtual void on_pointer_enter() {}
    virtual void on_pointer_exit() {}

    // Trigger contacts with another node.
    virtual void on_trigger_enter(Node& /*other*/) {}
    virtual void on_trigger_exit(Node& /*other*/) {}

    void set_enabled(bool on) override;
    Behaviour* as_behaviour() override { return this; }
    bool is_active_and_enabled() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Timed calls of a method of this behaviour, checked by the compiler:
    // invoke<&Cls::method>(delay), or of a function that takes it,
    // invoke<&fn>(delay) for `void fn(Cls&)`. They share the queue, order and
    // drop rules of the calls by name; cancel_invoke<M>() and is_invoking<M>()
    // see only the typed calls of M, cancel_invoke() all of this behaviour's calls.
    template <auto Method>
    void invoke(double delay) {
        invoke_method(typed<Method>(), delay, -1);
    }
    template <auto Method>
    void invoke_repeating(double first, double every) {
        invoke_method(typed<Method>(), first, every);
    }
    template <auto Method>
    void cancel_invoke() {
        cancel_method(typed<Method>());
    }
    template <auto Method>
    bool is_invoking() const {
        return invoking_method(typed<Method>());
    }

    // Timed calls of registered operations, by name, for the operations a
    // scene or a script names.
    void invoke(const std::string& operation, double delay);
    void invoke_repeating(const std::string& operation, double first, double every);
    void cancel_invoke(const std::string& operation);
    void cancel_invoke(); // all of this behaviour's
    bool is_invoking(const std::string& operation) const;
    // Calls a registered operation now; an unknown name is logged as an error.
    bool call(const std::string& operation, const nlohmann::json& arg = nullptr);

    // Services of the world the node lives in.
    StateStore& states() const;
    template <class S>
    S& state() const {
        return states().template get<S>();
    }
    Log& log() const;
    Random& random() const;
    Platform& platform() const;
    double time() const;

private:
    friend class World;
    friend struct WorldCopy;
    template <auto Method>
    const MethodCall& typed() const {
        using C = typename detail::method_of<decltype(Method)>::owner;
        static_assert(std::is_base_of_v<Behaviour, C>, "a timed call runs a method of a behaviour class");
#ifdef __cpp_rtti // the web build has none
        assert(dynamic_cast<const C*>(this) && "a timed call runs a method of the behaviour's own class");
#endif
        return detail::method_call<Method>;
    }
    void invoke_method(const MethodCall& call, double delay, double repeat);
    void cancel_method(const MethodCall& call);
    bool invoking_method(const MethodCall& call) const;

    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enable_hooked_ = false; // on_enable ran and on_disable has not yet
};

// Gives a behaviour class its clone and its registered class name, and makes
// it implement the interfaces named after it (ComponentInterface each), so
// that lookups by them find it.
template <class Self, class... Interfaces>
class BehaviourOf : public Behaviour, public detail::Implements<Self, Interfaces>... {
public:
    BehaviourOf() { type_key_ = detail::type_key_of<Self>(); }
    BehaviourOf(const BehaviourOf& o) : Behaviour(o) { type_key_ = detail::type_key_of<Self>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string_view type_name() const override { return Self::kClassName; }
    void* as_base(const void* key) override {
        Self* self = static_cast<Self*>(this);
        void* found = key == detail::type_key_of<Self>() ? self : nullptr;
        ((found = found ? found : key == detail::type_key_of<Interfaces>() ? static_cast<Interfaces*>(self) : nullptr), ...);
        return found;
    }
};

} // namespace lk
