// Byte code lighting a point with the standard set's lights: each light,
// fall-off, shadow and footprint call bound for byte code answers what the
// direct call answers, and the words byte code cannot hand over (a
// primitive, a polygon, a light's data) are refused.
#include "LightFixture.h"
#include "VmTestProgram.h"
#include "sh_falof.h"
#include "si_aautl.h"
#include "si_pattn.h"
#include "si_rint.h"
#include "si_txs2d.h"
#include "si_shadw.h"
#include "si_vmstb.h"
#include "ss_vmstb.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{

using Vec3 = std::array<double, 3>;

// Each test makes a call directly in C++ and again through program.Call, then compares status and
// outputs. The program and the direct call therefore have to see the same light and the same
// numbers.
class ByteCodeLightTest : public LightTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the bindings are registered. An ASSERT failing here makes
        // the test framework skip the test body, while TearDown still runs.
        LightTest::SetUp();
        ASSERT_EQ(RlShaderApiBindingsRegister(), 0u);
    }
    void TearDown() override
    {
        // Reverse of set-up: the program, whose handle table holds raw pointers given by Lend,
        // ends while the base fixture is still up.
        program.End();
        LightTest::TearDown();
    }
    // A key the program holds for an object the kit keeps.
    template <typename T>
    LtNat32 Lend(T *object)
    {
        // The kind comes from the pointer's static type, so a test lends the shader for calls that
        // take the shader and Record(shader) for calls that take the light's record.
        return program.Handles().Add(object, RlVmHandles::Kind<T>(), nullptr);
    }
    // A point light prepared as the renderer prepares it before shading.
    LtShader PreparedPoint()
    {
        LtShader s = Light("point");
        // ASSERT macros return void and cannot be used in a function that returns a value, hence
        // EXPECT and an explicit null return. Callers assert on the result before lending it.
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        // The word is set first, then the shader is reset, and its light record is initialised
        // last.
        EXPECT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        LiLightGenericLightInitialise(Record(s));
        return s;
    }

    VmTestProgram program;
    // The tests hand these arrays to the direct calls and copy them into program memory for byte
    // code. N has unit length: 0.36 + 0.64 = 1.
    const double P[3] = {0.5, 1.0, -3.0};
    const double N[3] = {0, 0.6, 0.8};
};

uint64_t Bits(double v)
{
    // Comparing bits is stricter than ==: 0.0 and -0.0 differ, and a NaN matches a NaN of the same
    // bits.
    return std::bit_cast<uint64_t>(v);
}

