/*
 * Turns PNG bytes into SDL surfaces or caller-provided pixels, and surfaces into PNG files, using
 * libpng. Reading goes through one decode(): it sets up libpng's conversions from the header, then
 * reads all rows either into the room `into` offers or into a new surface, with a colour key where
 * one applies. Errors raised inside libpng, and those raised here with png_error, jump back to the
 * setjmp of the running decode or save, which frees what was made and reports the message.
 */
#include "backends/desktop/png_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <png.h>

namespace lk {

namespace {

// What a decode changes after its setjmp lives here, behind the pointer
// libpng holds, rather than in locals the jump may leave indeterminate.
struct Reader {
    // A view, not a copy: the caller's bytes must stay in place until the decode ends.
    std::string_view bytes;
    size_t at = 0;
    // Constructed before setjmp, so an error jump skips no destructor and the row table is freed
    // on return.
    std::vector<png_bytep> rows;
};

// libpng calls this whenever it wants exactly `n` more bytes. `at` never passes the end, so the
// subtraction cannot wrap: with 100 bytes and `at` 90, a request for 20 finds 10 left and fails.
// png_error does not return, so the copy runs only when all `n` bytes exist.
void read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->bytes.size() - r->at < n) png_error(png, "the file ends early");
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
}

// libpng reports through longjmp; the message is kept for the caller.
void on_error(png_structp png, png_const_charp message) {
    if (auto* why = static_cast<std::string*>(png_get_error_ptr(png))) *why = message;
    png_longjmp(png, 1);
}
// Installed so that libpng does not print its warnings to stderr, as it does by default.
void on_warning(png_structp, png_const_charp) {}

void set(std::string* error, const std::string& why) {
    if (error) *error = why;
}

} // namespace

