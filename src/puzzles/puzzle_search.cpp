#include "puzzles/puzzle_search.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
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

namespace {

// An arrangement of at most 16 slots numbered below 16, four bits each: the
// layouts scenes use. Moves only exchange slots, so every arrangement the
// search meets packs when the start does.
bool packs(const Arrangement& a) {
    return a.size() <= 16 && std::all_of(a.begin(), a.end(), [](int v) { return v >= 0 && v < 16; });
}
std::uint64_t pack_slots(const Arrangement& a) {
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < a.size(); ++i) k |= static_cast<std::uint64_t>(a[i]) << (4 * i);
    return k;
}
void unpack_slots(std::uint64_t k, Arrangement& a) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int>((k >> (4 * i)) & 0xf);
}
std::string key_text(const Arrangement& a) { return key_of(a); }

// The seen table of packed arrangements: open addressing, keys stored plus
// one, so 0 marks a free place; it doubles before it is half full.
class PackedSet {
public:
    PackedSet() : slots_(1024, 0) {}
    // True when `k` was not there (and is now).
    bool insert(std::uint64_t k) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        return place(slots_, k + 1);
    }

private:
    static std::size_t spot(std::uint64_t v, std::size_t mask) { return (v * 0x9E3779B97F4A7C15ull >> 17) & mask; }
    bool place(std::vector<std::uint64_t>& t, std::uint64_t v) {
        const std::size_t mask = t.size() - 1;
        for (std::size_t i = spot(v, mask);; i = (i + 1) & mask) {
            if (t[i] == v) return false;
            if (t[i] == 0) {
                t[i] = v;
                ++size_;
                return true;
            }
        }
    }
    void grow() {
        std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
        size_ = 0;
        for (std::uint64_t v : slots_)
            if (v) place(bigger, v);
        slots_.swap(bigger);
    }
    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
};

class TextSet {
public:
    bool insert(const std::string& k) { return seen_.insert(k).second; }

private:
    std::unordered_set<std::string> seen_;
};

// Breadth first from `start`: the arrangements are visited in the order they
// are first seen. Key is what the table holds for an arrangement, `encode`
// makes it and `decode` fills an arrangement back.
template <class Key, class Set, class Encode, class Decode>
Result breadth_first(const Arrangement& start, const MovesFn& moves, const PassesFn& passes, std::size_t max_states,
                     Encode encode, Decode decode) {
    Result r;
    struct Visit {
        Key key;
        std::size_t parent;
        Move move;
        int depth;
    };
    std::vector<Visit> seen{{encode(start), 0, {}, 0}};
    Set index;
    index.insert(seen[0].key);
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
    Arrangement b = start;
    for (std::size_t at = 0; at < seen.size(); ++at) {
        decode(seen[at].key, b);
        next.clear();
        moves(b, next);
        const int depth = seen[at].depth + 1;
        for (const Move& m : next) {
            apply(b, m);
            Key key = encode(b);
            if (index.insert(key)) {
                if (seen.size() >= max_states) {
                    r.visited = seen.size();
                    return r;
                }
                seen.push_back({std::move(key), at, m, depth});
                if (passes(b)) return finish(seen.size() - 1);
            }
            apply(b, m); // back for the next move
        }
    }
    r.exhausted = true;
    r.visited = seen.size();
    return r;
}

} // namespace

