// A picture's blend plan must draw what the plain loop draws, byte for byte,
// whatever the picture's runs and widths and whichever part of it is drawn;
// an opaque copy must be SDL's unblended copy.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include "backends/desktop/blend.h"
#include "backends/desktop/same_random_pixels.h"
#include "backends/desktop/blend_plan.h"

namespace lk {
namespace {

enum class Kind { Noise, Runs, OneColour, Solid, Clear, Edges, RepeatedRows };

// Pixels of w x h of the kind; alphas 0, 255 and between in runs of random length.
std::vector<std::uint32_t> picture(Kind kind, int w, int h, std::mt19937& rng) {
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    const std::uint32_t colour = rng() & 0x00ffffffu;
    size_t i = 0;
    while (i < px.size()) {
        // A run of one alpha class; Runs mixes lengths about the plan's shortest copy.
        size_t n = kind == Kind::Runs ? 1 + rng() % 20 : px.size();
        int cls = static_cast<int>(rng() % 3); // clear, solid, between
        for (size_t end = std::min(px.size(), i + n); i < end; ++i) {
            std::uint32_t p = rng();
            switch (kind) {
            case Kind::Noise:
            case Kind::RepeatedRows: break;
            case Kind::Runs:
                p = cls == 0 ? p & 0x00ffffffu : cls == 1 ? p | 0xff000000u : p;
                break;
            case Kind::OneColour: p = colour | 0x99000000u; break;
            case Kind::Solid: p |= 0xff000000u; break;
            case Kind::Clear: p &= 0x00ffffffu; break;
            case Kind::Edges: {
                // Solid middles with a few blended pixels at each edge of a row, clear outside.
                int x = static_cast<int>(i % static_cast<size_t>(w));
                int in = std::min(x, w - 1 - x);
                p = in < 2 ? p & 0x00ffffffu : in < 5 ? (p & 0x7fffffffu) | 0x01000000u : colour | 0xff000000u;
                break;
            }
            }
            px[i] = p;
        }
    }
    // Runs of rows alike, as in backdrops and bars.
    if (kind == Kind::RepeatedRows)
        for (int y = 1; y < h; ++y)
            if (y % 4 != 0)
                std::copy_n(px.begin() + (y - 1) * w, w, px.begin() + y * w);
    return px;
}

TEST(BlendPlan, DrawsWhatThePlainLoopDrawsForEveryKindWidthAndPart) {
    std::mt19937 rng(5);
    const Kind kinds[] = {Kind::Noise, Kind::Runs,  Kind::OneColour,   Kind::Solid,
                          Kind::Clear, Kind::Edges, Kind::RepeatedRows};
    // About the loops' runs of 64 pixels and the shortest copied run of 8.
    const int widths[] = {1, 2, 7, 8, 9, 63, 64, 65, 130, 301};
    for (Kind kind : kinds) {
        for (int w : widths) {
            const int h = 9;
            std::vector<std::uint32_t> src = picture(kind, w, h, rng);
            const int pitch = w * 4;
            BlendPlan plan(src.data(), pitch, w, h);
            bool all_solid = true;
            for (std::uint32_t p : src) all_solid = all_solid && (p >> 24) == 255;
            EXPECT_EQ(plan.opaque(), all_solid) << "kind " << static_cast<int>(kind) << " width " << w;
            // The whole picture, and parts cut on every side as a clipped copy is.
            struct Part {
                int x, y, w, h;
            };
            const Part parts[] = {{0, 0, w, h}, {w / 3, 2, w - w / 3, h - 3}, {0, 1, (w + 1) / 2, 1},
                                  {w - 1, 0, 1, h}};
            for (const Part& part : parts) {
                if (part.w <= 0 || part.h <= 0) continue;
                std::vector<std::uint32_t> a(static_cast<size_t>(part.w) * static_cast<size_t>(part.h));
                for (std::uint32_t& p : a) p = rng();
                std::vector<std::uint32_t> b = a;
                const std::uint32_t* from = src.data() + static_cast<size_t>(part.y) * static_cast<size_t>(w) +
                                            static_cast<size_t>(part.x);
                blend_copy(from, pitch, a.data(), part.w * 4, part.w, part.h, 255, 255, 255, 255, false);
                plan.blend(src.data(), pitch, part.x, part.y, part.w, part.h, b.data(), part.w * 4);
                ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * 4), 0)
                    << "kind " << static_cast<int>(kind) << " width " << w << " part " << part.x << "," << part.y
                    << " " << part.w << "x" << part.h;
            }
        }
    }
}

TEST(OpaqueCopy, IsSdlsUnblendedCopyIntoBothFormats) {
    const int w = 70, h = 13, tw = 90, th = 20;
    const SDL_Rect at{-5, 4, w, h}; // partly off the target, as SDL clips it
    std::mt19937 rng(8);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, format);
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, format);
        ASSERT_TRUE(src && sdl && ours);
        auto* sp = static_cast<Uint32*>(src->pixels);
        for (int i = 0; i < w * h; ++i) sp[i] = rng() | 0xff000000u;
        test::same_random_pixels(sdl, ours, rng);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, t, nullptr, &at);
        SDL_RenderPresent(r);
        opaque_copy(sp - at.x, src->pitch,
                    reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(ours->pixels) + at.y * ours->pitch),
                    ours->pitch, w + at.x, h, format == SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < th; ++y)
            ASSERT_EQ(std::memcmp(static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch,
                                  static_cast<Uint8*>(ours->pixels) + y * ours->pitch, tw * 4),
                      0)
                << SDL_GetPixelFormatName(format) << " row " << y;
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(src);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(ours);
    }
}

} // namespace
} // namespace lk
#endif
