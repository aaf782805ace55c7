/*
 * Runs sliding puzzles in which a clicked piece trades places with the gap, itself a piece, on
 * built-in or scene-written layouts. The constructor copies a preset into the object's fields,
 * layout() gathers them again, and start puts the link table into the class-wide state, where
 * click_fun looks up the clicked piece's slot. A click ends in a trade or a refusal, and run_test
 * counts the pieces on target. The free functions work on plain arrangements without nodes, so the
 * solution search passes a layout by the same count as play does.
 */
#include "puzzles/empty_puzzles.h"

#include <algorithm>

#include "core/global.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "puzzles/property.h"

namespace lk {

// Element 0 of each table is the unused placeholder; lists past N are never
// consulted and are left out.
const std::vector<Preset<EmptyData>>& Empty_Puzzle::presets() {
    // empty1's slot sets of its three groups, "b1".."b3", "b4".."b6", "b7".."b9".
    static const std::vector<int> a{4, 9, 10}, b{2, 5, 6}, c{1, 3, 8};
    // The numbers that open each layout are total_objects, empty_val, seen_val and iobj_remove.
    // empty1 ends with ans_sets, which take precedence over its ans_arr; empty2 has none, so
    // ans_arr decides: b1 belongs on slot 6 and the gap b7 on slot 7.
    static const std::vector<Preset<EmptyData>> all{
        {"Empty_Puzzle",
         "Empty-slot puzzle of a layout the scene writes: total_objects pieces, b<empty_val> the gap, links from "
         "slot to slot and the targets of the counted pieces in ans_arr or ans_sets.",
         {0, 0, 0, 0, {}, {{}}, 0, {}}},
        // The gap is not counted.
        {"empty1",
         "Empty-slot puzzle of 10 pieces, b10 the gap: slide the pieces until three groups of three stand on "
         "their slot sets.",
         {10, 10, 9, 0, {10, 4, 9, 2, 5, 6, 3, 1, 8, 0, 0, 0, 0, 0, 0, 0},
          {{}, {5, 8}, {10, 6, 8, 5}, {7, 8, 6}, {10, 6}, {1, 2, 9}, {4, 3, 2}, {3}, {1, 2, 3}, {5, 10}, {9, 4, 2}},
          9,
          {a, a, a, b, b, b, c, c, c}}},
        // Every piece counts, the gap too.
        {"empty2", "Empty-slot puzzle of 7 pieces, b7 the gap: slide every piece onto its own target slot.",
         {7, 7, 10, 36, {6, 5, 4, 3, 1, 2, 7, 0},
          {{}, {2, 4, 7}, {1, 3, 7}, {2, 7, 6}, {1, 7, 5}, {7, 4, 6}, {3, 7}, {1, 2, 3, 4, 5, 6}},
          7}},
    };
    return all;
}

// vals[i] is the slot of piece b<i+1>. Once ans_sets has an element, ans_arr is ignored, even for
// a piece without a set, which then does not count. In empty1, b1 counts on slot 4, 9 or 10, so
// pieces of one group may stand in any order.
int empty_count(const EmptyData& d, const puzzle_search::Arrangement& vals) {
    int count = 0;
    for (size_t i = 0; i < static_cast<size_t>(std::max(d.counted, 0)) && i < vals.size(); ++i) {
        const int v = vals[i];
        if (!d.ans_sets.empty()) {
            if (i < d.ans_sets.size() && std::find(d.ans_sets[i].begin(), d.ans_sets[i].end(), v) != d.ans_sets[i].end())
                ++count;
        } else if (i < d.ans_arr.size() && v == d.ans_arr[i]) {
            ++count;
        }
    }
    return count;
}

// The count cannot exceed a counted of 0 or more, so passing means that all counted pieces are on
// target; with 0 every arrangement passes.
bool empty_passes(const EmptyData& d, const puzzle_search::Arrangement& vals) {
    return empty_count(d, vals) >= d.counted;
}

// Only the list of the slot moved from is read, so a link written one way works one way. A slot
// outside the table has no moves.
bool empty_allowed(const puzzle_search::AdjacencyTable& t, int from, int gap) {
    if (from < 0 || static_cast<size_t>(from) >= t.size()) return false;
    const auto& l = t[static_cast<size_t>(from)];
    return std::find(l.begin(), l.end(), gap) != l.end();
}

// a[p - 1] is the slot of piece p, and e is the gap piece. In empty2 with the gap on slot 1, the
// pieces on slots 2, 4 and 7 may move, since only their lists hold 1.
void empty_moves(const puzzle_search::AdjacencyTable& t, int e, const puzzle_search::Arrangement& a,
                 std::vector<puzzle_search::Move>& out) {
    if (e < 1 || static_cast<size_t>(e) > a.size()) return;
    const int gap = a[static_cast<size_t>(e - 1)];
    for (int p = 1; p <= static_cast<int>(a.size()); ++p)
        if (p != e && empty_allowed(t, a[static_cast<size_t>(p - 1)], gap)) out.push_back({p, e});
}

std::vector<std::string> empty_layout_faults(const EmptyData& d) {
    std::vector<std::string> out;
    const int n = d.total_objects;
    const int most = kMaxLayoutPieces;
    const std::string ns = std::to_string(n);
    if (n < 2 || n > most) {
        out.push_back("total_objects " + ns + " is outside 2 to " + std::to_string(most));
        return out;
    }
    if (d.empty_val < 1 || d.empty_val > n)
        out.push_back("empty_val " + std::to_string(d.empty_val) + " is outside 1 to " + ns);
    // Stops here because counted becomes an unsigned length below, where -1 would turn into a huge
    // number.
    if (d.counted < 1 || d.counted > n) {
        out.push_back("counted " + std::to_string(d.counted) + " is outside 1 to " + ns);
        return out;
    }
    // Without the placeholder, element 0 is slot 1. An empty main_arr has nothing to skip, and
    // stepping past its end would be undefined.
    puzzle_search::AdjacencyTable links(d.main_arr.begin() + (d.main_arr.empty() ? 0 : 1), d.main_arr.end());
    check_layout_links(links, n, false, out);
    auto slot_fault = [&](const std::string& at, int slot) {
        if (slot < 1 || slot > n)
            out.push_back(at + " names slot " + std::to_string(slot) + ", outside 1 to " + ns);
    };
    const size_t need = static_cast<size_t>(d.counted);
    if (!d.ans_sets.empty()) {
        if (d.ans_sets.size() < need)
            out.push_back("ans_sets holds " + std::to_string(d.ans_sets.size()) + " slot sets for " +
                          std::to_string(need) + " counted pieces");
        // Sets beyond the counted pieces go unchecked, as empty_count does not read them.
        for (size_t i = 0; i < d.ans_sets.size() && i < need; ++i) {
            const std::string at = "ans_sets[" + std::to_string(i) + "] (piece \"b" + std::to_string(i + 1) + "\")";
            if (d.ans_sets[i].empty()) out.push_back(at + " is empty");
            for (int slot : d.ans_sets[i]) slot_fault(at, slot);
        }
    } else {
        if (d.ans_arr.size() < need)
            out.push_back("ans_arr holds " + std::to_string(d.ans_arr.size()) + " target slots for " +
                          std::to_string(need) + " counted pieces");
        for (size_t i = 0; i < d.ans_arr.size() && i < need; ++i)
            slot_fault("ans_arr[" + std::to_string(i) + "] (piece \"b" + std::to_string(i + 1) + "\")", d.ans_arr[i]);
    }
    return out;
}

// The search follows the links strictly; move_condition, which when off lets click_fun accept an
// unlinked piece, plays no part. The lambdas refer to d, so it must outlive the search.
puzzle_search::Result empty_layout_solution(const EmptyData& d) {
    const auto& table = d.main_arr;
    const int e = d.empty_val;
    return puzzle_search::fewest_moves(
        puzzle_search::home(d.total_objects),
        [&table, e](const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
            empty_moves(table, e, a, out);
        },
        [&d](const puzzle_search::Arrangement& a) { return empty_passes(d, a); },
        kLayoutSearchStates);
}

Empty_Puzzle::Empty_Puzzle(int preset) : LayoutPuzzle(preset) {
    // The parameter hides the method of the same name, hence this->.
    const EmptyData& d = this->preset().layout;
    total_objects = d.total_objects;
    seen_val = d.seen_val;
    saw_another_hint = 0;
    iobj_remove = d.iobj_remove;
    ans_arr = d.ans_arr;
    empty_val = d.empty_val;
    counted = d.counted;
    ans_sets = d.ans_sets;
    if (!d.main_arr.empty()) links.assign(d.main_arr.begin() + 1, d.main_arr.end());
}

// Reads the fields as they stand now, not the preset. The empty list in front restores indexing by
// slot number, so links[0] becomes main_arr[1].
EmptyData Empty_Puzzle::layout() const {
    puzzle_search::AdjacencyTable table{{}};
    table.insert(table.end(), links.begin(), links.end());
    return {total_objects, empty_val, seen_val, iobj_remove, ans_arr, std::move(table), counted, ans_sets};
}

const puzzle_search::Result* Empty_Puzzle::home_solution() const {
    // Only the scene tools ask, so a build without them leaves the search out.
    if constexpr (!kSceneTools) {
        return nullptr;
    } else {
        EmptyData d = layout();
        // A faulty layout gives null and is not searched.
        return empty_layout_faults(d).empty() ? &search_.of(d, empty_layout_solution) : nullptr;
    }
}

void Empty_Puzzle::start() {
    clamp_pieces();
    // click_fun reads this copy and not links, so a later change to links does not reach it by
    // itself.
    cs().main_arr = layout().main_arr;
    PiecePuzzleCore::start();
}

void Empty_Puzzle::click_fun() {
    PieceClassState& s = cs();
    Node* target = s.current_target;
    Property* p1 = target ? target->get<Property>() : nullptr;
    // While mclip1 is set, an earlier click is still being settled and a new one is ignored.
    if (!p1 || s.mclip1) return;
    Global* g = root_global();
    s.move = false;
    if (g) g->Play_Sound("clk_snd");
    s.mclip1 = target;
    // A one-shot pulse; the previous one has finished by now and is released.
    stop_pulse();
    // Both ends of the pulse come from this one reading: a scale of 2 grows to 2.3 and returns to
    // 2, in 0.1 seconds each way.
    Vec3 sc = target->local_scale();
    scale_Sequence = tw::sequence(world()->tweens());
    scale_Sequence->append(tw::scale(target, {sc.x * 115 / 100, sc.y * 115 / 100, sc.z}, 0.1f));
    scale_Sequence->append(tw::scale(target, sc, 0.1f));
    scale_Sequence->set_auto_kill(false);
    s.current_target = nullptr;
    set_piece_order(target, p1->raised_order());

    Property* p2 = s.mclip2 ? s.mclip2->get<Property>() : nullptr; // the gap
    // val is the slot the piece stands on. One outside the table gets an empty list, so it counts
    // as unlinked.
    s.temp_arr = p1->val >= 0 && static_cast<size_t>(p1->val) < s.main_arr.size()
                     ? s.main_arr[static_cast<size_t>(p1->val)]
                     : std::vector<int>{};
    bool listed = p2 && std::find(s.temp_arr.begin(), s.temp_arr.end(), p2->val) != s.temp_arr.end();
    // Without a gap piece there is nothing to slide into, whatever move_condition says.
    if (p2 && (listed || !s.move_condition)) {
        trade_places(g, *p1);
        return;
    }
    if (g) {
        g->Play_Sound("wrong_clk_snd");
        g->shake_effect();
    }
    // Left set, mclip1 would make the guard at the top turn away later clicks.
    s.mclip1 = nullptr;
    invoke<&PiecePuzzleCore::move_enab_fun>(kRefusedPause);
}

// Logs the counted slots and the count before comparing; a solved empty2 logs "6,5,4,3,1,2,7," and
// then "cnt...7".
bool Empty_Puzzle::run_test() {
    puzzle_search::Arrangement vals = piece_vals();
    std::string text;
    for (int i = 0; i < counted && static_cast<size_t>(i) < vals.size(); ++i)
        text += std::to_string(vals[static_cast<size_t>(i)]) + ",";
    int count = empty_count(layout(), vals);
    log().info(text);
    log().info("cnt..." + std::to_string(count));
    return count >= counted;
}

void Empty_Puzzle::register_class(BehaviourRegistry& reg) {
    using Op = void (Empty_Puzzle::*)();
    // The check runs on the object's current layout, so values set by a scene are judged too.
    register_presets<Empty_Puzzle>(
        reg,
        [](const Empty_Puzzle& p, Findings& out) { report_layout(p, empty_layout_faults(p.layout()), out); },
        "no sequence of slides reaches a passing arrangement from the home one",
        [](ClassBuilder<Empty_Puzzle>& b) {
            // links and ans_sets count from 0 for slot 1 and piece b1, unlike main_arr, whose
            // element 0 is the placeholder.
            b.setting("empty_val", &Empty_Puzzle::empty_val, "k of the gap piece \"b<k>\"")
                .setting("counted", &Empty_Puzzle::counted, "\"b1\"..\"b<counted>\" are tested; it passes when all of them are on target")
                .setting("ans_sets", &Empty_Puzzle::ans_sets, "element i: the slots on which \"b<i+1>\" counts; empty: ans_arr")
                .setting("links", &Empty_Puzzle::links, "element k-1: the slots from which slot k may slide into the gap")
                .op("move_enab_fun", static_cast<Op>(&Empty_Puzzle::move_enab_fun));
        });
}

} // namespace lk
