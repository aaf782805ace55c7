/*
 * Decodes a PNG held in memory to RGBA pixels with libpng and encodes those with libwebp, lossless
 * or at a quality. The mode comes from text through parse_webp_mode. A failed conversion returns
 * an empty string and sets error; a successful one leaves error as it was. Without LK_HAVE_WEBP
 * the same functions exist, but the conversion only reports the missing encoder, so callers
 * compile and link either way.
 */
#include "tools/webp_convert.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if LK_HAVE_WEBP
#include <png.h>
#include <webp/encode.h>
#endif

namespace lk::tools {

std::optional<WebpMode> parse_webp_mode(const std::string& text) {
    if (text.empty() || text == "lossless") return WebpMode{};
    // The length test comes before atoi, so the number cannot overflow. Signs, spaces and points
    // are refused here: "+5" and "0.5" give nullopt, while "007" passes and reads as 7.
    if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int q = std::atoi(text.c_str());
    if (q > 100) return std::nullopt;
    return WebpMode{false, q};
}

#if LK_HAVE_WEBP

bool webp_available() { return true; }

std::string png_to_webp(const std::string& png, const WebpMode& mode, std::string& error) {
    png_image image{};
    // libpng requires the rest of the struct to be zero and the version to be set before the read
    // begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = image.message;
        return "";
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: with four bytes a pixel,
    // a 100 x 50 picture takes 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    // The scene loader's limit (4096 x 4096) keeps this allocation sane.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return "";
    }
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    // Stays null if the encoder makes nothing, which WebPFree accepts, so one free below serves
    // both outcomes.
    std::uint8_t* out = nullptr;
    std::size_t size = mode.lossless ? WebPEncodeLosslessRGBA(pixels.data(), w, h, w * 4, &out)
                                     : WebPEncodeRGBA(pixels.data(), w, h, w * 4, static_cast<float>(mode.quality), &out);
    std::string webp;
    if (size) webp.assign(reinterpret_cast<const char*>(out), size);
    else error = "the WebP encoder refused the picture";
    WebPFree(out);
    return webp;
}

#else

bool webp_available() { return false; }

std::string png_to_webp(const std::string&, const WebpMode&, std::string& error) {
    error = "this build of latchkey has no WebP encoder (libwebp-dev was missing when it was built)";
    return "";
}

#endif

} // namespace lk::tools
