#pragma once
// The simulated Android kit and web view drawn over the game for `--as
// android`: two-button alerts, toasts, the banner strip, interstitial and
// rewarded ads as full-screen placeholders, and the web view as a panel.
// The overlay holds no game state: it reads the headless fakes and answers
// through their steering calls, as the autoplay `kit` and `page` commands do.
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace lk {

class HeadlessKit;
class HeadlessWebView;

class AndroidOverlay {
public:
    // What a click on a button of the overlay does.
    enum class Action { Dialog0, Dialog1, CloseInterstitial, RewardedComplete, RewardedSkip, PageMessage };
    struct Button {
        std::string label;
        SDL_Rect rect{};  // renderer pixels
        Action action{};
        std::string arg;  // the page message's path
    };

    // Seconds a toast stays, as a short Android toast.
    static constexpr double kToastSeconds = 2.0;
    // Seconds the simulated ad network takes to fill a request.
    static constexpr double kFillSeconds = 1.0;

    AndroidOverlay(SDL_Renderer* renderer, std::string font_path, HeadlessKit& kit, HeadlessWebView& web_view);
    ~AndroidOverlay();
    AndroidOverlay(const AndroidOverlay&) = delete;
    AndroidOverlay& operator=(const AndroidOverlay&) = delete;

    // Follows the kit's state by `seconds` of real time: new toasts and
    // interstitials, ads filling after a shown one used them up.
    void update(double seconds);
    // Lays the overlay out over `area` (the game's letterboxed rectangle) and draws it.
    void draw(SDL_Rect area);

    // A press or release in renderer pixels. True when the overlay takes it,
    // and then the game must not see it: a modal placeholder or dialog takes
    // every press, the web panel those inside it, and a release goes where
    // its press went.
    bool pointer_down(int x, int y);
    bool pointer_up(int x, int y);
    // While the overlay holds a press, the game sees no motion either.
    bool holds_pointer() const { return pressed_; }

    // Ads fill (the default) or the network has none to give; toggled with F1.
    void set_fill(bool fill);
    bool fill() const { return fill_; }

    // The buttons as last laid out, topmost first.
    const std::vector<Button>& buttons() const { return buttons_; }
    bool modal() const;
    // Anything of the kit or the web view on screen, so the frame must be drawn.
    bool showing() const;
    const std::string* toast() const { return toasts_.empty() ? nullptr : &toasts_.front().text; }
    bool interstitial_showing() const { return interstitial_; }

private:
    struct Toast {
        std::string text;
        double left = kToastSeconds;
    };
    struct Text {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };

    void layout(SDL_Rect area);
    void fire(const Button& b);
    const Button* button_at(int x, int y) const;
    TTF_Font* font(int px);
    const Text* text(const std::string& s, int px, int wrap);
    void draw_text(const std::string& s, int px, SDL_Rect box, SDL_Color color, int wrap = 0);
    void fill_rect(SDL_Rect r, SDL_Color c);
    void clear_texts();

    SDL_Renderer* renderer_;
    std::string font_path_;
    HeadlessKit& kit_;
    HeadlessWebView& web_view_;

    size_t seen_events_ = 0;
    std::deque<Toast> toasts_;
    bool interstitial_ = false;
    bool fill_ = true;
    double interstitial_fill_ = -1, rewarded_fill_ = -1; // seconds until a fill; < 0 none pending

    std::vector<Button> buttons_;
    SDL_Rect area_{};
    SDL_Rect panel_{};    // the web view panel, empty when none
    bool strip_ = false;  // the panel speaks for a page in a frame off the screen
    bool pressed_ = false;
    int pressed_button_ = -1;  // -1: the press fell beside every button
    std::string pressed_label_;
    Action pressed_action_{};

    std::map<int, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int>, Text> texts_;
    int texts_for_height_ = 0;
    bool font_warned_ = false;
};

} // namespace lk
