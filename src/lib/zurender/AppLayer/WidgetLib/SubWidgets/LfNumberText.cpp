/*
 * Converts between doubles and text with to_chars and from_chars, which ignore the process locale.
 * Formatting follows the value type, and reading reports whether the text held a number, none, or
 * one too large.
 */
#include "SubWidgets/LfNumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

bool LfFormatValue(unsigned valueType, double value, std::string &text)
{
    char buffer[64];
    std::to_chars_result r{};
    switch (valueType) {
    case 1:
    case 2: {
        double t = std::trunc(value);
        // Only NaN differs from itself. It would fail both limit tests below and reach the integer
        // cast, which is undefined for it.
        if (!(t == t))
            t = 0;
        // The limits are tested before the cast for the same reason: 3e9 gives 2147483647, while
        // -2.9 has already become -2.
        const long long n = t >= static_cast<double>(INT_MAX)   ? INT_MAX
                            : t <= static_cast<double>(INT_MIN) ? INT_MIN
                                                                : static_cast<long long>(t);
        r = std::to_chars(buffer, buffer + sizeof buffer, n);
        break;
    }
    case 3:
    case 4:
    case 8:
    case 9:
    case 42:
    case 43:
        // Six significant digits: 0.1234567 shows as 0.123457 and 1234567 as 1.23457e+06.
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        break;
    default:
        return false;
    }
    text.assign(buffer, r.ptr);
    return true;
}

std::string LfFormatFixed3(double value)
{
    // The largest double has 309 digits before the point, so sign, point and three decimals still
    // fit.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

LtNumberRead LfReadNumber(const std::string &text, double &value)
{
    value = 0;
    const char *p = text.c_str(), *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no sign of its own but a minus; the sign is applied
    // here so "+5" and "-5" read alike.
    double read = 0;
    const auto r = std::from_chars(p, end, read, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small an exponent reads as 0, as "%lf" reads it; too large is
        // no double at all.
        const std::string digits(p, r.ptr);
        // "1e-999" has a minus after the e and counts as a number, with value still 0; "1e999"
        // does not.
        const auto e = digits.find_first_of("eE");
        if (e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-')
            return LtNumberRead::Number;
        return LtNumberRead::OutOfRange;
    }
    if (r.ec != std::errc())
        return LtNumberRead::NotNumber;
    // from_chars also accepts "inf" and "nan"; the first is reported as out of range, the second
    // as no number, and value stays 0.
    if (!std::isfinite(read))
        return std::isnan(read) ? LtNumberRead::NotNumber : LtNumberRead::OutOfRange;
    // Text after the number is not looked at: "2.5 mm" gives 2.5 and "2,5" gives 2.
    value = negative ? -read : read;
    return LtNumberRead::Number;
}
