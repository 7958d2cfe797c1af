/*
 * Scans markup from one '<' to the next, keeping a nesting depth instead of building a tree. Tags
 * at depth 0 and 1 supply the root attributes and the children, while deeper ones are checked and
 * dropped. The first problem ends the scan with error set, and whatever was collected before it
 * stays in the result.
 */
#include "platform/library/SvgOutline.h"

namespace platform {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Works in a single pass over the input, so decoded text is not decoded again: "&amp;lt;" becomes
// "&lt;", not "<".
std::string decodeEntities(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        static const std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool done = false;
        for (const auto& [e, c] : entities)
            if (v.substr(i, e.size()) == e) {
                out += c;
                // The loop's own increment steps over the last character of the entity.
                i += e.size() - 1;
                done = true;
                break;
            }
        // An ampersand that starts none of the five entities is kept as plain text.
        if (!done) out += '&';
    }
    return out;
}

// Parses the inside of a start tag after its name; false when malformed.
bool parseAttributes(std::string_view s, std::map<std::string, std::string>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) break;
        std::size_t nameStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
        std::string name(s.substr(nameStart, i - nameStart));
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
        // The value runs to the same kind of quote that opened it, so title='say "hi"' keeps its
        // double quotes.
        char q = s[i++];
        std::size_t end = s.find(q, i);
        if (end == std::string_view::npos) return false;
        // A repeated attribute name overwrites the earlier value.
        out[name] = decodeEntities(s.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

}  // namespace

SvgOutline SvgOutline::scan(std::string_view text) {
    SvgOutline result;
    int depth = 0;
    bool sawRoot = false;
    std::size_t i = 0;
    while (true) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) break;
        std::string_view rest = text.substr(lt);
        // Moves i just past the terminator, or leaves it alone and returns false when the text
        // ends first.
        auto skipTo = [&](std::string_view end) -> bool {
            std::size_t e = text.find(end, lt);
            if (e == std::string_view::npos) return false;
            i = e + end.size();
            return true;
        };
        if (rest.starts_with("<!--")) {
            if (!skipTo("-->")) return result.error = "unclosed comment", result;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skipTo("]]>")) return result.error = "unclosed CDATA", result;
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skipTo("?>")) return result.error = "unclosed processing instruction", result;
            continue;
        }
        // Must come after the comment and CDATA tests, since both of those also start with "<!"
        // and may hold '>' before their real end.
        if (rest.starts_with("<!")) {
            if (!skipTo(">")) return result.error = "unclosed declaration", result;
            continue;
        }
        // A tag: find its end outside quotes.
        std::size_t j = lt + 1;
        char quote = 0;
        while (j < text.size()) {
            char c = text[j];
            // Inside quotes only the matching quote counts, so a '>' in an attribute value does
            // not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++j;
        }
        if (j >= text.size()) return result.error = "unclosed tag", result;
        std::string_view tag = text.substr(lt + 1, j - lt - 1);
        i = j + 1;
        if (tag.starts_with("/")) {
            // End tags are matched by count, not by name; one more than was opened is an error.
            if (--depth < 0) return result.error = "unbalanced end tag", result;
            continue;
        }
        bool selfClosing = tag.ends_with("/");
        // The slash has to go before the name and attributes are read, or <g/> would be named
        // "g/".
        if (selfClosing) tag.remove_suffix(1);
        std::size_t n = 0;
        while (n < tag.size() && !isSpace(tag[n])) ++n;
        Element el;
        el.name = std::string(tag.substr(0, n));
        if (!parseAttributes(tag.substr(n), el.attributes))
            return result.error = "bad attributes in <" + el.name + ">", result;
        if (depth == 0) {
            if (sawRoot) return result.error = "more than one root element", result;
            sawRoot = true;
            result.rootAttributes = el.attributes;
        } else if (depth == 1) {
            auto id = el.attributes.find("id");
            // The id is looked up before el is moved into children, which would leave the
            // iterator's element elsewhere.
            if (id != el.attributes.end() && id->second == "backdrop") result.hasBackdrop = true;
            result.children.push_back(std::move(el));
        }
        // Depth rises after the element is filed, so it describes the parent level above: the root
        // is seen at 0, its children at 1.
        if (!selfClosing) ++depth;
    }
    if (!sawRoot)
        result.error = "no root element";
    else if (depth != 0)
        result.error = "unclosed element";
    return result;
}

}  // namespace platform
