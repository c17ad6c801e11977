// The value tags: every kit type that has a stored form goes through its
// tag and comes back the same; the others are refused when written.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagIntValue.h"
#include "LcTagManager.h"
#include "LcValueCodec.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

class ValueTags : public CryptoTest
{
protected:
    void SetUp() override
    {
        CryptoTest::SetUp();
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    void TearDown() override
    {
        RlArchiveTagManagerDestroy();
        CryptoTest::TearDown();
    }
};

std::string Stored(const LtData &value)
{
    LcGrowBuffer out;
    EXPECT_EQ(LcValueCodec::Write(&out, value), 0u);
    return Hex(out.Data(), out.Length());
}

// A value of the type with every byte of its stored form in use.
LtData Sample(LtNat32 type, std::vector<std::vector<unsigned char>> &keep)
{
    // Singles hold these exactly; the doubles need all 8 bytes.
    static double singles[3] = {1.25, -3.5, 2.0};
    static double doubles[3] = {1.25, -3.5, 1e300};
    static uint32_t words[3] = {1, 0x80000000, 0xDEADBEEF};
    static const char *texts[2] = {"one", "three"};
    LtData d{};
    d.type = type;
    switch (type) {
    case 3:
        d.value.d = 0.15625;
        break;
    case 4:
        d.value.d = 1e300;
        break;
    case 6:
        d.value.n32 = 1;
        break;
    case 45:
        d.value.n8 = 0xC3;
        break;
    case 7:
    case 8:
    case 9:
    case 42:
    case 43:
    case 44:
        for (int i = 0; i < 6; ++i)
            d.value.v[i] = 0.5 * (i + 1);
        break;
    case 10:
        d.value.str = "abc";
        break;
    case 25:
    case 26:
        d.value.arr = {3, type == 25 ? singles : doubles};
        break;
    case 23:
    case 24:
    case 27:
    case 41:
        d.value.arr = {3, words};
        break;
    case 47:
        keep.push_back({0, 0x7F, 0xFF, 3});
        d.value.arr = {4, keep.back().data()};
        break;
    case 32:
        d.value.arr = {2, texts};
        break;
    default:
        d.value.n32 = 0xFEDCBA98;
        break;
    }
    return d;
}

TEST_F(ValueTags, EveryValueTagRoundTrips)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    const LtNat32 codes[] = {1,  2,  3,   4,   5,   6,   8,   9,   10,  11,  12, 13, 14,
                             15, 17, 112, 115, 116, 117, 118, 119, 120, 121, 32, 33};
    std::vector<std::vector<unsigned char>> keep;
    for (LtNat32 code : codes) {
        LcTagIntBase *tag = manager->FindTag(code);
        ASSERT_NE(tag, nullptr) << code;
        ASSERT_EQ(tag->HasContent(), 1) << code;
        LtData value = Sample(tag->ContentType(), keep);
        const std::string stored = Stored(value);
        const LtData before = value;
        auto *source = new LcDataSourceMemory;
        {
            LcObjectWriter writer;
            RlArchiveBinaryOptions options;
            ASSERT_EQ(writer.Start(source, options), 0u);
            ASSERT_EQ(writer.BeginRoot(), 0u);
            ASSERT_EQ(writer.Write(&value, code), 0u) << code;
            ASSERT_EQ(writer.EndRoot(), 0u);
        }
        // The set the value passed through did not free the caller's memory.
        EXPECT_EQ(std::memcmp(&before, &value, sizeof value), 0) << code;
        Bytes archive(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length());
        source->Release();

        auto *in = new LcDataSourceMemory;
        in->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
        LcObjectReader reader;
        ASSERT_EQ(reader.Start(in), 0u);
        ASSERT_EQ(reader.Run(nullptr), 0u) << code;
        RlArchiveValue result = reader.TakeResult();
        ASSERT_EQ(result.code, 0xFFFFFC);
        auto *root = static_cast<LcRootElement *>(result.value);
        ASSERT_EQ(root->Count(), 1u) << code;
        RlArchiveValue back = root->Next();
        EXPECT_EQ(back.code, int32_t(code));
        auto *data = static_cast<LtData *>(back.value);
        ASSERT_NE(data, nullptr) << code;
        EXPECT_EQ(data->type, value.type) << code;
        EXPECT_EQ(Stored(*data), stored) << code;
        LcValueRing::FreeValue(back);
        LcValueRing::FreeValue(result);
        reader.Stop();
        in->Release();
    }
}

TEST_F(ValueTags, TypesWithoutStoredFormAreRefused)
{
    for (LtNat32 code : {7u, 16u, 113u, 114u}) {
        LcTagIntBase *tag = RlArchiveTagFind(code);
        ASSERT_NE(tag, nullptr);
        LtData value{};
        value.type = tag->ContentType();
        auto *source = new LcDataSourceMemory;
        {
            LcObjectWriter writer;
            ASSERT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
            EXPECT_EQ(writer.Write(&value, code), 0x20000102u) << code;
        }
        source->Release();
    }
}

