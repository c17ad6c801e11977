// The text archive form: value texts pinned by hand, element layout byte
// for byte, archives read back through the libxml2 parser with every
// value compared, escaping checked by xmllint, shared objects, copies
// between the forms, and damaged texts refused with their status.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcTxtValue.h"
#include "LcTxtWriter.h"
#include "TkXmlTextParser.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The archive module's copy (callback 0x960437).
LtStatus RlArchiveCopy(LcDataSource *from, LcDataSource *to);

namespace
{

// The code carries no flag bits, so the shared bit can be added when a record is written.
constexpr LtNat32 kProbe = 0x170020;

// The probe tag's value is an attribute set: written as the element's
// attributes, read back as an owned copy of what the element carried.
using Rec = LcTagAttributes;

// Copies the record into the attribute set of the element and begins it under the probe's code.
// The statuses are joined by bits, so a failed copy still shows although the element is begun.
// Ending it is left to the writer.
LtStatus WriteRec(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    LtStatus status = attributes->CopyFrom(*static_cast<Rec *>(value));
    return status | RlArchiveWriterBeginElement(writer, kProbe, attributes);
}

// Accepts the element. The work waits for EndRec, when the attributes have been read.
LtStatus BeginNothing(LcElementFrame *)
{
    return 0;
}

LtStatus EndRec(LcElementFrame *element, LtStatus status)
{
    // A failed element yields no record, which is why a text cut inside the element gives none in
    // the damaged cases.
    if (status & 2)
        return status;
    auto *rec = new Rec;
    // An element without attributes still gives a record, an empty one. The copy is deep, so the
    // record does not depend on what the frame holds.
    if (LcTagAttributes *read = RlArchiveElementGetAttributes(element))
        rec->CopyFrom(*read);
    return RlArchiveElementReturnValue(element, rec);
}

void FreeRec(RlArchiveValue *record)
{
    // Clears the pointer as well, so the record does not keep the address of a deleted set.
    delete static_cast<Rec *>(record->value);
    record->value = nullptr;
}

// Sharing makes a full copy here instead of counting references. Each record read back can then be
// deleted by itself, including one that came from a reference.
void *ShareRec(RlArchiveValue *record)
{
    auto *copy = new Rec;
    copy->CopyFrom(*static_cast<Rec *>(record->value));
    return copy;
}

// Builds a value of one or several reals: three for type 8, four for type 31, six for type 44.
LtData Real(LtNat32 type, std::initializer_list<double> reals)
{
    LtData d{};
    d.type = type;
    size_t i = 0;
    for (double r : reals)
        d.value.v[i++] = r;
    // A single real is also stored in the scalar member, where the types that hold one number keep
    // it.
    if (reals.size() == 1)
        d.value.d = *reals.begin();
    return d;
}

// Borrows the text, so it must outlive the value.
LtData Str(const char *text)
{
    LtData d{};
    d.type = 10;
    d.value.str = text;
    return d;
}

// Borrows the storage of the vector, which must stay alive and must not grow while the value is in
// use. The element type is not checked against the type number, so the caller has to match them.
template <typename T>
LtData Array(LtNat32 type, std::vector<T> &items)
{
    LtData d{};
    d.type = type;
    d.value.arr = {static_cast<uint32_t>(items.size()), items.data()};
    return d;
}

// A value's text, for comparing values of any type exactly.
double NanBits(uint64_t bits)
{
    double d;
    // Copies the bits as they are, because a numeric conversion could not produce a chosen
    // not-a-number.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string Show(const LtData &value)
{
    std::string out = std::to_string(value.type) + ":";
    // Arrays also show their count, so two arrays with similar texts but different lengths do not
    // compare equal.
    if (value.type == 32 || value.type == 47 || (value.type >= 23 && value.type <= 27) || value.type == 41)
        out += std::to_string(value.value.arr.count) + ":";
    // Text lists are joined here with bars because the archive's comma form refuses texts that
    // contain a comma. Four texts a to d show as "32:4:a|b|c|d|".
    if (value.type == 32) {
        auto *const *texts = static_cast<char *const *>(value.value.arr.elements);
        for (uint32_t i = 0; i < value.value.arr.count; ++i)
            out += std::string(texts[i]) + "|";
        return out;
    }
    EXPECT_EQ(LcTxtValue::Format(value, out), 0u);
    return out;
}

// Starts the system with the parser and one registered probe tag that declares an argument for
// each value type under test. Write turns records into a text, and Read turns a text back into
// records.
class TextArchive : public CryptoTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // Reading the text form needs a parser. Without this step a reader would fail at its
        // start.
        ASSERT_EQ(TkXmlParserInstall(), 0u);
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
        probe = RlArchiveUserTagRegister(kProbe, "RenderStyleEntity", BeginNothing, EndRec, WriteRec, FreeRec,
                                         ShareRec, nullptr, nullptr);
        ASSERT_NE(probe, nullptr);
        // Number, name and type of each declaration. The name becomes the attribute's name in the
        // text, and the type decides how its value is read. Type 0 leaves the type to the text,
        // and number 0 without a name is the element's content.
        const struct
        {
            LtNat32 number;
            const char *name;
            LtNat32 type;
        } args[] = {{1, "style_flags", 39},
                    {2, "i", 1},
                    {3, "n", 2},
                    {4, "b", 6},
                    {5, "d", 4},
                    {6, "v", 8},
                    {7, "q", 31},
                    {8, "m", 44},
                    {9, "s", 10},
                    {10, "ia", 23},
                    {11, "na", 24},
                    {12, "da", 26},
                    {13, "sa", 32},
                    {14, "by", 47},
                    {15, "any", 0},
                    {16, "e", 45},
                    {17, "f", 3},
                    {0, nullptr, 10}};
        for (const auto &a : args) {
            ASSERT_EQ(RlArchiveUserTagAddArg(probe, a.number, a.name, a.type), 0u) << a.number;
        }
    }
    void TearDown() override
    {
        // The tag manager goes first, before the base class takes down what it set up.
        RlArchiveTagManagerDestroy();
        CryptoTest::TearDown();
    }

