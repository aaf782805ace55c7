#include "core/global.h"

#include "ads/emp_script.h"
#include "core/custom_script.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

int Global::current_zoom;
int Global::current_inner_num;
int Global::current_bg;
bool Global::mouse_enabled;
int Global::tween_val;
Node* Global::current_inner_box;
bool Global::inner_open;
bool Global::music;
bool Global::vfx_sound;
bool Global::zoom;
bool Global::Pause;
int Global::left_bg_num;
int Global::right_bg_num;
std::string Global::game_name;
int Global::Score;
Vec2 Global::Canvas_scale;
Vec3 Global::ibox_pos;
Global::Flags Global::hit_arr;
Global::Flags Global::obj_arr;
Global::Flags Global::obj_eff_arr1;
Global::Flags Global::seen_arr;
Global::Flags Global::code_arr;
Global::Flags Global::door_arr;
InvList Global::inv_arr;
bool Global::resume;
float Global::screen_fit;
float Global::ibox_gap;
bool Global::i_box_move;
bool Global::ibox_moving;
Node* Global::current_zoom_mc;
float Global::ss_scale;
std::string Global::website_name;
std::string Global::android_ad_type;
bool Global::RV_own_all_come;
bool Global::ad_json;
bool Global::ad_alert_val;

void Global::reset_class_state() {
    current_zoom = 1;
    current_inner_num = 0;
    current_bg = 1;
    mouse_enabled = true;
    tween_val = 0;
    current_inner_box = nullptr;
    inner_open = false;
    music = true;
    vfx_sound = true;
    zoom = false;
    Pause = false;
    left_bg_num = 0;
    right_bg_num = 0;
    game_name = "teshgame_july49";
    Score = 500;
    Canvas_scale = {0, 0};
    ibox_pos = {0, 0, 0};
    hit_arr = {};
    obj_arr = {};
    obj_eff_arr1 = {};
    seen_arr = {};
    code_arr = {};
    door_arr = {};
    inv_arr = InvList::new_game();
    resume = false;
    screen_fit = 0.01f;
    ibox_gap = 1;
    i_box_move = true;
    ibox_moving = true;
    current_zoom_mc = nullptr;
    ss_scale = 1;
    website_name.clear(); // the home portal host, filled in when the root wakes
    android_ad_type = "admob";
    RV_own_all_come = false;
    ad_json = false;
    ad_alert_val = false;
}

Node* Global::under_canvas(const char* path) const {
    Node* base = Canvas ? Canvas : node();
    return base->find(path);
}

void Global::awake() {
    if (website_name.empty()) website_name = world()->game().host("home_portal_host");
    if (EMP_Script) EMP_Script->creation_step();
}

void Global::start() {
    Platform& p = platform();
    Node* root = node();

    // 1-3: fit the 800 x 480 design to the screen.
    float w = p.app ? static_cast<float>(p.app->screen_width()) : 800.0f;
    float h = p.app ? static_cast<float>(p.app->screen_height()) : 480.0f;
    screen_fit = (w / 800.0f) / (h / 480.0f);
    if (p.kind == PlatformKind::Android) root->set_local_scale({screen_fit * 0.01f, 0.01f, 0});
    Canvas_scale = {root->local_scale().x, root->local_scale().y};

    // 4-6: prepare the HUD.
    if (Node* loader = under_canvas("Ad_Loader"))
        if (auto* s = loader->get<SpriteRenderer>()) s->order = 2000;
    if (Node* box = root->find("Box")) {
        ibox_pos = box->local_position();
        box->set_active(false);
    }
    if (Node* inventory = root->find("inventory")) inventory->set_active(false);
    if (inst_txt) inst_txt->value = instruction;

    // 7: load the saved game, or write the first save.
    bool loaded = false;
    if (p.storage && p.storage->exists(save_file_name())) {
        std::string error;
        SaveData data;
        if (read_save(data, error)) {
            apply(data);
            loaded = true;
            resume = true;
            log().info("load game");
        } else {
            log().error("save file damaged: " + error);
            bool kept = keep_damaged_save();
            resume = false;
            if (kept) SaveGame();
        }
    }
    if (!loaded && !(p.storage && p.storage->exists(save_file_name()))) {
        log().info("save file not exist");
        resume = false;
        SaveGame();
    }

    // 8-10
    log().info(p.app ? p.app->app_id() : world()->game().app_id);
    if (Node* title = under_canvas("Title")) title->set_active(true);
    if (testing)
        if (Node* test = under_canvas("Title/Test_Btn")) test->set_active(true);
    // 11: the web build's ad-controller fetch.
    if (p.kind == PlatformKind::Web) ad_controller_fetch(0);
}

