// The XML writer and reader together: documents that pass xmllint and read
// back equal, refused descriptions, refused and hostile documents, and how a
// reader treats what a document lacks.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <clocale>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "string/LcUStringBuffer.h"
#include "XMLTestRecord.h"
#include "TkTestCommaLocale.h"

namespace
{

using namespace XMLTestNames;

// Copies the UTF-16 units and adds the terminating zero that the string classes and names expect.
// In an expression such as Wide(...).data() the vector dies at the end of the full expression, so
// the pointer must not be kept beyond it.
std::vector<unsigned short> Wide(const std::u16string &text)
{
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

// Turns each byte into one unit, which is right for ASCII only. The tests also use it for
// attribute names such as "a17".
std::vector<unsigned short> WidePath(const std::string &path)
{
    return Wide(std::u16string(path.begin(), path.end()));
}

// Compares the stored bytes because == would not do: it calls 0.0 and -0.0 equal, and a NaN
// different from itself.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A folder of its own under the temporary folder, removed at the end.
class XMLFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/zuxml_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw for a failed removal, so leftovers in the
        // temporary folder cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string File(const char *name) { return m_dir + "/" + name; }
    // xmllint's verdict on a file: 0 when it is well-formed XML.
    static int Lint(const std::string &path)
    {
        // The single quotes keep blanks in the path together, and --nonet keeps the tool off the
        // network. A machine without xmllint also gives a non-zero result, so the check then fails
        // instead of passing unnoticed.
        std::string command = "xmllint --noout --nonet '" + path + "' 2>/dev/null";
        return std::system(command.c_str());
    }

    std::string m_dir;
};

// Fills the record with values at the edges of their types and texts that need escaping, so that a
// loss anywhere between writer and reader shows up in ExpectEqualRecords.
XMLTestRecord FullRecord()
{
    XMLTestRecord r;
    // The two escaped bytes are one accented letter in UTF-8. The markup characters and both kinds
    // of quote must be escaped in the document and come back as they were.
    r.name = "caf\xC3\xA9 <&> \"quoted\" 'single'";
    // Line ends and tabs in an attribute, a character beyond the BMP.
    r.title = Wide(u"line1\r\nline2\ttab \U0001F600 end").data();
    // The two blanks in a row must both survive, as must the letter outside ASCII.
    r.path = Wide(u"/models/plant  A/\u00FCbersicht.tkd").data();
    // The largest 64-bit value, 2^64 - 1; a path through double or a signed type would change it.
    r.big = 18446744073709551615ull;
    // The smallest int. It is spelled as a difference because 2147483648 does not fit an int, so
    // negating that literal would not be an int expression.
    r.count = -2147483647 - 1;
    r.flags = 0xFFFFFFFFu;
    r.scale = 0.1;
    r.kind = 1;
    // The weights are a negative zero, whose sign is easily lost, a number below the normal range,
    // the largest finite double and one that needs 16 digits.
    r.items = {{1, -0.0}, {2, 1e-310}, {3, DBL_MAX}, {-4, 3.141592653589793}};
    // The blanks at both ends and the line break come back only if the writer adds no indentation
    // around the text.
    r.note = Wide(u"  text with\nlines, <tags> & spaces  ").data();
    r.content = -2.5e-300;
    r.percent = 12.5;
    return r;
}

void ExpectEqualRecords(const XMLTestRecord &a, const XMLTestRecord &b)
{
    EXPECT_STREQ(a.name.GetString(), b.name.GetString());
    EXPECT_TRUE(a.title == b.title);
    EXPECT_TRUE(a.path == b.path);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_TRUE(SameBits(a.scale, b.scale));
    EXPECT_EQ(a.kind, b.kind);
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].id, b.items[i].id);
        EXPECT_TRUE(SameBits(a.items[i].weight, b.items[i].weight)) << i;
    }
    EXPECT_TRUE(a.note == b.note);
    EXPECT_TRUE(SameBits(a.content, b.content));
    // The one double compared with a tolerance, four units in the last place; the others must
    // match bit for bit.
    EXPECT_DOUBLE_EQ(a.percent, b.percent);
}

