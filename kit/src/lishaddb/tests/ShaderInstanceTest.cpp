// Shader instances: creation, checked argument stores, copies,
// comparisons, replacement, resets and the entry calls.
#include "ShaderDbFixture.h"
#include "sd_vars.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Wraps a shader handle as an argument value. A null handle gives an empty shader argument, which
// serves as a default or start value. The shader itself is not copied here, and the tests destroy
// inner shaders themselves.
LtData Shader(LtShader s)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = s;
    return d;
}

// An enumeration constraint over the values.
RlParamConstraint *OneOf(std::initializer_list<LtNat32> values)
{
    RlParamConstraint *c = LiParamConstraintCreate(LtTypeEnum, 2);
    auto *list = static_cast<LtNat32 *>(LiAllocate(values.size() * sizeof(LtNat32)));
    std::copy(values.begin(), values.end(), list);
    LtData count = Nat(static_cast<LtNat32>(values.size())), array = RlDataPointer(list);
    const LtData *args[] = {&count, &array, nullptr, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

// Hangs a constraint in a slot of a parameter, which the caller gets through the last field of an
// argument given to FakeShaderConstruct. A failed ASSERT here ends only this helper, not the
// calling test.
void Attach(RlParameter *p, LtNat32 slot, RlParamConstraint *c)
{
    LtData value = RlDataPointer(c);
    ASSERT_EQ(LiParameterOverride(p, slot, &value), 0u);
}

class ShaderInstanceTest : public ShaderDbTest
{};

TEST_F(ShaderInstanceTest, UnknownPrototypeIsReported)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    EXPECT_EQ(LiShaderCreate(0x50002, "velvet"), nullptr);
    ASSERT_EQ(RecordedWith(242).size(), 1u);
    EXPECT_STREQ(RecordedWith(242)[0].arguments[0].value.str, "velvet");
    EXPECT_EQ(RecordedWith(242)[0].arguments[1].value.i32, 0x50002);
    LtShader a = LiShaderCreate(0x50002, "matte"), b = LiShaderCreate(0x50002, "matte");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LiShaderGetId(b), LiShaderGetId(a) + 1);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(a, &shaderClass, &name, &count, &names), 0u);
    EXPECT_EQ(shaderClass, 0x50002u);
    EXPECT_STREQ(name, "matte");
    // The hidden "reflectance kt" is not listed.
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "ambient");
    EXPECT_STREQ(names[1], "diffuse");
    LtData value{};
    ASSERT_EQ(LiShaderGetArg(a, "diffuse", &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeFloat));
    EXPECT_DOUBLE_EQ(value.value.d, 0.9);
    EXPECT_EQ(LiShaderEnquire(nullptr, &shaderClass, &name, &count, &names), 18u);
    EXPECT_EQ(shaderClass, 0u);
    EXPECT_EQ(RecordedWith(253).size(), 1u);
    LiShaderDestroy(a);
    LiShaderDestroy(b);
    EXPECT_EQ(LiShaderDestroy(nullptr), 18u);
    EXPECT_EQ(RecordedWith(244).size(), 1u);
}

TEST_F(ShaderInstanceTest, TypeCheckOfTheStore)
{
    ASSERT_EQ(
        FakeShaderConstruct({.shaderClass = 0x50002,
                             .name = "typed",
                             .arguments = {{"real", Real(0.5, LtTypeDouble)}, {"inner", Shader(nullptr)}}}),
        0u);
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShader s = LiShaderCreate(0x50002, "typed"), inner = LiShaderCreate(0x50001, "plain");
    // Each row sets a check mode, stores one value and tells the outcome. A natural number is
    // refused for a real in the modes tried, 0 included, while a float goes into the double
    // argument quietly and keeps its float type. A generic pointer for a shader argument depends
    // on the mode: 15 refuses it, 0 takes it silently, 1 takes it with message 258. Once taken, it
    // is stored as LtTypeShader.
    struct Case
    {
        LtNat32 mode;
        const char *argument;
        LtData value;
        LtStatus status;
        LtNat32 storedType;
        bool posted;
    } cases[] = {
        {15, "real", Nat(2), 18, LtTypeDouble, true},
        {0, "real", Nat(2), 18, LtTypeDouble, true},
        {1, "real", Nat(2), 18, LtTypeDouble, true},
        {2, "real", Nat(2), 18, LtTypeDouble, true},
        {15, "real", Real(0.25), 0, LtTypeFloat, false},
        {15, "inner", RlDataPointer(inner), 18, LtTypeShader, true},
        {0, "inner", RlDataPointer(inner), 0, LtTypeShader, false},
        {1, "inner", RlDataPointer(inner), 0, LtTypeShader, true},
    };
    for (const Case &c : cases) {
        RecordDiagnostics();
        LtData reset = std::strcmp(c.argument, "real") == 0 ? Real(0.5, LtTypeDouble) : Shader(nullptr);
        // The start value goes back in under mode 0, so a row does not depend on the mode or the
        // value that the row before it left behind.
        ASSERT_EQ(Control(0x9B0001, Nat(0, LtTypeBitfield)), 0u);
        ASSERT_EQ(LiShaderSetArg(s, c.argument, &reset), 0u);
        ASSERT_EQ(Control(0x9B0001, Nat(c.mode, LtTypeBitfield)), 0u);
        EXPECT_EQ(LiShaderSetArg(s, c.argument, &c.value), c.status) << c.mode << " " << c.argument;
        EXPECT_EQ(RecordedWith(258).size(), c.posted ? 1u : 0u) << c.mode << " " << c.argument;
        LtData stored{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &stored), 0u);
        EXPECT_EQ(stored.type, c.storedType) << c.mode << " " << c.argument;
        if (c.status == 0 && c.storedType == LtTypeShader) {
            EXPECT_EQ(stored.value.ptr, inner);
        }
        if (c.status != 0) {
            EXPECT_EQ(std::memcmp(&stored, &reset, sizeof stored), 0) << "the old value stays";
        }
    }
    // Recording started anew in each row, so only the last row is left here: mode 1 with a generic
    // pointer for "inner". The message gives the offered type at 0, the names of argument and
    // shader at 2 and 3, and the declared type at 4.
    auto found = RecordedWith(258);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].status, 0x20000000u);
    ASSERT_EQ(found[0].arguments.size(), 6u);
    EXPECT_EQ(found[0].arguments[0].value.i32, LtTypeGenericPtr);
    EXPECT_STREQ(found[0].arguments[2].value.str, "inner");
    EXPECT_STREQ(found[0].arguments[3].value.str, "typed");
    EXPECT_EQ(found[0].arguments[4].value.i32, LtTypeShader);
    LiShaderDestroy(s);
    LiShaderDestroy(inner);
}

