// Our own drawing into a software target: opaque and blended copies, fills
// and clears, and the capture pass's scratch copy of what is under them.
#include "backends/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/desktop/blend.h"
#include "backends/desktop/rects.h"

namespace lk {

// A texture made by SDL_CreateTextureFromSurface is static, so own_copy turns it down at its
// access check and SDL draws it. The streaming one is what makes a picture eligible for our loop.
SDL_Texture* SceneRenderer::texture_of(SDL_Surface* s) {
    if (!own_blend_possible_ || s->format->format != SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(renderer_, s);
    return streaming_texture(s->pixels, s->pitch, s->w, s->h);
}

SDL_Texture* SceneRenderer::streaming_texture(const void* pixels, int pitch, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t && SDL_UpdateTexture(t, nullptr, pixels, pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    // Assigned, not just inserted: if SDL hands out the address of a destroyed texture again, the
    // new picture starts with no copies counted and no plan.
    if (t) plans_[t] = Planned{};
    return t;
}

void SceneRenderer::begin_pass() {
    // Reset first, so each early return below leaves `usable` false, and own_copy, own_fill and
    // own_clear then hand their work to SDL.
    pass_ = Pass{};
    if (!own_blend_) return;
    SDL_Texture* into = SDL_GetRenderTarget(renderer_);
    SDL_Surface* surface = into ? nullptr : software_target_ ? software_target_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    Uint32 tf = 0;
    int target_w = 0, target_h = 0;
    if (into) {
        if (SDL_QueryTexture(into, &tf, nullptr, &target_w, &target_h) != 0) return;
    } else if (surface) {
        tf = surface->format->format, target_w = surface->w, target_h = surface->h;
    } else {
        return;
    }
    if (tf != SDL_PIXELFORMAT_RGB888 && tf != SDL_PIXELFORMAT_ARGB8888) return;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    // With no scale and the viewport at the origin, item coordinates are target pixels, and the
    // clip rectangle, which SDL keeps relative to the viewport, needs no shift.
    if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0) return;
    // Clipped as SDL clips a copy: to the target, the viewport and the clip rectangle.
    SDL_Rect clip{0, 0, std::min(target_w, view.w), std::min(target_h, view.h)};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect cut{};
        SDL_RenderGetClipRect(renderer_, &cut);
        // An empty clip still leaves the pass usable: later drawing misses it and is reported as
        // done, with nothing touched.
        if (!SDL_IntersectRect(&clip, &cut, &clip)) clip = {0, 0, 0, 0};
    }
    // A negative side would turn into a huge size_t in the scratch size below.
    if (clip.w < 0 || clip.h < 0) clip.w = clip.h = 0;
    if (into) {
        size_t need = static_cast<size_t>(clip.w) * static_cast<size_t>(clip.h);
        if (scratch_.size() < need) scratch_.resize(need); // grown only: its old contents are overwritten
    }
    pass_ = {true, into, surface, tf, clip, false, {}, {}};
}

// Rows are `clip.w` pixels apart, whatever the size of scratch_. With a clip of {100, 50, 200,
// 100}, pixel (110, 52) is at 2 * 200 + 10 = 410. The point must lie within the clip.
std::uint32_t* SceneRenderer::scratch_at(int x, int y) {
    return scratch_.data() + static_cast<size_t>(y - pass_.clip.y) * static_cast<size_t>(pass_.clip.w) +
           (x - pass_.clip.x);
}

// Reads from the renderer's current target, so the pass's texture must still be set as the target.
// `r` must lie within the clip; the pitch of a whole clip row puts each pixel at its own place in
// scratch_.
bool SceneRenderer::read_back(const SDL_Rect& r) {
    return SDL_RenderReadPixels(renderer_, &r, pass_.format, scratch_at(r.x, r.y), pass_.clip.w * 4) == 0;
}

// A surface target is drawn in place and has nothing to write back. For a texture, call this
// before SDL draws, while `drawn` is still to come: it is noted as stale here, to be read back
// once something needs it.
bool SceneRenderer::sync_pass(const SDL_Rect* drawn) {
    if (!pass_.into) return true;
    bool ok = true;
    if (pass_.dirty.w > 0) {
        // The box of what changed may take in some of what SDL drew since.
        if (pass_.stale.w > 0 && overlap(pass_.dirty, pass_.stale)) {
            // Our loop has drawn nothing in the stale part since SDL did, as reach would have read
            // it back first. So this loses no drawing of ours, and keeps the update below from
            // putting old pixels over SDL's. Boxes {0, 0, 10, 10} and {30, 0, 10, 10} unite to {0,
            // 0, 40, 10}, which takes in anything SDL drew between them.
            ok = read_back(pass_.stale);
            pass_.stale = {};
        }
        SDL_RenderFlush(renderer_);
        ok = ok && SDL_UpdateTexture(pass_.into, &pass_.dirty, scratch_at(pass_.dirty.x, pass_.dirty.y), pass_.clip.w * 4) == 0;
        pass_.dirty = {};
    }
    SDL_Rect part{};
    // After a failure or an unbounded draw the scratch copy can't be relied on; the next reach
    // loads the whole clip again.
    if (!drawn || !ok) pass_.loaded = false;
    else if (pass_.loaded && SDL_IntersectRect(drawn, &pass_.clip, &part))
        pass_.stale = pass_.stale.w > 0 ? unite(pass_.stale, part) : part;
    return ok;
}

// False for a surface target too, which leaves the clearing to SDL.
bool SceneRenderer::own_clear(const SDL_Rect& r) {
    if (!pass_.usable || !pass_.into) return false;
    SDL_Rect part{};
    if (!SDL_IntersectRect(&r, &pass_.clip, &part)) return true;
    std::uint32_t* to = nullptr;
    int to_pitch = 0;
    if (!reach(part, true, to, to_pitch)) return false;
    // ARGB8888 needs its alpha set for opaque black; the top byte of RGB888 is unused.
    const std::uint32_t black = pass_.format == SDL_PIXELFORMAT_ARGB8888 ? 0xff000000u : 0;
    for (int y = 0; y < part.h; ++y) std::fill_n(to + static_cast<size_t>(y) * static_cast<size_t>(pass_.clip.w), part.w, black);
    return true;
}

// True means the copy is dealt with, even if it was clipped away; false means nothing was drawn
// and SDL must do it.
bool SceneRenderer::own_copy(const Placed& p) {
    if (!pass_.usable) return false;
    const SDL_Color c = p.v[0].color;
    // SDL modulates the colour of an unblended copy too, by another blitter.
    if (p.plain && (c.r & c.g & c.b) != 255) return false;
    const bool dst_alpha = pass_.format == SDL_PIXELFORMAT_ARGB8888;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(p.texture, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    // Whole pixels at the picture's own size, as SDL copies it without scaling.
    const int x = static_cast<int>(p.dst.x), y = static_cast<int>(p.dst.y);
    // A position of 10.5 truncates to 10 and fails here, as does a 64 pixel picture drawn 65 wide.
    if (static_cast<float>(x) != p.dst.x || static_cast<float>(y) != p.dst.y || p.dst.w != static_cast<float>(tw) ||
        p.dst.h != static_cast<float>(th))
        return false;
    SDL_Rect dst{x, y, tw, th}, seen{};
    if (!SDL_IntersectRect(&dst, &pass_.clip, &seen)) return true;
    auto planned = plans_.find(p.texture);
    // A plan serves blended copies with no colour or alpha modulation. The AND is 255 just when
    // all four are, so other copies neither use a plan nor count towards one.
    if (planned != plans_.end() && (p.plain || (c.r & c.g & c.b & c.a) != 255)) planned = plans_.end();
    void* pixels = nullptr;
    int pitch = 0;
    // Locked whole, as a plan is built from the entire picture and addressed from its top left
    // corner.
    if (SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) != 0) return false;
    std::uint32_t* to = nullptr;
    int to_pitch = 0;
    bool ok = reach(seen, p.plain, to, to_pitch);
    const BlendPlan* by_plan = nullptr;
    if (ok && planned != plans_.end()) {
        Planned& e = planned->second;
        // The first two copies raise the count to 1 and 2 and go through blend_copy; the third
        // makes it 3 and builds the plan, after which counting stops.
        if (!e.plan && ++e.copies > 2) e.plan = std::make_unique<BlendPlan>(static_cast<const std::uint32_t*>(pixels), pitch, tw, th);
        by_plan = e.plan.get();
    }
    if (ok) {
        // Skips what the clip cut off: a picture at x = -5 with the clip starting at 0 is read
        // from its sixth pixel, 20 bytes in.
        const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(pixels) +
                                                                 static_cast<ptrdiff_t>(seen.y - y) * pitch +
                                                                 static_cast<ptrdiff_t>(seen.x - x) * 4);
        if (p.plain)
            opaque_copy(from, pitch, to, to_pitch, seen.w, seen.h, dst_alpha);
        else if (by_plan)
            by_plan->blend(static_cast<const std::uint32_t*>(pixels), pitch, seen.x - x, seen.y - y, seen.w, seen.h,
                           to, to_pitch);
        else
            blend_copy(from, pitch, to, to_pitch, seen.w, seen.h, c.r, c.g, c.b, c.a, dst_alpha);
        if (!pass_.into && SDL_MUSTLOCK(pass_.surface)) SDL_UnlockSurface(pass_.surface);
    }
    SDL_UnlockTexture(p.texture);
    if (ok) ++own_copies_;
    return ok;
}

