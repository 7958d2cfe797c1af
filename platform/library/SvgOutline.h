#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The top level of an SVG text: the root element's attributes and its direct children's names and
// attributes, found by a small tag scanner (comments, processing instructions, CDATA and DOCTYPE
// are skipped). librsvg draws the file; this only tells the stage builder which groups there are,
// in document order, and reads its data-* attributes.
struct SvgOutline {
    struct Element {
        std::string name;
        std::map<std::string, std::string> attributes;
    };
    std::map<std::string, std::string> rootAttributes;
    std::vector<Element> children;
    bool hasBackdrop = false;  // a top-level element with id "backdrop"
    std::string error;         // "" when the text scanned cleanly

    static SvgOutline scan(std::string_view text);
};

}  // namespace platform
