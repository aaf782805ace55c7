/*
 * Holds the scene's cursor pictures and effect settings, and hands the chosen cursor to the
 * application service together with its hot spot and mode. Registration ties each field to the
 * setting name that scenes use.
 */
#include "core/custom_script.h"

#include "platform/platform.h"
#include "platform/registry.h"

namespace lk {

void Custom_Script::set_cursor(size_t index) const {
    AppServices* app = platform().app;
    if (!app) return;
    // An index past the end, such as 2 with two pictures, passes a null texture instead of reading
    // outside the list; the hot spot and mode are still sent.
    app->set_cursor(index < cursor_arr.size() ? cursor_arr[index] : nullptr, hotSpot.x, hotSpot.y,
                    static_cast<int>(cursorMode));
}

void Custom_Script::register_class(BehaviourRegistry& reg) {
    reg.add<Custom_Script>()
        .summary("Cursor textures and the hit, open and collect particle effects.")
        .setting("cursor_arr", &Custom_Script::cursor_arr, "cursor pictures: [0] normal, [1] over a hotspot")
        .setting("cursorMode", &Custom_Script::cursorMode, "how the cursor is drawn")
        .setting("hotSpot", &Custom_Script::hotSpot, "the cursor picture's point that clicks, pixels")
        .setting("hit_eff", &Custom_Script::hit_eff, "particles played where an item meets its target")
        .setting("open_eff", &Custom_Script::open_eff, "particles played where a door opens")
        .setting("obj_col_eff", &Custom_Script::obj_col_eff, "particles played where an object is collected")
        .setting("colliders", &Custom_Script::colliders, "two colliders kept for scenes; the game reads neither");
}

} // namespace lk
