#include "backends/headless/headless_web_view.h"

#include "platform/services/web_address.h"

namespace lk {

void HeadlessWebView::load(const std::string& url) {
    loaded_pages_.push_back(url);
    origin_ = web_origin(url);
}

void HeadlessWebView::page_message(const std::string& path) {
    receive(origin_.value_or(""), path);
}

void HeadlessWebView::foreign_message(const std::string& origin, const std::string& path) {
    receive(origin, path);
}

void HeadlessWebView::receive(const std::string& origin, const std::string& path) {
    if (!origin_ || !same_origin(origin, *origin_)) {
        ignored_.push_back({origin, path});
        return;
    }
    // Looked up on delivery (the listener may change before the drain), and
    // copied so it may replace itself while it runs.
    completions_.post([this, path] {
        auto listener = listener_;
        if (listener) listener(path);
    });
}

} // namespace lk
