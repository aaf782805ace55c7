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

#include "core/nrbf_writer.h"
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