// Returns the document as text for tests that need no file. ASSERT cannot be used in a function
// that returns a value, so a failure is recorded and the caller gets the empty text that the
// writer leaves.
std::string WriteRecord(XMLTestRecord &record)
{
    LcXWriter writer;
    record.SerialiseXML(&writer);
    std::string text;
    EXPECT_EQ(1, writer.WriteToBuffer(&text)) << writer.GetErrorId();
    return text;
}

} // namespace

TEST_F(XMLFiles, RecordPassesXmllintAndReadsBackEqual)
{
    XMLTestRecord written = FullRecord();
    std::string path = File("record.xml");
    {
        LcXWriter writer;
        written.SerialiseXML(&writer);
        ASSERT_EQ(1, writer.WriteToFile(WidePath(path).data())) << writer.GetErrorId();
    }
    // An independent parser has to accept the file first; otherwise a writer and reader that share
    // a mistake could still agree with each other.
    EXPECT_EQ(0, Lint(path));

    LcXReader reader;
    ASSERT_EQ(1, reader.ReadFile(WidePath(path).data())) << reader.GetErrorText();
    XMLTestRecord read;
    read.SerialiseXML(&reader);
    EXPECT_FALSE(reader.IsError()) << reader.GetErrorId();
    // Depth 0 shows that the description closed every element it opened while reading.
    EXPECT_EQ(0, reader.GetDepth());
    ExpectEqualRecords(written, read);
    // Exactly one adapter was applied during the read; a count of 0 or 2 would mean that it was
    // dropped or run twice.
    EXPECT_EQ(1, read.applied);
    EXPECT_EQ(52, reader.GetVersion());
}

TEST_F(XMLFiles, NumbersDoNotDependOnTheLocale)
{
    // Under a decimal-comma locale the document and the values stay the same.
    XMLTestRecord written = FullRecord();
    // The results are declared outside the block, so the checks run after the comma locale object
    // is gone.
    XMLTestRecord read;
    std::string text;
    int ok = 0;
    {
        TkTestCommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no decimal-comma locale can be made on this machine";
        // Both directions run inside the locale: printing could write "0,1", and parsing could
        // stop at the point in "0.1".
        text = WriteRecord(written);
        LcXReader reader;
        ok = reader.ReadMemory(text.data(), text.size());
        read.SerialiseXML(&reader);
    }
    ASSERT_EQ(1, ok);
    // Looks at the document itself, because a writer and a reader that both used commas would
    // still give equal records.
    EXPECT_NE(std::string::npos, text.find("scale=\"0.1\""));
    ExpectEqualRecords(written, read);
}

TEST(XMLReadWrite, NonFiniteAndExtremeDoublesRoundTrip)
{
    XMLTestRecord written;
    // Covers the values without digits, the smallest normal and the smallest subnormal double, the
    // negative limit, a repeating fraction and a whole number beyond 2^53, where doubles no longer
    // hold every integer.
    written.items = {
        {0, NAN},      {1, INFINITY},  {2, -INFINITY},           {3, DBL_MIN}, {4, 4.9406564584124654e-324},
        {5, -DBL_MAX}, {6, 1.0 / 3.0}, {7, 123456789012345680.0}};
    std::string text = WriteRecord(written);
    // The quotes in the search make sure that the whole attribute value has this form.
    EXPECT_NE(std::string::npos, text.find("\"NaN\""));
    EXPECT_NE(std::string::npos, text.find("\"-INF\""));
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(text.data(), text.size()));
    XMLTestRecord read;
    read.SerialiseXML(&reader);
    ASSERT_EQ(written.items.size(), read.items.size());
    // Item 0 is tested only for being a NaN, as the bits of a NaN may differ after the trip
    // through text. The loop therefore starts at 1.
    EXPECT_TRUE(std::isnan(read.items[0].weight));
    for (size_t i = 1; i < written.items.size(); ++i)
        EXPECT_TRUE(SameBits(written.items[i].weight, read.items[i].weight)) << i;
}

