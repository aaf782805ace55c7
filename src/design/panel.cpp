/*
 * Builds the side panel's text from the pointers in PanelInput. panel_lines goes from top to
 * bottom: keys and status, then the selected node with its fields, components and findings, then
 * the steps of the place shown. A null pointer leaves its part out, except that a missing
 * selection is said in words. Position and scale come from the edit log and the scene source,
 * while settings are read from the running components. Long texts pass through wrap_text, and each
 * piece carries its own tone and indent.
 */
#include "design/panel.h"

#include "design/diagnosis.h"
#include "design/edit_log.h"
#include "design/scene_source.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk::design {

namespace {

constexpr std::size_t kValueChars = 60;

// Cuts at n bytes and then adds the dots, so the result can be n + 3 long; a text of exactly n
// stays whole.
std::string shortened(std::string s, std::size_t n) {
    if (s.size() <= n) return s;
    s.resize(n);
    return s + "...";
}

std::string vec(Vec3 v, bool two) {
    return "[" + format_number(v.x) + ", " + format_number(v.y) + (two ? "" : ", " + format_number(v.z)) + "]";
}

// Tries the types with something to show in turn; the others give just their type name. A disabled
// 40 by 20 box moved by 5 along x reads "40 x 20 at 5, 0 (off)".
std::string component_line(const Component& c) {
    std::string t(c.type_name());
    if (auto* s = dynamic_cast<const SpriteRenderer*>(&c))
        return t + " " + format_number(s->size().x) + " x " + format_number(s->size().y) + " px, order " + std::to_string(s->order());
    if (auto* b = dynamic_cast<const BoxCollider*>(&c))
        return t + " " + format_number(b->size.x) + " x " + format_number(b->size.y) +
               (b->offset.x != 0 || b->offset.y != 0 ? " at " + format_number(b->offset.x) + ", " + format_number(b->offset.y) : "") +
               (b->enabled() ? "" : " (off)");
    if (auto* x = dynamic_cast<const UIText*>(&c)) return t + " \"" + shortened(x->value(), 30) + "\"";
    return t;
}

// Needs selected, edits and source set; panel_lines checks them before the call.
void field_lines(std::vector<PanelLine>& out, const PanelInput& in, Field f) {
    const Node& n = *in.selected;
    Vec3 v = in.edits->value(n, f, *in.source);
    bool written = false;
    // Called for the flag alone: the number shown is the log's, which may not be in the file yet.
    in.source->value(&n, f, &written);
    bool pending = in.edits->pending(n, f);
    // A position drops a zero z, as in [3, 4]; a scale shows all three numbers, as in [2, 2, 1].
    std::string line = std::string(field_key(f)) + " " + vec(v, f == Field::Position ? v.z == 0 : false);
    if (pending) line += "  (not saved)";
    else if (!written) line += "  (not written)";
    out.push_back({line, pending ? Tone::Warning : Tone::Plain, 1});
    std::string why = in.source->refusal(&n, f);
    if (!why.empty())
        for (auto& piece : wrap_text("cannot be written: " + why, 44)) out.push_back({piece, Tone::Dim, 2});
}

} // namespace

// Fills a line word by word and starts a new one when a space and the next word would pass width.
// "needs item 3" at width 10 gives "needs item", exactly 10 long, and "3". Width must be above
// zero, or cutting a long word would never end.
std::vector<std::string> wrap_text(const std::string& text, std::size_t width) {
    std::vector<std::string> out;
    std::string line;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t sp = text.find(' ', p);
        std::string word = text.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        p = sp == std::string::npos ? text.size() : sp + 1;
        // A word of 12 at width 5 gives two full pieces; its last 2 characters go on as an
        // ordinary word that the next one can join.
        while (word.size() > width) {
            if (!line.empty()) out.push_back(std::move(line)), line.clear();
            out.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) out.push_back(std::move(line)), line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    // An empty text still gives one empty piece, so the result is never empty.
    if (!line.empty() || out.empty()) out.push_back(line);
    return out;
}

