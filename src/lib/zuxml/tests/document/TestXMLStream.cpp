// The versions of the exchange format, their schema locations and the
// user-data slots of every XML stream.

#include <gtest/gtest.h>

#include "document/LcXWriter.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Checks how file versions map to schema locations and back, then the version and user-data slots
// that a stream holds. The schema base is set through static calls and so outlives a single test;
// the fixture sets it before each of its tests and passes null afterwards. The last test uses only
// the state of its own streams and runs without the fixture.
constexpr LcUWideLiteral kBase(u"https://example.test/schemas/");

class XMLStreamVersions : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no case runs against a base that was
    // not set.
    void SetUp() override { ASSERT_EQ(1, LcUXMLStream::SetSchemaBase(kBase)); }
    void TearDown() override { LcUXMLStream::SetSchemaBase(nullptr); }
};

std::u16string Text(const LcUWideStringBuffer &b)
{
    std::u16string s;
    for (int i = 0; i < b.GetLength(); ++i)
        s.push_back(static_cast<char16_t>(b[i]));
    return s;
}

} // namespace

TEST_F(XMLStreamVersions, SchemaOfEachVersion)
{
    // The rows sit at the edges of the range: 49 is just below the earliest version, 51 shares the
    // schema of 50, and 60, above the current 52, gets the newest schema.
    struct Case
    {
        int version;
        int result;
        std::u16string schema;
    } cases[] = {
        {-1, 0, u""},
        {49, 0, u""},
        {50, 1, u"https://example.test/schemas/tk-exchange-4.0.xsd"},
        {51, 1, u"https://example.test/schemas/tk-exchange-4.0.xsd"},
        {52, 1, u"https://example.test/schemas/tk-exchange-4.0.1.xsd"},
        {60, 1, u"https://example.test/schemas/tk-exchange-4.0.1.xsd"},
    };
    for (const Case &c : cases) {
        // The buffer starts out holding the base, so a refused version passes only if the call
        // empties it. For 49 the result must be an empty text, yet not a null one.
        LcUWideStringBuffer out(kBase.Get());
        EXPECT_EQ(c.result,
                  LcUXMLStream::GetVersionSchema(static_cast<LcUTKFileVersion::FileVersion>(c.version), &out))
            << c.version;
        EXPECT_FALSE(out.IsNull()) << c.version;
        EXPECT_EQ(c.schema, Text(out)) << c.version;
    }
}

TEST_F(XMLStreamVersions, VersionOfEachSchema)
{
    // The name has to match as a whole once the ending is dropped: "tk-exchange-4" is a prefix of
    // a known name and still gives -1.
    struct Case
    {
        std::u16string schema;
        int version;
    } cases[] = {
        {u"https://example.test/schemas/tk-exchange-4.0.1.xsd", 52},
        {u"https://example.test/schemas/tk-exchange-4.0.xsd", 50},
        // The last four characters are not looked at.
        {u"https://example.test/schemas/tk-exchange-4.0.1.XML", 52},
        {u"https://example.test/schemas/tk-exchange-4.0.xml", 50},
        // Another base, another name, too short, a prefix of a name.
        {u"https://other.test/schemas/tk-exchange-4.0.1.xsd", -1},
        {u"https://example.test/schemas/tk-exchange-5.0.xsd", -1},
        {u"https://example.test/schemas/", -1},
        {u"https://example.test/schemas/.xsd", -1},
        {u"https://example.test/schemas/tk-exchange-4.xsd", -1},
        {u"", -1},
    };
    for (const Case &c : cases) {
        std::vector<unsigned short> units(c.schema.begin(), c.schema.end());
        // The terminator turns the empty row into a valid empty text, a different case from the
        // null pointer checked after the loop.
        units.push_back(0);
        EXPECT_EQ(c.version, LcUXMLStream::GetSchemaVersion(units.data()))
            << std::string(c.schema.begin(), c.schema.end());
    }
    EXPECT_EQ(-1, LcUXMLStream::GetSchemaVersion(nullptr));
}

