#pragma once
// Blended copies of upright pictures already at their drawn size into a
// software target, worked out as SDL's software blitter works them out (so
// frames stay byte for byte what SDL draws), in plain loops the compiler
// vectorises. Pixels are 32-bit ARGB8888 (the destination's top byte unused
// for RGB888); pitches are in bytes.
#include <cstdint>

namespace lk {

// Whether this build reproduces the blitter SDL uses on this processor; when
// not, blended copies are left to SDL.
bool own_blend_matches_sdl();

// `src` (w x h) over `dst` in SDL's BLEND mode, each source pixel's colour
// and alpha first scaled by (mod_r, mod_g, mod_b, mod_a) / 255. `dst_alpha`:
// the destination keeps an alpha channel (ARGB8888) rather than RGB888's.
void blend_copy(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int w, int h,
                std::uint8_t mod_r, std::uint8_t mod_g, std::uint8_t mod_b, std::uint8_t mod_a, bool dst_alpha);

// A rectangle of `dst` filled with (r, g, b) at alpha a in SDL's BLEND mode,
// as its software fill works it out: the colour premultiplied, then
// dst * (255 - a) / 255 added, in exact divisions; RGB888's top byte zero.
void blend_fill(std::uint32_t* dst, int dst_pitch, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a, bool dst_alpha);

// `src` over `dst` unblended, as SDL copies a picture of no blend mode: the
// whole pixel into ARGB8888, the colour alone (a zero top byte) into RGB888.
void opaque_copy(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int w, int h,
                 bool dst_alpha);

} // namespace lk
