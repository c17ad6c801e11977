// Shader prototypes: construction through the pending prototype, commits,
// the registry of each class, interfaces by version and reserved
// arguments.
#include "ShaderDbFixture.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Element of the name histories built by Names. The name is a block of its own, so a record
// consists of two allocations, and FreeName has to release both.
struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

// Element destructor handed to LiHistoryDestroy. The name goes first, because its pointer can't be
// read once the record itself is freed.
LtStatus FreeName(void *element, int)
{
    LiDeallocate(static_cast<NameRecord *>(element)->name);
    LiDeallocate(element);
    return 0;
}

// Builds a history with one record for each version, in the order given. Each record gets its own
// copy of the name, so FreeName can release records independently. The caller owns the result and
// destroys it with FreeName.
RlCollection *Names(LtNat32 shaderClass, const char *name, std::initializer_list<LtNat32> versions)
{
    RlCollection *history = LiHistoryCreate();
    for (LtNat32 v : versions) {
        auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
        // One byte more than the length for the terminator: "glass" takes 6.
        record->name = static_cast<char *>(LiAllocate(std::strlen(name) + 1));
        std::strcpy(record->name, name);
        record->tag = 0x1120;
        record->shaderClass = shaderClass;
        record->version = v;
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(LiHistoryAddElement(history, record), 0u);
    }
    return history;
}

// The argument names of a prototype's interface at a version.
std::vector<std::string> InterfaceNames(LtShaderPrototype p, LtNat32 version)
{
    // The version travels as an enum datum, and the enquiry 0x9B0004 answers with a collection of
    // parameters. A failed enquiry is reported here and normally leads to an empty list, because
    // the result datum starts zeroed.
    LtData at = Nat(version, LtTypeEnum), parameters{};
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, &at, &parameters), 0u);
    std::vector<std::string> names;
    auto *collection = static_cast<RlCollection *>(parameters.value.ptr);
    // Stays 0 when there is no collection, so the loop below is skipped.
    LtNat32 n = 0;
    if (collection)
        LiCollectionGetCount(collection, 0, &n);
    for (LtNat32 i = 0; i < n; ++i) {
        void *e = nullptr;
        LiCollectionGetElement(collection, 0, i, &e);
        LtData name{};
        // Item 2 of a parameter is its name; emplace_back copies the text, so the list doesn't
        // depend on the collection afterwards.
        LiParameterEnquire(static_cast<RlParameter *>(e), 2, &name);
        names.emplace_back(name.value.str);
    }
    return names;
}

using Strings = std::vector<std::string>;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ShaderPrototypeTest : public ShaderDbTest
{};

TEST_F(ShaderPrototypeTest, UnregisteredClassClearsThePendingSlot)
{
    // Fills the pending slot first. Without this the null check after the failed creation would
    // pass even if nothing had been cleared.
    ASSERT_EQ(FakeShaderPlain(), 0u);
    ASSERT_NE(RlShaderPrototypeGetPending(), nullptr);
    RlCollection *names = Names(0x50010, "glass", {0x07040300});
    // The creation fails, so the name history remains the test's to destroy at the end.
    EXPECT_EQ(LiShaderPrototypeCreate(0x50010, names, nullptr, nullptr, nullptr), 18u);
    ASSERT_EQ(RecordedWith(226).size(), 1u);
    EXPECT_EQ(RecordedWith(226)[0].arguments[0].value.i32, 0x50010);
    EXPECT_EQ(RecordedWith(226)[0].module, 155u);
    EXPECT_EQ(RlShaderPrototypeGetPending(), nullptr);
    LtData function{};
    function.type = LtTypeFunc;
    // With the slot empty there is no prototype to receive the entry, which gives 18 and message
    // 227.
    EXPECT_EQ(LiShaderSetEntry(5, &function), 18u);
    EXPECT_EQ(RecordedWith(227).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeCommit(18), 18u);
    EXPECT_EQ(Texts(1251), "???|???");
    EXPECT_EQ(RecordedWith(1251)[0].status, 18u);
    // The registered prototype of before is untouched.
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "plain"), 1);
    LiHistoryDestroy(names, FreeName);
}

