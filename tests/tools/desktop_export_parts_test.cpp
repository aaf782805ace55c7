// The pieces of a desktop export: reading ldd, the system set, the desktop
// entry and its launcher, the game's name and icon, the files a scene names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "assembly/game_registry.h"
#include "tools/desktop_entry.h"
#include "tools/desktop_export.h"
#include "tools/elf_rpath.h"
#include "tools/game_identity.h"
#include "tools/linked_libraries.h"
#include "tools/png_writer.h"
#include "tools/run_program.h"
#include "tools/scene_files.h"
#include "tools/system_libraries.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

// A random folder under the system's temp folder, with an optional subfolder `name` for tests
// whose paths need awkward characters. The object owns the whole random folder, so `name` must be
// a single path component: the destructor removes just one level up from it.
class TempDir {
public:
    explicit TempDir(const std::string& name = "") {
        std::random_device rd;
        // With an empty `name` the join still adds a trailing slash, so path_ is
        // ".../latchkey-export-N/" and its parent_path() is ".../latchkey-export-N". The
        // destructor therefore removes the random folder in both cases and not the temp folder
        // itself.
        path_ = fs::temp_directory_path() / ("latchkey-export-" + std::to_string(rd()) + std::to_string(rd())) / name;
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, remove_all reports a failure there instead of throwing, which would
        // end the program from a destructor.
        std::error_code ec;
        fs::remove_all(path_.parent_path(), ec);
    }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Creates missing parent folders first, so tests can name nested files directly. Binary mode keeps
// the bytes of an encoded picture unchanged. The stream is a temporary, closed at the end of its
// statement, so a script written here is complete before a test runs it.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Six lines go in and five libraries come out: "statically linked" names none. A line with only a
// path gets its name from the last component, and one with neither an arrow nor a path counts as
// found with an empty path. The spaces in "libodd name.so.1" and "/opt/a b" rule out splitting at
// every blank.
TEST(DesktopExportLdd, ReadsEveryKindOfLine) {
    const std::string text = "\tlinux-vdso.so.1 (0x00007ffd4a5f2000)\n"
                             "\tlibSDL2-2.0.so.0 => /lib/x86_64-linux-gnu/libSDL2-2.0.so.0 (0x00007f1c2a000000)\n"
                             "\tlibgone.so.3 => not found\n"
                             "\t/lib64/ld-linux-x86-64.so.2 (0x00007f1c2b9f4000)\n"
                             "\tlibodd name.so.1 => /opt/a b/libodd name.so.1 (0x1)\n"
                             "\tstatically linked\n";
    struct Want {
        const char* name;
        const char* path;
        bool found;
    };
    const Want want[] = {{"linux-vdso.so.1", "", true},
                         {"libSDL2-2.0.so.0", "/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", true},
                         {"libgone.so.3", "", false},
                         {"ld-linux-x86-64.so.2", "/lib64/ld-linux-x86-64.so.2", true},
                         {"libodd name.so.1", "/opt/a b/libodd name.so.1", true}};
    auto libs = tools::parse_ldd(text);
    // Stops the test on a wrong count, because the loop runs over `libs` and indexes `want` with
    // the same number.
    ASSERT_EQ(libs.size(), std::size(want));
    for (std::size_t i = 0; i < libs.size(); ++i) {
        EXPECT_EQ(libs[i].name, want[i].name) << i;
        EXPECT_EQ(libs[i].path, want[i].path) << i;
        EXPECT_EQ(libs[i].found, want[i].found) << i;
    }
}

TEST(DesktopExportLibraries, SystemSetByName) {
    struct Case {
        const char* soname;
        bool system;
    };
    // Versions may stand before or after ".so", and a full path is judged like its bare file name:
    // both spellings of libpulsecommon-16.1.so give true. Families match too (libxcb-shm beside
    // libxcb), yet libXcursorish must not pass for libXcursor.
    const Case cases[] = {
        {"libc.so.6", true},           {"libm.so.6", true},
        {"ld-linux-x86-64.so.2", true}, {"linux-vdso.so.1", true},
        {"libstdc++.so.6", true},      {"libgcc_s.so.1", true},
        {"libX11.so.6", true},         {"libxcb.so.1", true},
        {"libxcb-shm.so.0", true},     {"libwayland-client.so.0", true},
        {"libGL.so.1", true},          {"libasound.so.2", true},
        {"libpulse.so.0", true},       {"libpulsecommon-16.1.so", true},
        {"/usr/lib/x86_64-linux-gnu/pulseaudio/libpulsecommon-16.1.so", true},
        // What the game links for itself: bundled.
        {"libSDL2-2.0.so.0", false},   {"libSDL2_mixer-2.0.so.0", false},
        {"libcurl.so.4", false},       {"libssl.so.3", false},
        {"libFLAC.so.12", false},      {"libfreetype.so.6", false},
        // Names that only begin like a system library's.
        {"libc++.so.1", false},        {"libGLEW.so.2.2", false},
        {"libmodplug.so.1", false},    {"libXcursorish.so.1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(tools::is_system_library(c.soname), c.system) << c.soname;
}

// Libraries the program opens later (libcurl) are bundled with what they
// link, each library once, the system set left out; one that cannot be
// found stops the export.
TEST(DesktopExportLibraries, OpenedLaterBundledWithWhatTheyLink) {
    // library_path answers with an absolute path, or with an empty string and an error that names
    // the library.
    std::string error;
    const std::string libc = tools::library_path("libc.so.6", error);
    EXPECT_TRUE(fs::path(libc).is_absolute() && fs::exists(libc)) << libc << error;
    EXPECT_EQ(tools::library_path("libnot-a-library.so.9", error), "");
    EXPECT_NE(error.find("libnot-a-library.so.9"), std::string::npos) << error;

    // `linked` holds the bundle for the program alone, `both` the bundle when those same names are
    // also given as opened later. Equal sizes and no repeated name in `both` show that the second
    // route added nothing.
    std::vector<tools::LinkedLibrary> linked, both;
    ASSERT_TRUE(tools::libraries_to_bundle(LK_LATCHKEY, {}, linked, error)) << error;
    // The program's own libraries, opened later again: nothing twice.
    std::vector<std::string> again;
    for (const auto& l : linked) again.push_back(l.name);
    ASSERT_TRUE(tools::libraries_to_bundle(LK_LATCHKEY, again, both, error)) << error;
    std::set<std::string> names;
    for (const auto& l : both) {
        EXPECT_TRUE(names.insert(l.name).second) << l.name << " twice";
        EXPECT_FALSE(tools::is_system_library(l.name)) << l.name;
    }
    EXPECT_EQ(both.size(), linked.size());
    EXPECT_FALSE(tools::libraries_to_bundle(LK_LATCHKEY, {"libnot-a-library.so.9"}, both, error));
}

// docs/publishing.md lists the system set as a table: the same groups with
// the same names, in the same order.
TEST(DesktopExportLibraries, DocsTableIsTheCodesTable) {
    // Reads the table row by row into (group, names) pairs, the shape the code's groups are then
    // put into. Comparing the two vectors also compares order, so a library added, renamed or
    // moved on one side alone fails the test.
    std::ifstream in(std::string(LK_SOURCE_DIR) + "/docs/publishing.md");
    ASSERT_TRUE(in) << "docs/publishing.md";
    std::vector<std::pair<std::string, std::vector<std::string>>> docs;
    bool in_table = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| group | libraries |", 0) == 0) { in_table = true; continue; }
        // The separator row also starts with '|', so it has to be skipped here or it would be read
        // as a group. The first line after it that is not a row ends the table.
        if (!in_table || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        // For "| core | `a`, `b` |" the second bar is at 7, so the group is substr(2, 4), "core",
        // without the blanks around it.
        auto second = line.find('|', 1), third = line.find('|', second + 1);
        std::string group = line.substr(2, second - 3);
        std::vector<std::string> names;
        // Each round takes the text between an opening and a closing backtick, then moves `at` to
        // the closing one, so that the loop's step finds the next opening one. The bound `third`
        // keeps the search inside the second cell.
        for (auto at = line.find('`', second); at != std::string::npos && at < third; at = line.find('`', at + 1)) {
            auto end = line.find('`', at + 1);
            names.push_back(line.substr(at + 1, end - at - 1));
            at = end;
        }
        docs.emplace_back(group, names);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> code;
    for (const auto& g : tools::system_library_groups())
        code.emplace_back(std::string(g.group), std::vector<std::string>(g.names.begin(), g.names.end()));
    EXPECT_EQ(docs, code);
}

// Opens at the end so that tellg() gives the size, then goes back and reads everything in one
// call. The file must exist: for one that cannot be opened tellg() gives -1, which as a length
// makes the string constructor throw.
std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary | std::ios::ate);
    std::string s(static_cast<std::size_t>(f.tellg()), '\0');
    f.seekg(0);
    f.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
}

// The program an export bundles finds lib/ through its rpath; this test
// program was linked without one.
TEST(DesktopExportElf, ReadsTheProgramsRpath) {
    auto program = tools::elf_search_paths(read_text(LK_LATCHKEY));
    ASSERT_TRUE(program);
    // The kind of entry matters as well as its value. The loader applies an rpath to the
    // dependencies of bundled libraries too, but a runpath only to the program's direct ones, and
    // it ignores the rpath when a runpath is present. $ORIGIN stands for the program's own folder.
    EXPECT_EQ(program->rpath, std::optional<std::string>("$ORIGIN/lib"));
    EXPECT_FALSE(program->runpath);
    auto self = tools::elf_search_paths(read_text(fs::read_symlink("/proc/self/exe")));
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->rpath);
    EXPECT_FALSE(self->runpath);
    // Empty input, the four magic bytes with nothing after them, and a script all give no result.
    // The literal is split after \x7f because the E would otherwise be read as another hex digit.
    for (const char* not_elf : {"", "\x7f" "ELF", "#!/bin/sh\n"}) EXPECT_FALSE(tools::elf_search_paths(not_elf)) << not_elf;
}

TEST(DesktopExportElf, RefusesAProgramWithoutTheRpath) {
    TempDir dir;
    tools::DesktopExportOptions options;
    options.scene = std::string(LK_SOURCE_DIR) + "/tests/data/core";
    options.out = (dir / "out").string();
    // This test program serves as the one to refuse, since the test above shows it has no rpath.
    // The refusal must also leave no output folder behind.
    options.program = fs::read_symlink("/proc/self/exe").string();
    tools::DesktopExportResult result;
    std::string error;
    EXPECT_FALSE(tools::export_desktop(options, game_registry(), result, error));
    EXPECT_NE(error.find("built without the rpath $ORIGIN/lib"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// A desktop entry's Exec value as a launcher reads it: string escapes first,
// then the arguments' double quotes and backslashes, and %% for %.
std::string string_value(const std::string& value) {
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char c = value[++i];
            // n, t and s become newline, tab and space; any other escaped character stands for
            // itself, so two backslashes give one. A lone backslash at the very end has nothing to
            // escape and is kept.
            s += c == 'n' ? '\n' : c == 't' ? '\t' : c == 's' ? ' ' : c;
        } else {
            s += value[i];
        }
    }
    return s;
}

// Splits at spaces outside double quotes, after undoing the string escapes. `"a b" 5%% %k` gives
// three arguments: a b, 5% and %k. Field codes such as %k are left in place for the caller to fill
// in.
std::vector<std::string> exec_arguments(const std::string& value) {
    const std::string s = string_value(value);
    std::vector<std::string> args;
    std::string arg;
    // `any` records that an argument has begun even if it has no characters yet, so a quoted empty
    // string still counts as an argument while a run of blanks adds none.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // A backslash escapes only inside quotes. The escaped character is added at once, so an
        // escaped quote does not close the argument.
        if (quoted && c == '\\' && i + 1 < s.size()) { arg += s[++i]; continue; }
        if (c == '"') { quoted = !quoted; any = true; continue; }
        if (!quoted && c == ' ') {
            if (any || !arg.empty()) args.push_back(arg);
            arg.clear();
            any = false;
            continue;
        }
        if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
        arg += c;
        any = true;
    }
    // The last argument has no space after it to push it.
    if (any || !arg.empty()) args.push_back(arg);
    return args;
}

std::string entry_value(const std::string& entry, const std::string& key) {
    // The leading newline ties the key to the start of a line, so "Exec" does not match inside
    // "TryExec=". A key on the very first line would not be found. The newline and the '=' are the
    // 2 added to the key's length below.
    std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return entry.substr(at, entry.find('\n', at) - at);
}

TEST(DesktopExportEntry, ExecStartsTheLauncherBesideTheEntry) {
    // A folder name that every quoting layer must survive.
    TempDir dir("game \"one\" $HOME `x` 100%");
    const std::string entry = tools::desktop_entry("Lost \\ Found\nTwo", "icon.png");
    // In the entry the backslash is doubled and the newline written as \n, which keeps the name on
    // one line.
    EXPECT_EQ(entry_value(entry, "Name"), "Lost \\\\ Found\\nTwo");
    EXPECT_EQ(entry_value(entry, "Icon"), "icon.png");
    EXPECT_EQ(entry_value(entry, "Type"), "Application");
    write(dir / "play", "#!/bin/sh\necho \"started $0\"\n");
    fs::permissions(dir / "play", fs::perms::owner_all);
    write(dir / "game.desktop", entry);
    auto args = exec_arguments(entry_value(entry, "Exec"));
    ASSERT_EQ(args.back(), "%k");
    // A launcher replaces %k with the entry's own location; the test does the same. The awkward
    // folder name thus arrives as an argument, and the echoed $0 shows which script was started.
    args.back() = (dir / "game.desktop").string();
    std::string out, error;
    ASSERT_TRUE(tools::run_program(args, out, error)) << error;
    EXPECT_EQ(out, "started " + (dir / "play").string() + "\n");
}

TEST(DesktopExportEntry, LauncherInstallsAMenuEntryWithFullPaths) {
    TempDir dir("a \"b\" $c `d` \\e 5%");
    TempDir home;
    write(dir / "game.desktop", tools::desktop_entry("Game", "icon.png"));
    write(dir / "play", tools::launcher_script("game.desktop", "icon.png"));
    fs::permissions(dir / "play", fs::perms::owner_all);
    std::string out, error;
    // The cleared environment leaves HOME as the one pointer to a user's folder, so the menu entry
    // is written to and removed from the temporary home.
    ASSERT_TRUE(tools::run_program({"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + home.path().string(),
                                    (dir / "play").string(), "--install"},
                                   out, error))
        << error;
    std::ifstream f(home / ".local/share/applications/game.desktop");
    std::string menu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Exec has to come out as exactly one argument in spite of the quotes, dollar, backslash and
    // percent sign in the folder name. Icon is a plain string without argument quoting, so it is
    // read with string_value alone.
    EXPECT_EQ(exec_arguments(entry_value(menu, "Exec")), std::vector<std::string>{(dir / "play").string()});
    EXPECT_EQ(string_value(entry_value(menu, "Icon")), (dir / "icon.png").string());
    EXPECT_EQ(entry_value(menu, "Name"), "Game");
    ASSERT_TRUE(tools::run_program({"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + home.path().string(),
                                    (dir / "play").string(), "--uninstall"},
                                   out, error))
        << error;
    EXPECT_FALSE(fs::exists(home / ".local/share/applications/game.desktop"));
}

TEST(DesktopExportIdentity, TitleAndIconFallBackToTheAppId) {
    struct Case {
        const char* scene;
        const char* app_id;
        const char* title;
        const char* icon;
    };
    // A title that is not a string counts as missing, and so does the whole "game" object: the
    // title then repeats the app id, which has a default of its own.
    const Case cases[] = {
        {R"({"game": {"app_id": "com.example.a", "title": "The Attic", "icon": "art/icon.png"}})", "com.example.a",
         "The Attic", "art/icon.png"},
        {R"({"game": {"app_id": "com.example.b"}})", "com.example.b", "com.example.b", ""},
        {R"({"game": {"app_id": "com.example.c", "title": 5, "icon": ""}})", "com.example.c", "com.example.c", ""},
        {R"({"root": {}})", "com.example.latchkey", "com.example.latchkey", ""},
    };
    for (const auto& c : cases) {
        auto id = tools::game_identity(nlohmann::json::parse(c.scene));
        EXPECT_EQ(id.app_id, c.app_id) << c.scene;
        EXPECT_EQ(id.title, c.title) << c.scene;
        EXPECT_EQ(id.icon, c.icon) << c.scene;
    }
    // Inner dots stay, but leading dots, slashes and blanks go: "../x/y z" becomes "xyz". When
    // nothing is left the name is "game".
    EXPECT_EQ(tools::file_name_for("com.example.demo"), "com.example.demo");
    EXPECT_EQ(tools::file_name_for("../x/y z"), "xyz");
    EXPECT_EQ(tools::file_name_for("///"), "game");
}

TEST(DesktopExportIdentity, PlainIconIsAPng) {
    std::string png = tools::plain_icon_png();
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height follow the 8-byte signature and the 8 bytes that open the first chunk, each
    // as four big-endian bytes: 0 0 1 0 is 256. The length 8 is passed because the literal
    // contains zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\1\0\0\0\1\0", 8)); // 256 x 256
}

TEST(DesktopExportSceneFiles, ExactlyTheFilesTheSceneNames) {
    TempDir dir;
    write(dir / "scene.json", R"({
  "format": "latchkey-scene-1",
  "game": { "app_id": "com.example.files" },
  "root": { "name": "Root", "children": [
    { "name": "A", "sprite": { "image": "pics/a.png" } },
    { "name": "B", "sprite": { "image": "./pics/a.png" } },
    { "name": "C", "text": { "value": "hi", "font": "fonts/f.ttf" } }
  ] }
})");
    write(dir / "pics/a.png", tools::encode_png(tools::Picture(4, 4)));
    write(dir / "pics/unused.png", tools::encode_png(tools::Picture(4, 4)));
    write(dir / "fonts/f.ttf", "not read by the loader");
    write(dir / "notes.txt", "the designer's");
    auto list = tools::scene_files(dir.path().string(), game_registry());
    ASSERT_TRUE(list.load.ok()) << (list.load.errors.empty() ? "" : list.load.errors[0].format());
    // The two spellings pics/a.png and ./pics/a.png become one entry. The unused picture, the
    // notes and scene.json itself are not listed.
    EXPECT_EQ(list.files, (std::vector<std::string>{"fonts/f.ttf", "pics/a.png"}));
}

} // namespace
} // namespace lk
