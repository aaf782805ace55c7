#include "engine/scene_path.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace lk {

namespace {

// NUL shown as an escape: printed as is, it would cut the message.
std::string shown(const std::string& rel) {
    std::string out;
    for (char c : rel) {
        if (c == '\0') out += "\\u0000";
        else out += c;
    }
    return "\"" + out + "\"";
}

bool inside(const fs::path& folder, const fs::path& file) {
    auto f = folder.begin(), p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue; // the empty last part of a path ending in '/'
        if (p == file.end() || *f != *p) return false;
    }
    return p != file.end();
}

} // namespace

std::string SceneFolder::file(const std::string& rel, std::string& error) const {
    if (folder_.empty()) { error = "files cannot be named here"; return ""; }
    // Checked first: the C calls that open the file would stop at the NUL.
    if (rel.find('\0') != std::string::npos) { error = "file path holds a NUL character: " + shown(rel); return ""; }
    fs::path p(rel);
    if (rel.empty() || p.is_absolute()) { error = "file paths are relative to the scene folder: " + shown(rel); return ""; }
    for (auto& part : p)
        if (part == "..") { error = "file path leaves the scene folder: " + shown(rel); return ""; }
    fs::path full = fs::path(folder_) / p;
    if (!resolve_links_) return full.string();
    std::error_code ec;
    if (!real_) {
        fs::path real = fs::weakly_canonical(folder_, ec);
        real_ = ec ? fs::absolute(folder_, ec).lexically_normal() : real;
    }
    // Resolves every link on the way; a missing tail stays as written.
    fs::path real = fs::weakly_canonical(full, ec);
    if (ec) { error = "cannot resolve the file path " + shown(rel) + ": " + ec.message(); return ""; }
    if (!inside(*real_, real)) {
        error = "file path leads out of the scene folder through a link: " + shown(rel);
        return "";
    }
    // A fifo or a device would block or never end; a folder is no file either.
    fs::file_status st = fs::status(full, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) { error = shown(rel) + " is not a regular file"; return ""; }
    return full.string();
}

} // namespace lk
