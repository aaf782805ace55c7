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

int swap_empty::count(const puzzle_search::Arrangement& vals) {
    // Slots that count, per pair of pieces ("b1" and "b2" first).
    static const std::vector<int> sets[6] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}, {1, 4, 5, 6, 7, 8, 11, 12}, {4, 5, 7, 8, 11, 12}, {5, 7, 11, 12},
        {5, 7},                           {9, 10}};
    int count = 0;
    for (int i = 1; i <= kMovable && static_cast<size_t>(i) <= vals.size(); ++i) {
        const auto& set = sets[(i - 1) / 2];
        if (std::find(set.begin(), set.end(), vals[static_cast<size_t>(i - 1)]) != set.end()) ++count;
    }
    return count;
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
    invoke("move_enab_fun", kRefusedPause);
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
        reg, "Swap-with-empty puzzle: walk twelve pieces through six empty places on a ring with four arms until "
             "they stand in pairs on their target slots.")
        .op("move_enab_fun", static_cast<Op>(&swap_empty::move_enab_fun));
}

} // namespace lk
