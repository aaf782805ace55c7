#include "backends/headless/headless_kit.h"

#include <utility>

namespace lk {

void HeadlessKit::show_interstitial() {
    if (!interstitial_loaded_) return;
    interstitial_loaded_ = false;
    events_.push_back({"interstitial", ""});
}

void HeadlessKit::show_rewarded() {
    if (!rewarded_loaded_ || rewarded_showing_) return;
    rewarded_loaded_ = false;
    rewarded_showing_ = true;
    events_.push_back({"rewarded", ""});
}

void HeadlessKit::show_banner() {
    banner_visible_ = true;
    events_.push_back({"banner", ""});
}

void HeadlessKit::hide_banner() {
    banner_visible_ = false;
    events_.push_back({"banner_hide", ""});
}

void HeadlessKit::show_dialog(const std::string& title, const std::string& message,
                              const std::string& button0, const std::string& button1,
                              std::function<void(int button)> done) {
    if (no_popup_) return;
    events_.push_back({"dialog", title});
    dialogs_.push_back({title, message, button0, button1, std::move(done)});
}

void HeadlessKit::share_image(TextureRef image, const std::string& text) {
    shared_images_.push_back(std::move(image));
    events_.push_back({"share", text});
}

bool HeadlessKit::answer_dialog(int button) {
    if (dialogs_.empty()) return false;
    auto done = std::move(dialogs_.back().done);
    dialogs_.pop_back();
    if (done) completions_.post([done = std::move(done), button] { done(button); });
    return true;
}

bool HeadlessKit::finish_rewarded(bool completed) {
    if (!rewarded_showing_) return false;
    rewarded_showing_ = false;
    // Looked up on delivery, as the game may have replaced it meanwhile; a
    // copy, so the listener may replace itself while it runs.
    completions_.post([this, completed] {
        auto listener = rewarded_listener_;
        if (listener) listener(completed);
    });
    return true;
}

} // namespace lk
