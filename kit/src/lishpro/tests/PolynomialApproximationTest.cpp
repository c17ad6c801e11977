// The "polynomial approximation" tone over the real shader database and
// shading state: the slots and the inverse table prepare makes from a
// caller's curve table, the forward map of whole colours against numpy
// (linear and logarithmic tables, gamma, extrapolated ends clamped, the
// kit's colour clip), the inverse undoing the map, display values in
// [0, 1] when the curve's ends meet or fall, and the caller's table kept
// the caller's: copied at prepare, never freed, never read past the
// counts it was copied under, also in a copied instance.
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using Colour = std::array<double, 3>;
using Table = std::vector<double>;

constexpr double kToPhotometric = 56.97746962689853;

// Rows (x, slope, constant): the identity of the photometric luminance
// over three intervals of 5 from 1, the last ending at 16.
const Table kLinear = {1, 1, 0, 6, 1, 0, 11, 1, 0};
// Rows (ln x, slope, constant): half the log luminance from 0 to 4.
const Table kLogarithmic = {0, 0.5, 0, 2, 0.5, 0};

class PolynomialApproximationTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"polynomial approximation", rls_polynomial_approximation_to});
        return runs;
    }
    // A shader mapping through the caller's table of rows of k + 1 doubles.
    LtShader WithTable(const Table &table, LtNat32 k, bool logarithm)
    {
        LtShader s = Made(0x5000C, "polynomial approximation");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        const LtData n = RlDataNat32(static_cast<LtNat32>(table.size() / (k + 1)), LtTypeNat32);
        const LtData kk = RlDataNat32(k, LtTypeNat32), log = RlDataNat32(logarithm, LtTypeBoolean);
        const LtData pointer = RlDataPointer(table.data());
        EXPECT_EQ(LiShaderSetArg(s, "interval count", &n), 0u);
        EXPECT_EQ(LiShaderSetArg(s, "coefficient count", &kk), 0u);
        EXPECT_EQ(LiShaderSetArg(s, "logarithm", &log), 0u);
        EXPECT_EQ(LiShaderSetArg(s, "polynomial function", &pointer), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    static LtData Slot(LtShader s, LtNat32 kind, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kind, index, &out), 0u) << index;
        return out;
    }
    static void SetGamma(LtShader s, double gamma)
    {
        const LtData v = RlDataReal(gamma, LtTypeFloat);
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 2, 6, &v), 0u);
    }
    static Colour Map(LtShader s, Colour c)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        std::copy(c.begin(), c.end(), g->Co);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        auto map = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        EXPECT_EQ(map(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static Colour Inverse(LtShader s, Colour c)
    {
        LtData entry{};
        EXPECT_EQ(LiShaderGetEntry(s, 14, &entry), 0u);
        if (!entry.value.func)
            return {NAN, NAN, NAN};
        RlShaderGlobals *g = LiShaderGetGlobals();
        std::copy(c.begin(), c.end(), g->Co);
        EXPECT_EQ(reinterpret_cast<LtStatus (*)(void *)>(entry.value.func)(RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static double Luminance(const Colour &c) { return 0.263 * c[0] + 0.655 * c[1] + 0.082 * c[2]; }
};

} // namespace

TEST_F(PolynomialApproximationTest, PrepareFillsTheEndsAndTheInverseTable)
{
    LtShader s = WithTable(kLinear, 2, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Slot(s, 2, 0).value.d, 1);
    EXPECT_EQ(Slot(s, 2, 1).value.d, 11);
    EXPECT_EQ(Slot(s, 2, 2).value.d, 1);
    EXPECT_EQ(Slot(s, 2, 3).value.d, 11);
    // The last interval is as wide as the others: it ends at 16.
    EXPECT_EQ(Slot(s, 2, 4).value.d, 16);
    const auto *inverse = static_cast<const double *>(Slot(s, 2, 5).value.ptr);
    ASSERT_NE(inverse, nullptr);
    // (y_i, 1 / slope, x_i - y_i / slope) per row.
    const double expected[] = {1, 1, 0, 6, 1, 0, 11, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(inverse[i], expected[i]) << i;
    // Gamma: the driver's, at least 0.01, or 1 without one.
    LtData gamma{};
    const double want = LiControlGet(0x1A0007, &gamma) == 0 && std::isfinite(gamma.value.d)
                            ? std::max(gamma.value.d, 0.01)
                            : 1.0;
    EXPECT_NEAR(Slot(s, 2, 6).value.d, want, 1e-7);

    // A flat interval inverts to the large slope; a constant table's
    // inverse rows are (value, start).
    const Table flat = {0, 0, 3, 4, 2, -5};
    LtShader f = WithTable(flat, 2, false);
    ASSERT_NE(f, nullptr);
    const auto *flatInverse = static_cast<const double *>(Slot(f, 2, 5).value.ptr);
    ASSERT_NE(flatInverse, nullptr);
    EXPECT_EQ(flatInverse[0], 3);
    EXPECT_EQ(flatInverse[1], 1e20);
    EXPECT_EQ(flatInverse[2], -3e20);
    EXPECT_EQ(flatInverse[3], 3);
    EXPECT_EQ(flatInverse[4], 0.5);
    EXPECT_EQ(flatInverse[5], 2.5);
    const Table constant = {0, 3, 10, 7};
    LtShader c = WithTable(constant, 1, false);
    ASSERT_NE(c, nullptr);
    const auto *constantInverse = static_cast<const double *>(Slot(c, 2, 5).value.ptr);
    ASSERT_NE(constantInverse, nullptr);
    EXPECT_EQ(constantInverse[0], 3);
    EXPECT_EQ(constantInverse[1], 0);
    EXPECT_EQ(constantInverse[2], 7);
    EXPECT_EQ(constantInverse[3], 10);
    // Three coefficients have no inverse table.
    const Table quadratic = {0, 1, 0, 0, 5, 1, 0, 0};
    LtShader q = WithTable(quadratic, 3, false);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Slot(q, 2, 5).value.ptr, nullptr);
    EXPECT_EQ(Slot(q, 2, 4).value.d, 100);
}

TEST_F(PolynomialApproximationTest, ColoursMapThroughTheCurve)
{
    // numpy with the shader's two matrices, its photometric factor, the
    // table's intervals and the kit's colour clip.
    struct Case
    {
        const char *name;
        const Table *table;
        bool logarithm;
        double gamma;
        Colour in, out;
    };
    const Case cases[] = {
        {"linear",
         &kLinear,
         false,
         1,
         {0.1, 0.125, 0.15},
         {0.325072743228437, 0.405576051229095, 0.48699537909744955}},
        {"gamma 2.2",
         &kLinear,
         false,
         2.2,
         {0.1, 0.125, 0.15},
         {0.5425695569941451, 0.6769353107164933, 0.8128299668281277}},
        {"clipped", &kLinear, false, 1, {0.3, 0.2, 0.1}, {0.9999, 0.6980204988166123, 0.39821941695295854}},
        {"logarithmic",
         &kLogarithmic,
         true,
         1,
         {0.2, 0.25, 0.3},
         {0.3520614418122301, 0.4392484215752459, 0.5274274724425534}},
        {"below the first interval, clamped to lo", &kLogarithmic, true, 1, {0.01, 0.01, 0.012}, {0, 0, 0}},
        {"far above the last interval, clamped to hi", &kLinear, false, 1, {5, 5, 5}, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        LtShader s = WithTable(*c.table, 2, c.logarithm);
        ASSERT_NE(s, nullptr);
        SetGamma(s, c.gamma);
        const Colour got = Map(s, c.in);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-12) << c.name << " channel " << i;
    }
    // The ends: a grey at lo shows 0, one at hi 1, the middle 0.5 (numpy
    // through the two matrices), and 0.5^(1 / 2.2) with gamma 2.2.
    LtShader s = WithTable(kLinear, 2, false);
    ASSERT_NE(s, nullptr);
    SetGamma(s, 1);
    const auto grey = [](double photometric) {
        const double g = photometric / kToPhotometric;
        return Colour{g, g, g};
    };
    EXPECT_EQ(Map(s, grey(1)), (Colour{0, 0, 0}));
    EXPECT_EQ(Map(s, grey(16)), (Colour{1, 1, 1}));
    const Colour half = Map(s, grey(8.5)),
                 halfWanted = {0.5006079999999999, 0.4998079999999999, 0.5003080000000002};
    SetGamma(s, 2.2);
    const Colour lifted = Map(s, grey(8.5)),
                 liftedWanted = {0.7306274167449773, 0.729459832660432, 0.7301895727132732};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(half[i], halfWanted[i], 1e-12) << i;
        EXPECT_NEAR(lifted[i], liftedWanted[i], 1e-12) << i;
    }
    // No chromaticity: unchanged.
    EXPECT_EQ(Map(s, {0, 0, 0}), (Colour{0, 0, 0}));
    EXPECT_EQ(Map(s, {-0.2, -0.1, -0.3}), (Colour{-0.2, -0.1, -0.3}));
}

TEST_F(PolynomialApproximationTest, ConstantRowsShowTheirInterval)
{
    const Table constant = {0, 3, 10, 7};
    LtShader s = WithTable(constant, 1, false);
    ASSERT_NE(s, nullptr);
    SetGamma(s, 1);
    const double first = 5 / kToPhotometric, last = 12 / kToPhotometric;
    EXPECT_NEAR(Luminance(Map(s, {first, first, first})), 0, 1e-12);
    EXPECT_NEAR(Luminance(Map(s, {last, last, last})), 1, 1e-12);
}

TEST_F(PolynomialApproximationTest, DisplayValuesStayBetweenZeroAndOne)
{
    // (w, lo, hi) -> d: the normalised value, and for ends that meet or
    // fall the upper end kept in [0, 1]; NaN shows as 0.
    const std::array<double, 4> cases[] = {
        {5, 0, 10, 0.5}, {-3, 0, 10, 0},     {30, 0, 10, 1}, {4, 4, 4, 1},
        {0, 0, -20, 0},  {0, 5, 0.25, 0.25}, {NAN, 0, 1, 0}, {0.5, NAN, NAN, 0},
    };
    for (const auto &[w, lo, hi, d] : cases)
        EXPECT_EQ(RlPolynomialApproximationDisplay(w, lo, hi), d) << w << " " << lo << " " << hi;
    // A falling curve: its world-valued upper end never shows as a colour.
    const Table falling = {0, -1, 0, 10, -1, 0};
    LtShader s = WithTable(falling, 2, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Slot(s, 2, 4).value.d, -20);
    const Colour got = Map(s, {0.1, 0.125, 0.15});
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(got[i], 0) << i;
        EXPECT_LE(got[i], 1) << i;
    }
    EXPECT_NEAR(Luminance(got), 0, 1e-12);
}

TEST_F(PolynomialApproximationTest, InverseUndoesTheMap)
{
    for (const auto &[table, logarithm] : {std::pair{&kLinear, false}, {&kLogarithmic, true}}) {
        LtShader s = WithTable(*table, 2, logarithm);
        ASSERT_NE(s, nullptr);
        SetGamma(s, 2.2);
        // The two fixed matrices are inverse to about 1e-3.
        for (const Colour &c : {Colour{0.1, 0.125, 0.15}, {0.12, 0.1, 0.08}, {0.15, 0.15, 0.15}}) {
            const Colour back = Inverse(s, Map(s, c));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], c[i], 2e-3) << logarithm << " " << c[0] << " channel " << i;
        }
    }
    // Display luminances above 1 invert as 1, below 0 as 0.
    LtShader s = WithTable(kLinear, 2, false);
    ASSERT_NE(s, nullptr);
    SetGamma(s, 1);
    EXPECT_NEAR(Luminance(Inverse(s, {3, 3, 3})), 16 / kToPhotometric, 2e-3);
    EXPECT_NEAR(Luminance(Inverse(s, {1, 1, 1})), 16 / kToPhotometric, 2e-3);
    const Colour dark = Inverse(s, {-0.5, -0.5, -0.5});
    EXPECT_NEAR(Luminance(dark), 1 / kToPhotometric, 2e-3);
}

