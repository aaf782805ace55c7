/*
 * Turns the JSON text of a scene into a tree of nodes with components, or into a list of
 * positioned errors. load_scene reads the file and hands the text to load_scene_text, which drives
 * one Loader: game settings first, then a count of what the repeats will make, then the build, and
 * last the node references queued on the way. keys_ and node_path_ follow the reader through the
 * JSON and the tree, so an error raised deep inside a codec still finds its place. start_scene
 * then moves a loaded scene into a world.
 */
#include "engine/scene_loader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_set>

#include "engine/file_read.h"
#include "engine/image_size.h"
#include "engine/json_source.h"
#include "engine/scene_path.h"
#include "engine/scene_tables.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace fs = std::filesystem;

namespace lk {

namespace tbl = scene_table;

// Gives for example "scene.json:12:5: hall/door: message". A line of 0 means that no position is
// known, as for a file that could not be read, and is left out.
std::string SceneError::format() const {
    std::string o = file;
    if (line > 0) o += ':' + std::to_string(line) + ':' + std::to_string(column);
    o += ": ";
    if (!node_path.empty()) o += node_path + ": ";
    return o + message;
}

namespace {

// Copies one repeat may make. Nested repeats multiply, so the limits on the whole scene are needed
// besides this one.
constexpr int kMaxRepeat = 10000;
// 64 shifted by 20 bits is 67108864 bytes, or 64 MiB.
constexpr size_t kMaxSceneBytes = 64u << 20;
// A scene once every repeat is expanded: the demo has about 430 nodes, and
// its copies may hold no more text than the largest scene file.
constexpr std::uint64_t kMaxNodes = 100000;
constexpr std::uint64_t kMaxExpandedBytes = kMaxSceneBytes;

using Pointer = nlohmann::json::json_pointer;

// Where the loader is in the JSON and in the tree, and what it found wrong.
class Loader : public ReadContext {
public:
    // The document, registry and file callbacks are held by reference and must outlive the loader.
    // scene_folder_ is built from the member folder_, not the parameter, which has been moved from
    // by then; this works because folder_ is declared first.
    Loader(const JsonDoc& doc, std::string file, std::string folder, const BehaviourRegistry& reg,
           const SceneFiles& files, NodeLocations locations)
        : doc_(doc), file_(std::move(file)), folder_(std::move(folder)), scene_folder_(folder_, !files.listed), reg_(reg),
          files_(files), keep_locations_(locations == NodeLocations::keep) {}

    std::vector<SceneError> errors;
    std::string setting_prefix_; // "HitScript: hit_arr: " while a behaviour setting reads
    std::unordered_map<const Node*, std::pair<int, int>> locations;

    // --- ReadContext
    void error(const std::string& message) override { error_at(pointer(), setting_prefix_ + message); }
    // Each enter needs its leave: the keys form the pointer that errors are placed by, and popping
    // an empty list is undefined.
    void enter(const std::string& key) override { keys_.push_back(key); }
    void leave() override { keys_.pop_back(); }
    void resolve_node(const std::string& path, const std::string& what, std::function<bool(Node*)> accept) override {
        // Queued, because the path may name a node further down the file that is not built yet.
        // The pointer and node path are copied now, as both will have moved on by the time
        // resolve_refs runs. Whatever the acceptor points to must stay at its address until then.
        refs_.push_back({path, what, std::move(accept), pointer(), node_path_});
    }
    TextureRef load_texture(const std::string& path) override { return texture(path, false); }
    std::string resolve_file(const std::string& path) override {
        std::string full = file_path(path);
        // file_path has already reported why, so no second error is added.
        if (full.empty()) return "";
        // When files_.exists is set it replaces the look at the disk. On disk a directory counts
        // as missing too.
        if (files_.exists ? !files_.exists(full) : !fs::is_regular_file(full)) {
            error("missing file \"" + path + "\"");
            return "";
        }
        return full;
    }

    void error_at(const Pointer& p, const std::string& message, bool at_key = false) {
        // With at_key the position is that of the key itself, which is where a misspelt key should
        // be shown; otherwise it is that of the value.
        SourcePos pos = at_key ? doc_.key_pos(p) : doc_.pos(p);
        // Copies of a repeat point at their template: each fault is told once, for the first copy.
        if (!error_keys_.insert(std::to_string(pos.line) + ':' + std::to_string(pos.column) + ':' + message).second)
            return;
        errors.push_back({file_, pos.line, pos.column, node_path_, message});
    }

    Pointer pointer() const {
        // base_ names the section, such as "/root", and the keys add the steps below it:
        // "children" and "0" give "/root/children/0".
        Pointer p = base_;
        for (auto& k : keys_) p /= k;
        return p;
    }

    // Runs `fn` with the pointer moved to `key` below the current one.
    template <class Fn>
    void at(const std::string& key, Fn fn) {
        keys_.push_back(key);
        // A return inside fn leaves only the lambda, so the key is still popped. Readers rely on
        // this for their early exits.
        fn();
        keys_.pop_back();
    }

    // Gives null when the root is not an object or when the scene without its rejected repeats is
    // still too large. Other faults are recorded and a tree still comes back.
    std::unique_ptr<Node> build_root(const json& j) {
        base_ = Pointer("/root");
        if (j.is_object()) {
            // Counted before anything is built: nested repeats multiply.
            node_path_ = ".";
            bool fits = count_nodes(j, 1, "");
            node_path_.clear();
            if (!fits) {
                // The count stopped somewhere below the root. Swapping in the path saved there
                // makes the error name the node at which the limit was crossed.
                std::swap(node_path_, crossed_path_);
                error_at(crossed_, "the scene has more than " + passed_);
                node_path_.clear();
                return nullptr;
            }
        }
        return build_node(j, nullptr);
    }

    // Runs after the whole tree is built, so references may point forwards, backwards or at the
    // node itself.
    void resolve_refs(Node& root) {
        for (auto& r : refs_) {
            std::string saved = node_path_;
            // error_at reports node_path_, so it is set to the node that holds the reference, not
            // the one looked for.
            node_path_ = r.node_path;
            Node* n = root.find(r.path);
            if (!n) {
                error_at(r.where, "no node at \"" + r.path + "\"" + hint_for(root, r.path));
                // The acceptor is told of the failure as well, so its target ends up as it defines
                // for null.
                r.accept(nullptr);
            } else if (!r.accept(n)) {
                error_at(r.where, "node \"" + r.path + "\" has no " + r.what);
            }
            node_path_ = saved;
        }
    }

