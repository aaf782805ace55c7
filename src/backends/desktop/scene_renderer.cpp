#include "backends/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unordered_set>

#include "backends/desktop/blend.h"
#include "backends/desktop/png_picture.h"
#include "backends/desktop/rects.h"
#include "engine/image_size.h"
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

namespace {

// Every pixel of an ARGB8888 or RGBA32 picture fully covers what is behind it
// (their alpha is the same byte).
bool opaque_pixels(const Uint8* pixels, int w, int h, int pitch) {
    for (int y = 0; y < h; ++y) {
        const Uint8* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// A picture's file, its PNG header checked before the decoder allocates what
// it claims: the file may have changed since the scene was checked.
bool read_picture_file(const Texture& tex, const std::string& folder, std::string& bytes) {
    if (tex.source.empty()) return false;
    std::filesystem::path p(tex.source);
    if (p.is_relative() && !folder.empty()) p = std::filesystem::path(folder) / p;
    SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
    if (!rw) return false;
    bytes.assign(64, '\0');
    bytes.resize(SDL_RWread(rw, bytes.data(), 1, bytes.size()));
    auto size = png_size(bytes);
    if (!size || !image_size_allowed(*size)) {
        SDL_RWclose(rw);
        return false;
    }
    char chunk[16384];
    for (size_t got; (got = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;) bytes.append(chunk, got);
    SDL_RWclose(rw);
    return true;
}

} // namespace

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
    std::string bytes;
    return read_picture_file(tex, folder, bytes) ? decode_png_rgba(bytes) : nullptr;
}

namespace {
// Every field compared, without branching on each: most items are equal.
bool same_item(const FrameMemo::Shown& a, const DrawItem& b) {
    const Affine &m = a.transform, &n = b.transform;
    bool same = (a.kind == b.kind) & (m.a == n.a) & (m.b == n.b) & (m.c == n.c) & (m.d == n.d) & (m.tx == n.tx) &
                (m.ty == n.ty) & (a.center.x == b.center.x) & (a.center.y == b.center.y) & (a.size.x == b.size.x) &
                (a.size.y == b.size.y) & (a.color.r == b.color.r) & (a.color.g == b.color.g) &
                (a.color.b == b.color.b) & (a.color.a == b.color.a) & (a.blur == b.blur) &
                (a.font_size == b.font_size);
    if (!same) return false;
    if (!a.texts) return b.text.empty() && b.font.empty() && b.align.empty();
    return b.text == a.texts[0] && b.font == a.texts[1] && b.align == a.texts[2];
}

// A picture within half a pixel of its own size is snapped to whole pixels,
// so it is copied rather than resampled through float rounding.
void snap_own_size(SDL_FRect& dst, int tw, int th) {
    if (std::abs(dst.w - static_cast<float>(tw)) < 0.5f && std::abs(dst.h - static_cast<float>(th)) < 0.5f) {
        dst.x = std::round(dst.x + (dst.w - static_cast<float>(tw)) / 2);
        dst.y = std::round(dst.y + (dst.h - static_cast<float>(th)) / 2);
        dst.w = static_cast<float>(tw);
        dst.h = static_cast<float>(th);
    }
}

// A resampled software copy covers whole pixels; false when none is left.
bool round_edges(SDL_FRect& dst) {
    float x_end = std::round(dst.x + dst.w), y_end = std::round(dst.y + dst.h);
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
    dst.w = x_end - dst.x;
    dst.h = y_end - dst.y;
    return dst.w >= 1 && dst.h >= 1;
}

// Huge scales put pictures billions of pixels away: positions are clamped
// where they become integers. Far outside any target, so what shows is the same.
int bound_pixel(double v) {
    constexpr double kFar = 1 << 29;
    return v > -kFar ? (v < kFar ? static_cast<int>(v) : static_cast<int>(kFar)) : -static_cast<int>(kFar);
}

// A resampled picture's size or offset in its own pixels.
long long clamp_pixels(double v) {
    constexpr double kMost = 1e15;
    return v > 0 ? static_cast<long long>(std::min(v, kMost)) : 0;
}

bool same_camera(const Camera& a, const Camera& b) {
    return a.height == b.height && a.aspect == b.aspect && a.screen_w == b.screen_w && a.screen_h == b.screen_h;
}

// A picture gone since is not the same as one at its old address now.
bool same_as_shown(const FrameMemo::Shown& was, const DrawItem& now) {
    const Texture* tex = now.texture.get();
    if (was.texture != tex || !same_item(was, now)) return false;
    return !tex || (tex->generation == was.generation && !was.alive.expired());
}

// Copies what the item shows out of the world into the memo.
void record(FrameMemo::Shown& s, const DrawItem& now, const SDL_Rect& bounds) {
    s.transform = now.transform;
    s.center = now.center;
    s.size = now.size;
    s.color = now.color;
    s.blur = now.blur;
    s.font_size = now.font_size;
    s.kind = now.kind;
    s.bounds = bounds;
    const TextureRef& tex = now.texture.shared();
    s.texture = tex.get();
    s.generation = tex ? tex->generation : 0;
    s.alive = tex;
    if (now.text.empty() && now.font.empty() && now.align.empty()) {
        s.texts.reset();
    } else {
        if (!s.texts) s.texts = std::make_unique<std::string[]>(3);
        s.texts[0] = now.text;
        s.texts[1] = now.font;
        s.texts[2] = now.align;
    }
}

constexpr size_t kMaxRegions = 8;   // more separate changes are joined, the nearest first
constexpr size_t kMaxJoined = 64;   // past this many changed bounds, one box holds them all
constexpr long kWholeAreaShare = 2; // changes covering over 1/2 of the area: draw it all in one pass

// Overlapping rectangles merged, each clipped to `area`; few enough to draw
// in a pass each.
std::vector<SDL_Rect> merge_regions(std::vector<SDL_Rect> rects, const SDL_Rect& area) {
    std::vector<SDL_Rect> out;
    // Joining pairs costs the cube of their number: a burst of hundreds of
    // particles is drawn as one box instead.
    if (rects.size() > kMaxJoined) {
        SDL_Rect box = rects[0];
        for (const SDL_Rect& r : rects) box = unite(box, r);
        rects.assign(1, box);
    }
    for (SDL_Rect r : rects) {
        SDL_Rect clipped;
        if (!SDL_IntersectRect(&r, &area, &clipped)) continue;
        // Whatever it touches is absorbed, and the grown rectangle may touch more.
        for (size_t i = 0; i < out.size();) {
            if (overlap(out[i], clipped)) {
                clipped = unite(out[i], clipped);
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                i = 0;
            } else {
                ++i;
            }
        }
        out.push_back(clipped);
    }
    auto size = [](const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; };
    // Too many (a burst of particles): the two whose union wastes least become one.
    while (out.size() > kMaxRegions) {
        size_t a = 0, b = 1;
        long best = -1;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                long waste = size(unite(out[i], out[j])) - size(out[i]) - size(out[j]);
                if (best < 0 || waste < best) best = waste, a = i, b = j;
            }
        SDL_Rect joined = unite(out[a], out[b]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(b));
        out[a] = joined;
        // The union may now overlap others, which would then be drawn twice.
        for (size_t i = 0; i < out.size();) {
            if (i != a && overlap(out[i], out[a])) {
                out[a] = unite(out[a], out[i]);
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < a) --a;
                i = 0;
            } else {
                ++i;
            }
        }
    }
    long total = 0;
    for (const SDL_Rect& r : out) total += size(r);
    if (total * kWholeAreaShare > size(area)) out.assign(1, area);
    return out;
}
} // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), font_path_(std::move(font_path)) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    own_blend_possible_ = own_blend_ = software_ && own_blend_matches_sdl();
    window_ = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
}


