// The five lights as the shader database holds them: argument lists in
// index order with ids, flags and versions, histories, uniforms, default
// flags, entries, GPU masks, and the methods an attached record gets.
#include "LightFixture.h"

#include <string>

namespace
{

using LightDeclarationTest = LightTest;

// An entry the shader lacks still answers with status 0 and a null function, so callers test for
// absence by comparing the result with nullptr. The status is checked here for every code asked.
LtFunc Entry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

// Whole version words, compared exactly with property 6 of each argument definition; k56 is also
// the version expected in every light's name record.
constexpr LtNat32 k56 = 0x05060300, k60 = 0x06000300, k72 = 0x07020300;

// One expected argument; its place in the list is its index in the shader. Flags of 0x2 also mean
// that the definition must be the dictionary's own object for that id, which the declaration test
// checks by pointer.
struct Row
{
    const char *name;
    LtNat32 id, flags, version;
};

// Everything expected of one light. The entries and methods of a light follow from the three
// booleans, apart from the shadow methods, which the test decides by name.
struct LightRow
{
    const char *name;
    std::vector<Row> arguments;
    // Each pair is {index of the latest definition, index of the earliest}, both counted in
    // arguments. Inserting or moving an argument shifts these numbers.
    std::vector<std::pair<size_t, size_t>> histories;
    std::vector<std::pair<const char *, LtNat32>> uniforms;
    LtNat32 defaultFlag0;
    // Flag set 7 as read from a prepared instance. For the ambient light the test expects 0x20000
    // and does not read this field.
    LtNat32 flagSet7;
    bool methods, renderEntries, release;
};

// The seven ids run on from first: the spot light passes 32 and gets 32 to 38, the point and
// distant lights pass 28 and get 28 to 34. Quality and tolerance are the k60 definitions; the k56
// ones of the same names stand later in each light's list and form histories with these.
std::vector<Row> Shadowing(LtNat32 first)
{
    return {{"shadow type", first, 0x1, k56},
            {"shadow transparency", first + 1, 0x1, k56},
            {"shadow acceleration", first + 2, 0x1, k56},
            {"shadow resolution", first + 3, 0x1, k56},
            {"shadow quality", first + 4, 0x1, k60},
            {"shadow softness", first + 5, 0x1, k56},
            {"shadow tolerance", first + 6, 0x1, k60}};
}

// Argument order is part of the expectation, since histories refer to it. In the spot light nine
// arguments come first, with shadows at index 8, then the shadowing block takes 9 to 15 and the
// older definitions follow from 16. So shadow tolerance is latest at 15 and earliest at 20, which
// gives the pair {15, 20}.
std::vector<LightRow> Lights()
{
    // The first list is taken by value, so appending to it changes a copy, and calls can be nested
    // to chain three lists.
    auto join = [](std::vector<Row> a, const std::vector<Row> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // These two rows are shared because the dictionary's definitions are the same in each light
    // that uses them. The ambient light does not: its newer intensity has its own id, 24, and
    // flags 0x1.
    const Row intensity{"intensity", 10017, 0x2, k60}, shadows{"shadows", 10024, 0x2, k60};
    return {
        {"spot",
         join(join({intensity,
                    {"colour", 24, 0x1, k56},
                    {"location", 25, 0x81, k72},
                    {"to", 26, 0x81, k72},
                    {"fall off", 27, 0x1, k56},
                    {"cone angle", 28, 0x1, k56},
                    {"cone delta angle", 29, 0x1, k56},
                    {"beam distribution", 30, 0x1, k56},
                    shadows},
                   Shadowing(32)),
              {{"colour temperature", 39, 0x1, k56},
               {"intensity units", 40, 0x1, k56},
               {"scattering", 41, 0x1, k56},
               {"forwards", 42, 0x1, k56},
               {"shadow tolerance", 48, 0x1, k56},
               {"location", 43, 0x1, k56},
               {"to", 44, 0x1, k56},
               {"intensity", 45, 0x1, k56},
               {"shadows", 46, 0x1, k56},
               {"shadow quality", 47, 0x1, k56}}),
         {{0, 23}, {2, 21}, {3, 22}, {8, 24}, {13, 25}, {15, 20}},
         {{"Unnamed", 0x100},
          {"Unnamed", 0x100},
          {"Unnamed", 0x100},
          {"Unnamed", 0x100},
          {"Colour", 0x700},
          {"Direction", 0x700},
          {"Position", 0x700},
          {"ShadowMap", 0x1F00},
          {"Params", 0x700},
          {"Att", 0x700}},
         0,
         0x4D0003,
         true,
         false,
         true},
        {"point",
         join(join({intensity,
                    {"colour", 24, 0x1, k56},
                    {"location", 25, 0x81, k72},
                    {"fall off", 26, 0x1, k56},
                    shadows},
                   Shadowing(28)),
              {{"colour temperature", 35, 0x1, k56},
               {"intensity units", 36, 0x1, k56},
               {"scattering", 37, 0x1, k56},
               {"forwards", 38, 0x1, k56},
               {"shadow tolerance", 43, 0x1, k56},
               {"location", 39, 0x1, k56},
               {"intensity", 40, 0x1, k56},
               {"shadows", 41, 0x1, k56},
               {"shadow quality", 42, 0x1, k56}}),
         {{0, 18}, {2, 17}, {4, 19}, {9, 20}, {11, 16}},
         {{"Unnamed", 0x100}, {"Colour", 0x700}, {"Position", 0x700}, {"Att", 0x700}},
         0,
         0xD0003,
         true,
         false,
         true},
        {"eye",
         {{"colour", 23, 0x1, k56}, intensity, {"intensity", 25, 0x1, k56}},
         {{1, 2}},
         {{"Colour", 0x700}},
         3,
         0x8D8003,
         true,
         true,
         true},
        {"distant",
         join(join({intensity,
                    {"colour", 24, 0x1, k56},
                    {"location", 25, 0x81, k72},
                    {"to", 26, 0x81, k72},
                    shadows},
                   Shadowing(28)),
              {{"intensity units", 35, 0x1, k56},
               {"colour temperature", 36, 0x1, k56},
               {"scattering", 37, 0x1, k56},
               {"shadow tolerance", 43, 0x1, k56},
               {"location", 38, 0x1, k56},
               {"to", 39, 0x1, k56},
               {"intensity", 40, 0x1, k56},
               {"shadows", 41, 0x1, k56},
               {"shadow quality", 42, 0x1, k56}}),
         {{0, 18}, {2, 16}, {3, 17}, {4, 19}, {9, 20}, {11, 15}},
         {{"Unnamed", 0x100},
          {"Unnamed", 0x100},
          {"Colour", 0x700},
          {"Direction", 0x700},
          {"ShadowMap", 0x1F00},
          {"ShadowsEnabled", 0x700}},
         0,
         0x4D0003,
         true,
         false,
         true},
        {"ambient",
         {{"colour", 23, 0x1, k56}, {"intensity", 24, 0x1, k60}, {"intensity", 25, 0x1, k56}},
         {{1, 2}},
         {{"Colour", 0x700}},
         0,
         0,
         false,
         false,
         false},
    };
}

TEST_F(LightDeclarationTest, DeclarationsAsTheShaderDatabaseHoldsThem)
{
    // The constructors' own statuses come first, so a light that failed to construct is reported
    // by name before the lookups below depend on it.
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    for (const LightRow &row : Lights()) {
        SCOPED_TRACE(row.name);
        LtShaderPrototype p = Prototype(row.name, kRlStLightClass);
        ASSERT_NE(p, nullptr);
        std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        // The single name definition is read through the layout of InspectNameRecord to reach its
        // class, name and version.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->shaderClass, kRlStLightClass);
        EXPECT_STREQ(record->name, row.name);
        EXPECT_EQ(record->version, k56);
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        // The sizes must agree before the loop, which indexes the expected rows by the position in
        // the actual list; hence an assertion that stops the test.
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const Row &a = row.arguments[i];
            SCOPED_TRACE(i);
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            if (a.flags == 0x2) {
                // Identity and not equality of content: the list has to hold the dictionary's
                // definition itself, not a copy with the same id and name.
                EXPECT_EQ(list[i], Dictionary(a.id));
            }
        }
        // Histories are compared in order, and in each light of the table they are sorted by the
        // index of the latest definition.
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), row.histories.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            auto *history = reinterpret_cast<RlCollection *>(histories[h]);
            RlParameter *earliest = nullptr, *latest = nullptr;
            ASSERT_EQ(LiParameterHistoryGetEarliestDef(history, &earliest), 0u);
            ASSERT_EQ(LiParameterHistoryGetLatestDef(history, &latest), 0u);
            // Earliest and latest are compared as pointers into the argument list, so a history
            // must refer to the very definitions the shader lists. For the eye light, {1, 2} means
            // that the dictionary's intensity at 1 is the latest and the k56 one at 2 the
            // earliest.
            EXPECT_EQ(earliest, list[row.histories[h].second]) << h;
            EXPECT_EQ(latest, list[row.histories[h].first]) << h;
        }
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniforms.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            SCOPED_TRACE(u);
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, row.uniforms[u].first);
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, row.uniforms[u].second);
            // Property 22 is 4 for a uniform called ShadowMap, which the spot and distant lights
            // have, and 0 for every other uniform.
            EXPECT_EQ(Enquire(uniforms[u], 22).value.n32,
                      std::string(row.uniforms[u].first) == "ShadowMap" ? 4u : 0u);
        }
        // Only word 0 differs between the lights: it is 3 for the eye light and 0 for the rest.
        // Words 2 and 3 are the same for all five.
        const LtNat32 flags[8] = {row.defaultFlag0, 0, 4, 0x440023, 0, 0, 0, 0};
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), flags[f]) << f;
        // No evaluate entries; prepare always; the rest as the light has them.
        EXPECT_EQ(Entry(p, 2), nullptr);
        EXPECT_EQ(Entry(p, 3), nullptr);
        EXPECT_NE(Entry(p, 4), nullptr);
        EXPECT_EQ(Entry(p, 5) != nullptr, row.methods);
        EXPECT_EQ(Entry(p, 6) != nullptr, row.release);
        EXPECT_EQ(Entry(p, 11) != nullptr, row.renderEntries);
        EXPECT_EQ(Entry(p, 13) != nullptr, row.renderEntries);
        EXPECT_EQ(Entry(p, 14), nullptr);
        EXPECT_EQ(Entry(p, 15), nullptr);
        LtData text{}, program{};
        // Entries are found by code together with the third argument. Code 3 gave a null function
        // with 0 there, and with 2 it must give something, so the two lookups do not contradict
        // each other.
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
        EXPECT_NE(text.value.ptr, nullptr);
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 17, 2, &program), 0u);
        EXPECT_NE(program.value.ptr, nullptr);

        LtShader s = Light(row.name);
        ASSERT_NE(s, nullptr);
        // The flags are read only after the reset, so the word compared is that of a prepared
        // instance.
        ASSERT_EQ(LiShaderReset(s), 0u);
        LtNat32 word = 0;
        ASSERT_EQ(LiShaderGetFlags(s, 7, &word), 0u);
        // Wrapping one side in std::string makes this a comparison of text; two const char
        // pointers would be compared by address.
        EXPECT_EQ(word, row.name == std::string("ambient") ? 0x20000u : row.flagSet7);
        LtGenericLight l = Record(s);
        ASSERT_NE(l, nullptr);
        // The ambient light alone has record type 1; the other four have 2.
        EXPECT_EQ(l->type, std::string(row.name) == "ambient" ? 1u : 2u);
        EXPECT_EQ(LiLightGetMethod(l, 0) != nullptr, row.methods);
        EXPECT_EQ(LiLightGetMethod(l, 3) != nullptr, row.methods);
        // The eye light separates the two groups of methods: it has methods 0 and 3 but neither 4
        // nor 6. The ambient light has none of the four.
        const bool shadowing = row.name == std::string("spot") || row.name == std::string("point") ||
                               row.name == std::string("distant");
        EXPECT_EQ(LiLightGetMethod(l, 4) != nullptr, shadowing);
        EXPECT_EQ(LiLightGetMethod(l, 6) != nullptr, shadowing);
    }
    // The eye light's globals.
    LtShader eye = Made(kRlStLightClass, "eye");
    // The eye light is the one with render entries, and its use of these three globals is asked
    // for by name on an instance.
    for (const char *global : {"E", "unitI", "modI"})
        EXPECT_EQ(LiShaderGetGlobalUse(eye, global), 1) << global;
}

