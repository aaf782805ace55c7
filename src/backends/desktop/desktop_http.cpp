/*
 * Runs web requests one at a time on a worker thread and hands each result to a completion queue.
 * A request becomes a job in a mutex-guarded queue; the worker takes the oldest, fetches it with
 * libcurl, decodes the body when a picture was asked for, then posts the callback with the
 * response. Failures travel in the response's error text, so the callback is posted for them too.
 * The stop flag is shared by the queue wait, the running transfer and the final post, which lets
 * destruction end all three.
 */
#include "backends/desktop/desktop_http.h"

#include <cstdio>

#include <curl/curl.h>

#include "backends/desktop/png_picture.h"
#include "backends/desktop/scene_renderer.h"
#include "engine/image_size.h"
#include "platform/services/web_address.h"

namespace lk {

namespace {

constexpr size_t kMaxBody = 16u * 1024u * 1024u;

struct Transfer {
    std::string body;
    bool too_large = false;
    const std::atomic<bool>* stopping = nullptr;
};

// Returning fewer bytes than were offered makes libcurl fail the transfer, and too_large lets
// fetch tell this from other write errors. A body of exactly 16777216 bytes still passes; one more
// byte is refused before it is appended.
size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > kMaxBody) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return *t->stopping ? 1 : 0; // non-zero aborts the transfer
}

} // namespace

// A small answer can claim a picture of gigabytes: the decoder would allocate
// them from the header before finding the data missing.
TextureRef decode_downloaded_image(const std::string& bytes, const std::string& url, ImageLibrary& jpeg,
                                   std::string& error) {
    auto header = image_header(bytes);
    if (!header) { error = "not a PNG or JPEG image"; return nullptr; }
    const ImageSize* size = &header->size;
    if (!image_size_allowed(*size)) { error = "picture too large"; return nullptr; }
    std::string why;
    SDL_Surface* loaded = std::string_view(header->type) == "PNG" ? decode_png(bytes, &why) : jpeg.decode_jpeg(bytes, why);
    // Set ahead for each failure below; on success the text stays set, so callers must test the
    // returned texture, not the error.
    error = "not an image";
    if (!loaded) return nullptr;
    // The size limit was checked against the header, so it covers the decoded pixels only if both
    // sizes agree.
    if (loaded->w != size->width || loaded->h != size->height) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return nullptr;
    auto tex = std::make_shared<Texture>();
    tex->width = s->w;
    tex->height = s->h;
    tex->source = url;
    tex->rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    // A surface row may be padded to a pitch wider than its pixels, while the texture is packed:
    // at width 3, row 2 starts at byte 24 whatever the pitch.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        std::copy_n(row, static_cast<size_t>(s->w) * 4, tex->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return tex;
}

DesktopHttp::DesktopHttp(CompletionQueue& completions) : completions_(completions) {
    worker_ = std::thread([this] { run(); });
}

// Queued jobs are dropped without their callbacks, and a running transfer is aborted through
// on_progress. The flag changes under the mutex so that the worker cannot miss the wake-up between
// testing it and going to sleep.
DesktopHttp::~DesktopHttp() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void DesktopHttp::get(const std::string& url, std::function<void(const HttpResponse&)> done) {
    Job j;
    j.url = url;
    j.done = std::move(done);
    enqueue(std::move(j));
}

void DesktopHttp::get_image(const std::string& url, std::function<void(TextureRef, const HttpResponse&)> done) {
    Job j;
    j.url = url;
    j.image = true;
    j.done_image = std::move(done);
    enqueue(std::move(j));
}

void DesktopHttp::enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DesktopHttp::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        bool offline = false;
        HttpResponse r = fetch(job.url, offline);
        // One line for the player, as for a missing sound device; the game
        // goes on without what it asked for.
        if (offline && !told_offline_) {
            told_offline_ = true;
            std::fprintf(stderr, "latchkey: no network, so the game plays offline (%s)\n", r.error.c_str());
        }
        TextureRef tex;
        // Decoding happens here on the worker; a bad picture keeps its HTTP status and gains an
        // error.
        if (job.image && r.error.empty()) {
            std::string error;
            tex = decode_downloaded_image(r.body, job.url, jpeg_, error);
            if (!tex) r.error = error;
        }
        // Held across the post, so once the destructor has set the flag under this lock, nothing
        // more is queued.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (job.image)
            completions_.post([done = std::move(job.done_image), tex, r] { done(tex, r); });
        else
            completions_.post([done = std::move(job.done), r] { done(r); });
    }
}

HttpResponse DesktopHttp::fetch(const std::string& url, bool& offline) {
    HttpResponse r;
    if (!is_web_address(url)) {
        r.network_error = true;
        r.error = "not an http(s) address";
        return r;
    }
    std::string error;
    if (!curl_.load(error)) { // on the worker: the first request opens the library
        r.network_error = true;
        r.error = error;
        offline = true; // as good as no network: said once, the game goes on
        return r;
    }
    CURL* curl = curl_.easy_init();
    if (!curl) {
        r.network_error = true;
        r.error = "cannot start a transfer";
        return r;
    }
    // Lives on the stack, which is enough because easy_perform blocks until the last callback has
    // returned.
    Transfer t;
    t.stopping = &stopping_;
    curl_.easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Redirects may not leave http(s), e.g. for file: or other schemes.
    curl_.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_.easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which do not suit a worker thread.
    curl_.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_.easy_setopt(curl, CURLOPT_USERAGENT, "latchkey/" LK_VERSION);
    curl_.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
    curl_.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default; without this the stop flag would not interrupt a
    // transfer.
    curl_.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = curl_.easy_perform(curl);
    long status = 0;
    curl_.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_.easy_cleanup(curl);
    r.status = static_cast<int>(status);
    if (rc != CURLE_OK) {
        // Status 0 means no HTTP answer arrived. A 200 answer cut off for its size has an error
        // but is no network error.
        r.network_error = status == 0;
        offline = rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_CONNECT;
        r.error = t.too_large ? "answer too large" : curl_.easy_strerror(rc);
        return r;
    }
    r.body = std::move(t.body);
    // A 404 keeps its body and gets the error "HTTP 404", which also stops run from decoding it as
    // a picture.
    if (status < 200 || status >= 300) r.error = "HTTP " + std::to_string(status);
    return r;
}

} // namespace lk