SceneRenderer::~SceneRenderer() {
    clear_cache();
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

void SceneRenderer::set_folder(std::string folder) { folder_ = std::move(folder); }

void SceneRenderer::clear_cache() {
    for (auto& [key, e] : textures_)
        if (e.texture) destroy(e.texture);
    textures_.clear();
    for (auto& [key, e] : texts_)
        if (e.texture) destroy(e.texture);
    texts_.clear();
}

// A texture goes with every resampled copy of it, so no copy outlives its
// source and is found again under a reused address.
void SceneRenderer::destroy(SDL_Texture* tex) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (std::get<0>(it->first) == tex) {
            it = drop_scaled(it);
        } else {
            ++it;
        }
    }
    plans_.erase(tex);
    SDL_DestroyTexture(tex);
}

SceneRenderer::ScaledMap::iterator SceneRenderer::drop_scaled(ScaledMap::iterator it) {
    plans_.erase(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    scaled_bytes_ -= it->second.bytes;
    return scaled_.erase(it);
}


SDL_Texture* SceneRenderer::upload(const TextureRef& tex) {
    if (tex->backend_handle != 0 && external_)
        if (SDL_Texture* t = external_(tex.get())) return t;
    auto it = textures_.find(tex.get());
    if (it != textures_.end()) {
        auto owner = it->second.owner.lock();
        if (owner.get() == tex.get() && it->second.generation == tex->generation) return it->second.texture;
        if (it->second.texture) destroy(it->second.texture);
        textures_.erase(it);
    }
    Uploaded e;
    e.owner = tex;
    e.generation = tex->generation;
    SDL_Surface* s = nullptr;
    std::string bytes;
    if (own_blend_possible_ && tex->rgba.empty() && read_picture_file(*tex, folder_, bytes)) {
        // A picture with alphas is decoded straight into its texture: one
        // copy of its pixels at a time, not three.
        bool written = false;
        Uint8* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        s = decode_png_into(
            bytes,
            [&](int pw, int ph, int& out_pitch) -> Uint8* {
                e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
                void* at = nullptr;
                if (!e.texture || SDL_LockTexture(e.texture, nullptr, &at, &out_pitch) != 0) return nullptr;
                w = pw, h = ph, pitch = out_pitch;
                return pixels = static_cast<Uint8*>(at);
            },
            written);
        if (written) {
            e.opaque = opaque_pixels(pixels, w, h, pitch);
            SDL_UnlockTexture(e.texture);
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            plans_[e.texture] = Planned{}; // read in place, so it may get a blend plan as any streaming texture
        } else {
            if (e.texture) SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
            if (s) s = png_surface_rgba(s);
        }
    } else {
        s = texture_surface(*tex, folder_);
    }
    if (s) {
        e.opaque = opaque(s);
        // The window's channel order: copies need no shuffling of bytes.
        if (SDL_Surface* native = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
            SDL_FreeSurface(s);
            s = native;
        }
        e.texture = texture_of(s);
        SDL_FreeSurface(s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    // A capture not taken yet has neither a file nor pixels: nothing to show, and no fault.
    bool empty_capture = tex->source.empty() && tex->rgba.empty();
    if (!e.texture && !empty_capture)
        std::fprintf(stderr, "latchkey: cannot show the image \"%s\"\n", tex->source.c_str());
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
    std::string path = item.font.empty() ? font_path_ : std::string(item.font);
    auto key = std::make_tuple(path, px, wrap_px, std::string(item.align), std::string(item.text));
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
        const char* text = std::get<4>(key).c_str();
        SDL_Surface* s = wrap_px > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text, white, static_cast<Uint32>(wrap_px))
                                     : TTF_RenderUTF8_Blended(f, text, white);
        if (s) {
            e.texture = texture_of(s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
            if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto& stored = texts_[key] = e;
    return stored.texture ? &stored : nullptr;
}

SceneRenderer::Placed SceneRenderer::place(const DrawItem& item, const Camera& camera, SDL_Rect area, Vec2 center,
                                           Vec2 size, SDL_Texture* tex, Color color) {
    Placed p;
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
    SDL_Vertex* v = p.v;
    v[0] = vertex(-0.5f, 0.5f, 0, 0);
    v[1] = vertex(0.5f, 0.5f, 1, 0);
    v[2] = vertex(0.5f, -0.5f, 1, 1);
    v[3] = vertex(-0.5f, -0.5f, 0, 1);
    p.texture = tex;
    // Most quads are upright rectangles: a copy or fill takes the renderers'
    // fast paths (a software renderer rasterises geometry pixel by pixel).
    constexpr float kEps = 1e-4f;
    const Affine& m = item.transform;
    float x0, y0, x1, y1;
    if (std::abs(m.b) < kEps && std::abs(m.c) < kEps) {
        p.upright = true;
        x0 = std::min(v[0].position.x, v[2].position.x), x1 = std::max(v[0].position.x, v[2].position.x);
        y0 = std::min(v[0].position.y, v[2].position.y), y1 = std::max(v[0].position.y, v[2].position.y);
        SDL_FRect& dst = p.dst;
        dst = {x0, y0, x1 - x0, y1 - y0};
        if (dst.w <= 0 || dst.h <= 0) return p;
        if (tex) {
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            snap_own_size(dst, tw, th);
            p.flip = static_cast<SDL_RendererFlip>((v[0].position.x > v[1].position.x ? SDL_FLIP_HORIZONTAL : 0) |
                                                   (v[0].position.y > v[3].position.y ? SDL_FLIP_VERTICAL : 0));
            if (software_ && (dst.w != static_cast<float>(tw) || dst.h != static_cast<float>(th))) {
                if (!round_edges(dst)) return p;
                std::uint64_t generation = item.texture ? item.texture->generation : 0;
                // Past a few times the view's pixels, only the part on the view is resampled.
                double whole = static_cast<double>(dst.w) * static_cast<double>(dst.h);
                if (dst.w <= 65535 && dst.h <= 65535 && whole <= 4.0 * static_cast<double>(area.w) * area.h) {
                    int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
                    if (SDL_Texture* copy = scaled(tex, generation, w, h, Part{0, 0, w, h})) p.texture = copy;
                } else {
                    double left = dst.x, top = dst.y, right = left + dst.w, bottom = top + dst.h;
                    double sx0 = std::max<double>(left, area.x), sx1 = std::min<double>(right, area.x + area.w);
                    double sy0 = std::max<double>(top, area.y), sy1 = std::min<double>(bottom, area.y + area.h);
                    if (!(sx1 > sx0 && sy1 > sy0)) return p;
                    // In the copy's own pixels, which a flip mirrors.
                    double from_x = p.flip & SDL_FLIP_HORIZONTAL ? right - sx1 : sx0 - left;
                    double from_y = p.flip & SDL_FLIP_VERTICAL ? bottom - sy1 : sy0 - top;
                    Part part{clamp_pixels(from_x), clamp_pixels(from_y), static_cast<int>(sx1 - sx0),
                              static_cast<int>(sy1 - sy0)};
                    SDL_Texture* copy = scaled(tex, generation, clamp_pixels(dst.w), clamp_pixels(dst.h), part);
                    if (!copy) return p;
                    p.texture = copy;
                    dst = {static_cast<float>(sx0), static_cast<float>(sy0), static_cast<float>(part.w),
                           static_cast<float>(part.h)};
                }
            }
            // An opaque picture drawn at full alpha is a plain copy: no blending per
            // pixel. Screen captures are opaque: every frame is drawn over black.
            auto it = textures_.find(item.texture.get());
            bool opaque_picture = it != textures_.end() ? it->second.texture == tex && it->second.opaque
                                                        : item.texture && item.texture->backend_handle != 0;
            p.plain = v[0].color.a == 255 && opaque_picture;
        }
        x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    } else {
        x0 = x1 = v[0].position.x;
        y0 = y1 = v[0].position.y;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
            y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
        }
    }
    p.shown = true;
    // A pixel of margin on each side for rounding and filtering.
    int ix0 = bound_pixel(std::floor(x0)) - 2, iy0 = bound_pixel(std::floor(y0)) - 2;
    p.bounds = {ix0, iy0, bound_pixel(std::ceil(x1)) + 2 - ix0, bound_pixel(std::ceil(y1)) + 2 - iy0};
    return p;
}

// The pixels an item's quad may touch, as place() finds them, without
// resampling anything; with `cover`, instead the rectangle it paints whole
// when it is an upright opaque picture or fill at full alpha (else empty).
SDL_Rect SceneRenderer::footprint(const DrawItem& item, const Camera& camera, SDL_Rect area, bool cover) {
    SDL_Texture* tex = nullptr;
    if (cover) {
        // What cannot paint over is ruled out before anything is placed.
        constexpr float kEps = 1e-4f;
        Color color = item.color;
        if (item.blur > 0) color.a = blurred_alpha(color.a, item.blur);
        bool flat = item.kind == DrawItem::Rect || item.kind == DrawItem::Sprite || item.kind == DrawItem::Image;
        if (!flat || channel(color.a) != 255 || std::abs(item.transform.b) >= kEps ||
            std::abs(item.transform.c) >= kEps)
            return {};
        if (Texture* t = item.texture.get()) {
            // Only a picture already known to be opaque (or a capture).
            if (t->backend_handle != 0 && external_) tex = external_(t);
            if (!tex) {
                auto it = textures_.find(t);
                if (it == textures_.end() || !it->second.opaque || !it->second.texture ||
                    it->second.generation != t->generation || it->second.owner.expired())
                    return {};
                tex = it->second.texture;
            }
        }
    }
    float kx = static_cast<float>(area.w) / static_cast<float>(std::max(1, camera.screen_w));
    float ky = static_cast<float>(area.h) / static_cast<float>(std::max(1, camera.screen_h));
    float xs[4], ys[4];
    const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, vs[4] = {0.5f, 0.5f, -0.5f, -0.5f};
    for (int i = 0; i < 4; ++i) {
        Vec2 w = item.transform.apply({item.center.x + us[i] * item.size.x, item.center.y + vs[i] * item.size.y});
        Vec2 sp = camera.world_to_screen(w);
        xs[i] = static_cast<float>(area.x) + sp.x * kx;
        ys[i] = static_cast<float>(area.y) + sp.y * ky;
    }
    float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    if (!cover) {
        int ix0 = bound_pixel(std::floor(x0)) - 2, iy0 = bound_pixel(std::floor(y0)) - 2;
        return {ix0, iy0, bound_pixel(std::ceil(x1)) + 2 - ix0, bound_pixel(std::ceil(y1)) + 2 - iy0};
    }
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (!(dst.w > 0 && dst.h > 0)) return {};
    if (tex) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        // Snapped and rounded as place() does; a part of a copy cut to the view paints that part.
        snap_own_size(dst, tw, th);
        if (dst.w != static_cast<float>(tw) || dst.h != static_cast<float>(th)) {
            if (!software_) return {}; // filtered by the GPU at its edges
            if (!round_edges(dst)) return {};
        }
    }
    int cx0 = static_cast<int>(std::ceil(std::max(dst.x, -1e9f)));
    int cy0 = static_cast<int>(std::ceil(std::max(dst.y, -1e9f)));
    int cx1 = static_cast<int>(std::floor(std::min(dst.x + dst.w, 1e9f)));
    int cy1 = static_cast<int>(std::floor(std::min(dst.y + dst.h, 1e9f)));
    if (cx1 <= cx0 || cy1 <= cy0) return {};
    return {cx0, cy0, cx1 - cx0, cy1 - cy0};
}

bool SceneRenderer::shows(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* tex) {
    const std::vector<DrawItem>& items = list.items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].texture.get() != tex) continue;
        float alpha = items[i].blur > 0 ? blurred_alpha(items[i].color.a, items[i].blur) : items[i].color.a;
        if (alpha <= 0) continue; // not drawn, as layout() finds
        SDL_Rect at = footprint(items[i], camera, area, false), in_view{};
        if (!SDL_IntersectRect(&at, &area, &in_view)) continue;
        // Hidden under a later item that paints all of it: draw_placed starts there, or paints over it.
        bool hidden = false;
        for (size_t j = items.size(); j-- > i + 1 && !hidden;) {
            SDL_Rect p = footprint(items[j], camera, area, true);
            hidden = p.w > 0 && p.x <= in_view.x && p.y <= in_view.y && p.x + p.w >= in_view.x + in_view.w &&
                     p.y + p.h >= in_view.y + in_view.h;
        }
        if (!hidden) return true;
    }
    return false;
}

