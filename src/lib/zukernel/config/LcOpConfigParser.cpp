/*
 * Turns the lines of a configuration file into the fields of a parser. Run pulls pieces through
 * NextLine, trims them and picks their meaning from the reader's mode: a text while a string table
 * is open, a parameter line while a block is open, otherwise a setting. Setting and ParamValue
 * convert a value and store it once it has passed its checks, and a false from either ends the run
 * at m_line. Mode, encoding and line count live in the Reader, made anew for each stream, while
 * the results stay in the parser.
 */
#include "config/LcOpConfigParser.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "file/LcUSysFile.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// The kind names, by kind number.
constexpr const char *kTypeNames[] = {
    "ePLUGIN_SCENE",
    "ePLUGIN_SET",
    "ePLUGIN_EXPORT",
    "ePLUGIN_POLICY",
    "ePLUGIN_PROPERTY",
    "ePLUGIN_COLLIDOR",
    "ePLUGIN_COLLIDOR_REPORT",
    "ePLUGIN_COMMENT",
    "ePLUGIN_GUI",
    "ePLUGIN_VISTREL",
    "ePLUGIN_SELECTION_TREE",
    "ePLUGIN_PROPERTY2",
    "ePLUGIN_CHRONEL",
    "ePLUGIN_ANIM_SEQ_FACTORY",
    "ePLUGIN_VIEW_RENDERER_FACTORY",
    "ePLUGIN_MULTI_PROPERTY",
    "ePLUGIN_IMAGE_FORMAT",
    "ePLUGIN_ANIM_FORMAT",
    "ePLUGIN_INPUT",
    "ePLUGIN_RULE",
};

struct CapName
{
    const char *m_name;
    unsigned m_bit;
};
// Bits below 0x1000000 mean different things per kind, so several names
// share a value.
constexpr CapName kCapNames[] = {
    {"eCAP_LOAD", 0x1},
    {"eCAP_LOAD_PROGRESS", 0x4},
    {"eCAP_RESOLVE_XREFS", 0x10},
    {"eCAP_DONT_CACHE", 0x200},
    {"eCAP_SCENE_XREFS", 0x400},
    {"eCAP_INITIAL_VIEW", 0x800},
    {"eCAP_EXPORT_PROGRESS", 0x1},
    {"eCAP_EXPORT_EXPLICIT", 0x2},
    {"eCAP_EXPORT_CONTEXT_ITEM", 0x4},
    {"eCAP_EXPORT_TO_FILE", 0x80},
    {"eCAP_EXPORT_TOOL", 0x100},
    {"eCAP_EXPORT_DIALOG", 0x200},
    {"eCAP_PROPERTY_NAME", 0x1},
    {"eCAP_PROPERTY_TEXT", 0x2},
    {"eCAP_COLLIDOR_IGNORE", 0x1},
    {"eCAP_COLLIDOR_IGNORE_SLOW", 0x2},
    {"eCAP_COMMENT_IMAGELIST", 0x1},
    {"eCAP_COMMENT_POSITION", 0x2},
    {"eCAP_COMMENT_BOUNDS", 0x4},
    {"eCAP_IGNORE_LOAD_ERROR", 0x2000000},
    {"eCAP_NO_DELAY", 0x10000000},
    {"eCAP_CUSTOM_OPTION", 0x20000000},
    {"eCAP_NO_USER_PARAMS", 0x40000000},
};

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kNameTableEnd[] = "EndNameTable:";
const unsigned short kEmpty[] = {0};

// Covers tab to carriage return and the space, so trimming also drops a carriage return and
// newline pair. Bytes of 0x80 and up, as UTF-8 uses outside ASCII, never count as blank, whether
// char is signed or not.
bool IsBlank(char c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}

// A decimal integer at the start of text: optional sign, digits; trailing
// text is ignored. False when no digit comes first or the value overflows.
bool ReadInt(const char *text, int *value)
{
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // from_chars takes a minus of its own after ours: "--3" is not a number.
    if (*p == '+' || *p == '-')
        return false;
    // The wider type lets the sign be applied after the digits: "-2147483648" is read as
    // 2147483648, too big for a 32-bit int, and fits again once negated. "12abc" gives 12.
    long long magnitude = 0;
    const char *end = p + std::strlen(p);
    auto [rest, error] = std::from_chars(p, end, magnitude);
    if (error != std::errc() || rest == p)
        return false;
    long long v = negative ? -magnitude : magnitude;
    if (v < -2147483648LL || v > 2147483647LL)
        return false;
    *value = (int)v;
    return true;
}

