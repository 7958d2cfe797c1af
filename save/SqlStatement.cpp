/*
 * Runs one SQL statement from text to rows. Parameters are collected by position or name and stay
 * set between runs until cleared. Each execute() prepares the text afresh, binds the values, steps
 * through the rows and finalizes, so no engine statement outlives the call. Rows become objects
 * keyed by column name.
 */
#include "save/SqlStatement.h"

#include <sqlite3.h>

#include <cmath>

#include "save/SqlConnection.h"

namespace {

struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Prepared = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Gives the engine's result code, so the caller can stop at the first value that fails to bind.
int bindValue(sqlite3_stmt* s, int index, const platform::Value& v) {
    using Kind = platform::Value::Kind;
    switch (v.kind()) {
        case Kind::Undefined:
        case Kind::Null:
            return sqlite3_bind_null(s, index);
        case Kind::Boolean:
            return sqlite3_bind_int(s, index, v.asBoolean() ? 1 : 0);
        case Kind::Number: {
            const double n = v.asNumber();
            // Whole numbers up to 2^53, where a double still holds every integer exactly, are
            // stored as integers: 3.0 binds as 3, while 2.5 stays a double. The finite test comes
            // first because infinity also equals its own truncation and must not reach the cast.
            if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) <= 9007199254740992.0)
                return sqlite3_bind_int64(s, index, static_cast<sqlite3_int64>(n));
            return sqlite3_bind_double(s, index, n);
        }
        case Kind::Text:
            // SQLITE_TRANSIENT makes the engine copy the bytes during the call. The default case
            // below depends on this, since its text is a local that is gone before the statement
            // runs.
            return sqlite3_bind_text(s, index, v.asText().data(), static_cast<int>(v.asText().size()),
                                     SQLITE_TRANSIENT);
        case Kind::Bytes: {
            const auto& b = v.asBytes();
            return sqlite3_bind_blob(s, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        default: {
            const std::string text = v.toString();
            return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
}

platform::Value columnValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            // Integers beyond 2^53 in size may be rounded here, as the value holds numbers as
            // doubles.
            return platform::Value(static_cast<double>(sqlite3_column_int64(s, column)));
        case SQLITE_FLOAT:
            return platform::Value(sqlite3_column_double(s, column));
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, the order the engine asks for, as
            // fetching may convert the value. Using the count keeps embedded zero bytes.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return platform::Value(
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, column));
            // The engine returns a null pointer for a zero-length blob, which becomes an empty
            // block.
            return platform::Value::bytes(data ? platform::Value::ByteBlock(data, data + size)
                                               : platform::Value::ByteBlock{});
        }
        default:
            return platform::Value::null();
    }
}

}  // namespace

SqlStatement::SqlStatement(std::shared_ptr<SqlConnection> connection, std::string text_)
    : text(std::move(text_)), connection_(std::move(connection)) {}

void SqlStatement::clearParameters() {
    positional_.clear();
    named_.clear();
}

void SqlStatement::setParameter(std::size_t index, platform::Value value) {
    // Positions count from 0 and may be set in any order: setting index 2 first grows the list to
    // three entries, with default values in the gaps.
    if (positional_.size() <= index) positional_.resize(index + 1);
    positional_[index] = std::move(value);
}

void SqlStatement::setParameter(const std::string& name, platform::Value value) {
    // Setting a name again replaces its value, so each name is held once and keeps its first place
    // in the order.
    for (auto& [n, v] : named_)
        if (n == name) {
            v = std::move(value);
            return;
        }
    named_.emplace_back(name, std::move(value));
}

std::vector<std::pair<std::string, platform::Value>> SqlStatement::boundValues() const {
    std::vector<std::pair<std::string, platform::Value>> out;
    // Positional values are listed under their zero-based index as text, "0", "1" and so on, ahead
    // of the named ones.
    for (std::size_t i = 0; i < positional_.size(); ++i) out.emplace_back(std::to_string(i), positional_[i]);
    for (const auto& entry : named_) out.push_back(entry);
    return out;
}

std::optional<SqlError> SqlStatement::execute() {
    // Old rows are dropped before anything can fail, so after an error the result is empty and
    // never that of an earlier run.
    result_.clear();
    if (!connection_ || !connection_->isOpen()) return SqlError::misuse("the connection is not open");
    sqlite3* db = connection_->handle();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &raw, &tail);
    // Owns the prepared statement on every return path. The error returns below read the engine's
    // message before this finalizes it.
    Prepared stmt(raw);
    if (rc != SQLITE_OK) return connection_->lastError(rc);
    if (!stmt) return std::nullopt;  // only white space or a comment
    if (tail && *tail) {
        // One statement per run: anything after the first would silently be ignored.
        for (const char* p = tail; *p; ++p)
            if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != ';')
                return SqlError::misuse("more than one statement in one run");
    }

    const int count = sqlite3_bind_parameter_count(stmt.get());
    for (std::size_t i = 0; i < positional_.size(); ++i) {
        if (static_cast<int>(i) >= count) return SqlError::misuse("more values than parameters");
        // The engine numbers parameters from 1, so list entry 0 goes to parameter 1. Supplying
        // fewer values than parameters is no error: the rest stay NULL.
        rc = bindValue(stmt.get(), static_cast<int>(i) + 1, positional_[i]);
        if (rc != SQLITE_OK) return connection_->lastError(rc);
    }
    for (const auto& [name, value] : named_) {
        // The name must carry its prefix as written in the SQL, for example ":key"; index 0 means
        // the statement has no such parameter.
        const int index = sqlite3_bind_parameter_index(stmt.get(), name.c_str());
        if (index == 0) return SqlError::misuse("no parameter " + name);
        rc = bindValue(stmt.get(), index, value);
        if (rc != SQLITE_OK) return connection_->lastError(rc);
    }

    std::vector<platform::Value> rows;
    const int columns = sqlite3_column_count(stmt.get());
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        platform::Value row = platform::Value::object();
        for (int c = 0; c < columns; ++c)
            row.set(sqlite3_column_name(stmt.get(), c), columnValue(stmt.get(), c));
        rows.push_back(std::move(row));
    }
    // Any end other than SQLITE_DONE discards the rows read so far, so the caller sees either the
    // complete result or none.
    if (rc != SQLITE_DONE) return connection_->lastError(rc);
    result_ = std::move(rows);
    return std::nullopt;
}
