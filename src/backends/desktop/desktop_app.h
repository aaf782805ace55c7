#pragma once
// Application services of the window: the game area, quit, haptics, cursor,
// and screen captures.
#include <functional>
#include <string>

#include <SDL.h>

#include "platform/services/app_services.h"
#include "platform/services/screenshot_kit.h"

namespace lk {

class DesktopApp : public AppServices {
public:
    DesktopApp(std::string app_id, std::string folder);
    ~DesktopApp() override;
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    std::string app_id() override { return app_id_; }
    void quit() override { quit_ = true; }
    bool quit_requested() override { return quit_; }
    void vibrate() override;
    void set_cursor(TextureRef tex, float hot_x, float hot_y, int mode) override;
    int screen_width() override { return area_.w; }
    int screen_height() override { return area_.h; }

    // The letterboxed game area in renderer pixels, set by the main loop.
    void set_area(SDL_Rect area) { area_ = area; }
    SDL_Rect area() const { return area_; }

private:
    std::string app_id_;
    std::string folder_;  // scene folder, for cursor images
    bool quit_ = false;
    SDL_Rect area_{0, 0, 800, 480};
    SDL_Haptic* haptic_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
};

// Captures re-draw the current frame off screen (the back buffer is not
// readable after a present); exports write PNG files.
class DesktopScreenshot : public ScreenshotKit {
public:
    explicit DesktopScreenshot(std::function<TextureRef()> capture) : capture_(std::move(capture)) {}
    TextureRef capture_screen() override { return capture_ ? capture_() : nullptr; }
    bool export_png(TextureRef image, const std::string& path, std::string* error) override;

private:
    std::function<TextureRef()> capture_;
};

} // namespace lk
