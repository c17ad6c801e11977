// Message catalogues: the file syntax (continuation lines, contexts,
// escapes, syntax errors), a UTF-8 catalogue with a byte-order mark and its
// WINDOWS-1252 copy made with iconv giving the same texts, the built-in
// texts, message-reference names, bare table names only, texts checked
// against the English conversions, offsets beyond 1 MiB, the file limit,
// the predefined names, the catalogue the kit ships, and two threads
// looking messages up at once.
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Strings and other arguments go into separate lists, each in order of arrival. A syntax error
// with file, line and word is thus kept as texts {file, word} and words {line}.
struct Heard
{
    LtNat32 number;
    std::vector<std::string> texts;
    std::vector<LtNat32> words;
};

std::vector<Heard> &Notifications()
{
    static std::vector<Heard> heard;
    return heard;
}

int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments, LtNat32 count)
{
    Heard h{number, {}, {}};
    for (LtNat32 i = 0; i < count; ++i) {
        // A null string is stored as an empty one, because building a std::string from null is
        // undefined. Arguments of other types are read as 32-bit integers whatever their type
        // says.
        if (arguments[i].type == LtTypeString)
            h.texts.push_back(arguments[i].value.str ? arguments[i].value.str : "");
        else
            h.words.push_back(arguments[i].value.n32);
    }
    Notifications().push_back(h);
    return 0;
}

void Write(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the bytes as given, which the byte-order mark and the single-byte copy
    // need. The temporary stream closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Turns a missing text into a visible word. A null can then be compared like any string and stays
// distinct from an empty text.
std::string Text(const char *s)
{
    return s ? std::string(s) : std::string("<none>");
}

const char kBom[] = "\xEF\xBB\xBF";

// One catalogue for the encodings test: continuation lines, a keyword that
// ends a run, a context, escapes and text beyond ASCII.
const std::string kCatalogue = "# a comment\n"
                               "format UTF-8\n"
                               "100 first line\n"
                               "100 second line\n"
                               "101 one\n"
                               "nonewline\n"
                               "101 two\n"
                               "newline\n"
                               "7 a\\tb\\c\n"
                               "8 Caf\xC3\xA9 \xE2\x82\xAC"
                               "5 \xC3\xBC\n"
                               "10 back\\\\slash \\q\n"
                               "context shader\n"
                               "12 shader twelve\n"
                               "context 300\n"
                               "5 three hundred and five\n";

// Gives each test its own catalogue folder and a fixed language. Derived fixtures override
// Language() and Catalogues(), which BeforeStart calls, so their files are on disk before a test
// opens the session manager with Open().
class MessageCatalogues : public SessionManagerTest
{
protected:
    void BeforeStart() override
    {
        char folder[] = "/tmp/message-catalogues-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        // All three variables are saved and unset, so the language of the machine running the
        // tests cannot choose the catalogue. Presence is kept apart from the value because an
        // unset variable and an empty one must be restored differently.
        for (const char *name : {"LANGUAGE", "LC_MESSAGES", "LANG"}) {
            const char *v = std::getenv(name);
            m_saved.push_back({name, v ? v : "", v != nullptr});
            unsetenv(name);
        }
        setenv("LANGUAGE", Language(), 1);
        Catalogues();
    }
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        LtData directory{};
        directory.type = LtTypeString;
        // The pointer goes into a member of the fixture, so the folder's name stays valid for the
        // whole test.
        directory.value.str = m_folder.c_str();
        ASSERT_EQ(LiControlSet(0x170007, &directory), 0u);
        Notifications().clear();
        // Installed before Open(), so that what is told while the session manager opens, such as a
        // failed catalogue load, is recorded too.
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
    }
    void TearDown() override
    {
        // The session is closed first, while its folder and environment are still there. Only then
        // are the variables restored and the files removed.
        SessionManagerTest::TearDown();
        for (const auto &s : m_saved)
            if (s.present)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        std::filesystem::remove_all(m_folder);
    }
    virtual const char *Language() { return "en_US"; }
    // The default catalogue of the folder; none unless a test writes one.
    virtual void Catalogues() {}
    // Kept out of SetUp because some tests have to act before the manager is initialised: one
    // registers an entity class and another installs a different message handler.
    void Open()
    {
        UseShippedShaderIndex();
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    }
    std::string Path(const std::string &relative) const { return m_folder + "/" + relative; }
    static std::string Lookup(RlMessageSelector table, LtNat32 number)
    {
        // No buffer is given, so the answer is the pointer that the lookup returns, and Text()
        // copies it at once.
        return Text(RlMessageLookup(table, number, nullptr, 0));
    }
    struct SavedVariable
    {
        std::string name, value;
        bool present;
    };
    std::vector<SavedVariable> m_saved;
    std::string m_folder;
};

