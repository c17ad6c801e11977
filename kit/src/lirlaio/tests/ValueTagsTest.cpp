// The value tags: every kit type that has a stored form goes through its
// tag and comes back the same; the others are refused when written.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcDataSourceMemory.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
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

} // namespace