TEST_F(ShaderInstanceTest, ConstraintsOfTheStore)
{
    RlParameter *choice = nullptr;
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "choosy",
                                   .arguments = {{"choice", Nat(1, LtTypeEnum), 1, 0x07040300, 0, &choice}}}),
              0u);
    // Slot 4 gets the wider list and slot 3 a narrower one within it, so 1 passes both, 2 passes
    // only slot 4, and 3 passes neither.
    Attach(choice, 4, OneOf({1, 2}));
    Attach(choice, 3, OneOf({1}));
    LtShader s = LiShaderCreate(0x50002, "choosy");
    // The outcome follows the bits of the mode. With mode 3 the value 3 goes in unreported; mode 7
    // adds the bit 4, and message 1193 is recorded; mode 15 adds the bit 8, and the store is
    // refused, leaving 1. The value 2 breaks only slot 3: with 31 and 63 it is recorded as 1195
    // and stored all the same. For the value 3 under mode 63 just 1193 is recorded, though it is
    // outside both lists.
    struct Case
    {
        LtNat32 mode;
        LtNat32 value;
        LtStatus status;
        LtNat32 stored;
        size_t first, second;
    } cases[] = {
        {15, 3, 18, 1, 1, 0}, {63, 3, 18, 1, 1, 0}, {63, 2, 0, 2, 0, 1},
        {7, 3, 0, 3, 1, 0},   {3, 3, 0, 3, 0, 0},   {31, 2, 0, 2, 0, 1},
    };
    for (const Case &c : cases) {
        // The stored value is put back to 1 in mode 0, and recording starts after that, so the
        // counts below belong to the one store under test.
        LtData one = Nat(1, LtTypeEnum);
        ASSERT_EQ(Control(0x9B0001, Nat(0, LtTypeBitfield)), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "choice", &one), 0u);
        ASSERT_EQ(Control(0x9B0001, Nat(c.mode, LtTypeBitfield)), 0u);
        RecordDiagnostics();
        LtData value = Nat(c.value, LtTypeEnum), stored{};
        EXPECT_EQ(LiShaderSetArg(s, "choice", &value), c.status) << c.mode << " " << c.value;
        LiShaderGetArg(s, "choice", &stored);
        EXPECT_EQ(stored.value.n32, c.stored) << c.mode << " " << c.value;
        EXPECT_EQ(RecordedWith(1193).size(), c.first) << c.mode << " " << c.value;
        EXPECT_EQ(RecordedWith(1195).size(), c.second) << c.mode << " " << c.value;
    }
    LiShaderDestroy(s);
}

TEST_F(ShaderInstanceTest, StringArgumentsAreOwnedCopies)
{
    ASSERT_EQ(FakeShaderConstruct(
                  {.shaderClass = 0x50001, .name = "texts", .arguments = {{"file", RlDataText("a")}}}),
              0u);
    LtShader s = LiShaderCreate(0x50001, "texts");
    char text[] = "image.png";
    LtData value = RlDataText(text), first{}, second{};
    ASSERT_EQ(LiShaderSetArg(s, "file", &value), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "file", &first), 0u);
    EXPECT_NE(first.value.str, text);
    EXPECT_STREQ(first.value.str, "image.png");
    ASSERT_EQ(LiShaderSetArg(s, "file", &value), 0u);
    LiShaderGetArg(s, "file", &second);
    // Storing an equal text leaves the stored string at the same address.
    EXPECT_EQ(second.value.str, first.value.str);
    // The new text is as long as "image.png", nine characters and the end mark, so it just fits
    // the array; a longer one would run over it. The store is given the same address with new
    // contents and must go by the contents.
    std::strcpy(text, "other.png");
    ASSERT_EQ(LiShaderSetArg(s, "file", &value), 0u);
    LiShaderGetArg(s, "file", &second);
    EXPECT_STREQ(second.value.str, "other.png");
    LtData none = RlDataText(nullptr);
    ASSERT_EQ(LiShaderSetArg(s, "file", &none), 0u);
    LiShaderGetArg(s, "file", &second);
    EXPECT_EQ(second.value.str, nullptr);
    LiShaderDestroy(s);
}

