/*
 * Ties the rewarded-ad events of the platform kit to the root's lifecycle and turns their two
 * outcomes into an opened page or a toast. The subscription number in AdsState is the shared
 * state: 0 means not subscribed, and the enable, disable and copy hooks keep it current. Kit
 * events and scene calls end in the same two functions.
 */
#include "ads/rewarded_ads.h"

#include "ads/ads_state.h"
#include "core/global.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk::rewarded_ads {

namespace {

void subscribe(Global& g) {
    MobileKit* kit = g.platform().kit;
    int& subscription = g.state<AdsState>().rewarded_subscription;
    // A number other than 0 is a live subscription; a second one would overwrite it, and the first
    // could then no longer be removed.
    if (g.platform().kind != PlatformKind::Android || !kit || subscription != 0) return;
    // The callbacks keep this plain pointer, so the subscription must end before the root does.
    Global* target = &g;
    subscription = kit->subscribe_rewarded(
        [target](const std::string& network, const std::string& placement) {
            completed(*target, network, placement);
        },
        [target](const std::string& network, const std::string& placement) {
            skipped(*target, network, placement);
        });
}

void unsubscribe(Global& g) {
    int& subscription = g.state<AdsState>().rewarded_subscription;
    if (subscription == 0) return;
    if (MobileKit* kit = g.platform().kit) kit->unsubscribe_rewarded(subscription);
    subscription = 0;
}

// A copied world holds the original kit's subscription number; the copy
// subscribes to its own kit instead.
void resubscribe(Global& g) {
    int& subscription = g.state<AdsState>().rewarded_subscription;
    const bool was = subscription != 0;
    // Cleared first because subscribe does nothing while the number is not 0.
    subscription = 0;
    if (was) subscribe(g);
}

} // namespace

void completed(Global& g, const std::string& /*network*/, const std::string& /*placement*/) {
    g.log().info("Rewarded ad has completed. The user should be rewarded now.");
    // Without a youtube setting the completion is only logged.
    if (g.youtube.empty()) return;
    if (UrlOpener* opener = g.platform().url_opener) opener->open_url("https://" + g.youtube);
}

void skipped(Global& g, const std::string& /*network*/, const std::string& /*placement*/) {
    if (MobileKit* kit = g.platform().kit) kit->show_toast(kSkipToast);
}

namespace {
void completed_op(Global& g) { completed(g, "", ""); }
void skipped_op(Global& g) { skipped(g, "", ""); }
} // namespace

void register_ops(BehaviourRegistry& reg) {
    reg.extend<Global>()
        .op<&completed_op>("RewardedAdCompletedHandler")
        .op<&skipped_op>("RewardedAdSkippedHandler")
        .hook<&subscribe>(ClassHook::Enable)
        .hook<&unsubscribe>(ClassHook::Disable)
        .hook<&resubscribe>(ClassHook::Copy);
}

} // namespace lk::rewarded_ads