TEST_F(MessageCatalogues, WithoutACatalogueTheBuiltInTextsAnswer)
{
    Open();
    EXPECT_EQ(Text(LiMessageIdGetGString(56)), "Failed to load message file \"%s\"\n");
    EXPECT_EQ(Text(LiMessageIdGetGString(57)), "<none>");
    EXPECT_EQ(Text(LiMessageIdGetGString(0)), "Warning: Unknown message id: %d\n");
    EXPECT_EQ(Lookup(kRlMessagesNone, 56), "<none>") << "selector 0 names no table";
    RlMessageTable *t = RlMessagesDefaultTable();
    ASSERT_NE(t, nullptr);
    // Masking with both flags checks two things at once: the failed bit is set and the loaded bit
    // is not.
    EXPECT_EQ(RlMessageTableFlags(t) & (kRlMessagesLoaded | kRlMessagesFailed), kRlMessagesFailed);
    bool told = false;
    // Opening may tell other things as well, so the list is searched for the one notification and
    // not compared as a whole.
    for (const Heard &h : Notifications())
        told = told || (h.number == 56 && h.texts == std::vector<std::string>{"english_us/zurtkit-messages"});
    EXPECT_TRUE(told) << "the failed load is told with message 56 and the name";
}

// The same catalogue in UTF-8 with a byte-order mark and as iconv's
// WINDOWS-1252 copy under "format SBCS" gives the same texts.
TEST_F(MessageCatalogues, EncodingsGiveTheSameTexts)
{
    Open();
    // The expected texts below are UTF-8 bytes, so both tables have to answer in that encoding,
    // whatever the encoding of their files.
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingUtf8), 0u);
    Write(Path("cat/utf"), kBom + kCatalogue);
    std::string sbcs = kCatalogue;
    // 12 is the length of "format UTF-8". The line must change along with the bytes, since it
    // tells the loader how to read the rest of the file.
    sbcs.replace(sbcs.find("format UTF-8"), 12, "format SBCS");
    Write(Path("cat/sbcs.in"), sbcs);
    // The accented letters and the euro sign all exist in WINDOWS-1252, so nothing is lost. Text
    // added to kCatalogue must stay within that set, or iconv fails and the test stops here.
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t WINDOWS-1252 '" + Path("cat/sbcs.in") + "' > '" +
                           Path("cat/sbcs") + "'")
                              .c_str()),
              0);
    RlMessageTable *utf = RlMessageTableCreate(9, 4, 0, "utf", kRlMessagesGivenDirectoryFirst);
    RlMessageTable *single = RlMessageTableCreate(9, 4, 0, "sbcs", kRlMessagesGivenDirectoryFirst);
    ASSERT_EQ(RlMessageTableLoad(utf, "cat"), 0u);
    ASSERT_EQ(RlMessageTableLoad(single, "cat"), 0u);
    EXPECT_EQ(RlMessageTableEncoding(utf), RlEncodingUtf8);
    EXPECT_EQ(RlMessageTableEncoding(single), RlEncodingNarrow);
    // Lines with the same number join, as 100 shows, but a keyword between them starts afresh, so
    // 101 is just "two". In 7 the \c ends the text without a newline, and in 10 the unknown escape
    // \q gives a plain q. A context shifts the numbers after it: 300 + 5 is found at 305 and the
    // shader's 12 at 4012, while 5 and 12 themselves find nothing.
    const struct
    {
        LtNat32 number;
        std::string text;
    } cases[] = {
        {100, "first line\nsecond line\n"},
        {101, "two"},
        {7, "a\tb"},
        {8, "Caf\xC3\xA9 \xE2\x82\xAC"
            "5 \xC3\xBC\n"},
        {10, "back\\slash q\n"},
        {4012, "shader twelve\n"},
        {305, "three hundred and five\n"},
        {12, "<none>"},
        {5, "<none>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Lookup("utf", c.number), c.text) << c.number;
        EXPECT_EQ(Lookup("sbcs", c.number), c.text) << c.number;
    }
    // Room for five characters and the terminating zero, so "first line" is cut to "first".
    char small[6];
    EXPECT_EQ(Text(RlMessageLookup("utf", 100, small, sizeof small)), "first") << "cut to the buffer";
    // 9 + 4 bits make 13, so ids run up to 8191 and 8192 is the first one outside.
    EXPECT_EQ(Lookup("utf", 8192), "<none>") << "beyond the largest id of 9 + 4 bits";
}

