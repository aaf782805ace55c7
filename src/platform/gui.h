#pragma once
// The immediate-mode GUI: controls a behaviour asks for from its update,
// every frame it wants them, in screen pixels from the top-left corner.
// They are drawn over everything else and forgotten at the next frame.
#include <vector>

#include "platform/math.h"

namespace lk {

class Input;
struct Camera;
struct DrawList;

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const GuiRect& a, const GuiRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

class Gui {
public:
    struct Slider {
        GuiRect rect;
        float min = 0, max = 1, value = 0;
        friend bool operator==(const Slider& a, const Slider& b) {
            return a.rect == b.rect && a.min == b.min && a.max == b.max && a.value == b.value;
        }
    };

    // A horizontal slider showing `value` in [min, max]. A press inside it
    // grabs it; while the pointer stays down the value follows the pointer's
    // x, clamped to the ends. Returns the value after this frame's input.
    float horizontal_slider(GuiRect rect, float value, float min, float max);

    const std::vector<Slider>& sliders() const { return sliders_; }

    // By the world: after the input step, and when the draw list is built.
    void begin_frame(const Input& in);
    void append_draw_items(const Camera& camera, DrawList& out) const;

private:
    std::vector<Slider> sliders_;
    Vec2 pointer_{};
    bool held_ = false;
    bool went_down_ = false;
    int grabbed_ = -1; // which slider of the frame (by call order) the pointer holds
};

} // namespace lk
