#pragma once
#include <string>

#include "platform/app/Clock.h"

namespace platform::ext {

// Formats local dates with a pattern: yyyy (or y) the year, yy its last two digits, MM/M the month,
// dd/d the day, HH/H hours, mm/m minutes, ss/s seconds, SSS milliseconds; a doubled letter pads to
// two digits. Text in single quotes, and any character that is not a letter, is copied. Digits are
// ASCII whatever the locale.
class DateTimeFormatter {
  public:
    explicit DateTimeFormatter(std::string pattern, std::string locale = "");
    std::string format(const LocalDate& date) const;
    // The current runtime clock's local date (the epoch's local date without a runtime).
    std::string formatNow() const;
    const std::string& pattern() const { return pattern_; }

  private:
    std::string pattern_;
    std::string locale_;
};

}  // namespace platform::ext
