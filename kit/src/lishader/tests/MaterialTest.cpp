// Materials over the real shader database: the default shaders, ids, the
// change counter, reference counts, the controls that name the default
// material's shaders, diagnostics of bad calls and plug-in lights.
#include "ShadingFixture.h"

#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace
{

// Exercises materials through the public calls and then looks into the material, shader and
// context records for the effect. The tests lean on two kinds of bookkeeping: reference counts,
// read by taking one more and giving it back, and the shader change counter, which a material's
// stamp matches once it is prepared. Default shaders come from the context's default material,
// which is made on first request and shared between threads. The detach callback counts its calls
// in a global that its test resets first.
int g_detached = 0;
LtStatus CountDetach(LtMaterial, RlPluginLight *)
{
    ++g_detached;
    return 0;
}

} // namespace

TEST_F(ShadingTest, TwoCreatesGiveConsecutiveIdsAndTheDefaultShaders)
{
    LtMaterial a = LiMaterialCreate(), b = LiMaterialCreate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Holds only while nothing else creates a material between the two calls.
    EXPECT_EQ(LiMaterialGetId(b), LiMaterialGetId(a) + 1);
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
    } expected[] = {{kRlColourClass, "plain"},
                    {kRlReflectanceClass, "matte"},
                    {kRlTransparencyClass, "none"},
                    {kRlDisplacementClass, "none"}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.shaderClass);
        EXPECT_EQ(NameOf(LiMaterialGetShader(a, e.shaderClass)), e.name);
        EXPECT_EQ(NameOf(LiMaterialGetShader(b, e.shaderClass)), e.name);
        // Each material holds a copy, not the default material's shader.
        EXPECT_NE(LiMaterialGetShader(a, e.shaderClass), LiMaterialGetShader(b, e.shaderClass));
    }
    for (double c : a->averageColour)
        EXPECT_EQ(c, 1.0);
    EXPECT_EQ(a->references, 1u);
    EXPECT_EQ(a->patchState, 2u);
    // A stamp that differs from the change counter marks the material as not yet prepared; after a
    // reset the two are equal.
    EXPECT_NE(a->stamp, RlShaderChangeCountGet());
    LiMaterialDestroy(a);
    LiMaterialDestroy(b);
}

TEST_F(ShadingTest, TheDisplacementControlNamesNewMaterialsDisplacement)
{
    LtData name = RlDataText("bumpy");
    // Has to come before the create: a new material takes its shaders from the default material as
    // it stands at that moment.
    ASSERT_EQ(LiControlSet(0x50003, &name), 0u);
    LtMaterial m = LiMaterialCreate();
    EXPECT_EQ(NameOf(LiMaterialGetShader(m, kRlDisplacementClass)), "bumpy");
    LtData value{};
    ASSERT_EQ(LiControlGet(0x50003, &value), 0u);
    EXPECT_STREQ(value.value.str, "bumpy");
    // Control 0x50004 is the transparency shader's.
    ASSERT_EQ(LiControlGet(0x50004, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeString));
    EXPECT_STREQ(value.value.str, "none");
    EXPECT_EQ(NameOf(LiMaterialGetShader(m, kRlTransparencyClass)), "none");
    // A name that creates nothing changes nothing.
    LtData unknown = RlDataText("no such shader");
    RecordDiagnostics();
    // The call still returns 0 for an unknown name, so the status doesn't tell whether the name
    // took effect. Only reading the control back does.
    EXPECT_EQ(LiControlSet(0x50003, &unknown), 0u);
    ASSERT_EQ(LiControlGet(0x50003, &value), 0u);
    EXPECT_STREQ(value.value.str, "bumpy");
    LiMaterialDestroy(m);
}

TEST_F(ShadingTest, SettingTheShaderAlreadyThereLeavesTheCounter)
{
    LtMaterial m = LiMaterialCreate();
    LtShader colour = LiMaterialGetShader(m, kRlColourClass);
    LtNat32 before = RlShaderChangeCountGet();
    EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
    EXPECT_EQ(RlShaderChangeCountGet(), before);
    // Its reference count is as it was: one more and one less gives 1.
    EXPECT_EQ(LiShaderIncrementReferenceCount(colour), 2u);
    LiShaderDestroy(colour);
    LtShader other = Made(kRlColourClass, "logged colour");
    EXPECT_EQ(LiMaterialSetShader(m, other), 0u);
    EXPECT_NE(RlShaderChangeCountGet(), before);
    EXPECT_EQ(LiMaterialGetShader(m, kRlColourClass), other);
    // The material holds its own reference beside the test's.
    EXPECT_EQ(LiShaderIncrementReferenceCount(other), 3u);
    LiShaderDestroy(other);
    LiMaterialDestroy(m);
    // Destroying the material dropped its reference and left 1, so one more makes 2.
    EXPECT_EQ(LiShaderIncrementReferenceCount(other), 2u);
    LiShaderDestroy(other);
}

