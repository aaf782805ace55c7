/*
 * Condenses the running world into a Snapshot and packs it into a byte string, so that a search
 * can recognise a state it has met. snapshot() reads the global state and looks up the page
 * behaviours; key() then works on that copy alone and needs no world. The flag arrays are reached
 * through flags(), whose numbering fixes their order in the key.
 */
#include "solve/state_key.h"

#include "core/global_state.h"
#include "core/saves.h"
#include "platform/behaviour.h"
#include "platform/world.h"

namespace lk::solve {

namespace {

// A behaviour that is not found, or has no node, counts as not showing.
bool page_shows(World& world, const char* cls) {
    Behaviour* b = world.find_behaviour(cls);
    return b && b->node() && b->node()->active_in_hierarchy();
}

// Low byte first at a fixed width, so neighbouring numbers cannot run together: 258 gives 02 01 00
// 00. The unsigned cast keeps the shift plain for negative values.
void put_int(std::string& out, int v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
}

} // namespace

const SaveData::Flags& flags(const SaveData& s, int which) {
    switch (which) {
    case 0: return s.hit_arr;
    case 1: return s.obj_arr;
    case 2: return s.code_arr;
    case 3: return s.door_arr;
    case 4: return s.seen_arr;
    default: return s.obj_eff_arr1;
    }
}

Snapshot snapshot(World& world) {
    const GlobalState& g = world.state().get<GlobalState>();
    Snapshot s;
    s.save = saves::progress(g);
    s.save.resume = false; // left out of the key
    s.current_bg = g.current_bg;
    // The number counts only while the view is open; otherwise states differing just in a closed
    // view's number would get different keys.
    s.zoom = g.zoom ? g.current_zoom : 0;
    s.inner = g.inner_open ? g.current_inner_num : 0;
    s.title = page_shows(world, "Title");
    for (const char* cls : {"GameComplete", "AndroidComplete"})
        if (page_shows(world, cls)) {
            s.ended = true;
            s.page = world.find_behaviour(cls)->node()->path_with_indexes();
        }
    return s;
}

std::string Snapshot::key() const {
    std::string out;
    out.reserve(6 * 14 + 16 + 4 * save.inv_arr.size());
    for (int a = 0; a < 6; ++a) {
        const auto& f = flags(save, a);
        // Eight flags to a byte, lowest bit first: with flags 0 and 3 set the byte is 0x09. A last
        // group shorter than eight leaves its high bits 0.
        for (std::size_t i = 0; i < f.size(); i += 8) {
            unsigned char byte = 0;
            for (std::size_t b = 0; b < 8 && i + b < f.size(); ++b)
                if (f[i + b]) byte |= static_cast<unsigned char>(1u << b);
            out += static_cast<char>(byte);
        }
    }
    put_int(out, current_bg);
    put_int(out, zoom);
    put_int(out, inner);
    out += static_cast<char>((title ? 1 : 0) | (ended ? 2 : 0));
    // Empty entries and order are kept here, unlike in items_held(), so the same items in other
    // slots make another key.
    for (int v : save.inv_arr.items()) put_int(out, v);
    return out;
}

std::vector<int> items_held(const SaveData& s) {
    std::vector<int> out;
    for (int v : s.inv_arr.items())
        if (v != 0) out.push_back(v);
    return out;
}

std::string where(const Snapshot& s) {
    // The end page is tested first, as both booleans can be set at once.
    if (s.ended) return "end page";
    if (s.title) return "title screen";
    std::string w = "room " + std::to_string(s.current_bg);
    if (s.zoom) w += ", zoom" + std::to_string(s.zoom) + " open";
    if (s.inner) w += ", inner" + std::to_string(s.inner) + " open";
    return w;
}

} // namespace lk::solve
