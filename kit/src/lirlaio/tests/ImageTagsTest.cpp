// The image tags: images written as "LtImage" elements through each codec
// come back with their fields, samples, pixels and named attributes; bad
// geometry and unknown codecs are refused as the tags promise.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "TestImage.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagIntImage.h"
#include "LcTagManager.h"
#include "LcWriter.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <string>
#include <vector>

namespace
{

// Fixture for tests that work on the tag registered under number 18. Some tests go through a whole
// writer and reader. Others call the tag's Write, ReadBegin and ReadEnd directly, with a bare
// attribute set or hand-made element frames, so that one step can be examined alone.
class ImageTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The modules are installed before LiSystemStart, and the tag is looked up after it. Each
        // ASSERT leaves SetUp at the first failure, so later steps can rely on the earlier ones.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        // The images' JPEG codec is the JPEG driver's.
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriverJPG), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // The cast gives null when number 18 belongs to another kind of tag, so the next line
        // catches a wrong registration as well as an absent one.
        tag = dynamic_cast<LcTagIntLtImage *>(RlArchiveTagFind(18));
        ASSERT_NE(tag, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped at a failed ASSERT, so termination depends
        // on there being a registry.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Borrowed from the tag lookup; the fixture does not delete it.
    LcTagIntLtImage *tag = nullptr;
};

// A writer that only opens and closes elements: what a tag's Write puts in
// the attribute set can be examined.
class BareWriter : public LcWriter
{
public:
    BareWriter() : LcWriter(nullptr, RlArchiveTagManagerGet()) {}
    LtStatus WriteHeader() override { return 0; }
};

LtStatus SetCodec(LtNat32 codec)
{
    // The control is read first so that d arrives filled in and only its number is replaced before
    // it is set again. The setting outlives the call, so each test that writes an image chooses
    // its codec first.
    LtData d{};
    EXPECT_EQ(LiControlGet(0x960001, &d), 0u);
    d.value.n32 = codec;
    return LiControlSet(0x960001, &d);
}

// Writes the image under a root and reads it back; the image handed up or
// none, with the run's status.
LtImage RoundTrip(LtImage image, LtStatus &status)
{
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(image, 18), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    // The reader gets a second source holding a copy of the bytes, so nothing but the archive's
    // contents passes from writer to reader. The writer's scope has ended by then.
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(source->Buffer()->Data(), source->Buffer()->Length());
    source->Release();
    LcObjectReader reader;
    status = reader.Start(in);
    // When Start fails, Run is skipped, the result holds no root, and the function returns null
    // with Start's status.
    if (status == 0)
        status = reader.Run(nullptr);
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    LtImage back = nullptr;
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        if (root->Count() == 1) {
            // The image is taken out of the root before the root is freed below. It stays usable
            // after that, and the caller has to destroy it.
            RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, 18);
            back = static_cast<LtImage>(v.value);
        }
    }
    LcValueRing::FreeValue(result);
    return back;
}

