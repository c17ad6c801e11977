// Interpreted code reaches the plug-in module through its stubs: numeric
// arguments of records it made, never a function or pointer word.
#include "VmTestProgram.h"
#include "PlugInFixture.h"

#include <algorithm>

namespace
{

class PlugInStubTest : public PlugInTest
{
protected:
    std::vector<LtEntryFunc> Modules() override
    {
        return {LiEntryMemory, LiEntryVirtualMachine, LiEntryPlugIn, LiEntryPlugInDataBase};
    }
};

} // namespace

TEST_F(PlugInStubTest, StartRegistersEveryNameOnce)
{
    const char *names[] = {"LiEntryPlugIn",
                           "LiRLAEnabledLevel",
                           "LiPlugInClassEnable",
                           "LiPlugInCreate",
                           "LiPlugInDestroy",
                           "LiPlugInGetArg",
                           "LiPlugInHandlerCreate",
                           "LiPlugInHandlerDestroy",
                           "LiPlugInHandlerGet",
                           "LiPlugInHandlerGetArg",
                           "LiPlugInHandlerSet",
                           "LiPlugInHandlerSetArg",
                           "LiPlugInInitialise",
                           "LiPlugInReferenceAppend",
                           "LiPlugInReferenceCreate",
                           "LiPlugInReferenceDestroy",
                           "LiPlugInReferenceRemove",
                           "LiPlugInSetArg",
                           "LiPlugInTerminate",
                           "LiPlugInsFind",
                           "LiPlugInsLoad",
                           "LiPlugInsValidate",
                           "LiRunTimeInterpCallFunction"};
    std::vector<std::string> registered;
    for (auto &[name, stub] : VmTestNames())
        if (std::string(name).find("PlugIn") != std::string::npos || name == "LiRLAEnabledLevel" ||
            name == "LiRunTimeInterpCallFunction")
            registered.push_back(name);
    EXPECT_EQ(registered, std::vector<std::string>(std::begin(names), std::end(names)));
    size_t count = VmTestNames().size();
    LiSystemStart();
    EXPECT_EQ(VmTestNames().size(), count);
}

TEST_F(PlugInStubTest, ProgramSetsAndReadsNumericArgumentsOnly)
{
    VmTestProgram program;
    LtData result{};
    program.Call("LiPlugInCreate", {}, &result);
    const LtNat32 key = result.value.n32;
    ASSERT_GE(key, kRlVmFirstKey);

    const LtNat32 className = program.PutText("RLD:class");
    const LtNat32 value = program.Put(RlDataNat32(9, LtTypeEnum));
    EXPECT_EQ(
        program.Call("LiPlugInSetArg", {VmWord(key), VmWord(className), VmWord(0), VmWord(value)}, &result),
        0u);
    const LtNat32 out = program.Put(LtData{});
    EXPECT_EQ(
        program.Call("LiPlugInGetArg", {VmWord(key), VmWord(className), VmWord(0), VmWord(out)}, &result),
        0u);
    EXPECT_EQ(program.Get<LtData>(out).type, LtTypeEnum);
    EXPECT_EQ(program.Get<LtData>(out).value.n32, 9u);

    // A function, pointer or name word would cross into host addresses.
    struct Case
    {
        const char *stub;
        const char *argument;
    } refused[] = {{"LiPlugInSetArg", "RLD:destructor"},
                   {"LiPlugInSetArg", "RLD:data"},
                   {"LiPlugInGetArg", "RLD:name"},
                   {"LiPlugInGetArg", "RLD:handle"},
                   {"LiPlugInGetArg", "RLD:destructor"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.argument);
        const LtNat32 name = program.PutText(c.argument);
        EXPECT_EQ(program.Call(c.stub, {VmWord(key), VmWord(name), VmWord(0), VmWord(value)}, &result),
                  kRlVmRefused);
    }
    EXPECT_EQ(program.Call("LiPlugInInitialise", {VmWord(key), VmWord(0), VmWord(0)}, &result), kRlVmRefused);
    EXPECT_EQ(program.Call("LiPlugInsFind", {}, &result), kRlVmRefused);

    EXPECT_EQ(program.Call("LiPlugInDestroy", {VmWord(key)}, &result), 0u);
    // The key is stale now.
    EXPECT_EQ(
        program.Call("LiPlugInGetArg", {VmWord(key), VmWord(className), VmWord(0), VmWord(out)}, &result),
        kRlVmRefused);
    EXPECT_EQ(program.Call("LiPlugInDestroy", {VmWord(key)}, &result), kRlVmRefused);
}

TEST_F(PlugInStubTest, HandlerLeftBehindLeavesTheTree)
{
    LtData result{};
    {
        VmTestProgram program;
        program.Call("LiPlugInHandlerCreate", {}, &result);
        const LtNat32 key = result.value.n32;
        ASSERT_GE(key, kRlVmFirstKey);
        const LtNat32 classAt = program.Put(RlDataNat32(255, LtTypeEnum));
        const LtNat32 className = program.PutText("RLD:class");
        EXPECT_EQ(
            program.Call("LiPlugInHandlerSetArg", {VmWord(key), VmWord(className), VmWord(classAt)}, &result),
            0u);
        const LtNat32 level = program.Put(RlDataNat32(1, LtTypeBitfield));
        const LtNat32 levelName = program.PutText("RLD:RLA enabled level");
        program.Call("LiPlugInHandlerSetArg", {VmWord(key), VmWord(levelName), VmWord(level)}, &result);
        const LtNat32 initName = program.PutText("RLD:initialise function");
        EXPECT_EQ(
            program.Call("LiPlugInHandlerSetArg", {VmWord(key), VmWord(initName), VmWord(level)}, &result),
            kRlVmRefused);
        EXPECT_EQ(program.Call("LiPlugInHandlerSet", {VmWord(key), VmWord(4000000)}, &result), 0u);
        EXPECT_EQ(program.Call("LiPlugInHandlerSet", {VmWord(key), VmWord(12)}, &result), 0u);
        EXPECT_NE(LiPlugInHandlerGet(4000000), nullptr);
        program.End();
    }
    // The program ended without destroying its handler: it was taken out
    // of the tree before it was freed.
    EXPECT_EQ(LiPlugInHandlerGet(4000000), nullptr);
    EXPECT_EQ(LiPlugInHandlerGet(12), nullptr);
    EXPECT_NE(LiPlugInHandlerGet(6), nullptr);
}
