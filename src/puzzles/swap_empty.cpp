#include "puzzles/swap_empty.h"

#include <algorithm>

#include "core/global.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "puzzles/property.h"

namespace lk {

const puzzle_search::AdjacencyTable& swap_empty::adjacency() {
    static const puzzle_search::AdjacencyTable t{
        {},       {17, 2}, {3, 1},      {2},      {11},         {7},      {16, 10}, {5, 8},       {14, 7}, {10},
        {9, 6},   {4, 12}, {11, 18},    {18, 14}, {13, 15, 8},  {14, 16}, {15, 17, 6}, {1, 16, 18}, {12, 13, 17}};
    return t;
}

bool swap_empty::allowed(int from, int to) {
    const auto& t = adjacency();
    if (from < 0 || static_cast<size_t>(from) >= t.size()) return false;
    const auto& l = t[static_cast<size_t>(from)];
    return std::find(l.begin(), l.end(), to) != l.end();
}

void swap_empty::moves(const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
    const int n = static_cast<int>(a.size());
    for (int p = 1; p <= std::min(kMovable, n); ++p)
        for (int e = kMovable + 1; e <= n; ++e)
            if (allowed(a[static_cast<size_t>(p - 1)], a[static_cast<size_t>(e - 1)])) out.push_back({p, e});
}

const std::vector<int>& swap_empty::target_set(int i) {
    // Per pair of pieces, "b1" and "b2" first.
    static const std::vector<int> sets[6] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}, {1, 4, 5, 6, 7, 8, 11, 12}, {4, 5, 7, 8, 11, 12}, {5, 7, 11, 12},
        {5, 7},                           {9, 10}};
    static const std::vector<int> none;
    return i >= 1 && i <= kMovable ? sets[(i - 1) / 2] : none;
}

int swap_empty::count(const puzzle_search::Arrangement& vals) {
    int count = 0;
    for (int i = 1; i <= kMovable && static_cast<size_t>(i) <= vals.size(); ++i) {
        const auto& set = target_set(i);
        if (std::find(set.begin(), set.end(), vals[static_cast<size_t>(i - 1)]) != set.end()) ++count;
    }
    return count;
}

namespace {

// One shortest way from home to a solve: the layout is the class's own, so
// the search's answer never changes (a test holds it to the search).
constexpr puzzle_search::Move kHomeSolution[] = {
    {6, 16}, {6, 17}, {6, 18}, {10, 16}, {9, 16}, {10, 17}, {10, 15}, {9, 17}, {9, 15}, {10, 14},
    {9, 14}, {6, 13}, {12, 13}, {12, 18}, {12, 14}, {12, 15}, {11, 13}, {11, 18}, {11, 14}, {11, 15},
    {12, 17}, {11, 17}, {12, 16}, {11, 16}, {4, 13}, {1, 15}, {1, 14}, {1, 18}, {2, 15}, {3, 15},
    {2, 14}, {2, 18}, {3, 14}, {3, 18}, {3, 17}, {2, 17}, {2, 18}, {3, 16}, {9, 16}, {10, 16},
    {1, 17}, {1, 18}, {4, 17}, {4, 18}, {8, 16}, {7, 16}, {5, 16}, {2, 14}, {1, 14}, {4, 14},
    {6, 14}, {6, 18}, {8, 14}, {8, 18}, {6, 17}, {8, 17}, {6, 13}, {8, 13}, {7, 14}, {7, 18},
    {7, 17}, {7, 13}, {5, 14}, {5, 18}, {5, 17}, {10, 17}, {9, 17}, {10, 18}, {9, 18}, {10, 14},
    {9, 14}, {5, 14}, {10, 16}, {9, 16}, {5, 16}, {2, 15}, {1, 15}, {4, 15},
};

} // namespace

