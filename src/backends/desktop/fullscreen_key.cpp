#include "backends/desktop/fullscreen_key.h"

namespace lk {

bool is_fullscreen_key(SDL_Keycode key, Uint16 mod) {
    if (key == SDLK_F11) return (mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return enter && (mod & KMOD_ALT) != 0 && (mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)) == 0;
}

bool toggle_fullscreen(SDL_Window* window) {
    // The desktop's own resolution: no mode switch, the game letterboxed in it.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

} // namespace lk
