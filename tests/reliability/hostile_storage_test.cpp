// Storage that fights back: a save folder that is missing and cannot be
// made, read-only or full, and save files damaged in every way. Each time
// the title screen comes up and the game can be played; the soak variant
// plays at length on a read-only folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/nrbf_writer.h"
#include "platform/log.h"
#include "platform/world.h"
#include "reliability/hostile_storage.h"
#include "reliability/soak.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const char* kSave = "teshgame_july49.txt";
const std::string kSaveFailed = "could not save the game: ";
const std::string kDamaged = "save file damaged: ";
const std::string kNotKept = "could not keep the damaged save file: ";

std::string bytes_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class HostileStorage : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("latchkey-hostile-" + std::to_string(rd()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

// A damaged file is kept aside and the game starts as on a first run; the
// save folder is writable, so a fresh save follows.
TEST_F(HostileStorage, DamagedSaveFilesOfEveryKindStillReachThePlayableTitle) {
    const std::string good = bytes_text(encode_save(SaveData{}));
    SaveData grown;
    grown.inv_arr.add(7);
    grown.hit_arr[3] = true;
    const std::string big = bytes_text(encode_save(grown));
    struct Case {
        const char* what;
        std::function<void(const fs::path& save)> make;
        bool kept = true; // copied aside; a file storage will not even read is left in place
    };
    const Case cases[] = {
        {"empty file", [](const fs::path& p) { write_file(p, ""); }},
        {"text", [](const fs::path& p) { write_file(p, "{\"hit_arr\": []}\n"); }},
        {"first byte only", [&](const fs::path& p) { write_file(p, good.substr(0, 1)); }},
        {"cut in half", [&](const fs::path& p) { write_file(p, big.substr(0, big.size() / 2)); }},
        {"last byte missing", [&](const fs::path& p) { write_file(p, big.substr(0, big.size() - 1)); }},
        {"a byte too many", [&](const fs::path& p) { write_file(p, big + '\0'); }},
        {"zeros of a save's length", [&](const fs::path& p) { write_file(p, std::string(big.size(), '\0')); }},
        {"a flag that is not 0 or 1", [&](const fs::path& p) {
             std::string s = big;
             s[s.find(std::string(105, '\0')) + 4] = '\x02';
             write_file(p, s);
         }},
        {"2 MiB of save", [&](const fs::path& p) { write_file(p, good + std::string(2 << 20, '\x0b')); }},
        {"20 MiB, over the storage read limit", [](const fs::path& p) { write_file(p, std::string(20 << 20, 'x')); },
         false},
        {"30,000 nested class records", [](const fs::path& p) {
             std::string s = "\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00"s;
             for (int i = 0; i < 30000; ++i) s += "\x05\x01\x00\x00\x00\x0fGlobal+SaveData\x01\x00\x00\x00\x01x\x04"s;
             write_file(p, s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = root_ / c.what;
        fs::create_directories(dir);
        c.make(dir / kSave);
        EXPECT_EQ(play_a_little(dir.string(), {kDamaged, kNotKept}), "");
        EXPECT_EQ(fs::exists(dir / "teshgame_july49.damaged.txt"), c.kept);
    }
}

// Names in the save folder that are not files at all.
TEST_F(HostileStorage, SaveNameTakenByAFolderOrALinkStillPlays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> make;
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        // Saves cannot replace a folder: they fail, and play goes on.
        {"a folder", [](const fs::path& d) { fs::create_directories(d / kSave / "inside"); }, {kSaveFailed}},
        {"a link to nowhere", [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / kSave); }, {}},
        {"a link to a folder", [](const fs::path& d) {
             fs::create_directories(d / "elsewhere");
             fs::create_symlink(d / "elsewhere", d / kSave);
         }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = root_ / c.what;
        fs::create_directories(dir);
        c.make(dir);
        EXPECT_EQ(play_a_little(dir.string(), c.allowed), "");
    }
}

// The log of one start-up on `dir`, up to the title screen.
std::string start_up_log(const fs::path& dir) {
    HeadlessOptions o;
    o.save_dir = dir.string();
    HeadlessGame game(game_registry(), o);
    if (!game.load(std::string(LK_TEST_DATA) + "/items_panel", nullptr)) return "scene does not load";
    game.step(2);
    std::string out;
    for (const LogLine& l : game.world().log().lines()) out += l.text + "\n";
    return out;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Links in the save folder: the save is followed only to a file inside the
// folder, a damaged save that is a link is not copied, and a damaged copy
// never goes through a link. Whatever a link points at stays as it was.
TEST_F(HostileStorage, LinksInTheSaveFolderLeadNowhereOutside) {
    const std::string good = bytes_text(encode_save(SaveData{}));
    const std::string leads_out = kDamaged + kSave + " is a link that leads out of the folder";
    const std::string link_not_kept = kNotKept + kSave + " is a link, which is not followed here";
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& target)> make;
        std::string target_bytes; // of `target`, the file a link points at
        std::vector<std::string> logged;
        const char* kept_as = nullptr; // the damaged copy, in the folder
    };
    const Case cases[] = {
        {"save: relative link to a private file outside",
         [](const fs::path& d, const fs::path&) { fs::create_symlink("../outside/private.txt", d / kSave); },
         "secret", {leads_out, link_not_kept}},
        {"save: absolute link to a good save outside",
         [](const fs::path& d, const fs::path& t) { fs::create_symlink(t, d / kSave); },
         good, {leads_out, link_not_kept}},
        {"save: link to a good save inside",
         [&](const fs::path& d, const fs::path&) {
             write_file(d / "slots" / "one.txt", good);
             fs::create_symlink("slots/one.txt", d / kSave);
         },
         "secret", {"load game"}},
        {"save: link to a damaged file inside",
         [&](const fs::path& d, const fs::path&) {
             write_file(d / "other.txt", "junk");
             fs::create_symlink("other.txt", d / kSave);
         },
         "secret", {kDamaged + "unexpected record type", link_not_kept}},
        {"damaged copy: first name a dangling link out",
         [](const fs::path& d, const fs::path& t) {
             write_file(d / kSave, "junk");
             fs::create_symlink(t.parent_path() / "new.txt", d / "teshgame_july49.damaged.txt");
         },
         "secret", {"damaged save file kept as teshgame_july49.damaged-2.txt"}, "teshgame_july49.damaged-2.txt"},
        {"damaged copy: first name a link to a private file",
         [](const fs::path& d, const fs::path& t) {
             write_file(d / kSave, "junk");
             fs::create_symlink(t, d / "teshgame_july49.damaged.txt");
         },
         "secret", {"damaged save file kept as teshgame_july49.damaged-2.txt"}, "teshgame_july49.damaged-2.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root_ / c.what / "saves";
        const fs::path target = root_ / c.what / "outside" / "private.txt";
        write_file(target, c.target_bytes);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directories(dir);
        c.make(dir, target);
        std::vector<std::string> links;
        std::vector<std::pair<fs::path, std::string>> files{{target, c.target_bytes}};
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.is_symlink()) links.push_back(e.path().filename().string());
            else if (e.is_regular_file() && e.path().filename() != kSave) files.emplace_back(e.path(), read_text(e.path()));
        }

        const std::string log = start_up_log(dir);
        for (const auto& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.find(".damaged") == std::string::npos || e.is_symlink()) continue;
            EXPECT_EQ(name, c.kept_as ? c.kept_as : "(none)") << "a damaged copy";
            EXPECT_EQ(read_text(e.path()), "junk");
        }
        EXPECT_EQ(play_a_little(dir.string(), {kDamaged, kNotKept}), "");
        // The links but the save's own are still links; what they point at is untouched.
        for (const auto& name : links) {
            if (name == kSave) continue;
            EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        }
        for (const auto& [path, bytes] : files) EXPECT_EQ(read_text(path), bytes) << path;
        EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(target.parent_path() / "new.txt"));
        EXPECT_FALSE(fs::is_symlink(dir / kSave)) << "the first save replaces a link with a file";
    }
}

