#include "platform/services/web_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services/platform_kind.h"

namespace lk {
namespace {

TEST(WebAddress, AcceptsOnlyWellFormedHttpAddresses) {
    struct Case {
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/", true},
        {"HTTPS://Example.COM/Path?q=1#top", true},
        {"https://a.b-c.example.co.uk:8443/x/y?z=%20w", true},
        {"http://localhost:8080", true},
        {"http://127.0.0.1/", true},
        {"http://[::1]:80/", true},
        {"https://example.com?q", true},
        {"https://example.com#frag", true},
        {"https://user:pw@example.com/", true},
        // The host is what follows the last '@', and it must still be valid.
        {"https://example.com@evil.test/", true},
        {"https://user@/", false},
        {"https://a@b@/", false},

        {"", false},
        {"example.com", false},
        {"//example.com", false},
        {"https:example.com", false},
        {"https:/example.com", false},
        {"https:///path", false},
        {"https://", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"data:text/html,<script>", false},
        {"vbscript:msgbox", false},
        {"httpx://example.com", false},

        {" https://example.com", false},
        {"https://example.com ", false},
        {"https://exa mple.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"ht\ttps://example.com", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com\\@evil.test", false},
        {"https:\\\\example.com", false},
        {"https://example.com/\x7f", false},

        {"https://-bad.com", false},
        {"https://bad-.com", false},
        {"https://a..b", false},
        {"https://.example.com", false},
        {"https://exa_mple.com", false},
        {"https://ex%41mple.com", false},
        {"https://" + std::string(64, 'a') + ".com", false},
        {"http://999.1.1.1/", false},
        {"http://0x7f.1/", false},
        {"http://[::1/", false},
        {"http://[zz]/", false},

        {"https://example.com:", false},
        {"https://example.com:0", false},
        {"https://example.com:65535", true},
        {"https://example.com:65536", false},
        {"https://example.com:80a", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_web_address(c.url), c.ok) << '"' << c.url << '"';
    }
}

TEST(WebAddress, ParsesPartsWithDefaultPorts) {
    auto a = parse_web_address("HTTPS://User@Example.COM/Some/Path?q#f");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->scheme, "https");
    EXPECT_EQ(a->host, "example.com");
    EXPECT_EQ(a->port, 443);
    EXPECT_EQ(a->rest, "/Some/Path?q#f");
    auto b = parse_web_address("http://example.com:8080");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->port, 8080);
    EXPECT_EQ(b->rest, "");
}

TEST(WebOrigin, ComparesSchemeHostAndPortExactly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"https://example.com", "https://example.com/page?x#y", true},
        {"https://example.com", "HTTPS://EXAMPLE.com", true},
        {"https://example.com", "https://example.com:443", true},
        {"http://example.com", "http://example.com:80/", true},
        {"https://example.com", "https://example.com.evil.test", false},
        {"https://example.com", "https://evil.test/https://example.com", false},
        {"https://example.com", "https://sub.example.com", false},
        {"https://example.com", "https://xexample.com", false},
        {"https://example.com", "https://example.co", false},
        {"https://example.com", "http://example.com", false},
        {"https://example.com", "https://example.com:8443", false},
        {"http://example.com", "http://example.com:443", false},
        {"https://example.com", "https://example.com@evil.test", false},
        {"https://example.com", "", false},
        {"", "", false},
        {"null", "null", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " vs " << c.b;
        EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(web_origin("https://Example.com:443/x"), "https://example.com");
    EXPECT_EQ(web_origin("http://example.com:8080/x"), "http://example.com:8080");
    EXPECT_EQ(web_origin("javascript:alert(1)"), std::nullopt);
}

TEST(PlatformKind, NamesRoundTrip) {
    for (auto kind : {PlatformKind::Desktop, PlatformKind::Android, PlatformKind::Web}) {
        EXPECT_EQ(parse_platform_kind(platform_kind_name(kind)), kind);
    }
    for (const char* bad : {"", "Desktop", "ios", "web "}) {
        EXPECT_EQ(parse_platform_kind(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace lk
