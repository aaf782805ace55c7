#include "backends/desktop/desktop_app.h"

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

TextureRef DesktopScreenshot::capture_screen() {
    if (pending_ >= 0) return slots_[static_cast<size_t>(pending_)].texture;
    SDL_Rect area = area_ ? area_() : SDL_Rect{0, 0, 0, 0};
    if (area.w <= 0 || area.h <= 0) return nullptr;
    // Free: held by nobody but this kit. Free ones of another size are dropped.
    int pick = -1;
    size_t free_kept = 0;
    for (size_t i = 0; i < slots_.size();) {
        Slot& slot = slots_[i];
        bool free = slot.texture.use_count() == 1;
        bool fits = slot.texture->width == area.w && slot.texture->height == area.h;
        if (free && (!fits || (pick >= 0 && free_kept >= kFreeSlotsKept))) {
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
        slots_.push_back({std::move(tex), target, {}});
        pick = static_cast<int>(slots_.size()) - 1;
    }
    pending_ = pick;
    return slots_[static_cast<size_t>(pick)].texture;
}

void DesktopScreenshot::draw_pending(const DrawFrame& draw_frame) {
    if (pending_ < 0) return;
    Slot& slot = slots_[static_cast<size_t>(pending_)];
    pending_ = -1;
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, slot.target) != 0) return;
    // A target keeps its pixels: only what changed since this slot's last capture is drawn.
    bool changed = draw_frame && draw_frame(slot.texture.get(), slot.shown, slot.texture->width, slot.texture->height);
    SDL_SetRenderTarget(renderer_, before);
    // Pictures showing an unchanged capture need not be drawn again.
    if (changed) {
        ++slot.texture->generation;
        // The other captures may show this one: each compares its frame again.
        for (Slot& other : slots_) other.shown.list = nullptr;
    }
    ++drawn_;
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
