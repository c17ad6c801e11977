// The photometric files' common machinery: the line reader with its
// one-character pushback, the tokeniser, format detection, loading a file
// into an emission set, and the writers' number helpers.
#include "limemman.h"
#include "lishpro.h"
#include "pr_numbers.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <charconv>
#include <cstring>

namespace
{

// Pushback of a thread that has no module context (the module not started).
thread_local int t_pushback = 0;
// Non-zero while t_pushback holds a character that has not been taken yet.
thread_local int t_pushbackSet = 0;

// Returns the address of the character and hands out that of its flag, both from the same store,
// so callers need not know whether a module context exists.
int *Pushback(int **set)
{
    if (RlProModuleContextRecord *c = RlProModuleContext()) {
        *set = &c->pushbackSet;
        return &c->pushback;
    }
    *set = &t_pushbackSet;
    return &t_pushback;
}

} // namespace

// A read that stopped part way can leave a character behind, which would otherwise turn up as the
// first one of the next file.
void RlPhotometricClearPushback()
{
    int *set = nullptr;
    int *ch = Pushback(&set);
    *ch = 0;
    *set = 0;
}

namespace
{

// The pushed-back character comes before the file's next one and is handed out once.
int Take(FILE *file)
{
    int *set = nullptr;
    int *ch = Pushback(&set);
    if (*set) {
        *set = 0;
        return *ch;
    }
    return std::fgetc(file);
}

// Holds one character only: a second Give without a Take between them would overwrite the first.
void Give(int c)
{
    int *set = nullptr;
    int *ch = Pushback(&set);
    *ch = c;
    *set = 1;
}

} // namespace

// Reads up to size - 1 characters and ends each line with a single '\n', whatever line end the
// file uses. A result without '\n' means the buffer filled up first and the next call continues
// the same line.
char *RlPhotometricReadLine(char *buffer, int size, FILE *file)
{
    if (!buffer || size < 2 || !file)
        return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        const int c = Take(file);
        if (c == EOF) {
            // A last line without a line end gets one, so callers can treat it like the others.
            // There is still room, as the loop runs only while stored is below size - 1.
            if (stored)
                buffer[stored++] = '\n';
            break;
        }
        if (c == '\r' || c == '\n') {
            // Looks one character ahead to join a CR LF pair. Two equal characters, such as LF LF,
            // are two line ends, so the second is given back and becomes an empty line.
            const int next = Take(file);
            if (next != EOF && next != c && (next == '\r' || next == '\n')) {
                // CR LF or LF CR: one line end.
            } else if (next != EOF) {
                Give(next);
            }
            buffer[stored++] = '\n';
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    // Nothing stored means the end of the file; an empty line would have stored its '\n'.
    if (!stored)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

// Cuts the token out of the caller's text by writing a terminator over the separator, and moves
// the cursor behind it. With equalsSeparates, "a=b" gives "a" and "b", but "a = b" gives "a", an
// empty token and "b".
char *RlPhotometricNextToken(char **cursor, int equalsSeparates)
{
    if (!cursor || !*cursor)
        return nullptr;
    char *p = *cursor;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    char *start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && !(equalsSeparates && *p == '='))
        ++p;
    // The cursor steps over a separator but stays on the text's own terminator, so the next call
    // returns null and does not run past the end.
    if (*p) {
        *p = '\0';
        *cursor = p + 1;
    } else {
        *cursor = p;
    }
    return start;
}

// The extension decides first, then the first token in the file. The codes are those
// RlPhotometricFileLoad switches on. The read position is not put back: a file told by its content
// has already lost its first lines to this search.
LtNat32 RlPhotometricDetectFormat(FILE *file, const char *fileName)
{
    if (fileName) {
        const size_t n = std::strlen(fileName);
        // Only a three-letter extension counts, in either case: "lamp.LDT" gives 3.
        if (n >= 4 && fileName[n - 4] == '.') {
            char ext[4] = {};
            for (int i = 0; i < 3; ++i)
                ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(fileName[n - 3 + i])));
            if (!std::strcmp(ext, "ldt"))
                return 3;
            if (!std::strcmp(ext, "kto"))
                return 4;
        }
    }
    char line[256];
    while (RlPhotometricReadLine(line, sizeof line, file)) {
        char *cursor = line;
        const char *token = RlPhotometricNextToken(&cursor, 1);
        if (!token)
            continue;
        if (!std::strcmp(token, "IESNA91") || !std::strcmp(token, "IESNA:LM-63-1995"))
            return 0;
        if (!std::strcmp(token, "CIBSE/1"))
            return 2;
        if (!std::strcmp(token, "CIEF"))
            return 1;
        // Just the first token found is judged, so a keyword further down does not count.
        return 5;
    }
    return 5;
}

