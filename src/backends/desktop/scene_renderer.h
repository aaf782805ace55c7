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

#include "backends/desktop/blend_plan.h"
#include "platform/draw_list.h"
#include "platform/texture.h"
#include "platform/world.h"

namespace lk {

// LATCHKEY_FONT when set, else Debian's DejaVu Sans.
std::string default_font_path();

// The texture's pixels as a new RGBA32 surface: its in-memory pixels, else its
// file (relative to `folder` unless absolute). Null when neither can be read.
SDL_Surface* texture_surface(const Texture& tex, const std::string& folder);

// What a render target shows now: each item of the frame last drawn into
// it, copied out of the world (its texts owned here), with its picture
// (watched, not held: a memo must not keep a screen capture from being
// reused) and that picture's generation then, and the pixels it covered.
// Most frames of a point-and-click game repeat the one before, or change in
// a small part of it: only that part is drawn again.
struct FrameMemo {
    // Only what decides the item's pixels, kept small: an unchanged frame
    // reads each of these once.
    struct Shown {
        Affine transform;
        Vec2 center{}, size{};
        Color color{};
        float blur = 0, font_size = 0;
        int kind = 0;
        SDL_Rect bounds{};
        const Texture* texture = nullptr;
        std::uint64_t generation = 0;
        std::weak_ptr<const Texture> alive;
        std::unique_ptr<std::string[]> texts; // text, font and align; null when all are empty
    };
    std::vector<Shown> items;
    SDL_Rect area{};
    Camera camera{};
    const Texture* skip = nullptr;
    // The list recorded and its generation: the same list at the same
    // generation (not 0) is not compared again. Null when unknown, e.g. after
    // a picture it may show was drawn again (captures are no part of the list).
    // A memo kept across a change of world is made invalid with it.
    const DrawList* list = nullptr;
    std::uint64_t generation = 0;
    bool valid = false;       // false: the target's pixels are unknown (new, resized, exposed)
    bool keeps_pixels = true; // false for a GPU's back buffer, lost once presented: changes redraw it whole
};

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, std::string font_path);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Folder that scene image paths are relative to.
    void set_folder(std::string folder);
    // Drawing with SDL's software renderer.
    bool software() const { return software_; }
    // Draws into `area` (renderer pixels), which shows the camera's whole view;
    // items showing `skip` are left out.
    void draw(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* skip = nullptr);
    // Brings the current target from what `shown` says it holds to `list`,
    // redrawing only the rectangles where the two differ (the whole target,
    // letterbox cleared, when `shown` is not valid), then records `list` in
    // `shown`. Returns the rectangles drawn; none when nothing changed (then
    // nothing is laid out either: an unchanged frame costs one comparison,
    // and none when it is the list recorded, at the generation recorded).
    std::vector<SDL_Rect> draw_changes(FrameMemo& shown, const DrawList& list, const Camera& camera, SDL_Rect area,
                                       const Texture* skip = nullptr);
    // Whether drawing `list` into `area` may leave a pixel of `tex` showing:
    // false when every item showing it lies under a later opaque picture or
    // fill at full alpha that paints all of it. Lays out nothing.
    bool shows(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* tex);
    // Textures that live on the GPU only (screen captures, which are opaque):
    // asked first for any texture with a backend handle.
    void set_external(std::function<SDL_Texture*(const Texture*)> resolve) { external_ = std::move(resolve); }
    // The textures of `list` not uploaded yet, each once.
    std::vector<TextureRef> missing(const DrawList& list) const;
    // Uploads these textures now, if not yet; returns how many it uploaded.
    int preload(const std::vector<TextureRef>& textures);
    // Drops every uploaded texture, e.g. after the scene was reloaded.
    void clear_cache();
    // Bytes of resampled pictures held now.
    size_t resampled_bytes() const { return scaled_bytes_; }
    // The surface a software renderer made for a surface draws into (a
    // window's renderer finds its own): upright blended copies into it, and
    // into texture targets, are then blended by our own loop
    // (backends/desktop/blend.h) rather than SDL's blitter, to the same bytes.
    void set_software_target(SDL_Surface* surface) { software_target_ = surface; }
    // Whether our own blend is used where it can be (on by default).
    void set_own_blend(bool on) { own_blend_ = on && own_blend_possible_; }
    // Copies blended by our own loop so far.
    std::uint64_t own_copies() const { return own_copies_; }
    // Blend plans made for the pictures held now.
    size_t blend_plans() const {
        size_t n = 0;
        for (const auto& [texture, planned] : plans_) n += planned.plan ? 1 : 0;
        return n;
    }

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

    // One item as it lands on the target; `bounds` holds every pixel it may touch.
    struct Placed {
        bool shown = false;
        SDL_Texture* texture = nullptr;
        SDL_Vertex v[4]{};
        bool upright = false; // drawn as a copy or fill of `dst`, else as geometry
        SDL_FRect dst{};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        bool plain = false;   // an opaque picture at full alpha: copied without blending
        SDL_Rect bounds{};
    };

    // Every pixel the item may touch, or with `cover` what it paints whole over anything (empty when none).
    SDL_Rect footprint(const DrawItem& item, const Camera& camera, SDL_Rect area, bool cover);
    std::vector<Placed> layout(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* skip);
    static bool covers(const Placed& p, const SDL_Rect& r);
    // Draws the items touching `only` (every item without it), from the topmost
    // one that covers `only` whole; with none, `clear` fills `only` black first.
    void draw_placed(const std::vector<Placed>& placed, const SDL_Rect* only, bool clear);
    SDL_Texture* upload(const TextureRef& tex);
    // A texture of the surface's pixels; with the software renderer one whose
    // pixels can be read in place (streaming), for our own blend.
    SDL_Texture* texture_of(SDL_Surface* s);
    // Where our own loop draws in one pass of draw_placed: the software
    // target's surface in place, or a texture target (a screen capture)
    // through `scratch_`, which holds the pass's clip rectangle of it: read
    // back only where a blend needs what is under it and the pass has not
    // drawn it itself, written back where it changed before SDL draws and at
    // the end.
    struct Pass {
        bool usable = false;
        SDL_Texture* into = nullptr;
        SDL_Surface* surface = nullptr;
        Uint32 format = 0;
        SDL_Rect clip{};     // the pixels a copy may touch, as SDL clips it
        bool loaded = false; // scratch_ holds the target's pixels of `clip`, but in `stale`
        SDL_Rect stale{};    // drawn by SDL since scratch_ was loaded
        SDL_Rect dirty{};    // holds what our loop drew since scratch_ was written back
    };
    void begin_pass();
    // Before SDL draws `drawn` (the whole clip when null) into the target:
    // what our loop drew lands first.
    bool sync_pass(const SDL_Rect* drawn);
    bool read_back(const SDL_Rect& r);
    std::uint32_t* scratch_at(int x, int y);
    // Blends (or for a plain item copies) an upright copy into the pass's
    // target; false when SDL must draw it (another target, format, size,
    // flip or scale).
    bool own_copy(const Placed& p);
    // A flat-colour rectangle blended into the pass's target as SDL fills it.
    bool own_fill(const Placed& p);
    // The pass's pixels at `seen` (within its clip) to draw on; read back from
    // a texture target first unless the drawing `replaces` all of the clip.
    bool reach(const SDL_Rect& seen, bool replaces, std::uint32_t*& to, int& to_pitch);
    // Black over `r` (within the pass's clip), as the renderer clears.
    bool own_clear(const SDL_Rect& r);
    // A streaming texture of w x h pixels, with the plan of its blended copies.
    SDL_Texture* streaming_texture(const void* pixels, int pitch, int w, int h);
    // A rectangle of a resampled picture, in its pixels.
    struct Part {
        long long x = 0, y = 0;
        int w = 0, h = 0;
    };
    // `tex` resampled to w x h, or only `part` of that when the whole would
    // be far larger than what is seen.
    SDL_Texture* scaled(SDL_Texture* tex, std::uint64_t generation, long long w, long long h, const Part& part);
    SDL_Texture* resample_part(SDL_Texture* tex, long long w, long long h, const Part& part);
    SDL_Texture* stretched(SDL_Texture* tex, int w, int h);
    void destroy(SDL_Texture* tex);
    TTF_Font* font(const std::string& path, int px);
    const TextEntry* text_texture(const DrawItem& item, int px, int wrap_px);
    Placed place(const DrawItem& item, const Camera& camera, SDL_Rect area, Vec2 center, Vec2 size, SDL_Texture* tex,
                 Color color);
    void prune();

    SDL_Renderer* renderer_;
    std::string font_path_;
    std::string folder_;
    std::function<SDL_Texture*(const Texture*)> external_;
    std::uint64_t frame_ = 0;
    bool font_warned_ = false;
    bool software_ = false; // SDL's software renderer: scaled pictures are resampled once
    bool own_blend_possible_ = false;
    bool own_blend_ = false;
    SDL_Window* window_ = nullptr;          // the window a software renderer draws into, if any
    SDL_Surface* software_target_ = nullptr;
    std::uint64_t own_copies_ = 0;
    Pass pass_;
    std::vector<std::uint32_t> scratch_; // the pass's part of a texture target
    // How each picture our own loop copies is blended, worked out at its
    // third blended copy: a resampled copy that lives for one frame (a
    // zoom's sizes) is blended as it is, drawn into a capture and the window.
    struct Planned {
        int copies = 0;
        std::unique_ptr<BlendPlan> plan;
    };
    std::unordered_map<const SDL_Texture*, Planned> plans_;
    std::unordered_map<const Texture*, Uploaded> textures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int, std::string, std::string>, TextEntry> texts_;
    // Pictures resampled to the size they are drawn at (software targets only).
    struct ScaledEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t last_used = 0;
        size_t bytes = 0;
    };
    using ScaledMap =
        std::map<std::tuple<SDL_Texture*, std::uint64_t, long long, long long, long long, long long, int, int>, ScaledEntry>;
    ScaledMap::iterator drop_scaled(ScaledMap::iterator it);
    ScaledMap scaled_;
    size_t scaled_bytes_ = 0;
};

} // namespace lk
