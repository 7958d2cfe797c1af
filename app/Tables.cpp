/*
 * Turns world, stage and part numbers into a text key, finds the row with that key and returns one
 * of its cells as text. A table is parsed when a lookup first needs it, from text the TextManager
 * already holds, and later lookups work on the kept rows. Row 0 is the header and answers for keys
 * not found, so a 0 in the row caches means that no row is known yet.
 */
#include "app/Tables.h"

#include <algorithm>
#include <utility>

#include "app/LanguageManager.h"
#include "app/LanguageType.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "app/TextManager.h"

namespace {
const std::string kNull = "null";
}

Tables::Tables() {
    stageArray.reserve(100);
}

Tables::Tables(std::weak_ptr<TextManager> textManager, std::weak_ptr<LanguageManager> languageManager)
    : useMain_(false), textManager_(std::move(textManager)), languageManager_(std::move(languageManager)) {
    stageArray.reserve(100);
}

// The pointer is borrowed: the locked reference ends with the return, so the service's owner must
// keep it alive through the lookup.
const TextManager* Tables::textManager() const {
    if (!useMain_) return textManager_.lock().get();
    auto* main = Main::getInstance();
    return main ? main->textManager.get() : nullptr;
}

// Without a language manager the answer is English, which makes the stage lookup read
// stage_en.txt.
std::string Tables::langType() const {
    std::shared_ptr<LanguageManager> manager;
    if (useMain_) {
        if (auto* main = Main::getInstance()) manager = main->languageManager;
    } else {
        manager = languageManager_.lock();
    }
    return manager ? manager->langType : LanguageType::ENGLISH;
}

std::string Tables::cell(const std::vector<Row>& rows, int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return "";
    const Row& r = rows[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(r.size())) return "";
    return r[static_cast<std::size_t>(column)];
}

// The search starts at row 1, so a real match never yields 0 and 0 is free to mean not found.
int Tables::findRow(const std::vector<Row>& rows, const std::string& key) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (!rows[i].empty() && rows[i][0] == key) return static_cast<int>(i);
    return 0;
}

std::string Tables::getStageData(int world, int stage, int column) {
    if (stageFlg == 0) {
        const TextManager* texts = textManager();
        // The language matters only while parsing; a later change keeps the rows already held for
        // as long as stageFlg is 1.
        const std::string file = langType() == LanguageType::ENGLISH ? "stage_en.txt" : "stage.txt";
        if (!texts || !texts->isLoaded(file)) return "";
        stageFlg = 1;
        auto rows = MyUtil::textFieldToArrayArray(texts->getLoadText(file), "\t", 0, 0);
        stageArray.clear();
        // Each row holds 15 cells; those a short row lacks read "null".
        for (auto& row : rows) {
            // This also cuts longer rows to 15 cells, unlike the rule rows, which keep their extra
            // cells.
            row.resize(kStageColumns, kNull);
            stageArray.push_back(std::move(row));
        }
    }
    if (world < 0 || world >= kStageWorlds || stage < 0 || stage >= kStageStages)
        return cell(stageArray, 0, column);
    int& cached = stageArray_access[static_cast<std::size_t>(world)][static_cast<std::size_t>(stage)];
    if (cached == 0) cached = findRow(stageArray, std::to_string(world) + "_" + std::to_string(stage));
    return cell(stageArray, cached, column);
}

std::string Tables::getRuleData(int world, int stage, int part, int column) {
    if (world < 0 || world >= kRuleWorlds) return "";
    const auto w = static_cast<std::size_t>(world);
    auto& access = ruleArray_access[w];
    auto& rows = ruleArray[w];
    // A filled access list marks this world's table as parsed, so it is assigned only after the
    // rows are stored.
    if (access.empty()) {
        const TextManager* texts = textManager();
        const std::string file = "rinsetu_" + std::to_string(world) + ".txt";
        if (!texts || !texts->isLoaded(file)) return "";
        auto parsed = MyUtil::textFieldToArrayArray(texts->getLoadText(file), "\t", 0, 0);
        rows.clear();
        rows.reserve(parsed.size());
        // Each row holds at least 30 cells; those a short row lacks read "null".
        for (auto& row : parsed) {
            if (row.size() < kRuleColumns) row.resize(kRuleColumns, kNull);
            rows.push_back(std::move(row));
        }
        access.assign(static_cast<std::size_t>(kRuleStages * kRuleParts), 0);
    }
    if (stage < 0 || stage >= kRuleStages || part < 0 || part >= kRuleParts) return cell(rows, 0, column);
    // Stage 3, part 7 uses slot 3 * 100 + 7 = 307; the bounds check above keeps two stages from
    // sharing a slot.
    int& cached = access[static_cast<std::size_t>(stage * kRuleParts + part)];
    if (cached == 0)
        cached =
            findRow(rows, std::to_string(world) + "_" + std::to_string(stage) + "_" + std::to_string(part));
    return cell(rows, cached, column);
}