    // Writes the records under the root in the text form; a record given
    // twice is written as shared.
    std::string Write(const std::vector<Rec *> &recs, bool shared = false, LtStatus expect = 0)
    {
        // The argument 1 selects the text form and 0 the binary one, as the copies between the
        // forms below show.
        auto *source = new LcDataSourceMemory(1);
        LtStatus status = 0;
        {
            // The block ends the writer's life before the buffer is read and the source released.
            LcObjectWriter writer;
            EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
            status |= writer.BeginRoot();
            for (Rec *rec : recs)
                status |= writer.Write(rec, kProbe | (shared ? LcTagIntBase::kShared : 0));
            status |= writer.EndRoot();
            status |= writer.Finish();
        }
        // Statuses of all steps are joined, so a failure in any of them is seen here.
        EXPECT_EQ(status, expect);
        std::string text(reinterpret_cast<const char *>(source->Buffer()->Data()),
                         source->Buffer()->Length());
        source->Release();
        return text;
    }

    // What a read gave back. It owns the records and deletes them when the test leaves its scope.
    struct Back
    {
        LtStatus status = 0;
        std::vector<Rec *> recs;
        // Runs parallel to recs and tells whether each record came from a reference.
        std::vector<bool> fromReference;
        ~Back()
        {
            for (Rec *r : recs)
                delete r;
        }
    };

    void Read(const std::string &text, Back &back)
    {
        auto *source = new LcDataSourceMemory(1);
        // The text goes straight into the source's buffer, so damaged texts can be fed in without
        // a writer.
        source->Buffer()->Write(text.data(), static_cast<LtNat32>(text.size()));
        {
            LcObjectReader reader;
            back.status = reader.Start(source);
            // Run makes sense after a successful start. The result is taken in either case, since
            // a failed read can still hand up what it had completed.
            if (back.status == 0)
                back.status = reader.Run(nullptr);
            RlArchiveValue result = reader.TakeResult();
            // The root's cursor is the expected result. Any other leaves the record list empty and
            // is just freed below.
            if (result.code == 0xFFFFFC) {
                auto *root = static_cast<LcRootElement *>(result.value);
                while (!root->Done()) {
                    RlArchiveValue v = root->Next();
                    if (v.code == static_cast<int32_t>(kProbe)) {
                        back.recs.push_back(static_cast<Rec *>(v.value));
                        back.fromReference.push_back(v.flags & RlArchiveValue::kFromReference);
                        // The record now belongs to back. Without clearing the pointer, FreeValue
                        // would delete it a second time.
                        v.value = nullptr;
                    }
                    // Values of other tags are freed here, and for a probe record there is no
                    // value left to free.
                    LcValueRing::FreeValue(v);
                }
            }
            LcValueRing::FreeValue(result);
        }
        source->Release();
    }

