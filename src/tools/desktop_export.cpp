/*
 * Assembles a self-contained game folder from a scene and a program, and packs it into an archive
 * if asked. export_desktop() first does the checks that need no writing: the output folder, the
 * archive's name, the scene, the program's rpath, its libraries and the scene file's text. Then it
 * copies, writes the entry and launcher, measures the folder and packs it last. A failure in that
 * second half returns at once and leaves what was already written.
 */
#include "tools/desktop_export.h"

#include <filesystem>
#include <fstream>

#include "engine/file_read.h"
#include "engine/scene_path.h"
#include "tools/desktop_entry.h"
#include "tools/elf_rpath.h"
#include "tools/game_identity.h"
#include "tools/linked_libraries.h"
#include "tools/new_folder.h"
#include "tools/run_program.h"
#include "tools/scene_files.h"

namespace lk::tools {

namespace fs = std::filesystem;

namespace {

// The stream is tested after close() because buffered bytes may fail only when flushed. Binary
// mode matters as the PNG icon is written through here too.
bool write_text(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) { error = "cannot write " + path.string(); return false; }
    return true;
}

// A copy of the file's contents (through links), its parent folders made.
bool copy_into(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // Skipped when the folders could not be made, so ec still holds the first failure for the
    // message below.
    if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) { error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message(); return false; }
    return true;
}

// The program without its debugging sections (most of a RelWithDebInfo
// build) when binutils' strip is there; else as it is.
bool copy_program(const fs::path& from, const fs::path& to, std::string& error) {
    std::string ignored, why;
    // A failed or absent strip is no error, so its output and message are dropped and the plain
    // copy takes over.
    if (run_program({"strip", "--strip-debug", "-o", to.string(), from.string()}, ignored, why)) return true;
    std::error_code ec;
    // A failed strip may leave a partial file. The result is ignored, since there may be nothing
    // to remove.
    fs::remove(to, ec);
    return copy_into(from, to, error);
}

// Adds up the regular files below the folder. A folder that cannot be opened gives 0, and a walk
// that breaks off gives the sum so far; neither fails the export.
std::uintmax_t folder_size(const fs::path& folder) {
    std::uintmax_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) n += it->file_size(ec);
    return n;
}

// Keeps the dot: "art/key.svg" gives ".svg", and a path with no extension gives ".png".
std::string extension_of(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ".png" : ext;
}

} // namespace

bool export_desktop(const DesktopExportOptions& options, const BehaviourRegistry& registry,
                    DesktopExportResult& result, std::string& error) {
    if (std::string why = refuse_new_folder(options.out); !why.empty()) { error = why; return false; }
    const std::string archive = archive_path(options.out);
    std::error_code ec;
    // symlink_status looks at the name itself, so a link that points nowhere also counts as
    // existing. Testing this early avoids copying a whole game before refusing.
    if (options.tar && fs::exists(fs::symlink_status(archive, ec))) { error = archive + " already exists"; return false; }

    SceneFileList scene = scene_files(options.scene, registry);
    if (!scene.load.ok()) {
        result.faults = scene.load.errors;
        error = "the scene has faults";
        return false;
    }
    if (!finds_libraries_beside_itself(options.program, error)) return false;
    std::vector<LinkedLibrary> bundle;
    if (!libraries_to_bundle(options.program, options.opened_later, bundle, error)) return false;
    std::string text;
    const fs::path scene_json = fs::path(scene.folder) / "scene.json";
    // Reads at most 64 MiB (64 << 20 bytes).
    if (read_file(scene_json.string(), text, std::size_t{64} << 20) != FileRead::Ok) {
        error = "cannot read " + scene_json.string();
        return false;
    }
    // With exceptions off, bad JSON yields a discarded value, which is no object, so
    // game_identity() falls back to its defaults.
    GameIdentity id = game_identity(nlohmann::json::parse(text, nullptr, false));

    const fs::path out(options.out);
    // Makes the output folder and lib/ together. This has to come before copy_program(), because
    // strip does not create the folder it writes into.
    fs::create_directories(out / "lib", ec);
    if (ec) { error = "cannot make " + (out / "lib").string() + ": " + ec.message(); return false; }
    if (!copy_program(options.program, out / "latchkey", error)) return false;
    for (const auto& lib : bundle) {
        // Saved under the name the loader asks for, not the name of the file a link leads to, or
        // the program would not find it in lib/.
        if (!copy_into(lib.path, out / "lib" / lib.name, error)) return false;
        result.bundled.push_back(lib.name);
    }
    if (!copy_into(scene_json, out / "scene" / "scene.json", error)) return false;
    for (const auto& rel : scene.files)
        if (!copy_into(fs::path(scene.folder) / rel, out / "scene" / rel, error)) return false;
    result.scene_files = scene.files;
    // A missing font is passed over, while one that exists but cannot be copied fails the export.
    // The copy stands last in the condition so that it runs only after the other two tests hold.
    if (!options.font.empty() && fs::is_regular_file(options.font, ec) &&
        !copy_into(options.font, out / "fonts" / "default.ttf", error))
        return false;

    // The scene's icon goes through the check every file it names does.
    std::string icon_file = "icon.png", why;
    // An empty path, or one that is no regular file, leads to the drawn icon; the reason in why is
    // not reported.
    std::string icon = id.icon.empty() ? "" : SceneFolder(scene.folder).file(id.icon, why);
    if (!icon.empty() && fs::is_regular_file(icon, ec)) {
        icon_file = "icon" + extension_of(id.icon);
        if (!copy_into(icon, out / icon_file, error)) return false;
    } else if (!write_text(out / icon_file, plain_icon_png(), error)) {
        return false;
    }
    // The entry's file and the launcher must use this same name, since the launcher's --install
    // reads the entry from its own folder by it.
    const std::string desktop_file = file_name_for(id.app_id) + ".desktop";
    // File managers start a desktop entry in a folder only when it is executable.
    for (auto& [name, body] : {std::pair{desktop_file, desktop_entry(id.title, icon_file)},
                               std::pair{std::string(kLauncherName), launcher_script(desktop_file, icon_file)}}) {
        if (!write_text(out / name, body, error)) return false;
        // Sets mode 0755, replacing whatever the umask left.
        fs::permissions(out / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec, ec);
        if (ec) { error = "cannot make " + (out / name).string() + " executable: " + ec.message(); return false; }
    }
    // Measured after the last file is written. The archive lies beside the folder and is not
    // counted.
    result.bytes = folder_size(out);
    if (options.tar) {
        if (!write_tar_gz(options.out, archive, error)) return false;
        result.archive = archive;
    }
    return true;
}

} // namespace lk::tools
