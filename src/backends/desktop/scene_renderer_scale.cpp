// Resampled copies of pictures: SDL's own stretch for whole pictures, and
// our sampling of only the part in view for pictures scaled far up.
#include "backends/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/desktop/blend.h"

namespace lk {

namespace {
constexpr size_t kScaledBudget = 48u << 20; // bytes of resampled pictures kept past their frame
}

namespace {

// Draws `src` of `tex` into `target` unmodulated and unblended, runs `after`
// while `target` is still drawn into, then puts the renderer and the texture
// back as they were.
bool render_into(SDL_Renderer* renderer, SDL_Texture* target, SDL_Texture* tex, const SDL_Rect* src,
                 const std::function<bool()>& after = {}) {
    SDL_Texture* was = SDL_GetRenderTarget(renderer);
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(renderer, &viewport);
    bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    bool ok = SDL_SetRenderTarget(renderer, target) == 0 && SDL_RenderCopy(renderer, tex, src, nullptr) == 0 &&
              (!after || after());
    SDL_SetRenderTarget(renderer, was);
    SDL_RenderSetViewport(renderer, &viewport);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_SetTextureAlphaMod(tex, a);
    SDL_SetTextureBlendMode(tex, mode);
    return ok;
}

// Where a stretch of `src` pixels to `dst` samples destination pixels `from`
// on: a source index and the weight (of 128) of the one after it. Up to what
// SDL's software stretch takes, this is its 16.16 fixed-point arithmetic, so a
// part resampled here is the very part of a whole copy SDL resampled.
struct Tap {
    int index = 0;
    int frac = 0;
};

std::vector<Tap> taps(int src, long long dst, long long from, int count, bool linear) {
    std::vector<Tap> out(static_cast<size_t>(count));
    if (dst <= 65535) {
        if (!linear) {
            std::uint64_t inc = (static_cast<std::uint64_t>(src) << 16) / static_cast<std::uint64_t>(dst);
            std::uint64_t pos = inc / 2 + static_cast<std::uint64_t>(from) * inc;
            for (Tap& t : out) {
                t.index = std::min(static_cast<int>(pos >> 16), src - 1);
                pos += inc;
            }
            return out;
        }
        // Pixel centres at (i + 0.5) * step - 0.5; the edges repeat the outer pixels.
        long long step = (static_cast<long long>(src) << 16) / dst;
        long long fp = ((step * 32768 + 32768) >> 16) - 32768 + from * step;
        for (Tap& t : out) {
            if (fp >= 0 && (fp >> 16) <= src - 2) {
                t = {static_cast<int>(fp >> 16), static_cast<int>((fp >> 9) & 127)};
            } else {
                t.index = fp < 0 ? 0 : src - 1;
            }
            fp += step;
        }
        return out;
    }
    // Larger than SDL stretches at all: the same sampling in floating point.
    double ratio = static_cast<double>(src) / static_cast<double>(dst);
    for (int i = 0; i < count; ++i) {
        double at = (static_cast<double>(from + i) + 0.5) * ratio;
        Tap& t = out[static_cast<size_t>(i)];
        if (!linear) {
            t.index = static_cast<int>(std::clamp(at, 0.0, src - 1.0));
        } else if (at -= 0.5; at > 0 && at < src - 1) {
            t.index = static_cast<int>(at);
            t.frac = std::min(127, static_cast<int>((at - t.index) * 128));
        } else {
            t.index = at > 0 ? src - 1 : 0;
        }
    }
    return out;
}

// One channel of four in each 32-bit pixel, as SDL's SIMD stretch weighs
// them: vertical sums kept whole, one rounding down at the end.
Uint32 blend(const Uint32* a, const Uint32* b, int x, int fw, int fh) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto at = [shift](const Uint32* row, int i) { return static_cast<int>((row[i] >> shift) & 0xff); };
        int left = (128 - fh) * at(a, x) + fh * at(b, x);
        int right = fw ? (128 - fh) * at(a, x + 1) + fh * at(b, x + 1) : 0;
        out |= static_cast<Uint32>(((128 - fw) * left + fw * right) >> 14) << shift;
    }
    return out;
}

} // namespace

// The software renderer's unblended scaled copy of a whole picture into a
// whole target is SDL's own stretch of one surface into another: done here
// straight into a streaming texture's pixels, with no target to read back.
SDL_Texture* SceneRenderer::stretched(SDL_Texture* tex, int w, int h) {
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(tex, &mode);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!copy) return nullptr;
    void *from = nullptr, *to = nullptr;
    int from_pitch = 0, to_pitch = 0;
    bool ok = false;
    if (SDL_LockTexture(tex, nullptr, &from, &from_pitch) == 0) {
        if (SDL_LockTexture(copy, nullptr, &to, &to_pitch) == 0) {
            SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(from, tw, th, 32, from_pitch, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(to, w, h, 32, to_pitch, SDL_PIXELFORMAT_ARGB8888);
            ok = a && b &&
                 (mode == SDL_ScaleModeNearest ? SDL_SoftStretch(a, nullptr, b, nullptr)
                                               : SDL_SoftStretchLinear(a, nullptr, b, nullptr)) == 0;
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            SDL_UnlockTexture(copy);
        }
        SDL_UnlockTexture(tex);
    }
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    plans_[copy] = Planned{};
    return copy;
}

