#pragma once
// Lookups in the stage table and the part-rule tables by world, stage, part and column.
//
// A table is parsed once, on its first lookup after its file has loaded; a lookup made before (or
// after a failed load) answers "" and leaves the table to be parsed by a later lookup. Found rows
// are cached by their numbers, so a repeated lookup is a direct index.
//
// Answers: the cell of the row whose key (column 0) is world_stage (stage table) or
// world_stage_part (rule tables). A key that no row has, and numbers outside the caches' bounds
// (stage table: world 0..14, stage 0..9; rule tables: stage 0..19, part 0..99), answer with the
// header row's cell instead; a missing key is searched for again at the next lookup. A cell that a
// short row lacks among its first 15 (stage) or 30 (rule) cells reads "null"; a column beyond the
// row reads "". Both read 0 as integers.
#include <array>
#include <memory>
#include <string>
#include <vector>

class TextManager;
class LanguageManager;

class Tables {
  public:
    using Row = std::vector<std::string>;
    static constexpr int kStageWorlds = 15, kStageStages = 10;
    static constexpr int kRuleWorlds = 20, kRuleStages = 20, kRuleParts = 100;
    static constexpr int kStageColumns = 15, kRuleColumns = 30;

    // Reads the texts and the language type through the document object's services.
    Tables();
    // Reads them through the given services (tests, tools).
    Tables(std::weak_ptr<TextManager> textManager, std::weak_ptr<LanguageManager> languageManager);

    std::string getStageData(int world, int stage, int column);
    std::string getRuleData(int world, int stage, int part, int column);

    int stageFlg = 0;  // 1 once the stage table has been parsed
    std::vector<Row> stageArray;
    std::array<std::array<int, kStageStages>, kStageWorlds> stageArray_access{};
    std::array<std::vector<Row>, kRuleWorlds> ruleArray;
    // Per world, stage * kRuleParts + part; empty until that world's table is parsed.
    std::array<std::vector<int>, kRuleWorlds> ruleArray_access;

  private:
    const TextManager* textManager() const;
    std::string langType() const;
    static std::string cell(const std::vector<Row>& rows, int row, int column);
    static int findRow(const std::vector<Row>& rows, const std::string& key);

    bool useMain_ = true;
    std::weak_ptr<TextManager> textManager_;
    std::weak_ptr<LanguageManager> languageManager_;
};
