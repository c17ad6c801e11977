// Localised resources: language codes from the environment, the ".name" text
// tables (including damaged ones), language variants of files, and data files
// across the search folders with inheritance from an older product.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "error/LcUError.h"
#include "file/FileTestUtil.h"
#include "resource/LcUAutoCLocaleOverride.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "resource/LcUResourceSectionHandle.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Joins the pieces that OutputLogBuffer hands to the callback into one string. The lambda captures
// nothing, so it can pass as a plain function pointer, and the target string travels through the
// user pointer instead.
std::string Log()
{
    std::string log;
    LcUError::OutputLogBuffer([](const char *text, void *user) { *static_cast<std::string *>(user) += text; },
                              &log);
    return log;
}

// Binary mode keeps line ends and encoded bytes as given. The temporary stream closes at the end
// of the statement, so the file is complete on return; the folder must already exist, and a failed
// write is not reported here.
void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Looks a key up and converts the 16-bit text to native bytes for comparison. A missing key gives
// "<absent>", which keeps it apart from a key whose text is empty.
std::string Text(const char *key)
{
    const unsigned short *text = LcUResource::FindString(key);
    return text ? LcUSysFilePosix::ToNative(text) : std::string("<absent>");
}

// Filled by RecordPost and shared by the whole program run, so a test has to clear it before it
// installs the handler and counts messages.
std::vector<std::string> s_posts;

// Error handler that keeps just the message text; a null text is stored as an empty string so that
// the number of posts stays right.
int RecordPost(int, const LcUComponent *, int, const void *, const char *text)
{
    s_posts.push_back(text ? text : "");
    return 1;
}

// A fresh table and search folders for each test, with the language and
// folder variables of the environment under the test's control.
class ResourceTest : public ::testing::Test
{
protected:
    // The environment is saved, cleared and pointed at the scratch folder before Initialise, so
    // the resource code starts under known settings whether it reads them there or later.
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; m_saved is then empty
        // and no variable is touched.
        ASSERT_FALSE(m_folder.Path().empty());
        for (const char *name : {"LANGUAGE", "LC_MESSAGES", "LANG", "XDG_DATA_HOME", "TK_MACHINE_DATA"}) {
            const char *value = getenv(name);
            // The flag records whether the variable was set at all, since a variable set to an
            // empty value must be restored as empty and not removed. The value is copied before
            // unsetenv makes the pointer from getenv unusable.
            m_saved[name] =
                value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string());
            unsetenv(name);
        }
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        setenv("TK_MACHINE_DATA", (m_folder / "machine/tarnwick").c_str(), 1);
        LcUResource::Initialise();
    }
    // Ends the resource code while the test's own variables still hold, then puts each variable
    // back or removes it, so the next test and the rest of the process see the former environment.
    void TearDown() override
    {
        LcUResource::Terminate();
        for (auto &[name, value] : m_saved)
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
    }

    // Reads a table from text; the result of AddStrings.
    int Read(const std::string &text, LcUResourceParser *parser, const char *terminator = nullptr)
    {
        // The size is passed explicitly, so a zero byte inside the text reaches the parser instead
        // of ending the input. The cast is harmless because mode "r" does not write to the string.
        FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        if (text.empty())
            file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        // The parser belongs to the caller, who can ask it for the line number and the encoding
        // state after the file is closed.
        int result = LcUResource::AddStrings(file, terminator, parser);
        std::fclose(file);
        return result;
    }

    // Gives both codes as "primary/secondary", for example "dea/deu", so one comparison covers the
    // pair. A null code becomes "<null>", because a std::string must not be built from a null
    // pointer.
    std::string Primary()
    {
        LcUStringBuffer primary, secondary;
        LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
        return std::string(primary.GetString() ? primary.GetString() : "<null>") + "/" +
               (secondary.GetString() ? secondary.GetString() : "<null>");
    }

    ScratchFolder m_folder;
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

