// Content checker: reads the stage table, the rooms' part-rule tables and the stage drawings and
// reports every violation of the content rules, one line per violation:
//
//     <where> <rule>: <message>
//
// where <where> is a stage ("3_2"), a room's table ("rinsetu_3.txt") or the stage table. Exit status
// 0 when nothing is wrong, 1 when something is, 2 for a usage error.
//
//     content_check [--root DIR] [--room N]... [--present] [--no-art]
//     content_check --object-size FILE.svg
//     content_check [--root DIR] --view-sizes
//
// --root      the folder holding textfile/ and assets/stages/ (default: the source tree)
// --room N    check only room N (repeatable); the stage table's whole-table checks are skipped
// --present   check only the rooms whose rule table exists
// --no-art    skip the drawing checks
// --object-size  print the finished object's ink box (x y width height, design pixels) and exit
// --view-sizes   print each stage's still image and box sizes (the house layout's inputs) and exit
//
// Rules:
//   A.1 rows and keys        A.2 cells               A.3 flag values        A.4 list conventions
//   A.5 slot numbers, images and priorities           B.1 some order completes the stage
//   B.2 the build order completes it   B.3 refusal slots come after their slot
//   B.4 following the hints completes it               B.5 every refusal group can block
//   C.1 closed interchangeable groups  C.2 members share one image   C.3 reused images match
//   C.4 candidate slots 60 px apart    D.1 one top-level group per part
//   D.3 slots reachable and inside the outline area   D.6 covering parts refuse what lies under
//   D.7 parts big enough to handle     O   the object stands on the origin
//   E   stage table rows
//   H   the house view: every stage's marker on its floor; its object (column 9) and box
//       (columns 10, 11) inside its room, overlapping no other stage's object or box; the object
//       within the screen at the tap zoom; the finished-object clip covering the still image
//       (checked over the whole table only)

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/FrameScripts.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDocument.h"
#include "play/SlotSet.h"
#include "play/StageRules.h"
#include "play/TextTable.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRooms = 12;
constexpr int kStagesPerRoom = 5;
constexpr int kMaxParts = 50;  // the saved progress lists run from 0 to 50

// Play screen layout (design pixels): the outline's origin, the outline area it is clipped to, the
// top of the tray band (touches above it never reach the tray) and the smallest visible bottom.
constexpr double kOutlineX = 320;
constexpr double kOutlineY = 590;
constexpr double kMaskLeft = 0;
constexpr double kMaskRight = 640;
// With the outline origin at y 590, an object standing on y = 0 can be at most 460 px tall: a top
// at y -460 lands exactly on 130, and -461 is reported under D.3.
constexpr double kMaskTop = 130;
constexpr double kMaskBottom = 860;
constexpr double kTrayTop = 880;
constexpr double kScreenBottom = 1120;
// Applies to the sideways centring and to the gap under the object. Sinking below the origin has
// its own tighter limit in checkDrawing, so a bottom between y -3 and 0.5 passes.
constexpr double kOriginTolerance = 3;
// Measured between box centres on each axis separately, and a pair is reported only when both
// distances fall short. Slots 10 px apart across and 70 px apart down pass.
constexpr double kCandidateGap = 60;
constexpr double kCoverShare = 0.5;    // a part hiding this share of another one covers it
constexpr double kMinPartLength = 32;  // longest side of a part
constexpr double kMinPartWidth = 10;   // shortest side of a part

// How many states one depth-first search may expand before it answers Undecided. Each call of
// searchCompleteOrder or canBlock starts with a fresh budget, so a costly slot does not starve the
// next one.
constexpr long kSearchBudget = 400000;

// The index is the column number used in the messages. Titles are compared whole, byte for byte.
// Many neighbours share one title, so the header check cannot tell when two such columns have been
// swapped.
const char* const kRuleHeader[StageRules::kColumns] = {
    "番号",     "パーツ名",  "拒否andor",  "隣接番号",  "隣接番号", "隣接番号", "隣接番号", "隣接番号",
    "隣接番号", "隣接番号",  "隣接番号",   "隣接番号",  "隣接番号", "例外",     "例外",     "例外",
    "例外",     "例外",      "使いまわし", "拒否andor", "拒否",     "拒否",     "拒否",     "拒否",
    "拒否",     "拒否andor", "拒否",       "拒否",      "拒否",     "拒否",     "拒否",     "優先度"};

// Both coordinate pairs put y before x: columns 10 and 12 are y, 11 and 13 are x. StageRow carries
// the column numbers in its field names to keep this order visible.
const char* const kStageHeader[15] = {
    "ステージ番号", "名前",  "説明", "難易度", "ズーム", "ズーム分割", "パーツ数", "解放鍵",
    "GET鍵",        "scale", "y",    "x",      "y",      "x",          "SE"};

// The values allowed in column 14 of the stage table. The list has holes, 2_1 and 4_1 for example,
// so a stage cannot count on its own key being valid here and may have to name another stage's
// sound.
const std::set<std::string> kSoundSuffixes = {
    "1_1",  "1_2",  "1_3",  "1_4",  "1_5",  "2_2",  "2_3",  "2_4",  "2_5",  "3_1",  "3_2",
    "3_3",  "3_4",  "3_5",  "4_2",  "4_3",  "4_4",  "4_5",  "5_2",  "5_3",  "5_4",  "5_5",
    "6_2",  "6_4",  "6_5",  "7_2",  "7_3",  "8_1",  "8_4",  "8_5",  "9_1",  "9_2",  "9_3",
    "10_1", "10_2", "10_3", "10_4", "11_1", "11_2", "11_3", "12_1", "12_2", "12_4", "12_5"};

// ---------------------------------------------------------------- reporting

struct Violation {
    std::string where;
    std::string rule;
    std::string message;
};

// Filled through report in the order the checks run and printed once by main at the end. Whether
// it is empty decides between exit status 0 and 1.
std::vector<Violation> g_violations;

// Recording a violation does not stop anything: each caller decides whether to go on, skip the row
// or return. That is how one run can list many faults.
void report(const std::string& where, const std::string& rule, const std::string& message) {
    g_violations.push_back({where, rule, message});
}

std::string joinSlots(const std::vector<int>& slots) {
    std::string out;
    for (int s : slots) {
        if (!out.empty()) out += ", ";
        out += std::to_string(s);
    }
    return out;
}

