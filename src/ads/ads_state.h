#pragma once
// The ads glue's part of the world's state (platform/state.h): what the web
// portal ads and the rewarded ads keep besides GlobalState's ad flags.
#include <vector>

#include "ads/web_ad_controller.h"

namespace lk {

struct AdsState {
    std::vector<WebNames> web_names; // the ad-controller file; set only by an answered fetch
    int rewarded_subscription = 0;   // the kit's id while subscribed to rewarded-ad events, 0 when not
};

} // namespace lk
