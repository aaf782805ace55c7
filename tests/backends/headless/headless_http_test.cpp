/*
 * Drives HeadlessHttp, which replies from answers queued beforehand for each URL, and checks the
 * reading of picture sizes from header bytes. A test queues its answers, makes the requests and
 * then drains the completion queue; callbacks run in that last step and not inside the request.
 * Picture requests go the same way, but deliver a texture whose size comes from the PNG or JPEG
 * header, or none with an error.
 */
#include "backends/headless/headless_http.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image_size.h"
#include "image_headers.h"

namespace lk {
namespace {

using test::jpeg_header;
using test::png_header;

// get() appends each response to got_ as it is delivered, so indexes into got_ follow delivery
// order.
class HeadlessHttpTest : public ::testing::Test {
protected:
    void get(const std::string& url) {
        http_.get(url, [this](const HttpResponse& r) { got_.push_back(r); });
    }

    // Declared before http_, which is built from it: members are initialised in declaration order.
    CompletionQueue queue_;
    HeadlessHttp http_{queue_};
    std::vector<HttpResponse> got_;
};

TEST_F(HeadlessHttpTest, AnswersArriveOnlyWhenTheQueueDrains) {
    http_.answer("https://a.test/x", 200, "hello");
    get("https://a.test/x");
    EXPECT_TRUE(got_.empty());
    queue_.drain();
    ASSERT_EQ(got_.size(), 1u);
    EXPECT_EQ(got_[0].status, 200);
    EXPECT_EQ(got_[0].body, "hello");
    EXPECT_FALSE(got_[0].network_error);
    EXPECT_TRUE(got_[0].error.empty());
}

// Three answers wait for a.test/x and four requests ask for it, with b.test in between. The fourth
// finds nothing left and ends as a network error with status 0.
TEST_F(HeadlessHttpTest, AnswersAreUsedInOrderPerUrlThenRunOut) {
    http_.answer("https://a.test/x", 200, "first");
    http_.answer("https://b.test/", 404, "missing");
    http_.answer_error("https://a.test/x", "timed out");
    http_.answer("https://a.test/x", 200, "third");

    for (const char* url : {"https://a.test/x", "https://b.test/", "https://a.test/x", "https://a.test/x",
                            "https://a.test/x"})
        get(url);
    queue_.drain();

    ASSERT_EQ(got_.size(), 5u);
    EXPECT_EQ(got_[0].body, "first");
    EXPECT_EQ(got_[1].status, 404);
    EXPECT_FALSE(got_[1].network_error);
    // A 404 is an answer from the server: it carries an error text, but is not a network error.
    EXPECT_FALSE(got_[1].error.empty());
    EXPECT_TRUE(got_[2].network_error);
    EXPECT_EQ(got_[2].error, "timed out");
    EXPECT_EQ(got_[3].body, "third");
    EXPECT_TRUE(got_[4].network_error);
    EXPECT_EQ(got_[4].status, 0);
    EXPECT_EQ(got_[4].error, "no answer for https://a.test/x");
    // The request that got no answer is on record too.
    EXPECT_EQ(http_.requests(),
              (std::vector<std::string>{"https://a.test/x", "https://b.test/", "https://a.test/x",
                                        "https://a.test/x", "https://a.test/x"}));
    EXPECT_EQ(http_.queued_answers("https://a.test/x"), 0u);
}

TEST_F(HeadlessHttpTest, ImagesGetTheirSizeFromThePngOrJpegHeader) {
    struct Case {
        std::string body;
        int status;
        int width;  // 0: no texture expected
    };
    std::string header = png_header(320, 200);
    // Each valid picture is 200 high, which the callback relies on. 22 bytes cut off the last two
    // bytes of the height. 16384 is the longest side accepted, and 10000 x 2000 fails with both
    // sides below that, so the total size is limited as well. A valid header under status 500
    // gives no texture.
    const Case cases[] = {
        {header, 200, 320},
        {header.substr(0, 22), 200, 0},  // cut inside IHDR
        {"GIF89a........................", 200, 0},
        {"", 200, 0},
        {png_header(0, 10), 200, 0},
        {png_header(0x80000000u, 1), 200, 0},
        // Sizes past the picture limit are refused before any pixel is decoded.
        {png_header(16384, 200), 200, 16384},
        {png_header(16385, 200), 200, 0},
        {png_header(10000, 2000), 200, 0},
        {png_header(20000, 20000), 200, 0},
        // JPEG frame headers, after a segment to skip; cut before one, none.
        {jpeg_header(320, 200), 200, 320},
        {jpeg_header(20000, 20000), 200, 0},
        {jpeg_header(320, 200).substr(0, 8), 200, 0},
        {header, 500, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A URL per case keeps an answer left over from one from reaching the next.
        std::string url = "https://img.test/" + std::to_string(index++);
        int delivered = 0;
        http_.answer(url, c.status, c.body);
        // `delivered` and `c` are captured by reference, which holds because the drain below runs
        // the callback within the same loop pass.
        http_.get_image(url, [&, url](TextureRef tex, const HttpResponse& r) {
            SCOPED_TRACE(url);
            ++delivered;
            if (c.width == 0) {
                EXPECT_EQ(tex, nullptr);
                EXPECT_FALSE(r.error.empty());
                return;
            }
            ASSERT_NE(tex, nullptr);
            EXPECT_EQ(tex->width, c.width);
            EXPECT_EQ(tex->height, 200);
            EXPECT_EQ(tex->source, url);
        });
        EXPECT_EQ(delivered, 0) << url << " delivered inside the request";
        queue_.drain();
        EXPECT_EQ(delivered, 1) << url;
    }
}

// Four different bytes in the width reveal a wrong byte order, which a small number might hide.
TEST(PngSize, ReadsBigEndianSizeAndRefusesTruncatedInput) {
    std::string header = png_header(0x01020304u, 7);
    auto size = png_size(header);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 0x01020304);
    EXPECT_EQ(size->height, 7);
    // Every prefix shorter than signature + IHDR length, type and size fails.
    for (std::size_t n = 0; n < 24; ++n) EXPECT_FALSE(png_size(std::string_view(header).substr(0, n))) << n;
    std::string wrong_chunk = header;
    // Byte 12 is the "I" of "IHDR", after the signature and the length.
    wrong_chunk[12] = 'X';
    EXPECT_FALSE(png_size(wrong_chunk));
}

} // namespace
} // namespace lk
