/*
 * Loads a table's rows into two separate objects, `data` for callers to change and `dataLast` as
 * the baseline, so that a later flush can work out what changed. getLocal looks the prefix up in a
 * process-wide list and otherwise builds the store, lists it and loads it. The constructor makes
 * the three write statements, and flush() hands them to the layer with both objects and both type
 * maps.
 */
#include "save/MySqlLite.h"

#include <utility>

#include "platform/core/Log.h"
#include "save/SqlStatement.h"
#include "save/SqlTextForm.h"

namespace {

using platform::Value;

// The stores of the run, in the order they were made.
std::vector<std::pair<std::string, std::shared_ptr<MySqlLite>>>& instance_all() {
    static std::vector<std::pair<std::string, std::shared_ptr<MySqlLite>>> stores;
    return stores;
}

}  // namespace

std::shared_ptr<MySqlLite> MySqlLite::getLocal(const std::string& prefix,
                                               const std::vector<std::string>& tables,
                                               const std::string& sdPath) {
    // A known prefix returns here, so `tables` and `sdPath` have no effect on later calls for it.
    for (const auto& [name, store] : instance_all())
        if (name == prefix) return store;
    // The table is named after the prefix, so it must be a plain name.
    if (!OneSQL::isIdentifier(tableName(prefix)) || prefix.empty()) {
        platform::log("sql: refused the store prefix \"" + prefix + "\": only letters, digits and _");
        return nullptr;
    }
    auto layer = OneSQL::getInstance(prefix, tables, sdPath);
    if (!layer) return nullptr;
    auto store = std::make_shared<MySqlLite>(PrivateKey{}, prefix, std::move(layer));
    instance_all().emplace_back(prefix, store);
    store->load();
    return store;
}

std::shared_ptr<MySqlLite> MySqlLite::getInstance() {
    return instance_all().empty() ? nullptr : instance_all().front().second;
}

void MySqlLite::resetForTests() {
    instance_all().clear();
}

MySqlLite::MySqlLite(PrivateKey, std::string prefix, std::shared_ptr<OneSQL> layer)
    : data(Value::object()),
      appPrefix_(std::move(prefix)),
      oneSQL_(std::move(layer)),
      dataLast(Value::object()) {
    const std::string table = tableName(appPrefix_);
    flushInsStmt =
        oneSQL_->makeWriteStatement("INSERT INTO " + table + " (key,value,type) VALUES (:key,:value,:type)");
    flushUpdStmt =
        oneSQL_->makeWriteStatement("UPDATE " + table + " SET value = :value, type = :type WHERE key = :key");
    flushDelStmt = oneSQL_->makeWriteStatement("DELETE FROM " + table + " WHERE key = :key");
}

// Defined here, where SqlStatement is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
MySqlLite::~MySqlLite() = default;

void MySqlLite::load() {
    const std::string table = tableName(appPrefix_);
    // While the layer is stopped these do nothing and the store starts empty.
    oneSQL_->execute("CREATE TABLE IF NOT EXISTS " + table +
                     " (key  TEXT NOT NULL, value  TEXT, type  TEXT, PRIMARY KEY (key ASC))");
    oneSQL_->selectAction("select * from " + table);
    for (Value row = oneSQL_->fetchRow(); !row.isNull(); row = oneSQL_->fetchRow()) {
        const std::string key = row["key"].toString();
        const std::string code = row["type"].toString();
        const Value& stored = row["value"];
        // A skipped row enters neither `data` nor `dataLast`, and loading leaves it in the table.
        if (!SqlTextForm::isKnownCode(code)) {
            platform::log("sql: " + table + ": the key " + key + " has the unknown type \"" + code +
                          "\"; skipped");
            continue;
        }
        // SQL NULL becomes a null value only under the plain code; under another known code, such
        // as "VI", it is read as empty text.
        Value value = stored.isNull() && code == SqlTextForm::PLAIN
                          ? Value::null()
                          : SqlTextForm::read(stored.isNull() ? std::string() : stored.toString(), code);
        // Both maps get the code, so a key just loaded does not look like one whose type changed.
        if (SqlTextForm::isVectorCode(code)) {
            vectorTypes[key] = code;
            dataLastTypes[key] = code;
        }
        dataLast.set(key, value);
        data.set(key, std::move(value));  // Value copies are deep: `data` shares nothing with `dataLast`
    }
}

bool MySqlLite::flush() {
    if (traceFlush_) platform::log("sql: flush of " + tableName(appPrefix_));
    return oneSQL_->flush(data, dataLast, vectorTypes, dataLastTypes, *flushInsStmt, *flushUpdStmt,
                          *flushDelStmt);
}

void MySqlLite::setTraceFlush(bool on) {
    traceFlush_ = on;
    // The layer is shared, so this switch affects the layer's logging for every store, while
    // `traceFlush_` stays with this one.
    oneSQL_->traceFlush = on;
}
