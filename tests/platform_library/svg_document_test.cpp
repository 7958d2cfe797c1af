#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

std::vector<unsigned char> paintElement(const SvgDocument& doc, const std::string& id, double angle) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 150, 150);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -100, -80);
    EXPECT_TRUE(doc.render(cr, id)) << id;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * 300);
    cairo_surface_destroy(s);
    return out;
}

std::vector<unsigned char> paint(const SvgDocument& doc, double angle) {
    return paintElement(doc, "art", angle);
}

using Picture = std::vector<unsigned char>;

// Runs draw(i) `rounds` times on each of `threads` threads at once (i: the thread's index), then
// after(i) on that thread; the index of the first thread whose last picture is not expected(i), or -1.
int firstThreadDrawingOtherwise(int threads, int rounds, const std::function<Picture(int)>& draw,
                                const std::function<const Picture&(int)>& expected,
                                const std::function<void(int)>& after = {}) {
    std::vector<std::thread> running;
    std::vector<Picture> last(threads);
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            for (int k = 0; k < rounds; ++k) last[i] = draw(i);
            if (after) after(i);
        });
    for (auto& t : running) t.join();
    for (int i = 0; i < threads; ++i)
        if (last[i] != expected(i)) return i;
    return -1;
}

// Draws `doc` on `threads` threads, `rounds` times each, the first thread calling `release` after each
// of its draws; true when every thread's last picture is `alone`.
bool drawsTheSameWhileReleasing(const SvgDocument& doc, int threads, int rounds,
                                const std::function<void()>& release, const Picture& alone) {
    auto draw = [&](int i) {
        Picture picture = paint(doc, 0.5);
        if (i == 0) release();
        return picture;
    };
    return firstThreadDrawingOtherwise(threads, rounds, draw, [&](int) -> const Picture& { return alone; }) <
           0;
}

// The renderer draws one document on several threads at once; each call must draw what it draws alone.
TEST(SvgDocument, DrawsTheSameFromSeveralThreadsAtOnce) {
    auto doc = SvgDocument::fromData(kDrawing, "test.svg");
    ASSERT_TRUE(doc);
    std::vector<Picture> alone;
    for (int i = 0; i < 8; ++i) alone.push_back(paint(*doc, i * 0.3));
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(firstThreadDrawingOtherwise(
                      8, 4, [&](int i) { return paint(*doc, i * 0.3); },
                      [&](int i) -> const Picture& { return alone[std::size_t(i)]; },
                      [&](int) { EXPECT_TRUE(doc->hasElement("art")); }),
                  -1)
            << "round " << round;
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
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(
            firstThreadDrawingOtherwise(
                3, 4, [&](int) { return paint(*doc, 0.5); }, [&](int) -> const Picture& { return alone; }),
            -1)
            << "round " << round;
    EXPECT_EQ(doc->handleCount(), 3u);
    doc->releaseSpareHandles();
    EXPECT_EQ(doc->handleCount(), 1u);
    EXPECT_TRUE(paint(*doc, 0.5) == alone);
    // While the others draw, the spare handles go and come back as needed.
    EXPECT_TRUE(drawsTheSameWhileReleasing(
        *doc, 4, 6, [&] { doc->releaseSpareHandles(); }, alone));
}

// The spare handles of a document nobody has drawn for some frames go by themselves, down to one,
// while a document drawn every frame keeps its own; the first draws as before afterwards.
TEST(SvgDocument, SpareHandlesOfDocumentsNotDrawnGoAfterAWhile) {
    auto unused = SvgDocument::fromData(kDrawing, "unused.svg");
    auto drawn = SvgDocument::fromData(kDrawing, "drawn.svg");
    ASSERT_TRUE(unused && drawn);
    const auto alone = paint(*unused, 0.5);
    for (const auto& doc : {unused, drawn})
        while (!doc->prepareHandle(3)) {
        }
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            SvgDocument::endFrame();
            EXPECT_TRUE(paint(*drawn, 0.5) == alone);
        }
    };
    frames(90);
    EXPECT_EQ(unused->handleCount(), 3u) << "drawn a moment ago";
    frames(60);
    EXPECT_EQ(unused->handleCount(), 1u);
    EXPECT_EQ(drawn->handleCount(), 3u);
    EXPECT_TRUE(paint(*unused, 0.5) == alone);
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