TEST_F(ShaderPrototypeTest, FailedConstructionIsNotRegistered)
{
    // The forced status must come back unchanged from the construction, not turned into the
    // general 18.
    ASSERT_EQ(FakeShaderConstruct(
                  {.shaderClass = 0x50002, .name = "broken", .forceStatus = true, .status = 0x20000006}),
              0x20000006u);
    EXPECT_EQ(Texts(1251), "broken|reflectance");
    EXPECT_EQ(RlShaderPrototypeExists(0x50002, "broken"), 0);
    EXPECT_EQ(RlShaderPrototypeGetPending(), nullptr);
    // A second commit of the registered pending prototype registers nothing.
    ASSERT_EQ(FakeShaderMatte(), 0u);
    EXPECT_EQ(LiShaderPrototypeCommit(0), 0u);
    LtNat32 count = 0;
    // A null name pointer asks for the count alone.
    EXPECT_EQ(LiShaderGetPrototypes(0x50002, &count, nullptr), 0u);
    EXPECT_EQ(count, 1u);
}

TEST_F(ShaderPrototypeTest, EntryCodesWithoutACompiledSlot)
{
    // A lambda without captures converts to a plain function pointer, so the very same address can
    // be compared below.
    void (*const reset)() = [] {};
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001, .name = "entries", .entries = {{4, reset}}}), 0u);
    LtShader shader = LiShaderCreate(0x50001, "entries");
    ASSERT_NE(shader, nullptr);
    // 77 is a marker: code 1 answers with success but leaves the datum as it was, and only a value
    // put there beforehand can show that.
    LtData out = RlDataNat32(77);
    EXPECT_EQ(LiShaderGetEntry(shader, 1, &out), 0u);
    EXPECT_EQ(out.value.n32, 77u);
    for (LtNat32 code : {7u, 8u, 12u, 145u, 151u}) {
        // Starts the record afresh for each code; otherwise the second pass would find two
        // messages 228 where one is expected.
        RecordDiagnostics();
        EXPECT_EQ(LiShaderGetEntry(shader, code, &out), 18u) << code;
        ASSERT_EQ(RecordedWith(228).size(), 1u) << code;
        EXPECT_EQ(RecordedWith(228)[0].arguments[0].value.i32, static_cast<int32_t>(code));
    }
    EXPECT_EQ(LiShaderGetEntry(shader, 4, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeFunc));
    EXPECT_EQ(out.value.func, reset);
    // Code 6 has a compiled slot that was never filled, so it succeeds with a null function. The
    // codes in the loop have no such slot and fail.
    EXPECT_EQ(LiShaderGetEntry(shader, 6, &out), 0u);
    EXPECT_EQ(out.value.func, nullptr);
    LiShaderDestroy(shader);
}

TEST_F(ShaderPrototypeTest, DefinitionOlderThanEveryName)
{
    RlParameter *old = nullptr;
    // The argument dates from 0x05060000, before the first name version 0x06000000. With flags 1
    // that makes the whole construction fail, and nothing is registered.
    EXPECT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "too old",
                                   .versions = {0x06000000, 0x07040300},
                                   .arguments = {{"colour", Real(1), 1, 0x05060000, 0, &old}}}),
              18u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "too old"), 0);
    // The same dates with bit 2 added to the flags (1 | 2 = 3) are accepted, and the argument then
    // belongs to both interfaces.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "older",
                                   .versions = {0x06000000, 0x07040300},
                                   .arguments = {{"colour", Real(1), 1 | 2, 0x05060000}}}),
              0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "older");
    EXPECT_EQ(InterfaceNames(p, 0x06000000), Strings{"colour"});
    EXPECT_EQ(InterfaceNames(p, 0x07040300), Strings{"colour"});
}

