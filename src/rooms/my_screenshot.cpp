/*
 * Keeps the latest picture of the screen and derives ss_scale from it. Capture() puts an image in
 * captured_ and posts its completion to a queue, or completes at once where the platform has none.
 * OnCaptureEndDelegate() then moves the image to latest_, shows it and writes the scale, and
 * pending_.on blocks new requests in between.
 */
#include "rooms/my_screenshot.h"

#include <memory>

#include "core/global.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

using G = lk::Global;

void MyScreenShot::start() {
    cs().Global = node()->root()->get<G>();
    m_ScreenshotManager = platform().screenshot;
}

// The room may ask before this behaviour has started.
ScreenshotKit* MyScreenShot::kit() {
    if (!m_ScreenshotManager) m_ScreenshotManager = platform().screenshot;
    return m_ScreenshotManager;
}

void MyScreenShot::Capture() {
    if (pending_.on) return;
    ScreenshotKit* k = kit();
    if (!k) return;
    pending_.on = true;
    captured_ = k->capture_screen();
    CompletionQueue* queue = platform().completions;
    if (!queue) {
        OnCaptureEndDelegate();
        return;
    }
    // The queue may run this after the behaviour is gone, so the raw this is used only while the
    // token is alive.
    std::weak_ptr<char> alive = token_.watch();
    queue->post([this, alive] {
        if (!alive.expired()) OnCaptureEndDelegate();
    });
}

void MyScreenShot::OnCaptureEndDelegate() {
    pending_.on = false;
    // A capture that returned no image leaves the previous picture in place.
    if (captured_) latest_ = std::move(captured_);
    captured_.reset();
    if (!latest_) return; // nothing captured yet: everything stays as it is
    if (m_Texture) m_Texture->set_texture(latest_);
    if (!m_ImageContainer || latest_->height <= 0) return; // no scale from an empty picture
    // One factor for all axes keeps the picture's proportions. A container 10 high and a picture
    // 1000 high give 0.01, which Zoom_Touch multiplies by 100 for its backdrop.
    float h = m_ImageContainer->size.y / static_cast<float>(latest_->height);
    if (m_Texture) m_Texture->node()->set_local_scale({h, h, h});
    state<GlobalState>().ss_scale = h;
}

void MyScreenShot::OnSaveCallback() {
    ScreenshotKit* k = kit();
    Storage* storage = platform().storage;
    if (!k || !storage || !latest_) {
        log().warning("screenshot not saved: no capture yet");
        return;
    }
    std::string error;
    if (!k->export_png(latest_, storage->data_path() + "screenshot.png", &error))
        log().error("screenshot not saved: " + error);
}

void MyScreenShot::register_class(BehaviourRegistry& reg) {
    reg.add<MyScreenShot>()
        .summary("Captures the screen continuously; the zoom backdrop follows the capture's scale.")
        .setting("m_Texture", &MyScreenShot::m_Texture, "a node with a raw image that shows the latest capture")
        .setting("m_ImageContainer", &MyScreenShot::m_ImageContainer, "a node with a rect whose height the capture is fitted to")
        .class_field("Global", &MyScreenShotState::Global)
        .op("Capture", &MyScreenShot::Capture)
        .op("OnCaptureEndDelegate", &MyScreenShot::OnCaptureEndDelegate)
        .op("OnSaveCallback", &MyScreenShot::OnSaveCallback)
        .op("OnDiscardCallback", &MyScreenShot::OnDiscardCallback);
}

void MyScreenShotState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

std::string MyScreenShot::copy_refusal() const { return pending_.on ? "a screen capture is in flight" : ""; }

void MyScreenShot::resume_copy(const MyScreenShot& original, const CloneMap&) {
    // The kit is fetched anew instead of copying the original's pointer. If the original had none
    // yet, null stays and kit() fetches it on first use.
    m_ScreenshotManager = original.m_ScreenshotManager ? platform().screenshot : nullptr;
    captured_ = original.captured_;
    latest_ = original.latest_;
}

} // namespace lk
