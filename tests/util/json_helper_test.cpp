// JsonHelper::GetArray: bare arrays of records, in order; everything else refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "cpu_time.h"
#include "util/json_helper.h"

namespace lk::test {
namespace {

struct Entry {
    std::string name, url;
    static constexpr std::array<std::pair<const char*, std::string Entry::*>, 2> kFields{{
        {"name", &Entry::name},
        {"url", &Entry::url},
    }};
};

TEST(JsonHelper, ReadsABareArrayInOrder) {
    auto none = JsonHelper::GetArray<Entry>("[]");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    auto two = JsonHelper::GetArray<Entry>(
        R"( [ {"name":"first","url":"https://a.example/1","extra":5},
              {"url":"https://a.example/2","name":"second \"quoted\" \u00e9"} ] )");
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].name, "first");
    EXPECT_EQ((*two)[0].url, "https://a.example/1");
    EXPECT_EQ((*two)[1].name, "second \"quoted\" \xc3\xa9");
    EXPECT_EQ((*two)[1].url, "https://a.example/2");

    auto partial = JsonHelper::GetArray<Entry>(R"([{"name":"only"},{}])");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ((*partial)[0].url, "") << "a missing member reads as empty text";
    EXPECT_EQ((*partial)[1].name, "");
}

TEST(JsonHelper, IgnoresUnknownMembersWhateverTheyHold) {
    const std::size_t inner = JsonHelper::kMaxDepth - 2; // below the list and its record
    const std::string nested = std::string(inner, '[') + std::string(inner, ']');
    const std::string ignored[] = {
        "1e999", "-1e999", "1E+400", "123456789012345678901234567890", "-0.5e-999", "0",
        "true", "false", "null", R"("\ud83d\ude00 \/\b\f\n\r\t")", R"({"a":[{},[],{"b":null}]})", nested,
    };
    for (const std::string& value : ignored) {
        auto read = JsonHelper::GetArray<Entry>(R"([{"extra":)" + value + R"(,"name":"kept"}])");
        ASSERT_TRUE(read.has_value()) << value.substr(0, 60);
        EXPECT_EQ((*read)[0].name, "kept") << value.substr(0, 60);
    }

    // A repeated name: the last one counts, whichever type the others have.
    auto repeated = JsonHelper::GetArray<Entry>(R"([{"name":5,"name":"second"},{"url":"a","url":"b"}])");
    ASSERT_TRUE(repeated.has_value());
    EXPECT_EQ((*repeated)[0].name, "second");
    EXPECT_EQ((*repeated)[1].url, "b");
    EXPECT_FALSE(JsonHelper::GetArray<Entry>(R"([{"name":"first","name":5}])").has_value());

    auto escaped = JsonHelper::GetArray<Entry>(R"([{"n\u0061me":"\u00e9\ud83d\ude00\u0000!"}])");
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ((*escaped)[0].name, std::string("\xc3\xa9\xf0\x9f\x98\x80\0!", 8));
}

TEST(JsonHelper, RefusesNestingAndListsPastItsLimits) {
    auto nested = [](std::size_t levels) {
        // The list and its record are two levels; the rest is in an ignored member.
        return R"([{"extra":)" + std::string(levels - 2, '[') + std::string(levels - 2, ']') + "}]";
    };
    EXPECT_TRUE(JsonHelper::GetArray<Entry>(nested(JsonHelper::kMaxDepth)).has_value());
    EXPECT_FALSE(JsonHelper::GetArray<Entry>(nested(JsonHelper::kMaxDepth + 1)).has_value());

    auto list = [](std::size_t records) {
        std::string body = "[";
        for (std::size_t i = 0; i < records; ++i) body += i ? ",{}" : "{}";
        return body + "]";
    };
    auto most = JsonHelper::GetArray<Entry>(list(JsonHelper::kMaxRecords));
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(most->size(), JsonHelper::kMaxRecords);
    EXPECT_FALSE(JsonHelper::GetArray<Entry>(list(JsonHelper::kMaxRecords + 1)).has_value());
}

