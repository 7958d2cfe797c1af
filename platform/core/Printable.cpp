#include "platform/core/Printable.h"

#include <cstdint>

namespace platform {
namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when the byte there does not start a
// well-formed one (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b = byte(i);
    std::size_t n = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    // U+0080..U+009F are the C1 controls.
    if (b == 0xC2 && byte(i + 1) <= 0x9F) return 0;
    return n;
}

void appendEscaped(std::string& out, std::uint8_t b) {
    static const char* hex = "0123456789abcdef";
    switch (b) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
    }
}

// Escapes `text`; with `maxChars` > 0, every run of non-blank characters (the whole text when
// `wholeIsToken`) is cut after that many characters.
std::string render(std::string_view text, std::size_t maxChars, bool wholeIsToken) {
    std::string out;
    out.reserve(text.size() < 256 ? text.size() : 256);
    std::size_t chars = 0;  // characters of the current token
    bool cut = false;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (b == ' ' && !wholeIsToken) {
            chars = 0;
            cut = false;
            out += ' ';
            ++i;
            continue;
        }
        std::size_t n = b < 0x80 ? 1 : utf8Length(text, i);
        if (maxChars > 0 && chars == maxChars) {
            if (!cut) out += "...";
            cut = true;
        }
        if (!cut) {
            if (b < 0x20 || b == 0x7F || n == 0)
                appendEscaped(out, b);
            else
                out.append(text.substr(i, n));
            ++chars;
        }
        i += n == 0 ? 1 : n;
    }
    return out;
}

}  // namespace

std::string escapeControls(std::string_view text) {
    return render(text, 0, true);
}

std::string printableToken(std::string_view token, std::size_t maxChars) {
    return render(token, maxChars, true);
}

std::string printableMessage(std::string_view text, std::size_t maxChars) {
    return render(text, maxChars, false);
}

}  // namespace platform
