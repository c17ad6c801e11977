// The line steps of the ".name" text-table format.

#include "resource/LcUResourceParser.h"

#include <cstring>

#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

void LcUResourceParser::CountLine()
{
    if (m_read > 0)
        ++m_line;
    ++m_read;
}

int LcUResourceParser::PreProcessLine(LcUStringBuffer *line)
{
    if (!line || line->IsNull())
        return 0;
    if (m_read <= 1 && m_line == 1 && line->HasPrefix("\xEF\xBB\xBF")) {
        // A byte-order mark opens a UTF-8 file. The mark itself is dropped, so a
        // definition on the same line keeps its key as written.
        m_utf8 = 1;
        LcUStringBuffer rest(line->GetString() + 3);
        line->Swap(rest);
    }
    if ((*line)[0] == '#')
        return 0;
    int n = line->GetLength();
    while (n > 0 && std::strchr("\t\n\v\f\r ", (*line)[n - 1]))
        --n;
    if (n != line->GetLength()) {
        LcUStringBuffer trimmed;
        line->ExtractSubString(0, n, &trimmed);
        line->Swap(trimmed);
    }
    return n > 0 ? 1 : 0;
}

int LcUResourceParser::ParseOptionLine(const char *line)
{
    if (!line)
        return 0;
    if (std::strcmp(line, "$utf8") == 0) {
        m_utf8 = 1;
        return 1;
    }
    if (std::strcmp(line, "$mbcs") == 0) {
        m_utf8 = 0;
        return 1;
    }
    return 0;
}

int LcUResourceParser::ReadWideString(const char *value, LcUWideStringBuffer *out) const
{
    if (!value || !out)
        return 0;
    return m_utf8 ? LcUString::UTF8ToWideString(value, out) : LcUString::ExtractWideString(value, out);
}
