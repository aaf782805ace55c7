#include "puzzles/puzzle_search.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

namespace lk::puzzle_search {

namespace {

// Slots are small numbers; one byte each keeps the table compact.
std::string key_of(const Arrangement& a) {
    std::string k(a.size(), '\0');
    for (std::size_t i = 0; i < a.size(); ++i) k[i] = static_cast<char>(a[i] & 0xff);
    return k;
}

bool lists(const AdjacencyTable& t, int from, int to) {
    if (from < 0 || static_cast<std::size_t>(from) >= t.size()) return false;
    const auto& l = t[static_cast<std::size_t>(from)];
    return std::find(l.begin(), l.end(), to) != l.end();
}

} // namespace

Arrangement home(int pieces) {
    Arrangement a;
    for (int i = 1; i <= pieces; ++i) a.push_back(i);
    return a;
}

void apply(Arrangement& a, const Move& m) {
    auto in = [&](int p) { return p >= 1 && static_cast<std::size_t>(p) <= a.size(); };
    if (!in(m.first) || !in(m.second)) return;
    std::swap(a[static_cast<std::size_t>(m.first - 1)], a[static_cast<std::size_t>(m.second - 1)]);
}

Result fewest_moves(const Arrangement& start, const MovesFn& moves, const PassesFn& passes, std::size_t max_states) {
    Result r;
    struct Visit {
        Arrangement a;
        std::size_t parent;
        Move move;
        int depth;
    };
    std::vector<Visit> seen{{start, 0, {}, 0}};
    std::unordered_map<std::string, std::size_t> index{{key_of(start), 0}};
    std::deque<std::size_t> queue{0};
    std::vector<Move> next;
    auto finish = [&](std::size_t at) {
        r.found = r.exhausted = true;
        r.moves = seen[at].depth;
        for (std::size_t i = at; i != 0; i = seen[i].parent) r.path.push_back(seen[i].move);
        std::reverse(r.path.begin(), r.path.end());
        r.visited = seen.size();
        return r;
    };
    if (passes(start)) return finish(0);
    while (!queue.empty()) {
        std::size_t at = queue.front();
        queue.pop_front();
        next.clear();
        moves(seen[at].a, next);
        Arrangement b = seen[at].a;
        const int depth = seen[at].depth + 1;
        for (const Move& m : next) {
            apply(b, m);
            std::string key = key_of(b);
            apply(b, m); // back for the next move
            auto [it, fresh] = index.emplace(std::move(key), seen.size());
            if (!fresh) continue;
            if (seen.size() >= max_states) {
                r.visited = seen.size();
                return r;
            }
            Arrangement c = b;
            apply(c, m);
            seen.push_back({std::move(c), at, m, depth});
            if (passes(seen.back().a)) return finish(seen.size() - 1);
            queue.push_back(seen.size() - 1);
        }
    }
    r.exhausted = true;
    r.visited = seen.size();
    return r;
}

void swap_moves(const AdjacencyTable& table, const Arrangement& a, std::vector<Move>& out) {
    const int n = static_cast<int>(a.size());
    // Picking p then q and q then p lead to the same arrangement: one of them
    // is enough, the one the game accepts.
    for (int p = 1; p <= n; ++p)
        for (int q = p + 1; q <= n; ++q) {
            int sp = a[static_cast<std::size_t>(p - 1)], sq = a[static_cast<std::size_t>(q - 1)];
            if (lists(table, sp, sq)) out.push_back({p, q});
            else if (lists(table, sq, sp)) out.push_back({q, p});
        }
}

bool symmetric(const AdjacencyTable& table, int n) {
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b)
            if (lists(table, a, b) != lists(table, b, a)) return false;
    return true;
}

} // namespace lk::puzzle_search
