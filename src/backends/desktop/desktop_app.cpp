#include "backends/desktop/desktop_app.h"

#include <algorithm>

#include "backends/desktop/png_picture.h"
#include "backends/desktop/scene_renderer.h"

namespace lk {

DesktopApp::DesktopApp(std::string app_id, std::string folder) : app_id_(std::move(app_id)), folder_(std::move(folder)) {}

// Haptics are opened at the first vibration: scanning the input devices
// would otherwise delay the first frame for a feature most runs never use.
void DesktopApp::open_haptic() {
    haptic_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    haptic_inited_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
        else if (h) SDL_HapticClose(h);
    }
}

DesktopApp::~DesktopApp() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (haptic_inited_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (cursor_) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
    }
}

void DesktopApp::vibrate() {
    if (!haptic_tried_) open_haptic();
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.5f, 100);
}

void DesktopApp::set_cursor(TextureRef tex, float hot_x, float hot_y, int /*mode*/) {
    SDL_Cursor* next = nullptr;
    if (tex) {
        if (SDL_Surface* s = texture_surface(*tex, folder_)) {
            next = SDL_CreateColorCursor(s, static_cast<int>(hot_x), static_cast<int>(hot_y));
            SDL_FreeSurface(s);
        }
    }
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = next;
}

namespace {
constexpr size_t kFreeSlotsKept = 2; // enough to alternate between the shown capture and the next
}

DesktopScreenshot::~DesktopScreenshot() {
    for (auto& slot : slots_)
        if (slot.target) SDL_DestroyTexture(slot.target);
}

DesktopScreenshot::Slot* DesktopScreenshot::slot_of(const Texture* tex) {
    if (!tex || tex->backend_handle == 0) return nullptr;
    for (Slot& slot : slots_)
        if (slot.texture.get() == tex) return &slot;
    return nullptr;
}

long DesktopScreenshot::held_by_frames(const Texture* tex) const {
    long n = 0;
    for (const Slot& slot : slots_)
        if (slot.frame.waiting) n += std::count(slot.frame.captures.begin(), slot.frame.captures.end(), tex);
    return n;
}

TextureRef DesktopScreenshot::capture_screen() {
    if (pending_ >= 0) return slots_[static_cast<size_t>(pending_)].texture;
    SDL_Rect area = area_ ? area_() : SDL_Rect{0, 0, 0, 0};
    if (area.w <= 0 || area.h <= 0) return nullptr;
    // Free: held by nobody but this kit (its waiting frames included). Free
    // ones of another size are dropped, once the frames showing them are drawn.
    int pick = -1;
    size_t free_kept = 0;
    for (size_t i = 0; i < slots_.size();) {
        Slot& slot = slots_[i];
        long held = held_by_frames(slot.texture.get());
        bool free = slot.texture.use_count() == 1 + held;
        bool fits = slot.texture->width == area.w && slot.texture->height == area.h;
        if (free && (!fits || (pick >= 0 && free_kept >= kFreeSlotsKept))) {
            if (held > 0) draw_showing(slot);
            SDL_DestroyTexture(slot.target);
            slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (free) {
            ++free_kept;
            if (pick < 0) pick = static_cast<int>(i);
        }
        ++i;
    }
    if (pick < 0) {
        SDL_Texture* target =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
        if (!target) return nullptr; // the renderer has no render targets: no capture
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        auto tex = std::make_shared<Texture>();
        tex->width = area.w;
        tex->height = area.h;
        tex->backend_handle = next_handle_++;
        slots_.push_back({std::move(tex), target, {}, {}});
        pick = static_cast<int>(slots_.size()) - 1;
    }
    pending_ = pick;
    return slots_[static_cast<size_t>(pick)].texture;
}

bool DesktopScreenshot::keep(Frame& frame, const DrawList& list, const Texture* self) {
    const std::vector<DrawItem>& items = list.items;
    size_t texts = 0;
    for (const DrawItem& item : items) {
        if (Texture* tex = item.texture.get(); tex && tex->generation != 0 && tex != self && !slot_of(tex)) return false;
        if (!item.text.empty() || !item.font.empty() || !item.align.empty()) ++texts;
    }
    frame.list.items.assign(items.begin(), items.end());
    frame.list.generation = 0; // a copy: always compared with what the target holds
    frame.pictures.resize(items.size());
    frame.texts.resize(texts * 3); // not resized again: the items point into these
    frame.captures.clear();
    size_t t = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        DrawItem& item = frame.list.items[i];
        item.node = nullptr; // may be gone when the frame is drawn
        frame.pictures[i] = item.texture.shared();
        item.texture = frame.pictures[i];
        // Itself too: the references held here do not keep a capture from being reused.
        if (Texture* tex = item.texture.get(); tex && slot_of(tex)) frame.captures.push_back(tex);
        if (!item.text.empty() || !item.font.empty() || !item.align.empty()) {
            frame.texts[t].assign(item.text);
            frame.texts[t + 1].assign(item.font);
            frame.texts[t + 2].assign(item.align);
            item.text = frame.texts[t];
            item.font = frame.texts[t + 1];
            item.align = frame.texts[t + 2];
            t += 3;
        }
    }
    frame.waiting = true;
    return true;
}

