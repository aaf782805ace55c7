/*
 * Checks a JSON reader that records the line and byte column of values and keys. Each test feeds
 * it a text and compares either the positions looked up through JSON pointers or the error's
 * position and message. A successful parse yields a document holding the value and its positions,
 * while a failed one yields nothing and fills the JsonError passed in. The tests also cover the
 * nesting limit, agreement with a reader that keeps no positions, and loading from disk through a
 * temporary directory made for each file test.
 */
#include "engine/json_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lk {
namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

// Turns a position into text such as "2:10", so that one comparison covers line and column and a
// failure prints both readably.
std::string where(SourcePos p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

// Columns count bytes: a tab is one, "é" is two. Lines end in CRLF.
const std::string kDoc = std::string("{\r\n") +                                  // 1
                         "\t\"name\": \"a\\\"b\\u00e9\", \"t\": \"\\\\\", \"u\": 0,\r\n" + // 2
                         "\t\"n\": -12.5e3,\"m\": 7,\r\n" +                          // 3
                         "\t\"flags\": [true,false ,null],\r\n" +                   // 4
                         "\t\"big\": 18446744073709551615,\r\n" +                   // 5
                         "\t\"kids\": [\r\n" +                                      // 6
                         "\t\t{\"id\": 1},{\"id\":-2}\r\n" +                        // 7
                         "\t],\r\n" +                                               // 8
                         "\t\"\xC3\xA9\": {\"x\":[[],[ 0 ]]},\r\n" +                // 9
                         "\t\"a/b~c\": 5\r\n" +                                     // 10
                         "}\r\n";                                                   // 11

TEST(JsonSource, PositionsOfValuesAndKeys) {
    JsonError err;
    auto doc = parse_json_with_positions(kDoc, err);
    ASSERT_TRUE(doc) << where(err.pos) << " " << err.message;
    // The value must equal what nlohmann's own parser builds from the same text, so recording
    // positions may not change the result.
    EXPECT_EQ(doc->value, json::parse(kDoc));

    struct Case {
        std::string pointer;
        std::string value;
        // Where a pointer names no object member, both lookups are expected to give the same
        // place.
        std::string key; // where key_pos() points
    };
    const Case cases[] = {
        {"", "1:1", "1:1"},
        // After a string with escaped quote and \u escape, and after "\\".
        {"/name", "2:10", "2:2"},
        {"/t", "2:29", "2:24"},
        {"/u", "2:40", "2:35"},
        // After a number the lexer has read the ',' already.
        {"/n", "3:7", "3:2"},
        {"/m", "3:20", "3:15"},
        // After literals, with a blank before a ','. An array element has no key: key_pos() is where it starts.
        {"/flags", "4:11", "4:2"},
        {"/flags/0", "4:12", "4:12"},
        {"/flags/1", "4:17", "4:17"},
        {"/flags/2", "4:24", "4:24"},
        {"/big", "5:9", "5:2"},
        {"/kids", "6:10", "6:2"},
        {"/kids/0", "7:3", "7:3"},
        {"/kids/0/id", "7:10", "7:4"},
        {"/kids/1", "7:13", "7:13"},
        {"/kids/1/id", "7:19", "7:14"},
        {"/\xC3\xA9", "9:8", "9:2"},
        {"/\xC3\xA9/x", "9:13", "9:9"},
        {"/\xC3\xA9/x/0", "9:14", "9:14"},
        {"/\xC3\xA9/x/1", "9:17", "9:17"},
        {"/\xC3\xA9/x/1/0", "9:19", "9:19"},
        {"/a~1b~0c", "10:11", "10:2"},
        // Unknown pointers: the nearest known ancestor.
        {"/nope", "1:1", "1:1"},
        {"/kids/2", "6:10", "6:10"},
        {"/kids/01", "6:10", "6:10"},
        {"/kids/-", "6:10", "6:10"},
        {"/kids/x", "6:10", "6:10"},
        {"/kids/0/nope", "7:3", "7:3"},
        {"/name/0", "2:10", "2:10"},
        {"/\xC3\xA9/x/0/0", "9:14", "9:14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        const Pointer p(c.pointer);
        EXPECT_EQ(where(doc->pos(p)), c.value);
        EXPECT_EQ(where(doc->key_pos(p)), c.key);
    }
}

// Non-negative integers must be stored as unsigned, negative ones as signed, and anything with a
// fraction or exponent as a double.
TEST(JsonSource, KeepsNumberTypes) {
    JsonError err;
    auto doc = parse_json_with_positions(kDoc, err);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->value["n"].is_number_float());
    EXPECT_EQ(doc->value["n"].get<double>(), -12500.0);
    EXPECT_TRUE(doc->value["m"].is_number_unsigned());
    EXPECT_TRUE(doc->value["big"].is_number_unsigned());
    // This is 2^64 - 1, the largest value the type holds. Passing through a double would round it,
    // so an exact match shows that the integer was kept.
    EXPECT_EQ(doc->value["big"].get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_TRUE(doc->value["kids"][1]["id"].is_number_integer());
    // is_number_integer() is also true for unsigned numbers, so this second check is what shows
    // that -2 is stored as signed.
    EXPECT_FALSE(doc->value["kids"][1]["id"].is_number_unsigned());
    EXPECT_EQ(doc->value["name"], "a\"b\xC3\xA9");
}

TEST(JsonSource, ScalarDocuments) {
    struct Case {
        std::string text;
        std::string pos;
    };
    const Case cases[] = {
        {"42", "1:1"}, {"\n  -7 ", "2:3"}, {"\t\"s\"", "1:2"}, {"null", "1:1"},
        {"\xEF\xBB\xBF" "true", "1:1"}, // a byte order mark is not counted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonError err;
        auto doc = parse_json_with_positions(c.text, err);
        ASSERT_TRUE(doc) << err.message;
        EXPECT_EQ(where(doc->pos(Pointer(""))), c.pos);
        // A scalar has no children, so a pointer two levels below it falls back through both
        // levels to the root value.
        EXPECT_EQ(where(doc->pos(Pointer("/a/0"))), c.pos);
    }
}

TEST(JsonSource, DuplicateKeysAreErrors) {
    struct Case {
        std::string text;
        std::string pos;
        std::string message;
    };
    const Case cases[] = {
        {R"({"a":1,"a":2})", "1:8", R"(duplicate key "a")"},
        {R"({"a":1,"\u0061":2})", "1:8", R"(duplicate key "a")"},
        {"{\"o\": {\n  \"b\": 1, \"c\": {\"b\": 2}, \"b\": [3]}}", "2:26", R"(duplicate key "b")"},
        {"[{\"x\":[]},\r\n {\"y\":1,\r\n\t\"y\":2}]", "3:2", R"(duplicate key "y")"},
        {R"({"q\"":1,"q\"":2})", "1:10", R"(duplicate key "q\"")"},
        // A long key is cut, between characters.
        {"{\"" + std::string(39, 'k') + "\xC3\xA9z\":1,\"" + std::string(39, 'k') + "\xC3\xA9z\":2}", "1:49",
         "duplicate key \"" + std::string(39, 'k') + "...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh error for each case keeps a position or message left by the previous one from
        // passing the checks.
        JsonError err;
        EXPECT_FALSE(parse_json_with_positions(c.text, err));
        EXPECT_EQ(where(err.pos), c.pos);
        EXPECT_EQ(err.message, c.message);
    }
    // The same key in two objects is fine.
    JsonError err;
    EXPECT_TRUE(parse_json_with_positions(R"({"a":{"a":1},"b":{"a":2}})", err)) << err.message;
}

TEST(JsonSource, SyntaxErrorsHaveLineColumnAndCleanMessage) {
    struct Case {
        std::string text;
        std::string pos;
        std::string message; // the whole message, or a part of it when `whole` is false
        bool whole = true;
    };
    // When the grammar is broken, the position is the first byte of the unexpected token: in "[1
    // 2]" that is the 2 at column 4. At the end of input it is one past the last byte, so the
    // three bytes of "[1," give column 4. A fault inside a token points at the byte that broke it,
    // as in "[tru]", where the bracket at column 5 ends the literal too early. Number overflow is
    // different: 1e999 is well formed, so its error points at the start of the number.
    const Case cases[] = {
        {"", "1:1", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"  \r\n  ", "2:3", "unexpected end of input", false},
        {"[1,", "1:4", "unexpected end of input", false},
        {"{\"a\":", "1:6", "unexpected end of input", false},
        {R"({"a":1 "b":2})", "1:8",
         "syntax error while parsing object - unexpected string literal; expected ',' or '}'"},
        {"[1 2]", "1:4", "syntax error while parsing array - unexpected number literal; expected ',' or ']'"},
        {"[true null]", "1:7", "unexpected null literal; expected ',' or ']'", false},
        {"[\"x\"\tfalse]", "1:6", "unexpected false literal; expected ',' or ']'", false},
        {"{\r\n  \"a\" 1}", "2:7",
         "syntax error while parsing object separator - unexpected number literal; expected ':'"},
        {"{1:2}", "1:2", "unexpected number literal; expected string literal or '}'", false},
        {R"({"a":1,})", "1:8", "syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"[1,]", "1:4", "unexpected ']'", false},
        {"[,1]", "1:2", "unexpected ','", false},
        {R"({"a"::1})", "1:6", "unexpected ':'", false},
        {"[01]", "1:3", "unexpected number literal", false},
        {"{}\r\n x", "2:2", "; expected end of input", false},
        {"[1]]", "1:4", "unexpected ']'; expected end of input", false},
        // Faults inside a token: where the lexer gave up.
        {"[tru]", "1:5", "invalid literal", false},
        {"[1.]", "1:4", "invalid number; expected digit after '.'", false},
        {"[-x]", "1:3", "invalid number; expected digit after '-'", false},
        {"\"abc", "1:5", "invalid string: missing closing quote", false},
        {"[\"a\tb\"]", "1:4", "invalid string: control character U+0009 (HT) must be escaped", false},
        {"[\"\\q\"]", "1:4", "invalid string: forbidden character after backslash", false},
        {"[\"\\uD800\"]", "1:9", "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF", false},
        {"[\"\xFF\"]", "1:3", "invalid string: ill-formed UTF-8 byte; last read: '\"\\xFF'", false},
        {"\n\n   [1e999]", "3:5", "number overflow parsing '1e999'"},
        {"\xEF\xBB\xBF[1,x]", "1:4", "invalid literal", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonError err;
        EXPECT_FALSE(parse_json_with_positions(c.text, err));
        EXPECT_EQ(where(err.pos), c.pos);
        if (c.whole) EXPECT_EQ(err.message, c.message);
        else EXPECT_NE(err.message.find(c.message), std::string::npos) << err.message;
        // nlohmann's exception texts begin with a bracketed identifier and "parse error at line
        // ...". Neither part may reach the caller, since the position is already given apart from
        // the message.
        EXPECT_EQ(err.message.find("json.exception"), std::string::npos) << err.message;
        EXPECT_EQ(err.message.find("parse error"), std::string::npos) << err.message;
    }
}

TEST(JsonSource, LongQuotesInMessagesAreCut) {
    // The opening bracket and quote take columns 1 and 2 and the letters take 3 to 100002, so the
    // control character sits at 100003. The lexer's message quotes what it last read, which here
    // would be the whole string. The expected text keeps the end of that quote, next to the fault,
    // behind "...".
    const std::string text = "[\"" + std::string(100000, 'a') + "\x01\"]";
    JsonError err;
    EXPECT_FALSE(parse_json_with_positions(text, err));
    EXPECT_EQ(where(err.pos), "1:100003");
    EXPECT_LT(err.message.size(), 200u) << err.message;
    EXPECT_NE(err.message.find("last read: '...aaa"), std::string::npos) << err.message;
}

TEST(JsonSource, NestingDeeperThanTheLimitIsRefused) {
    struct Case {
        std::string text;
        int max_depth;
        std::string pos; // "" when it parses
    };
    // Depth counts open arrays and objects together, and the limit itself is still allowed: 256
    // brackets pass and the 257th is refused at its own column. A scalar opens nothing, so "7"
    // passes with a limit of 0 while "[]" does not. The unclosed run of 100000 brackets must
    // report the depth and not the missing end, so parsing has to stop at the bracket that exceeds
    // the limit.
    const Case cases[] = {
        {std::string(256, '[') + std::string(256, ']'), 256, ""},
        {std::string(257, '[') + std::string(257, ']'), 256, "1:257"},
        {std::string(100000, '['), 256, "1:257"},
        {std::string(100000, '[') + std::string(100000, ']'), 256, "1:257"},
        {R"({"a":[1]})", 2, ""},
        {"{\"a\":\n [{}]}", 2, "2:3"},
        {"[]", 0, "1:1"},
        {"7", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " depth " + std::to_string(c.max_depth));
        JsonError err;
        auto doc = parse_json_with_positions(c.text, err, c.max_depth);
        if (c.pos.empty()) {
            EXPECT_TRUE(doc) << err.message;
        } else {
            EXPECT_FALSE(doc);
            EXPECT_EQ(where(err.pos), c.pos);
            EXPECT_EQ(err.message, "nesting deeper than " + std::to_string(c.max_depth) + " levels");
        }
    }
    // Objects are counted as well.
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"k\":";
    JsonError err;
    EXPECT_FALSE(parse_json_with_positions(objects, err));
    // No depth is passed here, so the default of 256 applies. Each opening {"k": is five bytes,
    // which puts the 257th brace at column 256 * 5 + 1 = 1281.
    EXPECT_EQ(where(err.pos), "1:" + std::to_string(256 * 5 + 1));
}

TEST(JsonSource, DeepDocumentWithinALargeLimitIsBuiltAndFreed) {
    // nlohmann's own destructor has to cope with what a caller allows.
    const std::string text = std::string(100000, '[') + std::string(100000, ']');
    JsonError err;
    auto doc = parse_json_with_positions(text, err, 100000);
    ASSERT_TRUE(doc) << err.message;
    // Each step of the pointer goes one bracket deeper. The root is at column 1, so three steps
    // lead to the fourth bracket.
    EXPECT_EQ(where(doc->pos(Pointer("/0/0/0"))), "1:4");
    // Frees the value here, inside the test body. A destructor that recursed once per level could
    // run out of stack on 100000 levels.
    doc.reset();
}

// The reader without positions takes and refuses exactly what the reader
// with them does, and builds the same value.
TEST(JsonSource, ReadWithoutPositionsAgreesWithTheReadWithThem) {
    struct Case {
        std::string text;
        int max_depth;
    };
    // The list mixes accepted texts with refused ones: duplicate keys, grammar faults, a broken
    // token, trailing data, ill-formed UTF-8 and depths on both sides of the limit.
    const Case cases[] = {
        {kDoc, 256},
        {"\xEF\xBB\xBF{\"a\": [1, 2.5, \"x\"]}", 256},
        {"7", 0},
        {"", 256},
        {"{\"a\": 1, \"a\": 1}", 256},
        {"{\"o\": {\"k\": 1, \"j\": 2, \"k\": 3}}", 256},
        {"[1, 2,]", 256},
        {"{\"a\": tru}", 256},
        {"[1] 2", 256},
        {"\"\xC3\"", 256},
        {R"({"a":[1]})", 2},
        {"{\"a\":\n [{}]}", 2},
        {"[]", 0},
        {std::string(257, '[') + std::string(257, ']'), 256},
        {std::string(256, '[') + std::string(256, ']'), 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30) + " depth " + std::to_string(c.max_depth));
        JsonError err;
        auto with = parse_json_with_positions(c.text, err, c.max_depth);
        auto without = parse_json(c.text, c.max_depth);
        ASSERT_EQ(with.has_value(), without.has_value()) << err.message;
        // Both readers refused the text, so there are no values to compare. The assertion above
        // has already ended the test if just one of them did.
        if (!with) continue;
        EXPECT_EQ(without->value, with->value);
        // nlohmann compares numbers across types, so 1 equals 1.0. The dumps differ in that case
        // and show a number stored as another type.
        EXPECT_EQ(without->value.dump(), with->value.dump());
        EXPECT_TRUE(with->has_positions());
        EXPECT_FALSE(without->has_positions());
        // Without recorded positions a lookup still answers, even for the root, and 0:0 marks the
        // place as unknown because real lines and columns start at 1.
        EXPECT_EQ(where(without->pos(Pointer(""))), "0:0");
    }
}

TEST(JsonSource, ManyValues) {
    // 25,000 members in one object, each an array of one number, one per line: 50,000 values.
    std::string text = "{\n";
    for (int i = 0; i < 25000; ++i) text += "\"k" + std::to_string(i) + "\": [" + std::to_string(i) + "],\n";
    // The last member carries no comma. Without it the comma after the final array would make the
    // whole text a syntax error.
    text += "\"end\": 0}\n";
    JsonError err;
    auto doc = parse_json_with_positions(text, err);
    ASSERT_TRUE(doc) << err.message;
    for (int i : {0, 1, 9, 10, 12345, 24999}) {
        const std::string key = "/k" + std::to_string(i);
        const int column = static_cast<int>(std::to_string(i).size()) + 6;
        EXPECT_EQ(where(doc->key_pos(Pointer(key))), std::to_string(i + 2) + ":1");
        EXPECT_EQ(where(doc->pos(Pointer(key))), std::to_string(i + 2) + ":" + std::to_string(column));
        EXPECT_EQ(where(doc->pos(Pointer(key + "/0"))), std::to_string(i + 2) + ":" + std::to_string(column + 1));
    }
}

// Gives each test an empty directory of its own, which is removed again afterwards.
class JsonFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory. Removing it first clears anything left under the same name.
        dir_ = fs::temp_directory_path() / ("lk-json-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failure through ec and does not throw, so a cleanup
        // problem does not fail a test that has passed.
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(JsonFileTest, ReadsAFile) {
    const fs::path file = dir_ / "scene.json";
    // The stream is a temporary that ends with this statement. That flushes and closes the file
    // before it is loaded below.
    std::ofstream(file, std::ios::binary) << "{\n  \"root\": {\"name\": \"Bg1\"}\n}\n";
    JsonError err;
    auto doc = load_json_file(file.string(), err);
    ASSERT_TRUE(doc) << err.message;
    EXPECT_EQ(where(doc->pos(Pointer("/root/name"))), "2:20");
    EXPECT_EQ(where(doc->key_pos(Pointer("/root/name"))), "2:12");
}

TEST_F(JsonFileTest, ReportsErrorsOfTheFile) {
    const fs::path file = dir_ / "broken.json";
    std::ofstream(file, std::ios::binary) << "{\n  \"root\": {\"name\" \"Bg1\"}\n}\n";
    JsonError err;
    EXPECT_FALSE(load_json_file(file.string(), err));
    EXPECT_EQ(where(err.pos), "2:19");
    EXPECT_NE(err.message.find("expected ':'"), std::string::npos) << err.message;
}

TEST_F(JsonFileTest, UnreadableFilesAreErrorsWithoutPosition) {
    // The second path is the directory itself: it exists but cannot be read as a file. In both
    // cases no text was parsed, so line and column must be 0 and the message alone has to explain
    // the failure.
    for (const fs::path& path : {dir_ / "missing.json", dir_}) {
        SCOPED_TRACE(path.string());
        JsonError err;
        EXPECT_FALSE(load_json_file(path.string(), err));
        EXPECT_EQ(err.pos.line, 0);
        EXPECT_EQ(err.pos.column, 0);
        EXPECT_FALSE(err.message.empty());
    }
}

} // namespace
} // namespace lk
