#pragma once
// GD_AD: one HTML ad page. It sits on the template "gd_mc"; each live copy
// creates its own web view when it starts, loads the page hidden, and acts
// on the page's message links until "home" or the back key closes it.
#include <memory>
#include <string>

#include "platform/behaviour.h"
#include "platform/services/web_view.h"

namespace lk {

class BehaviourRegistry;
class GD_Main;

// The class-wide fields of GD_AD, one set per world.
struct GD_ADState {
    lk::GD_Main* GD_Main = nullptr;

    void remap(const CloneMap& m);
};

class GD_AD : public BehaviourOf<GD_AD> {
public:
    static constexpr const char* kClassName = "GD_AD";

    // Frames in screen pixels: off screen while the page loads.
    static constexpr int kHiddenX = -8000, kHiddenY = -8000, kHiddenW = 800, kHiddenH = 480;

    GD_AD() = default;
    // A copy owns no view: it makes its own when it starts.
    GD_AD(const GD_AD& other) : BehaviourOf<GD_AD>(other) {}

    // ---- per instance
    std::unique_ptr<WebPage> webView; // none before start and after closing

    // ---- class-wide
    GD_ADState& cs() const { return state<GD_ADState>(); }

    void start() override;
    void update() override;
    void on_destroy() override;

    // A message link of the loaded page.
    void on_message(const std::string& path);
    // Volume back to 1, the view gone, the copy removed.
    void CloseWebView();
    // Volume back to 1 if this page muted the game; whoever removes a copy
    // calls it, and the copy's destruction does too.
    void unmute();
    bool muted() const { return muted_; }
    // The view over the whole screen.
    void full_screen();

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // A live page belongs to the platform's web view and calls back into
    // this object: no copy can take it over, so an open page is refused.
    std::string copy_refusal() const;
    void resume_copy(const GD_AD& original, const CloneMap& map);

private:
    // Escape held at the end of the previous frame, to see it released.
    bool escape_held_ = false;
    // "ad_start" set the master volume to 0 and nothing has restored it yet.
    bool muted_ = false;
};

} // namespace lk
