#pragma once
// LcNvXMLEnum: enumeration and number attributes of the XML forms of cameras,
// viewpoints and clip planes.
//
// An enumeration is written as the name that a table gives its value and read
// back by exact, case-sensitive comparison of the attribute's text with the
// table's names. A value or text that the table lacks is reported to the
// caller, which posts its own message and chooses its fallback; nothing is
// thrown. Numbers read from text always use the C conventions (a full stop
// as decimal point), whatever locale the process runs in.

class LcUStringBuffer;
class LcUXMLStream;

class LcNvXMLEnum
{
public:
    struct Entry
    {
        unsigned m_value;
        const char *m_name;
    };

    // Writes the attribute `name` with the table's name of value; 0 (and
    // nothing written) when the table has no such value.
    static int Write(LcUXMLStream *stream, const unsigned short *name, const Entry *table, int count,
                     unsigned value);

    // Reads the attribute `name`. Returns 0 when the element has no such
    // attribute (value untouched); 1 with *value set when the text is in the
    // table; -1 when it is not, with the text in *text (UTF-8).
    static int Read(LcUXMLStream *stream, const unsigned short *name, const Entry *table, int count,
                    unsigned *value, LcUStringBuffer *text);

    // Reads the attribute `name` as a double in the C conventions. Returns 0
    // when absent, 1 when the whole text is a number (stored in *value), -1
    // when it is not a number (value untouched).
    static int ReadDouble(LcUXMLStream *stream, const unsigned short *name, double *value);
};
