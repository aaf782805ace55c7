/*
 * Describes the root to the registry and forwards its sound calls. register_class ties each name
 * to a member of Global or of GlobalState, to a method, or to a small function that unpacks
 * arguments. The names are the strings by which settings, state and operations are reached, so
 * renaming a C++ member leaves them alone while changing a string changes what outside callers
 * must write. The sound methods keep no pointer to the table; they ask the world for it by class
 * name and pass the sound's name on.
 */
#include "core/audio_manager.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

// The scene's one sound table, searched for at every call.
void Global::Play_Sound(const std::string& snd_name) {
    // The cast relies on the behaviour found under AudioManager's class name being an
    // AudioManager. When the search gives null the request is dropped, so a scene without a sound
    // table stays silent and callers need no check of their own.
    if (auto* a = static_cast<AudioManager*>(world()->find_behaviour(AudioManager::kClassName))) a->Play_Sound(snd_name);
}

// Looks the table up afresh as Play_Sound does, so both calls reach the same one as long as the
// scene's table has not changed; without a table there is nothing to stop.
void Global::Stop_Sound(const std::string& snd_name) {
    if (auto* a = static_cast<AudioManager*>(world()->find_behaviour(AudioManager::kClassName))) a->Stop_Sound(snd_name);
}

// Fills Global's entry in one chain. Settings point at members of Global, while class fields point
// at members of GlobalState, so a new piece of game state belongs in that struct and needs a
// class_field line here to be reachable by name. Methods whose arguments need no unpacking are
// bound directly with op; test_fun has four, so it goes through op_with and reads them from one
// JSON array.
void Global::register_class(BehaviourRegistry& reg) {
    reg.add<Global>()
        .summary("The root behaviour: game state, start-up, saving and shared services.")
        .setting("walkthrough", &Global::walkthrough, "the web walkthrough address, opened by the Walkthrough button")
        .setting("youtube", &Global::youtube, "host and path of the walkthrough link, opened as \"https://\" + youtube")
        .setting("android", &Global::android, "address of the Android version, opened by Android_link")
        .setting("instruction", &Global::instruction, "text of the instructions page, copied into inst_txt")
        .setting("testing", &Global::testing, "shows the test button and the debug node")
        .setting("Canvas", &Global::Canvas, "the node that holds the room backgrounds \"Bg<n>\"")
        .setting("zoom_container", &Global::zoom_container, "the node that holds the zoom views \"zoom<N>\" and their close button")
        .setting("Zoom_Touch", &Global::Zoom_Touch, "a hotspot the game opens views through")
        .setting("box_add", &Global::box_add, "the inventory panel")
        .setting("EMP_Script", &Global::EMP_Script, "the mobile ads behaviour")
        .setting("iBox", &Global::iBox, "the inventory slot template")
        .setting("Boxes", &Global::Boxes, "the inventory column the slots go in")
        .setting("Custom_Script", &Global::Custom_Script, "the cursors and particle effects")
        .setting("inst_txt", &Global::inst_txt, "the text of the instructions page")
        .setting("tween_mc", &Global::tween_mc, "the collect flight picture")
        .setting("testing_mc", &Global::testing_mc, "the debug node, hidden without testing")
        .setting("MyScreenShot", &Global::MyScreenShot, "the screen capture behind zoom views")
        .class_field("current_zoom", &GlobalState::current_zoom)
        .class_field("current_inner_num", &GlobalState::current_inner_num)
        .class_field("current_bg", &GlobalState::current_bg)
        .class_field("mouse_enabled", &GlobalState::mouse_enabled)
        .class_field("tween_val", &GlobalState::tween_val)
        .class_field("current_inner_box", &GlobalState::current_inner_box)
        .class_field("inner_open", &GlobalState::inner_open)
        .class_field("music", &GlobalState::music)
        .class_field("vfx_sound", &GlobalState::vfx_sound)
        .class_field("zoom", &GlobalState::zoom)
        .class_field("Pause", &GlobalState::Pause)
        .class_field("left_bg_num", &GlobalState::left_bg_num)
        .class_field("right_bg_num", &GlobalState::right_bg_num)
        .class_field("game_name", &GlobalState::game_name)
        .class_field("Score", &GlobalState::Score)
        .class_field("Canvas_scale", &GlobalState::Canvas_scale)
        .class_field("ibox_pos", &GlobalState::ibox_pos)
        .class_field("hit_arr", &GlobalState::hit_arr)
        .class_field("obj_arr", &GlobalState::obj_arr)
        .class_field("obj_eff_arr1", &GlobalState::obj_eff_arr1)
        .class_field("seen_arr", &GlobalState::seen_arr)
        .class_field("code_arr", &GlobalState::code_arr)
        .class_field("door_arr", &GlobalState::door_arr)
        .class_field("inv_arr", &GlobalState::inv_arr)
        .class_field("resume", &GlobalState::resume)
        .class_field("screen_fit", &GlobalState::screen_fit)
        .class_field("ibox_gap", &GlobalState::ibox_gap)
        .class_field("i_box_move", &GlobalState::i_box_move)
        .class_field("ibox_moving", &GlobalState::ibox_moving)
        .class_field("current_zoom_mc", &GlobalState::current_zoom_mc)
        .class_field("ss_scale", &GlobalState::ss_scale)
        .class_field("website_name", &GlobalState::website_name)
        .class_field("android_ad_type", &GlobalState::android_ad_type)
        .class_field("RV_own_all_come", &GlobalState::RV_own_all_come)
        .class_field("ad_json", &GlobalState::ad_json)
        .class_field("ad_alert_val", &GlobalState::ad_alert_val)
        .op("open_eff_fun", &Global::open_eff_fun)
        .op("obj_col_eff_fun", &Global::obj_col_eff_fun)
        .op("shake_effect", &Global::shake_effect)
        .op("testing_disable", &Global::testing_disable)
        .op_with("test_fun",
                 [](Global& g, const json& arg, ReadContext& ctx) {
                     // The array and size tests come first, because the later ones index elements
                     // 0 to 3 and || stops at the first failure. ["12", true, 0, 3] passes; ["12",
                     // 1, 0, 3] is refused, since the number 1 is not a boolean, and so is a
                     // zoomnum given as a bare 12.
                     if (!arg.is_array() || arg.size() != 4 || !arg[0].is_string() || !arg[1].is_boolean() ||
                         !arg[2].is_number_integer() || !arg[3].is_number_integer()) {
                         ctx.error("test_fun takes [zoomnum (text), clue (true/false), remove, hint]");
                         // Leaves before the call, so a refused argument changes nothing in the
                         // overlay.
                         return;
                     }
                     g.test_fun(arg[0].get<std::string>(), arg[1].get<bool>(), arg[2].get<int>(), arg[3].get<int>());
                 })
        .op("Play_Sound", &Global::Play_Sound)
        .op("Stop_Sound", &Global::Stop_Sound)
        .check([](const Global& g, Findings& out) {
            // A surprising default: the debug switch starts on.
            Node* canvas = g.Canvas ? g.Canvas : g.node();
            // Warns only when the button can be found, looking from Canvas or else from the root,
            // the same fallback under_canvas uses at run time. A scene without that button gets no
            // finding even with testing on.
            if (g.testing && canvas->find("Title/Test_Btn"))
                out.push_back({g.node(), "testing is on (its initial value), so the title shows its debug button "
                                         "\"Title/Test_Btn\"; set \"testing\": false for players",
                               Severity::Warning});
        });
}

} // namespace lk
