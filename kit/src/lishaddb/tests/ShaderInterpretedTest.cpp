// Shaders whose entries are interpreted code, run by the plug-in module's
// gate on the kit's machine.
#include "ShaderDbFixture.h"
#include "VmTestShader.h"
#include "liplgdb.h"
#include "liplugin.h"

namespace
{

// Fixture that puts one interpreted program behind a prototype's entries. Log and modules are
// prepared before the base set-up's tests run, and the count of loaded modules must be back at
// zero once the base teardown is done.
class ShaderInterpretedTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        VmTestLog().clear();
        // ASSERT leaves only this function, so a failed install skips the ones after it.
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugIn), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugInDataBase), 0u);
    }
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        ASSERT_EQ(VmTestLogRegister(), 0u);
    }
    void TearDown() override
    {
        ShaderDbTest::TearDown();
        // Counted after the base teardown, so a module still loaded here outlived it.
        EXPECT_EQ(RlVmModulesLoaded(), 0u);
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
        LtData program = RlDataPointer(code.CodeBlock());
        // Kind 1 marks interpreted code; all five entries share the same code block.
        for (LtNat32 entry : {7u, 8u, 10u, 5u, 6u})
            EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, entry, 1, &program), 0u) << entry;
        return p;
    }
    // The global is spelled with an underscore and the argument with a space, so binding has to
    // bridge the two. No global matches "gloss".
    VmTestShader code{.globals = {"base_colour", "$flags"}, .functions = {0, 1, 2, 3, 4, 5, 6, 7, 8}};
};

TEST_F(ShaderInterpretedTest, ArgumentsReachTheInterpreter)
{
    Define();
    LtShader s = LiShaderCreate(0x50001, "interp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RlVmModulesLoaded(), 1u);
    EXPECT_EQ(VmTestLog(), (std::vector<std::string>{"$initialise", "2"})) << "the module's byte code ran";
    void *data = LiShaderGetData(s);
    LtData state{};
    // Item 4 of the shader's data holds the interpreter state whose globals are read below.
    ASSERT_EQ(RlShaderDataGetItem(data, 4, 0, &state), 0u);
    ASSERT_NE(state.value.ptr, nullptr);
    // The defaults went to the bound global.
    EXPECT_DOUBLE_EQ(VmTestGlobal(state.value.ptr, "base_colour").value.d, 0.25);
    LtData value = RlDataReal(0.75), out{};
    ASSERT_EQ(LiShaderSetArg(s, "base colour", &value), 0u);
    EXPECT_DOUBLE_EQ(VmTestGlobal(state.value.ptr, "base_colour").value.d, 0.75);
    ASSERT_EQ(LiShaderGetArg(s, "base colour", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.75);
    ASSERT_EQ(LiShaderGetArg(s, "gloss", &out), 0u);
    // Unbound, "gloss" still answers with its default from the shader.
    EXPECT_DOUBLE_EQ(out.value.d, 0.5);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RlVmModulesLoaded(), 2u);
    LtData copyState{};
    RlShaderDataGetItem(LiShaderGetData(copy), 4, 0, &copyState);
    // The copy has its own state and starts from the 0.75 set above, not from the default 0.25.
    EXPECT_DOUBLE_EQ(VmTestGlobal(copyState.value.ptr, "base_colour").value.d, 0.75);
    EXPECT_EQ(LiShaderDestroy(copy), 0u);
    EXPECT_EQ(LiShaderDestroy(s), 0u);
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

} // namespace
