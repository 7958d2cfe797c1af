/*
 * Holds the style of a text as plain values; two formats are equal only when all fields match,
 * numbers compared exactly.
 */
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct TextFormat {
    enum class Align { Left, Center, Right };
    std::string font = "DejaVu Sans";
    double size = 12;  // pixels
    std::uint32_t color = 0x000000;
    bool bold = false;
    Align align = Align::Left;
    double leading = 0;  // extra pixels between lines
    bool operator==(const TextFormat&) const = default;
};

}  // namespace platform
