/*
 * Carries the game's requests for pictures, sound, downloads, cursors, tabs and captures over to
 * the page's JavaScript, and keeps the tables that tie the two sides together. Page images are
 * plain integers owned by one texture table, which the cursor, download and capture code share. A
 * download goes out under an id, comes back through finish, and reaches its callback by way of the
 * completion queue, not from inside the page's call.
 */
#include "backends/web/web_services.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "backends/web/web_js.h"
#include "platform/services/web_address.h"

namespace lk {

// --- textures

WebTextures::~WebTextures() {
    for (auto& [key, e] : entries_)
        if (e.handle) lkjs_image_free(e.handle);
}

// Looks the texture up by its raw address, so a hit counts only if the weak owner is still this
// texture and the generation matches. A result of 0 is remembered too: a picture that gave no
// image is not tried again until its generation changes.
int WebTextures::handle_of(const TextureRef& tex) {
    if (!tex) return 0;
    auto it = entries_.find(tex.get());
    if (it != entries_.end()) {
        // The address may have been reused by a new texture, or the pixels changed.
        if (it->second.owner.lock().get() == tex.get() && it->second.generation == tex->generation)
            return it->second.handle;
        // An adopted texture also keeps its handle in backend_handle, and the code below may take
        // it up again. Freeing it here would put a dead image back in the table.
        if (it->second.handle && it->second.handle != static_cast<int>(tex->backend_handle))
            lkjs_image_free(it->second.handle);
        entries_.erase(it);
    }
    Entry e;
    e.owner = tex;
    e.generation = tex->generation;
    // Pixels count only when complete: a 4 by 2 picture needs exactly 32 bytes. Otherwise an
    // existing page handle is used, and a file is loaded last.
    bool has_pixels = tex->width > 0 && tex->height > 0 &&
                      tex->rgba.size() == static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4;
    if (has_pixels) {
        e.handle = lkjs_image_from_rgba(tex->rgba.data(), tex->width, tex->height);
    } else if (tex->backend_handle) {
        e.handle = static_cast<int>(tex->backend_handle);
    } else if (!tex->source.empty()) {
        std::filesystem::path p(tex->source);
        // A downloaded picture has its URL as source, but its backend_handle is taken first, so
        // the URL is not treated as a path here.
        if (p.is_relative() && !folder_.empty()) p = std::filesystem::path(folder_) / p;
        e.handle = lkjs_image_from_file(p.string().c_str());
    }
    entries_[tex.get()] = e;
    return e.handle;
}

// The table takes ownership of the handle, so the caller must not free it. Registering it now lets
// handle_of find it without loading anything.
TextureRef WebTextures::adopt(int handle, int width, int height, std::string source) {
    auto tex = std::make_shared<Texture>();
    tex->width = width;
    tex->height = height;
    tex->source = std::move(source);
    tex->backend_handle = static_cast<std::uint64_t>(handle);
    Entry e;
    e.owner = tex;
    e.handle = handle;
    entries_[tex.get()] = e;
    return tex;
}

// The entries hold weak references, so the table itself keeps no texture alive. Erasing returns
// the next entry, which is why only the other branch advances.
void WebTextures::prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.handle) lkjs_image_free(it->second.handle);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- application

void WebApp::vibrate() { lkjs_vibrate(); }

// A null texture gives handle 0 and lets go of the previous cursor picture.
void WebApp::set_cursor(TextureRef tex, float hot_x, float hot_y, int /*mode*/) {
    cursor_ = std::move(tex);
    lkjs_set_cursor(textures_.handle_of(cursor_), hot_x, hot_y);
}

// At least 1, so a ratio of the two sizes never divides by zero.
int WebApp::screen_width() { return std::max(1, lkjs_canvas_width()); }
int WebApp::screen_height() { return std::max(1, lkjs_canvas_height()); }

// --- audio

int WebAudio::play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) {
    // Voices count from 1, which leaves 0 to mean that nothing was started; stop and is_playing do
    // not ask the page about it.
    if (clip.empty()) return 0;
    int voice = next_voice_++;
    if (record_) {
        events_.push_back({AudioEvent::Play, clip, name});
        // The stop event is prepared now because stop gets only the voice number, not the clip or
        // name.
        voices_[voice] = {AudioEvent::Stop, clip, name};
    }
    // A volume of 1.5 plays as 1, and a pitch of zero or below plays as 1.
    lkjs_audio_play(voice, clip.c_str(), std::clamp(volume, 0.0f, 1.0f), pitch > 0 ? pitch : 1.0f, loop ? 1 : 0);
    return voice;
}

