#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

class Library;

// A machine-readable list of the symbols a program looks up (assets/catalogue.json), checked
// against a Library.
//
// {"stages": {"parts": {"1_1": 7, ...}, "drawn": ["1_1", ...]},
//  "entries": [ <entry>, ... ]}
//
// An entry names one symbol ("name") or a family ("pattern" with <w> <s> <p> <n> placeholders,
// expanded "per": "stage" | "part" | "room" over the stage table and/or over "values":
// {"n": [1, 2, 3]}). "kind" is clip, bitmap or sound. "status" is required (must hold), pending
// (not drawn yet: only listed), optional (checked where present) or stage (required for the
// stages listed in "drawn", pending for the others).
//
// Checks of a clip entry (all optional): "class" (the declared class), "frames" (exact),
// "min_frames", "labels", "stops" / "no_stops" (frames, or "last", that do / do not carry a stop
// action of the symbol file), "children" (child entries, below), "fixed_visibility" (child paths
// whose visibility no keyframe changes), "covers" ({"path": child or "", "rect": [l, t, r, b]}: the
// bounds contain the rectangle, in the symbol's space), "shadow_rule" (every kage_<k>_2 has a
// kage_<k> at the same position). A bitmap entry may give "size": [w, h].
// A child entry has "path" (dotted names through nested symbols; "a|b" accepts either name; <p>
// expands over the stage's parts, or "per": "stage" with optional "rooms": [first, last]),
// "frames" (the frames of its parent it must exist on, as spans "1-18"; default every frame),
// "kind" (clip, text, bitmap, any), "clip_frames" (the nested clip's exact frame count) and the
// other checks of a clip entry, applied to the nested symbol.
class Catalogue {
  public:
    struct Report {
        std::vector<std::string> failures;        // required names that do not hold
        std::vector<std::string> pending;         // one line per pending entry (how many already exist)
        std::vector<std::string> readyToRequire;  // pending names that already exist
        int requiredNames = 0;
        int pendingNames = 0;
    };

    // Null and `error` when the file cannot be read or is malformed.
    static std::unique_ptr<Catalogue> load(const std::string& path, std::string& error);
    static std::unique_ptr<Catalogue> parse(const std::string& text, std::string& error);

    Report check(Library& library) const;
    // The quick check of a program's start: only that every required name exists as its kind
    // ("NAME: missing", "NAME: is not a bitmap") and, for the names a symbol source builds from a
    // file, that the file exists ("PATH: missing", once per file); nothing is built or drawn.
    std::vector<std::string> checkPresence(Library& library) const;

    // Every name the catalogue expands to, with its entry's status (for tools).
    std::vector<std::pair<std::string, std::string>> names() const;
    const std::map<std::string, int>& partCounts() const { return parts_; }

  private:
    nlohmann::json doc_;
    std::map<std::string, int> parts_;  // "w_s" -> part count
    std::vector<std::string> drawn_;
};

}  // namespace platform