TEST_F(ShaderInstanceTest, PredefinedArgumentsAreTheHiddenOnes)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    LtShader s = LiShaderCreate(0x50002, "matte");
    LtData value = Real(0.7);
    int found = 5;
    // "ambient" exists but is visible, so the call answers 0, sets found to 0 and leaves the value
    // at 0.1. A caller has to look at found, as the status does not tell whether anything was
    // stored.
    EXPECT_EQ(LiShaderSetPredefinedArg(s, "ambient", &value, &found), 0u);
    EXPECT_EQ(found, 0);
    LtData out{};
    LiShaderGetArg(s, "ambient", &out);
    EXPECT_DOUBLE_EQ(out.value.d, 0.1);
    EXPECT_EQ(LiShaderSetPredefinedArg(s, "reflectance kt", &value, &found), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(LiShaderGetPredefinedArg(s, "reflectance kt", &out, &found), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(out.value.d, 0.7);
    EXPECT_EQ(LiShaderGetPredefinedArg(s, "absent", &out, &found), 0u);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeNull));
    // Reading an absent name answers 0 with found at 0, but storing to one answers 0x20000012.
    EXPECT_EQ(LiShaderSetPredefinedArg(s, "absent", &value, &found), 0x20000012u);
    LiShaderDestroy(s);
}

