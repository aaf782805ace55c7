/*
 * Holds the solve steps that puzzles share and the base of the piece puzzles. A press passes from
 * update() to click_fun(), which selects a piece or exchanges it with the selected one; the
 * exchange closes moves, animates, and leaves it to the delayed check_fun() to swap the stored
 * slots, run the kind's test and reopen moves or solve. Selection and the move flag live in
 * class-wide state, so one puzzle of a class can run at a time. on_disable() returns the pieces
 * home, and on_enable() reopens moves if that cut off a pending check. The rest serves the scene
 * check and the solve plan, following the same rules.
 */
#include "puzzles/piece_puzzle.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "core/game_numbers.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "items/inventory_ops.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/world.h"
#include "puzzles/property.h"

namespace lk {

// ---- the flow all puzzles share ---------------------------------------------

namespace puzzle_flow {

// A seen_val of 0 means no gate. Any other value only switches the gate on: the flag tested is the
// one of the current zoom view, not of seen_val.
bool clue_gate(const Behaviour& self, int seen_val) {
    const GlobalState& gs = self.state<GlobalState>();
    return seen_val == 0 || flag(gs.seen_arr, gs.current_zoom);
}

// Both flags are set before the save so that it contains them; the item is removed last.
void mark_solved(Behaviour& self, Global* g, int saw_another_hint, int iobj_remove, const SolveOptions& opt) {
    GlobalState& gs = self.state<GlobalState>();
    self.log().info(opt.line);
    if (opt.take_input_lock) InputLock(gs).take();
    set_flag(gs.code_arr, gs.current_zoom);
    // The revealed clue goes into this save: the removal below saves again
    // only when the player holds the item.
    if (saw_another_hint != 0) set_flag(gs.seen_arr, saw_another_hint);
    if (g) saves::save(*g);
    if (iobj_remove != 0 && g) inventory::remove_item(*g, iobj_remove);
}

// Clearing zoom also stops update() from accepting presses on the pieces, and the release ends the
// lock held since the solve.
void open_step(Behaviour& self, Global* g) {
    if (g) {
        g->Play_Sound("Dooropen_snd");
        if (g->Zoom_Touch) g->Zoom_Touch->hide_show_fun();
    }
    InputLock(self).release();
    self.state<GlobalState>().zoom = false;
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -1.5 has floor -2, already
// even, so it gives -2. NaN becomes 0 because casting it to int is undefined.
int round_half_even(double v) {
    if (std::isnan(v)) return 0;
    double lo = std::floor(v);
    double frac = v - lo;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lo, 2.0) != 0.0)) lo += 1.0;
    // A scene's step may be any number; past int's range the cast is undefined.
    return static_cast<int>(std::clamp(lo, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Reaching or passing a full turn restarts at 0 and drops the excess: 270 + 90 gives 0, and 350 +
// 20 gives 0 as well, not 10. Negative results are returned as they are.
int turn_angle(double shown, double step) {
    int a = round_half_even(shown + step);
    return a >= 360 ? 0 : a;
}

} // namespace puzzle_flow

// ---- piece puzzles ------------------------------------------------------------

PiecePuzzleCore::PiecePuzzleCore(const PiecePuzzleCore& o)
    : Behaviour(o), seen_val(o.seen_val), saw_another_hint(o.saw_another_hint), iobj_remove(o.iobj_remove),
      total_objects(o.total_objects), ans_arr(o.ans_arr) {}

// Works before start() has filled the class-wide pointer, by searching the root.
Global* PiecePuzzleCore::root_global() const { return cs().global ? cs().global : node()->root()->get<Global>(); }

Node* PiecePuzzleCore::piece(int i) const { return node()->find_child(piece_name(i)); }

// Element i - 1 is the slot on which piece "b<i>" stands. A missing piece or Property gives 0,
// which is no slot, and keeps the later elements in place.
puzzle_search::Arrangement PiecePuzzleCore::piece_vals() const {
    puzzle_search::Arrangement out;
    for (int i = 1; i <= total_objects; ++i) {
        Node* p = piece(i);
        Property* prop = p ? p->get<Property>() : nullptr;
        out.push_back(prop ? prop->val : 0);
    }
    return out;
}

namespace {

// A collider over the piece's sprite, as a 2D box collider added to a sprite fits it.
void add_fitted_collider(Node& n) {
    // Without a sprite the collider keeps its default size and offset.
    auto* c = n.add<BoxCollider>();
    if (auto* s = n.get<SpriteRenderer>()) {
        c->size = s->unit_size();
        c->offset = s->unit_center();
    }
}

} // namespace

void PiecePuzzleCore::start() {
    PieceClassState& s = cs();
    s.global = node()->root()->get<Global>();
    for (int i = 1; i <= total_objects; ++i) {
        Node* p = piece(i);
        if (!p) continue; // reported by `latchkey check`
        Property* prop = p->get<Property>();
        bool added = !prop;
        if (added) prop = p->add<Property>();
        // A piece that came with its own Property gets a collider only if the kind asks for one on
        // every piece. check_piece_puzzle repeats this condition, so change both together.
        if ((added || collider_for_every_piece()) && !p->get<BoxCollider>()) add_fitted_collider(*p);
        // Slots are numbered by the pieces' home places, so piece "b3" starts on slot 3.
        prop->val = i;
        // The home must exist before the first pick, which may come this frame.
        if (added && !prop->captured()) prop->capture();
    }
    // Runs after the loop so that a kind's hook finds every piece with its Property and slot set.
    after_registration();
}

void PiecePuzzleCore::on_enable() {
    // A button still down from the click that opened the view must not count as a new press on a
    // piece.
    if (World* w = world()) was_held_ = w->input().pointer_held();
    PieceClassState& s = cs();
    // The exchange closed moves and on_disable() cancelled the check that would have opened them
    // again; without this the puzzle would stay stuck.
    if (s.check_cancelled) {
        s.check_cancelled = false;
        s.move = true;
    }
}

void PiecePuzzleCore::update() {
    Input& in = world()->input();
    // A press is the frame the primary button goes down.
    bool held = in.pointer_held();
    // Recorded before the early return, so a press made while moves are closed is used up and does
    // not act later while the button is still held.
    bool went_down = held && !was_held_;
    was_held_ = held;
    if (!went_down || !cs().move || !state<GlobalState>().zoom) return;
    BoxCollider* hit = world()->collider_at(in.pointer_world());
    if (!hit) return;
    // click_fun() takes no argument and reads the pressed node from the class-wide state.
    cs().current_target = hit->node();
    click_fun();
}

// The first press selects, a press on another piece exchanges, and a press on the selected piece
// changes nothing. Nodes without a Property are no pieces.
void PiecePuzzleCore::click_fun() {
    PieceClassState& s = cs();
    Node* target = s.current_target;
    if (!target || !target->get<Property>()) return;
    if (!s.mclip1) select(target);
    else if (target != s.mclip1) exchange();
}

void PiecePuzzleCore::select(Node* target) {
    PieceClassState& s = cs();
    if (Global* g = root_global()) g->Play_Sound("clk_snd");
    s.mclip1 = target;
    // End any earlier pulse first: the handle below is overwritten, and an endless sequence would
    // then run on with nothing to stop it.
    stop_pulse();
    Vec3 sc = target->local_scale();
    scale_Sequence = tw::sequence(world()->tweens());
    scale_Sequence->append(tw::scale(target, {sc.x * 115 / 100, sc.y * 115 / 100, sc.z}, 0.5f));
    scale_Sequence->append(tw::scale(target, sc, 0.5f));
    // Repeats until stop_pulse() kills it.
    scale_Sequence->set_loops(-1, LoopType::Yoyo).set_auto_kill(false);
    s.current_target = nullptr;
    // Raises the selected piece's drawing order; trade_places() later gives the same order to the
    // second piece.
    set_piece_order(target, target->get<Property>()->raised_order());
}

void PiecePuzzleCore::exchange() {
    PieceClassState& s = cs();
    Global* g = root_global();
    s.mclip2 = s.current_target;
    Property* p1 = s.mclip1->get<Property>();
    Property* p2 = s.mclip2->get<Property>();
    stop_pulse();
    if (!p1 || !p2) { // the selected piece lost its component; start over
        s.mclip1 = s.mclip2 = nullptr;
        return;
    }
    // The pulse may have been stopped at any size up to 115 percent, so the captured scale is put
    // back.
    s.mclip1->set_local_scale({p1->scale.x, p1->scale.y, 0});

    if (uses_adjacency()) {
        const auto& table = s.main_arr;
        // The table is indexed by slot number itself, so element 0 is a placeholder. If the
        // selected piece stands on slot 2 and table[2] is {1, 3}, a partner on slot 5 is no
        // neighbour. A slot outside the table has no neighbours.
        s.temp_arr = p1->val >= 0 && static_cast<size_t>(p1->val) < table.size() ? table[static_cast<size_t>(p1->val)]
                                                                                   : std::vector<int>{};
        bool neighbour = std::find(s.temp_arr.begin(), s.temp_arr.end(), p2->val) != s.temp_arr.end();
        // With move_condition off, distant pieces may trade too. A refusal drops the selection and
        // leaves moves open, so the player can pick again at once.
        if (!neighbour && s.move_condition) {
            if (g) {
                g->Play_Sound("wrong_clk_snd");
                g->shake_effect();
            }
            s.mclip1 = s.mclip2 = nullptr;
            return;
        }
    }

    // Closed until check_fun() has swapped the slots; a press before that would be judged by slots
    // the pieces are leaving.
    s.move = false;
    trade_places(g, *p1);
}

void PiecePuzzleCore::set_piece_order(Node* n, int order) {
    if (!n) return;
    if (auto* sprite = n->get<SpriteRenderer>()) sprite->set_order(order);
}

void PiecePuzzleCore::trade_places(Global* g, const Property& first) {
    PieceClassState& s = cs();
    if (g) g->Play_Sound("move_btn_snd");
    // Both positions are read before either tween starts, so each piece heads for the place the
    // other one left.
    Vec3 a = s.mclip1->local_position();
    Vec3 b = s.mclip2->local_position();
    s.temp_pos1 = {a.x, a.y};
    s.temp_pos2 = {b.x, b.y};
    tw::local_move(s.mclip1, {s.temp_pos2.x, s.temp_pos2.y, 0}, 0.2f);
    tw::local_move(s.mclip2, {s.temp_pos1.x, s.temp_pos1.y, 0}, 0.2f);
    set_piece_order(s.mclip2, first.raised_order());
    // The stored slots still hold the old arrangement until this call.
    invoke<&PiecePuzzleCore::check_fun>(puzzle_flow::kCheckDelay);
}

// Kinds may override this to keep part of the selection, as a puzzle with a fixed gap does with
// mclip2.
void PiecePuzzleCore::clear_after_check() {
    cs().mclip1 = nullptr;
    cs().mclip2 = nullptr;
}

void PiecePuzzleCore::clear_after_reset() {
    cs().mclip1 = nullptr;
    cs().mclip2 = nullptr;
}

void PiecePuzzleCore::check_fun() {
    PieceClassState& s = cs();
    Property* p1 = s.mclip1 ? s.mclip1->get<Property>() : nullptr;
    Property* p2 = s.mclip2 ? s.mclip2->get<Property>() : nullptr;
    // Must come before the selection is cleared and the test is run. After b2 and b5 trade from
    // home, b2 holds 5 and b5 holds 2.
    if (p1 && p2) std::swap(p1->val, p2->val);
    clear_after_check();
    bool passed = run_test();
    // An arrangement that passes before the clue was seen does not solve; moves open again and the
    // pieces stay where they are.
    if (passed && puzzle_flow::clue_gate(*this, seen_val)) {
        puzzle_flow::solve_steps(*this, root_global(), saw_another_hint, iobj_remove);
        return; // moves stay closed: the puzzle is solved
    }
    if (passed) log().info("hint_false");
    s.move = true;
}

void PiecePuzzleCore::open_fun() { puzzle_flow::open_step(*this, root_global()); }

void PiecePuzzleCore::move_enab_fun() { cs().move = true; }

// Safe to call without a pulse; the reset lets the next selection start a fresh one.
void PiecePuzzleCore::stop_pulse() {
    if (scale_Sequence) scale_Sequence->kill(false);
    scale_Sequence.reset();
}

void PiecePuzzleCore::on_disable() {
    if (state<GlobalState>().inner_open) return; // the player comes back to this arrangement
    World* w = world();
    for (int i = 1; i <= total_objects; ++i) {
        Node* p = piece(i);
        Property* prop = p ? p->get<Property>() : nullptr;
        // A piece whose home was not captured has nowhere to return to, so it is left where it
        // stands.
        if (!prop || !prop->captured()) continue;
        // An exchange still moving would carry the piece off its home afterwards.
        if (w) w->tweens().kill_target(p);
        p->set_local_position({prop->position.x, prop->position.y, 0});
        p->set_local_scale({prop->scale.x, prop->scale.y, 0});
        // The slot goes back with the position; otherwise the next test would judge the abandoned
        // arrangement.
        prop->val = i;
    }
    stop_pulse();
    clear_after_reset();
    // A check due now would find the arrangement it was meant for gone.
    if (is_invoking<&PiecePuzzleCore::check_fun>()) {
        cancel_invoke<&PiecePuzzleCore::check_fun>();
        // Tells on_enable() to reopen moves. After a solve no check is pending, so the flag stays
        // unset and moves remain closed.
        cs().check_cancelled = true;
    }
}

// ---- latchkey check -----------------------------------------------------------

namespace {

// The zoom view holding the node: the nearest ancestor named "zoom<digits>".
const Node* zoom_view_of(const Node* n, int& number, bool& numbered) {
    // Returns the nearest matching ancestor even if its number cannot be used, so that callers can
    // name it. The number may be read only when numbered is true.
    for (const Node* a = n->parent(); a; a = a->parent()) {
        const std::string& name = a->name();
        if (name.size() <= 4 || name.compare(0, 4, "zoom") != 0) continue;
        std::string digits = name.substr(4);
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        // Nine digits at most, as 999999999 fits an int of 32 bits while ten digits may not.
        numbered = digits.size() <= 9 && parse_game_int(digits, number);
        return a;
    }
    return nullptr;
}

// Counts nodes carrying the class in the whole subtree, n included.
int count_class(const Node& n, std::string_view cls) {
    int c = n.behaviour(cls) ? 1 : 0;
    for (int i = 0; i < n.child_count(); ++i) c += count_class(*n.child(i), cls);
    return c;
}

} // namespace

// Describes for the planner what mark_solved() does: it needs the clue when gated, gives the
// zoom's code flag and any revealed clue, and uses up the item. Keep the two in step. Without a
// usable zoom number no step is written, and check_puzzle_view() reports that case.
void puzzle_flow::plan_solve(const Behaviour& self, bool gated, int saw_another_hint, int iobj_remove, plan::Builder& out) {
    int zoom = 0;
    bool numbered = false;
    if (!zoom_view_of(self.node(), zoom, numbered) || !numbered) return;
    const std::string view = "zoom" + std::to_string(zoom);
    auto& s = out.step(plan::StepKind::Solve, self.node(), "solve the " + std::string(self.type_name()) + " in " + view);
    if (gated) s.needs.push_back(plan::Fact::seen(zoom));
    s.gives.push_back(plan::Fact::code(zoom));
    if (saw_another_hint != 0) s.gives.push_back(plan::Fact::seen(saw_another_hint));
    if (iobj_remove != 0) s.uses_up.push_back(iobj_remove);
    const Global* g = self.node()->root()->get<Global>();
    // open_step() reaches the hotspot only through Zoom_Touch and skips it when that is not set.
    if (!g || !g->Zoom_Touch)
        out.note(self.node(), "solving it never shows the reward: the root's Zoom_Touch setting names no hotspot, so " + view +
                                  " stays open and its hotspot keeps the unsolved look");
}

// Separates a missing view from one whose number is too long or outside the flag range, since the
// number serves as an index into the flag arrays.
void check_puzzle_view(const Node* self, const std::string& what, Findings& out) {
    int zoom = 0;
    bool numbered = false;
    if (const Node* view = zoom_view_of(self, zoom, numbered); !view)
        out.push_back({self, what + " must sit inside a zoom view \"zoom<n>\""});
    else if (!numbered || !in_flag_range(zoom))
        out.push_back({self, "the number of zoom view \"" + view->name() + "\" is outside 0 to 104"});
}

void check_piece_puzzle(const PiecePuzzleCore& p, Findings& out) {
    const Node* self = p.node();
    auto find = [&](std::string m) { out.push_back({self, std::move(m)}); };
    // A scene's count past any layout is reported by the layout's check; the
    // walk over the pieces stops there.
    const int pieces = p.total_objects <= 64 ? p.total_objects : 0;
    for (int i = 1; i <= pieces; ++i) {
        std::string name = PiecePuzzleCore::piece_name(i);
        const Node* piece = self->find_child(name);
        if (!piece) {
            find("no piece \"" + name + "\" (a " + std::string(p.type_name()) + " has " +
                 std::to_string(p.total_objects) + " pieces, \"b1\" to \"b" + std::to_string(p.total_objects) + "\")");
            continue;
        }
        if (!piece->get<SpriteRenderer>()) find("piece \"" + name + "\" has no sprite");
        // Mirrors start(): a piece without a Property receives one along with a collider.
        bool gets_collider = p.gives_every_piece_a_collider() || !piece->get<Property>();
        if (!piece->get<BoxCollider>() && !gets_collider)
            find("piece \"" + name + "\" has a Property but no collider, so it cannot be picked");
    }
    check_puzzle_view(self, "a piece puzzle", out);
    if (!in_flag_range(p.saw_another_hint))
        find("saw_another_hint " + std::to_string(p.saw_another_hint) + " is outside 0 to 104");
    if (!in_flag_range(p.iobj_remove)) find("iobj_remove " + std::to_string(p.iobj_remove) + " is outside 0 to 104");
    // Puzzles of one class would share selection, move flag and neighbour table. The count starts
    // at the root, so the other puzzle may be anywhere in the scene.
    if (int n = count_class(*const_cast<Node*>(self)->root(), p.type_name()); n > 1)
        find("the scene holds " + std::to_string(n) + " " + std::string(p.type_name()) +
             " puzzles; a class serves one puzzle");
}

Findings puzzle_notes(const Node& root) {
    Findings out;
    // The lambda receives itself as an argument because it cannot call itself by name.
    auto visit = [&out](const Node& n, auto& self) -> void {
        for (const PiecePuzzleCore* p : n.get_all<PiecePuzzleCore>()) {
            const puzzle_search::Result* r = p->home_solution();
            if (!r) continue;
            // An exhausted search without a solve gets no note, because prove_layout() reports it
            // as a fault.
            if (r->found)
                out.push_back({&n, "fewest moves from the home arrangement to a solve: " + std::to_string(r->moves)});
            else if (!r->exhausted)
                out.push_back({&n, "the search for the fewest moves to a solve gave up after " +
                                       std::to_string(r->visited) + " arrangements"});
        }
        for (int i = 0; i < n.child_count(); ++i) self(*n.child(i), self);
    };
    visit(root, visit);
    return out;
}

// The copy constructor carries over only the settings, so the running pulse and the button state
// follow here, once the map can lead to the copied nodes.
void PiecePuzzleCore::resume_copy(const PiecePuzzleCore& original, const CloneMap& map) {
    scale_Sequence = copy_of(original.scale_Sequence, map);
    was_held_ = original.was_held_;
}

// Every pointer held here must be listed, or a copied world would select and move pieces of the
// original.
void PieceClassState::remap(const CloneMap& m) {
    Codec<Global*>::remap(global, m);
    Codec<Node*>::remap(current_target, m);
    Codec<Node*>::remap(mclip1, m);
    Codec<Node*>::remap(mclip2, m);
}

} // namespace lk