// A big document: elements that stand alone (their own gradient, clip and pattern, markup that a
// plain scan could mistake), and elements that do not (a gradient of another element, a use of
// another element, an element inside another), padded past the big-document size.
std::string bigDrawing(const std::string& extra = "", const std::string& prolog = "") {
    std::string bulk;
    for (int i = 0; bulk.size() < 70 * 1024; ++i)
        bulk += "<rect x=\"" + std::to_string(i % 40 * 5) + "\" y=\"" + std::to_string(i / 40 % 32 * 5) +
                "\" width=\"4\" height=\"4\" fill=\"#" + (i % 2 ? "C98A4B" : "6A9C5E") + "\"/>\n";
    return prolog +
           R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 200 160" width="400" height="320" fill="#402010">
  <!-- <g id="ghost"><rect width="200" height="160" fill="red"/></g> -->
  )svg" + extra +
           R"svg(
  <g id="alone" transform="translate(10 8)" data-note="a > b, 'quoted'">
    <defs>
      <linearGradient id="ag"><stop offset="0" stop-color="#E07030"/><stop offset="1" stop-color="#3060C0"/></linearGradient>
      <clipPath id="ac"><circle cx="60" cy="60" r="50"/></clipPath>
      <pattern id="ap" width="12" height="12" patternUnits="userSpaceOnUse" patternTransform="rotate(30)">
        <rect width="12" height="12" fill="#FFF4E0"/><rect width="5" height="12" fill="#F1DFC0"/>
      </pattern>
    </defs>
    <rect x="0" y="0" width="120" height="120" fill="url(#ap)" stroke="#7E5430" stroke-width="4"/>
    <rect x="10" y="10" width="100" height="100" style="fill: url( '#ag' )" clip-path="url(#ac)"/>
    <path d="M0 130 L120 140"/>
  </g>
  <defs id="shared"><radialGradient id="sg"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#204080"/></radialGradient></defs>
  <g id="leans"><circle cx="150" cy="50" r="40" fill="url(#sg)"/></g>
  <use id="copy" xlink:href="#alone" x="60" y="20" opacity="0.5"/>
  <g id="outer"><g id="inner"><ellipse cx="150" cy="120" rx="40" ry="20" fill="#3C8DAD"/></g></g>
  <g id="bulk">
)svg" + bulk +
           R"svg(  </g>
</svg>
)svg";
}

// Pixels of element `id` of `svg` as one librsvg handle of the whole text draws it.
std::vector<unsigned char> paintWhole(const std::string& svg, const std::string& id, double angle) {
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
    EXPECT_TRUE(handle);
    if (!handle) return {};
    rsvg_handle_set_dpi(handle, 96);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 150, 150);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -100, -80);
    const RsvgRectangle viewport{0, 0, 200, 160};
    const std::string frag = "#" + id;
    EXPECT_TRUE(rsvg_handle_render_layer(handle, cr, frag.c_str(), &viewport, nullptr)) << id;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * 300);
    cairo_surface_destroy(s);
    g_object_unref(handle);
    return out;
}

bool paintsSomething(const std::vector<unsigned char>& pixels) {
    for (unsigned char c : pixels)
        if (c) return true;
    return false;
}

// Which elements of a big document get handles of their own, and that every element, whichever
// handle draws it, draws what a handle of the whole text draws.
TEST(SvgDocument, BigDocumentDrawsStandaloneElementsFromTheirOwnText) {
    struct Case {
        const char* what;
        std::string svg;
        std::vector<std::pair<std::string, bool>> alone;  // id, stands alone
    };
    const std::vector<std::pair<std::string, bool>> plain = {
        {"alone", true},  {"bulk", true},  {"outer", true},  {"shared", true},
        {"leans", false}, {"copy", false}, {"inner", false}, {"ghost", false}};
    const std::vector<std::pair<std::string, bool>> none = {
        {"alone", false}, {"bulk", false}, {"outer", false}, {"leans", false}};
    const std::vector<Case> cases = {
        {"plain", bigDrawing(), plain},
        {"with an XML declaration", bigDrawing("", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), plain},
        // A style sheet can style any element by where it sits: nothing stands alone.
        {"with a style sheet",
         bigDrawing("<style>rect { stroke: #000000; } g > circle { fill: #00FF00; }</style>"), none},
        {"with a DOCTYPE", bigDrawing("", "<!DOCTYPE svg>\n"), none},
        // An id used twice: which one is drawn is the whole document's business.
        {"with a second 'alone'",
         bigDrawing("<g id=\"alone\"><rect width=\"9\" height=\"9\"/></g>"),
         {{"alone", false}, {"bulk", true}}},
        // An entity in an attribute may hide a reference.
        {"with an entity",
         bigDrawing("<g id=\"amp\" fill=\"url(&#35;sg)\"><rect width=\"9\" height=\"9\"/></g>"),
         {{"amp", false}, {"alone", true}}},
    };
    for (const Case& c : cases) {
        auto doc = SvgDocument::fromData(c.svg, "big.svg");
        ASSERT_TRUE(doc) << c.what;
        ASSERT_GE(c.svg.size(), 64u * 1024) << c.what;
        for (const auto& [id, alone] : c.alone) {
            EXPECT_EQ(doc->standsAlone(id), alone) << c.what << ": " << id;
            if (id == "ghost") continue;
            const auto whole = paintWhole(c.svg, id, 0.4);
            // (Definitions alone paint nothing.)
            if (id != "shared") {
                EXPECT_TRUE(paintsSomething(whole)) << c.what << ": " << id;
            }
            EXPECT_TRUE(paintElement(*doc, id, 0.4) == whole) << c.what << ": " << id;
            EXPECT_TRUE(doc->hasElement(id)) << c.what << ": " << id;
        }
        EXPECT_FALSE(doc->hasElement("ghost")) << c.what;
        EXPECT_FALSE(doc->hasElement("nothing")) << c.what;
    }
}

