/*
 * Paints simulated Android dialogs, toasts, ads and a web panel over the game, and turns clicks on
 * their buttons into calls on the headless kit and web view. update() takes in new kit events and
 * runs the timers; draw() first lays out the buttons for the current state, then paints from the
 * bottom layer up. The pointer methods test against that last layout, so a click can hit only what
 * the latest draw() placed. Texts are rendered once in white, cached, and tinted when drawn.
 */
#include "backends/desktop/android_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"

namespace lk {

namespace {

constexpr float kDesignH = 480.0f; // the overlay is laid out on the scene's 800 x 480 design units
// Once the cache holds more texts than this, the next draw() empties it, so changing strings
// cannot pile up textures.
constexpr size_t kMaxTexts = 256;

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kInk{32, 32, 32, 255};
constexpr SDL_Color kButton{0, 121, 107, 255};     // an accent close to Android's dialog buttons
constexpr SDL_Color kButtonInk{255, 255, 255, 255};

// The right and bottom edges are outside: a rectangle at x 0 with width 10 takes 0 to 9, so
// neighbours never share a pixel.
bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

} // namespace

AndroidOverlay::AndroidOverlay(SDL_Renderer* renderer, std::string font_path, HeadlessKit& kit,
                               HeadlessWebView& web_view)
    : renderer_(renderer), font_path_(std::move(font_path)), kit_(kit), web_view_(web_view) {}

// The renderer is borrowed and must still exist here, and SDL_ttf must not have been shut down,
// since textures and fonts are released now.
AndroidOverlay::~AndroidOverlay() {
    clear_texts();
    for (auto& [px, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

void AndroidOverlay::clear_texts() {
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
}

// Both directions drop a running refill, so the next one waits its full time. Turning filling off
// also unloads the ads; turning it on loads nothing at once, as update() does that after
// kFillSeconds.
void AndroidOverlay::set_fill(bool fill) {
    fill_ = fill;
    interstitial_fill_ = rewarded_fill_ = -1;
    if (!fill) {
        kit_.set_interstitial_loaded(false);
        kit_.set_rewarded_loaded(false);
    }
}

void AndroidOverlay::update(double seconds) {
    // seen_events_ counts the events already handled, so a call looks only at the tail: with 5
    // seen and 7 recorded it handles indexes 5 and 6.
    const auto& events = kit_.events();
    if (events.size() < seen_events_) seen_events_ = 0; // someone cleared the record
    for (; seen_events_ < events.size(); ++seen_events_) {
        const KitEvent& e = events[seen_events_];
        if (e.kind == "toast") toasts_.push_back({e.text});
        else if (e.kind == "interstitial" && e.shown) interstitial_ = true;
    }
    if (!toasts_.empty()) {
        // Only the front toast loses time, so toasts queue up: two posted together take about four
        // seconds in all.
        toasts_.front().left -= seconds;
        if (toasts_.front().left <= 0) toasts_.pop_front();
    }
    // A real kit keeps one ad of each kind loaded; this one refills a used-up
    // ad a moment after it was shown.
    if (!fill_ || !kit_.initialized()) return;
    // A negative pending means no wait is running. An empty slot starts at kFillSeconds and counts
    // down in the same call: with steps of 0.25 it goes 0.75, 0.5, 0.25, 0 and loads on the fourth
    // call.
    auto refill = [seconds](bool loaded, double& pending, auto set_loaded) {
        if (loaded) {
            pending = -1;
            return;
        }
        if (pending < 0) pending = kFillSeconds;
        pending -= seconds;
        if (pending <= 0) {
            pending = -1;
            set_loaded();
        }
    };
    refill(kit_.interstitial_loaded(), interstitial_fill_, [this] { kit_.set_interstitial_loaded(true); });
    refill(kit_.rewarded_loaded(), rewarded_fill_, [this] { kit_.set_rewarded_loaded(true); });
}

// The banner and toasts are left out because presses pass through them; the web panel takes only
// the presses inside it, which pointer_down() checks itself.
bool AndroidOverlay::modal() const {
    return !kit_.open_dialogs().empty() || interstitial_ || kit_.rewarded_showing();
}

bool AndroidOverlay::showing() const {
    const HeadlessPageState* page = web_view_.open_page();
    return modal() || !toasts_.empty() || kit_.banner_visible() || (page && page->shown);
}

// Buttons and the web panel for the current state, in renderer pixels.
void AndroidOverlay::layout(SDL_Rect area) {
    area_ = area;
    buttons_.clear();
    panel_ = {};
    strip_ = false;
    // Height alone sets the scale: an area of 1600 x 960 gives s = 2 and dw = 800, and a 120 x 44
    // button becomes 240 x 88 pixels. A wider area only adds design units to dw.
    float s = static_cast<float>(area.h) / kDesignH;
    auto d = [&](float x, float y, float w, float h) {
        return SDL_Rect{area.x + static_cast<int>(std::lround(x * s)), area.y + static_cast<int>(std::lround(y * s)),
                        std::max(1, static_cast<int>(std::lround(w * s))), std::max(1, static_cast<int>(std::lround(h * s)))};
    };
    float dw = static_cast<float>(area.w) / s; // the area's width in design units
    std::vector<Button> layers;                // bottom first; reversed at the end

    if (const HeadlessPageState* page = web_view_.open_page(); page && page->shown) {
        // The page's frame is already in pixels relative to the area, so it is moved but not
        // scaled.
        SDL_Rect frame{area.x + page->frame.x, area.y + page->frame.y, page->frame.width, page->frame.height};
        SDL_Rect on_screen{};
        static const char* kMessages[] = {"ad_start", "reward", "skip", "home"};
        if (SDL_IntersectRect(&frame, &area, &on_screen) == SDL_TRUE) {
            panel_ = on_screen;
            float pw = static_cast<float>(on_screen.w) / s, ph = static_cast<float>(on_screen.h) / s;
            float px = static_cast<float>(on_screen.x - area.x) / s, py = static_cast<float>(on_screen.y - area.y) / s;
            // Four buttons and three gaps make 4 * 120 + 3 * 16 = 528 units; in a panel 800 units
            // wide the row starts at 136.
            float bw = 120, gap = 16, total = 4 * bw + 3 * gap;
            for (int i = 0; i < 4; ++i)
                layers.push_back({kMessages[i], d(px + (pw - total) / 2 + static_cast<float>(i) * (bw + gap), py + ph / 2, bw, 44),
                                  Action::PageMessage, kMessages[i]});
        } else {
            // A page in a frame off the screen still runs: a strip at the bottom speaks for it.
            panel_ = d(0, kDesignH - 52, dw, 52);
            strip_ = true;
            // The row is aligned right: with dw = 800 it starts at 800 - 4 * 92 = 432 and ends at
            // 792, one gap from the edge.
            float bw = 84, gap = 8;
            for (int i = 0; i < 4; ++i)
                layers.push_back({kMessages[i], d(dw - 4 * (bw + gap) + static_cast<float>(i) * (bw + gap), kDesignH - 44, bw, 36),
                                  Action::PageMessage, kMessages[i]});
        }
    }
    if (interstitial_) layers.push_back({"Close", d(dw - 136, 16, 120, 44), Action::CloseInterstitial, ""});
    if (kit_.rewarded_showing()) {
        layers.push_back({"complete", d(dw / 2 - 176, 300, 160, 48), Action::RewardedComplete, ""});
        layers.push_back({"skip", d(dw / 2 + 16, 300, 160, 48), Action::RewardedSkip, ""});
    }
    if (!kit_.open_dialogs().empty()) {
        // Only the last open dialog gets buttons, the one draw() paints. bx and by must equal the
        // values there, or the buttons leave their box.
        const KitDialog& dlg = kit_.open_dialogs().back();
        float bx = dw / 2 - 220, by = 130;
        layers.push_back({dlg.button0, d(bx + 40, by + 156, 170, 48), Action::Dialog0, ""});
        layers.push_back({dlg.button1, d(bx + 230, by + 156, 170, 48), Action::Dialog1, ""});
    }
    // button_at() returns the first hit, so the topmost layer has to come first.
    buttons_.assign(layers.rbegin(), layers.rend());
}

void AndroidOverlay::draw(SDL_Rect area) {
    // Font sizes follow the height, so a new height outdates the cached texts. The cache is
    // emptied before the frame's first lookup because text() hands out pointers into it.
    if (area.h != texts_for_height_ || texts_.size() > kMaxTexts) {
        clear_texts();
        texts_for_height_ = area.h;
    }
    // Has to precede the painting, which reads area_, panel_, strip_ and buttons_.
    layout(area);
    float s = static_cast<float>(area.h) / kDesignH;
    // Sizes stop at 6 pixels: at height 240, px(18) is 9, but px(10) would be 5 and becomes 6.
    auto px = [s](float design) { return std::max(6, static_cast<int>(std::lround(design * s))); };
    auto d = [&](float x, float y, float w, float h) {
        return SDL_Rect{area.x + static_cast<int>(std::lround(x * s)), area.y + static_cast<int>(std::lround(y * s)),
                        std::max(1, static_cast<int>(std::lround(w * s))), std::max(1, static_cast<int>(std::lround(h * s)))};
    };
    float dw = static_cast<float>(area.w) / s;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, &area);
    auto draw_button = [&](const Button& b) {
        fill_rect(b.rect, kButton);
        draw_text(b.label, px(18), b.rect, kButtonInk);
    };
    // Compares positions in the Action enum, so the two rewarded actions and the two dialog
    // actions must stay neighbours there. The reverse walk paints bottom first.
    auto draw_buttons = [&](Action first, Action last) {
        for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
            if (it->action >= first && it->action <= last) draw_button(*it);
    };

    // The painting order from here on is the stacking order. It must match the order of the pushes
    // in layout(), or a click could reach a button hidden under another layer.
    if (kit_.banner_visible()) {
        SDL_Rect r = d(0, 0, 320, 50);
        fill_rect(r, {48, 48, 48, 255});
        draw_text("Banner ad (simulated)", px(16), r, kWhite);
    }
    if (panel_.w > 0) {
        const HeadlessPageState* page = web_view_.open_page();
        std::string url = page && !page->url.empty() ? page->url : "(no page loaded)";
        if (strip_) {
            fill_rect(panel_, {24, 32, 56, 235});
            // Keeps the text clear of the buttons: four times 92 units for button and gap, plus 20
            // for margins.
            SDL_Rect label{panel_.x + px(10), panel_.y, panel_.w - px(4 * 92 + 20), panel_.h};
            draw_text("web view, hidden frame: " + url, px(13), label, kWhite, label.w);
        } else {
            fill_rect(panel_, {240, 240, 240, 255});
            SDL_Rect bar{panel_.x, panel_.y, panel_.w, px(36)};
            fill_rect(bar, {210, 210, 214, 255});
            draw_text(url, px(14), bar, kInk, bar.w - px(12));
            SDL_Rect mid{panel_.x, panel_.y + panel_.h / 2 - px(60), panel_.w, px(40)};
            draw_text("HTML ad page (simulated): its messages", px(18), mid, kInk);
        }
        draw_buttons(Action::PageMessage, Action::PageMessage);
    }
    if (interstitial_) {
        fill_rect(area, {16, 16, 24, 255});
        draw_text("Interstitial ad (simulated)", px(32), d(0, 180, dw, 60), kWhite);
        draw_buttons(Action::CloseInterstitial, Action::CloseInterstitial);
    }
    if (kit_.rewarded_showing()) {
        fill_rect(area, {16, 32, 16, 255});
        draw_text("Rewarded ad (simulated)", px(32), d(0, 150, dw, 60), kWhite);
        draw_text("Watch to the end, or skip", px(18), d(0, 220, dw, 40), kWhite);
        draw_buttons(Action::RewardedComplete, Action::RewardedSkip);
    }
    if (!kit_.open_dialogs().empty()) {
        const KitDialog& dlg = kit_.open_dialogs().back();
        // Partly transparent, so the layers below are dimmed; the ad screens above use full alpha
        // and hide them.
        fill_rect(area, {0, 0, 0, 140});
        float bx = dw / 2 - 220, by = 130;
        fill_rect(d(bx, by, 440, 220), {250, 250, 250, 255});
        draw_text(dlg.title, px(24), d(bx + 24, by + 16, 392, 40), kInk);
        draw_text(dlg.message, px(18), d(bx + 24, by + 60, 392, 84), {70, 70, 70, 255}, px(392));
        draw_buttons(Action::Dialog0, Action::Dialog1);
    }
    if (!toasts_.empty()) {
        const std::string& t = toasts_.front().text;
        // Looked up first to size the box. draw_text() asks with the same string, size and wrap
        // width, so it gets the cached texture.
        if (const Text* tx = text(t, px(18), px(600))) {
            int pad = px(14);
            SDL_Rect box{area.x + (area.w - tx->w) / 2 - pad, area.y + area.h - px(96) - pad, tx->w + 2 * pad, tx->h + 2 * pad};
            fill_rect(box, {50, 50, 50, 230});
            draw_text(t, px(18), box, kWhite, px(600));
        }
    }
    // Lifts the clip, so later drawing is not cut to the area.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

const AndroidOverlay::Button* AndroidOverlay::button_at(int x, int y) const {
    for (const Button& b : buttons_)
        if (inside(b.rect, x, y)) return &b;
    return nullptr;
}

bool AndroidOverlay::pointer_down(int x, int y) {
    const Button* b = button_at(x, y);
    // A press beside every button is still taken while something modal is up or when it falls on
    // the web panel; -1 below records that case.
    if (!b && !modal() && !(panel_.w > 0 && inside(panel_, x, y))) return false;
    pressed_ = true;
    pressed_button_ = b ? static_cast<int>(b - buttons_.data()) : -1;
    // Label and action are copied because the next layout() rebuilds buttons_, after which the
    // index alone does not identify the button.
    pressed_label_ = b ? b->label : "";
    pressed_action_ = b ? b->action : Action{};
    return true;
}

bool AndroidOverlay::pointer_up(int x, int y) {
    // A release whose press the overlay did not take is left to the game. One whose press it took
    // is consumed even if no button fires.
    if (!pressed_) return false;
    pressed_ = false;
    const Button* b = button_at(x, y);
    // The layout may have changed since the press; the same button must be under both.
    if (b && pressed_button_ >= 0 && b->label == pressed_label_ && b->action == pressed_action_) fire(*b);
    pressed_button_ = -1;
    return true;
}

// Only the interstitial's flag lives in the overlay. The other actions go to the kit or the web
// view, whose new state shows at the next draw().
void AndroidOverlay::fire(const Button& b) {
    switch (b.action) {
    case Action::Dialog0: kit_.answer_dialog(0); break;
    case Action::Dialog1: kit_.answer_dialog(1); break;
    case Action::CloseInterstitial: interstitial_ = false; break;
    case Action::RewardedComplete: kit_.finish_rewarded(true); break;
    case Action::RewardedSkip: kit_.finish_rewarded(false); break;
    case Action::PageMessage: web_view_.page_message(b.arg); break;
    }
}

TTF_Font* AndroidOverlay::font(int px) {
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(font_path_.c_str(), px);
    if (!f && !font_warned_) {
        font_warned_ = true;
        std::fprintf(stderr, "latchkey: cannot open the font %s for the Android overlay (%s)\n", font_path_.c_str(),
                     TTF_GetError());
    }
    // A failed open is stored as null too, so it is not tried again for that size; font_warned_
    // keeps the message to one for all sizes.
    return fonts_[px] = f;
}

const AndroidOverlay::Text* AndroidOverlay::text(const std::string& s, int px, int wrap) {
    if (s.empty()) return nullptr;
    // Size and wrap width change the pixels, so they belong to the key. The colour does not, as
    // draw_text() applies it later.
    auto key = std::make_tuple(s, px, wrap);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.texture ? &it->second : nullptr;
    Text t;
    if (TTF_Font* f = font(px)) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* surface = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), kWhite, static_cast<Uint32>(wrap))
                                        : TTF_RenderUTF8_Blended(f, s.c_str(), kWhite);
        if (surface) {
            t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            t.w = surface->w;
            t.h = surface->h;
            SDL_FreeSurface(surface);
        }
    }
    // Stored even without a texture, so a text that failed is not rendered again on each frame. A
    // std::map does not move its elements on insertion, so the returned pointer holds until
    // clear_texts().
    auto& stored = texts_[key] = t;
    return stored.texture ? &stored : nullptr;
}

// Centred in `box`, clipped to it.
void AndroidOverlay::draw_text(const std::string& s, int px, SDL_Rect box, SDL_Color color, int wrap) {
    const Text* t = text(s, px, wrap);
    if (!t) return;
    // A text wider than its box sticks out evenly on both sides and is clipped: a width of 140 in
    // a box of 100 at x 50 starts at 30.
    SDL_Rect dst{box.x + (box.w - t->w) / 2, box.y + (box.h - t->h) / 2, t->w, t->h};
    SDL_Rect clip{};
    if (SDL_IntersectRect(&box, &area_, &clip) != SDL_TRUE) return;
    SDL_RenderSetClipRect(renderer_, &clip);
    // Modulation multiplies, so white pixels take on exactly this colour. It is set for each draw
    // because one cached texture can serve several colours.
    SDL_SetTextureColorMod(t->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t->texture, color.a);
    SDL_RenderCopy(renderer_, t->texture, nullptr, &dst);
    // Back to the clip that draw() set, not to none, as more layers may follow.
    SDL_RenderSetClipRect(renderer_, &area_);
}

// The alpha counts only because draw() has switched the renderer to blending.
void AndroidOverlay::fill_rect(SDL_Rect r, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

} // namespace lk