// The codes are worked out on each call: the loop changes the environment without a new Initialise
// and the answers follow. LANGUAGE goes before LC_MESSAGES and that before LANG; an empty LANGUAGE
// counts as unset, and "xx:fr_FR:de" passes over the unknown xx to give fra. With nothing usable
// the answer is enu.
TEST_F(ResourceTest, LanguageCodesComeFromTheEnvironment)
{
    // A null variable means unset, which differs from the empty string in the last row; codes is
    // in the form that Primary returns.
    struct Case
    {
        const char *language, *messages, *lang, *codes;
    } cases[] = {
        {nullptr, nullptr, nullptr, "enu/enu"},
        {nullptr, nullptr, "en_US.UTF-8", "enu/enu"},
        {nullptr, nullptr, "en_GB.UTF-8", "eng/enu"},
        {nullptr, nullptr, "de_DE.UTF-8@euro", "deu/deu"},
        {nullptr, nullptr, "de_AT", "dea/deu"},
        {nullptr, nullptr, "es_ES.UTF-8", "esp/esp"},
        {nullptr, nullptr, "fr_CA", "frc/fra"},
        {nullptr, nullptr, "it", "ita/ita"},
        {nullptr, nullptr, "C.UTF-8", "enu/enu"},
        {nullptr, nullptr, "xx_YY", "enu/enu"},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "jpn/jpn"},
        {"xx:fr_FR:de", "ja_JP", "de_DE", "fra/fra"},
        {"", "ja_JP", "de_DE", "jpn/jpn"},
    };
    // Each row sets or removes all three variables, so nothing from the row before can decide the
    // result.
    for (const Case &c : cases) {
        c.language ? setenv("LANGUAGE", c.language, 1) : unsetenv("LANGUAGE");
        c.messages ? setenv("LC_MESSAGES", c.messages, 1) : unsetenv("LC_MESSAGES");
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        EXPECT_EQ(Primary(), c.codes) << (c.language ? c.language : "-") << " "
                                      << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(ResourceTest, OverrideOfThePrimaryLanguage)
{
    // Japanese is the language of the environment here, so "jpn" in a result shows that the
    // environment, not an override, supplied that code.
    setenv("LANG", "ja_JP.UTF-8", 1);
    LcUResource::OverridePrimaryLang("de", 1); // not three characters: ignored
    EXPECT_EQ(Primary(), "jpn/jpn");
    // Case is ignored, and an override that is not forced brings its own secondary language: FRC
    // gives fra, not the jpn of the environment.
    LcUResource::OverridePrimaryLang("FRC", 0); // a known locale, not forced
    EXPECT_EQ(Primary(), "frc/fra");
    // Emptied first so that the message found below can only come from the calls that follow. It
    // is looked for after Primary, since the code is judged when it is used.
    LcUError::ClearLogBuffer();
    LcUResource::OverridePrimaryLang("xyz", 0); // no such locale: ignored when used
    EXPECT_EQ(Primary(), "jpn/jpn");
    EXPECT_NE(Log().find("LcUResource: Ignoring override xyz: has no lcid\n"), std::string::npos);
    // Forcing replaces the primary code alone; the secondary still comes from the environment,
    // hence deu/jpn and not deu/deu.
    LcUResource::OverridePrimaryLang("DEU", 1); // forced: taken as it is
    EXPECT_EQ(Primary(), "deu/jpn");

    // The lookup from code to number ignores case and answers 0 for an unknown code; the opposite
    // direction reports an unknown number through its return value.
    EXPECT_EQ(LcUResource::LCIDFromLocaleCode("ENG"), 0x0809u);
    EXPECT_EQ(LcUResource::LCIDFromLocaleCode("zzz"), 0u);
    LcUStringBuffer code;
    EXPECT_EQ(LcUResource::LocaleCodeFromLCID(0x0407, &code), 1);
    EXPECT_STREQ(code.GetString(), "deu");
    EXPECT_EQ(LcUResource::LocaleCodeFromLCID(0x7777, &code), 0);
}

TEST_F(ResourceTest, TableDefinitionsSingleLineNextLineAndBlock)
{
    LcUResourceParser parser;
    ASSERT_EQ(Read("# texts\n"
                   "title=Hello\n"
                   "title2=\n"
                   "# a comment between key and value\n"
                   "\n"
                   "World   \n"
                   "help={\n"
                   "line one\n"
                   "  # not a comment inside a block\n"
                   "}  rest ignored\n"
                   "key = x\n"
                   "crlf=y\r\n"
                   "title=Replaced\n",
                   &parser),
              1);
    // Comments, blank lines and the lines of a block all count, so the number after a successful
    // read is that of the last line, 13 here.
    EXPECT_EQ(parser.GetLineNumber(), 13);
    // A later definition of the same key replaces the earlier one without an error.
    EXPECT_EQ(Text("title"), "Replaced");
    // The value was left open after "=", so the parser passes over the comment and the blank line
    // and takes "World", without its trailing spaces.
    EXPECT_EQ(Text("title2"), "World");
    // Inside a block lines are kept as they are, with indentation, "#" and line ends, until a line
    // that starts with "}".
    EXPECT_EQ(Text("help"), "line one\n  # not a comment inside a block\n");
    // The key is everything in front of "=", including the space, while the value loses its
    // leading space. "key = x" therefore defines "key " and not "key".
    EXPECT_EQ(Text("key "), "x");
    EXPECT_EQ(Text("key"), "<absent>");
    EXPECT_EQ(Text("crlf"), "y");
}

TEST_F(ResourceTest, TableEncodingsAndOptions)
{
    {
        // A byte-order mark and a comment: UTF-8.
        LcUResourceParser parser;
        ASSERT_EQ(Read("\xEF\xBB\xBF# utf-8\ndeg=90\xC2\xB0\n", &parser), 1);
        EXPECT_EQ(parser.IsUTF8(), 1);
        EXPECT_EQ(Text("deg"), "90\xC2\xB0");
    }
    {
        // A mark in front of a definition does not become part of its key.
        LcUResourceParser parser;
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // in one piece, the "f" of "first" would become part of \xBF.
        ASSERT_EQ(Read("\xEF\xBB\xBF"
                       "first=1\n",
                       &parser),
                  1);
        EXPECT_EQ(Text("first"), "1");
    }
    {
        LcUResourceParser parser;
        // The directives switch the encoding from their line onwards. Text read under $utf8 stays
        // as decoded, and IsUTF8 tells the state at the end, which $mbcs has turned off.
        ASSERT_EQ(Read("$utf8\na=\xC3\xA9\n$mbcs\nb=c\n", &parser), 1);
        EXPECT_EQ(parser.IsUTF8(), 0);
        EXPECT_EQ(Text("a"), "\xC3\xA9");
    }
}

// Damaged and truncated tables fail at the right line; what came before stays.
TEST_F(ResourceTest, DamagedTablesFailAtTheFailingLine)
{
    struct Case
    {
        // A std::string and not a char pointer, because one row holds a zero byte that has to be
        // counted in the length.
        std::string text;
        int line;
    } cases[] = {
        {"a=1\njust text\nb=2\n", 2},
        {"a=1\n$unknown\n", 2},
        {"a=1\nb=", 2},                                 // value never comes
        {"a=1\nb={\nsome text\n", 3},                   // block never closed
        {"a=1\nb=" + std::string(1100, 'x') + "\n", 2}, // longer than a line may be
        {"a=1\nb=x" + std::string(1, '\0') + "y\n", 2}, // a zero byte
        {"a=1\n$utf8\nb=\xC3\n", 3},                    // broken UTF-8
        {"a=1\n=\n", 2},                                // empty key waits for a value that never comes
    };
    // Each row starts with an empty table; otherwise "a" from an earlier row would satisfy the
    // check even if this row had lost it.
    for (const Case &c : cases) {
        LcUResource::Terminate();
        LcUResource::Initialise();
        LcUResourceParser parser;
        EXPECT_EQ(Read(c.text, &parser), 0) << c.line;
        EXPECT_EQ(parser.GetLineNumber(), c.line);
        EXPECT_EQ(Text("a"), "1");
        EXPECT_EQ(Text("b"), "<absent>");
    }
    // The longest allowed line is read.
    LcUResourceParser parser;
    // "c=" takes two bytes, so kMaxLine - 2 letters make a line of exactly kMaxLine bytes, not
    // counting the line end.
    EXPECT_EQ(Read("c=" + std::string(LcUResourceParser::kMaxLine - 2, 'y') + "\n", &parser), 1);
    EXPECT_EQ(Text("c").size(), static_cast<size_t>(LcUResourceParser::kMaxLine - 2));
}

TEST_F(ResourceTest, TableWithTerminatorStopsAndGoesOn)
{
    std::string text = "a=1\nEND\nb=2\n";
    FILE *file = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(file, nullptr);
    LcUResourceParser parser;
    // Reading stops just after the END line and leaves the file there, so b is not defined yet.
    EXPECT_EQ(LcUResource::AddStrings(file, "END", &parser), 1);
    EXPECT_EQ(Text("a"), "1");
    EXPECT_EQ(Text("b"), "<absent>");
    // The rest of the file, read on with the same parser: the terminator is
    // expected and the file ends first.
    EXPECT_EQ(LcUResource::AddStrings(file, "END", &parser), 0);
    // The line number runs on across calls that share a parser: two lines in the first call and
    // one in the second make 3. The definition of b stays although the call failed.
    EXPECT_EQ(parser.GetLineNumber(), 3);
    EXPECT_EQ(Text("b"), "2");
    std::fclose(file);

    // A terminator that arrives while a key still waits for its value is an error, reported at the
    // terminator's own line.
    LcUResourceParser pending;
    EXPECT_EQ(Read("a=\nEND\n", &pending, "END"), 0);
    EXPECT_EQ(pending.GetLineNumber(), 2);
}

TEST_F(ResourceTest, MissingKeysAnswerWithTheKeyOrTheFallback)
{
    LcUResource::AddString("there", U(u"Da"));
    LcUWideStringBuffer out;
    EXPECT_EQ(LcUResource::FindString("there", &out), 1);
    EXPECT_EQ(T(out), "Da");
    // The answer 0 marks the key as missing, but the buffer still receives the key itself, so a
    // caller that ignores the result has something to show.
    EXPECT_EQ(LcUResource::FindString("missing.key", &out), 0);
    EXPECT_EQ(T(out), "missing.key");
    EXPECT_EQ(LcUResource::FindString("missing.key", U(u"fallback")), U(u"fallback"));
    EXPECT_EQ(LcUResource::HasString("there"), 1);
    EXPECT_EQ(LcUResource::HasString("missing.key"), 0);
    // A removed text is missing again; removing a missing key does nothing.
    LcUResource::RemoveString("there");
    EXPECT_EQ(LcUResource::HasString("there"), 0);
    EXPECT_EQ(LcUResource::FindString("there", &out), 0);
    LcUResource::RemoveString("there");
    LcUResource::RemoveString(nullptr);
}

TEST_F(ResourceTest, FolderOfTablesLoadsTheBestLanguageOfEach)
{
    std::string dir = m_folder / "tables";
    mkdir(dir.c_str(), 0755);
    WriteText(dir + "/menus.name", "menu=Plain\n");
    WriteText(dir + "/menus_deu.name", "menu=Deutsch\n");
    WriteText(dir + "/tools_jpn.name", "tool=Japanese\n");
    // The definition before the bad line must survive and the one after it must not appear; the
    // other tables of the folder must load all the same.
    WriteText(dir + "/broken.name", "ok=1\nno equals here\nlate=2\n");
    // Has the wrong ending. If it were read, "Never" could turn up as the text of "menu".
    WriteText(dir + "/readme.txt", "menu=Never\n");
    std::u16string wideDir = W(dir);

    struct Case
    {
        const char *force, *menu;
    } cases[] = {{"deu", "Deutsch"}, {"fra", "Plain"}, {"enu", "Plain"}};
    for (const Case &c : cases) {
        LcUResource::Terminate();
        LcUResource::Initialise();
        LcUResource::OverridePrimaryLang(c.force, 1);
        s_posts.clear();
        // The handler is installed just around the load, so the count below covers the messages of
        // this one call.
        LcUError::SetHandler(RecordPost, LcUError::eERROR, "LcUResource");
        LcUResource::AddStrings(U(wideDir.c_str()), nullptr, nullptr);
        LcUError::RemoveHandler(LcUError::eERROR, "LcUResource");
        EXPECT_EQ(Text("menu"), c.menu) << c.force;
        // The tools table exists in Japanese alone, which no row asks for, yet it is loaded: a
        // table in a foreign language is preferred to none.
        EXPECT_EQ(Text("tool"), "Japanese");
        EXPECT_EQ(Text("ok"), "1");
        EXPECT_EQ(Text("late"), "<absent>");
        // Fatal on purpose, because the next line reads the first element.
        ASSERT_EQ(s_posts.size(), 1u);
        EXPECT_EQ(s_posts[0], "Syntax error in " + dir + "/broken.name at line 2\n");
    }
    // A language named by the caller comes first.
    LcUResource::Terminate();
    LcUResource::Initialise();
    LcUResource::AddStrings(U(wideDir.c_str()), "deu", nullptr);
    EXPECT_EQ(Text("menu"), "Deutsch");
}

TEST_F(ResourceTest, ResourceFileVariantsInOrder)
{
    std::string dir = m_folder / "res";
    mkdir(dir.c_str(), 0755);
    std::u16string base = W(dir + "/help");
    std::u16string suffix = u".chm";
    setenv("LANG", "de_AT.UTF-8", 1); // primary dea, secondary deu
    // Files present, and which one is found; each row adds to the folder, from
    // the weakest candidate to the strongest.
    struct Case
    {
        // file is the one added in this row, null for none; found is the name expected afterwards,
        // null if nothing matches.
        const char *file, *found;
    } cases[] = {
        {nullptr, nullptr},
        {"Help_KOR.CHM", "Help_KOR.CHM"},
        {"help_eng.chm", "help_eng.chm"},
        {"help_enu.chm", "help_enu.chm"},
        {"help.chm", "help.chm"},
        {"help_deu.chm", "help_deu.chm"},
        {"help_dea.chm", "help_dea.chm"},
    };
    for (const Case &c : cases) {
        // Files pile up from row to row, so each new one has to win over all those before it. Read
        // upwards, the rows give the order of search: primary, secondary, no language, enu, eng,
        // then any other language.
        if (c.file)
            WriteText(dir + "/" + c.file, "x");
        LcUWideStringBuffer out;
        int found = LcUResource::FindResourceFile(U(base.c_str()), U(suffix.c_str()), &out);
        EXPECT_EQ(found, c.found ? 1 : 0);
        // When nothing is found, out still holds the last fixed name tried, help_eng.chm. The
        // Help_KOR.CHM row shows that upper and lower case are matched alike and that the name is
        // returned as it stands on disk.
        EXPECT_EQ(T(out), c.found ? dir + "/" + c.found : dir + "/help_eng.chm") << (c.file ? c.file : "-");
    }
    WriteText(dir + "/help_ita.chm", "x");
    LcUWideStringBuffer out;
    // Languages named by the caller come before those of the environment: xxx has no file, so ita
    // is taken although help_dea.chm is present.
    EXPECT_EQ(LcUResource::FindResourceFile(U(base.c_str()), U(suffix.c_str()), &out, "xxx", "ita"), 1);
    EXPECT_EQ(T(out), dir + "/help_ita.chm");
    // out may hold the base itself.
    out = U(base.c_str());
    EXPECT_EQ(LcUResource::FindResourceFile(out, U(suffix.c_str()), &out), 1);
    EXPECT_EQ(T(out), dir + "/help_dea.chm");
}

TEST_F(ResourceTest, DataFilesAcrossSearchFoldersAndInheritance)
{
    LcUResource::SetAppName(U(u"Tarnwick"));
    LcUResource::SetInheritAppName(U(u"OldApp"));
    std::string install = m_folder / "install";
    mkdir(install.c_str(), 0755);
    std::u16string wideInstall = W(install);
    // The product names and the installation folder are set before any folder is asked for, since
    // the search paths below are built from them.
    LcUResource::SetInstallDir(U(wideInstall.c_str()));
    std::string user = m_folder / "data/tarnwick", inherit = m_folder / "data/oldapp";
    // The user folder is XDG_DATA_HOME plus the product name in lower case, so "Tarnwick" becomes
    // data/tarnwick; TK_MACHINE_DATA is taken whole, with nothing added.
    EXPECT_EQ(T(LcUWideStringBuffer(LcUResource::GetDataSearchDir(LcUResource::eSearchUser))), user);
    EXPECT_EQ(T(LcUWideStringBuffer(LcUResource::GetDataSearchDir(LcUResource::eSearchLocal))),
              m_folder / "machine/tarnwick");
    struct stat st;
    EXPECT_EQ(stat(user.c_str(), &st), 0);    // made
    EXPECT_NE(stat(inherit.c_str(), &st), 0); // inherit folders are not made

    mkdir(inherit.c_str(), 0755);
    mkdir((inherit + "/rules").c_str(), 0755);
    WriteText(inherit + "/rules/rules", "old");
    LcUWideStringBuffer out;
    // Mask 17: user and user inherit. The first answer is the old file, which
    // is copied into the user folder; the next call finds the copy.
    EXPECT_EQ(LcUResource::FindDataFile(U(u"rules"), "rules", &out, 17), 1);
    EXPECT_EQ(T(out), inherit + "/rules/rules");
    EXPECT_EQ(LcUResource::FindDataFile(U(u"rules"), "rules", &out, 17), 1);
    EXPECT_EQ(T(out), user + "/rules/rules");
    // Not selected by the mask.
    EXPECT_EQ(LcUResource::FindDataFile(U(u"rules"), "rules", &out, 8), 0);

    // Language variants of data files.
    mkdir((install + "/rules").c_str(), 0755);
    WriteText(install + "/rules/names_enu.txt", "x");
    EXPECT_EQ(LcUResource::FindResourceDataFile(U(u"rules"), U(u"names"), U(u".txt"), &out), 1);
    EXPECT_EQ(T(out), install + "/rules/names_enu.txt");

    // Listing: a name in the user folder hides the same name in the installation.
    WriteText(install + "/rules/rules", "install");
    WriteText(install + "/rules/extra", "install");
    LcUResourceSectionHandle *section = LcUResource::OpenSection("rules", LcUResource::kSearchAll);
    ASSERT_NE(section, nullptr);
    std::map<std::string, std::string> listed;
    // The handle starts on the first entry, if there is one, so IsValid is asked before the names
    // are read and Next comes after.
    for (; section->IsValid(); section->Next()) {
        LcUWideStringBuffer name, full;
        section->GetNameW(&name);
        section->GetFullNameW(&full);
        listed[T(name)] = T(full);
    }
    LcUResource::CloseSection(section);
    std::map<std::string, std::string> expected = {{"rules", user + "/rules/rules"},
                                                   {"names_enu.txt", install + "/rules/names_enu.txt"},
                                                   {"extra", install + "/rules/extra"}};
    // Comparing the whole map also shows that no further names are listed, and that "rules"
    // appears with the path of the copy made in the user folder above.
    EXPECT_EQ(listed, expected);
}

TEST_F(ResourceTest, CLocaleOverrideIsScopedToTheThread)
{
    {
        LcUAutoCLocaleOverride scope;
        EXPECT_TRUE(scope.IsActive());
        char text[32];
        // printf takes its decimal sign from the current locale; under one with a decimal comma,
        // and without the override, this would give "1,5".
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        EXPECT_STREQ(text, "1.5");
    }
    {
        LcUAutoCLocaleOverride numeric(LC_NUMERIC);
        EXPECT_TRUE(numeric.IsActive());
    }
    // An unknown locale name leaves the override inactive, which a caller can learn only by asking
    // IsActive.
    LcUAutoLocaleOverride bogus(LC_NUMERIC, "no_SUCH.locale");
    EXPECT_FALSE(bogus.IsActive());
}

} // namespace