// Rounds to one decimal for messages only; the comparisons use the full value. A number just past
// a limit can therefore print as the limit itself: 0.54 is over 0.5 but prints as 0.5.
std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Opened in binary mode so that line endings and bytes reach the parsers unchanged. An empty file
// gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Accepts an optional minus sign followed by at least one digit. An empty string, "-", "+3", " 3"
// and "3.0" all fail. It checks the spelling only, so callers test the range themselves after
// converting.
bool isPlainInt(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// strtod stops quietly at the first character it cannot use, so the end pointer must reach the end
// of the string: "0.5x" is refused. The isfinite test turns away "nan", "inf" and values that
// overflow, such as "1e999".
std::optional<double> parseNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---------------------------------------------------------------- stage table

struct StageRow {
    // Stays 0 when the part count in the table was rejected. The stage then keeps its entry in the
    // map, but main skips its rule and drawing checks.
    int parts = 0;
    // Named after their columns: y10 and x11 place the box relative to the house marker, y12 and
    // x13 are the object's own offset, which checkDrawing derives from its size. The values mean
    // something only while layoutOk is true.
    double scale = 0, y10 = 0, x11 = 0, y12 = 0, x13 = 0;
    // Set when columns 9 to 13 are all numbers and the scale is above 0. checkDrawing and
    // checkHouse test it before using any of the five values.
    bool layoutOk = false;
};

using StageKey = std::pair<int, int>;

std::string stageName(int w, int s) {
    return std::to_string(w) + "_" + std::to_string(s);
}

// Returns the rows of the requested rooms, keyed by world and stage. Keys and duplicates are still
// checked in every row, since the set of seen keys also serves the completeness check for the
// whole table. A missing or empty file gives an empty map, which makes the later room checks
// complain about each rule row they meet.
std::map<StageKey, StageRow> checkStageTable(const fs::path& textDir, const std::set<int>& rooms,
                                             bool whole) {
    std::map<StageKey, StageRow> out;
    const std::string where = "stage_en.txt";
    auto text = readFile(textDir / "stage_en.txt");
    if (!text) {
        report(where, "E", "missing file " + (textDir / "stage_en.txt").string());
        return out;
    }
    const TextTable table = TextTable::parse(*text);
    if (table.rows().empty()) {
        report(where, "E", "the table is empty");
        return out;
    }
    const auto& header = table.rows()[0].cells;
    // A header that is too short gets one report for each missing column, because the length test
    // comes before the cell is read.
    for (int c = 0; c < 15; ++c) {
        if (c >= static_cast<int>(header.size()) || header[static_cast<std::size_t>(c)] != kStageHeader[c]) {
            report(where, "E",
                   "header column " + std::to_string(c) + " should read \"" + kStageHeader[c] + "\"");
        }
    }
    if (table.ignoredLines() > 0) {
        report(where, "E",
               "an empty line at line " + std::to_string(table.blankLine()) + " ends the table; " +
                   std::to_string(table.ignoredLines()) + " later lines are never read");
    }
    std::set<std::string> seen;
    for (std::size_t i = 1; i < table.rows().size(); ++i) {
        const auto& row = table.rows()[i];
        const std::string key = row.cells.empty() ? "" : row.cells[0];
        int w = 0, s = 0;
        char extra = 0;
        // The trailing %c catches leftovers: "3_2" converts two fields, "3_2x" three. sscanf also
        // lets leading spaces and zeros through, so the key is rebuilt from the numbers and
        // compared: "03_2" gives "3_2" and is refused.
        if (std::sscanf(key.c_str(), "%d_%d%c", &w, &s, &extra) != 2 || stageName(w, s) != key || w < 1 ||
            w > kRooms || s < 1 || s > kStagesPerRoom) {
            report(where, "E", "line " + std::to_string(row.line) + ": key \"" + key + "\" names no stage");
            continue;
        }
        // Must come before the room filter below, or rows of rooms left out of this run would be
        // missing from the set. The first row with a key wins; a repeat is reported and dropped.
        if (!seen.insert(key).second) {
            report(where, "E", "line " + std::to_string(row.line) + ": key " + key + " appears again");
            continue;
        }
        if (!rooms.count(w)) continue;
        const std::string at = key;
        // The cell count is compared only when no cell is empty. An empty cell cuts the row short,
        // and this way the row gets one message about its shape instead of two.
        if (row.firstEmptyCell >= 0) {
            report(at, "E",
                   "stage table: empty cell in column " + std::to_string(row.firstEmptyCell) +
                       "; the cells after it are lost");
        } else if (row.pieces != 15) {
            report(at, "E", "stage table: the row has " + std::to_string(row.pieces) + " cells, not 15");
        }
        // Answers an empty string for a column the row does not reach. The column checks below
        // then fail with their ordinary messages instead of reading past the end of a short row.
        auto cell = [&](int c) {
            return c < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(c)]
                                                          : std::string();
        };
        StageRow sr;
        if (cell(1).empty()) report(at, "E", "stage table: no object name");
        const int diff = TextTable::toInt(cell(3));
        // The spelling is tested together with the range, so text such as "2x" is refused whatever
        // toInt makes of it. The part count and the earned key kind are handled in the same way.
        if (!isPlainInt(cell(3)) || diff < 1 || diff > 3)
            report(at, "E", "stage table: difficulty must be 1 to 3");
        if (cell(4) != "0" || cell(5) != "0") report(at, "E", "stage table: zoom columns 4 and 5 must be 0");
        sr.parts = TextTable::toInt(cell(6));
        if (!isPlainInt(cell(6)) || sr.parts < 1 || sr.parts > kMaxParts) {
            report(at, "E",
                   "stage table: part count \"" + cell(6) + "\" must be 1 to " + std::to_string(kMaxParts));
            // A rejected count must not reach the loops and array sizes that are built from it, so
            // it becomes the value that main skips.
            sr.parts = 0;
        }
        if (cell(7) != cell(3)) report(at, "E", "stage table: the unlock kind must equal the difficulty");
        const int earned = TextTable::toInt(cell(8));
        if (!isPlainInt(cell(8)) || earned < 1 || earned > 3)
            report(at, "E", "stage table: earned key kind must be 1 to 3");
        // The layout columns belong with the house drawing (rule H checks them against it).
        bool numbers = true;
        // Goes through all five columns even after a failure so that each bad one is named. The
        // flag then guards the dereferences below, where parseNumber would otherwise have returned
        // nullopt.
        for (int c = 9; c <= 13; ++c) {
            if (!parseNumber(cell(c))) {
                report(at, "E", "stage table: column " + std::to_string(c) + " is not a number");
                numbers = false;
            }
        }
        // The order of the two tests matters: the value may be dereferenced only once all five
        // columns are known to parse.
        if (numbers && *parseNumber(cell(9)) <= 0) {
            report(at, "E", "stage table: the scale in column 9 must be above 0");
            numbers = false;
        }
        if (numbers) {
            sr.scale = *parseNumber(cell(9));
            sr.y10 = *parseNumber(cell(10));
            sr.x11 = *parseNumber(cell(11));
            sr.y12 = *parseNumber(cell(12));
            sr.x13 = *parseNumber(cell(13));
            sr.layoutOk = true;
        }
        if (!kSoundSuffixes.count(cell(14))) {
            report(at, "E", "stage table: sound suffix \"" + cell(14) + "\" is no object sound");
        }
        // The row is stored even when some of its columns were reported. Its part count and
        // layoutOk tell the later checks what they can use, and the room tables are not blamed for
        // a stage without a row.
        out[{w, s}] = sr;
    }
    if (whole) {
        // Uses the seen keys rather than the returned map, since a stage counts as present as soon
        // as a row carries its valid key, whatever its other cells hold.
        for (int w = 1; w <= kRooms; ++w) {
            for (int s = 1; s <= kStagesPerRoom; ++s) {
                if (!seen.count(stageName(w, s))) report(where, "E", "no row for stage " + stageName(w, s));
            }
        }
        // The Chinese table must match the English one except for the names.
        auto zh = readFile(textDir / "stage.txt");
        if (!zh) {
            report("stage.txt", "E", "missing file");
        } else {
            const TextTable zt = TextTable::parse(*zh);
            if (zt.rows().size() != table.rows().size()) {
                report("stage.txt", "E",
                       "has " + std::to_string(zt.rows().size()) + " rows, stage_en.txt " +
                           std::to_string(table.rows().size()));
            } else {
                for (std::size_t i = 0; i < zt.rows().size(); ++i) {
                    // Both rows are copied because the name is overwritten below. Putting the
                    // English name over the Chinese one cancels column 1, so any difference left
                    // in the comparison is a real one. The header row, i = 0, is compared with its
                    // titles as they are.
                    auto a = zt.rows()[i].cells;
                    auto b = table.rows()[i].cells;
                    if (i > 0 && a.size() > 1 && b.size() > 1) {
                        if (a[1].empty())
                            report("stage.txt", "E", "line " + std::to_string(i + 1) + ": no name");
                        a[1] = b[1];
                    }
                    if (a != b) {
                        report(
                            "stage.txt", "E",
                            "line " + std::to_string(i + 1) + " differs from stage_en.txt beyond column 1");
                    }
                }
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- rule tables

struct StageRows {
    std::vector<const TextTable::Row*> byPart;  // index p, null when missing
    // Also counts rows whose part number lies outside 1 to N, but not repeated keys. With 5 parts
    // in the stage table and rows for parts 1 to 6 it is 6, and checkStageRules reports the
    // mismatch.
    int rowCount = 0;
};

// Checks a room's file as a whole and sorts its rows by stage. Row-level cell checks happen here.
std::map<int, StageRows> checkRoomTable(int w, const TextTable& table,
                                        const std::map<StageKey, StageRow>& stages) {
    const std::string where = "rinsetu_" + std::to_string(w) + ".txt";
    // The result holds pointers into the rows of the given table, so that table must stay alive
    // and unchanged for as long as the result is used. main keeps both within one pass of its room
    // loop.
    std::map<int, StageRows> out;
    const auto& rows = table.rows();
    if (rows.empty()) {
        report(where, "A.1", "the table is empty");
        return out;
    }
    const auto& header = rows[0];
    if (header.firstEmptyCell >= 0 || header.pieces != StageRules::kColumns) {
        report(where, "A.1", "the header row must hold the 32 column titles");
    }
    for (int c = 0; c < StageRules::kColumns && c < static_cast<int>(header.cells.size()); ++c) {
        const std::string& title = header.cells[static_cast<std::size_t>(c)];
        // Room 10 may use another title for its adjacency columns, 3 to 12. The usual title is
        // accepted there as well; in other rooms this one counts as wrong.
        const bool parent = (w == 10 && c >= 3 && c <= 12 && title == "親番号");
        if (title != kRuleHeader[c] && !parent) {
            report(where, "A.1",
                   "header column " + std::to_string(c) + " should read \"" + kRuleHeader[c] + "\"");
        }
    }
    const std::string nameKey = std::to_string(w) + "_0_1";
    if (rows.size() < 2 || rows[1].cells.empty() || rows[1].cells[0] != nameKey) {
        report(where, "A.1", "the second row must be the room-name row " + nameKey);
    } else {
        const auto& r = rows[1];
        if (r.firstEmptyCell >= 0 || r.pieces != StageRules::kColumns || r.cells.size() < 2) {
            report(where, "A.2", "the room-name row must have 32 cells, none empty");
        }
        // Stops at the first cell that is not "0", so a badly filled name row gives one report and
        // not one for each of its cells.
        for (std::size_t c = 2; c < r.cells.size(); ++c) {
            if (r.cells[c] != "0") {
                report(where, "A.2", "the room-name row holds \"0\" in every cell after the name");
                break;
            }
        }
    }
    if (table.ignoredLines() > 0) {
        report(where, "A.1",
               "an empty line at line " + std::to_string(table.blankLine()) + " ends the table; " +
                   std::to_string(table.ignoredLines()) + " later lines are never read");
    }
    std::set<std::string> seen;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const std::string key = row.cells.empty() ? "" : row.cells[0];
        const std::string line = "line " + std::to_string(row.line);
        int rw = 0, s = 0, p = 0;
        char extra = 0;
        // Three conversions mean three numbers and nothing after them; a fourth means trailing
        // text. Comparing with the spelling ruleKey produces also refuses keys that sscanf reads
        // but that are written differently, for instance with a space in front.
        if (std::sscanf(key.c_str(), "%d_%d_%d%c", &rw, &s, &p, &extra) != 3 ||
            TextTable::ruleKey(rw, s, p) != key) {
            report(where, "A.1", line + ": key \"" + key + "\" is not world_stage_part");
            continue;
        }
        if (!seen.insert(key).second) {
            report(where, "A.1", line + ": key " + key + " appears again; only its first row is read");
            continue;
        }
        if (rw != w || s < 1 || s > kStagesPerRoom) {
            report(where, "A.1", line + ": key " + key + " belongs to no stage of room " + std::to_string(w));
            continue;
        }
        const std::string at = stageName(w, s);
        auto st = stages.find({w, s});
        if (st == stages.end()) {
            report(at, "A.1", line + ": the stage table has no row for this stage");
            continue;
        }
        const int n = st->second.parts;
        StageRows& sr = out[s];
        // One entry more than there are parts, so that part p sits at index p and index 0 stays
        // unused. The count is the same for each row of a stage, so the later calls change nothing
        // and the pointers already stored survive.
        sr.byPart.resize(static_cast<std::size_t>(std::max(n, 0)) + 1, nullptr);
        // Counted before the range test below, so that a row for a part that does not exist still
        // shows up in the comparison with the stage table's count.
        ++sr.rowCount;
        if (p < 1 || p > n) {
            report(at, "A.1",
                   line + ": part " + std::to_string(p) + " beyond the part count " + std::to_string(n));
            continue;
        }
        // Recorded before the cells are checked: a row with bad cells still counts as present, and
        // checkStageRules does not report it again as missing.
        sr.byPart[static_cast<std::size_t>(p)] = &row;
        const std::string part = "part " + std::to_string(p);
        if (row.firstEmptyCell >= 0) {
            report(at, "A.2",
                   part + ": empty cell in column " + std::to_string(row.firstEmptyCell) +
                       "; the cells after it are lost");
        } else if (row.pieces != StageRules::kColumns) {
            report(at, "A.2", part + ": the row has " + std::to_string(row.pieces) + " cells, not 32");
        }
        if (row.cells.size() > 1 && row.cells[1].empty()) report(at, "A.2", part + ": no part name");
        // Starts at column 2 because the key and the part name are text. Cells lost behind an
        // empty one are not in the row and were covered by the message above.
        for (std::size_t c = 2; c < row.cells.size() && c < static_cast<std::size_t>(StageRules::kColumns);
             ++c) {
            if (!isPlainInt(row.cells[c])) {
                report(at, "A.2",
                       part + ": column " + std::to_string(c) + " holds \"" + row.cells[c] +
                           "\", not a whole number");
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- rules of one stage

struct Lists {
    // Non-zero entries and the raw cells of each list of a row.
    std::vector<int> raw;
    // Drops the zeros that pad the list and keeps the order of the rest: {3, 0, 5} gives {3, 5}.
    // Callers that care about the hole must ask hasGap.
    std::vector<int> slots() const {
        std::vector<int> out;
        for (int s : raw) {
            if (s != 0) out.push_back(s);
        }
        return out;
    }
    // A gap is a zero with a slot number somewhere after it. {3, 0, 5} has one; {3, 5, 0, 0} has
    // none, since trailing zeros are mere padding.
    bool hasGap() const {
        bool zero = false;
        for (int s : raw) {
            if (s == 0)
                zero = true;
            else if (zero)
                return true;
        }
        return false;
    }
};

// Skips index 0, which holds the flag. Index i of rule_no is table column i + 2, so the list
// covers columns 3 to 12.
Lists adjacencyOf(const SlotRule& r) {
    return {std::vector<int>(r.rule_no.begin() + 1, r.rule_no.end())};
}
// Index i of reigai_no is table column i + 12, so this list covers columns 13 to 17. Index 0 is
// skipped here too, although this list has no flag.
Lists reigaiOf(const SlotRule& r) {
    return {std::vector<int>(r.reigai_no.begin() + 1, r.reigai_no.end())};
}
// Serves both refusal groups: index 0 is the flag and the five entries after it are the slots. For
// group 1 these are columns 20 to 24, for group 2 columns 26 to 30.
Lists groupOf(const std::array<int, 6>& g) {
    return {std::vector<int>(g.begin() + 1, g.end())};
}

bool fillable(const StageRules& rules, int k, const SlotSet& f) {
    return !f.contains(k) && rules.dropAdjacencyHolds(k, f) && !rules.dropRefuses(k, f);
}

// Whether some order fills every slot: a depth-first search over filled sets, pruned where an empty
// slot is already refused (refusal only grows with the filled set, so it stays refused).
enum class Search { Found, None, Undecided };

Search searchCompleteOrder(const StageRules& rules) {
    const int n = rules.partCount();
    // Filled sets proven to lead nowhere. What can still be done depends on which slots are filled
    // and not on their order, so placing 1 then 2 and 2 then 1 share one entry. Undecided sets are
    // left out because nothing was proven about them.
    std::unordered_set<SlotSet> dead;
    long budget = kSearchBudget;
    std::function<Search(const SlotSet&)> dfs = [&](const SlotSet& f) -> Search {
        if (f.size() == n) return Search::Found;
        if (dead.count(f)) return Search::None;
        // The budget is shared by the whole recursion. Once it is spent, each new unfinished state
        // answers at once and the search unwinds quickly; a complete set is still recognised,
        // because its test comes first.
        if (--budget < 0) return Search::Undecided;
        for (int k = 1; k <= n; ++k) {
            // If slot 1 is refused once slot 2 is filled, then reaching {2} with slot 1 still
            // empty ends the branch here. Without this cut the search would try the arrangements
            // of all the other slots before finding out.
            if (!f.contains(k) && rules.dropRefuses(k, f)) {
                dead.insert(f);
                return Search::None;
            }
        }
        // None is a proof, so it needs None from each slot tried. One branch that ran out of
        // budget lowers the answer to Undecided, while a single Found settles it.
        bool undecided = false;
        for (int k = 1; k <= n; ++k) {
            if (!fillable(rules, k, f)) continue;
            SlotSet next = f;
            next.insert(k);
            const Search r = dfs(next);
            if (r == Search::Found) return r;
            if (r == Search::Undecided) undecided = true;
        }
        if (undecided) return Search::Undecided;
        dead.insert(f);
        return Search::None;
    };
    return dfs(SlotSet{});
}

// Slots sorted by ascending priority: priorities 3, 1, 2 for slots 1, 2, 3 give the order 2, 3, 1.
// The sort is stable, so slots that share a priority stay in numeric order and the result does not
// vary between runs.
std::vector<int> buildOrder(const StageRules& rules) {
    std::vector<int> order;
    for (int k = 1; k <= rules.partCount(); ++k) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rules.rule(a).yusendo < rules.rule(b).yusendo; });
    return order;
}

// Fills every slot but `skip` that can be filled, in build order, pass after pass; calls `stop`
// after each placement and ends early when it answers true.
SlotSet fillAllBut(const StageRules& rules, int skip, const std::function<bool(const SlotSet&)>& stop) {
    const std::vector<int> order = buildOrder(rules);
    SlotSet f;
    // A slot whose support comes later in the order is passed over and picked up in a following
    // pass. The loop ends because another pass is made only after a pass that filled something,
    // and there are only N slots to fill.
    for (bool progress = true; progress;) {
        progress = false;
        for (int k : order) {
            if (k == skip || !fillable(rules, k, f)) continue;
            f.insert(k);
            progress = true;
            // The callback may be empty, as dependsOn passes nullptr. It is called after a
            // placement only, so the empty starting state is not shown to it.
            if (stop && stop(f)) return f;
        }
    }
    return f;
}

// Whether a state reachable by legal placements leaves slot k empty while `refuses` holds.
Search canBlock(const StageRules& rules, int k, const std::function<bool(const SlotSet&)>& refuses) {
    bool hit = false;
    // A cheap first try: fill in build order and look after each step whether the group refuses.
    // The lambda stores the answer in hit and also returns it, which ends the filling at the first
    // success. The full search below runs only when this finds nothing, and it starts from the
    // empty state.
    fillAllBut(rules, k, [&](const SlotSet& f) { return hit = refuses(f); });
    if (hit) return Search::Found;
    const int n = rules.partCount();
    std::unordered_set<SlotSet> seen;
    long budget = kSearchBudget;
    std::function<Search(const SlotSet&)> dfs = [&](const SlotSet& f) -> Search {
        if (refuses(f)) return Search::Found;
        // A state met again answers None even if its first visit ended Undecided. That loses
        // nothing, because the first answer travels up its own path to the root and makes the
        // final result Undecided there.
        if (!seen.insert(f).second) return Search::None;
        if (--budget < 0) return Search::Undecided;
        bool undecided = false;
        for (int j = 1; j <= n; ++j) {
            // Slot k is held empty in every state visited, since the question is whether it can be
            // blocked while it still waits for its part.
            if (j == k || !fillable(rules, j, f)) continue;
            SlotSet next = f;
            next.insert(j);
            const Search r = dfs(next);
            if (r == Search::Found) return r;
            if (r == Search::Undecided) undecided = true;
        }
        return undecided ? Search::Undecided : Search::None;
    };
    return dfs(SlotSet{});
}

// Runs in stages: cell values and lists first, then priorities and interchangeable groups, and
// last the checks that play through orders. The last stage needs sound lists and a sound build
// order, so faults found earlier can end the function before B.2 to B.5. The rows and the rules
// must come from the same room table.
void checkStageRules(int w, int s, int n, const StageRows& rows, const StageRules& rules) {
    const std::string at = stageName(w, s);
    if (rows.rowCount != n) {
        report(at, "E",
               "the stage table gives " + std::to_string(n) + " parts, the rule table has " +
                   std::to_string(rows.rowCount) + " rows");
    }
    for (int p = 1; p <= n; ++p) {
        // byPart is empty when the room table had no usable row for this stage, so its size is
        // tested before it is indexed. Each part is then reported as missing.
        if (static_cast<std::size_t>(p) >= rows.byPart.size() ||
            rows.byPart[static_cast<std::size_t>(p)] == nullptr) {
            report(at, "A.1", "no row for part " + std::to_string(p));
        }
    }

    bool listsSound = true;  // lists usable for the order checks
    for (int k = 1; k <= n; ++k) {
        const SlotRule& r = rules.rule(k);
        const std::string slot = "slot " + std::to_string(k);
        // Index 0 of these arrays is the flag that says how the list behind it is combined; the
        // slot numbers start at index 1.
        const int flags[3] = {r.rule_no[0], r.out_no[0], r.out_no2[0]};
        const char* flagNames[3] = {"adjacency flag (column 2)", "refusal flag 1 (column 19)",
                                    "refusal flag 2 (column 25)"};
        for (int i = 0; i < 3; ++i) {
            if (flags[i] != 0 && flags[i] != StageRules::kAll && flags[i] != StageRules::kAny) {
                report(
                    at, "A.3",
                    slot + ": " + flagNames[i] + " is " + std::to_string(flags[i]) + ", not 0, 100 or 200");
                listsSound = false;
            }
        }
        struct Named {
            const char* name;
            int flag;  // -1: list without a flag
            Lists list;
        };
        const Named named[4] = {{"adjacency list (columns 3 to 12)", r.rule_no[0], adjacencyOf(r)},
                                {"interchangeable list (columns 13 to 17)", -1, reigaiOf(r)},
                                {"refusal group 1 (columns 20 to 24)", r.out_no[0], groupOf(r.out_no)},
                                {"refusal group 2 (columns 26 to 30)", r.out_no2[0], groupOf(r.out_no2)}};
        // The interchangeable list carries flag -1, which neither the flag 0 test nor the positive
        // flag test matches, so it is spared the flag checks but still gets the gap and slot
        // number checks.
        for (const Named& nl : named) {
            const std::vector<int> slots = nl.list.slots();
            if (nl.flag == 0 && !slots.empty()) {
                report(at, "A.4(a)", slot + ": " + nl.name + " lists " + joinSlots(slots) + " under flag 0");
                listsSound = false;
            }
            if (nl.flag > 0 && slots.empty()) {
                report(at, "A.4(a)",
                       slot + ": flag " + std::to_string(nl.flag) + " with an empty " + nl.name);
                listsSound = false;
            }
            if (nl.list.hasGap()) {
                report(at, "A.4(b)", slot + ": a gap in the " + std::string(nl.name));
                listsSound = false;
            }
            std::set<int> once;
            for (int v : slots) {
                if (v < 1 || v > n) {
                    report(at, "A.5",
                           slot + ": " + nl.name + " lists slot " + std::to_string(v) + ", outside 1 to " +
                               std::to_string(n));
                    listsSound = false;
                } else if (v == k) {
                    report(at, "A.5", slot + ": " + nl.name + " lists the slot itself");
                    listsSound = false;
                }
                // A repeated slot is reported but does not clear listsSound, so the order checks
                // still run for the stage.
                if (!once.insert(v).second) {
                    report(at, "A.5", slot + ": " + nl.name + " lists slot " + std::to_string(v) + " twice");
                }
            }
        }
        if (r.out_no2[0] != 0 && r.out_no[0] == 0) {
            report(at, "A.4(c)", slot + ": refusal group 2 without a group 1");
        }
        // Shipped tables keep the trailing columns of each list at 0.
        for (int i = 6; i <= 10; ++i) {
            // Index i is column i + 2, so 6 to 10 are columns 8 to 12. One filled cell is enough
            // for the report, hence the break.
            if (r.rule_no[static_cast<std::size_t>(i)] != 0) {
                report(at, "A.5", slot + ": columns 8 to 12 stay 0 (at most five support slots)");
                break;
            }
        }
        if (r.reigai_no[5] != 0)
            report(at, "A.5", slot + ": column 17 stays 0 (at most four interchangeable slots)");
        // Goes over the flag at index 0 as well, so column 25 has to be 0 along with the five slot
        // columns after it.
        for (int v : r.out_no2) {
            if (v != 0) {
                report(at, "A.5", slot + ": columns 25 to 30 stay 0 (one refusal group)");
                break;
            }
        }
        // Reused image: 0, or another part whose own column 18 is 0.
        if (r.daburi != 0) {
            // The range test has to come first, because the chain test in the else branch uses the
            // number as an index into the rules. A chain is part 3 showing part 2 while part 2
            // shows part 1; part 3 would have to name part 1 directly.
            if (r.daburi < 1 || r.daburi > n || r.daburi == k) {
                report(at, "A.5",
                       "part " + std::to_string(k) + ": column 18 names part " + std::to_string(r.daburi) +
                           ", not another part of the stage");
            } else if (rules.rule(r.daburi).daburi != 0) {
                report(at, "C.3",
                       "part " + std::to_string(k) + ": column 18 names part " + std::to_string(r.daburi) +
                           ", which itself shows part " + std::to_string(rules.rule(r.daburi).daburi) +
                           " (a chain)");
            }
        }
    }
    // Priorities: a permutation of 1..N.
    std::map<int, std::vector<int>> byPrio;
    for (int k = 1; k <= n; ++k) byPrio[rules.rule(k).yusendo].push_back(k);
    // N priorities that all lie in 1 to N without a repeat form a permutation, so two tests are
    // enough. With priorities 1, 2, 2 for three slots, slots 2 and 3 are reported as sharing 2.
    bool prioSound = true;
    for (const auto& [prio, slots] : byPrio) {
        if (prio < 1 || prio > n) {
            report(at, "A.5",
                   "slot " + joinSlots(slots) + ": priority " + std::to_string(prio) + " outside 1 to " +
                       std::to_string(n));
            prioSound = false;
        } else if (slots.size() > 1) {
            report(at, "A.5", "slots " + joinSlots(slots) + " share priority " + std::to_string(prio));
            prioSound = false;
        }
    }
    for (int prio = 1; prio <= n && prioSound; ++prio) {
        if (!byPrio.count(prio)) report(at, "A.5", "no slot has priority " + std::to_string(prio));
    }

    // C.1 and C.2: interchangeable groups are closed and share one image.
    for (int p = 1; p <= n; ++p) {
        const std::vector<int> x = reigaiOf(rules.rule(p)).slots();
        for (int sl : x) {
            // Numbers out of range were reported under A.5 above and must not be used as an index
            // here.
            if (sl < 1 || sl > n) continue;
            const std::vector<int> xs = reigaiOf(rules.rule(sl)).slots();
            if (std::find(xs.begin(), xs.end(), p) == xs.end()) {
                report(at, "C.1",
                       "part " + std::to_string(p) + " may fill slot " + std::to_string(sl) + ", but part " +
                           std::to_string(sl) + " may not fill slot " + std::to_string(p));
            }
            // Beyond the mutual listing, each member has to list the other members too. If part 1
            // lists 2 and 3, part 2 must list 1 and 3; when it lists only 1, the group is open and
            // gets reported.
            for (int other : x) {
                if (other == sl || other < 1 || other > n) continue;
                if (std::find(xs.begin(), xs.end(), other) == xs.end()) {
                    report(at, "C.1",
                           "open group: part " + std::to_string(p) + " lists slots " + std::to_string(sl) +
                               " and " + std::to_string(other) + ", but part " + std::to_string(sl) +
                               " does not list " + std::to_string(other));
                }
            }
            // Compares the image finally shown, so a part that reuses another one's image matches
            // it. A pair that lists each other is visited from both sides and is reported twice
            // when the images differ.
            if (rules.imagePart(sl) != rules.imagePart(p)) {
                report(at, "C.2",
                       "interchangeable parts " + std::to_string(p) + " and " + std::to_string(sl) +
                           " show different images (" + std::to_string(rules.imagePart(p)) + " and " +
                           std::to_string(rules.imagePart(sl)) + ")");
            }
        }
    }

    if (!prioSound || !listsSound) {
        // Without a sound build order or sound lists the order checks would only repeat the above;
        // still tell whether the stage can be completed at all.
        if (searchCompleteOrder(rules) == Search::None) {
            report(at, "B.1", "no order of the " + std::to_string(n) + " slots fills them all");
        }
        return;
    }

    // B.2 and B.3 along the build order.
    const std::vector<int> order = buildOrder(rules);
    // Each slot's place in the build order, counted from 0, so that B.3 can tell earlier from
    // later without searching the list.
    std::map<int, int> pos;
    for (std::size_t i = 0; i < order.size(); ++i) pos[order[i]] = static_cast<int>(i);
    SlotSet before;
    bool orderWorks = true;
    for (int k : order) {
        const SlotRule& r = rules.rule(k);
        const std::string slot =
            "slot " + std::to_string(k) + " (priority " + std::to_string(r.yusendo) + ")";
        const std::vector<int> support = adjacencyOf(r).slots();
        // before holds exactly the slots that precede k in the build order, including those that
        // failed their own test. One misplaced slot therefore does not make every slot after it
        // fail as well.
        if (!rules.dropAdjacencyHolds(k, before)) {
            orderWorks = false;
            std::vector<int> later;
            for (int j : support) {
                if (!before.contains(j)) later.push_back(j);
            }
            // With the all flag each missing support is a fault, so only the missing ones are
            // named. With the any flag one filled support would have been enough, so failure means
            // that none of them has been placed yet.
            if (r.rule_no[0] == StageRules::kAll) {
                report(
                    at, "B.2",
                    slot + " rests on slot " + joinSlots(later) + ", which comes later in the build order");
            } else {
                report(at, "B.2",
                       slot + " rests on one of slots " + joinSlots(support) +
                           ", all of which come later in the build order");
            }
        }
        if (rules.dropRefuses(k, before)) {
            orderWorks = false;
            report(at, "B.2", slot + " is refused at its turn in the build order");
        }
        for (const auto* g : {&r.out_no, &r.out_no2}) {
            for (int j : groupOf(*g).slots()) {
                // In the build order 2, 3, 1 the positions are 0, 1 and 2. If slot 1 lists slot 3
                // in a refusal group, 1 < 2 and the pair is reported: slot 3 would already be
                // there when slot 1 gets its turn.
                if (pos.count(j) && pos[j] < pos[k]) {
                    report(at, "B.3",
                           slot + ": its refusal group lists slot " + std::to_string(j) +
                               ", which comes earlier in the build order");
                }
            }
        }
        before.insert(k);
    }
    // A build order that works is itself a completing order, so the costly search is needed only
    // after a failure. It tells a stage that merely has bad priorities from one that cannot be
    // finished.
    if (!orderWorks) {
        const Search found = searchCompleteOrder(rules);
        if (found == Search::None) {
            report(at, "B.1", "no order of the " + std::to_string(n) + " slots fills them all");
        } else if (found == Search::Undecided) {
            report(at, "B.1", "could not decide whether some order fills every slot");
        }
    }

    // B.4: the hints lead an empty stage to completion without a warning.
    SlotSet f;
    // Plays the stage the way a player following the hints would. nextParts answers 0 when it has
    // no slot to offer, and each accepted step fills one slot, so N steps complete the stage. The
    // first failure ends the loop, since the later steps would start from a broken state.
    for (int step = 0; step < n; ++step) {
        const int next = rules.nextParts(f);
        if (next == 0) {
            report(at, "B.4",
                   "following the hints stops after " + std::to_string(step) + " of " + std::to_string(n) +
                       " slots: no slot qualifies");
            break;
        }
        if (!fillable(rules, next, f)) {
            report(at, "B.4",
                   "the hint marks slot " + std::to_string(next) + ", which no drop can fill then");
            break;
        }
        f.insert(next);
        // A slot that can no longer be filled is caught right after the placement that caused it,
        // so the message names the slot that did the blocking.
        if (const int blocked = rules.blockedSlot(f)) {
            report(at, "B.4",
                   "following the hints, filling slot " + std::to_string(next) + " blocks slot " +
                       std::to_string(blocked));
            break;
        }
    }

    // B.5: every refusal group can block its slot in some reachable state.
    for (int k = 1; k <= n; ++k) {
        const SlotRule& r = rules.rule(k);
        for (int g = 1; g <= 2; ++g) {
            const auto& group = g == 1 ? r.out_no : r.out_no2;
            // Groups without a positive flag or without slots have nothing to block with, and A.4
            // has already covered a mismatch between the two.
            if (group[0] <= 0 || groupOf(group).slots().empty()) continue;
            const Search res = canBlock(rules, k, [&](const SlotSet& st) {
                // The flag and the slots are passed apart, so subspan drops index 0. Only this one
                // group is asked whether it refuses, but canBlock reaches its states through
                // placements that obey all the rules.
                return StageRules::groupRefuses(group[0], std::span<const int>(group).subspan(1), st);
            });
            if (res == Search::None) {
                report(at, "B.5",
                       "slot " + std::to_string(k) + ": refusal group " + std::to_string(g) +
                           " can never block: its slots cannot be placed while slot " + std::to_string(k) +
                           " is empty");
            } else if (res == Search::Undecided) {
                report(at, "B.5",
                       "slot " + std::to_string(k) + ": could not show that refusal group " +
                           std::to_string(g) + " can block");
            }
        }
    }
}

// ---------------------------------------------------------------- drawings

struct Element {
    std::string tag;
    std::string id;
    std::string img;  // data-img: the part whose image this part shows
    int depth = 0;    // 0: the root
};

// The elements of an SVG text with their nesting depth: enough to find the top-level groups.
std::optional<std::vector<Element>> scanElements(const std::string& xml) {
    std::vector<Element> out;
    int depth = 0;
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        // Comments and CDATA must be recognised before the general test for markup declarations
        // below: they begin with the same two characters, but may contain a closing angle bracket
        // that would end the skip too early.
        if (xml.compare(i, 4, "<!--") == 0) {
            i = xml.find("-->", i);
            if (i == std::string::npos) return std::nullopt;
            i += 3;
            continue;
        }
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            i = xml.find("]]>", i);
            if (i == std::string::npos) return std::nullopt;
            i += 3;
            continue;
        }
        if (xml.compare(i, 2, "<?") == 0 || xml.compare(i, 2, "<!") == 0) {
            i = xml.find('>', i);
            if (i == std::string::npos) return std::nullopt;
            ++i;
            continue;
        }
        if (xml.compare(i, 2, "</") == 0) {
            // Closing tags are counted, not matched by name. More closings than openings make the
            // depth negative, and the text is rejected.
            --depth;
            i = xml.find('>', i);
            if (i == std::string::npos || depth < 0) return std::nullopt;
            ++i;
            continue;
        }
        // A start tag: name, attributes (quoted values may hold '>'), and maybe "/>".
        std::size_t j = i + 1;
        while (j < xml.size() && !std::isspace(static_cast<unsigned char>(xml[j])) && xml[j] != '>' &&
               xml[j] != '/')
            ++j;
        Element e;
        e.tag = xml.substr(i + 1, j - i - 1);
        e.depth = depth;
        bool selfClosing = false;
        while (j < xml.size() && xml[j] != '>') {
            // Values of the other attributes are skipped as a whole, so a closing bracket, a slash
            // or the text of an id inside quotes is not taken for part of the tag.
            if (xml[j] == '"' || xml[j] == '\'') {
                const std::size_t close = xml.find(xml[j], j + 1);
                if (close == std::string::npos) return std::nullopt;
                j = close + 1;
                continue;
            }
            if (xml[j] == '/' && j + 1 < xml.size() && xml[j + 1] == '>') selfClosing = true;
            // Whitespace must stand right before the name. Otherwise the tail of a longer
            // attribute name such as "data-id=" would be read as the element's id.
            const bool attrStart = j > 0 && std::isspace(static_cast<unsigned char>(xml[j - 1]));
            std::string* target = nullptr;
            std::size_t nameLen = 0;
            if (attrStart && xml.compare(j, 3, "id=") == 0) {
                target = &e.id;
                nameLen = 3;
            } else if (attrStart && xml.compare(j, 9, "data-img=") == 0) {
                target = &e.img;
                nameLen = 9;
            }
            if (target != nullptr) {
                const char q = xml[j + nameLen];
                const std::size_t close = xml.find(q, j + nameLen + 1);
                if (close == std::string::npos) return std::nullopt;
                *target = xml.substr(j + nameLen + 1, close - j - nameLen - 1);
                j = close + 1;
                continue;
            }
            ++j;
        }
        if (j >= xml.size()) return std::nullopt;
        out.push_back(e);
        // Raised after the element is stored, so the root has depth 0 and its direct children have
        // depth 1, the level partGeometry asks for. An element that closes itself has no children
        // and leaves the depth alone.
        if (!selfClosing) ++depth;
        i = j + 1;
    }
    return out;
}

// y grows downward as in SVG, so bottom() is the larger y and an object standing on the origin has
// mostly negative y values.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // user units
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

struct GObjectDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Drawing {
    HandlePtr handle;
    RsvgRectangle viewBox{};
    std::vector<Element> elements;
};

// On failure the result is nullopt and error holds the reason, worded for both the report and the
// command line. The elements are scanned from the same text that librsvg loads, so ids and
// rendering belong together.
std::optional<Drawing> loadDrawing(const fs::path& path, std::string& error) {
    auto text = readFile(path);
    if (!text) {
        error = "missing drawing " + path.string();
        return std::nullopt;
    }
    auto elements = scanElements(*text);
    if (!elements) {
        error = "the drawing is not well-formed";
        return std::nullopt;
    }
    GError* err = nullptr;
    HandlePtr handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text->data()), text->size(), &err));
    if (!handle) {
        error = std::string("the drawing does not load: ") + (err ? err->message : "unknown error");
        // A GError that the call hands back belongs to the caller, so it is freed once its message
        // has been copied.
        if (err) g_error_free(err);
        return std::nullopt;
    }
    gboolean hasW = FALSE, hasH = FALSE, hasVb = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasW, &lw, &hasH, &lh, &hasVb, &vb);
    // The viewBox is required because renderLayer and inkBox use its origin and size to convert
    // between the user units of the drawing and the place where librsvg paints it.
    if (!hasVb || vb.width <= 0 || vb.height <= 0) {
        error = "the drawing has no viewBox";
        return std::nullopt;
    }
    Drawing d;
    d.handle = std::move(handle);
    d.viewBox = vb;
    d.elements = std::move(*elements);
    return d;
}

