/*
 * Runs the designer mode over a live game: input becomes calls on designer_, and each frame gets
 * outlines, labels and a side panel drawn over the game's picture. The pointer is carried from
 * window to game area to world units, and outlines go the other way through to_pixels. A reload
 * goes through leaving, load, loading and started, which hand the text read and the player's place
 * along in text_ and place_. dirty_ gathers whatever calls for a new frame and draw_frame clears
 * it; stamp_ remembers the scene folder as last read.
 */
#include "backends/desktop/design_view.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "backends/desktop/scene_renderer.h"
#include "engine/file_read.h"
#include "engine/scene_loader.h"
#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk {

namespace {

constexpr int kLine = 16;    // panel line height, pixels
constexpr int kFontPx = 12;
constexpr int kIndent = 12;
constexpr int kLabelPx = 11; // overlay labels

Color tone_color(design::Tone t) {
    switch (t) {
    case design::Tone::Heading: return {1, 1, 1, 1};
    case design::Tone::Plain: return {0.85f, 0.87f, 0.9f, 1};
    case design::Tone::Dim: return {0.55f, 0.58f, 0.62f, 1};
    case design::Tone::Error: return {1, 0.42f, 0.4f, 1};
    case design::Tone::Warning: return {1, 0.8f, 0.3f, 1};
    case design::Tone::Good: return {0.5f, 0.9f, 0.5f, 1};
    }
    return {1, 1, 1, 1};
}

// A text item of `px` pixels, its left end at (x, y) in a camera of 100 pixels a unit.
DrawItem label(const std::string& text, Vec2 at, float px, Color color, float width, int order) {
    DrawItem it;
    it.kind = DrawItem::Text;
    it.text = text;
    it.font_size = px / 100.0f;
    it.color = color;
    it.align = "left";
    it.size = {width, 0};
    it.transform = Affine::trs({at.x + width / 2, at.y}, 0, {1, 1});
    it.order = order;
    it.tree_index = order;
    return it;
}

// World point to output pixel. The camera's screen size need not be the area's, so the result is
// scaled: with a camera 1920 wide and an area 960 wide at x 0, screen x 100 lands on pixel 50. The
// max keeps an empty camera from dividing by zero.
SDL_Point to_pixels(const Camera& cam, SDL_Rect area, Vec2 p) {
    Vec2 s = cam.world_to_screen(p);
    float kx = static_cast<float>(area.w) / static_cast<float>(std::max(1, cam.screen_w));
    float ky = static_cast<float>(area.h) / static_cast<float>(std::max(1, cam.screen_h));
    return {area.x + static_cast<int>(s.x * kx), area.y + static_cast<int>(s.y * ky)};
}

// Closed outline: the modulo joins the last point to the first. Thickness comes from drawing the
// whole shape again one pixel further right and down.
void polygon(SDL_Renderer* r, const SDL_Point* pts, int n, int thick) {
    for (int t = 0; t < thick; ++t)
        for (int i = 0; i < n; ++i) {
            SDL_Point a = pts[i], b = pts[(i + 1) % n];
            SDL_RenderDrawLine(r, a.x + t, a.y + t, b.x + t, b.y + t);
        }
}

// The corners must come in order round the box, or the sides would cross.
void collider_outline(SDL_Renderer* r, const Camera& cam, SDL_Rect area, const Vec2 corners[4], int thick) {
    SDL_Point pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = to_pixels(cam, area, corners[i]);
    polygon(r, pts, 4, thick);
}

// An inactive node ends the walk for its whole subtree; parents come before their children.
void for_each_active(Node& n, const std::function<void(Node&)>& fn) {
    if (!n.active_in_hierarchy()) return;
    fn(n);
    for (int i = 0; i < n.child_count(); ++i) for_each_active(*n.child(i), fn);
}

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStartFrames = 30;           // the mode starts on the title screen, half a second in
constexpr std::size_t kMaxBytes = 64u << 20; // the scene loader's own limit

// The newest change to any file of the scene's folder (its pictures), and how many there are.
std::pair<std::filesystem::file_time_type, std::size_t> folder_stamp(const std::string& folder) {
    namespace fs = std::filesystem;
    // The file clock's epoch may lie after every real time: start from its minimum.
    std::pair<fs::file_time_type, std::size_t> out{fs::file_time_type::min(), 0};
    // The error_code forms keep a missing or changing folder from throwing: a folder that cannot
    // be opened gives the minimum time and a count of 0. The count is needed beside the time
    // because deleting an old picture leaves the newest time as it was.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        out.first = std::max(out.first, it->last_write_time(ec));
        ++out.second;
    }
    return out;
}

} // namespace

