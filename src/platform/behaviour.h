#pragma once
// A behaviour: one of the game's classes on a node. Every hook does nothing
// by default; a class overrides the ones it needs.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/component.h"

namespace lk {

class Log;
class Random;
struct Platform;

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

    // Timed calls of registered operations, by name.
    void invoke(const std::string& operation, double delay);
    void invoke_repeating(const std::string& operation, double first, double every);
    void cancel_invoke(const std::string& operation);
    void cancel_invoke(); // all of this behaviour's
    bool is_invoking(const std::string& operation) const;
    // Calls a registered operation now; an unknown name is logged as an error.
    bool call(const std::string& operation, const nlohmann::json& arg = nullptr);

    // Services of the world the node lives in.
    Log& log() const;
    Random& random() const;
    Platform& platform() const;
    double time() const;

private:
    friend class World;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enable_hooked_ = false; // on_enable ran and on_disable has not yet
};

// Gives a behaviour class its clone and its registered class name.
template <class Self>
class BehaviourOf : public Behaviour {
public:
    BehaviourOf() { type_key_ = detail::type_key_of<Self>(); }
    BehaviourOf(const BehaviourOf& o) : Behaviour(o) { type_key_ = detail::type_key_of<Self>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string_view type_name() const override { return Self::kClassName; }
};

} // namespace lk
