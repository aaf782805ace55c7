#pragma once
#include <string>

#include "platform/texture.h"

namespace lk {

class AppServices {
public:
    virtual ~AppServices() = default;
    // Reverse-domain id of the game, e.g. "com.example.latchkey".
    virtual std::string app_id() = 0;
    // Asks the main loop to end after the current frame.
    virtual void quit() = 0;
    virtual bool quit_requested() = 0;
    // Short haptic pulse; does nothing where there is no motor.
    virtual void vibrate() = 0;
    // Mouse cursor image with its hot spot in texture pixels; a null texture restores the system cursor.
    virtual void set_cursor(TextureRef tex, float hot_x, float hot_y, int mode) = 0;
    // Drawable size in pixels.
    virtual int screen_width() = 0;
    virtual int screen_height() = 0;
};

} // namespace lk