// Work grows with the list, not with its square: 10 times the entries cost
// 10 to 15 times as much here (caches, allocation), a quadratic reader's
// about 75 times.
TEST(JsonHelper, ReadsALongListInLinearTime) {
    auto body = [](int entries) {
        std::string text = "[";
        for (int i = 0; i < entries; ++i)
            text += std::string(i ? "," : "") + R"({"name":"game )" + std::to_string(i) +
                    R"(","url":"https://a.example/g","rating":4.5})";
        return text + "]";
    };
    auto fastest = [](const std::string& text, std::size_t entries) {
        return lk::test::fastest_cpu_seconds(5, [&] {
            auto read = JsonHelper::GetArray<Entry>(text);
            EXPECT_TRUE(read && read->size() == entries);
        });
    };
    const double small = fastest(body(10000), 10000), large = fastest(body(100000), 100000);
    EXPECT_LT(large / small, 40) << "10,000 entries: " << small << " s; 100,000: " << large << " s";
}

TEST(JsonHelper, RefusesWhatIsNotABareArrayOfRecords) {
    const std::string refused[] = {
        "",
        "   ",
        "null",
        "{}",
        R"({"name":"x"})",
        R"("[]")",
        "[1,2]",
        R"([{"name":"a"}, 3])",
        R"([{"name":5}])",
        R"([{"url":null}])",
        R"([{"name":["a"]}])",
        "[{\"name\":\"a\"}",                                  // cut off
        R"([{"name":"a"}] trailing)",
        R"([]},"data":[{"name":"smuggled"}])",                 // closes the wrapper early
        R"([],"data":[{"name":"smuggled"}])",                  // a second wrapper key
        std::string(100000, '['),                              // deep nesting: an error, not a crash
        std::string(100000, '[') + std::string(100000, ']'),
        // Not JSON, wherever it stands: in an ignored member as much as anywhere.
        "\xEF\xBB\xBF[]",                                       // a byte order mark
        std::string("[]\0", 3),
        "[{}]]",
        "[{},]",
        "[{\"x\":1,}]",
        "[{\"x\"}]",
        "[{\"x\" 1}]",
        "[{x:1}]",
        "[{'x':1}]",
        "[{\"x\":01}]",
        "[{\"x\":1.}]",
        "[{\"x\":.5}]",
        "[{\"x\":+1}]",
        "[{\"x\":-}]",
        "[{\"x\":1e}]",
        "[{\"x\":NaN}]",
        "[{\"x\":Infinity}]",
        "[{\"x\":tru}]",
        "[{\"x\":nul}]",
        "[{\"x\":[1,2}]",
        "[{\"x\":{\"a\":1]}]",
        "[{\"x\":1} /* note */]",
        "[{\"x\":\"tab\there\"}]",                            // a raw control character
        "[{\"x\":\"\\q\"}]",                                 // an unknown escape
        "[{\"x\":\"\\u12\"}]",
        "[{\"x\":\"\\ud800\"}]",                             // half a surrogate pair
        "[{\"x\":\"\\udc00\\ud800\"}]",
        "[{\"x\":\"\\ud800\\u0041\"}]",
        "[{\"x\":\"\xC0\xAF\"}]",                            // overlong UTF-8
        "[{\"x\":\"\xED\xA0\x80\"}]",                       // a surrogate in UTF-8
        "[{\"x\":\"\xF4\x90\x80\x80\"}]",                  // past U+10FFFF
        "[{\"x\":\"\xE2\x82\"}]",                            // cut off
        "[{\"name\":\"\xFF\"}]",
        "[{\"name\":\"open}]",
    };
    for (const std::string& body : refused)
        EXPECT_FALSE(JsonHelper::GetArray<Entry>(body).has_value()) << body.substr(0, 60);
}

} // namespace
} // namespace lk::test