// Renders one element as it stands in the whole drawing, at `scale`, with the user point (ox, oy)
// at pixel (0, 0), into an ARGB surface of w x h pixels.
SurfacePtr renderLayer(const Drawing& d, const std::string& id, double scale, double ox, double oy, int w,
                       int h) {
    // Cairo refuses to draw on an empty image, so each side is at least one pixel.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1)));
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    // librsvg paints the viewBox corner at (0, 0), so a user point x lands at x - viewBox.x. With
    // viewBox.x = -320 and ox = -100 the point lies at 220, and the shift of -220 brings it to 0.
    // The scale is set first, so this shift is given in user units.
    cairo_translate(cr, d.viewBox.x - ox, d.viewBox.y - oy);
    const RsvgRectangle viewport{0, 0, d.viewBox.width, d.viewBox.height};
    const std::string ref = "#" + id;
    rsvg_handle_render_layer(d.handle.get(), cr, ref.c_str(), &viewport, nullptr);
    cairo_destroy(cr);
    // Cairo must finish any pending drawing before the callers read the pixel memory directly.
    cairo_surface_flush(surface.get());
    return surface;
}

std::vector<unsigned char> alphaOf(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which can be more than four bytes per pixel. Reading whole
        // 32-bit values puts alpha in the top eight bits whatever the byte order of the machine.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            out[static_cast<std::size_t>(y * w + x)] = static_cast<unsigned char>(row[x] >> 24);
    }
    return out;
}

