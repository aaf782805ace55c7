#pragma once
// HTTP GET with libcurl on one worker thread. Answers are posted to the
// completion queue, so callbacks run on the game's thread during a frame.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "backends/desktop/curl_library.h"
#include "backends/desktop/image_library.h"
#include "platform/completion_queue.h"
#include "platform/services/http.h"

namespace lk {

// A downloaded picture decoded: PNG or JPEG, its size read from the header and
// checked against the picture limit before any pixel is decoded. Null with
// the reason in `error` when refused. JPEG files are read by `jpeg`.
TextureRef decode_downloaded_image(const std::string& bytes, const std::string& url, ImageLibrary& jpeg,
                                   std::string& error);

class DesktopHttp : public Http {
public:
    explicit DesktopHttp(CompletionQueue& completions);
    // Abandons transfers in flight; their callbacks never run.
    ~DesktopHttp() override;
    DesktopHttp(const DesktopHttp&) = delete;
    DesktopHttp& operator=(const DesktopHttp&) = delete;

    void get(const std::string& url, std::function<void(const HttpResponse&)> done) override;
    void get_image(const std::string& url, std::function<void(TextureRef, const HttpResponse&)> done) override;

private:
    struct Job {
        std::string url;
        bool image = false;
        std::function<void(const HttpResponse&)> done;
        std::function<void(TextureRef, const HttpResponse&)> done_image;
    };
    void run();
    // `offline`: the host could not be reached at all (no network).
    HttpResponse fetch(const std::string& url, bool& offline);
    void enqueue(Job job);

    CompletionQueue& completions_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    bool told_offline_ = false; // the worker's: said once that there is no network
    CurlLibrary curl_;          // the worker's: opened at the first request
    ImageLibrary jpeg_;         // the worker's: opened at the first JPEG
    std::thread worker_;
};

} // namespace lk