// The kinds and type codes choose the light-group list each light goes to.
TEST_F(LightDeclarationTest, RecordsCarryTheLightData)
{
    const struct
    {
        const char *name;
        LtNat32 kind, code;
    } kCases[] = {{"spot", 2, 128}, {"point", 2, 32}, {"eye", 2, 256}, {"distant", 2, 64}, {"ambient", 1, 8}};
    // Light() attaches the record before it is read. The kind is shared by four lights, so the
    // second code is what tells them apart, for example 128 for spot and 32 for point. The record
    // must also refer back to the instance's data, as the last check shows.
    for (const auto &c : kCases) {
        LtShader s = Light(c.name);
        ASSERT_NE(s, nullptr);
        LtGenericLight l = Record(s);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->type, c.kind) << c.name;
        EXPECT_EQ(l->secondType, c.code) << c.name;
        EXPECT_EQ(l->thirdType, 1u) << c.name;
        EXPECT_EQ(l->instanceData, RlShaderGetDataFast(s)) << c.name;
    }
}

} // namespace

namespace
{

// Defaults and limits, through the database's checked argument calls: a
// value outside the limits is refused with 18 and leaves the argument as
// it was; values on the bounds are taken.
TEST_F(LightDeclarationTest, DefaultsAndLimits)
{
    auto real = [](double v) { return RlDataReal(v, LtTypeFloat); };
    auto word = [](LtNat32 type, LtNat32 v) { return RlDataNat32(v, type); };
    // A signed value is put together by hand because the other two helpers fill in a real or an
    // unsigned word.
    auto whole = [](LtInt32 v) {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        return d;
    };
    // Most limits are tried from both sides. The spot cone angle takes 179 and refuses 179.5, and
    // a bit field takes its full mask, 0xF, and refuses the next bit, 0x10. The distant light's
    // intensity units are not a plain range: 8 is taken while 7 and 1 are refused.
    const struct
    {
        const char *light, *argument;
        LtData value;
        LtStatus status;
    } kCases[] = {
        {"spot", "cone angle", real(179), 0},
        {"spot", "cone angle", real(179.5), 18},
        {"spot", "cone angle", real(-1), 18},
        {"spot", "cone delta angle", real(89.5), 0},
        {"spot", "cone delta angle", real(90), 18},
        {"spot", "beam distribution", real(-0.5), 18},
        {"spot", "beam distribution", real(50), 0},
        {"spot", "intensity units", word(LtTypeEnum, 4), 0},
        {"spot", "intensity units", word(LtTypeEnum, 5), 18},
        {"point", "fall off", word(LtTypeEnum, 5), 0},
        {"point", "fall off", word(LtTypeEnum, 6), 18},
        {"point", "shadow resolution", whole(8000), 0},
        {"point", "shadow resolution", whole(8001), 18},
        {"point", "shadow quality", whole(0), 18},
        {"point", "colour temperature", real(50001), 18},
        {"point", "shadow transparency", word(LtTypeBitfield, 0xF), 0},
        {"point", "shadow transparency", word(LtTypeBitfield, 0x10), 18},
        {"point", "shadow acceleration", word(LtTypeBitfield, 0x1F), 0},
        {"point", "shadow acceleration", word(LtTypeBitfield, 0x20), 18},
        {"distant", "intensity units", word(LtTypeEnum, 8), 0},
        {"distant", "intensity units", word(LtTypeEnum, 7), 18},
        {"distant", "intensity units", word(LtTypeEnum, 1), 18},
        {"distant", "shadow type", word(LtTypeEnum, 2), 0},
        {"distant", "shadow type", word(LtTypeEnum, 3), 18},
        {"distant", "shadow softness", real(0.05), 18},
        {"eye", "colour", Triple(LtTypeColour, -0.1, 0, 0), 18},
        {"eye", "colour", Triple(LtTypeColour, 5, 0, 0), 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.light) + " " + c.argument);
        LtShader s = Made(kRlStLightClass, c.light);
        ASSERT_NE(s, nullptr);
        // The value is read before and after the call, so that a refusal can be shown to have
        // changed nothing. In the refused colour case the component out of range is the first,
        // -0.1, which is the one compared.
        const LtData before = Arg(s, c.argument);
        EXPECT_EQ(LiShaderSetArg(s, c.argument, &c.value), c.status);
        const LtData after = Arg(s, c.argument);
        if (c.status) {
            EXPECT_EQ(after.value.v[0], before.value.v[0]);
        }
    }
    // Defaults of the placements and of the values the laws start from.
    const struct
    {
        const char *light, *argument;
        double x, y, z;
    } kDefaults[] = {
        {"spot", "location", 0, 0, 1},    {"spot", "to", 0, 0, 0},    {"point", "location", 0, 0, 0},
        {"distant", "location", 0, 0, 1}, {"distant", "to", 0, 0, 0}, {"eye", "colour", 1, 1, 1},
    };
    for (const auto &d : kDefaults) {
        LtShader s = Made(kRlStLightClass, d.light);
        const LtData v = Arg(s, d.argument);
        EXPECT_EQ(v.value.v[0], d.x) << d.light << " " << d.argument;
        EXPECT_EQ(v.value.v[1], d.y) << d.light << " " << d.argument;
        EXPECT_EQ(v.value.v[2], d.z) << d.light << " " << d.argument;
    }
    LtShader spot = Made(kRlStLightClass, "spot");
    // Exact comparison is meant here: these defaults are whole numbers, which a double holds
    // without rounding.
    EXPECT_EQ(Arg(spot, "cone angle").value.d, 60.0);
    EXPECT_EQ(Arg(spot, "cone delta angle").value.d, 5.0);
    EXPECT_EQ(Arg(spot, "beam distribution").value.d, 2.0);
    EXPECT_EQ(Arg(spot, "shadow resolution").value.i32, 256);
    EXPECT_EQ(Arg(spot, "shadow transparency").value.n32, 8u);
    EXPECT_EQ(Arg(spot, "fall off").value.n32, 1u);
    // Equality with the literal 0.1 holds only if the value stays a double all the way; rounding
    // it to single precision would change it.
    EXPECT_EQ(Arg(Made(kRlStLightClass, "ambient"), "intensity").value.d, 0.1);
    EXPECT_EQ(Arg(Made(kRlStLightClass, "eye"), "intensity").value.d, 1.0);
}

} // namespace