// The ink box of an element in user units, as cairo records it being drawn (the artwork library
// measures parts the same way; librsvg's own geometry query unions the box of a straight stroked
// line with the origin); nullopt when it draws nothing.
std::optional<Box> inkBox(const Drawing& d, const std::string& id) {
    SurfacePtr rec(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    cairo_t* cr = cairo_create(rec.get());
    // Shifts the painted drawing back by the viewBox origin so that the recorded extents come out
    // in user units. With viewBox.x = -320, ink painted at 220 is recorded at -100.
    cairo_translate(cr, d.viewBox.x, d.viewBox.y);
    const RsvgRectangle viewport{0, 0, d.viewBox.width, d.viewBox.height};
    const std::string ref = "#" + id;
    rsvg_handle_render_layer(d.handle.get(), cr, ref.c_str(), &viewport, nullptr);
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(rec.get(), &x, &y, &w, &h);
    if (w <= 0 || h <= 0) return std::nullopt;
    return Box{x, y, w, h};
}

// Share of differing pixels between two parts drawn at their own ink box origins (same sub-pixel
// phase), or 1 when their sizes differ.
double drawingDifference(const Drawing& d, const std::string& a, const Box& ba, const std::string& b,
                         const Box& bb) {
    if (std::abs(ba.w - bb.w) > 0.5 || std::abs(ba.h - bb.h) > 0.5) return 1;
    // Leaves a margin of two pixels on each side. Both parts are rendered with their ink corner at
    // pixel (2, 2), so equal drawings at different places in the stage give equal pixels.
    const int w = static_cast<int>(std::ceil(std::max(ba.w, bb.w))) + 4;
    const int h = static_cast<int>(std::ceil(std::max(ba.h, bb.h))) + 4;
    SurfacePtr sa = renderLayer(d, a, 1, ba.x - 2, ba.y - 2, w, h);
    SurfacePtr sb = renderLayer(d, b, 1, bb.x - 2, bb.y - 2, w, h);
    const int stride = cairo_image_surface_get_stride(sa.get());
    const unsigned char* pa = cairo_image_surface_get_data(sa.get());
    const unsigned char* pb = cairo_image_surface_get_data(sb.get());
    long differing = 0, inked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 4; x += 4) {
            const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(y) * stride + x;
            int diff = 0;
            // Takes the largest difference among the four channels, and only more than 24 of 255
            // counts, which lets slight differences in edge smoothing pass. The share is taken
            // over pixels inked in either part: 12 differing out of 1000 give 0.012, above the
            // 0.01 that checkDrawing allows.
            for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int(pa[o + c]) - int(pb[o + c])));
            if (pa[o + 3] > 0 || pb[o + 3] > 0) ++inked;
            if (diff > 24) ++differing;
        }
    }
    return inked == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(inked);
}

