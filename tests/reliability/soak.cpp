/*
 * Plays a scene with seeded random input on a headless game and records every broken rule as a
 * failure text. Each call of Soak::step() performs one action or one program start. Time advances
 * through frames(), which runs the per-frame checks after each game step, and the save file and
 * inventory slots are checked between actions. The random stream, the report and the recent
 * actions outlive the program starts, while the game object is replaced at each one. finish() has
 * to come last, because it adds the saves of the game still running.
 */
#include "reliability/soak.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <sstream>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/nrbf_reader.h"
#include "items/box_add.h"
#include "items/inventory_script.h"
#include "items/slot_column.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::test {
namespace {

// The longest the input lock may stay taken: every holder frees it within
// about a second, so this only trips on a lock that is never given back.
constexpr int kLockLimitFrames = 5 * 60;
// Errors the game's own flows write in ordinary play.
constexpr std::string_view kPlayErrors[] = {"inventry obj remove problem...."};
// Matched as a prefix, so the reason that follows may vary. It is tolerated only in a soak whose
// options say that saves fail.
constexpr std::string_view kSaveFailed = "could not save the game: ";

// substr cuts the length to what is there, so a text shorter than the prefix compares unequal
// instead of throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Where a press on the node lands, as autoplay aims.
Vec2 aim(const Node& n) {
    // The offset is local to the node and has to be converted. A node with both parts is aimed by
    // its collider, and one with neither by its own position.
    if (auto* c = n.get<BoxCollider>()) return n.local_to_world(c->offset);
    if (auto* s = n.get<SpriteRenderer>()) return n.local_to_world(s->unit_center());
    return n.position().xy();
}

// True for "zoom" followed by digits alone: "zoom2" passes, "zoom" is too short and "zoom_close"
// fails at the underscore. The zoom container holds more than views, and its other children must
// not be counted as views.
bool zoom_view_name(const std::string& name) {
    if (name.size() <= 4 || name.compare(0, 4, "zoom") != 0) return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Walks depth first and stops at an inactive node, so nothing below a hidden parent is offered as
// a target. A UIButton counts even without an enabled collider.
void collect(Node& n, std::vector<Node*>& clickable, std::vector<Node*>& all) {
    if (!n.active_in_hierarchy()) return;
    all.push_back(&n);
    auto* c = n.get<BoxCollider>();
    if ((c && c->enabled()) || n.get<UIButton>()) clickable.push_back(&n);
    for (int i = 0; i < n.child_count(); ++i) collect(*n.child(i), clickable, all);
}

// One random player on one save folder. It can be driven to the end by run() or a step at a time
// from outside, which lets several of them take turns.
class Soak {
public:
    // The product wraps at 64 bits, and since the factor is odd, two seeds of one kind never give
    // the same start value. Adding the kind makes the same seed play differently on each platform.
    explicit Soak(const SoakOptions& o) : o_(o), rng_(o.seed * 0x9E3779B97F4A7C15ull + static_cast<int>(o.kind)) {}

    SoakReport run() {
        while (step()) {
        }
        return finish();
    }

    // One action (or a program start); false once the soak is over.
    bool step() {
        // Constructing a Soak starts no game; the first step does. If the scene fails to load,
        // program_starts stays 0, but game_ is set and the frame count is moved to the budget, so
        // the next line ends the soak.
        if (!game_ && report_.program_starts == 0) start_program();
        // The limits are looked at between actions only, so a soak may overrun: a wait of 240
        // frames begun at frame 19999 ends at 20239. The failure limit keeps one lasting fault
        // from filling the report.
        if (report_.frames >= o_.frames || report_.failures.size() >= 20) return false;
        if (game_->platform().app().quit_requested()) {
            note("the player quit");
            start_program();
        } else if (world().state().get<Inventory_ScriptState>().game_end) {
            // Let the end sequence and the end page play out, then start again.
            ++report_.game_ends;
            note("game end");
            frames(600);
            start_program();
        } else if (pick(400) == 0) {
            // About one step in 400 drops the game in the middle of play, whatever state it is in,
            // and the next start has to cope with the save it left.
            note("restart");
            start_program();
        } else {
            act();
            ++report_.actions;
            check_after_action();
        }
        return true;
    }

    // A second call adds nothing to the saves, because finish_program() has already released the
    // game.
    SoakReport finish() {
        finish_program();
        return report_;
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the distribution's algorithm
    // open, so a seed repeats a run only with the same standard library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <class T> T* pick_of(const std::vector<T*>& v) { return v.empty() ? nullptr : v[pick(static_cast<int>(v.size()))]; }

    // Called before the input it describes, so a failure raised during an action lists that action
    // last.
    void note(std::string what) {
        recent_.push_back("frame " + std::to_string(report_.frames) + ": " + std::move(what));
        // For a crash, which leaves no report: every action as it happens.
        if (trace_) std::fprintf(stderr, "soak %s\n", recent_.back().c_str());
        if (recent_.size() > 12) recent_.pop_front();
    }
    // Records the failure and lets play go on; step() decides when there are enough. The recent
    // actions are copied into the text, since recent_ keeps changing.
    void fail(const std::string& what) {
        std::ostringstream out;
        out << "frame " << report_.frames << " (" << platform_kind_name(o_.kind) << ", " << o_.scene << "): " << what
            << "\n  recent actions:";
        for (auto& r : recent_) out << "\n    " << r;
        report_.failures.push_back(out.str());
    }

    // The old game is counted and destroyed before the new one is built on the same save folder,
    // so two games never share it.
    void start_program() {
        finish_program();
        HeadlessOptions ho;
        ho.kind = o_.kind;
        ho.save_dir = o_.save_dir;
        // Each start gets its own seed, yet a repeatable one: a soak with seed 5 starts its games
        // with 5, 6, 7 and so on.
        ho.seed = o_.seed + static_cast<std::uint64_t>(report_.program_starts);
        game_ = std::make_unique<HeadlessGame>(game_registry(), ho);
        std::vector<SceneError> errors;
        if (!game_->load(o_.scene, &errors)) {
            fail("scene does not load: " + (errors.empty() ? std::string("?") : errors[0].format()));
            // Uses up the frame budget, which makes the next step() return false instead of
            // playing a scene that did not load.
            report_.frames = o_.frames;
            return;
        }
        ++report_.program_starts;
        // Both counters belong to the old world and must be cleared before frames(2) runs the
        // checks. With 500 left in log_seen_, the new log's first 500 lines would go unread.
        log_seen_ = 0;
        lock_frames_ = 0;
        frames(2);
        check_save();
    }
    void finish_program() {
        // The write count lives in the game's storage, so it has to be read before the reset.
        if (game_) report_.saves += game_->platform().storage().write_count();
        game_.reset();
    }

    World& world() { return game_->world(); }
    // Null while there is no root or the root has no Global; callers test for it.
    Global* global() { return world().root() ? world().root()->get<Global>() : nullptr; }
    GlobalState& gs() { return world().state().get<GlobalState>(); }
    Vec2 screen(Vec2 world_point) { return world().camera().world_to_screen(world_point); }
    Vec2 random_screen() {
        auto& cam = world().camera();
        return {static_cast<float>(pick(cam.screen_w)), static_cast<float>(pick(cam.screen_h))};
    }

    // The frame is counted before it is checked, so a failure names the frame that has just run.
    void frames(int n) {
        for (int i = 0; i < n && game_; ++i) {
            game_->step(1);
            ++report_.frames;
            check_frame();
        }
    }

    // The roll splits into 40% clicks on a node, 10% clicks anywhere, 20% drags, 5% holds, 3%
    // escape, 7% kit actions and 15% waits. With nothing clickable, the node clicks fall through
    // to clicks anywhere and the drags to holds.
    void act() {
        std::vector<Node*> clickable, all;
        if (world().root()) collect(*world().root(), clickable, all);
        Input& in = world().input();
        int roll = pick(100);
        if (roll < 40 && !clickable.empty()) {
            Node* n = pick_of(clickable);
            note("click " + n->path_with_indexes());
            // The point is fixed before any frame runs. The node is not touched afterwards, as the
            // game may move, hide or remove it in response to the press.
            Vec2 at = screen(aim(*n));
            in.pointer_down(at);
            frames(1);
            in.pointer_up(at);
            frames(1);
        } else if (roll < 50) {
            Vec2 at = random_screen();
            note("click at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
            in.pointer_down(at);
            frames(1);
            in.pointer_up(at);
            frames(1);
        } else if (roll < 70 && !clickable.empty()) {
            // Mostly an inventory item onto something, as a player uses items.
            std::vector<Node*> items;
            // An item is a grandchild of Boxes: its parent is the slot, and the slot's parent is
            // Boxes.
            if (Global* g = global(); g && g->Boxes && g->Boxes->active_in_hierarchy())
                for (Node* n : clickable)
                    if (n->parent() && n->parent()->parent() == g->Boxes) items.push_back(n);
            // Three drags in four start from an item when there is one. Both ends may turn out to
            // be the same node.
            Node* from = !items.empty() && pick(4) != 0 ? pick_of(items) : pick_of(clickable);
            Node* to = pick_of(clickable);
            note("drag " + from->path_with_indexes() + " to " + to->path_with_indexes());
            Vec2 a = screen(aim(*from)), b = screen(aim(*to));
            in.pointer_down(a);
            frames(1);
            const int steps = 1 + pick(20);
            for (int i = 1; i <= steps; ++i) {
                // Counting from 1 makes the last move land on the target. With 4 steps from x 100
                // to x 200 the pointer visits 125, 150, 175 and 200.
                float t = static_cast<float>(i) / static_cast<float>(steps);
                in.pointer_move({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                frames(1);
            }
            in.pointer_up(in.pointer_screen());
            frames(1);
        } else if (roll < 75) {
            Vec2 at = random_screen();
            int hold = 1 + pick(40);
            note("hold at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " for " +
                 std::to_string(hold) + " frames");
            in.pointer_down(at);
            frames(hold);
            in.pointer_up(in.pointer_screen());
            frames(1);
        } else if (roll < 78) {
            note("key escape");
            in.key_down(Key::Escape);
            frames(1);
            in.key_up(Key::Escape);
            frames(1);
        } else if (roll < 85) {
            kit_action();
            frames(1);
        } else {
            // One wait in four is drawn from up to 240 frames, the others from up to 40, so longer
            // sequences also get time to finish undisturbed.
            int n = 1 + pick(pick(4) == 0 ? 240 : 40);
            note("wait " + std::to_string(n) + " frames");
            frames(n);
        }
    }

    // The simulated mobile kit, as a player answers dialogs and watches ads.
    void kit_action() {
        // A choice that finds no dialog or no rewarded ad to answer leaves the switch and becomes
        // a pointer move, so the turn is never empty.
        HeadlessKit& kit = game_->platform().kit();
        switch (pick(5)) {
        case 0:
            if (!kit.open_dialogs().empty()) {
                // Mostly stay in the game; sometimes confirm quitting.
                int button = pick(4) == 0 ? 1 : 0;
                note("kit answer " + std::to_string(button));
                kit.answer_dialog(button);
                return;
            }
            break;
        case 1:
            if (kit.rewarded_showing()) {
                bool done = pick(2) == 0;
                note(std::string("kit rewarded ") + (done ? "complete" : "skip"));
                kit.finish_rewarded(done);
                return;
            }
            break;
        case 2: {
            bool loaded = pick(2) == 0;
            note(std::string("kit interstitial ") + (loaded ? "loaded" : "unloaded"));
            kit.set_interstitial_loaded(loaded);
            return;
        }
        case 3: {
            bool loaded = pick(2) == 0;
            note(std::string("kit rewarded ") + (loaded ? "loaded" : "unloaded"));
            kit.set_rewarded_loaded(loaded);
            return;
        }
        default:
            break;
        }
        note("move");
        world().input().pointer_move(random_screen());
    }

    void check_frame() {
        const Log& log = world().log();
        const auto& lines = log.lines();
        // log_seen_ counts lines since the log began, while lines holds only those not yet
        // dropped. With 120 seen and 100 dropped, reading resumes at index 20; with 130 dropped it
        // resumes at 0.
        std::size_t first = log_seen_ > log.dropped() ? log_seen_ - log.dropped() : 0;
        for (std::size_t i = first; i < lines.size(); ++i) {
            const LogLine& l = lines[i];
            if (l.level != LogLevel::Error) continue;
            bool allowed = std::any_of(std::begin(kPlayErrors), std::end(kPlayErrors),
                                       [&](std::string_view p) { return starts_with(l.text, p); });
            allowed = allowed || (o_.saves_fail && starts_with(l.text, kSaveFailed));
            if (!allowed) fail("error logged: " + l.text);
        }
        log_seen_ = log.dropped() + lines.size();

        if (!gs().mouse_enabled && !world().state().get<Inventory_ScriptState>().game_end) {
            report_.longest_lock_frames = std::max(report_.longest_lock_frames, ++lock_frames_);
            // Tests for exactly one frame past the limit, so a lock that stays stuck is reported
            // once and not on every later frame.
            if (lock_frames_ == kLockLimitFrames + 1) fail("input lock still held 5 s after it was taken");
        } else {
            lock_frames_ = 0;
        }

        if (Global* g = global(); g && g->zoom_container) {
            int shown = 0;
            std::string names;
            for (int i = 0; i < g->zoom_container->child_count(); ++i) {
                Node* v = g->zoom_container->child(i);
                // The comma keeps both the count and the name under the same condition.
                if (zoom_view_name(v->name()) && v->active_in_hierarchy()) ++shown, names += " " + v->name();
            }
            if (shown > 1) fail("more than one zoom view shown:" + names);
        }
    }

    void check_after_action() {
        if (!game_) return;
        check_save();
        check_slots();
    }

    // The save file decodes whatever happened; when saves work it exists.
    void check_save() {
        if (!game_) return;
        Storage& storage = game_->platform().storage();
        if (!storage.exists("teshgame_july49.txt")) {
            // Failing saves excuse a missing file, but a file that exists must still decode.
            if (!o_.saves_fail) fail("no save file");
            return;
        }
        std::string error;
        auto bytes = storage.read("teshgame_july49.txt", &error);
        SaveData s;
        // The null test comes first, so a failed read never reaches the decoder and the message
        // carries the storage's own error.
        if (!bytes || !decode_save(*bytes, s, error)) fail("save file does not decode: " + error);
    }

    // Slot i of the panel shows inv_arr[i] once nothing is in flight.
    void check_slots() {
        Global* g = global();
        const auto* panel = g ? dynamic_cast<const box_add*>(g->box_add) : nullptr;
        // The panel builds its slots when it starts, the frame after it is first shown.
        if (!panel || !g->Boxes || !panel->started() || !g->Boxes->active_in_hierarchy()) return;
        if (gs().tween_val != 0 || !gs().mouse_enabled || world().input().pointer_held()) return;
        const InvList& inv = gs().inv_arr;
        std::vector<Node*> slots = slot_column::slots(g->Boxes);
        // The return below also keeps inv[i] in range for the loop that follows.
        if (slots.size() != inv.size()) {
            fail("inventory/Boxes has " + std::to_string(slots.size()) + " slots, inv_arr " +
                 std::to_string(inv.size()) + " entries");
            return;
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Node* slot = slots[i];
            // A slot's children are numbered by item. If inv_arr[2] is 7, child 7 of slot 2 may be
            // active and an active child 5 is a failure. A slot with no active child passes.
            for (int j = 0; j < slot->child_count(); ++j)
                if (slot->child(j)->active_self() && j != inv[i])
                    fail("slot " + std::to_string(i) + " shows item " + std::to_string(j) + ", inv_arr has " +
                         std::to_string(inv[i]));
        }
    }

    SoakOptions o_;
    std::mt19937_64 rng_;
    SoakReport report_;
    std::unique_ptr<HeadlessGame> game_;
    std::deque<std::string> recent_;
    // Log lines already checked in this program, dropped ones included.
    std::size_t log_seen_ = 0;
    int lock_frames_ = 0;
    // The variable only has to exist, even with an empty value.
    bool trace_ = std::getenv("LK_SOAK_TRACE") != nullptr;
};

} // namespace

SoakReport run_soak(const SoakOptions& options) { return Soak(options).run(); }

std::vector<SoakReport> run_soaks_side_by_side(const std::vector<SoakOptions>& options) {
    std::vector<std::unique_ptr<Soak>> soaks;
    for (auto& o : options) soaks.push_back(std::make_unique<Soak>(o));
    for (bool any = true; any;) {
        any = false;
        // step() stands on the left of the || so that it runs for every soak; the other way round,
        // the first one still playing would keep the rest from their turn. Calling it on a
        // finished soak is harmless, as it returns false again.
        for (auto& s : soaks) any = s->step() || any;
    }
    std::vector<SoakReport> out;
    for (auto& s : soaks) out.push_back(s->finish());
    return out;
}

} // namespace lk::test
