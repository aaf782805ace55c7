/*
 * Simulates ads, dialogs and sharing with flags and an event log. Game calls record a request and
 * change state at once, while the test controls load ads, answer dialogs and end rewarded ads.
 * Callbacks for those answers go through the completion queue, so they run when it is drained and
 * not inside the control call.
 */
#include "backends/headless/headless_kit.h"

#include <algorithm>
#include <utility>

namespace lk {

namespace {
// What the simulated kit reports as the source of a rewarded ad.
constexpr const char* kNetwork = "simulated";
constexpr const char* kPlacement = "DefaultRewardedVideo";
} // namespace

void HeadlessKit::show_interstitial() {
    // Taken before the flag is cleared, since the event must tell whether this request showed an
    // ad.
    bool shown = interstitial_loaded_;
    events_.push_back({"interstitial", "", shown});
    if (shown) interstitial_loaded_ = false;
}

void HeadlessKit::show_rewarded() {
    // A request while another rewarded ad is on screen is logged as not shown and leaves a loaded
    // ad unused.
    bool shown = rewarded_loaded_ && !rewarded_showing_;
    events_.push_back({"rewarded", "", shown});
    if (!shown) return;
    rewarded_loaded_ = false;
    rewarded_showing_ = true;
}

void HeadlessKit::show_banner() {
    banner_visible_ = true;
    events_.push_back({"banner", ""});
}

void HeadlessKit::hide_banner() {
    banner_visible_ = false;
    events_.push_back({"banner_hide", ""});
}

bool HeadlessKit::show_dialog(const std::string& title, const std::string& message,
                              const std::string& button0, const std::string& button1,
                              std::function<void(int button)> done) {
    events_.push_back({"dialog", title, !no_popup_});
    if (no_popup_) return false;
    // The callback waits here until answer_dialog() takes it out.
    dialogs_.push_back({title, message, button0, button1, std::move(done)});
    return true;
}

void HeadlessKit::share_image(TextureRef image, const std::string& text, const std::string& file_name,
                              const std::string& /*subject*/) {
    // Image and name are added together, so equal indexes in the two lists belong to one share.
    shared_images_.push_back(std::move(image));
    shared_image_names_.push_back(file_name);
    events_.push_back({"share", text});
}

int HeadlessKit::subscribe_rewarded(RewardedHandler completed, RewardedHandler skipped) {
    // Ids rise from 1 and are not reused after unsubscribing, so an old id cannot remove a newer
    // subscriber.
    int id = next_subscription_++;
    subscribers_.push_back({id, std::move(completed), std::move(skipped)});
    return id;
}

void HeadlessKit::unsubscribe_rewarded(int id) {
    std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

bool HeadlessKit::answer_dialog(int button) {
    if (dialogs_.empty()) return false;
    // Moved out first, because pop_back() destroys the dialog that holds it.
    auto done = std::move(dialogs_.back().done);
    dialogs_.pop_back();
    if (done) completions_.post([done = std::move(done), button] { done(button); });
    return true;
}

bool HeadlessKit::finish_rewarded(bool completed) {
    if (!rewarded_showing_) return false;
    // Cleared before the handlers run, so one of them can show the next ad if it is loaded. The
    // posted function uses this kit, which must still exist when the queue is drained.
    rewarded_showing_ = false;
    // Looked up on delivery, as the game may have replaced it meanwhile; a
    // copy, so the listener may replace itself while it runs.
    completions_.post([this, completed] {
        auto listener = rewarded_listener_;
        if (listener) listener(completed);
        // Handlers may change the list, so the loop walks a copy. If subscriber 1 removes 2, the
        // check below skips 2; one added meanwhile waits for the next ad.
        auto subscribers = subscribers_;
        for (auto& s : subscribers) {
            // One that another handler unsubscribed meanwhile hears nothing more.
            if (std::none_of(subscribers_.begin(), subscribers_.end(), [&](const Subscriber& c) { return c.id == s.id; }))
                continue;
            auto& handler = completed ? s.completed : s.skipped;
            if (handler) handler(kNetwork, kPlacement);
        }
    });
    return true;
}

bool HeadlessKit::copy_records(const HeadlessKit& from) {
    // Checked before anything is written, so a refusal leaves this kit as it was.
    if (!from.dialogs_.empty()) return false;
    initialized_ = from.initialized_;
    interstitial_loaded_ = from.interstitial_loaded_;
    rewarded_loaded_ = from.rewarded_loaded_;
    rewarded_showing_ = from.rewarded_showing_;
    banner_visible_ = from.banner_visible_;
    no_popup_ = from.no_popup_;
    init_calls_ = from.init_calls_;
    interstitial_loads_ = from.interstitial_loads_;
    rewarded_loads_ = from.rewarded_loads_;
    // Numbering goes on: if 1 and 2 were handed out, the copy starts at 3 and ids the game still
    // holds stay unique.
    next_subscription_ = from.next_subscription_;
    shared_image_names_ = from.shared_image_names_;
    shared_images_ = from.shared_images_;
    events_ = from.events_;
    return true;
}

} // namespace lk
