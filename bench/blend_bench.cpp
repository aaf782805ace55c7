// A blended copy of an 800 x 480 picture of random pixels and alphas into
// an 800 x 480 software target, by SDL's blitter and by our own loop, with
// no modulation and with alpha modulation: nanoseconds per pixel of each,
// medians of many copies in one run, and SDL's over ours.
#ifdef LK_HAVE_DESKTOP
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include <SDL.h>

#include "backends/desktop/blend.h"
#include "backends/desktop/shot.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_BlendedCopy(benchmark::State& state) {
    const Uint8 alpha_mod = static_cast<Uint8>(state.range(0));
    const int w = 800, h = 480;
    lk::MediaLibraries media;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target && picture ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!r) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::mt19937 rng(1);
    auto* px = static_cast<Uint32*>(picture->pixels);
    for (int i = 0; i < w * h; ++i) px[i] = rng();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, picture);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tex, alpha_mod);
    std::vector<double> sdl_ns, own_ns;
    const double pixels = static_cast<double>(w) * h;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            auto t0 = Clock::now();
            SDL_RenderCopy(r, tex, nullptr, nullptr);
            SDL_RenderFlush(r);
            auto t1 = Clock::now();
            lk::blend_copy(px, picture->pitch, static_cast<std::uint32_t*>(target->pixels), target->pitch, w, h, 255, 255,
                           255, alpha_mod, false);
            auto t2 = Clock::now();
            sdl_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / pixels);
            own_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / pixels);
        }
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(target);
    state.counters["sdl_ns_per_px"] = median(sdl_ns);
    state.counters["own_ns_per_px"] = median(own_ns);
    state.counters["ratio"] = median(sdl_ns) / median(own_ns);
}
BENCHMARK(BM_BlendedCopy)->Arg(255)->Arg(160)->ArgName("alpha_mod")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
#endif