// The standalone elements' handles are their own: their extents are worked out with the whole
// document's first handle while it is there, drawing them parses no handle of the whole document,
// they are prepared ahead and go again like the document's, and several threads drawing them at
// once draw what one draws.
TEST(SvgDocument, StandaloneElementsKeepHandlesOfTheirOwn) {
    const std::string svg = bigDrawing();
    auto doc = SvgDocument::fromData(svg, "big.svg");
    ASSERT_TRUE(doc);
    const auto alone = paintWhole(svg, "alone", 0.5), bulk = paintWhole(svg, "bulk", 0.5);
    EXPECT_EQ(doc->handleCount(), 1u);
    const Rectangle ink = doc->inkBounds("alone");
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_EQ(doc->handleCount("alone"), 0u);
    doc->releaseWholeHandles();
    EXPECT_EQ(doc->handleCount(), 0u);
    EXPECT_TRUE(paintElement(*doc, "alone", 0.5) == alone);
    EXPECT_TRUE(paintElement(*doc, "bulk", 0.5) == bulk);
    EXPECT_EQ(doc->handleCount(), 0u);
    EXPECT_EQ(doc->handleCount("alone"), 1u);
    // Its own handle records the same extent.
    const Rectangle again = doc->record("alone").ink;
    EXPECT_TRUE(again.x == ink.x && again.y == ink.y && again.width == ink.width &&
                again.height == ink.height);
    EXPECT_EQ(doc->handleCount(), 0u);
    EXPECT_FALSE(doc->prepareHandle(3, "alone"));
    EXPECT_TRUE(doc->prepareHandle(3, "alone"));
    EXPECT_EQ(doc->handleCount("alone"), 3u);
    EXPECT_EQ(doc->handleCount("bulk"), 1u);
    EXPECT_EQ(doc->handleCount(), 0u);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(firstThreadDrawingOtherwise(
                      8, 3, [&](int i) { return paintElement(*doc, i % 2 ? "bulk" : "alone", 0.5); },
                      [&](int i) -> const Picture& { return i % 2 ? bulk : alone; },
                      [&](int i) {
                          if (i == 0) doc->releaseSpareHandles();
                      }),
                  -1)
            << "round " << round;
    EXPECT_EQ(doc->handleCount(), 0u);
    doc->releaseSpareHandles();
    EXPECT_EQ(doc->handleCount("alone"), 1u);
    EXPECT_EQ(doc->handleCount("bulk"), 1u);
    // A drawing of an element that does not stand alone parses the whole document's.
    EXPECT_TRUE(paintElement(*doc, "leans", 0.5) == paintWhole(svg, "leans", 0.5));
    EXPECT_EQ(doc->handleCount(), 1u);
    doc->releaseHandles();
    EXPECT_EQ(doc->handleCount(), 0u);
    EXPECT_EQ(doc->handleCount("alone"), 0u);
    EXPECT_TRUE(paintElement(*doc, "alone", 0.5) == alone);
}

// The house view draws its house's layers on every render thread at once: each stands alone, so
// that those readers take a fraction of a whole one, and draws the same pixels.
TEST(SvgDocument, HouseLayersStandAlone) {
    std::ifstream in(std::string(TH_SOURCE_DIR) + "/assets/view/house.svg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    auto doc = SvgDocument::fromData(svg, "house.svg");
    ASSERT_TRUE(doc);
    doc->releaseWholeHandles();
    for (const char* id :
         {"shell", "floor_1", "floor_2", "roof", "front_1", "front_2", "front_3", "front_4", "front_5"}) {
        EXPECT_TRUE(doc->standsAlone(id)) << id;
        cairo_surface_t* mine = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 264, 462);
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 264, 462);
        cairo_t* cr = cairo_create(mine);
        cairo_scale(cr, 0.125, 0.125);
        EXPECT_TRUE(doc->render(cr, id)) << id;
        cairo_destroy(cr);
        RsvgHandle* handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
        ASSERT_TRUE(handle);
        rsvg_handle_set_dpi(handle, 96);
        cr = cairo_create(whole);
        cairo_scale(cr, 0.125, 0.125);
        const platform::Rectangle vb = doc->viewBox();
        const RsvgRectangle viewport{vb.x, vb.y, vb.width, vb.height};
        EXPECT_TRUE(
            rsvg_handle_render_layer(handle, cr, ("#" + std::string(id)).c_str(), &viewport, nullptr));
        cairo_destroy(cr);
        g_object_unref(handle);
        cairo_surface_flush(mine);
        cairo_surface_flush(whole);
        const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(mine)) * 462;
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(mine), cairo_image_surface_get_data(whole), bytes),
                  0)
            << id;
        cairo_surface_destroy(mine);
        cairo_surface_destroy(whole);
    }
    EXPECT_EQ(doc->handleCount(), 0u);
}

}  // namespace
