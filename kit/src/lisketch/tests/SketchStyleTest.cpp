// The twelve style shaders (their class, capabilities, defaults and ranges
// as the shader database checks them) and the style engines' arguments.
#include "SketchFixture.h"

#include <limits>

namespace
{

// CheckMode writes this control. Its value is a bitfield that is written whole, so a caller passes
// every check it wants in one call.
constexpr LtNat32 kCheckModeControl = 0x9B0001;
// Argument checks: valid range (bits 2-3) and suggested range (bits 4-5)
// at their strictest.
constexpr LtNat32 kRefuseValid = 3 << 2, kRefuseSuggested = 3 << 4;

} // namespace

class SketchStyleTest : public SketchTest
{
protected:
    // The ASSERT leaves only this helper, not the test that called it, so a failed control write
    // is recorded and the test goes on to its next statement.
    void CheckMode(LtNat32 mode)
    {
        const LtData d = RlDataNat32(mode, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(kCheckModeControl, &d), 0u);
    }
};

// Capabilities are compared as whole values, so an extra bit fails as surely as a missing one.
// Without anti aliasing the answer is 0x208 (0x200 with 0x8). With it the answer is 0x204, so 0x8
// gives way to 0x4 while 0x200 stays.
TEST_F(SketchStyleTest, EveryStyleIsARenderStyleReportingItsQuality)
{
    for (const char *name : kSketchStyles) {
        SCOPED_TRACE(name);
        LtShader style = Style(name);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(LiInterfaceGetClass(style), kStyleClass);
        LtNat32 capabilities = 0;
        EXPECT_EQ(LiInterfaceGetCapabilities(style, &capabilities), 0u);
        EXPECT_EQ(capabilities, 0x208u);
        ASSERT_EQ(SetArg(style, "anti aliasing", Flag(true)), 0u);
        // The variable still holds 0x208 from the first query, so a call that failed to write its
        // answer would show up in the next comparison.
        EXPECT_EQ(LiInterfaceGetCapabilities(style, &capabilities), 0u);
        EXPECT_EQ(capabilities, 0x204u);
    }
}

TEST_F(SketchStyleTest, NewInstancesHoldTheStyleDefaults)
{
    struct Case
    {
        const char *style;
        const char *argument;
        LtNat32 type;
        // A boolean is written as 0 or 1 and a float uses the first element alone. Elements left
        // out of the initialiser are zero.
        std::array<double, 3> value;
    };
    const Case cases[] = {
        {"soft pencil", "line colour", LtTypeColour, {0.4, 0.4, 0.4}},
        {"soft pencil", "line width", LtTypeFloat, {3.0}},
        {"contour", "object colours", LtTypeBoolean, {1}},
        {"hatch", "object colours", LtTypeBoolean, {0}},
        {"stipple", "object colours", LtTypeBoolean, {0}},
        {"mosaic", "tile size", LtTypeFloat, {0.25}},
        {"rough pencil", "line width", LtTypeFloat, {0.3}},
        {"hand drawn", "tapering", LtTypeFloat, {1.0}},
        {"colour wash", "line colour", LtTypeColour, {0, 0, 0}},
        {"oil painting", "mark blend", LtTypeFloat, {0.3}},
        {"lines and shadow", "line width", LtTypeFloat, {0.5}},
        {"ink print", "gap width", LtTypeFloat, {1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style) + " / " + c.argument);
        LtShader style = Style(c.style);
        ASSERT_NE(style, nullptr);
        LtData v{};
        ASSERT_EQ(LiShaderGetArg(style, c.argument, &v), 0u);
        // The type named in the table picks which member of the value is read: n32 for a boolean,
        // v for a colour, d for a float. A wrong type in a row would compare the wrong member.
        if (c.type == LtTypeBoolean) {
            EXPECT_EQ(v.value.n32, LtNat32(c.value[0]));
        } else if (c.type == LtTypeColour) {
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(v.value.v[i], c.value[i]);
        } else {
            EXPECT_DOUBLE_EQ(v.value.d, c.value[0]);
        }
    }
    LtData missing{};
    // "wash" is an argument of the colour wash style. Asking another style for it must give a
    // failure status, and which one is left open here.
    EXPECT_NE(LiShaderGetArg(Style("cartoon"), "wash", &missing), 0u);
}

