/*
 * Runs the end page: start fills in the score and resets the game, and two button operations ask
 * for a rating or a screenshot share. The mobile ads script of the Global is preferred for store
 * and share calls, with the platform's mobile kit as the fallback. A share takes two steps:
 * ShareScreenshot notes the frame, and update carries the share out in a later one.
 */
#include "items/android_complete.h"

#include <string>

#include "core/global.h"
#include "core/saves.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

// Falls back to a search from the root when the class-wide pointer is not set, for instance before
// start has run. The result is not stored.
lk::Global* AndroidComplete::root_global() const { return cs().Global ? cs().Global : node()->root()->get<lk::Global>(); }

void AndroidComplete::start() {
    cs().Global = node()->root()->get<lk::Global>();
    // The score is written before the check for a Global, so the page shows it even without one,
    // and before the reset at the end, which must not come earlier.
    if (Node* score = node()->find_child("Score"))
        if (auto* text = score->get<UIText>()) text->set_value(std::to_string(state<GlobalState>().Score));
    if (!cs().Global) return;
    if (platform().kind == PlatformKind::Android && cs().Global->EMP_Script) cs().Global->EMP_Script->final_app_ita();
    saves::reset(*cs().Global);
}

void AndroidComplete::RequestRating() {
    lk::Global* g = root_global();
    if (g && g->EMP_Script) g->EMP_Script->request_rating();
    else if (MobileKit* kit = platform().kit) kit->request_review();
}

void AndroidComplete::ShareScreenshot() {
    // The share captures the screen, so it waits until the frame in which it
    // was asked for has been drawn.
    share_frame_ = world()->frame();
    // There is one flag and one frame number, so pressing twice within a frame still gives a
    // single share.
    share_pending_ = true;
}

void AndroidComplete::update() {
    // Input is routed before updates in a tick. A press in frame 41 therefore meets update with 41
    // > 41, which fails, and the share goes out in frame 42.
    if (share_pending_ && world()->frame() > share_frame_) {
        // Cleared before the attempt, so a failed capture is logged once and not retried each
        // frame.
        share_pending_ = false;
        CROneStepSharing();
    }
}

void AndroidComplete::CROneStepSharing() {
    lk::Global* g = root_global();
    lk::MobileAds* ads = g ? g->EMP_Script : nullptr;
    // With an ads script the link replaces whatever the input field held, and the message is read
    // back from the field below. Without one the field's own text is sent.
    if (ads && oneStepShareMessage) oneStepShareMessage->text = ads->developer_page_link();
    ScreenshotKit* shots = platform().screenshot;
    TextureRef image = shots ? shots->capture_screen() : nullptr;
    if (!image) {
        log().warning("screenshot not shared: the screen could not be captured");
        return;
    }
    const std::string message = oneStepShareMessage ? oneStepShareMessage->text : std::string();
    if (ads) ads->share_screenshot(image, OneStepScreenshotName, message);
    else if (MobileKit* kit = platform().kit) kit->share_image(image, message, OneStepScreenshotName, "");
}

void AndroidComplete::register_class(BehaviourRegistry& reg) {
    reg.add<AndroidComplete>()
        .summary("The end page on Android: score, last interstitial, store rating and screenshot share.")
        .setting("oneStepShareMessage", &AndroidComplete::oneStepShareMessage, "the input field whose text a share sends")
        .field("OneStepScreenshotName", &AndroidComplete::OneStepScreenshotName, "file name of the shared screenshot")
        .class_field("Global", &AndroidCompleteState::Global)
        .op("RequestRating", &AndroidComplete::RequestRating)
        .op("ShareScreenshot", &AndroidComplete::ShareScreenshot)
        .plan([](const AndroidComplete& page, plan::Builder& out) {
            auto& s = out.step(plan::StepKind::End, page.node(), "the end page on Android");
            s.at_node = false;
            s.needs.push_back(plan::Fact::end());
        })
        .check([](const AndroidComplete& a, Findings& out) {
            // Reports at check time what start and the share pass over silently: a missing score
            // text or input field does not stop the page.
            const Node* n = a.node();
            const Node* score = n->find_child("Score");
            if (!score || !score->get<UIText>()) out.push_back({n, "the end page has no child \"Score\" with a text"});
            if (!a.oneStepShareMessage) out.push_back({n, "oneStepShareMessage names no input field"});
        });
}

// Redirects the pointer to the copied Global; otherwise the page in the copy would reset and use
// the one of the original world.
void AndroidCompleteState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

// The copy constructor leaves both fields at their defaults, so a waiting share is restored here.
// The frame number still fits because the copied world continues with the same frame count.
void AndroidComplete::resume_copy(const AndroidComplete& original, const CloneMap&) {
    share_frame_ = original.share_frame_;
    share_pending_ = original.share_pending_;
}

} // namespace lk