TEST_F(ShaderInstanceTest, CompareCopyAndIds)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    ASSERT_EQ(FakeShaderPlastic(), 0u);
    LtShader a = LiShaderCreate(0x50002, "matte"), b = LiShaderCreate(0x50002, "matte"),
             other = LiShaderCreate(0x50002, "plastic");
    LtNat32 result = 9;
    const char *const *list = nullptr;
    // Instances of different prototypes give the result 1, the same number as one differing
    // argument. When the list of names is asked for as well, the call answers 18.
    EXPECT_EQ(LiShaderCompare(a, other, &result, nullptr), 0u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(LiShaderCompare(a, other, &result, &list), 18u);
    EXPECT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u);
    LtData value = Real(0.3);
    ASSERT_EQ(LiShaderSetArg(a, "diffuse", &value), 0u);
    EXPECT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_EQ(result, 1u);
    ASSERT_EQ(LiShaderCompare(a, b, &result, &list), 0u);
    ASSERT_EQ(result, 1u);
    EXPECT_STREQ(list[0], "diffuse");
    LtShader copy = LiShaderCopy(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(LiShaderGetId(copy), LiShaderGetId(a));
    EXPECT_EQ(LiShaderCompare(a, copy, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u);
    LtData out{};
    LiShaderGetArg(copy, "diffuse", &out);
    EXPECT_DOUBLE_EQ(out.value.d, 0.3);
    EXPECT_EQ(LiShaderSetId(copy, 900), 0u);
    EXPECT_EQ(LiShaderGetId(copy), 900u);
    EXPECT_EQ(LiShaderCopy(nullptr), nullptr);
    EXPECT_EQ(RecordedWith(246).size(), 1u);
    for (LtShader s : {a, b, other, copy})
        LiShaderDestroy(s);
}

TEST_F(ShaderInstanceTest, ComparisonListHoldsTheFirstThirtyTwoDifferences)
{
    std::vector<std::string> names;
    FakeShaderDefinition wide{.shaderClass = 0x50002, .name = "wide"};
    // The names run from k100 to k139. Three digits each keep their order the same whether they
    // are taken as made or by alphabet.
    for (int i = 0; i < 40; ++i)
        names.push_back("k" + std::to_string(100 + i));
    // This is a loop of its own because the c_str() pointers are good only once names has stopped
    // growing; a reallocation in the loop above could move the strings.
    for (const std::string &n : names)
        wide.arguments.push_back({n.c_str(), Real(0)});
    ASSERT_EQ(FakeShaderConstruct(wide), 0u);
    LtShader a = LiShaderCreate(0x50002, "wide"), b = LiShaderCreate(0x50002, "wide");
    // The result counts each difference, while the list stops at 32 names. With 32 differing
    // arguments the status is 0; with 33 the result is 33, and the status 0x20000000 tells that
    // the list is not whole.
    struct Case
    {
        int differing;
        LtStatus status;
    } cases[] = {{32, 0}, {33, 0x20000000}, {40, 0x20000000}};
    for (const Case &c : cases) {
        for (int i = 0; i < c.differing; ++i) {
            // 1 + i is never 0, the default that b keeps, so each argument set here is a
            // difference. Values from earlier cases stay in place, which is why the cases must
            // come in growing order.
            LtData value = Real(1 + i);
            ASSERT_EQ(LiShaderSetArg(a, names[i].c_str(), &value), 0u);
        }
        LtNat32 result = 0;
        const char *const *list = nullptr;
        EXPECT_EQ(LiShaderCompare(a, b, &result, &list), c.status) << c.differing;
        EXPECT_EQ(result, static_cast<LtNat32>(c.differing));
        for (int i = 0; i < 32; ++i)
            EXPECT_STREQ(list[i], names[i].c_str());
    }
    LiShaderDestroy(a);
    LiShaderDestroy(b);
}

TEST_F(ShaderInstanceTest, VisibleArgumentsOfALaterInterfaceKeepTheirOwnValues)
{
    // "old" is superseded at the second version by a withdrawn definition:
    // the second interface lists "kept" alone.
    RlParameter *withdrawn = nullptr;
    // The history ties together definitions 0 and 2, the two of "old". The one at 2 belongs to the
    // later version and carries the additional flag 0x8.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "thinned",
                                   .versions = {0x06000000, 0x07040300},
                                   .arguments = {{"old", Real(1), 1, 0x06000000},
                                                 {"kept", Real(2), 1, 0x06000000},
                                                 {"old", Real(1), 1 | 0x8, 0x07040300, 0, &withdrawn}},
                                   .histories = {{0, 2}}}),
              0u);
    LtShader s = LiShaderCreate(0x50001, "thinned");
    LtNat32 count = 0;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(s, nullptr, nullptr, &count, &names), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(names[0], "kept");
    // Entry 10 stores by place in the visible list, where "kept" is number 0. In the data block
    // "kept" is number 1, behind "old". Without the step from one numbering to the other, the 5
    // would land on "old", and the check further down that it is still 1 would fail.
    LtData block[2] = {Nat(0), Real(5)};
    ASSERT_EQ(LiShaderExecuteEntry(s, 10, block), 0u);
    LtData out{};
    ASSERT_EQ(RlShaderArgGetValueByIndex(s, 0, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 5);
    LiShaderGetArg(s, "kept", &out);
    EXPECT_DOUBLE_EQ(out.value.d, 5);
    ASSERT_EQ(RlShaderDataGetItem(LiShaderGetData(s), 1, 0, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 1) << "the superseded argument keeps its value";
    LtShader copy = LiShaderCopy(s);
    ASSERT_EQ(RlShaderDataGetItem(LiShaderGetData(copy), 1, 0, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 1);
    ASSERT_EQ(RlShaderDataGetItem(LiShaderGetData(copy), 1, 1, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 5);
    LiShaderDestroy(copy);
    LiShaderDestroy(s);
    // The withdrawn definition is destroyed by the test itself, after the instances are gone.
    LiParameterDestroy(withdrawn, 0);
}

// The entries are plain functions with no place for a test's own state, so counts and records are
// kept in globals. A test must clear them before the step it watches.
int g_resets = 0;

LtStatus CountReset(void *)
{
    ++g_resets;
    return 0;
}

TEST_F(ShaderInstanceTest, ResetTakesTheLargestReflectanceOfItsShaderArguments)
{
    const FakeShaderEntry reset{4, reinterpret_cast<LtFunc>(CountReset)};
    FakeShaderDefinition layer{.shaderClass = 0x50002,
                               .name = "layer",
                               .arguments = {{"reflectance kt", Real(0), 1 | 0x4}},
                               .entries = {reset}};
    layer.defaultFlags[0] = 2;
    layer.defaultFlags[1] = 0x20;
    ASSERT_EQ(FakeShaderConstruct(layer), 0u);
    FakeShaderDefinition mix{.shaderClass = 0x50002,
                             .name = "mix",
                             .arguments = {{"first", Shader(nullptr)},
                                           {"second", Shader(nullptr)},
                                           {"reflectance kt", Real(0), 1 | 0x4}},
                             .entries = {reset}};
    mix.defaultFlags[1] = 0x4;
    mix.defaultFlags[4] = 0x10 | 0x300;
    ASSERT_EQ(FakeShaderConstruct(mix), 0u);
    LtShader a = LiShaderCreate(0x50002, "layer"), b = LiShaderCreate(0x50002, "layer"),
             m = LiShaderCreate(0x50002, "mix");
    int found = 0;
    LtData kt = Real(0.2);
    LiShaderSetPredefinedArg(a, "reflectance kt", &kt, &found);
    kt = Real(0.5);
    LiShaderSetPredefinedArg(b, "reflectance kt", &kt, &found);
    LtData va = Shader(a), vb = Shader(b);
    ASSERT_EQ(LiShaderSetArg(m, "first", &va), 0u);
    ASSERT_EQ(LiShaderSetArg(m, "second", &vb), 0u);
    g_resets = 0;
    // One call resets the two layers as well as the mix, which makes three. The larger of 0.2 and
    // 0.5 goes into the hidden argument of the mix.
    ASSERT_EQ(LiShaderReset(m), 0u);
    EXPECT_EQ(g_resets, 3);
    LtData out{};
    ASSERT_EQ(LiShaderGetPredefinedArg(m, "reflectance kt", &out, &found), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.5);
    // Flag words of the layers are joined to those of the mix by OR: 0x4 with 0x20 gives 0x24 in
    // word 1, and word 0 gets the layers' 2 though the mix set none. Word 4 keeps the mix's own
    // 0x310.
    LtNat32 flags = 0;
    LiShaderGetFlags(m, 1, &flags);
    EXPECT_EQ(flags, 0x24u);
    LiShaderGetFlags(m, 0, &flags);
    EXPECT_EQ(flags, 2u);
    LiShaderGetFlags(m, 4, &flags);
    EXPECT_EQ(flags, 0x310u);
    // Without a reset entry the reset answers 18.
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShader plain = LiShaderCreate(0x50001, "plain");
    EXPECT_EQ(LiShaderReset(plain), 18u);
    EXPECT_EQ(LiShaderExecuteEntry(plain, 11, nullptr), 18u);
    // The same shader answers 0 for entry 1, so the 18 marks a missing entry and not a bad shader.
    EXPECT_EQ(LiShaderExecuteEntry(plain, 1, nullptr), 0u);
    EXPECT_EQ(LiShaderExecuteEntry(plain, 4, nullptr), 18u);
    for (LtShader s : {a, b, m, plain})
        LiShaderDestroy(s);
}

std::vector<RlShaderAutoSetup *> g_seen;

// Notes which record is current while the entry runs. Reading it after the call would be too late
// for a record that is current during that call only.
LtStatus RecordSetup(void *)
{
    g_seen.push_back(LiShaderAutoSetupGet());
    return 0;
}

TEST_F(ShaderInstanceTest, AutomaticSetUpRecords)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50007,
                                   .name = "auto",
                                   .entries = {{15, reinterpret_cast<LtFunc>(RecordSetup)}}}),
              0u);
    ASSERT_EQ(FakeShaderMatte(), 0u);
    LtShader s = LiShaderCreate(0x50007, "auto"), matte = LiShaderCreate(0x50002, "matte");
    RlShaderAutoSetup *record = LiShaderAutoSetupCreate();
    LtData out{};
    struct Default
    {
        LtNat32 field;
        LtNat32 type;
    } defaults[] = {
        {1, LtTypeGenericPtr}, {2, LtTypeEnum}, {3, LtTypeDouble}, {4, LtTypeBoolean}, {5, LtTypeGenericPtr}};
    for (const Default &d : defaults) {
        ASSERT_EQ(LiShaderAutoSetupGetArg(record, d.field, &out), 0u);
        EXPECT_EQ(out.type, d.type) << d.field;
    }
    LiShaderAutoSetupGetArg(record, 3, &out);
    EXPECT_DOUBLE_EQ(out.value.d, 1.0);
    EXPECT_EQ(LiShaderAutoSetupGetArg(record, 6, &out), 2u);
    LtData style = RlDataPointer(matte);
    EXPECT_EQ(LiShaderAutoSetupSetArg(record, 5, &style), 0x40000012u);
    EXPECT_EQ(LiShaderAutoSetupSetArg(nullptr, 3, &out), 2u);
    g_seen.clear();
    ASSERT_EQ(LiShaderAutoSetupSet(record), 0u);
    // The entry runs three times and finds its record in three ways. A null argument uses the
    // record that was set, or the default once that one is destroyed, since destroying it also
    // unsets it. A record passed in is current for that call only.
    EXPECT_EQ(LiShaderAutoSetup(s, nullptr), 0u);
    ASSERT_EQ(LiShaderAutoSetupDestroy(record), 0u);
    EXPECT_EQ(LiShaderAutoSetupGet(), nullptr);
    EXPECT_EQ(LiShaderAutoSetup(s, nullptr), 0u);
    RlShaderAutoSetup *lent = LiShaderAutoSetupCreate();
    EXPECT_EQ(LiShaderAutoSetup(s, lent), 0u);
    EXPECT_EQ(LiShaderAutoSetupGet(), nullptr);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0], record);
    EXPECT_EQ(g_seen[1], RlShaderAutoSetupDefault());
    EXPECT_EQ(g_seen[2], lent);
    // A shader without the entry does nothing.
    EXPECT_EQ(LiShaderAutoSetup(matte, lent), 0u);
    EXPECT_EQ(g_seen.size(), 3u);
    LiShaderAutoSetupDestroy(lent);
    LiShaderDestroy(s);
    LiShaderDestroy(matte);
}

