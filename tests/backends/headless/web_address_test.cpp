/*
 * Runs tables of addresses through the web address parser, first for acceptance alone, then for
 * the normalized host, port and remainder. Origins build on the same parsing: same_origin() and
 * web_origin() see hosts after they are lowercased and numeric forms are resolved, so different
 * spellings of one host compare equal. An address the parser refuses has no origin and equals
 * nothing. The last test covers the names of the platform kinds.
 */
#include "platform/services/web_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services/platform_kind.h"

namespace lk {
namespace {

TEST(WebAddress, AcceptsOnlyWellFormedHttpAddresses) {
    struct Case {
        // A std::string rather than a C string, because one case holds a zero byte in the middle:
        // its explicit length of 22 covers the 20 characters before it, the zero and the "x".
        std::string url;
        bool ok;
    };
    // Some rows sit on a limit. A host label of 64 letters is one too long, ports run from 1 to
    // 65535, and a colon with no port after it is refused. A percent sign needs two hex digits
    // after it and is not accepted in the host. Spaces, control characters and backslashes are
    // refused wherever they stand, not trimmed or converted.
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
        // The quotes make leading and trailing spaces visible in a failure.
        EXPECT_EQ(is_web_address(c.url), c.ok) << '"' << c.url << '"';
    }
}

// Hosts as a browser's URL parser reads them (and refuses them): a host
// whose last label is a number is an IPv4 address in any of its forms or
// nothing, and IPv6 literals are whole. "" is refused.
TEST(WebAddress, ReadsHostsAsBrowsersDo) {
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"http://127.0.0.1/", "127.0.0.1"},
        {"http://0x7f.1/", "127.0.0.1"},
        {"http://0177.0.0.1/", "127.0.0.1"},
        {"http://127.1/", "127.0.0.1"},
        {"http://2130706433/", "127.0.0.1"},
        {"http://0X7F000001/", "127.0.0.1"},
        {"http://010.0.0.1/", "8.0.0.1"},
        {"http://0x/", "0.0.0.0"},
        {"http://1.256/", "1.0.1.0"},
        {"http://1.65536/", "1.1.0.0"},
        {"http://4294967295/", "255.255.255.255"},
        {"http://4294967296/", ""},
        {"http://0x100000000/", ""},
        {"http://99999999999999999999999/", ""},
        {"http://1.2.3.4.5/", ""},
        {"http://1.2.3.256/", ""},
        {"http://256.1/", ""},
        {"http://08.1/", ""},
        {"http://0x7g.1/", ""},
        {"https://a.0x7f/", ""},
        {"https://a.0x/", ""},
        {"https://a.08/", ""},
        {"https://example.1/", ""},
        {"https://1.2.3.a/", "1.2.3.a"},
        {"https://0x7g/", "0x7g"},
        {"https://a.0x7f.com/", "a.0x7f.com"},

        {"https://[::1]/", "[::1]"},
        {"https://[0:0:0:0:0:0:0:1]:8443/", "[::1]"},
        {"https://[::]/", "[::]"},
        {"https://[1::]/", "[1::]"},
        {"https://[1:2:3:4:5:6:7:8]/", "[1:2:3:4:5:6:7:8]"},
        {"https://[1:2:3:4:5:6:7::]/", "[1:2:3:4:5:6:7:0]"},
        {"https://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
        {"https://[ABCD::0012]/", "[abcd::12]"},
        {"https://[::ffff:127.0.0.1]/", "[::ffff:7f00:1]"},
        {"https://[1:2:3:4:5:6:1.2.3.4]/", "[1:2:3:4:5:6:102:304]"},
        {"https://[1:2]/", ""},
        {"https://[1:2:3:4:5:6:7:8:9]/", ""},
        {"https://[1:2:3:4:5:6:7::8]/", ""},
        {"https://[1:::2]/", ""},
        {"https://[:1]/", ""},
        {"https://[1:]/", ""},
        {"https://[]/", ""},
        {"https://[12345::]/", ""},
        {"https://[::1%25eth0]/", ""},
        {"https://[::127.0.0.01]/", ""},
        {"https://[::1.2.3]/", ""},
        {"https://[::1.2.3.4.5]/", ""},
        {"https://[::256.0.0.1]/", ""},
        {"https://[1:2:3:4:5:6:7:1.2.3.4]/", ""},
        {"https://[::1]x/", ""},
    };
    for (const auto& c : cases) {
        auto a = parse_web_address(c.url);
        // A refused address is mapped to the empty string to match the table.
        EXPECT_EQ(a ? a->host : std::string(), c.host) << c.url;
    }
    // Origins compare as the browser reads them.
    EXPECT_TRUE(same_origin("http://0x7f.1/", "http://127.0.0.1"));
    EXPECT_TRUE(same_origin("http://010.0.0.1/", "http://8.0.0.1/"));
    EXPECT_FALSE(same_origin("http://010.0.0.1/", "http://10.0.0.1/"));
    EXPECT_TRUE(same_origin("https://[0::1]/", "https://[::1]:443/"));
    // The origin carries the resolved host, and keeps the port because 8080 is not the default for
    // http.
    EXPECT_EQ(web_origin("http://2130706433:8080/x"), "http://127.0.0.1:8080");
}

TEST(WebAddress, ParsesPartsWithDefaultPorts) {
    // Scheme and host are lowercased and the user name is dropped, while the path keeps its case.
    // With no port given, https supplies 443.
    auto a = parse_web_address("HTTPS://User@Example.COM/Some/Path?q#f");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->scheme, "https");
    EXPECT_EQ(a->host, "example.com");
    EXPECT_EQ(a->port, 443);
    EXPECT_EQ(a->rest, "/Some/Path?q#f");
    auto b = parse_web_address("http://example.com:8080");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->port, 8080);
    // Nothing follows the port, so the rest is empty and not "/".
    EXPECT_EQ(b->rest, "");
}

TEST(WebOrigin, ComparesSchemeHostAndPortExactly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The default port depends on the scheme: http with 443 differs from plain http, although
    // https with 443 equals plain https. In the row with an '@' the host is evil.test, since what
    // stands before it is only user information. The last rows compare refused addresses with
    // themselves and still expect false, so two missing origins must not count as equal.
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
        // Asked the other way round too, since the answer must not depend on the order of the
        // arguments.
        EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
    // The default port is left out and the path dropped, which gives one spelling for each origin
    // here.
    EXPECT_EQ(web_origin("https://Example.com:443/x"), "https://example.com");
    EXPECT_EQ(web_origin("http://example.com:8080/x"), "http://example.com:8080");
    EXPECT_EQ(web_origin("javascript:alert(1)"), std::nullopt);
}

TEST(PlatformKind, NamesRoundTrip) {
    // Goes from kind to name and back, so a new kind has to be added to this list to be covered.
    for (auto kind : {PlatformKind::Desktop, PlatformKind::Android, PlatformKind::Web}) {
        EXPECT_EQ(parse_platform_kind(platform_kind_name(kind)), kind);
    }
    // Names are matched exactly: a capital letter or a trailing space is enough to be refused.
    for (const char* bad : {"", "Desktop", "ios", "web "}) {
        EXPECT_EQ(parse_platform_kind(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace lk
