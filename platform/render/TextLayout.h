#pragma once
#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/TextFormat.h"

typedef struct _PangoLayout PangoLayout;

namespace platform {

// One text laid out with pango for a text-field box. Deterministic metrics: every layout uses a
// pango context with a fixed resolution (72 dpi, so sizes in points are pixels), no hinting, no
// metric hinting and unrounded glyph positions, so the same text measures the same in headless runs
// and in the window at any device scale (the renderer draws the same layout through a scaled
// matrix). Fonts: the format's family, then DejaVu Sans, then WenQuanYi Micro Hei (CJK,
// full-width digits).
//
// Layouts are made and drawn on one thread (the pango context is per thread).
class TextLayout {
  public:
    // Space between the box edge and the text on each side.
    static constexpr double kGutter = 2;

    struct Params {
        std::string markup;  // pango markup (see escapeMarkup and fromHtml)
        TextFormat format;
        double boxWidth = 100;
        bool wordWrap = false;
        bool operator==(const Params&) const = default;
    };

    explicit TextLayout(Params params);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const Params& params() const { return params_; }
    // Size of the laid-out text in pixels, without the gutter.
    double textWidth() const { return width_; }
    double textHeight() const { return height_; }
    int numLines() const { return lines_; }
    // Characters no installed font could show.
    int unknownGlyphs() const;

    // Paints the text in the box's local coordinates (gutter and alignment applied) in the format's
    // colour, through cr's current matrix. Clipping to the box is the caller's.
    void render(cairo_t* cr) const;

    // Plain text as markup: special characters escaped, "\r\n" and "\r" turned into "\n".
    static std::string escapeMarkup(std::string_view plain);

    // htmlText as markup: <font size="N|+N|-N" color="#rrggbb" face="...">, <b>, <i>, <u>, <br>, <p>,
    // the five named entities and numeric character references. Unknown tags are dropped (their
    // content kept); a stray "&" or "<" is kept as text. plainText gets the text with "\r" breaks.
    // Relative sizes outside any sized <font> count from baseSize.
    struct Converted {
        std::string markup;
        std::string plainText;
    };
    static Converted fromHtml(std::string_view html, double baseSize = 12);

  private:
    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const;
    };
    Params params_;
    std::unique_ptr<PangoLayout, LayoutDeleter> layout_;
    double width_ = 0, height_ = 0;
    double shiftX_ = 0;
    int lines_ = 1;
};

}  // namespace platform
