// F11 and Alt+Enter switch fullscreen; the same keys with other modifiers,
// and Enter alone, are left to the game.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include "backends/desktop/fullscreen_key.h"

namespace lk {
namespace {

TEST(FullscreenKey, F11AndAltEnter) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool toggles;
    };
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, true},       {SDLK_F11, KMOD_NUM, true},       {SDLK_F11, KMOD_LCTRL, false},
        {SDLK_RETURN, KMOD_LALT, true},    {SDLK_RETURN, KMOD_RALT, true},   {SDLK_KP_ENTER, KMOD_LALT, true},
        {SDLK_RETURN, KMOD_NONE, false},   {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, false},
        {SDLK_F10, KMOD_NONE, false},      {SDLK_ESCAPE, KMOD_LALT, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_fullscreen_key(c.key, c.mod), c.toggles) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

} // namespace
} // namespace lk
#endif