namespace {

// The steps of SDL2_image's PNG loader, in its order. With `into`, a picture
// that decodes to 8-bit RGBA is written there in ARGB8888 order instead
// (`*taken` set, null returned).
SDL_Surface* decode(std::string_view bytes, std::string* error, const PngRows* into, bool* taken) {
    std::string why;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: without `png` there is no `info` either, and the destroy call accepts
    // a null `png`.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set(error, "out of memory");
        return nullptr;
    }
    Reader reader{bytes, 0, {}};
    // Touched after the jump: volatile, so their values survive it.
    SDL_Surface* volatile surface = nullptr;
    // setjmp returns 0 when first passed and nonzero when on_error jumps back. It must come before
    // the reading calls below, which may all fail that way. Room obtained from `into` is not
    // released here: it stays with the caller, who sees `*taken` unset.
    if (setjmp(png_jmpbuf(png))) {
        if (surface) SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        set(error, why.empty() ? "not a PNG image" : why);
        return nullptr;
    }
    png_set_read_fn(png, &reader, read_bytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
    // These requests only register conversions; png_read_update_info applies them to the reported
    // layout. Samples of 16 bits become 8, and pixels packed several to a byte get one byte each.
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_set_packing(png);
    if (color_type == PNG_COLOR_TYPE_GRAY) png_set_expand(png);
    // One fully transparent colour and the rest opaque: a colour key;
    // anything else with transparency: a full alpha channel.
    int ckey = -1;
    png_color_16p trans_value = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep trans = nullptr;
        int num_trans = 0;
        png_get_tRNS(png, info, &trans, &num_trans, &trans_value);
        if (color_type == PNG_COLOR_TYPE_PALETTE) {
            // `t` is the one fully transparent palette entry found so far. Alphas 255, 0, 255 run
            // to the end with `t` 1, which becomes the colour key. A second 0, or a partial alpha
            // such as 128, stops the loop early, and the palette is expanded to real alpha
            // instead. If all are 255, `ckey` stays -1: opaque.
            int j = 0, t = -1;
            for (; j < num_trans; ++j) {
                if (trans[j] == 0) {
                    if (t >= 0) break;
                    t = j;
                } else if (trans[j] != 255) {
                    break;
                }
            }
            if (j == num_trans) ckey = t;
            else png_set_expand(png);
        } else {
            ckey = 0;
        }
    }
    // No surface layout below has two channels, so grey with alpha becomes RGBA.
    if (color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Without a colour key, every kind converts to ARGB8888 as libpng's own
    // steps give it: palettes and grey expanded to colour, an opaque alpha
    // added where there is none, red and blue swapped.
    const bool direct = into && SDL_BYTEORDER == SDL_LIL_ENDIAN && ckey == -1;
    if (direct) {
        if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
        if (color_type == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
        // A palette with a tRNS chunk gets its alpha from the expansion above; a filler is only
        // for pictures that have none.
        if (!(color_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        // ARGB8888 on a little-endian machine lies in memory as B, G, R, A, while libpng delivers
        // R, G, B, A.
        png_set_bgr(png);
    }
    png_read_update_info(png, info);
    // Read again because the conversions change the answer: a 16-bit RGBA file now reports depth
    // 8. The code below relies on these new values.
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
    int channels = png_get_channels(png, info);
    if (direct) {
        if (channels != 4 || bit_depth != 8) png_error(png, "unexpected PNG layout");
        int pitch = 0;
        // Asked for only now that the size is known. The pitch may be more than 4 * width, so rows
        // are placed by pitch.
        Uint8* pixels = (*into)(static_cast<int>(width), static_cast<int>(height), pitch);
        if (!pixels) png_error(png, "cannot make room for the picture");
        std::vector<png_bytep>& rows = reader.rows;
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        // An interlaced file is read in several passes over the same rows, so every row pointer
        // must be set beforehand.
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        *taken = true;
        return nullptr;
    }
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    if (channels >= 3) {
        // Bytes in R, G, B(, A) order.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            rmask = 0x000000FF;
            gmask = 0x0000FF00;
            bmask = 0x00FF0000;
            amask = channels == 4 ? 0xFF000000 : 0;
        } else {
            // On big-endian machines the masks for three channels move down one byte: red is
            // 0x00FF0000 instead of 0xFF000000, and alpha shifts out to 0.
            int s = channels == 4 ? 0 : 8;
            rmask = 0xFF000000 >> s;
            gmask = 0x00FF0000 >> s;
            bmask = 0x0000FF00 >> s;
            amask = 0x000000FF >> s;
        }
    }
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(width), static_cast<int>(height),
                                   bit_depth * channels, rmask, gmask, bmask, amask);
    // Raised as a libpng error so that the setjmp branch does the cleanup.
    if (!surface) png_error(png, SDL_GetError());
    if (ckey != -1) {
        if (color_type != PNG_COLOR_TYPE_PALETTE)
            ckey = static_cast<int>(SDL_MapRGB(surface->format, static_cast<Uint8>(trans_value->red),
                                               static_cast<Uint8>(trans_value->green),
                                               static_cast<Uint8>(trans_value->blue)));
        SDL_SetColorKey(surface, SDL_TRUE, static_cast<Uint32>(ckey));
    }
    std::vector<png_bytep>& rows = reader.rows;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
    png_read_image(png, rows.data());
    // Only surfaces of 8 bits or less have a palette. Grey samples are used as indices, so entry
    // 77 must be the colour 77, 77, 77.
    if (SDL_Palette* palette = surface->format->palette) {
        png_colorp colors = nullptr;
        int count = 0;
        if (color_type == PNG_COLOR_TYPE_GRAY) {
            palette->ncolors = 256;
            for (int i = 0; i < 256; ++i) palette->colors[i] = {static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i), 255};
        } else if (png_get_PLTE(png, info, &colors, &count) && count > 0) {
            palette->ncolors = count;
            for (int i = 0; i < count; ++i) palette->colors[i] = {colors[i].red, colors[i].green, colors[i].blue, 255};
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return surface;
}

} // namespace

SDL_Surface* decode_png(std::string_view bytes, std::string* error) { return decode(bytes, error, nullptr, nullptr); }

// Three outcomes: `written` set with null, a surface to be freed by the caller, or neither, which
// means failure.
SDL_Surface* decode_png_into(std::string_view bytes, const PngRows& into, bool& written, std::string* error) {
    written = false;
    return decode(bytes, error, &into, &written);
}

SDL_Surface* decode_png_rgba(std::string_view bytes, std::string* error) {
    SDL_Surface* loaded = decode_png(bytes, error);
    return loaded ? png_surface_rgba(loaded, error) : nullptr;
}

// A surface with a colour key is converted even when already RGBA32, because the conversion turns
// the keyed pixels into transparent alpha.
SDL_Surface* png_surface_rgba(SDL_Surface* loaded, std::string* error) {
    // An RGBA file decodes in that order already: no second copy of its pixels.
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(loaded)) return loaded;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) set(error, SDL_GetError());
    return rgba;
}

bool save_png(SDL_Surface* surface, const std::string& path, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        set(error, SDL_GetError());
        return false;
    }
    // Closes the file on every return below, including the one after an error jump.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        SDL_FreeSurface(rgba);
        set(error, "cannot write " + path);
        return false;
    }
    std::string why;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SDL_FreeSurface(rgba);
        set(error, "out of memory");
        return false;
    }
    // Built before setjmp for the same reason as Reader's rows.
    std::vector<png_bytep> rows(static_cast<size_t>(rgba->h));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SDL_FreeSurface(rgba);
        set(error, why.empty() ? "cannot write " + path : why);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < rgba->h; ++y)
        rows[static_cast<size_t>(y)] = static_cast<png_bytep>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    SDL_FreeSurface(rgba);
    // Written bytes may still sit in stdio's buffer, so a full disk may show only at this flush.
    if (std::fflush(file.get()) != 0) {
        set(error, "cannot write " + path);
        return false;
    }
    return true;
}

} // namespace lk
