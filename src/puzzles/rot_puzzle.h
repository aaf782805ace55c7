#pragma once
// rot_puzzle: a dial turned in steps of 45 degrees, down from 0 to 135 and
// back up, reversing at 135 and at 0. The OK control enters the angle shown;
// the entered angles, in order, must spell the answer. Two scene controls
// call rot_fun and ok_fun.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/registry.h"

namespace lk {

class Global;
class Node;

// The class-wide fields of rot_puzzle, one set per world.
struct rot_puzzleState {
    lk::Global* Global = nullptr;
    float rot_angle = 45;
    bool clock_rot = false;
    bool rot_clk = true;
    std::string clk_str{};

    void remap(const CloneMap& m);
};

class rot_puzzle final : public BehaviourOf<rot_puzzle> {
public:
    static constexpr const char* kClassName = "rot_puzzle";

    // ---- scene settings
    std::string answer;
    Node* mclip = nullptr;    // only whether it is set matters: unset skips the dial reset
    Node* round_mc = nullptr; // the dial, with a Property holding its angle

    // ---- fixed by the class
    int seen_val = 6;
    int saw_another_hint = 0;
    int iobj_remove = 0;
    std::vector<int> val_arr = std::vector<int>(4, 0);

    // ---- class-wide
    rot_puzzleState& cs() const { return state<rot_puzzleState>(); }

    void start() override;
    void on_disable() override; // dial reset

    void rot_fun();
    void ok_fun();
    void move_enab_fun();
    void open_fun();

    static void register_class(BehaviourRegistry& reg);

    // The values the dial takes from rest, step after step (one full cycle
    // and more), with the class's step.
    static std::vector<int> dial_path(int steps);

private:
    lk::Global* root_global() const;
    void turn_dial_to(float degrees, float duration);
};

void check_rot_puzzle(const rot_puzzle& p, Findings& out);

} // namespace lk
