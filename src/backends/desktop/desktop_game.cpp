#include "backends/desktop/desktop_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "backends/desktop/android_overlay.h"
#include "backends/desktop/design_view.h"
#include "backends/desktop/desktop_app.h"
#include "backends/desktop/desktop_audio.h"
#include "backends/desktop/desktop_host_page.h"
#include "backends/desktop/desktop_http.h"
#include "backends/desktop/desktop_url_opener.h"
#include "backends/desktop/fullscreen_key.h"
#include "backends/desktop/progress_bar.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"
#include "core/saves.h"
#include "engine/scene_loader.h"
#include "platform/draw_list.h"
#include "platform/platform.h"
#include "platform/services/file_storage.h"
#include "platform/world.h"

namespace fs = std::filesystem;

namespace lk {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxStepsPerFrame = 5;   // after a stall, catch up this far and drop the rest
constexpr double kReloadPoll = 0.5;    // seconds between checks of scene.json
constexpr size_t kLoadBatch = 8;       // textures uploaded between two draws of the progress bar

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The largest rectangle of the design aspect centred in the output.
SDL_Rect letterbox(int out_w, int out_h, float design_w, float design_h) {
    float aspect = design_w > 0 && design_h > 0 ? design_w / design_h : 800.0f / 480.0f;
    int w = out_w, h = static_cast<int>(static_cast<float>(out_w) / aspect + 0.5f);
    if (h > out_h) {
        h = out_h;
        w = static_cast<int>(static_cast<float>(out_h) * aspect + 0.5f);
    }
    w = std::max(1, w);
    h = std::max(1, h);
    return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

std::string scene_file_of(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) p /= "scene.json";
    return p.string();
}

fs::file_time_type mtime_of(const std::string& file) {
    std::error_code ec;
    auto t = fs::last_write_time(file, ec);
    return ec ? fs::file_time_type{} : t;
}

// Every service of one run of the scene. A reload builds a new one, so no
// callback of the old scene can reach the new world.
struct Session {
    Session(const GameSettings& game, const std::string& save_dir, SDL_Renderer* renderer)
        : storage(save_dir.empty() ? default_data_folder(game.app_id) : save_dir),
          app(game.app_id, game.folder),
          http(completions),
          host_page(url_opener),
          kit(completions),
          web_view(completions),
          screenshot(renderer, [this] { return app.area(); }) {
        storage.start_writer();
    }

    Platform platform(PlatformKind kind) {
        Platform p;
        p.kind = kind;
        p.storage = &storage;
        p.url_opener = &url_opener;
        p.app = &app;
        p.http = &http;
        p.host_page = &host_page;
        p.kit = &kit;
        p.web_view = &web_view;
        p.screenshot = &screenshot;
        p.audio = &audio;
        p.completions = &completions;
        return p;
    }