DesignView::DesignView(SDL_Renderer* renderer, SceneRenderer* scene_renderer, const BehaviourRegistry& registry,
                       std::string scene_file)
    : renderer_(renderer), scene_renderer_(scene_renderer), registry_(registry), file_(std::move(scene_file)),
      designer_(registry) {}

// A bare file name such as scene.json has an empty parent path, which cannot be walked as a
// folder, so it becomes the current one.
std::string DesignView::folder() const {
    std::string f = std::filesystem::path(file_).parent_path().string();
    return f.empty() ? "." : f;
}

// For a world that was already running when the mode came on: the file is loaded a second time,
// and the root of that untouched copy is handed over beside the live root, which play may have
// changed. With no root or no readable file nothing is attached.
void DesignView::enable(World& world) {
    std::string text;
    if (!world.root() || !design::read_text(file_, text)) return;
    auto fresh = load_scene_text(text, folder(), file_, registry_);
    designer_.scene_loaded(text, *world.root(), fresh.scene ? fresh.scene->root.get() : nullptr);
    designer_.attach(world);
    stamp_ = folder_stamp(folder());
}

void DesignView::set_on(bool on, SDL_Window* window, World& world) {
    if (on == on_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The flag shares its bits with plain fullscreen, so both kinds are left at their size and the
    // panel takes its room from the picture. A window instead grows by the panel's width and
    // shrinks back by it, to no less than 200.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_SetWindowSize(window, on ? w + kPanelWidth : std::max(200, w - kPanelWidth), h);
    on_ = on;
    // A button held across the switch must not go on as a drag.
    held_ = false;
    dirty_ = true;
    // Between loading and started the scene is already handed over, and started attaches it.
    if (on && !fresh_) enable(world);
    std::fprintf(stderr, "latchkey: designer mode %s\n", on ? "on" : "off");
}

// kPanelWidth is in window units and the result in output pixels, which differ on high-density
// screens: a 2560 pixel output for a 1280 wide window gives a panel of twice kPanelWidth. It
// multiplies before dividing to keep the fraction, and is never wider than the output.
SDL_Rect DesignView::panel_rect(SDL_Window* window) const {
    if (!on_) return {0, 0, 0, 0};
    int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    int w = std::min(out_w, kPanelWidth * out_w / std::max(1, win_w));
    return {out_w - w, 0, w, out_h};
}

SceneLoadResult DesignView::load() {
    SceneLoadResult result;
    text_.clear();
    // Taken before the file is read, so a change made during the read still shows as one in
    // folder_changed.
    stamp_ = folder_stamp(folder());
    if (read_file(file_, text_, kMaxBytes) != FileRead::Ok)
        result.errors.push_back({file_, 0, 0, "", "cannot read the scene file"});
    else
        result = load_scene_text(text_, folder(), file_, registry_);
    return result;
}

// Shows at most the first three errors under the heading, and leaves the running scene alone.
void DesignView::faults(const std::vector<SceneError>& errors) {
    std::vector<std::string> lines{"scene.json has faults; still the previous version:"};
    for (std::size_t i = 0; i < errors.size() && i < 3; ++i) lines.push_back(errors[i].format());
    designer_.set_status(lines, false);
    dirty_ = true;
}

// Has to run while the old world still stands; started puts the place back in the new one.
void DesignView::leaving(World& world) { place_ = design::take_place(world); }

// Passes on the text that load read, so load must come first, with no other load between.
void DesignView::loading(const Node& root) {
    designer_.scene_loaded(text_, root);
    fresh_ = true;
}

void DesignView::started(World& world, bool first) {
    // With no place kept, or one the new scene cannot restore, the world is run 30 ticks of 1/60
    // s, half a second.
    if (!place_ || !design::restore_place(world, *place_))
        for (int i = 0; i < kStartFrames; ++i) world.tick(kFrame); // on to the title screen
    // Used once: a later start without leaving begins at the title again.
    place_.reset();
    fresh_ = false;
    designer_.attach(world);
    if (!first) designer_.add_status("reloaded scene.json", true);
    dirty_ = true;
}

// Walks the whole folder at each call, and stays true until load or enable takes a new stamp.
bool DesignView::folder_changed() { return folder_stamp(folder()) != stamp_; }

// True means the event is used up and the caller should not act on it; false passes it on.
bool DesignView::handle(const SDL_Event& e, World& world, SDL_Rect area, const std::function<Vec2(int, int)>& to_game) {
    bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    const Camera& cam = world.camera();
    // to_game gives pixels within the area; these are scaled to the camera's screen before going
    // to world units. In an area 640 wide with a camera 1280 wide, x 320 becomes 640.
    auto world_at = [&](int x, int y) {
        Vec2 g = to_game(x, y);
        return cam.screen_to_world({g.x * static_cast<float>(cam.screen_w) / static_cast<float>(std::max(1, area.w)),
                                    g.y * static_cast<float>(cam.screen_h) / static_cast<float>(std::max(1, area.h))});
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        Vec2 g = to_game(e.button.x, e.button.y);
        // A press on the panel or a border is used up but starts no drag, so its release is
        // ignored too.
        if (g.x < 0 || g.y < 0 || g.x >= static_cast<float>(area.w) || g.y >= static_cast<float>(area.h)) return true;
        held_ = true;
        dirty_ |= pointer_down(world, world_at(e.button.x, e.button.y),
                               {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        return true;
    }
    case SDL_MOUSEBUTTONUP:
        // Once a press began in the area, its release is passed on wherever the pointer is, so a
        // drag always ends.
        if (e.button.button != SDL_BUTTON_LEFT || !held_) return true;
        held_ = false;
        dirty_ |= pointer_up(world, world_at(e.button.x, e.button.y),
                             {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, shift);
        return true;
    case SDL_MOUSEMOTION:
        dirty_ |= pointer_move(world, world_at(e.motion.x, e.motion.y),
                               {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, shift, held_);
        return true;
    case SDL_KEYDOWN:
        if (!key(world, e.key.keysym.sym, e.key.keysym.mod)) return false; // fullscreen keys and the like
        dirty_ = true;
        return true;
    case SDL_MOUSEWHEEL:
        // Only the lower bound is kept here; draw_panel knows the number of lines and applies the
        // upper one.
        scroll_ = std::max(0, scroll_ - 3 * e.wheel.y);
        dirty_ = true;
        return true;
    // Other releases are held back from the game, whose presses are not meant for it while
    // designing.
    case SDL_KEYUP: return e.key.keysym.sym != SDLK_F11 && e.key.keysym.sym != SDLK_RETURN;
    default: return false;
    }
}

void DesignView::draw_frame(FrameMemo& shown, DrawList list, World& world, SDL_Rect area, SDL_Window* window) {
    dirty_ = false;
    // The last frame had overlays drawn over it, and SDL does not promise the back buffer's
    // content after a present, so the memo cannot be relied on and the picture is drawn in full.
    shown.valid = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    scene_renderer_->draw_changes(shown, std::move(list), world.camera(), area);
    draw(world, area, panel_rect(window));
    SDL_RenderPresent(renderer_);
}

bool DesignView::pointer_down(World& world, Vec2 at, Vec2 screen) {
    designer_.press(world, at, screen);
    return true;
}

// Moving without the button changes nothing, and a held move asks for a new frame only once the
// designer counts it as a drag.
bool DesignView::pointer_move(World& world, Vec2 at, Vec2 screen, bool shift, bool held) {
    if (!held) return false;
    designer_.move(world, at, screen, shift);
    return designer_.dragging();
}

bool DesignView::pointer_up(World& world, Vec2 at, Vec2 screen, bool shift) {
    designer_.release(world, at, screen, shift);
    return true;
}

// False for keys with no meaning here, which handle then passes on; S and Z count only with Ctrl.
bool DesignView::key(World& world, SDL_Keycode key, Uint16 mod) {
    bool ctrl = (mod & KMOD_CTRL) != 0, shift = (mod & KMOD_SHIFT) != 0;
    design::Overlays& o = designer_.overlays();
    switch (key) {
    case SDLK_s:
        if (!ctrl) return false;
        designer_.save(world, file_);
        return true;
    case SDLK_z:
        if (!ctrl) return false;
        if (!designer_.undo(world)) designer_.set_status({"nothing to undo"}, true);
        return true;
    case SDLK_LEFT: designer_.nudge(world, -1, 0, shift); return true;
    case SDLK_RIGHT: designer_.nudge(world, 1, 0, shift); return true;
    // World y points up, so the up arrow is +1.
    case SDLK_UP: designer_.nudge(world, 0, 1, shift); return true;
    case SDLK_DOWN: designer_.nudge(world, 0, -1, shift); return true;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: designer_.scale_step(world, 1); return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: designer_.scale_step(world, -1); return true;
    case SDLK_c: o.colliders = !o.colliders; return true;
    case SDLK_n: o.names = !o.names; return true;
    case SDLK_g: o.steps = !o.steps; return true;
    case SDLK_ESCAPE: designer_.select(nullptr); return true;
    default: return false;
    }
}

void DesignView::draw(World& world, SDL_Rect area, SDL_Rect panel) {
    SDL_Rect clip = area;
    // Keeps outlines that reach past the game area off the panel; it is lifted again before the
    // panel is drawn.
    SDL_RenderSetClipRect(renderer_, &clip);
    draw_outlines(world, area);
    SDL_RenderSetClipRect(renderer_, nullptr);
    draw_panel(world, panel);
}

void DesignView::draw_outlines(World& world, SDL_Rect area) {
    const Camera& cam = world.camera();
    const design::Overlays& o = designer_.overlays();
    DrawList labels;
    // A list's items only view their texts: the texts live here until it is drawn.
    std::deque<std::string> texts;
    // World units in one output pixel, so labels keep their size at any zoom: for a camera 10.8
    // units high in an area of 1080 pixels it is 0.01, and an 11 pixel label gets a font size of
    // 0.11 units.
    float units_per_px = cam.height / static_cast<float>(std::max(1, area.h));
    auto add_label = [&](std::string text, Vec2 at, Color c) {
        // A deque, since its push_back leaves earlier strings where they are; a vector would move
        // them and break the views held by items already added.
        texts.push_back(std::move(text));
        labels.items.push_back(label(texts.back(), at, kLabelPx * units_per_px * 100, c, 0, static_cast<int>(labels.items.size())));
    };
    if (world.root()) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        for_each_active(*world.root(), [&](Node& n) {
            auto* c = n.get<BoxCollider>();
            Vec2 corners[4];
            if (o.colliders && design::collider_corners(n, corners)) {
                SDL_SetRenderDrawColor(renderer_, 80, 220, 255, c->enabled() ? 200 : 90);
                collider_outline(renderer_, cam, area, corners, 1);
            }
            if (o.names && (c || n.get<SpriteRenderer>()))
                add_label(n.name(), n.position().xy(), {0.6f, 0.95f, 1, 1});
        });
    }
    if (o.steps && world.root())
        if (const Node* place = design::current_place(world)) {
            std::string path = place->path_with_indexes();
            // Steps at one place are written one under the other.
            std::map<std::pair<int, int>, int> at_point;
            for (const design::StepLine* s : designer_.diagnosis().steps_in(path))
                if (const Node* n = world.root()->find(s->path)) {
                    SDL_Point px = to_pixels(cam, area, n->position().xy());
                    // Points in the same 8 pixel cell share a counter: (17, 40) and (22, 44) both
                    // fall in cell (2, 5), so the first label sits 14 pixels below its point and
                    // the second 28.
                    int k = at_point[{px.x / 8, px.y / 8}]++;
                    Vec2 at = n->position().xy() - Vec2{0, units_per_px * static_cast<float>(kLabelPx + 3) * static_cast<float>(k + 1)};
                    add_label(s->label + (s->needs.empty() ? "" : " <- " + s->needs), at,
                              s->reachable ? Color{1, 0.85f, 0.3f, 1} : Color{1, 0.4f, 0.4f, 1});
                }
        }
    // The selection is looked up in the live tree before anything is read from it, so a node that
    // has left the tree is not drawn.
    if (Node* sel = designer_.selected(); sel && world.root() && world.root()->subtree_holds(sel) && sel->active_in_hierarchy()) {
        design::Outline out = design::outline_of(world, *sel);
        if (out.has_bounds) {
            SDL_SetRenderDrawColor(renderer_, 255, 230, 60, 255);
            SDL_Point a = to_pixels(cam, area, out.bounds_min), b = to_pixels(cam, area, out.bounds_max);
            // The two opposite corners give all four; y flips on the way to the screen, which the
            // outline does not mind.
            SDL_Point pts[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
            polygon(renderer_, pts, 4, 1);
        }
        if (out.has_collider) {
            SDL_SetRenderDrawColor(renderer_, 255, 60, 200, 255);
            collider_outline(renderer_, cam, area, out.collider, 2);
        }
        // The cross marks the node's own position, which is shown even when it has neither bounds
        // nor collider.
        SDL_Point p = to_pixels(cam, area, sel->position().xy());
        SDL_SetRenderDrawColor(renderer_, 255, 60, 200, 255);
        SDL_RenderDrawLine(renderer_, p.x - 5, p.y, p.x + 5, p.y);
        SDL_RenderDrawLine(renderer_, p.x, p.y - 5, p.x, p.y + 5);
    }
    // One list for all labels, drawn last so that they lie over the outlines.
    if (!labels.items.empty()) scene_renderer_->draw(labels, cam, area);
}

void DesignView::draw_panel(World& world, SDL_Rect panel) {
    // The panel is empty while the mode is off; this also guards the division for the aspect
    // below.
    if (panel.w <= 0 || panel.h <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 28, 30, 36, 255);
    SDL_RenderFillRect(renderer_, &panel);
    SDL_SetRenderDrawColor(renderer_, 70, 74, 84, 255);
    SDL_RenderDrawLine(renderer_, panel.x, panel.y, panel.x, panel.y + panel.h);
    // The panel's own camera: 100 pixels a unit, (0, 0) at its centre.
    Camera cam;
    cam.screen_w = panel.w;
    cam.screen_h = panel.h;
    cam.height = static_cast<float>(panel.h) / 100.0f;
    cam.aspect = static_cast<float>(panel.w) / static_cast<float>(panel.h);
    float left = -cam.width() / 2 + 0.1f, top = cam.height / 2;
    DrawList list;
    int row = 0;
    // The items below view these texts, so the lines must live until the list is drawn.
    std::vector<design::PanelLine> lines = designer_.panel(world);
    // A new selection has other lines, so reading starts again from the top. The limit after it
    // leaves at least the last line in view when the list has shrunk.
    if (designer_.selected() != scrolled_for_) scroll_ = 0, scrolled_for_ = designer_.selected();
    scroll_ = std::min(scroll_, std::max(0, static_cast<int>(lines.size()) - 1));
    for (std::size_t i = static_cast<std::size_t>(scroll_); i < lines.size(); ++i) {
        const design::PanelLine& l = lines[i];
        // Counted from the first line shown, not from the list's start: row 0 sits 14.4 pixels
        // below the top and row 1 at 30.4.
        float y = top - (static_cast<float>(row) + 0.9f) * kLine / 100.0f;
        if (y < -cam.height / 2) break;
        ++row;
        // An empty line adds no item but has already taken its row, which leaves the gap.
        if (l.text.empty()) continue;
        float x = left + static_cast<float>(l.indent * kIndent) / 100.0f;
        // The width is what remains up to a 0.1 unit right margin: in a panel 300 pixels wide,
        // left is -1.4, one indent puts x at -1.28, and a width of 2.68 ends at 1.4.
        list.items.push_back(label(l.text, {x, y}, kFontPx, tone_color(l.tone), cam.width() - 0.2f - (x - left), row));
    }
    scene_renderer_->draw(list, cam, panel);
}

} // namespace lk
