// The anisotropic terms' reflectance classes over the real shading state:
// the diffuse and specular terms summed over a point's lights through the
// kit's generic reflectance term, the grazing-eye fallbacks, the settings'
// clamps, the classes' copy, compare and free methods, and the failure
// reported when the shading module was not started.
#include "../pr_aniso.h"
#include "si_entry.h"
#include "ProTestKit.h"
#include "ShaderDbFixture.h"
#include "TestLights.h"
#include "liview.h"
#include "livm.h"
#include "sh_rclas.h"
#include "si_light.h"

#include <cmath>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

class AnisotropicClassTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        // The shading module reads the view module's parameters at start.
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        ASSERT_EQ(TestLightsConstruct(), 0u);
        globals = LiShaderGetGlobals();
        ASSERT_NE(globals, nullptr);
        globals->N = globals->storageN;
        globals->P = globals->storageP;
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        LiGenericReferenceDestroy(list, nullptr);
        for (LtGenericLight l : records)
            LiLightGenericLightDestroy(l);
        for (LtShader s : made)
            LiShaderDestroy(s);
        for (RlAnisotropicTable *t : tables)
            LiDeallocate(t);
        ShaderDbTest::TearDown();
    }
    // Lights the point with these distant lights, and chooses the term
    // callback for them.
    void Light(const std::vector<const TestDistantLight *> &lights)
    {
        for (const TestDistantLight *light : lights) {
            LtGenericLight record = nullptr;
            LtShader s = TestDistantLightMake(light, &record);
            ASSERT_NE(s, nullptr);
            made.push_back(s);
            records.push_back(record);
            list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(s));
        }
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        ASSERT_EQ(RlReflectanceTermCallbackChoose(RlShadingContextGet()), 0u);
    }
    // The point's normal and the direction from the eye towards it.
    void View(const double normal[3], const double incident[3])
    {
        for (int i = 0; i < 3; ++i) {
            globals->N[i] = normal[i];
            globals->unitI[i] = incident[i];
        }
    }
    RlAnisotropicTable *Table(double n)
    {
        tables.push_back(LiAnisotropicTermUniforms(n));
        return tables.back();
    }

    RlShaderGlobals *globals = nullptr;
    RlGenericReference *list = nullptr;
    std::vector<LtShader> made;
    std::vector<LtGenericLight> records;
    std::vector<RlAnisotropicTable *> tables;
};

void ExpectColour(const double *got, const double (&want)[3], double tolerance, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " " << i;
}

const double kUp[3] = {0, 0, 1};
const TestDistantLight kOverhead = {{0, 0, 1}, {1, 0.5, 0.25}};
const TestDistantLight kFromY = {{0, 0.6, 0.8}, {1, 0.5, 0.25}};
const TestDistantLight kFromX = {{0.8, 0, 0.6}, {0.2, 0.4, 0.6}};

} // namespace

TEST_F(AnisotropicClassTest, StraightOnTheTermsAverageTheThreadsAndGapsTimesTheLight)
{
    Light({&kOverhead});
    const double down[3] = {0, 0, -1}, cross[3] = {1, 0, 0};
    View(kUp, down);
    RlAnisotropicTable *one = Table(1);
    // Spacing 4, height 0: half the width is a thread (pi/4 on average for
    // both terms at exponent 1), half a gap lit and seen at N.L = 1.
    const double share = 0.5 + kPi / 8;
    double colour[3] = {7, 7, 7};
    ASSERT_EQ(LiAnisotropicDiffuseTerm(one, colour, 1, cross, 4, 0), 0u);
    ExpectColour(colour, {share, share * 0.5, share * 0.25}, 1e-9, "diffuse");
    ASSERT_EQ(LiAnisotropicSpecularTerm(one, colour, 1, cross, 4, 0), 0u);
    ExpectColour(colour, {share, share * 0.5, share * 0.25}, 1e-6, "specular");
    // The shader's cross direction is its own: the evaluation works on a copy.
    EXPECT_EQ(cross[0], 1.0);
    // The classes hold no term data between calls.
    EXPECT_EQ(LiReflectanceClassGetData(RlReflectanceClassGet(kRlAnisotropicDiffuseClass)), nullptr);
    EXPECT_EQ(LiReflectanceClassGetData(RlReflectanceClassGet(kRlAnisotropicSpecularClass)), nullptr);
}

TEST_F(AnisotropicClassTest, AGrazingEyeGivesThePlainTermsOfEveryLightOnce)
{
    Light({&kFromY, &kFromX});
    // N . -I = 0, below the grazing limit: diffuse N.L, specular
    // (N . (L - I)/2)^n: 0.8 and 0.6; 0.4^2 and 0.3^2.
    const double grazing[3] = {1, 0, 0}, cross[3] = {0, 1, 0};
    View(kUp, grazing);
    RlAnisotropicTable *two = Table(2);
    double colour[3];
    ASSERT_EQ(LiAnisotropicDiffuseTerm(two, colour, 2, cross, 3, 0.2), 0u);
    ExpectColour(colour, {0.8 * 1 + 0.6 * 0.2, 0.8 * 0.5 + 0.6 * 0.4, 0.8 * 0.25 + 0.6 * 0.6}, 1e-12,
                 "diffuse");
    ASSERT_EQ(LiAnisotropicSpecularTerm(two, colour, 2, cross, 3, 0.2), 0u);
    ExpectColour(colour, {0.16 * 1 + 0.09 * 0.2, 0.16 * 0.5 + 0.09 * 0.4, 0.16 * 0.25 + 0.09 * 0.6}, 1e-12,
                 "specular");
}