TEST_F(SketchStyleTest, RangesSeparateTheValidFromTheSuggested)
{
    struct Case
    {
        const char *style;
        const char *argument;
        LtData value;
        // A value outside the valid range is outside the suggested one too, so the rows use three
        // of the four combinations. One component out of range is enough to put a colour out.
        bool valid, suggested;
    };
    const Case cases[] = {
        {"hand drawn", "line colour", Colour(1.5, 0, 0), true, false},
        {"hand drawn", "line colour", Colour(-0.1, 0, 0), false, false},
        {"hand drawn", "line colour", Colour(0.5, 0.5, 0.5), true, true},
        {"cartoon", "line width", Real(0.2), true, false},
        {"cartoon", "line width", Real(25.0), false, false},
        {"cartoon", "line width", Real(5.0), true, true},
        {"mosaic", "gap width", Real(0.05), false, false},
        {"mosaic", "gap width", Real(5.0), true, true},
        {"rough pencil", "line count", Real(1.01), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style) + " / " + c.argument);
        // A new instance for each row keeps a value taken in one row from being the starting point
        // of the next.
        LtShader style = Style(c.style);
        ASSERT_NE(style, nullptr);
        // The valid range refuses; the suggested range is reported (message
        // 1195) and the value still taken.
        CheckMode(kRefuseValid | kRefuseSuggested);
        // Cleared last before the call under test, so that the counts below hold only the messages
        // of this one LiShaderSetArg.
        Recorded().clear();
        // For the cartoon's line width, 0.2 gives status 0 with one message 1195, 25.0 gives
        // status 18 with one message 1193 and no 1195, and 5.0 gives status 0 with neither.
        EXPECT_EQ(LiShaderSetArg(style, c.argument, &c.value), c.valid ? 0u : 18u);
        EXPECT_EQ(RecordedWith(1193).size(), c.valid ? 0u : 1u);
        EXPECT_EQ(RecordedWith(1195).size(), c.valid && !c.suggested ? 1u : 0u);
    }
}

