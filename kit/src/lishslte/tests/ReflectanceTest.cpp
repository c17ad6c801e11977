// The plastic, phong, metal, matte and constant reflectances: their
// declarations as the shader database holds them, the exponents their
// prepare entries work out, values the shading state's light terms give
// them under a distant and a point light against an independent numpy
// evaluation of the formulas, arguments from documents meeting the
// dictionary's limits, and a dictionary without "ambient factor".
#include "SuperLiteFixture.h"
#include "TestLights.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{

using ReflectanceTest = SuperLiteTest;

// One expected argument of a prototype. Its position in the row is the argument's index, which the
// histories below and RlShaderDataGetItem count by; the id is a separate number, which
// LiShaderSetArgById takes.
struct ArgumentRow
{
    const char *name;
    LtNat32 id;
    // Compared with the first component of the default alone, so for "specular colour" the 1
    // speaks for the first channel and the other two go unchecked.
    double fallback;
    LtNat32 flags;
    LtNat32 version;
};

// The own 5.6 factors, the clones and the predefined arguments: 0x1, 0x1
// and 0x5; the dictionary's shared definitions 0x2.
constexpr LtNat32 k56 = 0x05060300, k60 = 0x06000300;

// What one reflectance is expected to declare. The order inside the vectors is part of the
// expectation, except in globals, which is searched by name.
struct ShaderRow
{
    const char *name;
    std::vector<ArgumentRow> arguments;
    // Pairs of indexes into arguments, the newer definition first. In "plastic" {0, 7} ties the
    // 6.0 "ambient factor" (id 10006) to its 5.6 counterpart (id 28).
    std::vector<std::pair<size_t, size_t>> histories;
    std::vector<std::string> globals;
    std::vector<std::pair<const char *, LtNat32>> uniforms;
    // Flag set 7 of a freshly made instance, not of the prototype, whose own set 7 is expected to
    // be 0.
    LtNat32 flagSet7;
    const char *gpu;
};

// Shared by "plastic" and "phong" and compared character for character, so the runs of spaces
// matter as much as the formula.
const char kPlasticText[] = "   float3 colour = (Params.x*Ambient + Params.y*Diffuse) * Co;  Co = colour + "
                            "(Params.z*Specular*SpecularColour);";

// Builds the table the declaration test walks. An id has a meaning only together with its shader:
// 24 is the diffuse factor of "plastic", "phong" and "matte" but the specular factor of "metal",
// and 27 is a colour in "plastic" and a real in "metal".
std::vector<ShaderRow> Shaders()
{
    // "phong" uses the same list. The prepare test reads it by position: 0 is the exponent used
    // for shading, 1 its whole number or 0, 2 the specular colour times the specular factor, 3 the
    // factors, 4 the exponent for the GPU and 5 the plain specular colour.
    const std::vector<std::pair<const char *, LtNat32>> plasticUniforms = {
        {"Unnamed", 0x100}, {"Unnamed", 0x100},  {"Unnamed", 0x100},
        {"Params", 0x700},  {"SpecExp", 0x1700}, {"SpecularColour", 0x700}};
    return {
        {"plastic",
         {{"ambient factor", 10006, 0.1, 0x2, k60},
          {"diffuse factor", 24, 0.75, 0x1, k60},
          {"specular factor", 10008, 0.5, 0x2, k60},
          {"roughness", 10005, 0.1, 0x2, k60},
          {"specular colour", 27, 1, 0x1, k56},
          {"reflectance kd", 12, 0, 0x5, k56},
          {"reflectance kt", 13, 0, 0x5, k56},
          {"ambient factor", 28, 1.0, 0x1, k56},
          {"diffuse factor", 29, 0.75, 0x1, k56},
          {"specular factor", 30, 0.5, 0x1, k56},
          {"roughness", 31, 0.1, 0x1, k56}},
         {{0, 7}, {1, 8}, {2, 9}, {3, 10}},
         {"Co", "specular_power"},
         plasticUniforms,
         0xE0020,
         kPlasticText},
        {"phong",
         {{"ambient factor", 10006, 0.1, 0x2, k60},
          {"diffuse factor", 24, 0.75, 0x1, k60},
          {"specular factor", 10008, 0.5, 0x2, k60},
          {"exponent", 26, 10.0, 0x1, k56},
          {"specular colour", 27, 1, 0x1, k56},
          {"reflectance kd", 12, 0, 0x5, k56},
          {"reflectance kt", 13, 0, 0x5, k56},
          {"ambient factor", 28, 1.0, 0x1, k56},
          {"diffuse factor", 29, 0.75, 0x1, k56},
          {"specular factor", 30, 0.5, 0x1, k56}},
         {{0, 7}, {1, 8}, {2, 9}},
         {"Co", "phong_power"},
         plasticUniforms,
         0xE0020,
         kPlasticText},
        {"metal",
         {{"ambient factor", 10006, 0.1, 0x2, k60},
          {"specular factor", 24, 1.0, 0x1, k60},
          {"roughness", 25, 0.25, 0x1, k60},
          {"reflectance kd", 12, 0, 0x5, k56},
          {"reflectance kt", 13, 0, 0x5, k56},
          {"ambient factor", 26, 1.0, 0x1, k56},
          {"specular factor", 27, 1.0, 0x1, k56},
          {"roughness", 28, 0.25, 0x1, k56}},
         {{0, 5}, {1, 6}, {2, 7}},
         {"Co", "specular_power"},
         {{"Unnamed", 0x100}, {"Unnamed", 0x100}, {"Params0", 0x700}, {"SpecExp", 0x1700}},
         0xA0020,
         "    Co *= (Params0.x*Ambient + Params0.y*Specular);"},
        {"matte",
         {{"ambient factor", 10006, 0.1, 0x2, k60},
          {"diffuse factor", 24, 1.0, 0x1, k60},
          {"reflectance kd", 12, 0, 0x5, k56},
          {"reflectance kt", 13, 0, 0x5, k56},
          {"ambient factor", 25, 1.0, 0x1, k56},
          {"diffuse factor", 26, 1.0, 0x1, k56}},
         {{0, 4}, {1, 5}},
         {"Co"},
         {{"Params0", 0x700}},
         0x60020,
         "   Co *= (Params0.x*Ambient + Params0.y*Diffuse);"},
        {"constant",
         {{"reflectance kd", 12, 0, 0x5, k56}, {"reflectance kt", 13, 0, 0x5, k56}},
         {},
         {},
         {},
         0x20,
         "   Co = Co;"},
    };
}