Result fewest_moves(const Arrangement& start, const MovesFn& moves, const PassesFn& passes, std::size_t max_states) {
    if (packs(start))
        return breadth_first<std::uint64_t, PackedSet>(start, moves, passes, max_states, pack_slots, unpack_slots);
    return breadth_first<std::string, TextSet>(start, moves, passes, max_states, key_text, [](const std::string& k, Arrangement& a) {
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<unsigned char>(k[i]);
    });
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

// ---- Sliding pieces of a few kinds -----------------------------------------

namespace {

using Packed = std::uint64_t; // three bits a slot, slot 1 lowest
constexpr int kMaxSlots = 21;
constexpr int kMaxKind = 7;
constexpr std::uint8_t kUnseen = 255;
constexpr std::uint8_t kDeepest = 254; // deeper distances are stored as this, which only lowers the bound
constexpr int kNoBound = 1 << 20;

int kind_at(Packed s, int slot) { return static_cast<int>((s >> (3 * (slot - 1))) & 7u); }
Packed with_kind(Packed s, int slot, int kind) {
    const int shift = 3 * (slot - 1);
    return (s & ~(Packed{7} << shift)) | (static_cast<Packed>(kind) << shift);
}
Packed pack(const Kinds& k) {
    Packed s = 0;
    for (std::size_t i = 0; i < k.size(); ++i) s = with_kind(s, static_cast<int>(i) + 1, k[i]);
    return s;
}

std::uint64_t binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    std::uint64_t r = 1;
    for (int i = 1; i <= k; ++i) r = r * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
    return r;
}

// Table rows as slot lists within 1..n, and the reverse relation.
struct SlotGraph {
    int n = 0;
    std::vector<std::vector<int>> out, in;
    SlotGraph(const AdjacencyTable& t, int slots) : n(slots), out(static_cast<std::size_t>(slots) + 1), in(out) {
        for (int a = 1; a <= n && static_cast<std::size_t>(a) < t.size(); ++a)
            for (int b : t[static_cast<std::size_t>(a)])
                if (b >= 1 && b <= n && b != a) {
                    out[static_cast<std::size_t>(a)].push_back(b);
                    in[static_cast<std::size_t>(b)].push_back(a);
                }
    }
};

// Exact fewest slides of one group's pieces to any goal, every other piece
// taken away; indexed by the group's placement (combination rank per kind).
class PatternDb {
public:
    PatternDb(const SlotGraph& g, std::vector<int> kinds, const int* counts, const std::vector<Packed>& goals,
              std::size_t max_entries)
        : g_(g), kinds_(std::move(kinds)) {
        std::size_t size = 1;
        for (int k : kinds_) {
            radix_.push_back(binomial(g_.n, counts[k]));
            if (radix_.back() == 0 || size > max_entries / radix_.back()) return;
            size *= radix_.back();
        }
        weight_.assign(radix_.size(), 1);
        for (std::size_t j = radix_.size(); j-- > 1;) weight_[j - 1] = weight_[j] * radix_[j];
        for (int k = 0; k <= kMaxKind; ++k) position_[k] = -1;
        for (std::size_t j = 0; j < kinds_.size(); ++j) position_[kinds_[j]] = static_cast<int>(j);
        for (int a = 0; a <= kMaxSlots; ++a)
            for (int b = 0; b <= kMaxSlots; ++b) choose_[a][b] = binomial(a, b);
        dist_.assign(size, kUnseen);
        std::vector<Packed> level, next;
        for (Packed goal : goals) {
            Packed a = 0;
            for (int slot = 1; slot <= g_.n; ++slot)
                if (position_[kind_at(goal, slot)] >= 0) a = with_kind(a, slot, kind_at(goal, slot));
            std::size_t i = index(a);
            if (dist_[i] == kUnseen) dist_[i] = 0, level.push_back(a);
        }
        // Slides run backwards from the goals: a piece in slot e came from an
        // empty slot f that lists e.
        for (int depth = 1; !level.empty(); ++depth) {
            next.clear();
            const auto d = static_cast<std::uint8_t>(std::min(depth, static_cast<int>(kDeepest)));
            for (Packed a : level) {
                // Only the moved piece's kind changes its rank, so each
                // neighbour's index is this one's plus that difference.
                int slots[kMaxKind][kMaxSlots];
                int count[kMaxKind] = {};
                for (int slot = 1; slot <= g_.n; ++slot)
                    if (const int j = position_[kind_at(a, slot)]; j >= 0) slots[j][count[j]++] = slot;
                const std::uint64_t here = index(a);
                for (std::size_t j = 0; j < kinds_.size(); ++j) {
                    const std::uint64_t rank = rank_of(slots[j], count[j]);
                    for (int p = 0; p < count[j]; ++p) {
                        const int e = slots[j][p];
                        for (int f : g_.in[static_cast<std::size_t>(e)]) {
                            if (kind_at(a, f) != 0) continue;
                            int moved[kMaxSlots];
                            std::copy(slots[j], slots[j] + count[j], moved);
                            moved[p] = f;
                            std::sort(moved, moved + count[j]);
                            const std::size_t i =
                                static_cast<std::size_t>(here + (rank_of(moved, count[j]) - rank) * weight_[j]);
                            if (dist_[i] != kUnseen) continue;
                            dist_[i] = d;
                            next.push_back(with_kind(with_kind(a, e, 0), f, kinds_[j]));
                        }
                    }
                }
            }
            level.swap(next);
        }
    }

    bool usable() const { return !dist_.empty(); }
    // Fewest slides of the group's pieces; kNoBound when they can never reach a goal.
    int bound(Packed s) const {
        std::uint8_t d = dist_[index(s)];
        return d == kUnseen ? kNoBound : d;
    }

private:
    // Combination rank of each kind's slots among all slots, in mixed radix
    // (placements where kinds overlap are never used); other kinds are not there.
    std::size_t index(Packed a) const {
        std::uint64_t rank[kMaxKind] = {};
        int chosen[kMaxKind] = {};
        for (int slot = 1; slot <= g_.n; ++slot)
            if (const int j = position_[kind_at(a, slot)]; j >= 0) rank[j] += choose_[slot - 1][++chosen[j]];
        std::uint64_t idx = 0;
        for (std::size_t j = 0; j < kinds_.size(); ++j) idx += rank[j] * weight_[j];
        return static_cast<std::size_t>(idx);
    }
    // Rank of ascending slots (unsigned wrap-around keeps differences exact).
    std::uint64_t rank_of(const int* slots, int count) const {
        std::uint64_t r = 0;
        for (int i = 0; i < count; ++i) r += choose_[slots[i] - 1][i + 1];
        return r;
    }

    const SlotGraph& g_;
    std::vector<int> kinds_;
    std::vector<std::uint64_t> radix_, weight_; // weight: product of the radixes after this kind
    int position_[kMaxKind + 1] = {}; // a kind's place in kinds_, -1 for none (and for empty)
    std::uint64_t choose_[kMaxSlots + 1][kMaxSlots + 1] = {};
    std::vector<std::uint8_t> dist_;
};

// Open addressing from an arrangement to its fewest known slides and the
// slide that got there.
class Visited {
public:
    struct Entry {
        Packed key = 0;
        std::uint16_t g = 0;
        std::uint8_t from = 0, to = 0;
        bool used = false;
    };
    explicit Visited(std::size_t capacity = 1u << 16) : slots_(capacity) {}
    std::size_t size() const { return count_; }
    Entry* find(Packed key) {
        Entry& e = probe(key);
        return e.used ? &e : nullptr;
    }
    // The entry for the key; `fresh` tells whether it was just added (g 0).
    Entry& insert(Packed key, bool& fresh) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        Entry& e = probe(key);
        fresh = !e.used;
        if (fresh) {
            e.used = true;
            e.key = key;
            ++count_;
        }
        return e;
    }

private:
    Entry& probe(Packed key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
        return slots_[i];
    }
    void grow() {
        std::vector<Entry> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Entry& e : old)
            if (e.used) probe(e.key) = e;
    }
    std::vector<Entry> slots_;
    std::size_t count_ = 0;
};

} // namespace

