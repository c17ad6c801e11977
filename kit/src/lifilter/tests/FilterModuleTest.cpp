// The filter module's entry and forwarders, and the "generic filter"
// shader: its arguments, its private data rebuilt at each preparation, and
// its plain shading outside the advanced renderer's Full pass.
#include "FilterFixture.h"
#include "KitTestFixture.h"

#include <cstring>
#include <string>

namespace
{

// Asks the module entry one query and hands back its answer. The check is an EXPECT because ASSERT
// cannot be used in a function that returns a value; a failing query prints its number and the
// test goes on.
LtData Answer(LtNat32 query)
{
    LtData a{};
    EXPECT_EQ(LiEntryFilter(query, &a), 0u) << query;
    return a;
}

TEST_F(FilterTest, EntryAnswers)
{
    EXPECT_EQ(Answer(3).value.i32, 8);
    EXPECT_EQ(Answer(4).value.n32, 98u);
    EXPECT_STREQ(Answer(6).value.str, "lifilter");
    EXPECT_STREQ(Answer(11).value.str, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
    EXPECT_EQ(Answer(13).value.n32, 0x07048326u);
    EXPECT_EQ(Answer(15).value.n32, 0x4164E27Bu);
    const LtData threads = Answer(16);
    EXPECT_EQ(threads.type, static_cast<LtNat32>(LtTypeBoolean));
    EXPECT_EQ(threads.value.n32, 0u);
    EXPECT_EQ(Answer(20).type, static_cast<LtNat32>(LtTypeNull));
    // The entry hands out functions in one generic pointer type, so each must be cast back to its
    // own signature before it is called.
    auto set = reinterpret_cast<LtControlSetFunc>(Answer(1).value.func);
    auto get = reinterpret_cast<LtControlGetFunc>(Answer(2).value.func);
    auto action = reinterpret_cast<LtExecuteFunc>(Answer(8).value.func);
    LtData v = RlDataNat32(1);
    // The upper half of the code is the module number, 0x62 = 98. The same number fetches a
    // function as a callback code, but as a control it is refused with 18, and as an action with
    // 2.
    EXPECT_EQ(set(0x620001, &v), 18u);
    EXPECT_EQ(get(0x620001, &v), 18u);
    EXPECT_EQ(action(0x620001), 2u);
}

TEST_F(FilterTest, CallbacksHandOutTheModulesFunctions)
{
    struct Case
    {
        LtNat32 code;
        // Functions of different signatures share the table through the generic type; they are
        // only compared by address, not called.
        LtFunc function;
    } cases[] = {
        {0x620001, reinterpret_cast<LtFunc>(LiFilterCreate)},
        {0x620002, reinterpret_cast<LtFunc>(LiFilterExecute)},
        {0x620402, reinterpret_cast<LtFunc>(LiMaterialSetFilter)},
        {0x62040B, reinterpret_cast<LtFunc>(LiPulseAdaptiveRect)},
        {0x62040C, reinterpret_cast<LtFunc>(LiPulseLatticeRect)},
        {0x620415, reinterpret_cast<LtFunc>(LiPulseGeneratorCreate)},
        {0x620416, reinterpret_cast<LtFunc>(LiReconstructorGaussian)},
        {0x620418, reinterpret_cast<LtFunc>(LiReconstructorBox)},
        {0x62041D, reinterpret_cast<LtFunc>(LiReconstructorCreate)},
    };
    // These lookups go through the kit's own callback query, which shows that the installed module
    // is reached by code; the refusals below call the module's function directly.
    for (const Case &c : cases)
        EXPECT_EQ(LiCallBackGet(c.code), c.function) << std::hex << c.code;
    LtFunc f = reinterpret_cast<LtFunc>(LiFilterCreate);
    // A nonzero first argument asks to set a callback, and that is refused even for a code that
    // can be read.
    EXPECT_EQ(RlFilterCallBacks(1, 0x620001, &f), 0x20000012u);
    for (LtNat32 unknown : {0x620004u, 0x620405u, 0x620407u, 0x62041Eu}) {
        // Loaded with a real function before each call, so that the null afterwards proves the
        // refusal cleared it.
        f = reinterpret_cast<LtFunc>(LiFilterCreate);
        EXPECT_EQ(RlFilterCallBacks(0, unknown, &f), 0x20000012u) << std::hex << unknown;
        EXPECT_EQ(f, nullptr);
    }
}

TEST_F(FilterTest, FiltersOnMaterialsAndAsDefaults)
{
    LtShader filter = Made(kRlFilterClass, "generic filter");
    ASSERT_NE(filter, nullptr);
    LtMaterial material = LiMaterialCreate();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(LiMaterialSetFilter(material, kRlColourClass, filter), 0u);
    EXPECT_EQ(LiMaterialGetFilter(material, kRlColourClass), filter);
    // A material keeps its filters by shading class: the one set for colour must not answer for
    // reflectance.
    EXPECT_EQ(LiMaterialGetFilter(material, kRlReflectanceClass), nullptr);
    EXPECT_EQ(LiFilterSet(kRlColourClass, filter), 0u);
    EXPECT_EQ(LiFilterGet(kRlColourClass), filter);
    // The class default is held apart from the material, so destroying the material would not
    // clear it; each is given null separately.
    EXPECT_EQ(LiFilterSet(kRlColourClass, nullptr), 0u);
    EXPECT_EQ(LiMaterialSetFilter(material, kRlColourClass, nullptr), 0u);
    LiMaterialDestroy(material);

    // Drops what earlier calls recorded, so the counts below cover just the two calls with a null
    // material.
    Recorded().clear();
    EXPECT_EQ(LiMaterialSetFilter(nullptr, kRlColourClass, filter), 0x20000012u);
    EXPECT_EQ(LiMaterialGetFilter(nullptr, kRlColourClass), nullptr);
    // Must hold before element 0 is read. The record names module 5, not the filter module's own
    // 98.
    ASSERT_EQ(RecordedWith(238).size(), 1u);
    EXPECT_EQ(RecordedWith(238)[0].module, 5u);
    EXPECT_EQ(RecordedWith(238)[0].status, 0x20000012u);
    EXPECT_EQ(RecordedWith(239).size(), 1u);
}

TEST_F(FilterTest, TheFilterShadersArgumentsInOrder)
{
    LtShader filter = Made(kRlFilterClass, "generic filter");
    ASSERT_NE(filter, nullptr);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(filter, &shaderClass, &name, &count, &names), 0u);
    EXPECT_EQ(shaderClass, kRlFilterClass);
    EXPECT_STREQ(name, "generic filter");
    const std::vector<std::string> expected = {"pulse generator",
                                               "map",
                                               "reconstruction filter",
                                               "width",
                                               "height",
                                               "adaptive level",
                                               "adaptive threshold",
                                               "shader private data"};
    // Ends the test on a mismatch, because the loop below indexes the expected names by the
    // shader's own count.
    ASSERT_EQ(count, expected.size());
    for (LtNat32 i = 0; i < count; ++i)
        EXPECT_EQ(names[i], expected[i]) << i;
    struct Default
    {
        const char *name;
        double value;
    } defaults[] = {{"pulse generator", 0}, {"map", 1},    {"reconstruction filter", 16},
                    {"width", 2},           {"height", 2}, {"adaptive level", 2}};
    for (const Default &d : defaults) {
        LtData v{};
        ASSERT_EQ(LiShaderGetArg(filter, d.name, &v), 0u) << d.name;
        // The table holds doubles, but each value is compared as an integer. The threshold is a
        // real number and so is read separately, with a tolerance wide enough for 0.1 rounded to
        // single precision, about 1.5e-9 off.
        EXPECT_EQ(v.value.i32, static_cast<LtInt32>(d.value)) << d.name;
    }
    LtData t{};
    ASSERT_EQ(LiShaderGetArg(filter, "adaptive threshold", &t), 0u);
    EXPECT_NEAR(t.value.d, 0.1, 1e-7);
}

TEST_F(FilterTest, PreparationRebuildsTheFilterFromTheArguments)
{
    LtShader filter = Made(kRlFilterClass, "generic filter");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(LiShaderReset(filter), 0u);
    auto *p = static_cast<RlFilterShaderData *>(LiFilterShaderGetData(filter));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->filter, nullptr);
    // With no argument set, the defaults choose the parts: generator 0 is the lattice,
    // reconstruction filter 16 the box and map 1 the screen.
    EXPECT_EQ(p->generator->classFunction, LiPulseLatticeRect);
    EXPECT_EQ(p->reconstructor->classFunction, LiReconstructorBox);
    EXPECT_EQ(p->map, LiPulseMapScreen);

