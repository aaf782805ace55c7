#pragma once
// The web build's ad controller: which advertising network serves the portal
// the game is embedded in. At start-up the game fetches the ad-controller
// file (asset host first, the home portal host once as fall-back); every ad
// request then picks the network for `website_name` and calls the matching
// function of the host page. The state lives in the world: the file in
// AdsState (ads/ads_state.h), `website_name`, `ad_json` and `ad_alert_val`
// in GlobalState. The scenes call the operations below on the root
// (Global.play_web_ad, ...); each acts for the root it is given. Nothing of
// it runs on Android.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace lk {

class BehaviourRegistry;
class Global;
struct GameSettings;

// One element of the ad-controller file. Every member is text; a portal is
// listed in a member when its name occurs in it.
struct WebNames {
    std::string gd_websites;
    std::string a4g_websites;
    std::string adinplay_websites;
    std::string cpm_websites;
    std::string others_ad;

    static constexpr std::array<std::pair<const char*, std::string WebNames::*>, 5> kFields{{
        {"gd_websites", &WebNames::gd_websites},
        {"a4g_websites", &WebNames::a4g_websites},
        {"adinplay_websites", &WebNames::adinplay_websites},
        {"cpm_websites", &WebNames::cpm_websites},
        {"others_ad", &WebNames::others_ad},
    }};
};

namespace web_ads {

// Keys of the scene's game.hosts that the controller reads.
inline constexpr const char* kAssetHost = "html5_asset_host";
inline constexpr const char* kGameId = "html5_game_id";
inline constexpr const char* kHomePortalHost = "home_portal_host";

// Bridge functions of the host page.
inline constexpr const char* kSyncFiles = "SyncFiles";
inline constexpr const char* kGdAd = "gd_ad_fun";
inline constexpr const char* kA4gAd = "a4g_ad_fun";
inline constexpr const char* kAdinplayAd = "adinplay_ad_fun";
inline constexpr const char* kCpmAd = "cpm_ad_fun";

// Name of the portal ad SDK's node below the root.
inline constexpr const char* kSdkNode = "ad_sdk";

// The address of attempt 0 (asset host) or 1 (home portal host); empty when
// the build leaves the host (or, for attempt 0, the game's identifier) out.
std::string controller_address(const GameSettings& game, int attempt);

// Reads a fetched body: a JSON array of at least one object whose known
// members are text. Anything else is refused (false, with the reason).
bool read_controller_file(const std::string& body, std::vector<WebNames>& out, std::string& reason);

enum class Action { GdAfter10s, GdRepeating, Cpm, A4g, Adinplay };

struct Choice {
    int row;              // 1 to 10 of the decision table
    const char* log_line;
    Action action;
};

// The network for one ad request. `names` is read only when `ad_json` is set.
Choice choose(bool ad_json, const std::vector<WebNames>& names, const std::string& website);

// The start-up fetch of the ad-controller file: attempt 0, then 1 once.
void start_fetch(Global& g, int attempt);

// The root's operations (Global.play_web_ad, skip_adfun, gd_ads_calling,
// vexa_call, skip_ad_alert_show, ad_alert_hide).
void play_web_ad(Global& g);
void skip_adfun(Global& g);
void gd_ads_calling(Global& g);
void vexa_call(Global& g, const std::string& domain);
void skip_ad_alert_show(Global& g);
void ad_alert_hide(Global& g);

// Adds the operations above to Global's entry, and the fetch to its start.
void register_ops(BehaviourRegistry& reg);

} // namespace web_ads
} // namespace lk
