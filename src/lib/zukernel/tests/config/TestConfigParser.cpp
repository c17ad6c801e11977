// Configuration files of plug-ins: the settings, parameter blocks, name
// tables and string tables they hold, the syntax errors with the lines they
// are reported at, and damaged files that must end in an error, never in a
// crash.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigTestText.h"
#include "config/LcOpConfigParser.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// Parses text as a whole configuration file.
LcOpConfigParser::Status Parse(const std::string &text, LcOpConfigParser *parser, int *line)
{
    // fmemopen wants a writable buffer, hence the copy. An empty text goes through an empty
    // temporary file, because fmemopen may refuse a size of zero. The size is passed explicitly,
    // so zero bytes inside the text reach the parser.
    std::string copy = text;
    FILE *file = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "r");
    if (!file)
        return LcOpConfigParser::eSTATUS_CANT_OPEN;
    LcOpConfigParser::Status status = parser->ReadConfigStream(file, nullptr, line);
    std::fclose(file);
    return status;
}

struct Case
{
    const char *m_what;
    // A std::string rather than a C string, so that a row can hold a zero byte by giving its
    // length, as the one with 10 bytes does.
    std::string m_text;
    LcOpConfigParser::Status m_status;
    int m_line; // the error line; unchecked for eSTATUS_OK
    // Empty where there is nothing more to look at. The loop tests it first, because calling an
    // empty std::function throws.
    std::function<void(const LcOpConfigParser &)> m_check;
};

const LcOpConfigParser::Status kOk = LcOpConfigParser::eSTATUS_OK;
const LcOpConfigParser::Status kSyntax = LcOpConfigParser::eSTATUS_SYNTAX_ERROR;

} // namespace

TEST(ConfigParser, FreshParserHoldsTheDefaults)
{
    LcOpConfigParser parser;
    // These are the values left when a file does not set them. The -1 of the version and the help
    // context tells "not given" from a 0 in the file.
    EXPECT_EQ(parser.GetType(), 3);
    EXPECT_EQ(parser.GetCapBits(), 0u);
    EXPECT_EQ(parser.GetVersion(), -1);
    EXPECT_EQ(parser.GetHelpParam(), -1);
    EXPECT_EQ(parser.GetDynamicActiveX(), 0);
    EXPECT_EQ(parser.GetParameters().Size(), 0);
    EXPECT_EQ(parser.GetStringTable().GetSize(), 0);
}

