#pragma once
#include <string>

#include "platform/texture.h"

namespace lk {

class ScreenshotKit {
public:
    virtual ~ScreenshotKit() = default;
    // The last drawn frame as a texture of the screen's size (width and height
    // in pixels); null if capture is unavailable. The game asks at most once a
    // frame while a room is shown, and fits the picture by its height.
    virtual TextureRef capture_screen() = 0;
    // Writes a texture as a PNG file; false with a reason in *error (error may be null).
    virtual bool export_png(TextureRef image, const std::string& path, std::string* error) = 0;
};

} // namespace lk
