#pragma once
// Application services of the window: the game area, quit, haptics, cursor,
// and screen captures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "backends/desktop/scene_renderer.h"
#include "platform/services/app_services.h"
#include "platform/services/screenshot_kit.h"

namespace lk {

class DesktopApp : public AppServices {
public:
    DesktopApp(std::string app_id, std::string folder);
    ~DesktopApp() override;
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    std::string app_id() override { return app_id_; }
    void quit() override { quit_ = true; }
    bool quit_requested() override { return quit_; }
    void vibrate() override;
    void set_cursor(TextureRef tex, float hot_x, float hot_y, int mode) override;
    int screen_width() override { return area_.w; }
    int screen_height() override { return area_.h; }

    // The letterboxed game area in renderer pixels, set by the main loop.
    void set_area(SDL_Rect area) { area_ = area; }
    SDL_Rect area() const { return area_; }

private:
    void open_haptic();

    std::string app_id_;
    std::string folder_;  // scene folder, for cursor images
    bool haptic_tried_ = false;
    bool haptic_inited_ = false;
    bool quit_ = false;
    SDL_Rect area_{0, 0, 800, 480};
    SDL_Haptic* haptic_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
};

// Captures go to render-target textures, never read back from the screen:
// a capture asked for during a frame is taken at that frame's draw step,
// from the same draw list as the window, and the game shows it like any
// texture (the renderer resolves it through target_of). One capture is in
// flight at a time: asking again before it is taken gives the same texture.
// A texture the game still holds is never drawn over; a free one is reused.
// Pixels are read back only to export a capture to a file.
//
// A capture is drawn only once something needs its pixels: a frame's list
// that shows it (not wholly under opaque pictures, as the room's own raw
// image of the latest capture is under its background), an export, or a
// capture being drawn over that an earlier one showed. Until then it keeps a copy of its frame's list (its texts and
// pictures held), and is drawn from that copy to exactly what drawing it at
// once would have given: the only pictures whose pixels change are the
// captures, and one is never drawn over before the captures showing it are
// drawn. A frame showing another picture that ever changed is drawn at once.
class DesktopScreenshot : public ScreenshotKit {
public:
    // Brings the bound target of w x h pixels, which holds what `shown` says,
    // up to `list`, leaving out every item that shows `self` (a texture
    // cannot be drawn into itself); true when any pixel changed.
    using DrawFrame = std::function<bool(const Texture* self, FrameMemo& shown, const DrawList& list,
                                         const Camera& camera, int w, int h)>;

    DesktopScreenshot(SDL_Renderer* renderer, std::function<SDL_Rect()> area)
        : renderer_(renderer), area_(std::move(area)) {}
    ~DesktopScreenshot() override;
    DesktopScreenshot(const DesktopScreenshot&) = delete;
    DesktopScreenshot& operator=(const DesktopScreenshot&) = delete;

    TextureRef capture_screen() override;
    bool export_png(TextureRef image, const std::string& path, std::string* error) override;

    // Whether drawing the list may leave a pixel of the texture showing (not
    // when all that shows it lies under opaque pictures).
    using Shows = std::function<bool(const DrawList& list, const Camera& camera, const Texture* tex)>;

    // How captures are drawn (without it they stay black), and what shows
    // them (without it, any item of the texture does).
    void set_draw(DrawFrame draw, Shows shows = {}) {
        draw_ = std::move(draw);
        shows_ = std::move(shows);
    }
    // Off: each capture is drawn at its draw step (a reference for the deferred ones).
    void set_deferred(bool on) { deferred_ = on; }
    // At the draw step, before the frame is drawn: takes the capture in
    // flight, if any, from this frame's list, and draws every capture the
    // list shows. True when any capture's pixels changed (those are no part
    // of the list's generation).
    bool draw_pending(const DrawList& list, const Camera& camera);
    // The target texture behind a capture of this kit; null for any other texture.
    SDL_Texture* target_of(const Texture* tex) const;

    int captures_drawn() const { return drawn_; }
    int captures_taken() const { return taken_; }
    int targets() const { return static_cast<int>(slots_.size()); }

private:
    // A frame's list kept for a capture not drawn yet: the items point at
    // the texts and pictures held here.
    struct Frame {
        DrawList list;
        Camera camera{};
        std::vector<TextureRef> pictures;
        std::vector<std::string> texts;
        std::vector<const Texture*> captures; // this kit's captures it holds, once an item
        bool waiting = false;
    };
    struct Slot {
        TextureRef texture;
        SDL_Texture* target = nullptr;
        FrameMemo shown; // what the target holds
        Frame frame;     // the frame to draw, while waiting
    };
    Slot* slot_of(const Texture* tex);
    // References to the capture held by frames waiting to be drawn.
    long held_by_frames(const Texture* tex) const;
    // False when the list shows a picture other than a capture whose pixels ever changed.
    bool keep(Frame& frame, const DrawList& list, const Texture* self);
    // Draws a waiting capture, first the waiting ones that show it.
    bool draw_slot(Slot& slot);
    // Draws the waiting captures that show this one, before it changes.
    void draw_showing(const Slot& slot);
    bool draw_into(Slot& slot, const DrawList& list, const Camera& camera);
    bool shown_by(const DrawList& list, const Camera& camera, const Texture* tex) const;

    SDL_Renderer* renderer_;
    std::function<SDL_Rect()> area_;
    DrawFrame draw_;
    Shows shows_;
    std::vector<Slot> slots_;
    int pending_ = -1; // slot of the capture in flight
    int drawn_ = 0;
    int taken_ = 0;
    bool deferred_ = true;
    std::uint64_t next_handle_ = 1;
};

} // namespace lk
