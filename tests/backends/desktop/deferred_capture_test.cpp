// Captures drawn only once something shows them must hold the very pixels
// of captures drawn at once: the demo's walkthrough (zoom views opened and
// closed, rooms changing while no capture shows) is played twice in step,
// each frame drawn as the window draws it, and every capture shown is read
// back from both and compared, byte for byte, as are the frames.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <unistd.h>

#include "assembly/game_registry.h"
#include "backends/desktop/desktop_app.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "platform/world.h"

namespace lk {
namespace {

namespace fs = std::filesystem;
// Runs the demo script in two complete copies of the game and holds their output against each
// other. Each Lane owns one stack: a software renderer on a surface, the capture kit, the headless
// game that takes captures through it, the scene renderer and the script player, tied together by
// callbacks. The test advances both lanes by the same frames, lets each draw, compares the
// surfaces, then pairs the two draw lists by index to compare the captures. Drawing must come
// before reading, since pending captures get their pixels inside draw().
constexpr int kW = 800, kH = 480;

// One run of the game with its window surface, renderer and captures.
struct Lane {
    // Order matters: the game is given a raw pointer to captures, and the renderer needs the
    // loaded game's folder. The lambdas keep this, so a Lane has to stay where it was built.
    explicit Lane(bool deferred, const fs::path& scene) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        captures = std::make_unique<DesktopScreenshot>(sdl, [] { return SDL_Rect{0, 0, kW, kH}; });
        captures->set_deferred(deferred);
        // The flag (1 or 0) and the process id keep the lanes, and test runs side by side, out of
        // each other's saves; a leftover folder is cleared first.
        save = fs::temp_directory_path() / ("latchkey-deferred-" + std::to_string(deferred) + "-" +
                                            std::to_string(::getpid()));
        fs::remove_all(save);
        HeadlessOptions options;
        options.save_dir = save.string();
        options.screenshot = captures.get();
        game = std::make_unique<HeadlessGame>(game_registry(), options);
        loaded = game->load(scene.string(), nullptr);
        renderer = std::make_unique<SceneRenderer>(sdl, default_font_path());
        renderer->set_software_target(surface);
        renderer->set_folder(game->world().game().folder);
        // A capture's pixels live in a render target of the kit, so the renderer has to ask the
        // kit for it.
        renderer->set_external([this](const Texture* t) { return captures->target_of(t); });
        // The first callback draws a capture's frame and tells whether anything in it changed; the
        // second tells whether a draw list really shows a given capture.
        captures->set_draw([this](const Texture* self, FrameMemo& memo, const DrawList& list, const Camera& camera,
                                  int w, int h) {
            return !renderer->draw_changes(memo, list, camera, SDL_Rect{0, 0, w, h}, self).empty();
        }, [this](const DrawList& list, const Camera& camera, const Texture* tex) {
            return renderer->shows(list, camera, SDL_Rect{0, 0, kW, kH}, tex);
        });
        play = std::make_unique<Autoplay>(*game, scene.string());
    }
    // Users go before what they use: the player refers to the game, the game to the captures, and
    // the captures' callbacks to the renderer. All of them go before the SDL renderer, whose
    // destruction frees its textures, and the surface it draws on goes after it.
    ~Lane() {
        play.reset();
        game.reset();
        captures.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        fs::remove_all(save);
    }
    // As the window draws a frame.
    void draw() {
        const DrawList& list = game->world().draw_list();
        // A capture can get new pixels while the list showing it stays the same, so the remembered
        // list is dropped to have the frame compared again.
        if (captures->draw_pending(list, game->world().camera())) shown.list = nullptr;
        renderer->draw_changes(shown, list, game->world().camera(), SDL_Rect{0, 0, kW, kH});
    }
    // Rows come out packed, four bytes a pixel. The former render target is put back, or the next
    // frame would be drawn into the capture.
    std::vector<Uint8> pixels(const Texture* capture) {
        std::vector<Uint8> out(static_cast<size_t>(capture->width) * static_cast<size_t>(capture->height) * 4);
        SDL_Texture* before = SDL_GetRenderTarget(sdl);
        SDL_SetRenderTarget(sdl, captures->target_of(capture));
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), capture->width * 4);
        SDL_SetRenderTarget(sdl, before);
        return out;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    MediaLibraries media;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    fs::path save;
    std::unique_ptr<DesktopScreenshot> captures;
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<Autoplay> play;
    FrameMemo shown;
    bool loaded = false;
};

