#pragma once
#include <functional>
#include <string>

#include "platform/texture.h"

namespace lk {

// Android ads, dialogs and sharing. Every callback arrives through the completion queue.
class MobileKit {
public:
    // A rewarded ad's outcome event: the ad network and the placement that reported it.
    using RewardedHandler = std::function<void(const std::string& network, const std::string& placement)>;

    virtual ~MobileKit() = default;
    // Starts the ad and dialog kit; call once before anything else.
    virtual void init() = 0;
    virtual bool initialized() const = 0;

    // Full-screen ad between scenes; showing one that is not loaded does nothing.
    virtual bool interstitial_loaded() = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;

    // Ad the player watches for a reward; the listener says whether it was watched to the end.
    virtual bool rewarded_loaded() = 0;
    virtual void load_rewarded() = 0;
    virtual void show_rewarded() = 0;
    virtual void set_rewarded_listener(std::function<void(bool completed)> listener) = 0;
    // The same outcome as two events, for any number of subscribers. Returns an
    // id (never 0) for unsubscribe_rewarded; an unknown id is ignored.
    virtual int subscribe_rewarded(RewardedHandler completed, RewardedHandler skipped) = 0;
    virtual void unsubscribe_rewarded(int id) = 0;

    // Top-left corner, the kit's standard size.
    virtual void show_banner() = 0;
    virtual void hide_banner() = 0;

    // Native two-button dialog; `done` gets the index of the pressed button
    // (0 or 1), once. False, and `done` is dropped, where no dialog can be shown.
    virtual bool show_dialog(const std::string& title, const std::string& message,
                             const std::string& button0, const std::string& button1,
                             std::function<void(int button)> done) = 0;
    // A short toast.
    virtual void show_toast(const std::string& text) = 0;
    // The share sheet with a link or text and an empty subject.
    virtual void share_text(const std::string& text) = 0;
    // The share sheet with an image saved under `file_name`, a message and a subject.
    virtual void share_image(TextureRef image, const std::string& text, const std::string& file_name = "",
                             const std::string& subject = "") = 0;
    // Asks the store for its in-app review prompt; the store may show nothing.
    virtual void request_review() = 0;
};

} // namespace lk
