#include "ads/emp_script.h"

#include "platform/registry.h"

namespace lk {

void EMP_Script::register_class(BehaviourRegistry& reg) {
    reg.add<EMP_Script>()
        .summary("Mobile ads: banners, interstitials, the walkthrough offer and the quit dialog.")
        .op("ita_ad_call", &EMP_Script::ita_ad_call)
        .op("Quit_fun", &EMP_Script::Quit_fun)
        .op("ShowBannerAds", &EMP_Script::ShowBannerAds)
        .op("Share_Game", &EMP_Script::Share_Game)
        .op("ShowRewardedAds", &EMP_Script::ShowRewardedAds);
}

} // namespace lk