// The version is carried only by the schema named on the root, so versions that share a schema
// cannot be told apart when reading.
TEST(XMLReadWrite, SchemaLocationGivesTheVersion)
{
    for (int version : {50, 51, 52}) {
        LcXWriter writer;
        writer.SetVersion(static_cast<LcUTKFileVersion::FileVersion>(version));
        XMLTestRecord record;
        record.SerialiseXML(&writer);
        std::string text;
        ASSERT_EQ(1, writer.WriteToBuffer(&text));
        // 50 and 51 both name the 4.0 schema, and 52 the 4.0.1 one. Neither file name is contained
        // in the other, so the search cannot mistake them.
        EXPECT_NE(std::string::npos,
                  text.find(version == 52 ? "tk-exchange-4.0.1.xsd" : "tk-exchange-4.0.xsd"));
        LcXReader reader;
        ASSERT_EQ(1, reader.ReadMemory(text.data(), text.size()));
        // 51 is written with the 4.0 schema and so comes back as 50.
        EXPECT_EQ(version == 52 ? 52 : 50, reader.GetVersion());
    }
    const char foreign[] = "<record xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"http://elsewhere.test/other.xsd\"/>";
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(foreign, sizeof foreign - 1));
    // A schema location that the reader does not know gives -1, yet the document itself is
    // accepted.
    EXPECT_EQ(-1, reader.GetVersion());
    const char plain[] = "<record/>";
    ASSERT_EQ(1, reader.ReadMemory(plain, sizeof plain - 1));
    // Without any schema location the version is 52. The reader is the one that just reported -1,
    // so each read has to set the version anew.
    EXPECT_EQ(52, reader.GetVersion());
}

