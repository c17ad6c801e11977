/*
 * Reads and writes numbers without consulting any locale: the reader walks the characters itself
 * and the writers use std::to_chars.
 */
#include "PrintUtils/LfDialogNumber.h"

#include <charconv>
#include <climits>
#include <cmath>

bool LfReadInt(const std::string &text, int &value)
{
    const char *p = text.c_str(), *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A sign must be followed directly by a digit, so "- 5" fails and value stays untouched.
    if (p == end || *p < '0' || *p > '9')
        return false;
    long long n = 0;
    // Surplus digits are skipped once n exceeds 2147483648, so n peaks at 21474836489 and cannot
    // overflow before the clamp.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (n <= static_cast<long long>(INT_MAX) + 1)
            n = n * 10 + (*p - '0');
    if (negative)
        n = -n;
    value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return true;
}

std::string LfFormatFixed(double value, int decimals)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A result too long for the buffer comes back as an empty string.
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

std::string LfFormatShortest(double value, int digits)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}
