// Typed values: stream forms by version, the one-line text form, the
// settings store, XML, user text, display, equality and ordering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "registry/LcUSysRegistry.h"
#include "unit/LcOaGlobalProps.h"
#include "value/LcOaData.h"
#include "value/TkValueTestSupport.h"

using TkValueTest::U;
using TkValueTest::Utf8;

namespace
{

// 10 December 2005, 01:28:50 UTC.
constexpr long kDecember2005 = 1134178130;

// Checks LcOaData, a value tagged with its kind, in its binary stream, one-line text, settings
// store, XML, typed and display forms, and then its equality and ordering. The stream, settings
// and XML round trips take their values from EveryKind and compare the kind as well as the
// content. WriteXML and ReadXML both go through SerialiseXML, and a name can be read only when a
// dictionary is attached to the reader. The suite starts the global props and the registry once
// for all tests and stops them in reverse order.
class LcOaDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        LcOaGlobalProps::Initialise();
        LcUSysRegistry::Initialise();
        TkValueTest::AddEnglishUnitTexts();
    }
    static void TearDownTestSuite()
    {
        LcUSysRegistry::Terminate();
        LcOaGlobalProps::Terminate();
    }

    // A name value with its own free-standing name.
    static LcOaData NameValue(const char16_t *user, const char *internal)
    {
        LcOaData value;
        // The user name goes first and the internal name second, as in the XML text
        // Weight:TkWeight. The one-line text form has them the other way round.
        value.SetName(LcOaNameDict::Find(U(user), internal, nullptr));
        return value;
    }

    // One value of every kind, the absent text and name included.
    static std::vector<LcOaData> EveryKind()
    {
        // Tests refer to some entries by index: 9 is the named value, 10 the absent name and 5 the
        // absent text. Add new values at the end. Entry 0 keeps its default and stands for no
        // value.
        std::vector<LcOaData> values(12);
        values[1].SetFloat(-1.25e-3);
        // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an
        // int before the minus is applied.
        values[2].SetInt32(-2147483647 - 1);
        values[3].SetBoolean(1);
        // Letters outside ASCII and a line break test the encoding and the line ends of each
        // stored form.
        values[4].SetWideString(U(u"Gr\u00fc\u00dfe\r\nline"));
        values[5].SetWideString(nullptr);
        values[6].SetTime(kDecember2005);
        values[7].SetLinearFloat(1234.5);
        values[8].SetAngularFloat(-0.5);
        values[9] = NameValue(u"Weight", "TkWeight");
        values[10].SetName(nullptr);
        // A day before 1970, so that negative times take part in each round trip.
        values[11].SetTime(-86400);
        return values;
    }

    static std::string TextForm(const LcOaData &value)
    {
        LcUWideStringBuffer text;
        value.Write(&text);
        return Utf8(text);
    }

    // The value is not const because SerialiseXML serves both directions, and the stream passed in
    // decides whether the value is written or filled.
    static std::string WriteXML(LcOaData &value)
    {
        LcXWriter writer;
        writer.SetWriteSchemaLocation(0);
        value.SerialiseXML(&writer);
        std::string out;
        EXPECT_TRUE(writer.WriteToBuffer(&out));
        return out;
    }

    // Reads a document into value; 1 when the reader parsed it.
    static int ReadXML(const std::string &text, LcOaData *value, LcOaNameDict *dict)
    {
        LcXReader reader;
        // The dictionary has to be attached before SerialiseXML runs, since names are looked up in
        // it during the read. Without one, a name element yields a null name.
        if (dict != nullptr)
            dict->AttachToXMLStream(&reader);
        if (!reader.ReadMemory(text.data(), text.size()))
            return 0;
        value->SerialiseXML(&reader);
        // A well-formed document can still fail while the value is read from it, so the reader is
        // asked again afterwards.
        return !reader.IsError();
    }
};

TEST_F(LcOaDataTest, StreamFormRoundTripsAtEveryVersion)
{
    // Versions 4 and 5 lie on either side of the change in how a name is stored.
    for (int version : {4, 5, 72}) {
        SCOPED_TRACE(version);
        std::vector<LcOaData> values = EveryKind();
        std::vector<LcOaData> read(values.size());
        ASSERT_TRUE(TkValueTest::StreamRoundTrip(
            version,
            [&](LcUWriteStream *out) {
                // The values lie back to back in one stream. A kind that read more or less than it
                // wrote would spoil every value after it, not just its own.
                for (const LcOaData &value : values)
                    value.Write(out);
            },
            [&](LcUReadStream *in) {
                for (LcOaData &value : read)
                    value.Read(in);
            }));
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            if (version < 5 && values[i].IsName()) {
                // Before version 5 a name is stored as the text of its user name.
                ASSERT_TRUE(read[i].IsWideString());
                // An absent name turns into the literal text "(null)" in the old form, so after
                // reading it looks just like a name with that user text.
                EXPECT_EQ(Utf8(read[i].GetWideString()),
                          values[i].GetName() ? Utf8(values[i].GetName()->GetUserNameA()) : "(null)");
            } else {
                EXPECT_EQ(read[i].GetType(), values[i].GetType());
                EXPECT_TRUE(read[i] == values[i]);
            }
        }
        // At version 4 entry 9 comes back as a text, and a null from GetSafeName then lets the
        // check pass by default. From version 5 on it shows that the internal name was stored too.
        EXPECT_STREQ(read[9].GetSafeName() ? read[9].GetSafeName()->GetInternalName() : "TkWeight",
                     "TkWeight");
    }
}

