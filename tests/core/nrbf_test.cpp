// The save file codec: exact bytes, round trips, other valid encodings, and a
// reader that refuses everything else with a clear message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/inv_list.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "core/save_json.h"

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Test bytes as text: hex pairs (spaces ignored) and 'text', which stands for
// a length-prefixed string. Every string here is shorter than 128 bytes.
Bytes b(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only whole tokens may be separated: a space inside a hex pair would make the pair read
        // wrongly.
        if (c == ' ' || c == '\n') continue;
        if (c == '\'') {
            std::size_t end = text.find('\'', i + 1);
            // One byte is enough for the length because the format's variable-length prefix uses a
            // single byte below 128. For example 'x' becomes 01 78.
            out.push_back(static_cast<std::uint8_t>(end - i - 1));
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                       text.begin() + static_cast<std::ptrdiff_t>(end));
            // Leaves the index on the closing quote, which the loop's own increment then steps
            // over.
            i = end;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        // Together with the loop's increment this moves past both digits of the pair.
        ++i;
    }
    return out;
}

std::string le(std::int32_t v) {
    // Going through unsigned gives negative numbers their two's complement bytes: le(-1) is
    // "ffffffff " and le(105) is "69000000 ". The trailing space only separates tokens and b()
    // drops it.
    auto u = static_cast<std::uint32_t>(v);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x ", u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF, u >> 24);
    return buf;
}

// Record type 9 is a reference to an object by id; the object itself may stand elsewhere in the
// file.
std::string ref(std::int32_t id) { return "09 " + le(id); }
// The first 08 is the record type for a typed primitive value, the second says that the value is
// an Int32. Each item therefore takes six bytes.
std::string item(std::int32_t v) { return "08 08 " + le(v); }

// After the root's id come a header id of -1 and the format version, major 1 and minor 0: 17 bytes
// in all.
std::string header(std::int32_t root) { return "00 " + le(root) + "ffffffff 01000000 00000000 "; }
std::string library(std::int32_t id) {
    return "0c " + le(id) + "'Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' ";
}

struct Member {
    const char* name;
    const char* type;  // BinaryTypeEnum
    const char* info;  // AdditionalInfo
};
// Type 07 is an array of primitives and 00 a single primitive, with info 01 for Boolean; 03 is a
// system class, whose info is its name. The order here is the default member order, and save_class
// picks members by their index in it.
const Member kSave[8] = {
    {"hit_arr", "07", "01"},  {"obj_eff_arr1", "07", "01"}, {"obj_arr", "07", "01"},
    {"seen_arr", "07", "01"}, {"code_arr", "07", "01"},     {"door_arr", "07", "01"},
    {"inv_arr", "03", "'System.Collections.ArrayList'"},    {"resume", "00", "01"},
};
// Type 05, an object array, has no additional info, hence the empty string; 08 is Int32.
const Member kList[3] = {{"_items", "05", ""}, {"_size", "00", "08"}, {"_version", "00", "08"}};

// The format groups the description by kind: the count, all names, all types, then all infos. One
// `order` drives the three loops so that they stay in step; the values that follow the class must
// be written in that same order.
template <std::size_t N>
std::string members(const Member (&m)[N], const std::vector<int>& order) {
    std::string s = le(static_cast<std::int32_t>(order.size()));
    for (int k : order) s += std::string("'") + m[k].name + "' ";
    for (int k : order) s += std::string(m[k].type) + " ";
    for (int k : order) s += std::string(m[k].info) + " ";
    return s;
}

// Class records up to their member values, members in `order`.
std::string save_class(std::int32_t id, std::int32_t lib, const std::vector<int>& order = {0, 1, 2, 3, 4, 5, 6, 7}) {
    // Record 05 describes a class from a library and ends with that library's id, which must be
    // declared earlier in the file.
    return "05 " + le(id) + "'Global+SaveData' " + members(kSave, order) + le(lib);
}
std::string list_class(std::int32_t id, const std::vector<int>& order = {0, 1, 2}) {
    // Record 04 is for system classes and carries no library id, so the member values follow the
    // infos directly.
    return "04 " + le(id) + "'System.Collections.ArrayList' " + members(kList, order);
}