TEST_F(ByteCodeLightTest, FallOffLawsAnswerTheDirectCalls)
{
    // The same two numbers exist twice: in program memory, named by a word for byte code, and in a
    // host array for the direct call. Change both together.
    const LtNat32 parameters = program.Put(std::array<double, 2>{2.0, 10.0});
    const double k[2] = {2.0, 10.0};
    const struct
    {
        const char *function;
        std::vector<LtData> arguments;
        // Filled by the direct call while the table is built, so no expected number is written by
        // hand. Word 0 in the arguments stands for the null pointer on the direct side, and the
        // last two reals of the four-argument cases are a distance and its square, as 12 and 144.
        double want;
    } cases[] = {
        {"LiLightFallOff", {VmWord(2), VmWord(0), VmReal(3), VmReal(9)}, LiLightFallOff(2, nullptr, 3, 9)},
        {"LiLightFallOff", {VmWord(5), VmWord(0), VmReal(3), VmReal(9)}, LiLightFallOff(5, nullptr, 3, 9)},
        {"LiLightFallOff", {VmWord(5), VmWord(0), VmReal(0), VmReal(0)}, LiLightFallOff(5, nullptr, 0, 0)},
        {"LiLightInverseFallOff",
         {VmWord(3), VmWord(0), VmReal(0.04)},
         LiLightInverseFallOff(3, nullptr, 0.04)},
        {"LiLightExtendedFallOff",
         {VmWord(4), VmWord(parameters), VmReal(3), VmReal(9)},
         LiLightExtendedFallOff(4, k, 3, 9)},
        {"LiLightExtendedFallOff",
         {VmWord(4), VmWord(parameters), VmReal(12), VmReal(144)},
         LiLightExtendedFallOff(4, k, 12, 144)},
        {"LiLightExtendedFallOff",
         {VmWord(5), VmWord(0), VmReal(3), VmReal(9)},
         LiLightExtendedFallOff(5, nullptr, 3, 9)},
        {"LiLightExtendedInverseFallOff",
         {VmWord(5), VmWord(parameters), VmReal(0.01)},
         LiLightExtendedInverseFallOff(5, k, 0.01)},
    };
    for (const auto &c : cases) {
        LtData answer{};
        // A type of 9 beforehand makes the check for type 0 below prove that the call wrote the
        // answer; a zeroed answer would pass untouched.
        answer.type = 9;
        EXPECT_EQ(program.Call(c.function, c.arguments, &answer), 0u) << c.function;
        EXPECT_EQ(answer.type, 0u) << c.function;
        EXPECT_EQ(Bits(answer.value.d), Bits(c.want)) << c.function << " " << c.want;
    }
    // The laws are not all one: the cases would not tell a wrong mode.
    EXPECT_NE(LiLightFallOff(2, nullptr, 3, 9), LiLightFallOff(5, nullptr, 3, 9));
    // At distance 12 the parameters change the answer, so a binding that dropped their word and
    // passed null would fail the 12 and 144 case above.
    EXPECT_NE(LiLightExtendedFallOff(4, k, 12, 144), LiLightExtendedFallOff(4, nullptr, 12, 144));
    // A light's data is a host record: byte code hands none.
    LtData answer{};
    // The same arguments as the second case but for one word, a real address in program memory, so
    // the refusal is due to that word and not to a bad address.
    EXPECT_EQ(program.Call("LiLightFallOff", {VmWord(5), VmWord(parameters), VmReal(3), VmReal(9)}, &answer),
              kRlVmRefused);
}

