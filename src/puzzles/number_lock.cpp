/*
 * Runs a lock whose keys are child nodes, and checks that its answer can be entered. A press takes
 * the input lock, records itself in val_arr or val_get_arr depending on the mode, and schedules
 * check_fun, which compares entry() with the answer as text and then either starts the solve or
 * gives input back. Leaving the view resets keys and entry together, unless an inner view is open.
 * The check at the end replays the same key rules on the scene's settings, so a change to how a
 * mode counts has to be made in both places.
 */
#include "puzzles/number_lock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "core/game_numbers.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "puzzles/piece_puzzle.h"
#include "rooms/click_fun.h"

namespace lk {

using G = lk::Global;

// The lock always applies the clue gate, whatever the class numbers say.
static constexpr int kAlwaysGated = 1;

// The class-wide pointer is null until start() has run; the root is searched until then.
G* NumberLock::root_global() const { return cs().Global ? cs().Global : node()->root()->get<G>(); }

// The order of the tests settles mixed settings: order_click wins over click_count, and both win
// over rot_angle. A negative rot_angle also selects rotating keys.
NumberLock::Mode NumberLock::mode() const {
    if (order_click) return Mode::PressOrder;
    if (click_count) return Mode::PressCount;
    return rot_angle != 0 ? Mode::RotatingKeys : Mode::FaceCycling;
}

// Null for an index outside val_arr, which callers take as "record nothing". A press count key
// numbered 0 asks for index -1 and ends here.
int* NumberLock::value_slot(int index) {
    if (index < 0 || index >= static_cast<int>(val_arr.size())) return nullptr;
    return &val_arr[static_cast<size_t>(index)];
}

void NumberLock::show_top(Node* key, bool top) {
    if (Node* t = key->find_child("top")) t->set_active(top);
    if (Node* b = key->find_child("bot")) b->set_active(!top);
}

void NumberLock::start() {
    cs().Global = node()->root()->get<G>();
    for (int p = first_key(); p < node()->child_count(); ++p) {
        Node* key = node()->child(p);
        // A key that the scene already gave a Click_fun keeps it, so it does not get a second one.
        if (!key->get<Click_fun>()) key->add<Click_fun>();
    }
}

void NumberLock::click_fun(Node* clk_node) {
    // Only this lock's keys; the background is no key.
    if (!clk_node || clk_node->parent() != node() || clk_node->sibling_index() < first_key()) return;
    // mark_solved sets this flag for the zoom view, so a solved lock ignores further presses.
    if (flag(state<GlobalState>().code_arr, state<GlobalState>().current_zoom)) return;
    // Held until check_fun rejects or accepts the entry so far, or until open_step after a solve.
    // Each path out of this function below must therefore reach the invoke at the end.
    InputLock(*this).take();
    if (G* g = root_global()) g->Play_Sound("Clk_snd");
    int p = clk_node->sibling_index();
    switch (mode()) {
    case Mode::PressOrder:
        show_top(clk_node, false);
        // The key's value is its name without the first character: "b3" adds "3".
        val_get_arr.push_back(clk_node->name().substr(1));
        break;
    case Mode::PressCount: {
        int k = 0;
        // The count is stored by the number in the name, while entry() reads by child position.
        // Key "b3" counts in val_arr[2], which is the answer value of the child at position 2.
        if (parse_game_int(clk_node->name().substr(1), k))
            if (int* v = value_slot(k - 1)) ++*v;
        break;
    }
    case Mode::RotatingKeys: {
        // The new angle starts from the turn the key shows and is stored before the tween runs, so
        // the check does not depend on the animation. With rot_angle 90 a key showing 270 reaches
        // 360, which turn_angle makes 0.
        int a = puzzle_flow::turn_angle(clk_node->rotation_z(), rot_angle);
        if (int* v = value_slot(p)) *v = a;
        tw::rotate_z(clk_node, static_cast<float>(a), 0.2f);
        break;
    }
    case Mode::FaceCycling: {
        // The value is the index of the visible child. With three faces it runs 0, 1, 2, 0; with
        // no children it goes to 1 and straight back to 0, and no face is touched.
        int* v = value_slot(p);
        if (!v) break;
        if (*v < clk_node->child_count()) clk_node->child(*v)->set_active(false);
        ++*v;
        if (*v > clk_node->child_count() - 1) *v = 0;
        if (*v < clk_node->child_count()) clk_node->child(*v)->set_active(true);
        break;
    }
    }
    if (click_eff) {
        // The scale read here is the one the key grows back to: from 1 it shrinks to 0.8 in 0.1
        // seconds and returns in another 0.1, which fills the wait before the check.
        Vec3 s = clk_node->local_scale();
        SequenceRef seq = tw::sequence(world()->tweens());
        seq->append(tw::scale(clk_node, {s.x * 80 / 100, s.y * 80 / 100, s.z}, 0.1f));
        seq->append(tw::scale(clk_node, s, 0.1f));
        seq->set_loops(0, LoopType::Restart);
    }
    invoke<&NumberLock::check_fun>(0.2);
}

// Writes each value followed by a comma, the last one too, because check_fun compares the result
// with the answer character by character. A child past the end of val_arr reads as 0.
std::string NumberLock::entry() const {
    std::string out;
    if (mode() == Mode::PressOrder) {
        for (const auto& v : val_get_arr) out += v + ",";
        return out;
    }
    for (int p = first_key(); p < node()->child_count(); ++p)
        out += std::to_string(p < static_cast<int>(val_arr.size()) ? val_arr[static_cast<size_t>(p)] : 0) + ",";
    return out;
}

void NumberLock::check_fun() {
    std::string e = entry();
    if (mode() == Mode::PressOrder) {
        // Press order is judged while it is being entered. For answer "3,1,2," the entry "3,1,"
        // equals the same length of the answer, so the presses are kept; "3,2," differs from
        // "3,1," and clears them, with the keys shown unpressed again.
        std::string begun = answer.substr(0, std::min(e.size(), answer.size()));
        log().info(begun + "..." + e);
        if (begun != e || e.size() > answer.size()) {
            val_get_arr.clear();
            for (int p = first_key(); p < node()->child_count(); ++p) show_top(node()->child(p), true);
            InputLock(*this).release();
            return;
        }
    }
    log().info(e);
    if (e == answer) {
        // A right entry made before the clue was seen is refused: it falls through to the release
        // below, and the keys stay as they are.
        if (puzzle_flow::clue_gate(*this, kAlwaysGated)) {
            puzzle_flow::SolveOptions opt;
            opt.line = "sucessss...zoom..." + std::to_string(state<GlobalState>().current_zoom);
            // click_fun already took the lock for this press. It stays held past this return, and
            // open_step releases it.
            opt.take_input_lock = false;
            puzzle_flow::solve_steps(*this, root_global(), saw_another_hint, iobj_remove, opt);
            return;
        }
        log().info("zoom...False");
    }
    InputLock(*this).release();
}

void NumberLock::open_fun() { puzzle_flow::open_step(*this, root_global()); }

void NumberLock::on_disable() {
    if (state<GlobalState>().inner_open) return; // the player comes back to this entry
    // A check due now would judge the reset keys, not the press it was for.
    cancel_invoke<&NumberLock::check_fun>();
    // Values are reset here and at the end of the function, keys in between, so that what the
    // player sees and what entry() reports agree on the next visit.
    val_get_arr.clear();
    Mode m = mode();
    for (int p = first_key(); p < node()->child_count(); ++p) {
        Node* key = node()->child(p);
        if (m == Mode::PressOrder) {
            show_top(key, true);
        } else if (m == Mode::RotatingKeys) {
            tw::rotate_z(key, 0.0f, 0.0f);
        } else if (m == Mode::FaceCycling) {
            // Hide the shown face before showing face 0: when v is already 0 both calls hit the
            // same child, and the other order would leave it hidden.
            int v = p < static_cast<int>(val_arr.size()) ? val_arr[static_cast<size_t>(p)] : 0;
            if (v < key->child_count()) key->child(v)->set_active(false);
            if (key->child_count() > 0) key->child(0)->set_active(true);
        }
    }
    // Cleared after the loop, which still needs the old values to find the visible faces.
    val_arr.assign(kValues, 0);
}

// ---- latchkey check -----------------------------------------------------------

namespace {

// "3,1,2," into {"3","1","2"}; false unless every value is followed by ",".
bool split_answer(const std::string& answer, std::vector<std::string>& out) {
    // A closing comma guarantees that the find in the loop succeeds, so comma is a valid position
    // each time.
    if (answer.empty() || answer.back() != ',') return false;
    size_t from = 0;
    while (from < answer.size()) {
        size_t comma = answer.find(',', from);
        std::string v = answer.substr(from, comma - from);
        // An empty value, as in "3,,2,", makes the whole answer malformed. Values found before it
        // stay in out.
        if (v.empty()) return false;
        out.push_back(v);
        from = comma + 1;
    }
    return true;
}

// std::fmod keeps the sign of its first argument, so a parent at -90 with a key at 0 gives -90,
// moved up to 270.
double shown_angle(double parent, double local) {
    double a = std::fmod(parent + local, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Every value a rotating key takes from rest: the key turns by `step`
// from what it shows, its parent's turn included.
std::set<int> key_values(double parent, double step) {
    // 0 is included because an unpressed key is a valid entry.
    std::set<int> out{0};
    int local = 0;
    // Each angle follows from the one before alone, and a shown angle lies within one full turn,
    // so there are only a few hundred possible results and the sequence repeats well before 800
    // presses. Step 90 under an unturned parent yields 0, 90, 180 and 270.
    for (int i = 0; i < 800; ++i) {
        local = puzzle_flow::turn_angle(shown_angle(parent, local), step);
        out.insert(local);
    }
    return out;
}

// True below an ancestor named "zoom" plus digits only: "zoom12" counts, "zoom" and "zoomed" do
// not.
bool inside_zoom_view(const Node* n) {
    for (const Node* a = n->parent(); a; a = a->parent()) {
        const std::string& name = a->name();
        if (name.size() > 4 && name.compare(0, 4, "zoom") == 0 &&
            std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

} // namespace

// Reports settings and keys first, then whether the answer can be entered. It stops early where
// the values cannot be split or paired with keys, since later messages would only repeat that
// fault.
void check_number_lock(const NumberLock& lock, Findings& out) {
    const Node* self = lock.node();
    auto find = [&](std::string m) { out.push_back({self, std::move(m)}); };
    // Outside any zoom view and without an answer the lock is no puzzle: it
    // only groups buttons that want no press effect of their own.
    if (lock.answer.empty() && !inside_zoom_view(self)) return;
    check_puzzle_view(self, "a number lock", out);
    if (!in_flag_range(lock.saw_another_hint))
        find("saw_another_hint " + std::to_string(lock.saw_another_hint) + " is outside 0 to 104");
    if (!in_flag_range(lock.iobj_remove)) find("iobj_remove " + std::to_string(lock.iobj_remove) + " is outside 0 to 104");
    if (self->child_count() > NumberLock::kValues)
        find("a number lock has at most 33 children; this one has " + std::to_string(self->child_count()));

    std::vector<const Node*> keys;
    for (int p = lock.first_key(); p < self->child_count(); ++p) keys.push_back(self->child(p));
    if (keys.empty()) find("the number lock has no keys");
    for (const Node* k : keys)
        if (!k->get<BoxCollider>()) find("key " + in_quotes(k->name()) + " has no collider, so it cannot be pressed");

    std::vector<std::string> values;
    if (!split_answer(lock.answer, values)) {
        find("answer " + in_quotes(lock.answer) + " is not a list of values each followed by \",\"");
        return;
    }
    NumberLock::Mode mode = lock.mode();
    if (mode == NumberLock::Mode::PressOrder) {
        std::set<std::string> names;
        // The std::min guards an empty name, for which substr(1) would throw.
        for (const Node* k : keys) names.insert(k->name().substr(std::min<size_t>(1, k->name().size())));
        // An order may repeat keys or leave some out, so only the names are checked and not the
        // number of values.
        for (const auto& v : values)
            if (!names.count(v)) find("answer value " + in_quotes(v) + " names no key of this lock");
        return;
    }
    std::set<int> counted; // press count: the name numbers of the keys
    if (mode == NumberLock::Mode::PressCount)
        for (const Node* k : keys) {
            int n = 0;
            if (!parse_game_int(k->name().substr(std::min<size_t>(1, k->name().size())), n) || n < 1 ||
                n > NumberLock::kValues)
                find("key " + in_quotes(k->name()) + " carries no number 1 to 33 after its first character");
            else counted.insert(n);
        }
    // In the remaining modes entry() writes exactly one value per key, so an answer of another
    // length cannot match.
    if (values.size() != keys.size()) {
        find("answer " + in_quotes(lock.answer) + " has " + std::to_string(values.size()) + " values but the lock has " +
             std::to_string(keys.size()) + " keys");
        return;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const Node* k = keys[i];
        // Child position, the index under which entry() looks up this key's value.
        int p = lock.first_key() + static_cast<int>(i);
        int v = 0;
        // The comparison is textual and entry() prints with std::to_string, so "03" could not
        // match the "3" a key produces.
        if (!parse_game_int(values[i], v) || values[i] != std::to_string(v)) {
            find("answer value " + in_quotes(values[i]) + " for key " + in_quotes(k->name()) + " is not a whole number");
            continue;
        }
        bool ok = true;
        if (mode == NumberLock::Mode::PressCount) {
            // Position p is raised only by a key numbered p + 1. Without such a key the value
            // stays 0, the one answer then possible.
            ok = v >= 0 && (v == 0 || counted.count(p + 1));
        } else if (mode == NumberLock::Mode::RotatingKeys) {
            double parent = k->parent() ? k->parent()->rotation_z() : 0.0;
            // The parent's turn is part of what click_fun reads, so the same step can reach other
            // angles under a turned parent.
            ok = key_values(parent, lock.rot_angle).count(v) > 0;
            // key_values starts from 0, and so does a key after on_disable; a key resting
            // elsewhere would show an angle its stored 0 does not match.
            if (k->local_rotation().z != 0.0f) find("rotating key " + in_quotes(k->name()) + " does not rest at angle 0");
        } else {
            // Face indexes run from 0 to the child count less one; std::max leaves 0 for a key
            // without faces.
            ok = v >= 0 && v <= std::max(0, k->child_count() - 1);
        }
        if (!ok) find("answer value " + std::to_string(v) + " cannot be entered with key " + in_quotes(k->name()));
    }
}

void NumberLock::register_class(BehaviourRegistry& reg) {
    reg.add<NumberLock>()
        .summary("Number lock: keys pressed in order, counted, turned or cycled through faces until the entry matches the answer.")
        .setting("answer", &NumberLock::answer, "the entry that opens the lock, each value followed by \",\"")
        .setting("saw_another_hint", &NumberLock::saw_another_hint, "clue index marked seen on the solve; 0 for none")
        .setting("background_available", &NumberLock::background_available, "the first child is a background, the keys follow it")
        .setting("iobj_remove", &NumberLock::iobj_remove, "item used up on the solve; 0 for none")
        .setting("rot_angle", &NumberLock::rot_angle, "rotating keys: degrees a press turns a key; 0 for another mode")
        .setting("order_click", &NumberLock::order_click, "press order mode: the entry is the names of the keys pressed")
        .setting("click_count", &NumberLock::click_count, "press count mode: the entry is how often each key was pressed")
        .setting("click_eff", &NumberLock::click_eff, "a pressed key shrinks and grows back")
        .field("val_arr", &NumberLock::val_arr)
        .field("val_get_arr", &NumberLock::val_get_arr)
        .class_field("Global", &NumberLockState::Global)
        .op("click_fun", &NumberLock::click_fun)
        .op("check_fun", &NumberLock::check_fun)
        .op("open_fun", &NumberLock::open_fun)
        .plan([](const NumberLock& l, plan::Builder& out) {
            // Gated is true here to agree with kAlwaysGated in check_fun; the plan would otherwise
            // allow a solve before the clue.
            puzzle_flow::plan_solve(l, true, l.saw_another_hint, l.iobj_remove, out);
        })
        .check(&check_number_lock);
}

// Points a copied world's state at its own Global instead of the original's.
void NumberLockState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
