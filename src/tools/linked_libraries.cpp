/*
 * Finds the shared libraries that have to travel with a program. The program's own come from
 * running ldd and parsing its text; those it opens later are located by the dynamic loader in this
 * process, and ldd then lists what they need. libraries_to_bundle() joins the lists, drops system
 * libraries and repeats, and fails at the first library left without a path.
 */
#include "tools/linked_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include <set>

#include "tools/run_program.h"
#include "tools/system_libraries.h"

namespace lk::tools {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "PATH (0x...)" without its load address.
std::string_view without_address(std::string_view s) {
    // The last " (" is cut, so "/opt/a (b)/libx.so (0x7f)" keeps its folder name and gives "/opt/a
    // (b)/libx.so".
    if (auto p = s.rfind(" ("); p != std::string_view::npos && s.back() == ')') s = s.substr(0, p);
    return trim(s);
}

std::string base_name(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

std::vector<LinkedLibrary> parse_ldd(std::string_view text) {
    std::vector<LinkedLibrary> out;
    while (!text.empty()) {
        auto eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        // A last line without a newline empties the text, which ends the loop.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.empty()) continue;
        LinkedLibrary lib;
        if (auto arrow = line.find(" => "); arrow != std::string_view::npos) {
            lib.name = std::string(trim(line.substr(0, arrow)));
            std::string_view where = without_address(line.substr(arrow + 4));
            // The entry is kept with found false, so that libraries_to_bundle() can name it in its
            // error.
            if (where == "not found") lib.found = false;
            else lib.path = std::string(where);
        } else {
            if (line.back() != ')') continue; // "statically linked" and the like
            std::string_view what = without_address(line);
            lib.name = base_name(what);
            // The kernel's vdso has no slash and keeps an empty path, so libraries_to_bundle()
            // accepts it only when the system set holds its name.
            if (what.find('/') != std::string_view::npos) lib.path = std::string(what);
        }
        out.push_back(std::move(lib));
    }
    return out;
}

// out is replaced only on success; on failure it keeps its old contents.
bool linked_libraries(const std::string& program, std::vector<LinkedLibrary>& out, std::string& error) {
    std::string text;
    if (!run_program({"ldd", program}, text, error)) return false;
    out = parse_ldd(text);
    return true;
}

// Loads the library into this process and reads its path from the loader's link map, so the answer
// follows this process's own search paths.
std::string library_path(const std::string& soname, std::string& error) {
    // Kept mapped after the look-up: what its constructors allocated stays theirs.
    void* lib = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    link_map* map = nullptr;
    if (!lib || dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) {
        // Fetched before dlclose, which could replace the message. It can be null, as when the map
        // merely has an empty name.
        const char* why = dlerror();
        error = "the program opens " + soname + ", which is not found" + (why ? std::string(" (") + why + ")" : "");
        if (lib) dlclose(lib);
        return {};
    }
    // Copied while the handle is open, since the map belongs to the loader.
    std::string path = map->l_name;
    dlclose(lib);
    return path;
}

bool libraries_to_bundle(const std::string& program, const std::vector<std::string>& opened_later,
                         std::vector<LinkedLibrary>& out, std::string& error) {
    std::vector<LinkedLibrary> libs;
    if (!linked_libraries(program, libs, error)) return false;
    for (const std::string& soname : opened_later) {
        std::string path = library_path(soname, error);
        if (path.empty()) return false;
        // The soname is kept as the name because the copy in lib/ must bear the name the program
        // passes to dlopen.
        libs.push_back({soname, path, true});
        std::vector<LinkedLibrary> deps;
        if (!linked_libraries(path, deps, error)) return false;
        libs.insert(libs.end(), deps.begin(), deps.end());
    }
    out.clear();
    std::set<std::string> taken;
    for (auto& lib : libs) {
        // The system test comes first, so a system library without a path is no error. Of two
        // entries with one name the earlier wins, and the program's own list stands before those
        // of opened_later.
        if (is_system_library(lib.name) || !taken.insert(lib.name).second) continue;
        if (!lib.found || lib.path.empty()) {
            error = "the program needs " + lib.name + ", which is not found";
            return false;
        }
        out.push_back(std::move(lib));
    }
    return true;
}

} // namespace lk::tools