    static void ExpectSame(Rec *want, Rec *got)
    {
        ASSERT_NE(got, nullptr);
        // Equal counts, together with each wanted attribute found, mean that the read set holds no
        // extra ones.
        EXPECT_EQ(got->Count(), want->Count());
        for (LcElement *e = want->First(); e; e = want->Next()) {
            auto *w = static_cast<LcTagAttrValue *>(e);
            LcTagAttrValue *g = got->Get(w->Code());
            ASSERT_NE(g, nullptr) << "attribute " << w->Code();
            // Comparing the shown text covers type, length and value, and also works for a
            // not-a-number, which is unequal to itself.
            EXPECT_EQ(Show(g->Value()), Show(w->Value())) << "attribute " << w->Code();
        }
    }

    LcTagIntBase *probe = nullptr;
};

TEST(TextValue, FormsArePinnedAndReadBack)
{
    std::vector<int32_t> ints = {1, 2, 3};
    std::vector<uint32_t> nats = {0, 4294967295u};
    std::vector<double> reals = {0.1, -2.5};
    // Reals print just the digits needed to read back the same, so 0.1 stays "0.1". Arrays end
    // each element with a space, the last one included, while vectors of fixed size have spaces
    // only between their numbers.
    const struct
    {
        LtData value;
        const char *text;
    } cases[] = {
        {RlDataNat32(static_cast<LtNat32>(-2147483647 - 1), 1), "-2147483648"},
        {RlDataNat32(4294967295u, 2), "4294967295"},
        {RlDataNat32(7, 39), "7"},
        {RlDataNat32(1, 6), "true"},
        {RlDataNat32(0, 6), "false"},
        {Real(4, {0.1}), "0.1"},
        {Real(4, {1e-300}), "1e-300"},
        {Real(4, {DBL_MAX}), "1.7976931348623157e+308"},
        {Real(4, {-0.0}), "-0"},
        {Real(8, {1, 0.5, -3}), "1 0.5 -3"},
        {Real(31, {1, 2, 3, 4}), "1 2 3 4"},
        {Real(44, {1, 2, 3, 4, 5, 6}), "1 2 3 4 5 6"},
        {Array(23, ints), "1 2 3 "},
        {Array(24, nats), "0 4294967295 "},
        {Array(26, reals), "0.1 -2.5 "},
        {RlDataNat32(255, 45), "255"},
        // A not-a-number keeps its bits; a text that spaces around it or
        // nothing at all would lose opens with the U+E000 mark.
        {Real(4, {NanBits(0x7FF8000000000123ull)}), "nan(0x7ff8000000000123)"},
        {Real(8, {1, NanBits(0xFFF0000000000001ull), 2}), "1 nan(0xfff0000000000001) 2"},
        {RlDataText("a b"), "a b"},
        {RlDataText(""), "\xEE\x80\x80"},
        {RlDataText(" a\n"), "\xEE\x80\x80 a\n"},
        {RlDataText("\xEE\x80\x80x"), "\xEE\x80\x80\xEE\x80\x80x"},
    };
    for (const auto &c : cases) {
        std::string text;
        EXPECT_EQ(LcTxtValue::Format(c.value, text), 0u);
        EXPECT_EQ(text, c.text) << c.value.type;
        LtData back;
        // Scanning the text just formatted checks both directions with one row.
        ASSERT_EQ(LcTxtValue::Scan(c.value.type, text.c_str(), back), 0u) << text;
        EXPECT_EQ(Show(back), Show(c.value));
        // Scan hands its result to the caller, who frees it.
        LcTagAttrValue::FreeData(back);
    }
}

