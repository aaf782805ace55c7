#pragma once
// Renders a world's current frame without a window, through the same
// drawing code as the window.
#include <string>

#include <SDL.h>

namespace lk {

class World;

// Starts and stops SDL's font library for the scope.
class MediaLibraries {
public:
    MediaLibraries();
    ~MediaLibraries();
    MediaLibraries(const MediaLibraries&) = delete;
    MediaLibraries& operator=(const MediaLibraries&) = delete;
};

// The frame as a new RGBA32 surface of w x h pixels; null with a reason in *error.
SDL_Surface* render_frame(World& world, int w, int h, std::string* error);

// The frame written as a PNG file.
bool write_frame_png(World& world, int w, int h, const std::string& path, std::string* error);

} // namespace lk