// Each case describes one faulty document; the lambdas capture nothing, which lets them convert to
// plain function pointers in the table.
TEST(XMLReadWrite, WriterRefusesWhatCannotBeReadBack)
{
    struct Case
    {
        const char *what;
        void (*describe)(LcXWriter *);
        int error;
    } cases[] = {
        {"lone surrogate",
         [](LcXWriter *w) {
             // The unit D800 needs a low surrogate after it, but "z" follows, so there is no
             // character to convert.
             LcUWideString text(Wide(u"a\xD800z").data());
             w->BeginElement(kRecord);
             w->ValueWideString(kTitle, &text);
             w->EndElement();
         },
         LcXWriter::eERR_TEXT},
        {"control character",
         [](LcXWriter *w) {
             LcUString text("bell\x07");
             w->BeginElement(kRecord);
             w->ValueString(kName, &text);
             w->EndElement();
         },
         LcXWriter::eERR_TEXT},
        {"bad UTF-8",
         [](LcXWriter *w) {
             // C3 starts a two-byte sequence, and "(" is not a continuation byte.
             LcUString text("\xC3(");
             w->BeginElement(kRecord);
             w->ValueString(kName, &text);
             w->EndElement();
         },
         LcXWriter::eERR_TEXT},
        {"U+FFFF in content",
         [](LcXWriter *w) {
             // U+FFFF converts to UTF-8 without trouble; it is refused because XML excludes the
             // character.
             LcUWideString text(Wide(u"\xFFFF").data());
             w->BeginElement(kRecord);
             w->ContentWideString(&text);
             w->EndElement();
         },
         LcXWriter::eERR_TEXT},
        {"bad element name",
         [](LcXWriter *w) {
             // An XML name cannot start with a digit.
             constexpr LcUWideLiteral bad(u"1st");
             w->BeginElement(bad);
             w->EndElement();
         },
         LcXWriter::eERR_NAME},
        {"bad value name",
         [](LcXWriter *w) {
             constexpr LcUWideLiteral bad(u"a b");
             int v = 1;
             w->BeginElement(kRecord);
             w->ValueInt32(bad, &v);
             w->EndElement();
         },
         LcXWriter::eERR_NAME},
        {"value twice",
         [](LcXWriter *w) {
             int v = 1;
             w->BeginValueElement(kRecord);
             w->ValueInt32(kCount, &v);
             w->ValueInt32(kCount, &v);
             w->EndElement();
         },
         LcXWriter::eERR_DUPLICATE},
        {"two roots",
         [](LcXWriter *w) {
             // The first root is closed properly, so only the second BeginElement is at fault.
             w->BeginElement(kRecord);
             w->EndElement();
             w->BeginElement(kRecord);
             w->EndElement();
         },
         LcXWriter::eERR_STRUCTURE},
        {"value outside every element",
         [](LcXWriter *w) {
             int v = 1;
             w->ValueInt32(kCount, &v);
         },
         LcXWriter::eERR_STRUCTURE},
        {"element left open", [](LcXWriter *w) { w->BeginElement(kRecord); }, LcXWriter::eERR_STRUCTURE},
        {"closed twice",
         [](LcXWriter *w) {
             // The second EndElement finds an empty stack.
             w->BeginElement(kRecord);
             w->EndElement();
             w->EndElement();
         },
         LcXWriter::eERR_STRUCTURE},
        {"nothing", [](LcXWriter *) {}, LcXWriter::eERR_EMPTY},
    };
    for (const Case &c : cases) {
        // Every case gets its own writer, since a failure stays with the writer for good.
        LcXWriter writer;
        c.describe(&writer);
        // Starts with old text, to show that a refused document clears the target and does not
        // leave something that looks like a result.
        std::string text = "old";
        EXPECT_EQ(0, writer.WriteToBuffer(&text)) << c.what;
        EXPECT_EQ(c.error, writer.GetErrorId()) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

// Every document here must be refused while it is read. The nested entities show why that has to
// happen early: each of nine levels repeats the one below ten times, so "&lol9;" stands for 10^9
// copies of a three-letter text, about 3 GB.
TEST(XMLReadWrite, ReaderRefusesBrokenAndHostileDocuments)
{
    struct Case
    {
        const char *what;
        std::string document;
        int error;
        // A second error id that is accepted as well, for documents that can be refused at two
        // stages; -1 means that there is none.
        int alternative = -1;
    } cases[] = {
        {"empty", "", LcXReader::eERR_PARSE},
        {"not XML", "just text", LcXReader::eERR_PARSE},
        {"unclosed", "<record count=\"1\"><item id=\"2\"/>", LcXReader::eERR_PARSE},
        {"mismatched", "<record></item>", LcXReader::eERR_PARSE},
        {"bad UTF-8", "<record name=\"\xC3(\"/>", LcXReader::eERR_PARSE},
        {"undeclared entity", "<record name=\"&foo;\"/>", LcXReader::eERR_PARSE},
        {"two roots", "<record/><record/>", LcXReader::eERR_PARSE},
        {"attribute twice", "<record count=\"1\" name=\"n\" count=\"2\"/>", LcXReader::eERR_PARSE},
        {"attribute twice among many",
         [] {
             // Writes a0 to a99 and then a50 again, so the repeated name stands far from its first
             // use.
             std::string many = "<record";
             for (int i = 0; i < 100; ++i)
                 many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
             return many + " a50=\"again\"/>";
         }(),
         LcXReader::eERR_PARSE},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
         "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
         "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
         "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
         "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
         "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
         "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
         "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
         "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">"
         "]><record name=\"&lol9;\"><note>&lol9;</note></record>",
         // Refused either for its DTD or, earlier, for the entity expansion
         // that attribute normalisation would need.
         LcXReader::eERR_DTD, LcXReader::eERR_PARSE},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
         "<record name=\"x\"><note>&xxe;</note></record>",
         LcXReader::eERR_DTD},
        {"external parameter entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % pe SYSTEM \"file:///etc/passwd\"> %pe;]>"
         "<record/>",
         LcXReader::eERR_DTD},
        {"external DTD over the network",
         "<?xml version=\"1.0\"?><!DOCTYPE record SYSTEM \"http://127.0.0.1:9/x.dtd\"><record/>",
         LcXReader::eERR_DTD},
        // Well-formed, but nested deeper than the reader's limit.
        {"depth",
         [] {
             std::string deep;
             for (int i = 0; i < 300; ++i)
                 deep += "<record>";
             for (int i = 0; i < 300; ++i)
                 deep += "</record>";
             return deep;
         }(),
         LcXReader::eERR_DEPTH},
    };

    for (const Case &c : cases) {
        LcXReader reader;
        EXPECT_EQ(0, reader.ReadMemory(c.document.data(), c.document.size())) << c.what;
        // The expected id is checked only when the accepted alternative was not reported; a case
        // without one has to match exactly.
        if (reader.GetErrorId() != c.alternative) {
            EXPECT_EQ(c.error, reader.GetErrorId()) << c.what << ": " << reader.GetErrorText();
        }
        EXPECT_TRUE(reader.IsError()) << c.what;
        // A refused document fills nothing.
        XMLTestRecord record;
        // Running the description after the refusal must change nothing, so the name gets a value
        // beforehand that would show an overwrite.
        record.name = "kept";
        record.SerialiseXML(&reader);
        EXPECT_STREQ("kept", record.name.GetString()) << c.what;
        EXPECT_TRUE(record.note.IsNull()) << c.what;
        EXPECT_EQ(0, record.applied) << c.what;
    }
}