std::string flags(std::int32_t id, std::initializer_list<int> set = {}) {
    // The length 0x69 is 105 and the 01 after it means Boolean. With one byte per flag the record
    // takes 1 + 4 + 4 + 1 + 105 = 115 bytes.
    std::string s = "0f " + le(id) + "69000000 01 ";
    for (int i = 0; i < 105; ++i) s += std::find(set.begin(), set.end(), i) != set.end() ? "01" : "00";
    return s + " ";
}

// The first three values are _items, _size and _version. The item array, object 10, follows as a
// record of its own: 9 bytes of head and four items of 6 bytes.
const std::string kNewGameList = ref(10) + le(4) + le(4) + "10 " + le(10) + le(4) + item(0) + item(0) + item(0) + item(0);

// What BinaryFormatter writes for a new game, record by record; `list` is
// the ArrayList's member values and its item array.
std::string golden_text(const std::string& list = kNewGameList) {
    // The header ends at byte 17 and the library at byte 93. Ids run in file order: 1 is the root,
    // 2 the library, 3 to 8 the flag arrays, 9 the list and 10 its item array.
    std::string s = header(1) + library(2) + save_class(1, 2);
    // These seven references start at byte 237 and take 5 bytes each, which puts the resume flag
    // at byte 272.
    for (int id = 3; id <= 9; ++id) s += ref(id);
    s += "00 ";  // resume
    // The arrays start at byte 273 and lie 115 bytes apart, so object 4 is at byte 388. The
    // refusal cases below name these positions, so a change to the layout here shifts them.
    for (int id = 3; id <= 8; ++id) s += flags(id);
    return s + list_class(9) + list + "0b";
}

// The first occurrence of `from` replaced by `to`.
Bytes patch(const Bytes& in, const std::string& from, const std::string& to) {
    Bytes f = b(from), t = b(to), out = in;
    auto it = std::search(out.begin(), out.end(), f.begin(), f.end());
    if (it == out.end()) {
        // A pattern that no longer matches must fail the test; otherwise a case would quietly run
        // on an undamaged file.
        ADD_FAILURE() << "pattern not found: " << from;
        return out;
    }
    // Erasing invalidates the old iterator, so the returned one is used for the insert. The
    // replacement may be longer or shorter than the pattern, in which case later bytes move.
    it = out.erase(it, it + static_cast<std::ptrdiff_t>(f.size()));
    out.insert(it, t.begin(), t.end());
    return out;
}

SaveData decoded(const Bytes& bytes) {
    SaveData s;
    std::string error;
    EXPECT_TRUE(decode_save(bytes, s, error)) << error;
    return s;
}

SaveData five_entry_state() {
    SaveData s;
    // The default list is full with four entries at capacity 4, so this add doubles the capacity
    // to 8 and raises the version from 4 to 5.
    s.inv_arr.add(5);
    return s;
}

// A state that touches every field, with a list no run of adds produces.
SaveData rich_state() {
    SaveData s;
    s.hit_arr[0] = s.hit_arr[3] = true;
    s.obj_arr[104] = true;
    s.code_arr[1] = true;
    s.door_arr[50] = s.door_arr[104] = true;
    // Growth by adding goes 4, 8, 16 and so on, so a capacity of 5 comes back only if the codec
    // really stores it; the same holds for version 42 with just two entries.
    s.inv_arr = InvList::restore({7, 8}, 5, 42);
    s.resume = true;
    return s;
}

TEST(NrbfWriter, WritesWhatBinaryFormatterWrites) {
    const Bytes golden = b(golden_text());
    // Checks the test's own text first: the byte positions expected in the error messages rest on
    // this size.
    EXPECT_EQ(golden.size(), 1075u);
    EXPECT_EQ(encode_save(SaveData{}), golden);

    // Capacity 8 for five entries; the three unused slots are one null run.
    const std::string five = ref(10) + le(5) + le(5) + "10 " + le(10) + le(8) + item(0) + item(0) + item(0) +
                             item(0) + item(5) + "0d 03";
    EXPECT_EQ(encode_save(five_entry_state()), b(golden_text(five)));
}

