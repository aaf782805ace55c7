/*
 * Finds the puzzles of the zoom view that is open and unsolved, and plays their answers as clicks.
 * open_puzzles gives the node paths; play_puzzle takes such a path and picks the piece, lock or
 * dial routine by the component on the node. Each press and pause goes through the Player, which
 * runs it on the live game and keeps it as a script line. Nodes are looked up by path again where
 * a press may have changed the tree. Success means that the presses ran; none of the routines
 * checks afterwards that the puzzle counts as solved.
 */
#include "solve/puzzle_moves.h"

#include <functional>

#include "backends/headless/headless_game.h"
#include "core/global_state.h"
#include "platform/components.h"
#include "platform/world.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/empty_puzzles.h"
#include "puzzles/number_lock.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/property.h"
#include "puzzles/puzzle_search.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/swap_empty.h"
#include "solve/player.h"

namespace lk::solve {

namespace {

// An inactive node ends the descent, so nothing under it is visited even if it is itself switched
// on.
void walk(Node& n, const std::function<void(Node&)>& fn) {
    if (!n.active_in_hierarchy()) return;
    fn(n);
    for (int i = 0; i < n.child_count(); ++i) walk(*n.child(i), fn);
}

// A value is stored when its comma is read, so "90,45," gives "90" and "45", and text after the
// last comma is not returned.
std::vector<std::string> split(const std::string& answer) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : answer) {
        if (c == ',') out.push_back(cur), cur.clear();
        else cur += c;
    }
    return out;
}

std::string path_of(const Node& n) { return n.path_with_indexes(); }

// Pieces exchanged two at a time until the row and the column through the
// origin weigh what the count puzzle wants: a search over where each piece
// stands, from where they stand now.
bool count_moves(const count_puzzle& p, std::vector<puzzle_search::Move>& out) {
    // Pieces and places are numbered from 1, so both tables have n + 1 entries and entry 0 stays
    // unused. A missing piece keeps weight 0.
    const int n = p.total_objects;
    std::vector<Vec3> at(static_cast<size_t>(n) + 1);
    std::vector<int> weight(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        Node* piece = p.piece(i);
        if (!piece) continue;
        at[static_cast<size_t>(i)] = piece->local_position();
        if (auto* prop = piece->get<Property>()) weight[static_cast<size_t>(i)] = prop->pro;
    }
    // Every pair may be exchanged at any time, whatever the arrangement: 4 pieces give 6 moves.
    // Only a < b is listed, as the reverse is the same exchange.
    auto moves = [n](const puzzle_search::Arrangement&, std::vector<puzzle_search::Move>& m) {
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b) m.push_back({a, b});
    };
    // a[i - 1] is the place where piece i stands, so with a = {2, 1, 3} piece 1 is weighed at the
    // spot piece 2 started from. A piece at the origin counts in both the row and the column.
    auto passes = [&](const puzzle_search::Arrangement& a) {
        int row = 0, column = 0;
        for (int i = 1; i <= n; ++i) {
            const Vec3& place = at[static_cast<size_t>(a[static_cast<size_t>(i - 1)])];
            if (place.y == 0.0f) row += weight[static_cast<size_t>(i)];
            if (place.x == 0.0f) column += weight[static_cast<size_t>(i)];
        }
        return row == count_puzzle::kTarget && column == count_puzzle::kTarget;
    };
    auto r = puzzle_search::fewest_moves(puzzle_search::home(n), moves, passes, 400'000);
    if (!r.found) return false;
    out = r.path;
    return true;
}