TEST(ConfigParser, CaseTable)
{
    const Case cases[] = {
        {"mark and comment on line 1 switch to UTF-8", "\xEF\xBB\xBF# plug-in\nName: \xC3\xA9t\xC3\xA9\n",
         kOk, 0, [](const LcOpConfigParser &p) { EXPECT_EQ(Utf8(p.GetName()), "\xC3\xA9t\xC3\xA9"); }},
        {"mark followed by a setting is part of the key", "\xEF\xBB\xBFType: ePLUGIN_SCENE\n", kSyntax, 1,
         nullptr},
        {"type by name", "Type: ePLUGIN_SCENE\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetType(), 0); }},
        {"no type line leaves 3", "Version: 2\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             EXPECT_EQ(p.GetType(), 3);
             EXPECT_EQ(p.GetVersion(), 2);
         }},
        {"unknown type", "Type: ePLUGIN_NONE\n", kSyntax, 1, nullptr},
        {"capability names joined by bars", "CapBits: eCAP_LOAD|eCAP_LOAD_PROGRESS\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetCapBits(), 0x5u); }},
        {"module-wide capability bits", "CapBits: eCAP_NO_DELAY|eCAP_IGNORE_LOAD_ERROR\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetCapBits(), 0x12000000u); }},
        {"blanks beside a bar", "CapBits: eCAP_LOAD | eCAP_LOAD_PROGRESS\n", kSyntax, 1, nullptr},
        {"suffix without dot", "Suffix: tkd\n", kSyntax, 1, nullptr},
        {"filter without asterisk", "Filter: .tkd\n", kSyntax, 1, nullptr},
        {"filter of two patterns, suffix with dot", "Suffix: .dwg\nFilter: *.dwg;*.dxf\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             EXPECT_EQ(Utf8(p.GetFilter()), "*.dwg;*.dxf");
             EXPECT_EQ(Utf8(p.GetSuffix()), ".dwg");
         }},
        {"help context -1", "HelpParam: -1\n", kSyntax, 1, nullptr},
        {"help context 0", "HelpParam: 0\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetHelpParam(), 0); }},
        {"a parameter block with id", "Param: Line width\nId: line_width\nLinearFloat: 0.5\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // A failed ASSERT in a check returns from that lambda alone, and the loop goes on
             // with the next row. Param gives the display name, Id the internal one.
             ASSERT_EQ(p.GetParameters().Size(), 1);
             const LcOaProperty *property = p.GetParameters()[0];
             EXPECT_EQ(Utf8(property->GetUserNameA()), "Line width");
             EXPECT_STREQ(property->GetInternalName(), "line_width");
             EXPECT_EQ(property->GetValue().GetType(), LcOaData::eTYPE_LINEAR_FLOAT);
             EXPECT_EQ(p.GetParameters().GetSafeLinearFloat(0), 0.5);
         }},
        {"a file ending in an open block", "Name: A\nParam: Quality\n", kSyntax, 3, nullptr},
        {"a file ending after Id", "Param: Quality\nId: q", kSyntax, 3, nullptr},
        {"a Name value is the default, not a display name", "Param: Scale\nName: other\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // Inside a parameter block Name is a value of type name, so the plug-in's own name
             // stays empty. Without an Id line the Param text, "Scale", is the internal name too.
             ASSERT_EQ(p.GetParameters().Size(), 1);
             EXPECT_TRUE(p.GetName().IsEmpty());
             LcOaName *value = p.GetParameters().GetSafeName(0);
             ASSERT_NE(value, nullptr);
             EXPECT_STREQ(value->GetInternalName(), "other");
             EXPECT_STREQ(p.GetParameters()[0]->GetInternalName(), "Scale");
         }},
        {"typed parameters",
         "Param: A\nInt32: -7\nParam: B\nBoolean: 1\nParam: C\nString: x y\nParam: D\nFloat: 1e3\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // A value line closes its block, so the next Param opens a new one and the indices
             // follow the file: A is 0, D is 3.
             ASSERT_EQ(p.GetParameters().Size(), 4);
             EXPECT_EQ(p.GetParameters().GetSafeInt32(0), -7);
             EXPECT_EQ(p.GetParameters().GetSafeBoolean(1), 1);
             EXPECT_EQ(Utf8(p.GetParameters().GetSafeWideString(2)), "x y");
             EXPECT_EQ(p.GetParameters()[3]->GetValue().GetType(), LcOaData::eTYPE_FLOAT);
         }},
        {"a Boolean that is not 0 or 1", "Param: B\nBoolean: 2\n", kSyntax, 2, nullptr},
        {"an Int32 that is no number", "Param: A\nInt32: abc\n", kSyntax, 2, nullptr},
        {"an Int32 with two signs", "Param: A\nInt32: --3\n", kSyntax, 2, nullptr},
        {"a Version with two signs", "Version: +-3\n", kSyntax, 1, nullptr},
        {"a Float with two signs", "Param: A\nFloat: --3\n", kSyntax, 2, nullptr},
        {"Param inside a block", "Param: A\nParam: B\n", kSyntax, 2, nullptr},
        {"a setting key inside a block", "Param: A\nVersion: 1\n", kSyntax, 2, nullptr},
        {"string table lines are texts", "Name: N\nStringTable:\nType: ePLUGIN_SET\n$utf8\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // What follows StringTable is text up to the end of the file: the Type line leaves
             // the type at its default 3, and $utf8 is not taken as an option.
             EXPECT_EQ(p.GetType(), 3);
             ASSERT_EQ(p.GetStringTable().GetSize(), 2);
             EXPECT_EQ(Utf8(p.GetStringTable().GetString(0)), "Type: ePLUGIN_SET");
             EXPECT_EQ(Utf8(p.GetStringTable().GetString(1)), "$utf8");
         }},
        {"a blank before the colon", "Name :x\n", kSyntax, 1, nullptr},
        {"DynamicActiveX in lower case", "DynamicActiveX: yes\n", kSyntax, 1, nullptr},
        {"DynamicActiveX YES and numbers", "DynamicActiveX: YES\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetDynamicActiveX(), 1); }},
        {"an integer read in part", "Version: 12abc\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(p.GetVersion(), 12); }},
        {"a key given twice keeps the last", "Name: a\nName: b\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_EQ(Utf8(p.GetName()), "b"); }},
        {"empty display name", "Name:\n", kSyntax, 1, nullptr},
        {"empty comment is allowed", "Comment:\nProgId: Tk.Plugin.1\n", kOk, 0,
         [](const LcOpConfigParser &p) { EXPECT_STREQ(p.GetProgId().GetString(), "Tk.Plugin.1"); }},
        {"unknown option line", "$latin1\n", kSyntax, 1, nullptr},
        {"unknown key", "Colour: red\n", kSyntax, 1, nullptr},
        {"line without colon", "Name\n", kSyntax, 1, nullptr},
        {"comments and blank lines count", "# c\n\n   \nBogus\n", kSyntax, 4, nullptr},
        {"trailing blanks and CR LF are trimmed", "Name: N \t\r\nVersion: 3\r\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // The Name line ends in a blank, a tab and CR LF; without the trimming these would
             // become part of the name.
             EXPECT_EQ(Utf8(p.GetName()), "N");
             EXPECT_EQ(p.GetVersion(), 3);
         }},
        {"a long line is read in pieces", "Comment: " + std::string(1500, 'x') + "\n", kSyntax, 2, nullptr},
        {"a zero byte in a line", std::string("Name: a\0b\n", 10), kSyntax, 1, nullptr},
        {"bytes that are not UTF-8 in UTF-8 mode", "$utf8\nName: \xC0\xAF\n", kSyntax, 2, nullptr},
        {"a name table", "BeginNameTable:\ntkcfg_test_key=Table text\nEndNameTable:\nName: N\n", kOk, 0,
         [](const LcOpConfigParser &p) {
             // The entry goes into the process-wide table, not into the parser, so it is looked up
             // there. That Name is read afterwards shows that EndNameTable leads back to the
             // settings.
             EXPECT_EQ(Utf8(LcUResource::FindString("tkcfg_test_key")), "Table text");
             EXPECT_EQ(Utf8(p.GetName()), "N");
         }},
        {"lines after a name table keep their numbers", "BeginNameTable:\n# c\na=b\nEndNameTable:\nBogus\n",
         kSyntax, 5, nullptr},
        {"a name table line without '='", "BeginNameTable:\nkey text\nEndNameTable:\n", kSyntax, 2, nullptr},
        {"a name table without its end", "Name: N\nBeginNameTable:\nk1=v\n", kSyntax, 4, nullptr},
        {"an empty file", "", kOk, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        LcOpConfigParser parser;
        // No row expects -100, so a syntax error reported without setting the line fails the
        // comparison below.
        int line = -100;
        EXPECT_EQ(Parse(c.m_text, &parser, &line), c.m_status);
        if (c.m_status == kSyntax) {
            EXPECT_EQ(line, c.m_line);
        }
        if (c.m_check)
            c.m_check(parser);
    }
}

TEST(ConfigParser, CopiesAreDeep)
{
    LcOpConfigParser parser;
    int line = 0;
    ASSERT_EQ(Parse("Name: N\nParam: P\nInt32: 4\nStringTable:\nabc\n", &parser, &line), kOk);
    LcOpConfigParser copy(parser);
    // Overwrites the source once the copy is made. If the copy shared storage with it, the checks
    // below would find the defaults or dead data instead of the values read.
    parser = LcOpConfigParser();
    EXPECT_EQ(Utf8(copy.GetName()), "N");
    ASSERT_EQ(copy.GetParameters().Size(), 1);
    EXPECT_EQ(copy.GetParameters().GetSafeInt32(0), 4);
    ASSERT_EQ(copy.GetStringTable().GetSize(), 1);
    EXPECT_EQ(Utf8(copy.GetStringTable().GetString(0)), "abc");
}

class ConfigFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkcfg-XXXXXX";
        // mkdtemp replaces the six X in place, so m_dir holds the real folder name from here on. A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
    }
    void TearDown() override
    {
        // The files go first, since rmdir removes an empty folder only. A file put into m_dir by
        // other means than Write is not in m_files and would keep the folder in place.
        for (const std::string &file : m_files)
            unlink(file.c_str());
        rmdir(m_dir.c_str());
    }
    std::string Write(const std::string &name, const std::string &text)
    {
        std::string path = m_dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        m_files.push_back(path);
        return path;
    }

    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(ConfigFileTest, HelpFileIsMadeAbsoluteAgainstTheFilesFolder)
{
    // The help file itself is not created: the path must come from joining it to the folder,
    // whether or not anything exists there.
    std::string path = Write("libzupfoo0.cfg", "HelpFile: help/zupfoo.html\nHelpParam: 12\n");
    LcOpConfigParser parser;
    int line = 0;
    ASSERT_EQ(parser.ReadConfigFile(Wide(path.c_str()), &line), kOk);
    EXPECT_EQ(Utf8(parser.GetHelpFile()), m_dir + "/help/zupfoo.html");
    EXPECT_EQ(parser.GetHelpParam(), 12);
}