TEST(NrbfWriter, PicksTheShortestNullRunRecord) {
    // One null takes the single byte 0a, 2 to 255 take 0d with a one-byte count, and more take 0e
    // with a four-byte count. Capacity 256 with one entry leaves 255 nulls, "0d ff"; with no entry
    // it leaves 256 and needs the longer record.
    struct Case {
        std::size_t size;
        int capacity;
        std::string tail;  // after the items, before MessageEnd
    } cases[] = {
        {4, 4, ""},
        {4, 5, "0a"},
        {1, 256, "0d ff"},
        {0, 256, "0e " + le(256)},
        {2, InvList::max_capacity, "0e " + le(InvList::max_capacity - 2)},
        {0, 0, ""},
    };
    for (auto& c : cases) {
        SaveData s;
        // Parentheses matter here: with braces the vector would hold the two numbers themselves
        // instead of `size` nines.
        s.inv_arr = InvList::restore(std::vector<int>(c.size, 9), c.capacity, 3);
        Bytes bytes = encode_save(s);
        Bytes tail = b(c.tail + "0b");
        // Keeps the iterator arithmetic below from reaching before the start of the buffer.
        ASSERT_GE(bytes.size(), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())))
            << "capacity " << c.capacity;
        EXPECT_EQ(decoded(bytes), s) << "capacity " << c.capacity;
    }
}

TEST(NrbfRoundTrip, DecodeEncodeIsStable) {
    SaveData all;
    for (auto* f : {&all.hit_arr, &all.obj_eff_arr1, &all.obj_arr, &all.seen_arr, &all.code_arr, &all.door_arr})
        f->fill(true);
    all.resume = true;
    SaveData grown;
    // The values run from -7 to 298993, so they include a negative and numbers of several bytes.
    // With the four starting entries the list reaches 304 and its capacity doubles up to 512.
    for (int i = 0; i < 300; ++i) grown.inv_arr.add(i * 1000 - 7);
    // Only the first of the zeros goes, which leaves 303 entries and a run of 512 - 303 = 209
    // nulls to encode.
    grown.inv_arr.remove(0);
    SaveData extremes;
    // The version may be negative, since it wraps; the codec must not take that for damage.
    extremes.inv_arr = InvList::restore({INT32_MIN, INT32_MAX, -1}, 3, INT32_MIN);

    for (const SaveData& s : {SaveData{}, five_entry_state(), rich_state(), all, grown, extremes}) {
        const Bytes bytes = encode_save(s);
        const SaveData back = decoded(bytes);
        EXPECT_EQ(back, s);
        // The bytes must match too, so that loading and saving without a change leaves the file
        // identical.
        EXPECT_EQ(encode_save(back), bytes);
    }
}

// Other encodings of the same graph that a conforming writer may produce
// (mono's BinaryFormatter reads both).
TEST(NrbfReader, AcceptsOtherValidEncodings) {
    // Both texts describe rich_state(). The flag sets must go to the right member whatever its id:
    // 0 and 3 belong to hit_arr, 104 to obj_arr, 1 to code_arr, 50 and 104 to door_arr. Three
    // single 0a records and one "0d 03" mean the same three empty slots.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"other ids, the list before the record that refers to it, arrays in reverse, single nulls",
         header(50) + library(7) + list_class(60) + ref(61) + le(2) + le(42) + "10 " + le(61) + le(5) + item(7) +
             item(8) + "0a 0a 0a " + flags(56, {50, 104}) + flags(55, {1}) + flags(54) + flags(53, {104}) +
             flags(52) + flags(51, {0, 3}) + save_class(50, 7) + ref(51) + ref(52) + ref(53) + ref(54) + ref(55) +
             ref(56) + ref(60) + "01 0b"},
        {"members in another order, the list in place, libraries before values and items",
         header(1) + library(2) + save_class(1, 2, {7, 6, 5, 4, 3, 2, 1, 0}) + "01 " + library(30) +
             list_class(9, {2, 1, 0}) + le(42) + le(2) + ref(10) + library(31) + ref(3) + ref(4) + ref(5) +
             ref(6) + ref(7) + ref(8) + "10 " + le(10) + le(5) + library(32) + item(7) + item(8) + "0d 03 " +
             flags(3, {50, 104}) + flags(4, {1}) + flags(5) + flags(6, {104}) + flags(7) + flags(8, {0, 3}) + "0b"},
    };
    for (auto& c : cases) EXPECT_EQ(decoded(b(c.text)), rich_state()) << c.what;
}

