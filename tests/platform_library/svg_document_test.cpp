#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/library/SvgDocument.h"

using namespace platform;

namespace {

// Gradients, a pattern, strokes and text: the parts of librsvg that keep state while they draw.
const char* kDrawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 160">
  <defs>
    <linearGradient id="g"><stop offset="0" stop-color="#E07030"/><stop offset="1" stop-color="#3060C0"/></linearGradient>
    <pattern id="p" width="12" height="12" patternUnits="userSpaceOnUse" patternTransform="rotate(30)">
      <rect width="12" height="12" fill="#FFF4E0"/><rect width="5" height="12" fill="#F1DFC0"/>
    </pattern>
  </defs>
  <g id="art">
    <rect x="4" y="4" width="192" height="152" rx="18" fill="url(#p)" stroke="#7E5430" stroke-width="4"/>
    <circle cx="100" cy="80" r="50" fill="url(#g)" fill-opacity="0.8"/>
    <text x="100" y="140" font-size="20" text-anchor="middle" fill="#402010">Tinker</text>
  </g>
</svg>)svg";

std::vector<unsigned char> paint(const SvgDocument& doc, double angle) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 150, 150);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -100, -80);
    EXPECT_TRUE(doc.render(cr, "art"));
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * 300);
    cairo_surface_destroy(s);
    return out;
}

// Draws `doc` on `threads` threads, `rounds` times each, the first thread calling `release` after each
// of its draws; true when every thread's last picture is `alone`.
bool drawsTheSameWhileReleasing(const SvgDocument& doc, int threads, int rounds,
                                const std::function<void()>& release,
                                const std::vector<unsigned char>& alone) {
    std::vector<std::thread> running;
    std::vector<std::vector<unsigned char>> during(threads);
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            for (int k = 0; k < rounds; ++k) {
                during[i] = paint(doc, 0.5);
                if (i == 0) release();
            }
        });
    for (auto& t : running) t.join();
    for (int i = 0; i < threads; ++i)
        if (during[i] != alone) return false;
    return true;
}

// The renderer draws one document on several threads at once; each call must draw what it draws alone.
TEST(SvgDocument, DrawsTheSameFromSeveralThreadsAtOnce) {
    auto doc = SvgDocument::fromData(kDrawing, "test.svg");
    ASSERT_TRUE(doc);
    std::vector<std::vector<unsigned char>> alone;
    for (int i = 0; i < 8; ++i) alone.push_back(paint(*doc, i * 0.3));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<unsigned char>> together(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                for (int k = 0; k < 4; ++k) together[i] = paint(*doc, i * 0.3);
                EXPECT_TRUE(doc->hasElement("art"));
            });
        for (auto& t : threads) t.join();
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(together[i] == alone[i]) << "thread " << i << ", round " << round;
    }
    EXPECT_FALSE(doc->hasElement("nothing"));
}

// Handles parsed ahead serve that many calls at once without another parse, draw what one handle
// draws, and the spare ones go again without harm to later calls.
TEST(SvgDocument, HandlesParsedAheadServeAndGoAgain) {
    auto doc = SvgDocument::fromData(kDrawing, "test.svg");
    ASSERT_TRUE(doc);
    const auto alone = paint(*doc, 0.5);
    EXPECT_EQ(doc->handleCount(), 1u);
    EXPECT_FALSE(doc->prepareHandle(3));
    EXPECT_TRUE(doc->prepareHandle(3));
    EXPECT_TRUE(doc->prepareHandle(3));
    EXPECT_EQ(doc->handleCount(), 3u);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<unsigned char>> together(3);
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&, i] {
                for (int k = 0; k < 4; ++k) together[i] = paint(*doc, 0.5);
            });
        for (auto& t : threads) t.join();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(together[i] == alone) << "thread " << i;
    }
    EXPECT_EQ(doc->handleCount(), 3u);
    doc->releaseSpareHandles();
    EXPECT_EQ(doc->handleCount(), 1u);
    EXPECT_TRUE(paint(*doc, 0.5) == alone);
    // While the others draw, the spare handles go and come back as needed.
    EXPECT_TRUE(drawsTheSameWhileReleasing(
        *doc, 4, 6, [&] { doc->releaseSpareHandles(); }, alone));
}

// A document put away keeps only its text: it answers and draws as before, parsing a handle again.
TEST(SvgDocument, DocumentPutAwayDrawsTheSameAgain) {
    auto doc = SvgDocument::fromData(kDrawing, "test.svg");
    ASSERT_TRUE(doc);
    const auto alone = paint(*doc, 0.5);
    ASSERT_TRUE(doc->prepareHandle(2));
    doc->releaseHandles();
    EXPECT_EQ(doc->handleCount(), 0u);
    EXPECT_TRUE(paint(*doc, 0.5) == alone);
    EXPECT_EQ(doc->handleCount(), 1u);
    doc->releaseHandles();
    EXPECT_TRUE(doc->hasElement("art"));
    EXPECT_FALSE(doc->hasElement("nothing"));
    EXPECT_FALSE(doc->inkBounds("art").isEmpty());
    EXPECT_TRUE(drawsTheSameWhileReleasing(
        *doc, 3, 4, [&] { doc->releaseHandles(); }, alone));
}

}  // namespace