    CompletionQueue completions;
    FileStorage storage;
    DesktopUrlOpener url_opener;
    DesktopApp app;
    DesktopHttp http;
    // The Android kit and the web page are simulated as on the headless back
    // end; the overlay (Android) and stderr (web) show them.
    DesktopHostPage host_page;
    HeadlessKit kit;
    HeadlessWebView web_view;
    DesktopScreenshot screenshot;
    DesktopAudio audio;
    std::unique_ptr<World> world; // last, so it goes first
};

// A GPU render node the GL driver could use; none under a virtual X server.
bool gpu_present() {
    if (const char* v = std::getenv("LATCHKEY_RENDERER"); v && *v) return std::string(v) != "software";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// Milliseconds since `t0`, for the start-up report.
double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The first load: the scene and whether its faults refuse it.
struct FirstLoad {
    SceneLoadResult result;
    bool refused = false;
};

FirstLoad load_first(const std::string& scene_path, const BehaviourRegistry& registry, const DesktopOptions& options) {
    FirstLoad first;
    first.result = load_scene(scene_path, registry, {}, options.refuse ? NodeLocations::keep : NodeLocations::skip);
    // A scene that does not load is reported by the window's start.
    if (first.result.ok() && options.refuse) {
        first.refused = options.refuse(*first.result.scene);
        first.result.scene->locations.clear();
    }
    return first;
}

class Player {
public:
    // `first_load` is the scene already being read (on a thread, while SDL starts).
    Player(const BehaviourRegistry& registry, std::string scene_path, DesktopOptions options,
           std::chrono::steady_clock::time_point t0, std::future<FirstLoad> first_load)
        : registry_(registry), scene_path_(std::move(scene_path)), scene_file_(scene_file_of(scene_path_)),
          options_(std::move(options)), t0_(t0), report_(env_set("LATCHKEY_REPORT_STARTUP")),
          first_load_(std::move(first_load)) {}

    ~Player() {
        overlay_.reset();
        // The game is over: the sound is not waited for (the saves are).
        if (session_) session_->audio.leave_at_exit();
        end_session();
        renderer_.reset();
        if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    int run();

private:
    bool open_window(const std::string& title);
    bool start(bool first);
    void handle(const SDL_Event& e, bool& running);
    Vec2 to_game(int x, int y) const;
    void update_area();
    void draw();
    void flush_saves();
    void end_session();
    bool load_with_progress(const DrawList& list);
    bool designing() const { return design_ && design_->on(); }
    void mark(const char* phase) {
        if (report_) std::fprintf(stderr, "latchkey: %-22s %7.1f ms\n", phase, ms_since(t0_));
    }

    const BehaviourRegistry& registry_;
    std::string scene_path_, scene_file_;
    DesktopOptions options_;
    std::chrono::steady_clock::time_point t0_;
    bool report_;
    std::future<FirstLoad> first_load_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<AndroidOverlay> overlay_; // --as android only
    FrameMemo shown_;                         // what the window shows now
    bool redraw_ = true;                      // the window lost what it showed (start, resize, expose)
    bool overlay_drawn_ = false;              // the frame shown has the overlay on it
    bool overlay_pointer_ = false;            // the overlay took the press now held
    GameSettings game_;
    fs::file_time_type scene_mtime_{};
    std::unique_ptr<DesignView> design_; // designer mode, made when first switched on
};

bool Player::open_window(const std::string& title) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 480,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "latchkey: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 200, 120);
    mark("window");
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                        SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_renderer_) {
        std::fprintf(stderr, "latchkey: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SceneRenderer>(sdl_renderer_, default_font_path());
    shown_.keeps_pixels = renderer_->software(); // a GPU's back buffer is lost once presented
    mark("renderer");
    return true;
}

// Loads the scene file and starts it in a fresh session; on a reload with
// faults the running scene stays.
bool Player::start(bool first) {
    scene_mtime_ = mtime_of(scene_file_);
    if (first && options_.design)
        design_ = std::make_unique<DesignView>(nullptr, nullptr, registry_, scene_file_); // the window comes later
    // The designer reads the file itself, to keep the text it writes moves back into.
    SceneLoadResult result;
    if (first && first_load_.valid()) {
        FirstLoad loaded = first_load_.get();
        if (loaded.refused) return false;
        result = std::move(loaded.result);
    }
    if (designing() || (first && design_)) result = design_->load();
    else if (!first) result = load_scene(scene_path_, registry_);
    if (!result.ok()) {
        for (auto& e : result.errors) std::fprintf(stderr, "%s\n", e.format().c_str());
        if (!first) std::fprintf(stderr, "latchkey: the scene has faults; still showing the previous version\n");
        if (!first && designing()) design_->faults(result.errors);
        return false;
    }
    if (first) mark("scene loaded");
    game_ = result.scene->game;
    // The game's own name when the scene gives one.
    if (first && !open_window(game_.title.empty() ? "latchkey - " + game_.app_id : game_.title)) return false;
    if (designing() && session_) design_->leaving(*session_->world); // a reload comes back to this place
    overlay_.reset();
    overlay_pointer_ = false;
    end_session();
    renderer_->clear_cache();
    renderer_->set_folder(game_.folder);
    session_ = std::make_unique<Session>(game_, options_.save_dir, sdl_renderer_);
    // A first run's fresh save waits until the first frame is shown.
    if (first) session_->storage.hold_writes(true);
    renderer_->set_external([s = session_.get()](const Texture* t) { return s->screenshot.target_of(t); });
    session_->screenshot.set_draw([r = renderer_.get()](const Texture* self, FrameMemo& shown, const DrawList& list,
                                                        const Camera& camera, int w, int h) {
        return !r->draw_changes(shown, list, camera, SDL_Rect{0, 0, w, h}, self).empty();
    }, [this](const DrawList& list, const Camera& camera, const Texture* tex) {
        // The designer draws the game its own way: there any capture may show.
        return designing() || renderer_->shows(list, camera, session_->app.area(), tex);
    });
    update_area();
    session_->world = std::make_unique<World>(session_->platform(options_.kind));
    if (options_.log) session_->world->log().set_sink(options_.log);
    session_->world->random().set_seed(options_.seed);
    if (designing() || (first && design_)) design_->loading(*result.scene->root);
    start_scene(*session_->world, std::move(*result.scene), registry_);
    if (first && design_) {
        design_->attach_window(sdl_renderer_, *renderer_);
        design_->set_on(true, window_, *session_->world);
        update_area();
    }
    if (designing()) design_->started(*session_->world, first);
    if (options_.kind == PlatformKind::Android)
        overlay_ = std::make_unique<AndroidOverlay>(sdl_renderer_, default_font_path(), session_->kit,
                                                    session_->web_view);
    redraw_ = true;
    if (first) mark("scene started");
    else std::fprintf(stderr, "latchkey: reloaded %s\n", scene_file_.c_str());
    return true;
}

// Every save on disk and its failures logged: the window hidden, the end.
void Player::flush_saves() {
    if (session_ && session_->world) saves::flush(session_->world->platform(), session_->world->log());
}

void Player::end_session() {
    flush_saves();
    session_.reset();
}

void Player::update_area() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
    if (designing()) w = std::max(1, w - design_->panel_rect(window_).w);
    session_->app.set_area(letterbox(w, h, game_.design_size.x, game_.design_size.y));
}

// Window coordinates to renderer pixels.
static SDL_Point to_renderer(SDL_Window* window, SDL_Renderer* renderer, int x, int y) {
    int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    return {x * out_w / std::max(1, win_w), y * out_h / std::max(1, win_h)};
}

// Window coordinates to the game area's pixels (the camera's screen).
Vec2 Player::to_game(int x, int y) const {
    int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    SDL_GetRendererOutputSize(sdl_renderer_, &out_w, &out_h);
    float sx = static_cast<float>(out_w) / static_cast<float>(std::max(1, win_w));
    float sy = static_cast<float>(out_h) / static_cast<float>(std::max(1, win_h));
    SDL_Rect a = session_->app.area();
    return {static_cast<float>(x) * sx - static_cast<float>(a.x), static_cast<float>(y) * sy - static_cast<float>(a.y)};
}

void Player::handle(const SDL_Event& e, bool& running) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F2) {
        if (!design_) design_ = std::make_unique<DesignView>(sdl_renderer_, renderer_.get(), registry_, scene_file_);
        design_->set_on(!design_->on(), window_, *session_->world);
        update_area();
        redraw_ = true;
        return;
    }
    if (designing() && design_->handle(e, *session_->world, session_->app.area(),
                                       [this](int x, int y) { return to_game(x, y); }))
        return;
    Input& in = session_->world->input();
    switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (overlay_) {
            SDL_Point p = to_renderer(window_, sdl_renderer_, e.button.x, e.button.y);
            overlay_pointer_ = overlay_->pointer_down(p.x, p.y);
            if (overlay_pointer_) break;
        }
        in.pointer_down(to_game(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        // A release goes where its press went.
        if (overlay_ && overlay_pointer_) {
            SDL_Point p = to_renderer(window_, sdl_renderer_, e.button.x, e.button.y);
            overlay_->pointer_up(p.x, p.y);
            overlay_pointer_ = false;
            break;
        }
        in.pointer_up(to_game(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (!overlay_pointer_) in.pointer_move(to_game(e.motion.x, e.motion.y));
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            in.key_down(Key::Escape);
        if (!e.key.repeat && is_fullscreen_key(e.key.keysym.sym, e.key.keysym.mod)) {
            if (!toggle_fullscreen(window_)) std::fprintf(stderr, "latchkey: cannot switch fullscreen: %s\n", SDL_GetError());
            redraw_ = true;
        }
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F1 && overlay_) {
            overlay_->set_fill(!overlay_->fill());
            std::fprintf(stderr, "latchkey: simulated ads %s\n", overlay_->fill() ? "fill" : "have no fill");
        }
        break;
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) in.key_up(Key::Escape);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_area();
        // The player may be about to leave: nothing of the game waits in memory then.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_CLOSE)
            flush_saves();
        redraw_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND: flush_saves(); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
    default: break;
    }
}

// A frame that shows many pictures not yet uploaded shows a loading bar
// between batches, rather than freezing on a black window.
bool Player::load_with_progress(const DrawList& list) {
    return upload_with_progress(*renderer_, list, kLoadBatch, [this](size_t done, size_t total) {
        SDL_SetRenderTarget(sdl_renderer_, nullptr);
        draw_progress_bar(sdl_renderer_, session_->app.area(), done, total);
        SDL_RenderPresent(sdl_renderer_);
        // Keeps the window responsive to the compositor while loading.
        SDL_PumpEvents();
    });
}

void Player::draw() {
    World& world = *session_->world;
    // Paused for the designer: drawn only when the designer changed something.
    if (designing() && !design_->needs_draw() && !redraw_) return;
    const DrawList& list = world.draw_list();
    if (load_with_progress(list)) redraw_ = true;
    // A capture's pixels are no part of the list's generation: the frame is compared.
    if (session_->screenshot.draw_pending(list, world.camera())) shown_.list = nullptr;
    if (designing()) {
        redraw_ = false;
        design_->draw_frame(shown_, std::move(list), world, session_->app.area(), window_);
        return;
    }
    // An unchanged frame is not drawn again, and a changed one only where it
    // changed: the window still shows the rest. The overlay is drawn over a
    // whole frame each frame it shows, and once more when it has gone.
    bool overlay_now = overlay_ && overlay_->showing();
    if (redraw_ || overlay_now || overlay_drawn_) shown_.valid = false;
    redraw_ = false;
    overlay_drawn_ = overlay_now;
    SDL_SetRenderTarget(sdl_renderer_, nullptr);
    if (renderer_->draw_changes(shown_, list, world.camera(), session_->app.area()).empty()) return;
    if (overlay_) overlay_->draw(session_->app.area());
    SDL_RenderPresent(sdl_renderer_);
}

int Player::run() {
    if (!start(true)) return kPlaySceneFaults;
    bool running = true;
    bool first_frame = true;
    long long presented = 0;
    double acc = 0, since_poll = 0;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, running);
        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        acc += elapsed;
        since_poll += elapsed;
        int steps = 0;
        // The first frame is stepped at once so the scene's start shows without waiting.
        if (first_frame) acc = std::max(acc, kFrame);
        if (designing()) acc = 0; // paused: no frame steps, timers or tweens
        while (acc >= kFrame && steps < kMaxStepsPerFrame) {
            session_->world->tick(kFrame);
            acc -= kFrame;
            ++steps;
        }
        if (steps == kMaxStepsPerFrame) acc = 0;
        if (session_->app.quit_requested()) break;
        if (overlay_) overlay_->update(elapsed);
        draw();
        ++presented;
        if (first_frame) {
            first_frame = false;
            session_->storage.hold_writes(false);
            // The wall clock too, so a caller can count from before the program was loaded.
            if (report_)
                std::fprintf(stderr, "latchkey: first frame after %.1f ms (wall clock %.3f s)\n", ms_since(t0_),
                             std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        }
        if (options_.frames > 0 && presented >= options_.frames) break;
        if (since_poll >= kReloadPoll) {
            since_poll = 0;
            if (mtime_of(scene_file_) != scene_mtime_ || (designing() && design_->folder_changed())) start(false);
        }
        // Without vsync the loop would spin; sleep out the rest of the frame.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (spent < kFrame - 0.002) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000.0));
    }
    return kPlayOk;
}

} // namespace