// An absent entry still has to answer with status 0, so a null result means that the prototype has
// no such entry, while a failed lookup is recorded as a test failure of its own.
LtFunc Entry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

// Reads what the prepare entry last stored, so callers reset the shader first. On failure the
// expectation is recorded and zeroed data comes back, which lets the caller's loop go on.
LtData Uniform(LtShader s, LtNat32 index)
{
    LtData out{};
    EXPECT_EQ(RlShaderUniformGetValue(s, index, &out), 0u) << index;
    return out;
}

// Takes the position in the argument list, not the id: "reflectance kd" has id 12 in each
// reflectance but sits at index 5 in "plastic" and 2 in "matte".
LtData Argument(LtShader s, LtNat32 index)
{
    LtData out{};
    EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 1, index, &out), 0u) << index;
    return out;
}

// Hands the status back instead of checking it, since the limits test expects some values to be
// refused. The uniforms derived from the argument follow at the next LiShaderReset.
LtStatus SetReal(LtShader s, LtNat32 id, double v)
{
    LtData value = RlDataReal(v, LtTypeFloat);
    return LiShaderSetArgById(s, id, &value);
}

} // namespace

TEST_F(ReflectanceTest, DeclarationsAsTheShaderDatabaseHoldsThem)
{
    // A constructor that failed is named here first, before its missing prototype stops the loop
    // below.
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    for (const ShaderRow &row : Shaders()) {
        SCOPED_TRACE(row.name);
        LtShaderPrototype p = Prototype(row.name);
        ASSERT_NE(p, nullptr);
        // One names record at 5.6.
        std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        // Fatal on a mismatch, because the next line takes the first element without looking.
        ASSERT_EQ(names.size(), 1u);
        // Definitions returns the elements as parameter pointers whatever the collection holds; in
        // the names collection they are names records, hence the cast.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->tag, 0x1120u);
        EXPECT_EQ(record->shaderClass, 0x50002u);
        EXPECT_STREQ(record->name, row.name);
        EXPECT_EQ(record->version, k56);
        // The argument list in index order.
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const ArgumentRow &a = row.arguments[i];
            SCOPED_TRACE(i);
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            const LtData fallback = Enquire(list[i], 5);
            EXPECT_EQ(fallback.value.v[0], a.fallback);
            // A shared argument has to be the very object the dictionary holds. The comparison is
            // of pointers, so a copy with equal fields would fail.
            if (a.flags == 0x2) {
                EXPECT_EQ(list[i], Dictionary(a.id));
            }
        }
        // The histories, each older then newer, and none for "constant".
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), row.histories.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            // Each element of the histories collection is itself a collection of two definitions,
            // so it is cast back before it can be listed or asked for its ends.
            auto *history = reinterpret_cast<RlCollection *>(histories[h]);
            EXPECT_EQ(Definitions(history).size(), 2u) << h;
            RlParameter *earliest = nullptr, *latest = nullptr;
            ASSERT_EQ(LiParameterHistoryGetEarliestDef(history, &earliest), 0u);
            ASSERT_EQ(LiParameterHistoryGetLatestDef(history, &latest), 0u);
            // The table names the newer first: for {0, 7} the earliest must be list[7], at version
            // 5.6, and the latest list[0], at 6.0. Pointers are compared again, so the history has
            // to refer to the argument list's own definitions.
            EXPECT_EQ(earliest, list[row.histories[h].second]) << h;
            EXPECT_EQ(latest, list[row.histories[h].first]) << h;
        }
        // The uniforms: numbered by position, version 0, no default.
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniforms.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            SCOPED_TRACE(u);
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, row.uniforms[u].first);
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, row.uniforms[u].second);
            EXPECT_EQ(Enquire(uniforms[u], 7).value.n32, u);
            EXPECT_EQ(Enquire(uniforms[u], 6).value.n32, 0u);
            EXPECT_EQ(Enquire(uniforms[u], 22).value.n32,
                      std::string(row.uniforms[u].first) == "SpecExp" ? 5u : 0u);
        }
        // Default flags, entries and the GPU text.
        const LtNat32 flags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
        // Of the eight sets the prototype gives a default to 2 and 3 alone. Set 7 is 0 here and
        // gets its value in the instance, which is checked further down.
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), flags[f]) << f;
        EXPECT_NE(Entry(p, 2), nullptr);
        // Codes 2 and 3 lead to one function when the third argument is 0. With 2 as the third
        // argument code 3 answers with the GPU text instead, as read below.
        EXPECT_EQ(Entry(p, 2), Entry(p, 3));
        for (LtNat32 none : {11u, 13u, 14u, 15u})
            EXPECT_EQ(Entry(p, none), nullptr) << none;
        for (LtNat32 some : {4u, 5u, 6u})
            EXPECT_NE(Entry(p, some), nullptr) << some;
        LtData text{}, program{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
        EXPECT_STREQ(static_cast<const char *>(text.value.ptr), row.gpu);
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 17, 2, &program), 0u);
        ASSERT_NE(program.value.ptr, nullptr);
        EXPECT_EQ(static_cast<const RlGpuProgram *>(program.value.ptr)->libraryCount, 0u);
        // An instance: one value per argument, the GPU mask of its set-flags
        // entry, and the globals it declared.
        LtShader s = Made(0x50002, row.name);
        ASSERT_NE(s, nullptr);
        LtData value{};
        // The last index must answer and the one after it must give status 18; the two together
        // pin the number of values to the number of arguments.
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 1, LtNat32(row.arguments.size() - 1), &value),
                  0u);
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 1, LtNat32(row.arguments.size()), &value), 18u);
        LtNat32 word = 0;
        ASSERT_EQ(LiShaderGetFlags(s, 7, &word), 0u);
        EXPECT_EQ(word, row.flagSet7);
        for (const char *global : {"Co", "specular_power", "phong_power"}) {
            bool declared = std::find(row.globals.begin(), row.globals.end(), global) != row.globals.end();
            // Checked in both directions: "plastic" has to declare "specular_power" and must not
            // declare "phong_power", and "constant" declares none of the three.
            EXPECT_EQ(LiShaderGetGlobalUse(s, global) == 1, declared) << global;
        }
    }
}