// A real number at the start of text, in the C locale; trailing text is
// ignored.
bool ReadReal(const char *text, double *value)
{
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // from_chars takes no sign of its own after ours.
    if (*p == '+' || *p == '-')
        return false;
    double v = 0;
    auto [rest, error] = std::from_chars(p, p + std::strlen(p), v);
    if (error != std::errc() || rest == p)
        return false;
    *value = negative ? -v : v;
    return true;
}

} // namespace

// The reading of one file into a parser.
class LcOpConfigParser::Reader
{
public:
    Reader(LcOpConfigParser *parser, FILE *file, const unsigned short *dir)
        : m_parser(parser), m_file(file), m_dir(dir)
    {}

    Status Run(int *line);

private:
    // The next piece of a line, its end removed; false at end of file.
    bool NextLine(std::string *line, bool *damaged);
    bool Text(const char *value, LcUWideStringBuffer *out) const;
    bool Setting(const std::string &key, const char *value);
    bool ParamValue(const std::string &key, const char *value);
    bool NameTable();

    LcOpConfigParser *m_parser;
    FILE *m_file;
    const unsigned short *m_dir;
    // Counts pieces, not newlines, so a line longer than kMaxLine moves it by more than one.
    int m_line = 0;
    bool m_utf8 = false;
    bool m_string_table = false;
    bool m_in_param = false;
    LcUWideString m_param_user;
    LcUString m_param_id;
};

bool LcOpConfigParser::Reader::NextLine(std::string *line, bool *damaged)
{
    line->clear();
    *damaged = false;
    int c = 0;
    // The size is tested before the read, so a full piece leaves the next byte in the file. A line
    // of 1500 bytes comes as pieces of 1023 and 477 and counts as two lines.
    while ((int)line->size() < kMaxLine && (c = std::fgetc(m_file)) != EOF) {
        line->push_back((char)c);
        if (c == '\n')
            break;
    }
    // Empty here means the end of the file: a blank line still holds its newline, and a last line
    // without one is returned as it is.
    if (line->empty())
        return false;
    ++m_line;
    // Later steps pass the line on as a C string, which would end at a zero byte and silently drop
    // the rest.
    if (line->find('\0') != std::string::npos)
        *damaged = true;
    return true;
}

bool LcOpConfigParser::Reader::Text(const char *value, LcUWideStringBuffer *out) const
{
    return m_utf8 ? LcUString::UTF8ToWideString(value, out) != 0
                  : LcUString::ExtractWideString(value, out) != 0;
}