TEST_F(MessageCatalogues, SyntaxErrorsAreToldAndReadingGoesOn)
{
    Open();
    Write(Path("cat/bad"), "21 fine\n12a wrong\nnoword here\n22 also fine\n");
    RlMessageTable *t = RlMessageTableCreate(-1, -1, -1, "bad", kRlMessagesGivenDirectoryFirst);
    // Opening has already told of the missing default catalogue, so the list is emptied to leave
    // just what this load reports.
    Notifications().clear();
    EXPECT_EQ(RlMessageTableLoad(t, "cat"), 0x20000012u);
    std::vector<Heard> errors;
    for (const Heard &h : Notifications())
        if (h.number == 55)
            errors.push_back(h);
    ASSERT_EQ(errors.size(), 2u);
    // A report carries the file's path and only the first word of the bad line, with the line's
    // number: "12a wrong" is the second line, hence 2.
    EXPECT_EQ(errors[0].texts, (std::vector<std::string>{Path("cat/bad"), "12a"}));
    EXPECT_EQ(errors[0].words, std::vector<LtNat32>{2});
    EXPECT_EQ(errors[1].texts[1], "noword");
    EXPECT_EQ(Lookup("bad", 22), "also fine\n") << "the table is read on";
    // The digits at the start of "12a" must not be taken as message 12.
    EXPECT_EQ(Lookup("bad", 12), "<none>");
}

// A destroyed table leaves the list: its name's next table is made and
// read afresh, with nothing of the old file's texts; the default table
// and tables not in the list are refused.
TEST_F(MessageCatalogues, ADestroyedTableIsReadAfreshUnderItsName)
{
    Open();
    Write(Path("cat/again"), "21 first file\n23 only here\n");
    RlMessageTable *t = RlMessageTableCreate(-1, -1, -1, "again", kRlMessagesGivenDirectoryFirst);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(RlMessageTableLoad(t, "cat"), 0u);
    // Looking up 23 before the destroy proves that the first file was really read. Otherwise its
    // absence at the end would say nothing.
    EXPECT_EQ(Lookup("again", 23), "only here\n");
    EXPECT_EQ(RlMessageTableDestroy(t), 0u);
    EXPECT_EQ(RlMessageTableDestroy(t), 0x20000012u) << "no longer in the list";
    EXPECT_EQ(RlMessageTableDestroy(nullptr), 0x20000012u);
    ASSERT_NE(RlMessagesDefaultTable(), nullptr);
    EXPECT_EQ(RlMessageTableDestroy(RlMessagesDefaultTable()), 0x20000012u);

    // The second file drops 23 and changes 21, so a text carried over from the old table would
    // show in either lookup.
    Write(Path("cat/again"), "21 second file\n");
    t = RlMessageTableCreate(-1, -1, -1, "again", kRlMessagesGivenDirectoryFirst);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(RlMessageTableLoad(t, "cat"), 0u);
    EXPECT_EQ(Lookup("again", 21), "second file\n");
    EXPECT_EQ(Lookup("again", 23), "<none>");
    EXPECT_EQ(RlMessageTableDestroy(t), 0u);
}