// Tests the rounding rule by itself first, then through LiShaderReset, which runs the prepare
// entry that turns arguments into uniforms and into "reflectance kd".
TEST_F(ReflectanceTest, PrepareWorksOutTheExponents)
{
    // An exponent and the whole number expected for it, where 0 means that there is none and the
    // real exponent has to be used.
    struct WholeCase
    {
        double e;
        LtInt32 n;
    };
    // Values a little off a whole number on either side are taken to it: 4.995 and 4.005 are 0.005
    // away, 3.9901 and 3.0099 are 0.0099 away. 4.5 is too far and gives 0, as do NaN and infinity,
    // which have no whole number to go to.
    for (const WholeCase &c : {WholeCase{4.995, 5},
                               {4.005, 4},
                               {4.5, 0},
                               {10, 10},
                               {1000, 1000},
                               {3.9901, 4},
                               {3.0099, 3},
                               {NAN, 0},
                               {INFINITY, 0}})
        EXPECT_EQ(RlStWholeExponent(c.e), c.n) << c.e;

    // A roughness, the exponent that follows from it and that exponent's whole number.
    struct RoughCase
    {
        double roughness, e;
        LtInt32 n;
    };
    // The exponent is 1 / roughness, held to at most 1000: 0.1 gives 10 and 0.25 gives 4, while
    // 0.0005 would give 2000 and is cut to 1000. 0.3 gives 3.33, which is not near a whole number,
    // so its n is 0.
    const RoughCase cases[] = {{0.1, 10, 10}, {0.3, 1 / 0.3, 0}, {0.0005, 1000, 1000}, {0.25, 4, 4}};
    for (const char *name : {"plastic", "metal"}) {
        LtShader s = Made(0x50002, name);
        ASSERT_NE(s, nullptr);
        // "plastic" takes its roughness from the dictionary's definition, "metal" from a clone
        // with an id of its own.
        const LtNat32 roughnessId = std::string(name) == "plastic" ? 10005 : 25;
        // "SpecExp" comes one place earlier in "metal", which has no uniform for the highlight
        // colour.
        const LtNat32 specExp = std::string(name) == "plastic" ? 4 : 3;
        for (const RoughCase &c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.roughness));
            // One instance goes through all the cases. Neighbouring cases have different
            // exponents, so a reset that kept the old uniforms would show at the next case.
            ASSERT_EQ(SetReal(s, roughnessId, c.roughness), 0u);
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_DOUBLE_EQ(Uniform(s, 0).value.d, c.e);
            EXPECT_EQ(Uniform(s, 1).value.i32, c.n);
            EXPECT_DOUBLE_EQ(Uniform(s, specExp).value.d, c.e);
        }
    }
    // "phong" shades with an exponent of at least 1 and hands the GPU the
    // one it was given.
    LtShader phong = Made(0x50002, "phong");
    // An exponent below 1 separates the two uses: uniforms 0 and 1 hold the raised value 1,
    // uniform 4 the 0.5 that was set.
    ASSERT_EQ(SetReal(phong, 26, 0.5), 0u);
    ASSERT_EQ(LiShaderReset(phong), 0u);
    EXPECT_EQ(Uniform(phong, 0).value.d, 1.0);
    EXPECT_EQ(Uniform(phong, 1).value.i32, 1);
    EXPECT_EQ(Uniform(phong, 4).value.d, 0.5);
    // "reflectance kd": the diffuse factor, or what the metal's highlight
    // leaves.
    struct KdCase
    {
        const char *shader;
        LtNat32 id;
        double value, kd;
        // Where "reflectance kd" stands in that shader's argument list. Prepare writes its result
        // into the argument itself, so it is read back as an argument and not as a uniform.
        LtNat32 kdIndex;
    };
    // In "metal" id 24 is the specular factor and kd is what remains of 1: a factor of 1.0 leaves
    // 0, and 0.25 leaves 0.75. In the other three id 24 is the diffuse factor and passes through
    // unchanged.
    for (const KdCase &c : {KdCase{"metal", 24, 1.0, 0, 3},
                            {"metal", 24, 0.25, 0.75, 3},
                            {"plastic", 24, 0.6, 0.6, 5},
                            {"matte", 24, 0.4, 0.4, 2},
                            {"phong", 24, 0.3, 0.3, 5}}) {
        SCOPED_TRACE(std::string(c.shader) + " " + std::to_string(c.value));
        LtShader s = Made(0x50002, c.shader);
        ASSERT_EQ(SetReal(s, c.id, c.value), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_DOUBLE_EQ(Argument(s, c.kdIndex).value.d, c.kd);
    }
    // The uniforms of "plastic" after a reset with its defaults.
    LtShader plastic = Made(0x50002, "plastic");
    // Three different channels, so that a swap or a single value spread over all of them would be
    // noticed.
    LtData colour = RlDataReal(0, LtTypeColour);
    colour.value.v[0] = 0.5;
    colour.value.v[1] = 0.25;
    colour.value.v[2] = 1;
    ASSERT_EQ(LiShaderSetArgById(plastic, 27, &colour), 0u);
    ASSERT_EQ(LiShaderReset(plastic), 0u);
    // The highlight is the colour times the default specular factor 0.5, so (0.5, 0.25, 1) becomes
    // (0.25, 0.125, 0.5). The parameters are the ambient, diffuse and specular factors in that
    // order, with 0 in the fourth place.
    const double highlight[3] = {0.25, 0.125, 0.5}, params[4] = {0.1, 0.75, 0.5, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(Uniform(plastic, 2).value.v[i], highlight[i]);
        EXPECT_DOUBLE_EQ(Uniform(plastic, 5).value.v[i], colour.value.v[i]);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Uniform(plastic, 3).value.v[i], params[i]);
}

