#pragma once
// Every service faked in memory (storage is a real folder), for tests, the
// checker and autoplay. Services post to the platform's own queue, which
// the caller drains as the engine would.
#include <memory>
#include <string>

#include "backends/headless/headless_app.h"
#include "backends/headless/headless_audio.h"
#include "backends/headless/headless_host_page.h"
#include "backends/headless/headless_http.h"
#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_screenshot.h"
#include "backends/headless/headless_url_opener.h"
#include "backends/headless/headless_web_view.h"
#include "platform/completion_queue.h"
#include "platform/platform.h"
#include "platform/services/file_storage.h"

namespace lk {

class HeadlessPlatform {
public:
    explicit HeadlessPlatform(std::string data_folder, PlatformKind kind = PlatformKind::Desktop,
                              int screen_w = 800, int screen_h = 480,
                              std::string app_id = "com.example.latchkey");
    // The services hold references to the queue and to each other.
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // Non-owning view of everything; valid while this object lives.
    Platform platform();

    // For a copy of a game: services of its own on `data_folder` that hold
    // the records of these (storage counts, kit, http, web view, audio,
    // captures, app, opened addresses and host page calls). Null, with the
    // reason, while something here would call into this game: a pending
    // completion, an open kit dialog, an open web page.
    std::unique_ptr<HeadlessPlatform> copy(std::string data_folder, std::string& why) const;

    PlatformKind kind() const { return kind_; }
    CompletionQueue& completions() { return completions_; }
    FileStorage& storage() { return storage_; }
    HeadlessUrlOpener& url_opener() { return url_opener_; }
    HeadlessApp& app() { return app_; }
    HeadlessHttp& http() { return http_; }
    HeadlessHostPage& host_page() { return host_page_; }
    HeadlessKit& kit() { return kit_; }
    HeadlessWebView& web_view() { return web_view_; }
    HeadlessScreenshot& screenshot() { return screenshot_; }
    HeadlessAudio& audio() { return audio_; }

private:
    PlatformKind kind_;
    CompletionQueue completions_;
    FileStorage storage_;
    HeadlessUrlOpener url_opener_;
    HeadlessApp app_;
    HeadlessHttp http_;
    HeadlessHostPage host_page_;
    HeadlessKit kit_;
    HeadlessWebView web_view_;
    HeadlessScreenshot screenshot_;
    HeadlessAudio audio_;
};

} // namespace lk