TEST_F(ShadingTest, BadCallsPostTheirDiagnostics)
{
    LtMaterial m = LiMaterialCreate();
    // Starts at 5 so that the zeros checked after the loop must have been written by the failing
    // average call.
    double colour[3] = {5, 5, 5};
    const struct
    {
        const char *call;
        std::function<LtStatus()> run;
        LtStatus status;
        LtNat32 message;
    } cases[] = {
        {"get class 0x50006", [&] { return LiMaterialGetShader(m, 0x50006) ? 0u : 0x20000012u; }, 0x20000012,
         241},
        {"get of none", [&] { return LiMaterialGetShader(nullptr, kRlColourClass) ? 0u : 0x20000012u; },
         0x20000012, 239},
        {"destroy none", [&] { return LiMaterialDestroy(nullptr); }, 0x20000012, 237},
        {"set on none", [&] { return LiMaterialSetShader(nullptr, nullptr); }, 0x20000012, 238},
        {"set no shader", [&] { return LiMaterialSetShader(m, nullptr); }, 0x20000012, 240},
        {"reset none", [&] { return LiMaterialReset(nullptr); }, 0x20000012, 299},
        {"average of none", [&] { return LiMaterialGetAverageColour(nullptr, colour); }, 0x20000012, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // Starts an empty record for each row, so a count of exactly one belongs to this call
        // alone.
        RecordDiagnostics();
        EXPECT_EQ(c.run(), c.status);
        auto found = RecordedWith(c.message);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].status, 0x20000012u);
        EXPECT_EQ(found[0].module, 5u);
    }
    EXPECT_EQ(colour[0], 0.0);
    EXPECT_EQ(colour[2], 0.0);
    RecordDiagnostics();
    LiMaterialGetShader(m, 0x50006);
    ASSERT_EQ(RecordedWith(241).size(), 1u);
    // The diagnostic carries the rejected class as its first argument.
    EXPECT_EQ(RecordedWith(241)[0].arguments[0].value.i32, 0x50006);
    LiMaterialDestroy(m);
}

TEST_F(ShadingTest, ReferenceCountsDestroyAtOne)
{
    LtMaterial m = LiMaterialCreate();
    LtShader colour = LiMaterialGetShader(m, kRlColourClass);
    // This extra reference keeps the shader alive once the material is gone, so its count can
    // still be read.
    LiShaderIncrementReferenceCount(colour);
    EXPECT_EQ(LiMaterialIncrementReferenceCount(m), 2u);
    EXPECT_EQ(LiMaterialIncrementReferenceCount(m), 3u);
    EXPECT_EQ(LiMaterialDecrementReferenceCount(m), 2u);
    EXPECT_EQ(LiMaterialDecrementReferenceCount(m), 1u);
    // The shader still has the material's reference beside the test's.
    EXPECT_EQ(LiShaderIncrementReferenceCount(colour), 3u);
    LiShaderDestroy(colour);
    EXPECT_EQ(LiMaterialDecrementReferenceCount(m), 0u);
    // Destroyed: the material's reference of its colour shader is gone.
    EXPECT_EQ(LiShaderIncrementReferenceCount(colour), 2u);
    LiShaderDestroy(colour);
    // The first destroy undoes the increment just made, the second the reference taken at the
    // start of the test.
    LiShaderDestroy(colour);
    // The default material is never counted.
    EXPECT_EQ(LiMaterialIncrementReferenceCount(context->defaultMaterial), 0u);
    EXPECT_EQ(LiMaterialDecrementReferenceCount(context->defaultMaterial), 0u);
    EXPECT_EQ(LiMaterialIncrementReferenceCount(nullptr), 0u);
}

