#pragma once
// PNG pictures read and written with libpng, which the program links anyway:
// SDL2_image would bring a JPEG, a TIFF and a WebP decoder, and theirs, into
// every start for pictures the scenes never hold. Pixels come out as
// SDL2_image gave them (the same libpng steps, the same surface), so what is
// drawn does not change.
#include <functional>
#include <string>
#include <string_view>

#include <SDL.h>

namespace lk {

// The picture in the surface SDL2_image's PNG loader makes (RGB or RGBA, or
// 8-bit paletted for grey and for palettes, a colour key for one
// transparent colour); null with the reason in *error.
SDL_Surface* decode_png(std::string_view bytes, std::string* error = nullptr);

// Where a picture goes when written in place: room for w x h pixels of
// ARGB8888 and its pitch, or null.
using PngRows = std::function<Uint8*(int w, int h, int& pitch)>;

// A picture without a colour key written straight into `into`'s room in
// ARGB8888, the pixels converting decode_png's surface would give, without
// a copy on the way (`written` set, null returned); one with a colour key
// as decode_png gives it.
SDL_Surface* decode_png_into(std::string_view bytes, const PngRows& into, bool& written, std::string* error = nullptr);

// The same, converted to RGBA32.
SDL_Surface* decode_png_rgba(std::string_view bytes, std::string* error = nullptr);

// decode_png's surface as decode_png_rgba gives it: the surface itself when
// already RGBA32, else a converted copy (the surface freed either way).
SDL_Surface* png_surface_rgba(SDL_Surface* loaded, std::string* error = nullptr);

// The surface written as an 8-bit RGBA PNG file; false with the reason.
bool save_png(SDL_Surface* surface, const std::string& path, std::string* error = nullptr);

} // namespace lk