TEST_F(AnisotropicClassTest, OutOfRangeSettingsGiveTheTermsOfTheirLimits)
{
    Light({&kFromY, &kFromX});
    const double incident[3] = {-0.3, 0.2, -0.932737905308881}, cross[3] = {1, 1, 0};
    View(kUp, incident);
    RlAnisotropicTable *table = Table(8);
    const struct
    {
        double d, h, limitD, limitH;
    } cases[] = {{3, 1.5, 3, 0.99}, {0, 0.3, 0.01, 0.3}, {1.5, -2, 1.5, 0}};
    for (const auto &c : cases) {
        for (auto term : {LiAnisotropicDiffuseTerm, LiAnisotropicSpecularTerm}) {
            double got[3], limit[3];
            ASSERT_EQ(term(table, got, 8, cross, c.d, c.h), 0u);
            ASSERT_EQ(term(table, limit, 8, cross, c.limitD, c.limitH), 0u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(got[i]));
                EXPECT_EQ(got[i], limit[i]) << c.d << " " << c.h;
            }
        }
    }
}

TEST_F(AnisotropicClassTest, CopiesAreDeepAndCompareByTolerancesAndBits)
{
    RlReflectanceClass *k = RlReflectanceClassGet(kRlAnisotropicSpecularClass);
    ASSERT_NE(k, nullptr);
    auto copy = reinterpret_cast<RlReflectanceCopyFunc>(LiReflectanceClassGetMethod(k, kRlMethodCopy));
    auto release = reinterpret_cast<RlReflectanceFreeFunc>(LiReflectanceClassGetMethod(k, kRlMethodFree));
    auto compare =
        reinterpret_cast<RlReflectanceCompareFunc>(LiReflectanceClassGetMethod(k, kRlMethodCompare));
    ASSERT_TRUE(copy && release && compare);
    double diffuse[3] = {0.1, 0.2, 0.3}, specular[3] = {0.4, 0.5, 0.6}, across[3] = {1, 0, 0};
    RlAnisotropicTermData data{Table(5), diffuse, specular, 5, across, 2, 0.5};
    // With no data the copy is an empty record.
    void *empty = nullptr;
    ASSERT_EQ(copy(k, &empty), 0u);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<RlAnisotropicTermData *>(empty)->table, nullptr);
    LiReflectanceClassSetData(k, &data);
    void *first = nullptr, *second = nullptr;
    ASSERT_EQ(copy(k, &first), 0u);
    auto *d = static_cast<RlAnisotropicTermData *>(first);
    EXPECT_NE(d->table, data.table);
    EXPECT_NE(d->cross, data.cross);
    EXPECT_EQ(d->specularCache[2], 0.6);
    EXPECT_EQ(d->table->coefficients[3], data.table->coefficients[3]);
    // Closer than 0.0001 in the numbers is the same term.
    data.exponent += 0.00005;
    ASSERT_EQ(copy(k, &second), 0u);
    LiReflectanceClassSetData(k, nullptr);
    LtNat32 differ = 7;
    EXPECT_EQ(compare(k, first, second, &differ), 0u);
    EXPECT_EQ(differ, 0u);
    auto *e = static_cast<RlAnisotropicTermData *>(second);
    const struct
    {
        const char *what;
        double *field;
        double changed;
    } changes[] = {{"exponent", &e->exponent, 5.001},
                   {"spacing", &e->spacing, 2.001},
                   {"height", &e->height, 0.5002},
                   {"cross", &e->cross[1], 1e-300},
                   {"diffuse cache", &e->diffuseCache[0], 0.1000000001},
                   {"specular cache", &e->specularCache[1], 0.5000000001},
                   {"table", &e->table->coefficients[9], e->table->coefficients[9] * 2 + 1}};
    for (const auto &c : changes) {
        const double kept = *c.field;
        *c.field = c.changed;
        differ = 0;
        EXPECT_EQ(compare(k, first, second, &differ), 0u);
        EXPECT_EQ(differ, 1u) << c.what;
        *c.field = kept;
    }
    // A missing record leaves the flag at 0; an empty one differs from a
    // full one.
    differ = 1;
    EXPECT_EQ(compare(k, first, nullptr, &differ), 0u);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(compare(k, first, empty, &differ), 0u);
    EXPECT_EQ(differ, 1u);
    for (void *r : {first, second, empty})
        EXPECT_EQ(release(k, r), 0u);
}

// Without the shading module the classes are never made: the terms clear
// the colour and answer the generic term's refusal.
using AnisotropicWithoutShading = ProTestKit;

TEST_F(AnisotropicWithoutShading, TheTermsClearTheColourAndReportTheFailure)
{
    RlAnisotropicTable *table = LiAnisotropicTermUniforms(1);
    const double cross[3] = {1, 0, 0};
    for (auto term : {LiAnisotropicDiffuseTerm, LiAnisotropicSpecularTerm}) {
        double colour[3] = {1, 2, 3};
        EXPECT_EQ(term(table, colour, 1, cross, 2, 0), 0x20000012u);
        EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0);
        EXPECT_EQ(term(table, nullptr, 1, cross, 2, 0), 0x20000012u);
    }
    LiDeallocate(table);
}
