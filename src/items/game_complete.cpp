/*
 * Fills the end page and then works through a chain of web requests. start writes the score,
 * resets the game and asks for the games list; on_more_games stores it in allGames, and from there
 * load_icon and on_icon call each other in turn, one download at a time. Entry i of allGames
 * belongs to the child "game<i + 1>", and its button starts to react once its icon has arrived.
 * Callbacks hold a weak token from life_ and do nothing after the page is gone. Addresses go
 * through is_web_address before they are requested or opened.
 */
#include "items/game_complete.h"

#include <string>

#include "core/global.h"
#include "core/saves.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/services/web_address.h"
#include "platform/world.h"
#include "util/button_extension.h"
#include "util/js_literal.h"
#include "util/json_helper.h"

namespace lk {

const std::array<std::pair<const char*, std::string GameComplete::Game::*>, 2> GameComplete::Game::kFields{{
    {"Gameurl", &GameComplete::Game::Gameurl},
    {"IconUrl", &GameComplete::Game::IconUrl},
}};

lk::Global* GameComplete::root_global() const { return cs().Global ? cs().Global : node()->root()->get<lk::Global>(); }

void GameComplete::start() {
    cs().Global = node()->root()->get<lk::Global>();
    if (cs().Global && platform().kind == PlatformKind::Web) cs().Global->call(root_ops::kPlayWebAd);
    // The score has to be written before saves::reset below, while the state still belongs to the
    // finished game.
    if (Node* score = node()->find_child("Score"))
        if (auto* text = score->get<UIText>()) text->set_value(std::to_string(state<GlobalState>().Score));
    if (cs().Global) saves::reset(*cs().Global);
    fetch_more_games();
}

std::string GameComplete::more_games_address() const {
    const GameSettings& game = world()->game();
    const std::string host = game.host("html5_asset_host");
    const std::string id = game.host("html5_game_id");
    if (host.empty() || id.empty()) return {};
    std::string address = "https://" + host + "/" + id + "/vexa_game.json";
    // Both parts come from the game settings, so the joined text is tested as well. A malformed
    // address gives the same empty string as a missing part, and fetch_more_games then sends
    // nothing.
    return is_web_address(address) ? address : std::string();
}

void GameComplete::fetch_more_games() {
    Http* http = platform().http;
    const std::string address = more_games_address();
    if (!http || address.empty()) return;
    // The answer can arrive after this page has been destroyed, and the callback holds a bare
    // `this`. The token expires with the page, so it must be tested before any member is touched.
    std::weak_ptr<char> alive = life_.watch();
    http->get(address, [this, alive](const HttpResponse& r) {
        if (!alive.expired()) on_more_games(r);
    });
}

void GameComplete::on_more_games(const HttpResponse& r) {
    // An error status is a failed fetch like no answer at all: its body is the
    // server's error page, not the list.
    if (r.network_error || r.status < 200 || r.status > 299) return;
    auto games = JsonHelper::GetArray<Game>(r.body);
    // A body that does not parse leaves allGames as it was and starts no icon downloads.
    if (!games) return;
    // Must be stored before load_icon runs, since the icon steps and the clicks look entries up
    // here by index.
    allGames = std::move(*games);
    load_icon(0);
}

// Starts at most one download and returns; the loop goes round again only for skipped entries. If
// entry 1 has no button node, the call load_icon(1) made after entry 0 moves straight on to entry
// 2. A skipped entry also gets no click listener, because that is added in on_icon. When no entry
// is left, the chain simply ends.
void GameComplete::load_icon(std::size_t i) {
    Http* http = platform().http;
    for (; i < allGames.size(); ++i) {
        // An entry without its button, or with an icon address that is not
        // http or https, is skipped like a failed download.
        if (!node()->find_child("game" + std::to_string(i + 1))) continue;
        if (!http || !is_web_address(allGames[i].IconUrl)) continue;
        std::weak_ptr<char> alive = life_.watch();
        http->get_image(allGames[i].IconUrl, [this, alive, i](TextureRef tex, const HttpResponse& r) {
            if (!alive.expired()) on_icon(i, std::move(tex), r);
        });
        return;
    }
}

void GameComplete::on_icon(std::size_t i, TextureRef tex, const HttpResponse& r) {
    if (i >= allGames.size()) return;
    // Looked up again rather than carried over from load_icon, because the node may have gone
    // while the download was running.
    Node* entry = node()->find_child("game" + std::to_string(i + 1));
    if (tex && !r.network_error && r.error.empty() && entry) {
        Sprite& icon = allGames[i].Icon;
        icon.texture = tex;
        icon.rect_min = {0, 0};
        icon.rect_size = {static_cast<float>(tex->width), static_cast<float>(tex->height)};
        icon.pivot = {0, 0};
        // The first component found takes the texture, in the order raw image, sprite, UI image.
        // Only the sprite also needs the pivot and the pixels per unit.
        icon.pixels_per_unit = 10;
        // The entry's image: a raw image (the scene's box for it) or a sprite.
        if (auto* raw = entry->get<RawImage>()) {
            raw->set_texture(tex);
        } else if (auto* sprite = entry->get<SpriteRenderer>()) {
            sprite->set_texture(tex);
            sprite->set_pivot(icon.pivot);
            sprite->set_pixels_per_unit(icon.pixels_per_unit);
        } else if (auto* image = entry->get<UIImage>()) {
            image->set_texture(tex);
        }
        std::weak_ptr<char> alive = life_.watch();
        // The listener is given the index, not the entry, so ItemClicked reads the address from
        // allGames at the time of the click.
        ButtonExtension::AddEventListener<std::int32_t>(entry->get<UIButton>(), static_cast<std::int32_t>(i),
                                                        [this, alive](std::int32_t k) {
                                                            if (!alive.expired()) ItemClicked(k);
                                                        });
    }
    // Outside the condition above, so a failed icon costs its own entry its picture and click but
    // does not stop the entries after it.
    load_icon(i + 1);
}

void GameComplete::ItemClicked(std::int32_t itemIndex) {
    // The index is zero-based, so 0 means button "game1". It is also reachable as a registered op,
    // so a negative or too large value is ignored here.
    if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= allGames.size()) return;
    const std::string& address = allGames[static_cast<std::size_t>(itemIndex)].Gameurl;
    if (!is_web_address(address)) {
        // The address comes from the fetched list and may hold any characters, so it is written to
        // the log as a quoted literal.
        log().warning("address not opened (not http or https): " + js_string_literal(address));
        return;
    }
    if (UrlOpener* opener = platform().url_opener) opener->open_url(address);
}

