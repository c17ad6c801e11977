// Enumeration names and C-convention numbers of the navigation XML forms.
#include "xml/LcNvXMLEnum.h"

#include <charconv>
#include <string>

#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

int LcNvXMLEnum::Write(LcUXMLStream *stream, const unsigned short *name, const Entry *table, int count,
                       unsigned value)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].m_value == value) {
            LcUWideString text;
            text.SetFromUTF8String(table[i].m_name);
            stream->ValueWideString(name, &text);
            return 1;
        }
    }
    return 0;
}

int LcNvXMLEnum::Read(LcUXMLStream *stream, const unsigned short *name, const Entry *table, int count,
                      unsigned *value, LcUStringBuffer *text)
{
    LcUWideString wide;
    stream->ValueWideString(name, &wide);
    if (wide.IsNull())
        return 0;
    LcUStringBuffer utf8;
    wide.ExtractUTF8String(&utf8);
    const char *read = utf8.GetString() ? utf8.GetString() : "";
    for (int i = 0; i < count; ++i) {
        if (std::string(read) == table[i].m_name) {
            *value = table[i].m_value;
            return 1;
        }
    }
    if (text != nullptr)
        *text = utf8;
    return -1;
}

int LcNvXMLEnum::ReadDouble(LcUXMLStream *stream, const unsigned short *name, double *value)
{
    LcUWideString wide;
    stream->ValueWideString(name, &wide);
    if (wide.IsNull())
        return 0;
    // Only ASCII can form a number; anything else makes the text no number.
    std::string narrow;
    for (int i = 0; i < wide.GetLength(); ++i) {
        unsigned short c = wide[i];
        if (c > 0x7F)
            return -1;
        narrow.push_back(static_cast<char>(c));
    }
    size_t first = narrow.find_first_not_of(" \t\r\n");
    size_t last = narrow.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return -1;
    const char *begin = narrow.data() + first;
    const char *end = narrow.data() + last + 1;
    if (*begin == '+')
        ++begin;
    double parsed = 0.0;
    std::from_chars_result result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return -1;
    *value = parsed;
    return 1;
}