int g_released = 0;

// Counts the releases and frees with LiDeallocate, so an attachment must come from LiAllocate, as
// it does in the test below.
LcUnknownElement *ReleaseAttachment(LcUnknownElement *handle)
{
    ++g_released;
    LiDeallocate(handle);
    return nullptr;
}

// The archive's release operation: it frees the attachment, so a second
// release of one handle is a double free.
LtStatus ArchiveCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // Serves only the reading of this one number; a set, a null place or another number is turned
    // away with 0x20000012.
    if (set || !value || code != 0x96041E)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(ReleaseAttachment);
    return 0;
}

LtStatus ArchiveInitialise()
{
    return 0;
}

LtStatus ArchiveEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.interfaceVersion = {LtTypeInt32, 8},
                                          .number = {LtTypeNat32, 150},
                                          .initialise = ArchiveInitialise,
                                          .name = "archive release",
                                          .callBacks = ArchiveCallBacks,
                                          .version = {LtTypeNat32, 0x07040300}};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Installs the module above, so that an attachment put on an instance is released through
// ReleaseAttachment and can be counted.
class ArchivedShaderTest : public ShaderDbTest
{
    void InstallMore() override { ASSERT_EQ(LiInstallModule(ArchiveEntry), 0u); }
};

TEST_F(ArchivedShaderTest, ReplaceReleasesTheAttachmentOnce)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    ASSERT_EQ(FakeShaderPlastic(), 0u);
    LtShader s = LiShaderCreate(0x50002, "matte");
    *RlShaderArchiveSlot(s) = LiAllocate(16);
    g_released = 0;
    LtNat32 before = RlShaderChangeCountGet();
    LtNat32 id = LiShaderGetId(s);
    // Replacing swaps the prototype within the same instance: handle and id stay, the values
    // become those of "plastic", and the change counter goes up by one. The attachment is released
    // and its slot cleared; were the slot left set, the destroy at the end would release the
    // attachment a second time.
    ASSERT_EQ(LiShaderReplace(s, "plastic"), 0u);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(*RlShaderArchiveSlot(s), nullptr);
    EXPECT_EQ(RlShaderChangeCountGet(), before + 1);
    EXPECT_EQ(LiShaderGetId(s), id);
    const char *name = nullptr;
    LiShaderEnquire(s, nullptr, &name, nullptr, nullptr);
    EXPECT_STREQ(name, "plastic");
    LtData out{};
    ASSERT_EQ(LiShaderGetArg(s, "specular", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.5);
    EXPECT_EQ(LiShaderReplace(s, "velvet"), 18u);
    EXPECT_EQ(Texts(632), "velvet");
    EXPECT_EQ(LiShaderDestroy(s), 0u);
    EXPECT_EQ(g_released, 1);
}

