// The eleven texture spaces as the shader database holds them: names
// records, argument lists in index order with ids, flags and versions,
// histories, uniforms, default flags and entries, and the flag set 5 an
// instance has before and after its first prepare.
#include "TextureSpaceFixture.h"

#include <string>

namespace
{

using TextureSpaceDeclarationTest = TextureSpaceTest;

// Expected version words, compared as whole numbers. Besides filling the arguments' version
// column, k56 is required of each space's names record, whatever the versions of its arguments.
constexpr LtNat32 k56 = 0x05060300, k60 = 0x06000300, k70 = 0x07000300, k71 = 0x07010300, k72 = 0x07020300;

struct Argument
{
    const char *name;
    LtNat32 type, id, flags, version;
};

// Positions in the row's argument list, not argument ids. In "arbitrary plane", {0, 8} says the
// latest definition is the "scale" with id 23 and the earliest the one with id 30; the "scale" at
// 7 is checked only as an argument. Inserting an argument shifts these positions.
struct History
{
    size_t newest, oldest;
};

// One row of expectations for a space. Arguments and uniforms are compared by position, so their
// order matters, and an argument name may occur twice, as "origin" does in "spherical".
struct Declaration
{
    const char *name;
    std::vector<Argument> arguments;
    std::vector<History> histories;
    std::vector<LtNat32> uniformTypes;
    LtNat32 flags0, flags2, flags5;
    // Entries 5 and 6 (set flags and release); flag set 5 after prepare.
    bool owns;
    // Equals flags5 where the prepare leaves the set alone. For "transformation" and "layout" it
    // goes from 0 to 5.
    LtNat32 preparedFlags5;
    // Globals whose use must be reported as 1. "P" has to come first if it is listed at all,
    // because the test looks only at the first name to decide whether "P" is expected.
    std::vector<const char *> globals;
};

// An absent entry is still expected to answer status 0, with a null function. A failed lookup is
// recorded without stopping the test, and the zeroed result keeps the returned pointer defined if
// the call wrote nothing.
LtFunc PrototypeEntry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

std::vector<Declaration> Declarations()
{
    const LtNat32 F = LtTypeFloat, V = LtTypeVector, Pt = LtTypePoint, G = LtTypeGenericPtr;
    const std::vector<Argument> scale = {{"scale", F, 23, 0x1, k56}};
    const std::vector<const char *> planeGlobals = {"P", "s", "t", "dPds", "dPdt", "ds", "dt"};
    const std::vector<const char *> twoD = {"s", "t", "dPds", "dPdt", "ds", "dt"};
    // The three axis planes differ in name only: one "scale", no history, two float uniforms and
    // the same flags and globals.
    auto plane = [&](const char *name) {
        return Declaration{name, scale, {}, {F, F}, 3, 4, 0, false, 0, planeGlobals};
    };
    return {
        plane("z plane"),
        plane("y plane"),
        plane("x plane"),
        {"uv",
         {{"u scale", F, 23, 0x1, k56}, {"v scale", F, 24, 0x1, k56}},
         {},
         {F, F, F, F},
         3,
         4,
         1,
         false,
         1,
         {"s", "t", "dPds", "dPdt", "u", "v", "dPdu", "dPdv", "du", "dv", "ds", "dt"}},
        {"transformation",
         {{"transformation", G, 23, 0x1, k56}, {"texture transformation 2d", G, 19, 0x5, k56}},
         {},
         {G},
         1,
         3,
         0,
         true,
         5,
         twoD},
        {"layout",
         {{"rotation", F, 23, 0x1, k56},
          {"s scale", F, 24, 0x1, k56},
          {"t scale", F, 25, 0x1, k56},
          {"s offset", F, 26, 0x1, k56},
          {"t offset", F, 27, 0x1, k56},
          {"texture transformation 2d", G, 19, 0x5, k56}},
         {},
         {G},
         1,
         3,
         0,
         true,
         5,
         twoD},
        {"spherical",
         {{"latitude scale", F, 23, 0x1, k56},
          {"longitude scale", F, 24, 0x1, k56},
          {"centre point", Pt, 25, 0x81, k72},
          {"origin", Pt, 26, 0x81, k72},
          {"axis direction", V, 27, 0x1, k56},
          {"origin", Pt, 29, 0x1, k56},
          {"centre point", Pt, 28, 0x1, k56}},
         {{2, 6}, {3, 5}},
         {F, F, F, F, V, V, V},
         3,
         4,
         0,
         false,
         0,
         planeGlobals},
        {"cylindrical",
         {{"scale around axis", F, 23, 0x1, k56},
          {"scale along axis", F, 24, 0x1, k56},
          {"centre point", Pt, 25, 0x81, k72},
          {"axis direction", V, 26, 0x1, k56},
          {"origin", Pt, 27, 0x81, k72},
          {"origin", Pt, 29, 0x1, k56},
          {"centre point", Pt, 28, 0x1, k56}},
         {{2, 6}, {4, 5}},
         {F, F, F, F, Pt, V, V, V},
         3,
         4,
         0,
         false,
         0,
         planeGlobals},
        {"arbitrary plane",
         {{"scale", F, 23, 0x1, k70},
          {"aspect ratio", F, 24, 0x1, k56},
          {"origin", Pt, 25, 0x81, k71},
          {"normal vector", V, 26, 0x1, k56},
          {"up", V, 10003, 0x2, k60},
          {"up vector", V, 31, 0x1, k56},
          {"origin", Pt, 28, 0x1, k56},
          {"scale", F, 29, 0x1, k60},
          {"scale", F, 30, 0x1, k56}},
         {{0, 8}, {2, 6}, {4, 5}},
         {V, V, F, F, F, F},
         3,
         4,
         0,
         false,
         0,
         planeGlobals},
        {"auto axis",
         {{"scale", F, 10072, 0x1, k71}, {"scale", F, 25, 0x1, k56}, {"scale", F, 10001, 0x12, k60}},
         {{0, 1}},
         {F, F},
         3,
         4,
         1,
         false,
         1,
         {"Pw", "N", "s", "t", "dPds", "dPdt", "ds", "dt"}},
        {"local auto axis",
         scale,
         {},
         {F, F, G, F, F, F},
         3,
         4,
         0,
         false,
         0,
         {"P", "N", "s", "t", "dPds", "dPdt", "ds", "dt"}},
    };
}

TEST_F(TextureSpaceDeclarationTest, DeclarationsAsTheShaderDatabaseHoldsThem)
{
    // The constructors ran while the fixture installed its modules. A status starts as 0xFFFFFFFF,
    // so a constructor that never ran fails here as well as one that reported an error.
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    // The ASSERT checks below leave the whole test, so after one of them fails the remaining rows
    // go unchecked; an EXPECT lets the row continue.
    for (const Declaration &row : Declarations()) {
        SCOPED_TRACE(row.name);
        LtShaderPrototype p = Prototype(row.name, 0x50005);
        ASSERT_NE(p, nullptr);
        std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        // Definitions hands back every element as an RlParameter pointer whatever the collection
        // holds. The elements of the names collection are name records, hence the cast back before
        // any field is read.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->shaderClass, 0x50005u);
        EXPECT_STREQ(record->name, row.name);
        EXPECT_EQ(record->version, k56);
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        // The sizes must agree before the loop, since the same index is used in both lists, and
        // the history positions index this list later.
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            // The low four flag bits decide whether the definition must be the dictionary's very
            // object. "up" (0x2) and the last "scale" of "auto axis" (0x12, low bits 0x2) must be;
            // the "scale" with id 10072 has 0x1 and must be a separate object.
            const Argument &a = row.arguments[i];
            SCOPED_TRACE(i);
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 1).value.n32, a.type);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            // The dictionary's own definitions are shared, not copied.
            EXPECT_EQ(list[i] == Dictionary(a.id), (a.flags & 0xF) == 0x2);
        }
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), row.histories.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            // Each element here is itself a collection of definitions. The ends are compared by
            // pointer with the argument list, so a history must refer to the listed definitions
            // and not to equal copies.
            auto *history = reinterpret_cast<RlCollection *>(histories[h]);
            RlParameter *earliest = nullptr, *latest = nullptr;
            ASSERT_EQ(LiParameterHistoryGetEarliestDef(history, &earliest), 0u);
            ASSERT_EQ(LiParameterHistoryGetLatestDef(history, &latest), 0u);
            EXPECT_EQ(latest, list[row.histories[h].newest]) << h;
            EXPECT_EQ(earliest, list[row.histories[h].oldest]) << h;
        }
        // Every uniform has the same name and flags, so only its type at each position tells one
        // from another. For "cylindrical" the fifth of eight must be the point.
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniformTypes.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            SCOPED_TRACE(u);
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, "Unnamed");
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, 0x100u);
            EXPECT_EQ(Enquire(uniforms[u], 1).value.n32, row.uniformTypes[u]);
        }
        // Sets 0, 2 and 5 vary by row; set 3 is the same for all the spaces, and the other four
        // must be zero.
        const LtNat32 flags[8] = {row.flags0, 0, row.flags2, 0x440023, 0, row.flags5, 0, 0};
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), flags[f]) << f;
        EXPECT_NE(PrototypeEntry(p, 2), nullptr);
        // Codes 2 and 3 must give one and the same function, not merely two that are present.
        EXPECT_EQ(PrototypeEntry(p, 2), PrototypeEntry(p, 3));
        EXPECT_NE(PrototypeEntry(p, 4), nullptr);
        // Entries 5 and 6 come as a pair: both present for "transformation" and "layout", both
        // null for the others.
        EXPECT_EQ(PrototypeEntry(p, 5) != nullptr, row.owns);
        EXPECT_EQ(PrototypeEntry(p, 6) != nullptr, row.owns);
        for (LtNat32 code : {11u, 13u, 14u, 15u})
            EXPECT_EQ(PrototypeEntry(p, code), nullptr) << code;
        // Texture spaces have no GPU program.
        LtData text{};
        LiShaderPrototypeGetEntryCode(p, 3, 2, &text);
        EXPECT_EQ(text.value.ptr, nullptr);

        // The checks so far read the prototype; from here an instance is used, which the fixture
        // destroys at tear-down.
        LtShader s = Space(row.name);
        ASSERT_NE(s, nullptr);
        for (const char *global : row.globals)
            EXPECT_EQ(LiShaderGetGlobalUse(s, global), 1) << global;
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address. "auto axis" starts with "Pw", so its use of "P" must be 0.
        EXPECT_EQ(LiShaderGetGlobalUse(s, "P"), std::string(row.globals[0]) == "P" ? 1 : 0);
        // Read before the reset, because preparing may change the set: a new instance must still
        // show the prototype's default.
        EXPECT_EQ(FlagSet(s, 5), row.flags5);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(FlagSet(s, 5), row.preparedFlags5);
    }
}

