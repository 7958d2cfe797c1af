/*
 * Checks the artwork folder and the text tables and gathers what is wrong as readable lines
 * instead of stopping the program. checkArtwork() works from the folder to the symbol errors to
 * the catalogue, and returns early when a later step would have nothing to work on. checkTables()
 * reads the stage tables first, because the part counts from the English one decide which rows are
 * expected in the room tables. The helpers share one output list, and Problems limits how many
 * lines a group adds to it.
 */
#include "app/ContentCheck.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/TextLoader.h"
#include "platform/core/Printable.h"
#include "platform/library/Catalogue.h"
#include "platform/library/Library.h"
#include "platform/storage/Utf8.h"
#include "play/StageRules.h"
#include "play/TextTable.h"

namespace {

namespace fs = std::filesystem;

// Worlds, stages and parts are numbered from 1 in the table keys, so the loops below run from 1 up
// to and including these limits.
constexpr int kWorlds = 12;
constexpr int kStages = 5;
constexpr int kStageColumns = 15;
constexpr int kMaxParts = 50;       // the saved progress lists run from 0 to 50
constexpr std::size_t kShown = 20;  // problems listed per group before the rest are counted

// Stage table columns the game reads as numbers.
constexpr int kColDifficulty = 3;
// Column numbers count from 0, so column 6 is the seventh cell of a row.
constexpr int kColParts = 6;
constexpr int kColUnlockKind = 7;
constexpr int kColEarnedKind = 8;
constexpr int kColLayoutFirst = 9;
constexpr int kColLayoutLast = 13;

// The whole cell must be a number: from_chars skips no leading spaces and stops at the first
// foreign character, so "12" passes while " 12", "12a", "+12" and "" give none. A value too large
// for long long gives none as well.
std::optional<long long> wholeNumber(const std::string& cell) {
    long long v = 0;
    const char* end = cell.data() + cell.size();
    auto [p, ec] = std::from_chars(cell.data(), end, v);
    if (cell.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// Follows the same whole-cell rule but accepts fractions and exponents, such as "-0.5" or "1e3".
bool isNumber(const std::string& cell) {
    double v = 0;
    const char* end = cell.data() + cell.size();
    auto [p, ec] = std::from_chars(cell.data(), end, v);
    return !cell.empty() && ec == std::errc() && p == end;
}

// Keeps the first kShown problems of a group and counts the others in one last line.
class Problems {
  public:
    explicit Problems(std::vector<std::string>& out) : out_(out) {}
    // The number of hidden problems is known only when the group ends, so the closing line is
    // written on destruction. With 23 problems, 20 are listed and the last line says "... and 3
    // more of the same". The list passed in must outlive this object.
    ~Problems() {
        if (hidden_ > 0) out_.push_back("... and " + std::to_string(hidden_) + " more of the same");
    }
    void add(std::string line) {
        if (shown_ < kShown) {
            out_.push_back(std::move(line));
            ++shown_;
        } else {
            ++hidden_;
        }
    }

  private:
    std::vector<std::string>& out_;
    std::size_t shown_ = 0, hidden_ = 0;
};

// Reads a table's text; a problem line and none when it cannot be used at all.
std::optional<TextTable> readTable(const fs::path& path, std::vector<std::string>& out) {
    // The error_code form of exists() does not throw on a file system error; such a path is then
    // reported as missing.
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        out.push_back(path.string() + ": missing");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For an empty file this insertion sets the fail bit on text, not on in, so the test below
    // does not report the file as unreadable.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        out.push_back(path.string() + ": cannot be read");
        return std::nullopt;
    }
    const std::string raw = text.str();
    // A zero byte is valid UTF-8, so it needs a search of its own.
    if (!platform::isValidUtf8(raw) || raw.find('\0') != std::string::npos) {
        out.push_back(path.string() + ": damaged, not UTF-8 text");
        return std::nullopt;
    }
    TextTable table = TextTable::parse(TextLoader::normalise(raw));
    // Refusing a table without rows lets the callers read rows()[0], the header, without a test.
    if (table.rows().empty()) {
        out.push_back(path.string() + ": empty");
        return std::nullopt;
    }
    return table;
}

// A column beyond the end of a short row gives an empty string, which both number tests reject.
std::string cellOf(const TextTable::Row& row, int column) {
    return column < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(column)] : "";
}

// A row the game reads: present, with every cell up to `columns`.
const TextTable::Row* findRow(const TextTable& table, const std::string& key, int columns,
                              const std::string& where, const std::string& what, Problems& problems) {
    // The returned pointer refers to a row inside the table, so the caller must keep the table
    // while using it. A missing row and a short row are reported differently, and both give null
    // so that the caller skips its cell checks. A row with extra cells is accepted.
    const TextTable::Row* row = table.find(key);
    if (!row) {
        problems.add(where + ": no row for " + what);
        return nullptr;
    }
    if (static_cast<int>(row->cells.size()) < columns) {
        problems.add(where + ": line " + std::to_string(row->line) + " (" + what + ") has " +
                     std::to_string(row->cells.size()) + " cells, not " + std::to_string(columns));
        return nullptr;
    }
    return row;
}

// The stage table: every stage's row with its part count, key kinds and layout numbers. Gives
// the part counts of the stages whose count is usable.
std::vector<int> checkStageTable(const fs::path& path, std::vector<std::string>& out) {
    // Counts start at 0 and stay so for a stage whose row or count is unusable. checkRuleTable()
    // then expects no parts there, which avoids a flood of follow-up problems from one bad cell.
    std::vector<int> parts(static_cast<std::size_t>(kWorlds * kStages), 0);
    auto table = readTable(path, out);
    if (!table) return parts;
    const std::string where = path.string();
    Problems problems(out);
    // A wrong header width is reported but does not end the check, since the rows are found by key
    // and measured on their own.
    if (static_cast<int>(table->rows()[0].cells.size()) != kStageColumns) {
        problems.add(where + ": line 1, the header, has " + std::to_string(table->rows()[0].cells.size()) +
                     " cells, not " + std::to_string(kStageColumns));
    }
    for (int w = 1; w <= kWorlds; ++w) {
        for (int s = 1; s <= kStages; ++s) {
            const std::string key = std::to_string(w) + "_" + std::to_string(s);
            const TextTable::Row* row = findRow(*table, key, kStageColumns, where, "stage " + key, problems);
            if (!row) continue;
            // Quotes the offending cell in a printable form, so odd characters in a damaged table
            // cannot garble the message. The column it names counts from 0.
            auto bad = [&](int column, const std::string& expected) {
                problems.add(where + ": line " + std::to_string(row->line) + " (stage " + key + "), column " +
                             std::to_string(column) + ": \"" +
                             platform::printableToken(cellOf(*row, column)) + "\" is not " + expected);
            };
            auto count = wholeNumber(cellOf(*row, kColParts));
            // The null test must come first, because the comparisons read the value.
            if (!count || *count < 1 || *count > kMaxParts) {
                bad(kColParts, "a part count from 1 to " + std::to_string(kMaxParts));
            } else {
                // Stages are stored world after world: stage 3_2 goes to index (3 - 1) * 5 + (2 -
                // 1) = 11. checkRuleTable() uses the same formula, so the two must change
                // together.
                parts[static_cast<std::size_t>((w - 1) * kStages + (s - 1))] = static_cast<int>(*count);
            }
            for (int column : {kColDifficulty, kColUnlockKind, kColEarnedKind}) {
                auto v = wholeNumber(cellOf(*row, column));
                if (!v || *v < 1 || *v > 3) bad(column, "1, 2 or 3");
            }
            for (int column = kColLayoutFirst; column <= kColLayoutLast; ++column)
                if (!isNumber(cellOf(*row, column))) bad(column, "a number");
        }
    }
    return parts;
}

// A room's part-rule table: a row for each part of its five stages, whole numbers in every rule cell.
void checkRuleTable(const fs::path& path, int world, const std::vector<int>& parts,
                    std::vector<std::string>& out) {
    auto table = readTable(path, out);
    if (!table) return;
    const std::string where = path.string();
    Problems problems(out);
    // As in the stage table, a wrong header is noted and the rows are still checked.
    if (static_cast<int>(table->rows()[0].cells.size()) != StageRules::kColumns) {
        problems.add(where + ": line 1, the header, has " + std::to_string(table->rows()[0].cells.size()) +
                     " cells, not " + std::to_string(StageRules::kColumns));
    }
    for (int s = 1; s <= kStages; ++s) {
        // A count of 0 makes the part loop below run zero times. With a count of 12, parts 1 to 12
        // must each have a row; rows beyond that are not looked at.
        const int n = parts[static_cast<std::size_t>((world - 1) * kStages + (s - 1))];
        for (int p = 1; p <= n; ++p) {
            const std::string key = TextTable::ruleKey(world, s, p);
            const TextTable::Row* row =
                findRow(*table, key, StageRules::kColumns, where, "part " + key, problems);
            if (!row) continue;
            // Cells before the adjacency flag column are not tested as numbers. findRow() has
            // already made sure that the row reaches kColumns cells.
            for (int column = StageRules::kColAdjacencyFlag; column < StageRules::kColumns; ++column) {
                if (!wholeNumber(cellOf(*row, column))) {
                    problems.add(where + ": line " + std::to_string(row->line) + " (part " + key +
                                 "), column " + std::to_string(column) + ": \"" +
                                 platform::printableToken(cellOf(*row, column)) + "\" is not a whole number");
                }
            }
        }
    }
}

}  // namespace

