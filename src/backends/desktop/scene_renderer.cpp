#include "backends/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include <SDL_image.h>

#include "platform/world.h"

namespace lk {

namespace {

constexpr std::uint64_t kPruneEvery = 300; // frames

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A blur overlay hides more of what is behind it the larger its "_Size": at
// 3 (the room-change effect's start) it covers about 80 % of the room.
float blurred_alpha(float alpha, float size) {
    float cover = std::clamp(size / 3.75f, 0.0f, 0.8f);
    return 1.0f - (1.0f - std::clamp(alpha, 0.0f, 1.0f)) * (1.0f - cover);
}

// Every pixel of an RGBA32 surface fully covers what is behind it.
bool opaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

} // namespace

std::string default_font_path() {
    if (const char* env = std::getenv("LATCHKEY_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

SDL_Surface* texture_surface(const Texture& tex, const std::string& folder) {
    if (tex.width > 0 && tex.height > 0 &&
        tex.rgba.size() == static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) * 4) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tex.width, tex.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        for (int y = 0; y < tex.height; ++y)
            std::copy_n(tex.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(tex.width) * 4,
                        static_cast<size_t>(tex.width) * 4, static_cast<Uint8*>(s->pixels) + y * s->pitch);
        return s;
    }
    if (tex.source.empty()) return nullptr;
    std::filesystem::path p(tex.source);
    if (p.is_relative() && !folder.empty()) p = std::filesystem::path(folder) / p;
    SDL_Surface* loaded = IMG_Load(p.string().c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

namespace {
bool same_item(const DrawItem& a, const DrawItem& b) {
    const Affine &m = a.transform, &n = b.transform;
    return a.kind == b.kind && m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx &&
           m.ty == n.ty && a.center.x == b.center.x && a.center.y == b.center.y && a.size.x == b.size.x &&
           a.size.y == b.size.y && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.texture == b.texture && a.blur == b.blur && a.font_size == b.font_size &&
           a.text == b.text && a.font == b.font && a.align == b.align;
}
} // namespace

FrameMemo remember_frame(DrawList list) {
    FrameMemo memo;
    memo.generations.reserve(list.items.size());
    for (const DrawItem& item : list.items) memo.generations.push_back(item.texture ? item.texture->generation : 0);
    memo.list = std::move(list);
    memo.valid = true;
    return memo;
}

bool same_frame(const FrameMemo& before, const DrawList& now) {
    if (!before.valid || before.list.items.size() != now.items.size()) return false;
    for (size_t i = 0; i < now.items.size(); ++i) {
        const DrawItem& item = now.items[i];
        if (!same_item(before.list.items[i], item)) return false;
        if (item.texture && item.texture->generation != before.generations[i]) return false;
    }
    return true;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), font_path_(std::move(font_path)) {}

SceneRenderer::~SceneRenderer() {
    clear_cache();
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

void SceneRenderer::set_folder(std::string folder) { folder_ = std::move(folder); }

void SceneRenderer::clear_cache() {
    for (auto& [key, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    textures_.clear();
    for (auto& [key, e] : texts_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    texts_.clear();
}

SDL_Texture* SceneRenderer::upload(const TextureRef& tex) {
    if (tex->backend_handle != 0 && external_)
        if (SDL_Texture* t = external_(tex.get())) return t;
    auto it = textures_.find(tex.get());
    if (it != textures_.end()) {
        auto owner = it->second.owner.lock();
        if (owner.get() == tex.get() && it->second.generation == tex->generation) return it->second.texture;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
    Uploaded e;
    e.owner = tex;
    e.generation = tex->generation;
    if (SDL_Surface* s = texture_surface(*tex, folder_)) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        e.opaque = opaque(s);
        SDL_FreeSurface(s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    if (!e.texture) std::fprintf(stderr, "latchkey: cannot show the image \"%s\"\n", tex->source.c_str());
    textures_[tex.get()] = e;
    return e.texture;
}

TTF_Font* SceneRenderer::font(const std::string& path, int px) {
    auto key = std::make_pair(path, px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f && path != font_path_) return fonts_[key] = font(font_path_, px); // the scene's font is unreadable
    if (!f && !font_warned_) {
        font_warned_ = true;
        std::fprintf(stderr, "latchkey: cannot open the font %s (%s); texts are not drawn. Set LATCHKEY_FONT.\n",
                     path.c_str(), TTF_GetError());
    }
    return fonts_[key] = f;
}

const SceneRenderer::TextEntry* SceneRenderer::text_texture(const DrawItem& item, int px, int wrap_px) {
    const std::string& path = item.font.empty() ? font_path_ : item.font;
    auto key = std::make_tuple(path, px, wrap_px, item.align, item.text);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.last_used = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    TextEntry e;
    e.last_used = frame_;
    if (TTF_Font* f = font(path, px)) {
        TTF_SetFontWrappedAlign(f, item.align == "left"    ? TTF_WRAPPED_ALIGN_LEFT
                                   : item.align == "right" ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
        // White glyphs, tinted per draw by the vertex colour.
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = wrap_px > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, item.text.c_str(), white, static_cast<Uint32>(wrap_px))
                                     : TTF_RenderUTF8_Blended(f, item.text.c_str(), white);
        if (s) {
            e.texture = SDL_CreateTextureFromSurface(renderer_, s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
            if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto& stored = texts_[key] = e;
    return stored.texture ? &stored : nullptr;
}

void SceneRenderer::quad(const DrawItem& item, const Camera& camera, SDL_Rect area, Vec2 center, Vec2 size,
                         SDL_Texture* tex, Color color) {
    float kx = static_cast<float>(area.w) / static_cast<float>(std::max(1, camera.screen_w));
    float ky = static_cast<float>(area.h) / static_cast<float>(std::max(1, camera.screen_h));
    auto vertex = [&](float ux, float uy, float tu, float tv) {
        Vec2 w = item.transform.apply({center.x + ux * size.x, center.y + uy * size.y});
        Vec2 s = camera.world_to_screen(w);
        SDL_Vertex v;
        v.position = {static_cast<float>(area.x) + s.x * kx, static_cast<float>(area.y) + s.y * ky};
        v.color = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
        v.tex_coord = {tu, tv};
        return v;
    };
    // Node space has y up; the texture's first row is its top.
    SDL_Vertex v[4] = {vertex(-0.5f, 0.5f, 0, 0), vertex(0.5f, 0.5f, 1, 0), vertex(0.5f, -0.5f, 1, 1),
                       vertex(-0.5f, -0.5f, 0, 1)};
    // Most quads are upright rectangles: a copy or fill takes the renderers'
    // fast paths (a software renderer rasterises geometry pixel by pixel).
    constexpr float kEps = 1e-4f;
    const Affine& m = item.transform;
    if (std::abs(m.b) < kEps && std::abs(m.c) < kEps) {
        float x0 = std::min(v[0].position.x, v[2].position.x), x1 = std::max(v[0].position.x, v[2].position.x);
        float y0 = std::min(v[0].position.y, v[2].position.y), y1 = std::max(v[0].position.y, v[2].position.y);
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        if (dst.w <= 0 || dst.h <= 0) return;
        SDL_Color c = v[0].color;
        if (!tex) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        // A picture at its own pixel size is snapped to whole pixels, so it is
        // copied rather than resampled through float rounding.
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        if (std::abs(dst.w - static_cast<float>(tw)) < 0.5f && std::abs(dst.h - static_cast<float>(th)) < 0.5f) {
            dst.x = std::round(dst.x + (dst.w - static_cast<float>(tw)) / 2);
            dst.y = std::round(dst.y + (dst.h - static_cast<float>(th)) / 2);
            dst.w = static_cast<float>(tw);
            dst.h = static_cast<float>(th);
        }
        int flip = (v[0].position.x > v[1].position.x ? SDL_FLIP_HORIZONTAL : 0) |
                   (v[0].position.y > v[3].position.y ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        // An opaque picture drawn at full alpha is a plain copy: no blending per pixel.
        auto it = textures_.find(item.texture.get());
        bool plain = c.a == 255 && it != textures_.end() && it->second.texture == tex && it->second.opaque;
        SDL_SetTextureBlendMode(tex, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

std::vector<TextureRef> SceneRenderer::missing(const DrawList& list) const {
    std::vector<TextureRef> out;
    std::unordered_set<const Texture*> seen;
    for (const DrawItem& item : list.items) {
        const TextureRef& tex = item.texture;
        if (!tex || tex->backend_handle != 0 || textures_.count(tex.get()) || !seen.insert(tex.get()).second) continue;
        out.push_back(tex);
    }
    return out;
}

int SceneRenderer::preload(const std::vector<TextureRef>& textures) {
    int n = 0;
    for (const TextureRef& tex : textures) {
        if (!tex || textures_.count(tex.get())) continue;
        upload(tex);
        ++n;
    }
    return n;
}

void SceneRenderer::draw(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* skip) {
    ++frame_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    float px_per_unit = static_cast<float>(area.h) / camera.height; // renderer pixels per world unit
    for (const DrawItem& item : list.items) {
        Color color = item.color;
        if (item.blur > 0) color.a = blurred_alpha(color.a, item.blur);
        if (color.a <= 0) continue;
        if (skip && item.texture.get() == skip) continue;
        switch (item.kind) {
        case DrawItem::Sprite:
        case DrawItem::Image:
        case DrawItem::Rect: {
            SDL_Texture* tex = item.texture ? upload(item.texture) : nullptr;
            if (item.texture && !tex) break;
            quad(item, camera, area, item.center, item.size, tex, color);
            break;
        }
        case DrawItem::Particle: {
            // At least two pixels across, so a burst stays visible at any window size.
            float min_size = 2.0f / px_per_unit;
            Vec2 s{std::max(item.size.x, min_size), std::max(item.size.y, min_size)};
            quad(item, camera, area, item.center, s, nullptr, color);
            break;
        }
        case DrawItem::Text: {
            if (item.text.empty()) break;
            Vec2 sc = item.transform.scale();
            float sx = std::abs(sc.x) * px_per_unit, sy = std::abs(sc.y) * px_per_unit; // pixels per node unit
            int px = static_cast<int>(std::lround(item.font_size * sy));
            if (px < 1 || sx <= 0) break;
            int wrap = item.size.x > 0 ? static_cast<int>(std::lround(item.size.x * sx)) : 0;
            const TextEntry* t = text_texture(item, std::min(px, 1024), wrap);
            if (!t) break;
            float tw = static_cast<float>(t->w) / sx, th = static_cast<float>(t->h) / sy;
            float bw = item.size.x;
            float left = item.align == "left"    ? (bw > 0 ? -bw / 2 : 0)
                         : item.align == "right" ? (bw > 0 ? bw / 2 : 0) - tw
                                                 : -tw / 2;
            quad(item, camera, area, {left + tw / 2, 0}, {tw, th}, t->texture, color);
            break;
        }
        }
    }
    if (frame_ % kPruneEvery == 0) prune();
}

void SceneRenderer::prune() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used > kPruneEvery) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace lk