TEST(NrbfReader, RefusesBadInputWithAClearReason) {
    const Bytes golden = b(golden_text());
    const Bytes five = encode_save(five_entry_state());
    auto with_end = [&](const std::string& before_end) {
        Bytes out = golden;
        // The last byte is MessageEnd. It is taken off and added again after the extra records, so
        // these stand inside the message and are not trailing bytes.
        out.pop_back();
        Bytes extra = b(before_end + "0b");
        out.insert(out.end(), extra.begin(), extra.end());
        return out;
    };
    // Object arrays each holding the next: 100,000 deep.
    Bytes deep = b(header(1) + library(2));
    // An object array with id 100 and one item, whose item is the next such array. The first inner
    // array starts at 93 + 9 = 102, and the reader must refuse it there, before it goes any
    // deeper.
    const Bytes level = b("10 " + le(100) + le(1));
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), level.begin(), level.end());
    Bytes huge = golden;
    // One byte over the limit, padded with zeros after a valid message. The expected error names
    // the size, so that check has to come before any complaint about trailing bytes.
    huge.resize(max_save_bytes + 1);
    // A whole new-game file but for the item array's length, its rest one null run.
    auto long_items = [](std::int32_t length) {
        // The null run is length - 4, which together with the four items fills the array exactly.
        // The length is then the only thing wrong, and it must be refused without reserving that
        // many slots' worth of file data.
        return b(golden_text(ref(10) + le(4) + le(4) + "10 " + le(10) + le(length) + item(0) + item(0) + item(0) +
                             item(0) + "0e " + le(length - 4)));
    };

    // A patch hits the first match, so the patterns include neighbouring bytes where a short one
    // would be ambiguous: "01 02000000 09" is the info of resume, the class's library id and the
    // start of the first reference, and item(0) followed by 0b can only be the last item.
    struct Case {
        const char* what;
        Bytes bytes;
        // Byte positions are part of the expected text where they are given. For the new-game file
        // the item array starts at 1041, its length is at 1046, the items start at 1050 and
        // MessageEnd is at 1074.
        std::string error;  // a part of the message
    } cases[] = {
        {"empty", {}, "truncated at byte 0 while reading SerializationHeaderRecord"},
        {"garbage", b("de ad be ef"), "unexpected record type 0xDE at byte 0"},
        {"version 1.1", patch(golden, "01000000 00000000 0c", "01000000 01000000 0c"),
         "unsupported format version 1.1 at byte 9"},
        {"unknown record type", patch(golden, "0f 03000000", "15 03000000"), "unexpected record type 0x15 at byte 273"},
        {"BinaryObjectString", with_end("06 " + le(11) + "'x'"), "unexpected record type 0x06 at byte 1074"},
        {"ClassWithId", with_end("01 " + le(11) + le(9)), "unexpected record type 0x01 at byte 1074"},
        {"class name", patch(golden, "'Global+SaveData'", "'Global+SaveDatX'"), "unexpected class \"Global+SaveDatX\""},
        {"list as a user class", patch(golden, "04 09000000 'System.Collections.ArrayList'", "05 09000000 'System.Collections.ArrayList'"),
         "class \"System.Collections.ArrayList\" in a ClassWithMembersAndTypes record"},
        {"member count", patch(golden, "'Global+SaveData' 08000000", "'Global+SaveData' ffffff7f"),
         "has 2147483647 members, expected 8"},
        {"string length", patch(golden, "0c 02000000 46", "0c 02000000 ffffffff07"),
         "truncated at byte 22 while reading BinaryLibrary LibraryName"},
        {"array length", patch(golden, "10 0a000000 04000000", "10 0a000000 ffffef7f"),
         "unexpected record type 0x0B at byte 1074 for item 4"},
        {"array length past ArrayList's largest", long_items(InvList::max_capacity + 1),
         "object array length 2146435072 at byte 1046 is more than an ArrayList holds (2146435071)"},
        {"array length of Int32's largest", long_items(0x7FFFFFFF), "object array length 2147483647 at byte 1046"},
        {"negative array length", patch(golden, "10 0a000000 04000000", "10 0a000000 ffffffff"), "negative array length"},
        {"null run too long", patch(five, "0d 03 0b", "0d 04 0b"), "null run of 4 at byte 1080 is longer than the 3 items left"},
        {"null run far too long", patch(five, "0d 03 0b", "0e ffffff7f 0b"), "null run of 2147483647"},
        {"empty null run", patch(five, "0d 03 0b", "0d 00 0b"), "null run of 0"},
        {"_size past the array", patch(golden, "0a000000 04000000 04000000", "0a000000 05000000 04000000"),
         "ArrayList._size 5 is larger than its item array (4)"},
        {"negative _size", patch(golden, "0a000000 04000000 04000000", "0a000000 ffffffff 04000000"), "_size -1 is negative"},
        {"null entry", patch(golden, item(0) + "0b", "0a 0b"), "inventory entry 3 is null"},
        {"entry past _size", patch(five, "0d 03", item(1) + "0d 02"), "entry at 5, past its _size 5"},
        {"list cycle", patch(golden, ref(10), ref(9)), "cyclic reference: ArrayList._items refers to object 9"},
        {"root cycle", patch(golden, ref(3), ref(1)), "cyclic reference: member hit_arr refers to object 1"},
        {"dangling", patch(golden, ref(3), ref(99)), "dangling reference: member hit_arr refers to object 99"},
        {"wrong kind", patch(golden, ref(4), ref(10)), "member obj_eff_arr1 refers to object 10 (at byte 1041), an object array"},
        {"duplicate id", patch(golden, "0f 04000000", "0f 03000000"), "duplicate object id 3 at byte 388 (first used at byte 273)"},
        {"duplicate library", patch(golden, "05 01000000", library(2) + "05 01000000"), "duplicate library id 2"},
        {"unknown library", patch(golden, "01 02000000 09", "01 05000000 09"), "unknown library id 5"},
        {"duplicate member", patch(golden, "'obj_arr'", "'hit_arr'"), "duplicate member \"hit_arr\" of Global+SaveData"},
        {"unknown member", patch(golden, "'resume'", "'resumX'"), "unknown member \"resumX\""},
        {"member type", patch(golden, "'System.Collections.ArrayList' 01 02000000", "'System.Collections.ArrayList' 08 02000000"),
         "member resume of Global+SaveData at byte 232 does not have the type the game declares"},
        {"invalid BinaryTypeEnum", patch(golden, "07 07 07 07 07 07 03 00", "07 07 07 07 07 07 03 09"), "invalid BinaryTypeEnum 9"},
        {"null member", patch(golden, ref(3), "0a"), "member hit_arr is null at byte 237"},
        {"array in place", patch(golden, ref(3), flags(3)), "array record at byte 237 in place of member hit_arr"},
        {"length 104", patch(golden, "0f 03000000 69000000", "0f 03000000 68000000"),
         "Boolean array at byte 273 has length 104; the game's flag arrays hold 105"},
        {"Int32 array", patch(golden, "0f 03000000 69000000 01", "0f 03000000 69000000 08"), "holds primitive type 8, expected Boolean"},
        {"flag 2", patch(golden, "0f 03000000 69000000 01 00", "0f 03000000 69000000 01 02"), "Boolean 2 at byte 283 is not 0 or 1"},
        {"resume 2", patch(golden, ref(9) + "00", ref(9) + "02"), "member resume is 2 at byte 272, not 0 or 1"},
        {"Int64 item", patch(golden, item(0), "08 09 0000000000000000"), "item 0 at byte 1050 has primitive type 9, expected Int32"},
        {"reference item", patch(golden, item(0), ref(3) + "00"), "unexpected record type 0x09 at byte 1050 for item 0"},
        {"root is the list", patch(golden, header(1), header(9)), "the root object 9 is an ArrayList"},
        {"root missing", patch(golden, header(1), header(77)), "the root object 77 is not in the file"},
        {"unreferenced object", with_end(flags(77)), "object 77 (at byte 1074) is not referenced from the root"},
        {"trailing bytes", [&] { Bytes t = golden; t.push_back(0); return t; }(), "1 trailing bytes after MessageEnd at byte 1075"},
        {"missing MessageEnd", Bytes(golden.begin(), golden.end() - 1), "missing MessageEnd: the file ends at byte 1074"},
        {"truncated array", Bytes(golden.begin(), golden.begin() + 278), "truncated at byte 278 while reading ArraySinglePrimitive length"},
        {"100,000 nested arrays", deep, "unexpected record type 0x10 at byte 102 for item 0"},
        {"over 1 MiB", huge, "a save file is at most 1048576 bytes"},
    };
    for (auto& c : cases) {
        // The target starts with a state unlike the default, so the check below notices both a
        // partly filled result and one reset to a new game.
        SaveData out = rich_state();
        std::string error;
        EXPECT_FALSE(decode_save(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << "\n  got: " << error << "\n want: " << c.error;
        EXPECT_EQ(out, rich_state()) << c.what << ": the target changed on failure";
    }

    // Every cut of a valid file is refused, wherever it falls.
    for (const Bytes* file : {&golden, &five}) {
        // The loop covers the empty input and stops one byte short of the full file, which is
        // valid.
        for (std::size_t n = 0; n < file->size(); ++n) {
            SaveData out;
            std::string error;
            ASSERT_FALSE(decode_save({file->data(), n}, out, error)) << "cut at " << n;
            // Which message appears depends on the cut: inside a record it is a truncation, while
            // a cut that removes just the final byte leaves every record whole and only MessageEnd
            // missing.
            EXPECT_TRUE(error.rfind("truncated at byte ", 0) == 0 || error.rfind("missing MessageEnd", 0) == 0)
                << "cut at " << n << ": " << error;
        }
    }
}

// Random damage to a valid file: refused with a reason, or (a flipped flag,
// say) read as a state that survives another round trip.
TEST(NrbfReader, SurvivesRandomDamage) {
    const Bytes golden = encode_save(rich_state());
    // The fixed seed makes a failing round repeatable. The numbers are taken straight from the
    // engine, whose sequence the C++ standard fixes, and not from a distribution, whose results
    // may differ between libraries.
    std::mt19937 rng(1234);
    for (int round = 0; round < 5000; ++round) {
        Bytes bytes = golden;
        const int flips = 1 + static_cast<int>(rng() % 3);
        // The new value may equal the old one, or a later change may undo an earlier one, so a
        // round can leave the file intact. That is why a successful read is accepted here.
        for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        SaveData out;
        std::string error;
        if (decode_save(bytes, out, error)) {
            // A damaged file that still reads must give a state the writer can express: encoding
            // and decoding it again may not lose or change anything.
            EXPECT_EQ(decoded(encode_save(out)), out) << "round " << round;
        } else {
            EXPECT_FALSE(error.empty()) << "round " << round;
        }
    }
}

// ArrayList's capacity and version rules, as mono's corlib applies them.
TEST(NrbfInvList, FollowsArrayListCapacityAndVersion) {
    // Each successful change raises the version by one, and clearing counts even when the list is
    // empty, while a refused or fruitless call leaves it alone. Capacity goes from 0 to 4 on the
    // first add, doubles when full and never shrinks in these steps. Insert accepts an index equal
    // to the size; remove_at does not.
    struct Step {
        const char* what;
        void (*op)(InvList&);
        std::vector<int> items;
        int capacity;
        int version;
    } steps[] = {
        {"new", [](InvList&) {}, {}, 0, 0},
        {"clear when empty", [](InvList& l) { l.clear(); }, {}, 0, 1},
        {"first add", [](InvList& l) { l.add(1); }, {1}, 4, 2},
        {"fill", [](InvList& l) { l.add(2), l.add(3), l.add(4); }, {1, 2, 3, 4}, 4, 5},
        {"add to a full list", [](InvList& l) { l.add(5); }, {1, 2, 3, 4, 5}, 8, 6},
        {"remove a missing value", [](InvList& l) { EXPECT_FALSE(l.remove(9)); }, {1, 2, 3, 4, 5}, 8, 6},
        {"remove", [](InvList& l) { EXPECT_TRUE(l.remove(2)); }, {1, 3, 4, 5}, 8, 7},
        {"remove_at", [](InvList& l) { EXPECT_TRUE(l.remove_at(0)); }, {3, 4, 5}, 8, 8},
        {"out of range", [](InvList& l) { EXPECT_FALSE(l.remove_at(3)); EXPECT_FALSE(l.insert(4, 0)); }, {3, 4, 5}, 8, 8},
        {"insert", [](InvList& l) { EXPECT_TRUE(l.insert(1, 7)); }, {3, 7, 4, 5}, 8, 9},
        {"insert at the end", [](InvList& l) { EXPECT_TRUE(l.insert(4, 7)); }, {3, 7, 4, 5, 7}, 8, 10},
        {"remove takes the first", [](InvList& l) { l.remove(7); }, {3, 4, 5, 7}, 8, 11},
        {"clear keeps the capacity", [](InvList& l) { l.clear(); }, {}, 8, 12},
    };
    // One list runs through all the steps, so each row's expected values build on the rows before
    // it and a new row shifts the versions after it.
    InvList list;
    for (auto& s : steps) {
        s.op(list);
        EXPECT_EQ(list.items(), s.items) << s.what;
        EXPECT_EQ(list.capacity(), s.capacity) << s.what;
        EXPECT_EQ(list.version(), s.version) << s.what;
    }

    // A new game's list is in the state that four adds to an empty list would leave: capacity 4
    // and version 4.
    InvList game = InvList::new_game();
    EXPECT_EQ(game.items(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(game.capacity(), 4);
    EXPECT_EQ(game.version(), 4);

    // A loaded list grows from its saved capacity, and its version wraps like Int32.
    InvList loaded = InvList::restore({1, 2, 3, 4, 5}, 5, INT32_MAX);
    // Growth doubles the restored capacity, 5 to 10, and does not return to the usual 4, 8, 16.
    loaded.add(6);
    EXPECT_EQ(loaded.capacity(), 10);
    EXPECT_EQ(loaded.version(), INT32_MIN);
    EXPECT_EQ(loaded.index_of(6), 5);
    EXPECT_EQ(loaded.index_of(9), -1);
}

TEST(NrbfInvList, CodecIsAJsonArrayOfNumbers) {
    // The list codec needs nothing but a place to report errors, so the node, texture and file
    // hooks are empty.
    struct NoContext : ReadContext {
        std::vector<std::string> errors;
        void error(const std::string& m) override { errors.push_back(m); }
        void enter(const std::string&) override {}
        void leave() override {}
        void resolve_node(const std::string&, const std::string&, std::function<bool(Node*)>) override {}
        TextureRef load_texture(const std::string&) override { return nullptr; }
        std::string resolve_file(const std::string&) override { return ""; }
    } ctx;
    // Capacity 9 and version 7 do not appear in the JSON: this codec keeps the entries alone,
    // unlike save_to_json.
    EXPECT_EQ(Codec<InvList>::write(InvList::restore({3, -1}, 9, 7)), json::parse("[3,-1]"));
    InvList list;
    ASSERT_TRUE(Codec<InvList>::read(json::parse("[1,2,3,4,5]"), list, ctx));
    // Reading gives what five adds to an empty list would: capacity 0, 4, then 8 at the fifth
    // entry, and version 5.
    EXPECT_EQ(list, InvList::restore({1, 2, 3, 4, 5}, 8, 5));
    EXPECT_FALSE(Codec<InvList>::read(json::parse("[1,\"a\"]"), list, ctx));
    EXPECT_FALSE(ctx.errors.empty());
}

TEST(NrbfSaveJson, ShowsSetIndexesAndReadsThemBack) {
    const SaveData s = rich_state();
    const json j = save_to_json(s);
    // The comparison is between parsed values, so the order of the keys does not matter. Capacity
    // and version have keys of their own, because the entries alone could not restore them.
    EXPECT_EQ(j, json::parse(R"({"hit_arr":[0,3],"obj_eff_arr1":[],"obj_arr":[104],"seen_arr":[],
        "code_arr":[1],"door_arr":[50,104],"inv_arr":[7,8],"inv_capacity":5,"inv_version":42,"resume":true})"));
    SaveData back;
    std::string error;
    ASSERT_TRUE(save_from_json(j, back, error)) << error;
    EXPECT_EQ(back, s);
}

TEST(NrbfSaveJson, RefusesBadInput) {
    const json good = save_to_json(rich_state());
    // Works on a copy of a valid object and sets one key, so each case has a single fault. A key
    // that does not exist yet, such as "score", is added.
    auto with = [&](const char* key, json value) {
        json j = good;
        j[key] = std::move(value);
        return j;
    };
    json missing = good;
    // The helper can only set keys, so the missing one needs its own object.
    missing.erase("inv_version");
    // Limits are tested just past their edge: index 105 where 104 is the last, 2147483648 where an
    // Int32 ends at 2147483647, and capacity 1 for the two entries of rich_state().
    struct Case {
        const char* what;
        json input;
        std::string error;
    } cases[] = {
        {"not an object", json::array(), "expected a JSON object"},
        {"unknown key", with("score", 3), "unknown key \"score\""},
        {"missing key", missing, "missing key \"inv_version\""},
        {"index 105", with("seen_arr", {1, 105}), "seen_arr[1]: index 105 is outside 0..104"},
        {"index -1", with("seen_arr", {-1}), "index -1 is outside 0..104"},
        {"fraction", with("seen_arr", {1.5}), "seen_arr[0]: expected an index, found a fraction"},
        {"twice", with("seen_arr", {4, 4}), "index 4 is listed twice"},
        {"flags not an array", with("hit_arr", "all"), "hit_arr: expected an array of indexes, found a string"},
        {"capacity below size", with("inv_capacity", 1), "inv_capacity 1 is smaller than the 2 entries"},
        {"capacity past ArrayList's largest", with("inv_capacity", InvList::max_capacity + 1),
         "inv_capacity 2146435072 is more than an ArrayList holds (2146435071)"},
        {"negative capacity", with("inv_capacity", -4), "inv_capacity -4 is smaller"},
        {"negative version", with("inv_version", -1), "inv_version -1 is negative"},
        {"entry out of range", with("inv_arr", {1, 2147483648LL}), "inv_arr[1]: expected a 32-bit whole number, found one out of range"},
        {"entry a string", with("inv_arr", {"key"}), "inv_arr[0]: expected a 32-bit whole number, found a string"},
        {"inv_arr an object", with("inv_arr", json::object()), "inv_arr: expected an array of numbers, found an object"},
        {"resume a number", with("resume", 1), "resume: expected true or false, found a number"},
    };
    for (auto& c : cases) {
        SaveData out;
        std::string error;
        EXPECT_FALSE(save_from_json(c.input, out, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << "\n  got: " << error;
        // Most of the input is valid, so filling the target before every key is checked would show
        // up here as a difference from the default.
        EXPECT_EQ(out, SaveData{}) << c.what << ": the target changed on failure";
    }
}

} // namespace
} // namespace lk
