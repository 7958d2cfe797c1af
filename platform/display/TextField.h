#pragma once
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"

namespace platform {

class TextLayout;

// A box of text laid out with pango. "\r" and "\n" break lines. The box (width x height, with a
// 2-pixel gutter as on the original platform) is the hit area and the bounds; the text is clipped
// to it. htmlText understands <font size="..." color="#rrggbb" face="...">, <b>, <br> and the five
// entities (&lt; &gt; &amp; &quot; &apos;), also <i>, <u>, </p> and numeric character references;
// other tags are dropped, their text kept. Metrics are deterministic for a given machine's fonts
// (no hinting; see TextLayout).
class TextField : public DisplayObject {
  public:
    std::string className() const override { return "TextField"; }

    std::string text() const { return text_; }
    void setText(const std::string& t);
    std::string htmlText() const { return html_; }
    void setHtmlText(const std::string& html);
    void appendText(const std::string& t) { setText(text_ + t); }

    TextFormat defaultTextFormat;
    // Applies to the whole text (the format runs of the original platform are not kept).
    void setTextFormat(const TextFormat& f) { defaultTextFormat = f; }

    double boxWidth = 100, boxHeight = 100;
    bool wordWrap = false;
    // Recorded only: line breaks and word wrap apply to a display field either way.
    bool multiline = false;
    bool selectable = false;
    // Size of the laid-out text in pixels (without the gutter).
    double textWidth() const;
    double textHeight() const;
    int numLines() const;

    Rectangle contentBounds() const override { return {0, 0, boxWidth, boxHeight}; }
    bool hitTestContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }

    // Pango markup for the current content (text escaped, or htmlText converted); used by the renderer.
    const std::string& markup() const { return markup_; }
    // The content laid out for the current format, box width and wrapping (made again when one of
    // them changed). Main thread only.
    std::shared_ptr<const TextLayout> layout() const;

  private:
    std::string text_;
    std::string html_;
    std::string markup_;
    mutable std::shared_ptr<const TextLayout> layout_;
};

}  // namespace platform
