/*
 * Runs the title page by switching canvas nodes on and off by path. start() finds the Global on
 * the root and keeps it in the class-wide state; leave() and inst_fun() return at once while it is
 * null, so start() has to come first. Both ways off the page go through leave(), and only a new
 * game resets the progress there.
 */
#include "core/title.h"

#include "core/custom_script.h"
#include "core/global.h"
#include "core/saves.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace lk {

namespace {
Node* canvas_of(Global* g) { return g->Canvas ? g->Canvas : g->node(); }
// A path that finds no node is skipped, so a canvas may lack any of these pages.
void show(Node* base, const char* path, bool on) {
    if (Node* n = base->find(path)) n->set_active(on);
}
} // namespace

void Title::start() {
    cs().global = node()->root()->get<Global>();
    if (!cs().global) return;
    Node* canvas = canvas_of(cs().global);
    show(canvas, "Title/Play_Page/Resume", state<GlobalState>().resume);
    state<GlobalState>().Score = random().range(5000, 15000);
    if (cs().global->Custom_Script) cs().global->Custom_Script->set_cursor(0);
}

void Title::leave(bool new_game) {
    if (!cs().global) return;
    PlatformKind kind = platform().kind;
    if (kind == PlatformKind::Web) {
        cs().global->call(root_ops::kPlayWebAd);
    } else if (kind == PlatformKind::Android && cs().global->EMP_Script) {
        cs().global->EMP_Script->ShowBannerAds();
    }
    // Clears the progress in memory only: the save file keeps its content until the next save.
    // With no save file, reset() returns early and the state stays as it is.
    if (new_game) saves::reset(*cs().global);
    Node* canvas = canvas_of(cs().global);
    show(canvas, "Title", false);
    show(canvas, "Bg1", true);
    show(canvas, "inventory", true);
    show(canvas, "inventory/Boxes", true);
    cs().global->Play_Sound("Bg_snd");
}

void Title::play_fun() { leave(true); }
void Title::resume_fun() { leave(false); }

void Title::inst_fun() {
    if (!cs().global) return;
    Node* canvas = canvas_of(cs().global);
    show(canvas, "Title/inst", true);
    show(canvas, "Title/Play_Page", false);
}

void Title::register_class(BehaviourRegistry& reg) {
    reg.add<Title>()
        .summary("The title screen: new game, resume, instructions.")
        .op("play_fun", &Title::play_fun)
        .op("resume_fun", &Title::resume_fun)
        .op("inst_fun", &Title::inst_fun)
        // A new game shows the first room.
        .plan([](const Title& t, plan::Builder& out) {
            auto& s = out.step(plan::StepKind::Start, t.node(), "start a new game");
            s.at_node = false;
            s.gives.push_back(plan::Fact::room(1));
        });
}

void TitleState::remap(const CloneMap& m) {
    Codec<Global*>::remap(global, m);
}

} // namespace lk
