#pragma once
// The column values given to the layer's insert and update builders, in the order the columns are
// written: each is a Value, bound as a parameter, or one of the builder's time expressions
// (SqlTime), written into the statement. A text that happens to look like an expression is a value
// like any other.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/storage/Value.h"
#include "save/SqlTime.h"

class SqlValues {
  public:
    struct Field {
        std::string column;
        std::variant<platform::Value, SqlTime> value;
    };

    SqlValues() = default;
    // Every key of a keyed object, in its order, as a bound value (anything else gives no fields).
    SqlValues(
        const platform::Value& object);  // NOLINT(google-explicit-constructor): reads as the keyed object

    // Adds the column, or replaces its value keeping its place. Returns *this.
    SqlValues& set(std::string_view column, platform::Value value);
    SqlValues& set(std::string_view column, SqlTime expression);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

  private:
    SqlValues& put(std::string_view column, std::variant<platform::Value, SqlTime> value);
    std::vector<Field> fields_;
};
