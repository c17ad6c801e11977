// The pro surfaces as a host reaches them through libzurtkit.so alone: the
// kit's built-in registration makes each, found by class and name; an
// instance takes an argument, is prepared and reads it back. The pro
// module's functions are the library's exports, and its callback codes
// hand out those very functions.
#include "KitHost.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// Checks two tables against the running kit, one of shaders and one of callback codes. Each test
// brings the kit up with StartKit, walks its rows under a trace naming the row, and takes the kit
// down at the end, so the tests share no state and can run in either order. The first makes a
// shader per row and passes one argument through it; the second compares addresses, calling only
// the module's entry by way of the install. A step later steps rest on is an ASSERT, which ends
// the test.
TEST(ProHostTest, TheLibraryMakesTheProSurfaces)
{
    // No module is installed by hand in this test, so the lookups below must succeed on what
    // StartKit alone sets up.
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    const struct
    {
        // The class goes with the name in the lookup, so a surface registered under another class
        // fails its row even if its name is right. Several rows share 0x50002 and are told apart
        // by name alone.
        LtNat32 shaderClass;
        const char *name, *argument;
    } cases[] = {
        {0x50003, "glow", "centre coverage"},
        {0x50001, "turbulent", "amplitude"},
        {0x50002, "translucent plastic", "translucency factor"},
        {0x50002, "translucency", "translucency factor"},
        {0x50002, "radiosity", "brightness"},
        {0x50002, "multilayer paint", "lacquer specular factor"},
        {0x50004, "leather", "cell amplitude"},
        {0x50004, "wrapped leather", "cell amplitude"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own instance, destroyed at the end of the pass, so the value set for
        // "translucent plastic" cannot be what "translucency" reads back under the same argument
        // name.
        LtShader s = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(s, nullptr);
        // 0.125 is a power of two, held exactly by float and double alike, so the exact comparison
        // below holds even if the value passes through single precision.
        const LtData value = RlDataReal(0.125, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, c.argument, &value), 0u);
        // The reset stands between the set and the get, so the read-back also shows that preparing
        // the shader keeps the argument. A failure here is recorded and the read-back still runs.
        EXPECT_EQ(LiShaderReset(s), 0u);
        LtData back{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &back), 0u);
        EXPECT_EQ(back.value.d, 0.125);
        LiShaderDestroy(s);
    }
    LiSystemTerminate();
}