// A folder that cannot be made (its parent is a file) refuses every write,
// for root as well.
TEST_F(HostileStorage, SaveFolderThatCannotBeMadeStillPlays) {
    write_file(root_ / "plain-file", "x");
    fs::path dir = root_ / "plain-file" / "saves";
    EXPECT_EQ(play_a_little(dir.string(), {kSaveFailed}), "");
    EXPECT_FALSE(fs::exists(dir));
}

// A full disk from the first frame: no save can be written at all.
TEST_F(HostileStorage, FullStorageFromTheStartStillPlays) {
    fs::path dir = root_ / "full";
    fs::create_directories(dir);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
    std::string problems = play_a_little(dir.string(), {kSaveFailed});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(fs::exists(dir / kSave));
}

// Read-only folders, with and without a save in them. As root, permissions
// do not stop writes, so these run in a child process as an ordinary user.
TEST_F(HostileStorage, ReadOnlySaveFolderStillPlays) {
    fs::path empty = root_ / "read-only-empty";
    fs::path kept = root_ / "read-only-kept";
    fs::path damaged = root_ / "read-only-damaged";
    fs::create_directories(empty);
    write_file(kept / kSave, bytes_text(encode_save(SaveData{})));
    write_file(damaged / kSave, "junk");
    struct Case {
        fs::path dir;
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        {empty, {kSaveFailed}},
        {kept, {kSaveFailed}},
        {damaged, {kSaveFailed, kDamaged, kNotKept}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.filename().string());
        Unprivileged r = run_unprivileged(c.dir, [&] { return play_a_little(c.dir.string(), c.allowed); });
        if (r.skipped) GTEST_SKIP() << "cannot make a folder read-only here (no user to drop to)";
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
    // Nothing changed in them.
    EXPECT_TRUE(fs::is_empty(empty));
    std::ifstream in(damaged / kSave);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "junk");
}

