#pragma once
// PNG pictures as WebP, for pages where the browser decodes it: the same
// pixels and size, lossless or at a quality.
#include <optional>
#include <string>

namespace lk::tools {

struct WebpMode {
    bool lossless = true;
    int quality = 90; // 0 to 100, when lossy
};

// "lossless" or a quality 0 to 100; nullopt for anything else.
std::optional<WebpMode> parse_webp_mode(const std::string& text);

// Whether this build can write WebP (libwebp was there when it was built).
bool webp_available();

// The WebP file of a PNG file's bytes, or "" when the PNG cannot be read
// (`error` says why) or no encoder is built in.
std::string png_to_webp(const std::string& png, const WebpMode& mode, std::string& error);

} // namespace lk::tools
