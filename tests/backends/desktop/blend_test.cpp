// Our blend of upright copies must give SDL's blended copy byte for byte:
// random pixels and alphas under each kind of modulation into both target
// formats, and whole frames of sprites and texts drawn both ways.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "backends/desktop/blend.h"
#include "backends/desktop/same_random_pixels.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"

namespace lk {
namespace {

// The first differing byte of two surfaces of one size, or -1.
long first_difference(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x)
            if (ra[x] != rb[x]) return static_cast<long>(y) * a->w * 4 + x;
    }
    return -1;
}

TEST(OwnBlend, GivesSdlsBlendedCopyForRandomPixelsUnderEveryModulation) {
    if (!own_blend_matches_sdl()) GTEST_SKIP() << "SDL blends on this processor";
    MediaLibraries media;
    struct Mod {
        Uint8 r, g, b, a;
    };
    // None (SDL's pixel-alpha blitter), alpha only, colour only, both.
    const Mod mods[] = {{255, 255, 255, 255}, {255, 255, 255, 77}, {200, 13, 255, 255}, {10, 250, 128, 3}};
    // Wider than a run of the loop, an odd width, drawn partly off the target.
    const int w = 300, h = 41, tw = 333, th = 50;
    const SDL_Rect at{-7, 5, w, h};
    std::mt19937 rng(3);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Mod& m : mods) {
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, format);
            SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, format);
            auto* sp = static_cast<Uint32*>(src->pixels);
            for (int i = 0; i < w * h; ++i) {
                Uint32 px = rng();
                if (i % 5 == 0) px |= 0xff000000u;  // opaque
                if (i % 7 == 0) px &= 0x00ffffffu;  // transparent
                // Whole rows clear, then whole rows solid, as most of a sprite is.
                if (i / w < 8) px &= 0x00ffffffu;
                else if (i / w < 16) px |= 0xff000000u;
                sp[i] = px;
            }
            test::same_random_pixels(sdl, ours, rng);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, m.r, m.g, m.b);
            SDL_SetTextureAlphaMod(t, m.a);
            SDL_RenderCopy(r, t, nullptr, &at);
            SDL_RenderPresent(r);
            // The part on the target, as SDL clips it.
            const int cut = -at.x;
            blend_copy(sp + cut, src->pitch, reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(ours->pixels) + at.y * ours->pitch),
                       ours->pitch, w - cut, h, m.r, m.g, m.b, m.a, format == SDL_PIXELFORMAT_ARGB8888);
            EXPECT_EQ(first_difference(sdl, ours), -1)
                << SDL_GetPixelFormatName(format) << " mod " << int(m.r) << "," << int(m.g) << "," << int(m.b) << ","
                << int(m.a);
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(src);
            SDL_FreeSurface(sdl);
            SDL_FreeSurface(ours);
        }
    }
}

// A target drawn by the scene renderer, with our blend or with SDL's.
struct Target {
    static constexpr int kW = 400, kH = 240;
    explicit Target(bool own) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        scene = std::make_unique<SceneRenderer>(renderer, default_font_path());
        scene->set_software_target(surface);
        scene->set_own_blend(own);
    }
    ~Target() {
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
};

// Into the target's surface, or into a texture target as screen captures are.
class OwnBlendFrames : public ::testing::TestWithParam<bool> {};