TEST_F(ShaderInstanceTest, ManyCyclesLeaveNothingBehind)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    ASSERT_EQ(FakeShaderPlastic(), 0u);
    ASSERT_EQ(FakeShaderConstruct(
                  {.shaderClass = 0x50002, .name = "texts", .arguments = {{"file", RlDataText("a")}}}),
              0u);
    LtData text = RlDataText("map.png");
    for (int i = 0; i < 10000; ++i) {
        // Even rounds start with "texts", which holds a string, and odd ones with "matte".
        // Replacing the copy by "plastic" therefore has a string to drop in the even rounds, and
        // in those same rounds s is replaced by its own prototype.
        LtShader s = LiShaderCreate(0x50002, i % 2 ? "matte" : "texts");
        if (i % 2 == 0) {
            ASSERT_EQ(LiShaderSetArg(s, "file", &text), 0u);
        }
        LtShader copy = LiShaderCopy(s);
        ASSERT_EQ(LiShaderReplace(copy, "plastic"), 0u);
        ASSERT_EQ(LiShaderReplace(s, "texts"), 0u);
        // The count goes from 1 to 2 and back to 1, so the creator's reference is still there for
        // the destroy to take.
        LiShaderIncrementReferenceCount(s);
        EXPECT_EQ(LiShaderDecrementReferenceCount(s), 1u);
        ASSERT_EQ(LiShaderDestroy(s), 0u);
        ASSERT_EQ(LiShaderDestroy(copy), 0u);
    }
}

TEST_F(ShaderInstanceTest, ChangeCounter)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    LtShader s = LiShaderCreate(0x50002, "matte");
    LtNat32 start = RlShaderChangeCountGet();
    LtData value = Real(0.2);
    ASSERT_EQ(LiShaderSetArg(s, "ambient", &value), 0u);
    EXPECT_EQ(RlShaderChangeCountGet(), start + 1);
    LtData wrong = Nat(1);
    EXPECT_EQ(LiShaderSetArg(s, "ambient", &wrong), 18u);
    EXPECT_EQ(RlShaderChangeCountGet(), start + 1);
    // The call answers the old number: it gives start + 1 while the counter moves on to start + 2.
    // The jump then adds 0xFFFFF, and the reset goes to 1, not to 0.
    EXPECT_EQ(RlShaderChangeCountIncrement(), start + 1);
    RlShaderChangeCountJump();
    EXPECT_EQ(RlShaderChangeCountGet(), start + 2 + 0xFFFFF);
    RlShaderChangeCountReset();
    EXPECT_EQ(RlShaderChangeCountGet(), 1u);
    LiShaderDestroy(s);
}

} // namespace

