// Shader classes, the database's module entry, its controls and callbacks,
// and the shader-class-list constraint.
#include "ShaderDbFixture.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Registers shader classes, sets and reads controls and queries the module entry, checking exact
// status codes and stored values. ShaderDbTest brings up a new kit for each test, so a full class
// table or a changed version in force does not reach the next one. Control codes go through the
// fixture's Control and ControlValue; the entry and callback tests fetch their functions from
// LiEntryShaderDatabase directly. Several refused calls are followed by a second read, since a
// refusal must leave the state as it was.
class ShaderClassTest : public ShaderDbTest
{};

TEST_F(ShaderClassTest, BuiltInAndReservedIdsAreRefused)
{
    // 0x50010 gets the same 18 as the built-in 0x50003 although it has no name, so the refusal
    // covers reserved ids too. Of the six calls with the name "glass", only the one for 0x700001
    // takes it.
    struct Case
    {
        LtNat32 id;
        LtStatus status;
    } cases[] = {{0x50003, 18}, {0x8C0001, 18}, {0x50000, 18}, {0x50010, 18}, {0x5FFFF, 18}, {0x700001, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LiShaderClassCreate(c.id, "glass"), c.status) << std::hex << c.id;
    EXPECT_STREQ(RlShaderClassName(0x50003), "transparency");
    EXPECT_STREQ(RlShaderClassName(0x8C0001), "interface");
    EXPECT_STREQ(RlShaderClassName(0x700001), "glass");
    EXPECT_EQ(RlShaderClassName(0x50010), nullptr);
}

TEST_F(ShaderClassTest, TheEleventhRegisteredClassDoesNotFit)
{
    // The database registered "interface" itself: nine more fill the table.
    static const char *const names[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
    for (LtNat32 i = 0; i < 9; ++i)
        ASSERT_EQ(LiShaderClassCreate(0x700001 + i, names[i]), 0u) << i;
    // One class from the database plus nine makes ten. This id is new, as the loop ended at
    // 0x700009, so the status comes from the full table and not from a duplicate.
    EXPECT_EQ(LiShaderClassCreate(0x700010, "eleventh"), 0x20000006u);
    EXPECT_EQ(RlShaderClassName(0x700010), nullptr);
    EXPECT_STREQ(RlShaderClassName(0x8C0001), "interface");
    for (LtNat32 i = 0; i < 9; ++i)
        EXPECT_STREQ(RlShaderClassName(0x700001 + i), names[i]);
    // A prototype of the last class fitted registers under it.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x700009, .name = "late"}), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x700009, "late"), 1);
}

TEST_F(ShaderClassTest, CheckModeControlKeepsItsRange)
{
    LtStatus status = 2;
    LtData mode = ControlValue(0x9B0001, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(mode.type, static_cast<LtNat32>(LtTypeBitfield));
    EXPECT_EQ(mode.value.n32, 15u);
    // The accepted range ends at 63, the six low bits: 64 is refused and the mode stays 15, then
    // 63 is taken and read back.
    EXPECT_EQ(Control(0x9B0001, Nat(64, LtTypeBitfield)), 0x20000002u);
    EXPECT_EQ(ControlValue(0x9B0001).value.n32, 15u);
    EXPECT_EQ(Control(0x9B0001, Nat(63, LtTypeBitfield)), 0u);
    EXPECT_EQ(ControlValue(0x9B0001).value.n32, 63u);
    // This code can be read but not set, and its value stays 2. 0x9B0099, by contrast, gives
    // 0x20000012 for set and get alike.
    EXPECT_EQ(Control(0x9B0003, Nat(1, LtTypeBitfield)), 0x20000102u);
    EXPECT_EQ(ControlValue(0x9B0003).value.n32, 2u);
    EXPECT_EQ(Control(0x9B0099, Nat(1)), 0x20000012u);
    ControlValue(0x9B0099, &status);
    EXPECT_EQ(status, 0x20000012u);
}

TEST_F(ShaderClassTest, VersionInForceMovesEveryPrototypeToItsInterfaceAtOrBefore)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "aged",
                                   .versions = {0x05060000, 0x06000000, 0x07040300},
                                   .arguments = {{"colour", Real(1), 1, 0x05060000}}}),
              0u);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "young",
                                   .versions = {0x06000000, 0x07040300},
                                   .arguments = {{"ka", Real(1), 1, 0x06000000}}}),
              0u);
    EXPECT_EQ(ControlValue(0x9B0002).value.n32, 0x07040300u);
    // Takes each prototype to its latest interface not after 0x05060300. For "aged" that is
    // 0x05060000, as 0x06000000 is already too late; "young" begins at 0x06000000, so nothing
    // qualifies and it stays at 0x07040300.
    EXPECT_EQ(Control(0x9B0002, Nat(0x05060300, LtTypeEnum)), 0u);
    LtData version = ControlValue(0x9B0002);
    EXPECT_EQ(version.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(version.value.n32, 0x05060300u);
    LtData current{};
    ASSERT_EQ(LiShaderPrototypeEnquire(RlShaderPrototypeFind(0x50001, "aged"), 0x9B0003, nullptr, &current),
              0u);
    EXPECT_EQ(current.value.n32, 0x05060000u);
    // A prototype with no interface that early keeps its own.
    ASSERT_EQ(LiShaderPrototypeEnquire(RlShaderPrototypeFind(0x50002, "young"), 0x9B0003, nullptr, &current),
              0u);
    EXPECT_EQ(current.value.n32, 0x07040300u);
    // A later setting moves the prototype forward again: the latest interface of "aged" that does
    // not pass 0x06100000 is 0x06000000.
    EXPECT_EQ(Control(0x9B0002, Nat(0x06100000, LtTypeEnum)), 0u);
    LiShaderPrototypeEnquire(RlShaderPrototypeFind(0x50001, "aged"), 0x9B0003, nullptr, &current);
    EXPECT_EQ(current.value.n32, 0x06000000u);
    // Refused with 18, so neither the version in force nor the prototype's interface may move.
    EXPECT_EQ(Control(0x9B0002, Nat(0x05050000, LtTypeEnum)), 18u);
    EXPECT_EQ(ControlValue(0x9B0002).value.n32, 0x06100000u);
    LiShaderPrototypeEnquire(RlShaderPrototypeFind(0x50001, "aged"), 0x9B0003, nullptr, &current);
    EXPECT_EQ(current.value.n32, 0x06000000u);
}

