// Placeholder shaders: the "unknown" prototype of each class, the delegate
// a placeholder evaluates (the saved shader, else a default of the class it
// makes and releases itself), the placeholder light's colour, and the
// saved-data record with its slots.
#include "ShaderDbFixture.h"
#include "TestShaders.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Entry 2 of the delegates: tells which prototype evaluated by writing it
// into the globals the caller handed over.
LtStatus Mark(LtShaderPrototype prototype, void *globals, void *)
{
    *static_cast<LtShaderPrototype *>(globals) = prototype;
    return 0;
}

// Entry 4 of the delegates. It succeeds without touching its argument, so resetting or updating a
// delegate cannot disturb what Mark reports.
LtStatus Nothing(void *)
{
    return 0;
}

// Entries 2 and 3 share Mark, so the delegate is recognised whichever of the two the placeholder
// forwards to. The casts to LtFunc drop the signatures; Mark has to keep the three-argument form
// that Evaluated casts back to.
const std::vector<FakeShaderEntry> kDelegateEntries = {{2, reinterpret_cast<LtFunc>(Mark)},
                                                       {3, reinterpret_cast<LtFunc>(Mark)},
                                                       {4, reinterpret_cast<LtFunc>(Nothing)}};

// One row of the family: the constructor to run, and the class, version and flags its "unknown"
// prototype must show afterwards.
struct Constructor
{
    const char *what;
    LtStatus (*make)();
    LtNat32 shaderClass;
    LtNat32 version;
    // Flag words 0 to 4 in order, compared as a whole with what LiShaderGetFlags answers.
    std::vector<LtNat32> flags;
};

// Two rows differ from the rest: the interface carries version 0x7000300 instead of 0x5060300, and
// the light has 0 in flag word 4 where the others have 0x10.
const std::vector<Constructor> kFamily = {
    {"interface", rls_unknown_interface, 0x8C0001, 0x7000300, {0, 0, 4, 0x440023, 0x10}},
    {"postprocess", rls_unknown_postprocess, 0x440001, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"tone", rls_unknown_tone, 0x5000C, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"light", rls_unknown_light, 0x50008, 0x5060300, {0, 0, 4, 0x440023, 0}},
    {"background", rls_unknown_background, 0x50007, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"foreground", rls_unknown_foreground, 0x50006, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"texture space", rls_unknown_texture_space, 0x50005, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"displacement", rls_unknown_displacement, 0x50004, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"transparency", rls_unknown_transparency, 0x50003, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"reflectance", rls_unknown_reflectance, 0x50002, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
    {"colour", rls_unknown_colour, 0x50001, 0x5060300, {0, 0, 4, 0x440023, 0x10}},
};

class PlaceholderShaderTest : public ShaderDbTest
{
protected:
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be looked up here before the database is used.
        if (HasFatalFailure())
            return;
        // The post-process class is one the kit's post-process module makes.
        ASSERT_EQ(LiShaderClassCreate(0x440001, "postprocess"), 0u);
        // Only the "unknown" prototypes are registered here. The defaults they may delegate to are
        // left out, so a test that expects a delegate has to define it first.
        for (const Constructor &c : kFamily)
            ASSERT_EQ(c.make(), 0u) << c.what;
    }
    // Evaluates a shader at level 2 and answers the prototype that ran.
    static LtShaderPrototype Evaluated(LtShader shader)
    {
        // Stays null when there is no entry to call, and also when the placeholder runs but has no
        // delegate to forward to.
        LtShaderPrototype ran = nullptr;
        LtFunc entry = RlShaderGetEvaluationPair(shader)[0];
        // The address of ran travels as the globals argument. The placeholder has to hand the same
        // pointer on to its delegate, where Mark stores the prototype it was called with. The
        // light has no entry 2, hence the check for null.
        if (entry)
            reinterpret_cast<LtStatus (*)(LtShaderPrototype, void *, void *)>(entry)(
                RlShaderGetShaderPrototypeFast(shader), &ran, RlShaderGetDataFast(shader));
        return ran;
    }
};