void WebAudio::stop(int voice) {
    if (voice > 0) lkjs_audio_stop(voice);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        events_.push_back(it->second);
        voices_.erase(it);
    }
}

bool WebAudio::is_playing(int voice) { return voice > 0 && lkjs_audio_playing(voice) != 0; }

void WebAudio::set_paused(bool paused) {
    paused_ = paused;
    lkjs_audio_pause(paused ? 1 : 0);
}

void WebAudio::set_master_volume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    lkjs_audio_volume(master_);
}

// --- http

WebHttp* WebHttp::current_ = nullptr;

WebHttp::~WebHttp() {
    // Answers still on their way find no one and are dropped.
    if (current_ == this) current_ = nullptr;
}

// Returns the request id, or 0 for a refused address. A refusal is posted to the queue as well, so
// the caller's callback does not run before get returns.
int WebHttp::start(const std::string& url, Pending pending, bool image) {
    if (!is_web_address(url)) {
        HttpResponse r;
        r.network_error = true;
        r.error = "not an http(s) address";
        completions_.post([p = std::move(pending), r] {
            if (p.done) p.done(r);
            if (p.done_image) p.done_image(nullptr, r);
        });
        return 0;
    }
    // The instance and the pending entry are in place before the page is asked, so an answer can
    // be matched however soon it comes.
    current_ = this;
    int id = next_id_++;
    pending_[id] = std::move(pending);
    lkjs_http_get(id, url.c_str(), image ? 1 : 0);
    return id;
}

void WebHttp::get(const std::string& url, std::function<void(const HttpResponse&)> done) {
    start(url, Pending{url, std::move(done), nullptr}, false);
}

void WebHttp::get_image(const std::string& url, std::function<void(TextureRef, const HttpResponse&)> done) {
    start(url, Pending{url, nullptr, std::move(done)}, true);
}

// Each id is answered once. An unknown or repeated id has no one to take its image, so the image
// is freed here.
void WebHttp::finish(int id, HttpResponse response, int image, int width, int height) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        if (image) lkjs_image_free(image);
        return;
    }
    Pending p = std::move(it->second);
    pending_.erase(it);
    TextureRef tex;
    if (image) tex = textures_.adopt(image, width, height, p.url);
    // The queued closure holds the texture, so prune cannot free its image before the callback
    // runs. A failed image fetch passes null.
    completions_.post([p = std::move(p), response = std::move(response), tex] {
        if (p.done) p.done(response);
        if (p.done_image) p.done_image(tex, response);
    });
}

// --- host page

namespace {

// window.open in a new tab, without an opener; the address is a value on the page side.
void open_web_address(const std::string& url) {
    if (!is_web_address(url)) {
        // Written as an ASCII JSON string, so control characters show up escaped and invalid UTF-8
        // is replaced instead of throwing.
        lkjs_log(1, ("not opening an address that is not http(s): " + nlohmann::json(url).dump(-1, ' ', true,
                     nlohmann::json::error_handler_t::replace)).c_str());
        return;
    }
    lkjs_open_url(url.c_str());
}

} // namespace

void WebHostPage::open_in_new_tab(const std::string& url) { open_web_address(url); }

void WebHostPage::call_bridge(const std::string& name, const std::vector<std::string>& args) {
    // The arguments travel as a JSON array of strings, read as data on the page.
    std::string json = nlohmann::json(args).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    lkjs_call_bridge(name.c_str(), json.c_str());
}

// In the browser an opened address gets a new tab too.
void WebUrlOpener::open_url(const std::string& url) { open_web_address(url); }

// --- screen capture

TextureRef WebScreenshot::capture_screen() {
    int handle = lkjs_capture_canvas();
    if (!handle) return nullptr;
    return textures_.adopt(handle, std::max(1, lkjs_canvas_width()), std::max(1, lkjs_canvas_height()), "");
}

// Going through handle_of lets pictures made from pixels or files be exported as well as captures.
// The error pointer may be null.
bool WebScreenshot::export_png(TextureRef image, const std::string& path, std::string* error) {
    if (!image || image->width <= 0 || image->height <= 0) {
        if (error) *error = "no image to export";
        return false;
    }
    int handle = textures_.handle_of(image);
    if (!handle || !lkjs_export_png(handle, path.c_str())) {
        if (error) *error = "the image could not be written to " + path;
        return false;
    }
    return true;
}

} // namespace lk
