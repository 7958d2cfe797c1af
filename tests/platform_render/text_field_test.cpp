/*
 * Checks text fields and the layouts behind them with real Pango fonts and Cairo drawing. Metrics
 * tests build fields with a small helper, change their text, format or box, and read widths,
 * heights and line counts again; layout tests build a layout from markup directly. Where a size
 * says too little, the layout is rendered into an in-memory image and its pixels are examined,
 * either as the columns that hold ink or as a whole picture. The last test starts threads, because
 * Pango keeps its default font map per thread.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/TextField.h"
#include "platform/render/TextLayout.h"

using platform::TextField;
using platform::TextFormat;
using platform::TextLayout;

namespace {

// Word wrap is left at its default, and the tests below count on that being off until they switch
// it on.
std::shared_ptr<TextField> field(const std::string& text, double size = 16) {
    auto f = std::make_shared<TextField>();
    f->defaultTextFormat.size = size;
    f->boxWidth = 200;
    f->boxHeight = 100;
    f->setText(text);
    return f;
}

// Horizontal extent of the ink a layout paints in a box of w x h (black on transparent).
std::pair<int, int> inkColumns(const TextLayout& layout, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    layout.render(cr);
    cairo_destroy(cr);
    // Drawing may still be pending in Cairo, so it is flushed before the pixels are read from
    // memory directly.
    cairo_surface_flush(s);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes and a pixel has 4, so a box 200 wide with a stride of 800
    // steps by 200 elements per row.
    int stride = cairo_image_surface_get_stride(s) / 4;
    // These starting values lie outside the box, so a picture with no ink returns {w, -1}, with
    // left greater than right.
    int left = w, right = -1;
    // Alpha is the top byte of a pixel; values up to 64 are ignored, so a faint antialiased edge
    // does not widen the extent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((data[y * stride + x] >> 24) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    cairo_surface_destroy(s);
    return {left, right};
}

// What a layout measures and paints: its size and its pixels in a box of w x h.
struct Drawn {
    double width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

Drawn draw(const TextLayout& layout, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // The scale is fractional, so glyph edges fall between pixels and a difference in hinting or
    // in rounded positions can show up in the bytes.
    cairo_scale(cr, 1.6875, 1.6875);
    layout.render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    // The bytes belong to the surface, so they are copied, row padding included, before it is
    // destroyed.
    Drawn d{layout.textWidth(), layout.textHeight(),
            std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s) * h)};
    cairo_surface_destroy(s);
    return d;
}

// Lays out text on the calling thread's default font map the way another client (an SVG drawing's
// text) may: another resolution (of the map too), full hinting, hinted metrics, rounded positions.
void layOutHinted(const char* text, const char* font) {
    // This map belongs to Pango and to the calling thread, so it is not released here; its changed
    // resolution stays in effect for later text on the thread.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 120);
    PangoContext* context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 96);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text, -1);
    int w = 0, h = 0;
    // Asking for the size makes Pango lay the text out and load the fonts now; the painting below
    // then renders glyphs with them.
    pango_layout_get_size(layout, &w, &h);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 100);
    cairo_t* cr = cairo_create(s);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    g_object_unref(layout);
    g_object_unref(context);
}

}  // namespace

TEST(TextFieldMetrics, GrowWithTextAndLines) {
    auto one = field("a"), four = field("aaaa"), two = field("a\rb"), three = field("a\r\nb\nc");
    EXPECT_GT(one->textWidth(), 0);
    EXPECT_GT(four->textWidth(), 3 * one->textWidth());
    EXPECT_EQ(one->numLines(), 1);
    EXPECT_EQ(two->numLines(), 2);
    EXPECT_EQ(three->numLines(), 3);  // "\r\n" is one break
    EXPECT_NEAR(two->textHeight(), 2 * one->textHeight(), 1);
    EXPECT_GT(field("a", 32)->textHeight(), 1.7 * one->textHeight());
    // Sizes are pixels: a line of 16-pixel text is a little taller than 16 pixels.
    EXPECT_GT(one->textHeight(), 16);
    EXPECT_LT(one->textHeight(), 24);
}

TEST(TextFieldMetrics, FollowFormatChangesAndAreRepeatable) {
    auto f = field("Hello world");
    double plain = f->textWidth();
    EXPECT_EQ(field("Hello world")->textWidth(), plain);
    // The format is a plain member written without a setter, so the field has to take account of
    // the change when it is next measured.
    f->defaultTextFormat.bold = true;
    EXPECT_GT(f->textWidth(), plain);
    f->setTextFormat(TextFormat{});
    f->defaultTextFormat.size = 16;
    EXPECT_EQ(f->textWidth(), plain);
    // Leading counts between lines: two lines have one gap, so the height grows by 10, not 20.
    f->defaultTextFormat.leading = 10;
    f->setText("a\rb");
    EXPECT_NEAR(f->textHeight(), field("a\rb")->textHeight() + 10, 0.5);
}

TEST(TextFieldMetrics, WordWrapBreaksAtTheBoxWidthLessTheGutters) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    auto f = field(text);
    // The gutters take 2 pixels on each side, so a box of 100 leaves 96 for the text.
    f->boxWidth = 100;
    EXPECT_EQ(f->numLines(), 1);
    EXPECT_GT(f->textWidth(), 96);
    f->wordWrap = true;
    EXPECT_GT(f->numLines(), 3);
    EXPECT_LE(f->textWidth(), 96);
    // One long word is broken inside when it cannot fit.
    auto word = field(std::string(40, 'm'));
    word->boxWidth = 60;
    word->wordWrap = true;
    EXPECT_GT(word->numLines(), 3);
}

TEST(TextFieldHtml, EntitiesBreaksAndTags) {
    auto f = field("");
    f->setHtmlText("a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;<br>e<BR/>f &#x41;&#66; & <");
    // Both forms of the line break become "\r", the numeric references 0x41 and 66 give A and B,
    // and an ampersand or bracket that starts nothing stays as it is.
    EXPECT_EQ(f->text(), "a <b> & \"c\" 'd'\re\rf AB & <");
    EXPECT_EQ(f->numLines(), 3);
    // The markup comes back exactly as it was set, not rebuilt from the text.
    EXPECT_EQ(f->htmlText(), "a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;<br>e<BR/>f &#x41;&#66; & <");
}

TEST(TextFieldHtml, FontSizeColourFaceAndBold) {
    auto small = field("");
    small->setHtmlText("Money");
    auto big = field("");
    big->setHtmlText("<font size=\"32\">Money</font>");
    EXPECT_GT(big->textHeight(), 1.7 * small->textHeight());
    auto relative = field("");
    // A signed size adds to the enclosing one: 20 + 12 = 32, the size of the big field.
    relative->setHtmlText("<font size=\"20\"><font size=\"+12\">Money</font></font>");
    EXPECT_NEAR(relative->textHeight(), big->textHeight(), 0.5);
    auto fromFormat = field("", 20);  // relative to the field's own size
    fromFormat->setHtmlText("<font size=\"+12\">Money</font>");
    EXPECT_NEAR(fromFormat->textHeight(), big->textHeight(), 0.5);
    auto bold = field("");
    bold->setHtmlText("<b>Money</b>");
    EXPECT_GT(bold->textWidth(), small->textWidth());
    auto coloured = field("");
    coloured->setHtmlText("<font color='#FF0000' face=\"DejaVu Sans\">100</font> coins");
    EXPECT_EQ(coloured->text(), "100 coins");
    // The colour reaches the pixels.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    cairo_t* cr = cairo_create(s);
    coloured->layout()->render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    bool red = false;
    // Rows of 200 four-byte pixels need no padding, so one index can run over the whole image.
    for (int i = 0; i < 200 * 40; ++i)
        if (data[i] == 0xFFFF0000u) red = true;
    EXPECT_TRUE(red);
    cairo_surface_destroy(s);
}

TEST(TextFieldHtml, TextSetterEscapesForHtml) {
    auto f = field("x < y & z\ry");
    EXPECT_EQ(f->htmlText(), "x &lt; y &amp; z<br>y");
    EXPECT_EQ(f->numLines(), 2);
    // Markup characters in plain text are text, never tags.
    auto tags = field("<b>not bold</b>");
    EXPECT_EQ(tags->text(), "<b>not bold</b>");
    EXPECT_GT(tags->textWidth(), field("not bold")->textWidth());
}

TEST(TextFieldFonts, CoverFullWidthDigitsCjkAndTimes) {
    // The first literal is split after its hex escape because the digits that follow would
    // otherwise be read as part of the escape.
    for (const char* text :
         {"\xC3\x97"
          "12",
          "\xEF\xBC\x91\xEF\xBC\x92/\xEF\xBC\x96\xEF\xBC\x90", "\xE4\xB8\xAD\xE6\x96\x87"}) {
        TextLayout layout({TextLayout::escapeMarkup(text), TextFormat{}, 200, false});
        EXPECT_EQ(layout.unknownGlyphs(), 0) << text;
        EXPECT_GT(layout.textWidth(), 0) << text;
    }
    // A full-width digit is about one em wide.
    TextFormat f;
    f.size = 20;
    TextLayout digit({TextLayout::escapeMarkup("\xEF\xBC\x91"), f, 200, false});
    EXPECT_NEAR(digit.textWidth(), 20, 3);
}

TEST(TextFieldLayout, AlignmentPlacesTheTextInTheBox) {
    // Ink of "Hi" in a 200-pixel box: text runs between the 2-pixel gutters.
    struct Case {
        TextFormat::Align align;
        double inkLeftMin, inkLeftMax, inkRightMin, inkRightMax;
    };
    const Case cases[] = {{TextFormat::Align::Left, 2, 5, 10, 60},
                          {TextFormat::Align::Center, 70, 99, 101, 130},
                          {TextFormat::Align::Right, 140, 190, 194, 198}};
    TextFormat f;
    f.size = 20;
    for (const Case& c : cases) {
        f.align = c.align;
        for (bool wrap : {false, true}) {
            TextLayout layout({TextLayout::escapeMarkup("Hi"), f, 200, wrap});
            // Without ink the result would be left 200 and right -1, which fails the ranges, so a
            // blank picture cannot pass.
            auto [left, right] = inkColumns(layout, 200, 40);
            EXPECT_GE(left, c.inkLeftMin) << int(c.align) << wrap;
            EXPECT_LE(left, c.inkLeftMax) << int(c.align) << wrap;
            EXPECT_GE(right, c.inkRightMin) << int(c.align) << wrap;
            EXPECT_LE(right, c.inkRightMax) << int(c.align) << wrap;
            if (c.align == TextFormat::Align::Center) {
                EXPECT_NEAR((left + right) / 2.0, 100, 3) << wrap;
            }
        }
    }
}

TEST(TextFieldLayout, BrokenMarkupOrUtf8IsShownAsText) {
    // The markup is not escaped here, so the unclosed tag reaches the layout as it is.
    TextLayout broken({"<span", TextFormat{}, 100, false});
    EXPECT_GT(broken.textWidth(), 0);
    TextLayout invalid(
        {"ab\xFF\xFE"
         "cd",
         TextFormat{}, 100, false});
    EXPECT_GT(invalid.textWidth(), 0);
}

TEST(TextFieldFonts, OtherTextOnTheSameThreadLeavesLayoutsAsTheyAre) {
    // Texts with the thread's other clients' fonts loaded first (same families and sizes, other
    // settings) measure and paint exactly as on a thread with no other client. Each case runs on
    // threads of its own, so that nothing loaded before counts.
    struct Case {
        const char* text;
        bool bold;
        double size;
        const char* otherFont;
        bool markup = false;
    };
    const Case cases[] = {
        {"Kitchen 12", true, 17, "DejaVu Sans Bold 17"},
        {"Banner (simulated)", false, 23, "DejaVu Sans 17px"},
        {"\xEF\xBC\x91/\xEF\xBC\x96\xEF\xBC\x90 \xE9\x87\x91", true, 25, "WenQuanYi Micro Hei Bold 25"},
        {"<font size=\"20\">Complete!</font>", true, 12, "DejaVu Sans Bold 20", true},
    };
    for (const Case& c : cases) {
        TextFormat f;
        f.bold = c.bold;
        f.size = c.size;
        const TextLayout::Params params{
            c.markup ? TextLayout::fromHtml(c.text).markup : TextLayout::escapeMarkup(c.text), f, 300, false};
        // A new thread has a default font map of its own, and joining it before the return keeps
        // the captured locals alive and the result complete.
        auto onThread = [&](bool otherFirst) {
            Drawn d;
            std::thread([&] {
                if (otherFirst) layOutHinted(c.text, c.otherFont);
                TextLayout layout(params);
                // The 300-unit box is 506.25 pixels wide at the scale draw uses, so it fits in
                // 520.
                d = draw(layout, 520, 80);
            }).join();
            return d;
        };
        const Drawn alone = onThread(false), shared = onThread(true);
        EXPECT_EQ(shared.width, alone.width) << c.text;
        EXPECT_EQ(shared.height, alone.height) << c.text;
        EXPECT_TRUE(shared.pixels == alone.pixels) << c.text;
        // Two blank pictures would also be equal, so more than 100 bytes must be nonzero.
        EXPECT_GT(std::count_if(alone.pixels.begin(), alone.pixels.end(), [](unsigned char b) { return b; }),
                  100)
            << c.text;
    }
}
