#pragma once
#include <functional>
#include <string>

#include "platform/texture.h"

namespace lk {

// Android ads, dialogs and sharing. Every callback arrives through the completion queue.
class MobileKit {
public:
    virtual ~MobileKit() = default;
    // Starts the ad and dialog kit; call once before anything else.
    virtual void init() = 0;

    // Full-screen ad between scenes; showing one that is not loaded does nothing.
    virtual bool interstitial_loaded() = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;

    // Ad the player watches for a reward; the listener says whether it was watched to the end.
    virtual bool rewarded_loaded() = 0;
    virtual void load_rewarded() = 0;
    virtual void show_rewarded() = 0;
    virtual void set_rewarded_listener(std::function<void(bool completed)> listener) = 0;

    virtual void show_banner() = 0;
    virtual void hide_banner() = 0;

    // Native dialog; `done` gets the index of the pressed button (0 or 1).
    virtual void show_dialog(const std::string& title, const std::string& message,
                             const std::string& button0, const std::string& button1,
                             std::function<void(int button)> done) = 0;
    virtual void show_toast(const std::string& text) = 0;
    virtual void share_text(const std::string& text) = 0;
    virtual void share_image(TextureRef image, const std::string& text) = 0;
    // Asks the store for its in-app review prompt; the store may show nothing.
    virtual void request_review() = 0;
};

} // namespace lk
