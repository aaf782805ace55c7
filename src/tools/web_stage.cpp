/*
 * Builds a web game in memory from a ready-made runtime and one scene folder, and writes it out as
 * a folder or a zip. Staging walks the scene, puts each file it keeps either into the one package
 * read at start-up or beside it as a file of its own, lists the latter in an index, and fills in
 * the page template from the scene's settings. Faults are collected while the work goes on, so a
 * caller must look at the errors before handing the result to a writer: the writers do not check
 * them.
 */
#include "tools/web_stage.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/file_read.h"
#include "engine/image_size.h"
#include "tools/gzip_bytes.h"
#include "tools/zip_writer.h"

namespace lk::tools {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Played or shown by the page itself: fetched on demand, never packaged.
const std::set<std::string> kMedia{".png", ".jpg",  ".jpeg", ".webp", ".gif", ".ogg",  ".wav",
                                   ".mp3", ".m4a", ".ttf",  ".otf",  ".woff", ".woff2"};

constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;
// Applies to the title files alone; the icon and the loading picture may still be added, so the
// page has at most 14 early links.
constexpr std::size_t kMaxTitleFiles = 12;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string extension(const std::string& rel) {
    auto slash = rel.rfind('/');
    auto dot = rel.rfind('.');
    // "art/Cat.PNG" gives ".png". A dot in a folder's name does not count, nor does one that
    // starts the file's name: "x/.png" has no extension. Without a slash, npos + 1 wraps to 0, so
    // the same test covers a bare ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return "";
    return lower(rel.substr(dot));
}

std::string html_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#x27;"; break;
        default: out += c;
        }
    }
    return out;
}

