/*
 * Sliders are rebuilt from scratch each frame: begin_frame empties the list and samples the
 * pointer, each horizontal_slider call handles dragging and records itself, and append_draw_items
 * turns the records into rectangles. A slider's identity is its call position in the frame, so the
 * call order must stay the same during a drag.
 */
#include "platform/gui.h"

#include <algorithm>
#include <climits>

#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/world.h"

namespace lk {

void Gui::begin_frame(const Input& in) {
    sliders_.clear();
    bool held = in.pointer_held();
    // Compares with the previous frame's held_, so it must run before held_ is overwritten.
    went_down_ = held && !held_;
    held_ = held;
    pointer_ = in.pointer_screen();
    if (!held_) grabbed_ = -1;
}

float Gui::horizontal_slider(GuiRect rect, float value, float min, float max) {
    int id = static_cast<int>(sliders_.size());
    if (went_down_ && rect.contains(pointer_)) grabbed_ = id;
    if (held_ && grabbed_ == id && rect.width > 0) {
        // With x 100, width 200 and range 0 to 10, a pointer at 150 gives t 0.25 and value 2.5.
        // Once grabbed, the pointer may leave the rectangle; t is clamped.
        float t = std::clamp((pointer_.x - rect.x) / rect.width, 0.0f, 1.0f);
        value = min + t * (max - min);
    }
    sliders_.push_back({rect, min, max, value});
    return value;
}

void Gui::append_draw_items(const Camera& camera, DrawList& out) const {
    if (sliders_.empty()) return;
    float units_per_px = camera.height / static_cast<float>(std::max(1, camera.screen_h));
    auto rect = [&](Vec2 center_px, Vec2 size_px, Color color) {
        DrawItem it;
        it.kind = DrawItem::Rect;
        it.transform = Affine{};
        it.center = camera.screen_to_world(center_px);
        it.size = {size_px.x * units_per_px, size_px.y * units_per_px};
        it.color = color;
        it.order = INT_MAX;
        out.items.push_back(it);
    };
    for (const Slider& s : sliders_) {
        const GuiRect& r = s.rect;
        float span = s.max - s.min;
        // An empty range puts the thumb at the left end instead of dividing by zero.
        float t = span != 0 ? std::clamp((s.value - s.min) / span, 0.0f, 1.0f) : 0.0f;
        float mid = r.y + r.height / 2;
        rect({r.x + r.width / 2, mid}, {r.width, std::max(2.0f, r.height / 5)}, Color{0.6f, 0.6f, 0.6f, 0.9f});
        float thumb = std::max(6.0f, r.height / 2);
        rect({r.x + t * r.width, mid}, {thumb, r.height * 0.8f}, Color{1, 1, 1, 1});
    }
}

} // namespace lk