struct PartGeometry {
    std::vector<std::optional<Box>> box;  // index p
    std::vector<std::string> img;         // index p: its data-img attribute, "" when none
    std::vector<int> stacking;            // index p: position in document order, -1 when absent
    std::optional<Box> object;            // union of the parts
};

// First picks the part groups out of the scanned elements, then measures each one and joins the
// boxes into the object. With reportIt false the same work is done silently for --object-size. The
// object stays empty when no part draws anything.
std::optional<PartGeometry> partGeometry(const Drawing& d, int n, const std::string& at, bool reportIt) {
    PartGeometry g;
    g.box.resize(static_cast<std::size_t>(n) + 1);
    g.stacking.assign(static_cast<std::size_t>(n) + 1, -1);
    g.img.resize(static_cast<std::size_t>(n) + 1);
    std::map<std::string, int> topLevel;
    int order = 0;
    for (const Element& e : d.elements) {
        if (e.id.rfind("part_", 0) != 0) continue;
        const std::string num = e.id.substr(5);
        // Ids that go on after the number, such as "part_1_shadow", are not part groups and are
        // passed over without a report.
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos) continue;
        const int p = TextTable::toInt(num);
        // Turning the number back into text refuses leading zeros: "part_01" reads as 1 but spells
        // "1", so it does not stand for part 1.
        if (p < 1 || p > n || std::to_string(p) != num) {
            if (reportIt)
                report(at, "D.1",
                       "element " + e.id + " names no part of the stage (1 to " + std::to_string(n) + ")");
            continue;
        }
        if (e.depth != 1 || e.tag != "g") {
            if (reportIt) report(at, "D.1", e.id + " must be a top-level group");
            continue;
        }
        if (g.stacking[static_cast<std::size_t>(p)] >= 0) {
            if (reportIt) report(at, "D.1", e.id + " appears twice");
            continue;
        }
        // Counts accepted groups only. SVG paints in document order, so of two parts the one with
        // the higher number lies in front; D.6 relies on this.
        g.stacking[static_cast<std::size_t>(p)] = order++;
        g.img[static_cast<std::size_t>(p)] = e.img;
    }
    for (int p = 1; p <= n; ++p) {
        if (g.stacking[static_cast<std::size_t>(p)] < 0) {
            if (reportIt) report(at, "D.1", "no group part_" + std::to_string(p));
            continue;
        }
        g.box[static_cast<std::size_t>(p)] = inkBox(d, "part_" + std::to_string(p));
        if (!g.box[static_cast<std::size_t>(p)]) {
            if (reportIt) report(at, "D.1", "part_" + std::to_string(p) + " draws nothing");
            continue;
        }
        const Box& b = *g.box[static_cast<std::size_t>(p)];
        if (!g.object) {
            g.object = b;
        } else {
            Box& o = *g.object;
            const double x0 = std::min(o.x, b.x), y0 = std::min(o.y, b.y);
            const double x1 = std::max(o.right(), b.right()), y1 = std::max(o.bottom(), b.bottom());
            o = Box{x0, y0, x1 - x0, y1 - y0};
        }
    }
    return g;
}

