/*
 * Turns a small subset of HTML into pango markup, and lays markup out once to measure and draw it.
 * fromHtml scans its input in one pass, with parseTag and decodeEntity reporting how many
 * characters they consumed, and builds the markup and the plain text side by side. The TextLayout
 * constructor does all the shaping and measuring on the calling thread's pango context. The size
 * getters then return stored numbers, and render only draws the finished layout. Non-finite
 * numbers, broken UTF-8 and malformed markup are replaced or shown as text rather than reported.
 */
#include "platform/render/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/Html.h"

#if defined(__SANITIZE_ADDRESS__)
#define TH_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TH_LEAK_CHECKED 1
#endif
#endif

#ifdef TH_LEAK_CHECKED
// Fontconfig loses a few bytes while parsing its configuration (once per process); not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace platform {

namespace {

constexpr const char* kFallbackFamilies = "DejaVu Sans,WenQuanYi Micro Hei";

// Per-thread pango context with fixed, hint-free settings, on the thread's default font map: the
// SVG drawings' texts drawn on the same thread use that map too, so the faces (each maps its font
// file) and their caches are shared, not opened twice. The context's own resolution and font options
// key the fonts it loads, whatever other contexts on the map use.
class PangoSetup {
  public:
    PangoSetup() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        pango_cairo_context_set_resolution(context_, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context_, FALSE);
    }
    ~PangoSetup() { g_object_unref(context_); }
    PangoSetup(const PangoSetup&) = delete;
    PangoSetup& operator=(const PangoSetup&) = delete;
    PangoContext* context() const { return context_; }

  private:
    PangoContext* context_;  // holds a reference to its font map
};

// Built at a thread's first call and destroyed when the thread ends. The pointer is borrowed:
// callers must not unref it, and a layout made from it takes its own reference.
PangoContext* threadContext() {
    thread_local PangoSetup setup;
    return setup.context();
}

// The fallbacks follow the requested family in one comma-separated list, which pango tries in
// order.
std::string familyList(const std::string& family) {
    if (family.empty()) return kFallbackFamilies;
    return family + "," + kFallbackFamilies;
}

void appendUtf8(std::string& out, unsigned long cp) {
    // Zero, surrogates and values past the Unicode range become the replacement character. A zero
    // byte would otherwise end the C string later handed to pango.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, splits into 2, 02 and 2C and is written as E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// ASCII only and independent of the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowerString(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = lower(c);
    return r;
}