TEST_F(LcOaDataTest, OldStreamsCarryTimesAsDateTexts)
{
    LcOaData time;
    time.SetTime(kDecember2005);
    std::string text;
    int kind = -1;
    ASSERT_TRUE(TkValueTest::StreamRoundTrip(
        4, [&](LcUWriteStream *out) { time.Write(out); },
        [&](LcUReadStream *in) {
            // Takes the raw fields one by one instead of calling Read, which pins the old layout:
            // the kind as an integer, then the time as a wide text.
            kind = in->ReadInt32();
            LcUWideStringBuffer date;
            in->ReadWideString(&date);
            text = Utf8(date);
        }));
    EXPECT_EQ(kind, LcOaData::eTYPE_TIME);
    // Months count from 0 in this text, so December is 11 and January would be 00.
    EXPECT_EQ(text, "2005/11/10 01:28:50 GMT");
}

TEST_F(LcOaDataTest, StreamRefusesUnknownKinds)
{
    // The kinds run from 0 to 8, which makes 9 and -1 the nearest numbers outside.
    for (int kind : {9, -1, 1000}) {
        SCOPED_TRACE(kind);
        LcOaData value;
        // A value that already holds something shows that a refused read clears it and does not
        // keep the old text.
        value.SetWideString(U(u"before"));
        int error = 0;
        TkValueTest::StreamRoundTrip(
            72,
            [&](LcUWriteStream *out) {
                out->WriteInt32(kind);
                // The extra integer leaves data after the kind, so the error comes from the
                // unknown kind and not from the end of the stream.
                out->WriteInt32(7);
            },
            [&](LcUReadStream *in) {
                value.Read(in);
                error = in->GetError();
            });
        EXPECT_EQ(error, 16);
        EXPECT_TRUE(value.IsNone());
    }
}

TEST_F(LcOaDataTest, TextFormOfEachKind)
{
    LcOaData none, number, integer, yes, no, empty, text, time, length, angle, name, noName;
    number.SetFloat(1.5);
    integer.SetInt32(42);
    yes.SetBoolean(1);
    no.SetBoolean(0);
    empty.SetWideString(U(u""));
    text.SetWideString(U(u"a\u00b0b"));
    time.SetTime(kDecember2005);
    length.SetLinearFloat(-2.0);
    angle.SetAngularFloat(0.125);
    name = NameValue(u"User", "TkKey");
    noName.SetName(nullptr);
    // The first digit is the kind and the rest depends on it. Integers are padded on the left, and
    // numbers have a fixed count of decimals. A name gives the length of its internal name: in
    // 85:TkKeyUser the 8 is the kind, 5 covers "TkKey" and "User" is what remains. An empty text
    // and an absent name leave just the digit.
    const struct
    {
        const LcOaData *m_value;
        const char *m_text;
    } cases[] = {
        {&none, "0"},
        {&number, "11.5000000000000000000"},
        {&integer, "2         42"},
        {&yes, "3 1"},
        {&no, "3 0"},
        {&empty, "4"},
        {&text, "4a\u00b0b"},
        {&time, "52005/11/10 01:28:50 GMT"},
        {&length, "6-2.0000000000000000000"},
        {&angle, "70.1250000000000000000"},
        {&name, "85:TkKeyUser"},
        {&noName, "8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_text);
        EXPECT_EQ(TextForm(*c.m_value), c.m_text);
        LcUWideStringBuffer wide;
        wide.SetFromUTF8String(c.m_text);
        LcOaData back;
        // Starting from an integer that no row holds makes a Read that did nothing fail in every
        // row, the one without a value included.
        back.SetInt32(99);
        back.Read(wide.GetString());
        EXPECT_EQ(back.GetType(), c.m_value->GetType());
        EXPECT_TRUE(back == *c.m_value);
    }
}

TEST_F(LcOaDataTest, UnreadableTextFormsGiveNoValue)
{
    // Each text breaks one rule. "2" has a kind but no number, "52005/11/10" lacks the time of
    // day, and "83:ab" announces three characters but holds two. In "22147483648" the number after
    // the kind is 2147483648, one above the largest 32-bit integer. The length of an internal name
    // may be neither negative nor huge, and the name itself has to be ASCII.
    const char16_t *texts[] = {u"",
                               u"9abc",
                               u"2",
                               u"2x",
                               u"1",
                               u"7 .",
                               u"5 garbage",
                               u"52005/11/10",
                               u"8x:abc",
                               u"83:ab",
                               u"8-1:ab",
                               u"82:\u00e9x",
                               u"899999999999:a",
                               u"22147483648",
                               u"A1"};
    for (const char16_t *text : texts) {
        SCOPED_TRACE(Utf8(U(text)));
        LcOaData value;
        // The value starts as an integer, so a rejected text has to clear it.
        value.SetInt32(5);
        value.Read(U(text));
        EXPECT_TRUE(value.IsNone());
    }
}

TEST_F(LcOaDataTest, NameTextKeepsInternalAndUserNames)
{
    LcOaData value;
    value.Read(U(u"8TkKey:with:colons-no, 3:Tk\u00fcser"));
    EXPECT_TRUE(value.IsNone()) << "length prefix is not a number";
    // After the kind 8, the length 6 takes "TkKeyX" as the internal name and everything behind it
    // is the user name. Because the split goes by length, no separator is needed between the two.
    value.Read(U(u"86:TkKeyXGr\u00fc\u00dfe"));
    ASSERT_TRUE(value.IsName());
    ASSERT_NE(value.GetName(), nullptr);
    EXPECT_STREQ(value.GetName()->GetInternalName(), "TkKeyX");
    EXPECT_EQ(Utf8(value.GetName()->GetUserNameA()), "Gr\u00fc\u00dfe");
}

TEST_F(LcOaDataTest, SettingsStoreKeepsEveryKind)
{
    const char *section = "TkDataTest";
    std::vector<LcOaData> values = EveryKind();
    for (size_t i = 0; i < values.size(); ++i) {
        // The index in the key keeps the entries apart in the shared section.
        std::string key = "Value" + std::to_string(i);
        SCOPED_TRACE(key);
        ASSERT_TRUE(values[i].WriteRegistry(section, key.c_str(), 1));
        LcOaData back;
        back.ReadRegistry(section, key.c_str(), 1);
        // An absent text comes back as an empty one, which need not compare equal to the original,
        // so for these two values the kind alone is checked.
        if (values[i].IsNone() || (values[i].IsWideString() && values[i].GetWideString() == nullptr)) {
            // Their text forms "0" and "4" read back as no value and an empty text.
            EXPECT_EQ(back.GetType(), values[i].GetType());
            continue;
        }
        EXPECT_EQ(back.GetType(), values[i].GetType());
        EXPECT_TRUE(back == values[i]);
    }
    LcOaData fallback;
    fallback.SetInt32(7);
    LcOaData missing;
    missing.ReadRegistry(section, "NoSuchValue", fallback, 1);
    EXPECT_TRUE(missing == fallback);
    // The value still holds the fallback 7 from the call before. The overload without a fallback
    // must clear it when the entry is missing.
    missing.ReadRegistry(section, "NoSuchValue", 1);
    EXPECT_TRUE(missing.IsNone());
}

TEST_F(LcOaDataTest, XMLRoundTripsEveryKind)
{
    std::vector<LcOaData> values = EveryKind();
    values[1].SetFloat(-1.25);
    values[7].SetLinearFloat(1234.5);
    // One dictionary serves all the reads in this test, and the pointer comparison at the end
    // depends on that.
    LcOaNameDict dict;
    for (size_t i = 1; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 10)
            continue; // an absent name has an empty text, which reads as an empty name
        std::string document = WriteXML(values[i]);
        LcOaData back;
        ASSERT_TRUE(ReadXML(document, &back, &dict)) << document;
        EXPECT_EQ(back.GetType(), values[i].GetType()) << document;
        // XML cannot tell an absent text from an empty one, so the null text is expected back as
        // "".
        if (values[i].IsWideString() && values[i].GetWideString() == nullptr) {
            EXPECT_EQ(Utf8(back.GetWideString()), "") << document;
        } else {
            EXPECT_TRUE(back == values[i]) << document;
        }
    }
    // Names are interned in the stream's dictionary.
    LcOaData first, second;
    ASSERT_TRUE(ReadXML(WriteXML(values[9]), &first, &dict));
    ASSERT_TRUE(ReadXML(WriteXML(values[9]), &second, &dict));
    // Compares pointers, not contents: reading the same names twice through one dictionary must
    // give the very same name object.
    EXPECT_EQ(first.GetName(), second.GetName());
    EXPECT_STREQ(first.GetName()->GetInternalName(), "TkWeight");
}