// On success a surface that needs locking is left locked, and the caller unlocks it after drawing.
// For a texture, `seen` is marked dirty before the caller has drawn, so the caller must go on to
// draw it.
bool SceneRenderer::reach(const SDL_Rect& seen, bool replaces, std::uint32_t*& to, int& to_pitch) {
    SDL_RenderFlush(renderer_); // what SDL was asked to draw before lands first
    if (pass_.into) {
        // What is under the drawing, unless it replaces all the pass will show.
        if (!pass_.loaded) {
            // An opaque drawing smaller than the clip still loads all of it, since later blends
            // and the united dirty box may use the pixels around it.
            if (!(replaces && same_rect(seen, pass_.clip)) && !read_back(pass_.clip)) return false;
            pass_.loaded = true;
            pass_.stale = {};
        } else if (pass_.stale.w > 0 && overlap(seen, pass_.stale)) {
            if (!read_back(pass_.stale)) return false;
            pass_.stale = {};
        }
        pass_.dirty = pass_.dirty.w > 0 ? unite(pass_.dirty, seen) : seen;
        to_pitch = pass_.clip.w * 4;
        to = scratch_at(seen.x, seen.y);
        return true;
    }
    SDL_Surface* surface = pass_.surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    to = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(seen.y) * surface->pitch +
                                          static_cast<ptrdiff_t>(seen.x) * 4);
    to_pitch = surface->pitch;
    return true;
}

// For example, {10.7, 4.2, 0.4, 3.9} fills {10, 4, 1, 3}: the width truncates to 0 and is raised
// to 1.
bool SceneRenderer::own_fill(const Placed& p) {
    if (!pass_.usable) return false;
    // Whole pixels as SDL's software fill takes them: truncated, at least one across.
    SDL_Rect rect{static_cast<int>(p.dst.x), static_cast<int>(p.dst.y), std::max(static_cast<int>(p.dst.w), 1),
                  std::max(static_cast<int>(p.dst.h), 1)}, seen{};
    if (!SDL_IntersectRect(&rect, &pass_.clip, &seen)) return true;
    const SDL_Color c = p.v[0].color;
    std::uint32_t* to = nullptr;
    int to_pitch = 0;
    if (!reach(seen, c.a == 255, to, to_pitch)) return false;
    blend_fill(to, to_pitch, seen.w, seen.h, c.r, c.g, c.b, c.a, pass_.format == SDL_PIXELFORMAT_ARGB8888);
    if (!pass_.into && SDL_MUSTLOCK(pass_.surface)) SDL_UnlockSurface(pass_.surface);
    return true;
}

} // namespace lk