// Goes row by row, 3200 bytes each, because a surface's pitch may be larger than its pixels.
bool same_frame(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < kH; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, kW * 4) != 0)
            return false;
    return true;
}

TEST(DeferredCaptures, TheWalkthroughsCapturesAreThoseDrawnAtOnce) {
    fs::path scene = fs::path(LK_SOURCE_DIR) / "scenes/demo";
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(load_script((scene / "walkthrough.txt").string(), lines, error)) << error;
    Lane deferred(true, scene), eager(false, scene);
    ASSERT_TRUE(deferred.loaded && eager.loaded);
    int compared = 0, frames = 0;
    // A capture shown for many frames is read back once. The generation is needed beside the
    // pointer because a reused target keeps its texture but gets new pixels.
    const Texture* last = nullptr; // the last capture compared, at its generation then
    std::uint64_t last_generation = 0;
    auto check = [&]() {
        ++frames;
        deferred.draw();
        eager.draw();
        ASSERT_TRUE(same_frame(deferred.surface, eager.surface)) << "frame " << frames;
        const auto& a = deferred.game->world().draw_list().items;
        const auto& b = eager.game->world().draw_list().items;
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const Texture* t = a[i].texture.get();
            // A capture that is listed but not visible may still be undrawn in the deferred lane,
            // so only those really shown are compared.
            if (!deferred.captures->target_of(t) || (t == last && t->generation == last_generation) ||
                !deferred.renderer->shows(deferred.game->world().draw_list(), deferred.game->world().camera(),
                                          SDL_Rect{0, 0, kW, kH}, t))
                continue;
            last = t;
            last_generation = t->generation;
            ASSERT_NE(eager.captures->target_of(b[i].texture.get()), nullptr);
            std::vector<Uint8> pa = deferred.pixels(a[i].texture.get()), pb = eager.pixels(b[i].texture.get());
            size_t at = 0;
            while (at < pa.size() && pa[at] == pb[at]) ++at;
            ASSERT_EQ(at, pa.size()) << "the capture shown at frame " << frames << ", pixel " << at / 4 << ": "
                                     << int(pa[at]) << " against " << int(pb[at]);
            ++compared;
        }
    };
    for (const ScriptLine& line : lines) {
        const std::string& cmd = line.words.empty() ? std::string() : line.words[0];
        if (cmd == "wait" || cmd == "frames") {
            // Seconds become frames at 60 a second, rounded: 0.51 gives 30.6, so 31. Stepping here
            // instead of in the player lets every frame of a wait be drawn and checked.
            int n = cmd == "wait" ? static_cast<int>(std::stod(line.words.at(1)) * 60.0 + 0.5)
                                  : std::stoi(line.words.at(1));
            for (int i = 0; i < n; ++i) {
                deferred.game->step(1);
                eager.game->step(1);
                check();
                // A failed ASSERT leaves only the check lambda, so the test has to stop itself.
                if (HasFatalFailure()) return;
            }
            continue;
        }
        std::uint64_t before = deferred.game->world().frame();
        deferred.play->run({line});
        eager.play->run({line});
        ASSERT_EQ(deferred.game->world().frame(), eager.game->world().frame());
        // A command that moved no frame leaves nothing new to draw; one that moved several is
        // checked at its last frame.
        if (deferred.game->world().frame() == before) continue;
        check();
        if (HasFatalFailure()) return;
    }
    // Guards against a run that passes because hardly any capture was compared.
    EXPECT_GT(compared, 10) << "captures were shown";
    std::fprintf(stderr, "captures taken %d, drawn %d at once, %d when shown; %d compared\n",
                 eager.captures->captures_taken(), eager.captures->captures_drawn(),
                 deferred.captures->captures_drawn(), compared);
    EXPECT_EQ(deferred.captures->captures_taken(), eager.captures->captures_taken());
    EXPECT_LE(deferred.captures->targets(), eager.captures->targets()) << "the frames kept hold no target";
    // Fewer than a quarter may be drawn: with 40 drawn at once, at most 9.
    EXPECT_LT(deferred.captures->captures_drawn() * 4, eager.captures->captures_drawn())
        << "most captures are never shown, so never drawn";
}

} // namespace
} // namespace lk
#endif
