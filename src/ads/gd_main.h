#pragma once
// GD_Main: the HTML ad route on Android. It sits on the root beside Global
// and opens an advertisement page of the home portal in a web view by
// copying the inactive template "gd_mc" (which carries GD_AD) to the live
// copy "gd_ad_mc"; the copy runs the page and closes itself.
#include <string>

#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of GD_Main, one set per world.
struct GD_MainState {
    bool RV_ad_show = false; // the next copy loads the rewarded page (else the interstitial one)
    Node* game_mc = nullptr; // the template, the root's child "gd_mc"
    Node* temp_game_mc = nullptr; // the live copy; none while no page is open
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class GD_Main : public BehaviourOf<GD_Main> {
public:
    static constexpr const char* kClassName = "GD_Main";

    // Where the pages live, below the home portal host (game.hosts keys
    // "rv_ad_path" and "ita_ad_path" may move them).
    static constexpr const char* kRewardedPath = "/games/Vexa3D/Android_Ad_Controller/RV_Ad.html";
    static constexpr const char* kInterstitialPath = "/games/Vexa3D/Android_Ad_Controller/Ita_Ad.html";

    // ---- class-wide, in declaration order
    GD_MainState& cs() const { return state<GD_MainState>(); }

    void start() override;

    // Scene controls: open the interstitial or the rewarded page (Android only).
    void Ita_Call();
    void RV_call();
    // The open page's view to the full-screen frame; nothing without one.
    void ad_starting();
    void web_smallscreen();
    // The rewarded outcome, as the mobile ads give it.
    void ad_skip();
    void reward_complete();
    // Removes the live copy, if there is one, and gives back the volume
    // its page took.
    void CloseWebView();

    // The page address for RV_ad_show; empty when the scene's hosts do not
    // make an https address on the home portal host.
    std::string page_url() const;

    static void register_class(BehaviourRegistry& reg);

private:
    void open_page(bool rewarded);
    // Destroys a live copy; a page that muted the game gives the volume back.
    static void remove_copy(Node* copy);
};

// The root's first child called "gd_ad_mc" that is not already on its way out.
Node* live_ad_copy(Node* root);

} // namespace lk