namespace
{

int g_upgrades = 0;

// Counts its calls and touches no value, so the 5 read later was not put there by this function.
LtStatus CountUpgrade(void *)
{
    ++g_upgrades;
    return 0;
}

TEST_F(ShaderInstanceTest, ValuesAreCarriedToTheVersionInForce)
{
    // "k" changed its default at the second version: both definitions stay,
    // one in each interface.
    ASSERT_EQ(
        FakeShaderConstruct({.shaderClass = 0x50002,
                             .name = "aged",
                             .versions = {0x06000000, 0x07040300},
                             .arguments = {{"k", Real(1), 1, 0x06000000}, {"k", Real(2), 1, 0x07040300}},
                             .histories = {{0, 1}}}),
        0u);
    // Entry 16 is not given as a bare function. It is a pair of function and version number,
    // wrapped in a value of type LtTypeData that points to the pair. The pair stays on the stack
    // until the test ends, past the last use of the instances.
    LtData pair[2] = {{}, Nat(0x07040300, LtTypeEnum)};
    pair[0].type = LtTypeFunc;
    pair[0].value.func = reinterpret_cast<LtFunc>(CountUpgrade);
    LtData upgrade{};
    upgrade.type = LtTypeData;
    upgrade.value.ptr = pair;
    ASSERT_EQ(LiShaderSetEntry(16, &upgrade), 0u);
    LtShader s = LiShaderCreate(0x50002, "aged");
    LtData out{};
    ASSERT_EQ(LiShaderGetArg(s, "k", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 2);
    LtData five = Real(5);
    ASSERT_EQ(LiShaderSetArg(s, "k", &five), 0u);
    g_upgrades = 0;
    // The older version comes into force after the instance was made and filled under the newer
    // one. The read that follows gives 5, neither the older default 1 nor the newer default 2, and
    // the upgrade function has run once.
    ASSERT_EQ(Control(0x9B0002, Nat(0x06000000, LtTypeEnum)), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "k", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 5) << "the older definition took the value";
    EXPECT_EQ(g_upgrades, 1);
    // A fresh instance under the older version reads that version's
    // default.
    LtShader fresh = LiShaderCreate(0x50002, "aged");
    ASSERT_EQ(LiShaderGetArg(fresh, "k", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 1);
    LiShaderDestroy(fresh);
    LiShaderDestroy(s);
}

} // namespace

namespace
{

TEST_F(ShaderInstanceTest, AnInstanceWithoutItsDataBlockRefusesArguments)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    LtShader s = LiShaderCreate(0x50002, "matte"), other = LiShaderCreate(0x50002, "matte");
    // Entry 8 takes the data block away while the handle stays usable. The calls below then answer
    // 18 or null, except the read of a predefined argument, which answers 0 and tells it through
    // found alone.
    ASSERT_EQ(LiShaderExecuteEntry(s, 8, nullptr), 0u);
    EXPECT_EQ(LiShaderGetData(s), nullptr);
    LtData value = Real(0.5), out{};
    LtNat32 result = 0;
    int found = 0;
    EXPECT_EQ(LiShaderSetArg(s, "ambient", &value), 18u);
    EXPECT_EQ(LiShaderGetArg(s, "ambient", &out), 18u);
    EXPECT_EQ(LiShaderGetPredefinedArg(s, "reflectance kt", &out, &found), 0u);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(RlShaderArgGetValueByIndex(s, 0, &out), 18u);
    EXPECT_EQ(LiShaderCompare(s, other, &result, nullptr), 18u);
    EXPECT_EQ(LiShaderCopy(s), nullptr);
    EXPECT_EQ(LiShaderReset(s), 18u);
    // Entry 7 makes a new block, without defaults.
    ASSERT_EQ(LiShaderExecuteEntry(s, 7, nullptr), 0u);
    // The value is stored before it is read, as the new block has no default to fall back on.
    ASSERT_EQ(LiShaderSetArg(s, "ambient", &value), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "ambient", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.5);
    LiShaderDestroy(s);
    LiShaderDestroy(other);
}

} // namespace

namespace
{

TEST_F(ShaderInstanceTest, ParameterEnquiriesReadBothConstraints)
{
    RlParameter *choice = nullptr;
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "enquired",
                                   .arguments = {{"choice", Nat(1, LtTypeEnum), 1, 0x07040300, 0, &choice},
                                                 {"plain", Real(1)}}}),
              0u);
    Attach(choice, 4, OneOf({1, 2, 3}));
    LtShader s = LiShaderCreate(0x50002, "enquired");
    // Pairs each enquiry with the type and value it must give. Slot 3 is empty, which shows as
    // "None" beside the list text of slot 4. "plain" has no constraint and is still answered with
    // status 0. An unknown argument name gives 0x20000012 but sets the type all the same, whereas
    // the enquiry 0x9B000D gives 18 and the null type.
    struct Case
    {
        const char *argument;
        LtNat32 enquiry;
        LtStatus status;
        LtNat32 type;
        LtNat32 value;
        const char *text;
    } cases[] = {
        {"choice", 0x9B0000, 0, LtTypeEnum, LtTypeEnum, nullptr},
        {"choice", 0x9B0001, 0, LtTypeEnum, 3, nullptr},
        {"choice", 0x9B0003, 0, LtTypeNat32, 3, nullptr},
        {"choice", 0x9B0006, 0, LtTypeEnum, 0, nullptr},
        {"choice", 0x9B0008, 0, LtTypeNat32, 0, nullptr},
        {"choice", 0x9B000B, 0, LtTypeString, 0, "{ 1, 2, 3 }"},
        {"choice", 0x9B000C, 0, LtTypeString, 0, "None"},
        {"plain", 0x9B0001, 0, LtTypeEnum, 0, nullptr},
        {"plain", 0x9B0004, 0, 17, 0, nullptr},
        {"plain", 0x9B0005, 0, LtTypeGenericPtr, 0, nullptr},
        {"absent", 0x9B0002, 0x20000012, LtTypeEnum, 0, nullptr},
        {"choice", 0x9B000D, 18, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData out{};
        EXPECT_EQ(LiShaderParameterEnquire(s, c.argument, c.enquiry, &out), c.status)
            << c.argument << " " << std::hex << c.enquiry;
        EXPECT_EQ(out.type, c.type) << c.argument << " " << std::hex << c.enquiry;
        if (c.text) {
            EXPECT_STREQ(out.value.str, c.text);
        } else if (c.type != LtTypeGenericPtr && c.type != 17) {
            EXPECT_EQ(out.value.n32, c.value) << c.argument << " " << std::hex << c.enquiry;
        }
    }
    LtData out = Nat(7);
    EXPECT_EQ(LiShaderParameterEnquire(nullptr, "choice", 0x9B0000, &out), 18u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeNull));
    LiShaderDestroy(s);
}

} // namespace