TEST_F(ByteCodeLightTest, ALightLightsAPointAsTheDirectCallDoes)
{
    LtShader point = PreparedPoint();
    ASSERT_NE(point, nullptr);
    const LtNat32 light = Lend(point);
    const LtNat32 at = program.Put(Vec3{P[0], P[1], P[2]});
    const LtNat32 normal = program.Put(Vec3{N[0], N[1], N[2]});

    // Irradiance: the colour and the lit flag, bit for bit.
    double colour[3] = {};
    // 7 is neither lit nor unlit, so the 1 expected below must have been written by the call.
    LtNat32 lit = 7;
    const LtStatus direct = LiLightIrradianceAtPoint(point, 0, nullptr, nullptr, P, N, 0, 1, 0, colour, &lit);
    ASSERT_EQ(direct, 0u);
    ASSERT_EQ(lit, 1u);
    // The point must really receive light; two black results would agree without proving anything.
    ASSERT_GT(colour[0], 0.0);
    // Filled with -1 so that an output byte code never wrote cannot pass for the direct colour,
    // whose first part is above zero.
    const LtNat32 out = program.Put(Vec3{-1, -1, -1});
    const LtNat32 litOut = program.Put(LtNat32{7});
    LtData result{};
    EXPECT_EQ(program.Call("LiLightIrradianceAtPoint",
                           {VmWord(light), VmWord(0), VmWord(0), VmWord(0), VmWord(at), VmWord(normal),
                            VmReal(0), VmReal(1), VmReal(0), VmWord(out), VmWord(litOut)},
                           &result),
              direct);
    const Vec3 got = program.Get<Vec3>(out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bits(got[i]), Bits(colour[i])) << i;
    EXPECT_EQ(program.Get<LtNat32>(litOut), 1u);

    // One point, one light: the samples come back as a key of the light's
    // own samples, which the shadow tests then take.
    LtLightSample samples = nullptr;
    ASSERT_EQ(LiLightIlluminatePoint(point, 0, nullptr, nullptr, P, N, 0, 1, 0, &samples), 0u);
    ASSERT_NE(samples, nullptr);
    const LtNat32 keyOut = program.Put(LtNat32{0});
    EXPECT_EQ(program.Call("LiLightIlluminatePoint",
                           {VmWord(light), VmWord(0), VmWord(0), VmWord(0), VmWord(at), VmWord(normal),
                            VmReal(0), VmReal(1), VmReal(0), VmWord(keyOut)},
                           &result),
              0u);
    const LtNat32 sample = program.Get<LtNat32>(keyOut);
    // The word held 0 before the call, so a value from the first key upwards shows that a key was
    // written. The calls below need it, hence the ASSERT.
    ASSERT_GE(sample, kRlVmFirstKey);
    // The key leads to the very object the direct call returned: asking the same light twice gives
    // one sample, not a copy for each caller.
    EXPECT_EQ(program.Handles().Find(sample, RlVmHandles::Kind<_LtLightSample>()), samples);
    // The key is lent: byte code cannot destroy the light's sample.
    EXPECT_EQ(program.Call("LiLightSampleDestroy", {VmWord(sample)}, &result), kRlVmRefused);

    // A second key for the same light: the shadow tests and the context calls take its record,
    // while the two calls above took the shader.
    const LtNat32 record = Lend(Record(point));
    const LtNat32 shadowLit = program.Put(LtNat32{7});
    for (const char *test : {"LiLightEvaluateHardShadow", "LiLightEvaluateSoftShadow",
                             "LiLightEvaluateTransparentHardShadow", "LiLightApproximateHardShadow"}) {
        // Put back to 7 on each pass, or the 1 left by the previous shadow test would pass for
        // this one's answer.
        program.Host(shadowLit)[0] = 7;
        EXPECT_EQ(program.Call(test, {VmWord(record), VmWord(0), VmWord(sample), VmWord(shadowLit)}, &result),
                  0u)
            << test;
        // Nothing in the scene casts a shadow.
        EXPECT_EQ(program.Get<LtNat32>(shadowLit), 1u) << test;
        // Read through the host pointer from the direct call, which sees what byte code changed
        // because the key names that same sample.
        EXPECT_EQ(samples->shadowFactor, 1.0) << test;
    }
    double transmission = -1;
    // The same numbers as N, which the direct calls below pass as the direction. If N changes,
    // this has to follow.
    const LtNat32 direction = program.Put(Vec3{0, 0.6, 0.8});
    const LtNat32 through = program.Put(-1.0);
    // Null, zeros and 5 here match words 0, 0, 0 and the real 5 below. Both outputs start at -1,
    // so the two sides must also agree if the call leaves the transmission alone.
    const LtStatus hard = LiLightPointToPointHardShadow(nullptr, P, N, 0, 0, 5, &transmission);
    EXPECT_EQ(program.Call("LiLightPointToPointHardShadow",
                           {VmWord(0), VmWord(at), VmWord(direction), VmWord(0), VmWord(0), VmReal(5),
                            VmWord(through)},
                           &result),
              hard);
    EXPECT_EQ(program.Get<double>(through), transmission);

    // A light context is the program's own: made, filled for the point and
    // destroyed through its key.
    using Context = std::remove_pointer_t<LtLightContext>;
    const LtNat32 contextOut = program.Put(LtNat32{0});
    EXPECT_EQ(program.Call("LiLightContextCreate", {VmWord(record), VmWord(contextOut)}, &result), 0u);
    const LtNat32 context = program.Get<LtNat32>(contextOut);
    ASSERT_GE(context, kRlVmFirstKey);
    // Unlike the lent sample above, this key is owned by the program, so byte code may destroy
    // what it names.
    EXPECT_TRUE(program.Handles().Owned(context, RlVmHandles::Kind<Context>()));
    LtLightContext own = nullptr;
    // A separate context on the host side, made just to learn the status of a direct fill. The
    // host destroys it itself; the program's own context goes through its key.
    ASSERT_EQ(LiLightContextCreate(Record(point), &own), 0u);
    const LtStatus filled = LiLightContextFill(Record(point), 0, 0, P, N, 0, own);
    LiLightContextDestroy(own);
    EXPECT_EQ(program.Call("LiLightContextFill",
                           {VmWord(record), VmWord(0), VmWord(0), VmWord(at), VmWord(direction), VmWord(0),
                            VmWord(context)},
                           &result),
              filled);
    program.Call("LiLightContextDestroy", {VmWord(context)}, &result);
    // Once destroyed, the key must no longer resolve, or later byte code could reach a freed
    // context.
    EXPECT_EQ(program.Handles().Find(context, RlVmHandles::Kind<Context>()), nullptr);
    // The out-parameter is not optional: the context would have no owner.
    EXPECT_EQ(program.Call("LiLightContextCreate", {VmWord(Lend(Record(point))), VmWord(0)}, &result),
              kRlVmRefused);
}