TEST_F(PolynomialApproximationTest, WithoutATableColoursStay)
{
    LtShader s = Made(0x5000C, "polynomial approximation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2, 5).value.ptr, nullptr);
    EXPECT_EQ(Map(s, {0.3, 0.2, 0.1}), (Colour{0.3, 0.2, 0.1}));
    EXPECT_EQ(Inverse(s, {0.3, 0.2, 0.1}), (Colour{0.3, 0.2, 0.1}));
}

TEST_F(PolynomialApproximationTest, TheCallersTableStaysTheCallers)
{
    Table table = kLinear;
    LtShader s = WithTable(table, 2, false);
    ASSERT_NE(s, nullptr);
    SetGamma(s, 1);
    // Prepare copied it: the argument holds the copy.
    LtData held{};
    ASSERT_EQ(LiShaderGetArg(s, "polynomial function", &held), 0u);
    ASSERT_NE(held.value.ptr, nullptr);
    EXPECT_NE(held.value.ptr, table.data());
    const Colour before = Map(s, {0.1, 0.125, 0.15});
    // The caller changes and frees its own; the shader maps as before.
    std::fill(table.begin(), table.end(), 1e6);
    Table().swap(table);
    EXPECT_EQ(Map(s, {0.1, 0.125, 0.15}), before);
    // A larger count without a new table reshapes nothing: the copy is
    // read only under the counts it was made with.
    const LtData many = RlDataNat32(1000000, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(s, "interval count", &many), 0u);
    EXPECT_EQ(Map(s, {0.1, 0.125, 0.15}), before);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Map(s, {0.1, 0.125, 0.15}), before);
    // A copy of the instance makes its own copy of the table, and each
    // frees only its own (a shared one would be freed twice).
    LtShader twin = LiShaderCopy(s);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(LiShaderReset(twin), 0u);
    SetGamma(twin, 1);
    LtData twins{};
    ASSERT_EQ(LiShaderGetArg(twin, "polynomial function", &twins), 0u);
    EXPECT_NE(twins.value.ptr, held.value.ptr);
    std::erase(made, s);
    EXPECT_EQ(LiShaderDestroy(s), 0u);
    EXPECT_EQ(Map(twin, {0.1, 0.125, 0.15}), before);
    EXPECT_EQ(LiShaderDestroy(twin), 0u);
}

TEST_F(PolynomialApproximationTest, CountsAreCappedBelowTwoGibibytes)
{
    constexpr uint64_t kLimit = uint64_t{1} << 31;
    // (intervals, coefficients) -> capped pair.
    const std::array<LtNat32, 4> cases[] = {
        {100, 2, 100, 2},
        {10000000, 2, 10000000, 2},
        {100000000, 2, 89478485, 2},
        {10000000, 10000000, 26, 10000000},
        {0xFFFFFFFF, 0xFFFFFFFF, 1, 268435454},
        {1, 0xFFFFFFFF, 1, 268435454},
    };
    for (const auto &[n, k, cappedN, cappedK] : cases) {
        LtNat32 gotN = n, gotK = k;
        RlPolynomialApproximationCapCounts(&gotN, &gotK);
        EXPECT_EQ(gotN, cappedN) << n << " x " << k;
        EXPECT_EQ(gotK, cappedK) << n << " x " << k;
        EXPECT_LT(uint64_t{gotN} * (uint64_t{gotK} + 1) * sizeof(double), kLimit) << n << " x " << k;
    }
}