TEST_F(XMLStreamVersions, WhatIsWrittenReadsBack)
{
    for (int v : {50, 51, 52}) {
        LcUWideStringBuffer out;
        ASSERT_EQ(1, LcUXMLStream::GetVersionSchema(static_cast<LcUTKFileVersion::FileVersion>(v), &out));
        // Versions 50 and 51 write the same location, so reading cannot tell them apart and
        // reports the lower one: 51 comes back as 50.
        EXPECT_EQ(v == 51 ? 50 : v, LcUXMLStream::GetSchemaVersion(out));
    }
}

TEST_F(XMLStreamVersions, BaseIsConfigurable)
{
    // Null does not leave the base empty: a default of some length must take its place.
    LcUXMLStream::SetSchemaBase(nullptr);
    LcUWideStringBuffer base;
    LcUXMLStream::GetSchemaBase(&base);
    EXPECT_GT(base.GetLength(), 0);

    // A base that is too long is refused and the old one kept.
    std::vector<unsigned short> longBase(LcUXMLStream::kMaxSchemaBase, 'a');
    longBase.back() = 0;
    // The limit counts the terminator: kMaxSchemaBase units ending in zero are kMaxSchemaBase - 1
    // characters, the longest base accepted.
    EXPECT_EQ(1, LcUXMLStream::SetSchemaBase(longBase.data()));
    longBase.back() = 'a';
    // The old terminator was overwritten, so the text is now exactly one character over the limit.
    longBase.push_back(0);
    EXPECT_EQ(0, LcUXMLStream::SetSchemaBase(longBase.data()));
    LcUXMLStream::GetSchemaBase(&base);
    EXPECT_EQ(LcUXMLStream::kMaxSchemaBase - 1, base.GetLength());

    LcUXMLStream::SetSchemaBase(kBase);
    LcUXMLStream::GetSchemaBase(&base);
    EXPECT_EQ(u"https://example.test/schemas/", Text(base));
}

TEST(XMLStream, VersionsAndUserData)
{
    EXPECT_EQ(52, LcUXMLStream::GetCurrentVersion());
    EXPECT_EQ(50, LcUXMLStream::GetEarliestVersion());

    LcXWriter stream;
    EXPECT_EQ(52, stream.GetVersion());
    // Only the addresses serve as distinct markers; the integers are never read or set.
    int values[5];
    for (int i = 0; i < 5; ++i) {
        auto slot = static_cast<LcUXMLStream::SlotData>(i);
        EXPECT_EQ(nullptr, stream.GetUserData(slot));
        stream.SetUserData(slot, &values[i]);
    }
    // Outside the slots: ignored, and null.
    stream.SetUserData(static_cast<LcUXMLStream::SlotData>(5), &values[0]);
    stream.SetUserData(static_cast<LcUXMLStream::SlotData>(-1), &values[0]);
    EXPECT_EQ(nullptr, stream.GetUserData(static_cast<LcUXMLStream::SlotData>(5)));
    EXPECT_EQ(nullptr, stream.GetUserData(static_cast<LcUXMLStream::SlotData>(-1)));
    // Reading all the slots again shows that the stray writes landed nowhere: slot 4 holding
    // &values[0], for instance, would fail.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(&values[i], stream.GetUserData(static_cast<LcUXMLStream::SlotData>(i)));

    // Copying the base part copies the version and the slots.
    LcXWriter other;
    // The target starts at 50, so the 52 expected below can come only from the assignment.
    other.SetVersion(LcUTKFileVersion::eVERSION_50);
    // The casts select the assignment of the base class alone. The slots hold plain pointers, so
    // both streams then refer to the same integers.
    static_cast<LcUXMLStream &>(other) = static_cast<const LcUXMLStream &>(stream);
    EXPECT_EQ(52, other.GetVersion());
    EXPECT_EQ(&values[3], other.GetUserData(LcUXMLStream::eSLOT_USER));
}