TEST_F(ShaderPrototypeTest, ArgumentsAppearFromTheirVersionOnAndWithdrawnOnesNowhere)
{
    RlParameter *withdrawn = nullptr;
    // Three name versions make three interfaces. "ka" is there from 0x06000000 and "kd" joins at
    // 0x06010000; 0x07040300 brings no new argument and repeats the two. "gone" carries bit 0x8
    // and is left out even at 0x06000000, its own version.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "grown",
                                   .versions = {0x06000000, 0x06010000, 0x07040300},
                                   .arguments = {{"ka", Real(0.1), 1, 0x06000000},
                                                 {"kd", Real(0.5), 1, 0x06010000},
                                                 {"gone", Real(1), 0x8, 0x06000000, 0, &withdrawn}}}),
              0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "grown");
    EXPECT_EQ(InterfaceNames(p, 0x06000000), Strings{"ka"});
    EXPECT_EQ(InterfaceNames(p, 0x06010000), (Strings{"ka", "kd"}));
    EXPECT_EQ(InterfaceNames(p, 0x07040300), (Strings{"ka", "kd"}));
    // Counts "ka" and "kd"; the withdrawn definition isn't included.
    EXPECT_EQ(RlShaderPrototypeGetArgCount(p), 2u);
    EXPECT_EQ(RlShaderPrototypeLatestVersion(p), 0x07040300u);
    LtData interfaces{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0006, nullptr, &interfaces), 0u);
    LtNat32 count = 0;
    LiCollectionGetCount(static_cast<RlCollection *>(interfaces.value.ptr), 0, &count);
    // One interface for each name version, including the last, whose arguments equal those of the
    // one before.
    EXPECT_EQ(count, 3u);
    // Earlier than the first name version, so no interface applies: the enquiry fails instead of
    // falling back to the oldest one.
    LtData none = Nat(0x05000000, LtTypeEnum), out{};
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, &none, &out), 18u);
    EXPECT_EQ(RecordedWith(1249).size(), 1u);
    // The withdrawn definition belongs to the constructor now.
    LiParameterDestroy(withdrawn, 0);
}

TEST_F(ShaderPrototypeTest, TheFlagsWordDecidesAndTheApplicationValueDoesNot)
{
    // The flags are the definition's first word (parameter item 0), the one
    // the archive reads too; an application value with the hidden and
    // withdrawn bits changes nothing.
    RlParameter *gone = nullptr;
    // "shown" has the word 0x1 but the application value 0x4 | 0x8 = 0xC, so it would vanish if
    // the wrong one were read. "hidden" has 0x4 in the word itself, and "gone" has 0x8.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002,
                                   .name = "worded",
                                   .arguments = {{"shown", Real(0.1), 0x1, 0x07040300, 0, nullptr, 0x4 | 0x8},
                                                 {"hidden", Real(0.2), 0x1 | 0x4},
                                                 {"gone", Real(0.3), 0x8, 0x07040300, 0, &gone}}}),
              0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "worded");
    ASSERT_NE(p, nullptr);
    // The hidden bit doesn't remove an argument from the interface; only the withdrawn one is
    // missing.
    EXPECT_EQ(InterfaceNames(p, 0x07040300), (Strings{"shown", "hidden"}));
    LtShader s = LiShaderCreate(0x50002, "worded");
    ASSERT_NE(s, nullptr);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(s, &shaderClass, &name, &count, &names), 0u);
    // A shader's enquiry is narrower than the interface: of the two arguments there, it leaves out
    // the hidden one.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(names[0], "shown");
    LtData flags{};
    ASSERT_EQ(LiParameterEnquire(LiShaderArgFindFromName(p, "hidden"), 0, &flags), 0u);
    // 0x1 | 0x4 = 0x5, the word exactly as it was defined.
    EXPECT_EQ(flags.value.n32, 0x5u);
    LiShaderDestroy(s);
    LiParameterDestroy(gone, 0);
}

