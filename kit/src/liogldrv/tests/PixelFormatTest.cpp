// The pixel-format chooser over tables of descriptors: which index each set
// of rules picks, and the tie rules (stencil, swap copy, palettes).
#include "od_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr LtNat32 kGL = RL_OGLDRV_PF_SUPPORT_OPENGL, kWin = RL_OGLDRV_PF_DRAW_TO_WINDOW,
                  kBmp = RL_OGLDRV_PF_DRAW_TO_BITMAP, kDbl = RL_OGLDRV_PF_DOUBLE_BUFFER,
                  kGen = RL_OGLDRV_PF_GENERIC_FORMAT, kAcc = RL_OGLDRV_PF_GENERIC_ACCELERATED,
                  kCopy = RL_OGLDRV_PF_SWAP_COPY, kPal = RL_OGLDRV_PF_NEED_PALETTE;
// Stands for a criterion left out: formats are then neither preferred nor refused on that account.
constexpr LtInt32 kNone = kRlOGLDrvNoRule;

// Each format supports OpenGL, so none is passed over for lacking it. The channel sizes stay 8, 8,
// 8 and 0 whatever the total; the cases vary only flags, type, total colour, depth and stencil.
RlOGLDrvPixelFormat F(LtNat32 flags, LtNat32 colour, LtNat32 depth, LtNat32 stencil = 0,
                      LtNat32 type = RL_OGLDRV_PF_TYPE_RGBA)
{
    return RlOGLDrvPixelFormat{flags | kGL, type, colour, 8, 8, 8, 0, depth, stencil};
}

// A machine's formats: hardware, generic accelerated and generic software,
// of several colour and depth sizes.
const std::vector<RlOGLDrvPixelFormat> kFormats = {
    F(kWin | kDbl, 32, 24, 8),                                 // 1 hardware, double
    F(kWin, 32, 24, 8),                                        // 2 hardware, single
    F(kWin | kDbl, 16, 16),                                    // 3 hardware, 16-bit colour
    F(kWin | kDbl | kGen, 32, 32),                             // 4 generic software
    F(kWin | kBmp | kGen, 24, 32),                             // 5 generic software, bitmaps
    F(kWin | kDbl | kGen | kAcc, 32, 24, 8),                   // 6 generic accelerated
    F(kBmp | kGen, 8, 16),                                     // 7 generic software, 8-bit bitmaps
    F(kWin | kDbl, 32, 32, 0, RL_OGLDRV_PF_TYPE_COLOUR_INDEX), // 8 colour index
};

