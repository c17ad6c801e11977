// Named attributes of kit images, and what copies of images take of them.
#include "ImageFixture.h"

#include "limemman.h"

namespace
{

LtNat32 AttributeCount(LtImage image)
{
    for (RlImageNode *node = RlImageStateGet().head; node; node = node->next)
        if (&node->image == image) {
            LtNat32 count = 0;
            if (node->attributes) {
                EXPECT_EQ(LiCollectionGetCount(node->attributes, 0, &count), 0u);
            }
            return count;
        }
    ADD_FAILURE() << "not an image";
    return 0;
}

// An array value over a new kit block of the values.
LtData NatArray(std::initializer_list<LtNat32> values)
{
    LtData d{};
    d.type = 24; // LtNat32 []
    d.value.arr.count = static_cast<LtNat32>(values.size());
    auto *block = static_cast<LtNat32 *>(LiAllocate(values.size() * sizeof(LtNat32)));
    std::copy(values.begin(), values.end(), block);
    d.value.arr.elements = block;
    return d;
}

} // namespace

TEST_F(ImageTest, AnAttributeSetTwiceIsKeptOnceWithTheSecondValue)
{
    LtImage image = Keep(LiImageCreate());
    LtData gamma = RlDataReal(1.8);
    ASSERT_EQ(LiImageSetAttribute(image, "gamma", &gamma), 0u);
    LtData other = RlDataNat32(3);
    ASSERT_EQ(LiImageSetAttribute(image, "channels", &other), 0u);
    gamma = RlDataReal(2.2);
    ASSERT_EQ(LiImageSetAttribute(image, "gamma", &gamma), 0u);
    EXPECT_EQ(AttributeCount(image), 2u);

    LtData read{};
    ASSERT_EQ(LiImageGetAttribute(image, "gamma", &read), 0u);
    EXPECT_EQ(read.type, static_cast<LtNat32>(LtTypeDouble));
    EXPECT_EQ(read.value.d, 2.2);
    ASSERT_EQ(LiImageGetAttribute(image, "channels", &read), 0u);
    EXPECT_EQ(read.value.n32, 3u);
}

TEST_F(ImageTest, AttributesAreNamedInTheOrderTheyWereFirstSet)
{
    LtImage image = Keep(LiImageCreate());
    EXPECT_EQ(RlImageAttributeName(image, 0), nullptr) << "none set";
    for (const char *name : {"label", "gamma", "count"}) {
        LtData value = RlDataNat32(7);
        ASSERT_EQ(LiImageSetAttribute(image, name, &value), 0u);
    }
    // Setting one again keeps its place.
    LtData again = RlDataReal(2.2);
    ASSERT_EQ(LiImageSetAttribute(image, "label", &again), 0u);
    EXPECT_STREQ(RlImageAttributeName(image, 0), "label");
    EXPECT_STREQ(RlImageAttributeName(image, 1), "gamma");
    EXPECT_STREQ(RlImageAttributeName(image, 2), "count");
    EXPECT_EQ(RlImageAttributeName(image, 3), nullptr) << "past the last";
    int unknown = 0;
    EXPECT_EQ(RlImageAttributeName(reinterpret_cast<LtImage>(&unknown), 0), nullptr) << "no image";
    EXPECT_EQ(RlImageAttributeName(nullptr, 0), nullptr);
}

TEST_F(ImageTest, GettingAnAbsentAttributeAnswersTwo)
{
    LtImage image = Keep(LiImageCreate());
    LtData read = RlDataNat32(5);
    // No attribute set yet.
    EXPECT_EQ(LiImageGetAttribute(image, "gamma", &read), 2u);
    EXPECT_EQ(read.type, static_cast<LtNat32>(LtTypeNull));
    LtData one = RlDataNat32(1);
    ASSERT_EQ(LiImageSetAttribute(image, "one", &one), 0u);
    EXPECT_EQ(LiImageGetAttribute(image, "gamma", &read), 2u);
    EXPECT_EQ(LiImageGetAttribute(image, "one", nullptr), 0x20000012u);
    EXPECT_EQ(LiImageGetAttribute(nullptr, "one", &read), 0x20000012u);
}

TEST_F(ImageTest, SettingRefusesMissingArguments)
{
    LtImage image = Keep(LiImageCreate());
    LtData v = RlDataNat32(1);
    _LtImage stranger{};
    EXPECT_EQ(LiImageSetAttribute(nullptr, "a", &v), 0x20000012u);
    EXPECT_EQ(LiImageSetAttribute(&stranger, "a", &v), 0x20000012u);
    EXPECT_EQ(LiImageSetAttribute(image, nullptr, &v), 0x20000012u);
    EXPECT_EQ(LiImageSetAttribute(image, "", &v), 0x20000012u);
    EXPECT_EQ(LiImageSetAttribute(image, "a", nullptr), 0x20000012u);
    EXPECT_EQ(AttributeCount(image), 0u);
}