TEST_F(ShaderPrototypeTest, ReservedArgumentsCheckTheirTypes)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "plain");
    // Acceptance depends on the datum's type as well as on the name: 3 is refused for the default
    // mode as it comes from Nat and accepted as an Int32. Class and name can't be set here,
    // although both can be read below.
    struct Case
    {
        const char *name;
        LtData value;
        LtStatus status;
    } cases[] = {{"RLD:default mode", Nat(3), 18},
                 {"RLD:default mode", Nat(3, LtTypeInt32), 0},
                 {"RLD:version", RlDataText(nullptr), 0},
                 {"RLD:class", Nat(0x50001), 18},
                 {"RLD:name", Nat(1), 18},
                 {"RLD:unknown", Nat(1), 18},
                 {"RLD:light data", RlDataPointer(nullptr), 18}};
    for (const Case &c : cases)
        EXPECT_EQ(LiShaderPrototypeSetArg(p, c.name, nullptr, &c.value), c.status) << c.name;
    // The version is accepted as an enum as well as in the text form used in the table.
    LtData version = Nat(0x07040300, LtTypeEnum);
    EXPECT_EQ(LiShaderPrototypeSetArg(p, "RLD:version", nullptr, &version), 0u);
    LtData out{};
    // The default mode is refused on reading although it was set successfully above.
    EXPECT_EQ(LiShaderPrototypeGetArg(p, "RLD:default mode", nullptr, &out), 18u);
    EXPECT_EQ(LiShaderPrototypeGetArg(p, "RLD:class", nullptr, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(out.value.n32, 0x50001u);
    EXPECT_EQ(LiShaderPrototypeGetArg(p, "RLD:name", nullptr, &out), 0u);
    EXPECT_STREQ(out.value.str, "plain");
    // The datum is filled by now, so the null prototype is this call's distinguishing fault; the
    // next call has a prototype but no value. That keeps messages 1333 and 1334 apart.
    EXPECT_EQ(LiShaderPrototypeSetArg(nullptr, "RLD:name", nullptr, &out), 18u);
    EXPECT_EQ(RecordedWith(1333).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeSetArg(p, "RLD:name", nullptr, nullptr), 18u);
    EXPECT_EQ(RecordedWith(1334).size(), 1u);
}

TEST_F(ShaderPrototypeTest, LocaleNamesAreCapitalisedByWord)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50002, .name = "rough-plastic shiny"}), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "rough-plastic shiny");
    // The text covers the edge cases of capitalising: a word starts after a space but not after a
    // hyphen, so "rugueux-mat" becomes "Rugueux-mat", and "2e" stays because it starts with a
    // digit.
    LtData locale = RlDataText("fr"), name = RlDataText("plastique rugueux-mat 2e");
    ASSERT_EQ(LiShaderPrototypeSetArg(p, "RLD:locale name", &locale, &name), 0u);
    // Setting needs a locale. Reading doesn't: without one it gives the prototype's own name,
    // capitalised by the same rule.
    EXPECT_EQ(LiShaderPrototypeSetArg(p, "RLD:locale name", nullptr, &name), 18u);
    struct Case
    {
        const char *locale;
        const char *text;
        LtStatus status;
    } cases[] = {
        {"fr", "Plastique Rugueux-mat 2e", 0}, {nullptr, "Rough-plastic Shiny", 0}, {"de", nullptr, 18}};
    for (const Case &c : cases) {
        LtData index = RlDataText(c.locale), out{};
        // A null text in the table means no index at all, not an index with a null string. For
        // "de", which has no text, the call fails and the result stays null.
        EXPECT_EQ(LiShaderPrototypeGetArg(p, "RLD:locale name", c.locale ? &index : nullptr, &out), c.status);
        if (c.text)
            EXPECT_STREQ(out.value.str, c.text);
        else
            EXPECT_EQ(out.value.str, nullptr);
    }
    // A second text for a locale replaces the first.
    LtData again = RlDataText("brillant");
    ASSERT_EQ(LiShaderPrototypeSetArg(p, "RLD:locale name", &locale, &again), 0u);
    LtData out{};
    LiShaderPrototypeGetArg(p, "RLD:locale name", &locale, &out);
    EXPECT_STREQ(out.value.str, "Brillant");
}