// Decodes an entity starting at html[i] == '&'; returns the characters consumed (0: not an entity).
std::size_t decodeEntity(std::string_view html, std::size_t i, std::string& decoded) {
    std::size_t semi = html.find(';', i);
    // The semicolon must come within 10 characters of the '&', so a stray '&' does not reach for
    // one far along in the text.
    if (semi == std::string_view::npos || semi - i > 10) return 0;
    // Lower-casing lets "&AMP;" match the table and "&#X41;" count as hexadecimal.
    std::string name = lowerString(html.substr(i + 1, semi - i - 1));
    static const struct {
        const char* name;
        const char* text;
    } kNamed[] = {{"lt", "<"},    {"gt", ">"},   {"amp", "&"},
                  {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    for (const auto& e : kNamed) {
        if (name == e.name) {
            decoded = e.text;
            return semi - i + 1;
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        bool hex = name[1] == 'x';
        std::string digits = name.substr(hex ? 2 : 1);
        // Eight digits at most keep the value within 32 bits, so strtoul cannot overflow. Values
        // that are still too large are replaced in appendUtf8.
        if (digits.empty() || digits.size() > 8) return 0;
        for (char c : digits)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                      : std::isdigit(static_cast<unsigned char>(c))))
                return 0;
        decoded.clear();
        appendUtf8(decoded, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
        // The count includes both '&' and ';': "&#x41;" yields "A" and returns 6.
        return semi - i + 1;
    }
    return 0;
}

struct Tag {
    std::string name;  // lower case, without '/'
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded
};

// Parses a tag starting at html[i] == '<'; returns the characters consumed (0: not a tag).
std::size_t parseTag(std::string_view html, std::size_t i, Tag& tag) {
    std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) return 0;
    std::string_view body = html.substr(i + 1, end - i - 1);
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < body.size() && std::isspace(static_cast<unsigned char>(body[p]))) ++p;
    };
    skipSpace();
    if (p < body.size() && body[p] == '/') {
        tag.closing = true;
        ++p;
    }
    std::size_t nameStart = p;
    while (p < body.size() && (std::isalnum(static_cast<unsigned char>(body[p])))) ++p;
    // Without a letter or digit here it is no tag, so fromHtml keeps the '<' as text. "<!--" ends
    // up here as well.
    if (p == nameStart) return 0;
    tag.name = lowerString(body.substr(nameStart, p - nameStart));
    while (true) {
        skipSpace();
        // A slash ends the attribute list, which is how "<br/>" and "<br />" read the same as
        // "<br>".
        if (p >= body.size() || body[p] == '/') break;
        std::size_t an = p;
        while (p < body.size() && body[p] != '=' && body[p] != '/' &&
               !std::isspace(static_cast<unsigned char>(body[p])))
            ++p;
        std::string attr = lowerString(body.substr(an, p - an));
        // The name is empty when a stray '=' stands where a name should start. It has to be
        // stepped over, or the loop would never advance.
        if (attr.empty()) {
            ++p;
            continue;
        }
        skipSpace();
        std::string value;
        if (p < body.size() && body[p] == '=') {
            ++p;
            skipSpace();
            std::string_view raw;
            if (p < body.size() && (body[p] == '"' || body[p] == '\'')) {
                char q = body[p++];
                std::size_t close = body.find(q, p);
                // With no closing quote the value runs to the end of the tag. The min below then
                // keeps p from passing the end of body.
                if (close == std::string_view::npos) close = body.size();
                raw = body.substr(p, close - p);
                p = std::min(body.size(), close + 1);
            } else {
                std::size_t vs = p;
                while (p < body.size() && !std::isspace(static_cast<unsigned char>(body[p]))) ++p;
                raw = body.substr(vs, p - vs);
            }
            for (std::size_t k = 0; k < raw.size(); ++k) {
                std::string dec;
                std::size_t n = raw[k] == '&' ? decodeEntity(raw, k, dec) : 0;
                if (n) {
                    value += dec;
                    // The loop's own ++k supplies the last step: for "&amp;" n is 5, so k moves 4
                    // here and 1 there.
                    k += n - 1;
                } else {
                    value += raw[k];
                }
            }
        }
        tag.attributes.emplace_back(attr, value);
    }
    return end - i + 1;
}

// Accepts six hex digits, bare or after "#" or "0x", and writes hex only on success. "0xFF8800"
// becomes "#FF8800", which needs no escaping inside a span attribute.
bool validColor(const std::string& v, std::string& hex) {
    std::string s = v;
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() >= 2 && s[0] == '0' && lower(s[1]) == 'x') s = s.substr(2);
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    hex = "#" + s;
    return true;
}

}  // namespace

void TextLayout::LayoutDeleter::operator()(PangoLayout* layout) const {
    if (layout) g_object_unref(layout);
}

