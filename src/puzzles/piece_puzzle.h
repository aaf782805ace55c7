#pragma once
// The flow every puzzle shares, and the piece puzzles' common life.
//
// puzzle_flow: the clue gate, the solve steps and the open step, used by all
// puzzle classes (the number lock and the rotation puzzle too).
//
// PiecePuzzleCore: a puzzle whose pieces are its direct children "b1".."bN".
// It registers the pieces, picks them with the pointer, pulses the selected
// one, exchanges two pieces, runs the check frame and resets the pieces when
// its view closes. A class adds its fixed data and its test; variants
// override the hooks below. Selection state is class-wide (one puzzle per
// class), kept in a PieceClassState per class name in the world's state.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "puzzles/puzzle_search.h"

namespace lk {

class Global;
class Property;

namespace puzzle_flow {

constexpr double kCheckDelay = 0.3; // "check_fun" after an exchange starts
constexpr double kOpenDelay = 0.3;  // "open_fun" after the solve steps

// Passes when seen_val is 0 or the clue of the current zoom view is seen.
bool clue_gate(const Behaviour& self, int seen_val);

struct SolveOptions {
    std::string line = "sucesss";
    bool take_input_lock = true;
};

// Marks the current view solved and saves, reveals another clue, uses up an item.
void mark_solved(Behaviour& self, Global* g, int saw_another_hint, int iobj_remove, const SolveOptions& opt);

// The solve steps: mark_solved, then `open_fun` of `self` after 0.3 s.
template <class Self>
void solve_steps(Self& self, Global* g, int saw_another_hint, int iobj_remove, const SolveOptions& opt = {}) {
    mark_solved(self, g, saw_another_hint, iobj_remove, opt);
    self.template invoke<&Self::open_fun>(kOpenDelay);
}

// Closes the solved view through the root's Zoom_Touch and frees input.
void open_step(Behaviour& self, Global* g);

// The solve as a step of the game graph: in its zoom view, behind the view's
// clue when `gated`; it marks the view solved, may reveal another clue and
// use up an item.
void plan_solve(const Behaviour& self, bool gated, int saw_another_hint, int iobj_remove, plan::Builder& out);

// A dial or key turned by `step` degrees from the angle it shows (world
// rotation in [0, 360)): rounded half to even, 360 and above wrap to 0, a
// negative result stays negative (past int's range it is INT_MIN). The
// number lock and the rotation puzzle.
int turn_angle(double shown, double step);
int round_half_even(double v);

} // namespace puzzle_flow

// Reports a puzzle outside any zoom view "zoom<n>", or in one numbered
// outside 0 to 104 (the index of its clue and solved flags).
void check_puzzle_view(const Node* self, const std::string& what, Findings& out);

// Class-wide state of one piece puzzle class.
struct PieceClassState {
    Global* global = nullptr;
    Node* current_target = nullptr;
    std::vector<int> temp_arr;
    bool move = true;
    Node* mclip1 = nullptr;
    Node* mclip2 = nullptr;
    Vec2 temp_pos1{0, 0};
    Vec2 temp_pos2{0, 0};
    puzzle_search::AdjacencyTable main_arr; // empty for classes without an adjacency test
    bool move_condition = true;
    // The piece reset cancelled a due check_fun; moves are accepted again on the next opening.
    bool check_cancelled = false;

    void remap(const CloneMap& m);
};

// One class's part of the world's state: the shared fields and its adjacency.
template <class Self>
struct PieceState : PieceClassState {
    PieceState() { main_arr = Self::adjacency(); }
};

class PiecePuzzleCore : public Behaviour {
public:
    // Whether the scene sets the layout numbers (pieces, target, clue, item);
    // classes whose data are fixed only show them.
    static constexpr bool kLayoutInScene = false;

    PiecePuzzleCore() = default;
    void* as_base(const void* key) override {
        return key == detail::type_key_of<PiecePuzzleCore>() ? this : Behaviour::as_base(key);
    }
    // A copy starts without a pulse of its own.
    PiecePuzzleCore(const PiecePuzzleCore& o);

    // ---- per-instance numbers, fixed by each class
    int seen_val = 0;
    int saw_another_hint = 0;
    int iobj_remove = 0;
    int total_objects = 0;
    std::vector<int> ans_arr;
    SequenceRef scale_Sequence;

    void start() override;      // registration
    void on_enable() override;
    void on_disable() override; // piece reset
    void update() override;     // pointer pick

    virtual void click_fun();   // selection, then exchange
    void check_fun();           // check frame
    void open_fun();            // open step
    void move_enab_fun();

    Node* piece(int i) const;
    static std::string piece_name(int i) { return "b" + std::to_string(i); }
    // `val` of "b1".."bN" (0 for a piece that is missing).
    puzzle_search::Arrangement piece_vals() const;
    Global* root_global() const;

    PieceClassState& class_state() const { return cs(); }
    bool gives_every_piece_a_collider() const { return collider_for_every_piece(); }
    // The fewest moves from the home arrangement to a solve and one way there,
    // for classes whose layout is known (searched once per layout); none
    // otherwise, and none in a build without the scene tools.
    virtual const puzzle_search::Result* home_solution() const { return nullptr; }

