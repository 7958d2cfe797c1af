#pragma once
// A save store kept in the SQL database layer (OneSQL): a public keyed object `data` and flush(),
// stored as one row per key (key, value's text form, type code; see SqlTextForm) in the table
// "etc_data_<prefix>". Stores are made by getLocal, one per prefix; the layer is one per run, so a
// second prefix shares the first one's database files and gets only a table of its own. The other
// operations pass on to the layer.
//
// Typed vectors: a key listed in `vectorTypes` with a vector code ("VI", "VS", "VB", "VN", "VUI",
// "VVI", ... "VVUI") holds a vector of that element type; its value in `data` is an array, whose
// elements a flush converts to the element type. A load lists the keys it read as vectors there.
//
// Saving: the caller changes `data` and calls flush(); keys added are inserted, changed keys
// updated, keys set to null deleted, in one transaction. A key removed from `data` altogether stays
// in the table. A keyed object or byte block under a key is not written (logged).
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/Value.h"
#include "save/OneSQL.h"

class SqlStatement;

class MySqlLite {
  private:
    class PrivateKey {
        friend class MySqlLite;
        explicit PrivateKey() = default;
    };

  public:
    using VectorTypes = OneSQL::VectorTypes;

    // The store of that prefix, built and loaded on first use (null when the layer refuses the prefix).
    static std::shared_ptr<MySqlLite> getLocal(const std::string& prefix,
                                               const std::vector<std::string>& tables = {},
                                               const std::string& sdPath = {});
    // The first store made, or null when there is none.
    static std::shared_ptr<MySqlLite> getInstance();
    // Forgets every store (test fixtures; the layer has its own OneSQL::resetForTests).
    static void resetForTests();
    // "etc_data_" + prefix.
    static std::string tableName(const std::string& prefix) { return "etc_data_" + prefix; }

    MySqlLite(PrivateKey, std::string prefix, std::shared_ptr<OneSQL> layer);
    ~MySqlLite();
    MySqlLite(const MySqlLite&) = delete;
    MySqlLite& operator=(const MySqlLite&) = delete;

    platform::Value data;
    VectorTypes vectorTypes;

    // Writes the differences between `data` and the values as last loaded or written; true when
    // the layer committed them (false while it is stopped, or when a statement failed: the same
    // changes are tried again at the next flush).
    bool flush();
    // The flush's debug log, of the store and of the layer.
    void setTraceFlush(bool on);

    void backupEXE() { oneSQL_->backupEXE(); }
    void _open() { oneSQL_->_open(); }
    void _close() { oneSQL_->_close(); }
    void execute(const std::string& sql, const std::vector<platform::Value>& params = {}) {
        oneSQL_->execute(sql, params);
    }
    void selectAction(const std::string& sql, const std::vector<platform::Value>& params = {}) {
        oneSQL_->selectAction(sql, params);
    }
    void selectActionMaster(const std::string& sql, const std::vector<platform::Value>& params = {}) {
        oneSQL_->selectActionMaster(sql, params);
    }
    void insertAction(const std::string& table, const SqlValues& values) {
        oneSQL_->insertAction(table, values);
    }
    void updateAction(const std::string& table, const SqlValues& values, const std::string& where,
                      const std::vector<platform::Value>& params = {}) {
        oneSQL_->updateAction(table, values, where, params);
    }
    void deleteAction(const std::string& table, const std::string& where,
                      const std::vector<platform::Value>& params = {}) {
        oneSQL_->deleteAction(table, where, params);
    }
    int getResultLength() const { return oneSQL_->getResultLength(); }
    platform::Value fetchRow() { return oneSQL_->fetchRow(); }
    static SqlTime getNow() { return OneSQL::getNow(); }
    static SqlTime getTime() { return OneSQL::getTime(); }
    double getDBSize() const { return oneSQL_->getDBSize(); }
    double getSpaceSIze() const { return oneSQL_->getSpaceSIze(); }
    std::string getUserDB_PATH() const { return oneSQL_->getUserDB_PATH(); }
    std::string getbackupDB_PATH() const { return oneSQL_->getbackupDB_PATH(); }
    std::string getMsterDB_PATH() const { return oneSQL_->getMsterDB_PATH(); }
    void traceLastSQL() const { oneSQL_->traceLastSQL(); }
    void traceRow(const platform::Value& row) const { oneSQL_->traceRow(row); }
    bool isDebug() const { return oneSQL_->isDebug(); }

    const std::string& appPrefix() const { return appPrefix_; }
    const std::shared_ptr<OneSQL>& oneSQL() const { return oneSQL_; }
    // The values as last loaded or written, and the vector types among them.
    const platform::Value& lastData() const { return dataLast; }
    const VectorTypes& lastVectorTypes() const { return dataLastTypes; }

  private:
    void load();

    std::string appPrefix_;
    std::shared_ptr<OneSQL> oneSQL_;
    platform::Value dataLast;
    VectorTypes dataLastTypes;
    bool traceFlush_ = false;
    std::unique_ptr<SqlStatement> flushInsStmt, flushUpdStmt, flushDelStmt;
};
