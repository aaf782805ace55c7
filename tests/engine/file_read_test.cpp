// Reading scene files from disk: whole files and heads through C stdio, and
// the scene loader's answers for missing, unreadable and foreign files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "assembly/game_registry.h"
#include "engine/file_read.h"
#include "engine/scene_loader.h"
#include "platform/components.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("file_read_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_TRUE(f);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return p.string();
    }

    fs::path dir_;
};

// A valid PNG signature and IHDR of a 3 x 2 image; the loader only reads the head.
std::string png_head() {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 29);
    return s + std::string(40, '\0');
}

TEST_F(FileReadTest, WholeFilesAndHeads) {
    // Larger than one read chunk, so the loop's joins are exercised.
    std::string big(40000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    std::string path = write("big.bin", big);
    struct Case {
        std::size_t limit;
        bool whole;
        FileRead status;
        std::size_t size;
    } cases[] = {
        {big.size(), true, FileRead::Ok, big.size()},     // exactly at the limit
        {big.size() - 1, true, FileRead::TooLarge, 0},    // one byte over
        {64, false, FileRead::Ok, 64},                    // a head
        {100000, false, FileRead::Ok, big.size()},        // a head longer than the file
        {0, false, FileRead::Ok, 0},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(read_file(path, out, c.limit, c.whole), c.status) << c.limit << " " << c.whole;
        EXPECT_EQ(out.size(), c.size) << c.limit << " " << c.whole;
        EXPECT_EQ(out, big.substr(0, c.size));
    }
    std::string out = "stale";
    EXPECT_EQ(read_file(write("empty.bin", ""), out, 10), FileRead::Ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file((dir_ / "nothing.bin").string(), out, 10), FileRead::Missing);
    // A folder opens on some systems but cannot be read as a file.
    EXPECT_NE(read_file(dir_.string(), out, 10), FileRead::Ok);
}

TEST_F(FileReadTest, SceneFilesFromDisk) {
    const std::string scene = R"({"format": "latchkey-scene-1", "root": {"name": "Root", "children": [
        {"name": "A", "sprite": {"image": "a.png"}}, {"name": "B", "sprite": {"image": "b.png"}}]}})";
    write("ok/scene.json", scene);
    write("ok/a.png", png_head());
    write("ok/b.png", png_head());
    auto r = load_scene((dir_ / "ok").string(), game_registry());
    ASSERT_TRUE(r.ok()) << r.errors[0].format();
    Node* a = r.scene->root->find("A");
    ASSERT_TRUE(a && a->get<SpriteRenderer>() && a->get<SpriteRenderer>()->texture());
    EXPECT_EQ(a->get<SpriteRenderer>()->texture()->width, 3);
    EXPECT_EQ(a->get<SpriteRenderer>()->texture()->height, 2);

    // Pictures that are not PNG images, or too short to say their size.
    write("bad/scene.json", scene);
    write("bad/a.png", "GIF89a this is no PNG");
    write("bad/b.png", png_head().substr(0, 20));
    r = load_scene((dir_ / "bad").string(), game_registry());
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_NE(r.errors[0].message.find("\"a.png\" is not a PNG image"), std::string::npos) << r.errors[0].format();
    EXPECT_NE(r.errors[1].message.find("\"b.png\" is not a PNG image"), std::string::npos) << r.errors[1].format();

    // No scene file in the folder, no folder at all.
    fs::create_directories(dir_ / "empty");
    for (const fs::path& p : {dir_ / "empty", dir_ / "nowhere", dir_ / "nowhere" / "scene.json"}) {
        r = load_scene(p.string(), game_registry());
        ASSERT_EQ(r.errors.size(), 1u) << p;
        EXPECT_EQ(r.errors[0].message, "cannot read the scene file") << p;
    }
}

} // namespace
} // namespace lk