TEST_F(ImageTags, ImagesRoundTripThroughEachLosslessCodec)
{
    struct Case
    {
        LtNat32 codec, width, height, bpp, format, sampling;
        std::vector<float> samples;
    } cases[] = {
        {1, 3, 2, 24, 0, 1, {}},
        {2, 4, 4, 8, 2, 3, {0.5f, 1.25f}},
        // Two bytes a pixel: 12 bytes in all.
        {1, 3, 2, 12, 0, 1, {}},
        {2, 5, 3, 32, 1, 2, {-2.0f}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SetCodec(c.codec), 0u);
        LtImage image = TestImageCreate(c.width, c.height, c.bpp);
        // Neighbouring bytes differ, so shifted or swapped pixels show up: the data runs 5, 42, 79
        // and so on, wrapping at 256 (byte 7 is 264, stored as 8).
        for (size_t i = 0; i < TestImageBytes(image); ++i)
            image->data[i] = static_cast<unsigned char>(i * 37 + 5);
        LtImageFields fields{};
        // The present fields are fetched first, so that setting them back changes only the ones
        // assigned here and keeps width, height and depth.
        ASSERT_EQ(RlImageGetFields(image, &fields), 0u);
        fields.xOffset = 1, fields.yOffset = 2;
        fields.xMin = 4, fields.yMin = 5, fields.xMax = 6, fields.yMax = 7;
        fields.format = c.format, fields.samplingType = c.sampling;
        fields.sampleCount = static_cast<LtNat32>(c.samples.size());
        // An empty list is passed as a null pointer with count 0, since data() of an empty vector
        // need not be null.
        fields.samples = c.samples.empty() ? nullptr : c.samples.data();
        ASSERT_EQ(RlImageSetFields(image, &fields), 0u);
        LtData text{};
        text.type = LtTypeString;
        text.value.str = "sky";
        LtData number{};
        number.type = LtTypeNat32;
        number.value.n32 = 77;
        ASSERT_EQ(LiImageSetAttribute(image, "label", &text), 0u);
        ASSERT_EQ(LiImageSetAttribute(image, "count", &number), 0u);
        LtStatus status = 0;
        LtImage back = RoundTrip(image, status);
        EXPECT_EQ(status, 0u) << c.codec << " " << c.bpp;
        ASSERT_NE(back, nullptr);
        LtImageFields read{};
        ASSERT_EQ(RlImageGetFields(back, &read), 0u);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.bitsPerPixel, c.bpp);
        EXPECT_EQ(TestImagePixels(back), TestImagePixels(image)) << c.codec << " " << c.bpp;
        // The row offset is the image's stride, which the read image's
        // pixels get again.
        EXPECT_EQ(std::vector<LtNat32>({read.xOffset, read.yOffset, read.rowOffset, read.xMin, read.yMin,
                                        read.xMax, read.yMax}),
                  std::vector<LtNat32>({1, 2, image->stride, 4, 5, 6, 7}));
        EXPECT_EQ(read.format, c.format);
        EXPECT_EQ(read.samplingType, c.sampling);
        // A null sample pointer is compared as an empty list, whatever the count says.
        EXPECT_EQ(std::vector<float>(read.samples, read.samples + (read.samples ? read.sampleCount : 0)),
                  c.samples);
        // Names come back in the order they were set, and a null name marks the end, which shows
        // that no further attribute was added on the way.
        ASSERT_STREQ(RlImageAttributeName(back, 0), "label");
        ASSERT_STREQ(RlImageAttributeName(back, 1), "count");
        EXPECT_EQ(RlImageAttributeName(back, 2), nullptr);
        LtData value{};
        ASSERT_EQ(LiImageGetAttribute(back, "label", &value), 0u);
        EXPECT_STREQ(value.value.str, "sky");
        ASSERT_EQ(LiImageGetAttribute(back, "count", &value), 0u);
        EXPECT_EQ(value.value.n32, 77u);
        LiImageDestroy(back);
        LiImageDestroy(image);
    }
}

// Calls Write directly and looks at the attribute set it fills: 0 is the content, 11 the codec, 13
// the format and 14 the sampling. Format 0 and sampling 1 are the defaults that are left out.
TEST_F(ImageTags, WrittenAttributesFollowTheImage)
{
    ASSERT_EQ(SetCodec(1), 0u);
    struct Case
    {
        const char *name;
        LtNat32 width, height, bpp, format, sampling;
        bool content;
        LtNat32 length;
        bool has13, has14;
    } cases[] = {
        {"defaults leave 13 and 14 out", 3, 2, 12, 0, 1, true, 12, false, false},
        {"format and sampling are written", 2, 2, 8, 2, 3, true, 4, true, true},
        {"width 0 has no content", 0, 5, 24, 0, 1, false, 0, false, false},
    };
    for (const Case &c : cases) {
        LtImage image = TestImageCreate(c.width, c.height, c.bpp);
        // A case goes on even if no image could be created; Write and LiImageDestroy then receive
        // null.
        if (image) {
            image->kind = c.format;
            image->sampling = static_cast<LtInt32>(c.sampling);
        }
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        EXPECT_EQ(tag->Write(&writer, image, attributes), 0u) << c.name;
        EXPECT_EQ(attributes->Get(13) != nullptr, c.has13) << c.name;
        EXPECT_EQ(attributes->Get(14) != nullptr, c.has14) << c.name;
        // An ASSERT, because the length check below dereferences attribute 0.
        ASSERT_EQ(attributes->Get(0) != nullptr, c.content) << c.name;
        if (c.content) {
            EXPECT_EQ(attributes->Get(0)->Value().value.arr.count, c.length) << c.name;
        }
        ASSERT_NE(attributes->Get(11), nullptr);
        // The codec is written even when the element has no content.
        EXPECT_EQ(attributes->Get(11)->Value().value.n32, 1u);
        delete attributes;
        LiImageDestroy(image);
    }
    // An unknown codec setting: the element goes without content, bit 1 set.
    ASSERT_EQ(SetCodec(9), 0u);
    LtImage image = TestImageCreate(2, 2, 8);
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    EXPECT_EQ(tag->Write(&writer, image, attributes), 2u);
    EXPECT_EQ(attributes->Get(0), nullptr);
    delete attributes;
    LiImageDestroy(image);
}

