#pragma once
// Designer mode in the window: the keys and the pointer go to the designer
// (src/design) instead of the game, which stands still; the frame gets the
// selection's outline and the overlays drawn over it, and the side panel
// on the window's right, widened for it, with the engine's own text drawing.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "design/designer.h"
#include "design/reload_state.h"
#include "platform/draw_list.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class SceneRenderer;
class World;

struct FrameMemo;
struct SceneError;
struct SceneLoadResult;

class DesignView {
public:
    // Window pixels the panel adds on the right of the window.
    static constexpr int kPanelWidth = 340;

    // The renderers may come later (`attach_window`): the first scene is read before the window opens.
    DesignView(SDL_Renderer* renderer, SceneRenderer* scene_renderer, const BehaviourRegistry& registry,
               std::string scene_file);
    void attach_window(SDL_Renderer* renderer, SceneRenderer& scene_renderer) {
        renderer_ = renderer;
        scene_renderer_ = &scene_renderer;
    }

    design::Designer& designer() { return designer_; }
    bool on() const { return on_; }
    // Switches the mode: the window grows by the panel's width (in
    // fullscreen the game's area gets narrower instead), and shrinks back.
    void set_on(bool on, SDL_Window* window, World& world);
    // The panel's rectangle in renderer pixels, at the window's right.
    SDL_Rect panel_rect(SDL_Window* window) const;

    // --- a (re)load while the mode is on
    // Reads the file, keeping its text to match with the tree it gives.
    SceneLoadResult load();
    void faults(const std::vector<SceneError>& errors);
    // The running game's place, taken before its world goes.
    void leaving(World& world);
    // `root` is the tree just loaded, before it starts.
    void loading(const Node& root);
    // The tree runs in `world`: back to the place left, or on to the title.
    void started(World& world, bool first);
    // A file of the scene's folder changed (pictures too) since the last load.
    bool folder_changed();

    // True when the designer took the event; `to_game` maps window
    // coordinates to the game area's pixels.
    bool handle(const SDL_Event& e, World& world, SDL_Rect area, const std::function<Vec2(int, int)>& to_game);

    bool needs_draw() const { return dirty_; }
    void touch() { dirty_ = true; }
    // The whole frame (the game stands still), the overlays and the panel; presented.
    void draw_frame(FrameMemo& shown, DrawList list, World& world, SDL_Rect area, SDL_Window* window);

private:
    void enable(World& world);
    bool pointer_down(World& world, Vec2 at, Vec2 screen);
    bool pointer_move(World& world, Vec2 at, Vec2 screen, bool shift, bool held);
    bool pointer_up(World& world, Vec2 at, Vec2 screen, bool shift);
    bool key(World& world, SDL_Keycode key, Uint16 mod);
    void draw(World& world, SDL_Rect area, SDL_Rect panel);
    void draw_outlines(World& world, SDL_Rect area);
    void draw_panel(World& world, SDL_Rect panel);
    std::string folder() const;

    SDL_Renderer* renderer_;
    SceneRenderer* scene_renderer_;
    const BehaviourRegistry& registry_;
    std::string file_;
    design::Designer designer_;
    bool on_ = false;
    bool dirty_ = true;  // the frame must be drawn again
    bool held_ = false;  // the designer took the press now held
    bool fresh_ = false; // loaded by load(): the designer has the text and tree already
    int scroll_ = 0;     // panel lines scrolled off its top (the wheel)
    const Node* scrolled_for_ = nullptr; // the selection the scroll belongs to
    std::string text_;   // of the last load
    std::optional<design::PlaceSnapshot> place_;
    std::pair<std::filesystem::file_time_type, std::size_t> stamp_{};
};

} // namespace lk