TEST_F(ReflectanceTest, ConstantAddsItsBitToFlagSetSeven)
{
    LtShaderPrototype p = Prototype("constant");
    LtShader s = Made(0x50002, "constant");
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    // A starting word that shares no bit with the entry's own 0x20 shows whether the entry adds to
    // the word or replaces it.
    RlStSetFlagSet(data, 7, 0x5);
    // The set-flags entry is called directly on the instance's data, so nothing but this entry
    // acts on the word between the two lines around it: 0x5 with 0x20 added is 0x25.
    reinterpret_cast<RlStDataFunc>(Entry(p, 5))(data);
    EXPECT_EQ(RlStFlagSet(data, 7), 0x25u);
    // The other reflectances replace the whole word.
    LtShader matte = Made(0x50002, "matte");
    void *matteData = RlShaderGetDataFast(matte);
    // The same starting word as above; its bits 0x5 must be gone afterwards.
    RlStSetFlagSet(matteData, 7, 0x5);
    reinterpret_cast<RlStDataFunc>(Entry(Prototype("matte"), 5))(matteData);
    EXPECT_EQ(RlStFlagSet(matteData, 7), 0x60020u);
}

TEST_F(ReflectanceTest, ArgumentsFromDocumentsMeetTheLimits)
{
    LtShader plastic = Made(0x50002, "plastic");
    LtShader phong = Made(0x50002, "phong");
    struct Case
    {
        LtShader shader;
        LtNat32 id;
        double value;
        LtStatus status;
    };
    // Status 18 is a refusal, 0 an acceptance. The lower limit of roughness lies above 0.00005 and
    // lets 0.0001 in. Negative factors and exponents are refused and so is NaN, but infinity and
    // 1e300 pass, as nothing bounds these arguments from above.
    const Case cases[] = {
        {plastic, 10005, NAN, 18},   {plastic, 10005, -0.5, 18}, {plastic, 10005, 0.00005, 18},
        {plastic, 10005, 0.0001, 0}, {plastic, 10006, -1, 18},   {plastic, 10006, INFINITY, 0},
        {plastic, 24, NAN, 18},      {phong, 26, -1, 18},        {phong, 26, 1e300, 0},
        {phong, 26, NAN, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.value));
        EXPECT_EQ(SetReal(c.shader, c.id, c.value), c.status);
    }
    // A refused value leaves the one before.
    LtData roughness{};
    ASSERT_EQ(LiShaderGetArgById(plastic, 10005, &roughness), 0u);
    EXPECT_EQ(roughness.value.d, 0.0001);
}