// Feeds the reader every proper beginning of a complete document, from no bytes at all up to the
// one that lacks only the last ">".
TEST(XMLReadWrite, EveryTruncationIsRefusedCleanly)
{
    XMLTestRecord written = FullRecord();
    std::string text = WriteRecord(written);
    size_t end = text.rfind("</record>");
    ASSERT_NE(std::string::npos, end);
    // The closing tag is 9 characters long, so the longest piece has end + 8 bytes. Anything after
    // the tag is left out of the count, because the document is complete without it.
    for (size_t n = 0; n < end + 9; ++n) {
        LcXReader reader;
        EXPECT_EQ(0, reader.ReadMemory(text.data(), n)) << n;
        XMLTestRecord read;
        read.SerialiseXML(&reader);
        EXPECT_TRUE(read.items.empty()) << n;
    }
}

// These documents are well-formed XML, so reading succeeds; the error appears only when the
// description asks for a value of a certain type.
TEST(XMLReadWrite, BadNumbersAreRefused)
{
    struct Case
    {
        // The integers go one step past their limits: 2147483648 is 2^31, 4294967296 is 2^32 and
        // 18446744073709551616 is 2^64. 1e999 is too large for a double and must be refused, not
        // read as infinity.
        const char *document;
    } cases[] = {
        {"<record count=\"2147483648\"/>"},
        {"<record count=\"1.5\"/>"},
        {"<record flags=\"-1\"/>"},
        {"<record flags=\"4294967296\"/>"},
        {"<record big=\"-1\"/>"},
        {"<record big=\"18446744073709551616\"/>"},
        {"<record scale=\"1,5\"/>"},
        {"<record scale=\"0x10\"/>"},
        {"<record scale=\"1e999\"/>"},
        {"<record scale=\"\"/>"},
        {"<record><value>abc</value></record>"},
        {"<record><item id=\"x\"/></record>"},
    };
    for (const Case &c : cases) {
        LcXReader reader;
        ASSERT_EQ(1, reader.ReadMemory(c.document, std::strlen(c.document))) << c.document;
        XMLTestRecord record;
        record.SerialiseXML(&reader);
        // One bad value puts the whole reader in error, and the checks below show that neither a
        // wrapped number nor an adapter's result reached the record.
        EXPECT_EQ(LcXReader::eERR_VALUE, reader.GetErrorId()) << c.document;
        EXPECT_EQ(0, record.count) << c.document;
        EXPECT_EQ(0, record.applied) << c.document;
    }
    // Blanks around a number and a leading "+" are what XML Schema allows.
    const char fine[] = "<record count=\" +42 \" scale=\"\t-1E3\n\"/>";
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(fine, sizeof fine - 1));
    XMLTestRecord record;
    record.SerialiseXML(&reader);
    EXPECT_FALSE(reader.IsError());
    EXPECT_EQ(42, record.count);
    EXPECT_EQ(-1000.0, record.scale);
}

