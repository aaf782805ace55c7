/*
 * Exercises file storage on a real temporary folder, and the choice of the default data folder
 * from environment variables. The storage tests write through FileStorage, then look at the folder
 * itself as well as reading back, so that stray temporaries and folders made too early are
 * noticed. Failures are provoked with means of the system: a directory in the way, a file size
 * limit, a folder without write permission. Folder permissions, process limits and environment
 * variables outlive a test body, so whatever a test changes has to be put back before the next one
 * runs.
 */
#include "platform/services/file_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lk {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Gives each test an empty folder of its own, root_, and removes it afterwards.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart and the test name keeps tests within one run
        // apart.
        root_ = fs::temp_directory_path() /
                ("lk-storage-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that was killed may have left a folder of the same name, and its files would spoil
        // the listings.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // ReadOnlyFolderKeepsOldFile takes away write permission, without which the entries could
        // not be deleted. The error_code overloads keep a failed cleanup from throwing.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    // Everything in the folder: a failed write must leave no temporary behind.
    static std::vector<std::string> listing(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no particular order; sorting makes the result
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes "old" as save.json, then checks a failing `attempt` left it alone.
    template <typename Attempt>
    void expect_old_file_kept(Attempt attempt) {
        FileStorage storage(root_.string());
        ASSERT_TRUE(storage.write_atomic("save.json", bytes_of("old"), nullptr));
        std::string error;
        // `attempt` gets the storage and an error pointer and returns the result of its write. It
        // must both fail and explain why.
        EXPECT_FALSE(attempt(storage, &error));
        EXPECT_FALSE(error.empty());
        // Still 1 from the write of "old": a failed write is not counted.
        EXPECT_EQ(storage.write_count(), 1);
        auto kept = storage.read("save.json", nullptr);
        // Stops here if the file is gone, since the next line dereferences the optional.
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, bytes_of("old"));
        EXPECT_EQ(listing(root_), std::vector<std::string>{"save.json"});
    }

    fs::path root_;
};

// Two folder levels are missing at first, and the write has to create both.
TEST_F(FileStorageTest, CreatesMissingFoldersAndReplacesWholeFile) {
    fs::path folder = root_ / "a" / "b";
    FileStorage storage(folder.string());
    // data_path() ends in a slash even though the folder was given without one.
    EXPECT_EQ(storage.data_path(), folder.string() + "/");
    EXPECT_FALSE(storage.exists("save.json"));

    std::string error;
    // The first contents are longer than the second on purpose: if the file were overwritten in
    // place without being cut, the tail of the old text would show up in the read below.
    ASSERT_TRUE(storage.write_atomic("save.json", bytes_of("first, longer contents"), &error)) << error;
    ASSERT_TRUE(storage.write_atomic("save.json", bytes_of("second"), &error)) << error;

    EXPECT_TRUE(storage.exists("save.json"));
    auto back = storage.read("save.json", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, bytes_of("second"));
    EXPECT_EQ(storage.write_count(), 2);
    EXPECT_EQ(listing(folder), std::vector<std::string>{"save.json"});
}