TEST_F(PlaceholderShaderTest, EveryClassHasAnUnknownPrototypeOfTheFamilysForm)
{
    for (const Constructor &c : kFamily) {
        LtShaderPrototype p = RlShaderPrototypeFind(c.shaderClass, "unknown");
        ASSERT_NE(p, nullptr) << c.what;
        LtData version{};
        ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0003, nullptr, &version), 0u);
        EXPECT_EQ(version.value.n32, c.version) << c.what;
        LtShader shader = LiShaderCreate(c.shaderClass, "unknown");
        ASSERT_NE(shader, nullptr) << c.what;
        std::vector<LtNat32> flags;
        for (LtNat32 word = 0; word < 5; ++word) {
            // No row expects 99, so a word the call left unwritten fails the comparison instead of
            // passing as 0.
            LtNat32 value = 99;
            ASSERT_EQ(LiShaderGetFlags(shader, word, &value), 0u);
            flags.push_back(value);
        }
        EXPECT_EQ(flags, c.flags) << c.what;
        // One visible argument; the reflectance's kd and kt are hidden.
        LtNat32 count = 0;
        const char *const *names = nullptr;
        ASSERT_EQ(LiShaderEnquire(shader, nullptr, nullptr, &count, &names), 0u);
        ASSERT_EQ(count, 1u) << c.what;
        EXPECT_STREQ(names[0], "shader data");
        int found = 0;
        // This query sees hidden arguments too: the reflectance placeholder counts one visible
        // argument above and still answers 1 here, while the other classes answer 0.
        ASSERT_EQ(RlShaderHasArg(shader, "reflectance kt", &found), 0u);
        EXPECT_EQ(found, c.shaderClass == 0x50002 ? 1 : 0) << c.what;
        // Entries 2 and 3 delegate, except for the light; 4 updates; 5 is
        // none.
        LtData two{}, four{}, five{};
        ASSERT_EQ(LiShaderGetEntry(shader, 2, &two), 0u);
        ASSERT_EQ(LiShaderGetEntry(shader, 4, &four), 0u);
        ASSERT_EQ(LiShaderGetEntry(shader, 5, &five), 0u);
        // Both sides are conditions: the entry must be null for the light and must be present for
        // the other ten classes.
        EXPECT_EQ(two.value.func == nullptr, c.shaderClass == 0x50008) << c.what;
        EXPECT_NE(four.value.func, nullptr) << c.what;
        EXPECT_EQ(five.value.func, nullptr) << c.what;
        LiShaderDestroy(shader);
    }
    LtShader shader = LiShaderCreate(0x440001, "unknown");
    ASSERT_NE(shader, nullptr);
    // The state word in a new shader's data equals flag word 3 of its row in kFamily.
    EXPECT_EQ(RlShaderDataGetStateWord(LiShaderGetData(shader)), 0x440023u);
    LiShaderDestroy(shader);
}

TEST_F(PlaceholderShaderTest, WithoutASavedShaderAPlaceholderEvaluatesTheDefaultOfItsClass)
{
    struct Case
    {
        LtNat32 shaderClass;
        const char *expected;
    };
    // The default's name depends on the class: "plain" for 0x50001, "plastic" for 0x50002 and
    // "none" for the other two.
    const Case cases[] = {{0x50001, "plain"}, {0x50002, "plastic"}, {0x50004, "none"}, {0x50007, "none"}};
    for (const Case &c : cases)
        ASSERT_NE(TestShaderDefine(c.shaderClass, c.expected, 0x07040300, {}, {}, {}, kDelegateEntries),
                  nullptr);
    for (const Case &c : cases) {
        // Counted before the placeholder is made. The placeholder itself does not show in this
        // count, so live + 1 further down stands for the delegate alone.
        const int live = TestShadersLive();
        // Without a saved shader the name "velvet" is only remembered; it does not choose the
        // delegate.
        LtShader placeholder = RlUnknownShaderCreate(c.shaderClass, 0x07050000, "velvet", nullptr, 2);
        ASSERT_NE(placeholder, nullptr) << c.expected;
        EXPECT_EQ(Evaluated(placeholder), nullptr) << "no delegate before a reset";
        // The reset is what makes the default. Creating the placeholder leaves it without one, as
        // the check before shows.
        ASSERT_EQ(LiShaderReset(placeholder), 0u);
        EXPECT_EQ(Evaluated(placeholder), RlShaderPrototypeFind(c.shaderClass, c.expected)) << c.expected;
        EXPECT_EQ(TestShadersLive(), live + 1) << "the default delegate";
        // Updating again replaces the default: one stays alive.
        ASSERT_EQ(LiShaderExecuteEntry(placeholder, 4, nullptr), 0u);
        EXPECT_EQ(TestShadersLive(), live + 1) << c.expected;
        EXPECT_EQ(Evaluated(placeholder), RlShaderPrototypeFind(c.shaderClass, c.expected));
        // The placeholder releases the delegate it made.
        LiShaderDestroy(placeholder);
        EXPECT_EQ(TestShadersLive(), live) << c.expected;
    }
}

