/*
 * Gathers column values in the order of their first setting; both set overloads go through put,
 * which replaces in place.
 */
#include "save/SqlValues.h"

#include <utility>

SqlValues::SqlValues(const platform::Value& object) {
    // Appends directly, without put's search for an existing column.
    for (const auto& entry : object.entries()) fields_.push_back({entry.key, entry.value});
}

SqlValues& SqlValues::set(std::string_view column, platform::Value value) {
    return put(column, std::move(value));
}

SqlValues& SqlValues::set(std::string_view column, SqlTime expression) {
    return put(column, std::move(expression));
}

SqlValues& SqlValues::put(std::string_view column, std::variant<platform::Value, SqlTime> value) {
    // Setting a, b and a again keeps the order a, b.
    for (auto& field : fields_)
        if (field.column == column) {
            field.value = std::move(value);
            return *this;
        }
    fields_.push_back({std::string(column), std::move(value)});
    return *this;
}
