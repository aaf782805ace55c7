#pragma once
// AndroidComplete: the end page on Android. When it is first shown it writes
// the score, arms the last interstitial (the mobile ads behaviour shows the
// cover for 3 s) and resets the game in memory. Two buttons of the page ask
// the store for a rating and share a screenshot of the page.
#include <cstdint>
#include <string>

#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;
struct InputField;

// The class-wide fields of AndroidComplete, one set per world.
struct AndroidCompleteState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class AndroidComplete : public BehaviourOf<AndroidComplete> {
public:
    static constexpr const char* kClassName = "AndroidComplete";

    AndroidComplete() = default;
    // A copy has no share of its own pending.
    AndroidComplete(const AndroidComplete& o)
        : BehaviourOf(o), oneStepShareMessage(o.oneStepShareMessage), OneStepScreenshotName(o.OneStepScreenshotName) {}

    // ---- scene setting
    InputField* oneStepShareMessage = nullptr; // holds the message of the screenshot share

    // ---- class-wide
    AndroidCompleteState& cs() const { return state<AndroidCompleteState>(); }

    void start() override;
    void update() override;

    // Bound to buttons of the page.
    void RequestRating();
    void ShareScreenshot();

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // A share that waits for its frame.
    void resume_copy(const AndroidComplete& original, const CloneMap& map);

private:
    // The share itself, once the frame that asked for it has been drawn.
    void CROneStepSharing();
    lk::Global* root_global() const;

    std::string OneStepScreenshotName = "My Game Score";
    // Frame in which a share was asked for; the share waits for a later frame.
    std::uint64_t share_frame_ = 0;
    bool share_pending_ = false;
};

} // namespace lk
