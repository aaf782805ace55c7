#pragma once
// The loading bar shown while a frame's many pictures are uploaded.
#include <cstddef>
#include <functional>

#include <SDL.h>

#include "platform/draw_list.h"

namespace lk {

class SceneRenderer;

// A bar across the middle of `area`, filled for `done` of `total`, on black.
void draw_progress_bar(SDL_Renderer* renderer, SDL_Rect area, size_t done, size_t total);

// Uploads the pictures of `list` not uploaded yet, `batch` at a time, calling
// `progress(done, total)` before each batch. Does nothing and returns false
// when they fit in one batch: drawing the frame uploads them without a pause
// worth showing.
bool upload_with_progress(SceneRenderer& renderer, const DrawList& list, size_t batch,
                          const std::function<void(size_t done, size_t total)>& progress);

} // namespace lk