LcOpConfigParser::Status LcOpConfigParser::Reader::Run(int *lineOut)
{
    std::string line;
    bool damaged = false;
    auto fail = [&](int at) {
        if (lineOut)
            *lineOut = at;
        return eSTATUS_SYNTAX_ERROR;
    };
    while (NextLine(&line, &damaged)) {
        if (damaged)
            return fail(m_line);
        size_t n = line.size();
        while (n > 0 && IsBlank(line[n - 1]))
            --n;
        line.resize(n);
        // The mark is looked for before the comment test, because its bytes hide the '#' from that
        // test. compare matches only when all three bytes are there, so line[3] is read only on
        // longer lines.
        if (m_line == 1 && line.compare(0, 3, kByteOrderMark) == 0 && (line.size() == 3 || line[3] == '#')) {
            m_utf8 = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        // Comes before the '$' and key tests, so "$utf8" or "Type: x" is stored as a text here.
        // Lines starting with '#' and empty ones have already been skipped.
        if (m_string_table) {
            LcUWideStringBuffer text;
            if (!Text(line.c_str(), &text))
                return fail(m_line);
            m_parser->m_string_table.AddString(text.GetString() ? text.GetString() : kEmpty);
            continue;
        }
        if (line[0] == '$') {
            if (line == "$utf8")
                m_utf8 = true;
            else if (line == "$mbcs")
                m_utf8 = false;
            else
                return fail(m_line);
            continue;
        }
        // Only the first colon splits, so the value may hold more of them. The key is not trimmed:
        // "Type : x" gives "Type " with a space, which matches no key.
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            return fail(m_line);
        std::string key = line.substr(0, colon);
        const char *value = line.c_str() + colon + 1;
        while (*value && IsBlank(*value))
            ++value;
        bool ok = m_in_param ? ParamValue(key, value) : Setting(key, value);
        if (!ok)
            return fail(m_line);
    }
    // A block still open at the end lacks its value line; the number reported is that of the line
    // after the last.
    if (m_in_param)
        return fail(m_line + 1);
    if (lineOut)
        *lineOut = m_line;
    return eSTATUS_OK;
}

bool LcOpConfigParser::Reader::Setting(const std::string &key, const char *value)
{
    LcOpConfigParser &p = *m_parser;
    LcUWideStringBuffer text;
    if (key == "Type") {
        int type = FindTypeName(value);
        if (type < 0)
            return false;
        p.m_type = type;
    } else if (key == "CapBits") {
        // Parts are matched without trimming: "eCAP_LOAD|eCAP_NO_DELAY" gives 0x1 | 0x10000000 =
        // 0x10000001, but a blank beside the bar or an empty part finds no name and fails the
        // line. The parser's bits change only when every part is known.
        unsigned bits = 0;
        std::string all = value;
        size_t start = 0;
        for (;;) {
            size_t bar = all.find('|', start);
            std::string part = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            unsigned bit = FindCapName(part.c_str());
            if (!bit)
                return false;
            bits |= bit;
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        p.m_cap_bits = bits;
    } else if (key == "Version") {
        int version = 0;
        if (!ReadInt(value, &version))
            return false;
        p.m_version = version;
    } else if (key == "Name" || key == "Format" || key == "Description") {
        if (!Text(value, &text) || text.IsEmpty())
            return false;
        LcUWideString &field = key == "Name" ? p.m_name : key == "Format" ? p.m_format : p.m_description;
        field = text.GetString();
    } else if (key == "Suffix") {
        if (!Text(value, &text) || text.IsEmpty() || text[0] != '.')
            return false;
        p.m_suffix = text.GetString();
    } else if (key == "Filter") {
        if (!Text(value, &text) || text.GetLength() < 2 || text[0] != '*' || text[1] != '.')
            return false;
        p.m_filter = text.GetString();
    } else if (key == "Comment") {
        if (!Text(value, &text))
            return false;
        p.m_comment = text.GetString() ? text.GetString() : kEmpty;
    } else if (key == "ProgId") {
        p.m_prog_id = value;
    } else if (key == "DynamicActiveX") {
        int flag = 0;
        if (std::strcmp(value, "YES") == 0)
            flag = 1;
        else if (std::strcmp(value, "NO") == 0)
            flag = 0;
        else if (!ReadInt(value, &flag))
            return false;
        p.m_dynamic_activex = flag;
    } else if (key == "StringTable") {
        m_string_table = true;
    } else if (key == "HelpFile") {
        if (!Text(value, &text) || text.IsEmpty())
            return false;
        if (m_dir && !LcUSysFile::IsAbsoluteW(text.GetString())) {
            LcUWideStringBuffer absolute;
            LcUSysFile::MakeAbsoluteW(m_dir, text.GetString(), &absolute);
            if (!absolute.IsEmpty())
                text.Swap(absolute);
        }
        p.m_help_file = text.GetString();
    } else if (key == "HelpParam") {
        int context = 0;
        // The constructor puts -1 here, so a file may not give it, and a user of the field can
        // tell that it was never set.
        if (!ReadInt(value, &context) || context == -1)
            return false;
        p.m_help_param = context;
    } else if (key == "Param") {
        if (!Text(value, &text))
            return false;
        m_param_user = text.GetString() ? text.GetString() : kEmpty;
        // The id starts as the user name in narrow characters and holds unless an "Id" line
        // replaces it before the value line.
        LcUStringBuffer id;
        m_param_user.ExtractMultiString(&id);
        m_param_id = id.GetString() ? id.GetString() : "";
        m_in_param = true;
    } else if (key == "BeginNameTable") {
        return NameTable();
    } else {
        return false;
    }
    return true;
}

// Handles one line of an open block. "Id" may come before the value, and the last one counts; a
// value line adds the parameter and closes the block, so the lines after it are settings again.
bool LcOpConfigParser::Reader::ParamValue(const std::string &key, const char *value)
{
    if (key == "Id") {
        m_param_id = value;
        return true;
    }
    LcOaData data;
    if (key == "Int32") {
        int v = 0;
        if (!ReadInt(value, &v))
            return false;
        data.SetInt32(v);
    } else if (key == "Float" || key == "LinearFloat" || key == "AngularFloat") {
        double v = 0;
        if (!ReadReal(value, &v))
            return false;
        if (key == "Float")
            data.SetFloat(v);
        else if (key == "LinearFloat")
            data.SetLinearFloat(v);
        else
            data.SetAngularFloat(v);
    } else if (key == "Boolean") {
        // Only 0 and 1 pass; a word such as "true" has no digit and fails.
        int v = 0;
        if (!ReadInt(value, &v) || (v != 0 && v != 1))
            return false;
        data.SetBoolean(v);
    } else if (key == "String") {
        LcUWideStringBuffer text;
        if (!Text(value, &text))
            return false;
        data.SetWideString(text.GetString() ? text.GetString() : kEmpty);
    } else if (key == "Name") {
        LcOaName *name = new LcOaName();
        name->Init(value);
        data.SetName(name);
    } else {
        return false;
    }
    m_parser->m_parameters.AddData(new LcOaName(m_param_user.GetString(), m_param_id.GetString()), data);
    m_in_param = false;
    return true;
}

bool LcOpConfigParser::Reader::NameTable()
{
    // The table parser starts with this reader's encoding and hands back its own below, so any
    // change it makes holds for the lines after the table.
    LcUResourceParser lines;
    lines.SetUTF8(m_utf8 ? 1 : 0);
    long before = std::ftell(m_file);
    int ok = LcUResource::AddStrings(m_file, kNameTableEnd, &lines);
    // The lines that the table took count as lines of this file.
    bool anyRead = std::ftell(m_file) != before;
    int read = anyRead ? lines.GetLineNumber() : 0;
    m_utf8 = lines.IsUTF8() != 0;
    if (!ok) {
        // Past the end of the file the failing line is the one after the last.
        m_line += read + (std::feof(m_file) ? 1 : 0);
        return false;
    }
    m_line += read;
    return true;
}

LcOpConfigParser::LcOpConfigParser()
    : m_type(kDefaultType), m_cap_bits(0), m_version(-1), m_dynamic_activex(0), m_help_param(-1)
{}

int LcOpConfigParser::FindTypeName(const char *name)
{
    if (!name)
        return -1;
    // The position in the table is the kind number, so the order of the names must stay:
    // "ePLUGIN_POLICY" gives 3, which is kDefaultType.
    for (int i = 0; i < (int)(sizeof kTypeNames / sizeof kTypeNames[0]); ++i)
        if (std::strcmp(name, kTypeNames[i]) == 0)
            return i;
    return -1;
}

unsigned LcOpConfigParser::FindCapName(const char *name)
{
    if (!name)
        return 0;
    // 0 can mean "not found" because no entry of the table has the value zero.
    for (const CapName &cap : kCapNames)
        if (std::strcmp(name, cap.m_name) == 0)
            return cap.m_bit;
    return 0;
}

LcOpConfigParser::Status LcOpConfigParser::ReadConfigStream(FILE *file, const unsigned short *dir, int *line)
{
    if (!file)
        return eSTATUS_CANT_OPEN;
    Reader reader(this, file, dir);
    return reader.Run(line);
}

LcOpConfigParser::Status LcOpConfigParser::ReadConfigFile(const unsigned short *path, int *line)
{
    FILE *file = path ? LcUSysFile::fopenW(path, "r") : nullptr;
    if (!file)
        return eSTATUS_CANT_OPEN;
    LcUWideStringBuffer dir;
    LcUSysFile::PopPathW(path, &dir);
    // An empty folder is passed as null, which keeps a relative help file as written.
    Status status = ReadConfigStream(file, dir.IsEmpty() ? nullptr : dir.GetString(), line);
    std::fclose(file);
    return status;
}