// A software renderer clipping a scaled copy moves where it samples the
// picture, so a frame redrawn in parts would not match itself. Copies made
// at the drawn size and then drawn pixel for pixel look the same however
// they are clipped, and are faster to draw frame after frame. A copy much
// larger than the view (a picture zoomed far in) is made of its seen part only.
SDL_Texture* SceneRenderer::scaled(SDL_Texture* tex, std::uint64_t generation, long long w, long long h,
                                   const Part& part) {
    auto key = std::make_tuple(tex, generation, w, h, part.x, part.y, part.w, part.h);
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    SDL_Texture* copy = nullptr;
    if (part.x == 0 && part.y == 0 && part.w == w && part.h == h) {
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        int access = 0;
        SDL_QueryTexture(tex, &format, &access, nullptr, nullptr);
        if (own_blend_possible_ && format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING) {
            copy = stretched(tex, part.w, part.h);
        } else {
            copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, part.w, part.h);
            // Read back once, so our own loop blends the copy (SDL cannot lock a target).
            std::vector<Uint32> pixels;
            bool own = own_blend_possible_ && format == SDL_PIXELFORMAT_ARGB8888;
            if (own) pixels.resize(static_cast<size_t>(part.w) * static_cast<size_t>(part.h));
            if (copy && !render_into(renderer_, copy, tex, nullptr, [&] {
                    return !own || SDL_RenderReadPixels(renderer_, nullptr, format, pixels.data(), part.w * 4) == 0;
                })) {
                SDL_DestroyTexture(copy);
                copy = nullptr;
            }
            if (copy && own) {
                SDL_DestroyTexture(copy);
                copy = streaming_texture(pixels.data(), part.w * 4, part.w, part.h);
            }
        }
    } else {
        copy = resample_part(tex, w, h, part);
    }
    if (!copy) return nullptr;
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    ScaledEntry e{copy, frame_, static_cast<size_t>(part.w) * static_cast<size_t>(part.h) * 4};
    scaled_bytes_ += e.bytes;
    scaled_[key] = e;
    // Over budget (a picture zooming through many sizes), the longest unused go first.
    while (scaled_bytes_ > kScaledBudget) {
        auto oldest = scaled_.end();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (it->second.last_used < frame_ && (oldest == scaled_.end() || it->second.last_used < oldest->second.last_used))
                oldest = it;
        if (oldest == scaled_.end()) break;
        drop_scaled(oldest);
    }
    return copy;
}

// Reads back only the source pixels the part samples, then weighs them as
// SDL's stretch of the whole would.
SDL_Texture* SceneRenderer::resample_part(SDL_Texture* tex, long long w, long long h, const Part& part) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &format, nullptr, &tw, &th) != 0 || SDL_BYTESPERPIXEL(format) != 4 || tw < 1 || th < 1)
        return nullptr;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(tex, &mode);
    bool linear = mode != SDL_ScaleModeNearest;
    std::vector<Tap> cols = taps(tw, w, part.x, part.w, linear), rows = taps(th, h, part.y, part.h, linear);
    auto span = [](const std::vector<Tap>& ts) {
        int lo = ts.front().index, hi = ts.back().index + (ts.back().frac ? 1 : 0);
        for (const Tap& t : ts) lo = std::min(lo, t.index), hi = std::max(hi, t.index + (t.frac ? 1 : 0));
        return std::make_pair(lo, hi);
    };
    auto [c0, c1] = span(cols);
    auto [r0, r1] = span(rows);
    SDL_Rect src{c0, r0, c1 - c0 + 1, r1 - r0 + 1};
    std::vector<Uint32> in(static_cast<size_t>(src.w) * static_cast<size_t>(src.h));
    SDL_Texture* read = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, src.w, src.h);
    if (!read) return nullptr;
    bool ok = render_into(renderer_, read, tex, &src, [&] {
        return SDL_RenderReadPixels(renderer_, nullptr, format, in.data(), src.w * 4) == 0;
    });
    SDL_DestroyTexture(read);
    if (!ok) return nullptr;
    for (Tap& t : cols) t.index -= c0;
    std::vector<Uint32> out(static_cast<size_t>(part.w) * static_cast<size_t>(part.h));
    Uint32* o = out.data();
    for (const Tap& ty : rows) {
        const Uint32* a = in.data() + static_cast<size_t>(ty.index - r0) * static_cast<size_t>(src.w);
        const Uint32* b = ty.frac ? a + src.w : a;
        for (const Tap& tx : cols) *o++ = linear ? blend(a, b, tx.index, tx.frac, ty.frac) : a[tx.index];
    }
    if (own_blend_possible_ && format == SDL_PIXELFORMAT_ARGB8888) return streaming_texture(out.data(), part.w * 4, part.w, part.h);
    SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, part.w, part.h);
    if (copy && SDL_UpdateTexture(copy, nullptr, out.data(), part.w * 4) != 0) {
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    return copy;
}

} // namespace lk
