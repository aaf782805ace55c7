#pragma once
// A picture's rows cut once, when it is made, into runs by what an
// unmodulated blended copy of them takes: clear runs are left out, solid
// runs copied, and the rest blended from colours already weighed by their
// alpha (one value for a run of one colour, as overlays and backdrops are).
// The result is byte for byte blend_copy's (backends/desktop/blend.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk {

class BlendPlan {
public:
    BlendPlan() = default;
    // Of `pixels` (w x h, ARGB8888, pitch in bytes).
    BlendPlan(const std::uint32_t* pixels, int pitch, int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    // No pixel lets the background through.
    bool opaque() const { return opaque_; }
    // Bytes held beside the picture.
    size_t bytes() const;

    // The part (x, y, w, h) of the picture, whose pixels `src` are (the
    // picture's first pixel, pitch in bytes), over `dst` (the part's first
    // pixel) as blend_copy without modulation draws it.
    void blend(const std::uint32_t* src, int src_pitch, int x, int y, int w, int h, std::uint32_t* dst,
               int dst_pitch) const;

private:
    enum Kind : std::uint8_t { kSolid, kEven, kMixed };
    struct Span {
        std::int32_t x = 0, n = 0;
        Kind kind = kSolid;
        std::uint8_t weight = 0; // kEven: what the destination keeps, of 256
        std::uint32_t value = 0; // kEven: the weighed colour; kMixed: its first pixel in weighed_ and weights_
    };
    int w_ = 0, h_ = 0;
    bool opaque_ = true;
    std::vector<Span> spans_;          // the runs that are not clear, row by row, left to right
    std::vector<std::uint32_t> rows_;  // the first span of each row, and the end
    std::vector<std::uint32_t> weighed_;
    std::vector<std::uint8_t> weights_;
};

} // namespace lk
