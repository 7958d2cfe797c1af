#pragma once
// The two time expressions that the query builders write into a statement's text instead of
// binding a value: the engine's local date and time, and its clock in whole seconds since the
// epoch. Nothing else can be made into one, so no value a caller passes ever becomes SQL text.
#include <string>
#include <utility>

class SqlTime {
  public:
    // datetime('now', 'localtime')
    static SqlTime now();
    // strftime('%s', 'now')
    static SqlTime epochSeconds();

    // The expression as it goes into the statement.
    const std::string& expression() const { return expression_; }
    // The expression between two "#", as the layer shows it in texts and logs.
    std::string toString() const { return "#" + expression_ + "#"; }

    bool operator==(const SqlTime&) const = default;

  private:
    explicit SqlTime(std::string expression) : expression_(std::move(expression)) {}
    std::string expression_;
};
