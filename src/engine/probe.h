#pragma once
// Probe: a behaviour for looking inside a scene while building it. It writes
// its lifecycle, pointer and trigger events to the log under its label, and
// offers operations that scene buttons and scripts can call.
#include <string>

#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Node;

class Probe : public BehaviourOf<Probe> {
public:
    static constexpr const char* kClassName = "Probe";

    // Settings
    std::string label;          // defaults to the node's path
    bool log_updates = false;   // one line per frame is a lot
    Node* target = nullptr;     // node that show_fun, hide_fun and toggle_fun act on; own node if none
    bool draggable = false;     // follows the pointer while dragged

    // State
    int updates = 0;
    int clicks = 0;

    void awake() override { say("awake"); }
    void on_enable() override { say("enable"); }
    void start() override { say("start"); }
    void update() override;
    void on_disable() override { say("disable"); }
    void on_destroy() override { say("destroy"); }
    void on_pointer_down() override { say("down"); }
    void on_pointer_drag() override;
    void on_pointer_up() override { say("up"); }
    void on_pointer_up_as_button() override { ++clicks; say("click"); }
    void on_pointer_enter() override { say("enter"); }
    void on_pointer_exit() override { say("exit"); }
    void on_trigger_enter(Node& other) override;
    void on_trigger_exit(Node& other) override;

    void show_fun();
    void hide_fun();
    void toggle_fun();
    void say_fun(std::string text) { say(text); }
    void ping_fun() { say("ping"); }

    static void register_class(BehaviourRegistry& reg);

private:
    void say(const std::string& what);
    Node* subject();
};

} // namespace lk
