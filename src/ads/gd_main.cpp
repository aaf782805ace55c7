/*
 * Opens the portal's HTML ad pages on Android by cloning the template gd_mc under the root; the
 * clone's GD_AD then asks page_url what to load. The choice between rewarded and interstitial
 * travels through the class-wide RV_ad_show. Messages come back from GD_AD: skip and reward go on
 * to Global's EMP_Script, and closing removes the clone.
 */
#include "ads/gd_main.h"

#include "ads/emp_script.h"
#include "ads/gd_ad.h"
#include "core/global.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/services/web_address.h"
#include "platform/world.h"

namespace lk {

Node* live_ad_copy(Node* root) {
    if (!root) return nullptr;
    for (int i = 0; i < root->child_count(); ++i) {
        Node* c = root->child(i);
        // A destroyed copy stays among the children until the frame ends. Skipping marked ones
        // lets open_page's loop move on to the next copy, and lets a new copy be found while an
        // old one is still there.
        if (c->name() == "gd_ad_mc" && !c->marked_for_destroy()) return c;
    }
    return nullptr;
}

void GD_Main::start() {
    Node* root = node()->root();
    cs().Global = root->get<lk::Global>();
    cs().game_mc = root->find_child("gd_mc");
}

std::string GD_Main::page_url() const {
    const GameSettings& game = world()->game();
    std::string host = game.host("home_portal_host");
    std::string path = cs().RV_ad_show ? game.host("rv_ad_path", kRewardedPath) : game.host("ita_ad_path", kInterstitialPath);
    // The page must be the portal's own: a path may not name another host
    // ("//other.test/...", "@other.test/..."), nor the host carry a path or
    // user part of its own.
    auto portal = parse_web_address("https://" + host + "/");
    std::string url = "https://" + host + path;
    auto page = web_origin(url);
    // Order matters: portal and page are tested before they are dereferenced. A path of "page"
    // fails for lacking the leading slash, "//x/page" fails the double-slash test, and "/page"
    // goes on to the origin comparison.
    if (!portal || portal->rest != "/" || host.find('@') != std::string::npos || path.empty() || path[0] != '/' ||
        path.rfind("//", 0) == 0 || !page || !same_origin(*page, *web_origin("https://" + host + "/")))
        return {};
    return url;
}

void GD_Main::open_page(bool rewarded) {
    if (platform().kind != PlatformKind::Android) return;
    // Must be set before the copy starts, because page_url reads it at that moment to pick the
    // path.
    cs().RV_ad_show = rewarded;
    Node* root = node()->root();
    // Earlier copies go without their closing step; their views close with
    // them, and a page that had muted the game gives the sound back.
    for (int i = 0; i < 3; ++i)
        if (Node* old = live_ad_copy(root)) remove_copy(old);
    if (!cs().game_mc) return;
    Node* copy = root->add_child(cs().game_mc->clone());
    cs().temp_game_mc = copy;
    copy->set_local_position({0, 0, 0});
    copy->set_active(true);
    copy->set_local_scale({1, 1, 1});
    // live_ad_copy finds copies by this name alone; without it neither closing nor the next
    // open_page would remove this one.
    copy->set_name("gd_ad_mc");
}

void GD_Main::Ita_Call() { open_page(false); }
void GD_Main::RV_call() { open_page(true); }

// Does nothing once CloseWebView has cleared temp_game_mc.
void GD_Main::ad_starting() {
    if (!cs().temp_game_mc) return;
    if (auto* ad = cs().temp_game_mc->get<GD_AD>()) ad->full_screen();
}

void GD_Main::web_smallscreen() { ad_starting(); }

void GD_Main::ad_skip() {
    if (cs().Global && cs().Global->EMP_Script) cs().Global->EMP_Script->show_skip_toast();
}

void GD_Main::reward_complete() {
    if (cs().Global && cs().Global->EMP_Script) cs().Global->EMP_Script->open_walkthrough();
}

void GD_Main::CloseWebView() {
    if (Node* copy = live_ad_copy(node()->root())) remove_copy(copy);
    // Cleared so that a later ad_starting does not reach a destroyed node.
    cs().temp_game_mc = nullptr;
}

// Unmuting first also clears the old page's mute flag. Otherwise its destruction at the end of the
// frame could turn the sound back on after a new page had muted it.
void GD_Main::remove_copy(Node* copy) {
    // At once, not when the copy is destroyed at the end of the frame.
    if (auto* ad = copy->get<GD_AD>()) ad->unmute();
    copy->destroy();
}

void GD_Main::register_class(BehaviourRegistry& reg) {
    reg.add<GD_Main>()
        .summary("On the root beside Global: opens the home portal's HTML ad pages in a web view (Android).")
        .class_field("RV_ad_show", &GD_MainState::RV_ad_show)
        .class_field("game_mc", &GD_MainState::game_mc)
        .class_field("temp_game_mc", &GD_MainState::temp_game_mc)
        .class_field("Global", &GD_MainState::Global)
        .op("Ita_Call", &GD_Main::Ita_Call)
        .op("RV_call", &GD_Main::RV_call)
        .op("ad_starting", &GD_Main::ad_starting)
        .op("web_smallscreen", &GD_Main::web_smallscreen)
        .op("ad_skip", &GD_Main::ad_skip)
        .op("reward_complete", &GD_Main::reward_complete)
        .op("CloseWebView", &GD_Main::CloseWebView)
        .check([](const GD_Main& m, Findings& out) {
            const Node* self = m.node();
            if (self->parent()) {
                out.push_back({self, "GD_Main belongs on the root node, beside Global"});
                // Stops here because the tests below take this node to be the root.
                return;
            }
            const Node* root = self;
            const Node* tpl = root->find_child("gd_mc");
            if (!tpl) {
                out.push_back({self, "the root has no child \"gd_mc\" (the HTML ad page template)"});
            } else {
                if (!tpl->get<GD_AD>()) out.push_back({tpl, "\"gd_mc\" carries no GD_AD"});
                if (tpl->active_self())
                    out.push_back({tpl, "\"gd_mc\" must be inactive: an active template opens a page at start"});
            }
            const auto* g = root->get<lk::Global>();
            if (!g || !g->EMP_Script)
                out.push_back({self, "Global has no EMP_Script: the page's \"reward\" and \"skip\" would do nothing"});
        });
}

// RV_ad_show is a plain value and needs nothing here; the node and behaviour pointers do, as would
// any pointer added to the state.
void GD_MainState::remap(const CloneMap& m) {
    Codec<Node*>::remap(game_mc, m);
    Codec<Node*>::remap(temp_game_mc, m);
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