class HostileSoak : public ::testing::TestWithParam<PlatformKind> {};

// Random play on a read-only folder that holds a save: every save fails, the
// file stays as it was and decodes, and the game's invariants hold.
TEST_P(HostileSoak, ReadOnlySaveFolder) {
    std::random_device rd;
    fs::path root = fs::temp_directory_path() / ("latchkey-hostile-soak-" + std::to_string(rd()));
    fs::path dir = root / "saves";
    write_file(dir / kSave, bytes_text(encode_save(SaveData{})));
    SoakOptions o;
    fs::path demo = fs::path(LK_SOURCE_DIR) / "scenes" / "demo";
    o.scene = fs::exists(demo / "scene.json") ? demo.string() : std::string(LK_TEST_DATA) + "/items_panel";
    o.kind = GetParam();
    o.frames = 5000;
    o.seed = 7;
    o.save_dir = dir.string();
    o.saves_fail = true;
    Unprivileged r = run_unprivileged(dir, [&] {
        SoakReport rep = run_soak(o);
        std::string out;
        for (auto& f : rep.failures) out += f + "\n";
        if (rep.saves != 0) out += std::to_string(rep.saves) + " saves went through a read-only folder\n";
        return out;
    });
    std::error_code ec;
    if (!r.skipped) {
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
    fs::remove_all(root, ec);
    if (r.skipped) GTEST_SKIP() << "cannot make a folder read-only here (no user to drop to)";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileSoak,
                         ::testing::Values(PlatformKind::Desktop, PlatformKind::Android, PlatformKind::Web),
                         [](const ::testing::TestParamInfo<PlatformKind>& p) {
                             return std::string(platform_kind_name(p.param));
                         });

} // namespace
} // namespace lk::test