TEST_F(MessageCatalogues, MessageReferenceNamesRoundTrip)
{
    Open();
    char name[32];
    // A byte of value 1 marks a message reference. The number splits into a letter and a
    // remainder: 0x5003 becomes u and 3, while 42 needs no letter.
    ASSERT_EQ(RlMessageIdToName(1, 0x5003, name), 0u);
    EXPECT_EQ(std::string(name), "\x01u3");
    RlMessageSelector table = kRlMessagesNone;
    const char *rest = nullptr;
    EXPECT_EQ(RlNameToMessageId(name, &table, &rest), 0x5003u);
    EXPECT_EQ(table, kRlMessagesDefault);
    EXPECT_EQ(rest, nullptr);
    ASSERT_EQ(RlMessageIdToName(1, 42, name), 0u);
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow.
    // Written in one piece, the 4 and the 2 would become part of the escape. The same goes for the
    // f of a table name further down.
    EXPECT_EQ(std::string(name), "\x01"
                                 "42");
    EXPECT_EQ(RlMessageIdToName(0, 42, name), 0x20000012u);
    // A table other than the default is written between an f and a second mark byte, and the
    // number follows it.
    ASSERT_EQ(RlMessageIdToNameIn("shaders", 7, name, sizeof name), 0u);
    EXPECT_EQ(std::string(name), "\x01"
                                 "fshaders\x01"
                                 "7");
    EXPECT_EQ(RlNameToMessageId(name, &table, &rest), 7u);
    EXPECT_STREQ(table, "shaders");
    EXPECT_EQ(RlNameToMessageId("\x01"
                                "12 more",
                                &table, &rest),
              12u);
    // Whatever follows the number is handed back through rest. When the name ends with the number,
    // as in the first round trip, rest is null.
    EXPECT_STREQ(rest, " more");
    EXPECT_EQ(RlNameToMessageId("plain", &table, &rest), 0u);
    EXPECT_EQ(table, kRlMessagesNone);
    EXPECT_EQ(RlMessageIdToNameIn("../up", 7, name, sizeof name), 0x20000012u);
    // The whole name takes 12 bytes: two marks, the f, seven letters, one digit and the
    // terminating zero. A buffer of 4 is refused instead of getting a cut name.
    EXPECT_EQ(RlMessageIdToNameIn("shaders", 7, name, 4), 0x20000012u) << "does not fit";
}

// A table named by a stored name never leads the search out of the
// catalogue folders.
TEST_F(MessageCatalogues, TableNamesAreBareNames)
{
    Open();
    Write(Path("english_us/ok"), "3 found\n");
    // This file and the inner one really exist, so finding nothing under their paths comes from
    // refusing the name and not from a missing file. The table "ok" shows that a bare name is
    // found and loaded by the lookup itself.
    Write(Path("secret"), "3 outside\n");
    Write(Path("english_us/sub/inner"), "3 inner\n");
    EXPECT_EQ(Lookup("ok", 3), "found\n");
    for (const char *name : {"../secret", "sub/inner", "sub\\inner", "..", "a..b"})
        EXPECT_EQ(Lookup(name, 3), "<none>") << name;
    RlMessageSelector table = kRlMessagesNone;
    // The same path arrives here inside a message reference. The check is on the final lookup, so
    // it holds whichever of the two steps turns the name away.
    const LtNat32 id = RlNameToMessageId("\x01"
                                         "f../secret\x01"
                                         "3",
                                         &table, nullptr);
    EXPECT_EQ(Lookup(table, id), "<none>");
    EXPECT_EQ(RlMessageTableCreate(-1, -1, -1, "../secret", 0), nullptr);
}