// Percent-escapes all but letters, digits and "_.-~", as an address's path part.
std::string url_part(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The page's address of a scene file, ready for an HTML attribute.
std::string file_url(const std::string& scene, const std::string& rel) {
    std::string url = "scenes/" + url_part(scene);
    std::size_t at = 0;
    while (true) {
        auto slash = rel.find('/', at);
        // Each part is escaped on its own so that the slashes between them survive. For the last
        // part slash is npos, and the huge length makes substr take the rest.
        url += "/" + url_part(rel.substr(at, slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return html_escape(url);
}

// Text without `from` comes back unchanged, so a template that lacks a marker simply goes without
// that setting.
std::string replace_once(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

bool within(const fs::path& path, const fs::path& top) {
    std::string p = path.string(), t = top.string();
    if (!t.empty() && t.back() == '/') t.pop_back();
    // The added slash keeps "/games/cave2" from passing as inside "/games/cave". The top folder
    // itself does not count as within.
    return p.rfind(t + "/", 0) == 0;
}

fs::path real(const fs::path& p) {
    std::error_code ec;
    // Links are resolved as far as the path exists; on an error the path is used as it was given.
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p : r;
}

// Collects a scene's files depth first. `folder` is the scene as it was named and `top` its real
// path, against which links are judged; in dir(), `at` and `rel` name the same folder, one in full
// and one from the scene's top.
struct Walk {
    fs::path folder, top;
    std::vector<std::pair<std::string, fs::path>> files; // (path in the scene, full path)
    std::vector<std::string> refused;

    void dir(const fs::path& at, const std::string& rel) {
        // The real folders from the scene's top down to here: a link back to one of them is a loop.
        std::set<fs::path> above{real(folder)};
        // Worked out afresh from `rel` for each folder, so only ancestors are barred: a link to a
        // sibling folder is followed, and its files are listed under both paths.
        fs::path logical = folder;
        for (const auto& part : fs::path(rel)) {
            logical /= part;
            above.insert(real(logical));
        }
        std::vector<std::string> dirs, names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(at, ec)) {
            std::error_code ec2;
            (fs::is_directory(e.path(), ec2) ? dirs : names).push_back(e.path().filename().string());
        }
        // Directory order is unspecified; sorting makes the files and the messages come in the
        // same order on every run.
        std::sort(dirs.begin(), dirs.end());
        std::sort(names.begin(), names.end());
        for (const auto& d : dirs) {
            fs::path full = at / d;
            fs::path r = real(full);
            // This test must come before the one for links leading out: a link to the scene's own
            // top is not within the top, and would be refused instead of passed over.
            if (d == "art-src" || above.count(r)) continue;
            if (!within(r, top)) {
                refused.push_back(full.string() + ": a link out of the scene folder");
                continue;
            }
            dir(full, rel.empty() ? d : rel + "/" + d);
        }
        for (const auto& n : names) {
            if (ends_with(n, ".sh")) continue;
            fs::path full = at / n;
            std::error_code ec2;
            if (!within(real(full), top)) refused.push_back(full.string() + ": a link out of the scene folder");
            else if (!fs::is_regular_file(full, ec2)) refused.push_back(full.string() + ": not a regular file");
            else files.emplace_back(rel.empty() ? n : rel + "/" + n, full);
        }
    }
};

// Files of the "Title" screen's shown nodes, then of the nodes shown from the start.
std::vector<std::string> title_files(const json& scene) {
    std::vector<std::string> title, others;
    const json* root = scene.is_object() && scene.contains("root") && scene["root"].is_object() ? &scene["root"] : nullptr;
    if (!root) return {};
    auto visit = [&](auto&& self, const json& node, bool force_shown, std::vector<std::string>& out) -> void {
        // A hidden node hides its whole subtree. The force covers one node only, as children are
        // visited with false and judged by their own "active".
        bool shown = force_shown || !(node.contains("active") && node["active"] == false);
        if (!shown) return;
        for (auto [key, part] : {std::pair{"sprite", "image"}, std::pair{"text", "font"}}) {
            if (!node.contains(key) || !node[key].is_object()) continue;
            const json& c = node[key];
            if (c.contains(part) && c[part].is_string()) {
                std::string v = c[part].template get<std::string>();
                if (v.find('{') == std::string::npos) out.push_back(v);
            }
        }
        if (!node.contains("children") || !node["children"].is_array()) return;
        for (const auto& child : node["children"]) {
            if (!child.is_object()) continue;
            // The title screen is listed first, from its own walk.
            if (&out == &others && &node == root && child.value("name", json()) == "Title") continue;
            self(self, child, false, out);
        }
    };
    if (root->contains("children") && (*root)["children"].is_array())
        for (const auto& child : (*root)["children"])
            // The game shows the title screen at start, whatever the file says.
            if (child.is_object() && child.value("name", json()) == "Title") visit(visit, child, true, title);
    // The root is not forced: when it is inactive, only the title screen's files remain.
    visit(visit, *root, false, others);
    // The first mention decides the place, so a file used by both the title and another node stays
    // among the title's, which the cut below drops last.
    std::vector<std::string> found;
    for (auto* list : {&title, &others})
        for (auto& rel : *list)
            if (std::find(found.begin(), found.end(), rel) == found.end()) found.push_back(rel);
    if (found.size() > kMaxTitleFiles) found.resize(kMaxTitleFiles);
    return found;
}

// Lays out the 8-byte mark, the index's length in 4 little-endian bytes, the JSON index, then the
// files' bytes with nothing between them. The index holds sizes and no offsets, so the bytes must
// follow in its order; walking the same map twice ensures that. After a first file of 10 bytes,
// the second starts 10 bytes past the index.
std::string package(const std::map<std::string, std::string>& files) {
    json index = json::array();
    for (const auto& [path, bytes] : files) index.push_back(json::array({path, bytes.size()}));
    std::string head = json{{"files", index}}.dump();
    std::string out = "LKDATA1\n";
    for (int i = 0; i < 4; ++i) out += static_cast<char>((head.size() >> (8 * i)) & 0xff);
    out += head;
    for (const auto& [path, bytes] : files) out += bytes;
    return out;
}

std::string game_string(const json& game, const char* key) {
    return game.is_object() && game.contains(key) && game[key].is_string() ? game[key].get<std::string>() : "";
}

} // namespace

StagedGame stage_web_game(const std::string& scene_arg, const StageOptions& options) {
    StagedGame g;
    fs::path folder = scene_arg;
    if (fs::path(scene_arg).filename() == "scene.json") folder = fs::path(scene_arg).parent_path();
    // A bare "scene.json" has an empty parent path, which means the current folder.
    if (folder.empty()) folder = ".";
    folder = fs::absolute(folder).lexically_normal();
    // "games/cave/" and "." end in a slash once normalised and have no filename; without this step
    // the scene's name would be empty.
    if (folder.has_filename() == false) folder = folder.parent_path();
    g.scene = folder.filename().string();

    std::map<std::string, std::string> runtime;
    for (const char* name : kRuntimeFiles) {
        std::string bytes;
        if (read_file((fs::path(options.runtime) / name).string(), bytes, kMaxFileBytes) != FileRead::Ok)
            g.errors.push_back("the web runtime has no " + std::string(name) + " in " + options.runtime);
        runtime[name] = std::move(bytes);
    }

    // The real path serves as the top so that a scene folder which is itself a link still contains
    // its own files.
    Walk walk{folder, real(folder), {}, {}};
    walk.dir(folder, "");
    for (auto& r : walk.refused) g.errors.push_back(r);

    json scene_json;
    {
        std::string text;
        // With exceptions off, bad JSON gives a discarded value. It is turned into null, as is a
        // file that was not read, and the settings below then fall back to their defaults.
        if (read_file((folder / "scene.json").string(), text, kMaxFileBytes) == FileRead::Ok)
            scene_json = json::parse(text, nullptr, false);
        if (scene_json.is_discarded()) scene_json = json();
    }
    const json game = scene_json.is_object() && scene_json.contains("game") ? scene_json["game"] : json::object();
    if (game.is_object() && game.contains("hosts") && game["hosts"].is_object())
        for (auto& [key, value] : game["hosts"].items())
            if (value.is_string()) g.hosts.push_back(value.get<std::string>());

    std::map<std::string, std::string> boot, out;
    json entries = json::object();
    std::set<std::string> names;
    // The names are gathered before the main loop, since the WebP step must know of files that
    // come later: "a.png" is handled before "a.webp".
    for (auto& [rel, full] : walk.files) names.insert(rel);
    for (auto& [rel, full] : walk.files) {
        std::string bytes;
        if (read_file(full.string(), bytes, kMaxFileBytes) != FileRead::Ok) {
            g.errors.push_back(full.string() + ": cannot be read");
            continue;
        }
        if (!kMedia.count(extension(rel))) {
            // Package paths start with "/", while those of separate files do not.
            boot["/scenes/" + g.scene + "/" + rel] = std::move(bytes);
            continue;
        }
        // The entry's length carries meaning further down: [] for a file of unknown size, [width,
        // height] for a PNG, and [width, height, copy] for a PNG with a WebP copy. A JPEG also
        // gets [], as only PNG sizes are read.
        json entry = json::array();
        if (extension(rel) == ".png") {
            if (auto size = png_size(bytes)) entry = json::array({size->width, size->height});
        }
        if (options.webp && extension(rel) == ".png" && !entry.empty()) {
            std::string why;
            std::string webp = png_to_webp(bytes, *options.webp, why);
            // The extension was matched in lower case, so "Cat.PNG" becomes "Cat.webp". A scene
            // file that already has this name wins, and no copy is added.
            std::string alt = rel.substr(0, rel.size() - 4) + ".webp";
            if (webp.empty()) g.errors.push_back(full.string() + ": no WebP copy: " + why);
            else if (webp.size() < bytes.size() && !names.count(alt)) {
                entry.push_back(alt);
                out["scenes/" + g.scene + "/" + alt] = std::move(webp);
                ++g.webp_written;
            } else {
                ++g.webp_kept_original;
            }
        }
        entries[rel] = entry;
        // The original is published even when it has a copy. Its bytes are moved last because the
        // conversion and the size comparison still read them.
        out["scenes/" + g.scene + "/" + rel] = std::move(bytes);
    }
    json listing = json::object();
    listing[g.scene] = entries;
    // Both generated entries must be in the map before it is packaged, and the listing is complete
    // only after the loop.
    boot["/scene-files.json"] = listing.dump();
    boot["/start-scene"] = g.scene;
    out["latchkey.data"] = package(boot);
    // What the page fetches: a static host sends it as it is, so it is
    // compressed here and inflated by the page (pre.js). The plain package
    // stays beside it for a browser without DecompressionStream.
    out["latchkey.data.gz"] = gzip_bytes(out["latchkey.data"]);

    // The page: preload links for the title screen's files, then the game's settings.
    std::set<std::string> at_load{"index.html", "host.js", "latchkey.js", "latchkey.wasm", "latchkey.data.gz"};
    // The title's files, then the icon and the loading picture: fetched once,
    // by the page (host.js), which shows the icon and the loading picture
    // from what it fetched, so the game's own fetch of the same file is spared.
    const std::string icon = game_string(game, "icon"), loading = game_string(game, "loading");
    std::vector<std::pair<std::string, std::string>> early; // (path in the scene, its uses in the page)
    auto add = [&](const std::string& rel, const std::string& use) {
        // A name the scene mentions but the walk did not publish as media gets no link. A repeated
        // name gets one link with its uses joined: a picture that is both icon and loading picture
        // ends with "icon loading".
        if (!entries.contains(rel)) return;
        auto it = std::find_if(early.begin(), early.end(), [&](auto& e) { return e.first == rel; });
        if (it == early.end()) early.emplace_back(rel, use);
        else if (!use.empty()) it->second += (it->second.empty() ? "" : " ") + use;
    };
    for (const auto& rel : title_files(scene_json)) add(rel, "");
    if (!icon.empty()) add(icon, "icon");
    // A value starting with "#" is a colour, not a file, and goes into the page's style below.
    if (!loading.empty() && loading[0] != '#') add(loading, "loading");
    std::string links;
    for (const auto& [rel, use] : early) {
        const json& e = entries[rel];
        const std::string uses = use.empty() ? "" : " data-latchkey-use=\"" + use + "\"";
        if (e.size() > 2) {
            std::string alt = e[2].get<std::string>();
            links += "<link rel=\"latchkey-picture\" href=\"" + file_url(g.scene, rel) + "\" data-webp=\"" +
                     file_url(g.scene, alt) + "\" data-latchkey-file=\"picture\"" + uses + ">\n";
            // Only the copy is marked as loaded at start, not the PNG it stands for.
            at_load.insert("scenes/" + g.scene + "/" + alt);
        } else {
            links += "<link rel=\"preload\" href=\"" + file_url(g.scene, rel) + "\" as=\"fetch\" crossorigin data-latchkey-file=\"" +
                     (e.empty() ? "file" : "picture") + "\"" + uses + ">\n";
            at_load.insert("scenes/" + g.scene + "/" + rel);
        }
    }
    std::string page = replace_once(runtime["index.html"], "<!-- latchkey: start-up files -->\n", links);
    // Scene text is escaped before it goes in, so a title containing "<body>" cannot be taken for
    // the tag that a later replacement looks for.
    if (std::string title = game_string(game, "title"); !title.empty())
        page = replace_once(page, "<title>latchkey</title>", "<title>" + html_escape(title) + "</title>");
    std::string style;
    if (!loading.empty() && loading[0] == '#') style = "<style>#loading { background-color: " + html_escape(loading) + "; }</style>\n";
    page = replace_once(page, "<!-- latchkey: page settings -->\n", style);
    // The caller's option wins, then a boolean in the scene, then off.
    bool bar = options.save_bar.value_or(game.is_object() && game.contains("save_bar") && game["save_bar"].is_boolean()
                                             ? game["save_bar"].get<bool>()
                                             : false);
    page = replace_once(page, "<body>", std::string("<body data-save-bar=\"") + (bar ? "on" : "off") + "\">");
    out["index.html"] = page;
    // index.html is left out here, as the filled-in page is already stored and the raw template
    // would overwrite it.
    for (const char* name : {"latchkey.js", "latchkey.wasm", "host.js"}) out[name] = runtime[name];

    // The map's order is what keeps the files sorted by path.
    for (auto& [path, bytes] : out) g.files.push_back({path, std::move(bytes), at_load.count(path) != 0});
    return g;
}

bool write_game_folder(const StagedGame& game, const std::string& out_arg, std::string& error) {
    fs::path out = fs::absolute(out_arg).lexically_normal();
    if (!out.has_filename()) out = out.parent_path();
    std::error_code ec;
    if (fs::exists(out, ec)) {
        bool empty = fs::is_directory(out, ec) && fs::is_empty(out, ec);
        bool earlier = fs::is_regular_file(out / "latchkey.data", ec) && fs::is_regular_file(out / "index.html", ec);
        if (!empty && !earlier) {
            error = out.string() + " exists and is not an earlier export (no latchkey.data and index.html); nothing written";
            return false;
        }
    }
    // The process id keeps two exports to the same place from sharing work folders. Both folders
    // lie beside the target so that the renames stay within one parent folder.
    const std::string tag = std::to_string(::getpid());
    fs::path partial = out.parent_path() / ("." + out.filename().string() + ".partial-" + tag);
    fs::path old = out.parent_path() / ("." + out.filename().string() + ".old-" + tag);
    fs::create_directories(out.parent_path(), ec);
    fs::remove_all(partial, ec);
    for (const auto& f : game.files) {
        fs::path p = partial / f.path;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream file(p, std::ios::binary);
        file.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        // The flush also reports an open or a write that failed earlier, because the stream keeps
        // its error state; one test covers all three.
        if (!file.flush()) {
            error = "cannot write " + p.string();
            fs::remove_all(partial, ec);
            return false;
        }
    }
    // A server serving the earlier export goes on with the files it opened.
    bool had = fs::exists(out, ec);
    // The earlier export is moved aside first, since a folder with files in it cannot be renamed
    // over. If the second rename fails, the old one is put back.
    if (had) fs::rename(out, old, ec);
    if (!ec) fs::rename(partial, out, ec);
    if (ec) {
        // The message is built before the clean-up, which reuses `ec`.
        error = "cannot put the game at " + out.string() + ": " + ec.message();
        if (had && !fs::exists(out)) fs::rename(old, out, ec);
        fs::remove_all(partial, ec);
        return false;
    }
    // Deleted only once the new game is in place, as until then it is the copy to go back to.
    fs::remove_all(old, ec);
    return true;
}

std::string game_zip(const StagedGame& game) {
    std::vector<ZipEntry> entries;
    for (const auto& f : game.files) entries.push_back({f.path, f.bytes});
    return zip_archive(entries);
}

std::string find_runtime(const char* folder) {
    auto complete = [](const fs::path& dir) {
        std::error_code ec;
        // A folder lacking even one runtime file is passed over, so an unfinished build beside the
        // program gives way to the source tree's. The first complete folder wins.
        for (const char* name : kRuntimeFiles)
            if (!fs::is_regular_file(dir / name, ec)) return false;
        return true;
    };
    // The web preset builds beside this program's build folder (build/web beside build/default).
    for (const fs::path& dir : {fs::path(LK_BINARY_DIR).parent_path() / "web" / folder,
                                fs::path(LK_SOURCE_DIR) / "build" / "web" / folder})
        if (complete(dir)) return dir.lexically_normal().string();
    return "";
}

std::string find_browser_driver() {
    std::error_code ec;
    // The source folder is fixed when the program is built, so a source tree moved since then
    // gives "".
    fs::path p = fs::path(LK_SOURCE_DIR) / "web" / "autoplay-driver.mjs";
    return fs::is_regular_file(p, ec) ? p.string() : "";
}

} // namespace lk::tools