    // Starts from the defaults of GameSettings, and a value that fails to read is reported without
    // stopping the other keys. Key names come from the table rows, so the spelling checked here is
    // the table's.
    GameSettings read_game(const json& j) {
        GameSettings g;
        g.folder = folder_;
        base_ = Pointer("/game");
        if (!j.is_object()) { error("\"game\" must be an object"); return g; }
        for (auto it = j.begin(); it != j.end(); ++it) {
            at(it.key(), [&] {
                const json& v = it.value();
                if (it.key() == tbl::row(tbl::kGame, "app_id").key) Codec<std::string>::read(v, g.app_id, *this);
                else if (it.key() == tbl::row(tbl::kGame, "design_size").key) Codec<Vec2>::read(v, g.design_size, *this);
                else if (it.key() == tbl::row(tbl::kGame, "hosts").key) {
                    // The return leaves only the lambda for this key; the loop goes on with the
                    // next one.
                    if (!v.is_object()) { error("expected an object of strings"); return; }
                    for (auto h = v.begin(); h != v.end(); ++h)
                        at(h.key(), [&] {
                            std::string s;
                            if (Codec<std::string>::read(h.value(), s, *this)) g.hosts[h.key()] = s;
                        });
                } else if (it.key() == tbl::row(tbl::kGame, "title").key) Codec<std::string>::read(v, g.title, *this);
                else if (it.key() == tbl::row(tbl::kGame, "icon").key) {
                    // The picture is looked up here just to check it. If it is absent, not a PNG
                    // or too large, the path is cleared so that nobody uses it later.
                    if (Codec<std::string>::read(v, g.icon, *this) && !texture(g.icon, false)) g.icon.clear();
                } else if (it.key() == tbl::row(tbl::kGame, "loading").key) {
                    if (!Codec<std::string>::read(v, g.loading, *this)) return;
                    // A leading '#' selects a colour and anything else is taken as a picture path.
                    // An empty string goes to the picture branch.
                    if (!g.loading.empty() && g.loading[0] == '#') {
                        // Exactly six hex digits after the '#': "#1a2b3c" has length 7 and passes,
                        // while a form with alpha is refused here although parse_color takes it.
                        if (g.loading.size() != 7 || g.loading.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                            error("expected a colour \"#RRGGBB\" or a picture");
                            g.loading.clear();
                        }
                    } else if (!texture(g.loading, false)) {
                        g.loading.clear();
                    }
                } else if (it.key() == tbl::row(tbl::kGame, "save_bar").key) {
                    bool on = false;
                    if (Codec<bool>::read(v, on, *this)) g.save_bar = on;
                } else unknown_key(it.key(), tbl::kGame);
            });
        }
        return g;
    }

private:
    // Holds what is needed to resolve a reference later and to report it at the place where it was
    // written.
    struct Ref {
        std::string path, what;
        std::function<bool(Node*)> accept;
        Pointer where;
        std::string node_path;
    };

    std::string hint_for(Node& root, const std::string& path) {
        // Name the deepest part that exists, so the broken segment is obvious.
        std::string known;
        size_t pos = 0;
        // For "hall/door/knob" it tries "hall", "hall/door" and then the whole path. If only the
        // last fails, the hint says that "hall/door" exists.
        while (true) {
            size_t next = path.find('/', pos);
            // With no slash left, next is npos and the prefix is the whole path.
            std::string prefix = path.substr(0, next);
            if (!root.find(prefix)) break;
            known = prefix;
            if (next == std::string::npos) break;
            pos = next + 1;
        }
        return known.empty() ? "" : " (\"" + known + "\" exists)";
    }

    std::string file_path(const std::string& rel) {
        std::string why;
        // An empty result means the path was refused, and why then holds the reason.
        std::string full = scene_folder_.file(rel, why);
        if (full.empty()) error(why);
        return full;
    }

    TextureRef texture(const std::string& rel, bool optional) {
        // Cached by the path as written, so sprites naming the same picture share one Texture.
        // Failures are not cached and are tried again, but error_keys_ keeps a repeated fault at
        // the same place from being told twice.
        if (auto it = textures_.find(rel); it != textures_.end()) return it->second;
        std::string full = file_path(rel);
        if (full.empty()) return nullptr;
        bool missing = false;
        std::optional<ImageSize> size;
        if (files_.image_size) {
            size = files_.image_size(full, missing);
        } else {
            std::string head;
            // A PNG states its width and height within the first 24 bytes, so 64 are plenty and no
            // pixels need decoding.
            missing = read_file(full, head, 64, false) == FileRead::Missing;
            size = png_size(head);
        }
        if (missing) {
            // The optional flag silences a missing file only; one that exists but is not a PNG, or
            // is too large, is still an error.
            if (!optional) error("missing image \"" + rel + "\"");
            return nullptr;
        }
        if (!size) { error("\"" + rel + "\" is not a PNG image"); return nullptr; }
        if (!image_size_allowed(*size)) {
            error("\"" + rel + "\" is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                  " pixels; a picture may have at most " + std::to_string(kMaxImagePixels) + " pixels and " +
                  std::to_string(kMaxImageSide) + " on a side");
            return nullptr;
        }
        auto t = std::make_shared<Texture>();
        t->width = size->width;
        t->height = size->height;
        t->source = rel;
        textures_[rel] = t;
        return t;
    }

    // --- typed readers over an object's members
    // Reads a key of a table's row and holds a number to the row's range; a
    // value outside it leaves `out` as it was. The typed part stays small:
    // one copy of it is built per value type.
    template <class T>
    bool field(const json& obj, const tbl::Row& r, T& out) {
        // False means either that the key is absent or that its value was bad, the second having
        // been reported. Callers that must tell the two apart look for the key themselves.
        const json* v = enter_row(obj, r);
        if (!v) return false;
        bool ok;
        if constexpr (std::is_same_v<T, Color>) {
            ok = parse_color(*v, out);
        } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            // Numbers are read into a copy that starts at the current value, so a failed or
            // out-of-range read cannot leave a bad number behind. Types other than numbers and
            // colours are read straight into out.
            T read = out;
            ok = Codec<T>::read(*v, read, *this) && in_range(r, static_cast<double>(read));
            if (ok) out = read;
        } else {
            ok = Codec<T>::read(*v, out, *this);
        }
        // Undoes the push made by enter_row; a missing key returned earlier, before anything was
        // pushed.
        keys_.pop_back();
        return ok;
    }

