// A background zoomed in from its own size to 8 times it over 120 frames,
// drawn by the window's drawing code into an 800 x 480 software surface:
// each frame needs a new resampled copy. Reports the median frame and the
// most bytes of resampled copies held at once.
#ifdef LK_HAVE_DESKTOP
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <SDL.h>

#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times draw_changes on a single picture whose size changes every frame, and tracks the peak of
// resampled_bytes() after each draw. Each iteration starts with a new SceneRenderer and FrameMemo,
// so nothing they hold carries over from the previous zoom. The timings are cleared per iteration
// and so describe the last one, while the peak covers them all.
void BM_ScaledPicture_ZoomIn(benchmark::State& state) {
    lk::MediaLibraries media;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        state.SkipWithError("no software renderer");
        return;
    }
    auto picture = std::make_shared<lk::Texture>();
    picture->width = 800;
    picture->height = 480;
    picture->rgba.resize(800 * 480 * 4);
    std::mt19937 rng(1);
    // Setting the top bit keeps each byte in 128 to 255 (0x13 becomes 0x93), so no pixel is fully
    // transparent. The fixed seed gives the same picture on every run.
    for (auto& byte : picture->rgba) byte = static_cast<std::uint8_t>(rng() | 0x80);
    lk::Camera camera;
    camera.height = 480;
    std::vector<double> frame_us;
    size_t most_bytes = 0;
    for (auto _ : state) {
        frame_us.clear();
        lk::SceneRenderer renderer(r, lk::default_font_path());
        lk::FrameMemo shown;
        for (int i = 0; i < 120; ++i) {
            // Grows by a constant factor of about 1.018 per frame: 1 at frame 0, 8 at frame 119.
            float zoom = std::pow(8.0f, static_cast<float>(i) / 119.0f);
            lk::DrawList list;
            lk::DrawItem item;
            item.texture = picture;
            item.size = {1, 1};
            item.color = {1, 1, 1, 1};
            // The offset scales with the size, so the zoom is centred on the world origin: at zoom
            // 8 the picture is 6400 x 3840, at (296, -168).
            item.transform = lk::Affine::trs({37 * zoom, -21 * zoom}, 0, {800 * zoom, 480 * zoom});
            list.items.push_back(item);
            auto t0 = Clock::now();
            renderer.draw_changes(shown, std::move(list), camera, SDL_Rect{0, 0, 800, 480});
            frame_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            most_bytes = std::max(most_bytes, renderer.resampled_bytes());
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    std::sort(frame_us.begin(), frame_us.end());
    state.counters["median_us"] = frame_us[frame_us.size() / 2];
    // With 120 frames the index is 118, the second slowest; the min keeps it within the vector.
    state.counters["p99_us"] = frame_us[std::min(frame_us.size() - 1, frame_us.size() * 99 / 100)];
    state.counters["most_resampled_MB"] = static_cast<double>(most_bytes) / (1 << 20);
}
BENCHMARK(BM_ScaledPicture_ZoomIn)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
#endif
