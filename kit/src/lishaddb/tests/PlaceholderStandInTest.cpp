// The placeholders' stand-in over the database: a placeholder is a real
// shader of the "unknown" prototype that keeps the class, version, name and
// arguments of the shader it stands for, in its slots, until the database
// destroys its data.
#include "FakeShaderPlaceholders.h"
#include "ShaderDbFixture.h"

#include <string>

class PlaceholderStandInTest : public ShaderDbTest
{};

TEST_F(PlaceholderStandInTest, KeepsWhatItStandsForInItsSlots)
{
    const int live = TestShadersLive();
    LtShader placeholder = RlShaderUnknownCreate(0x50002, 0x07050000, "velvet", nullptr, 2);
    ASSERT_NE(placeholder, nullptr);
    LtNat32 shaderClass = 0;
    const char *prototype = nullptr, *const *names = nullptr;
    LtNat32 count = 0;
    ASSERT_EQ(LiShaderEnquire(placeholder, &shaderClass, &prototype, &count, &names), 0u);
    EXPECT_EQ(shaderClass, 0x50002u);
    // The database sees a plain shader of the "unknown" prototype; the name it stands for,
    // "velvet", is answered only by RlShaderUnknownGetInfo.
    EXPECT_STREQ(prototype, "unknown");
    std::string text = "deep";
    // The value of pile points into the buffer of text, which is overwritten once the argument is
    // set. A kept pointer would then read "flat" instead of "deep".
    const LtData sheen = RlDataReal(0.25, LtTypeFloat), pile = RlDataText(text.c_str());
    ASSERT_EQ(RlShaderUnknownSetArg(placeholder, "sheen", &sheen), 0u);
    ASSERT_EQ(RlShaderUnknownSetArg(placeholder, "pile", &pile), 0u);
    text = "flat";
    // "sheen" and "pile" occupy both slots, so a new name is refused with 2, while setting "sheen"
    // again below needs no further slot.
    EXPECT_EQ(RlShaderUnknownSetArg(placeholder, "third", &sheen), 2u) << "two slots";
    const LtData again = RlDataReal(0.5, LtTypeFloat);
    EXPECT_EQ(RlShaderUnknownSetArg(placeholder, "sheen", &again), 0u) << "a kept name is set again";
    LtData got{};
    ASSERT_EQ(RlShaderUnknownGetArg(placeholder, "sheen", &got), 0u);
    EXPECT_DOUBLE_EQ(got.value.d, 0.5);
    ASSERT_EQ(RlShaderUnknownGetArg(placeholder, "pile", &got), 0u);
    EXPECT_STREQ(got.value.str, "deep") << "the text is the placeholder's own";
    // The refused name left nothing behind: reading it answers 2 as well.
    EXPECT_EQ(RlShaderUnknownGetArg(placeholder, "third", &got), 2u);
    LtNat32 version = 0;
    const char *name = nullptr;
    ASSERT_EQ(RlShaderUnknownGetInfo(placeholder, &shaderClass, &version, &name, &count, &names), 0u);
    EXPECT_EQ(shaderClass, 0x50002u);
    EXPECT_EQ(version, 0x07050000u);
    EXPECT_STREQ(name, "velvet");
    // Fatal on purpose, since the two names are indexed next and a shorter list would be read past
    // its end.
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "sheen");
    EXPECT_STREQ(names[1], "pile");
    // In this test the placeholder itself is counted among the live shaders; it has no saved
    // shader and no delegate that could account for the one.
    EXPECT_EQ(TestShadersLive(), live + 1);
    LiShaderDestroy(placeholder);
    EXPECT_EQ(TestShadersLive(), live);
}

TEST_F(PlaceholderStandInTest, WhatItKeptGoesWithItAndOtherShadersAreNone)
{
    // The creation succeeds for class 0x123 although the database does not hold it, and the number
    // is handed back as given.
    LtShader first = RlShaderUnknownCreate(0x123, 7, "odd", nullptr, 1);
    ASSERT_NE(first, nullptr);
    const LtData value = RlDataNat32(3);
    ASSERT_EQ(RlShaderUnknownSetArg(first, "count", &value), 0u);
    LtNat32 shaderClass = 0, version = 0, count = 0;
    const char *name = nullptr, *const *names = nullptr;
    ASSERT_EQ(RlShaderUnknownGetInfo(first, &shaderClass, &version, &name, &count, &names), 0u);
    EXPECT_EQ(shaderClass, 0x123u) << "a class the database does not hold is kept";
    // Destroyed before the next placeholder is made, so the new data may land at the same address.
    // Anything still kept for that address would show up as the name "odd" or as a count of 1.
    LiShaderDestroy(first);
    // A new placeholder starts empty, wherever its data lands.
    LtShader second = RlShaderUnknownCreate(0x50001, 1, "other", nullptr, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(RlShaderUnknownGetInfo(second, &shaderClass, &version, &name, &count, &names), 0u);
    // The count still held 1 from the first placeholder, so the call has to write the 0 itself.
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(name, "other");
    LiShaderDestroy(second);
    // A shader that is no placeholder answers 2.
    ASSERT_NE(TestShaderDefine(0x50001, "plain", 1, {}), nullptr);
    LtShader plain = LiShaderCreate(0x50001, "plain");
    // Its class is one placeholders are made for; what counts is the prototype, which is "plain"
    // and not "unknown". Setting an argument is refused in the same way.
    EXPECT_EQ(RlShaderUnknownGetInfo(plain, &shaderClass, &version, &name, &count, &names), 2u);
    EXPECT_EQ(RlShaderUnknownSetArg(plain, "count", &value), 2u);
    LiShaderDestroy(plain);
}
