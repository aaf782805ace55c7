/*
 * Draws a world's current frame into an in-memory surface through SDL's software renderer;
 * write_frame_png builds on render_frame, saves the surface and frees it, while a direct caller of
 * render_frame must free the surface itself.
 */
#include "backends/desktop/shot.h"

#include <SDL_ttf.h>

#include "backends/desktop/png_picture.h"
#include "backends/desktop/scene_renderer.h"
#include "platform/draw_list.h"
#include "platform/world.h"

namespace lk {

MediaLibraries::MediaLibraries() { TTF_Init(); }

MediaLibraries::~MediaLibraries() { TTF_Quit(); }

SDL_Surface* render_frame(World& world, int w, int h, std::string* error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        if (error) *error = SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        // SceneRenderer is handed r, so the inner block ends its life before r is destroyed.
        SceneRenderer renderer(r, default_font_path());
        renderer.set_folder(world.game().folder);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        renderer.draw(world.draw_list(), world.camera(), SDL_Rect{0, 0, w, h});
        // Queued drawing has to reach the surface before anyone reads its pixels.
        SDL_RenderPresent(r);
    }
    // The renderer doesn't own the surface, which outlives it.
    SDL_DestroyRenderer(r);
    return surface;
}

bool write_frame_png(World& world, int w, int h, const std::string& path, std::string* error) {
    SDL_Surface* s = render_frame(world, w, h, error);
    if (!s) return false;
    bool ok = save_png(s, path, error);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace lk
