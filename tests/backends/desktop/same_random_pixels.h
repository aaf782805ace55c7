#pragma once
// Two targets of one size given the same random pixels, so that a copy by
// SDL and one by our own loop start from the same picture underneath.
#include <SDL.h>

#include <cstring>
#include <random>

namespace lk::test {

inline void same_random_pixels(SDL_Surface* a, SDL_Surface* b, std::mt19937& rng) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Uint32 px = rng();
            std::memcpy(static_cast<Uint8*>(a->pixels) + y * a->pitch + x * 4, &px, 4);
            std::memcpy(static_cast<Uint8*>(b->pixels) + y * b->pitch + x * 4, &px, 4);
        }
}

} // namespace lk::test