TEST(ProHostTest, TheModulesFunctionsAreExportedAndHandedOutByTheirCodes)
{
    // The module as a host installs it, by its exported entry.
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    // Looking the entry up by its string turns a missing export into a failed assertion here,
    // where a direct call would stop the test from linking. dlsym returns void *, hence the cast.
    const auto entry = reinterpret_cast<LtEntryFunc>(dlsym(RTLD_DEFAULT, "LiEntryProShaders"));
    ASSERT_NE(entry, nullptr);
    // The module goes in before LiSystemStart, the order ProLightKit follows too.
    ASSERT_EQ(LiInstallModule(entry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    const struct
    {
        // Each code is written out beside its name because the codes are not one run: they jump
        // from 0x4C0014 to 0x4C040A and from 0x4C040C to 0x4C0415, so a name's place in the table
        // does not give its code.
        LtNat32 code;
        const char *name;
    } functions[] = {{0x4C0001, "LiFinalGatherBegin"},
                     {0x4C0002, "LiFinalGatherEnd"},
                     {0x4C0003, "LiFinalGatherIrradiance"},
                     {0x4C0004, "LiFinalGatherSamples"},
                     {0x4C0005, "LiFinalGatherDataSetArg"},
                     {0x4C0006, "LiFinalGatherDataGetArg"},
                     {0x4C0007, "LiFinalGatherClassCreate"},
                     {0x4C0008, "LiFinalGatherClassDestroy"},
                     {0x4C0009, "LiFinalGatherClassSetCallBack"},
                     {0x4C000A, "LiFinalGatherClassGetCallBack"},
                     {0x4C000B, "LiEmissionSetCreate"},
                     {0x4C000C, "LiEmissionSetDestroy"},
                     {0x4C000D, "LiEmissionSetPreProcess"},
                     {0x4C000E, "LiEmissionSetDebug"},
                     {0x4C000F, "LiEmissionSetRead"},
                     {0x4C0010, "LiEmissionSetWrite"},
                     {0x4C0011, "LiEmissionSetCopy"},
                     {0x4C0012, "LiEmissionSetEnquire"},
                     {0x4C0013, "LiEmissionSetToImage"},
                     {0x4C0014, "LiEmissionSetFromImage"},
                     {0x4C040A, "LiDefaultGonioFreeFunc"},
                     {0x4C040B, "LiDefaultGonioEmissionFunc"},
                     {0x4C040C, "LiDefaultGonioNormaliseFunc"},
                     {0x4C0415, "LiGonioLightFree"},
                     {0x4C0416, "LiGonioLightPower"},
                     {0x4C0417, "LiGonioLightCreate"},
                     {0x4C0418, "LiGonioRadiantIntensity"},
                     {0x4C0419, "LiGonioLightOrient"},
                     {0x4C041A, "LiGonioLightLoad"},
                     {0x4C041B, "LiLightLineGonioRefineSolution"},
                     {0x4C041C, "LiLightLineGonioSamplesInitialise"},
                     {0x4C041D, "LiLightLineGonioRenderDataPrerender"},
                     {0x4C041E, "LiLightLineGonioShadowMapCreate"},
                     {0x4C041F, "LiLightLineGonioRenderDataDestroy"},
                     {0x4C0420, "LiLineGonioValidatePrimitive"},
                     {0x4C0421, "LiLightLineGonioRenderDataSetArg"},
                     {0x4C0422, "LiLightLineGonioRenderDataCreate"},
                     {0x4C0423, "LiLightSkyRefineSolution"},
                     {0x4C0424, "LiLightSkySamplesInitialise"},
                     {0x4C0425, "LiSkyRadiance"},
                     {0x4C0426, "LiLightSkyEvaluatePower"},
                     {0x4C0427, "LiLightSkyRenderDataDestroy"},
                     {0x4C0428, "LiLightSkyRenderDataCreate"},
                     {0x4C0429, "LiLightSkyRenderDataPrerender"},
                     {0x4C042A, "LiLightSkyRenderDataSetArg"},
                     {0x4C042B, "LiLightAreaSkySamplesInitialise"},
                     {0x4C042C, "LiLightAreaSkyEvaluatePower"},
                     {0x4C042D, "LiLightAreaSkyDestroyShadow"},
                     {0x4C042E, "LiLightAreaSkyCreateShadow"},
                     {0x4C042F, "LiLightAreaSkyTypeDataDestroy"},
                     {0x4C0430, "LiLightAreaSkyTypeDataCreate"},
                     {0x4C0431, "LiLightAreaSkyGetPrimitive"},
                     {0x4C0432, "LiLightAreaGonioSamplesInitialise"},
                     {0x4C0433, "LiLightAreaGonioDestroyShadow"},
                     {0x4C0434, "LiLightAreaGonioCreateShadow"},
                     {0x4C0435, "LiLightAreaGonioTypeDataDestroy"},
                     {0x4C0436, "LiLightAreaGonioTypeDataCreate"},
                     {0x4C0437, "LiLightAreaGonioGetPrimitive"},
                     {0x4C0438, "LiLightAreaGonioBindParameters"},
                     {0x4C0439, "LiLightAreaGonioRenderDataPrerender"},
                     {0x4C043A, "LiLightAreaSamplesInitialise"},
                     {0x4C043B, "LiLightAreaEvaluatePower"},
                     {0x4C043C, "LiLightAreaRefineSolution"},
                     {0x4C043D, "LiLightAreaRenderDataGetArg"},
                     {0x4C043E, "LiLightAreaRenderDataSetArg"},
                     {0x4C043F, "LiLightAreaRenderDataPrerender"},
                     {0x4C0440, "LiLightAreaRenderDataDestroy"},
                     {0x4C0441, "LiLightAreaRenderDataCreate"},
                     {0x4C0442, "LiLightAreaTypeDataDestroy"},
                     {0x4C0443, "LiLightAreaTypeDataCreate"},
                     {0x4C0444, "LiAnisotropicTermUniforms"},
                     {0x4C0445, "LiAnisotropicSpecularTerm"},
                     {0x4C0446, "LiAnisotropicDiffuseTerm"},
                     {0x4C0447, "LiGonioLightLoadFromImage"}};
    for (const auto &f : functions) {
        SCOPED_TRACE(f.name);
        void *exported = dlsym(RTLD_DEFAULT, f.name);
        // Must come before the comparison: with a null export, a code that also gave null would
        // compare equal and pass.
        ASSERT_NE(exported, nullptr);
        // Compares identity, not behaviour: code 0x4C0003 must give the very address exported as
        // LiFinalGatherIrradiance, so a wrapper or a second copy of the function fails. The loop
        // goes on after a mismatch, so one run reports every wrong code up to the first missing
        // export.
        EXPECT_EQ(reinterpret_cast<void *>(LiCallBackGet(f.code)), exported);
    }
    // These two have no row in the table, so only their export is checked. The name is streamed
    // into the message because no trace is set in this loop.
    for (const char *entry : {"LiEntryProShaders", "LiInitialiseProShaders"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, entry), nullptr) << entry;
    LiSystemTerminate();
}