TEST(TextValue, BadTextsAnswerTheirStatus)
{
    // Status 2 covers trailing characters, missing or surplus numbers and values out of range:
    // 2147483648 is one more than a signed word holds, and 256 one more than type 45 takes. Type
    // 11 has no text form and answers 0x20000012 instead.
    const struct
    {
        LtNat32 type;
        const char *text;
        LtStatus status;
    } cases[] = {
        {1, "2147483648", 2},
        {1, "-2147483649", 2},
        {2, "4294967296", 2},
        {2, "-1", 2},
        {2, "12abc", 2},
        {1, "", 2},
        {1, "   ", 2},
        {4, "1.5x", 2},
        {4, "nonsense", 2},
        {8, "1 2", 2},
        {8, "1 2 3 4", 2},
        {31, "1 2 3", 2},
        {45, "256", 2},
        {23, "1 x 3", 2},
        {24, "1 -2", 2},
        {11, "1", 0x20000012},
        {44, "1 2 3 4 5", 2},
        {3, "1e999", 2},
        // Bits of a not-a-number: sixteen digits, closed, and a NaN's.
        {4, "nan(0x7ff8)", 2},
        {4, "nan(0x7ff8000000000123", 2},
        {4, "nan(0x0000000000000001)", 2},
    };
    for (const auto &c : cases) {
        LtData value;
        EXPECT_EQ(LcTxtValue::Scan(c.type, c.text, value), c.status) << c.type << " '" << c.text << "'";
    }
}

TEST(TextValue, ReadingRulesOfBooleansTextsAndSpaces)
{
    // All lower case or all upper case "true" gives 1, with spaces around it ignored. "True" and
    // "1" read as 0 with a good status, so a boolean that is not recognised is not reported as an
    // error.
    const struct
    {
        const char *text;
        LtNat32 value;
    } booleans[] = {{"true", 1}, {"TRUE", 1}, {"True", 0}, {"1", 0}, {" true ", 1}};
    for (const auto &b : booleans) {
        LtData v;
        ASSERT_EQ(LcTxtValue::Scan(6, b.text, v), 0u);
        EXPECT_EQ(v.value.n32, b.value) << b.text;
    }
    LtData v;
    // Texts written before the mark read as they always did: a plain NaN,
    // a text with the spaces around it taken as layout.
    ASSERT_EQ(LcTxtValue::Scan(4, "nan", v), 0u);
    EXPECT_TRUE(std::isnan(v.value.d));
    ASSERT_EQ(LcTxtValue::Scan(10, "  old text \n", v), 0u);
    // Spaces and the line end around the text are gone, while the one between the words stays.
    EXPECT_STREQ(v.value.str, "old text");
    LcTagAttrValue::FreeData(v);
    // A leading plus sign is accepted along with the spaces.
    ASSERT_EQ(LcTxtValue::Scan(2, "  +42\t\n", v), 0u);
    EXPECT_EQ(v.value.n32, 42u);
    // Tabs and line ends separate elements just as spaces do.
    ASSERT_EQ(LcTxtValue::Scan(23, "1\t2\r\n3", v), 0u);
    ASSERT_EQ(v.value.arr.count, 3u);
    EXPECT_EQ(static_cast<int32_t *>(v.value.arr.elements)[2], 3);
    LcTagAttrValue::FreeData(v);
    // The empty entry between the two commas is dropped and the tab separates as a comma does, so
    // this gives four texts.
    ASSERT_EQ(LcTxtValue::Scan(32, "a,b,,c\td", v), 0u);
    EXPECT_EQ(Show(v), "32:4:a|b|c|d|");
    LcTagAttrValue::FreeData(v);
    // A text the comma-separated form cannot carry is refused, not split.
    char comma[] = "a,b", plain[] = "c";
    std::vector<char *> texts = {plain, comma};
    std::string out;
    EXPECT_EQ(LcTxtValue::Format(Array(32, texts), out), 0x20000102u);
    // Sixty bytes make 80 Base64 characters, more than one line of 72, so the text must contain a
    // line break.
    std::vector<unsigned char> bytes(60, 0xAB);
    // Starts from an empty text, so that the positions checked below count from the first Base64
    // character.
    out.clear();
    EXPECT_EQ(LcTxtValue::Format(Array(47, bytes), out), 0u);
    // Base64 lines of 72 characters ended by CR LF.
    EXPECT_EQ(out.substr(72, 2), "\r\n");
    ASSERT_EQ(LcTxtValue::Scan(47, out.c_str(), v), 0u);
    ASSERT_EQ(v.value.arr.count, 60u);
    // The line break inside the Base64 text is skipped in reading and adds no bytes.
    EXPECT_EQ(std::memcmp(v.value.arr.elements, bytes.data(), 60), 0);
    LcTagAttrValue::FreeData(v);
}