// The text is laid out and measured here, once, for the parameters given. Other parameters need a
// new TextLayout.
TextLayout::TextLayout(Params params) : params_(std::move(params)) {
    layout_.reset(pango_layout_new(threadContext()));
    PangoLayout* layout = layout_.get();

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, familyList(params_.format.font).c_str());
    // NaN and infinity fall back to 12, and other sizes are held between 1 and 1000. The finite
    // test comes first because clamp would let NaN through.
    double size = std::isfinite(params_.format.size) ? std::clamp(params_.format.size, 1.0, 1000.0) : 12.0;
    // Pango counts in units of 1/PANGO_SCALE, and PANGO_SCALE is 1024, so size 12 is passed as
    // 12288.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, params_.format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    double leading = std::isfinite(params_.format.leading) ? params_.format.leading : 0;
    pango_layout_set_spacing(layout, static_cast<int>(std::lround(leading * PANGO_SCALE)));

    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (params_.format.align == TextFormat::Align::Center) align = PANGO_ALIGN_CENTER;
    if (params_.format.align == TextFormat::Align::Right) align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout, align);

    // The gutter is taken off both sides: a box 100 wide leaves 96. A very narrow or non-finite
    // width still leaves 1 pixel.
    double avail = std::isfinite(params_.boxWidth) ? std::max(1.0, params_.boxWidth - 2 * kGutter) : 1.0;
    if (params_.wordWrap) {
        // The cap of a million pixels keeps the scaled width, about 1.02e9, inside an int.
        pango_layout_set_width(layout, static_cast<int>(std::lround(std::min(avail, 1e6) * PANGO_SCALE)));
        // Breaks between words where possible, and inside a word only when it does not fit on a
        // line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }

    // Invalid UTF-8 is repaired; our markup is generated, so it parses; anything else is shown as
    // plain text.
    std::string markup = params_.markup;
    if (!g_utf8_validate(markup.data(), static_cast<gssize>(markup.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(markup.data(), static_cast<gssize>(markup.size()));
        markup = valid;
        g_free(valid);
    }
    // A trial parse with no outputs, just to learn whether the markup is well formed:
    // pango_layout_set_markup returns nothing that would tell.
    if (pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr))
        pango_layout_set_markup(layout, markup.c_str(), -1);
    else
        pango_layout_set_text(layout, markup.c_str(), -1);

    PangoRectangle logical;
    // The logical rectangle is used, not the ink one, so the size covers advances and line height
    // rather than just the painted pixels.
    pango_layout_get_extents(layout, nullptr, &logical);
    width_ = double(logical.width) / PANGO_SCALE;
    height_ = double(logical.height) / PANGO_SCALE;
    lines_ = pango_layout_get_line_count(layout);

    // Without a wrapping width pango aligns the lines to the widest one; the whole block is then
    // placed in the box.
    if (!params_.wordWrap) {
        // With 96 available and text 40 wide, centring shifts by 28 and right alignment by 56.
        // Text wider than the box gives a negative shift and sticks out on the left. With word
        // wrap the shift stays 0, since pango aligns within the width it was given.
        if (align == PANGO_ALIGN_CENTER) shiftX_ = (avail - width_) / 2;
        if (align == PANGO_ALIGN_RIGHT) shiftX_ = avail - width_;
    }
}

int TextLayout::unknownGlyphs() const {
    return pango_layout_get_unknown_glyphs_count(layout_.get());
}

void TextLayout::render(cairo_t* cr) const {
    std::uint32_t c = params_.format.color;
    // The save and restore keep the caller's source colour from being changed by the one set here.
    cairo_save(cr);
    // The colour is read as 0xRRGGBB and the top byte is ignored. This is the default for the
    // text: spans with their own foreground colour override it.
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_move_to(cr, kGutter + shiftX_, kGutter);
    pango_cairo_show_layout(cr, layout_.get());
    cairo_restore(cr);
}

std::string TextLayout::escapeMarkup(std::string_view plain) {
    return escapeHtml(plain, LineBreaks::Newline);
}

TextLayout::Converted TextLayout::fromHtml(std::string_view html, double baseSize) {
    Converted result;
    std::string& markup = result.markup;
    std::string& plain = result.plainText;
    // Open elements that emitted a span (font) or a style tag, so that closings match.
    std::vector<std::string> open;
    // Gets one entry for each "font" in open, even when that element sets no size, so closing a
    // font always removes its own entry.
    std::vector<double> sizes;  // explicit font sizes in force (for relative sizes)

    auto lineBreak = [&] {
        markup += '\n';
        plain += '\r';
    };
    auto closeTo = [&](const std::string& name) {
        // Closes the innermost open element of this name and reopens nothing: elements opened
        // inside it and still open are closed with it (html is forgiving, pango markup is not).
        auto it = std::find(open.rbegin(), open.rend(), name);
        // A closing tag that matches no open element is ignored, as it would unbalance the markup.
        if (it == open.rend()) return;
        // Number of elements that stay open: with font, b, i open, closing b gives 1 and emits
        // "</i></b>". It is worked out before anything is popped because name may refer to
        // open.back() itself, as in the final clean-up.
        std::size_t keep = static_cast<std::size_t>(open.rend() - it) - 1;
        while (open.size() > keep) {
            const std::string& top = open.back();
            if (top == "font") {
                markup += "</span>";
                if (!sizes.empty()) sizes.pop_back();
            } else {
                markup += "</" + top + ">";
            }
            open.pop_back();
        }
    };

    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<') {
            Tag tag;
            std::size_t n = parseTag(html, i, tag);
            if (n == 0) {
                // Just the '<' is consumed, so what follows it is scanned again as ordinary input.
                // The markup gets the escaped form and the plain text the character itself.
                markup += "&lt;";
                plain += '<';
                continue;
            }
            i += n - 1;
            const std::string& name = tag.name;
            if (name == "br") {
                lineBreak();
            } else if (name == "p") {
                if (tag.closing) {
                    // An opening <p> adds nothing, and a closing one breaks the line unless it
                    // ends the input. "<p>a</p><p>b</p>" therefore gives two lines with no empty
                    // third.
                    if (i + 1 < html.size()) lineBreak();
                }
            } else if (name == "b" || name == "i" || name == "u") {
                if (tag.closing) {
                    closeTo(name);
                } else {
                    markup += "<" + name + ">";
                    open.push_back(name);
                }
            } else if (name == "font") {
                if (tag.closing) {
                    closeTo("font");
                    continue;
                }
                std::string span = "<span";
                // Zero means that no enclosing font has set a size.
                double current = sizes.empty() ? 0 : sizes.back();
                double newSize = current;
                for (const auto& [attr, value] : tag.attributes) {
                    if (attr == "size" && !value.empty()) {
                        char* endp = nullptr;
                        double v = std::strtod(value.c_str(), &endp);
                        // A value that does not start with a number is skipped, leaving the other
                        // attributes in effect. Trailing text is ignored, so "14px" counts as 14.
                        if (endp == value.c_str() || !std::isfinite(v)) continue;
                        bool relative = value[0] == '+' || value[0] == '-';
                        // Relative sizes build on the enclosing font: from a baseSize of 12, "+2"
                        // gives 14, and "-4" nested inside that gives 10.
                        double base = current > 0 ? current : baseSize;
                        double s = std::clamp(relative ? base + v : v, 1.0, 1000.0);
                        newSize = s;
                        // Markup sizes are in 1024ths of a point, while the constructor sets an
                        // absolute size. The two agree because the context runs at 72 dpi.
                        span += " size=\"" + std::to_string(std::lround(s * 1024)) + "\"";
                    } else if (attr == "color") {
                        std::string hex;
                        // An invalid colour is left out, so the text keeps the colour around it.
                        if (validColor(value, hex)) span += " foreground=\"" + hex + "\"";
                    } else if (attr == "face" && !value.empty()) {
                        // The value was already decoded by parseTag, so it is escaped again for
                        // the attribute. The fallbacks are added here too because the span
                        // replaces the family list set on the layout.
                        span += " font_family=\"" + escapeHtml(familyList(value)) + "\"";
                    }
                }
                span += ">";
                markup += span;
                open.push_back("font");
                // Without a valid size attribute this repeats the inherited size, so nested
                // relative sizes still count from it.
                sizes.push_back(newSize);
            }
            // Other tags are dropped; their content stays.
        } else if (c == '&') {
            std::string decoded;
            std::size_t n = decodeEntity(html, i, decoded);
            if (n == 0) {
                markup += "&amp;";
                plain += '&';
                continue;
            }
            i += n - 1;
            // Decoded characters are escaped again for the markup: "&lt;" must not turn into a
            // live '<' there, while the plain text gets the bare character.
            appendEscapedHtml(markup, decoded);
            plain += decoded;
        } else if (c == '\r' || c == '\n') {
            // A "\r\n" pair counts as one break, so its second character is skipped.
            if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
            lineBreak();
        } else {
            appendEscapedHtml(markup, std::string_view(&c, 1));
            plain += c;
        }
    }
    while (!open.empty()) closeTo(open.back());
    // Elements left open by the input have been closed by now, innermost first, so the spans and
    // style tags in the markup are balanced.
    return result;
}

}  // namespace platform