TEST_F(ConfigFileTest, MissingFileCannotBeOpened)
{
    LcOpConfigParser parser;
    int line = 0;
    // The folder is new for this test and nothing is written into it, so opening must fail. A null
    // path has to end in the same status.
    std::string path = m_dir + "/absent.cfg";
    EXPECT_EQ(parser.ReadConfigFile(Wide(path.c_str()), &line), LcOpConfigParser::eSTATUS_CANT_OPEN);
    EXPECT_EQ(parser.ReadConfigFile(nullptr, &line), LcOpConfigParser::eSTATUS_CANT_OPEN);
}

// Every cut of a well-formed file reads to its end or stops at a syntax
// error; a cut inside the parameter block is always an error.
TEST(ConfigParser, TruncatedFilesEndInAnError)
{
    const std::string good = "Type: ePLUGIN_SCENE\nName: Test\nSuffix: .tst\nParam: Width\nId: width\n"
                             "LinearFloat: 2.5\nBeginNameTable:\nwidth=Breite\nEndNameTable:\nHelpParam: 3\n";
    size_t blockStart = good.find("Param:");
    // In good, "Param:" starts at offset 44 and blockEnd is 81, just past the 2 of "LinearFloat:
    // 2". The strict check below thus covers cuts 51 to 79, from the blank after "Param:" to the
    // colon after LinearFloat, where a block is open but has no value. From cut 81 on the value is
    // there.
    size_t blockEnd = good.find("LinearFloat: 2.5") + std::string("LinearFloat: 2").size();
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        SCOPED_TRACE(cut);
        LcOpConfigParser parser;
        int line = 0;
        LcOpConfigParser::Status status = Parse(good.substr(0, cut), &parser, &line);
        EXPECT_TRUE(status == kOk || status == kSyntax);
        if (cut > blockStart + 6 && cut < blockEnd - 1) {
            EXPECT_EQ(status, kSyntax);
        }
    }
    LcOpConfigParser parser;
    int line = 0;
    EXPECT_EQ(Parse(good, &parser, &line), kOk);
}