TEST_F(PlaceholderShaderTest, ADefaultThatCannotBeMadeLeavesThePlaceholderWithoutDelegate)
{
    // No "none" texture space is registered.
    LtShader placeholder = RlUnknownShaderCreate(0x50005, 1, "projection", nullptr, 0);
    ASSERT_NE(placeholder, nullptr);
    // The missing default is not an error for the reset, which still answers 0. The class does
    // have an entry 2, so the null below comes from the absent delegate and not from an absent
    // entry.
    ASSERT_EQ(LiShaderReset(placeholder), 0u);
    EXPECT_EQ(Evaluated(placeholder), nullptr);
    LiShaderDestroy(placeholder);
}

TEST_F(PlaceholderShaderTest, ASavedShaderIsEvaluatedSurvivesResetsAndGoesWithTheRecord)
{
    LtShaderPrototype velvet = TestShaderDefine(0x50002, "velvet", 0x07040300, {}, {}, {}, kDelegateEntries);
    // The class default is registered as well, so that a placeholder ignoring its saved shader
    // would be noticed: it would evaluate "plastic", or the live count would reach live + 2.
    ASSERT_NE(TestShaderDefine(0x50002, "plastic", 0x07040300, {}, {}, {}, kDelegateEntries), nullptr);
    ASSERT_NE(velvet, nullptr);
    const int live = TestShadersLive();
    LtShader saved = LiShaderCreate(0x50002, "velvet");
    // The placeholder takes over the saved shader here. The test must not destroy it itself, since
    // destroying the placeholder does so.
    LtShader placeholder = RlUnknownShaderCreate(0x50002, 0x07050000, "velvet", saved, 1);
    ASSERT_NE(placeholder, nullptr);
    for (int update = 0; update < 3; ++update) {
        // The first pass goes through the reset and the next two through entry 4 directly; neither
        // path may drop or replace the saved shader.
        ASSERT_EQ(update == 0 ? LiShaderReset(placeholder) : LiShaderExecuteEntry(placeholder, 4, nullptr),
                  0u);
        EXPECT_EQ(Evaluated(placeholder), velvet) << update;
        EXPECT_EQ(TestShadersLive(), live + 1) << "the saved shader alone, no default";
    }
    LiShaderDestroy(placeholder);
    EXPECT_EQ(TestShadersLive(), live) << "the saved shader goes with the record";
}

TEST_F(PlaceholderShaderTest, ThePlaceholderLightShinesADimWhite)
{
    LtShader light = LiShaderCreate(0x50008, "unknown");
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(LiShaderReset(light), 0u);
    LtData colour{};
    // Item 0 of group 4 holds the computed colour. With the uniforms at their defaults it comes
    // out as 0.3 in all three channels.
    ASSERT_EQ(RlShaderDataGetItem(LiShaderGetData(light), 4, 0, &colour), 0u);
    EXPECT_EQ(colour.type, static_cast<LtNat32>(LtTypeColour));
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(colour.value.v[i], 0.3) << i;
    // Its uniforms scale: 0.5 times (1, 0.5, 0).
    LtData k = RlDataReal(0.5, LtTypeFloat), tint{};
    // The third channel keeps the 0 from the initialiser. The expected colour is then 0.5 * 1 =
    // 0.5, 0.5 * 0.5 = 0.25 and 0.5 * 0 = 0.
    tint.type = LtTypeColour;
    tint.value.v[0] = 1;
    tint.value.v[1] = 0.5;
    ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(light), 2, 0, &k), 0u);
    ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(light), 2, 1, &tint), 0u);
    // The colour is computed by entry 4, so it has to run again after the uniforms change and
    // before the colour is read.
    ASSERT_EQ(LiShaderExecuteEntry(light, 4, nullptr), 0u);
    ASSERT_EQ(RlShaderDataGetItem(LiShaderGetData(light), 4, 0, &colour), 0u);
    EXPECT_DOUBLE_EQ(colour.value.v[0], 0.5);
    EXPECT_DOUBLE_EQ(colour.value.v[1], 0.25);
    EXPECT_DOUBLE_EQ(colour.value.v[2], 0.0);
    LiShaderDestroy(light);
}

