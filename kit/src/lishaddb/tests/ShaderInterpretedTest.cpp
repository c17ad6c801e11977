// Shaders whose entries are interpreted code, run by the plug-in module's
// gate over the fake interpreter.
#include "FakeInterpreter.h"
#include "ShaderDbFixture.h"
#include "limemman.h"
#include "liplgdb.h"
#include "liplugin.h"

#include <new>

namespace
{

class ShaderInterpretedTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        FakeVmLog().clear();
        FakeVmLive() = 0;
        ASSERT_EQ(LiInstallModule(FakeInterpreterEntry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugIn), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugInDataBase), 0u);
    }
    void TearDown() override
    {
        // The prototype frees its program block with itself; the code's own
        // members go first.
        if (code)
            code->~FakeVmCode();
        ShaderDbTest::TearDown();
        EXPECT_EQ(FakeVmLive(), 0);
    }
    // An interpreted prototype "interp" with "base colour" (0.25) and
    // "gloss" (0.5); its program binds "base_colour" only.
    LtShaderPrototype Define()
    {
        EXPECT_EQ(FakeShaderConstruct(
                      {.shaderClass = 0x50001,
                       .name = "interp",
                       .arguments = {{"base colour", RlDataReal(0.25)}, {"gloss", RlDataReal(0.5)}}}),
                  0u);
        LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "interp");
        void *block = LiAllocate(sizeof(FakeVmCode));
        code = new (block) FakeVmCode{{"base_colour", "$flags"}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
        LtData program = RlDataPointer(code);
        for (LtNat32 entry : {7u, 8u, 10u, 5u, 6u})
            EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, entry, 1, &program), 0u) << entry;
        return p;
    }
    FakeVmCode *code = nullptr;
};

TEST_F(ShaderInterpretedTest, ArgumentsReachTheInterpreter)
{
    Define();
    LtShader s = LiShaderCreate(0x50001, "interp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FakeVmLive(), 1);
    void *data = LiShaderGetData(s);
    LtData state{};
    ASSERT_EQ(RlShaderDataGetItem(data, 4, 0, &state), 0u);
    ASSERT_NE(state.value.ptr, nullptr);
    // The defaults went to the bound global.
    EXPECT_DOUBLE_EQ(FakeVmGlobal(state.value.ptr, "base_colour").value.d, 0.25);
    LtData value = RlDataReal(0.75), out{};
    ASSERT_EQ(LiShaderSetArg(s, "base colour", &value), 0u);
    EXPECT_DOUBLE_EQ(FakeVmGlobal(state.value.ptr, "base_colour").value.d, 0.75);
    ASSERT_EQ(LiShaderGetArg(s, "base colour", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.75);
    ASSERT_EQ(LiShaderGetArg(s, "gloss", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.5);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(FakeVmLive(), 2);
    LtData copyState{};
    RlShaderDataGetItem(LiShaderGetData(copy), 4, 0, &copyState);
    EXPECT_DOUBLE_EQ(FakeVmGlobal(copyState.value.ptr, "base_colour").value.d, 0.75);
    EXPECT_EQ(LiShaderDestroy(copy), 0u);
    EXPECT_EQ(LiShaderDestroy(s), 0u);
    EXPECT_EQ(FakeVmLive(), 0);
}

} // namespace