// Kept in memory, the files behave as on disk and the folder is never
// touched; a copy takes the files as they are and goes its own way.
TEST_F(FileStorageTest, FilesKeptInMemoryNeverReachTheFolder) {
    // This folder is never created by the test, so its mere existence later would prove that the
    // disk was touched.
    const fs::path folder = root_ / "data";
    FileStorage storage(folder.string());
    storage.keep_in_memory();
    std::string error;
    EXPECT_FALSE(storage.exists("save.bin"));
    EXPECT_FALSE(storage.read("save.bin", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(storage.write_atomic("save.bin", bytes_of("one"), nullptr));
    bool taken = false;
    // create_private refuses a name already in use and says so through `taken`, which lets a
    // caller tell this from other failures.
    EXPECT_FALSE(storage.create_private("save.bin", bytes_of("two"), &error, &taken));
    EXPECT_TRUE(taken);
    ASSERT_TRUE(storage.create_private("other.bin", bytes_of("three"), nullptr, &taken));
    EXPECT_TRUE(storage.exists("save.bin"));
    EXPECT_EQ(*storage.read_no_follow("save.bin", nullptr), bytes_of("one"));
    // The two successes count, one from write_atomic and one from create_private; the refused
    // "two" does not.
    EXPECT_EQ(storage.write_count(), 2);
    // The name rules hold in memory too, where no path is ever opened.
    EXPECT_FALSE(storage.write_atomic("../out.bin", bytes_of("x"), nullptr));
    EXPECT_FALSE(fs::exists(folder));

    FileStorage copy(folder.string());
    copy.keep_in_memory();
    copy.copy_memory(storage);
    // Overwriting in the copy must leave the original at "one", while "other.bin", not written
    // since, is still found in the copy.
    ASSERT_TRUE(copy.write_atomic("save.bin", bytes_of("four"), nullptr));
    EXPECT_EQ(*copy.read("save.bin", nullptr), bytes_of("four"));
    EXPECT_EQ(*storage.read("save.bin", nullptr), bytes_of("one"));
    EXPECT_EQ(*copy.read("other.bin", nullptr), bytes_of("three"));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FileStorageTest, RefusesNamesThatLeaveTheFolder) {
    fs::path folder = root_ / "data";
    FileStorage storage(folder.string());
    // ".." is refused even inside a name, as in "x..y". The last entry gives its length, because a
    // plain literal would end at the NUL and become the valid name "a".
    const std::vector<std::string> bad = {"", ".", "..", "../save", "a/b", "/etc", "a\\b", "x..y",
                                          std::string("a\0b", 3)};
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(storage.write_atomic(name, bytes_of("x"), &error));
        EXPECT_FALSE(error.empty());
        // Cleared so that the message checked next can only come from read().
        error.clear();
        EXPECT_FALSE(storage.read(name, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(storage.exists(name));
    }
    // Refused before any access: not even the folder was made.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(storage.write_count(), 0);
}

// A directory counts as no file: exists() is false for it just as for a missing name.
TEST_F(FileStorageTest, ReadingMissingOrNonFileFails) {
    FileStorage storage(root_.string());
    fs::create_directory(root_ / "dir");
    for (const char* name : {"missing.json", "dir"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(storage.read(name, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(storage.exists(name));
    }
}

// The limit of 8 bytes applies to reading alone: 9 bytes are written without complaint and refused
// when read back, while exactly 8 still fit.
TEST_F(FileStorageTest, CapsReadSize) {
    FileStorage storage(root_.string(), 8);
    ASSERT_TRUE(storage.write_atomic("fits", bytes_of("12345678"), nullptr));
    ASSERT_TRUE(storage.write_atomic("big", bytes_of("123456789"), nullptr));
    EXPECT_TRUE(storage.read("fits", nullptr));
    std::string error;
    EXPECT_FALSE(storage.read("big", &error));
    EXPECT_NE(error.find("file too large"), std::string::npos) << error;
}

TEST_F(FileStorageTest, FolderThatCannotBeCreatedFails) {
    // The unnamed stream closes at the end of the statement, so a regular file now stands where
    // the storage needs a parent folder.
    std::ofstream(root_ / "blocker") << "a file, not a folder";
    FileStorage storage((root_ / "blocker" / "data").string());
    std::string error;
    EXPECT_FALSE(storage.write_atomic("save.json", bytes_of("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(storage.read("save.json", nullptr));
}

// A regular file cannot be renamed over a directory. The listing afterwards must hold the
// directory alone, with no temporary beside it.
TEST_F(FileStorageTest, FailedRenameOverDirectoryLeavesNoTemporary) {
    FileStorage storage(root_.string());
    fs::create_directory(root_ / "save.json");
    std::string error;
    EXPECT_FALSE(storage.write_atomic("save.json", bytes_of("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root_ / "save.json"));
    EXPECT_EQ(listing(root_), std::vector<std::string>{"save.json"});
    EXPECT_EQ(storage.write_count(), 0);
}

// A file size limit makes the data write fail halfway, like a full disk,
// and works even for root.
TEST_F(FileStorageTest, FullDiskKeepsOldFile) {
    expect_old_file_kept([](FileStorage& storage, std::string* error) {
        rlimit saved{};
        // Returning false here does not pass the test by accident: the error text is still empty,
        // and expect_old_file_kept requires one.
        if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
        rlimit small = saved;
        // Only the soft limit is lowered, so it can be raised again without privileges. The write
        // of 64 KiB is 64 times the 1024 bytes allowed.
        small.rlim_cur = 1024;
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead.
        auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        bool ok = storage.write_atomic("save.json", std::vector<std::uint8_t>(64 * 1024, 'n'), error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, old_handler);
        // The limit and the handler are back in place by now, so the checks that follow run under
        // normal conditions.
        return ok;
    });
}

TEST_F(FileStorageTest, ReadOnlyFolderKeepsOldFile) {
    FileStorage storage(root_.string());
    ASSERT_TRUE(storage.write_atomic("save.json", bytes_of("old"), nullptr));
    // Read and execute still allow listing the folder and opening its files, but not creating,
    // renaming or removing entries.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Root ignores permission bits. If the probe can be created the test would prove nothing,
        // so it removes the probe and skips.
        std::ofstream probe(root_ / "probe");
        if (probe) {
            probe.close();
            fs::remove(root_ / "probe");
            GTEST_SKIP() << "permissions do not stop writes here (running as root)";
        }
    }
    std::string error;
    EXPECT_FALSE(storage.write_atomic("save.json", bytes_of("new"), &error));
    EXPECT_FALSE(error.empty());
    auto kept = storage.read("save.json", nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, bytes_of("old"));
}

// Saves both variables before each test and restores them after it, since the environment is
// shared by the whole process.
class DefaultDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // nullopt means the variable was unset, which differs from set but empty and is
            // restored differently.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // Must keep the order of the list in SetUp: saved_ is matched to the names by index.
        const char* names[] = {"XDG_DATA_HOME", "HOME"};
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) ::setenv(names[i], saved_[i]->c_str(), 1);
            else ::unsetenv(names[i]);
        }
    }
    // A null value removes the variable.
    static void set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }

    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DefaultDataFolderTest, PrefersAbsoluteXdgDataHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // XDG_DATA_HOME counts only as an absolute path; empty, relative or unset, it gives way to
    // .local/share under HOME. A trailing slash in either variable is not doubled.
    const Case cases[] = {
        {"/xdg", "/home/u", "/xdg/latchkey/com.example.game/"},
        {"/xdg/", "/home/u", "/xdg/latchkey/com.example.game/"},
        {"", "/home/u", "/home/u/.local/share/latchkey/com.example.game/"},
        {"relative", "/home/u", "/home/u/.local/share/latchkey/com.example.game/"},
        {nullptr, "/home/u/", "/home/u/.local/share/latchkey/com.example.game/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(default_data_folder("com.example.game"), c.expected);
    }
}

// Whatever the id, the result must be a single folder directly below the prefix.
TEST_F(DefaultDataFolderTest, AppIdBecomesOneSafeFolder) {
    set("XDG_DATA_HOME", "/xdg");
    const std::string prefix = "/xdg/latchkey/";
    for (const char* id : {"../../etc", "a/b", "a\\b", "..", ".", "", "x/../y"}) {
        SCOPED_TRACE(id);
        std::string folder = default_data_folder(id);
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
        std::string leaf = folder.substr(prefix.size());
        ASSERT_FALSE(leaf.empty());
        // The first slash is also the last character, so the id added no further level.
        EXPECT_EQ(leaf.find('/'), leaf.size() - 1) << folder;
        EXPECT_EQ(leaf.find(".."), std::string::npos) << folder;
        // "./" would name the shared latchkey folder itself instead of one for the app.
        EXPECT_NE(leaf, "./");
    }
}

} // namespace
} // namespace lk
