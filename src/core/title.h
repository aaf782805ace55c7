#pragma once
// Title: the title screen. A new game or a resume of the saved one, and the
// instructions page; leaving it shows the first room and the HUD.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;

// The class-wide fields of Title, one set per world.
struct TitleState {
    Global* global = nullptr;

    void remap(const CloneMap& m);
};

class Title : public BehaviourOf<Title> {
public:
    static constexpr const char* kClassName = "Title";

    TitleState& cs() const { return state<TitleState>(); }

    void start() override;
    void play_fun();
    void resume_fun();
    void inst_fun();

    static void register_class(BehaviourRegistry& reg);

private:
    void leave(bool new_game);
};

} // namespace lk
