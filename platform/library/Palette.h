#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Named colours of the artwork (assets/kit/palette.txt: one "name #rrggbb" per line, '#' lines are
// comments). Symbol files may use a name wherever a colour is expected.
class Palette {
  public:
    // Parses the text; malformed lines go to `errors`.
    void parse(std::string_view text, std::vector<std::string>* errors = nullptr);
    // "#rrggbb", "#rgb" or a palette name; false when it is neither.
    bool color(const std::string& text, std::uint32_t& rgb) const;
    const std::vector<std::pair<std::string, std::uint32_t>>& entries() const { return entries_; }

    static bool parseHex(const std::string& text, std::uint32_t& rgb);

  private:
    std::map<std::string, std::uint32_t> byName_;
    std::vector<std::pair<std::string, std::uint32_t>> entries_;  // in file order
};

}  // namespace platform
