#pragma once
// A piece puzzle kind whose layout is data: the scene writes it as settings,
// or names one of the kind's presets. A preset is a registered class name
// whose objects are the kind with the preset's layout as their defaults; each
// name keeps class-wide fields of its own, so a scene sees one class per name
// while the game has one C++ class per kind.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/puzzle_search.h"

namespace lk {

// Most pieces of a layout written in a scene.
inline constexpr int kMaxLayoutPieces = 10;
// Arrangements the search of a layout may visit before it gives up (a note,
// not a fault), so a hostile layout costs `check` some 100 MB at most.
inline constexpr std::size_t kLayoutSearchStates = 500'000;

// One registered name of a kind and the layout its objects start with.
template <class Layout>
struct Preset {
    const char* name;
    const char* summary;
    Layout layout;
};

// The class-wide state of a kind's names, one piece per preset, each starting
// with its preset's neighbour table.
template <class Kind>
struct PresetStates {
    std::vector<PieceClassState> of;

    PresetStates() {
        for (const auto& p : Kind::presets()) of.emplace_back().main_arr = p.layout.main_arr;
    }
    void remap(const CloneMap& m) {
        for (auto& s : of) s.remap(m);
    }
};

// The search of a puzzle's layout, kept with the puzzle so the check and its
// note share it; searched again only when the layout has changed.
template <class Layout>
class LayoutSearch {
public:
    template <class Search>
    const puzzle_search::Result& of(const Layout& layout, Search search) {
        if (!done_ || !(done_->layout == layout)) done_ = std::make_shared<const Done>(Done{layout, search(layout)});
        return done_->result;
    }

private:
    struct Done {
        Layout layout;
        puzzle_search::Result result;
    };
    std::shared_ptr<const Done> done_;
};

// Gives a kind its clone, the class name of its preset and that name's state.
template <class Self>
class LayoutPuzzle : public PiecePuzzleCore {
public:
    static constexpr bool kHasAdjacency = true;
    static constexpr bool kLayoutInScene = true;

    explicit LayoutPuzzle(int preset) : preset_(preset) { type_key_ = detail::type_key_of<Self>(); }
    LayoutPuzzle(const LayoutPuzzle& o) : PiecePuzzleCore(o), preset_(o.preset_) {
        type_key_ = detail::type_key_of<Self>();
    }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string_view type_name() const override { return preset().name; }
    const auto& preset() const { return Self::presets()[static_cast<size_t>(preset_)]; }

    // The preset of that class name, or null.
    static const auto* find_preset(std::string_view name) {
        const auto& all = Self::presets();
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return name == p.name; });
        return it == all.end() ? nullptr : &*it;
    }

protected:
    PieceClassState& cs() const override { return state<PresetStates<Self>>().of[static_cast<size_t>(preset_)]; }
    bool uses_adjacency() const override { return true; }
    // A scene's piece count held to what the game can register.
    void clamp_pieces() { total_objects = std::clamp(total_objects, 0, kMaxLayoutPieces); }

private:
    int preset_;
};

// Faults of a layout's neighbour table written in a scene (element k-1 lists
// slot k's neighbours), as messages naming the setting.
void check_layout_links(const puzzle_search::AdjacencyTable& links, int pieces, bool need_symmetric,
                        std::vector<std::string>& out);

// What `latchkey check` reports about a layout, on the puzzle's node: its faults.
void report_layout(const PiecePuzzleCore& p, std::vector<std::string> faults, Findings& out);
// `unreachable` when a layout without faults has its target proved out of
// reach by the search.
void prove_layout(const PiecePuzzleCore& p, const char* unreachable, Findings& out);

// Registers every preset of the kind: the piece puzzle rows, the proof that
// the target can be reached (else `unreachable`), then `rows(b)` adds the
// kind's own.
template <class Kind, class ExtraCheck, class Rows>
void register_presets(BehaviourRegistry& reg, ExtraCheck extra_check, const char* unreachable, Rows rows) {
    const auto& all = Kind::presets();
    for (size_t i = 0; i < all.size(); ++i) {
        const int k = static_cast<int>(i);
        auto b = piece_puzzle_rows(
            reg.add<Kind>(all[i].name, [k] { return std::make_unique<Kind>(k); }),
            [i](StateStore& st) -> PieceClassState& { return st.get<PresetStates<Kind>>().of[i]; }, all[i].summary,
            extra_check);
        b.proof([unreachable](const Kind& p, Findings& out) { prove_layout(p, unreachable, out); });
        rows(b);
    }
}

} // namespace lk