TEST_F(ShaderPrototypeTest, CachedNameListFollowsRegistrations)
{
    LtNat32 count = 9;
    // Count and pointer start at values no answer would give, so the zero and null expected below
    // must have been written by a call. The pointer must not be followed before that.
    const char *const *names = reinterpret_cast<const char *const *>(1);
    EXPECT_EQ(LiShaderGetPrototypes(0x50010, &count, &names), 18u);
    ASSERT_EQ(RecordedWith(230).size(), 1u);
    EXPECT_EQ(RecordedWith(230)[0].arguments[0].value.i32, 0x50010);
    EXPECT_EQ(LiShaderGetPrototypes(0x50002, &count, &names), 0u);
    // A registered class without prototypes is a success with an empty list, unlike the
    // unregistered class above.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(names, nullptr);
    ASSERT_EQ(FakeShaderPlastic(), 0u);
    ASSERT_EQ(LiShaderGetPrototypes(0x50002, &count, &names), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(names[0], "plastic");
    ASSERT_EQ(FakeShaderMatte(), 0u);
    ASSERT_EQ(LiShaderGetPrototypes(0x50002, &count, &names), 0u);
    ASSERT_EQ(count, 2u);
    // "matte" was registered second but comes first, so the list isn't in order of registration.
    // The cached names have to be rebuilt after the change for it to appear at all.
    EXPECT_STREQ(names[0], "matte");
    EXPECT_STREQ(names[1], "plastic");
    LtShaderPrototype matte = RlShaderPrototypeFind(0x50002, "matte");
    // Unregistering takes the prototype out of the list but doesn't destroy it, so the pointer
    // stays usable and the test destroys it itself at the end.
    ASSERT_EQ(LiShaderPrototypeUnregister(matte), 0u);
    ASSERT_EQ(LiShaderGetPrototypes(0x50002, &count, &names), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(names[0], "plastic");
    EXPECT_EQ(LiShaderPrototypeDestroyInstance(matte), 0u);
}

TEST_F(ShaderPrototypeTest, FindFromNameReportsWhatIsMissing)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    // Each row stops at a different stage: no name, a class that isn't registered, a class with no
    // prototypes yet, and a class that has prototypes but not this one. "x" has to stay the last
    // row, since its message is read again after the loop.
    struct Case
    {
        LtNat32 shaderClass;
        const char *name;
        LtNat32 message;
    } cases[] = {
        {0x50001, nullptr, 1236}, {0x50010, "plain", 1233}, {0x50002, "plain", 1234}, {0x50001, "x", 1235}};
    for (const Case &c : cases) {
        // Drops the messages of the row before, so that each count is for one look-up.
        RecordDiagnostics();
        EXPECT_EQ(LiShaderPrototypeFindFromName(c.shaderClass, c.name), nullptr);
        EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.message;
    }
    EXPECT_EQ(Texts(1235), "x|colour");
    EXPECT_NE(LiShaderPrototypeFindFromName(0x50001, "plain"), nullptr);
}

TEST_F(ShaderPrototypeTest, EnquiriesAndGlobals)
{
    ASSERT_EQ(FakeShaderPlastic(), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "plastic");
    LtData out{};
    // Without an index these enquiries describe the prototype itself; their answers differ in
    // type, so each check reads the matching member of the value.
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0001, nullptr, &out), 0u);
    EXPECT_STREQ(out.value.str, "plastic");
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0002, nullptr, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x50002u);
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0007, nullptr, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeBoolean));
    EXPECT_EQ(out.value.n32, 0u);
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0099, nullptr, &out), 18u);
    EXPECT_EQ(LiShaderPrototypeEnquire(nullptr, 0x9B0001, nullptr, &out), 18u);
    EXPECT_EQ(RecordedWith(1246).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeEnquire(p, 0x9B0001, nullptr, nullptr), 18u);
    EXPECT_EQ(RecordedWith(1247).size(), 1u);
    LtShader shader = LiShaderCreate(0x50002, "plastic");
    // The use of "raytrace" is readable both by the global's name and through the dedicated flag,
    // and the two must agree.
    EXPECT_EQ(LiShaderGetGlobalUse(shader, "raytrace"), 1u);
    EXPECT_EQ(RlShaderPrototypeRayTraceFlag(shader), 1u);
    // An unknown global reads 0 just like an undeclared one; message 453 is what tells them apart.
    EXPECT_EQ(LiShaderGetGlobalUse(shader, "no such global"), 0u);
    EXPECT_EQ(Texts(453), "no such global");
    LiShaderDestroy(shader);
    LtData bad = Nat(1);
    // Item 0x9B0003 wants an enum datum: the plain number is refused and the version typed as an
    // enum is taken. The same good datum fails for 0x9B0004, so there the item is what is refused.
    EXPECT_EQ(LiShaderPrototypeOverride(p, 0x9B0003, &bad), 18u);
    LtData version = Nat(0x07040300, LtTypeEnum);
    EXPECT_EQ(LiShaderPrototypeOverride(p, 0x9B0003, &version), 0u);
    EXPECT_EQ(LiShaderPrototypeOverride(p, 0x9B0004, &version), 18u);
}

TEST_F(ShaderPrototypeTest, EntryCodeRecordsByKind)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "plain");
    // Static, so the text outlives the test body and is still there when the fixture is torn down.
    static const char program[] = "program text";
    // The result starts as the number 5, so the type check below proves that an unset record is
    // answered with a null pointer and not left alone.
    LtData text = RlDataPointer(program), out = Nat(5);
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeGenericPtr));
    EXPECT_EQ(out.value.ptr, nullptr);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 2, &text), 0u);
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &out), 0u);
    // Compares addresses: the record keeps the pointer it was given and makes no copy of the text.
    EXPECT_EQ(out.value.ptr, program);
    // Kinds are kept apart: filling kind 2 of entry 3 leaves kind 3 empty.
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 3, &out), 0u);
    EXPECT_EQ(out.value.ptr, nullptr);
    // Codes 16 and 99 are both refused, yet message 1328 is recorded only once, so the two
    // refusals aren't reported alike. Code 1 is accepted here although it has no compiled slot.
    EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 16, 2, &text), 18u);
    EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 1, 2, &text), 0u);
    EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 99, 2, &text), 18u);
    EXPECT_EQ(RecordedWith(1328).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeSetEntryCode(nullptr, 3, 2, &text), 18u);
    EXPECT_EQ(RecordedWith(1326).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 2, nullptr), 18u);
    EXPECT_EQ(RecordedWith(1327).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(nullptr, 3, 2, &out), 18u);
    EXPECT_EQ(RecordedWith(1329).size(), 1u);
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, nullptr), 18u);
    EXPECT_EQ(RecordedWith(1330).size(), 1u);
}

