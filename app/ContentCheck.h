#pragma once
// The check of the game's content made at start-up, before the first frame: the artwork library
// (its folder, its symbol files, every name the catalogue requires) and the fourteen text tables
// (present, UTF-8, the header and every row the game reads, with numbers where it needs numbers).
// Each problem is one line naming the file; an empty list means the game can start.
//
// It is quick (a few milliseconds): symbols are looked up, not built, and the stages' drawings are
// only checked to exist. The full checks of the artwork and of the tables' rules are the catalogue
// test and tools/content_check.
#include <string>
#include <vector>

namespace platform {
class Library;
}

class ContentCheck {
  public:
    // Problems of the artwork in `library` (its folder and catalogue.json included).
    static std::vector<std::string> checkArtwork(platform::Library& library);
    // Problems of the tables in `textFolder` (the folder holding them).
    static std::vector<std::string> checkTables(const std::string& textFolder);
    // Both.
    static std::vector<std::string> check(platform::Library& library, const std::string& textFolder);
};
