// The lite library's module entry: the answer to every query, the two
// interpreter names registered once however often the kit starts, none
// without an interpreter, and the interpreter's form of the entry.
#include "VmTestProgram.h"
#include "lishlite.h"
#include "limemman.h"
#include "livm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Checks the module entry in three ways: called directly, through the names registered with the
// interpreter, and from a program running in the interpreter. SetUp starts a kit with the memory,
// interpreter and lite modules for each test, and Count reads how often a name was registered. The
// test without an interpreter takes that kit down and starts a smaller one, which TearDown then
// terminates in its place.
class LiteModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Modules go in between initialise and start, because the start is what registers the
        // names. Without the interpreter module there would be none to count.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryLiteShaders), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }
};

LtNat32 Count(const std::string &name)
{
    LtNat32 n = 0;
    // Adds 1 for each match and not just a yes, so a name registered twice gives 2 and fails the
    // tests that expect 1.
    for (const auto &entry : VmTestNames())
        n += entry.first == name;
    return n;
}

} // namespace

TEST_F(LiteModuleTest, AnswersEveryQueryOfTheTable)
{
    // word is compared only when text is null and the type is not LtTypeNull; in the other rows it
    // is a filler.
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 word;
        const char *text;
    };
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 74, nullptr},
        {6, LtTypeString, 0, "lishlite"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {15, LtTypeNat32, 0x4164E047, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {1, LtTypeNull, 0, nullptr},
        {2, LtTypeNull, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {9, LtTypeNull, 0, nullptr},
        {12, LtTypeNull, 0, nullptr},
        {0xFFFFFFFF, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // Starts from a type that no row expects, so a query that leaves the answer untouched
        // fails, including the rows that must come back as LtTypeNull. Those rows still return
        // status 0: an unknown query is no error.
        LtData answer = RlDataNat32(77, LtTypeEnum);
        ASSERT_EQ(LiEntryLiteShaders(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.word);
        }
    }
    // 52 characters: the two backslashes are literal.
    LtData text{};
    LiEntryLiteShaders(11, &text);
    EXPECT_EQ(std::strlen(text.value.str), 52u);
    LtData tag{};
    LiEntryLiteShaders(14, &tag);
    ASSERT_EQ(tag.type, LtTypeString);
    EXPECT_GT(std::strlen(tag.value.str), 0u);
    // These two answers are functions, compared by address; the table above has no column for
    // them.
    const std::pair<LtNat32, LtFunc> functions[] = {
        {5, reinterpret_cast<LtFunc>(LiInitialiseLiteShaders)},
        {10, reinterpret_cast<LtFunc>(RlLiteShadersInterpRegister)},
    };
    for (const auto &[query, function] : functions) {
        LtData answer{};
        LiEntryLiteShaders(query, &answer);
        EXPECT_EQ(answer.type, LtTypeFunc) << query;
        EXPECT_EQ(answer.value.func, function) << query;
    }
    // The module number is the one query 4 answers, and the name is the one query 6 answers.
    EXPECT_STREQ(LiModuleString(74), "lishlite");
    EXPECT_EQ(LiInitialiseLiteShaders(), 0u);
}

TEST_F(LiteModuleTest, StartRegistersTheTwoNamesOnce)
{
    EXPECT_EQ(Count("LiEntryLiteShaders"), 1u);
    EXPECT_EQ(Count("LiInitialiseLiteShaders"), 1u);
    // A second start and an update register nothing more.
    EXPECT_EQ(RlLiteShadersInterpRegister(), 0u);
    // Started again with no terminate between, so the names of the first start are still there and
    // must not be doubled.
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(Count("LiEntryLiteShaders"), 1u);
    EXPECT_EQ(Count("LiInitialiseLiteShaders"), 1u);
}

TEST_F(LiteModuleTest, WithoutTheInterpreterStartRegistersNothing)
{
    // SetUp's kit has the interpreter and has already registered both names, so it must go first.
    // The empty list at the end thus also shows that those names did not survive the terminate.
    ASSERT_EQ(LiSystemTerminate(), 0u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryLiteShaders), 0u);
    // Module 74 installs once.
    EXPECT_EQ(LiInstallModule(LiEntryLiteShaders), 0x20000012u);
    EXPECT_EQ(LiSystemStart(), 0u);
    // A missing interpreter counts as success here, which lets the kit start without one.
    EXPECT_EQ(RlLiteShadersInterpRegister(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
}

TEST_F(LiteModuleTest, TheInterpretersEntryAnswersIntoTheProgramsRecord)
{
    VmTestProgram program;
    // at is the record's address inside the program's memory, passed as an ordinary argument word.
    // The answer is written there, while result carries the call's own return value.
    const LtNat32 at = program.Put(LtData{});
    LtData result{};
    EXPECT_EQ(program.Call("LiEntryLiteShaders", {VmWord(4), VmWord(at)}, &result), 0u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(program.Get<LtData>(at).type, LtTypeNat32);
    EXPECT_EQ(program.Get<LtData>(at).value.n32, 74u);
    // A text answer reaches the program with its host address cleared.
    EXPECT_EQ(program.Call("LiEntryLiteShaders", {VmWord(6), VmWord(at)}, &result), 0u);
    // The type still says string although the pointer is null, so a program can learn the kind of
    // answer but not its text.
    EXPECT_EQ(program.Get<LtData>(at).type, LtTypeString);
    EXPECT_EQ(program.Get<LtData>(at).value.ptr, nullptr);
    // An answer word outside the program is refused.
    EXPECT_EQ(program.Call("LiEntryLiteShaders", {VmWord(4), VmWord(12)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiInitialiseLiteShaders", {}, &result), 0u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(result.value.n32, 0u);
}