TEST_F(MessageCatalogues, OffsetsBeyondOneMebibyteStayWhole)
{
    Open();
    std::string big = "1 first\n";
    const std::string comment = "# " + std::string(1000, 'x') + "\n";
    // Each comment line is 1003 bytes long, and the loop goes on until the file has at least
    // 1,052,672 bytes. Message 2 therefore starts more than 4096 bytes past the first mebibyte,
    // where an offset kept in 20 bits would wrap round to the start of the file.
    while (big.size() < (1u << 20) + 4096)
        big += comment;
    big += "2 beyond the first mebibyte\n";
    Write(Path("english_us/big"), big);
    EXPECT_EQ(Lookup("big", 1), "first\n");
    EXPECT_EQ(Lookup("big", 2), "beyond the first mebibyte\n");
}

TEST_F(MessageCatalogues, AtMostSixteenFilesATable)
{
    Open();
    std::string main;
    for (int i = 1; i <= 16; ++i) {
        main += "include part" + std::to_string(i) + "\n";
        Write(Path("english_us/part" + std::to_string(i)),
              std::to_string(i) + " part " + std::to_string(i) + "\n");
    }
    Write(Path("english_us/many"), main);
    RlMessageTable *t = RlMessageTableCreate(-1, -1, -1, "many", kRlMessagesGivenDirectoryFirst);
    // The including file counts as well: with it, part15 is the sixteenth file and part16 the
    // seventeenth. The load reports the refusal but keeps what it has read, so 15 is found and 16
    // is not.
    EXPECT_EQ(RlMessageTableLoad(t, "english_us"), 0x20000012u) << "the 17th file is refused";
    EXPECT_EQ(Lookup("many", 15), "part 15\n");
    EXPECT_EQ(Lookup("many", 16), "<none>");
    // An include marked "opt" may name a file that does not exist, and the lines after it are
    // still read.
    Write(Path("english_us/optional"), "include opt nowhere\n1 still here\n");
    EXPECT_EQ(Lookup("optional", 1), "still here\n");
}

// A "string-type" line switches the session to wide text while the file
// is read: the names the loader searches and tells are handed over in the
// new encoding (before, a name read as UTF-16 ran past its end).
TEST_F(MessageCatalogues, AStringTypeLineSwitchesTheSessionEncoding)
{
    Open();
    Write(Path("english_us/wide"), "string-type unicode\ninclude missing\n1 one\n12b bad\n");
    RlMessageTable *t = RlMessageTableCreate(-1, -1, -1, "wide", kRlMessagesGivenDirectoryFirst);
    Notifications().clear();
    // Both troubles of the file are collected in one status, the bad line and the missing include.
    // Their OR comes to 0x20000012, as the bit of the 2 is already part of 0x12.
    EXPECT_EQ(RlMessageTableLoad(t, "english_us"), 0x20000012u | 0x20000002u);
    EXPECT_EQ(RlSessionGetTextEncoding(), RlEncodingWide);
    // The load leaves the session in wide text. Text() reads char strings, so the encoding has to
    // be set back before the lookup, or a wide text would end at its first zero byte.
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingUtf8), 0u);
    EXPECT_EQ(Lookup("wide", 1), "one\n");
    bool told = false;
    for (const Heard &h : Notifications())
        told = told || h.number == 55;
    EXPECT_TRUE(told);
}