// Light along a ray through a medium from a distant light: the status and
// colour the direct call gives, and its unread host word refused unless
// none.
TEST_F(ByteCodeLightTest, ADistantLightIlluminatesARayAsTheDirectCallDoes)
{
    LtShader distant = Light("distant");
    ASSERT_NE(distant, nullptr);
    ASSERT_EQ(LiShaderReset(distant), 0u);
    LtGenericLight record = Record(distant);
    ASSERT_NE(record, nullptr);
    // The record is initialised before the ray data is made on it below, and both illuminate calls
    // then use that data.
    LiLightGenericLightInitialise(record);
    LtData made{};
    // A create call answers with the new key itself, not with status 0, so success is a value from
    // the first key upwards. The same key is read from the result.
    ASSERT_GE(program.Call("LiLightMediumCreate", {}, &made), kRlVmFirstKey);
    const LtNat32 medium = made.value.n32;
    // Turning the key back into the host pointer lets the direct call use the very medium that
    // byte code names by key.
    LtLightMedium own = static_cast<LtLightMedium>(
        program.Handles().Find(medium, RlVmHandles::Kind<std::remove_pointer_t<LtLightMedium>>()));
    ASSERT_NE(own, nullptr);
    // The light's ray data, as the renderer makes it for a medium.
    ASSERT_EQ(LiLightRayDataCreate(record, own, 0.25, 0.5, 0.75), 0u);
    const double origin[3] = {0, 1, 0}, direction[3] = {0, 0, 1};
    // Both colours start at 0.5, so the results can be compared whether the call replaces the
    // colour or works on what it finds there.
    double colour[3] = {0.5, 0.5, 0.5};
    const LtStatus direct =
        LiLightDistantIlluminateRay(record, nullptr, origin, direction, 0, 4, own, 0.5, 0.5, 0.01, colour);
    ASSERT_EQ(direct, 0u);
    const LtNat32 from = program.Put(Vec3{origin[0], origin[1], origin[2]});
    const LtNat32 along = program.Put(Vec3{direction[0], direction[1], direction[2]});
    const LtNat32 out = program.Put(Vec3{0.5, 0.5, 0.5});
    const LtNat32 light = Lend(record);
    // Same order as the direct call above. Word 1 is the null host pointer, kept in a list so that
    // it alone can be changed afterwards.
    std::vector<LtData> arguments = {VmWord(light), VmWord(0),    VmWord(from),   VmWord(along),
                                     VmReal(0),     VmReal(4),    VmWord(medium), VmReal(0.5),
                                     VmReal(0.5),   VmReal(0.01), VmWord(out)};
    LtData result{};
    EXPECT_EQ(program.Call("LiLightDistantIlluminateRay", arguments, &result), direct);
    const Vec3 got = program.Get<Vec3>(out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bits(got[i]), Bits(colour[i])) << i;
    // Just this word changes, to an address that was accepted as the ray's origin a moment ago, so
    // the refusal can come from nothing else.
    arguments[1] = VmWord(from);
    EXPECT_EQ(program.Call("LiLightDistantIlluminateRay", arguments, &result), kRlVmRefused);
    // Pairs with LiLightRayDataCreate above; the ray data was made by a direct call, so the host
    // side also releases it.
    LiLightRayDataDestroy(record);
}