namespace
{

// A distant light: one direction and colour wherever the point is.
struct DistantLight
{
    // Points from the surface towards the light, as the cosine below takes it without a change of
    // sign. It has to be of unit length, which {0.48, 0.6, 0.64} is: 0.2304 + 0.36 + 0.4096 = 1.
    double direction[3];
    double colour[3];
};

// The illuminate method of the distant light, called through the record's method table. It leaves
// the point unused, which is what makes the light distant, and answers with one sample. The ring
// is emptied first, so a failure hands back none.
LtStatus DistantIlluminate(LtGenericLight l, LtNat32, double, double, const double *, const double *normal,
                           LtLightSample *ring)
{
    *ring = nullptr;
    const auto *light = static_cast<const DistantLight *>(l->instanceData);
    // The sample is made on the first call and kept in the record's alias word. Later calls
    // overwrite it, so what an earlier call returned is good only until the next one.
    auto sample = static_cast<LtLightSample>(l->aliasWord);
    if (!sample) {
        if (!(sample = LiLightSampleCreate()))
            return 0x20000006;
        l->aliasWord = sample;
    }
    double cosine = 0;
    for (int i = 0; i < 3; ++i) {
        sample->direction[i] = light->direction[i];
        sample->colour[i] = light->colour[i];
        cosine += normal[i] * light->direction[i];
    }
    // A light behind the surface gets a diffuse weight of 0 instead of a negative one that would
    // take light away. The sample is still returned in that case.
    sample->diffuse = cosine > 0 ? cosine : 0;
    // The single sample points to itself, so following the link from it comes straight back to it.
    sample->visible = sample;
    *ring = sample;
    return 0;
}

void Unit(double *v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

} // namespace

// Draws 1000 cases, 200 for each of the five reflectances, evaluates them all here and keeps the
// results. Then it writes the inputs to a file, runs the Python script over it once and compares
// answer by answer, so the script has to keep the order of the cases.
TEST_F(ReflectanceTest, ValuesUnderADistantAndAPointLightAgreeWithNumpy)
{
    ASSERT_EQ(TestLightsConstruct(), 0u);
    // Static because the light record keeps a bare pointer to it as its instance data.
    static DistantLight distant{{0.48, 0.6, 0.64}, {0.9, 0.8, 0.7}};
    static const TestPointLight point{{-2, 1.5, 4}, {0.6, 0.7, 1.0}};
    LtGenericLight pointRecord = nullptr;
    LtShader pointShader = TestPointLightMake(&point, &pointRecord);
    ASSERT_NE(pointShader, nullptr);
    made.push_back(pointShader);
    // The distant light borrows the "test point" shader: it is bound without data of its own, then
    // given the distant light's data and illuminate method. Both must be in place before the first
    // evaluation, since DistantIlluminate casts the instance data without asking what it is.
    LtShader distantShader = Made(0x50008, "test point");
    LtGenericLight distantRecord = TestPointLightBind(distantShader, nullptr);
    ASSERT_NE(distantRecord, nullptr);
    distantRecord->instanceData = &distant;
    distantRecord->methods[19] = reinterpret_cast<LtFunc>(DistantIlluminate);
    RlGenericReference *list = LiGenericReferenceAppend(LiGenericReferenceCreate(distantShader),
                                                        LiGenericReferenceCreate(pointShader));
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    RlShadingContext *context = RlShadingContextGet();
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);

    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the six
    // X's.
    char folder[] = "/tmp/reflectancesXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    // A fixed seed repeats the same cases from run to run, so the case number printed with a
    // failure can be looked up again.
    std::mt19937_64 random(734);
    std::uniform_real_distribution<double> unit(0, 1), signed_(-1, 1);
    struct Case
    {
        const char *shader;
        // All of these are drawn for each case, whether or not its shader uses them, which gives
        // the lines of the input file the same columns throughout.
        double ka, kd, ks, roughness, exponent, sc[3], N[3], P[3], I[3], A[3], Co[3];
        double got[3];
    };
    std::vector<Case> cases;
    const char *const shaders[] = {"plastic", "phong", "metal", "matte", "constant"};
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_NE(g, nullptr);
    // The normal and the point are pointers in the globals; they are aimed at the globals' own
    // storage so that the loops below have somewhere to write.
    g->N = g->storageN;
    g->P = g->storageP;
    for (int n = 0; n < 1000; ++n) {
        Case c{};
        c.shader = shaders[n % 5];
        c.ka = unit(random);
        c.kd = unit(random);
        c.ks = unit(random);
        // Roughness across the integer path, the real path and the cap.
        // Exponents near a whole number but not on it are left out: the
        // shading state raises to the whole number for the first light of
        // its own order only, which the oracle does not know.
        auto nearWhole = [](double e) { return std::fabs(e - std::round(e)) < 0.01 && e != std::round(e); };
        // Drawn again while its exponent falls close to a whole number: 0.3338 gives 2.996 and is
        // rejected. The range of 0.05 to 0.95 keeps the exponent between about 1.05 and 20.
        double drawn = 0;
        do
            drawn = 0.05 + 0.9 * unit(random);
        while (nearWhole(1 / drawn));
        const double roughnesses[] = {0.1, 0.25, 0.3, 0.0005, drawn};
        // Dividing by 5 first lets each shader meet all five roughnesses. With n % 5 alone each
        // shader would see a single one, as the shader itself is chosen by n % 5.
        c.roughness = roughnesses[(n / 5) % 5];
        // Each seventh case has the exponent 0.5, below the 1 that "phong" raises it to; the rest
        // lie between 1 and 61. 0.5 is not near a whole number, so the loop ends at once for it.
        do
            c.exponent = n % 7 == 0 ? 0.5 : 1 + 60 * unit(random);
        while (nearWhole(c.exponent));
        for (int i = 0; i < 3; ++i) {
            c.sc[i] = unit(random);
            c.N[i] = signed_(random);
            c.P[i] = signed_(random);
            c.I[i] = signed_(random);
            c.A[i] = unit(random);
            c.Co[i] = unit(random);
        }
        // The normal gets a z of at least 0.5 and the incident direction one of at most -0.5,
        // before both are scaled to unit length. Their x and y stay free, so some pairs can still
        // meet at grazing angles or from behind.
        c.N[2] = 0.5 + std::fabs(c.N[2]);
        c.I[2] = -0.5 - std::fabs(c.I[2]);
        Unit(c.N);
        Unit(c.I);
        cases.push_back(c);
    }
    // One instance per reflectance serves all of its cases. Each argument that is varied must
    // therefore be set again in each case, or the value of the case before would remain.
    std::map<std::string, LtShader> byName;
    for (const char *name : shaders)
        byName[name] = Made(0x50002, name);
    for (Case &c : cases) {
        LtShader s = byName[c.shader];
        ASSERT_NE(s, nullptr);
        const std::string name = c.shader;
        if (name == "plastic" || name == "phong" || name == "matte") {
            ASSERT_EQ(SetReal(s, 10006, c.ka), 0u);
            ASSERT_EQ(SetReal(s, 24, c.kd), 0u);
        }
        if (name == "plastic" || name == "phong") {
            ASSERT_EQ(SetReal(s, 10008, c.ks), 0u);
            LtData sc{};
            sc.type = LtTypeColour;
            for (int i = 0; i < 3; ++i)
                sc.value.v[i] = c.sc[i];
            ASSERT_EQ(LiShaderSetArgById(s, 27, &sc), 0u);
        }
        if (name == "plastic") {
            ASSERT_EQ(SetReal(s, 10005, c.roughness), 0u);
        }
        if (name == "phong") {
            ASSERT_EQ(SetReal(s, 26, c.exponent), 0u);
        }
        if (name == "metal") {
            ASSERT_EQ(SetReal(s, 10006, c.ka), 0u);
            // For "metal" id 24 is the specular factor, so it takes ks; kd has no place in this
            // shader.
            ASSERT_EQ(SetReal(s, 24, c.ks), 0u);
            ASSERT_EQ(SetReal(s, 25, c.roughness), 0u);
        }
        // Works the exponent and the other uniforms out anew. Without it the evaluation would run
        // on what was prepared for the previous case.
        ASSERT_EQ(LiShaderReset(s), 0u);
        for (int i = 0; i < 3; ++i) {
            g->N[i] = c.N[i];
            g->P[i] = c.P[i];
            g->unitI[i] = c.I[i];
            g->ambient[i] = c.A[i];
            // Co is the surface colour on the way in and the shaded colour on the way out, so it
            // has to be written again before each evaluation.
            g->Co[i] = c.Co[i];
        }
        // Forgets the light results gathered for the previous point and normal, which do not hold
        // for this case.
        ASSERT_EQ(RlLightGroupsClearEvaluated(context), 0u);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        for (int i = 0; i < 3; ++i) {
            c.got[i] = g->Co[i];
            ASSERT_TRUE(std::isfinite(c.got[i]));
        }
    }
    {
        std::ofstream file(in);
        // Seventeen significant digits bring a double back exactly, so the script computes from
        // the same inputs as the shaders did.
        file.precision(17);
        for (const Case &c : cases) {
            // One line per case: the shader, five scalars, the vectors sc, N, I, A and Co, then
            // direction and colour of the distant light and of the point light. P itself is not
            // written; it reaches the script only as the unit direction to the point light, so the
            // comparison knows no falloff with distance.
            file << c.shader << ' ' << c.ka << ' ' << c.kd << ' ' << c.ks << ' ' << c.roughness << ' '
                 << c.exponent;
            for (const double *v : {c.sc, c.N, c.I, c.A, c.Co})
                file << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
            double toPoint[3] = {point.position[0] - c.P[0], point.position[1] - c.P[1],
                                 point.position[2] - c.P[2]};
            Unit(toPoint);
            const double *lights[] = {distant.direction, distant.colour, toPoint, point.colour};
            for (const double *v : lights)
                file << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
            file << '\n';
        }
    }
    const std::string command = "/usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                "/src/lishslte/tests/reflectance_values.py < " +
                                in + " > " + out;
    // The input file is already closed here by the end of the block above, so the script sees all
    // of it. If the script fails, the test returns before the removal below and the files stay in
    // the folder.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    int highlights = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case &c = cases[n];
        for (int i = 0; i < 3; ++i) {
            double expected = 0;
            ASSERT_TRUE(answers >> expected);
            // The tolerance is absolute up to 1 and relative beyond: an expected 0.3 may be off by
            // 1e-12, an expected 5 by 5e-12.
            ASSERT_NEAR(c.got[i], expected, 1e-12 * std::max(1.0, std::fabs(expected)))
                << n << " " << c.shader;
        }
        highlights += std::string(c.shader) == "plastic" && c.got[0] > (c.ka * c.A[0] + c.kd) * c.Co[0];
    }
    EXPECT_GT(highlights, 20);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    // The list is taken out of use before it is destroyed, so that shading is not left holding
    // references that are gone.
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);
    LiLightGenericLightDestroy(pointRecord);
    LiLightGenericLightDestroy(distantRecord);
}