TEST_F(ValueTags, NamesCodesAndMissingValues)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    EXPECT_EQ(manager->FindTagByName("LtNat8"), 3);
    EXPECT_EQ(manager->FindTagByName("TextCode"), 33);
    EXPECT_EQ(manager->FindTagByName("LtStringArray"), 121);
    EXPECT_EQ(RlArchiveTagFind(0x1000011), RlArchiveTagFind(17));
    for (LtNat32 type : {1u, 2u, 3u, 10u, 39u, 45u, 32u})
        EXPECT_EQ(RlArchiveTagFind(static_cast<LtNat32>(RlArchiveTypeToTagCode(type)))->ContentType(), type);
    EXPECT_EQ(RlArchiveTagFind(112)->Version(), 0x07040000u);
    EXPECT_EQ(RlArchiveTagFind(32)->Version(), 0u);

    LcTagIntBase *text = RlArchiveTagFind(17);
    EXPECT_EQ(text->Write(nullptr, nullptr, nullptr), 0x40000012u);
    EXPECT_EQ(text->ReadBegin(nullptr), 0x20000012u);
    EXPECT_EQ(text->ReadEnd(nullptr, 0), 0x20000012u);
    EXPECT_EQ(text->PreservedExchange(nullptr, 0, nullptr), 256u);

    // A text read back is the tag's to free, with its characters.
    LtData *value = LiDataCreate();
    value->type = 10;
    value->value.str = LcElement::CopyText("abc");
    RlArchiveValue record;
    record.code = 17;
    record.value = value;
    void *shared = text->ValueShare(&record);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, static_cast<void *>(value));
    EXPECT_STREQ(static_cast<LtData *>(shared)->value.str, "abc");
    text->ValueFree(&record);
    EXPECT_EQ(record.value, nullptr);
    record.value = shared;
    text->ValueFree(&record);
}

TEST_F(ValueTags, ElementWithoutContentHandsUpNothing)
{
    // root { LtDouble without content }, stored by hand.
    const Bytes elements = FromHex("00fffffc00ff"
                                   "0000000500ff"
                                   "ffffffff"
                                   "ffffffff");
    auto *source = new LcDataSourceMemory;
    ASSERT_EQ(source->OpenForWriting(), 0u);
    source->Write("LiRLA", 5);
    LcPager *pager = source->Pager();
    ASSERT_EQ(pager->SetUpForWriting(0, 8), 0u);
    ASSERT_EQ(pager->WriteHeader(), 0u);
    const Bytes header = FromHex("0000000c"
                                 "0000002e"
                                 "00000000"
                                 "ffffffff");
    source->Write(header.data(), static_cast<LtNat32>(header.size()));
    pager->SetFirstPageStart(5 + pager->HeaderLength() + header.size(), false);
    ASSERT_EQ(pager->Write(elements.data(), static_cast<LtNat32>(elements.size())), 0u);
    ASSERT_EQ(pager->Flush(), 0u);
    ASSERT_EQ(pager->Reset(), 0u);
    source->CloseWriting();
    LcObjectReader reader;
    ASSERT_EQ(reader.Start(source), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u);
    RlArchiveValue result = reader.TakeResult();
    ASSERT_EQ(result.code, 0xFFFFFC);
    EXPECT_EQ(static_cast<LcRootElement *>(result.value)->Count(), 0u);
    LcValueRing::FreeValue(result);
    reader.Stop();
    source->Release();
}

// Writes one value through its tag into a binary archive and reads it back;
// the value handed up, or none.
LtData *RoundTrip(LtData &value, LtNat32 code, RlArchiveValue &result)
{
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(&value, code), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(source->Buffer()->Data(), source->Buffer()->Length());
    source->Release();
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u);
    result = reader.TakeResult();
    reader.Stop();
    in->Release();
    if (result.code != 0xFFFFFC || !result.value)
        return nullptr;
    auto *root = static_cast<LcRootElement *>(result.value);
    if (root->Count() != 1)
        return nullptr;
    RlArchiveValue back = root->Next();
    EXPECT_EQ(back.code, int32_t(code));
    // The root keeps nothing once the value is taken; the caller frees it.
    return static_cast<LtData *>(back.value);
}

TEST_F(ValueTags, NoneStringStaysNoneAndEmptyStaysEmpty)
{
    struct Case
    {
        const char *text;
    } cases[] = {{nullptr}, {""}, {"x"}};
    for (const Case &c : cases) {
        LtData value{};
        value.type = LtTypeString;
        value.value.str = c.text;
        RlArchiveValue result;
        LtData *back = RoundTrip(value, 17, result);
        ASSERT_NE(back, nullptr) << (c.text ? c.text : "(none)");
        EXPECT_EQ(back->type, LtNat32(LtTypeString));
        if (!c.text) {
            EXPECT_EQ(back->value.str, nullptr);
        } else {
            ASSERT_NE(back->value.str, nullptr);
            EXPECT_STREQ(back->value.str, c.text);
        }
        RlArchiveValue record;
        record.code = 17;
        record.value = back;
        LcValueRing::FreeValue(record);
        LcValueRing::FreeValue(result);
    }
}

TEST_F(ValueTags, AttributeSetWithoutGiveKeepsItsOwnCopy)
{
    auto *attributes = new LcTagAttributes;
    char *text = static_cast<char *>(LiAllocate(4));
    std::memcpy(text, "abc", 4);
    uint32_t words[2] = {7, 9};
    LtData string{};
    string.type = LtTypeString;
    string.value.str = text;
    LtData array{};
    array.type = 24;
    array.value.arr = {2, words};
    ASSERT_EQ(RlArchiveAttributeSet(attributes, 1, &string, 0), 0u);
    ASSERT_EQ(RlArchiveAttributeSet(attributes, 2, &array, 0), 0u);
    EXPECT_EQ(RlArchiveAttributeSet(attributes, 2, &array, 0), 2u);
    // The caller's values go before the archive uses the set.
    std::memcpy(text, "zzz", 4);
    LiDeallocate(text);
    words[0] = words[1] = 0;
    LtData *first = RlArchiveAttributeGet(attributes, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->value.str, "abc");
    LtData *second = RlArchiveAttributeGet(attributes, 2, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->value.arr.count, 2u);
    EXPECT_EQ(static_cast<uint32_t *>(second->value.arr.elements)[0], 7u);
    EXPECT_EQ(static_cast<uint32_t *>(second->value.arr.elements)[1], 9u);
    delete attributes;
}

} // namespace
