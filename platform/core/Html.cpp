/*
 * Copies text byte by byte, replacing markup characters with entities and treating line breaks as
 * the caller chose; escapeHtml only wraps appendEscapedHtml around a new string.
 */
#include "platform/core/Html.h"

namespace platform {

void appendEscapedHtml(std::string& out, std::string_view text, LineBreaks breaks) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#039;";
                break;
            case '\r':
            case '\n':
                if (breaks == LineBreaks::Keep) {
                    out += c;
                    break;
                }
                // A \r\n pair is one break, so its \n is skipped: "a\r\nb" gives "a<br>b", not two
                // breaks.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += breaks == LineBreaks::Br ? "<br>" : "\n";
                break;
            default:
                out += c;
        }
    }
}

std::string escapeHtml(std::string_view text, LineBreaks breaks) {
    std::string out;
    // A first guess only: entities lengthen the result, and the string then grows.
    out.reserve(text.size());
    appendEscapedHtml(out, text, breaks);
    return out;
}

}  // namespace platform
