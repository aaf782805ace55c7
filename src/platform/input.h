#pragma once
// Pointer and key input as the game reads it. Back ends feed events in screen
// pixels; the world routes them to nodes during the frame's input step.
#include <vector>

#include "platform/math.h"

namespace lk {

enum class Key { Escape, Other };

class Input {
public:
    // Fed by back ends (and autoplay) between frames.
    void pointer_move(Vec2 screen_px);
    void pointer_down(Vec2 screen_px);
    void pointer_up(Vec2 screen_px);
    void key_down(Key k);
    void key_up(Key k);

    // Read by the game during a frame.
    Vec2 pointer_screen() const { return pointer_; }
    Vec2 pointer_world() const { return pointer_world_; }
    bool pointer_held() const { return held_; }
    bool key_went_down(Key k) const;
    bool key_held(Key k) const;

private:
    friend class World;
    struct Event {
        enum Kind { Move, Down, Up, KeyDown, KeyUp } kind;
        Vec2 at;
        Key key = Key::Other;
    };
    std::vector<Event> queue_;
    Vec2 pointer_{};
    Vec2 pointer_world_{};
    bool held_ = false;
    bool escape_went_down_ = false;
    bool escape_held_ = false;
};

} // namespace lk
