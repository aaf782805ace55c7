#pragma once
// The rewarded ad's outcome on Android: while the root is enabled it is
// subscribed to the kit's rewarded-ad events; a completed ad opens the
// walkthrough (https:// and the root's youtube setting), a skipped one shows
// the toast kSkipToast. The scenes can call the outcomes as
// Global.RewardedAdCompletedHandler and Global.RewardedAdSkippedHandler.
#include <string>

namespace lk {

class BehaviourRegistry;
class Global;

namespace rewarded_ads {

// What a player who skipped the ad is told (also EMP_Script's skip toast).
inline constexpr const char* kSkipToast = "Please Watch a ad complete to see walkthrough";

void completed(Global& g, const std::string& network, const std::string& placement);
void skipped(Global& g, const std::string& network, const std::string& placement);

// Adds the outcomes to Global's entry (an argument, such as [network,
// placement], is ignored) and the subscription to its enable and disable.
void register_ops(BehaviourRegistry& reg);

} // namespace rewarded_ads
} // namespace lk