std::vector<TextureRef> SceneRenderer::missing(const DrawList& list) const {
    std::vector<TextureRef> out;
    std::unordered_set<const Texture*> seen;
    for (const DrawItem& item : list.items) {
        const TextureRef& tex = item.texture.shared();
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

std::vector<SceneRenderer::Placed> SceneRenderer::layout(const DrawList& list, const Camera& camera, SDL_Rect area,
                                                         const Texture* skip) {
    std::vector<Placed> out(list.items.size());
    float px_per_unit = static_cast<float>(area.h) / camera.height; // renderer pixels per world unit
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        Color color = item.color;
        if (item.blur > 0) color.a = blurred_alpha(color.a, item.blur);
        if (color.a <= 0) continue;
        if (skip && item.texture.get() == skip) continue;
        switch (item.kind) {
        case DrawItem::Sprite:
        case DrawItem::Image:
        case DrawItem::Rect: {
            SDL_Texture* tex = item.texture ? upload(item.texture.shared()) : nullptr;
            if (item.texture && !tex) break;
            out[i] = place(item, camera, area, item.center, item.size, tex, color);
            break;
        }
        case DrawItem::Particle: {
            // At least two pixels across, so a burst stays visible at any window size.
            float min_size = 2.0f / px_per_unit;
            Vec2 s{std::max(item.size.x, min_size), std::max(item.size.y, min_size)};
            out[i] = place(item, camera, area, item.center, s, nullptr, color);
            break;
        }
        case DrawItem::Text: {
            if (item.text.empty()) break;
            Vec2 sc = item.transform.scale();
            float sx = std::abs(sc.x) * px_per_unit, sy = std::abs(sc.y) * px_per_unit; // pixels per node unit
            float font_px = item.font_size * sy;
            if (!(font_px >= 0.5f) || !(sx > 0)) break;
            int px = static_cast<int>(std::lround(std::min(font_px, 1024.0f)));
            int wrap = item.size.x > 0 ? static_cast<int>(std::lround(std::min(item.size.x * sx, 1e8f))) : 0;
            const TextEntry* t = text_texture(item, px, wrap);
            if (!t) break;
            float tw = static_cast<float>(t->w) / sx, th = static_cast<float>(t->h) / sy;
            float bw = item.size.x;
            float left = item.align == "left"    ? (bw > 0 ? -bw / 2 : 0)
                         : item.align == "right" ? (bw > 0 ? bw / 2 : 0) - tw
                                                 : -tw / 2;
            out[i] = place(item, camera, area, {left + tw / 2, 0}, {tw, th}, t->texture, color);
            break;
        }
        }
    }
    return out;
}

// Whether the item paints every pixel of `r` with no blending: then nothing
// drawn under it there can show.
bool SceneRenderer::covers(const Placed& p, const SDL_Rect& r) {
    if (!p.shown || !p.upright || p.v[0].color.a != 255 || (p.texture && !p.plain)) return false;
    // A fractional edge may be rounded either way.
    return std::ceil(p.dst.x) <= static_cast<float>(r.x) && std::ceil(p.dst.y) <= static_cast<float>(r.y) &&
           std::floor(p.dst.x + p.dst.w) >= static_cast<float>(r.x + r.w) &&
           std::floor(p.dst.y + p.dst.h) >= static_cast<float>(r.y + r.h);
}

void SceneRenderer::draw_placed(const std::vector<Placed>& placed, const SDL_Rect* only, bool clear) {
    size_t first = 0;
    bool covered = false;
    if (only) {
        for (size_t i = placed.size(); i-- > 0;)
            if (covers(placed[i], *only)) {
                first = i;
                covered = true;
                break;
            }
    }
    begin_pass();
    if (clear && !covered && !own_clear(*only)) {
        sync_pass(only);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, only);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (size_t i = first; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        if (!p.shown || (only && !overlap(p.bounds, *only))) continue;
        SDL_Color c = p.v[0].color;
        if (p.upright && (p.texture ? p.flip == SDL_FLIP_NONE && own_copy(p) : own_fill(p))) continue;
        sync_pass(&p.bounds);
        if (!p.upright) {
            SDL_RenderGeometry(renderer_, p.texture, p.v, 4, kIndices, 6);
        } else if (!p.texture) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &p.dst);
        } else {
            SDL_SetTextureColorMod(p.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(p.texture, c.a);
            SDL_SetTextureBlendMode(p.texture, p.plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopyExF(renderer_, p.texture, nullptr, &p.dst, 0, nullptr, p.flip);
        }
    }
    sync_pass(nullptr);
    pass_ = Pass{};
}

void SceneRenderer::draw(const DrawList& list, const Camera& camera, SDL_Rect area, const Texture* skip) {
    ++frame_;
    draw_placed(layout(list, camera, area, skip), nullptr, false);
    if (frame_ % kPruneEvery == 0) prune();
}

std::vector<SDL_Rect> SceneRenderer::draw_changes(FrameMemo& shown, const DrawList& list, const Camera& camera,
                                                  SDL_Rect area, const Texture* skip) {
    bool whole = !shown.valid || !same_rect(shown.area, area) || !same_camera(shown.camera, camera) || shown.skip != skip;
    // A list the world has not changed since it was recorded (one made by
    // hand, generation 0, is always compared).
    if (!whole && list.generation != 0 && shown.list == &list && shown.generation == list.generation) return {};
    // Equal items at the same place in both lists are left out; past a common
    // head and tail, lists of different lengths count as changed throughout.
    const std::vector<FrameMemo::Shown>& was = shown.items;
    const std::vector<DrawItem>& now = list.items;
    size_t head = 0, tail = 0;
    if (!whole) {
        while (head < was.size() && head < now.size() && same_as_shown(was[head], now[head])) ++head;
        // Nothing changed: nothing to lay out, draw or record. Caches age by the frames drawn.
        if (head == was.size() && head == now.size()) {
            shown.list = &list;
            shown.generation = list.generation;
            return {};
        }
        while (tail < was.size() - head && tail < now.size() - head &&
               same_as_shown(was[was.size() - 1 - tail], now[now.size() - 1 - tail]))
            ++tail;
    }
    ++frame_;
    std::vector<Placed> placed = layout(list, camera, area, skip);
    std::vector<SDL_Rect> regions;
    size_t was_end = was.size() - tail, now_end = now.size() - tail;
    bool paired = !whole && was_end - head == now_end - head;
    if (!whole) {
        // Outside every changed item's old and new bounds, each pixel is made of
        // the same items in the same order as before, so it is already right.
        std::vector<SDL_Rect> changed;
        for (size_t i = head; i < std::max(was_end, now_end); ++i) {
            if (paired && same_as_shown(was[i], now[i])) continue;
            if (i < was_end && was[i].bounds.w > 0) changed.push_back(was[i].bounds);
            if (i < now_end && placed[i].shown) changed.push_back(placed[i].bounds);
        }
        if (!changed.empty()) regions = merge_regions(std::move(changed), area);
        whole = !regions.empty() && !shown.keeps_pixels;
    }
    if (whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        regions.assign(1, area);
    }
    for (const SDL_Rect& r : regions) {
        SDL_RenderSetClipRect(renderer_, &r);
        draw_placed(placed, &r, !whole);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);

    // Only what differs is recorded again: the same items at the same places
    // keep their records, and past a change of length everything after the head.
    auto bounds = [&](size_t i) { return placed[i].shown ? placed[i].bounds : SDL_Rect{0, 0, 0, 0}; };
    if (paired) {
        for (size_t i = head; i < now_end; ++i)
            if (!same_as_shown(shown.items[i], now[i])) record(shown.items[i], now[i], bounds(i));
    } else {
        size_t from = shown.valid ? head : 0;
        shown.items.resize(now.size());
        for (size_t i = from; i < now.size(); ++i) record(shown.items[i], now[i], bounds(i));
    }
    shown.area = area;
    shown.camera = camera;
    shown.skip = skip;
    shown.list = &list;
    shown.generation = list.generation;
    shown.valid = true;
    if (frame_ % kPruneEvery == 0) prune();
    return regions;
}

void SceneRenderer::prune() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture) destroy(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used > kPruneEvery) {
            if (it->second.texture) destroy(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.last_used > kPruneEvery) {
            it = drop_scaled(it);
        } else {
            ++it;
        }
    }
}

} // namespace lk