// Whether slot j can never be filled while slot k is empty.
bool dependsOn(const StageRules& rules, int j, int k) {
    const SlotSet f = fillAllBut(rules, k, nullptr);
    return !f.contains(j);
}

// Takes the drawing's user units as design pixels measured from the outline origin. The size and
// position checks need only the drawing and the table row; those comparing parts with the rule
// table come after the test for null rules. Without a single drawn part there is nothing to
// measure and it returns early.
void checkDrawing(int w, int s, int n, const fs::path& stagesDir, const StageRules* rules,
                  const StageRow& row) {
    const std::string at = stageName(w, s);
    std::string error;
    auto d = loadDrawing(stagesDir / (at + ".svg"), error);
    if (!d) {
        report(at, "D.1", error);
        return;
    }
    auto geo = partGeometry(*d, n, at, true);
    if (!geo || !geo->object) return;
    const Box& obj = *geo->object;

    // O: the object stands on the origin: nothing below y = 0, its bottom on it, centred on x = 0.
    if (obj.bottom() > 0.5 || obj.bottom() < -kOriginTolerance || std::abs(obj.cx()) > kOriginTolerance) {
        report(at, "O",
               "the object must stand on the origin: its bottom is at y " + fmt(obj.bottom()) +
                   " and its centre at x " + fmt(obj.cx()));
    }
    // D.3: the whole object inside the outline area; every slot reachable.
    if (obj.x + kOutlineX < kMaskLeft || obj.right() + kOutlineX > kMaskRight ||
        obj.y + kOutlineY < kMaskTop || obj.bottom() + kOutlineY > kMaskBottom) {
        report(at, "D.3",
               "the object (" + fmt(obj.x) + ", " + fmt(obj.y) + ") to (" + fmt(obj.right()) + ", " +
                   fmt(obj.bottom()) + ") leaves the outline area");
    }
    for (int p = 1; p <= n; ++p) {
        const auto& b = geo->box[static_cast<std::size_t>(p)];
        if (!b) continue;
        const double X = kOutlineX + b->cx(), Y = kOutlineY + b->cy();
        // The finger is below the part by this lift: a part 200 px high is held 160 px up, while
        // one 100 px high gets the minimum of 120. For a slot centre at y 540 the first puts the
        // finger at 700, well above the screen bottom at 1120.
        const double lift = std::max(120.0, 0.8 * b->h);
        if (Y + lift > kScreenBottom || Y >= kTrayTop || X < 0 || X > 640) {
            report(at, "D.3",
                   "slot " + std::to_string(p) + " at (" + fmt(X) + ", " + fmt(Y) +
                       ") cannot be reached with the part held " + fmt(lift) + " px above the finger");
        }
        if (std::max(b->w, b->h) < kMinPartLength || std::min(b->w, b->h) < kMinPartWidth) {
            report(at, "D.7",
                   "part " + std::to_string(p) + " is only " + fmt(b->w) + " x " + fmt(b->h) +
                       " px: too small to pick up and see");
        }
    }
    // E: the placement columns follow the object's size.
    if (row.layoutOk) {
        // The offset from the bottom centre of the scaled object to its top left corner. An object
        // of 400 x 500 at scale 0.5 needs -250 in column 12 and -100 in column 13; up to 3 px of
        // difference is allowed for rounding.
        const double wantY = -row.scale * obj.h, wantX = -row.scale * obj.w / 2;
        if (std::abs(row.y12 - wantY) > 3 || std::abs(row.x13 - wantX) > 3) {
            report(at, "E",
                   "stage table: columns 12 and 13 should be " + fmt(wantY) + " and " + fmt(wantX) +
                       " for an object of " + fmt(obj.w) + " x " + fmt(obj.h) + " at scale " +
                       fmt(row.scale));
        }
    }
    if (!rules) return;

    // C.3 (and C.2 for groups): a part that shows another part's image is drawn exactly like it, and
    // the drawing's data-img (from which the library builds the slot) agrees with column 18.
    for (int p = 1; p <= n; ++p) {
        // A part drawn as its own copy may leave data-img out; a declared one must agree.
        const std::string& have = geo->img[static_cast<std::size_t>(p)];
        // Compared as text against column 18, so a part whose column 18 is 0 may not declare
        // another part's image, and a spelling such as "02" does not match 2.
        if (!have.empty() && have != std::to_string(rules->rule(p).daburi)) {
            report(at, "C.3",
                   "part_" + std::to_string(p) + " has data-img=\"" + have + "\" but column 18 is " +
                       std::to_string(rules->rule(p).daburi));
        }
    }
    for (int p = 1; p <= n; ++p) {
        const int r = rules->rule(p).daburi;
        // Invalid references were reported under A.5 and cannot be used to look up a box.
        if (r < 1 || r > n || r == p) continue;
        const auto& bp = geo->box[static_cast<std::size_t>(p)];
        const auto& br = geo->box[static_cast<std::size_t>(r)];
        if (!bp || !br) continue;
        const double diff =
            drawingDifference(*d, "part_" + std::to_string(p), *bp, "part_" + std::to_string(r), *br);
        if (diff > 0.01) {
            report(at, "C.3",
                   "part " + std::to_string(p) + " shows the image of part " + std::to_string(r) +
                       " but is drawn differently (" + fmt(bp->w) + " x " + fmt(bp->h) + " against " +
                       fmt(br->w) + " x " + fmt(br->h) + ", " + fmt(diff * 100) + "% of pixels differ)");
        }
    }
    // C.4: the candidate slots of a part lie apart.
    std::set<std::pair<int, int>> near;
    for (int p = 1; p <= n; ++p) {
        // A part's own slot is a candidate as well. The listed slots join it only if mayTry
        // agrees, so the check covers the slots the part can really be tried in.
        std::vector<int> cands{p};
        for (int x : reigaiOf(rules->rule(p)).slots()) {
            if (x >= 1 && x <= n && rules->mayTry(p, x)) cands.push_back(x);
        }
        for (std::size_t i = 0; i < cands.size(); ++i) {
            for (std::size_t j = i + 1; j < cands.size(); ++j) {
                // Members of one group share the same candidates, so a close pair turns up once
                // for each of them. Storing it as smaller and larger number makes the pair
                // recognisable, and it is reported once for the stage.
                const int lo = std::min(cands[i], cands[j]), hi = std::max(cands[i], cands[j]);
                const auto& a = geo->box[static_cast<std::size_t>(lo)];
                const auto& b = geo->box[static_cast<std::size_t>(hi)];
                if (!a || !b || near.count({lo, hi})) continue;
                const double dx = std::abs(a->cx() - b->cx()), dy = std::abs(a->cy() - b->cy());
                if (dx < kCandidateGap && dy < kCandidateGap) {
                    near.insert({lo, hi});
                    report(at, "C.4",
                           "candidate slots " + std::to_string(lo) + " and " + std::to_string(hi) +
                               " of part " + std::to_string(p) + " lie within " + fmt(kCandidateGap) +
                               " px on both axes");
                }
            }
        }
    }
    // D.6: a part drawn in front of another and hiding most of it refuses what goes under it,
    // unless the two can only be placed in one order anyway (one rests on the other, as fruit in a
    // basket or a lid on a box).
    const double scale = 0.5;
    // Half size is enough to judge coverage and quarters the pixels to compare. Each mask spans
    // the whole viewBox from the same corner, so one index means the same place in all of them.
    const int mw = static_cast<int>(std::ceil(d->viewBox.width * scale));
    const int mh = static_cast<int>(std::ceil(d->viewBox.height * scale));
    std::vector<std::vector<unsigned char>> masks(static_cast<std::size_t>(n) + 1);
    for (int p = 1; p <= n; ++p) {
        // A part that draws nothing keeps an empty mask, and both loops below pass over it.
        if (!geo->box[static_cast<std::size_t>(p)]) continue;
        SurfacePtr sp =
            renderLayer(*d, "part_" + std::to_string(p), scale, d->viewBox.x, d->viewBox.y, mw, mh);
        masks[static_cast<std::size_t>(p)] = alphaOf(sp.get());
    }
    for (int k = 1; k <= n; ++k) {
        const auto& mk = masks[static_cast<std::size_t>(k)];
        if (mk.empty()) continue;
        long area = 0;
        // A pixel belongs to a part when it is more than about half opaque, so faint shadows and
        // soft edges neither add to the area nor hide anything.
        for (unsigned char a : mk) area += a > 128;
        if (area == 0) continue;
        const SlotRule& rk = rules->rule(k);
        for (int j = 1; j <= n; ++j) {
            const auto& mj = masks[static_cast<std::size_t>(j)];
            // Only parts painted later than k can hide it, so those behind it are left out.
            if (j == k || mj.empty() ||
                geo->stacking[static_cast<std::size_t>(j)] < geo->stacking[static_cast<std::size_t>(k)]) {
                continue;
            }
            long hidden = 0;
            for (std::size_t i = 0; i < mk.size(); ++i) hidden += (mk[i] > 128 && mj[i] > 128);
            // Measured against the area of the hidden part, not the covering one. With 1000 pixels
            // in k, 500 hidden ones go on to the refusal test and 499 do not.
            if (static_cast<double>(hidden) < kCoverShare * static_cast<double>(area)) continue;
            const auto g1 = groupOf(rk.out_no).slots(), g2 = groupOf(rk.out_no2).slots();
            const bool listed = std::find(g1.begin(), g1.end(), j) != g1.end() ||
                                std::find(g2.begin(), g2.end(), j) != g2.end();
            // The list lookup comes first because each dependsOn call plays through a whole fill
            // of the stage. It is asked in both directions, since either part may rest on the
            // other.
            if (!listed && !dependsOn(*rules, j, k) && !dependsOn(*rules, k, j)) {
                report(at, "D.6",
                       "part " + std::to_string(j) + " covers " +
                           std::to_string(static_cast<int>(100.0 * hidden / area)) + "% of part " +
                           std::to_string(k) + " but slot " + std::to_string(k) +
                           " does not refuse it, and neither rests on the other: part " + std::to_string(k) +
                           " could be slid under it");
            }
        }
    }
}