TEST_F(ShadingTest, PreparationRunsTheColourShaderOncePerChange)
{
    LtMaterial m = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "logged colour"), 0u);
    Script().colour[0] = 0.25;
    Script().colour[1] = 0.5;
    Script().colour[2] = 0.75;
    // A value set only to be recognised afterwards: it must survive the push and pop of the
    // globals around the shader run.
    globals->alpha = 0.125;
    double average[3] = {};
    ASSERT_EQ(LiMaterialGetAverageColour(m, average), 0u);
    EXPECT_EQ(average[0], 0.25);
    EXPECT_EQ(average[1], 0.5);
    EXPECT_EQ(average[2], 0.75);
    EXPECT_EQ(ShadingLog().size(), 1u);
    // The globals were pushed around the run and are back.
    EXPECT_EQ(globals->alpha, 0.125);
    EXPECT_EQ(globals->saved, nullptr);
    // Prepared: no second run until something changes.
    ASSERT_EQ(LiMaterialReset(m), 0u);
    EXPECT_EQ(ShadingLog().size(), 1u);
    // Changing another slot is enough to make the material unprepared, so the colour shader runs
    // again although it is the same one.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "logged reflectance"), 0u);
    ASSERT_EQ(LiMaterialReset(m), 0u);
    EXPECT_EQ(ShadingLog().size(), 2u);
    EXPECT_EQ(m->patchState, 0u);
    EXPECT_EQ(m->stamp, RlShaderChangeCountGet());
    EXPECT_EQ(LiMaterialIsOpaque(m), 1u);
    // The reflectance shader's predefined arguments, read at preparation:
    // the default material's "matte" takes its diffuse reflectance from its
    // diffuse factor and transmits nothing until its transmission is set.
    LtMaterial plain = LiMaterialCreate();
    ASSERT_EQ(LiMaterialReset(plain), 0u);
    EXPECT_EQ(plain->diffuseReflectance, 1.0);
    EXPECT_EQ(plain->specularTransmission, 0.0);
    EXPECT_EQ(plain->transmits, 0u);
    LtShader matte = plain->slots[kRlSlotReflectance];
    ASSERT_EQ(NameOf(matte), "matte");
    // Both values are exact in binary, so they pass through float unchanged and can be compared
    // for equality as doubles.
    const LtData factor = RlDataReal(0.75, LtTypeFloat), transmission = RlDataReal(0.25, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(matte, "diffuse factor", &factor), 0u);
    ASSERT_EQ(LiShaderSetArg(matte, "reflectance kt", &transmission), 0u);
    // No shader was replaced here; setting arguments on one already in the slot is enough for the
    // reset to read them again.
    ASSERT_EQ(LiMaterialReset(plain), 0u);
    EXPECT_EQ(plain->diffuseReflectance, 0.75);
    EXPECT_EQ(plain->specularTransmission, 0.25);
    EXPECT_EQ(plain->transmits, 1u);
    LiMaterialDestroy(plain);
    LiMaterialDestroy(m);
}

TEST_F(ShadingTest, DetachingAPluginLightCallsItsCallbackOnce)
{
    LtMaterial m = LiMaterialCreate();
    RlPluginLight light{}, other{};
    // Both lights share the callback, so g_detached counts detaches of either one.
    light.callbacks[kRlPluginLightDetach] = other.callbacks[kRlPluginLightDetach] =
        reinterpret_cast<LtFunc>(CountDetach);
    g_detached = 0;
    // Class 13 is refused, as is a null material, and neither leaves anything attached: the valid
    // attach that follows starts from a clean light.
    EXPECT_EQ(LiMaterialPluginLightAttach(m, &light, 13), 0x20000012u);
    EXPECT_EQ(LiMaterialPluginLightAttach(nullptr, &light, 3), 0x20000012u);
    ASSERT_EQ(LiMaterialPluginLightAttach(m, &light, 3), 0u);
    // A second attach changes nothing.
    ASSERT_EQ(LiMaterialPluginLightAttach(m, &light, 4), 0u);
    // The light stays under class 3, the class of its first attach; the later class is ignored,
    // though the call returns 0.
    EXPECT_EQ(m->pluginLightsByClass[4], nullptr);
    ASSERT_EQ(LiMaterialPluginLightAttach(m, &other, 5), 0u);
    // The list of all and the class's list each hold a counted reference.
    EXPECT_EQ(light.references, 2u);
    int data = 7;
    EXPECT_EQ(LiMaterialPluginLightSetData(m, &light, &data), 0u);
    void *read = nullptr;
    EXPECT_EQ(LiMaterialPluginLightGetData(m, &light, &read), 0u);
    EXPECT_EQ(read, &data);
    // The data set through the light is also visible from the entry in its class's list.
    EXPECT_EQ(m->pluginLightsByClass[3]->data, &data);
    LtNat32 attached = 0;
    // One detach takes the light off both lists, so the count falls from 2 to 0 while the callback
    // runs once.
    ASSERT_EQ(LiMaterialPluginLightDetach(m, &light, 3), 0u);
    EXPECT_EQ(g_detached, 1);
    EXPECT_EQ(light.references, 0u);
    EXPECT_EQ(LiMaterialPluginLightIsAttached(m, &light, &attached), 0u);
    EXPECT_EQ(attached, 0u);
    EXPECT_EQ(m->pluginLightsByClass[3], nullptr);
    ASSERT_NE(LiMaterialPluginLightListGet(m), nullptr);
    EXPECT_EQ(LiMaterialPluginLightListGet(m)->light, &other);
    EXPECT_EQ(LiMaterialPluginLightListGet(m)->next, nullptr);
    // Not attached: nothing called.
    EXPECT_EQ(LiMaterialPluginLightDetach(m, &light, 3), 0u);
    EXPECT_EQ(g_detached, 1);
    // Asking for the data of a light that isn't attached gives 2, whereas detaching it again gives
    // 0.
    EXPECT_EQ(LiMaterialPluginLightGetData(m, &light, &read), 2u);
    // Destroying the material lets the other light go through its callback.
    LiMaterialDestroy(m);
    // One call for each light. Both are locals of this test and the destroy reaches into them, so
    // the material has to go before they leave scope.
    EXPECT_EQ(g_detached, 2);
    EXPECT_EQ(other.references, 0u);
}