TEST_F(LcOaDataTest, XMLTextsOfTheKinds)
{
    // An unreadable number gives 0 and keeps its kind, as "x" does for an angle. An integer too
    // large for 32 bits stops at 2147483647. A boolean is true only for the exact lower-case word
    // "true", so "TRUE" and an empty element give 0.
    const struct
    {
        const char *m_element;
        LcOaData::Type m_type;
        double m_number;
        // For a name this is the user name and the internal name joined by a bar. The first colon
        // alone separates them, so Weight:TkW:x has the internal name "TkW:x". The row without a
        // colon is compared with "Weight|" further down: its internal name comes back empty.
        const char *m_text;
    } cases[] = {
        {"<data type=\"float\">2.5</data>", LcOaData::eTYPE_FLOAT, 2.5, nullptr},
        {"<data type=\"linear\">-1e3</data>", LcOaData::eTYPE_LINEAR_FLOAT, -1000.0, nullptr},
        {"<data type=\"angle\">x</data>", LcOaData::eTYPE_ANGULAR_FLOAT, 0.0, nullptr},
        {"<data type=\"int32\">-12</data>", LcOaData::eTYPE_INT32, -12, nullptr},
        {"<data type=\"int32\">99999999999</data>", LcOaData::eTYPE_INT32, 2147483647, nullptr},
        {"<data type=\"time\">1134178130</data>", LcOaData::eTYPE_TIME, 1134178130, nullptr},
        {"<data type=\"bool\">true</data>", LcOaData::eTYPE_BOOLEAN, 1, nullptr},
        {"<data type=\"bool\">TRUE</data>", LcOaData::eTYPE_BOOLEAN, 0, nullptr},
        {"<data type=\"bool\"/>", LcOaData::eTYPE_BOOLEAN, 0, nullptr},
        {"<data type=\"wstring\">a &lt; b</data>", LcOaData::eTYPE_WIDE_STRING, 0, "a < b"},
        {"<data type=\"wstring\"/>", LcOaData::eTYPE_WIDE_STRING, 0, ""},
        {"<data type=\"name\">Weight</data>", LcOaData::eTYPE_NAME, 0, "Weight|Weight"},
        {"<data type=\"name\">Weight:TkW:x</data>", LcOaData::eTYPE_NAME, 0, "Weight|TkW:x"},
    };
    LcOaNameDict dict;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_element);
        LcOaData value;
        ASSERT_TRUE(ReadXML(c.m_element, &value, &dict));
        ASSERT_EQ(value.GetType(), c.m_type);
        switch (c.m_type) {
        case LcOaData::eTYPE_WIDE_STRING:
            EXPECT_EQ(Utf8(value.GetWideString()), c.m_text);
            break;
        case LcOaData::eTYPE_NAME:
            ASSERT_NE(value.GetName(), nullptr);
            // No internal name after the colon: the dictionary takes the user name.
            EXPECT_EQ(Utf8(value.GetName()->GetUserNameA()) + "|" + value.GetName()->GetInternalName(),
                      std::string(c.m_text) == "Weight|Weight" ? "Weight|" : c.m_text);
            break;
        case LcOaData::eTYPE_TIME:
            EXPECT_EQ(value.GetTime(), static_cast<long>(c.m_number));
            break;
        case LcOaData::eTYPE_INT32:
        case LcOaData::eTYPE_BOOLEAN:
            // Booleans keep their number in the integer storage, so one check covers both kinds.
            EXPECT_EQ(value.GetInt32(), static_cast<int>(c.m_number));
            break;
        default:
            EXPECT_EQ(value.GetAnyFloat(), c.m_number);
            break;
        }
    }
}

