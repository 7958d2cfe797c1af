#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A tab-separated content table (the stage table or a room's part-rule table), split the way the
// game's table reader splits it: line ends CR LF, LF or CR; spaces, CRs and LFs trimmed at both ends
// of the text and of every line; the first empty line ends the table; the first empty cell ends its
// row. Row 0 is the header; cell 0 of every row is its key.
//
// Besides the rows the reader sees, each row remembers what its line held, so that a checker can
// tell a short row from a row cut at an empty cell.
class TextTable {
  public:
    struct Row {
        std::vector<std::string> cells;  // up to (not including) the first empty cell
        int line = 0;                    // line number in the text, from 1
        int pieces = 0;                  // cells on the line up to its last non-empty one
        int firstEmptyCell = -1;         // index of an empty cell followed by a non-empty one, or -1
    };

    TextTable() = default;
    static TextTable parse(std::string_view text);

    const std::vector<Row>& rows() const { return rows_; }
    // Non-empty lines that follow the first empty line: the reader never sees them.
    int ignoredLines() const { return ignoredLines_; }
    // Line number of the empty line that ended the table, 0 when the text ran to its end.
    int blankLine() const { return blankLine_; }

    // The first row from row 1 on whose key equals `key`, or null.
    const Row* find(std::string_view key) const;
    // A lookup as the game makes it: the cell of the keyed row, the header's cell when no row has
    // the key, and "" beyond the end of the row found.
    std::string cell(std::string_view key, int column) const;

    // The key of a part-rule row: world, stage and part joined by underscores.
    static std::string ruleKey(int world, int stage, int part);
    // Integer conversion of a cell: a decimal or 0x-hexadecimal number, surrounding white space
    // allowed, truncated toward zero and wrapped to 32 bits; anything else is 0.
    static int toInt(std::string_view cell);

  private:
    std::vector<Row> rows_;
    std::unordered_map<std::string, std::size_t> index_;
    int ignoredLines_ = 0;
    int blankLine_ = 0;
};
