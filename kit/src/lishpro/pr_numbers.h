// Reading a photometric file's numbers: whole lines (a line longer than the
// line reader's buffer is joined again, so a number across the split is
// read whole) and lists of numbers that start on a new line and run across
// as many lines as they need.
#pragma once

#include "lishpro.h"

#include <cstdint>
#include <functional>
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

// Writes a photometric file through body into a temporary file beside
// name and renames it over name when every write succeeded; otherwise no
// file is left. 0x40000002 for a failed open or write.
LtStatus RlPhotometricWriteFile(const char *name, const std::function<bool(FILE *)> &body);
// Writes count reals, six to a line, and a closing line end.
bool RlPhotometricWriteList(FILE *file, const double *values, LtNat32 count);
// Whether token starts with a number (from_chars), and the number.
bool RlPhotometricIsNumber(const std::string &token);

// Clears the line reader's pushback, before a file is read.
void RlPhotometricClearPushback();

// The C library's conversions, in the C locale whatever the process's:
// the leading number of the token, 0 when there is none.
double RlPhotometricReal(const std::string &token);
long RlPhotometricInt(const std::string &token);