// Defaults and limits through the database's checked calls: a value
// outside the limits is refused and leaves the argument as it was.
TEST_F(TextureSpaceDeclarationTest, LimitsRefuseOutOfRangeValues)
{
    // The pairs probe where a limit lies: "rotation" takes 180 and refuses 181, and a plane's
    // "scale" takes 0 and refuses -1. Limits belong to the argument, as "s scale" of "layout"
    // takes -3.
    const struct
    {
        const char *space, *argument;
        LtData value;
        bool taken;
    } kCases[] = {
        {"y plane", "scale", RlDataReal(-1, LtTypeFloat), false},
        {"y plane", "scale", RlDataReal(0, LtTypeFloat), true},
        {"uv", "v scale", RlDataReal(-0.5, LtTypeFloat), false},
        {"layout", "rotation", RlDataReal(180, LtTypeFloat), true},
        {"layout", "rotation", RlDataReal(181, LtTypeFloat), false},
        {"layout", "s scale", RlDataReal(-3, LtTypeFloat), true},
        {"spherical", "axis direction", Triple(LtTypeVector, 0, 0, -1), true},
        {"spherical", "latitude scale", RlDataReal(-1, LtTypeFloat), false},
        {"cylindrical", "origin", Triple(LtTypePoint, -50, 7, 1e6), true},
        {"arbitrary plane", "aspect ratio", RlDataReal(-2, LtTypeFloat), false},
        {"local auto axis", "scale", RlDataReal(-2, LtTypeFloat), false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.space << " " << c.argument);
        // Each case gets a new instance, so a value taken in one case cannot be the "before" of
        // another.
        LtShader s = Space(c.space);
        ASSERT_NE(s, nullptr);
        LtData before{}, after{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &before), 0u);
        // The status is kept and the argument read back before branching, so a refusal is judged
        // by its code and by the stored value together.
        const LtStatus status = LiShaderSetArg(s, c.argument, &c.value);
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &after), 0u);
        if (c.taken) {
            EXPECT_EQ(status, 0u);
            // All three doubles are compared bit for bit, even for a float argument, so the two
            // components it does not use must match too.
            EXPECT_EQ(std::memcmp(after.value.v, c.value.value.v, 3 * sizeof(double)), 0);
        } else {
            EXPECT_EQ(status, 18u);
            EXPECT_EQ(std::memcmp(after.value.v, before.value.v, 3 * sizeof(double)), 0);
        }
    }
}

} // namespace
