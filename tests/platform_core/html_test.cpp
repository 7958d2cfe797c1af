// Plain text escaped for html text and pango markup.
#include "platform/core/Html.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "platform/render/TextLayout.h"

namespace platform {
namespace {

struct Case {
    std::string in;
    LineBreaks breaks;
    std::string out;
};

// Quotes are escaped too, so the result also fits in attribute values. An ampersand is escaped
// even where it begins an entity, so text that looks like an entity reads back as typed.
const std::vector<Case> kCases = {
    {"", LineBreaks::Keep, ""},
    {"plain text, 100%", LineBreaks::Keep, "plain text, 100%"},
    {"<b>&'\"", LineBreaks::Keep, "&lt;b&gt;&amp;&#039;&quot;"},
    {"&amp; stays text", LineBreaks::Keep, "&amp;amp; stays text"},
    {"caf\xc3\xa9 \xe2\x82\xac", LineBreaks::Keep, "caf\xc3\xa9 \xe2\x82\xac"},  // UTF-8 untouched
    {"a\r\nb\rc\nd", LineBreaks::Keep, "a\r\nb\rc\nd"},
    {"a\r\nb\rc\nd", LineBreaks::Br, "a<br>b<br>c<br>d"},
    {"a\r\nb\rc\nd", LineBreaks::Newline, "a\nb\nc\nd"},
    {"\r\r\n\n", LineBreaks::Br, "<br><br><br>"},  // \r\n is one break, \r and \n one each
    {"\n\r", LineBreaks::Newline, "\n\n"},         // \n\r is two
    {"x < y & z\r", LineBreaks::Br, "x &lt; y &amp; z<br>"},
};

TEST(Html, EscapesTheMarkupCharactersAndLineBreaks) {
    for (const auto& c : kCases) {
        EXPECT_EQ(escapeHtml(c.in, c.breaks), c.out) << c.in;
        // The starting text shows that the append form adds to the string and leaves what was
        // there.
        std::string appended = "kept ";
        appendEscapedHtml(appended, c.in, c.breaks);
        EXPECT_EQ(appended, "kept " + c.out) << c.in;
    }
}

TEST(Html, PangoMarkupReadsTheEscapedTextBackAsPlainText) {
    for (const std::string plain :
         {"<b>&'\"", "a 'quoted' \"word\" & <i>tag</i>", "&amp;&#039;&lt;", "</span>"}) {
        const std::string markup = escapeHtml(plain);
        char* text = nullptr;
        // The -1 means the text ends at its nul, and the 0 means no accelerator marker. Pango
        // allocates `text`, so it must be released with g_free.
        ASSERT_TRUE(pango_parse_markup(markup.c_str(), -1, 0, nullptr, &text, nullptr, nullptr)) << markup;
        EXPECT_EQ(std::string(text), plain);
        g_free(text);
        // Also inside an attribute value.
        const std::string span = "<span font_family=\"" + markup + "\">x</span>";
        // An unescaped double quote in the value would end the attribute early and the parse would
        // fail.
        EXPECT_TRUE(pango_parse_markup(span.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr)) << span;
    }
}

TEST(Html, HtmlTextReadsTheEscapedTextBack) {
    struct RoundTrip {
        std::string plain, read;  // html text keeps its breaks as \r
    };
    for (const auto& c : std::vector<RoundTrip>{{"<b>&'\"", "<b>&'\""},
                                                {"&#039;&lt; <br>", "&#039;&lt; <br>"},
                                                {"a\r\nb\nc\rd", "a\rb\rc\rd"}}) {
        // Breaks must go in as br tags, which fromHtml turns into \r, so a\r\nb is read back as
        // a\rb. The second sample returns as literal text because its escaped entities are decoded
        // once only.
        const auto converted = TextLayout::fromHtml(escapeHtml(c.plain, LineBreaks::Br));
        EXPECT_EQ(converted.plainText, c.read) << c.plain;
    }
}

}  // namespace
}  // namespace platform