    // Each value differs from its default, so a part left over from the first preparation would
    // fail the checks: generator 1 is adaptive, reconstruction filter 18 Gaussian and map 3
    // texture.
    struct Change
    {
        const char *name;
        LtData value;
    } changes[] = {{"pulse generator", RlDataNat32(1, LtTypeEnum)},
                   {"reconstruction filter", RlDataNat32(18, LtTypeEnum)},
                   {"map", RlDataNat32(3, LtTypeEnum)},
                   {"adaptive level", RlDataNat32(4, LtTypeInt32)}};
    for (const Change &c : changes)
        ASSERT_EQ(LiShaderSetArg(filter, c.name, &c.value), 0u) << c.name;
    ASSERT_EQ(LiShaderReset(filter), 0u);
    // Fetched again after the second reset, because preparation rebuilds the private data and the
    // earlier pointers may no longer hold.
    p = static_cast<RlFilterShaderData *>(LiFilterShaderGetData(filter));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->filter, nullptr);
    // Ties the filter to the generator checked here; without this it could still run on another
    // one.
    EXPECT_EQ(p->filter->generator, p->generator);
    EXPECT_EQ(p->generator->classFunction, LiPulseAdaptiveRect);
    EXPECT_EQ(p->reconstructor->classFunction, LiReconstructorGaussian);
    EXPECT_EQ(p->map, LiPulseMapTexture);
    LtData level{};
    // Index 2 is the adaptive level. Reading it from the generator shows that preparation passed
    // the shader's argument on: 4 in place of the default 2.
    ASSERT_EQ(LiPulseGeneratorGetArg(p->generator, 2, &level), 0u);
    EXPECT_EQ(level.value.n32, 4u);
}