TEST_F(ShaderPrototypeTest, ArgFindFromNameNamesTheVersion)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "plain");
    EXPECT_NE(LiShaderArgFindFromName(p, "colour"), nullptr);
    EXPECT_EQ(LiShaderArgFindFromName(p, "shade"), nullptr);
    const char *version = nullptr;
    // The library formats the version itself, so the expected message doesn't depend on how a
    // version is spelled out.
    LiVersionToString(0x07040300, &version);
    EXPECT_EQ(Texts(1239), std::string("shade|") + version + "|plain");
    EXPECT_EQ(LiShaderArgFindFromName(nullptr, "colour"), nullptr);
    EXPECT_EQ(RecordedWith(1237).size(), 1u);
    EXPECT_EQ(LiShaderArgFindFromName(p, nullptr), nullptr);
    EXPECT_EQ(RecordedWith(1238).size(), 1u);
}

} // namespace

namespace
{

// Copies a text into a block from the library's allocator. The tests hand such blocks to a
// prototype and don't free them afterwards; a string literal couldn't stand in where the block is
// to be deallocated.
char *Text(const char *text)
{
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

TEST_F(ShaderPrototypeTest, InterpretedEvaluationEntriesAreTrampolines)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShaderPrototype p = RlShaderPrototypeFind(0x50001, "plain");
    LtShader s = LiShaderCreate(0x50001, "plain");
    // Points at the shader's live slots, [0] for code 2 and [1] for code 3. Entries set on the
    // prototype later show up here without asking again.
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    EXPECT_EQ(pair[0], nullptr);
    static int function = 0;
    // Only two different addresses are needed; neither is ever run as code in this test.
    LtData code = RlDataPointer(&function), other = RlDataPointer(&pair);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 2, 1, &code), 0u);
    EXPECT_NE(pair[0], nullptr);
    EXPECT_EQ(pair[1], nullptr);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 1, &other), 0u);
    EXPECT_NE(pair[1], nullptr);
    // Remembers the address that code 3 got for the other function, to compare it after the
    // function changes.
    LtFunc three = pair[1];
    // The same function for both codes shares one trampoline.
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 1, &code), 0u);
    EXPECT_EQ(pair[0], pair[1]);
    // Slot 1 keeps its address although the function behind it changed, so a trampoline's address
    // doesn't tell which function it leads to.
    EXPECT_EQ(pair[1], three);
    LiShaderDestroy(s);
}

