/*
 * Draws a loading bar and uploads a draw list's missing textures in batches, reporting progress
 * between them.
 */
#include "backends/desktop/progress_bar.h"

#include <algorithm>

#include "backends/desktop/scene_renderer.h"

namespace lk {

void draw_progress_bar(SDL_Renderer* renderer, SDL_Rect area, size_t done, size_t total) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // For an 800 x 600 area at 0, 0 this is x 200, y 293, 400 wide and 15 high.
    SDL_Rect frame{area.x + area.w / 4, area.y + area.h / 2 - area.h / 80, area.w / 2, std::max(4, area.h / 40)};
    SDL_SetRenderDrawColor(renderer, 64, 64, 64, 255);
    SDL_RenderFillRect(renderer, &frame);
    SDL_Rect bar = frame;
    // A `total` of 0 gives an empty bar, and `done` past `total` a full one.
    double share = total ? static_cast<double>(std::min(done, total)) / static_cast<double>(total) : 0.0;
    bar.w = static_cast<int>(static_cast<double>(frame.w) * share);
    SDL_SetRenderDrawColor(renderer, 230, 230, 230, 255);
    if (bar.w > 0) SDL_RenderFillRect(renderer, &bar);
}

bool upload_with_progress(SceneRenderer& renderer, const DrawList& list, size_t batch,
                          const std::function<void(size_t, size_t)>& progress) {
    std::vector<TextureRef> missing = renderer.missing(list);
    // A batch of 0 would never advance the loop.
    batch = std::max<size_t>(1, batch);
    if (missing.size() <= batch) return false;
    // Ten pictures in batches of 4 report 0, 4 and 8, then upload 4, 4 and 2.
    for (size_t i = 0; i < missing.size(); i += batch) {
        progress(i, missing.size());
        auto from = missing.begin() + static_cast<std::ptrdiff_t>(i);
        renderer.preload({from, from + static_cast<std::ptrdiff_t>(std::min(batch, missing.size() - i))});
    }
    return true;
}

} // namespace lk