    // The row's value with the pointer moved to its key, or null when the
    // object leaves the key out.
    const json* enter_row(const json& obj, const tbl::Row& r) {
        auto it = obj.find(r.key);
        if (it == obj.end()) return nullptr;
        // The key stays pushed on success and the caller has to pop it. When null is returned
        // nothing was pushed.
        keys_.emplace_back(r.key);
        return &*it;
    }

    bool in_range(const tbl::Row& r, double v) {
        // A row without a range accepts any number.
        if (!r.range || r.range->holds(v)) return true;
        error(r.range->message());
        return false;
    }

    void unknown_key(const std::string& key, const tbl::Table& t) {
        // The pointer must already stand on the offending key, which is why callers wrap this in
        // at.
        error_at(pointer(), "unknown key \"" + key + "\" " + std::string(t.where), true);
    }

    bool parse_color(const json& j, Color& out) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            // Length and digits are checked before byte runs, so std::stoi meets only hex pairs
            // and cannot throw.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
                // "#FF8000" gives 255/255 = 1, 128/255, about 0.5, and 0, with alpha 1 because no
                // fourth pair is present.
                out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
                return true;
            }
        }
        error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }

    void check_keys(const json& obj, const tbl::Table& t) {
        // Reports unknown keys but lets reading continue, so one load can show several slips in
        // the same object.
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (!t.find(it.key())) at(it.key(), [&] { unknown_key(it.key(), t); });
    }

    bool expect_object(const json& j, const std::string& what) {
        if (j.is_object()) return true;
        error("\"" + what + "\" must be an object, found " + json_kind(j));
        return false;
    }

    // --- nodes
    std::unique_ptr<Node> build_node(const json& j, Node* parent) {
        // The one fault that yields no node. After the others the build goes on, to find as many
        // errors as possible in one load.
        if (!j.is_object()) { error("a node must be an object, found " + json_kind(j)); return nullptr; }
        std::string name;
        auto nit = j.find("name");
        if (nit == j.end()) error("node without \"name\"");
        else if (!nit->is_string()) at("name", [&] { error("\"name\" must be a string"); });
        else name = nit->get<std::string>();
        // A node with a missing or bad name is built as "?", so its children and components are
        // still read and checked.
        auto node = std::make_unique<Node>(name.empty() ? std::string("?") : name);
        if (keep_locations_) {
            // Copies of a repeat are built with the pointer on their template, so they share its
            // line and column.
            SourcePos where = doc_.pos(pointer());
            locations[node.get()] = {where.line, where.column};
        }
        std::string saved_path = node_path_;
        // The root is "." and is left out of paths below it: a child is "hall" and a grandchild
        // "hall/door". These have the form that node references use.
        if (parent) node_path_ = node_path_.empty() || node_path_ == "." ? name : node_path_ + "/" + name;
        else node_path_ = ".";

        check_keys(j, tbl::kNode);
        // Read here but applied at the end, once components and children are attached.
        bool active = true;
        field(j, tbl::row(tbl::kNode, "active"), active);
        std::string tag;
        if (field(j, tbl::row(tbl::kNode, "tag"), tag)) node->set_tag(tag);
        Vec3 pos{};
        if (field(j, tbl::row(tbl::kNode, "position"), pos)) node->set_local_position(pos);
        if (auto it = j.find("rotation"); it != j.end())
            at("rotation", [&] {
                // A single number turns the node about z; three numbers set all the axes.
                if (it->is_number()) node->set_local_rotation_z(it->get<float>());
                else if (Vec3 r; Codec<Vec3>::read(*it, r, *this)) node->set_local_rotation(r);
            });
        if (auto it = j.find("scale"); it != j.end())
            at("scale", [&] {
                // A single number scales all three axes, so 2 gives (2, 2, 2), while the pair [2,
                // 3] gives (2, 3, 1) and leaves depth alone.
                if (it->is_number()) { float s = it->get<float>(); node->set_local_scale({s, s, s}); }
                else if (it->is_array() && it->size() == 2) {
                    Vec2 s; if (Codec<Vec2>::read(*it, s, *this)) node->set_local_scale({s.x, s.y, 1});
                } else if (Vec3 s; Codec<Vec3>::read(*it, s, *this)) node->set_local_scale(s);
            });
        // Reached for the root only: read_children sends other repeats to expand_repeat, which
        // strips the key from its copies before they are built.
        if (auto it = j.find("repeat"); it != j.end())
            at("repeat", [&] { error("\"repeat\" is only allowed on a node inside \"children\""); });

        SpriteRenderer* sprite = nullptr;
        // Must come before the collider, which takes its size from this sprite when it has none of
        // its own. The pointer stays null if no sprite was added.
        if (auto it = j.find("sprite"); it != j.end()) at("sprite", [&] { sprite = read_sprite(*it, *node); });
        if (auto it = j.find("collider"); it != j.end()) at("collider", [&] { read_collider(*it, *node, sprite); });
        bool body = false;
        // The flag only decides whether a Body is added; false is the same as leaving the key out.
        if (field(j, tbl::row(tbl::kNode, "body"), body) && body) node->add<Body>();
        if (auto it = j.find("text"); it != j.end()) at("text", [&] { read_text(*it, *node); });
        if (auto it = j.find("raw_image"); it != j.end()) at("raw_image", [&] { read_raw_image(*it, *node); });
        if (auto it = j.find("rect"); it != j.end())
            at("rect", [&] {
                if (!expect_object(*it, "rect")) return;
                check_keys(*it, tbl::kRect);
                auto* r = node->add<RectShape>();
                field(*it, tbl::row(tbl::kRect, "size"), r->size);
            });
        if (auto it = j.find("button"); it != j.end()) at("button", [&] { read_button(*it, *node); });
        if (auto it = j.find("input_field"); it != j.end())
            at("input_field", [&] {
                if (!expect_object(*it, "input_field")) return;
                check_keys(*it, tbl::kInputField);
                field(*it, tbl::row(tbl::kInputField, "text"), node->add<InputField>()->text);
            });
        if (auto it = j.find("particles"); it != j.end()) at("particles", [&] { read_particles(*it, *node); });
        if (auto it = j.find("animation"); it != j.end()) at("animation", [&] { read_animation(*it, *node); });
        if (auto it = j.find("sound"); it != j.end()) at("sound", [&] { read_sound(*it, *node); });
        if (auto it = j.find("web_view"); it != j.end())
            at("web_view", [&] {
                if (!expect_object(*it, "web_view")) return;
                check_keys(*it, tbl::kWebView);
                field(*it, tbl::row(tbl::kWebView, "size"), node->add<WebViewFrame>()->size);
            });
        if (auto it = j.find("behaviours"); it != j.end()) at("behaviours", [&] { read_behaviours(*it, *node); });
        if (auto it = j.find("children"); it != j.end()) at("children", [&] { read_children(*it, *node); });
        node->set_active(active);
        // Back to the parent's path, so that siblings and later errors are not placed under this
        // node.
        node_path_ = saved_path;
        return node;
    }

    void read_children(const json& j, Node& node) {
        if (!j.is_array()) { error("\"children\" must be an array of nodes"); return; }
        for (size_t i = 0; i < j.size(); ++i) {
            at(std::to_string(i), [&] {
                const json& c = j[i];
                if (c.is_object() && c.contains("repeat")) {
                    expand_repeat(c, node);
                    return;
                }
                // A child that cannot be built is dropped and its siblings are still read.
                if (auto child = build_node(c, &node)) node.add_child(std::move(child));
            });
        }
    }

    static std::string numbered(std::string s, const std::string& number) {
        // The search resumes after the inserted number: "door{i}_{i}" with 12 becomes "door12_12".
        for (size_t p = s.find("{i}"); p != std::string::npos; p = s.find("{i}", p + number.size()))
            s.replace(p, 3, number);
        return s;
    }

    // `{i}` in every string of the node (not inside a nested repeat) becomes the number.
    static json substitute(const json& j, const std::string& number, bool top) {
        // Only string values are changed; keys and numbers stay as written.
        if (j.is_string()) return numbered(j.get<std::string>(), number);
        if (j.is_array()) {
            json out = json::array();
            for (auto& e : j) out.push_back(substitute(e, number, false));
            return out;
        }
        if (j.is_object()) {
            // A nested repeat is copied untouched, so its "{i}" is still there when its own
            // expansion reaches it. An object counts as one when it holds both "repeat" and
            // "name".
            if (!top && j.contains("repeat") && j.contains("name")) return j; // its own numbers
            json out = json::object();
            // The outermost "repeat" is dropped from the copy, since build_node refuses a node
            // that still carries it.
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!(top && it.key() == "repeat")) out[it.key()] = substitute(it.value(), number, false);
            return out;
        }
        return j;
    }

    // The numbers of a repeat the build will expand; its faults are reported there.
    static bool repeat_range(const json& r, int& from, int& to) {
        // A context that swallows errors, so that counting does not report what expand_repeat will
        // report with better detail.
        struct Quiet : ReadContext {
            void error(const std::string&) override {}
            void enter(const std::string&) override {}
            void leave() override {}
            void resolve_node(const std::string&, const std::string&, std::function<bool(Node*)>) override {}
            TextureRef load_texture(const std::string&) override { return nullptr; }
            std::string resolve_file(const std::string&) override { return ""; }
        } quiet;
        auto f = r.is_object() ? r.find("from") : r.end(), t = r.is_object() ? r.find("to") : r.end();
        // The same limits as in expand_repeat, and the two must agree or the count would not match
        // the build. From 0 to 9999 makes 10000 copies and passes; from 0 to 10000 does not.
        return f != r.end() && t != r.end() && Codec<int>::read(*f, from, quiet) && Codec<int>::read(*t, to, quiet) &&
               to >= from && static_cast<long>(to) - from < kMaxRepeat;
    }

    // Adds the `copies` nodes that `j` stands for, with their subtrees, to the
    // count; false once it passes the cap. A repeat that passes it is reported
    // and left out, as a faulty repeat is, and counting goes on without it.
    bool count_nodes(const json& j, std::uint64_t copies, const std::string& number) {
        // Copies multiply on the way down: a node repeated 100 times with a child repeated 50
        // times adds 100 and then 5000.
        total_nodes_ += copies;
        // The product fits in 64 bits for a file within kMaxSceneBytes: the parent's copies passed
        // the node cap, so one more repeat gives at most 100000 * 10000 copies, times 64 MiB.
        // add_bytes also tests the node total, so it must run before the children multiply
        // further.
        return add_bytes(copies * own_size(j, true)) && count_children(j, copies, number);
    }

    bool add_bytes(std::uint64_t bytes) {
        total_bytes_ += bytes;
        if (total_nodes_ > kMaxNodes || total_bytes_ > kMaxExpandedBytes) {
            // If both limits are passed at once, the message names the node limit.
            passed_ = total_nodes_ > kMaxNodes ? std::to_string(kMaxNodes) + " nodes"
                                               : std::to_string(kMaxExpandedBytes >> 20) + " MiB of node data";
            // Remembered for build_root, because by the time the count has unwound the pointer and
            // path are back at the root.
            crossed_ = pointer();
            crossed_path_ = node_path_;
            return false;
        }
        return true;
    }

    bool count_children(const json& j, std::uint64_t copies, const std::string& number) {
        auto children = j.find("children");
        // Children that are not an array hold nothing to count; the build reports them.
        if (children == j.end() || !children->is_array()) return true;
        bool fits = true;
        at("children", [&] {
            for (size_t i = 0; i < children->size() && fits; ++i)
                at(std::to_string(i), [&] {
                    const json& c = (*children)[i];
                    if (!c.is_object()) return;
                    auto r = c.find("repeat");
                    int from = 0, to = 0;
                    if (r != c.end() && !repeat_range(*r, from, to)) {
                        // Builds nothing, but is copied with every copy around it.
                        if (copies > 1) fits = add_bytes(copies * subtree_size(c));
                        return;
                    }
                    // The first number of the repeat stands for its copies in error paths:
                    // "door{i}" from 3 is reported as "door3". A plain child passes on the number
                    // of the repeat around it.
                    std::string num = r == c.end() ? number : std::to_string(from);
                    std::string saved = node_path_;
                    auto name = c.find("name");
                    std::string own = name != c.end() && name->is_string() ? name->get<std::string>() : "";
                    if (!num.empty()) own = numbered(own, num);
                    node_path_ = saved == "." ? own : saved + "/" + own;
                    if (r == c.end()) {
                        fits = count_nodes(c, copies, number);
                    } else if (std::uint64_t nodes = total_nodes_, bytes = total_bytes_;
                               !count_nodes(c, copies * static_cast<std::uint64_t>(to - from + 1), num)) {
                        // The totals go back to what they were before this repeat, so its rejected
                        // nodes do not count against the siblings that follow.
                        total_nodes_ = nodes;
                        total_bytes_ = bytes;
                        // Recorded by JSON pointer, which is the same for each copy of an
                        // enclosing repeat, so expand_repeat skips it in all of them.
                        left_out_.insert(pointer().to_string());
                        at("repeat", [&] { error("\"repeat\" takes the scene past " + passed_); });
                        // Though never expanded, its text is still duplicated by the repeats
                        // around it and uses memory, so its size counts.
                        if (copies > 1) fits = add_bytes(copies * subtree_size(c));
                    }
                    node_path_ = saved;
                });
        });
        return fits;
    }

    // About the length of a value's text (a node's without its children), never more.
    static std::uint64_t own_size(const json& j, bool node) {
        // The two brackets. Each element then adds a comma, and the last one is taken off again:
        // [1,2] is 2 + 2 + 2 - 1 = 5.
        std::uint64_t n = 2;
        switch (j.type()) {
        case json::value_t::string: return j.get_ref<const std::string&>().size() + 2;
        case json::value_t::array:
            for (auto& e : j) n += own_size(e, false) + 1; // the value and a comma
            return j.empty() ? n : n - 1;
        case json::value_t::object:
            // The 4 covers two quotes, a colon and a comma: {"a":1} is 2 + (1 + 4 + 1) - 1 = 7.
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!node || it.key() != "children") n += it.key().size() + 4 + own_size(it.value(), false);
            return j.empty() ? n : n - 1;
        // Numbers, true, false and null count as one character whatever their length, which keeps
        // the estimate from running high.
        default: return 1;
        }
    }

    // A node's text with its children, each node measured once however often asked for.
    std::uint64_t subtree_size(const json& j) {
        if (!j.is_object()) return own_size(j, false);
        // Keyed by the address of the JSON value, which holds because counting looks at the parsed
        // document and not at the temporary copies made later. Without it, nested faulty repeats
        // would be measured again at each level.
        if (auto it = subtree_sizes_.find(&j); it != subtree_sizes_.end()) return it->second;
        std::uint64_t n = own_size(j, true);
        if (auto children = j.find("children"); children != j.end()) {
            if (!children->is_array()) n += own_size(*children, false);
            else
                for (auto& c : *children) n += subtree_size(c) + 1;
        }
        subtree_sizes_[&j] = n;
        return n;
    }

    // Checks the repeat, then builds one node per number. The pointer stays on the template
    // throughout, so errors in a copy are placed where the text really stands.
    void expand_repeat(const json& c, Node& parent) {
        const json& r = c["repeat"];
        int from = 0, to = -1;
        bool ok = true;
        at("repeat", [&] {
            if (!r.is_object()) { error("\"repeat\" must be an object {\"from\": a, \"to\": b}"); ok = false; return; }
            check_keys(r, tbl::kRepeat);
            if (!r.contains("from") || !r.contains("to")) { error("\"repeat\" needs \"from\" and \"to\""); ok = false; return; }
            ok = field(r, tbl::row(tbl::kRepeat, "from"), from) && field(r, tbl::row(tbl::kRepeat, "to"), to);
            // Tested only when both numbers were read, so a bad number does not bring a second,
            // misleading error.
            if (ok && to < from) { error("\"to\" is smaller than \"from\""); ok = false; }
            if (ok && static_cast<long>(to) - from >= kMaxRepeat) {
                error("\"repeat\" makes more than " + std::to_string(kMaxRepeat) + " copies");
                ok = false;
            }
        });
        // Repeats that took the scene past a limit were reported during the count and are skipped
        // here without a word.
        if (!ok || left_out_.count(pointer().to_string())) return;
        for (int i = from; i <= to; ++i) {
            // Each copy starts from the untouched template, so the number of one copy does not
            // leak into the next.
            json copy = substitute(c, std::to_string(i), true);
            if (auto child = build_node(copy, &parent)) parent.add_child(std::move(child));
        }
    }

    // Gives null when no sprite was added: the value is not an object, or an optional picture
    // could not be had.
    SpriteRenderer* read_sprite(const json& j, Node& node) {
        if (!expect_object(j, "sprite")) return nullptr;
        check_keys(j, tbl::kSprite);
        bool optional = false;
        field(j, tbl::row(tbl::kSprite, "optional"), optional);
        TextureRef tex;
        if (auto it = j.find("image"); it != j.end()) {
            bool missing = false;
            at("image", [&] {
                // Leaves missing false, so a wrongly typed path still gets a sprite component and
                // the remaining keys are checked.
                if (!it->is_string()) { error("expected an image path"); return; }
                tex = texture(it->get<std::string>(), optional);
                missing = !tex;
            });
            if (missing && optional) return nullptr; // this number has no picture
        }
        auto* s = node.add<SpriteRenderer>();
        s->set_texture(tex);
        // Each field read into its own value, then set: the component's setters are the only way in.
        auto set = [&](const tbl::Row& row, auto value, auto setter) {
            if (!field(j, row, value)) return false;
            (s->*setter)(value);
            return true;
        };
        bool sized = set(tbl::row(tbl::kSprite, "size"), s->size(), &SpriteRenderer::set_size);
        // A "size" that is present but bad has been reported by its own read, so this asks about
        // the key and not just the result.
        if (!sized && !j.contains("size") && !j.contains("image"))
            error("a sprite without \"image\" needs \"size\"");
        set(tbl::row(tbl::kSprite, "color"), s->color(), &SpriteRenderer::set_color);
        set(tbl::row(tbl::kSprite, "pixels_per_unit"), s->pixels_per_unit(), &SpriteRenderer::set_pixels_per_unit);
        set(tbl::row(tbl::kSprite, "pivot"), s->pivot(), &SpriteRenderer::set_pivot);
        set(tbl::row(tbl::kSprite, "order"), s->order(), &SpriteRenderer::set_order);
        bool enabled = true;
        if (field(j, tbl::row(tbl::kSprite, "enabled"), enabled)) s->set_enabled(enabled);
        if (auto it = j.find("material"); it != j.end())
            at("material", [&] {
                if (!expect_object(*it, "material")) return;
                // Material names are free: they are not checked against a table, and each one must
                // have a number.
                for (auto m = it->begin(); m != it->end(); ++m)
                    at(m.key(), [&] {
                        float v = 0;
                        if (Codec<float>::read(m.value(), v, *this)) s->set_material(m.key(), v);
                    });
            });
        return s;
    }

    void read_collider(const json& j, Node& node, SpriteRenderer* sprite) {
        if (!expect_object(j, "collider")) return;
        check_keys(j, tbl::kCollider);
        auto* c = node.add<BoxCollider>();
        if (!j.contains("size")) {
            if (sprite) {
                // Taken once from the sprite as it stands now, so the box does not follow later
                // changes to the sprite. The centre is copied as well, since a pivot can shift the
                // picture away from the node's origin.
                c->size = sprite->unit_size();
                c->offset = sprite->unit_center();
            } else {
                error("a collider without \"size\" needs a sprite to fit");
            }
        } else {
            field(j, tbl::row(tbl::kCollider, "size"), c->size);
        }
        // An explicit offset replaces the one taken from the sprite; without the key that one
        // stays.
        field(j, tbl::row(tbl::kCollider, "offset"), c->offset);
        field(j, tbl::row(tbl::kCollider, "trigger"), c->trigger);
        bool enabled = true;
        if (field(j, tbl::row(tbl::kCollider, "enabled"), enabled)) c->set_enabled(enabled);
    }

    void read_text(const json& j, Node& node) {
        if (!expect_object(j, "text")) return;
        check_keys(j, tbl::kText);
        auto* t = node.add<UIText>();
        // The same pattern as in read_sprite: read into a copy of the current value and call the
        // setter only on success.
        auto set = [&](const tbl::Row& row, auto value, auto setter) {
            if (!field(j, row, value)) return false;
            (t->*setter)(value);
            return true;
        };
        set(tbl::row(tbl::kText, "value"), t->value(), &UIText::set_value);
        set(tbl::row(tbl::kText, "size"), t->font_size(), &UIText::set_font_size);
        set(tbl::row(tbl::kText, "color"), t->color(), &UIText::set_color);
        // The value is already set when its spelling is checked. The error keeps the scene from
        // being returned as a good one.
        if (set(tbl::row(tbl::kText, "align"), t->align(), &UIText::set_align) && t->align() != "left" &&
            t->align() != "center" && t->align() != "right")
            at("align", [&] { error("expected \"left\", \"center\" or \"right\""); });
        set(tbl::row(tbl::kText, "box"), t->box(), &UIText::set_box);
        if (auto it = j.find("font"); it != j.end())
            at("font", [&] {
                FilePath f;
                if (Codec<FilePath>::read(*it, f, *this)) t->set_font(f.resolved);
            });
        set(tbl::row(tbl::kText, "order"), t->order(), &UIText::set_order);
    }

    void read_raw_image(const json& j, Node& node) {
        if (!expect_object(j, "raw_image")) return;
        check_keys(j, tbl::kRawImage);
        auto* r = node.add<RawImage>();
        // The local starts at the component's current value, and the setter is called only if the
        // key was there and read well.
        if (Vec2 size = r->size(); field(j, tbl::row(tbl::kRawImage, "size"), size)) r->set_size(size);
        if (int order = r->order(); field(j, tbl::row(tbl::kRawImage, "order"), order)) r->set_order(order);
        if (Color color = r->color(); field(j, tbl::row(tbl::kRawImage, "color"), color)) r->set_color(color);
    }

    void read_button(const json& j, Node& node) {
        if (!expect_object(j, "button")) return;
        check_keys(j, tbl::kButton);
        auto* b = node.add<UIButton>();
        field(j, tbl::row(tbl::kButton, "interactable"), b->interactable);
        auto it = j.find("on_click");
        if (it == j.end()) return;
        at("on_click", [&] {
            if (!it->is_array()) { error("\"on_click\" must be an array"); return; }
            // Sized once, before any entry is read: read_binding queues a pointer to its element,
            // and growing the vector later would move the elements and leave that pointer
            // dangling.
            b->on_click.resize(it->size());
            for (size_t i = 0; i < it->size(); ++i)
                at(std::to_string(i), [&] { read_binding((*it)[i], b->on_click[i]); });
        });
    }

    void read_binding(const json& j, UIButton::Binding& bind) {
        if (!expect_object(j, "on_click entry")) return;
        check_keys(j, tbl::kBinding);
        std::string path = ".";
        field(j, tbl::row(tbl::kBinding, "node"), path);
        if (!field(j, tbl::row(tbl::kBinding, "call"), bind.call)) { error("a click binding needs \"call\": \"Behaviour.operation\""); return; }
        if (auto a = j.find("arg"); a != j.end()) bind.arg = *a;
        // Splits "Behaviour.operation" and looks up both halves, so the checks below can tell an
        // unknown class from an unknown operation.
        bind.resolve(&reg_);
        const std::string& cls = bind.class_name;
        const BehaviourClass* c = reg_.find(cls);
        at("call", [&] {
            if (!c) error("unknown behaviour type \"" + cls + "\"");
            else if (!bind.op) error(cls + " has no operation \"" + bind.op_name + "\"");
        });
        // Without a class there is nothing to look for on the target, so no reference is queued.
        // An unknown operation does not stop it, and a wrong node is then reported too.
        if (!c) return;
        UIButton::Binding* slot = &bind;
        at("node", [&] {
            // Runs later, from resolve_refs. The class name is captured by value, while slot
            // points into the button's on_click. The target is stored before the class is tested,
            // so a node lacking the behaviour gives an error but is still set.
            resolve_node(path, cls, [slot, cls](Node* n) {
                slot->target = n;
                return n && n->behaviour(cls);
            });
        });
    }

    void read_particles(const json& j, Node& node) {
        if (!expect_object(j, "particles")) return;
        check_keys(j, tbl::kParticles);
        auto* p = node.add<ParticleEffect>();
        field(j, tbl::row(tbl::kParticles, "count"), p->count);
        // Fields behind setters go through a local that starts at the current value; plain members
        // are read in place.
        if (float lifetime = p->lifetime(); field(j, tbl::row(tbl::kParticles, "lifetime"), lifetime))
            p->set_lifetime(lifetime);
        field(j, tbl::row(tbl::kParticles, "speed"), p->speed);
        field(j, tbl::row(tbl::kParticles, "start_size"), p->start_size);
        if (Color color = p->color(); field(j, tbl::row(tbl::kParticles, "color"), color)) p->set_color(color);
        if (int order = p->order(); field(j, tbl::row(tbl::kParticles, "order"), order)) p->set_order(order);
    }

    void read_animation(const json& j, Node& node) {
        if (!expect_object(j, "animation")) return;
        check_keys(j, tbl::kAnimation);
        auto* a = node.add<Animation>();
        auto it = j.find("clip");
        // An animation without a clip is allowed and keeps its empty component.
        if (it == j.end()) return;
        at("clip", [&] {
            if (!it->is_array()) { error("\"clip\" must be an array"); return; }
            for (size_t i = 0; i < it->size(); ++i)
                at(std::to_string(i), [&] {
                    const json& k = (*it)[i];
                    if (!expect_object(k, "clip entry")) return;
                    check_keys(k, tbl::kClipEntry);
                    Animation::Key key;
                    field(k, tbl::row(tbl::kClipEntry, "at"), key.at);
                    field(k, tbl::row(tbl::kClipEntry, "duration"), key.duration);
                    int props = 0;
                    // Scale and position fill the whole value, while rotation and alpha use only
                    // its x. The reads share one value, so with two properties the later would
                    // overwrite part of the earlier; hence the count below.
                    if (field(k, tbl::row(tbl::kClipEntry, "scale"), key.value)) { key.property = Animation::Key::Scale; ++props; }
                    if (field(k, tbl::row(tbl::kClipEntry, "position"), key.value)) { key.property = Animation::Key::Position; ++props; }
                    if (field(k, tbl::row(tbl::kClipEntry, "rotation"), key.value.x)) { key.property = Animation::Key::Rotation; ++props; }
                    if (field(k, tbl::row(tbl::kClipEntry, "alpha"), key.value.x)) { key.property = Animation::Key::Alpha; ++props; }
                    // Counts successful reads, so a property with a bad value gives this error as
                    // well as its own.
                    if (props != 1) error("a clip entry animates exactly one of scale, position, rotation, alpha");
                    a->clip.push_back(key);
                });
        });
    }

    void read_sound(const json& j, Node& node) {
        if (!expect_object(j, "sound")) return;
        check_keys(j, tbl::kSound);
        auto* s = node.add<SoundSource>();
        if (auto it = j.find("clip"); it != j.end())
            at("clip", [&] {
                FilePath f;
                // The clip is set only when the file path was accepted.
                if (Codec<FilePath>::read(*it, f, *this)) s->clip = f.resolved;
            });
        field(j, tbl::row(tbl::kSound, "volume"), s->volume);
        field(j, tbl::row(tbl::kSound, "pitch"), s->pitch);
        field(j, tbl::row(tbl::kSound, "loop"), s->loop);
        field(j, tbl::row(tbl::kSound, "play_on_awake"), s->play_on_awake);
    }

    // Creates each behaviour from its registered class, fills in its settings by name and then
    // attaches it. An entry without a usable type is skipped and the rest are still read.
    void read_behaviours(const json& j, Node& node) {
        if (!j.is_array()) { error("\"behaviours\" must be an array"); return; }
        for (size_t i = 0; i < j.size(); ++i)
            at(std::to_string(i), [&] {
                const json& b = j[i];
                if (!expect_object(b, "behaviour")) return;
                auto t = b.find("type");
                if (t == b.end() || !t->is_string()) { error("a behaviour needs \"type\": its class name"); return; }
                std::string type = t->get<std::string>();
                const BehaviourClass* cls = reg_.find(type);
                if (!cls) {
                    at("type", [&] { error("unknown behaviour type \"" + type + "\"" + suggest(type)); });
                    return;
                }
                auto behaviour = cls->create();
                for (auto it = b.begin(); it != b.end(); ++it) {
                    // The type has been used to choose the class and is not a setting.
                    if (it.key() == "type") continue;
                    at(it.key(), [&] {
                        const SettingInfo* s = cls->setting(it.key());
                        // A setting without a read function cannot be given in a scene, so it is
                        // reported just like an unknown name.
                        if (!s || !s->read) {
                            error_at(pointer(), "unknown setting \"" + it.key() + "\" of " + type, true);
                            return;
                        }
                        // A fault in the value names the class and the setting it is for.
                        setting_prefix_ = type + ": " + it.key() + ": ";
                        bool read = s->read(*behaviour, it.value(), *this);
                        const Range* range = cls->range_of(*s);
                        if (read && range) {
                            // The setting's type is hidden behind read, so the stored value is
                            // written back as JSON to test it against the range. An out-of-range
                            // value stays in the behaviour, but the error marks the scene as
                            // faulty.
                            json v = s->write(*behaviour);
                            if (v.is_number() && !range->holds(v.get<double>())) error(range->message());
                        }
                        // Left in place, it would be put before unrelated errors that follow.
                        setting_prefix_.clear();
                    });
                }
                // Attached once its settings are read, so the node receives it already configured.
                node.add_component(std::move(behaviour));
            });
    }

    std::string suggest(const std::string& type) {
        // A case-insensitive match is the common slip.
        for (auto& n : reg_.names()) {
            // Names of another length cannot differ in case alone. "probe" would suggest "Probe"
            // if that class is registered.
            if (n.size() != type.size()) continue;
            bool same = true;
            for (size_t k = 0; k < n.size() && same; ++k) same = std::tolower(n[k]) == std::tolower(type[k]);
            if (same) return " (did you mean \"" + n + "\"?)";
        }
        return "";
    }

    const JsonDoc& doc_;
    std::string file_, folder_;
    SceneFolder scene_folder_;
    const BehaviourRegistry& reg_;
    const SceneFiles& files_;
    bool keep_locations_;
    // The section being read; together with keys_ it makes up the current pointer.
    Pointer base_;
    std::vector<std::string> keys_;
    // The path of the node being counted, built or resolved, put into each error. It is saved and
    // restored around each step down.
    std::string node_path_;
    std::vector<Ref> refs_;
    std::map<std::string, TextureRef> textures_;
    // One entry per line, column and message, which is how copies of a repeat are kept from
    // reporting the same fault again.
    std::unordered_set<std::string> error_keys_;
    // The expanded scene's size, counted before building, and the repeats left out for passing the cap.
    std::uint64_t total_nodes_ = 0, total_bytes_ = 0;
    std::string passed_; // the limit passed
    std::unordered_map<const json*, std::uint64_t> subtree_sizes_;
    // Where the count last passed a limit. build_root uses it only when the scene as a whole does
    // not fit.
    Pointer crossed_;
    std::string crossed_path_;
    // JSON pointers of the repeats that the count rejected, read by expand_repeat.
    std::unordered_set<std::string> left_out_;
};

} // namespace

