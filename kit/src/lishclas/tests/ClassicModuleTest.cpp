// The classic library's module entry and steps: the answers to every
// query, the callback hand-out, the per-context block's life, the nine
// interpreter names registered once however often the kit starts, and
// the stubs keeping sky types behind handle keys.
#include "ClassicFixture.h"

#include <cstring>
#include <string>

namespace
{

// Counts entries whose name matches exactly. Duplicates add up instead of collapsing, so a name
// registered twice gives 2 and fails a check for one.
LtNat32 Count(const std::string &name)
{
    LtNat32 n = 0;
    for (const auto &entry : VmTestNames())
        n += entry.first == name;
    return n;
}

// Sorted in the order in which the start is expected to register them. The registration test
// compares position by position, so moving a line here changes what that test demands.
const char *const kNames[] = {"LiEntryClassicShaders", "LiInitialiseClassicShaders",
                              "LiSkyTypeCreate",       "LiSkyTypeDestroy",
                              "LiSkyTypeGetArg",       "LiSkyTypeSetArg",
                              "LiSkyTypeSetDefault",   "LiSunIntensity",
                              "LiSunPosition"};

} // namespace

TEST_F(ClassicTest, AnswersEveryQueryOfTheTable)
{
    // A non-null text is compared as a string and word is ignored. Without a text, word is
    // compared, unless the type is LtTypeNull, where only the type counts.
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 word;
        const char *text;
    };
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 75, nullptr},
        {6, LtTypeString, 0, "lishclas"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x7048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {16, LtTypeBoolean, 0, nullptr},
        {1, LtTypeNull, 0, nullptr},
        {2, LtTypeNull, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {0xFFFFFFFF, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // The answer starts out as an enum of 77, a type that no row expects. A query that
        // returned 0 without writing anything would therefore fail, which also covers the unknown
        // queries: they must write LtTypeNull themselves.
        LtData answer = RlDataNat32(77, LtTypeEnum);
        ASSERT_EQ(LiEntryClassicShaders(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.word);
        }
    }
    // The version text is 52 characters, the two backslashes literal.
    LtData text{};
    LiEntryClassicShaders(11, &text);
    EXPECT_EQ(std::strlen(text.value.str), 52u);
    // These answers are functions of different signatures, cast to LtFunc only so that one table
    // can hold and compare them. Nothing is called through the cast pointers.
    const std::pair<LtNat32, LtFunc> functions[] = {
        {5, reinterpret_cast<LtFunc>(LiInitialiseClassicShaders)},
        {9, reinterpret_cast<LtFunc>(RlClassicShadersTerminate)},
        {10, reinterpret_cast<LtFunc>(RlClassicShadersStart)},
        {12, reinterpret_cast<LtFunc>(RlClassicShadersCallBacks)},
    };
    for (const auto &[query, function] : functions) {
        LtData answer{};
        LiEntryClassicShaders(query, &answer);
        EXPECT_EQ(answer.type, LtTypeFunc) << query;
        EXPECT_EQ(answer.value.func, function) << query;
    }
    // The kit's own lookup must agree with the answers above: 75 is the word of query 4 and
    // "lishclas" the text of query 6.
    EXPECT_STREQ(LiModuleString(75), "lishclas");
}

TEST_F(ClassicTest, CallbacksHandOutTheSevenFunctionsOnly)
{
    // The codes run without a gap from 0x4B0400 to 0x4B0406. Their upper part, 0x4B, is 75, the
    // number the module answers to query 4.
    const std::pair<LtNat32, LtFunc> table[] = {
        {0x4B0400, reinterpret_cast<LtFunc>(LiSunIntensity)},
        {0x4B0401, reinterpret_cast<LtFunc>(LiSunPosition)},
        {0x4B0402, reinterpret_cast<LtFunc>(LiSkyTypeSetDefault)},
        {0x4B0403, reinterpret_cast<LtFunc>(LiSkyTypeGetArg)},
        {0x4B0404, reinterpret_cast<LtFunc>(LiSkyTypeSetArg)},
        {0x4B0405, reinterpret_cast<LtFunc>(LiSkyTypeDestroy)},
        {0x4B0406, reinterpret_cast<LtFunc>(LiSkyTypeCreate)},
    };
    for (const auto &[code, function] : table) {
        LtFunc got = nullptr;
        EXPECT_EQ(RlClassicShadersCallBacks(0, code, &got), 0u) << std::hex << code;
        EXPECT_EQ(got, function) << std::hex << code;
        // The kit's callback table reaches the module's hand-out.
        EXPECT_EQ(LiCallBackGet(code), function) << std::hex << code;
    }
    // One code past the last, one before the first and one well below the range. The pointer
    // starts at a real function, so finding it null afterwards shows that a refused lookup clears
    // it.
    for (LtNat32 code : {0x4B0407u, 0x4B03FFu, 0x4B0000u}) {
        LtFunc got = reinterpret_cast<LtFunc>(LiSunPosition);
        EXPECT_EQ(RlClassicShadersCallBacks(0, code, &got), 0x20000012u);
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(LiCallBackGet(code), nullptr);
    }
    // A request to replace a callback is refused whatever the code, and
    // nothing is written.
    for (LtNat32 code : {0x4B0401u, 0x4B0407u}) {
        // Starts at a real function again, but here it has to survive: unlike a refused lookup, a
        // refused replacement leaves the caller's pointer as it was. The first code is one the
        // table knows, the second is not.
        LtFunc got = reinterpret_cast<LtFunc>(LiSkyTypeCreate);
        EXPECT_EQ(RlClassicShadersCallBacks(1, code, &got), 0x20000012u);
        EXPECT_EQ(got, reinterpret_cast<LtFunc>(LiSkyTypeCreate));
    }
}

TEST_F(ClassicTest, TheBlockIsRegisteredZeroedAndGoneAfterTerminate)
{
    void *block = RlClassicShadersBlock();
    ASSERT_NE(block, nullptr);
    // The module's own accessor and the kit's context table must give the same pointer, not merely
    // equal contents.
    EXPECT_EQ(LiContext(75), block);
    const unsigned char *bytes = static_cast<const unsigned char *>(block);
    for (size_t i = 0; i < kRlClassicBlockBytes; ++i)
        ASSERT_EQ(bytes[i], 0u) << i;
    // A thread's copy is its own zeroed block, freed with the thread's
    // copies.
    ASSERT_EQ(LiContextCopy(), 0u);
    ASSERT_EQ(LiContextDestroy(), 0u);
    // Called directly and not through LiSystemTerminate, which TearDown still runs later, when the
    // block is already gone.
    EXPECT_EQ(RlClassicShadersTerminate(), 0u);
    EXPECT_EQ(RlClassicShadersBlock(), nullptr);
    EXPECT_EQ(LiContext(75), nullptr);
    // A second terminate finds nothing to free.
    EXPECT_EQ(RlClassicShadersTerminate(), 0u);
    EXPECT_EQ(RlClassicShadersBlock(), nullptr);
}

TEST_F(ClassicTest, StartRegistersTheNineNamesOnceInTheirOrder)
{
    // Keeps only the classic library's names, in registration order and with repeats, so entries
    // from elsewhere do not disturb the comparison. The size is asserted first because the loop
    // below indexes nine elements.
    std::vector<std::string> ours;
    for (const auto &entry : VmTestNames())
        for (const char *name : kNames)
            if (entry.first == name)
                ours.push_back(entry.first);
    ASSERT_EQ(ours.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(ours[i], kNames[i]);
    // SetUp has already started the kit once. The module's start and then the whole kit's start
    // are repeated, and after three starts each name must still count 1.
    EXPECT_EQ(RlClassicShadersStart(), 0u);
    EXPECT_EQ(LiSystemStart(), 0u);
    for (const char *name : kNames)
        EXPECT_EQ(Count(name), 1u) << name;
}

TEST_F(ClassicTest, WithoutTheInterpreterStartRegistersNothing)
{
    // SetUp has installed the virtual machine, so the kit is taken down and built again without
    // it. TearDown then ends this second kit.
    ASSERT_EQ(LiSystemTerminate(), 0u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryClassicShaders), 0u);
    // Module 75 installs once.
    EXPECT_EQ(LiInstallModule(LiEntryClassicShaders), 0x20000012u);
    EXPECT_EQ(LiSystemStart(), 0u);
    // The whole list must be empty, so the names registered by SetUp's start have to be gone as
    // well.
    EXPECT_TRUE(VmTestNames().empty());
}

TEST_F(ClassicTest, StubsHoldSkyTypesByKeyAndRefuseOtherWords)
{
    VmTestProgram program;
    LtData result{};
    // Create answers with the key itself and not with a status, so the call's return value is
    // compared with the result word instead of with 0.
    ASSERT_EQ(program.Call("LiSkyTypeCreate", {}, &result), result.value.n32);
    const LtNat32 key = result.value.n32;
    ASSERT_GE(key, kRlVmFirstKey);
    LtData value{};
    value.type = LtTypeFloat;
    value.value.d = 0.5;
    // Arguments that are pointers in the library are passed as addresses in the program's memory;
    // Put stores the value there and gives its address.
    const LtNat32 at = program.Put(value);
    EXPECT_EQ(program.Call("LiSkyTypeSetArg", {VmWord(key), VmWord(1), VmWord(at)}, &result), 0u);
    program.Put(LtData{});
    // Starts as an empty LtData, so the float type and the 0.5 read back below must have been
    // written by the GetArg stub.
    const LtNat32 back = program.Put(LtData{});
    EXPECT_EQ(program.Call("LiSkyTypeGetArg", {VmWord(key), VmWord(1), VmWord(back)}, &result), 0u);
    EXPECT_EQ(program.Get<LtData>(back).type, LtTypeFloat);
    EXPECT_EQ(program.Get<LtData>(back).value.d, 0.5);
    // The sun's light under that sky: half the default sky's.
    const LtNat32 lux = program.Put(0.0);
    const LtNat32 colour = program.Place(3 * sizeof(double));
    EXPECT_EQ(program.Call("LiSunIntensity",
                           {VmReal(90), VmWord(0), VmWord(key), VmWord(5), VmWord(lux), VmWord(colour)},
                           &result),
              0u);
    double expected = 0, rgb[3];
    // The reference is the same call made directly, with a null sky type for the default sky. The
    // program's sky has argument 1 set to 0.5, hence the division by 2 below.
    ASSERT_EQ(LiSunIntensity(90, nullptr, nullptr, 5, &expected, rgb), 0u);
    EXPECT_DOUBLE_EQ(program.Get<double>(lux), expected / 2);
    // A host address or a made-up key is no sky type.
    for (LtNat32 word : {0u, 12u, key + 1}) {
        EXPECT_EQ(program.Call("LiSkyTypeSetDefault", {VmWord(word)}, &result), 0x20000012u) << word;
        EXPECT_EQ(result.value.n32, 0x20000012u);
    }
    // The angles are compared exactly, because the stub is expected to pass the same inputs on to
    // the function called directly below.
    const LtNat32 altitude = program.Put(0.0), azimuth = program.Put(0.0);
    EXPECT_EQ(program.Call("LiSunPosition",
                           {VmReal(51.5), VmReal(0), VmWord(0), VmWord(altitude), VmWord(azimuth)}, &result),
              0u);
    double a = 0, z = 0;
    ASSERT_EQ(LiSunPosition(51.5, 0, nullptr, &a, &z), 0u);
    EXPECT_EQ(program.Get<double>(altitude), a);
    EXPECT_EQ(program.Get<double>(azimuth), z);
    EXPECT_EQ(program.Call("LiSkyTypeDestroy", {VmWord(key)}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    // The key is stale now.
    EXPECT_EQ(program.Call("LiSkyTypeSetDefault", {VmWord(key)}, &result), 0x20000012u);
}
