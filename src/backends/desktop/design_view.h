#pragma once
// Designer mode in the window: the keys and the pointer go to the designer
// (src/design) instead of the game, which stands still; the frame gets the
// selection's outline and the overlays drawn over it, and the side panel
// on the window's right, widened for it, with the engine's own text drawing.
#include <string>

#include <SDL.h>

#include "design/designer.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class SceneRenderer;
class World;

class DesignView {
public:
    // Window pixels the panel adds on the right of the window.
    static constexpr int kPanelWidth = 340;

    DesignView(SDL_Renderer* renderer, SceneRenderer& scene_renderer, const BehaviourRegistry& registry,
               std::string scene_file);

    design::Designer& designer() { return designer_; }
    const std::string& scene_file() const { return file_; }

    // Switched on while the game runs: reads the file and matches it to the running tree.
    void enable(World& world);

    // Pointer in world units and window pixels; keys. True when the frame must be drawn again.
    bool pointer_down(World& world, Vec2 at, Vec2 screen);
    bool pointer_move(World& world, Vec2 at, Vec2 screen, bool shift, bool held);
    bool pointer_up(World& world, Vec2 at, Vec2 screen, bool shift);
    bool key(World& world, SDL_Keycode key, Uint16 mod);

    // Over the game's frame in `area`, and the panel in `panel` (renderer pixels).
    void draw(World& world, SDL_Rect area, SDL_Rect panel);

private:
    void draw_outlines(World& world, SDL_Rect area);
    void draw_panel(World& world, SDL_Rect panel);

    SDL_Renderer* renderer_;
    SceneRenderer& scene_renderer_;
    const BehaviourRegistry& registry_;
    std::string file_;
    design::Designer designer_;
};

} // namespace lk