namespace
{

std::vector<std::pair<int, void *>> g_calls;

// An entry function is not told under which number it was called. The number is therefore a
// template argument, which makes a separate function for each entry. Entry 14 answers 0x20000000
// instead of 0, so the test can see that LiShaderInverse hands the status on.
template <int Code>
LtStatus Note(void *data)
{
    g_calls.emplace_back(Code, data);
    return Code == 14 ? 0x20000000 : 0;
}

TEST_F(ShaderInstanceTest, EntryCallsHandTheirEntriesTheData)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "entries",
                                   .arguments = {{"ka", Real(0.5)}},
                                   .entries = {{5, reinterpret_cast<LtFunc>(Note<5>)},
                                               {6, reinterpret_cast<LtFunc>(Note<6>)},
                                               {11, reinterpret_cast<LtFunc>(Note<11>)},
                                               {13, reinterpret_cast<LtFunc>(Note<13>)},
                                               {14, reinterpret_cast<LtFunc>(Note<14>)}}}),
              0u);
    g_calls.clear();
    LtShader s = LiShaderCreate(0x50002, "entries");
    void *data = LiShaderGetData(s);
    int alias = 0;
    EXPECT_EQ(LiShaderPrerender(s), 0u);
    EXPECT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(LiShaderAliasPrerender(s, &alias), 0u);
    EXPECT_EQ(LiShaderAliasPostrender(s, &alias), 0u);
    EXPECT_EQ(LiShaderInverse(s), 0x20000000u);
    // The list was cleared before the instance was made, so it covers creation as well as the
    // calls above, in order. The alias calls run the same entries 11 and 13 as the plain ones, but
    // with the caller's pointer in place of the instance's data.
    std::vector<std::pair<int, void *>> expected = {{5, data},    {11, data},   {13, data},
                                                    {11, &alias}, {13, &alias}, {14, data}};
    EXPECT_EQ(g_calls, expected);
    struct Missing
    {
        LtStatus (*call)(LtShader);
        LtNat32 message;
    } missing[] = {
        {LiShaderPrerender, 662}, {LiShaderPostrender, 978}, {LiShaderInverse, 989}, {LiShaderReset, 251}};
    for (const Missing &m : missing) {
        RecordDiagnostics();
        EXPECT_EQ(m.call(nullptr), 18u);
        EXPECT_EQ(RecordedWith(m.message).size(), 1u) << m.message;
    }
    EXPECT_EQ(LiShaderAliasPrerender(s, nullptr), 18u);
    // Flag words and visible values through the generic entry.
    LtData block[3] = {Nat(1), Nat(3), Nat(0x55)};
    ASSERT_EQ(LiShaderExecuteEntry(s, 12, block), 0u);
    LtNat32 flags = 0;
    LiShaderGetFlags(s, 3, &flags);
    EXPECT_EQ(flags, 0x55u);
    block[0] = Nat(0);
    block[2] = Nat(0);
    ASSERT_EQ(LiShaderExecuteEntry(s, 12, block), 0u);
    EXPECT_EQ(block[2].type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(block[2].value.n32, 0x55u);
    // Entry 9 reads by place in the visible list and puts the value behind the number. With one
    // argument, 0 is the only valid place and 1 answers 18.
    LtData read[2] = {Nat(0), {}};
    ASSERT_EQ(LiShaderExecuteEntry(s, 9, read), 0u);
    EXPECT_DOUBLE_EQ(read[1].value.d, 0.5);
    read[0] = Nat(1);
    EXPECT_EQ(LiShaderExecuteEntry(s, 9, read), 18u);
    g_calls.clear();
    LiShaderDestroy(s);
    // Destroying the instance calls entry 6 once with its data; the pointer is compared here as an
    // address only.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, void *>>{{6, data}}));
}

TEST_F(ShaderInstanceTest, DataItemsByKind)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "items",
                                   .arguments = {{"ka", Real(0.5)}},
                                   .uniforms = {{"tint", Real(0.25)}}}),
              0u);
    LtShader s = LiShaderCreate(0x50002, "items");
    void *data = LiShaderGetData(s);
    // The kind picks a group and the number an item in it. Kind 0 holds bitfields, of which 7 can
    // be read and 8 is refused; kinds 1 and 2 are the arguments and the uniforms, with one item
    // each here. Kinds 3 and 4 have no item 0 for this shader and answer 18, while kind 9 answers
    // 0 with the null type.
    struct Case
    {
        LtNat32 kind, number;
        LtStatus status;
        LtNat32 type;
    } gets[] = {{0, 7, 0, LtTypeBitfield},
                {0, 8, 18, 0},
                {1, 0, 0, LtTypeFloat},
                {1, 1, 18, 0},
                {2, 0, 0, LtTypeFloat},
                {3, 0, 18, 0},
                {4, 0, 18, 0},
                {5, 2, 0, LtTypeGenericPtr},
                {6, 0, 0, LtTypeGenericPtr},
                {7, 0, 0, LtTypeGenericPtr},
                {9, 0, 0, LtTypeNull}};
    for (const Case &c : gets) {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(data, c.kind, c.number, &out), c.status) << c.kind << " " << c.number;
        EXPECT_EQ(out.type, c.type) << c.kind << " " << c.number;
    }
    LtData value = Real(0.75), out{};
    // Storing is narrower than reading: kind 5 can be read but not set. An argument number past
    // the end answers 18, as it does when reading, whereas kind 12 answers 0.
    struct Set
    {
        LtNat32 kind, number;
        LtStatus status;
    } sets[] = {{1, 0, 0}, {2, 0, 0}, {0, 2, 0}, {3, 0, 18}, {5, 0, 18}, {8, 0, 18}, {1, 1, 18}, {12, 0, 0}};
    for (const Set &c : sets)
        EXPECT_EQ(RlShaderDataSetItem(data, c.kind, c.number, &value), c.status) << c.kind;
    ASSERT_EQ(LiShaderGetArg(s, "ka", &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.75);
    ASSERT_EQ(RlShaderUniformGetValue(s, 0, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 0.75);
    // A duplicated record shares the data and is freed alone.
    LtShader twin = RlShaderRecordDuplicate(s);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(LiShaderGetData(twin), data);
    RlShaderSetSlot(twin, 7);
    EXPECT_EQ(RlShaderGetSlot(twin), 7u);
    EXPECT_EQ(RlShaderGetSlot(s), 0u);
    // The twin's record is freed by itself and not through LiShaderDestroy, because s still uses
    // the shared data and is destroyed afterwards. The slot belongs to the record: 7 in the twin,
    // still 0 in s.
    RlShaderRecordFree(twin);
    LiShaderDestroy(s);
}

} // namespace
