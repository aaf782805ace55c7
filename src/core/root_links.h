#pragma once
// The behaviours the root's settings name from subsystems above core, as
// the small interfaces their classes implement: core and the subsystems
// below a class reach it through these, never through its header. Each
// names its class (`kBehaviourClass`), which is what a scene's setting names.
// None is deleted through its interface: the world owns the behaviours.
#include <string>

#include "platform/component.h"
#include "platform/texture.h"

namespace lk {

class Node;

// Zoom_Touch (rooms/): a zoom hotspot.
class ZoomHotspot : public ComponentInterface {
public:
    static constexpr const char* kBehaviourClass = "Zoom_Touch";
    // Closes the solved view and shows the solved hotspot.
    virtual void hide_show_fun() = 0;

protected:
    ~ZoomHotspot() = default;
};

// box_add (items/): the inventory panel.
class InventoryPanel : public ComponentInterface {
public:
    static constexpr const char* kBehaviourClass = "box_add";
    // Begins the add animation of a newly collected item.
    virtual void add_btn1() = 0;
    // Destroys one slot and closes the gap below it.
    virtual void i_remove(Node* remove_box) = 0;

protected:
    ~InventoryPanel() = default;
};

// MyScreenShot (rooms/): the screen capture behind the zoom backdrop.
class ScreenCapture : public ComponentInterface {
public:
    static constexpr const char* kBehaviourClass = "MyScreenShot";
    // Asks for a capture of the screen; a no-op while one is in flight.
    virtual void Capture() = 0;

protected:
    ~ScreenCapture() = default;
};

// EMP_Script (ads/): the mobile ads behaviour, as the game asks for it.
class MobileAds : public ComponentInterface {
public:
    static constexpr const char* kBehaviourClass = "EMP_Script";
    // The root's creation hook: starts the kit if it is not yet running.
    virtual void creation_step() = 0;
    // Every frame on Android.
    virtual void ita_ad_call() = 0;
    // The back key.
    virtual void Quit_fun() = 0;
    // Play or resume from the title screen.
    virtual void ShowBannerAds() = 0;
    // The walkthrough button on Android, and the share button.
    virtual void ShowRewardedAds() = 0;
    virtual void Share_Game() = 0;
    // The Android end page.
    virtual void final_app_ita() = 0;
    virtual void request_rating() = 0;
    virtual std::string developer_page_link() const = 0;
    virtual void share_screenshot(TextureRef image, const std::string& file_name, const std::string& message) = 0;
    // The rewarded outcome, shared with the HTML ad view.
    virtual void open_walkthrough() = 0;
    virtual void show_skip_toast() = 0;

protected:
    ~MobileAds() = default;
};

} // namespace lk
