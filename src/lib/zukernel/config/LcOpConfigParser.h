// LcOpConfigParser: reads a plug-in's configuration file, the text that
// describes a plug-in before and apart from its code: its kind, capability
// bits and version, the texts users see (display name, file format, suffix,
// filter, description), its editable parameters with their types and
// defaults, help, whether the module may be loaded by the embeddable
// control, and an optional table of texts.
//
// The file is line based. "#" lines and lines empty after trimming are
// skipped; a UTF-8 byte-order mark on line 1 followed by a comment or by
// nothing switches texts to UTF-8; "$utf8" and "$mbcs" switch the text
// encoding; every other line is "Key: value". A "Param" line opens a
// parameter block that an optional "Id" line names and a typed value line
// ("Int32", "Float", "LinearFloat", "AngularFloat", "Boolean", "String",
// "Name") closes. "BeginNameTable" reads resource-string lines up to
// "EndNameTable:"; "StringTable" turns every later line into a text of the
// string table. The first line that breaks a rule stops the reading with a
// syntax error and its number; what was read before it stays.
//
// Lines are read in pieces of at most kMaxLine bytes, each counted as a
// line. A zero byte inside a line is damage and a syntax error.
#pragma once

#include <cstddef>
#include <cstdio>

#include "config/LcOpStringTable.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOpConfigParser
{
public:
    enum Status
    {
        eSTATUS_OK = 0,
        eSTATUS_CANT_OPEN = 1,
        eSTATUS_SYNTAX_ERROR = 2
    };

    // The longest piece of a line read at once, in bytes.
    static constexpr int kMaxLine = 1023;
    // What "Type" holds when a file names none; also the policy kind.
    static constexpr int kDefaultType = 3;

    LcOpConfigParser();
    LcOpConfigParser(const LcOpConfigParser &other) = default;
    LcOpConfigParser &operator=(const LcOpConfigParser &other) = default;
    ~LcOpConfigParser() = default;

    // Reads the file at path into this parser. eSTATUS_CANT_OPEN when it
    // cannot be opened; with eSTATUS_SYNTAX_ERROR *line (when given) is the
    // number of the failing line. Reading a second file adds to the first.
    Status ReadConfigFile(const unsigned short *path, int *line);
    // The same over an open file; a relative "HelpFile" is made absolute
    // against dir (kept as written when dir is null).
    Status ReadConfigStream(FILE *file, const unsigned short *dir, int *line);

    int GetType() const { return m_type; }
    unsigned GetCapBits() const { return m_cap_bits; }
    int GetVersion() const { return m_version; }
    const LcUWideString &GetName() const { return m_name; }
    const LcUWideString &GetFormat() const { return m_format; }
    const LcUWideString &GetSuffix() const { return m_suffix; }
    const LcUWideString &GetFilter() const { return m_filter; }
    const LcUWideString &GetDescription() const { return m_description; }
    const LcUWideString &GetComment() const { return m_comment; }
    const LcUString &GetProgId() const { return m_prog_id; }
    int GetDynamicActiveX() const { return m_dynamic_activex; }
    const LcOpStringTable &GetStringTable() const { return m_string_table; }
    const LcOaPropertyVector &GetParameters() const { return m_parameters; }
    const LcUWideString &GetHelpFile() const { return m_help_file; }
    int GetHelpParam() const { return m_help_param; }

    // The kind of a "Type" name, the bit of a capability name; -1 / 0 when
    // the name is none of them (exact, case-sensitive).
    static int FindTypeName(const char *name);
    static unsigned FindCapName(const char *name);

private:
    class Reader;
    friend class Reader;

    int m_type;
    unsigned m_cap_bits;
    int m_version;
    LcUWideString m_name;
    LcUWideString m_format;
    LcUWideString m_suffix;
    LcUWideString m_filter;
    LcUWideString m_description;
    LcUWideString m_comment;
    LcUString m_prog_id;
    int m_dynamic_activex;
    LcOpStringTable m_string_table;
    LcOaPropertyVector m_parameters;
    LcUWideString m_help_file;
    int m_help_param;
};