namespace
{

// Where the shader database makes the record with the instance, the light
// takes that one: attaching makes no second record, and detaching leaves
// the database's record to the instance.
TEST_F(LightDeclarationTest, TheDatabasesRecordIsTheOneAttached)
{
    // Made() is used in place of Light(), which would attach at once and leave no record to look
    // at beforehand. It also keeps the shader off the attached list, so the test detaches it
    // itself.
    LtShader s = Made(kRlStLightClass, "point");
    ASSERT_NE(s, nullptr);
    auto made = static_cast<LtGenericLight>(RlShaderGetLight(s));
    ASSERT_NE(made, nullptr);
    // Equal pointers show that attaching handed back the existing record.
    EXPECT_EQ(RlStLightAttach(s), made);
    EXPECT_NE(LiLightGetMethod(made, 0), nullptr);
    // The record is looked up again after the detach, and its type is read through the earlier
    // pointer, to show that the instance still has it and that its content is intact.
    RlStLightDetach(s);
    EXPECT_EQ(RlShaderGetLight(s), made);
    EXPECT_EQ(made->type, 2u);
}

// A light made by the database alone, never attached, works on the record
// the database made: its create entry installed the light methods on it,
// and preparing it fills the record's shadow settings.
TEST_F(LightDeclarationTest, ALightTheDatabaseMadeWorksOnItsRecordWithoutAttaching)
{
    // There is no attach in this test, so whatever the record holds was put there by making the
    // instance or by the reset below.
    LtShader s = Made(kRlStLightClass, "point");
    ASSERT_NE(s, nullptr);
    auto made = static_cast<LtGenericLight>(RlShaderGetLight(s));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(LiLightGetMethod(made, 0), nullptr) << "the illuminate method";
    EXPECT_NE(LiLightGetMethod(made, 4), nullptr) << "the shadow-map method";
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "shadows", &on), 0u);
    // The argument is set first and the reset follows, because castsShadows is filled in by
    // preparing and not by setting the argument.
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(made->castsShadows, 1u);
}

} // namespace