class EnglishCatalogue : public MessageCatalogues
{
protected:
    void Catalogues() override
    {
        // The "nonewline" applies to the lines after it, so "Now" and "Materials" carry no newline
        // and can be compared with plain names. Message 100 stands before it and keeps its
        // newline.
        Write(Path("english_us/zurtkit-messages"), "100 Access %d to \"%s\" refused\n"
                                                   "nonewline\n"
                                                   "context names\n"
                                                   "990 Now\n"
                                                   "3103 Materials\n");
    }
};

TEST_F(EnglishCatalogue, PredefinedNamesMatchTheirTranslations)
{
    // Registered before Open(), so the class "material" is already known when the session manager
    // starts and loads the catalogue.
    ASSERT_NE(RlEntityClassCreate("material", 3), nullptr);
    Open();
    // Under "context names" the 990 of the file is found at 0x3000 + 990, that is 13278.
    EXPECT_EQ(Text(LiMessageIdGetGString(0x3000 + 990)), "Now");
    EXPECT_TRUE(RlPredefinedNameEqual("Materials", "material"));
    EXPECT_TRUE(RlPredefinedNameEqual("material", "Materials"));
    EXPECT_TRUE(RlPredefinedNameEqual("Materials", "Materials"));
    EXPECT_TRUE(RlPredefinedNameEqual("Current", "Now"));
    // In this catalogue the predefined name reads "Now", so the plain word "Current" does not even
    // equal itself, while "Materials" equals both itself and "material".
    EXPECT_FALSE(RlPredefinedNameEqual("Current", "Current"));
    EXPECT_FALSE(RlPredefinedNameEqual("Current", "Materials"));
    EXPECT_FALSE(RlPredefinedNameEqual("apple", "pear"));
}