SlideResult fewest_slides(const AdjacencyTable& table, const Kinds& start, const std::vector<Kinds>& goals,
                          const std::vector<std::vector<int>>& groups, std::size_t max_states) {
    SlideResult r;
    const int n = static_cast<int>(start.size());
    auto valid = [n](const Kinds& k) {
        return static_cast<int>(k.size()) == n &&
               std::all_of(k.begin(), k.end(), [](int v) { return v >= 0 && v <= kMaxKind; });
    };
    if (n < 1 || n > kMaxSlots || !valid(start) || goals.empty() || !std::all_of(goals.begin(), goals.end(), valid))
        return r;
    int counts[kMaxKind + 1] = {};
    for (int k : start) ++counts[k];
    std::vector<Packed> goal_keys;
    for (const Kinds& g : goals) {
        int c[kMaxKind + 1] = {};
        for (int k : g) ++c[k];
        // Slides keep the number of pieces of each kind.
        if (std::equal(c, c + kMaxKind + 1, counts)) goal_keys.push_back(pack(g));
    }
    std::sort(goal_keys.begin(), goal_keys.end());
    goal_keys.erase(std::unique(goal_keys.begin(), goal_keys.end()), goal_keys.end());
    if (goal_keys.empty()) {
        r.exhausted = true;
        return r;
    }

    const SlotGraph graph(table, n);
    std::vector<PatternDb> dbs;
    bool seen_kind[kMaxKind + 1] = {};
    for (const auto& group : groups) {
        std::vector<int> kinds;
        for (int k : group)
            if (k >= 1 && k <= kMaxKind && counts[k] > 0 && !seen_kind[k]) seen_kind[k] = true, kinds.push_back(k);
        if (kinds.empty()) continue;
        PatternDb db(graph, kinds, counts, goal_keys, std::size_t{1} << 25);
        if (db.usable()) dbs.push_back(std::move(db));
    }
    auto bound = [&dbs](Packed s) {
        int h = 0;
        for (const PatternDb& db : dbs) {
            int b = db.bound(s);
            if (b >= kNoBound) return kNoBound;
            h += b;
        }
        return h;
    };

    const Packed from = pack(start);
    const int h0 = bound(from);
    if (h0 >= kNoBound) {
        r.exhausted = true;
        return r;
    }
    struct Open {
        Packed s;
        int g;
    };
    std::vector<std::vector<Open>> open(static_cast<std::size_t>(h0) + 1);
    Visited seen;
    bool fresh = false;
    seen.insert(from, fresh).g = 0;
    open[static_cast<std::size_t>(h0)].push_back({from, 0});
    auto is_goal = [&](Packed s) { return std::binary_search(goal_keys.begin(), goal_keys.end(), s); };

    std::size_t f = static_cast<std::size_t>(h0);
    Packed goal = 0;
    while (true) {
        while (f < open.size() && open[f].empty()) ++f;
        if (f >= open.size()) {
            r.exhausted = true;
            r.visited = seen.size();
            return r;
        }
        const Open at = open[f].back();
        open[f].pop_back();
        if (seen.find(at.s)->g < at.g) continue; // reached again by fewer slides since
        if (is_goal(at.s)) {
            goal = at.s;
            break;
        }
        for (int a = 1; a <= n; ++a) {
            const int k = kind_at(at.s, a);
            if (k == 0) continue;
            for (int b : graph.out[static_cast<std::size_t>(a)]) {
                if (kind_at(at.s, b) != 0) continue;
                const Packed next = with_kind(with_kind(at.s, a, 0), b, k);
                const int g = at.g + 1;
                Visited::Entry* known = seen.find(next);
                if (known && known->g <= g) continue;
                const int h = bound(next);
                if (h >= kNoBound) continue;
                if (!known) {
                    if (seen.size() >= max_states) {
                        r.visited = seen.size();
                        return r;
                    }
                    known = &seen.insert(next, fresh);
                }
                known->g = static_cast<std::uint16_t>(g);
                known->from = static_cast<std::uint8_t>(a);
                known->to = static_cast<std::uint8_t>(b);
                const std::size_t nf = static_cast<std::size_t>(g + h);
                if (nf >= open.size()) open.resize(nf + 1);
                open[nf].push_back({next, g});
            }
        }
    }

    // Back from the goal along the recorded slides; fewest slides fall by one
    // or more at each step, so this ends at the start.
    for (Packed s = goal; s != from;) {
        const Visited::Entry* e = seen.find(s);
        r.path.push_back({e->from, e->to});
        s = with_kind(with_kind(s, e->to, 0), e->from, kind_at(s, e->to));
    }
    std::reverse(r.path.begin(), r.path.end());
    r.found = r.exhausted = true;
    r.moves = static_cast<int>(r.path.size());
    r.visited = seen.size();
    return r;
}

} // namespace lk::puzzle_search
