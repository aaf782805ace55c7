// The fuzz targets' seed corpora replayed through the same checks (so this
// runs under the sanitizers in CI too), and the inputs the fuzzers found,
// each with what went wrong before it was mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_checks.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> corpus(const char* target) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(fs::path(LK_FUZZ_DIR) / target))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FuzzCorpus, EverySeedPassesItsTargetsChecks) {
    const std::string assets = std::string(LK_FUZZ_DIR) + "/assets";
    struct Target {
        const char* name;
        std::function<std::string(const std::string&)> check;
    };
    const Target targets[] = {
        {"save_reader", [](const std::string& s) { return fuzz::check_save_reader(bytes_of(s)); }},
        {"scene_loader", [&](const std::string& s) { return fuzz::check_scene_loader(s, assets); }},
        {"json_array", [](const std::string& s) { return fuzz::check_json_array(s); }},
        {"web_address", [](const std::string& s) { return fuzz::check_web_address(s); }},
    };
    for (const auto& t : targets) {
        auto files = corpus(t.name);
        EXPECT_FALSE(files.empty()) << t.name;
        for (const auto& f : files) EXPECT_EQ(t.check(read_file(f)), "") << f;
    }
}

// Found by the scene loader's fuzzer: a top-level key holding '~' was made
// into a JSON pointer by pasting, which threw and ended the program.
TEST(FuzzFound, TopLevelKeysWithPointerSyntaxAreReportedNotFatal) {
    const std::string text = "{\"format\": \"latchkey-scene-1\",\n \"g~ame\": {}, \"a/b~1\": 1,\n"
                             " \"root\": {\"name\": \"Root\"}}";
    SceneLoadResult r = load_scene_text(text, "", "scene.json", game_registry());
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].format(), "scene.json:2:2: unknown key \"g~ame\" at the top of the scene");
    EXPECT_EQ(r.errors[1].format(), "scene.json:2:15: unknown key \"a/b~1\" at the top of the scene");
}

// Found by the JSON array fuzzer: the parser ends the text at a NUL byte, so
// a body closing the wrapper itself (`...]}` then NUL) passed as an array; and
// a body adding a second "data" key to the wrapper passed as one too.
TEST(FuzzFound, FetchedBodiesThatAreNotOneBareArrayAreRefused) {
    const std::string refused[] = {
        "[{\"Gameurl\":\"https://a.example/\"}]}\0"s,
        "[]\0 trailing"s,
        "1, \"data\": [{\"Gameurl\":\"https://evil.example/\"}]",
        "[], \"data\": []",
    };
    for (const auto& body : refused) {
        EXPECT_FALSE(JsonHelper::GetArray<fuzz::FetchedRecord>(body)) << body;
        EXPECT_EQ(fuzz::check_json_array(body), "") << body;
    }
    auto ok = JsonHelper::GetArray<fuzz::FetchedRecord>(R"([{"Gameurl":"https://a.example/","x":[1]}])");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)[0].Gameurl, "https://a.example/");
}

// Deep nesting once crashed JSON readers' destructors; every reader of
// outside data gives an answer instead.
TEST(FuzzFound, DeeplyNestedInputGivesAnAnswer) {
    const int depth = 100000;
    const std::string open(depth, '['), close(depth, ']');
    EXPECT_FALSE(JsonHelper::GetArray<fuzz::FetchedRecord>(open));
    EXPECT_FALSE(JsonHelper::GetArray<fuzz::FetchedRecord>(open + close));
    EXPECT_FALSE(JsonHelper::GetArray<fuzz::FetchedRecord>("[{\"Gameurl\":" + open + close + "}]"));

    SceneLoadResult r = load_scene_text("{\"root\":" + open + close + "}", "", "scene.json", game_registry());
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors[0].message.find("nesting deeper than"), std::string::npos) << r.errors[0].message;

    // Class records nested inline, each inside the one before.
    std::string nested = "\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00"s;
    for (int i = 0; i < 30000; ++i) nested += "\x05\x01\x00\x00\x00\x0fGlobal+SaveData\x01\x00\x00\x00\x01x\x04"s;
    SaveData s;
    std::string error;
    EXPECT_FALSE(decode_save(bytes_of(nested), s, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace lk::test