// The point's primitive and polygon, a shadow test's context and a
// skipped primitive are host records: any word but none is refused and
// nothing is written.
TEST_F(ByteCodeLightTest, HostRecordsAreRefused)
{
    LtShader point = PreparedPoint();
    ASSERT_NE(point, nullptr);
    const LtNat32 light = Lend(point);
    const LtNat32 at = program.Put(Vec3{P[0], P[1], P[2]});
    const LtNat32 out = program.Put(Vec3{-1, -1, -1});
    // Real program memory, so a refusal below is about the kind of argument and not about an
    // address out of range.
    const LtNat32 anywhere = program.Place(64);
    LtData result{};
    // Positions 2 and 3 of the argument list. The list is built anew on each pass, so one forged
    // word is tried at a time and the other stays 0.
    for (size_t forged : {2u, 3u}) {
        std::vector<LtData> arguments = {VmWord(light), VmWord(0),   VmWord(0), VmWord(0),
                                         VmWord(at),    VmWord(0),   VmReal(0), VmReal(1),
                                         VmReal(0),     VmWord(out), VmWord(0)};
        arguments[forged] = VmWord(anywhere);
        EXPECT_EQ(program.Call("LiLightIrradianceAtPoint", arguments, &result), kRlVmRefused) << forged;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(program.Get<Vec3>(out), (Vec3{-1, -1, -1})) << forged;
    }
    const LtNat32 sampleKey = program.Put(LtNat32{0});
    EXPECT_EQ(program.Call("LiLightIlluminatePoint",
                           {VmWord(light), VmWord(0), VmWord(anywhere), VmWord(0), VmWord(at), VmWord(0),
                            VmReal(0), VmReal(1), VmReal(0), VmWord(sampleKey)},
                           &result),
              kRlVmRefused);
    // A refused call must not leave a key behind: the word still holds its starting 0.
    EXPECT_EQ(program.Get<LtNat32>(sampleKey), 0u);
    EXPECT_EQ(
        program.Call("LiLightPointToPointHardShadow",
                     {VmWord(anywhere), VmWord(at), VmWord(at), VmWord(0), VmWord(0), VmReal(5), VmWord(out)},
                     &result),
        kRlVmRefused);
}

