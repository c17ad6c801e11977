// The constructor convention the lite shaders are declared with: a
// prototype without a prepare entry refuses a reset, a conversion is
// attached to its version's interface, and the GPU record carries the
// shader's own GPU functions and the renderer's libraries it calls, as
// copies the prototype owns.
#include "LiteFixture.h"

#include <cstring>

namespace
{

LtStatus g_converted = 0;

LtStatus Convert(void *)
{
    ++g_converted;
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

LtStatus UnpreparedConstructor()
{
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "test unprepared",
        .version = kRlVersion56,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
    });
}

LtStatus GpuConstructor()
{
    static const RlStArgument arguments[] = {RlLtOwn(24, "size", RlLtReal(1.0), nullptr)};
    static const RlStConversion conversions[] = {{Convert, kRlVersion56}};
    static const char *const libraries[] = {"RLD noise", "RLD wood"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "test gpu",
        .version = kRlVersion56,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = RlStNothing,
        .gpuText = "    Co = cg_test_func(TexCoords.xy);",
        .conversions = conversions,
        .gpuFunctions = "float3 cg_test_func(float2 st) { return float3(st, 0.0); }",
        .gpuLibraries = libraries,
    });
}

class ConventionTest : public LiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LiteRuns();
        runs.push_back({"test unprepared", UnpreparedConstructor});
        runs.push_back({"test gpu", GpuConstructor});
        return runs;
    }
};

} // namespace

TEST_F(ConventionTest, APrototypeWithoutAPrepareRefusesAReset)
{
    LtShader s = Made(0x50001, "test unprepared");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiShaderReset(s), 18u);
}

TEST_F(ConventionTest, TheGpuRecordHoldsTheFunctionsAndLibraryCopies)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    LtShader s = Made(0x50001, "test gpu");
    ASSERT_NE(s, nullptr);
    LtData functions{}, libraries{};
    ASSERT_EQ(RlShaderGetOpenGLEntry(s, 100, &functions), 0u);
    ASSERT_NE(functions.value.ptr, nullptr);
    EXPECT_NE(std::strstr(static_cast<const char *>(functions.value.ptr), "cg_test_func"), nullptr);
    ASSERT_EQ(RlShaderGetGPUProgramInfo(s, 2, &libraries), 0u);
    auto *names = static_cast<char **>(libraries.value.ptr);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "RLD noise");
    EXPECT_STREQ(names[1], "RLD wood");
    EXPECT_EQ(names[2], nullptr);
    // The conversion belongs to the shader's one interface.
    LtData entry{};
    ASSERT_EQ(LiShaderGetEntry(s, 16, &entry), 0u);
    EXPECT_EQ(entry.value.func, reinterpret_cast<LtFunc>(Convert));
    // A lite pattern without libraries keeps an empty list.
    LtShader brick = Made(0x50001, "wrapped brick");
    ASSERT_NE(brick, nullptr);
    ASSERT_EQ(RlShaderGetGPUProgramInfo(brick, 2, &libraries), 0u);
    EXPECT_EQ(libraries.value.ptr, nullptr);
    ASSERT_EQ(RlShaderGetOpenGLEntry(brick, 2, &functions), 0u);
    EXPECT_NE(std::strstr(static_cast<const char *>(functions.value.ptr), "BrickColour"), nullptr);
}