// ---------------------------------------------------------------- house view

// The house view stands every stage at its marker mc_<w>_<s> in the house clip: the finished object
// (view_<w>_<s>_3 at the column-9 scale, bottom-centred on the marker) or its box (view_<w>_<s>_1
// at 0.25, top-left at (column 11, column 10) from the marker). Rooms are the painted extents of
// the house drawing's groups room_<w>.
constexpr double kHouseBoxScale = 0.25;
constexpr double kTapZoom = 2;
constexpr double kScreenW = 640, kScreenH = 1120;
// Room edges may be crossed by this much, and two boxes must share more than this on both axes to
// count as overlapping, so rounding in the table does not raise reports.
constexpr double kHouseTolerance = 0.5;

struct HousePlace {
    std::string at;
    int room = 0;
    // Both boxes are in the coordinates of the house clip, which lets them be compared with the
    // rooms and with those of other stages directly.
    Box object, box;
};

bool inside(const Box& inner, const platform::Rectangle& outer) {
    return inner.x >= outer.x - kHouseTolerance && inner.y >= outer.y - kHouseTolerance &&
           inner.right() <= outer.right() + kHouseTolerance &&
           inner.bottom() <= outer.bottom() + kHouseTolerance;
}

bool overlaps(const Box& a, const Box& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > kHouseTolerance && h > kHouseTolerance;
}

std::string boxText(const Box& b) {
    return "(" + fmt(b.x) + ", " + fmt(b.y) + ", " + fmt(b.w) + " x " + fmt(b.h) + ")";
}

// The still image's size, or nullopt when the library does not have it.
std::optional<std::pair<double, double>> bitmapSize(platform::Library& lib, const std::string& name) {
    auto b = lib.bitmap(name);
    if (!b) return std::nullopt;
    return std::make_pair(double(b->width()), double(b->height()));
}

