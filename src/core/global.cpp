/*
 * Runs the root's start-up and per-frame work, and the effects and debug overlay that other code
 * asks it for. start fits the design to the screen, hides the HUD parts, deals with the save and
 * ends with the start hooks, so those hooks find the screen values and the state already set. Most
 * steps look a node up by path and skip the work when it is absent, so a scene may leave such
 * nodes out. State shared with other behaviours is read and written through gs(), not kept here.
 */
#include "core/global.h"

#include "core/custom_script.h"
#include "core/saves.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

// Without a Canvas setting the path is searched from the root itself.
Node* Global::under_canvas(const char* path) const {
    Node* base = Canvas ? Canvas : node();
    return base->find(path);
}

void Global::awake() {
    // Fills in an empty name only, so a value set earlier stays.
    if (gs().website_name.empty()) gs().website_name = world()->game().host("home_portal_host");
    if (EMP_Script) EMP_Script->creation_step();
}

void Global::start() {
    Platform& p = platform();
    Node* root = node();

    // 1-3: fit the 800 x 480 design to the screen.
    float w = p.app ? static_cast<float>(p.app->screen_width()) : 800.0f;
    float h = p.app ? static_cast<float>(p.app->screen_height()) : 480.0f;
    // The screen's shape relative to 800 x 480: 1600 x 720 gives 2 / 1.5, about 1.33, and a screen
    // of the design's own shape gives 1.
    gs().screen_fit = (w / 800.0f) / (h / 480.0f);
    if (p.kind == PlatformKind::Android) root->set_local_scale({gs().screen_fit * 0.01f, 0.01f, 0});
    // Read after the Android scaling, so it records the fitted scale.
    gs().Canvas_scale = {root->local_scale().x, root->local_scale().y};

    // 4-6: prepare the HUD.
    if (Node* loader = under_canvas("Ad_Loader"))
        if (auto* s = loader->get<SpriteRenderer>()) s->set_order(2000);
    if (Node* box = root->find("Box")) {
        gs().ibox_pos = box->local_position();
        box->set_active(false);
    }
    if (Node* inventory = root->find("inventory")) inventory->set_active(false);
    if (inst_txt) inst_txt->set_value(instruction);

    // 7: load the saved game, or write the first save.
    saves::start(*this);

    // 8-10
    log().info(p.app ? p.app->app_id() : world()->game().app_id);
    if (Node* title = under_canvas("Title")) title->set_active(true);
    if (testing)
        if (Node* test = under_canvas("Title/Test_Btn")) test->set_active(true);
    // 11: the services' own start (the web build's ad-controller fetch).
    run_hooks(ClassHook::Start);
}

void Global::on_enable() { run_hooks(ClassHook::Enable); }
void Global::on_disable() { run_hooks(ClassHook::Disable); }

void Global::resume_copy(const Global&, const CloneMap&) { run_hooks(ClassHook::Copy); }

void Global::run_hooks(ClassHook when) {
    // A world without a registry runs no hooks.
    if (const BehaviourRegistry* reg = world()->registry()) reg->run_hooks(kClassName, when, *this);
}

void Global::update() {
    if (zoom_container)
        if (Node* close = zoom_container->find("zoom_close")) {
            // Decided again each frame, so showing or hiding the button elsewhere lasts only until
            // the next update.
            if (gs().zoom || gs().inner_open) {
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
// A missing effect or node makes this a no-op, so callers pass their settings unchecked.
void effect_at(ParticleEffect* fx, Node* at) {
    if (!fx || !at) return;
    fx->play();
    fx->node()->set_position(at->position());
}
} // namespace

void Global::open_eff_fun(Node* at) { effect_at(Custom_Script ? Custom_Script->open_eff : nullptr, at); }
void Global::obj_col_eff_fun(Node* at) { effect_at(Custom_Script ? Custom_Script->obj_col_eff : nullptr, at); }

// True when all val2 flags from val1 on are set: (3, 2) needs hit_arr[3] and hit_arr[4]. An index
// outside the array counts as unset, so a range running past the end fails, while a val2 of 0
// passes.
bool Global::condition_check(int val1, int val2) const {
    int count = 0;
    for (int i = val1; i < val1 + val2; ++i)
        if (i >= 0 && i < static_cast<int>(gs().hit_arr.size()) && gs().hit_arr[static_cast<size_t>(i)]) ++count;
    return count >= val2;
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
    // On Android, or once testing is off, a call hides the overlay instead of filling it.
    if (platform().kind == PlatformKind::Android || !testing) {
        testing_mc->set_active(false);
        return;
    }
    // Gives null for a missing child or one without a text, which set then skips.
    auto text = [&](const char* name) -> UIText* {
        Node* n = testing_mc->find(name);
        return n ? n->get<UIText>() : nullptr;
    };
    auto set = [&](const char* name, std::string value) {
        if (UIText* t = text(name)) t->set_value(std::move(value));
    };
    Node* view = testing_mc->find("view");
    // Outside a zoom view, zoomnum goes to the clue line and the other texts are blanked, so no
    // values from the last view remain.
    if (gs().zoom) {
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

} // namespace lk