// Every byte of a file replaced by a few damaging values ends in a status,
// never a crash or a hang, and the status says what the damage did: a NUL
// byte, a damaged keyword and a damaged enumerated value or number are
// syntax errors at the damaged line; a damaged free text is read as it now
// stands; anything else (a line split or joined, a line turned into a
// comment) reads, or is a syntax error at the damaged line or the one split
// off it.
TEST(ConfigParser, CorruptedFilesNeverCrash)
{
    const std::string good = "Type: ePLUGIN_SCENE\nCapBits: eCAP_LOAD|eCAP_LOAD_PROGRESS\nName: Test\n"
                             "Param: Width\nId: width\nLinearFloat: 2.5\nStringTable:\nabc\n";
    // An array and not a string, so the leading zero byte is an entry like the others. The byte FF
    // occurs in no valid UTF-8 text.
    const char damage[] = {'\0', '\n', ':', '|', '\xFF', '$', '#'};
    const size_t name = good.find("Test");
    int checked = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        // The damaged byte's line: its number, where it starts, its colon.
        const size_t before = i == 0 ? std::string::npos : good.rfind('\n', i - 1);
        // The search starts at i - 1 so that a newline belongs to the line it ends. For byte 0
        // there is nothing before it, and i - 1 would wrap round.
        const size_t start = before == std::string::npos ? 0 : before + 1;
        const int number = 1 + (int)std::count(good.begin(), good.begin() + (long)start, '\n');
        // A string table's entries have no keyword.
        const size_t end = good.find('\n', start);
        const size_t found = good.find(':', start);
        // A colon found on a later line, or none at all, does not count. For the entry abc colon
        // becomes start, so key is empty and inKey is false for the whole line.
        const size_t colon = found < end ? found : start;
        const std::string key = good.substr(start, colon - start);
        const bool enumerated = key == "Type" || key == "CapBits";
        const bool numeric = key == "LinearFloat";
        for (char d : damage) {
            if (good[i] == d)
                continue;
            SCOPED_TRACE(testing::Message() << "byte " << i << " of line " << number << " made " << (int)d);
            std::string bad = good;
            bad[i] = d;
            LcOpConfigParser parser;
            int line = 0;
            const LcOpConfigParser::Status status = Parse(bad, &parser, &line);
            // Two kinds of damage do not make a bad keyword: a '#' as first byte turns the line
            // into a comment, and a newline splits it. Both are left to the last two branches.
            const bool inKey = i < colon && !(d == '#' && i == start) && d != '\n';
            const bool inValue = i > colon + 1 && i < end;
            // colon + 1 is the blank, so the value starts at colon + 2. For the number that is the
            // 2 of 2.5, without which there is nothing to read.
            if (d == '\0' || inKey || (enumerated && inValue && d != '\n') || (numeric && i == colon + 2)) {
                EXPECT_EQ(status, kSyntax);
                EXPECT_EQ(line, number);
                ++checked;
            } else if (i >= name && i < name + 4 && d != '\n' && d != '\xFF') {
                ASSERT_EQ(status, kOk);
                LcUStringBuffer read;
                LcUWideString::ExtractUTF8String(parser.GetName().GetString(), &read);
                // The expected name is cut from the damaged text at the same place: with the 'e'
                // turned into ':' it must read "T:st".
                EXPECT_EQ(std::string(read.GetString() ? read.GetString() : ""), bad.substr(name, 4));
                ++checked;
            } else if (numeric && inValue && d != '\n') {
                // A number is read as far as it goes: "2.5" damaged after
                // its first digit is 2.
                ASSERT_EQ(status, kOk);
                ASSERT_EQ(parser.GetParameters().Size(), 1);
                EXPECT_EQ(parser.GetParameters().GetSafeLinearFloat(0), 2.0);
                ++checked;
            } else if (status == kSyntax) {
                // A newline inside "Width" leaves "dth" as a line of its own, which is an error at
                // number + 1; one inside "Param" leaves a line without colon at number itself.
                EXPECT_TRUE(line == number || line == number + 1) << line;
            } else {
                EXPECT_EQ(status, kOk);
            }
        }
    }
    // Keeps the test from passing with few real checks: good has 126 bytes, so more than 378 of
    // the damaged files must have reached a branch with an exact expectation.
    EXPECT_GT(checked, (int)good.size() * 3);
}

// The fuzz target's seeds are well-formed files of every feature.
TEST(ConfigParser, FuzzSeedsReadWhole)
{
    // TK_TEST_DATA_DIR is cut at its last "/tests/data", so the seed folder is found beside the
    // tests folder.
    std::string folder = TK_TEST_DATA_DIR;
    folder = folder.substr(0, folder.rfind("/tests/data")) + "/fuzz/corpus/FuzzConfigRead/";
    for (const char *seed : {"scene.cfg", "params.cfg", "tables.cfg"}) {
        SCOPED_TRACE(seed);
        LcOpConfigParser parser;
        int line = 0;
        EXPECT_EQ(parser.ReadConfigFile(Wide((folder + seed).c_str()), &line), kOk) << line;
    }
    // The seeds' name table enters texts for the whole process; they go
    // again, or a later test would see its parameter names translated.
    for (const char *key : {"line_width", "long", "block"})
        LcUResource::RemoveString(key);
}
