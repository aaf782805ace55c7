// The save codec against mono's BinaryFormatter, both ways: our bytes must be
// mono's bytes for the same state, and each side must read what the other wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "core/save_json.h"

namespace lk {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Bytes read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string mono = LK_MONO, tool = LK_SAVETOOL;
        if (mono.empty() || tool.empty() || !fs::exists(tool))
            GTEST_FAIL() << "mono or SaveTool.exe is missing (mono: \"" << mono << "\", tool: \"" << tool
                         << "\"). Install the mono-mcs and mono-runtime packages (scripts/test does) and "
                            "configure again; filter these tests out with --gtest_filter=-'Interop*'.";
        dir_ = fs::temp_directory_path() /
               ("latchkey-interop-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Runs SaveTool.exe; its standard output, or a test failure.
    std::string tool(const std::vector<std::string>& args) {
        const fs::path out = dir_ / "stdout.txt";
        std::string cmd = shell_quote(LK_MONO);
        cmd.append(" ").append(shell_quote(LK_SAVETOOL));
        for (auto& a : args) cmd.append(" ").append(shell_quote(a));
        cmd.append(" >").append(shell_quote(out.string())).append(" 2>&1");
        int rc = std::system(cmd.c_str());
        const Bytes text = read_bytes(out);
        std::string s(text.begin(), text.end());
        EXPECT_EQ(rc, 0) << cmd << "\n" << s;
        return s;
    }

    // Mono writes `state` from our JSON form: its bytes.
    Bytes mono_write(const SaveData& state) {
        write_bytes(dir_ / "state.json", save_to_json(state).dump());
        tool({"write", (dir_ / "state.json").string(), (dir_ / "mono.bin").string()});
        return read_bytes(dir_ / "mono.bin");
    }

    // Mono reads `bytes`: the state in our JSON form.
    nlohmann::json mono_read(const Bytes& bytes) {
        write_bytes(dir_ / "ours.bin", std::string(bytes.begin(), bytes.end()));
        return nlohmann::json::parse(tool({"read", (dir_ / "ours.bin").string()}), nullptr, false);
    }

    fs::path dir_;
};

SaveData with_list(std::vector<int> items, int capacity, int version) {
    SaveData s;
    s.inv_arr = InvList::restore(std::move(items), capacity, version);
    return s;
}

TEST_F(Interop, SameBytesAndStateBothWays) {
    SaveData all;
    for (auto* f : {&all.hit_arr, &all.obj_eff_arr1, &all.obj_arr, &all.seen_arr, &all.code_arr, &all.door_arr})
        f->fill(true);
    SaveData resumed;
    resumed.resume = true;
    resumed.seen_arr[0] = resumed.code_arr[52] = resumed.door_arr[104] = true;

    struct Case {
        const char* what;
        SaveData state;
    } cases[] = {
        {"a new game", SaveData{}},
        {"every flag set", all},
        {"resume and a few flags", resumed},
        {"one unused slot", with_list({1, 2, 3, 4}, 5, 9)},
        {"255 unused slots", with_list(std::vector<int>(257, -3), 512, 300)},
        {"256 unused slots", with_list(std::vector<int>(256, 12345678), 512, 301)},
        {"an empty list of capacity 0", with_list({}, 0, 0)},
        {"extreme values", with_list({INT32_MIN, INT32_MAX}, 2, INT32_MAX)},
    };
    for (auto& c : cases) {
        const Bytes ours = encode_save(c.state);
        EXPECT_EQ(mono_write(c.state), ours) << c.what;
        EXPECT_EQ(mono_read(ours), save_to_json(c.state)) << c.what;
    }
}

// The same list operations on InvList and on mono's ArrayList end in the same file.
TEST_F(Interop, ListOperationsMatchArrayList) {
    struct Case {
        const char* ops;
        void (*apply)(InvList&);
    } cases[] = {
        {"add:5", [](InvList& l) { l.add(5); }},
        {"add:1,add:2,add:3,add:4,add:5", [](InvList& l) { for (int v = 1; v <= 5; ++v) l.add(v); }},
        {"add:7,remove:0,remove:0,remove:9,removeat:1,insert:0:6",
         [](InvList& l) { l.add(7), l.remove(0), l.remove(0), l.remove(9), l.remove_at(1), l.insert(0, 6); }},
        {"removeat:0,removeat:0,removeat:0,removeat:0", [](InvList& l) { for (int i = 0; i < 4; ++i) l.remove_at(0); }},
        {"clear,clear,insert:0:3", [](InvList& l) { l.clear(), l.clear(), l.insert(0, 3); }},
    };
    for (auto& c : cases) {
        SaveData ours;
        c.apply(ours.inv_arr);
        const fs::path out = dir_ / "replay.bin";
        tool({"replay", c.ops, out.string()});
        const Bytes theirs = read_bytes(out);
        EXPECT_EQ(theirs, encode_save(ours)) << c.ops;
        SaveData back;
        std::string error;
        EXPECT_TRUE(decode_save(theirs, back, error)) << c.ops << ": " << error;
        EXPECT_EQ(back, ours) << c.ops;
    }
}

} // namespace
} // namespace lk