// The extent of the bitmap's visible pixels, placed with its top-left at (x, y).
std::optional<Box> opaqueBox(const platform::BitmapData& b, double x, double y) {
    // The start values are deliberately inside out, so the first visible pixel sets all four
    // limits. x1 still being -1 afterwards means there was none.
    int x0 = b.width(), y0 = b.height(), x1 = -1, y1 = -1;
    for (int j = 0; j < b.height(); ++j) {
        for (int i = 0; i < b.width(); ++i) {
            if ((b.getPixel32(i, j) >> 24) == 0) continue;
            x0 = std::min(x0, i);
            y0 = std::min(y0, j);
            x1 = std::max(x1, i);
            y1 = std::max(y1, j);
        }
    }
    if (x1 < 0) return std::nullopt;
    // The limits name the first and last visible pixel, both included: columns 3 to 5 are 3 wide,
    // hence the + 1.
    return Box{x + x0, y + y0, double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

// H: the layout columns against the house drawing, its markers and the per-stage images.
void checkHouse(const fs::path& root, const std::map<StageKey, StageRow>& stages) {
    const std::string where = "house";
    platform::Library lib((root / "assets").string());
    auto house = lib.createClip(FrameScripts::HOUSE_ANIM);
    const fs::path drawingPath = root / "assets" / "view" / "house.svg";
    auto drawing = platform::SvgDocument::fromFile(drawingPath.string());
    if (!house || !drawing) {
        report(where, "H", std::string("missing ") + (house ? drawingPath.string() : "house clip"));
        return;
    }
    std::map<int, platform::Rectangle> rooms;
    for (int w = 1; w <= kRooms; ++w) {
        // A group that is missing or empty comes back without a size. Its room is then not entered
        // in the map, and the checks against its walls are skipped for its stages while the
        // overlap checks still run.
        const auto r = drawing->inkBounds("room_" + std::to_string(w));
        if (r.width <= 0 || r.height <= 0) {
            report(where, "H", "the house drawing has no room_" + std::to_string(w));
        } else {
            rooms[w] = r;
        }
    }
    std::vector<HousePlace> places;
    for (const auto& [key, row] : stages) {
        const auto [w, s] = key;
        const std::string at = stageName(w, s);
        // Rooms 8 to 11 are upstairs.
        const std::string floor = (w >= 8 && w <= 11) ? "f_2" : "f_1";
        auto f = house->getChildByNameAs<platform::DisplayObjectContainer>(floor);
        auto marker = f ? f->getChildByName("mc_" + at) : nullptr;
        if (!marker) {
            report(at, "H", "no marker mc_" + at + " on " + floor);
            continue;
        }
        // Carries the marker's origin through all the parents between it and the house clip, so
        // the position or scale of the floor clip is included.
        const platform::Point p = marker->matrixTo(house.get()).transformPoint({0, 0});
        const auto still = bitmapSize(lib, "view_" + at + "_3");
        const auto closed = bitmapSize(lib, "view_" + at + "_1");
        const auto open = bitmapSize(lib, "view_" + at + "_2");
        if (!still || !closed || !open) {
            report(at, "H", "the library has no view_" + at + "_1 to _3");
            continue;
        }
        if (closed != open) report(at, "H", "the closed and the open box differ in size");
        // Without sound layout columns the stage cannot be placed. It is left out of the overlap
        // checks too, as it is not added to places.
        if (!row.layoutOk) continue;
        const double sc = row.scale;
        const auto [vw, vh] = *still;
        // A still image of 700 x 1000 at scale 0.4 becomes 560 x 800 at the tap zoom and fits; at
        // 0.5 it would be 700 px wide and is reported.
        if (kTapZoom * sc * vw > kScreenW || kTapZoom * sc * vh > kScreenH) {
            report(at, "H",
                   "at the tap zoom the object is " + fmt(kTapZoom * sc * vw) + " x " +
                       fmt(kTapZoom * sc * vh) +
                       " px, more than the 640 x 1120 screen: column 9 = " + fmt(sc) + " is too big");
        }
        HousePlace place;
        place.at = at;
        place.room = w;
        // The marker is the bottom centre of the object. With the marker at (500, 900), scale 0.5
        // and an image of 200 x 300, the object covers x 450 to 550 and y 750 to 900.
        place.object = Box{p.x - sc * vw / 2, p.y - sc * vh, sc * vw, sc * vh};
        place.box = Box{p.x + row.x11, p.y + row.y10, kHouseBoxScale * closed->first,
                        kHouseBoxScale * closed->second};
        auto room = rooms.find(w);
        if (room != rooms.end()) {
            if (!inside(place.object, room->second))
                report(at, "H",
                       "the object " + boxText(place.object) + " reaches out of room " + std::to_string(w));
            if (!inside(place.box, room->second))
                report(at, "H",
                       "the box " + boxText(place.box) + " reaches out of room " + std::to_string(w));
        }
        // The finished-object clip, drawn with its backdrops hidden, shows what the still image shows.
        if (auto clip = lib.createClip("clear_" + at)) {
            // The backdrops have to be hidden first; otherwise their pixels would count as ink,
            // and the extents could not match those of the still image.
            for (const char* backdrop : {"_haikei", "_haikei2"})
                if (auto b = clip->getChildByName(backdrop)) b->visible = false;
            constexpr int kMargin = 8;
            // The margin leaves room for ink that reaches beyond the still image; without it such
            // ink would be cut off at the bitmap edge and the difference could go unnoticed.
            platform::BitmapData drawn(int(vw) + 2 * kMargin, int(vh) + 2 * kMargin, true, 0);
            // Puts the clip's origin at the bottom centre inside the margin. For a 200 x 300 image
            // it lies at pixel (108, 308), and placing the result at (-108, -308) undoes this, so
            // both extents are measured from the same origin.
            drawn.draw(*clip, platform::Matrix::translation(vw / 2 + kMargin, vh + kMargin), nullptr, true);
            const auto ink = opaqueBox(drawn, -vw / 2 - kMargin, -vh - kMargin);
            // The bitmap can be dereferenced without a test because bitmapSize has already found
            // it under this name.
            const auto shown = opaqueBox(*lib.bitmap("view_" + at + "_3"), -vw / 2, -vh);
            const bool same = ink && shown && std::abs(ink->x - shown->x) <= 1 &&
                              std::abs(ink->y - shown->y) <= 1 &&
                              std::abs(ink->right() - shown->right()) <= 1 &&
                              std::abs(ink->bottom() - shown->bottom()) <= 1;
            if (!same) {
                report(at, "H",
                       "frame 1 of clear_" + at + " shows " + (ink ? boxText(*ink) : std::string("nothing")) +
                           ", the still image " + (shown ? boxText(*shown) : std::string("nothing")));
            }
        } else {
            report(at, "H", "the library has no clear_" + at);
        }
        places.push_back(place);
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Each pair of stages is visited once and reported under the one that sorts first. A stage
        // is not paired with itself, so its own object and box may overlap.
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const HousePlace& a = places[i];
            const HousePlace& b = places[j];
            const std::pair<const char*, bool> hits[] = {
                {"its object overlaps the object", overlaps(a.object, b.object)},
                {"its object overlaps the box", overlaps(a.object, b.box)},
                {"its box overlaps the object", overlaps(a.box, b.object)},
                {"its box overlaps the box", overlaps(a.box, b.box)},
            };
            for (const auto& [what, hit] : hits) {
                if (hit) report(a.at, "H", std::string(what) + " of " + b.at);
            }
        }
    }
}

// Prints the image sizes the layout columns are made from: "<w>_<s> <object w> <h> <box w> <h>".
int printViewSizes(const fs::path& root) {
    platform::Library lib((root / "assets").string());
    for (int w = 1; w <= kRooms; ++w) {
        for (int s = 1; s <= kStagesPerRoom; ++s) {
            const std::string at = stageName(w, s);
            const auto still = bitmapSize(lib, "view_" + at + "_3");
            const auto closed = bitmapSize(lib, "view_" + at + "_1");
            if (!still || !closed) {
                // The first stage without images ends the listing with status 1; the lines printed
                // before it have already gone out.
                std::cerr << at << ": no images\n";
                return 1;
            }
            std::cout << at << " " << still->first << " " << still->second << " " << closed->first << " "
                      << closed->second << "\n";
        }
    }
    return 0;
}

int printObjectSize(const fs::path& path) {
    std::string error;
    auto d = loadDrawing(path, error);
    if (!d) {
        std::cerr << error << "\n";
        return 2;
    }
    int n = 0;
    for (const Element& e : d->elements) {
        // There is no stage table here to give the part count, so the highest numbered top-level
        // part sets it. Gaps in the numbering do no harm, since partGeometry passes over the
        // missing parts silently.
        if (e.depth == 1 && e.id.rfind("part_", 0) == 0) n = std::max(n, TextTable::toInt(e.id.substr(5)));
    }
    auto geo = partGeometry(*d, n, "", false);
    if (!geo || !geo->object) {
        std::cerr << "no parts\n";
        return 2;
    }
    const Box& o = *geo->object;
    std::cout << fmt(o.x) << " " << fmt(o.y) << " " << fmt(o.w) << " " << fmt(o.h) << "\n";
    return 0;
}

// Hands back the exit status for a usage error so that main can print the text and leave in one
// statement.
int usage() {
    std::cerr << "usage: content_check [--root DIR] [--room N]... [--present] [--no-art]\n"
                 "       content_check --object-size FILE.svg\n"
                 "       content_check [--root DIR] --view-sizes\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root = TH_SOURCE_DIR;
    std::set<int> onlyRooms;
    bool present = false, art = true, viewSizes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option whose value is missing fails the second test, matches none of the other
        // branches and ends in usage().
        if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--room" && i + 1 < argc) {
            const int w = TextTable::toInt(argv[++i]);
            if (w < 1 || w > kRooms) return usage();
            onlyRooms.insert(w);
        } else if (a == "--present") {
            present = true;
        } else if (a == "--no-art") {
            art = false;
        } else if (a == "--object-size" && i + 1 < argc) {
            // Acts at once, so arguments after the file name are not looked at.
            return printObjectSize(argv[++i]);
        } else if (a == "--view-sizes") {
            // Only noted here and carried out after the loop, so that a --root given later on the
            // line still takes effect.
            viewSizes = true;
        } else {
            return usage();
        }
    }
    if (viewSizes) return printViewSizes(root);
    const fs::path textDir = root / "textfile";
    const fs::path stagesDir = root / "assets" / "stages";
    std::set<int> rooms;
    for (int w = 1; w <= kRooms; ++w) {
        if (!onlyRooms.empty() && !onlyRooms.count(w)) continue;
        if (present && !fs::exists(textDir / ("rinsetu_" + std::to_string(w) + ".txt"))) continue;
        rooms.insert(w);
    }
    // Tests on the whole table would report each stage left out on purpose, so they run only when
    // the room selection was not narrowed by either option.
    const bool whole = onlyRooms.empty() && !present;
    const auto stages = checkStageTable(textDir, rooms, whole);

    int stagesChecked = 0, partsChecked = 0;
    for (int w : rooms) {
        const std::string file = "rinsetu_" + std::to_string(w) + ".txt";
        auto text = readFile(textDir / file);
        if (!text) {
            report(file, "A.1", "missing file");
            continue;
        }
        const TextTable table = TextTable::parse(*text);
        const auto rows = checkRoomTable(w, table, stages);
        for (int s = 1; s <= kStagesPerRoom; ++s) {
            auto st = stages.find({w, s});
            // A stage without a usable row or with a rejected part count has no N to check
            // against. Its table row, if any, was dealt with by checkStageTable.
            if (st == stages.end() || st->second.parts < 1) continue;
            const int n = st->second.parts;
            StageRows sr;
            // If the room table has no row for the stage, sr stays empty and checkStageRules
            // reports every part as missing.
            if (auto it = rows.find(s); it != rows.end()) sr = it->second;
            const StageRules rules = StageRules::fromTable(table, w, s, n);
            checkStageRules(w, s, n, sr, rules);
            if (art) checkDrawing(w, s, n, stagesDir, &rules, st->second);
            ++stagesChecked;
            partsChecked += n;
        }
    }
    // Overlaps can only be judged with every stage in the map, and the check needs the images as
    // well, so both conditions must hold.
    if (whole && art) checkHouse(root, stages);
    for (const Violation& v : g_violations)
        std::cout << v.where << " " << v.rule << ": " << v.message << "\n";
    if (g_violations.empty()) {
        std::cout << "content_check: " << stagesChecked << " stages, " << partsChecked
                  << " parts: no violations\n";
        return 0;
    }
    std::cout << "content_check: " << g_violations.size() << " violations\n";
    return 1;
}
