#pragma once
// The keys that switch the window between fullscreen and a window: F11 and
// Alt+Enter, as players expect of desktop games.
#include <SDL.h>

namespace lk {

bool is_fullscreen_key(SDL_Keycode key, Uint16 mod);

// Switches the window; false with SDL's error when the system refused.
bool toggle_fullscreen(SDL_Window* window);

} // namespace lk