TEST_F(LcOaDataTest, XMLNumbersRoundTripExactlyAndOldTextsReadAsBefore)
{
    // Numbers are written with the fewest digits that read back to the same double. 0.1 stays
    // "0.1", 2/3 needs sixteen digits, and the smallest positive double shrinks to "5e-324".
    const struct
    {
        double m_number;
        const char *m_text;
    } written[] = {
        {2.5e-7, "2.5e-07"},
        {2.0 / 3.0, "0.6666666666666666"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {-1.0e300, "-1e+300"},
        {4.9406564584124654e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.0, "0"},
    };
    for (const auto &c : written) {
        // The three floating kinds have to share one number format, so each number is written as
        // all of them.
        for (LcOaData::Type kind :
             {LcOaData::eTYPE_FLOAT, LcOaData::eTYPE_LINEAR_FLOAT, LcOaData::eTYPE_ANGULAR_FLOAT}) {
            SCOPED_TRACE(testing::Message() << c.m_text << " kind " << kind);
            LcOaData value;
            if (kind == LcOaData::eTYPE_FLOAT)
                value.SetFloat(c.m_number);
            else if (kind == LcOaData::eTYPE_LINEAR_FLOAT)
                value.SetLinearFloat(c.m_number);
            else
                value.SetAngularFloat(c.m_number);
            const std::string document = WriteXML(value);
            // The closing bracket before the number and the end tag after it make the search match
            // the whole content. Without them "0.1" would also be found inside a longer number.
            EXPECT_NE(document.find(std::string(">") + c.m_text + "</data>"), std::string::npos) << document;
            LcOaData back;
            ASSERT_TRUE(ReadXML(document, &back, nullptr)) << document;
            EXPECT_EQ(back.GetType(), kind);
            // The comparison has no tolerance, because the shortest form is only right if every
            // bit comes back.
            EXPECT_EQ(back.GetAnyFloat(), c.m_number) << document;
        }
    }
    // What earlier writers stored, six places after the point, reads as ever.
    const struct
    {
        const char *m_element;
        double m_number;
    } old[] = {
        {"<data type=\"linear\">0.000000</data>", 0.0},
        {"<data type=\"float\">0.666667</data>", 0.666667},
        {"<data type=\"angle\">-1234.500000</data>", -1234.5},
        {"<data type=\"linear\">100000000000000000000.000000</data>", 1e20},
    };
    for (const auto &c : old) {
        SCOPED_TRACE(c.m_element);
        LcOaData back;
        ASSERT_TRUE(ReadXML(c.m_element, &back, nullptr));
        EXPECT_EQ(back.GetAnyFloat(), c.m_number);
    }
}

TEST_F(LcOaDataTest, XMLNamesRoundTripWhateverTheyHoldAndOldTextsReadAsBefore)
{
    // A plain text splits at its first colon, so only a colon in the user name forces the escaped
    // form. There a colon becomes \c, a backslash is doubled, and \| separates the names: Pipe:100
    // with Tk:Pipe gives Pipe\c100\|Tk\cPipe. A colon in the internal name alone needs no escape,
    // and neither does a backslash in a user name without a colon, as in a\|b:TkA.
    const struct
    {
        const char16_t *m_user;
        const char *m_internal;
        const char *m_text; // what is written
    } written[] = {
        {u"Weight", "TkWeight", "Weight:TkWeight"},
        {u"Pipe:100", "TkPipe", "Pipe\\c100\\|TkPipe"},
        {u"Pipe:100", "Tk:Pipe", "Pipe\\c100\\|Tk\\cPipe"},
        {u"C:\\Temp\\", "Tk\\", "C\\c\\\\Temp\\\\\\|Tk\\\\"},
        {u":", "", "\\c\\|"},
        {u"Ma\u00df:\u00fc", "TkMass", "Ma\u00df\\c\u00fc\\|TkMass"},
        {u"a\\|b", "TkA", "a\\|b:TkA"},
        {u"", "TkEmpty", ":TkEmpty"},
        {u"Weight", "TkW:x", "Weight:TkW:x"},
    };
    for (const auto &c : written) {
        SCOPED_TRACE(c.m_text);
        LcOaData value = NameValue(c.m_user, c.m_internal);
        ASSERT_EQ(Utf8(value.GetName()->GetUserNameA()), Utf8(U(c.m_user)));
        const std::string document = WriteXML(value);
        EXPECT_NE(document.find(std::string(">") + c.m_text + "</data>"), std::string::npos) << document;
        // Each row gets its own dictionary. Pipe:100 and Weight both occur twice with different
        // internal names, and an entry left by an earlier row could hide a wrong result.
        LcOaNameDict dict;
        LcOaData back;
        ASSERT_TRUE(ReadXML(document, &back, &dict)) << document;
        ASSERT_TRUE(back.IsName());
        ASSERT_NE(back.GetName(), nullptr);
        EXPECT_EQ(Utf8(back.GetName()->GetUserNameA()), Utf8(U(c.m_user)));
        EXPECT_STREQ(back.GetName()->GetInternalName(), c.m_internal);
    }
    // Texts of earlier writers, which always held a colon, and texts
    // without one that are not the escaped form read as they always did.
    const struct
    {
        const char *m_text;
        const char *m_user;
        const char *m_internal;
    } old[] = {
        {"Weight:TkW", "Weight", "TkW"},
        {"Pipe:100:TkPipe", "Pipe", "100:TkPipe"},
        {"Pipe\\c100\\|:TkPipe", "Pipe\\c100\\|", "TkPipe"},
        {"C:\\c\\|x", "C", "\\c\\|x"},
        {":", "", ""},
        {"Weight", "Weight", ""},
        {"a\\cb", "a\\cb", ""},
        {"a\\|b\\|c", "a\\|b\\|c", ""},
        {"a\\xb\\|c", "a\\xb\\|c", ""},
        {"trailing\\", "trailing\\", ""},
    };
    for (const auto &c : old) {
        SCOPED_TRACE(c.m_text);
        LcOaNameDict dict;
        LcOaData back;
        ASSERT_TRUE(ReadXML(std::string("<data type=\"name\">") + c.m_text + "</data>", &back, &dict));
        ASSERT_NE(back.GetName(), nullptr);
        EXPECT_EQ(Utf8(back.GetName()->GetUserNameA()), c.m_user);
        EXPECT_STREQ(back.GetName()->GetInternalName(), c.m_internal);
    }
}

// The value still becomes a name, but one whose pointer is null. Code that reads names has to test
// the pointer as well as the kind.
TEST_F(LcOaDataTest, XMLWithoutDictionaryGivesAnEmptyName)
{
    LcOaData value;
    value.SetInt32(3);
    ASSERT_TRUE(ReadXML("<data type=\"name\">Weight:TkW</data>", &value, nullptr));
    EXPECT_TRUE(value.IsName());
    EXPECT_EQ(value.GetName(), nullptr);
}

TEST_F(LcOaDataTest, XMLWritesTheDocumentedTexts)
{
    LcOaData number, yes, no, name;
    number.SetFloat(2.0 / 3.0);
    // Every non-zero boolean is written as "true", so the 5 itself does not survive the XML form.
    yes.SetBoolean(5);
    no.SetBoolean(0);
    name = NameValue(u"Weight", "TkW");
    EXPECT_NE(WriteXML(number).find("<data type=\"float\">0.6666666666666666</data>"), std::string::npos)
        << WriteXML(number);
    EXPECT_NE(WriteXML(yes).find(">true</data>"), std::string::npos) << WriteXML(yes);
    EXPECT_EQ(WriteXML(no).find("true"), std::string::npos) << WriteXML(no);
    EXPECT_NE(WriteXML(name).find(">Weight:TkW</data>"), std::string::npos) << WriteXML(name);
    // Times are 64-bit in memory: one after 2038 keeps every digit.
    for (long when : {4102444799L, -4102444799L}) {
        LcOaData time;
        time.SetTime(when);
        std::string document = WriteXML(time);
        EXPECT_NE(document.find(">" + std::to_string(when) + "</data>"), std::string::npos) << document;
        LcOaData back;
        ASSERT_TRUE(ReadXML(document, &back, nullptr));
        EXPECT_EQ(back.GetSafeTime(), when);
    }
}

// The type word has to match in case as well, and a missing type attribute counts as unknown. The
// document itself is valid, so the read succeeds without a reader error, and the one sign of
// trouble is a posted warning.
TEST_F(LcOaDataTest, XMLWithUnknownTypeWordWarnsAndGivesNoValue)
{
    for (const char *document :
         {"<data type=\"double\">1</data>", "<data>1</data>", "<data type=\"Float\">1</data>"}) {
        SCOPED_TRACE(document);
        // The capture has to exist before the read that posts the warning. A new one for each
        // document lets the count below be exactly one.
        TkValueTest::PostCapture posts("LcOaData");
        LcOaData value;
        value.SetInt32(4);
        ASSERT_TRUE(ReadXML(document, &value, nullptr));
        EXPECT_TRUE(value.IsNone());
        ASSERT_EQ(posts.Texts().size(), 1u);
        EXPECT_NE(posts.Texts()[0].find("Unrecognised data type"), std::string::npos);
    }
}

TEST_F(LcOaDataTest, XMLWithEntitiesOrADocumentTypeIsRefused)
{
    const char *documents[] = {
        "<!DOCTYPE data [<!ENTITY big \"0123456789\">]><data type=\"wstring\">&big;</data>",
        "<!DOCTYPE data SYSTEM \"file:///etc/passwd\"><data type=\"wstring\">x</data>",
        "<data type=\"wstring\">&undefined;</data>",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        LcOaData value;
        value.SetInt32(17);
        // ReadXML would return as soon as the parse failed, so the reader is used directly. This
        // lets SerialiseXML run on a failed reader, which must leave the value as it was and not
        // clear it.
        LcXReader reader;
        EXPECT_FALSE(reader.ReadMemory(document, std::strlen(document)));
        value.SerialiseXML(&reader);
        EXPECT_TRUE(reader.IsError());
        EXPECT_TRUE(value.IsInt32());
        EXPECT_EQ(value.GetInt32(), 17);
    }
}

TEST_F(LcOaDataTest, FromStringParsesUserText)
{
    // A number may have blanks before it and other text behind it, so " -17 apples" is -17 and
    // "2.5e1m" is 25 with the unit ignored. A boolean takes a number as it is, so "12" stores 12,
    // or the whole word yes in any case. Other words, "true" among them, give 0 and still count as
    // success.
    const struct
    {
        const char16_t *m_text;
        LcOaData::Type m_type;
        int m_ok;
        // A failed conversion leaves no value at all, not the old text and not an empty value of
        // the wanted kind. A name cannot be made from typed text, so that kind fails whatever the
        // text says.
        LcOaData::Type m_result;
        double m_number;
    } cases[] = {
        {u"", LcOaData::eTYPE_NONE, 1, LcOaData::eTYPE_NONE, 0},
        {u" -17 apples", LcOaData::eTYPE_INT32, 1, LcOaData::eTYPE_INT32, -17},
        {u"apples", LcOaData::eTYPE_INT32, 0, LcOaData::eTYPE_NONE, 0},
        {u"12", LcOaData::eTYPE_BOOLEAN, 1, LcOaData::eTYPE_BOOLEAN, 12},
        {u"yEs", LcOaData::eTYPE_BOOLEAN, 1, LcOaData::eTYPE_BOOLEAN, 1},
        {u"Yes please", LcOaData::eTYPE_BOOLEAN, 1, LcOaData::eTYPE_BOOLEAN, 0},
        {u"true", LcOaData::eTYPE_BOOLEAN, 1, LcOaData::eTYPE_BOOLEAN, 0},
        {u"2.5e1m", LcOaData::eTYPE_LINEAR_FLOAT, 1, LcOaData::eTYPE_LINEAR_FLOAT, 25},
        {u"-.5", LcOaData::eTYPE_ANGULAR_FLOAT, 1, LcOaData::eTYPE_ANGULAR_FLOAT, -0.5},
        {u"x1", LcOaData::eTYPE_FLOAT, 0, LcOaData::eTYPE_NONE, 0},
        {u"2005/11/10 01:28:50 GMT", LcOaData::eTYPE_TIME, 1, LcOaData::eTYPE_TIME, kDecember2005},
        {u"2005/11/10", LcOaData::eTYPE_TIME, 0, LcOaData::eTYPE_NONE, 0},
        {u"Weight", LcOaData::eTYPE_NAME, 0, LcOaData::eTYPE_NONE, 0},
        {u"1", static_cast<LcOaData::Type>(9), 0, LcOaData::eTYPE_NONE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Utf8(U(c.m_text)));
        LcOaData value;
        value.SetWideString(U(u"old"));
        EXPECT_EQ(value.FromString(U(c.m_text), c.m_type), c.m_ok);
        ASSERT_EQ(value.GetType(), c.m_result);
        if (value.IsAnyFloat()) {
            EXPECT_EQ(value.GetAnyFloat(), c.m_number);
        } else if (value.IsTime()) {
            EXPECT_EQ(value.GetTime(), static_cast<long>(c.m_number));
        } else if (value.IsInt32() || value.IsBoolean()) {
            EXPECT_EQ(value.GetInt32(), static_cast<int>(c.m_number));
        }
    }
    LcOaData text;
    // A wide string is kept whole, without trimming or parsing.
    EXPECT_EQ(text.FromString(U(u"as typed"), LcOaData::eTYPE_WIDE_STRING), 1);
    EXPECT_EQ(Utf8(text.GetWideString()), "as typed");
}

TEST_F(LcOaDataTest, PrettyPrintOfEachKind)
{
    // A local set of props keeps the changes to notation and places away from the defaults that
    // other tests use.
    LcOaGlobalProps props;
    props.m_unit_props.m_decimal_places = 3;
    LcOaData none, tiny, number, integer, yes, no, text, length, angle, name, noName;
    // A number this close to zero prints as a bare "0", without the three decimals asked for.
    tiny.SetFloat(1e-11);
    number.SetFloat(-2.25);
    integer.SetInt32(-7);
    yes.SetBoolean(3);
    no.SetBoolean(0);
    // For display, CR LF and a single LF each become one space, while a CR on its own stays in the
    // text.
    text.SetWideString(U(u"one\r\ntwo\nthree\rfour"));
    length.SetLinearFloat(1.5);
    angle.SetAngularFloat(90.0);
    name = NameValue(u"Weight", "TkW");
    noName.SetName(nullptr);
    const struct
    {
        const LcOaData *m_value;
        const char *m_text;
    } cases[] = {
        {&none, "eTYPE_NONE !!!"},
        {&tiny, "0"},
        {&number, "-2.250"},
        {&integer, "-7"},
        {&yes, "Yes"},
        {&no, "No"},
        {&text, "one two three\rfour"},
        {&length, "1.500m"},
        {&angle, "90.000\u00b0"},
        {&name, "Weight"},
        {&noName, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_text);
        LcUWideStringBuffer out;
        EXPECT_EQ(c.m_value->PrettyPrint(&out, props, 1), 1);
        EXPECT_EQ(Utf8(out), c.m_text);
    }
    // The flag is the unit formatter's append-unit switch.
    LcUWideStringBuffer bare;
    length.PrettyPrint(&bare, props, 0);
    EXPECT_EQ(Utf8(bare), "1.500");
    // Lengths and angles follow the display notations of the settings.
    props.m_unit_props.m_linear_display_format = LcOaUnit::eFEET_INCHES_FRACTIONS;
    props.m_unit_props.m_angular_display_format = LcOaUnit::eDEGREES_MINUTES_SECONDS;
    props.m_unit_props.m_decimal_places = 0;
    // The number is split as it stands and not converted from metres: 1.5 gives 1 foot and 0.5 ×
    // 12 = 6 inches, although it showed as 1.500m before. The output also replaces what the buffer
    // held.
    length.PrettyPrint(&bare, props, 0);
    EXPECT_EQ(Utf8(bare), "1' 6\"");
    angle.SetAngularFloat(10.5);
    angle.PrettyPrint(&bare, props, 0);
    EXPECT_EQ(Utf8(bare), "10\u00b030'0");
}

TEST_F(LcOaDataTest, EqualityRules)
{
    LcOaData nan1, nan2, one, linearOne, angularOne, sameName1, sameName2, otherName, nullName1, nullName2;
    nan1.SetFloat(std::nan(""));
    // Despite its name this value is 1.0, and angularOne below is 2.0. The tests for unordered and
    // for unequal storage rely on these numbers.
    nan2.SetFloat(1.0);
    one.SetFloat(1.0);
    linearOne.SetLinearFloat(1.0);
    angularOne.SetAngularFloat(2.0);
    sameName1 = NameValue(u"A", "TkA");
    sameName2 = NameValue(u"A", "TkA");
    otherName = NameValue(u"A", "TkB");
    nullName1.SetName(nullptr);
    nullName2.SetName(nullptr);
    // It follows that equality cannot be used to detect a NaN, since a NaN compares equal to the
    // plain number 1.0 here.
    EXPECT_TRUE(nan1 == nan2) << "an unordered comparison counts as equal";
    EXPECT_TRUE(LcOaData() == LcOaData());
    // The two names were made by separate calls. Equal texts are enough for equality, but the
    // internal name counts: the same user name with "TkB" is different.
    EXPECT_TRUE(sameName1 == sameName2);
    EXPECT_FALSE(sameName1 == otherName);
    EXPECT_FALSE(sameName1 == nullName1);
    EXPECT_TRUE(nullName1 == nullName2);
    // The kind is part of equality, so a plain 1.0 is not equal to a length of 1.0. The storage
    // comparisons look past the kind at how the number is held, and the two then match.
    EXPECT_FALSE(one == linearOne);
    EXPECT_TRUE(one.StorageTypeEquals(angularOne));
    EXPECT_TRUE(one.StorageValueEquals(linearOne));
    EXPECT_FALSE(one.StorageValueEquals(angularOne));
    LcOaData integer, boolean;
    integer.SetInt32(1);
    boolean.SetBoolean(1);
    // An integer and a boolean do not share a storage type, although GetInt32 reads both.
    EXPECT_FALSE(integer.StorageTypeEquals(boolean));
    EXPECT_FALSE(integer == boolean);
}

TEST_F(LcOaDataTest, CollateOrders)
{
    auto make = [](auto setter) {
        LcOaData value;
        setter(value);
        return value;
    };
    LcOaData i1 = make([](LcOaData &v) { v.SetInt32(-3); });
    LcOaData i2 = make([](LcOaData &v) { v.SetInt32(12); });
    LcOaData no = make([](LcOaData &v) { v.SetBoolean(0); });
    LcOaData yes = make([](LcOaData &v) { v.SetBoolean(1); });
    // Booleans are ordered by truth and not by number, so 5 and 1 rank as equal.
    LcOaData alsoYes = make([](LcOaData &v) { v.SetBoolean(5); });
    LcOaData s1 = make([](LcOaData &v) { v.SetWideString(U(u"apple")); });
    LcOaData s2 = make([](LcOaData &v) { v.SetWideString(U(u"BANANA")); });
    // Texts are ordered without regard to case, so "Apple" ties with "apple" and "BANANA" comes
    // after both.
    LcOaData s3 = make([](LcOaData &v) { v.SetWideString(U(u"Apple")); });
    LcOaData f1 = make([](LcOaData &v) { v.SetFloat(-0.5); });
    LcOaData f2 = make([](LcOaData &v) { v.SetFloat(0.25); });
    LcOaData fnan = make([](LcOaData &v) { v.SetFloat(std::nan("")); });
    LcOaData t1 = make([](LcOaData &v) { v.SetTime(10); });
    LcOaData t2 = make([](LcOaData &v) { v.SetTime(20); });
    // The internal names run opposite to the user names, which shows that the user name decides:
    // alpha comes before Beta although TkZ is after TkA. An absent name sorts before a present
    // one.
    LcOaData n1 = NameValue(u"alpha", "TkZ");
    LcOaData n2 = NameValue(u"Beta", "TkA");
    LcOaData nNull = make([](LcOaData &v) { v.SetName(nullptr); });
    // The side matters for mixed kinds. With the length on the left the result is 0, while with
    // the integer on the left the display texts decide and "-3" comes first. Swapping the two
    // values does not simply flip the sign.
    LcOaData length = make([](LcOaData &v) { v.SetLinearFloat(100.0); });
    LcOaData text9 = make([](LcOaData &v) { v.SetWideString(U(u"9")); });
    LcOaData int10 = make([](LcOaData &v) { v.SetInt32(10); });
    LcOaData none1, none2;
    const struct
    {
        const LcOaData *m_a;
        const LcOaData *m_b;
        int m_sign;
    } cases[] = {
        {&i1, &i2, -1},
        {&i2, &i1, 1},
        {&no, &yes, -1},
        {&alsoYes, &yes, 0},
        {&no, &alsoYes, -1},
        {&yes, &no, 1},
        {&s1, &s2, -1},
        {&s1, &s3, 0},
        {&f1, &f2, -1},
        {&f2, &fnan, 0},
        {&t2, &t1, 1},
        {&n1, &n2, -1},
        {&nNull, &n1, -1},
        {&none1, &none2, 0},
        // A length or an angle against another kind is always equal.
        {&length, &i1, 0},
        // Other kinds compare their display texts: "-3" < "100" and "10" < "9".
        {&i1, &length, -1},
        {&int10, &text9, -1},
        {&text9, &int10, 1},
    };
    for (const auto &c : cases) {
        int result = c.m_a->Collate(*c.m_b);
        // Only the sign of the result is fixed, not its size, so it is reduced to -1, 0 or 1
        // before the comparison. The lambda runs only on failure and prints the left value.
        EXPECT_EQ((result > 0) - (result < 0), c.m_sign) << Utf8([&] {
            LcUWideStringBuffer a;
            c.m_a->PrettyPrint(&a, LcOaGlobalProps::GetDefault(), 0);
            return a;
        }());
    }
}

TEST_F(LcOaDataTest, DateTextMatchesDateAndIgnoresTimeZone)
{
    // The times cover the epoch, the second before it, a leap day, both ends of the 32-bit range
    // and a time beyond it.
    const long times[] = {0,          kDecember2005,   -1,        951782400 /* 2000-02-29 */,
                          2147483647, -2147483647 - 1, 4102444799 /* 2099-12-31 23:59:59 */};
    for (long time : times) {
        SCOPED_TRACE(time);
        // The system's date program, run in UTC, supplies the reference, so the expected text does
        // not come from the code under test.
        std::string expected =
            TkValueTest::RunProgram({"date", "-u", "-d", "@" + std::to_string(time), "+%Y %m %d %H:%M:%S"});
        ASSERT_FALSE(expected.empty()) << "date -u did not run";
        int year = 0, month = 0, day = 0;
        char clock[16] = {};
        // The width of 15 leaves room for the terminator in the 16-byte array.
        ASSERT_EQ(std::sscanf(expected.c_str(), "%d %d %d %15s", &year, &month, &day, clock), 4);
        char form[64];
        // date prints months from 1 and the text form counts them from 0, so 29 February 2000 has
        // to appear as 2000/01/29.
        std::snprintf(form, sizeof form, "%d/%02d/%02d %s GMT", year, month - 1, day, clock);
        LcUWideStringBuffer text;
        LcOaData::FormatDateText(time, &text);
        EXPECT_EQ(Utf8(text), form);
        // These are POSIX zone texts that carry their own daylight rules, so no zone database is
        // needed. They cover a zone west of Greenwich, one with a half-hour offset and one with
        // southern daylight time.
        for (const char *tz : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
            SCOPED_TRACE(tz);
            const char *old = std::getenv("TZ");
            // A copy is needed because setenv may invalidate the text that getenv returned.
            std::string saved = old ? old : "";
            setenv("TZ", tz, 1);
            // The C library takes over a changed TZ reliably only after tzset, which is why it is
            // called again once the old zone is back.
            tzset();
            // 12345 is none of the tested times, so a parser that reported success without storing
            // a result would be noticed.
            long back = 12345;
            int parsed = LcOaData::ParseDateText(text.GetString(), &back);
            LcUWideStringBuffer again;
            // Formats again under the foreign zone, since the text has to be independent of it in
            // this direction as well.
            LcOaData::FormatDateText(time, &again);
            // The old zone returns before the results are checked, and an unset variable is unset
            // again because an empty TZ would mean something else.
            if (old)
                setenv("TZ", saved.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
            EXPECT_TRUE(parsed);
            EXPECT_EQ(back, time);
            EXPECT_EQ(Utf8(again), Utf8(text));
        }
    }
}

TEST_F(LcOaDataTest, StoredNumbersIgnoreACommaLocale)
{
    TkValueTest::CommaLocale locale;
    // The comma locale has to be built on the machine first. Where that fails the test is skipped,
    // since under a point locale it would prove nothing.
    if (!locale.IsActive())
        GTEST_SKIP() << "de_DE.UTF-8 could not be compiled with localedef";
    LcOaData value;
    value.SetLinearFloat(1234.5);
    // Stored forms keep the point although the C library now formats with a comma. Otherwise a
    // setting written under one locale could not be read under another.
    EXPECT_EQ(TextForm(value), "61234.5000000000000000000");
    LcOaData back;
    back.Read(U(u"61234.5000000000000000000"));
    EXPECT_EQ(back.GetSafeLinearFloat(), 1234.5);
    std::string document = WriteXML(value);
    EXPECT_NE(document.find(">1234.5<"), std::string::npos) << document;
    ASSERT_TRUE(ReadXML(document, &back, nullptr));
    EXPECT_EQ(back.GetSafeLinearFloat(), 1234.5);
    // The settings store is checked as well, as it has its own write and read calls.
    ASSERT_TRUE(value.WriteRegistry("TkDataLocale", "Length", 1));
    back.ReadRegistry("TkDataLocale", "Length", 1);
    EXPECT_TRUE(back == value);
    // The display and what users type follow their locale.
    LcOaGlobalProps props;
    props.m_unit_props.m_decimal_places = 2;
    LcUWideStringBuffer shown;
    value.PrettyPrint(&shown, props, 0);
    EXPECT_EQ(Utf8(shown), "1234,50");
    // A parser that expected a point would stop at the comma and give 2, so 2.75 shows that the
    // locale was followed.
    EXPECT_TRUE(back.FromString(U(u"2,75"), LcOaData::eTYPE_FLOAT));
    EXPECT_EQ(back.GetFloat(), 2.75);
}

} // namespace
