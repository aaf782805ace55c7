/*
 * Builds the single registry of behaviour classes and hands out a const reference to it. Each
 * class or service adds its own entries to a local registry inside a lambda, whose result
 * initialises a function-local static. The first call does the work; later calls return the same
 * object.
 */
#include "assembly/game_registry.h"

#include "ads/banner_script.h"
#include "ads/emp_script.h"
#include "ads/gd_ad.h"
#include "ads/gd_main.h"
#include "ads/rewarded_ads.h"
#include "ads/web_ad_controller.h"
#include "core/audio_manager.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "core/title.h"
#include "engine/probe.h"
#include "items/android_complete.h"
#include "items/box_add.h"
#include "items/game_complete.h"
#include "items/hit_script.h"
#include "items/inventory_ops.h"
#include "items/inventory_script.h"
#include "items/object_collect.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/empty_puzzles.h"
#include "puzzles/number_lock.h"
#include "puzzles/property.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/swap_empty.h"
#include "puzzles/swap_puzzles.h"
#include "rooms/bg_change_eff.h"
#include "rooms/bg_enter.h"
#include "rooms/bgmove.h"
#include "rooms/click_fun.h"
#include "rooms/door_script.h"
#include "rooms/my_screenshot.h"
#include "rooms/zoom_touch.h"
#include "util/particle_size_change.h"
#include "util/simple_rectangle.h"

namespace lk {

const BehaviourRegistry& game_registry() {
    // C++ runs this initialiser once, even when several threads call first at the same time. The
    // explicit calls also avoid any dependence on the order in which statics of different source
    // files are set up.
    static const BehaviourRegistry reg = [] {
        BehaviourRegistry r;
        Probe::register_class(r);
        // Must stay ahead of the register_ops calls, which add to an entry that has to exist by
        // then.
        Global::register_class(r);
        // The services behind the root's other operations add them to its entry.
        saves::register_ops(r);
        InputLock::register_ops(r);
        rooms::register_ops(r);
        inventory::register_ops(r);
        web_ads::register_ops(r);
        rewarded_ads::register_ops(r);
        // From here on the classes add entries of their own. A new behaviour class needs its
        // header above and a call in this list.
        Custom_Script::register_class(r);
        Title::register_class(r);
        AudioManager::register_class(r);
        EMP_Script::register_class(r);
        GD_Main::register_class(r);
        GD_AD::register_class(r);
        Banner_Script::register_class(r);
        Zoom_Touch::register_class(r);
        Bg_Enter::register_class(r);
        Bgmove::register_class(r);
        Click_fun::register_class(r);
        Door_script::register_class(r);
        box_add::register_class(r);
        Inventory_Script::register_class(r);
        HitScript::register_class(r);
        Object_Collect::register_class(r);
        AndroidComplete::register_class(r);
        GameComplete::register_class(r);
        MyScreenShot::register_class(r);
        SimpleRectangle::register_class(r);
        particle_size_change::register_class(r);
        NumberLock::register_class(r);
        Property::register_class(r);
        count_puzzle::register_class(r);
        rot_puzzle::register_class(r);
        Swap_Puzzle::register_class(r);  // with its presets Swap_Puzzle1 to Swap_Puzzle4
        Empty_Puzzle::register_class(r); // with empty1 and empty2
        swap_empty::register_class(r);
        // The registry leaves the lambda by value, so registration code must not keep the address
        // of r.
        return r;
    }();
    return reg;
}

} // namespace lk