TEST_F(ShaderPrototypeTest, GpuProgramsAndUniforms)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "gpu",
                                   .uniforms = {{"tint", RlDataReal(0.5, LtTypeFloat)},
                                                {"scale", RlDataReal(2, LtTypeFloat), 0x1 | 0x20}}}),
              0u);
    // A successful construction leaves its prototype in the pending slot, so it can be picked up
    // here without a look-up by name.
    LtShaderPrototype p = RlShaderPrototypeGetPending();
    // The record, its library array and each string are separate allocations. The test doesn't
    // free them after handing the record to the prototype.
    auto *gpu = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
    gpu->program = Text("program");
    gpu->libraryCount = 1;
    gpu->libraries = static_cast<char **>(LiAllocate(sizeof(char *)));
    gpu->libraries[0] = Text("lighting");
    gpu->flags = 1;
    LtData record = RlDataPointer(gpu), text = RlDataPointer(Text("void main() {}"));
    // Code 17 takes the whole program record, while code 3 takes a bare text, both under kind 2.
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 17, 2, &record), 0u);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 2, &text), 0u);
    LtShader s = LiShaderCreate(0x50001, "gpu");
    LtData out{};
    // These numbers aren't all entry codes: 2 returns the text stored for code 3, and 100 returns
    // the program named in the record. 101 is known but empty, so it succeeds with null, whereas 4
    // is refused.
    ASSERT_EQ(RlShaderGetOpenGLEntry(s, 2, &out), 0u);
    EXPECT_STREQ(static_cast<const char *>(out.value.ptr), "void main() {}");
    ASSERT_EQ(RlShaderGetOpenGLEntry(s, 100, &out), 0u);
    EXPECT_STREQ(static_cast<const char *>(out.value.ptr), "program");
    ASSERT_EQ(RlShaderGetOpenGLEntry(s, 101, &out), 0u);
    EXPECT_EQ(out.value.ptr, nullptr);
    EXPECT_EQ(RlShaderGetOpenGLEntry(s, 4, &out), 18u);
    ASSERT_EQ(RlShaderGetGPUProgramInfo(s, 2, &out), 0u);
    // The answer is the array of library names, so it is indexed before the comparison.
    EXPECT_STREQ(static_cast<char **>(out.value.ptr)[0], "lighting");
    // Uniforms count from 0: index 1 is "scale" with 2, and index 2 is already past the end. The
    // value is read as a double although its type is float.
    ASSERT_EQ(RlShaderUniformGetValue(s, 1, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.d, 2);
    EXPECT_EQ(RlShaderUniformGetValue(s, 2, &out), 18u);
    // Mask 0 collects both uniforms, 0x20 only "scale", and 0x40 none. 0x100 collects both
    // although the flags of "scale" are 0x1 | 0x20 = 0x21, so the mask isn't simply compared bit
    // by bit.
    struct Case
    {
        LtNat32 mask;
        LtNat32 count;
    } cases[] = {{0, 2}, {0x20, 1}, {0x100, 2}, {0x40, 0}};
    for (const Case &c : cases) {
        RlParameter **list = nullptr;
        // Starts at 9 so that the count of 0 for mask 0x40 must have been written by the call.
        LtNat32 count = 9;
        ASSERT_EQ(RlShaderUniformsCollect(s, c.mask, &list, &count), 0u);
        EXPECT_EQ(count, c.count) << c.mask;
        // Each call gives a list that the caller has to free, and this is done for the empty one
        // too.
        RlUniformListFree(list);
    }
    LiShaderDestroy(s);
}

} // namespace

// Named shader globals are marked in the prototype's global-use table; the
// texture-space globals mark the prototype as needing texture data, others
// do not, and a global the prototype did not declare reads 0.
TEST_F(ShaderPrototypeTest, DeclaredGlobalsAreMarkedByName)
{
    // One texture-space global is enough to set the mark: "dPdt" does so beside "N", which is
    // listed first.
    const struct Case
    {
        const char *name;
        std::vector<const char *> globals;
        LtNat32 textureData;
    } cases[] = {
        {"co reader", {"Co", "specular_power"}, 0},
        {"s reader", {"s"}, 1},
        {"dPdt reader", {"N", "dPdt"}, 1},
        {"pm reader", {"Pm", "prim"}, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001, .name = c.name, .globals = c.globals}), 0u)
            << c.name;
        LtShader shader = LiShaderCreate(0x50001, c.name);
        ASSERT_NE(shader, nullptr) << c.name;
        for (const char *global : c.globals)
            EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 1u) << c.name << " " << global;
        // These are known globals that no row declares, so they must read 0 without a message,
        // unlike an unknown name.
        for (const char *other : {"Ci", "t", "alpha"})
            EXPECT_EQ(LiShaderGetGlobalUse(shader, other), 0u) << c.name << " " << other;
        EXPECT_EQ(RlShaderPrototypeTextureDataFlag(shader), c.textureData) << c.name;
        EXPECT_EQ(RlShaderPrototypeRayTraceFlag(shader), 0u) << c.name;
        // The record isn't restarted inside the loop, so this also covers the rows before.
        EXPECT_TRUE(RecordedWith(453).empty()) << c.name;
        LiShaderDestroy(shader);
    }
    // Names are compared exactly: "co" is no global, and declaring it
    // fails the construction.
    RecordDiagnostics();
    EXPECT_EQ(FakeShaderConstruct({.shaderClass = 0x50001, .name = "lower case", .globals = {"co"}}), 18u);
    EXPECT_EQ(Texts(453), "co");
    EXPECT_EQ(LiShaderPrototypeFindFromName(0x50001, "lower case"), nullptr);
    // Without a shader or a pending prototype the set form fails with 229.
    RecordDiagnostics();
    // The failed construction just above left no pending prototype, so there is nothing to mark
    // the global in.
    EXPECT_EQ(LiShaderUseGlobal("Co"), 18u);
    EXPECT_EQ(RecordedWith(229).size(), 1u);
}