// The search runs on kinds: movable pieces with the same target set are
// alike to the test, and the empty places are alike to the test and to the
// move rule, so taking them as alike changes no distance.
puzzle_search::Result swap_empty::search_solution() {
    using namespace puzzle_search;
    using SE = swap_empty;
    std::vector<int> kind(SE::kPieces + 1, 0);
    std::vector<const std::vector<int>*> sets;
    for (int i = 1; i <= SE::kMovable; ++i) {
        const std::vector<int>& set = SE::target_set(i);
        auto same = std::find_if(sets.begin(), sets.end(), [&](const std::vector<int>* s) { return *s == set; });
        kind[static_cast<size_t>(i)] = static_cast<int>(same - sets.begin()) + 1;
        if (same == sets.end()) sets.push_back(&set);
    }
    Result r;
    if (sets.size() > 7) return r; // more kinds than the search holds

    // Home: "b<k>" in slot k.
    Kinds start(SE::kPieces);
    for (int k = 1; k <= SE::kPieces; ++k) start[static_cast<size_t>(k - 1)] = kind[static_cast<size_t>(k)];

    // Goals: every placement of the movable pieces on distinct slots of their
    // sets that the class's own test passes, the empty places on the rest.
    std::vector<int> order;
    for (int i = 1; i <= SE::kMovable; ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return SE::target_set(a).size() < SE::target_set(b).size(); });
    std::vector<Kinds> goals;
    Arrangement vals(SE::kPieces, 0);
    std::vector<bool> taken(SE::kPieces + 1, false);
    auto place = [&](std::size_t at, auto& self) -> void {
        if (at == order.size()) {
            Arrangement a = vals;
            int next = SE::kMovable + 1;
            for (int slot = 1; slot <= SE::kPieces; ++slot)
                if (!taken[static_cast<size_t>(slot)]) a[static_cast<size_t>(next++ - 1)] = slot;
            if (!SE::passes(a)) return;
            Kinds g(SE::kPieces, 0);
            for (int i = 1; i <= SE::kMovable; ++i)
                g[static_cast<size_t>(a[static_cast<size_t>(i - 1)] - 1)] = kind[static_cast<size_t>(i)];
            if (std::find(goals.begin(), goals.end(), g) == goals.end()) goals.push_back(g);
            return;
        }
        const int piece = order[at];
        for (int slot : SE::target_set(piece)) {
            if (slot < 1 || slot > SE::kPieces || taken[static_cast<size_t>(slot)]) continue;
            taken[static_cast<size_t>(slot)] = true;
            vals[static_cast<size_t>(piece - 1)] = slot;
            self(at + 1, self);
            taken[static_cast<size_t>(slot)] = false;
        }
    };
    place(0, place);
    if (goals.empty()) {
        r.exhausted = true;
        return r;
    }

    // Two pattern databases of three pairs each; this split gives the
    // highest bound at home (74), and any split would give the same answer.
    const std::vector<std::vector<int>> groups = {{kind[1], kind[3], kind[7]}, {kind[5], kind[9], kind[11]}};
    SlideResult s = fewest_slides(SE::adjacency(), start, goals, groups);
    r.found = s.found;
    r.exhausted = s.exhausted;
    r.visited = s.visited;
    if (!s.found) return r;
    // Back to presses: the piece in the slide's first slot, then the empty place in its second.
    Arrangement a = home(SE::kPieces);
    for (const Slide& step : s.path) {
        auto at = [&](int slot) { return static_cast<int>(std::find(a.begin(), a.end(), slot) - a.begin()) + 1; };
        Move m{at(step.from), at(step.to)};
        r.path.push_back(m);
        puzzle_search::apply(a, m);
    }
    r.moves = s.moves;
    return r;
}

const puzzle_search::Result& swap_empty::solution() {
    static const puzzle_search::Result r = [] {
        puzzle_search::Result stored;
        stored.found = stored.exhausted = true;
        stored.path.assign(std::begin(kHomeSolution), std::end(kHomeSolution));
        stored.moves = static_cast<int>(stored.path.size());
        return stored;
    }();
    return r;
}

void swap_empty::after_registration() {
    for (int i = 1; i <= kMovable; ++i)
        if (Node* p = piece(i))
            if (auto* prop = p->get<Property>()) prop->pro = 1;
}

namespace {

void to_recorded_scale(Node* n) {
    if (!n) return;
    if (auto* p = n->get<Property>()) n->set_local_scale({p->scale.x, p->scale.y, 0});
}

} // namespace

void swap_empty::click_fun() {
    PieceClassState& s = cs();
    Node* target = s.current_target;
    Property* pt = target ? target->get<Property>() : nullptr;
    if (!pt || !s.move) return;
    Global* g = root_global();

    if (pt->pro == 1) {
        if (s.mclip1) {
            stop_pulse();
            to_recorded_scale(s.mclip1);
        }
        select(target);
        return;
    }
    if (pt->pro != 0) return;
    // An empty place with nothing selected: nothing to move, and the puzzle stays open to presses.
    Property* p1 = s.mclip1 ? s.mclip1->get<Property>() : nullptr;
    if (!p1) return;

    s.move = false;
    s.mclip2 = target;
    to_recorded_scale(s.mclip1); // the pulse goes on
    s.temp_arr = p1->val >= 0 && static_cast<size_t>(p1->val) < s.main_arr.size()
                     ? s.main_arr[static_cast<size_t>(p1->val)]
                     : std::vector<int>{};
    bool listed = std::find(s.temp_arr.begin(), s.temp_arr.end(), pt->val) != s.temp_arr.end();
    if (listed || !s.move_condition) {
        this->trade_places(g, *p1);
        return;
    }
    if (g) {
        g->Play_Sound("wrong_clk_snd");
        g->shake_effect();
    }
    s.mclip2 = nullptr;
    invoke<&swap_empty::move_enab_fun>(kRefusedPause);
}

bool swap_empty::run_test() {
    puzzle_search::Arrangement vals = piece_vals();
    std::string text = "ans...";
    for (int v : vals) text += std::to_string(v) + ",";
    int c = count(vals);
    log().info(text);
    log().info("cnt..." + std::to_string(c));
    return c >= kMovable;
}

void swap_empty::register_class(BehaviourRegistry& reg) {
    using Op = void (swap_empty::*)();
    register_piece_puzzle<swap_empty>(
        reg,
        "Swap-with-empty puzzle: walk twelve pieces through six empty places on a ring with four arms until "
        "they stand in pairs on their target slots.")
        .op("move_enab_fun", static_cast<Op>(&swap_empty::move_enab_fun));
}

} // namespace lk