TEST_F(ImageTags, FormatThreeWithJpegSettingIsReported)
{
    ASSERT_EQ(SetCodec(3), 0u);
    LtImage image = TestImageCreate(8, 8, 24);
    image->kind = 3;
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    // The combination is reported but not refused: Write still answers 0, and the diagnostic is
    // the only sign of it.
    EXPECT_EQ(tag->Write(&writer, image, attributes), 0u);
    auto found = RecordedWith(1391);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].module, 150u);
    EXPECT_EQ(found[0].status, 0x20000000u);
    ASSERT_EQ(found[0].arguments.size(), 2u);
    // Both arguments are 3 because format and codec setting are equal here, so these checks do not
    // tell their order.
    EXPECT_EQ(found[0].arguments[0].value.n32, 3u);
    EXPECT_EQ(found[0].arguments[1].value.n32, 3u);
    delete attributes;
    LiImageDestroy(image);
}

// An element being read with the geometry words given (none: absent).
struct Reading
{
    // ReadEnd hands its image to the parent's values, so the element needs a parent frame even
    // when it is read alone.
    LcElementFrame parent, element;
    Reading(LcTagIntLtImage *tag, const std::vector<std::pair<LtNat32, LtNat32>> &words)
    {
        element.parent = &parent;
        element.tag = tag;
        element.attributes = new LcTagAttributes;
        for (auto [n, w] : words) {
            LtData d{};
            // The codec, number 11, is an enum; the other words are plain numbers.
            d.type = n == 11 ? LtTypeEnum : LtTypeNat32;
            d.value.n32 = w;
            EXPECT_EQ(RlArchiveAttributeSet(element.attributes, n, &d, 0), 0u);
        }
    }
    ~Reading()
    {
        delete element.attributes;
        // Frees the handed-up image along with the parent's values, so a test must not destroy
        // what HandedUp returns. The element's own values are not freed here: a test that adds
        // them deletes them.
        if (parent.values) {
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    LtImage HandedUp() const
    {
        return parent.values && parent.values->Head()
                   ? static_cast<LtImage>(parent.values->Head()->record.value)
                   : nullptr;
    }
};

std::vector<std::pair<LtNat32, LtNat32>> Geometry(LtNat32 width, LtNat32 height, LtNat32 bpp, LtNat32 codec)
{
    // The codec comes last so that a test can drop it with pop_back.
    return {{1, width}, {2, height}, {3, bpp}, {4, 0},  {5, 0},     {6, 0},
            {7, 0},     {8, 0},      {9, 0},   {10, 0}, {11, codec}};
}

TEST_F(ImageTags, BadElementsAreRefused)
{
    {
        // No codec attribute: 2, nothing handed up.
        auto words = Geometry(2, 2, 8, 1);
        words.pop_back();
        Reading r(tag, words);
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
        // ReadBegin accepts each element in this test; the refusal comes from ReadEnd, once the
        // attributes are judged.
        EXPECT_EQ(tag->ReadEnd(&r.element, 0), 2u);
        EXPECT_EQ(r.HandedUp(), nullptr);
    }
    {
        // A geometry of 64 GiB is refused before any memory is taken.
        Reading r(tag, Geometry(0x20000, 0x20000, 16, 1));
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
        EXPECT_EQ(tag->ReadEnd(&r.element, 0), 2u);
        EXPECT_EQ(r.HandedUp(), nullptr);
    }
    {
        // Stored bytes of the wrong length do not decode.
        Reading r(tag, Geometry(2, 2, 8, 1));
        LtData bytes{};
        bytes.type = 47;
        unsigned char three[3] = {1, 2, 3};
        // 2 x 2 pixels at 8 bits need 4 bytes; 3 are given.
        bytes.value.arr = {3, three};
        ASSERT_EQ(RlArchiveAttributeSet(r.element.attributes, 0, &bytes, 0), 0u);
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
        EXPECT_EQ(tag->ReadEnd(&r.element, 0), 2u);
    }
    {
        // An unknown codec hands up a zeroed image with bit 1 set.
        Reading r(tag, Geometry(2, 1, 8, 42));
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
        EXPECT_EQ(tag->ReadEnd(&r.element, 0), 2u);
        // Status 2 does not by itself mean that there is no image: here the geometry is good, so
        // both come back.
        LtImage image = r.HandedUp();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(TestImagePixels(image), std::vector<unsigned char>(2, 0));
    }
    {
        // A failed child ends the element: the image goes.
        Reading r(tag, Geometry(2, 1, 8, 1));
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
        // The second argument is the status reached so far; its 2 comes back as the answer.
        EXPECT_EQ(tag->ReadEnd(&r.element, 2), 2u);
        EXPECT_EQ(r.HandedUp(), nullptr);
    }
}

TEST_F(ImageTags, BinaryCodeChildStandsInForTheContent)
{
    // No attribute 0 is set, so the pixels can come only from the child value.
    Reading r(tag, Geometry(2, 1, 8, 1));
    ASSERT_EQ(tag->ReadBegin(&r.element), 0u);
    r.element.values = new LcValueRing;
    LtData *bytes = LiDataCreate();
    bytes->type = 47;
    bytes->value.arr.count = 2;
    // The value and its array come from the library's allocators because ReadEnd takes them over;
    // the test does not free them.
    bytes->value.arr.elements = LiAllocate(2);
    static_cast<unsigned char *>(bytes->value.arr.elements)[0] = 9;
    static_cast<unsigned char *>(bytes->value.arr.elements)[1] = 8;
    RlArchiveValue child;
    child.code = 32;
    child.value = bytes;
    ASSERT_NE(r.element.values->Append(child), nullptr);
    EXPECT_EQ(tag->ReadEnd(&r.element, 0), 0u);
    LtImage image = r.HandedUp();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TestImagePixels(image), std::vector<unsigned char>({9, 8}));
    // The child's value was taken.
    EXPECT_EQ(r.element.values->Head()->record.code, -1);
    // Only the ring is left to delete, as its one record has given up its value.
    delete r.element.values;
}

TEST_F(ImageTags, CodecListKeepsTheFirstOfAnIdentifier)
{
    ASSERT_NE(tag->CodecFind(2), nullptr);
    LcImageCodecUser *first = tag->CodecFind(2);
    auto *second = new LcImageCodecUser(2, nullptr, nullptr);
    // A refused codec stays with the caller, which is why the test deletes it. The list keeps its
    // first entry, so lookups are unchanged.
    EXPECT_EQ(tag->CodecAdd(second), 2u);
    EXPECT_EQ(tag->CodecFind(2), first);
    delete second;
    EXPECT_EQ(tag->CodecAdd(nullptr), 2u);
    EXPECT_EQ(tag->CodecFind(77), nullptr);
    // 12 bits round up to 2 bytes a pixel, so 3 x 2 pixels take 12 bytes rather than the 9 of
    // tight packing.
    EXPECT_EQ(LcTagIntLtImage::DataSize(3, 2, 12), 12u);
}

} // namespace
