#pragma once
// PNG pictures read and written with libpng, which the program links anyway:
// SDL2_image would bring a JPEG, a TIFF and a WebP decoder, and theirs, into
// every start for pictures the scenes never hold. Pixels come out as
// SDL2_image gave them (the same libpng steps, the same surface), so what is
// drawn does not change.
#include <string>
#include <string_view>

#include <SDL.h>

namespace lk {

// The picture in the surface SDL2_image's PNG loader makes (RGB or RGBA, or
// 8-bit paletted for grey and for palettes, a colour key for one
// transparent colour); null with the reason in *error.
SDL_Surface* decode_png(std::string_view bytes, std::string* error = nullptr);

// The same, converted to RGBA32.
SDL_Surface* decode_png_rgba(std::string_view bytes, std::string* error = nullptr);

// The surface written as an 8-bit RGBA PNG file; false with the reason.
bool save_png(SDL_Surface* surface, const std::string& path, std::string* error = nullptr);

} // namespace lk
