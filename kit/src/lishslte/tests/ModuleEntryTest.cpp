// The standard shader set's module entry, its steps and its interpreter
// stubs: the answers to every query, an install with only an initialise
// and a start, stubs registered once however often the kit starts, and
// the entry stub keeping host addresses out of the program's memory.
#include "SuperLiteFixture.h"

#include <cstring>

namespace
{

using ModuleEntryTest = SuperLiteTest;

struct QueryCase
{
    LtNat32 query;
    LtNat32 type;
    LtNat32 word;
    const char *text;
};

LtNat32 Count(const std::string &name)
{
    LtNat32 n = 0;
    for (const auto &entry : VmTestNames())
        n += entry.first == name;
    return n;
}

} // namespace

TEST_F(ModuleEntryTest, AnswersEveryQueryOfTheTable)
{
    const QueryCase cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 73, nullptr},
        {6, LtTypeString, 0, "lishslte"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        // Controls, purge, terminate, actions and callbacks: none.
        {1, LtTypeNull, 0, nullptr},
        {2, LtTypeNull, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {9, LtTypeNull, 0, nullptr},
        {12, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
        {0xFFFFFFFF, LtTypeNull, 0, nullptr},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.query);
        LtData answer = RlDataNat32(77, LtTypeEnum);
        ASSERT_EQ(LiEntrySuperLiteShaders(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.word);
        }
    }
    LtData answer{};
    LiEntrySuperLiteShaders(5, &answer);
    EXPECT_EQ(answer.type, LtTypeFunc);
    EXPECT_EQ(answer.value.func, reinterpret_cast<LtFunc>(LiInitialiseSuperLiteShaders));
    LiEntrySuperLiteShaders(10, &answer);
    EXPECT_EQ(answer.type, LtTypeFunc);
    EXPECT_EQ(answer.value.func, reinterpret_cast<LtFunc>(RlSuperLiteShadersStart));
    for (LtNat32 query : {14u, 15u}) {
        LiEntrySuperLiteShaders(query, &answer);
        EXPECT_EQ(answer.type, query == 14 ? LtTypeString : LtTypeNat32);
    }
    EXPECT_EQ(LiEntrySuperLiteShaders(3, nullptr), 0u);
    EXPECT_EQ(LiInitialiseSuperLiteShaders(), 0u);
    // Installed as module 73 under its name.
    EXPECT_STREQ(LiModuleString(73), "lishslte");
}

TEST_F(ModuleEntryTest, StartRegistersTheTwoStubsOnce)
{
    EXPECT_EQ(Count("LiEntrySuperLiteShaders"), 1u);
    EXPECT_EQ(Count("LiInitialiseSuperLiteShaders"), 1u);
    // A second start finds the probe and registers nothing.
    EXPECT_EQ(RlSuperLiteShadersStart(), 0u);
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(Count("LiEntrySuperLiteShaders"), 1u);
    EXPECT_EQ(Count("LiInitialiseSuperLiteShaders"), 1u);
}

TEST_F(ModuleEntryTest, WithoutTheInterpreterStartSucceedsAndRegistersNothing)
{
    ASSERT_EQ(LiSystemTerminate(), 0u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(RlSuperLiteShadersRegisterStubs(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
}

TEST_F(ModuleEntryTest, EntryStubAnswersWordsAndNoHostAddresses)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 word;
    };
    // Words pass; a function or text reaches the program as its type alone.
    const Case cases[] = {{3, LtTypeInt32, 8},
                          {4, LtTypeNat32, 73},
                          {5, LtTypeFunc, 0},
                          {6, LtTypeString, 0},
                          {99, LtTypeNull, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        VmTestProgram program;
        LtNat32 at = program.Put(RlDataNat32(0xDEADBEEF, LtTypeEnum));
        LtData result = RlDataNat32(5, LtTypeEnum);
        ASSERT_EQ(program.Call("LiEntrySuperLiteShaders", {VmWord(c.query), VmWord(at)}, &result), 0u);
        EXPECT_EQ(result.type, 0u);
        EXPECT_EQ(result.value.n32, 0u);
        LtData answer = program.Get<LtData>(at);
        EXPECT_EQ(answer.type, c.type);
        EXPECT_EQ(answer.value.n32, c.word);
        for (int i = 1; i < 12; ++i)
            EXPECT_EQ(reinterpret_cast<const LtNat32 *>(&answer.value)[i], 0u) << i;
    }
    // An answer address outside the arena, misaligned or null, and a call
    // short of its arguments, are refused and nothing is written.
    VmTestProgram program;
    const LtNat32 misaligned = program.Place(64) + 4;
    for (LtNat32 bad : {0u, program.ArenaSize(), program.ArenaSize() - 8, 0xFFFFFFF0u, misaligned}) {
        SCOPED_TRACE(bad);
        LtData result{};
        EXPECT_EQ(program.Call("LiEntrySuperLiteShaders", {VmWord(3), VmWord(bad)}, &result), 0x20000012u);
        EXPECT_EQ(result.value.n32, 0x20000012u);
    }
    LtData result{};
    EXPECT_EQ(program.Call("LiEntrySuperLiteShaders", {VmWord(3)}, &result), 0x20000012u);
    LtData args[2] = {VmWord(3), VmWord(program.Place(64))};
    EXPECT_EQ(RlStubEntrySuperLiteShaders(args, nullptr, &result), 0x20000012u);
}

TEST_F(ModuleEntryTest, InitialiseStubStoresTheStatus)
{
    VmTestProgram program;
    LtData result = RlDataNat32(9, LtTypeEnum);
    EXPECT_EQ(program.Call("LiInitialiseSuperLiteShaders", {}, &result), 0u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(result.value.n32, 0u);
}
