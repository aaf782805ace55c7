#pragma once
// EMP_Script: the mobile ads behaviour — the kit's start-up, banners,
// interstitials, the walkthrough offer and the quit dialog.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;

class EMP_Script : public BehaviourOf<EMP_Script> {
public:
    static constexpr const char* kClassName = "EMP_Script";

    // Run by the root behaviour as soon as it is created.
    void creation_step() {}
    // Every frame on Android, from the root behaviour.
    void ita_ad_call() {}
    // The back key: asks whether to quit.
    void Quit_fun() {}
    void ShowBannerAds() {}
    void Share_Game() {}
    void ShowRewardedAds() {}

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