void Global::update() {
    if (zoom_container)
        if (Node* close = zoom_container->find("zoom_close")) {
            if (zoom || inner_open) {
                close->set_local_scale({100, 100, 1});
                close->set_active(true);
            } else {
                close->set_active(false);
            }
        }
    if (platform().kind == PlatformKind::Android && EMP_Script) EMP_Script->ita_ad_call();
    if (world()->input().key_went_down(Key::Escape) && EMP_Script) EMP_Script->Quit_fun();
}

namespace {
void effect_at(ParticleEffect* fx, Node* at) {
    if (!fx || !at) return;
    fx->play();
    fx->node()->set_position(at->position());
}
} // namespace

void Global::open_eff_fun(Node* at) { effect_at(Custom_Script ? Custom_Script->open_eff : nullptr, at); }
void Global::obj_col_eff_fun(Node* at) { effect_at(Custom_Script ? Custom_Script->obj_col_eff : nullptr, at); }

bool Global::condition_check(int val1, int val2) const {
    int count = 0;
    for (int i = val1; i < val1 + val2; ++i)
        if (i >= 0 && i < static_cast<int>(hit_arr.size()) && hit_arr[static_cast<size_t>(i)]) ++count;
    return count >= val2;
}

void Global::mouse_enab_fun() {
    if (Node* blur = node()->find("blur_mc")) blur->set_active(false);
    mouse_enabled = true;
}

void Global::shake_effect() {
    tw::shake_position(node(), 0.5f, {0.1f, 0.1f, 0}, 10, 90, false, true);
    if (platform().app) platform().app->vibrate();
}

void Global::testing_disable() {
    if (Node* test = under_canvas("Title/Test_Btn")) test->set_active(false);
    testing = false;
    if (testing_mc) testing_mc->set_active(false);
}

void Global::test_fun(const std::string& zoomnum, bool clue, int remove, int hint) {
    if (!testing_mc) return;
    if (platform().kind == PlatformKind::Android || !testing) {
        testing_mc->set_active(false);
        return;
    }
    auto text = [&](const char* name) -> UIText* {
        Node* n = testing_mc->find(name);
        return n ? n->get<UIText>() : nullptr;
    };
    auto set = [&](const char* name, std::string value) {
        if (UIText* t = text(name)) t->value = std::move(value);
    };
    Node* view = testing_mc->find("view");
    if (zoom) {
        if (view) view->set_active(true);
        set("zoom", "Zoom-" + zoomnum);
        set("clue", std::string("Clue-") + fmt_bool(clue));
        set("i_remove", "Remove-" + std::to_string(remove));
        set("hint", "Hint-" + std::to_string(hint));
    } else {
        set("zoom", "");
        set("clue", "Hint Showing-" + zoomnum);
        set("i_remove", "");
        set("hint", "");
        if (view) view->set_active(false);
    }
    testing_mc->set_active(true);
}

// ---- web portal ads: the logic is in src/ads/web_ad_controller.cpp
void Global::play_web_ad() { web_ads::play_web_ad(*this); }
void Global::skip_adfun() {
    if (platform().kind == PlatformKind::Web) play_web_ad();
}
void Global::gd_ads_calling() { web_ads::gd_ads_calling(*this); }
void Global::vexa_call(const std::string& domain) { web_ads::vexa_call(*this, domain); }
void Global::skip_ad_alert_show() { web_ads::skip_ad_alert_show(*this); }
void Global::ad_alert_hide() { web_ads::ad_alert_hide(*this); }
void Global::ad_controller_fetch(int attempt) { web_ads::start_fetch(*this, attempt); }
// ---- end of web portal ads

} // namespace lk