TEST_F(ShadingTest, OverrideSetsKeepTheirClassBits)
{
    LtMaterial m = LiMaterialCreate();
    LtShader colour = Made(kRlColourClass, "logged colour");
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(RlMaterialOverrideSet(m, kRlColourClass, colour), 0u);
    EXPECT_EQ(m->overrides.present, 1u);
    EXPECT_EQ(RlMaterialOverrideGet(m, kRlColourClass), colour);
    // Clearing colour with the all slot empty leaves its bit clear.
    ASSERT_EQ(RlMaterialOverrideSet(m, kRlColourClass, nullptr), 0u);
    EXPECT_EQ(m->overrides.classBits & kRlOverrideBitColour, 0u);
    EXPECT_EQ(m->overrides.present, 0u);
    // The all class sets 0x10 even without a shader.
    ASSERT_EQ(RlMaterialOverrideSet(m, kRlAllClass, nullptr), 0u);
    // Compares the whole word, so it also shows that no other class bit is set.
    EXPECT_EQ(m->overrides.classBits, kRlOverrideBitAll);
    RecordDiagnostics();
    // A bad class is refused with message 240 when setting, and gives null with message 241 when
    // getting.
    EXPECT_EQ(RlMaterialOverrideSet(m, 0x50006, colour), 0x20000012u);
    EXPECT_EQ(RecordedWith(240).size(), 1u);
    EXPECT_EQ(RlMaterialOverrideGet(m, 0x50006), nullptr);
    EXPECT_EQ(RecordedWith(241).size(), 1u);
    ASSERT_EQ(RlGlobalOverrideSet(kRlColourClass, colour), 0u);
    EXPECT_EQ(RlGlobalOverrideGet(kRlColourClass), colour);
    // The global override doesn't belong to the material, so destroying m wouldn't clear it; it is
    // taken off by hand.
    ASSERT_EQ(RlGlobalOverrideSet(kRlColourClass, nullptr), 0u);
    LiMaterialDestroy(m);
}

TEST_F(ShadingTest, RenderThreadsAskingFirstShareTheOneDefaultMaterial)
{
    // The race needs a default that doesn't exist yet. Creating any material before the threads
    // start would make one and leave nothing to test.
    ASSERT_EQ(context->defaultMaterial, nullptr);
    constexpr int kThreads = 8;
    LtMaterial seen[kThreads] = {};
    LtStatus copies[kThreads] = {};
    ASSERT_EQ(LiThreadBegin(), 0u);
    // Every copy is made before any asks, so the first asks run side by side.
    std::latch ready(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread writes only its own element of copies and seen, so the arrays need no
            // lock; the join makes them readable here.
            copies[t] = LiContextCopy();
            // Reached even when the copy failed. A thread that skipped it would leave the other
            // seven waiting forever.
            ready.arrive_and_wait();
            if (copies[t] == 0) {
                seen[t] = RlMaterialDefault();
                // A material made in the thread is copied from that default.
                LtMaterial m = LiMaterialCreate();
                // An expectation with a test after it, not an assertion: an assertion would return
                // from the lambda and skip the LiContextDestroy below.
                EXPECT_NE(m, nullptr) << t;
                if (m)
                    LiMaterialDestroy(m);
            }
            LiContextDestroy();
        });
    // The lambdas hold references to locals of this test, so every thread is joined before the
    // threaded section ends and the results are read.
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    // The default was made inside a thread on a copied context, yet it shows in the original
    // context too.
    ASSERT_NE(context->defaultMaterial, nullptr);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(copies[t], 0u) << t;
        EXPECT_EQ(seen[t], context->defaultMaterial) << t;
    }
    EXPECT_EQ(RlMaterialDefault(), context->defaultMaterial);
}
