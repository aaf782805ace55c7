// The game's saves through FileStorage: bytes the file already holds are not
// written again, the newest save wins, the writer thread's work is on disk
// before anything reads it back or the storage goes, and its failures are
// reported once written off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/file_storage.h"

namespace fs = std::filesystem;

namespace lk {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// A missing file reads as an empty string, which lets a test poll for a file that is not there
// yet. Binary mode keeps the bytes as they are.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writer hands saves to a background thread, while InPlace writes within the save call itself. The
// parameterized tests run once in each mode.
enum class Mode { Writer, InPlace };

// Gives each test an empty folder of its own, named after the process and the test, and removes it
// afterwards.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // Parameterized test names contain a slash, as in
        // "AFailedSaveIsTriedAgainWithTheSameBytes/Writer", which would otherwise split the folder
        // name into two levels.
        for (char& c : name) if (c == '/') c = '_';
        root_ = fs::temp_directory_path() / ("lk-save-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

class StorageSave : public SaveFolder, public ::testing::WithParamInterface<Mode> {
protected:
    std::unique_ptr<FileStorage> make() {
        auto s = std::make_unique<FileStorage>(root_.string());
        if (GetParam() == Mode::Writer) s->start_writer();
        return s;
    }
};

TEST_P(StorageSave, BytesTheFileHoldsAreNotWrittenAgain) {
    auto storage = make();
    struct Step {
        const char* bytes;
        int disk_writes; // after this save
    };
    // Only the bytes held now matter, not earlier ones: the second "a" is skipped, but the last
    // one follows "b" and is written again as the third disk write.
    const Step steps[] = {{"a", 1}, {"a", 1}, {"b", 2}, {"b", 2}, {"b", 2}, {"a", 3}};
    int saves = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bytes);
        ASSERT_TRUE(storage->save("save.txt", bytes_of(s.bytes), nullptr));
        ++saves;
        // Asked before the file is read directly, because write_count() waits for the writer
        // thread; file_text() itself waits for nothing.
        EXPECT_EQ(storage->write_count(), saves) << "each save counts, written or not";
        EXPECT_EQ(storage->disk_writes(), s.disk_writes);
        EXPECT_EQ(file_text(root_ / "save.txt"), s.bytes);
    }
    // A file written another way is written over by the next save, whatever it held.
    ASSERT_TRUE(storage->write_atomic("save.txt", bytes_of("c"), nullptr));
    // "a" was also the last thing given to save() before "c" went in by write_atomic(). A storage
    // that still compared with that "a" would skip this save and leave "c" in the file.
    ASSERT_TRUE(storage->save("save.txt", bytes_of("a"), nullptr));
    storage->flush();
    EXPECT_EQ(file_text(root_ / "save.txt"), "a");
}

TEST_P(StorageSave, AFailedSaveIsTriedAgainWithTheSameBytes) {
    auto storage = make();
    fs::create_directories(root_ / "save.txt" / "inside"); // a folder cannot be replaced by a file
    // The second attempt uses the same bytes to show that a failed save is not remembered as what
    // the file holds.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string error;
        bool ok = storage->save("save.txt", bytes_of("a"), &error);
        // In Writer mode the failure is known only once the thread has tried, so the flush has to
        // come before the failures are taken.
        storage->flush();
        std::vector<std::string> failures = storage->take_save_failures();
        // A failure is reported by one route only: in place through the return value and error
        // text, with the writer through take_save_failures().
        if (GetParam() == Mode::InPlace) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find("save.txt"), std::string::npos) << error;
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_TRUE(ok) << "the writer thread finds out later";
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_NE(failures[0].find("save.txt"), std::string::npos) << failures[0];
        }
        EXPECT_TRUE(storage->take_save_failures().empty()) << "each failure is given once";
        EXPECT_EQ(storage->write_count(), 0);
    }
    // With the folder gone the same bytes can be written at last, and the count moves from 0 to 1.
    fs::remove_all(root_ / "save.txt");
    ASSERT_TRUE(storage->save("save.txt", bytes_of("a"), nullptr));
    EXPECT_EQ(storage->write_count(), 1);
    EXPECT_EQ(file_text(root_ / "save.txt"), "a");
}

INSTANTIATE_TEST_SUITE_P(Modes, StorageSave, ::testing::Values(Mode::Writer, Mode::InPlace),
                         [](const auto& p) { return p.param == Mode::Writer ? "Writer" : "InPlace"; });

// Held writes (the window before its first frame) show what waits and what wins.
using StorageWriter = SaveFolder;

std::string text_of(const std::optional<std::vector<std::uint8_t>>& b) {
    return b ? std::string(b->begin(), b->end()) : "none";
}

// Each case is a different way to reach a held save, and each must see "three", the last of three
// saves.
TEST_F(StorageWriter, TheNewestSaveWinsAndEveryReadWaitsForIt) {
    const fs::path file = root_ / "save.txt";
    using Storage = std::unique_ptr<FileStorage>;
    struct Case {
        const char* what;
        // Takes the owning pointer by reference so that the last case can destroy the storage and
        // then look at the file.
        std::function<std::string(Storage&)> read_back; // what the file holds by then
    };
    const Case cases[] = {
        {"read", [](Storage& s) { return text_of(s->read("save.txt", nullptr)); }},
        {"read_no_follow", [](Storage& s) { return text_of(s->read_no_follow("save.txt", nullptr)); }},
        {"write_count", [&](Storage& s) { return s->write_count() == 3 ? file_text(file) : "miscounted"; }},
        {"flush", [&](Storage& s) { s->flush(); return file_text(file); }},
        {"end of the storage", [&](Storage& s) { s.reset(); return file_text(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        Storage storage = std::make_unique<FileStorage>(root_.string());
        storage->start_writer();
        // Held before the first save; otherwise the thread might write "one" at once and the count
        // of disk writes would depend on timing.
        storage->hold_writes(true);
        for (const char* b : {"one", "two", "three"}) ASSERT_TRUE(storage->save("save.txt", bytes_of(b), nullptr));
        EXPECT_FALSE(fs::exists(file)) << "nothing is written while held";
        // The file is not there yet, so the answer has to come from the waiting save.
        EXPECT_TRUE(storage->exists("save.txt")) << "a save on its way exists";
        EXPECT_FALSE(fs::exists(file)) << "and asking does not wait for it";
        // The hold is never lifted here, so the read, the flush or the destruction must get the
        // waiting save written in spite of it.
        EXPECT_EQ(c.read_back(storage), "three");
        // Null after the case that ends the storage, which leaves no counters to ask.
        if (storage) {
            EXPECT_EQ(storage->disk_writes(), 1) << "the saves it replaced never reached the disk";
            EXPECT_EQ(storage->write_count(), 3) << "each save counts";
        }
    }
}

TEST_F(StorageWriter, ReleasedWritesReachTheDiskWithoutAWait) {
    FileStorage storage(root_.string());
    storage.start_writer();
    storage.hold_writes(true);
    ASSERT_TRUE(storage.save("save.txt", bytes_of("first"), nullptr));
    storage.hold_writes(false);
    // No flush: the writer thread gets there on its own.
    for (int i = 0; i < 10000 && file_text(root_ / "save.txt") != "first"; ++i) ::usleep(1000);
    // The loop gives up after 10000 sleeps of one millisecond, about ten seconds, so a writer that
    // never wakes fails here instead of hanging the test.
    EXPECT_EQ(file_text(root_ / "save.txt"), "first");
}

} // namespace
} // namespace lk