SceneLoadResult load_scene_text(const std::string& text, const std::string& folder, const std::string& file_label,
                                const BehaviourRegistry& registry, const SceneFiles& files, NodeLocations locations) {
    SceneLoadResult result;
    JsonError jerr;
    auto doc = parse_json_with_positions(text, jerr);
    if (!doc) {
        // With no parsed document there is nothing more to check, so a syntax error comes back
        // alone.
        result.errors.push_back({file_label, jerr.pos.line, jerr.pos.column, "", jerr.message});
        return result;
    }
    Loader loader(*doc, file_label, folder, registry, files, locations);
    const json& top = doc->value;
    if (!top.is_object()) {
        loader.error_at(Pointer(""), "a scene must be a JSON object");
        result.errors = loader.errors;
        return result;
    }
    for (auto it = top.begin(); it != top.end(); ++it)
        if (!scene_table::kTop.find(it.key()))
            // Appended as a token: a key holding '~' or '/' is not pointer syntax.
            loader.error_at(Pointer() / it.key(),
                            "unknown key \"" + it.key() + "\" " + std::string(scene_table::kTop.where), true);
    auto fmt = top.find("format");
    // A missing or wrong format is reported but does not stop the load, so the other faults show
    // up in the same run.
    if (fmt == top.end()) loader.error_at(Pointer(""), "missing \"format\": \"latchkey-scene-1\"");
    else if (*fmt != "latchkey-scene-1")
        loader.error_at(Pointer("/format"), "unsupported format; expected \"latchkey-scene-1\"");
    GameSettings game;
    // Set here too, so the folder is known even when the scene has no "game" section.
    game.folder = folder;
    if (auto g = top.find("game"); g != top.end()) game = loader.read_game(*g);
    std::unique_ptr<Node> root;
    if (auto r = top.find("root"); r == top.end()) loader.error_at(Pointer(""), "missing \"root\" node");
    else {
        root = loader.build_root(*r);
        // Needs the finished tree. When no root was built, the queued references are dropped
        // without further errors.
        if (root) loader.resolve_refs(*root);
    }
    result.errors = std::move(loader.errors);
    // References are resolved last, so their errors come after those of the build; sorting puts
    // them in file order. The stable sort keeps errors at the same position in the order they were
    // found.
    std::stable_sort(result.errors.begin(), result.errors.end(), [](const SceneError& a, const SceneError& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (root) {
        // The locations are keyed by node address, which stays valid because moving the root hands
        // over ownership without moving any node. A tree with errors goes to partial instead of
        // scene; with no root, neither is set.
        LoadedScene built{std::move(root), std::move(game), file_label, std::move(loader.locations)};
        (result.errors.empty() ? result.scene : result.partial) = std::move(built);
    }
    return result;
}

SceneLoadResult load_scene(const std::string& path, const BehaviourRegistry& registry, const SceneFiles& files,
                           NodeLocations locations) {
    fs::path p(path);
    std::error_code ec;
    // A directory stands for the scene.json inside it: "levels/one" becomes
    // "levels/one/scene.json". With the error code, a path that cannot be examined does not throw
    // here and fails in the read below.
    if (fs::is_directory(p, ec)) p /= "scene.json";
    std::string folder = p.parent_path().string();
    // A bare "scene.json" has an empty parent path, which stands for the current directory.
    if (folder.empty()) folder = ".";
    SceneLoadResult result;
    std::string text;
    switch (read_file(p.string(), text, kMaxSceneBytes)) {
    case FileRead::Ok: break;
    case FileRead::TooLarge:
        // Line and column 0 tell SceneError::format that there is no position to print.
        result.errors.push_back({p.string(), 0, 0, "", "scene file larger than 64 MiB"});
        return result;
    case FileRead::Missing:
    case FileRead::Failed:
        result.errors.push_back({p.string(), 0, 0, "", "cannot read the scene file"});
        return result;
    }
    return load_scene_text(text, folder, p.string(), registry, files, locations);
}

Node* start_scene(World& world, LoadedScene scene, const BehaviourRegistry& registry) {
    // The old state goes first, and the registry and game settings are in place before the root is
    // handed over, so whatever set_root sets going can use them.
    world.reset_state();
    // The world is given the registry's address, so the registry has to outlive its use there.
    world.set_registry(&registry);
    world.game() = std::move(scene.game);
    // Ownership of the tree passes to the world. The file label and node locations in scene are
    // discarded when this returns.
    return world.set_root(std::move(scene.root));
}

} // namespace lk
