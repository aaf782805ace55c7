#pragma once
// Draws a world's draw list on the page's 2D canvas, item by item in the
// list's order (sorting order, then tree order), through library_latchkey.js.
#include "backends/web/web_services.h"
#include "platform/draw_list.h"

namespace lk {

struct Camera;

class CanvasRenderer {
public:
    explicit CanvasRenderer(WebTextures& textures) : textures_(textures) {}
    // Draws over the whole canvas, which shows the camera's whole view.
    void draw(const DrawList& list, const Camera& camera);

private:
    WebTextures& textures_;
    unsigned frame_ = 0;
};

// The blur overlay covers more of what is behind it the larger its "_Size",
// as on the desktop: about 80 % at 3, its own alpha at 0.
float blurred_alpha(float alpha, float size);

} // namespace lk
