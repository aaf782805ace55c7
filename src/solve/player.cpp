#include "solve/player.h"

#include <cmath>
#include <cstdio>

#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/global_state.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "solve/actions.h"
#include "solve/puzzle_moves.h"
#include "solve/state_key.h"

namespace lk::solve {

bool Player::run(const std::string& line) {
    std::vector<ScriptLine> parsed;
    std::string error;
    if (!parse_script(line, parsed, error)) {
        failure_ = error;
        return false;
    }
    Autoplay runner(game_, "");
    AutoplayResult r = runner.run(parsed);
    if (!r.ok) {
        failure_ = r.message;
        return false;
    }
    lines_.push_back(line);
    return true;
}

void Player::wait(const char* seconds) { run(std::string("wait ") + seconds); }

bool at_rest(HeadlessGame& game) {
    World& w = game.world();
    const GlobalState& g = w.state().get<GlobalState>();
    return g.mouse_enabled && g.tween_val == 0 && w.pending_calls() == 0 && w.pending_starts() == 0 &&
           w.tweens().active_count() == 0;
}

bool Player::settle(double limit) {
    // Tenths of a second, so the script reads as the game's own pauses.
    const int step = 6;
    int frames = 0;
    const int most = static_cast<int>(limit * 60);
    // The end page may go on calling the ads and the more-games list; it is
    // the last state, done once its pages have started.
    auto done = [&] {
        World& w = game_.world();
        return at_rest(game_) || (w.pending_starts() == 0 && snapshot(w).ended);
    };
    // At least one step: a press's effects start in the frames after it.
    while ((frames == 0 || !done()) && frames < most) {
        game_.step(step);
        frames += step;
    }
    if (frames > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "wait %.1f", frames / 60.0);
        lines_.push_back(text);
    }
    if (!done()) {
        World& w = game_.world();
        const GlobalState& g = w.state().get<GlobalState>();
        failure_ = "the game did not come to rest within " + std::to_string(static_cast<int>(limit)) + " s (" +
                   (g.mouse_enabled ? "" : "input lock taken, ") + std::to_string(w.pending_calls()) +
                   " timed calls, " + std::to_string(w.pending_starts()) + " starts, " +
                   std::to_string(w.tweens().active_count()) + " tweens pending)";
        return false;
    }
    return true;
}

namespace {

Node* named(Node& n, const std::string& name) {
    if (n.name() == name && n.active_in_hierarchy()) return &n;
    for (int i = 0; i < n.child_count(); ++i)
        if (Node* f = named(*n.child(i), name)) return f;
    return nullptr;
}

// The panel shows a window of its column; an item outside it cannot be
// pressed. Scrolls toward the item until it can be, as a player would.
bool bring_into_view(Player& p, const std::string& item_path) {
    World& w = p.game().world();
    for (int tries = 0; tries < 16; ++tries) {
        Node* item = w.find(item_path);
        if (!item) {
            return false;
        }
        if (on_top(w, *item)) return true;
        Node* b = named(*w.root(), press_point(*item).y < 0 ? "ipanel_down" : "ipanel_up");
        if (!b) return false;
        if (!p.run("click " + b->path_with_indexes()) || !p.settle()) return false;
    }
    return false;
}

} // namespace

bool play(Player& p, const Action& a) {
    switch (a.kind) {
    case Action::Kind::Click:
        return p.run("click " + a.node) && p.settle();
    case Action::Kind::Drag:
        return bring_into_view(p, a.node) && p.run("drag " + a.node + " " + a.target) && p.settle();
    case Action::Kind::Puzzle:
        return play_puzzle(p, a.node) && p.settle();
    }
    return false;
}

} // namespace lk::solve