// Text values and names are the image's own copies; array values hand
// their element block over, and the image frees it when the value is
// replaced or the image goes (the leak check sees a block left behind).
TEST_F(ImageTest, AttributesOwnTheirTextsAndArrayBlocks)
{
    LtImage image = Keep(LiImageCreate());
    char name[] = "author";
    char text[] = "first";
    LtData value = RlDataText(text);
    ASSERT_EQ(LiImageSetAttribute(image, name, &value), 0u);
    std::strcpy(name, "editor");
    std::strcpy(text, "later");
    LtData read{};
    EXPECT_EQ(LiImageGetAttribute(image, "editor", &read), 2u);
    ASSERT_EQ(LiImageGetAttribute(image, "author", &read), 0u);
    EXPECT_STREQ(read.value.str, "first");
    EXPECT_NE(read.value.str, text);

    LtData array = NatArray({4, 5, 6});
    ASSERT_EQ(LiImageSetAttribute(image, "levels", &array), 0u);
    ASSERT_EQ(LiImageGetAttribute(image, "levels", &read), 0u);
    EXPECT_EQ(read.value.arr.elements, array.value.arr.elements);
    EXPECT_EQ(static_cast<LtNat32 *>(read.value.arr.elements)[2], 6u);
    // Setting the same block again keeps it; a new block replaces it.
    ASSERT_EQ(LiImageSetAttribute(image, "levels", &array), 0u);
    EXPECT_EQ(static_cast<LtNat32 *>(read.value.arr.elements)[0], 4u);
    LtData replacement = NatArray({7});
    ASSERT_EQ(LiImageSetAttribute(image, "levels", &replacement), 0u);
    // A text replaced by a number frees the text.
    LtData number = RlDataNat32(9);
    ASSERT_EQ(LiImageSetAttribute(image, "author", &number), 0u);
    EXPECT_EQ(AttributeCount(image), 2u);
    EXPECT_EQ(LiImageDestroy(image), 0u);
}

// What getting gives may be set again as it is: the text is the image's
// own copy, and the array block the one it keeps.
TEST_F(ImageTest, AValueGotFromTheImageCanBeSetBack)
{
    LtImage image = Keep(LiImageCreate());
    LtData text = RlDataText("hello");
    ASSERT_EQ(LiImageSetAttribute(image, "greeting", &text), 0u);
    LtData read{};
    ASSERT_EQ(LiImageGetAttribute(image, "greeting", &read), 0u);
    ASSERT_EQ(LiImageSetAttribute(image, "greeting", &read), 0u);
    ASSERT_EQ(LiImageGetAttribute(image, "greeting", &read), 0u);
    EXPECT_STREQ(read.value.str, "hello");
    LtData array = NatArray({1, 2});
    ASSERT_EQ(LiImageSetAttribute(image, "pair", &array), 0u);
    ASSERT_EQ(LiImageGetAttribute(image, "pair", &read), 0u);
    ASSERT_EQ(LiImageSetAttribute(image, "pair", &read), 0u);
    ASSERT_EQ(LiImageGetAttribute(image, "pair", &read), 0u);
    EXPECT_EQ(static_cast<LtNat32 *>(read.value.arr.elements)[1], 2u);
}

TEST_F(ImageTest, ADuplicateNeverSharesTheSourcesAttributes)
{
    LtImage source = Make(LiImageCreate, 2, 2);
    LtData gamma = RlDataReal(2.2);
    ASSERT_EQ(LiImageSetAttribute(source, "gamma", &gamma), 0u);
    LtData text = RlDataText("kept");
    ASSERT_EQ(LiImageSetAttribute(source, "note", &text), 0u);
    LtImage copy = nullptr;
    ASSERT_EQ(LiImageDup(source, &copy), 0u);
    Keep(copy);
    LtData read{};
    EXPECT_EQ(LiImageGetAttribute(copy, "gamma", &read), 2u);
    EXPECT_EQ(AttributeCount(copy), 0u);
    LtData other = RlDataReal(1.0);
    ASSERT_EQ(LiImageSetAttribute(copy, "gamma", &other), 0u);
    ASSERT_EQ(LiImageGetAttribute(source, "gamma", &read), 0u);
    EXPECT_EQ(read.value.d, 2.2);
    // Each image frees only what it owns.
    EXPECT_EQ(LiImageDestroy(source), 0u);
    ASSERT_EQ(LiImageGetAttribute(copy, "gamma", &read), 0u);
    EXPECT_EQ(read.value.d, 1.0);
}