// Outside the Full pass there is no pixel polygon: the filter shades the
// wrapped shader once, exactly as it would shade without the filter.
TEST_F(FilterTest, OutsideTheFullPassTheWrappedShaderShadesPlainly)
{
    LtShader filter = Made(kRlFilterClass, "generic filter");
    LtShader plain = Made(kRlColourClass, "plain");
    ASSERT_TRUE(filter && plain);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.2;
    colour.value.v[1] = 0.4;
    colour.value.v[2] = 0.6;
    ASSERT_EQ(LiShaderSetArg(plain, "colour", &colour), 0u);
    ASSERT_EQ(LiShaderReset(plain), 0u);
    ASSERT_EQ(LiShaderReset(filter), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_NE(g, nullptr);
    // Differs from all three components of the shader's colour, so a shading that wrote nothing
    // would be noticed.
    g->Co[0] = g->Co[1] = g->Co[2] = 0.9;
    ASSERT_EQ(LiShaderExecute(plain), 0u);
    double plainly[3];
    std::memcpy(plainly, g->Co, sizeof plainly);
    // Overwrites the first result; otherwise a filter that did nothing would still match it.
    g->Co[0] = g->Co[1] = g->Co[2] = 0.9;
    int inner = 0;
    // The sample operation is a plain function pointer without a data argument, so its lambda may
    // capture nothing and reaches the counter through this static, which is set anew on each run.
    static int *calls;
    calls = &inner;
    auto sample = [](LtShadeContext) -> LtStatus {
        ++*calls;
        return 0;
    };
    ASSERT_EQ(RlFilterShaderExecute(LiFilterShaderGetData(filter), g, plain, sample), 0u);
    EXPECT_EQ(std::memcmp(plainly, g->Co, sizeof plainly), 0);
    // The sample operation is not used here at all: the colour comes from shading the wrapped
    // shader itself.
    EXPECT_EQ(inner, 0);
    // The comparison above would also pass if both shadings were wrong in the same way; this ties
    // the result to the colour that was set.
    EXPECT_DOUBLE_EQ(g->Co[1], 0.4);
}

} // namespace
