#pragma once
// One connection of the SQL engine to a database file.
//
// open() reads the schema right after opening, because the engine opens a damaged file without
// complaint and fails only at its first statement; a file that cannot be read therefore counts as
// a failed open, and the connection stays closed. Statements (SqlStatement) are prepared and
// finalized at each run, so close() always releases the file at once: nothing keeps it open
// behind the caller's back while the file is copied.
#include <memory>
#include <optional>
#include <string>

#include "save/SqlError.h"

struct sqlite3;

class SqlConnection {
  public:
    enum class Mode { ReadOnly, ReadWriteCreate };

    SqlConnection() = default;
    ~SqlConnection() = default;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens the file at `path` (an operating-system path); a connection already open is closed
    // first. On failure the connection is closed and the error given.
    std::optional<SqlError> open(const std::string& path, Mode mode);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_.get(); }

    // Runs statements that return no rows (transaction control); an error when not open.
    std::optional<SqlError> exec(const std::string& sql);
    std::optional<SqlError> begin() { return exec("BEGIN"); }
    std::optional<SqlError> commit() { return exec("COMMIT"); }
    // Rolls back the open transaction, if there is one; failures are only logged.
    void rollback();
    bool inTransaction() const;

    // The error of the connection's last call, taken from the engine.
    SqlError lastError(int code) const;

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    std::string path_;
};