// Finds the moves in the memo or by search, then clicks them one by one. False before the first
// click leaves the game untouched; false later leaves the pieces partly moved.
bool play_pieces(Player& pl, PiecePuzzleCore& p) {
    const std::string base = path_of(*p.node()) + "/";
    auto piece = [&](int i) { return base + PiecePuzzleCore::piece_name(i); };
    std::vector<puzzle_search::Move> path;
    // count_moves searches from the home arrangement and the memo key does not include the
    // arrangement, so the moves fit no other start.
    if (p.piece_vals() != puzzle_search::home(p.total_objects)) return false;
    const std::string key = path_of(*p.node()) + ":" + std::string(p.type_name());
    PuzzleMemo* memo = pl.memo();
    // With no memo the iterator is a dummy; testing memo first keeps it from being compared or
    // read.
    if (auto it = memo ? memo->find(key) : PuzzleMemo::iterator{}; memo && it != memo->end()) {
        path = it->second;
    } else {
        if (auto* c = dynamic_cast<count_puzzle*>(&p)) {
            if (!count_moves(*c, path)) return false;
        } else {
            const puzzle_search::Result* r = p.home_solution();
            if (!r || !r->found) return false;
            path = r->path;
        }
        if (memo) (*memo)[key] = path;
    }
    World& w = pl.game().world();
    // An Empty_Puzzle move is one click on the piece, other moves are two. For swap_empty the
    // first click is left out when that piece is still selected: moves {1, 4} and {1, 3} become
    // clicks on 1, 4, 3.
    for (const auto& m : path) {
        if (dynamic_cast<Empty_Puzzle*>(&p)) {
            if (!pl.run("click " + piece(m.first))) return false;
        } else if (dynamic_cast<swap_empty*>(&p)) {
            // The moved piece stays selected.
            Node* selected = p.class_state().mclip1;
            if (selected != w.find(piece(m.first)) && !pl.run("click " + piece(m.first))) return false;
            if (!pl.run("click " + piece(m.second))) return false;
        } else if (!pl.run("click " + piece(m.first)) || !pl.run("click " + piece(m.second))) {
            return false;
        }
        pl.wait("0.35");
    }
    return true;
}

// Cut up by the same rule as the answer, so that equal indexes mean the same position in both.
std::vector<std::string> entry_of(const NumberLock& lock) { return split(lock.entry()); }

// A press-order lock gets the answer's keys in turn. Any other lock is set position by position,
// after finding out which key changes which position.
bool play_lock(Player& pl, const std::string& path) {
    World& w = pl.game().world();
    // Looked up afresh on every call, because the lock may be gone once the right entry is in.
    auto lock = [&]() -> NumberLock* {
        Node* n = w.find(path);
        return n ? n->get<NumberLock>() : nullptr;
    };
    NumberLock* l = lock();
    const std::vector<std::string> answer = split(l->answer);
    if (l->mode() == NumberLock::Mode::PressOrder) {
        // A key's value is its name without the first character, so a key named "k5" serves the
        // value "5".
        for (const auto& v : answer) {
            Node* key = nullptr;
            for (int c = l->first_key(); c < l->node()->child_count() && !key; ++c)
                if (l->node()->child(c)->name().substr(1) == v) key = l->node()->child(c);
            if (!key || !pl.run("click " + path_of(*key))) return false;
            pl.wait("0.3");
        }
        return true;
    }
    // Which value of the entry each key changes, learnt on a copy.
    const int keys = l->node()->child_count();
    // -1 marks a key that was seen to change nothing.
    std::vector<int> changes(static_cast<size_t>(keys), -1);
    for (int c = l->first_key(); c < keys; ++c) {
        // Each key is tried on its own copy, so every trial starts from the entry now shown and
        // the real game and its script get no trial presses.
        auto trial = pl.game().copy();
        if (!trial) return false;
        Player tp(*trial);
        NumberLock* tl = trial->world().find(path)->get<NumberLock>();
        auto before = entry_of(*tl);
        if (!tp.run("click " + path_of(*l->node()->child(c)))) continue;
        tp.wait("0.3");
        auto after = entry_of(*tl);
        // If a press changes several values, the last of them is kept for that key.
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i]) changes[static_cast<size_t>(c)] = static_cast<int>(i);
    }
    for (int c = l->first_key(); c < keys; ++c) {
        int at = changes[static_cast<size_t>(c)];
        // Skips keys without effect and keys whose position the answer does not cover.
        if (at < 0 || at >= static_cast<int>(answer.size())) continue;
        // Presses one key until its position shows the wanted value, so a position already right
        // gets no press. The limit of 40 ends the loop for a key that never shows it.
        for (int presses = 0; presses < 40; ++presses) {
            l = lock();
            if (!l) return true; // solved and gone
            auto e = entry_of(*l);
            if (at < static_cast<int>(e.size()) && e[static_cast<size_t>(at)] == answer[static_cast<size_t>(at)]) break;
            if (!pl.run("click " + path_of(*l->node()->child(c)))) return false;
            pl.wait("0.3");
        }
    }
    return true;
}

