#pragma once
// MyScreenShot: captures the screen continuously through the screenshot kit.
// The latest capture is shown in a raw image scaled to the height of an image
// container, and that scale becomes the game state's ss_scale, by which the zoom
// backdrop is scaled.
//
// Capture() is asked for every frame a room is shown, so requests are
// coalesced: while one capture is in flight further requests are dropped, and
// its end (in the frame's completion step) applies the newest image.
#include "core/root_links.h"
#include "platform/behaviour.h"
#include "platform/texture.h"
#include "util/life_token.h"

namespace lk {

class BehaviourRegistry;
class Global;
class ScreenshotKit;
struct RawImage;
struct RectShape;

// The class-wide fields of MyScreenShot, one set per world.
struct MyScreenShotState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class MyScreenShot : public BehaviourOf<MyScreenShot, ScreenCapture> {
public:
    static constexpr const char* kClassName = "MyScreenShot";

    // ---- scene settings
    RawImage* m_Texture = nullptr;        // shows the latest capture
    RectShape* m_ImageContainer = nullptr; // the capture is fitted to its height

    // ---- class-wide
    MyScreenShotState& cs() const { return state<MyScreenShotState>(); }

    void start() override;

    // Asks for a capture of the screen; a no-op while one is in flight.
    void Capture() override;
    // The end of a capture: the raw image, its scale and ss_scale follow it.
    void OnCaptureEndDelegate();
    // Writes the latest capture to the data folder (a scene control's action).
    void OnSaveCallback();
    void OnDiscardCallback() {}

    bool capture_in_flight() const { return pending_.on; }
    const TextureRef& latest() const { return latest_; }

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // A capture in flight ends in the original: it is refused.
    std::string copy_refusal() const;
    // The captures, and the copy's own screenshot kit.
    void resume_copy(const MyScreenShot& original, const CloneMap& map);

private:
    // A copy of the behaviour has no capture of its own in flight.
    struct Pending {
        bool on = false;
        Pending() = default;
        Pending(const Pending&) {}
        Pending& operator=(const Pending&) { return *this; }
    };

    ScreenshotKit* kit();

    ScreenshotKit* m_ScreenshotManager = nullptr;
    TextureRef captured_; // the image of the capture in flight
    TextureRef latest_;   // the image shown
    Pending pending_;
    LifeToken token_;
};

} // namespace lk
