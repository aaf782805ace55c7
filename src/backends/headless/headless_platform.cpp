/*
 * Owns the simulated services and the completion queue they share, and hands them out as plain
 * pointers. A copy gets its own set of services, filled with the records of this one.
 */
#include "backends/headless/headless_platform.h"

#include <utility>

namespace lk {

// Members are built in declaration order, not list order: the queue must precede the services that
// take it, and app_ must precede screenshot_.
HeadlessPlatform::HeadlessPlatform(std::string data_folder, PlatformKind kind, int screen_w, int screen_h,
                                   std::string app_id)
    : kind_(kind),
      storage_(std::move(data_folder)),
      app_(std::move(app_id), screen_w, screen_h),
      http_(completions_),
      kit_(completions_),
      web_view_(completions_),
      screenshot_(app_) {
    storage_.start_writer();
}

Platform HeadlessPlatform::platform() {
    Platform p;
    p.kind = kind_;
    p.storage = &storage_;
    p.url_opener = &url_opener_;
    p.app = &app_;
    p.http = &http_;
    p.host_page = &host_page_;
    p.kit = &kit_;
    p.web_view = &web_view_;
    p.screenshot = &screenshot_;
    p.audio = &audio_;
    p.completions = &completions_;
    return p;
}

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::copy(std::string data_folder, std::string& why) const {
    // A queued callback belongs to this game and cannot be redirected to the copy.
    if (!completions_.empty()) {
        why = "a platform completion is pending (an http answer, a kit event or a web view message)";
        return nullptr;
    }
    // Starts with the default screen size and id; assigning app_ below brings over the real ones.
    auto out = std::make_unique<HeadlessPlatform>(std::move(data_folder), kind_);
    if (!out->kit_.copy_records(kit_)) {
        why = "a kit dialog is open: its answer would go to the original game";
        return nullptr;
    }
    if (!out->web_view_.copy_records(web_view_)) {
        why = "a web page is open: its messages would go to the original game";
        return nullptr;
    }
    out->storage_.copy_counts(storage_);
    // Services without references are assigned whole. Those tied to a queue or to app_ copy only
    // their records, so they stay bound to the new platform.
    out->url_opener_ = url_opener_;
    out->app_ = app_;
    out->http_.copy_records(http_);
    out->host_page_ = host_page_;
    out->screenshot_.copy_records(screenshot_);
    out->audio_ = audio_;
    return out;
}

} // namespace lk