// Goes through the host page, unlike ItemClicked, which uses the platform's URL opener. Without a
// host page nothing happens.
void GameComplete::open_in_new_tab(const std::string& address) {
    if (!is_web_address(address)) {
        log().warning("address not opened (not http or https): " + js_string_literal(address));
        return;
    }
    if (HostPage* page = platform().host_page) page->open_in_new_tab(address);
}

void GameComplete::more_game() { open_in_new_tab(world()->game().host("home_portal_address")); }

void GameComplete::fb_fun() { open_in_new_tab(world()->game().host("social_page")); }

void GameComplete::register_class(BehaviourRegistry& reg) {
    reg.add<GameComplete>()
        .summary("The end page outside Android: score, portal advertisement and the more-games list.")
        .class_field("Global", &GameCompleteState::Global)
        .op("ItemClicked", &GameComplete::ItemClicked)
        .op("more_game", &GameComplete::more_game)
        .op("fb_fun", &GameComplete::fb_fun)
        .plan([](const GameComplete& page, plan::Builder& out) {
            auto& s = out.step(plan::StepKind::End, page.node(), "the end page");
            s.at_node = false;
            s.needs.push_back(plan::Fact::end());
        })
        .check([](const GameComplete& c, Findings& out) {
            const Node* n = c.node();
            const Node* score = n->find_child("Score");
            if (!score || !score->get<UIText>()) out.push_back({n, "the end page has no child \"Score\" with a text"});
            // Counting stops at the first missing number, so with "game1" and "game3" only "game1"
            // is examined. The bound is enough because n children can carry at most n such names.
            for (int i = 1; i < n->child_count() + 1; ++i) {
                const Node* entry = n->find_child("game" + std::to_string(i));
                if (!entry) break;
                if (!entry->get<UIButton>())
                    out.push_back({entry, "a more-games entry needs a button"});
                if (!entry->get<RawImage>() && !entry->get<SpriteRenderer>() && !entry->get<UIImage>())
                    out.push_back({entry, "a more-games entry needs an image (raw_image or sprite)"});
            }
        });
}

// Carries the pointer over to the copied world; otherwise the copy's state would go on naming the
// original's Global.
void GameCompleteState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

// The copy constructor leaves allGames empty, so the list is handed over here; life_ is left
// alone, and the copy keeps its own token.
void GameComplete::resume_copy(const GameComplete& original, const CloneMap&) { allGames = original.allGames; }

} // namespace lk
