#include "puzzles/empty_puzzles.h"

#include "core/global.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "puzzles/property.h"

namespace lk {

// Element 0 is the unused placeholder; lists past N are never consulted and
// are left out.
const EmptyData& empty1::data() {
    static const EmptyData d{10, 10, 9, 0, {10, 4, 9, 2, 5, 6, 3, 1, 8, 0, 0, 0, 0, 0, 0, 0},
                             {{}, {5, 8}, {10, 6, 8, 5}, {7, 8, 6}, {10, 6}, {1, 2, 9}, {4, 3, 2}, {3}, {1, 2, 3},
                              {5, 10}, {9, 4, 2}}};
    return d;
}

const EmptyData& empty2::data() {
    static const EmptyData d{7, 7, 10, 36, {6, 5, 4, 3, 1, 2, 7, 0},
                             {{}, {2, 4, 7}, {1, 3, 7}, {2, 7, 6}, {1, 7, 5}, {7, 4, 6}, {3, 7}, {1, 2, 3, 4, 5, 6}}};
    return d;
}

int empty1::count(const puzzle_search::Arrangement& vals) {
    // Slot sets of the three groups, "b1".."b3", "b4".."b6", "b7".."b9".
    static const int sets[3][3] = {{4, 9, 10}, {2, 5, 6}, {1, 3, 8}};
    int count = 0;
    for (int i = 1; i <= kCounted && static_cast<size_t>(i) <= vals.size(); ++i) {
        const int* set = sets[(i - 1) / 3];
        int v = vals[static_cast<size_t>(i - 1)];
        if (v == set[0] || v == set[1] || v == set[2]) ++count;
    }
    return count;
}

int empty2::count(const puzzle_search::Arrangement& vals) {
    const auto& ans = data().ans_arr;
    int count = 0;
    for (size_t i = 0; i < static_cast<size_t>(kCounted) && i < vals.size() && i < ans.size(); ++i)
        if (vals[i] == ans[i]) ++count;
    return count;
}

template <class Self>
void EmptyPuzzle<Self>::click_fun() {
    PieceClassState& s = this->cs();
    Node* target = s.current_target;
    Property* p1 = target ? target->get<Property>() : nullptr;
    if (!p1 || s.mclip1) return;
    Global* g = this->root_global();
    s.move = false;
    if (g) g->Play_Sound("clk_snd");
    s.mclip1 = target;
    // A one-shot pulse; the previous one has finished by now and is released.
    this->stop_pulse();
    Vec3 sc = target->local_scale();
    this->scale_Sequence = tw::sequence(this->world()->tweens());
    this->scale_Sequence->append(tw::scale(target, {sc.x * 115 / 100, sc.y * 115 / 100, sc.z}, 0.1f));
    this->scale_Sequence->append(tw::scale(target, sc, 0.1f));
    this->scale_Sequence->set_auto_kill(false);
    s.current_target = nullptr;
    this->set_piece_order(target, p1->raised_order());

    Property* p2 = s.mclip2 ? s.mclip2->get<Property>() : nullptr; // the gap
    s.temp_arr = p1->val >= 0 && static_cast<size_t>(p1->val) < s.main_arr.size()
                     ? s.main_arr[static_cast<size_t>(p1->val)]
                     : std::vector<int>{};
    bool listed = p2 && std::find(s.temp_arr.begin(), s.temp_arr.end(), p2->val) != s.temp_arr.end();
    // Without a gap piece there is nothing to slide into, whatever move_condition says.
    if (p2 && (listed || !s.move_condition)) {
        this->trade_places(g, *p1);
        return;
    }
    if (g) {
        g->Play_Sound("wrong_clk_snd");
        g->shake_effect();
    }
    s.mclip1 = nullptr;
    this->template invoke<&PiecePuzzleCore::move_enab_fun>(kRefusedPause);
}

template <class Self>
bool EmptyPuzzle<Self>::run_test() {
    puzzle_search::Arrangement vals = this->piece_vals();
    std::string text;
    for (int i = 0; i < Self::kCounted && static_cast<size_t>(i) < vals.size(); ++i)
        text += std::to_string(vals[static_cast<size_t>(i)]) + ",";
    int count = Self::count(vals);
    this->log().info(text);
    this->log().info("cnt..." + std::to_string(count));
    return count >= Self::kPassAt;
}

template class EmptyPuzzle<empty1>;
template class EmptyPuzzle<empty2>;

namespace {

template <class P>
void check_reachable(const P& p, Findings& out) {
    const puzzle_search::Result& r = P::solution();
    if (r.exhausted && !r.found)
        out.push_back({p.node(), std::string("no sequence of slides reaches a passing arrangement from the home one")});
}

template <class P>
void add(BehaviourRegistry& reg, const char* summary) {
    using Op = void (P::*)();
    register_piece_puzzle<P>(reg, summary, [](const P& p, Findings& out) { check_reachable(p, out); })
        .template field<int>("empty_val", &P::empty_val)
        .op("move_enab_fun", static_cast<Op>(&P::move_enab_fun));
}

} // namespace

void empty1::register_class(BehaviourRegistry& reg) {
    add<empty1>(reg, "Empty-slot puzzle of 10 pieces, b10 the gap: slide the pieces until three groups of three "
                     "stand on their slot sets.");
}
void empty2::register_class(BehaviourRegistry& reg) {
    add<empty2>(reg, "Empty-slot puzzle of 7 pieces, b7 the gap: slide every piece onto its own target slot.");
}

} // namespace lk