std::vector<PanelLine> panel_lines(const PanelInput& in) {
    std::vector<PanelLine> out;
    out.push_back({"Designer (F2: play)", Tone::Heading});
    out.push_back({"click: select (again: the one below)", Tone::Dim});
    out.push_back({"drag: move   Shift: free   arrows: 1, Shift 10", Tone::Dim});
    out.push_back({"+/-: scale   Ctrl+S: save   Ctrl+Z: undo", Tone::Dim});
    out.push_back({"Esc: no selection   wheel: scroll this panel", Tone::Dim});
    auto on = [](bool b) { return b ? "on" : "off"; };
    out.push_back({std::string("C colliders ") + on(in.overlays.colliders) + "   N names " + on(in.overlays.names) +
                       "   G steps " + on(in.overlays.steps),
                   Tone::Dim});
    if (in.diagnosis)
        out.push_back({"check: " + std::to_string(in.diagnosis->errors) + " errors, " +
                           std::to_string(in.diagnosis->warnings) + " warnings",
                       in.diagnosis->errors ? Tone::Error : in.diagnosis->warnings ? Tone::Warning : Tone::Good});
    for (auto& s : in.status) out.push_back({s, in.status_ok ? Tone::Good : Tone::Error});
    out.push_back({"", Tone::Plain});

    if (!in.selected) {
        out.push_back({"nothing selected", Tone::Dim});
    } else {
        const Node& n = *in.selected;
        std::string path = n.path_with_indexes();
        out.push_back({path.empty() ? "(root)" : path, Tone::Heading});
        // stack_index counts from zero, so 0 in a stack of 3 reads "1 of 3".
        if (in.stack_size > 1)
            out.push_back({std::to_string(in.stack_index + 1) + " of " + std::to_string(in.stack_size) + " under the pointer",
                           Tone::Dim});
        if (!n.active_self()) out.push_back({"hidden (active: false)", Tone::Dim});
        if (in.source && in.edits) {
            field_lines(out, in, Field::Position);
            Vec3 s = in.edits->value(n, Field::Scale, *in.source);
            // A scale of 1 by 1 is left out unless it waits to be written, as after an undo back
            // to 1.
            if (in.edits->pending(n, Field::Scale) || s.x != 1 || s.y != 1) field_lines(out, in, Field::Scale);
        }
        for (const auto& c : n.components()) {
            if (c->marked_for_destroy()) continue;
            const Behaviour* b = c->as_behaviour();
            if (!b) {
                out.push_back({component_line(*c), Tone::Plain, 1});
                continue;
            }
            out.push_back({std::string(b->type_name()) + (b->enabled() ? "" : " (off)"), Tone::Heading, 1});
            // Without a registry entry there are no settings to walk, so the heading stands alone.
            const BehaviourClass* cls = in.registry ? in.registry->find(b->type_name()) : nullptr;
            if (!cls) continue;
            for (const SettingInfo& s : cls->settings) {
                std::string value = s.write ? shortened(s.write(*b).dump(), kValueChars) : "?";
                for (auto& piece : wrap_text(s.name + " = " + value, 44)) out.push_back({piece, Tone::Plain, 2});
                std::string_view d = s.description;
                if (!d.empty())
                    for (auto& piece : wrap_text(std::string(d), 42)) out.push_back({piece, Tone::Dim, 3});
            }
        }
        if (in.diagnosis) {
            auto found = in.diagnosis->findings_of(path);
            if (found.empty()) out.push_back({"check: nothing found here", Tone::Good, 1});
            for (const NodeFinding* f : found) {
                bool first = true;
                // Later pieces sit one level deeper, so that a wrapped finding reads as one.
                for (auto& piece : wrap_text((f->error ? "error: " : "warning: ") + f->message, 44)) {
                    out.push_back({piece, f->error ? Tone::Error : Tone::Warning, first ? 1 : 2});
                    first = false;
                }
            }
        }
    }
    // Stands outside the branch above, so the steps show even with nothing selected.
    if (in.diagnosis && in.place) {
        out.push_back({"", Tone::Plain});
        std::string place = in.place->path_with_indexes();
        out.push_back({"steps in " + (place.empty() ? std::string("(root)") : place), Tone::Heading});
        auto steps = in.diagnosis->steps_in(place);
        if (steps.empty()) out.push_back({"none", Tone::Dim, 1});
        for (const StepLine* s : steps) {
            out.push_back({s->label + (s->reachable ? "" : "  (unreachable)"), s->reachable ? Tone::Plain : Tone::Error, 1});
            if (!s->needs.empty())
                for (auto& piece : wrap_text("needs " + s->needs, 42)) out.push_back({piece, Tone::Dim, 2});
        }
    }
    return out;
}

} // namespace lk::design