bool display_named() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER");
}

int play_in_window(const BehaviourRegistry& registry, const std::string& scene_path, const DesktopOptions& options) {
    auto t0 = std::chrono::steady_clock::now();
    bool report = env_set("LATCHKEY_REPORT_STARTUP");
    auto mark = [&](const char* phase) {
        if (report) std::fprintf(stderr, "latchkey: %-22s %7.1f ms\n", phase, ms_since(t0));
    };
    // A scene refused for its faults is refused with a display or without.
    if (!display_named()) return load_first(scene_path, registry, options).refused ? kPlaySceneFaults : kPlayNoDisplay;
#ifdef __GLIBC__
    // One heap for every thread: the game's thread allocates nearly all, the
    // others (loading, sound, saves, downloads) a little, once or seldom,
    // and an arena of their own each would hold half a megabyte for it.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The scene is read (and its faults reported) while SDL starts: neither
    // needs the other, and the reading touches no SDL state.
    std::future<FirstLoad> first_load = std::async(std::launch::async, [&registry, scene_path, &options] {
        return load_first(scene_path, registry, options);
    });
    // Without a GPU, OpenGL is a software rasteriser whose driver alone takes
    // longer to load than the whole first frame; SDL's own software renderer
    // with the X shared-memory framebuffer draws this game just as fast.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !gpu_present()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return first_load.get().refused ? kPlaySceneFaults : kPlayNoDisplay;
    mark("video");
    int rc;
    {
        MediaLibraries media;
        mark("font library");
        Player player(registry, scene_path, options, t0, std::move(first_load));
        rc = player.run();
    }
    // The sound may still be opening on its thread, or open (Player::~Player
    // leaves it): quitting SDL's audio would wait for both. The window and
    // the display go; the process's end closes the rest.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return rc;
}

} // namespace lk
