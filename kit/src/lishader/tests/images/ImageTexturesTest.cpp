// Textures and bump maps over the driver module's own images: a texture is
// shared by the image's name, and a bump map reads an 8-bit image's byte
// and a float image's value (the image's kind) as the luminance.
#include "images/ShadingSessionTest.h"

#include "lidriver.h"
#include "limemman.h"
#include "lishader.h"
#include "si_bump.h"
#include "si_tex.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// The kit's mode flags without bit 0 build pyramids; the default builds
// summed-area tables.
constexpr LtNat32 kPyramidFlags = 0xF7E, kTableFlags = 0xF7F;

class ImageTexturesTest : public ShadingSessionTest
{
protected:
    void TearDown() override
    {
        for (LtImage image : images)
            EXPECT_EQ(LiImageDestroy(image), 0u);
        ShadingSessionTest::TearDown();
    }
    // An image of the kind with its pixels allocated (destroyed at the end).
    LtImage Image(LtImage image, LtNat32 width, LtNat32 height, LtNat32 depth)
    {
        EXPECT_NE(image, nullptr);
        if (!image)
            return nullptr;
        images.push_back(image);
        image->width = width;
        image->height = height;
        image->depth = depth;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        return image;
    }
    // A 24-bit image of random bytes under the name.
    LtImage Named(const char *name, unsigned seed)
    {
        LtImage image = Image(LiImageCreate(), 4, 4, 24);
        std::mt19937 random(seed);
        for (size_t i = 0; i < size_t(image->stride) * image->height; ++i)
            image->data[i] = static_cast<unsigned char>(random());
        image->name = static_cast<char *>(LiAllocate(std::strlen(name) + 1));
        std::memcpy(image->name, name, std::strlen(name) + 1);
        return image;
    }
    static void Flags(LtNat32 flags)
    {
        const LtData value = RlDataNat32(flags, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &value), 0u);
    }
    static RlTexture *Head() { return static_cast<RlTexture *>(*RlShadingContextGet()->textureList); }
    std::vector<LtImage> images;
};

} // namespace

TEST_F(ImageTexturesTest, ImagesOfOneNameShareARecordUnlessChannelsOrStorageDiffer)
{
    Flags(kPyramidFlags);
    LtImage a = Named("brick", 1), b = Named("brick", 2);
    ASSERT_STREQ(RlImageGetName(a), "brick");
    RlTexture *first = LiTextureCreate(a, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->referenceCount, 1);
    RlTexture *second = LiTextureCreate(b, 3);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->referenceCount, 2);
    // A grey texture of the same name, and a summed-area table of it, are
    // textures of their own.
    RlTexture *grey = LiTextureCreate(a, 1);
    ASSERT_NE(grey, nullptr);
    EXPECT_NE(grey, first);
    EXPECT_EQ(grey->channels, 1);
    Flags(kTableFlags);
    RlTexture *table = LiTextureCreate(a, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, first);
    EXPECT_EQ(table->storage, kRlTextureByteTable);
    for (RlTexture *t : {table, grey, second})
        EXPECT_EQ(LiTextureDestroy(t), nullptr);
    // One destroy leaves the shared one listed; the second frees it.
    EXPECT_EQ(Head(), first);
    EXPECT_EQ(first->referenceCount, 1);
    LiTextureDestroy(first);
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(ImageTexturesTest, WithTheUnshareSwitchTheFirstDestroyTakesTheTextureOffTheList)
{
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x50020, &on), 0u);
    LtImage image = Named("tile", 3);
    RlTexture *first = LiTextureCreate(image, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(LiTextureCreate(image, 3), first);
    LiTextureDestroy(first);
    EXPECT_EQ(Head(), nullptr);
    EXPECT_EQ(first->referenceCount, 1);
    // Its other holder keeps it; a new create makes a new record.
    RlTexture *third = LiTextureCreate(image, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    EXPECT_EQ(third->referenceCount, 1);
    LiTextureDestroy(first);
    LiTextureDestroy(third);
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(ImageTexturesTest, GreyAndFloatImagesAreReadForTheirLuminanceOnly)
{
    // An 8-bit image: its byte is the luminance.
    static const unsigned char kGrey[4] = {3, 5, 7, 9};
    LtImage grey = Image(LiImageCreate(), 4, 1, 8);
    std::memcpy(grey->data, kGrey, sizeof kGrey);
    // A float image of one component: luminance times 255, floored;
    // not-a-number counts as 0 and huge values are held.
    LtImage floats = Image(LiHDRIImageCreate(), 6, 1, 32);
    const float values[6] = {0.0f, 0.25f, 0.5f, 0.75f, std::nanf(""), 1e30f};
    std::memcpy(floats->data, values, sizeof values);
    struct Case
    {
        LtImage image;
        std::vector<int> horizontal;
    } cases[] = {
        {grey, {129, 129, 129, 125}},
        // 0, 63, 127, 191, 0, 1e9 (held): the halved steps wrap modulo 256.
        {floats,
         {159, 160, 160, 32, (128 + (1000000000 >> 1)) & 0xFF, (128 + ((0 - 1000000000) >> 1)) & 0xFF}},
    };
    for (const Case &c : cases) {
        const size_t size = size_t(c.image->stride) * c.image->height;
        const std::vector<unsigned char> before(c.image->data, c.image->data + size);
        RlTexture *bump = LiBumpCreate(c.image);
        ASSERT_NE(bump, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(c.image->data, c.image->data + size), before)
            << "the image stays as it was";
        LtImage source = LiBumpGetSourceImage(bump);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->depth, 24u);
        ASSERT_EQ(source->width, c.horizontal.size());
        for (size_t x = 0; x < c.horizontal.size(); ++x) {
            EXPECT_EQ(source->data[3 * x], c.horizontal[x]) << x;
            EXPECT_EQ(source->data[3 * x + 1], 128) << x;
            EXPECT_EQ(source->data[3 * x + 2], 0) << x;
        }
        EXPECT_EQ(LiBumpDestroy(bump), 0u);
    }
}
