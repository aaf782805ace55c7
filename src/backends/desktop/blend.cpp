#include "backends/desktop/blend.h"

#include <cstring>

namespace lk {

namespace {

// Pixels are worked on a run at a time as bytes (blue, green, red, alpha in
// memory on a little-endian machine): each pixel's weight is first spread
// over its four bytes, then every byte is one 16-bit lane, which SSE2 and
// NEON multiply eight at a time. Selections are masks, not branches, so the
// compiler vectorises every loop.
constexpr int kRun = 64; // pixels per run, for the spread weights on the stack

// Where the loader can pick a function by processor (GCC on x86-64 Linux),
// the loops are also built for AVX2, twice as wide, and used where it runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__gnu_linux__)
#define LK_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LK_BLEND_CLONES
#endif

// x / 255 for 0 <= x <= 255 * 255, without a division.
inline std::uint16_t div255(std::uint16_t x) { return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8); }

// Without modulation SDL picks its pixel-alpha blitter, which on x86 weighs
// the source by a / 256 and the destination by (255 - a) / 256, each rounded
// down on its own, the alpha byte as a source of 255. Alpha 0 leaves the
// destination, alpha 255 copies the source pixel whole.
LK_BLEND_CLONES void blend_plain(const std::uint32_t* __restrict s, std::uint32_t* __restrict d, int n) {
    // Pictures are mostly clear or solid: a run that is all one or the other
    // leaves the destination or is copied.
    std::uint32_t any = 0, all = 0xff000000u;
    for (int x = 0; x < n; ++x) {
        any |= s[x];
        all &= s[x];
    }
    if ((any >> 24) == 0) return;
    if ((all >> 24) == 255) {
        std::memcpy(d, s, static_cast<size_t>(n) * 4);
        return;
    }
    std::uint32_t alpha[kRun], weighed[kRun];
    for (int x = 0; x < n; ++x) {
        std::uint32_t a = s[x] >> 24;
        a |= a << 8; // spread by shifts: SSE2 has no 32-bit multiply
        alpha[x] = a | (a << 16);
        weighed[x] = s[x] | 0xff000000u;
    }
    const auto* sb = reinterpret_cast<const std::uint8_t*>(s);
    const auto* wb = reinterpret_cast<const std::uint8_t*>(weighed);
    const auto* ab = reinterpret_cast<const std::uint8_t*>(alpha);
    auto* db = reinterpret_cast<std::uint8_t*>(d);
    for (int i = 0; i < 4 * n; ++i) {
        std::uint16_t a = ab[i], dv = db[i], sv = sb[i];
        auto mixed = static_cast<std::uint16_t>((static_cast<std::uint16_t>(wb[i] * a) >> 8) +
                                                (static_cast<std::uint16_t>(dv * (255 - a)) >> 8));
        auto take_s = static_cast<std::uint16_t>(-static_cast<int>(a == 255));
        auto take_d = static_cast<std::uint16_t>(-static_cast<int>(a == 0));
        db[i] = static_cast<std::uint8_t>((sv & take_s) | (dv & take_d) |
                                          (mixed & static_cast<std::uint16_t>(~(take_s | take_d))));
    }
}

// With modulation SDL's generic blitter: colour and alpha scaled by the
// modulation, the colour premultiplied by the alpha, then
// dst = src + (255 - alpha) * dst / 255, in exact divisions by 255; the
// alpha byte the same with a source of 255 (zero for RGB888).
// `mods` and `keep` hold a run of pixels' modulation and kept bytes.
LK_BLEND_CLONES void blend_modulated(const std::uint32_t* __restrict s, std::uint32_t* __restrict d, int n,
                     const std::uint32_t* __restrict mods, const std::uint32_t* __restrict keep, std::uint8_t mod_a) {
    std::uint32_t alpha[kRun], colour[kRun];
    for (int x = 0; x < n; ++x) {
        std::uint32_t a = div255(static_cast<std::uint16_t>((s[x] >> 24) * mod_a));
        a |= a << 8;
        alpha[x] = a | (a << 16);
        colour[x] = s[x] | 0xff000000u;
    }
    const auto* cb = reinterpret_cast<const std::uint8_t*>(colour);
    const auto* ab = reinterpret_cast<const std::uint8_t*>(alpha);
    const auto* kb = reinterpret_cast<const std::uint8_t*>(keep);
    const auto* mb = reinterpret_cast<const std::uint8_t*>(mods);
    auto* db = reinterpret_cast<std::uint8_t*>(d);
    for (int i = 0; i < 4 * n; ++i) {
        std::uint16_t a = ab[i], m = mb[i];
        auto c = div255(static_cast<std::uint16_t>(div255(static_cast<std::uint16_t>(cb[i] * m)) * a));
        auto out = static_cast<std::uint16_t>(c + div255(static_cast<std::uint16_t>(db[i] * (255 - a))));
        db[i] = static_cast<std::uint8_t>(out & kb[i]);
    }
}

LK_BLEND_CLONES void colour_only(const std::uint32_t* __restrict s, std::uint32_t* __restrict d, int n) {
    for (int x = 0; x < n; ++x) d[x] = s[x] & 0x00ffffffu;
}

// Two bytes of a pixel in each half of a 32-bit lane, each times inva / 255
// exactly: the products stay below 65536, so the halves never carry.
inline std::uint32_t kept_by_255(std::uint32_t pair, std::uint32_t inva) {
    std::uint32_t p = pair * inva;
    return ((p + 0x00010001u + ((p >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

LK_BLEND_CLONES void fill_run(std::uint32_t* __restrict d, int n, std::uint32_t add, std::uint32_t inva,
                              std::uint32_t keep) {
    for (int x = 0; x < n; ++x) {
        std::uint32_t v = d[x];
        d[x] = ((kept_by_255(v & 0x00ff00ffu, inva) | (kept_by_255((v >> 8) & 0x00ff00ffu, inva) << 8)) + add) & keep;
    }
}

} // namespace

bool own_blend_matches_sdl() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    return true;
#else
    return false; // SDL's portable blitter rounds the plain blend another way
#endif
}

void blend_copy(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int w, int h,
                std::uint8_t mod_r, std::uint8_t mod_g, std::uint8_t mod_b, std::uint8_t mod_a, bool dst_alpha) {
    const bool plain = (mod_r & mod_g & mod_b & mod_a) == 255;
    // The modulation of each byte of a pixel (the alpha byte's 255) and the
    // bytes kept, spread over a run.
    std::uint32_t mods[kRun], keep[kRun];
    if (!plain) {
        const std::uint32_t m = 0xff000000u | (static_cast<std::uint32_t>(mod_r) << 16) |
                                (static_cast<std::uint32_t>(mod_g) << 8) | mod_b;
        const std::uint32_t k = dst_alpha ? 0xffffffffu : 0x00ffffffu;
        for (int x = 0; x < kRun; ++x) mods[x] = m, keep[x] = k;
    }
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(src) + static_cast<long>(y) * src_pitch);
        auto* d = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(dst) + static_cast<long>(y) * dst_pitch);
        for (int x = 0; x < w; x += kRun) {
            int n = w - x < kRun ? w - x : kRun;
            if (plain) blend_plain(s + x, d + x, n);
            else blend_modulated(s + x, d + x, n, mods, keep, mod_a);
        }
    }
}

void opaque_copy(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int w, int h,
                 bool dst_alpha) {
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(src) + static_cast<long>(y) * src_pitch);
        auto* d = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(dst) + static_cast<long>(y) * dst_pitch);
        if (dst_alpha) std::memcpy(d, s, static_cast<size_t>(w) * 4);
        else colour_only(s, d, w);
    }
}

void blend_fill(std::uint32_t* dst, int dst_pitch, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a, bool dst_alpha) {
    auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
    const std::uint32_t add = (static_cast<std::uint32_t>(a) << 24) | (mul(r, a) << 16) | (mul(g, a) << 8) | mul(b, a);
    // RGB888's pixels are read as colour alone and written without the top byte.
    const std::uint32_t keep = dst_alpha ? 0xffffffffu : 0x00ffffffu;
    for (int y = 0; y < h; ++y)
        fill_run(reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(dst) + static_cast<long>(y) * dst_pitch), w, add,
                 255u - a, keep);
}

} // namespace lk
