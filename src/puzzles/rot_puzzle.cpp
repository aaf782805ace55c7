/*
 * Runs a dial puzzle in which each turn moves the dial one step and each OK adds its angle to a
 * text that must grow into the answer. The entry, the turning direction and the flag that admits
 * turns are class-wide state, one set per world. A turn shuts that flag and a delayed call reopens
 * it; OK either waits for the next angle, goes on to the shared solve steps, or starts over. The
 * checks replay the same turning rule to tell which answers can be entered.
 */
#include "puzzles/rot_puzzle.h"

#include <algorithm>
#include <set>

#include "core/game_numbers.h"
#include "core/global.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/property.h"

namespace lk {

using G = lk::Global;

// Falls back to a lookup from the root, so callers get the Global even if start has not stored it
// yet.
G* rot_puzzle::root_global() const { return cs().Global ? cs().Global : node()->root()->get<G>(); }

void rot_puzzle::start() { cs().Global = node()->root()->get<G>(); }

void rot_puzzle::turn_dial_to(float degrees, float duration) {
    if (!round_mc) return;
    // A turn still running would fight the new one for the dial.
    if (World* w = world()) w->tweens().kill_target(round_mc);
    tw::rotate_z(round_mc, degrees, duration);
}

// One step of the dial. Presses are ignored while rot_clk is false, so a new step cannot begin
// before the last one is released.
void rot_puzzle::rot_fun() {
    if (!cs().rot_clk || !round_mc) return;
    cs().rot_clk = false;
    int a = puzzle_flow::turn_angle(round_mc->rotation_z(), cs().clock_rot ? cs().rot_angle : -cs().rot_angle);
    log().info("rottt" + std::to_string(a));
    // The direction changes only after an end is reached, so it takes effect on the next step: the
    // turn that arrives at 135 is followed by one back up.
    if (a == 135) {
        log().info("111");
        cs().clock_rot = true;
    } else if (a == 0) {
        log().info("000");
        cs().clock_rot = false;
    }
    int at = round_mc->sibling_index();
    if (at >= 0 && at < static_cast<int>(val_arr.size())) val_arr[static_cast<size_t>(at)] = a;
    // The final angle is stored before the tween has played, so an OK pressed during the turn
    // enters the angle the dial is heading for.
    if (auto* prop = round_mc->get<Property>()) prop->val = a;
    turn_dial_to(static_cast<float>(a), 0.2f);
    // Dropping the earlier call leaves one pending release, timed to the 0.2 second turn.
    cancel_invoke<&rot_puzzle::move_enab_fun>();
    invoke<&rot_puzzle::move_enab_fun>(0.2);
}

void rot_puzzle::ok_fun() {
    cs().rot_clk = false;
    Property* prop = round_mc ? round_mc->get<Property>() : nullptr;
    cs().clk_str += std::to_string(prop ? prop->val : 0) + ",";
    // Compares only as much of the answer as has been entered: with answer "270,180," the entry
    // "270," is held against its first four characters. The commas keep "18," from matching the
    // start of "180,".
    std::string begun = answer.substr(0, std::min(cs().clk_str.size(), answer.size()));
    log().info(cs().clk_str + "..." + begun);
    // The clue gate is asked only once the entry matches; if it refuses, a right entry is cleared
    // like a wrong one.
    if (cs().clk_str.size() <= answer.size() && begun == cs().clk_str && puzzle_flow::clue_gate(*this, seen_val)) {
        if (cs().clk_str.size() < answer.size()) {
            // A step still turning frees the control when it ends, not now.
            cs().rot_clk = !is_invoking<&rot_puzzle::move_enab_fun>();
            return;
        }
        // Solved: the control stays shut, also against a step's pending release.
        cancel_invoke<&rot_puzzle::move_enab_fun>();
        puzzle_flow::solve_steps(*this, root_global(), saw_another_hint, iobj_remove);
        return;
    }
    cs().clk_str.clear();
    turn_dial_to(0.0f, 0.2f);
    if (prop) prop->val = 0;
    // The dial goes back to 0, so the next step must again go downwards.
    cs().clock_rot = false;
    cancel_invoke<&rot_puzzle::move_enab_fun>();
    invoke<&rot_puzzle::move_enab_fun>(0.2);
}

void rot_puzzle::move_enab_fun() { cs().rot_clk = true; }

void rot_puzzle::open_fun() { puzzle_flow::open_step(*this, root_global()); }

void rot_puzzle::on_disable() {
    if (mclip && !state<GlobalState>().inner_open) {
        cs().rot_clk = true;
        cs().clk_str.clear();
        turn_dial_to(0.0f, 0.0f);
    }
    cs().clock_rot = false;
}

std::vector<int> rot_puzzle::dial_path(int steps) {
    std::vector<int> out;
    const float step = rot_puzzleState{}.rot_angle; // a new game's turn
    int angle = 0;
    bool up = false;
    for (int i = 0; i < steps; ++i) {
        // A negative angle is passed on as its equal within a full circle, -45 as 315.
        double shown = angle < 0 ? angle + 360 : angle;
        angle = puzzle_flow::turn_angle(shown, up ? step : -step);
        if (angle == 135) up = true;
        else if (angle == 0) up = false;
        out.push_back(angle);
    }
    return out;
}

// ---- latchkey check -----------------------------------------------------------

namespace {

int count_class(const Node& n, std::string_view cls) {
    int c = n.behaviour(cls) ? 1 : 0;
    for (int i = 0; i < n.child_count(); ++i) c += count_class(*n.child(i), cls);
    return c;
}

} // namespace

void check_rot_puzzle(const rot_puzzle& p, Findings& out) {
    const Node* self = p.node();
    auto find = [&](std::string m) { out.push_back({self, std::move(m)}); };
    check_puzzle_view(self, "a rotation puzzle", out);
    if (!p.round_mc) find("round_mc is not set: the puzzle has no dial");
    else {
        if (!p.round_mc->get<Property>()) find("the dial \"" + p.round_mc->name() + "\" has no Property");
        // val_arr has four elements, indexed by the dial's place among its siblings.
        if (p.round_mc->sibling_index() > 3)
            find("the dial \"" + p.round_mc->name() + "\" must be among the first four children of its parent");
    }
    // Two puzzles in one world would share one entry, direction and turn flag.
    if (int n = count_class(*const_cast<Node*>(self)->root(), rot_puzzle::kClassName); n > 1)
        find("the scene holds " + std::to_string(n) + " rot_puzzle puzzles; the class serves one puzzle");

    // The path is a cycle through every value it takes, so any order of them can be entered.
    std::vector<int> path = rot_puzzle::dial_path(64);
    std::set<int> can(path.begin(), path.end());
    can.insert(0); // OK at rest
    const std::string& a = p.answer;
    if (a.empty() || a.back() != ',') {
        find("answer \"" + a + "\" is not a list of angles each followed by \",\"");
        return;
    }
    for (size_t from = 0; from < a.size();) {
        // The test above ensures a final comma, so this search always finds one and the loop ends.
        size_t comma = a.find(',', from);
        std::string v = a.substr(from, comma - from);
        int n = 0;
        // ok_fun compares text, so a value must be spelled just as std::to_string writes it;
        // "0180" could never be entered.
        if (!parse_game_int(v, n) || v != std::to_string(n) || !can.count(n))
            find("answer value \"" + v + "\" is not an angle the dial's path produces");
        from = comma + 1;
    }
}

void rot_puzzle::register_class(BehaviourRegistry& reg) {
    reg.add<rot_puzzle>()
        .summary("Rotation puzzle: a dial turned in 45-degree steps; the angles entered with OK must spell the answer.")
        .setting("answer", &rot_puzzle::answer, "the angles entered with OK that solve it, each followed by \",\"")
        .setting("mclip", &rot_puzzle::mclip, "when set, closing the view resets the entry and the dial")
        .setting("round_mc", &rot_puzzle::round_mc, "the dial, with a Property whose val holds its angle")
        .field("seen_val", &rot_puzzle::seen_val)
        .field("saw_another_hint", &rot_puzzle::saw_another_hint)
        .field("iobj_remove", &rot_puzzle::iobj_remove)
        .field("val_arr", &rot_puzzle::val_arr)
        .class_field("Global", &rot_puzzleState::Global)
        .class_field("rot_angle", &rot_puzzleState::rot_angle)
        .class_field("clock_rot", &rot_puzzleState::clock_rot)
        .class_field("rot_clk", &rot_puzzleState::rot_clk)
        .class_field("clk_str", &rot_puzzleState::clk_str)
        .op("rot_fun", &rot_puzzle::rot_fun)
        .op("ok_fun", &rot_puzzle::ok_fun)
        .op("move_enab_fun", &rot_puzzle::move_enab_fun)
        .op("open_fun", &rot_puzzle::open_fun)
        .plan([](const rot_puzzle& r, plan::Builder& out) {
            puzzle_flow::plan_solve(r, r.seen_val != 0, r.saw_another_hint, r.iobj_remove, out);
        })
        .check(&check_rot_puzzle);
}

// Global is the state's only pointer, so it alone goes through the clone map; another pointer
// field would need the same.
void rot_puzzleState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