TEST_F(ShaderClassTest, EntryAnswersItsQueries)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    } numbers[] = {{3, LtTypeInt32, 8},           {4, LtTypeNat32, 155},  {13, LtTypeNat32, 0x07048328},
                   {15, LtTypeNat32, 0x418110F7}, {16, LtTypeBoolean, 0}, {7, LtTypeNull, 0}};
    for (const Case &c : numbers) {
        LtData answer{};
        EXPECT_EQ(LiEntryShaderDatabase(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        // Query 7 succeeds yet answers with LtTypeNull, so a status of 0 alone does not mean there
        // is a value to read.
        if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.value) << c.query;
        }
    }
    LtData answer{};
    LiEntryShaderDatabase(6, &answer);
    EXPECT_STREQ(answer.value.str, "lishaddb");
    LiEntryShaderDatabase(11, &answer);
    EXPECT_STREQ(answer.value.str, "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60");
    LiEntryShaderDatabase(14, &answer);
    EXPECT_STREQ(answer.value.str, "dud_");
    for (LtNat32 query : {1u, 2u, 5u, 8u, 9u, 10u, 12u, 20u}) {
        LtData f{};
        LiEntryShaderDatabase(query, &f);
        EXPECT_EQ(f.type, static_cast<LtNat32>(LtTypeFunc)) << query;
        EXPECT_NE(f.value.func, nullptr) << query;
    }
    LiEntryShaderDatabase(8, &answer);
    // The entry hands out functions without their signature, so each must be cast to its own type
    // first; a call through another type is undefined behaviour.
    EXPECT_EQ(reinterpret_cast<LtExecuteFunc>(answer.value.func)(0x9B0001), 18u);
    LiEntryShaderDatabase(20, &answer);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(answer.value.func)(), 0u);
}

TEST_F(ShaderClassTest, CallbackLookupHandsOutThreeFunctions)
{
    LtData entry{};
    LiEntryShaderDatabase(12, &entry);
    auto lookup = reinterpret_cast<LtCallBackFunc>(entry.value.func);
    LtFunc f = nullptr;
    // With 1 as first argument even 0x9B0001, which is found for 0 below, is refused. 0x9B0004
    // lies one past the three codes that yield a function.
    EXPECT_EQ(lookup(1, 0x9B0001, &f), 18u);
    EXPECT_EQ(lookup(0, 0x9B0004, &f), 18u);
    EXPECT_EQ(lookup(0, 0x9B0001, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(RlShaderGetDataFast));
    EXPECT_EQ(lookup(0, 0x9B0002, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(RlShaderPrototypeGetPending));
    EXPECT_EQ(lookup(0, 0x9B0003, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(RlShaderPrototypeExists));
    EXPECT_EQ(LiShadingDebugDump(), 0x20000102u);
}

// A shader-class-list constraint over the given ids.
RlParamConstraint *ClassList(std::initializer_list<LtNat32> ids)
{
    RlParamConstraint *c = LiParamConstraintCreate(LtTypeShader, 5);
    // The caller has to stop on null, because ASSERT macros need a function that returns void; the
    // modify status below is an EXPECT for the same reason.
    if (!c)
        return nullptr;
    auto *values = static_cast<LtNat32 *>(LiAllocate(ids.size() * sizeof(LtNat32)));
    std::copy(ids.begin(), ids.end(), values);
    // The list goes in as a count and a pointer: {0x50002, 0x123} becomes 2 and an array of two
    // ids.
    LtData count = Nat(static_cast<LtNat32>(ids.size())), list = RlDataPointer(values);
    const LtData *args[] = {&count, &list, nullptr, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

TEST_F(ShaderClassTest, ClassListConstraintNamesAndChecksClasses)
{
    RlParamConstraint *c = ClassList({0x50002, 0x123});
    ASSERT_NE(c, nullptr);
    LtData text{};
    ASSERT_EQ(LiParamConstraintEnquire(c, 0, &text), 0u);
    EXPECT_STREQ(text.value.str, "{ reflectance, UNKNOWN }");

    ASSERT_EQ(FakeShaderMatte(), 0u);
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShader matte = LiShaderCreate(0x50002, "matte"), plain = LiShaderCreate(0x50001, "plain");
    // Membership goes by the shader's class: matte is of 0x50002, which is listed, plain of
    // 0x50001, which is not. A null shader passes too.
    struct Case
    {
        LtShader shader;
        int valid;
    } cases[] = {{matte, 1}, {plain, 0}, {nullptr, 1}};
    for (const Case &k : cases) {
        LtData value{};
        value.type = LtTypeShader;
        value.value.ptr = k.shader;
        // Starts as neither answer, so a check that wrote nothing would show. The call returns 0
        // even for a shader that does not qualify; only this flag tells.
        int valid = -1;
        EXPECT_EQ(LiParamConstraintCheckValue(c, &value, &valid), 0u);
        EXPECT_EQ(valid, k.valid);
    }
    LiShaderDestroy(matte);
    LiShaderDestroy(plain);
    LiParamConstraintDestroy(c);
}

} // namespace
