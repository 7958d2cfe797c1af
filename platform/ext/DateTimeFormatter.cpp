/*
 * Turns a date into text by walking the pattern once from left to right, taking at each step a
 * quoted text, a single non-letter or a run of one repeated letter. The run's length is the least
 * number of digits for a field, except that yy cuts the year. With year 2024, month 3 and day 7,
 * "yyyy-MM-dd" gives "2024-03-07" and "d.M.yy" gives "7.3.24".
 */
#include "platform/ext/DateTimeFormatter.h"

#include <cctype>

#include "platform/app/Runtime.h"

namespace platform::ext {
namespace {
// The width counts digits only, and longer numbers are not cut: padded(7, 2) is "07", padded(123,
// 2) is "123", padded(-5, 3) is "-005".
std::string padded(int value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    while (digits.size() < width) digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}
}  // namespace

DateTimeFormatter::DateTimeFormatter(std::string pattern, std::string locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale)) {}

std::string DateTimeFormatter::format(const LocalDate& d) const {
    std::string out;
    const std::string& p = pattern_;
    for (std::size_t i = 0; i < p.size();) {
        char c = p[i];
        if (c == '\'') {
            std::size_t end = p.find('\'', i + 1);
            if (end == i + 1) {
                out += '\'';  // '' is a quote
                i += 2;
                continue;
            }
            // Without a closing quote the rest of the pattern is copied and the loop ends.
            out += p.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? p.size() : end + 1;
            continue;
        }
        // The cast keeps bytes above 127 within what isalpha accepts; a negative char would be
        // undefined there.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            out += c;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        switch (c) {
            case 'y':
                out += n == 2 ? padded(d.year % 100, 2) : padded(d.year, n);
                break;
            case 'M':
                out += padded(d.month, n);
                break;
            case 'd':
                out += padded(d.day, n);
                break;
            case 'H':
                out += padded(d.hours, n);
                break;
            case 'm':
                out += padded(d.minutes, n);
                break;
            case 's':
                out += padded(d.seconds, n);
                break;
            case 'S':
                out += padded(d.milliseconds, n);
                break;
            default:
                // A letter that names no field is copied as often as it stands.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

std::string DateTimeFormatter::formatNow() const {
    Runtime* rt = Runtime::current();
    if (rt) return format(rt->clock().localDate());
    return format(LocalDate{});
}

}  // namespace platform::ext