TEST_F(ReflectanceTest, MatteIsTheDefaultFactorsTimesTheLight)
{
    // The dictionary's "ambient factor" 0.1 and the clone's "diffuse
    // factor" 1.0: Co = (0.1 A + D) Co, with no light D = 0.
    LtShader matte = Made(0x50002, "matte");
    // No argument is set before the reset, so the factors are the ones the definitions give.
    ASSERT_EQ(LiShaderReset(matte), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->P = g->storageP;
    const double a[3] = {0.5, 1, 2}, co[3] = {0.2, 0.4, 0.8};
    for (int i = 0; i < 3; ++i) {
        g->ambient[i] = a[i];
        g->Co[i] = co[i];
        g->N[i] = i == 2;
    }
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(matte)[0]);
    ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(matte), g, RlShaderGetDataFast(matte)), 0u);
    // For the first channel this is 0.1 * 0.5 * 0.2 = 0.01. The third has an ambient of 2, so a
    // clamp of the light to 1 would show there.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(g->Co[i], 0.1 * a[i] * co[i]) << i;
}

namespace
{

// A dictionary holding every factor but "ambient factor".
LtStatus PartialDictionary()
{
    RlCollection *names = LiHistoryCreate();
    // Has the same layout as InspectNameRecord. The database is given the bare pointer, so the
    // order and the sizes of the members must stay as they are.
    struct Record
    {
        uint32_t tag, classWord;
        char *name;
        uint32_t version;
    };
    auto *record = static_cast<Record *>(LiAllocate(sizeof(Record)));
    // Eight bytes are just enough for the seven letters of "partial" and the closing zero; a
    // longer name needs a larger block.
    record->name = static_cast<char *>(LiAllocate(8));
    std::strcpy(record->name, "partial");
    record->tag = 0x1120;
    record->classWord = 1;
    record->version = k60;
    LtStatus status = LiHistoryAddElement(names, record);
    RlCollection *list = LiCollectionCreate("partial_params");
    // Id 10006, "ambient factor", is left out on purpose. 10005 and 10008, which "plastic" also
    // shares, are present, so of its shared definitions that one alone is lacking.
    const std::pair<LtNat32, const char *> kept[] = {
        {10005, "roughness"}, {10007, "diffuse factor"}, {10008, "specular factor"}};
    for (const auto &[id, name] : kept) {
        RlParameter *p = nullptr;
        LtData fallback = RlDataReal(0.5, LtTypeFloat);
        // The statuses are joined by OR: any failure makes the result non-zero, though after
        // several the number need not be a status of its own.
        status |= LiParameterCreate(0x2, LtTypeFloat, 0, name, &fallback, k60, id, &p);
        status |= LiCollectionAddElement(list, p);
    }
    return status | LiDataDictionaryAdd(LiDataDictionaryGet(1), names, list, nullptr);
}

// Replaces the fixture's list of constructors with the partial dictionary alone, so no reflectance
// has been constructed when the test begins and the test can call their constructors itself.
class MissingDefinitionTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override { return {{"partial dictionary", PartialDictionary}}; }
};

} // namespace

