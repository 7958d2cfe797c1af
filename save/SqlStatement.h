#pragma once
// A statement of the SQL engine on one connection: its text, its parameters and the rows of its
// last run. Every run prepares the text, binds the parameters, steps through all rows and
// finalizes, so a statement outlives closing and reopening its connection.
//
// Parameters: positional ones ("?") by index from 0, named ones (":key") by name. How a Value is
// bound: null and undefined as SQL NULL, a text as text, a number as an integer when it is whole
// and within +-2^53 (else as a real), a Boolean as 1 or 0, a byte block as a blob, anything else
// as its text (Value::toString). Callers that want a number stored as text convert it first
// (Value::numberToString), as the layer's builders and flush do.
// Row values: integers and reals as numbers, text as text, blobs as byte blocks, NULL as null;
// each row is a keyed object from column name to value, in column order.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/Value.h"
#include "save/SqlError.h"

class SqlConnection;

class SqlStatement {
  public:
    explicit SqlStatement(std::shared_ptr<SqlConnection> connection, std::string text = {});

    std::string text;

    void clearParameters();
    void setParameter(std::size_t index, platform::Value value);
    void setParameter(const std::string& name, platform::Value value);

    // Runs the statement; the rows are kept in result() (empty after an error or for a statement
    // that returns none).
    std::optional<SqlError> execute();
    const std::vector<platform::Value>& result() const { return result_; }

    // The bound values, positional ones first in index order then named ones in order of setting.
    std::vector<std::pair<std::string, platform::Value>> boundValues() const;
    const std::shared_ptr<SqlConnection>& connection() const { return connection_; }

  private:
    std::shared_ptr<SqlConnection> connection_;
    std::vector<platform::Value> positional_;
    std::vector<std::pair<std::string, platform::Value>> named_;
    std::vector<platform::Value> result_;
};