TEST_F(PlaceholderShaderTest, SlotsKeepNamedValuesUpToTheirCount)
{
    LtShader placeholder = RlUnknownShaderCreate(0x50002, 0x07050000, "velvet", nullptr, 4);
    ASSERT_NE(placeholder, nullptr);
    std::string text = "deep";
    struct Case
    {
        const char *name;
        LtData value;
        LtStatus status;
    };
    // The order of the rows matters. The first four fill the four slots, "fifth" is refused with
    // 2, and the second "sheen" succeeds although the slots are full, because it reuses the slot
    // it already has.
    const Case cases[] = {
        {"sheen", RlDataReal(0.25, LtTypeFloat), 0},
        {"pile", RlDataText(text.c_str()), 0},
        {"count", RlDataNat32(3), 0},
        {"weave", RlDataNat32(4), 0},
        {"fifth", RlDataNat32(5), 2},
        {"sheen", RlDataReal(0.5, LtTypeFloat), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RlUnknownShaderSetArg(placeholder, c.name, &c.value), c.status) << c.name;
    // Same length as "deep", so the buffer that the "pile" value pointed to is overwritten. A
    // record that had kept only the pointer would now read "flat".
    text = "flat";
    LtData got{};
    ASSERT_EQ(RlUnknownShaderGetArg(placeholder, "sheen", &got), 0u);
    EXPECT_DOUBLE_EQ(got.value.d, 0.5) << "a kept name is set again";
    ASSERT_EQ(RlUnknownShaderGetArg(placeholder, "pile", &got), 0u);
    EXPECT_STREQ(got.value.str, "deep") << "the text is the record's own";
    EXPECT_EQ(RlUnknownShaderGetArg(placeholder, "fifth", &got), 2u);
    LtNat32 shaderClass = 0, version = 0, count = 0;
    const char *name = nullptr, *const *names = nullptr;
    ASSERT_EQ(RlUnknownShaderEnquire(placeholder, &shaderClass, &version, &name, &count, &names), 0u);
    EXPECT_EQ(shaderClass, 0x50002u);
    EXPECT_EQ(version, 0x07050000u);
    EXPECT_STREQ(name, "velvet");
    ASSERT_EQ(count, 4u);
    std::vector<std::string> listed(names, names + count);
    // The names come in the order they were first set; setting "sheen" again does not move it to
    // the end.
    EXPECT_EQ(listed, (std::vector<std::string>{"sheen", "pile", "count", "weave"}));
    // The archive's names for the same calls.
    ASSERT_EQ(RlShaderUnknownGetInfo(placeholder, &shaderClass, &version, &name, &count, &names), 0u);
    EXPECT_EQ(count, 4u);
    ASSERT_EQ(RlShaderUnknownGetArg(placeholder, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 3u);
    LiShaderDestroy(placeholder);
}

TEST_F(PlaceholderShaderTest, OnlyPlaceholdersWithTheirOwnRecordAnswer)
{
    // Class 0x50001 gets its default here, so the null evaluation of the forged placeholder below
    // cannot be put down to a missing default.
    ASSERT_NE(TestShaderDefine(0x50001, "plain", 1, {}, {}, {}, kDelegateEntries), nullptr);
    const LtData value = RlDataNat32(3);
    LtNat32 shaderClass = 0, version = 0, count = 0;
    const char *name = nullptr, *const *names = nullptr;
    LtData got{};
    // A shader of another prototype.
    LtShader plain = LiShaderCreate(0x50001, "plain");
    EXPECT_EQ(RlUnknownShaderEnquire(plain, &shaderClass, &version, &name, &count, &names), 2u);
    EXPECT_EQ(RlUnknownShaderSetArg(plain, "count", &value), 2u);
    EXPECT_EQ(RlUnknownShaderGetArg(plain, "count", &got), 2u);
    // A placeholder whose "shader data" holds a pointer that is no record
    // (an interpreted shader may set any argument): it is not followed.
    LtShader forged = LiShaderCreate(0x50001, "unknown");
    // Made straight from the database instead of through RlUnknownShaderCreate, so it starts
    // without a record of its own.
    ASSERT_NE(forged, nullptr);
    char junk[64];
    // The buffer is filled with a non-zero pattern, so reading it as a record would give
    // meaningless pointers and counts. It lives on the stack and must not be released either.
    std::memset(junk, 0xA5, sizeof junk);
    const LtData pointer = RlDataPointer(junk);
    ASSERT_EQ(LiShaderSetArg(forged, "shader data", &pointer), 0u);
    EXPECT_EQ(RlUnknownShaderEnquire(forged, &shaderClass, &version, &name, &count, &names), 2u);
    EXPECT_EQ(RlUnknownShaderSetArg(forged, "count", &value), 2u);
    // The reset still succeeds, but a foreign pointer in "shader data" leaves the placeholder
    // without any delegate, the class default included.
    ASSERT_EQ(LiShaderReset(forged), 0u);
    EXPECT_EQ(Evaluated(forged), nullptr);
    EXPECT_EQ(RlUnknownShaderDataFree(reinterpret_cast<RlUnknownShaderData *>(junk)), 2u);
    LiShaderDestroy(forged);
    LiShaderDestroy(plain);
}

TEST_F(PlaceholderShaderTest, AClassWithoutPlaceholderGivesNothingAndDestroysTheSavedShader)
{
    // The class exists in the database but has no "unknown" prototype, which is what makes the
    // creation below fail.
    ASSERT_EQ(LiShaderClassCreate(0x123456, "odd"), 0u);
    ASSERT_NE(TestShaderDefine(0x123456, "kept", 1, {}), nullptr);
    const int live = TestShadersLive();
    LtShader saved = LiShaderCreate(0x123456, "kept");
    ASSERT_NE(saved, nullptr);
    // The saved shader is taken over even when no placeholder results. A caller must not use or
    // destroy it after the call, whatever the answer.
    EXPECT_EQ(RlUnknownShaderCreate(0x123456, 7, "odd", saved, 1), nullptr);
    EXPECT_EQ(TestShadersLive(), live);
    // A slot count no document can fill is refused.
    EXPECT_EQ(RlUnknownShaderCreate(0x50001, 7, "odd", nullptr, 0xFFFFFFFFu), nullptr);
}

TEST_F(PlaceholderShaderTest, ACopyKeepsARecordOfItsOwn)
{
    LtShader placeholder = RlUnknownShaderCreate(0x50001, 0x07050000, "velvet", nullptr, 2);
    ASSERT_NE(placeholder, nullptr);
    const LtData pile = RlDataText("deep");
    ASSERT_EQ(RlUnknownShaderSetArg(placeholder, "pile", &pile), 0u);
    LtShader copy = LiShaderCopy(placeholder);
    ASSERT_NE(copy, nullptr);
    // The original goes first, so a copy that shared its record would be reading released memory
    // in the checks below.
    LiShaderDestroy(placeholder);
    LtData got{};
    ASSERT_EQ(RlUnknownShaderGetArg(copy, "pile", &got), 0u);
    EXPECT_STREQ(got.value.str, "deep");
    LtNat32 shaderClass = 0, version = 0, count = 0;
    const char *name = nullptr, *const *names = nullptr;
    ASSERT_EQ(RlUnknownShaderEnquire(copy, &shaderClass, &version, &name, &count, &names), 0u);
    EXPECT_STREQ(name, "velvet");
    EXPECT_EQ(version, 0x07050000u);
    // The count is of the slots in use, not of the two that were asked for.
    EXPECT_EQ(count, 1u);
    LiShaderDestroy(copy);
}

TEST_F(PlaceholderShaderTest, ManyPlaceholdersLeaveNoDelegateBehind)
{
    // Without a default there would be no delegate to leave behind, and the loop would prove
    // nothing.
    ASSERT_NE(TestShaderDefine(0x50001, "plain", 1, {}, {}, {}, kDelegateEntries), nullptr);
    const int live = TestShadersLive();
    for (int i = 0; i < 10000; ++i) {
        LtShader placeholder = RlUnknownShaderCreate(0x50001, 1, "velvet", nullptr, 1);
        ASSERT_NE(placeholder, nullptr);
        // Needed in the loop because the delegate is made by the reset, not by the creation.
        ASSERT_EQ(LiShaderReset(placeholder), 0u);
        LiShaderDestroy(placeholder);
    }
    EXPECT_EQ(TestShadersLive(), live);
}

} // namespace
