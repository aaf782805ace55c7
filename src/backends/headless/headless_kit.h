#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/completion_queue.h"
#include "platform/services/mobile_kit.h"

namespace lk {

// One thing the game asked the kit to show or do.
// Every request is recorded, also one the kit could not show (an ad not
// loaded, a dialog under no-popup).
struct KitEvent {
    std::string kind;  // interstitial, rewarded, banner, banner_hide, dialog, toast, share, review
    std::string text;  // dialog title, toast or share text
    bool shown = true; // false: asked for, but nothing appeared
};

struct KitDialog {
    std::string title;
    std::string message;
    std::string button0;
    std::string button1;
    std::function<void(int button)> done;
};

// A kit the test steers: nothing loads or closes until the test says so.
class HeadlessKit : public MobileKit {
public:
    explicit HeadlessKit(CompletionQueue& completions) : completions_(completions) {}

    void init() override {
        initialized_ = true;
        ++init_calls_;
    }
    bool initialized() const override { return initialized_; }
    bool interstitial_loaded() override { return interstitial_loaded_; }
    void load_interstitial() override { ++interstitial_loads_; }
    void show_interstitial() override;
    bool rewarded_loaded() override { return rewarded_loaded_; }
    void load_rewarded() override { ++rewarded_loads_; }
    void show_rewarded() override;
    void set_rewarded_listener(std::function<void(bool completed)> listener) override {
        rewarded_listener_ = std::move(listener);
    }
    int subscribe_rewarded(RewardedHandler completed, RewardedHandler skipped) override;
    void unsubscribe_rewarded(int id) override;
    void show_banner() override;
    void hide_banner() override;
    bool show_dialog(const std::string& title, const std::string& message, const std::string& button0,
                     const std::string& button1, std::function<void(int button)> done) override;
    void show_toast(const std::string& text) override { events_.push_back({"toast", text}); }
    void share_text(const std::string& text) override { events_.push_back({"share", text}); }
    void share_image(TextureRef image, const std::string& text, const std::string& file_name = "",
                     const std::string& subject = "") override;
    void request_review() override { events_.push_back({"review", ""}); }

    // Test controls. A shown ad is used up and must be loaded again.
    void set_interstitial_loaded(bool loaded) { interstitial_loaded_ = loaded; }
    void set_rewarded_loaded(bool loaded) { rewarded_loaded_ = loaded; }
    // Closes the newest open dialog with `button`; false when none is open.
    bool answer_dialog(int button);
    // Ends the rewarded ad on screen; false when none is showing.
    bool finish_rewarded(bool completed);
    // Dialogs are then not shown at all: the request is recorded as not
    // shown, show_dialog returns false and nothing calls back.
    void set_no_popup(bool no_popup) { no_popup_ = no_popup; }

    int init_calls() const { return init_calls_; }
    int rewarded_subscribers() const { return static_cast<int>(subscribers_.size()); }
    // Names the shared images were given, in the order of shared_images().
    const std::vector<std::string>& shared_image_names() const { return shared_image_names_; }
    int interstitial_loads() const { return interstitial_loads_; }
    int rewarded_loads() const { return rewarded_loads_; }
    bool banner_visible() const { return banner_visible_; }
    bool rewarded_showing() const { return rewarded_showing_; }
    const std::vector<KitDialog>& open_dialogs() const { return dialogs_; }
    const std::vector<TextureRef>& shared_images() const { return shared_images_; }
    const std::vector<KitEvent>& events() const { return events_; }
    void clear_events() { events_.clear(); }

    // For a copy of a game: everything of another kit but what calls into
    // its game (the rewarded listener, the subscribers, open dialogs); the
    // copied game subscribes again. False while a dialog of it is open.
    bool copy_records(const HeadlessKit& from);

private:
    CompletionQueue& completions_;
    bool initialized_ = false;
    bool interstitial_loaded_ = false;
    bool rewarded_loaded_ = false;
    bool rewarded_showing_ = false;
    bool banner_visible_ = false;
    bool no_popup_ = false;
    int init_calls_ = 0;
    int interstitial_loads_ = 0;
    int rewarded_loads_ = 0;
    std::function<void(bool)> rewarded_listener_;
    struct Subscriber {
        int id;
        RewardedHandler completed, skipped;
    };
    std::vector<Subscriber> subscribers_;
    int next_subscription_ = 1;
    std::vector<std::string> shared_image_names_;
    std::vector<KitDialog> dialogs_;
    std::vector<TextureRef> shared_images_;
    std::vector<KitEvent> events_;
};

} // namespace lk
