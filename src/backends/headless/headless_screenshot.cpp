#include "backends/headless/headless_screenshot.h"

#include <memory>

namespace lk {

TextureRef HeadlessScreenshot::capture_screen() {
    ++captures_;
    auto tex = std::make_shared<Texture>();
    tex->width = app_.screen_width();
    tex->height = app_.screen_height();
    return tex;
}

bool HeadlessScreenshot::export_png(TextureRef image, const std::string& path, std::string* error) {
    // Refuse what a real encoder could not write, so the game's error path gets exercised.
    if (!image || image->width <= 0 || image->height <= 0) {
        if (error) *error = "no image to export";
        return false;
    }
    if (path.empty()) {
        if (error) *error = "no path to export to";
        return false;
    }
    exports_.push_back({std::move(image), path});
    return true;
}

} // namespace lk
