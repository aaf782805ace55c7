#pragma once
// A frame's draw list as text, nodes named by path, so the frames of two
// worlds compare: every field a back end draws from, floats to the last bit.
#include <iomanip>
#include <sstream>
#include <string>

#include "platform/draw_list.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::test {

inline std::string draw_text(const DrawList& list) {
    std::ostringstream out;
    out << std::setprecision(9);
    for (const DrawItem& d : list.items) {
        out << d.kind << ' ' << (d.node ? d.node->path() : "-") << ' ' << d.transform.a << ',' << d.transform.b << ','
            << d.transform.c << ',' << d.transform.d << ',' << d.transform.tx << ',' << d.transform.ty << ' '
            << d.center.x << ',' << d.center.y << ' ' << d.size.x << ',' << d.size.y << ' ' << d.color.r << ','
            << d.color.g << ',' << d.color.b << ',' << d.color.a << ' ' << (d.texture ? d.texture->source : "-") << ' '
            << d.blur << ' ' << d.order << ' ' << d.tree_index << ' ' << d.font_size << ' ' << d.font << ' ' << d.align
            << ' ' << d.text << '\n';
    }
    return out.str();
}

inline std::string draw_text(World& w) { return draw_text(w.draw_list()); }

// Every log line with its level.
inline std::vector<std::string> log_text(World& w) {
    std::vector<std::string> out;
    for (auto& l : w.log().lines()) out.push_back(std::string(log_level_name(l.level)) + ": " + l.text);
    return out;
}

} // namespace lk::test