TEST_F(ByteCodeLightTest, AScreenSampleReachesTheProgramsContext)
{
    LtData made{};
    ASSERT_GE(program.Call("LiAAContextCreate", {}, &made), kRlVmFirstKey);
    const LtNat32 context = made.value.n32;
    const LtNat32 box = program.Put(std::array<double, 4>{0, 1, 0, 1});
    const LtNat32 anywhere = program.Place(16);
    LtData result{};
    const struct
    {
        const char *function;
        std::vector<LtData> arguments;
        // The rows share one context and run in order. Word 0 is accepted for the second argument
        // but refused for the box, and a program address the other way round. The last row passes
        // 3 where the context's key belongs.
        LtStatus want;
    } cases[] = {
        {"LiAAContextSetForScreenSample", {VmWord(context), VmWord(0), VmWord(box)}, 0},
        {"LiAAContextSetForScreenSample", {VmWord(context), VmWord(0), VmWord(0)}, kRlVmRefused},
        {"LiAAContextSetForScreenSample", {VmWord(context), VmWord(anywhere), VmWord(box)}, kRlVmRefused},
        {"LiAAContextUpdateForFiltering", {VmWord(context), VmWord(0), VmWord(0)}, 0},
        {"LiAAContextUpdateForShadowTest", {VmWord(context), VmWord(0), VmWord(0), VmReal(0.5)}, 0},
        {"LiAAContextUpdateForShadowTest", {VmWord(3), VmWord(0), VmWord(0), VmReal(0.5)}, kRlVmRefused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(program.Call(c.function, c.arguments, &result), c.want) << c.function;
}

// The typed values of the program's own sampler, pattern and texture space
// read through byte code equal the direct reads, argument by argument.
TEST_F(ByteCodeLightTest, TypedValueGettersAnswerTheDirectReads)
{
    using Direct = LtStatus (*)(void *object, LtNat32 index, LtData *value);
    // One row per getter. Lambdas without captures convert to a plain function pointer, so getters
    // of different types fit one table; each casts back to the type its row's kind names.
    const struct
    {
        const char *create, *get;
        const void *kind;
        Direct direct;
    } objects[] = {
        {"LiAAContextCreate", "LiAAContextPPGetArg", RlVmHandles::Kind<LiAAContext>(),
         [](void *o, LtNat32 i, LtData *v) {
             return LiAAContextPPGetArg(static_cast<LiAAContext *>(o), i, v);
         }},
        {"LiAAContextCreate", "LiAAContextSTGetArg", RlVmHandles::Kind<LiAAContext>(),
         [](void *o, LtNat32 i, LtData *v) {
             return LiAAContextSTGetArg(static_cast<LiAAContext *>(o), i, v);
         }},
        {"LiPatternCreate", "LiPatternGetArg", RlVmHandles::Kind<LiPattern>(),
         [](void *o, LtNat32 i, LtData *v) { return LiPatternGetArg(static_cast<LiPattern *>(o), i, v); }},
        {"LiTextureSpace2DCreate", "LiTextureSpace2DGetArg", RlVmHandles::Kind<LiTextureSpace2D>(),
         [](void *o, LtNat32 i, LtData *v) {
             return LiTextureSpace2DGetArg(static_cast<LiTextureSpace2D *>(o), i, v);
         }},
    };
    const LtNat32 out = program.Place(sizeof(LtData));
    size_t answered = 0;
    for (const auto &o : objects) {
        LtData made{};
        ASSERT_GE(program.Call(o.create, {}, &made), kRlVmFirstKey) << o.create;
        // The direct getter reads the program's own object, so both sides look at the same state
        // and not at two objects made alike.
        void *object = program.Handles().Find(made.value.n32, o.kind);
        ASSERT_NE(object, nullptr) << o.create;
        // Indexes a getter turns down count too: byte code must give the same status as the direct
        // read.
        for (LtNat32 index = 0; index < 8; ++index) {
            LtData direct{};
            const LtStatus status = o.direct(object, index, &direct);
            // The slot is reused for each index, so it is filled with 0xEE first and an earlier
            // answer cannot pass for this one. The type is compared even when the status is not 0.
            std::memset(program.Host(out), 0xEE, sizeof(LtData));
            LtData result{};
            EXPECT_EQ(program.Call(o.get, {VmWord(made.value.n32), VmWord(index), VmWord(out)}, &result),
                      status)
                << o.get << " " << index;
            const LtData got = program.Get<LtData>(out);
            EXPECT_EQ(got.type, direct.type) << o.get << " " << index;
            // For other types the comparison stops at status and type, and they are not counted as
            // answered.
            if (status == 0 && rlvm::PlainType(direct.type)) {
                ++answered;
                // Compares the whole value, not just the part the type uses. The direct value
                // started zeroed and the program's slot as 0xEE, so leftover filler behind a
                // narrow value would show up here.
                EXPECT_EQ(std::memcmp(&got.value, &direct.value, sizeof direct.value), 0)
                    << o.get << " " << index;
            }
        }
    }
    // The table reads real values, not only refusals.
    EXPECT_GT(answered, 4u);
}

} // namespace
