#include "backends/headless/headless_platform.h"

#include <utility>

namespace lk {

HeadlessPlatform::HeadlessPlatform(std::string data_folder, PlatformKind kind, int screen_w, int screen_h,
                                   std::string app_id)
    : kind_(kind),
      storage_(std::move(data_folder)),
      app_(std::move(app_id), screen_w, screen_h),
      http_(completions_),
      kit_(completions_),
      web_view_(completions_),
      screenshot_(app_) {}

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

} // namespace lk