TEST(XMLReadWrite, WhatTheDocumentLacksIsLeftAlone)
{
    // Values in another order, unknown attributes and elements, a missing
    // "note", "value" and "fraction", a comment: taken by name, the rest kept.
    const char document[] = "<?xml version=\"1.0\"?>\n<!-- a hand-written record -->\n"
                            "<record unknown=\"1\" scale=\"2.5\" count=\"7\">"
                            "<extra><item id=\"99\"/></extra>"
                            "<item weight=\"0.5\" id=\"1\"/><item id=\"2\"/>"
                            "</record>";
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(document, sizeof document - 1));
    XMLTestRecord record;
    // Values set beforehand, so that "left alone" can be told from "reset to a default".
    record.name = "default";
    record.note = Wide(u"kept").data();
    record.content = 9.0;
    record.percent = 30.0;
    record.SerialiseXML(&reader);
    // Unknown attributes and elements are passed over without an error.
    EXPECT_FALSE(reader.IsError());
    EXPECT_EQ(7, record.count);
    EXPECT_EQ(2.5, record.scale);
    EXPECT_STREQ("default", record.name.GetString());
    // Two items, not three: the one with id 99 sits inside "extra" and is not a child of the
    // record.
    ASSERT_EQ(2u, record.items.size());
    EXPECT_EQ(1, record.items[0].id);
    EXPECT_EQ(0.5, record.items[0].weight);
    EXPECT_EQ(2, record.items[1].id);
    EXPECT_TRUE(record.note == Wide(u"kept").data());
    EXPECT_EQ(9.0, record.content);
    // The adapter of a missing element is released without being applied.
    EXPECT_EQ(0, record.applied);
    EXPECT_EQ(30.0, record.percent);

    // A document whose root is something else fills nothing.
    const char other[] = "<other count=\"5\"/>";
    // The same reader takes another document, which replaces the first.
    ASSERT_EQ(1, reader.ReadMemory(other, sizeof other - 1));
    XMLTestRecord untouched;
    untouched.SerialiseXML(&reader);
    // A root of another name is not an error for the reader, so a caller who must know has to look
    // at what was filled.
    EXPECT_FALSE(reader.IsError());
    EXPECT_EQ(0, untouched.count);
}

TEST(XMLReadWrite, ChildElementsOfAnyName)
{
    const char document[] = "<list><a/><b/><a/></list>";
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(document, sizeof document - 1));
    std::vector<std::string> names;
    constexpr LcUWideLiteral kList(u"list");
    reader.BeginElement(kList);
    // The reader calls back once for each child, in document order, and passes the child's name.
    // The writer passes null instead, so this callback, which reads the name, suits reading only.
    reader.ChildElements(
        [](LcUXMLStream *stream, const unsigned short *name, void *data) {
            std::string text;
            // Narrowing each unit to a char is enough for the ASCII names used here.
            for (const unsigned short *p = name; *p; ++p)
                text.push_back(static_cast<char>(*p));
            static_cast<std::vector<std::string> *>(data)->push_back(text);
            // The callback has to open and close the child it was called for, even when it wants
            // nothing but the name.
            stream->BeginElement(name);
            stream->EndElement();
        },
        &names);
    reader.EndElement();
    EXPECT_FALSE(reader.IsError());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), names);

    // An EndElement without its Begin is a fault of the description.
    reader.EndElement();
    EXPECT_EQ(LcXReader::eERR_STRUCTURE, reader.GetErrorId());
}

TEST(XMLReadWrite, LimitsAndFiles)
{
    XMLTestRecord written = FullRecord();
    std::string text = WriteRecord(written);
    LcXReader reader;
    // The limit is inclusive: one byte less than the document is refused, and exactly its size is
    // accepted.
    reader.SetMaxSize(text.size() - 1);
    EXPECT_EQ(0, reader.ReadMemory(text.data(), text.size()));
    EXPECT_EQ(LcXReader::eERR_SIZE, reader.GetErrorId());
    reader.SetMaxSize(text.size());
    // Success after a refusal shows that a new read clears the reader's earlier error.
    EXPECT_EQ(1, reader.ReadMemory(text.data(), text.size()));

    EXPECT_EQ(0, reader.ReadFile(WidePath("/nonexistent/folder/file.xml").data()));
    EXPECT_EQ(LcXReader::eERR_FILE, reader.GetErrorId());

    LcXWriter writer;
    written.SerialiseXML(&writer);
    // The description is fine and only the file cannot be opened, as its folder does not exist, so
    // the error is eERR_OUTPUT.
    EXPECT_EQ(0, writer.WriteToFile(WidePath("/nonexistent/folder/file.xml").data()));
    EXPECT_EQ(LcXWriter::eERR_OUTPUT, writer.GetErrorId());

    // Before any document, descriptions do nothing.
    LcXReader fresh;
    XMLTestRecord record;
    record.SerialiseXML(&fresh);
    EXPECT_EQ(LcXReader::eERR_NOT_READ, fresh.GetErrorId());
}

