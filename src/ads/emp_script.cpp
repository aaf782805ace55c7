/*
 * Runs the mobile ads, dialogs and sharing through the platform's MobileKit, which may be absent
 * and is tested before use. creation_step records this behaviour as the world's live one, and
 * to_live uses that record to decide whether a dialog's answer still reaches its handler. The
 * first interstitial goes from ShowBannerAds through ita_new_ad_call, which puts up a cover and
 * sets a delay, to first_ita_Ad; the class-wide flag ita_fst_ad keeps it to one showing. The
 * end-screen interstitial has its own delayed pair and ignores that flag.
 */
#include "ads/emp_script.h"

#include <cstdint>
#include <utility>

#include "core/global.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/services/web_address.h"
#include "platform/world.h"

namespace lk {

using G = lk::Global;

// A dialog may outlive the behaviour that opened it (node destroyed, scene
// reloaded): its answer goes back only to a sender that is still alive and
// still the world's live ads behaviour, and is dropped otherwise.
template <class Fn>
std::function<void(int)> EMP_Script::to_live(Fn handler) {
    // The life token is tested first because self may dangle by the time the player answers; only
    // then may cs() be reached through it. The id is taken now, so an answer is also dropped when
    // a newer behaviour has since put its own id in live_id.
    return [self = this, alive = life_.watch(), id = id(), handler](int button) {
        if (!alive.expired() && self->cs().live_id == id) (self->*handler)(button);
    };
}

bool EMP_Script::on_android() const { return platform().kind == PlatformKind::Android; }

// Looks below Global's Canvas, or below the root when there is none. The result may be null, so
// callers test it before use.
Node* EMP_Script::under_canvas(const char* path) const {
    Node* base = cs().Global && cs().Global->Canvas ? cs().Global->Canvas : node()->root();
    return base->find(path);
}

// May run more than once: the kit is started only if it is not initialized yet, and ita_fst_ad is
// left alone, so a second run does not bring the first interstitial back.
void EMP_Script::creation_step() {
    cs().Global = node()->root()->get<G>();
    cs().live_id = id();
    cs().Ad_Timer = Ita_Ad_Timer;
    // The kit is Android's; elsewhere there is nothing to start.
    MobileKit* kit = platform().kit;
    if (on_android() && kit && !kit->initialized()) kit->init();
}

void EMP_Script::awake() { creation_step(); }

void EMP_Script::start() { cs().Global = node()->root()->get<G>(); }

void EMP_Script::on_destroy() {
    // The root keeps a plain pointer to its ads behaviour; a destroyed one must not be called.
    if (cs().Global && cs().Global->EMP_Script == this) cs().Global->EMP_Script = nullptr;
    // Clears the record only if it is still this behaviour's own. If id 7 is destroyed after id 9
    // took over, live_id stays 9 and the newer one's dialogs keep working.
    if (cs().live_id == id()) {
        cs().live_id = 0;
    }
}

// ---- interstitials ---------------------------------------------------------

void EMP_Script::ShowBannerAds() {
    if (!on_android()) return;
    ita_new_ad_call();
    if (MobileKit* kit = platform().kit) kit->show_banner();
}

// Does nothing unless the title is showing and an interstitial is loaded. Those early exits leave
// ita_fst_ad false, so a later call can try again.
void EMP_Script::ita_new_ad_call() {
    if (cs().ita_fst_ad) return;
    Node* title = under_canvas("Title");
    MobileKit* kit = platform().kit;
    if (!title || !title->active_self() || !kit || !kit->interstitial_loaded()) return;
    if (Node* cover = under_canvas("Ad_Loader")) cover->set_active(true);
    // The flag is not set here but when the delayed call runs, so another request within these 5
    // seconds also passes the test above; first_ita_Ad sorts that out.
    invoke<&EMP_Script::first_ita_Ad>(5);
}

void EMP_Script::first_ita_Ad() {
    // A second delayed call ends here, once the first has set the flag.
    if (cs().ita_fst_ad) return;
    // Set before the kit is asked, so this counts as the one showing whatever the kit then does.
    cs().ita_fst_ad = true;
    if (Node* cover = under_canvas("Ad_Loader")) cover->set_active(false);
    if (MobileKit* kit = platform().kit) kit->show_interstitial();
}

// Covers the screen for 3 seconds before the interstitial. It neither reads nor sets ita_fst_ad,
// so it works whether or not the first interstitial was shown.
void EMP_Script::final_app_ita() {
    if (Node* cover = under_canvas("Ad_Loader")) cover->set_active(true);
    invoke<&EMP_Script::final_ita_Ad>(3);
}

void EMP_Script::final_ita_Ad() {
    if (Node* cover = under_canvas("Ad_Loader")) cover->set_active(false);
    if (MobileKit* kit = platform().kit) kit->show_interstitial();
}

// The direct route: no cover, no delay and no change to ita_fst_ad. Without a loaded interstitial
// nothing happens.
void EMP_Script::ShowInterestialAds() {
    if (!on_android()) return;
    MobileKit* kit = platform().kit;
    if (kit && kit->interstitial_loaded()) kit->show_interstitial();
}

// ---- the walkthrough offer -------------------------------------------------

void EMP_Script::ShowRewardedAds() {
    if (!on_android()) return;
    MobileKit* kit = platform().kit;
    // From here the offer depends on what is loaded: with a rewarded ad ready the player is asked
    // to watch it, otherwise the dialog leads straight to the walkthrough link. Each dialog has
    // its own handler, so text and handler must be changed together.
    if (!kit) return;
    // A false return means no popup: nothing is attached and nothing follows.
    if (kit->rewarded_loaded())
        kit->show_dialog("Watch Walkthrough", "Watch a ad complete to see walkthrough", "WATCH", "Cancel",
                         to_live(&EMP_Script::OnAlertCompleteHandler));
    else
        kit->show_dialog("Need HELP", "Watch our Walkthrough for this game", "WATCH", "Cancel",
                         to_live(&EMP_Script::YoutubeAlertCompleteHandler));
}

void EMP_Script::OnAlertCompleteHandler(int buttonIndex) {
    MobileKit* kit = platform().kit;
    // Loading is tested again because the dialog can stay open for any length of time after
    // ShowRewardedAds made its test. Button 0 is the accepting one in all three dialog handlers.
    if (buttonIndex == 0 && kit && kit->rewarded_loaded()) kit->show_rewarded();
}

void EMP_Script::YoutubeAlertCompleteHandler(int buttonIndex) {
    if (buttonIndex == 0) open_walkthrough();
}

void EMP_Script::RV_Load() {
    if (MobileKit* kit = platform().kit) kit->load_rewarded();
}

std::string EMP_Script::walkthrough_link() const {
    G* g = cs().Global ? cs().Global : node()->root()->get<G>();
    if (!g || g->youtube.empty()) return "";
    return "https://" + g->youtube;
}

void EMP_Script::open_walkthrough() {
    std::string link = walkthrough_link();
    if (link.empty()) return;
    if (UrlOpener* opener = platform().url_opener) opener->open_url(link);
}

void EMP_Script::show_skip_toast() {
    if (MobileKit* kit = platform().kit) kit->show_toast(kSkipToast);
}

// ---- quitting --------------------------------------------------------------

void EMP_Script::Quit_fun() {
    if (!on_android()) return;
    if (MobileKit* kit = platform().kit)
        kit->show_dialog("Exit Game", "Do you really want to exit?", "Yes", "No",
                         to_live(&EMP_Script::QuitOnAlertCompleteHandler));
}

void EMP_Script::QuitOnAlertCompleteHandler(int buttonIndex) {
    // Any answer other than button 0 keeps the game running.
    if (buttonIndex != 0) return;
    if (AppServices* app = platform().app) app->quit();
}

// ---- sharing and the store -------------------------------------------------

std::string EMP_Script::store_link() const {
    const Platform& p = platform();
    // The running app's own identifier wins; the one in the game settings serves when the platform
    // has no app service.
    std::string app_id = p.app ? p.app->app_id() : world()->game().app_id;
    return "https://" + world()->game().host("store_host") + "/store/apps/details?id=" + app_id;
}

std::string EMP_Script::developer_page_link() const {
    const GameSettings& game = world()->game();
    return game.host("store_host") + "/store/apps/developer?id=" + game.host("developer_name");
}

void EMP_Script::Share_Game() {
    if (MobileKit* kit = platform().kit) kit->share_text(store_link());
}

void EMP_Script::request_rating() {
    if (MobileKit* kit = platform().kit) kit->request_review();
}

void EMP_Script::share_screenshot(TextureRef image, const std::string& file_name, const std::string& message) {
    // The kit takes the message before the file name, the reverse of this method's order. Both are
    // strings, so the compiler would not notice a swap.
    if (MobileKit* kit = platform().kit) kit->share_image(std::move(image), message, file_name, "");
}

// ---- registration ----------------------------------------------------------

void EMP_Script::register_class(BehaviourRegistry& reg) {
    reg.add<EMP_Script>()
        .summary("Mobile ads: banners, interstitials, the walkthrough offer, the quit dialog and sharing.")
        .setting("Ita_Ad_Timer", &EMP_Script::Ita_Ad_Timer, "inert: copied into Ad_Timer; no interstitial runs on a timer")
        .class_field("ad_loaded_msg", &EMP_ScriptState::ad_loaded_msg)
        .class_field("ad_msg", &EMP_ScriptState::ad_msg)
        .class_field("Ad_Timer", &EMP_ScriptState::Ad_Timer)
        .class_field("ita_fst_ad", &EMP_ScriptState::ita_fst_ad)
        .op("ShowBannerAds", &EMP_Script::ShowBannerAds)
        .op("ita_new_ad_call", &EMP_Script::ita_new_ad_call)
        .op("first_ita_Ad", &EMP_Script::first_ita_Ad)
        .op("final_ita_Ad", &EMP_Script::final_ita_Ad)
        .op("final_app_ita", &EMP_Script::final_app_ita)
        .op("ShowInterestialAds", &EMP_Script::ShowInterestialAds)
        .op("ShowRewardedAds", &EMP_Script::ShowRewardedAds)
        .op("OnAlertCompleteHandler", &EMP_Script::OnAlertCompleteHandler)
        .op("YoutubeAlertCompleteHandler", &EMP_Script::YoutubeAlertCompleteHandler)
        .op("RV_Load", &EMP_Script::RV_Load)
        .op("Share_Game", &EMP_Script::Share_Game)
        .op("Quit_fun", &EMP_Script::Quit_fun)
        .op("QuitOnAlertCompleteHandler", &EMP_Script::QuitOnAlertCompleteHandler)
        .op("ita_ad_call", &EMP_Script::ita_ad_call)
        .op("request_rating", &EMP_Script::request_rating)
        .op("open_walkthrough", &EMP_Script::open_walkthrough)
        .op("show_skip_toast", &EMP_Script::show_skip_toast)
        .check([](const EMP_Script& e, Findings& out) {
            Node* n = e.node();
            const G* g = n->root()->get<G>();
            if (!g) {
                out.push_back({n, "EMP_Script needs Global on the root node"});
                return;
            }
            // The same fallback as under_canvas, so the check searches where the running code
            // will.
            Node* canvas = g->Canvas ? g->Canvas : n->root();
            for (const char* path : {"Ad_Loader", "Title"})
                if (!canvas->find(path))
                    out.push_back({n, std::string("EMP_Script needs \"") + path + "\" under the root's Canvas"});
            // An empty youtube means no walkthrough; anything else must make an address.
            if (!g->youtube.empty() && !is_web_address("https://" + g->youtube))
                out.push_back({n, "the walkthrough link, https:// and the root's youtube setting, is not a web address"});
        });
}

void EMP_ScriptState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
