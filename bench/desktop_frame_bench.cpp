// Frame CPU time of the desktop back end while the demo is played: the
// walkthrough script drives the game, and every frame is stepped and drawn
// by the window's drawing code into an 800 x 480 software surface (the
// renderer a machine without a GPU uses, in the X server's 24-bit format).
// As in the window, the room's screen captures are drawn off screen, and
// only the parts of a frame or capture that changed are drawn. Reports
// the mean, the median and the 99th percentile of one frame's step plus draw,
// and the median of the frames that redrew the whole window.
#ifdef LK_HAVE_DESKTOP
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "assembly/game_registry.h"
#include "backends/desktop/desktop_app.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "platform/world.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_DesktopFrame_Walkthrough(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path scene = fs::path(LK_SOURCE_DIR) / "scenes/demo";
    std::vector<lk::ScriptLine> lines;
    std::string error;
    if (!lk::load_script((scene / "walkthrough.txt").string(), lines, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    lk::MediaLibraries media;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::vector<double> frame_us, full_us;
    long long drawn = 0;
    for (auto _ : state) {
        frame_us.clear();
        full_us.clear();
        drawn = 0;
        fs::path save = fs::temp_directory_path() / "latchkey-frame-bench";
        fs::remove_all(save);
        // The room on screen asks for a capture every frame: drawn off screen as in the window.
        lk::DesktopScreenshot captures(r, [] { return SDL_Rect{0, 0, 800, 480}; });
        lk::HeadlessOptions options;
        options.save_dir = save.string();
        options.screenshot = &captures;
        lk::HeadlessGame game(lk::game_registry(), options);
        if (!game.load(scene.string(), nullptr)) {
            state.SkipWithError("the demo scene does not load");
            break;
        }
        lk::SceneRenderer renderer(r, lk::default_font_path());
        renderer.set_software_target(surface); // as a window's renderer finds its own
        renderer.set_folder(game.world().game().folder);
        renderer.set_external([&captures](const lk::Texture* t) { return captures.target_of(t); });
        captures.set_draw([&renderer](const lk::Texture* self, lk::FrameMemo& memo, const lk::DrawList& list,
                                      const lk::Camera& camera, int w, int h) {
            return !renderer.draw_changes(memo, list, camera, SDL_Rect{0, 0, w, h}, self).empty();
        }, [&renderer](const lk::DrawList& list, const lk::Camera& camera, const lk::Texture* tex) {
            return renderer.shows(list, camera, SDL_Rect{0, 0, 800, 480}, tex);
        });
        // As the window does: only what changed since the frame shown is drawn.
        lk::FrameMemo shown;
        bool whole = false; // the last frame drawn covered the window
        auto draw = [&] {
            const lk::DrawList& list = game.world().draw_list();
            const lk::Camera& camera = game.world().camera();
            if (captures.draw_pending(list, camera)) shown.list = nullptr;
            std::vector<SDL_Rect> regions = renderer.draw_changes(shown, list, camera, SDL_Rect{0, 0, 800, 480});
            whole = regions.size() == 1 && regions[0].w == 800 && regions[0].h == 480;
            if (!regions.empty()) ++drawn;
        };
        lk::Autoplay play(game, scene.string());
        for (const lk::ScriptLine& line : lines) {
            const std::string& cmd = line.words.empty() ? std::string() : line.words[0];
            if (cmd == "wait" || cmd == "frames") {
                int n = cmd == "wait" ? static_cast<int>(std::stod(line.words.at(1)) * 60.0 + 0.5) : std::stoi(line.words.at(1));
                for (int i = 0; i < n; ++i) {
                    auto t0 = Clock::now();
                    game.step(1);
                    draw();
                    frame_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                    if (whole) full_us.push_back(frame_us.back());
                }
                continue;
            }
            // Clicks and drags take a frame or a few: their time is spread over them.
            std::uint64_t before = game.world().frame();
            auto t0 = Clock::now();
            play.run({line});
            std::uint64_t n = game.world().frame() - before;
            if (n == 0) continue;
            draw();
            double each = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / static_cast<double>(n);
            frame_us.insert(frame_us.end(), n, each);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    if (frame_us.empty()) return;
    std::sort(frame_us.begin(), frame_us.end());
    state.counters["frames"] = static_cast<double>(frame_us.size());
    state.counters["drawn"] = static_cast<double>(drawn);
    double sum = 0;
    for (double us : frame_us) sum += us;
    state.counters["mean_us"] = sum / static_cast<double>(frame_us.size());
    auto slow = std::count_if(frame_us.begin(), frame_us.end(), [](double us) { return us > 2000; });
    state.counters["over_2ms_pct"] = 100.0 * static_cast<double>(slow) / static_cast<double>(frame_us.size());
    state.counters["median_us"] = frame_us[frame_us.size() / 2];
    state.counters["p99_us"] = frame_us[std::min(frame_us.size() - 1, frame_us.size() * 99 / 100)];
    if (!full_us.empty()) {
        std::sort(full_us.begin(), full_us.end());
        state.counters["full_redraw_median_us"] = full_us[full_us.size() / 2];
    }
}
BENCHMARK(BM_DesktopFrame_Walkthrough)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
#endif
