#include "backends/desktop/desktop_app.h"

#include <SDL_image.h>

#include "backends/desktop/scene_renderer.h"

namespace lk {

DesktopApp::DesktopApp(std::string app_id, std::string folder) : app_id_(std::move(app_id)), folder_(std::move(folder)) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
            else if (h) SDL_HapticClose(h);
        }
    }
}

DesktopApp::~DesktopApp() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (cursor_) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
    }
}

void DesktopApp::vibrate() {
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.5f, 100);
}

void DesktopApp::set_cursor(TextureRef tex, float hot_x, float hot_y, int /*mode*/) {
    SDL_Cursor* next = nullptr;
    if (tex) {
        if (SDL_Surface* s = texture_surface(*tex, folder_)) {
            next = SDL_CreateColorCursor(s, static_cast<int>(hot_x), static_cast<int>(hot_y));
            SDL_FreeSurface(s);
        }
    }
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = next;
}

bool DesktopScreenshot::export_png(TextureRef image, const std::string& path, std::string* error) {
    if (!image) {
        if (error) *error = "no image";
        return false;
    }
    SDL_Surface* s = texture_surface(*image, "");
    if (!s) {
        if (error) *error = "the image has no pixels";
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

} // namespace lk