// Every engine's arguments: the defaults as its constructor sets them, a
// value set and read back, and the numbers it does not have.
TEST_F(SketchStyleTest, EnginesKeepTheirArguments)
{
    struct Argument
    {
        LtNat32 index;
        LtNat32 type;
        std::array<double, 3> fallback;
    };
    struct Case
    {
        const char *style;
        // Makes the engine directly, without a style shader around it, so the test owns the engine
        // and destroys it at the end of the row.
        SketchStyleEngine *(*factory)();
        // Must list the numbers from 0 without a hole, because the size of the list is used below
        // as the first number the engine does not have.
        std::vector<Argument> arguments;
    };
    const LtNat32 F = LtTypeFloat, C = LtTypeColour, B = LtTypeBoolean;
    const Case cases[] = {
        {"colour wash",
         RlSketchEngineCreateColourWash,
         {{0, F, {1.0}}, {1, C, {0.4, 0.4, 0.4}}, {2, F, {0.4}}, {3, F, {0.5}}}},
        {"mosaic",
         RlSketchEngineCreateMosaic,
         {{0, C, {0, 0, 0}}, {1, F, {1.5}}, {2, F, {0.25}}, {3, F, {0.5}}, {4, B, {0}}, {5, F, {0.0}}}},
        {"cartoon", RlSketchEngineCreateCartoon, {{0, C, {0, 0, 0}}, {1, F, {1.0}}}},
        {"ink print", RlSketchEngineCreateInkPrint, {{0, C, {0, 0, 0}}, {1, F, {1.0}}}},
        {"soft pencil",
         RlSketchEngineCreateSoftPencil,
         {{0, F, {3.0}}, {1, C, {0.4, 0.4, 0.4}}, {2, F, {0.5}}, {3, F, {0.5}}, {4, F, {0.5}}}},
        {"contour",
         RlSketchEngineCreateContour,
         {{0, F, {0.5}}, {1, F, {0.5}}, {2, C, {0, 0, 0}}, {3, B, {1}}}},
        {"lines and shadow",
         RlSketchEngineCreateLinesAndShadow,
         {{0, C, {0, 0, 0}}, {1, F, {0.5}}, {2, C, {0, 0, 0}}}},
        {"oil painting", RlSketchEngineCreateOilPainting, {{0, F, {0.5}}, {1, F, {0.5}}, {2, F, {0.3}}}},
        {"rough pencil",
         RlSketchEngineCreateRoughPencil,
         {{0, F, {0.3}}, {1, C, {0, 0, 0}}, {2, F, {0.5}}, {3, F, {0.5}}, {4, F, {0.5}}}},
        {"hatch",
         RlSketchEngineCreateHatch,
         {{0, F, {1.0}}, {1, C, {0, 0, 0}}, {2, F, {0.0}}, {3, F, {0.2}}, {4, F, {0.8}}, {5, B, {0}}}},
        {"stipple", RlSketchEngineCreateStipple, {{0, C, {0, 0, 0}}, {1, F, {0.8}}, {2, F, {0}}}},
        {"hand drawn",
         RlSketchEngineCreateHandDrawn,
         {{0, F, {1.0}}, {1, C, {0, 0, 0}}, {2, F, {0.2}}, {3, F, {0.5}}, {4, F, {1.0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        SketchStyleEngine *engine = c.factory();
        ASSERT_NE(engine, nullptr);
        for (const Argument &a : c.arguments) {
            SCOPED_TRACE(a.index);
            LtData v{};
            // Arguments with lower numbers have already been changed by now, so this also shows
            // that setting one argument leaves the defaults of the later ones alone.
            ASSERT_EQ(RlSketchEngineGetParameter(engine, a.index, &v), 0u);
            EXPECT_EQ(v.type, a.type);
            const int n = a.type == C ? 3 : 1;
            for (int i = 0; i < n; ++i)
                if (a.type == B)
                    EXPECT_EQ(v.value.n32, LtNat32(a.fallback[0]));
                else
                    EXPECT_DOUBLE_EQ(v.value.v[i], a.fallback[i]);
            // A new value reads back as it was given.
            LtData set{};
            set.type = a.type == B ? B : a.type;
            // The stipple's argument 2 is reported as a float but is set with a flag here, like
            // the booleans.
            if (a.type == B || (std::string(c.style) == "stipple" && a.index == 2)) {
                set = Flag(true);
            } else {
                // The values are exact in binary and differ by component: a colour gets 0.125,
                // 0.25 and 0.375, so swapped components would show. No float default in the table
                // is 0.125, so a set that did nothing would show too.
                for (int i = 0; i < n; ++i)
                    set.value.v[i] = 0.125 * (i + 1);
            }
            ASSERT_EQ(RlSketchEngineSetParameter(engine, a.index, &set), 0u);
            ASSERT_EQ(RlSketchEngineGetParameter(engine, a.index, &v), 0u);
            // A flag may come back as the integer 1 or, for the stipple's float argument, as the
            // number 1.0, so either form is accepted.
            if (set.type == B)
                EXPECT_TRUE(v.value.n32 == 1 || v.value.d == 1.0);
            else
                for (int i = 0; i < n; ++i)
                    EXPECT_DOUBLE_EQ(v.value.v[i], 0.125 * (i + 1));
        }
        // The cartoon engine answers with status codes of its own, and tells an unknown number
        // (0x20000102) from a null value (0x20000012). The other engines answer 2 to both.
        const bool cartoon = std::string(c.style) == "cartoon";
        LtData v = Real(1);
        // The hatch, for example, has arguments 0 to 5, so 6 is tried.
        const LtNat32 beyond = LtNat32(c.arguments.size());
        EXPECT_EQ(RlSketchEngineGetParameter(engine, beyond, &v), cartoon ? 0x20000102u : 2u);
        EXPECT_EQ(RlSketchEngineSetParameter(engine, beyond, &v), cartoon ? 0x20000102u : 2u);
        // Number 0 exists in each engine, so the refusal here comes from the null value alone.
        EXPECT_EQ(RlSketchEngineSetParameter(engine, 0, nullptr), cartoon ? 0x20000012u : 2u);
        EXPECT_EQ(RlSketchEngineDestroy(engine), 0u);
    }
}

TEST_F(SketchStyleTest, EnginesRefuseValuesThatAreNotNumbers)
{
    // The contour engine has a float at 1 and a colour at 2, so one engine covers both kinds of
    // value.
    SketchStyleEngine *engine = RlSketchEngineCreateContour();
    ASSERT_NE(engine, nullptr);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        LtData v = Real(bad);
        EXPECT_EQ(RlSketchEngineSetParameter(engine, 1, &v), 2u);
        // Only the middle component is bad, so a check that looked at the first component alone
        // would let it through.
        LtData colour = Colour(0.5, bad, 0.5);
        EXPECT_EQ(RlSketchEngineSetParameter(engine, 2, &colour), 2u);
    }
    LtData v{};
    ASSERT_EQ(RlSketchEngineGetParameter(engine, 1, &v), 0u);
    EXPECT_DOUBLE_EQ(v.value.d, 0.5) << "a refused value leaves the argument as it was";
    ASSERT_EQ(RlSketchEngineGetParameter(engine, 2, &v), 0u);
    EXPECT_DOUBLE_EQ(v.value.v[1], 0.0);
    RlSketchEngineDestroy(engine);
}