TEST_P(OwnBlendFrames, SpriteFramesAreSdlsByteForByte) {
    const bool into_texture = GetParam();
    MediaLibraries media;
    Camera camera;
    camera.screen_w = Target::kW;
    camera.screen_h = Target::kH;
    const float px = 4.8f / Target::kH; // world units per pixel
    std::mt19937 rng(11);
    auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto picture = [&](int w, int h) {
        auto tex = std::make_shared<Texture>();
        tex->width = w;
        tex->height = h;
        tex->rgba.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < tex->rgba.size(); ++i) tex->rgba[i] = static_cast<std::uint8_t>(rng());
        for (size_t i = 3; i < tex->rgba.size(); i += 16) tex->rgba[i] = 255;
        for (size_t i = 7; i < tex->rgba.size(); i += 24) tex->rgba[i] = 0;
        return tex;
    };
    // Solid all over (copied, not blended), and one colour at one alpha (an overlay).
    auto solid = [&](int w, int h) {
        TextureRef tex = picture(w, h);
        for (size_t i = 3; i < tex->rgba.size(); i += 4) tex->rgba[i] = 255;
        return tex;
    };
    auto overlay = [&](int w, int h) {
        TextureRef tex = picture(w, h);
        for (size_t i = 0; i < tex->rgba.size(); i += 4) std::memcpy(&tex->rgba[i], "\x20\x40\x60\x99", 4);
        return tex;
    };
    std::vector<TextureRef> pictures{picture(24, 18), picture(64, 40), picture(9, 31), solid(50, 30), overlay(130, 70)};
    Target own(true), sdl(false);
    SDL_Texture* own_into = nullptr;
    SDL_Texture* sdl_into = nullptr;
    if (into_texture) {
        own_into = SDL_CreateTexture(own.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Target::kW, Target::kH);
        sdl_into = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Target::kW, Target::kH);
        ASSERT_TRUE(own_into && sdl_into);
        SDL_SetRenderTarget(own.renderer, own_into);
        SDL_SetRenderTarget(sdl.renderer, sdl_into);
    }
    // What the target holds, every byte of it.
    auto pixels = [&](Target& t) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, Target::kW, Target::kH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (into_texture) SDL_RenderReadPixels(t.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch);
        else
            for (int y = 0; y < Target::kH; ++y)
                std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                            static_cast<const Uint8*>(t.surface->pixels) + y * t.surface->pitch, Target::kW * 4);
        return out;
    };
    FrameMemo own_shown, sdl_shown;
    DrawList list;
    for (int frame = 0; frame < 12; ++frame) {
        list.items.clear();
        for (int i = 0; i < 30; ++i) {
            DrawItem item;
            const TextureRef& tex = pictures[static_cast<size_t>(i) % pictures.size()];
            item.kind = DrawItem::Sprite;
            item.texture = tex;
            // At the picture's own size (copied), or scaled (resampled, then copied).
            float scale = i % 3 == 0 ? coord(0.5f, 3.0f) : 1.0f;
            item.size = {static_cast<float>(tex->width) * px, static_cast<float>(tex->height) * px};
            // Some turned or mirrored: SDL draws those, between copies of our own.
            float turn = i % 11 == 5 ? 12.0f : 0.0f, mirror = i % 13 == 6 ? -1.0f : 1.0f;
            item.transform = Affine::trs({coord(-4.5f, 4.5f), coord(-2.6f, 2.6f)}, turn, {scale * mirror, scale});
            item.color = {i % 4 == 0 ? coord(0, 1) : 1.0f, 1, i % 5 == 0 ? coord(0, 1) : 1.0f,
                          i % 2 == 0 ? coord(0.1f, 1) : 1.0f};
            if (i % 7 == 3) {
                // A flat-colour rectangle at fractional places, partly off the target.
                item.kind = DrawItem::Rect;
                item.texture.reset();
                item.size = {coord(0.01f, 3), coord(0.01f, 2)};
                item.color = {coord(0, 1), coord(0, 1), coord(0, 1), i % 2 == 0 ? 1.0f : coord(0.05f, 1)};
            }
            if (i % 10 == 9) {
                item.kind = DrawItem::Text;
                item.texture.reset();
                item.text = i % 20 == 9 ? "Open the door" : "Hint";
                item.font_size = 0.4f;
                item.align = "left";
            }
            list.items.push_back(item);
        }
        // Whole frames, then frames drawn over the last one where they changed.
        if (frame % 4 == 0) own_shown.valid = sdl_shown.valid = false;
        own.scene->draw_changes(own_shown, list, camera, SDL_Rect{0, 0, Target::kW, Target::kH});
        sdl.scene->draw_changes(sdl_shown, list, camera, SDL_Rect{0, 0, Target::kW, Target::kH});
        SDL_Surface* a = pixels(own);
        SDL_Surface* b = pixels(sdl);
        long at = first_difference(a, b);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        ASSERT_EQ(at, -1) << "frame " << frame;
    }
    if (own_blend_matches_sdl()) {
        EXPECT_GT(own.scene->own_copies(), 100u);
    }
    EXPECT_EQ(sdl.scene->own_copies(), 0u);
    if (into_texture) {
        SDL_SetRenderTarget(own.renderer, nullptr);
        SDL_SetRenderTarget(sdl.renderer, nullptr);
        SDL_DestroyTexture(own_into);
        SDL_DestroyTexture(sdl_into);
    }
}
INSTANTIATE_TEST_SUITE_P(Targets, OwnBlendFrames, ::testing::Values(false, true));

} // namespace
} // namespace lk
#endif
