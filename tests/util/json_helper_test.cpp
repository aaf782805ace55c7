// JsonHelper::GetArray: bare arrays of records, in order; everything else refused.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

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
    };
    for (const std::string& body : refused)
        EXPECT_FALSE(JsonHelper::GetArray<Entry>(body).has_value()) << body.substr(0, 60);
}

} // namespace
} // namespace lk::test
