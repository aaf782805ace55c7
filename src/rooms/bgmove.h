#pragma once
// Bgmove: an arrow that changes the room. "left_arw" and "right_arw" follow
// the shown room's neighbours; any other arrow jumps to the room numbered in
// its name from the fourth character on ("go_3" leads to "Bg3").
#include "platform/behaviour.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class Global;

// The class-wide fields of Bgmove, one set per world.
struct BgmoveState {
    lk::Global* global = nullptr;
    Vec3 temp_bgscale = {0, 0, 0}; // the pressed arrow's scale before the press feedback
    int bgmove_enable = 0; // click lock: 0 idle, 1 pressed, 2 released and moving

    void remap(const CloneMap& m);
};

class Bgmove : public BehaviourOf<Bgmove> {
public:
    static constexpr const char* kClassName = "Bgmove";

    // ---- class-wide, shared by all arrows
    BgmoveState& cs() const { return state<BgmoveState>(); }

    void start() override;
    void on_disable() override;
    void on_pointer_down() override;
    void on_pointer_up() override;

    void clk_enab_fun();

    static void register_class(BehaviourRegistry& reg);

private:
    bool under_number_lock() const;
    // Gives up a press: the click lock goes back to idle and the arrow to its scale.
    void abandon_press();
    // The room this arrow leads to now, or 0 when the scene names none.
    int target_room() const;
};

} // namespace lk
