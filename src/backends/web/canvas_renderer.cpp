#include "backends/web/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/web/web_js.h"
#include "platform/world.h"

namespace lk {

namespace {

constexpr unsigned kPruneEvery = 300; // frames

struct PixelMap {
    float a, b, c, d, e, f;
};

// The affine map from the unit square (u right, v down, centred) to canvas
// pixels for a quad of `size` at `center` in node space (y up).
PixelMap quad_map(const DrawItem& item, const Camera& camera, Vec2 center, Vec2 size) {
    auto to_px = [&](float u, float v) {
        return camera.world_to_screen(item.transform.apply({center.x + u * size.x, center.y - v * size.y}));
    };
    Vec2 o = to_px(0, 0), ex = to_px(1, 0) - o, ey = to_px(0, 1) - o;
    return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

} // namespace

float blurred_alpha(float alpha, float size) {
    float cover = std::clamp(size / 3.75f, 0.0f, 0.8f);
    return 1.0f - (1.0f - std::clamp(alpha, 0.0f, 1.0f)) * (1.0f - cover);
}

void CanvasRenderer::draw(const DrawList& list, const Camera& camera) {
    ++frame_;
    lkjs_frame_begin();
    float px_per_unit = static_cast<float>(camera.screen_h) / camera.height; // canvas pixels per world unit
    for (const DrawItem& item : list.items) {
        Color color = item.color;
        if (item.blur > 0) {
            color.a = blurred_alpha(color.a, item.blur);
            // About two design pixels of blur per unit of "_Size".
            lkjs_blur_backdrop(item.blur * 2.0f * static_cast<float>(camera.screen_h) / 480.0f);
        }
        if (color.a <= 0) continue;
        switch (item.kind) {
        case DrawItem::Sprite:
        case DrawItem::Image:
        case DrawItem::Rect: {
            PixelMap m = quad_map(item, camera, item.center, item.size);
            if (item.texture) {
                int handle = textures_.handle_of(item.texture.shared());
                if (handle) lkjs_draw_image(handle, m.a, m.b, m.c, m.d, m.e, m.f, color.r, color.g, color.b, color.a);
            } else {
                lkjs_fill_rect(m.a, m.b, m.c, m.d, m.e, m.f, color.r, color.g, color.b, color.a);
            }
            break;
        }
        case DrawItem::Particle: {
            // At least two pixels across, so a burst stays visible at any canvas size.
            float min_size = 2.0f / px_per_unit;
            Vec2 s{std::max(item.size.x, min_size), std::max(item.size.y, min_size)};
            PixelMap m = quad_map(item, camera, item.center, s);
            lkjs_fill_rect(m.a, m.b, m.c, m.d, m.e, m.f, color.r, color.g, color.b, color.a);
            break;
        }
        case DrawItem::Text: {
            if (item.text.empty()) break;
            Vec2 sc = item.transform.scale();
            float kx = std::abs(sc.x) * px_per_unit, ky = std::abs(sc.y) * px_per_unit; // pixels per node unit
            if (kx <= 0 || ky <= 0) break;
            float px = item.font_size * ky;
            if (px < 1) break;
            // Text space: one unit a canvas pixel along the node's axes, y down.
            PixelMap m = quad_map(item, camera, {0, 0}, {1.0f / kx, 1.0f / ky});
            int align = item.align == "left" ? -1 : item.align == "right" ? 1 : 0;
            // The views end where their strings do; the canvas wants them terminated.
            std::string text(item.text), font(item.font);
            lkjs_draw_text(text.c_str(), font.c_str(), std::min(px, 1024.0f), item.size.x * kx, align, m.a,
                           m.b, m.c, m.d, m.e, m.f, color.r, color.g, color.b, color.a);
            break;
        }
        }
    }
    lkjs_frame_end();
    if (frame_ % kPruneEvery == 0) textures_.prune();
}

} // namespace lk
