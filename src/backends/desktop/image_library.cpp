/*
 * Decodes JPEG bytes through functions looked up in SDL2_image on first use, remembering whether
 * that worked.
 */
#include "backends/desktop/image_library.h"

namespace lk {

bool ImageLibrary::load(std::string& error) {
    if (!tried_) {
        tried_ = true;
        ok_ = lib_.open(kImageSoname) && lib_.find("IMG_Init", init_) && lib_.find("IMG_LoadTyped_RW", load_typed_);
        // IMG_Init returns the formats that are ready, so a library built without JPEG is refused
        // here.
        if (ok_ && (init_(IMG_INIT_JPG) & IMG_INIT_JPG) == 0) {
            ok_ = false;
            error_ = kImageSoname;
            error_ += " cannot read JPEG";
        } else if (!ok_) {
            error_ = lib_.error();
        }
    }
    if (!ok_) error = error_;
    return ok_;
}

SDL_Surface* ImageLibrary::decode_jpeg(std::string_view bytes, std::string& error) {
    if (!load(error)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // The 1 makes SDL_image close `rw`, whether or not decoding succeeds.
    SDL_Surface* s = load_typed_(rw, 1, "JPG");
    if (!s) error = SDL_GetError();
    return s;
}

} // namespace lk