// The scene's controls that call the rotation puzzle's operation.
Node* control_of(Node& view, const std::string& call) {
    Node* found = nullptr;
    // The walk runs to its end, but only the first match in tree order is kept.
    walk(view, [&](Node& n) {
        if (auto* b = n.get<UIButton>())
            for (auto& c : b->on_click)
                if (c.call == call && !found) found = &n;
    });
    return found;
}

// For each angle of the answer, turns the dial until its Property shows that value and then
// presses ok: "90,45," means turn to 90, ok, turn to 45, ok.
bool play_dial(Player& pl, rot_puzzle& r) {
    // The controls may be siblings of the puzzle's node, so the search starts at its parent if it
    // has one.
    Node* view = r.node()->parent() ? r.node()->parent() : r.node();
    Node* turn = control_of(*view, "rot_puzzle.rot_fun");
    Node* ok = control_of(*view, "rot_puzzle.ok_fun");
    if (!turn || !ok || !r.round_mc) return false;
    const std::string turn_path = path_of(*turn), ok_path = path_of(*ok), dial = path_of(*r.round_mc);
    World& w = pl.game().world();
    for (const auto& angle : split(r.answer)) {
        for (int presses = 0; presses < 16; ++presses) {
            Node* d = w.find(dial);
            Property* prop = d ? d->get<Property>() : nullptr;
            if (!prop) return false;
            // Compared as text, so the answer must spell the number as to_string does: "90"
            // matches, "090" does not.
            if (std::to_string(prop->val) == angle) break;
            if (!pl.run("click " + turn_path)) return false;
            pl.wait("0.3");
        }
        if (!pl.run("click " + ok_path)) return false;
        pl.wait("0.3");
    }
    return true;
}

// False with no zoom open. The range test comes before code_arr is read, so a number outside 0 to
// 104 counts as unsolved.
bool solved(World& w) {
    const GlobalState& g = w.state().get<GlobalState>();
    return g.zoom && g.current_zoom >= 0 && g.current_zoom < 105 && g.code_arr[static_cast<size_t>(g.current_zoom)];
}

} // namespace

// Empty unless a zoom view is open and its code_arr flag is unset. The walk covers the whole
// active tree, not just the view's node, and skips disabled behaviours and locks with an empty
// answer.
std::vector<OpenPuzzle> open_puzzles(World& world) {
    std::vector<OpenPuzzle> out;
    const GlobalState& g = world.state().get<GlobalState>();
    if (!g.zoom || solved(world) || !world.root()) return out;
    const std::string view = "zoom" + std::to_string(g.current_zoom);
    walk(*world.root(), [&](Node& n) {
        for (auto& c : n.components()) {
            Behaviour* b = c->as_behaviour();
            if (!b || !b->enabled()) continue;
            bool puzzle = dynamic_cast<PiecePuzzleCore*>(b) || dynamic_cast<rot_puzzle*>(b) ||
                          (dynamic_cast<NumberLock*>(b) && !static_cast<NumberLock*>(b)->answer.empty());
            if (puzzle) out.push_back({path_of(n), view + " (" + std::string(b->type_name()) + ")"});
        }
    });
    return out;
}

// The lock gets the path instead of a pointer, since play_lock has to find its node again after
// presses.
bool play_puzzle(Player& pl, const std::string& path) {
    Node* n = pl.game().world().find(path);
    if (!n) return false;
    if (auto* p = n->get<PiecePuzzleCore>()) return play_pieces(pl, *p);
    if (n->get<NumberLock>()) return play_lock(pl, path);
    if (auto* r = n->get<rot_puzzle>()) return play_dial(pl, *r);
    return false;
}

} // namespace lk::solve
