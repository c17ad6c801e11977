#pragma once
// LcUResourceParser: the state of one reading of a ".name" text table - the
// number of the line being read and whether values are UTF-8 - and the steps
// of the format.
//
// The format, line by line: "#" starts a comment; trailing white space is
// dropped and empty lines are skipped; "$utf8" and "$mbcs" choose how values
// are decoded; "key=value" defines a text; "key=" takes the next non-empty,
// non-comment line as its value; "key={" takes every following line, as it
// is, up to a line beginning with "}". A UTF-8 byte-order mark at the start
// of the file switches to UTF-8.

class LcUStringBuffer;
class LcUWideStringBuffer;

class LcUResourceParser
{
public:
    // Longest line outside a block, in bytes (without its line end).
    static constexpr int kMaxLine = 1023;

    LcUResourceParser() = default;

    int GetLineNumber() const { return m_line; }
    int IsUTF8() const { return m_utf8; }
    void SetUTF8(int utf8) { m_utf8 = utf8 ? 1 : 0; }

    // Prepares one line read outside a block (line end removed): strips a
    // byte-order mark on the first line, trims trailing white space. 1 when the
    // line has content, 0 when it is to be skipped (comment, empty, mark).
    int PreProcessLine(LcUStringBuffer *line);
    // An option line (it begins with "$"); 1 when it is known.
    int ParseOptionLine(const char *line);
    // The value as wide text, decoded as UTF-8 or the ANSI code page; 1 on success.
    int ReadWideString(const char *value, LcUWideStringBuffer *out) const;

private:
    friend class LcUResource;

    // Counts one more line read: the line number becomes that line's number.
    void CountLine();

    int m_line = 1;
    int m_utf8 = 0;
    int m_read = 0; // lines read by this parser so far
};