    // ---- a copy of the running world (World::copy)
    // The pulse of the selected piece and the pointer as last seen.
    void resume_copy(const PiecePuzzleCore& original, const CloneMap& map);

protected:
    virtual PieceClassState& cs() const = 0;
    // Registration: false gives a collider only to pieces that had no Property.
    virtual bool collider_for_every_piece() const { return true; }
    virtual void after_registration() {}
    virtual bool uses_adjacency() const { return false; }
    // The class's test over the pieces, with its log lines.
    virtual bool run_test() = 0;
    virtual void clear_after_check();
    virtual void clear_after_reset();

    void select(Node* target);
    void exchange();
    void stop_pulse();
    // The selected pieces trade places over 0.2 s with the second drawn
    // above the first; the check comes when they have landed.
    void trade_places(Global* g, const Property& first);
    static void set_piece_order(Node* n, int order);

private:
    bool was_held_ = false;
};

// Gives a piece puzzle class its class name, clone and class-wide state.
template <class Self>
class PiecePuzzle : public PiecePuzzleCore {
public:
    PiecePuzzle() { type_key_ = detail::type_key_of<Self>(); }
    PiecePuzzle(const PiecePuzzle& o) : PiecePuzzleCore(o) { type_key_ = detail::type_key_of<Self>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string_view type_name() const override { return Self::kClassName; }

protected:
    PieceClassState& cs() const override { return state<PieceState<Self>>(); }
};

// What `latchkey check` reports for every piece puzzle: pieces "b1".."bN"
// missing, without a sprite or left without a collider, the view's zoom
// number and the class's clue and item numbers outside 0 to 104, and a
// second puzzle of the same class.
void check_piece_puzzle(const PiecePuzzleCore& p, Findings& out);

// Informational lines of `latchkey check`, not faults: for every piece puzzle
// of the tree with a home solution, its fewest moves (or that the search gave
// up). An unreachable target is a fault, reported by the class's check.
Findings puzzle_notes(const Node& root);

// The shared fields and operations of a piece puzzle class under `b`; `find`
// reaches the class's PieceClassState in a world's state.
template <class Self, class Find, class ExtraCheck>
ClassBuilder<Self> piece_puzzle_rows(ClassBuilder<Self> b, Find find, std::string summary, ExtraCheck extra_check) {
    using Op = void (Self::*)();
    using S = PieceClassState;
    b.summary(std::move(summary))
        .class_field("current_target", &S::current_target, find)
        .class_field("move", &S::move, find)
        .class_field("mclip1", &S::mclip1, find)
        .class_field("mclip2", &S::mclip2, find)
        .class_field("temp_pos1", &S::temp_pos1, find)
        .class_field("temp_pos2", &S::temp_pos2, find)
        .op("click_fun", static_cast<Op>(&Self::click_fun))
        .op("check_fun", static_cast<Op>(&Self::check_fun))
        .op("open_fun", static_cast<Op>(&Self::open_fun))
        .plan([](const Self& p, plan::Builder& out) {
            puzzle_flow::plan_solve(p, p.seen_val != 0, p.saw_another_hint, p.iobj_remove, out);
        })
        .check([extra = std::move(extra_check)](const Self& p, Findings& out) {
            check_piece_puzzle(p, out);
            if constexpr (std::is_pointer_v<ExtraCheck>) {
                if (extra) extra(p, out);
            } else {
                extra(p, out);
            }
        });
    if constexpr (Self::kLayoutInScene)
        b.template setting<int>("seen_val", &Self::seen_val, "not 0: a solve needs the open zoom view's clue seen")
            .template setting<int>("saw_another_hint", &Self::saw_another_hint, "clue index marked seen on the solve; 0 for none")
            .template setting<int>("iobj_remove", &Self::iobj_remove, "item used up on the solve; 0 for none")
            .template setting<int>("total_objects", &Self::total_objects, "N, the pieces \"b1\"..\"bN\", 2 to 10")
            .template setting<std::vector<int>>("ans_arr", &Self::ans_arr, "target slot of each piece, \"b1\" first");
    else
        b.template field<int>("seen_val", &Self::seen_val)
            .template field<int>("saw_another_hint", &Self::saw_another_hint)
            .template field<int>("iobj_remove", &Self::iobj_remove)
            .template field<int>("total_objects", &Self::total_objects)
            .template field<std::vector<int>>("ans_arr", &Self::ans_arr);
    if constexpr (Self::kHasAdjacency)
        b.class_field("temp_arr", &S::temp_arr, find)
            .class_field("main_arr", &S::main_arr, find)
            .class_field("move_condition", &S::move_condition, find);
    return b;
}

// Registers the shared fields and operations; the class adds what differs.
template <class Self, class ExtraCheck = void (*)(const Self&, Findings&)>
ClassBuilder<Self> register_piece_puzzle(BehaviourRegistry& reg, std::string summary,
                                         ExtraCheck extra_check = nullptr) {
    return piece_puzzle_rows(
        reg.add<Self>(), [](StateStore& st) -> PieceClassState& { return st.get<PieceState<Self>>(); },
        std::move(summary), std::move(extra_check));
}

} // namespace lk
