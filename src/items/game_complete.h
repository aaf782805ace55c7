#pragma once
// GameComplete: the end page outside Android. When it is first shown it asks
// for the portal's advertisement (web build), writes the score, resets the
// game in memory and fetches the more-games list from the portal's asset
// host; each entry's icon is then downloaded, one after the other, into the
// page's button "game<i + 1>", whose click opens the entry's game.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "util/life_token.h"

namespace lk {

class BehaviourRegistry;
class Global;
struct HttpResponse;

// The class-wide fields of GameComplete, one set per world.
struct GameCompleteState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class GameComplete : public BehaviourOf<GameComplete> {
public:
    static constexpr const char* kClassName = "GameComplete";

    // A picture cut from a texture: the whole of it, pivot at its lower left.
    struct Sprite {
        TextureRef texture;
        Vec2 rect_min{0, 0};
        Vec2 rect_size{0, 0}; // pixels
        Vec2 pivot{0, 0};
        float pixels_per_unit = 10;
    };

    // One entry of the more-games list; also an element of the fetched JSON.
    struct Game {
        std::string Gameurl; // opened when the entry's button is clicked
        Sprite Icon;         // the downloaded icon (not part of the JSON)
        std::string IconUrl;
        // The members the JSON fills, by their names there.
        static const std::array<std::pair<const char*, std::string Game::*>, 2> kFields;
    };

    GameComplete() = default;
    // A copy shares no request or list with its original.
    GameComplete(const GameComplete& o) : BehaviourOf(o) {}

    // ---- class-wide
    GameCompleteState& cs() const { return state<GameCompleteState>(); }

    void start() override;

    // A click on button "game<itemIndex + 1>".
    void ItemClicked(std::int32_t itemIndex);
    // Bound to buttons of the page: the home portal and the maker's social
    // page, each in a new browser tab.
    void more_game();
    void fb_fun();

    // "https://<asset host>/<game identifier>/vexa_game.json"; empty when the
    // scene's game settings leave either out.
    std::string more_games_address() const;
    const std::vector<Game>& games() const { return allGames; }

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The list as fetched (a copy is made with no request out).
    void resume_copy(const GameComplete& original, const CloneMap& map);

private:
    void fetch_more_games();
    void on_more_games(const HttpResponse& response);
    // The icon routine: downloads entry i's icon, then goes on with i + 1.
    void load_icon(std::size_t i);
    void on_icon(std::size_t i, TextureRef texture, const HttpResponse& response);
    void open_in_new_tab(const std::string& address);
    lk::Global* root_global() const;

    std::vector<Game> allGames;
    // Answers of requests still out come back only while this behaviour lives.
    LifeToken life_;
};

} // namespace lk