// Returns either 0 with a set, if the reader made one, or an error with *set null. The outputs are
// preset, so an early return leaves format 5 and no set.
LtStatus RlPhotometricFileLoad(const char *fileName, RlEmissionSet **set, LtNat32 *format)
{
    if (format)
        *format = 5;
    if (set)
        *set = nullptr;
    if (!fileName || !set)
        return kRlProBadArgument;
    FILE *file = LiFileOpen(fileName, 1);
    if (!file)
        return kRlProBadFile;
    RlPhotometricClearPushback();
    const LtNat32 code = RlPhotometricDetectFormat(file, fileName);
    if (format)
        *format = code;
    LtStatus status;
    switch (code) {
    case 0:
        status = RlIesReadWithKeyword(file, set);
        break;
    case 1:
        // This reader gets the handle's address and may change it, which is why file is tested
        // before it is closed.
        status = RlCieRead(&file, fileName, set);
        break;
    case 2:
        status = RlCibseRead(file, set);
        break;
    case 3:
        status = RlEulumdatRead(file, set);
        break;
    case 4:
        status = RlKoitoRead(file, set);
        break;
    default:
        status = RlIesReadWithoutKeyword(file, set);
        break;
    }
    // A failed close counts as a failed load, and the set already read is then destroyed below.
    if (file)
        status |= LiFileClose(file);
    if (status && *set) {
        LiEmissionSetDestroy(*set);
        *set = nullptr;
    }
    return status;
}

LtStatus LiEmissionSetRead(const char *fileName, RlEmissionSet **set)
{
    return RlPhotometricFileLoad(fileName, set, nullptr);
}

LtStatus LiEmissionSetWrite(RlEmissionSet *set, const char *fileName, LtNat32 format)
{
    if (!set || !fileName)
        return kRlProBadArgument;
    switch (format) {
    case 1:
        return RlCieWrite(fileName, set);
    case 2:
        return RlCibseWrite(fileName, set);
    case 3:
        return RlEulumdatWrite(fileName, set);
    // Format 0 and any code without a writer of its own, such as 4, are written as IES.
    default:
        return RlIesWrite(fileName, set);
    }
}

// Writes six significant digits and a blank, so 1234567 becomes "1.23457e+06 ". A null value is
// written as 0.
int RlPhotometricWriteReal(FILE *file, const double *value)
{
    char text[64];
    // "%g " as the C locale prints it: snprintf follows the process's
    // locale, so a decimal comma is put back to a point.
    const double v = value ? *value : 0;
    int n = std::snprintf(text, sizeof text, "%g ", v);
    for (int i = 0; i < n; ++i)
        if (text[i] == ',')
            text[i] = '.';
    return n > 0 && std::fwrite(text, 1, size_t(n), file) == size_t(n);
}

LtStatus RlPhotometricWriteFile(const char *name, const std::function<bool(FILE *)> &body)
{
    const std::string part = std::string(name) + ".part";
    FILE *file = LiFileOpen(part.c_str(), 2);
    if (!file)
        return kRlProBadFile;
    // The file is closed even when body fails, and before the rename. Buffered data may reach the
    // disk only at the close, so its status counts as well.
    LtStatus status = body(file) ? 0 : kRlProBadFile;
    status |= LiFileClose(file);
    if (status || std::rename(part.c_str(), name) != 0) {
        std::remove(part.c_str());
        return status ? status : kRlProBadFile;
    }
    return 0;
}