TEST_F(TextArchive, ElementLinesAreWrittenByteForByte)
{
    Rec rec;
    LtData flags = RlDataNat32(7, 39);
    ASSERT_EQ(RlArchiveAttributeSet(&rec, 1, &flags, 0), 0u);
    // Written without the shared bit, so the element carries no _ref. The expected text pins the
    // indentation and the order: the group line first, then the attributes.
    std::string text = Write({&rec});
    EXPECT_EQ(text, "<?xml version='1.0'?>\n\n"
                    "<RLARoot\n"
                    "_group_id=\"0\">\n"
                    "   <RenderStyleEntity\n"
                    "   _group_id=\"0\"\n"
                    "      style_flags=\"7\">\n"
                    "   </RenderStyleEntity>\n"
                    "</RLARoot>\n");
}

TEST_F(TextArchive, EveryValueReadsBackThroughTheParser)
{
    std::vector<int32_t> ints = {1, 2, 3};
    std::vector<uint32_t> nats = {7, 4294967295u};
    // One third needs many digits, and -1e-310 lies below the smallest normal double, so both show
    // any loss of precision.
    std::vector<double> reals = {0.1, 1.0 / 3, -1e-310};
    char t1[] = "alpha", t2[] = "beta gamma";
    std::vector<char *> texts = {t1, t2};
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 200; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 7));
    // Puts quotes, markup, white space and a control character into an attribute, and ends with
    // something that looks like an attribute of the format.
    const std::string nasty = "q\"uote <lt> &amp; \ttab\nline\r\x01mark_ref=\"9\"";
    const std::string contentText = "content with <b> & \x02";
    Rec rec;
    // The order follows the probe's declarations: the first value belongs to attribute 1, the last
    // to attribute 17. A new value in the middle would shift the rest onto wrong types.
    const LtData values[] = {RlDataNat32(7, 39),
                             RlDataNat32(static_cast<LtNat32>(-5), 1),
                             RlDataNat32(4000000000u, 2),
                             RlDataNat32(1, 6),
                             Real(4, {0.1 + 0.2}),
                             Real(8, {1.5, -2.25, 1e20}),
                             Real(31, {0.1, 0.2, 0.3, 0.4}),
                             Real(44, {1, 2, 3, 4, 5, 6.000000000000001}),
                             Str(nasty.c_str()),
                             Array(23, ints),
                             Array(24, nats),
                             Array(26, reals),
                             Array(32, texts),
                             Array(47, bytes),
                             Real(4, {2.718281828459045}),
                             RlDataNat32(200, 45),
                             Real(3, {0.30000001192092896})};
    for (LtNat32 i = 0; i < std::size(values); ++i) {
        ASSERT_EQ(RlArchiveAttributeSet(&rec, i + 1, &values[i], 0), 0u);
    }
    // Attribute 15 is declared with type 0: the text carries the type.
    LtData content = Str(contentText.c_str());
    // Attribute 0 is written as the element's content, between the tags.
    ASSERT_EQ(RlArchiveAttributeSet(&rec, 0, &content, 0), 0u);
    std::string text = Write({&rec});
    EXPECT_NE(text.find("   ia=\"1 2 3 \""), std::string::npos) << text;
    // The declaration gives no type, so the value's own type number 4 stands in front of it.
    EXPECT_NE(text.find("any=\"4 2.718281828459045\""), std::string::npos) << text;
    EXPECT_NE(text.find("sa=\"alpha,beta gamma\""), std::string::npos) << text;
    // Line ends go out as character references. An XML parser turns plain ones inside an attribute
    // value into spaces.
    EXPECT_NE(text.find("&#13;&#10;"), std::string::npos) << "Base64 lines end with CR LF";
    // The quote in the text is escaped, so this search finds nothing. The record is not shared, so
    // it has no reference number of its own either.
    EXPECT_EQ(text.find("_ref=\""), std::string::npos) << "a text cannot forge an attribute";
    // XML 1.0 cannot carry the control character 0x02. It goes out as U+E002, the bytes EE 80 82,
    // and is turned back when read, as the comparison with contentText shows.
    EXPECT_NE(text.find(">\ncontent with &lt;b&gt; &amp; \xEE\x80\x82\n"), std::string::npos) << text;
    // An outside parser takes the document as it is.
    EXPECT_EQ(RunOracle("xmllint --noout %s 2>&1", Bytes(text.begin(), text.end())), "");
    Back back;
    Read(text, back);
    EXPECT_EQ(back.status, 0u);
    ASSERT_EQ(back.recs.size(), 1u);
    ExpectSame(&rec, back.recs[0]);
    // Compared with the original text as well, so these checks do not depend on Format.
    EXPECT_EQ(back.recs[0]->Get(9)->Value().value.str, nasty);
    EXPECT_EQ(back.recs[0]->Get(0)->Value().value.str, contentText);
    EXPECT_EQ(back.recs[0]->Get(5)->Value().value.d, 0.1 + 0.2);
}

