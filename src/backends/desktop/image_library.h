#pragma once
// SDL2_image, opened at the first downloaded JPEG rather than linked: the
// scenes' pictures are PNG files (png_picture.h), and its JPEG, TIFF and WebP
// decoders with what they link would load at every start for nothing.
#include <string>
#include <string_view>

#include <SDL_image.h>

#include "backends/desktop/library_symbols.h"

namespace lk {

// The soname opened, and what an export bundles for it (tools/linked_libraries).
inline constexpr const char* kImageSoname = "libSDL2_image-2.0.so.0";

class ImageLibrary {
public:
    // A JPEG file's picture, null with the reason in `error`; opens the
    // library at the first call (the same reason each later call when it cannot).
    SDL_Surface* decode_jpeg(std::string_view bytes, std::string& error);

private:
    bool load(std::string& error);
    bool tried_ = false, ok_ = false;
    std::string error_;
    LibrarySymbols lib_;
    decltype(&IMG_Init) init_ = nullptr;
    decltype(&IMG_LoadTyped_RW) load_typed_ = nullptr;
};

} // namespace lk