TEST_F(MissingDefinitionTest, WithoutAmbientFactorNoPlasticAndTheOthersUnaffected)
{
    // If the dictionary had not been built, "plastic" could fail for a different reason and the
    // checks below would prove nothing.
    ASSERT_EQ(ConstructorRuns().front().status, 0u);
    EXPECT_EQ(rls_plastic_reflectance(), 0x20000012u);
    // The failed constructor must not leave a prototype behind under its name.
    EXPECT_EQ(RlShaderPrototypeExists(0x50002, "plastic"), 0);
    // The commit's report names the shader and its class.
    EXPECT_EQ(Texts(1251), "plastic|reflectance");
    // A shader constructed after it that needs no "ambient factor".
    EXPECT_EQ(rls_constant_reflectance(), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50002, "constant"), 1);
    // The dictionary was left as it was.
    EXPECT_NE(Dictionary(10005), nullptr);
    // Neither constructor may have filled the gap by adding the definition itself.
    EXPECT_EQ(Dictionary(10006), nullptr);
}

TEST_F(ReflectanceTest, UnboundedFactorsLeaveTheColourANumber)
{
    // Infinite factors and colours pass the limits (bounded below only);
    // under a light that adds nothing to a channel the colour stays a
    // number.
    ASSERT_EQ(TestLightsConstruct(), 0u);
    // The green channel of the light is 0. Together with an infinite factor this sets up infinity
    // times 0, which is NaN in floating point.
    static const TestPointLight kLight{{0, 0, 5}, {1, 0, 1}};
    LtGenericLight record = nullptr;
    LtShader light = TestPointLightMake(&kLight, &record);
    ASSERT_NE(light, nullptr);
    made.push_back(light);
    RlGenericReference *list = LiGenericReferenceCreate(light);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    RlShadingContext *context = RlShadingContextGet();
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->P = g->storageP;
    LtData infinite{};
    infinite.type = LtTypeColour;
    infinite.value.v[0] = infinite.value.v[1] = infinite.value.v[2] = INFINITY;
    struct Case
    {
        const char *shader;
        // The arguments made infinite. Roughness is not among them, while the exponent of "phong",
        // id 26, is.
        std::vector<LtNat32> ids;
        // Whether the shader has a "specular colour" under id 27. In "metal" that id is a real
        // factor and "matte" does not have it, so neither is given the colour.
        bool colour;
    };
    const Case cases[] = {{"plastic", {10006, 24, 10008}, true},
                          {"phong", {10006, 24, 10008, 26}, true},
                          {"metal", {10006, 24}, false},
                          {"matte", {10006, 24}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shader);
        LtShader s = Made(0x50002, c.shader);
        for (LtNat32 id : c.ids)
            ASSERT_EQ(SetReal(s, id, INFINITY), 0u) << id;
        if (c.colour) {
            ASSERT_EQ(LiShaderSetArgById(s, 27, &infinite), 0u);
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        for (int i = 0; i < 3; ++i) {
            g->N[i] = g->P[i] = 0;
            g->unitI[i] = 0;
            g->ambient[i] = 0;
            // Green starts from 0 as well, so both the surface and the light bring a zero to meet
            // the infinite factors in that channel.
            g->Co[i] = i == 1 ? 0 : 0.5;
        }
        // Normal, viewer and light all lie along the z axis: the light is straight above the point
        // and the ray comes straight down, so the diffuse and highlight cosines are at their
        // largest.
        g->N[2] = 1;
        g->unitI[2] = -1;
        RlLightGroupsClearEvaluated(context);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(std::isnan(g->Co[i])) << i;
    }
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);
    LiLightGenericLightDestroy(record);
}
