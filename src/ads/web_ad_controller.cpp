/*
 * Fetches a JSON list of portal names per ad network and uses its first element to pick the
 * host-page function for an ad request. start_fetch asks one address, fetch_done judges the
 * answer, and a failed attempt 0 leads to attempt 1. Success stores the list in AdsState and sets
 * ad_json, without which choose does not read the list. vexa_call supplies website_name, the name
 * looked up in the list, so it should arrive before the first request.
 */
#include "ads/web_ad_controller.h"

#include <memory>

#include "ads/ads_state.h"
#include "core/global.h"
#include "platform/game_settings.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "util/json_helper.h"

namespace lk::web_ads {

namespace {

// A plain substring test: the field "alpha,beta" lists "beta", and also "bet".
bool lists(const std::string& field, const std::string& website) { return field.find(website) != std::string::npos; }

bool is_web(const Global& g) { return g.platform().kind == PlatformKind::Web; }
bool is_android(const Global& g) { return g.platform().kind == PlatformKind::Android; }

void bridge(Global& g, const char* name) {
    if (HostPage* page = g.platform().host_page) page->call_bridge(name, {});
}

// Searches below Canvas when the root has one, else below the root's own node. The result can be
// null, which both callers test.
Node* ad_alert(Global& g) {
    Node* base = g.Canvas ? g.Canvas : g.node();
    return base->find("inventory/ad_alert");
}

std::vector<WebNames>& web_names(Global& g) { return g.state<AdsState>().web_names; }

void fetch_at_start(Global& g) { start_fetch(g, 0); }

// The answered fetch: logs which network the portal gets.
void apply_file(Global& g) {
    g.gs().ad_json = true;
    g.log().info("json_loaded");
    // There is a first element because read_controller_file refuses an empty array before
    // fetch_done gets here.
    const WebNames& w = web_names(g).front();
    const std::string& site = g.gs().website_name;
    // The tests follow the order of rows 2 to 6 in choose. Apart from switching on the SDK node
    // they only log; the network itself is picked again at each request.
    if (lists(w.gd_websites, site)) {
        g.log().info("apply_run_gd_ad");
    } else if (lists(w.cpm_websites, site)) {
        g.log().info("apply_run_cpm");
    } else if (lists(w.a4g_websites, site)) {
        g.log().info("apply_run_a4g_ad");
    } else if (lists(w.adinplay_websites, site)) {
        g.log().info("apply_run_adinplay_ad");
    } else if (w.others_ad.find("gd_websites") != std::string::npos) {
        if (Node* sdk = g.node()->find(kSdkNode)) sdk->set_active(true);
    }
}

void fetch_failed(Global& g, int attempt, const std::string& url, const std::string& reason) {
    g.log().warning("ad controller file not read from " + (url.empty() ? std::string("(no address)") : url) +
                    ": " + reason);
    g.log().info("not_load_json");
    // Only attempt 0 starts another fetch, so the chain ends after attempt 1.
    if (attempt == 0) start_fetch(g, 1);
    g.gs().ad_json = false;
}

// Checks transport, then status, then body; the first that fails sets the reason, so a 404 is
// reported as "HTTP 404" and its body is not parsed.
void fetch_done(Global& g, int attempt, const std::string& url, const HttpResponse& r) {
    std::string reason;
    if (r.network_error) {
        reason = r.error.empty() ? "network error" : r.error;
    } else if (r.status < 200 || r.status > 299) {
        reason = "HTTP " + std::to_string(r.status);
    } else {
        std::vector<WebNames> names;
        // Parsed into a local list, so a refused body leaves the stored one as it was.
        if (read_controller_file(r.body, names, reason)) {
            web_names(g) = std::move(names);
            apply_file(g);
            return;
        }
    }
    fetch_failed(g, attempt, url, reason);
}

} // namespace

std::string controller_address(const GameSettings& game, int attempt) {
    if (attempt == 0) {
        std::string host = game.host(kAssetHost), id = game.host(kGameId);
        if (host.empty() || id.empty()) return "";
        return "https://" + host + "/" + id + "/Ad_Controller.json";
    }
    std::string host = game.host(kHomePortalHost);
    if (host.empty()) return "";
    return "https://" + host + "/games/Vexa3D/JSON/Ad_Controller.json";
}

bool read_controller_file(const std::string& body, std::vector<WebNames>& out, std::string& reason) {
    auto names = JsonHelper::GetArray<WebNames>(body);
    if (!names) {
        reason = "not a JSON array of objects with text members";
        return false;
    }
    // Refused here because apply_file takes the first element without a test.
    if (names->empty()) {
        reason = "the array is empty";
        return false;
    }
    out = std::move(*names);
    return true;
}

// The first matching row wins: a portal listed for both gd and cpm gets row 2. Rows 6 to 9 search
// others_ad for the name of a member, not of a portal, which sets the network for portals listed
// nowhere; row 10 takes the rest. For example, a portal found only in a4g_websites gets row 4, and
// an unlisted one with others_ad "cpm_websites" gets row 7.
Choice choose(bool ad_json, const std::vector<WebNames>& names, const std::string& website) {
    if (!ad_json || names.empty()) return {1, "json_fail_run_gd_ad", Action::GdAfter10s};
    const WebNames& w = names.front();
    if (lists(w.gd_websites, website)) return {2, "run_gd_ad", Action::GdAfter10s};
    if (lists(w.cpm_websites, website)) return {3, "run_cpm", Action::Cpm};
    if (lists(w.a4g_websites, website)) return {4, "run_a4g_ad", Action::A4g};
    if (lists(w.adinplay_websites, website)) return {5, "run_adinplay_ad", Action::Adinplay};
    const std::string& other = w.others_ad;
    if (other.find("gd_websites") != std::string::npos) return {6, "other_gd_ad", Action::GdRepeating};
    if (other.find("cpm_websites") != std::string::npos) return {7, "other_run_cpm", Action::Cpm};
    if (other.find("a4g_websites") != std::string::npos) return {8, "other_run_a4g_ad", Action::A4g};
    if (other.find("adinplay_websites") != std::string::npos) return {9, "other_run_adinplay_ad", Action::Adinplay};
    return {10, "other_run_error_a4g_ad", Action::A4g};
}

void start_fetch(Global& g, int attempt) {
    if (!is_web(g)) return;
    std::string url = controller_address(g.world()->game(), attempt);
    Http* http = g.platform().http;
    // A missing address or service counts as a failed fetch, so a build without an asset host
    // still goes on to the home portal.
    if (url.empty() || !http) {
        fetch_failed(g, attempt, url, url.empty() ? "the build names no host for it" : "no http service");
        return;
    }
    // The answer can come after a scene change destroyed this root.
    std::weak_ptr<char> alive = g.life().watch();
    Global* target = &g;
    http->get(url, [target, alive, attempt, url](const HttpResponse& r) {
        // Must stay ahead of any use of target, a plain pointer that dangles once the root is
        // gone.
        if (alive.expired()) return;
        fetch_done(*target, attempt, url, r);
    });
}

void play_web_ad(Global& g) {
    if (!is_web(g)) return;
    g.log().info("web_name..." + g.gs().website_name);
    Choice c = choose(g.gs().ad_json, web_names(g), g.gs().website_name);
    g.log().info(c.log_line);
    switch (c.action) {
    case Action::GdAfter10s: g.invoke<&gd_ads_calling>(10); break;
    // Each request adds one more schedule; none is cancelled.
    case Action::GdRepeating: g.invoke_repeating<&gd_ads_calling>(20, 300); break;
    // The networks from here on are called at once, with no delay.
    case Action::Cpm: bridge(g, kCpmAd); break;
    case Action::A4g: bridge(g, kA4gAd); break;
    case Action::Adinplay: bridge(g, kAdinplayAd); break;
    }
}

void skip_adfun(Global& g) {
    if (is_web(g)) play_web_ad(g);
}

void gd_ads_calling(Global& g) {
    // Tested again because scenes can call this operation directly, not only through play_web_ad.
    if (!is_web(g)) return;
    bridge(g, kGdAd);
    g.log().info("gd...playing");
}

void vexa_call(Global& g, const std::string& domain) {
    if (is_android(g)) return;
    // The domain is data from the page: it is only compared and logged.
    g.log().info("domain_name........." + domain);
    g.log().info("template_version............orvelin_template_v23");
    g.log().info("save_variable" + g.gs().game_name);
    g.gs().website_name = domain;
}

void skip_ad_alert_show(Global& g) {
    if (is_android(g) || g.gs().ad_alert_val) return;
    Node* alert = ad_alert(g);
    // Returns before the flag is set, so a call made while the alert is inactive does not use up
    // its one showing.
    if (!alert || !alert->active_in_hierarchy()) return;
    g.gs().ad_alert_val = true;
    // The alert starts at height 2.72, slides to 2.11 within one second, starts back after five
    // and is hidden at eight, when the slide back is over.
    alert->set_local_position({-1, 2.72f, 0});
    g.log().info("ad_alert......................");
    tw::local_move(alert, {-1, 2.11f, 0}, 1);
    tw::local_move(alert, {-1, 2.72f, 0}, 1)->set_delay(5);
    g.invoke<&ad_alert_hide>(8);
}

void ad_alert_hide(Global& g) {
    if (is_android(g)) return;
    if (Node* alert = ad_alert(g)) alert->set_active(false);
}

void register_ops(BehaviourRegistry& reg) {
    reg.extend<Global>()
        .op<&play_web_ad>(root_ops::kPlayWebAd)
        .op<&skip_adfun>("skip_adfun")
        .op<&gd_ads_calling>("gd_ads_calling")
        .op<&vexa_call>("vexa_call")
        .op<&skip_ad_alert_show>("skip_ad_alert_show")
        .op<&ad_alert_hide>("ad_alert_hide")
        .hook<&fetch_at_start>(ClassHook::Start);
}

} // namespace lk::web_ads