bool RlPhotometricWriteList(FILE *file, const double *values, LtNat32 count)
{
    bool ok = true;
    for (LtNat32 i = 0; i < count; ++i) {
        ok = ok && RlPhotometricWriteReal(file, &values[i]);
        if ((i + 1) % 6 == 0)
            ok = ok && RlPhotometricWriteNewline(file);
    }
    // This line end comes on top of the one after each sixth value: 7 values give lines of 6 and
    // 1, while 12 give two full lines and an empty one.
    return ok && RlPhotometricWriteNewline(file);
}

// from_chars does not accept a leading plus, so it is skipped by hand. "+12abc" counts as a
// number, "abc" does not.
bool RlPhotometricIsNumber(const std::string &token)
{
    const char *p = token.c_str(), *end = p + token.size();
    if (p < end && *p == '+')
        ++p;
    double v = 0;
    return std::from_chars(p, end, v).ec == std::errc();
}

int RlPhotometricWriteInt(FILE *file, int value)
{
    return std::fprintf(file, "%d ", value) > 0;
}

int RlPhotometricWriteNewline(FILE *file)
{
    return std::fputc('\n', file) != EOF;
}

// The size is that of the whole file, not of what is left to read. It stays 0 for a null file or a
// failed fstat, and CanHold then allows one number at most.
RlPhotometricNumbers::RlPhotometricNumbers(FILE *file) : file_(file), size_(0)
{
    struct stat st
    {};
    if (file && fstat(fileno(file), &st) == 0 && st.st_size > 0)
        size_ = uint64_t(st.st_size);
}

bool RlPhotometricNumbers::Line(std::string *line)
{
    line->clear();
    char piece[256];
    bool any = false;
    while (RlPhotometricReadLine(piece, sizeof piece, file_)) {
        any = true;
        const size_t n = std::strlen(piece);
        if (n && piece[n - 1] == '\n') {
            line->append(piece, n - 1);
            return true;
        }
        line->append(piece, n);
    }
    // Reached with any set when the last line fills its final piece exactly, for example 255
    // characters without a line end.
    return any;
}

// Asking for 3 from the lines "1 2" and "3 4" gives 1, 2 and 3; the 4 is dropped because the next
// call starts on a new line. A count of 0 reads nothing and succeeds.
bool RlPhotometricNumbers::Tokens(size_t count, std::vector<std::string> *tokens)
{
    tokens->clear();
    std::string line;
    while (tokens->size() < count) {
        if (!Line(&line))
            return false;
        size_t p = 0;
        while (tokens->size() < count) {
            while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
                ++p;
            if (p >= line.size())
                break;
            size_t q = p;
            while (q < line.size() && !std::isspace(static_cast<unsigned char>(line[q])))
                ++q;
            tokens->emplace_back(line, p, q - p);
            p = q;
        }
    }
    return true;
}

bool RlPhotometricNumbers::Reals(size_t count, std::vector<double> *values)
{
    values->clear();
    // Tested before the reserve, so an absurd count in a damaged file fails here and does not ask
    // for the memory.
    if (!CanHold(count))
        return false;
    values->reserve(count);
    std::vector<std::string> tokens;
    if (!Tokens(count, &tokens))
        return false;
    // A token that is not a number becomes 0 and does not fail the list.
    for (const std::string &t : tokens)
        values->push_back(RlPhotometricReal(t));
    return true;
}

// The extra 1 allows for a last number without a separator: "1 2 3" has 5 bytes, and 5 / 2 + 1 =
// 3.
bool RlPhotometricNumbers::CanHold(uint64_t count) const
{
    return count <= 0xFFFFFFFFu && count <= size_ / 2 + 1;
}

double RlPhotometricReal(const std::string &token)
{
    const char *p = token.c_str(), *end = p + token.size();
    if (p < end && *p == '+')
        ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    // Text after the number is ignored, so "2.5cd" gives 2.5. Overflow, infinity and not-a-number
    // give 0.
    return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

// Stops at the first character that is not a digit, so "12.7" gives 12; a value too large for long
// gives 0.
long RlPhotometricInt(const std::string &token)
{
    const char *p = token.c_str(), *end = p + token.size();
    if (p < end && *p == '+')
        ++p;
    long v = 0;
    const auto r = std::from_chars(p, end, v);
    return r.ec == std::errc() ? v : 0;
}
