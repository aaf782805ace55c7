#pragma once
// Click_fun: the named buttons. Every button gets the same press feedback and
// the same locking; what a release does is chosen by the node's name (the
// close button, inventory scrolling, sound, share, links, walkthrough). Keys
// of a keypad (a number lock) are handed to it.
#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/tween.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Keypad;

// The class-wide fields of Click_fun, one set per world.
struct Click_funState {
    lk::Global* Global = nullptr;
    Vec3 temp_scale = {0, 0, 0}; // the pressed button's scale before the press feedback
    int clk_enable = 0; // click lock: 0 idle, 1 from a press until 0.2 s after the release

    void remap(const CloneMap& m);
};

class Click_fun : public BehaviourOf<Click_fun> {
public:
    static constexpr const char* kClassName = "Click_fun";

    Click_fun() = default;
    // A copy holds no press of its own.
    Click_fun(const Click_fun& other) : BehaviourOf(other) {}

    // ---- class-wide, shared by all buttons
    Click_funState& cs() const { return state<Click_funState>(); }

    void start() override;
    void on_disable() override;
    void on_pointer_down() override;
    void on_pointer_up() override;

    void clk_enab_fun();

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The press in progress and its feedback tween.
    void resume_copy(const Click_fun& original, const CloneMap& map);

private:
    lk::Global* root_global() const;
    Keypad* parent_lock() const;
    // Lets go of a press whose release will not act: click lock idle, scale back.
    void abandon_press(bool tween);
    void act(lk::Global* g);
    void close_top_view(lk::Global* g);
    void walkthrough_web(lk::Global* g);
    void sound_switch();
    // Opens an http(s) address: in a new tab of the host page in the web
    // build, else through the URL opener. Anything else is refused with a warning.
    void open_address(const std::string& address, bool new_tab);

    bool holding_ = false; // this button's press passed the locks and awaits its release
    TweenRef press_tween_;
};

} // namespace lk
