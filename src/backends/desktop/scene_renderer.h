#pragma once
// Draws a world's draw list with an SDL_Renderer: the window back end and
// `latchkey shot` share this code, so a shot shows what the window shows.
#include <cstdint>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/draw_list.h"
#include "platform/texture.h"

namespace lk {

struct Camera;

// LATCHKEY_FONT when set, else Debian's DejaVu Sans.
std::string default_font_path();

// The texture's pixels as a new RGBA32 surface: its in-memory pixels, else its
// file (relative to `folder` unless absolute). Null when neither can be read.
SDL_Surface* texture_surface(const Texture& tex, const std::string& folder);

// A drawn frame as it was: its items, and the generation of each item's picture then.
struct FrameMemo {
    DrawList list;
    std::vector<std::uint64_t> generations;
    bool valid = false;
};
FrameMemo remember_frame(DrawList list);
// Whether `now` draws exactly what `before` drew: the same items, places,
// colours, texts and pictures, the pictures' pixels unchanged. Most frames
// of a point-and-click game repeat the one before and need not be drawn again.
bool same_frame(const FrameMemo& before, const DrawList& now);

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, std::string font_path);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Folder that scene image paths are relative to.
    void set_folder(std::string folder);
    // Draws into `area` (renderer pixels), which shows the camera's whole view;
    // items showing `skip` are left out.
    void draw(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* skip = nullptr);
    // Textures that live on the GPU only (screen captures): asked first for any
    // texture with a backend handle.
    void set_external(std::function<SDL_Texture*(const Texture*)> resolve) { external_ = std::move(resolve); }
    // The textures of `list` not uploaded yet, each once.
    std::vector<TextureRef> missing(const DrawList& list) const;
    // Uploads these textures now, if not yet; returns how many it uploaded.
    int preload(const std::vector<TextureRef>& textures);
    // Drops every uploaded texture, e.g. after the scene was reloaded.
    void clear_cache();

private:
    struct Uploaded {
        std::weak_ptr<const Texture> owner;
        std::uint64_t generation = 0;
        SDL_Texture* texture = nullptr; // null: could not be loaded, do not retry
        bool opaque = false;            // no pixel lets the background through
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t last_used = 0;
    };

    SDL_Texture* upload(const TextureRef& tex);
    TTF_Font* font(const std::string& path, int px);
    const TextEntry* text_texture(const DrawItem& item, int px, int wrap_px);
    void quad(const DrawItem& item, const Camera& camera, SDL_Rect area, Vec2 center, Vec2 size, SDL_Texture* tex,
              Color color);
    void prune();

    SDL_Renderer* renderer_;
    std::string font_path_;
    std::string folder_;
    std::function<SDL_Texture*(const Texture*)> external_;
    std::uint64_t frame_ = 0;
    bool font_warned_ = false;
    std::unordered_map<const Texture*, Uploaded> textures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int, std::string, std::string>, TextEntry> texts_;
};

} // namespace lk
