#pragma once
// Plain text written into html text or pango markup: the five markup characters as entities
// (& < > " ' as &amp; &lt; &gt; &quot; &#039;), so the text can neither open a tag nor end an
// attribute value. The numeric form of the apostrophe is the one both html and pango markup read.
#include <string>
#include <string_view>

namespace platform {

// What becomes of the line breaks (\r\n, \r, \n) in the text.
enum class LineBreaks {
    Keep,     // left as they are
    Br,       // each becomes <br> (html text)
    Newline,  // each becomes \n (pango markup)
};

// Appends `text` escaped to `out`.
void appendEscapedHtml(std::string& out, std::string_view text, LineBreaks breaks = LineBreaks::Keep);
// `text` escaped.
std::string escapeHtml(std::string_view text, LineBreaks breaks = LineBreaks::Keep);

}  // namespace platform