TEST(XMLReadWrite, ElementWithFortyThousandAttributes)
{
    // Every value of the element is bound by name, written, read back, and
    // bound again: each look-up must find its own attribute among all others.
    const int kCount = 40000;
    constexpr LcUWideLiteral kRow(u"row");
    std::vector<std::vector<unsigned short>> names;
    std::vector<int> values;
    for (int i = 0; i < kCount; ++i) {
        names.push_back(WidePath("a" + std::to_string(i)));
        // Gives every attribute a different number, from -3 for a0 to 279990 for a39999, so a
        // look-up that finds the wrong attribute is noticed.
        values.push_back(i * 7 - 3);
    }
    std::string text;
    {
        LcXWriter writer;
        writer.BeginValueElement(kRow);
        for (int i = 0; i < kCount; ++i)
            writer.ValueInt32(names[i].data(), &values[i]);
        writer.EndElement();
        ASSERT_EQ(1, writer.WriteToBuffer(&text)) << writer.GetErrorId();
    }

    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(text.data(), text.size())) << reader.GetErrorText();
    // -1 is none of the written values (7i - 3 is never -1), so an attribute that was not read
    // stands out.
    std::vector<int> read(kCount, -1);
    int absent = 5;
    reader.BeginValueElement(kRow);
    // Asks in the reverse of the document's order, so finding the next attribute by position alone
    // would not be enough.
    for (int i = kCount - 1; i >= 0; --i)
        reader.ValueInt32(names[i].data(), &read[i]);
    // The names end at a39999. This one is absent although a4000, its beginning, exists, so the
    // value must stay 5.
    reader.ValueInt32(WidePath("a40000").data(), &absent);
    reader.EndElement();
    EXPECT_FALSE(reader.IsError()) << reader.GetErrorId();
    EXPECT_TRUE(read == values);
    EXPECT_EQ(5, absent);

    // The writer still refuses a value bound twice, however many came before.
    LcXWriter twice;
    twice.BeginValueElement(kRow);
    for (int i = 0; i < kCount; ++i)
        twice.ValueInt32(names[i].data(), &values[i]);
    // Binds a20000 again after all the others, with a different number; the repeated name alone is
    // the fault.
    twice.ValueInt32(names[kCount / 2].data(), &values[0]);
    twice.EndElement();
    EXPECT_EQ(0, twice.WriteToBuffer(&text));
    EXPECT_EQ(LcXWriter::eERR_DUPLICATE, twice.GetErrorId());
}

TEST_F(XMLFiles, OnlyRegularFilesAreRead)
{
    // A FIFO would block a plain open until some writer came; it is refused
    // at once, as is a folder.
    ASSERT_EQ(0, mkfifo(File("pipe.xml").c_str(), 0600));
    // The modes give the owner full access, so a refusal comes from the kind of file and not from
    // missing permission.
    ASSERT_EQ(0, mkdir(File("folder.xml").c_str(), 0700));
    for (const char *name : {"pipe.xml", "folder.xml"}) {
        LcXReader reader;
        // If the reader waited for a writer on the pipe, the test would hang here and not merely
        // fail.
        EXPECT_EQ(0, reader.ReadFile(WidePath(File(name)).data())) << name;
        EXPECT_EQ(LcXReader::eERR_FILE, reader.GetErrorId()) << name;
    }
    struct stat st;
    // Asks for the status without opening the pipe, so this cannot block. The pipe must still be
    // there: refusing it may not remove or replace it.
    ASSERT_EQ(0, stat(File("pipe.xml").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