void DesktopScreenshot::draw_showing(const Slot& slot) {
    for (Slot& other : slots_)
        if (&other != &slot && other.frame.waiting &&
            std::count(other.frame.captures.begin(), other.frame.captures.end(), slot.texture.get()) > 0)
            draw_slot(other);
}

bool DesktopScreenshot::draw_slot(Slot& slot) {
    if (!slot.frame.waiting) return false;
    slot.frame.waiting = false;
    // The captures this one shows are drawn already and kept from being
    // drawn over while it waits; those waiting to show this one go first.
    draw_showing(slot);
    bool changed = draw_into(slot, slot.frame.list, slot.frame.camera);
    slot.frame.list.items.clear();
    slot.frame.pictures.clear(); // the pictures are not held past the frame
    slot.frame.captures.clear();
    return changed;
}

bool DesktopScreenshot::draw_into(Slot& slot, const DrawList& list, const Camera& camera) {
    bool changed = false;
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (draw_ && SDL_SetRenderTarget(renderer_, slot.target) == 0) {
        // A target keeps its pixels: only what changed since this slot was last drawn is drawn.
        changed = draw_(slot.texture.get(), slot.shown, list, camera, slot.texture->width, slot.texture->height);
        SDL_SetRenderTarget(renderer_, before);
        ++drawn_;
    }
    // Pictures showing an unchanged capture need not be drawn again.
    if (changed) {
        ++slot.texture->generation;
        // The other captures may show this one: each compares its frame again.
        for (Slot& other : slots_) other.shown.list = nullptr;
    }
    return changed;
}

bool DesktopScreenshot::shown_by(const DrawList& list, const Camera& camera, const Texture* tex) const {
    if (shows_) return shows_(list, camera, tex);
    for (const DrawItem& item : list.items)
        if (item.texture.get() == tex) return true;
    return false;
}

bool DesktopScreenshot::draw_pending(const DrawList& list, const Camera& camera) {
    bool changed = false;
    // What this frame shows is drawn first: the capture taken now shows it as it is.
    for (Slot& slot : slots_)
        if (slot.frame.waiting && shown_by(list, camera, slot.texture.get())) changed |= draw_slot(slot);
    if (pending_ < 0) return changed;
    Slot& slot = slots_[static_cast<size_t>(pending_)];
    pending_ = -1;
    ++taken_;
    slot.frame.camera = camera;
    // The game may show the capture in the very frame it is taken of (leaving itself out).
    if (deferred_ && !shown_by(list, camera, slot.texture.get()) && keep(slot.frame, list, slot.texture.get()))
        return changed;
    // Drawn now, from the world's own list; the frames waiting to show what it held first.
    slot.frame.waiting = false;
    slot.frame.list.items.clear();
    slot.frame.pictures.clear();
    slot.frame.captures.clear();
    draw_showing(slot);
    return draw_into(slot, list, camera) || changed;
}

SDL_Texture* DesktopScreenshot::target_of(const Texture* tex) const {
    if (!tex || tex->backend_handle == 0) return nullptr;
    for (const Slot& slot : slots_)
        if (slot.texture.get() == tex) return slot.target;
    return nullptr;
}

bool DesktopScreenshot::export_png(TextureRef image, const std::string& path, std::string* error) {
    if (!image) {
        if (error) *error = "no image";
        return false;
    }
    SDL_Surface* s = nullptr;
    if (Slot* slot = slot_of(image.get())) draw_slot(*slot);
    if (SDL_Texture* target = target_of(image.get())) {
        // The one read-back: a file needs the pixels.
        s = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Texture* before = SDL_GetRenderTarget(renderer_);
        if (s && (SDL_SetRenderTarget(renderer_, target) != 0 ||
                  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)) {
            SDL_FreeSurface(s);
            s = nullptr;
        }
        SDL_SetRenderTarget(renderer_, before);
    } else {
        s = texture_surface(*image, "");
    }
    if (!s) {
        if (error) *error = "the image has no pixels";
        return false;
    }
    bool ok = save_png(s, path, error);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace lk
