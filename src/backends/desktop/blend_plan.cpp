#include "backends/desktop/blend_plan.h"

#include <algorithm>
#include <cstring>

namespace lk {

namespace {

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__gnu_linux__)
#define LK_PLAN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LK_PLAN_CLONES
#endif

// Solid runs shorter than this stay in the run blended around them (a solid
// pixel blends to itself): fewer, longer runs.
constexpr int kShortestCopy = 8;

// SDL's pixel-alpha blend of a pixel of alpha a (1 to 254) is, per byte,
// (s * a) >> 8 + (d * (255 - a)) >> 8, the alpha byte's source 255: the
// first term is the weighed colour, the second the destination times what it
// keeps. A solid pixel weighs to itself and keeps nothing. Two bytes of a
// pixel are worked in each half of a 32-bit lane: their products stay
// below 65536, so the halves never carry into each other.
inline std::uint32_t keep(std::uint32_t d, std::uint32_t k) {
    std::uint32_t rb = (((d & 0x00ff00ffu) * k) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = (((d >> 8) & 0x00ff00ffu) * k) & 0xff00ff00u;
    return rb + ag;
}

std::uint32_t weigh(std::uint32_t s) {
    std::uint32_t a = s >> 24;
    if (a == 255) return s;
    std::uint32_t out = ((255 * a) >> 8) << 24;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((s >> shift) & 0xffu) * a) >> 8) << shift;
    return out;
}

LK_PLAN_CLONES void blend_even(std::uint32_t* __restrict d, int n, std::uint32_t p, std::uint32_t k) {
    for (int x = 0; x < n; ++x) d[x] = p + keep(d[x], k);
}

LK_PLAN_CLONES void blend_mixed(const std::uint32_t* __restrict p, const std::uint8_t* __restrict k,
                                std::uint32_t* __restrict d, int n) {
    for (int x = 0; x < n; ++x) d[x] = p[x] + keep(d[x], k[x]);
}

} // namespace

BlendPlan::BlendPlan(const std::uint32_t* pixels, int pitch, int w, int h) : w_(w), h_(h) {
    rows_.reserve(static_cast<size_t>(h) + 1);
    const std::uint32_t* above = nullptr;
    for (int y = 0; y < h; ++y) {
        const size_t first = spans_.size();
        rows_.push_back(static_cast<std::uint32_t>(first));
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(pixels) +
                                                                  static_cast<long>(y) * pitch);
        // A row like the one above (backdrops, overlays, the plain parts of
        // most pictures) has its spans, weighed pixels shared.
        if (above && std::memcmp(row, above, static_cast<size_t>(w) * 4) == 0) {
            const size_t from = rows_[rows_.size() - 2];
            for (size_t i = from; i < first; ++i) spans_.push_back(spans_[i]);
            continue;
        }
        above = row;
        auto alpha = [row](int x) { return row[x] >> 24; };
        // One colour across: one span, or none.
        if (w > 0 && std::all_of(row + 1, row + w, [row](std::uint32_t px) { return px == row[0]; })) {
            std::uint32_t a = alpha(0);
            if (a == 255) spans_.push_back({0, w, kSolid, 0, 0});
            else if (a != 0) spans_.push_back({0, w, kEven, static_cast<std::uint8_t>(255 - a), weigh(row[0])});
            if (a != 255) opaque_ = false;
            continue;
        }
        // The end of the solid run from x (x itself when x is not solid).
        auto solid_end = [&](int x, int end) {
            while (x < end && alpha(x) == 255) ++x;
            return x;
        };
        int x = 0;
        while (x < w) {
            if (alpha(x) == 0) {
                opaque_ = false;
                ++x;
                continue;
            }
            int end = x;
            while (end < w && alpha(end) != 0) ++end;
            // [x, end) lets nothing through untouched: long solid runs are
            // copied, what lies between them blended.
            while (x < end) {
                int s = solid_end(x, end);
                if (s - x >= kShortestCopy) {
                    spans_.push_back({x, s - x, kSolid, 0, 0});
                    x = s;
                    continue;
                }
                int to = s;
                while (to < end) {
                    int e = solid_end(to, end);
                    if (e - to >= kShortestCopy) break;
                    to = e == to ? to + 1 : e;
                }
                bool even = std::all_of(row + x + 1, row + to, [&](std::uint32_t px) { return px == row[x]; });
                if (solid_end(x, to) == to) {
                    spans_.push_back({x, to - x, kSolid, 0, 0});
                } else if (even) {
                    opaque_ = false;
                    spans_.push_back({x, to - x, kEven, static_cast<std::uint8_t>(255 - alpha(x)), weigh(row[x])});
                } else {
                    opaque_ = false;
                    spans_.push_back({x, to - x, kMixed, 0, static_cast<std::uint32_t>(weighed_.size())});
                    for (int i = x; i < to; ++i) {
                        weighed_.push_back(weigh(row[i]));
                        weights_.push_back(static_cast<std::uint8_t>(alpha(i) == 255 ? 0 : 255 - alpha(i)));
                    }
                }
                x = to;
            }
        }
    }
    rows_.push_back(static_cast<std::uint32_t>(spans_.size()));
    if (w <= 0 || h <= 0) opaque_ = false;
    spans_.shrink_to_fit();
    weighed_.shrink_to_fit();
    weights_.shrink_to_fit();
}

size_t BlendPlan::bytes() const {
    return spans_.capacity() * sizeof(Span) + rows_.capacity() * sizeof(std::uint32_t) +
           weighed_.capacity() * sizeof(std::uint32_t) + weights_.capacity();
}

void BlendPlan::blend(const std::uint32_t* src, int src_pitch, int x, int y, int w, int h, std::uint32_t* dst,
                      int dst_pitch) const {
    const int x_end = x + w;
    for (int row = 0; row < h; ++row) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(src) +
                                                                static_cast<long>(y + row) * src_pitch);
        auto* d = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(dst) + static_cast<long>(row) * dst_pitch);
        const size_t end = rows_[static_cast<size_t>(y + row) + 1];
        for (size_t i = rows_[static_cast<size_t>(y + row)]; i < end; ++i) {
            const Span& span = spans_[i];
            const int from = std::max(span.x, x), to = std::min(span.x + span.n, x_end);
            if (to <= from) {
                if (span.x >= x_end) break;
                continue;
            }
            const int n = to - from;
            switch (span.kind) {
            case kSolid:
                std::memcpy(d + (from - x), s + from, static_cast<size_t>(n) * 4);
                break;
            case kEven:
                blend_even(d + (from - x), n, span.value, span.weight);
                break;
            case kMixed: {
                const size_t at = span.value + static_cast<size_t>(from - span.x);
                blend_mixed(weighed_.data() + at, weights_.data() + at, d + (from - x), n);
                break;
            }
            }
        }
    }
}

} // namespace lk