TEST_F(TextArchive, SecondReferenceIsAnEmptyTagReadBackAsReference)
{
    Rec rec;
    LtData flags = RlDataNat32(3, 39);
    ASSERT_EQ(RlArchiveAttributeSet(&rec, 1, &flags, 0), 0u);
    std::string text = Write({&rec, &rec}, true);
    // The first writing carries the number 2 along with its attributes. The second repeats the
    // number in an empty tag, and that is how the reader finds the object.
    EXPECT_NE(text.find("   <RenderStyleEntity\n   _group_id=\"0\" _ref=\"2\"\n      style_flags=\"3\">\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   <RenderStyleEntity\n   _group_id=\"0\" _ref=\"2\"/>\n</RLARoot>\n"),
              std::string::npos)
        << text;
    Back back;
    Read(text, back);
    EXPECT_EQ(back.status, 0u);
    ASSERT_EQ(back.recs.size(), 2u);
    EXPECT_EQ(back.fromReference, (std::vector<bool>{false, true}));
    ExpectSame(&rec, back.recs[0]);
    // The second record is the copy made by ShareRec, equal to the first but a separate object.
    ExpectSame(&rec, back.recs[1]);
}

TEST_F(TextArchive, CopyBinaryToTextAndBackKeepsEveryElement)
{
    Rec a, b;
    LtData one = RlDataNat32(11, 39), real = Real(4, {0.1}), s = Str("x<y");
    ASSERT_EQ(RlArchiveAttributeSet(&a, 1, &one, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(&b, 5, &real, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(&b, 9, &s, 0), 0u);
    const std::string text = Write({&a, &b});
    auto *textSource = new LcDataSourceMemory(1);
    textSource->Buffer()->Write(text.data(), static_cast<LtNat32>(text.size()));
    auto *binary = new LcDataSourceMemory(0);
    auto *again = new LcDataSourceMemory(1);
    EXPECT_EQ(RlArchiveCopy(textSource, binary), 0u);
    // The binary archive is closed for writing before it is read as a source.
    binary->CloseWriting();
    EXPECT_EQ(RlArchiveCopy(binary, again), 0u);
    const std::string copied(reinterpret_cast<const char *>(again->Buffer()->Data()),
                             again->Buffer()->Length());
    // Equal to the last byte, so the way through the binary form lost neither values nor layout.
    EXPECT_EQ(copied, text);
    textSource->Release();
    binary->Release();
    again->Release();
}

TEST_F(TextArchive, BinaryToTextToBinaryGivesAnEqualElementDump)
{
    Rec a, b;
    LtData one = RlDataNat32(5, 39), reals = Real(8, {0.1, 0.2, 0.3}), s = Str("t\x01\"x");
    ASSERT_EQ(RlArchiveAttributeSet(&a, 1, &one, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(&b, 6, &reals, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(&b, 9, &s, 0), 0u);
    // The same options serve the first archive and, once they are set for the module below, the
    // copy back to binary. The lengths compared at the end rely on that.
    RlArchiveBinaryOptions plain;
    plain.pageFlags = 0;
    plain.exponent = 8;
    auto *binary = new LcDataSourceMemory(0);
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(binary, plain), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        // b twice: the second is a reference in both forms.
        for (Rec *rec : {&a, &b, &b})
            EXPECT_EQ(writer.Write(rec, kProbe | LcTagIntBase::kShared), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    binary->CloseWriting();
    // The copy takes no options argument, so they are set for the module before it runs.
    ASSERT_EQ(RlArchiveSetBinaryOptions(&plain), 0u);
    auto *text = new LcDataSourceMemory(1);
    auto *again = new LcDataSourceMemory(0);
    EXPECT_EQ(RlArchiveCopy(binary, text), 0u);
    EXPECT_EQ(RlArchiveCopy(text, again), 0u);
    again->CloseWriting();
    const std::string written(reinterpret_cast<const char *>(text->Buffer()->Data()),
                              text->Buffer()->Length());
    // Shared objects are numbered from 2, as in the test above: a gets 2 and b gets 3, so the
    // second b is the empty tag with 3.
    EXPECT_NE(written.find("_ref=\"3\"/>"), std::string::npos) << written;
    // The binary archives differ only in the fill after the last page's
    // data: their element dumps in the text form are equal.
    auto *dump = new LcDataSourceMemory(1);
    EXPECT_EQ(RlArchiveCopy(again, dump), 0u);
    const std::string dumped(reinterpret_cast<const char *>(dump->Buffer()->Data()),
                             dump->Buffer()->Length());
    EXPECT_EQ(dumped, written);
    // The fill differs in content but not in size, so the lengths can be compared where the bytes
    // cannot.
    EXPECT_EQ(again->Buffer()->Length(), binary->Buffer()->Length());
    dump->Release();
    binary->Release();
    text->Release();
    again->Release();
}

TEST_F(TextArchive, WithoutAParserNothingReads)
{
    // Takes away the callback for this test. Start then fails with 0x20000006 before anything is
    // read.
    ASSERT_EQ(LiCallBackSet(0x960401, nullptr), 0u);
    auto *source = new LcDataSourceMemory(1);
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(source), 0x20000006u);
    source->Release();
}

TEST_F(TextArchive, DamagedTextsAreRefused)
{
    Rec rec;
    LtData flags = RlDataNat32(7, 39), n = RlDataNat32(9, 2);
    ASSERT_EQ(RlArchiveAttributeSet(&rec, 1, &flags, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(&rec, 3, &n, 0), 0u);
    const std::string good = Write({&rec});
    // Three hundred nested elements, well formed but refused with status 2 for their depth. One
    // record is still handed up.
    const std::string deep = [] {
        std::string t = "<RLARoot>";
        for (int i = 0; i < 300; ++i)
            t += "<RenderStyleEntity>";
        for (int i = 0; i < 300; ++i)
            t += "</RenderStyleEntity>";
        return t + "</RLARoot>";
    }();
    // Each row gives the text, the status and the number of records expected. Half of the good
    // text ends inside the element's start tag, so there is no record. Dropping three characters
    // cuts the root's end tag to "</RLARoo", after the element was complete, so there is one.
    const struct
    {
        std::string text;
        LtStatus status;
        size_t recs;
    } cases[] = {
        {good, 0, 1},
        // What was read before the cut is handed up; the status tells.
        {good.substr(0, good.size() / 2), 2, 0},
        {good.substr(0, good.size() - 3), 2, 1},
        {"", 2, 0},
        {"not xml at all", 2, 0},
        {"<RLARoot><RenderStyleEntity></RLARoot>", 2, 0},
        {"<!DOCTYPE r [<!ENTITY e SYSTEM "
         "'file:///etc/passwd'>]><RLARoot><RenderStyleEntity>&e;</RenderStyleEntity></RLARoot>",
         2, 0},
        {deep, 2, 1},
    };
    for (const auto &c : cases) {
        Back back;
        Read(c.text, back);
        EXPECT_EQ(back.status, c.status) << c.text.substr(0, 80);
        EXPECT_EQ(back.recs.size(), c.recs) << c.text.substr(0, 80);
    }
}

TEST_F(TextArchive, BadValuesAndUnknownNamesAreLeftOut)
{
    // In the first element just n="12" survives: "7x" is no number, 99999999999 exceeds a signed
    // word, one name is not declared, and "2" for the attribute without a type is a type number
    // with no value after it.
    const std::string text =
        "<?xml version='1.0'?>\n<RLARoot _group_id=\"0\">\n"
        "<RenderStyleEntity _group_id=\"0\" style_flags=\"7x\" n=\"12\" i=\"99999999999\""
        " undeclared=\"1\" any=\"2\"><Mystery a=\"1\"><RenderStyleEntity n=\"5\"/></Mystery>"
        "</RenderStyleEntity>\n"
        "<Mystery/>\n"
        "<RenderStyleEntity n=\" 3 \" b=\"True\">\n</RenderStyleEntity>\n</RLARoot>\n";
    Back back;
    Read(text, back);
    // Values and elements left out do not make the read fail.
    EXPECT_EQ(back.status, 0u);
    // The two records are the probe elements directly under the root. Neither the unknown elements
    // nor the one nested inside Mystery add to the count.
    ASSERT_EQ(back.recs.size(), 2u);
    EXPECT_EQ(back.recs[0]->Count(), 1u);
    ASSERT_NE(back.recs[0]->Get(3), nullptr);
    EXPECT_EQ(back.recs[0]->Get(3)->Value().value.n32, 12u);
    ASSERT_NE(back.recs[1]->Get(3), nullptr);
    EXPECT_EQ(back.recs[1]->Get(3)->Value().value.n32, 3u);
    ASSERT_NE(back.recs[1]->Get(4), nullptr);
    // "True" in mixed case reads as 0, but the attribute is there, unlike a value that could not
    // be read.
    EXPECT_EQ(back.recs[1]->Get(4)->Value().value.n32, 0u);
}

// Objects written and read through the IO manager with the text form
// chosen (control 0x960401 = 1) over a C stream: without a parser the
// stream cannot be opened for reading; with ours every value comes back.
TEST(TextArchiveModule, ObjectsRoundTripThroughAStream)
{
    // Set up by hand without the fixture, because the IO manager is needed and the parser must be
    // absent at first.
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
    RecordDiagnostics();
    ASSERT_EQ(LiSystemStart(), 0u);
    LtData form{};
    // Reads the control before setting it, so everything but the number stays as the module had
    // it.
    ASSERT_EQ(LiControlGet(0x960401, &form), 0u);
    form.value.n32 = 1;
    ASSERT_EQ(LiControlSet(0x960401, &form), 0u);
    FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // Mode 2 opens the stream for writing, and mode 1 is used for reading below.
    ASSERT_EQ(LiObjectOpen(stream, 2), 0u);
    LtObject object{};
    // The kind tells which member holds the value: 1 the integer, 4 the real, 6 the text.
    object.kind = 1;
    object.value.i32 = -7;
    EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
    object = LtObject{};
    object.kind = 4;
    object.value.d = 0.1;
    EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
    object = LtObject{};
    object.kind = 6;
    object.value.str = "a \"quoted\" <text> & more";
    EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
    EXPECT_EQ(LiObjectClose(stream), 0u);
    std::fflush(stream);
    // The stream has been written from its start, so the position after the flush is the length of
    // the text.
    std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
    // A search that may match at position 0 alone checks that the text starts this way. The
    // xmllint run after it shows that closing the object stream also completed the root element.
    EXPECT_EQ(text.rfind("<?xml version='1.0'?>\n\n<RLARoot\n", 0), 0u) << text;
    EXPECT_EQ(RunOracle("xmllint --noout %s 2>&1", Bytes(text.begin(), text.end())), "");

    // The default parser functions: reading is refused and message 1338 posted.
    std::rewind(stream);
    EXPECT_EQ(LiObjectOpen(stream, 1), 0x20000006u);
    EXPECT_EQ(RecordedWith(1338).size(), 1u);
    // The refused stream is not kept: nothing is open under the handle.
    EXPECT_EQ(LiObjectClose(stream), 2u);

    ASSERT_EQ(TkXmlParserInstall(), 0u);
    // The refused attempt may have moved the position, so reading starts again from the beginning.
    std::rewind(stream);
    ASSERT_EQ(LiObjectOpen(stream, 1), 0u);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(stream, &back), 0u);
    EXPECT_EQ(back.kind, 1u);
    EXPECT_EQ(back.value.i32, -7);
    ASSERT_EQ(LiObjectRead(stream, &back), 0u);
    EXPECT_EQ(back.kind, 4u);
    EXPECT_EQ(back.value.d, 0.1);
    ASSERT_EQ(LiObjectRead(stream, &back), 0u);
    ASSERT_EQ(back.kind, 6u);
    EXPECT_STREQ(back.value.str, "a \"quoted\" <text> & more");
    // The text read back belongs to the caller and comes from the library's allocator, so it is
    // returned there.
    LiDeallocate(const_cast<char *>(back.value.str));
    ASSERT_EQ(LiObjectRead(stream, &back), 0u);
    // The end of the archive is a successful read of kind 9, not an error status.
    EXPECT_EQ(back.kind, 9u);
    EXPECT_EQ(LiObjectClose(stream), 0u);
    // Closing the object stream leaves the C stream open, so the caller closes that one too. The
    // temporary file goes with it.
    std::fclose(stream);
    RlArchiveTagManagerDestroy();
    LiSystemTerminate();
}

} // namespace
