#pragma once
// Global: the root behaviour. It owns the game state (class-wide fields that
// every behaviour reads and writes), start-up, the per-frame work and the
// shared services: particle effects at a node, the screen shake, the input
// lock's release and the debug overlay. Saving is in global_save.cpp.
#include <array>
#include <string>
#include <vector>

#include "ads/web_ad_controller.h"
#include "core/global_state.h"
#include "core/inv_list.h"
#include "core/save_data.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "util/life_token.h"

namespace lk {

class BehaviourRegistry;
class Custom_Script;
class EMP_Script;
class MyScreenShot;
class Node;
class Zoom_Touch;
class box_add;
struct UIText;

class Global : public BehaviourOf<Global> {
public:
    static constexpr const char* kClassName = "Global";
    using Flags = SaveData::Flags;

    // ---- scene settings
    std::string walkthrough;
    std::string youtube;
    std::string android;
    std::string instruction;
    bool testing = true;
    Node* Canvas = nullptr;
    Node* zoom_container = nullptr;
    lk::Zoom_Touch* Zoom_Touch = nullptr;
    lk::box_add* box_add = nullptr;
    lk::EMP_Script* EMP_Script = nullptr;
    Node* iBox = nullptr;
    Node* Boxes = nullptr;
    lk::Custom_Script* Custom_Script = nullptr;
    UIText* inst_txt = nullptr;
    Node* tween_mc = nullptr;
    Node* testing_mc = nullptr;
    lk::MyScreenShot* MyScreenShot = nullptr;

    // ---- the game state, in the world (core/global_state.h)
    GlobalState& gs() const { return state<GlobalState>(); }

    // ---- lifecycle
    void awake() override;
    void start() override;
    void update() override;

    // ---- shared services
    void open_eff_fun(Node* at);
    void obj_col_eff_fun(Node* at);
    bool condition_check(int val1, int val2) const;
    void mouse_enab_fun();
    void shake_effect();
    void testing_disable();
    void test_fun(const std::string& zoomnum, bool clue, int remove, int hint);

    // ---- the save file (global_save.cpp)
    void SaveGame();
    void LoadGame();
    void ResetData();
    std::string save_file_name() const { return gs().game_name + ".txt"; }

    // ---- sound, forwarded to the scene's sound table
    void Play_Sound(const std::string& snd_name);
    void Stop_Sound(const std::string& snd_name);

    // ---- rooms (src/rooms/bg_change_eff.cpp)
    void bg_change_eff();

    // ---- inventory panel scrolling and item removal
    void down_arw_fun();
    void up_arw_fun();
    void i_box_move_enab_fun();
    void iobj_remove_fun(int remove_val);

    // ---- web portal ads (src/ads/web_ad_controller.cpp)
    using WebNames = lk::WebNames;
    std::vector<WebNames> web_names; // the ad-controller file; set only by an answered fetch
    void play_web_ad();
    void skip_adfun();
    void gd_ads_calling();
    void vexa_call(const std::string& domain);
    void skip_ad_alert_show();
    void ad_alert_hide();
    // The start-up fetch of the ad-controller file: attempt 0, then 1 once.
    void ad_controller_fetch(int attempt);
    const LifeToken& web_token() const { return web_token_; }
    // ---- end of web portal ads

    // ---- mobile ads: the rewarded ad's outcome, Android only (src/ads/emp_script.cpp)
    // Subscribed to the kit's events exactly while this behaviour is enabled.
    void on_enable() override;
    void on_disable() override;
    void RewardedAdCompletedHandler(const std::string& network, const std::string& placement);
    void RewardedAdSkippedHandler(const std::string& network, const std::string& placement);
    // ---- end of mobile ads

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The kit's rewarded events: a copy subscribes to its own kit, as the
    // original is subscribed to its own.
    void resume_copy(const Global& original, const CloneMap& map);

private:
    // Reads and decodes the save file; false with the reason.
    bool read_save(SaveData& out, std::string& error) const;
    void apply(SaveData& data);
    // A save file that cannot be read is kept under another name; true when
    // it was (or there was nothing to keep), so a fresh save may replace it.
    bool keep_damaged_save();
    // Subscribes to the kit's rewarded events on Android, unless subscribed.
    void subscribe_rewarded();
    Node* under_canvas(const char* path) const;
    LifeToken web_token_; // web portal ads: pending fetches end with this root
    int rewarded_subscription_ = 0; // mobile ads: the kit's id while subscribed, 0 when not
};

} // namespace lk
