// The screen-buffer module's entry: its answers, its control and action,
// its call table and its interpreter table.
#include "ScreenBufferTestFixture.h"

#include "livm.h"
#include "ss_vmstb.h"

#include <fstream>
#include <string>

// Declared here by hand, so the signature has to be kept in step with the definition. The number
// of rows comes back through count.
const RlVmTableRow *RlScreenBufferInterpreterTable(size_t *count);

namespace
{

// Asks the module's entry one query and casts the function it answers to T. The cast checks
// nothing, so T has to be the type that belongs to the query number: 1 sets a control, 2 gets one,
// 8 executes, 10 starts, 12 looks up the call table.
template <typename T>
T Answer(LtNat32 query)
{
    LtData d{};
    EXPECT_EQ(LiEntryScreenBuffer(query, &d), 0u);
    return reinterpret_cast<T>(d.value.func);
}

TEST(ScreenBufferEntryTest, AnswersTheModuleQueries)
{
    struct Case
    {
        LtNat32 query, type, value;
    };
    const Case numbers[] = {{3, LtTypeInt32, 8},
                            {4, LtTypeNat32, 69},
                            {13, LtTypeNat32, 0x07048326},
                            {15, LtTypeNat32, 0x4164DEBD},
                            {16, LtTypeBoolean, 0},
                            {7, LtTypeNull, 0},
                            {17, LtTypeNull, 0}};
    for (const Case &c : numbers) {
        // Cleared for each query, so an answer left over from the one before cannot pass.
        LtData d{};
        ASSERT_EQ(LiEntryScreenBuffer(c.query, &d), 0u);
        EXPECT_EQ(d.type, c.type) << c.query;
        // A null answer still succeeds but carries no value, so the 0 in those rows is filler.
        if (c.type != LtTypeNull) {
            EXPECT_EQ(d.value.n32, c.value) << c.query;
        }
    }
    LtData d{};
    ASSERT_EQ(LiEntryScreenBuffer(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "liscrbuf");
    ASSERT_EQ(LiEntryScreenBuffer(14, &d), 0u);
    EXPECT_STREQ(d.value.str, "dud_");
    ASSERT_EQ(LiEntryScreenBuffer(11, &d), 0u);
    EXPECT_STREQ(d.value.str, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
    // With the numbers and strings above, these complete the queries 1 to 17.
    for (LtNat32 q : {1u, 2u, 5u, 8u, 9u, 10u, 12u}) {
        ASSERT_EQ(LiEntryScreenBuffer(q, &d), 0u);
        EXPECT_EQ(d.type, LtTypeFunc) << q;
        EXPECT_NE(d.value.func, nullptr) << q;
    }
}

TEST(ScreenBufferEntryTest, ControlsBeforeInitialisePost854)
{
    // The memory entry alone is started, so the screen-buffer routines are called before their
    // module has been initialised.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory}));
    auto set = Answer<LtControlSetFunc>(1);
    auto get = Answer<LtControlGetFunc>(2);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LtData v{};
    EXPECT_EQ(set(0x450064, &on), 0x20000012u);
    EXPECT_EQ(get(0x450064, &v), 0x20000012u);
    EXPECT_EQ(RecordedWith(854).size(), 2u);
    EXPECT_EQ(LiScreenBufferCreate(), nullptr);
    // The record accumulates: set and get post two, and the refused creation adds the third.
    EXPECT_EQ(RecordedWith(854).size(), 3u);
    EndKit();
}

TEST_F(ScreenBufferTest, ControlActionAndCallTable)
{
    auto set = Answer<LtControlSetFunc>(1);
    auto get = Answer<LtControlGetFunc>(2);
    auto execute = Answer<LtExecuteFunc>(8);
    auto calls = Answer<LtCallBackFunc>(12);
    LtData v{};
    ASSERT_EQ(get(0x450064, &v), 0u);
    EXPECT_EQ(v.type, LtTypeBoolean);
    EXPECT_EQ(v.value.n32, 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    EXPECT_EQ(set(0x450065, &on), 0x20000012u);
    EXPECT_EQ(get(0x450065, &v), 0x20000012u);
    EXPECT_EQ(execute(0x450002), 0x20000012u);
    // A non-null start value, so that the null found after the refusal shows the call table
    // cleared it.
    LtFunc f = reinterpret_cast<LtFunc>(1);
    EXPECT_EQ(calls(0, 0x450420, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(calls(0, 0x450421, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiScreenBufferSet));
    // A first argument of 1 is refused even for a code that 0 has just answered, and the routine
    // left in f is cleared again.
    EXPECT_EQ(calls(1, 0x450421, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    // Every listed code has its routine; the gaps have none.
    int found = 0;
    for (LtNat32 code = 0x450000; code < 0x450500; ++code)
        found += calls(0, code, &f) == 0 && f != nullptr;
    // The sum comes to 61 codes with a routine among the 0x500 tried.
    EXPECT_EQ(found, 6 + 61 - 6);
    for (LtNat32 gap : {0x450420u, 0x450422u, 0x450423u, 0x450431u, 0x450432u, 0x450433u, 0x450007u})
        EXPECT_EQ(calls(0, gap, &f), 0x20000012u) << std::hex << gap;
    // This code lies beyond the gaps, so a table that closed up over them would give the wrong
    // routine here.
    ASSERT_EQ(calls(0, 0x45043C, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiScreenBufferCreate));
}

// The interpreter table's 62 names in order, registered with the kit's
// machine at start; a second start finds the probe and registers nothing
// (a name taken out in between stays out).
TEST(ScreenBufferInterpreterTest, NamesRegisterOnce)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlScreenBufferInterpreterTable(&count);
    ASSERT_EQ(count, 62u);
    std::ifstream list(std::string(ZURTKIT_SOURCE_DIR) + "/src/liscrbuf/tests/data/interpreter-names.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            expected.push_back(line);
    // Checked before the loop below, which indexes the expected names by the table's row count.
    ASSERT_EQ(expected.size(), 62u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(rows[i].name, expected[i]) << i;
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryScreenBuffer}));
    // These types have to match the machine's routines behind 0x9A0016 and 0x9A0015, because the
    // casts below check nothing.
    typedef RlVmStub (*LookUp)(const char *);
    typedef LtStatus (*Unregister)(const char *);
    auto lookUp = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    auto unregister = reinterpret_cast<Unregister>(LiCallBackGet(0x9A0015));
    ASSERT_NE(lookUp, nullptr);
    for (const std::string &name : expected)
        EXPECT_NE(lookUp(name.c_str()), nullptr) << name;
    // The name taken out is the marker: if the second start registered the table again, the
    // look-up would find it.
    ASSERT_EQ(unregister("LiScreenBufferSet"), 0u);
    auto start = Answer<LtStepFunc>(10);
    ASSERT_EQ(start(), 0u);
    EXPECT_EQ(lookUp("LiScreenBufferSet"), nullptr) << "a second start registers nothing";
    // Every stub refuses: byte code never reaches a buffer.
    LtData arguments[8] = {}, result{};
    RlVmCall call;
    EXPECT_EQ(lookUp("LiScreenBufferCreate")(arguments, &call, &result), 0x20000012u);
    EndKit();
}

} // namespace