// Answers are positions in kFormats counted from 1, as in the comments beside its entries; 0 means
// that no format fits.
TEST(PixelFormatChoose, RulesPickTheExpectedFormat)
{
    struct Case
    {
        const char *why;
        // In order: required flags, acceleration rule, colour rule, the bit count used by colour
        // rule 6, depth rule, and buffering, where 1 asks for single and 2 for double.
        RlOGLDrvPixelFormatRules rules;
        LtNat32 expected;
    };
    // Flags filter before sizes are compared: the fewest colour bits in a window are the 16 of
    // format 3, because format 7 with 8 bits draws to bitmaps only. Software with exactly 24 depth
    // bits gives 0, since the software window formats 4 and 5 both have 32.
    const Case cases[] = {
        {"a hardware window, double buffered", {kWin, 5, 5, 0, 6, 2}, 1},
        {"a hardware window, single buffered", {kWin, 5, 5, 0, 6, 1}, 2},
        {"a software window, double buffered", {kWin, 2, 5, 0, 6, 2}, 4},
        {"a 24-bit bitmap", {kBmp, 2, 6, 24, 5, 1}, 5},
        {"an 8-bit bitmap", {kBmp, 2, 6, 8, kNone, 1}, 7},
        {"no 16-bit bitmap", {kBmp, 2, 6, 16, kNone, 1}, 0},
        {"generic accelerated only", {kWin, 4, kNone, 0, kNone, kNone}, 6},
        {"not software: the first hardware one stays", {kWin, 3, kNone, 0, kNone, kNone}, 1},
        {"fewest colour bits", {kWin, kNone, 1, 0, kNone, kNone}, 3},
        {"exactly 16 colour bits", {0, kNone, 3, 0, kNone, kNone}, 3},
        {"exactly 8 colour bits", {0, kNone, 2, 0, kNone, kNone}, 7},
        {"fewest depth bits", {kWin, kNone, kNone, 0, 0, kNone}, 3},
        {"exactly 32 depth bits in a window", {kWin, kNone, kNone, 0, 5, kNone}, 4},
        {"exactly 24 depth bits, software only", {kWin, 6, kNone, 0, 4, kNone}, 0},
        {"acceleration 1: hardware beats what is not", {kWin, 1, kNone, 0, kNone, kNone}, 1},
        {"colour index formats are never taken", {kWin, kNone, 5, 0, 5, 2}, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RlOGLDrvPixelFormatChoose(kFormats.data(), LtNat32(kFormats.size()), c.rules), c.expected)
            << c.why;
    // A null table answers 0 even with a count of 3, so the pointer is checked before any entry is
    // read.
    EXPECT_EQ(RlOGLDrvPixelFormatChoose(nullptr, 3, {}), 0u);
    EXPECT_EQ(RlOGLDrvPixelFormatChoose(kFormats.data(), 0, {}), 0u);
}

TEST(PixelFormatChoose, AccelerationOneRefusesSoftwareOnceHardwareIsBest)
{
    // Order matters here, because each format is compared with the best so far. The software
    // format 1 is taken at first, then hardware replaces it, and from then on the 32 colour bits
    // of format 3 no longer help. Without the acceleration rule format 3 wins, and format 4 with
    // equal sizes does not displace it.
    const std::vector<RlOGLDrvPixelFormat> formats = {
        F(kWin | kGen, 16, 16), // 1 software, first
        F(kWin, 16, 16),        // 2 hardware: better
        F(kWin | kGen, 32, 32), // 3 software, more colour: refused
        F(kWin | kAcc | kGen, 32, 32),
    };
    EXPECT_EQ(RlOGLDrvPixelFormatChoose(formats.data(), 4, {kWin, 1, 5, 0, kNone, kNone}), 2u);
    // Without acceleration rule the more colourful software format wins.
    EXPECT_EQ(RlOGLDrvPixelFormatChoose(formats.data(), 4, {kWin, kNone, 5, 0, kNone, kNone}), 3u);
}

TEST(PixelFormatChoose, DepthRuleTwoPrefersAModerateDepth)
{
    struct Case
    {
        // Depths in table order; the same depths in another order can give another answer.
        std::vector<LtNat32> depths;
        LtNat32 expected;
    };
    // In the first case 24 replaces 32 and then 16 replaces 24, so the third format wins. In the
    // third case 8 becomes the best, and 24 then falls through to the tie rules, which find the
    // two equal and keep the second.
    const Case cases[] = {
        {{32, 24, 16}, 3}, // each smaller one of at least 16 is better
        {{16, 24, 32}, 1}, // more than a best of 16 is refused
        {{0, 8, 24}, 2},   // no depth is refused; 24 after a best of 8 is neither better nor refused
        {{24, 8, 32}, 1},  // 8 is not at least 16
    };
    for (const Case &c : cases) {
        std::vector<RlOGLDrvPixelFormat> formats;
        // The formats differ in depth alone, so stencil, swap copy and palette cannot settle a
        // case.
        for (LtNat32 d : c.depths)
            formats.push_back(F(kWin, 32, d));
        EXPECT_EQ(RlOGLDrvPixelFormatChoose(formats.data(), LtNat32(formats.size()),
                                            {kWin, kNone, kNone, 0, 2, kNone}),
                  c.expected)
            << c.depths[0] << " " << c.depths[1] << " " << c.depths[2];
    }
}

TEST(PixelFormatChoose, TiesGoByStencilThenSwapCopyThenPalette)
{
    struct Case
    {
        const char *why;
        // The position counts: the second format has to be strictly better to replace the first.
        RlOGLDrvPixelFormat first, second;
        LtNat32 expected;
    };
    // Most cases have equal colour bits, so colour rule 5 leaves them to the ties. The second case
    // sets two ties against each other: swap copy cannot make up for 0 stencil bits against 8. The
    // last one has 32 colour bits against 16, which decides before stencil is looked at.
    const Case cases[] = {
        {"more stencil bits", F(kWin, 32, 24, 0), F(kWin, 32, 24, 8), 2},
        {"fewer stencil bits are refused", F(kWin, 32, 24, 8), F(kWin | kCopy, 32, 24, 0), 1},
        {"swap copy beats none", F(kWin, 32, 24), F(kWin | kCopy, 32, 24), 2},
        {"none loses to a best with swap copy", F(kWin | kCopy, 32, 24), F(kWin, 32, 24), 1},
        {"no palette beats a palette", F(kWin | kPal, 32, 24), F(kWin, 32, 24), 2},
        {"a system palette counts too", F(kWin | RL_OGLDRV_PF_NEED_SYSTEM_PALETTE, 32, 24), F(kWin, 32, 24),
         2},
        {"an equal one does not replace", F(kWin, 32, 24), F(kWin, 32, 24), 1},
        {"a better rule outweighs fewer stencil bits", F(kWin, 16, 24, 8), F(kWin, 32, 24, 0), 2},
    };
    for (const Case &c : cases) {
        const RlOGLDrvPixelFormat formats[] = {c.first, c.second};
        EXPECT_EQ(RlOGLDrvPixelFormatChoose(formats, 2, {kWin, kNone, 5, 0, kNone, kNone}), c.expected)
            << c.why;
    }
}

TEST(ExtensionList, NamesMatchWholeWordsOnly)
{
    struct Case
    {
        const char *text;
        const char *name;
        bool found;
    };
    // A partial hit must not end the search: GL_ARB_shadow_ambient comes first in the second case
    // and the real name after it. The X case needs the start of the word checked as well as its
    // end. An empty name would match anywhere in a plain substring search, so it has to count as
    // not found, as does null.
    const Case cases[] = {
        {"GL_ARB_shadow_ambient GL_ARB_depth_texture", "GL_ARB_shadow", false},
        {"GL_ARB_shadow_ambient GL_ARB_shadow", "GL_ARB_shadow", true},
        {"GL_ARB_shadow", "GL_ARB_shadow", true},
        {"  GL_ARB_shadow  ", "GL_ARB_shadow", true},
        {"GL_ARB_shado", "GL_ARB_shadow", false},
        {"XGL_ARB_shadow", "GL_ARB_shadow", false},
        {"", "GL_ARB_shadow", false},
        {nullptr, "GL_ARB_shadow", false},
        {"GL_ARB_shadow", "", false},
        {"GL_ARB_shadow", nullptr, false},
    };
    // The message replaces null pointers by a text, because a null char pointer must not be
    // streamed.
    for (const Case &c : cases)
        EXPECT_EQ(RlOGLDrvExtensionInList(c.text, c.name), c.found)
            << (c.text ? c.text : "(null)") << " / " << (c.name ? c.name : "(null)");
}

} // namespace