TEST_F(EnglishCatalogue, TwoThreadsLookUpAtOnce)
{
    Open();
    // Each thread counts into its own variable, and the main thread reads the counters only after
    // both joins, so the test adds no data race of its own. The expectations stay on the main
    // thread.
    auto worker = [](LtNat32 number, const char *expected, int *wrong) {
        for (int i = 0; i < 100000; ++i)
            if (Text(LiMessageIdGetGString(number)) != expected)
                ++*wrong;
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(worker, 100, "Access %d to \"%s\" refused\n", &wrongA);
    std::thread b(worker, 0x3000 + 990, "Now", &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// A German catalogue's texts are checked against the English ones: a text
// whose conversions differ gives way to the English text, and one with
// conversions that English does not have is dropped.
class GermanCatalogue : public MessageCatalogues
{
protected:
    // This setting makes the loader look in the folder "german", while the English file remains
    // the reference for the conversions.
    const char *Language() override { return "de_DE.UTF-8"; }
    void Catalogues() override
    {
        Write(Path("english_us/zurtkit-messages"), "100 Access %d to \"%s\" refused\n"
                                                   "102 \"%s\" destroyed\n");
        Write(Path("german/zurtkit-messages"), "100 Zugriff %s%s%s%n verweigert\n"
                                               "102 \"%s\" zerst\xC3\xB6rt\n"
                                               "103 Neu %s\n"
                                               "104 Ohne Umwandlung\n");
    }
};

TEST_F(GermanCatalogue, TextsKeepTheEnglishConversions)
{
    Open();
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingUtf8), 0u);
    // The German text has %s%s%s%n where English has %d and %s, so the English one answers.
    // Message 102 agrees in its single %s and stays German. Neither 103 nor 104 exists in English:
    // 103 brings a conversion and is dropped, 104 has none and is kept.
    EXPECT_EQ(Text(LiMessageIdGetGString(100)), "Access %d to \"%s\" refused\n");
    EXPECT_EQ(Text(LiMessageIdGetGString(102)), "\"%s\" zerst\xC3\xB6rt\n");
    EXPECT_EQ(Text(LiMessageIdGetGString(103)), "<none>");
    EXPECT_EQ(Text(LiMessageIdGetGString(104)), "Ohne Umwandlung\n");
}

// The catalogue the kit ships reads without errors and answers the texts
// the kit's notifications and names take.
class ShippedCatalogue : public MessageCatalogues
{
protected:
    void Catalogues() override
    {
        // copy_file does not create folders, so the target's folder has to exist first. A missing
        // source throws, which fails the test.
        std::filesystem::create_directories(Path("english_us"));
        std::filesystem::copy_file(std::string(ZURTKIT_DATA_DIR) + "/english_us/zurtkit-messages",
                                   Path("english_us/zurtkit-messages"));
    }
};

TEST_F(ShippedCatalogue, ReadsCleanlyAndAnswers)
{
    Open();
    // Any syntax error told during the opening fails the test, and the failure prints the
    // offending word, which is the second text of message 55.
    for (const Heard &h : Notifications())
        EXPECT_NE(h.number, 55u) << (h.texts.size() > 1 ? h.texts[1] : "");
    EXPECT_EQ(RlMessageTableFlags(RlMessagesDefaultTable()) & kRlMessagesLoaded, kRlMessagesLoaded);
    const struct
    {
        LtNat32 number;
        const char *text;
    } cases[] = {
        {1, "Open messages file\n"},
        {16, "KIVO(status[0x%x], module[%u], code[%u]):\n   %s\n"},
        {55, "Message file syntax error at \"%s:%u\":\n   \"%s\"\n"},
        {56, "Failed to load message file \"%s\"\n"},
        {102, "\"%s\" destroyed"},
        {420, "New Entity"},
        {3103, "Materials"},
        {0x3000 + 990, "Current"},
        {0x3000 + 1000, "Pre-defined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text(LiMessageIdGetGString(c.number)), c.text) << c.number;
}

// Keeps number and text in order of arrival. Notifications() does not record the text that was
// shown, and this test needs it.
std::vector<std::pair<LtNat32, std::string>> &Shown()
{
    static std::vector<std::pair<LtNat32, std::string>> shown;
    return shown;
}

int ShownRecorder(void *, LtNat32, LtNat32 number, const char *text, LtData *, const LtData *, LtNat32)
{
    Shown().emplace_back(number, text ? text : "");
    return 0;
}

// Opening the manager loads the catalogue before the shader index, so the
// notifications of the index load are shown in the catalogue's words, never
// as unknown messages.
TEST_F(ShippedCatalogue, AnOpeningTellsItsShaderIndexInTheCataloguesWords)
{
    Shown().clear();
    // Takes the place of the recorder installed in SetUp. It has to be done before Open(), whose
    // notifications are the ones under test.
    ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(ShownRecorder)), 0u);
    Open();
    // Gives the position of the first notification with that number, or -1 if there was none. The
    // two ASSERT_GE checks rule out -1 before a position is used as an index.
    auto at = [](LtNat32 number) {
        auto it =
            std::find_if(Shown().begin(), Shown().end(), [&](const auto &s) { return s.first == number; });
        return it == Shown().end() ? -1 : static_cast<int>(it - Shown().begin());
    };
    const int catalogue = at(53), index = at(51);
    ASSERT_GE(catalogue, 0) << "the catalogue's load is told";
    ASSERT_GE(index, 0) << "the shader index's load is told";
    EXPECT_LT(catalogue, index);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with these words.
    EXPECT_EQ(Shown()[static_cast<size_t>(index)].second.rfind("Shader index \"", 0), 0u)
        << Shown()[static_cast<size_t>(index)].second;
    // Looks through every recorded text, those told before the catalogue was loaded included. The
    // phrase comes from the built-in text for unknown numbers.
    for (const auto &[number, text] : Shown())
        EXPECT_EQ(text.find("Unknown message id"), std::string::npos) << number << ": " << text;
}

} // namespace
