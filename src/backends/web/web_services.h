#pragma once
// The platform services of the browser build, each a thin layer over
// library_latchkey.js. Everything runs on the page's one thread; answers
// that arrive from the page (fetches) are posted to the completion queue so
// the game sees them in the frame's completion step, as on every back end.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/headless/headless_audio.h"
#include "platform/completion_queue.h"
#include "platform/services/app_services.h"
#include "platform/services/audio_out.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"
#include "platform/services/screenshot_kit.h"
#include "platform/services/url_opener.h"

namespace lk {

// Page-side images of the game's textures: scene files, in-memory pixels,
// captures and downloads. A handle is freed once its texture is gone.
class WebTextures {
public:
    explicit WebTextures(std::string folder) : folder_(std::move(folder)) {}
    ~WebTextures();
    WebTextures(const WebTextures&) = delete;
    WebTextures& operator=(const WebTextures&) = delete;

    // The handle showing `tex`, made on first use; 0 when it has no pixels or file.
    int handle_of(const TextureRef& tex);
    // A texture that shows an image the page already holds.
    TextureRef adopt(int handle, int width, int height, std::string source);
    // Frees the images of textures nobody holds any more.
    void prune();

private:
    struct Entry {
        std::weak_ptr<const Texture> owner;
        std::uint64_t generation = 0;
        int handle = 0;
    };
    std::string folder_;
    std::unordered_map<const Texture*, Entry> entries_;
};

class WebApp : public AppServices {
public:
    WebApp(std::string app_id, WebTextures& textures) : app_id_(std::move(app_id)), textures_(textures) {}
    std::string app_id() override { return app_id_; }
    void quit() override { quit_ = true; }
    bool quit_requested() override { return quit_; }
    void vibrate() override;
    void set_cursor(TextureRef tex, float hot_x, float hot_y, int mode) override;
    int screen_width() override;
    int screen_height() override;

private:
    std::string app_id_;
    WebTextures& textures_;
    bool quit_ = false;
    TextureRef cursor_; // kept so its page image stays alive
};

class WebAudio : public AudioOut {
public:
    int play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    bool is_playing(int voice) override;
    void set_paused(bool paused) override;
    bool paused() override { return paused_; }
    void set_master_volume(float volume) override;
    float master_volume() override { return master_; }

    // Test builds: the sounds started and stopped, as the headless back end
    // records them (a voice's stop counts once, whether or not it still played).
    void record(bool on) { record_ = on; }
    const std::vector<AudioEvent>& events() const { return events_; }

private:
    bool record_ = false;
    std::map<int, AudioEvent> voices_; // recorded voices not yet stopped
    std::vector<AudioEvent> events_;
    int next_voice_ = 1;
    bool paused_ = false;
    float master_ = 1;
};

class WebHttp : public Http {
public:
    WebHttp(CompletionQueue& completions, WebTextures& textures) : completions_(completions), textures_(textures) {}
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void get(const std::string& url, std::function<void(const HttpResponse&)> done) override;
    void get_image(const std::string& url, std::function<void(TextureRef, const HttpResponse&)> done) override;

    // Called by the page when a fetch ends; `image` is a page image handle for image fetches.
    void finish(int id, HttpResponse response, int image, int width, int height);
    // The one instance answers of the page are routed to.
    static WebHttp* current() { return current_; }
    // Requests whose answer has not come back from the page yet.
    std::size_t in_flight() const { return pending_.size(); }

private:
    struct Pending {
        std::string url;
        std::function<void(const HttpResponse&)> done;
        std::function<void(TextureRef, const HttpResponse&)> done_image;
    };
    int start(const std::string& url, Pending pending, bool image);

    CompletionQueue& completions_;
    WebTextures& textures_;
    int next_id_ = 1;
    std::map<int, Pending> pending_;
    static WebHttp* current_;
};

// New tabs and bridge functions of the page that hosts the game.
class WebHostPage : public HostPage {
public:
    void open_in_new_tab(const std::string& url) override;
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override;
};

class WebUrlOpener : public UrlOpener {
public:
    void open_url(const std::string& url) override;
};

// A capture copies the canvas into an offscreen canvas, only when asked:
// nothing is read back per frame.
class WebScreenshot : public ScreenshotKit {
public:
    explicit WebScreenshot(WebTextures& textures) : textures_(textures) {}
    TextureRef capture_screen() override;
    bool export_png(TextureRef image, const std::string& path, std::string* error) override;

private:
    WebTextures& textures_;
};

} // namespace lk
