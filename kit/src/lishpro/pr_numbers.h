// Reading a photometric file's numbers: whole lines (a line longer than the
// line reader's buffer is joined again, so a number across the split is
// read whole) and lists of numbers that start on a new line and run across
// as many lines as they need.
#pragma once

#include "lishpro.h"

#include <cstdint>
#include <string>
#include <vector>

class RlPhotometricNumbers
{
public:
    explicit RlPhotometricNumbers(FILE *file);

    // The next whole line without its line end; false at the end of the file.
    bool Line(std::string *line);
    // count white-space separated tokens from the next line on; the rest of
    // the line holding the last one is dropped. False at an early end.
    bool Tokens(size_t count, std::vector<std::string> *tokens);
    // count reals the same way.
    bool Reals(size_t count, std::vector<double> *values);
    // Whether a file of this size can hold count numbers (each takes at
    // least a character and a separator), checked before any allocation.
    bool CanHold(uint64_t count) const;

private:
    FILE *file_;
    uint64_t size_;
};

// The C library's conversions, in the C locale whatever the process's:
// the leading number of the token, 0 when there is none.
double RlPhotometricReal(const std::string &token);
long RlPhotometricInt(const std::string &token);