// A second prototype of a class and name takes the first one's place in
// every look-up; the first stays alive for the shaders made from it and
// for references taken before, and both go when the database ends.
TEST_F(ShaderPrototypeTest, ALaterRegistrationOfTheSameNameReplacesTheEarlierInTheLookUps)
{
    // Makes a grey with three equal components, so checking component 0 is enough to tell which
    // prototype a value came from.
    auto colour = [](double v) {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = d.value.v[1] = d.value.v[2] = v;
        return d;
    };
    ASSERT_EQ(
        FakeShaderConstruct({.shaderClass = 0x50001, .name = "plain", .arguments = {{"colour", colour(1)}}}),
        0u);
    // Taken before the second construction, because afterwards the name leads to the newer
    // prototype.
    LtShaderPrototype older = RlShaderPrototypeFind(0x50001, "plain");
    ASSERT_NE(older, nullptr);
    LtShader fromOlder = LiShaderCreate(0x50001, "plain");
    ASSERT_NE(fromOlder, nullptr);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "plain",
                                   .arguments = {{"colour", colour(0.5)}, {"glow", Real(0.25)}}}),
              0u);
    LtShaderPrototype newer = RlShaderPrototypeFind(0x50001, "plain");
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(newer, older);
    EXPECT_EQ(LiShaderPrototypeFindFromName(0x50001, "plain"), newer);
    EXPECT_EQ(RlShaderPrototypeGetArgCount(newer), 2u);
    LtNat32 count = 0;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderGetPrototypes(0x50001, &count, &names), 0u);
    // The two prototypes share one name, and the list shows it once, not twice.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(names[0], "plain");

    // New shaders are the newer prototype's.
    LtShader fromNewer = LiShaderCreate(0x50001, "plain");
    ASSERT_NE(fromNewer, nullptr);
    EXPECT_EQ(LiShaderGetShaderPrototype(fromNewer), newer);
    LtData value{};
    ASSERT_EQ(LiShaderGetArg(fromNewer, "colour", &value), 0u);
    // 0.5 is the newer default; the older one would give 1. "glow" exists only in the newer
    // prototype and is a second sign of it.
    EXPECT_EQ(value.value.v[0], 0.5);
    EXPECT_EQ(LiShaderGetArg(fromNewer, "glow", &value), 0u);

    // The older prototype and its shader still answer as they did.
    EXPECT_EQ(RlShaderPrototypeGetArgCount(older), 1u);
    EXPECT_EQ(LiShaderGetShaderPrototype(fromOlder), older);
    ASSERT_EQ(LiShaderGetArg(fromOlder, "colour", &value), 0u);
    EXPECT_EQ(value.value.v[0], 1.0);
    LtData grey = colour(0.25);
    // The older shader still accepts new values, checked against its own prototype's arguments.
    EXPECT_EQ(LiShaderSetArg(fromOlder, "colour", &grey), 0u);
    ASSERT_EQ(LiShaderGetArg(fromOlder, "colour", &value), 0u);
    EXPECT_EQ(value.value.v[0], 0.25);
    EXPECT_NE(LiShaderGetArg(fromOlder, "glow", &value), 0u);

    // Registering either again changes nothing.
    EXPECT_EQ(LiShaderPrototypeRegister(newer), 0u);
    // Registering the older one again doesn't move it back to the front: the newer keeps the place
    // as long as it is registered.
    EXPECT_EQ(LiShaderPrototypeRegister(older), 0u);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "plain"), newer);
    ASSERT_EQ(LiShaderGetPrototypes(0x50001, &count, &names), 0u);
    EXPECT_EQ(count, 1u);
    // Taking the newer registration back gives the older its place again;
    // registered once more, the newer replaces it again.
    ASSERT_EQ(LiShaderPrototypeUnregister(newer), 0u);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "plain"), older);
    ASSERT_EQ(LiShaderGetPrototypes(0x50001, &count, &names), 0u);
    EXPECT_EQ(count, 1u);
    // Needed for more than the look-up check: registered again, the newer prototype is once more
    // freed with the database, so the test needn't destroy it by hand.
    ASSERT_EQ(LiShaderPrototypeRegister(newer), 0u);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "plain"), newer);
    EXPECT_EQ(LiShaderDestroy(fromOlder), 0u);
    EXPECT_EQ(LiShaderDestroy(fromNewer), 0u);
    // The database's end frees both prototypes (the leak checker sees it).
}
