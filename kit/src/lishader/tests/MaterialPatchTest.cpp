// Preparing a material in patch-property mode: its colour shader runs at
// entry level 3 with the patch anti-aliasing context active and set to a
// unit patch of four corners, and the entry level and the active context
// come back afterwards.
#include "ShadingFixture.h"
#include "si_aautl.h"

#include <vector>

namespace
{

// Prepares a material while mode flag 0x800 is set, then checks what its colour shader saw and
// what was set on the patch context. The shader and the stSetArg hook write into function-local
// statics, which the test reads back after the call. SetUp puts its own context into the shared
// RlAAState and empties both records; TearDown restores the earlier one. A second run with the
// flag cleared covers the ordinary path.
struct SeenRun
{
    LtInt32 entryLevel = -1;
    // Starts non-null, so the nullptr expected later can only come from a run of the shader.
    void *prim = reinterpret_cast<void *>(1);
    LtInt32 activeKind = -1;
};
SeenRun &Seen()
{
    static SeenRun seen;
    return seen;
}

LtStatus PatchColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    RlShadingContext *c = RlShadingContextGet();
    Seen() = {c->entryLevel, g->prim, static_cast<RlAAState *>(c->aaState)->activeKind};
    g->Co[0] = 0.3;
    g->Co[1] = 0.6;
    g->Co[2] = 0.9;
    return 0;
}

struct SetArgument
{
    LtNat32 argument;
    LtData value;
};
std::vector<SetArgument> &Arguments()
{
    static std::vector<SetArgument> arguments;
    return arguments;
}
// Copies the LtData but not what its pointer refers to. The test reads the arrays after the call
// has returned, so they must outlive the preparation.
LtStatus RecordArgument(LiAAContext *, LtNat32 argument, const LtData *value)
{
    Arguments().push_back({argument, *value});
    return 0;
}

class MaterialPatchTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        auto f = reinterpret_cast<LtFunc>(PatchColour);
        // Entries 2 and 3 share one function, so the level read from the context, not the function
        // reached, tells which was in force.
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlColourClass,
                                 .name = "patch colour",
                                 .entries = {{2, f}, {3, f}, {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
            0u);
        aa = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(aa, nullptr);
        saved = aa->contexts[kRlAAKindPatch];
        patch = LiAAContextCreate();
        ASSERT_NE(patch, nullptr);
        patch->stSetArg = RecordArgument;
        aa->contexts[kRlAAKindPatch] = patch;
        aa->contextsOn = 1;
        // Neither none nor patch, so a restored kind can be told from a cleared one and from one
        // left at patch.
        aa->activeKind = kRlAAKindScreenSample;
        Arguments().clear();
        Seen() = SeenRun{};
    }
    void TearDown() override
    {
        aa->contexts[kRlAAKindPatch] = saved;
        aa->contextsOn = 0;
        aa->activeKind = kRlAAKindNone;
        patch->stSetArg = nullptr;
        LiAAContextDestroy(patch);
        context->modeFlags &= ~0x800u;
        ShadingTest::TearDown();
    }
    RlAAState *aa = nullptr;
    LiAAContext *saved = nullptr, *patch = nullptr;
};

} // namespace

TEST_F(MaterialPatchTest, ThePatchModeRunsTheColourShaderOverAUnitPatch)
{
    LtMaterial m = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "patch colour"), 0u);
    context->modeFlags |= 0x800;
    context->entryLevel = 2;
    double colour[3] = {0, 0, 0};
    ASSERT_EQ(LiMaterialGetAverageColour(m, colour), 0u);
    EXPECT_EQ(colour[0], 0.3);
    EXPECT_EQ(colour[2], 0.9);
    EXPECT_EQ(Seen().entryLevel, 3);
    EXPECT_EQ(Seen().prim, nullptr);
    EXPECT_EQ(Seen().activeKind, LtInt32(kRlAAKindPatch));
    EXPECT_EQ(context->entryLevel, 2);
    EXPECT_EQ(aa->activeKind, LtInt32(kRlAAKindScreenSample));
    ASSERT_EQ(Arguments().size(), 5u);
    EXPECT_EQ(Arguments()[0].argument, 3u);
    EXPECT_EQ(Arguments()[0].value.type, 2u);
    EXPECT_EQ(Arguments()[0].value.value.n32, 4u);
    // Read as pairs, s and t visit (0,0), (0,1), (1,1), (1,0), the same order as the corner
    // triples.
    const double s[4] = {0, 0, 1, 1}, t[4] = {0, 1, 1, 0};
    const double corners[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    const double a = 0.57736;
    const double normals[12] = {-a, -a, a, -a, a, a, a, a, a, a, -a, a};
    const struct
    {
        LtNat32 type;
        const double *expected;
        int count;
    } rows[] = {{14, s, 4}, {14, t, 4}, {11, corners, 12}, {11, normals, 12}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // Entry 0 was the count, so row r sits at entry r + 1: the corners, r = 2, are entry 3
        // under argument 6.
        EXPECT_EQ(Arguments()[r + 1].argument, LtNat32(4 + r));
        EXPECT_EQ(Arguments()[r + 1].value.type, rows[r].type);
        const auto *got = static_cast<const double *>(Arguments()[r + 1].value.value.ptr);
        ASSERT_NE(got, nullptr);
        for (int i = 0; i < rows[r].count; ++i)
            EXPECT_EQ(got[i], rows[r].expected[i]) << i;
    }
    // Without the mode the shader runs at the entry level in force and
    // nothing is set on the patch context.
    context->modeFlags &= ~0x800u;
    Arguments().clear();
    // Setting the shader again makes the next reset prepare anew. Seen still holds level 3 from
    // the first run, so reading 2 proves that the shader ran again.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "patch colour"), 0u);
    ASSERT_EQ(LiMaterialReset(m), 0u);
    EXPECT_EQ(Seen().entryLevel, 2);
    EXPECT_TRUE(Arguments().empty());
    LiMaterialDestroy(m);
}
