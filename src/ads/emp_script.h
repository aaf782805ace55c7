#pragma once
// EMP_Script: the mobile ads behaviour — the kit's start-up, the banner, the
// first and the end-screen interstitials, the walkthrough offer, the quit
// dialog and sharing. Everything that talks to the kit runs on Android only;
// the entry points test that themselves, except Share_Game and the end page's
// helpers, whose callers only reach them on Android.
#include <cstdint>
#include <functional>
#include <string>

#include "ads/rewarded_ads.h"
#include "core/root_links.h"
#include "platform/behaviour.h"
#include "platform/texture.h"
#include "util/life_token.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of EMP_Script, one set per world.
struct EMP_ScriptState {
    bool ad_loaded_msg = false;
    std::string ad_msg{};
    float Ad_Timer = 0;
    bool ita_fst_ad = false; // the first interstitial of this run has been shown
    lk::Global* Global = nullptr;
    std::uint64_t live_id = 0; // the ads behaviour that dialog answers go back to

    void remap(const CloneMap& m);
};

class EMP_Script : public BehaviourOf<EMP_Script, MobileAds> {
public:
    static constexpr const char* kClassName = "EMP_Script";

    // Texts the player sees.
    static constexpr const char* kSkipToast = rewarded_ads::kSkipToast;

    // ---- scene setting
    float Ita_Ad_Timer = 300; // inert: copied into Ad_Timer, read by nothing

    // ---- class-wide
    EMP_ScriptState& cs() const { return state<EMP_ScriptState>(); }

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Looks up Global, copies the timer and starts the kit if it is not yet
    // running. Run on creation and again by Global's creation hook.
    void creation_step() override;

    // Play or resume from the title screen.
    void ShowBannerAds() override;
    void ita_new_ad_call();
    // Timed calls by name: 5 s after arming, 3 s after final_app_ita.
    void first_ita_Ad();
    void final_ita_Ad();
    // The Android end page: shows the cover and schedules final_ita_Ad.
    void final_app_ita() override;
    void ShowInterestialAds();

    // The walkthrough button on Android.
    void ShowRewardedAds() override;
    void OnAlertCompleteHandler(int buttonIndex);
    void YoutubeAlertCompleteHandler(int buttonIndex);
    void RV_Load();

    // The back key.
    void Quit_fun() override;
    void QuitOnAlertCompleteHandler(int buttonIndex);

    // Every frame on Android; no periodic interstitial exists, so no work.
    void ita_ad_call() override {}

    // ---- sharing and the store
    void Share_Game() override;
    // "https://<store host>/store/apps/details?id=<application identifier>"
    std::string store_link() const;
    // "<store host>/store/apps/developer?id=<developer name>", the end page's share message.
    std::string developer_page_link() const override;
    // The store's rating prompt (end page).
    void request_rating() override;
    // Shares a captured screen with a message (end page); empty subject.
    void share_screenshot(TextureRef image, const std::string& file_name, const std::string& message) override;

    // ---- the rewarded outcome, shared with the HTML ad view
    // "https://" + Global's youtube setting; empty when the scene has none.
    std::string walkthrough_link() const;
    // Opens walkthrough_link() (when it is a usable address).
    void open_walkthrough() override;
    // The short toast kSkipToast.
    void show_skip_toast() override;

    static void register_class(BehaviourRegistry& reg);

private:
    Node* under_canvas(const char* path) const;
    bool on_android() const;
    template <class Fn>
    std::function<void(int)> to_live(Fn handler);
    LifeToken life_; // dialog answers check it before they call back
};

} // namespace lk
