/*
 * Owns one SQLite handle and turns engine failures into SqlError values. A handle becomes the
 * connection's own only after open() has both opened the file and read its schema. Transactions go
 * through exec(), and the engine's autocommit state tells whether one is running, so no separate
 * flag can drift from it.
 */
#include "save/SqlConnection.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

void SqlConnection::Closer::operator()(sqlite3* db) const {
    // Every statement is finalized at the end of its run, so the plain close always succeeds.
    if (sqlite3_close(db) != SQLITE_OK)
        platform::log(std::string("sql: close failed: ") + sqlite3_errmsg(db));
}

std::optional<SqlError> SqlConnection::open(const std::string& path, Mode mode) {
    close();
    path_ = path;
    const int flags =
        mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The engine usually hands out a handle even when opening fails, and it must still be closed.
    // Owning it here covers each early return below; raw is null only when no handle could be
    // allocated.
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) {
        const int code = raw ? sqlite3_extended_errcode(raw) : rc;
        return SqlError::fromEngine(code, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    // From here on, calls return extended codes, which SqlError needs to tell a failed write from
    // other I/O errors.
    sqlite3_extended_result_codes(raw, 1);
    // The probe: a damaged file fails here rather than at the first real statement.
    char* message = nullptr;
    const int probe = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    if (probe != SQLITE_OK) {
        SqlError e =
            SqlError::fromEngine(sqlite3_extended_errcode(raw), message ? message : sqlite3_errstr(probe));
        sqlite3_free(message);
        return e;
    }
    db_ = std::move(db);
    return std::nullopt;
}

void SqlConnection::close() {
    db_.reset();
}

std::optional<SqlError> SqlConnection::exec(const std::string& sql) {
    if (!db_) return SqlError::misuse("the connection is not open");
    char* message = nullptr;
    const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return std::nullopt;
    // The error copies the text before sqlite3_free releases it.
    SqlError e =
        SqlError::fromEngine(sqlite3_extended_errcode(db_.get()), message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return e;
}

void SqlConnection::rollback() {
    // The engine can end a transaction by itself after a severe error such as a full disk; a
    // ROLLBACK would then fail.
    if (!inTransaction()) return;
    if (auto e = exec("ROLLBACK")) platform::log("sql: rollback failed: " + e->toString());
}

bool SqlConnection::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_.get()) == 0;
}

SqlError SqlConnection::lastError(int code) const {
    if (!db_) return SqlError::fromEngine(code, sqlite3_errstr(code));
    return SqlError::fromEngine(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()));
}