std::vector<std::string> ContentCheck::checkArtwork(platform::Library& library) {
    std::vector<std::string> out;
    const std::string dir = library.assetsDir();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out.push_back(dir + ": the artwork folder is missing");
        return out;
    }
    {
        // The inner block ends this group before the catalogue is examined, so its closing count
        // line stays directly below the symbol errors.
        Problems problems(out);
        for (const auto& e : library.errors()) problems.add(dir + "/symbols: " + e);
    }
    // Without a catalogue there is no list of names to compare with the library, so the check ends
    // here, keeping the symbol errors already found.
    if (!fs::exists(dir + "/catalogue.json", ec)) {
        out.push_back(dir + "/catalogue.json: missing");
        return out;
    }
    std::string error;
    // On failure the reason is taken from error, which goes into the problem line.
    auto catalogue = platform::Catalogue::load(dir + "/catalogue.json", error);
    if (!catalogue) {
        out.push_back(dir + "/catalogue.json: " + error);
        return out;
    }
    Problems problems(out);
    for (const auto& f : catalogue->checkPresence(library)) {
        // Stage drawings come as their path; the other names are symbols of the symbol files.
        problems.add(f.starts_with(dir) ? f : dir + "/symbols: symbol " + f);
    }
    return out;
}

std::vector<std::string> ContentCheck::checkTables(const std::string& textFolder) {
    std::vector<std::string> out;
    const fs::path folder = fs::path(textFolder) / "textfile";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        out.push_back(folder.string() + ": the folder of the text tables is missing");
        return out;
    }
    // The English stage table gives the part counts the rule tables are read with.
    const std::vector<int> parts = checkStageTable(folder / "stage_en.txt", out);
    // This table gets the same checks, but its part counts are dropped; the rule tables are
    // measured against the English counts alone. If the English table cannot be read, the counts
    // are all 0 and the rule tables are checked just for readability and header width.
    checkStageTable(folder / "stage.txt", out);
    for (int w = 1; w <= kWorlds; ++w)
        checkRuleTable(folder / ("rinsetu_" + std::to_string(w) + ".txt"), w, parts, out);
    return out;
}

// The two checks are independent: the tables are examined even when the artwork check returned
// early. Artwork problems come first in the list, and an empty list means that neither check
// reported anything.
std::vector<std::string> ContentCheck::check(platform::Library& library, const std::string& textFolder) {
    std::vector<std::string> out = checkArtwork(library);
    for (auto& line : checkTables(textFolder)) out.push_back(std::move(line));
    return out;
}
