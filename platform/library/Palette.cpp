/*
 * Turns palette text into named colours and resolves colour strings against them. parse() fills a
 * map for lookup and a list for display, adding to what earlier calls left there; color() tries
 * the hex form first and then the names.
 */
#include "platform/library/Palette.h"

#include "platform/library/SymbolParser.h"

namespace platform {

bool Palette::parseHex(const std::string& text, std::uint32_t& rgb) {
    if (text.size() != 4 && text.size() != 7) return false;
    if (text[0] != '#') return false;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = std::uint32_t(c - 'A' + 10);
        else
            return false;
        v = v * 16 + d;
        // For "#1af" v goes 0x1, 0x11, 0x11a, 0x11aa and so on to 0x11aaff. Six hex digits at
        // most, so v stays within 24 bits.
        if (text.size() == 4) v = v * 16 + d;  // #rgb doubles each digit
    }
    // Written on success alone, so a caller's value survives a failed parse.
    rgb = v;
    return true;
}

void Palette::parse(std::string_view text, std::vector<std::string>* errors) {
    int number = 0;
    std::size_t pos = 0;
    // The <= lets pos equal the size: empty text, or text ending in a newline, gives one last
    // empty line.
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++number;
        std::vector<std::string> w;
        bool ok = SymbolParser::splitWords(line, w);
        if (ok && !w.empty() && !w[0].starts_with("#")) {
            std::uint32_t rgb = 0;
            // A third word is accepted when it starts with '#', as a trailing comment.
            if (w.size() < 2 || !parseHex(w[1], rgb) || (w.size() > 2 && !w[2].starts_with("#"))) {
                if (errors)
                    errors->push_back("palette:" + std::to_string(number) + ": expected <name> #rrggbb");
            } else {
                if (!byName_.count(w[0])) entries_.emplace_back(w[0], rgb);
                byName_[w[0]] = rgb;
            }
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

bool Palette::color(const std::string& text, std::uint32_t& rgb) const {
    if (parseHex(text, rgb)) return true;
    auto it = byName_.find(text);
    if (it == byName_.end()) return false;
    rgb = it->second;
    return true;
}

}  // namespace platform
