/*
 * Runs buttons whose action is chosen by the node's name. The press takes the click lock and
 * shrinks the button; the release takes the input lock, restores the scale, calls act(), schedules
 * the return of both locks and saves. The click lock and the remembered scale are shared by all
 * buttons, while holding_ marks the one that owns the press, so a press that is given up has to
 * clear both marks. Children of a Keypad hand their release to it, apart from the two scroll
 * names.
 */
#include "rooms/click_fun.h"

#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "items/inventory_ops.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/services/web_address.h"
#include "platform/world.h"
#include "rooms/keypad.h"
#include "util/js_literal.h"

namespace lk {

using G = lk::Global;

namespace {

// A missing base or path is passed over, so a scene may leave out views that close_top_view()
// names.
void set_shown(Node* base, const std::string& path, bool on) {
    if (!base) return;
    if (Node* n = base->find(path)) n->set_active(on);
}

const Node* top_of(const Node* n) {
    while (n->parent()) n = n->parent();
    return n;
}

// Looks at the direct parent only; a Keypad further up does not make the button a key.
Keypad* lock_of(const Node* n) { return n->parent() ? n->parent()->get<Keypad>() : nullptr; }

} // namespace

void Click_fun::start() { cs().Global = node()->root()->get<G>(); }

// A button pressed in the same frame it was shown has not started yet.
G* Click_fun::root_global() const { return cs().Global ? cs().Global : node()->root()->get<G>(); }

Keypad* Click_fun::parent_lock() const { return lock_of(node()); }

void Click_fun::on_pointer_down() {
    log().info(std::string("click_fun") + fmt_bool(InputLock(*this).free()));
    // Refusing a second press also protects temp_scale, which would otherwise be overwritten
    // before the first button got its size back.
    if (cs().clk_enable != 0 || !InputLock(*this).free()) return;
    Vec3 s = node()->local_scale();
    cs().temp_scale = s;
    cs().clk_enable = 1;
    holding_ = true;
    // The tween is kept so that the release can stop it; keys of a number lock are not scaled.
    if (!parent_lock()) press_tween_ = tw::scale(node(), {s.x * 0.9f, s.y * 0.9f, s.z}, 0.1f);
}

void Click_fun::abandon_press(bool tween) {
    cs().clk_enable = 0;
    if (parent_lock()) return;
    // A shrink still running would write the scale at the same time as the way back, so it is
    // stopped first. A hidden button passes tween = false and gets its scale at once.
    if (press_tween_) press_tween_->kill();
    if (tween) press_tween_ = tw::scale(node(), cs().temp_scale, 0.1f);
    else node()->set_local_scale(cs().temp_scale);
}

void Click_fun::on_pointer_up() {
    // Only the release of a press that took the click lock acts.
    bool held = holding_;
    // Cleared before the checks below, so no early return leaves a stale hold for on_disable() to
    // act on.
    holding_ = false;
    // clk_enable alone is not enough: it is shared and may be 1 because of another button's press.
    if (!held || cs().clk_enable != 1) return;
    G* g = root_global();
    // Another action took the input lock since the press (or there is no
    // root to give it back): let go of the click lock so buttons keep working.
    if (!InputLock(*this).free() || !g) {
        abandon_press(true);
        return;
    }
    InputLock(*this).take();
    if (!parent_lock()) {
        if (press_tween_) press_tween_->kill();
        press_tween_ = tw::scale(node(), cs().temp_scale, 0.1f);
    }
    // The action may hide this very button, as closing a view can; holding_ is already false, so
    // on_disable() does nothing then and the locks are returned by the delayed calls.
    act(g);
    g->invoke<&InputLock::release_after_move>(0.2);
    invoke<&Click_fun::clk_enab_fun>(0.2);
    // Comes after act(), so the save holds what the action changed.
    saves::save(*g);
}

// A button hidden while held never gets its release.
void Click_fun::on_disable() {
    // Another button may own the shared click lock, so only the holder may free it.
    if (!holding_) return;
    holding_ = false;
    abandon_press(false);
}

void Click_fun::clk_enab_fun() { cs().clk_enable = 0; }

void Click_fun::act(G* g) {
    const std::string& name = node()->name();
    PlatformKind kind = platform().kind;
    bool web = kind == PlatformKind::Web;
    // The order of the tests matters: the scroll names come before the Keypad test, so they scroll
    // even under a lock, while any other child of a Keypad is a key, even one named "sound".
    if (name == "ipanel_down") {
        g->Play_Sound("Clk_snd");
        inventory::scroll_down(*g);
    } else if (name == "ipanel_up") {
        g->Play_Sound("Clk_snd");
        inventory::scroll_up(*g);
    } else if (Keypad* lock = parent_lock()) {
        lock->key_released(node());
    } else if (name == "zoom_close") {
        g->Play_Sound("Clk_snd");
        close_top_view(g);
    } else if (name == "share") {
        g->Play_Sound("Clk_snd");
        if (g->EMP_Script) g->EMP_Script->Share_Game();
    } else if (name == "Web_logo") {
        open_address(world()->game().host("home_portal_address"), web);
    } else if (name == "Android_link") {
        open_address(g->android, web);
    } else if (name == "Walkthrough") {
        // The web build opens the walkthrough address, Android shows a rewarded ad instead, and
        // other platforms do nothing.
        if (web) walkthrough_web(g);
        else if (kind == PlatformKind::Android && g->EMP_Script) g->EMP_Script->ShowRewardedAds();
    } else if (name == "sound") {
        sound_switch();
    }
}

void Click_fun::close_top_view(G* g) {
    log().info(std::string("zoom_close") + fmt_bool(state<GlobalState>().zoom));
    Node* root = node()->root();
    Node* canvas = g->Canvas ? g->Canvas : root;
    Node* views = g->zoom_container;
    std::string room = "Bg" + std::to_string(state<GlobalState>().current_bg);
    // Closes one level at a time. With room 3, zoom 5 and inner 2 open, the first close hides
    // "inner2" and shows "zoom5" again; the second hides "zoom5" and shows "Bg3".
    if (state<GlobalState>().inner_open) {
        if (state<GlobalState>().zoom) {
            set_shown(views, "zoom" + std::to_string(state<GlobalState>().current_zoom), true);
        } else {
            // The inner view was opened straight from the room, so no view remains and the
            // backdrop and close button go as well.
            set_shown(canvas, room, true);
            set_shown(views, "bg", false);
            set_shown(views, "zoom_close", false);
        }
        // The stored box is followed only if it is still a node of this tree; the test has to stay
        // ahead of the dereference.
        if (root && root->subtree_holds(state<GlobalState>().current_inner_box)) state<GlobalState>().current_inner_box->set_active(true);
        set_shown(views, "inner" + std::to_string(state<GlobalState>().current_inner_num), false);
        state<GlobalState>().inner_open = false;
    } else {
        state<GlobalState>().zoom = false;
        set_shown(canvas, room, true);
        set_shown(views, "bg", false);
        set_shown(views, "zoom_close", false);
        set_shown(views, "zoom" + std::to_string(state<GlobalState>().current_zoom), false);
    }
    set_shown(views, "ibg", false);
}

void Click_fun::walkthrough_web(G* g) {
    const GameSettings& game = world()->game();
    // A host the build leaves out matches no portal.
    const std::string& site = state<GlobalState>().website_name;
    auto is = [&site](const std::string& host) { return !host.empty() && site == host; };
    // Both branches ask for the web ad and differ only in the log; the address is opened
    // afterwards in either case.
    if (!is(game.host("home_portal_host")) && !is(game.host("home_portal_host2"))) {
        log().info("w_ad_calling");
        g->call(root_ops::kPlayWebAd);
    } else {
        g->call(root_ops::kPlayWebAd);
        log().info("qvm_www");
    }
    open_address(g->walkthrough, true);
}

void Click_fun::sound_switch() {
    Node* off = node()->find_child("off");
    if (!off) return;
    AudioOut* audio = platform().audio;
    // The "off" child is itself the switch's memory: shown means muted. If it is shown, resume is
    // true, the audio is unpaused and the mark is hidden. Without an audio output the mark still
    // flips.
    bool resume = off->active_self();
    if (audio) audio->set_paused(!resume);
    off->set_active(!resume);
}

void Click_fun::open_address(const std::string& address, bool new_tab) {
    // Anything but an http or https address is logged and dropped before it reaches either opener.
    if (!is_web_address(address)) {
        log().warning("address not opened (not http or https): " + js_string_literal(address));
        return;
    }
    Platform& p = platform();
    // The two ways do not stand in for each other: a new tab without a host page opens nothing,
    // even if a url_opener exists.
    if (new_tab) {
        if (p.host_page) p.host_page->open_in_new_tab(address);
    } else if (p.url_opener) {
        p.url_opener->open_url(address);
    }
}

void Click_fun::register_class(BehaviourRegistry& reg) {
    reg.add<Click_fun>()
        .summary("A named button: close, scroll, sound, share, links, walkthrough, or a key of a number lock.")
        .class_field("Global", &Click_funState::Global)
        .class_field("temp_scale", &Click_funState::temp_scale)
        .class_field("clk_enable", &Click_funState::clk_enable)
        .op("clk_enab_fun", &Click_fun::clk_enab_fun)
        .check([](const Click_fun& b, Findings& out) {
            const Node* n = b.node();
            const std::string& name = n->name();
            // Keys of a number lock go to the lock, except the scroll names.
            if (lock_of(n) && name != "ipanel_down" && name != "ipanel_up") return;
            // Without a Global on the topmost node only the sound button is judged, since the
            // other tests read the root's fields.
            const G* g = top_of(n)->get<G>();
            if (name == "sound" && !n->find_child("off"))
                out.push_back({n, "the sound button has no child \"off\""});
            if (name == "zoom_close" && g && !g->zoom_container)
                out.push_back({n, "the close button needs the root's zoom_container"});
            if (name == "Android_link" && g && !is_web_address(g->android))
                out.push_back({n, "Android_link opens the root's android address, which is not an http or https address"});
            if (name == "Walkthrough" && g && !is_web_address(g->walkthrough))
                out.push_back({n, "Walkthrough opens the root's walkthrough address, which is not an http or https address"});
        });
}

void Click_funState::remap(const CloneMap& m) {
    // The one pointer among the class-wide fields; the scale and the lock are plain values and
    // need no translation.
    Codec<lk::Global*>::remap(Global, m);
}

void Click_fun::resume_copy(const Click_fun& original, const CloneMap& map) {
    // A copy made while the button is held must accept the release too, so it takes over the hold.
    // The tween handle goes through the map, so that stopping it acts on the copy's tween and not
    // on the original's.
    holding_ = original.holding_;
    press_tween_ = copy_of(original.press_tween_, map);
}

} // namespace lk
