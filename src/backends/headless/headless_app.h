/*
 * Stands in for the window and device by keeping what it is told and handing it back. The
 * constructor supplies the id and the first screen size, and quit, vibrate and cursor requests
 * only change fields that a caller reads afterwards. A quit request stops nothing here, and the
 * flag stays set once raised.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/services/app_services.h"

namespace lk {

struct CursorSet {
    TextureRef texture;
    float hot_x = 0;
    float hot_y = 0;
    int mode = 0;
};

class HeadlessApp : public AppServices {
public:
    HeadlessApp(std::string app_id, int screen_w, int screen_h)
        : app_id_(std::move(app_id)), width_(screen_w), height_(screen_h) {}

    std::string app_id() override { return app_id_; }
    void quit() override { quit_requested_ = true; }
    bool quit_requested() override { return quit_requested_; }
    void vibrate() override { ++vibrations_; }
    void set_cursor(TextureRef tex, float hot_x, float hot_y, int mode) override {
        // Appended on each call, repeats included, so the last entry is the current cursor.
        cursor_sets_.push_back({std::move(tex), hot_x, hot_y, mode});
    }
    int screen_width() override { return width_; }
    int screen_height() override { return height_; }

    // Simulates a window resize or device rotation.
    void set_screen_size(int w, int h) {
        width_ = w;
        height_ = h;
    }
    int vibrations() const { return vibrations_; }
    const std::vector<CursorSet>& cursor_sets() const { return cursor_sets_; }

private:
    std::string app_id_;
    int width_;
    int height_;
    bool quit_requested_ = false;
    int vibrations_ = 0;
    std::vector<CursorSet> cursor_sets_;
};

} // namespace lk
