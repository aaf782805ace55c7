/*
 * Shows one HTML ad page in a web view owned by this object. start asks GD_Main for the address
 * and loads it off screen; the page then steers the game through short messages, which on_message
 * turns into closing, sound and frame changes or passes on to GD_Main. Closing runs through
 * GD_Main as well, which destroys the node.
 */
#include "ads/gd_ad.h"

#include "ads/gd_main.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "util/js_literal.h"

namespace lk {

void GD_AD::start() {
    Node* root = node()->root();
    cs().GD_Main = root->get<lk::GD_Main>();
    // An Escape already down at this point counts as held, so letting go of it closes the page.
    escape_held_ = world()->input().key_held(Key::Escape);
    Platform& p = platform();
    // The web view is an Android service; elsewhere the copy holds none.
    if (p.kind != PlatformKind::Android || !p.web_view) return;
    webView = p.web_view->create();
    if (!webView) return;
    // Placed before loading and showing, so the page stays out of sight until full_screen moves
    // it.
    webView->set_frame(kHiddenX, kHiddenY, kHiddenW, kHiddenH);
    std::string url = cs().GD_Main ? cs().GD_Main->page_url() : std::string();
    if (url.empty())
        log().warning("HTML ad page not loaded: the home portal host and the page path make no https address");
    else
        webView->load(url);
    webView->show();
    webView->set_message_listener([this](const std::string& path) { on_message(path); });
    webView->set_refused_listener([this](const std::string& origin) {
        log().warning("web view message ignored: it did not come from the loaded page (origin " +
                      js_string_literal(origin) + ")");
    });
}

void GD_AD::update() {
    const Input& in = world()->input();
    bool held = in.key_held(Key::Escape);
    // A press and release within one frame counts too.
    bool released = (escape_held_ || in.key_went_down(Key::Escape)) && !held;
    escape_held_ = held;
    if (!released || node()->marked_for_destroy()) return;
    log().info("Back Button was clicked.");
    CloseWebView();
}

void GD_AD::on_message(const std::string& path) {
    // A copy being replaced is done: its messages must not close the new one.
    if (node()->marked_for_destroy()) return;
    log().info("message.Path");
    if (path == "home") {
        CloseWebView();
    } else if (path == "skip") {
        if (cs().GD_Main) cs().GD_Main->ad_skip();
    } else if (path == "reward") {
        if (cs().GD_Main) cs().GD_Main->reward_complete();
    } else if (path == "ad_start") {
        if (AudioOut* audio = platform().audio) audio->set_master_volume(0);
        // Remembers that the silence is this page's doing; unmute acts only when this is set.
        muted_ = true;
        full_screen();
    }
}

void GD_AD::full_screen() {
    if (!webView) return;
    Platform& p = platform();
    // Without an app service the size falls back to 800 by 480.
    int w = p.app ? p.app->screen_width() : 800;
    int h = p.app ? p.app->screen_height() : 480;
    webView->set_frame(0, 0, w, h);
}

void GD_AD::CloseWebView() {
    if (AudioOut* audio = platform().audio) audio->set_master_volume(1);
    // Cleared before GD_Main removes the copy, so the unmute calls made there and in on_destroy
    // find nothing left to do.
    muted_ = false;
    webView.reset();
    if (cs().GD_Main) cs().GD_Main->CloseWebView();
}

void GD_AD::unmute() {
    if (!muted_) return;
    muted_ = false;
    if (AudioOut* audio = platform().audio) audio->set_master_volume(1);
}

// However the copy goes (replaced, removed by a control or the scene), a
// page that muted the game must not leave it muted.
void GD_AD::on_destroy() { unmute(); }

void GD_AD::register_class(BehaviourRegistry& reg) {
    reg.add<GD_AD>()
        .summary("One HTML ad page in a web view; sits on the inactive template \"gd_mc\".")
        .class_field("GD_Main", &GD_ADState::GD_Main)
        .op("CloseWebView", &GD_AD::CloseWebView);
}

void GD_ADState::remap(const CloneMap& m) {
    Codec<lk::GD_Main*>::remap(GD_Main, m);
}

// An empty text means the copy may go ahead, as for the template, which has no view.
std::string GD_AD::copy_refusal() const { return webView ? "its HTML ad page is open in a web view" : ""; }

// The copy constructor passes on only the base, leaving both flags false, so a copied world has to
// take them over here.
void GD_AD::resume_copy(const GD_AD& original, const CloneMap&) {
    escape_held_ = original.escape_held_;
    muted_ = original.muted_;
}

} // namespace lk
