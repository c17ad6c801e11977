// The automatic set-up of the "polynomial approximation" and "brighten up"
// tones over the real post-process module's set-up shaders and a screen
// buffer holding a high-dynamic-range image: the polynomial tone hands its
// own curve table to "tone linear ceiling" (by name, as its default says)
// and keeps the curve the set-up shader fits to the image, the very table
// that shader fits when run over the same image alone; brighten up takes
// the image's world luminance range from "tone diagnostic". A set-up
// shader of an unknown name leaves the tones as they were.
#include "../../lishpost/tests/PostprocessFixture.h"
#include "lishpro.h"

#include <cmath>
#include <vector>

namespace
{

// A grey ramp over six decades of world luminance.
std::array<double, 3> Ramp(LtNat32 x, LtNat32)
{
    const double g = std::pow(10.0, -4.0 + 6.0 * x / 63.0);
    return {g, g, g};
}

class ToneAutoSetupTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"polynomial approximation", rls_polynomial_approximation_to});
        runs.push_back({"brighten up", rls_brighten_up_tone});
        return runs;
    }
    void TearDown() override
    {
        if (record_)
            LiShaderAutoSetupDestroy(record_);
        PostprocessTest::TearDown();
    }
    // A set-up record over the buffer, kept by its maker.
    RlShaderAutoSetup *Record(LtScreenBuffer b)
    {
        record_ = LiShaderAutoSetupCreate();
        EXPECT_NE(record_, nullptr);
        const LtData buffer = RlDataPointer(b), keep = RlDataNat32(1);
        EXPECT_EQ(LiShaderAutoSetupSetArg(record_, 1, &buffer), 0u);
        EXPECT_EQ(LiShaderAutoSetupSetArg(record_, 4, &keep), 0u);
        return record_;
    }
    static double Real(LtShader s, const char *name) { return Get(s, name).value.d; }

    RlShaderAutoSetup *record_ = nullptr;
};

} // namespace

TEST_F(ToneAutoSetupTest, ThePolynomialTakesTheCurveTheLinearCeilingFitsToTheImage)
{
    LtScreenBuffer b = Buffer(64, 2, Ramp);
    LtShader tone = Made(0x5000C, "polynomial approximation");
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(Set(tone, "interval count", RlDataNat32(32, LtTypeNat32)), 0u);
    ASSERT_EQ(LiShaderAutoSetup(tone, Record(b)), 0u);
    // The linear ceiling's coefficient count (2) and the intervals asked.
    EXPECT_EQ(Get(tone, "interval count").value.n32, 32u);
    EXPECT_EQ(Get(tone, "coefficient count").value.n32, 2u);
    const auto *table = static_cast<const double *>(Get(tone, "polynomial function").value.ptr);
    ASSERT_NE(table, nullptr);
    const std::vector<double> taken(table, table + 32 * 3);

    // The same shader run over the same image by itself.
    std::vector<double> alone(32 * 3, -777.0);
    LtShader ceiling = Post("tone linear ceiling");
    ASSERT_EQ(Set(ceiling, "interval count", RlDataNat32(32, LtTypeNat32)), 0u);
    ASSERT_EQ(Set(ceiling, "linear approximation", RlDataPointer(alone.data())), 0u);
    ASSERT_EQ(RunList(b, {ceiling}), 0u);
    EXPECT_EQ(taken, alone);
    // A fitted curve, not the zeros the table starts as: its slopes lie in
    // (0, 1.025] over the ramp's intervals.
    double slopes = 0;
    for (size_t j = 0; j < 32; ++j)
        slopes += taken[3 * j + 1];
    EXPECT_GT(slopes, 1.0);
    // The tone is prepared with the curve it took: it maps the image.
    ASSERT_EQ(LiShaderReset(tone), 0u);
}

TEST_F(ToneAutoSetupTest, BrightenUpTakesTheImagesLuminanceRangeFromTheDiagnostic)
{
    LtScreenBuffer b = Buffer(64, 2, Ramp);
    LtShader tone = Made(0x5000C, "brighten up");
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(LiShaderAutoSetup(tone, Record(b)), 0u);
    LtShader diagnostic = Post("tone diagnostic");
    ASSERT_EQ(RunList(b, {diagnostic}), 0u);
    typedef LtStatus (*ToneGet)(LtShader, const char *, LtData *);
    const auto get = reinterpret_cast<ToneGet>(Get(diagnostic, "tone parameter get").value.ptr);
    ASSERT_NE(get, nullptr);
    LtData most{}, least{};
    ASSERT_EQ(get(diagnostic, "max world luminance", &most), 0u);
    ASSERT_EQ(get(diagnostic, "min world luminance", &least), 0u);
    EXPECT_EQ(Real(tone, "max world luminance"), most.value.d);
    EXPECT_EQ(Real(tone, "min world luminance"), least.value.d);
    // Six decades apart, as the ramp spans.
    EXPECT_GT(most.value.d, least.value.d * 1e5);
}

TEST_F(ToneAutoSetupTest, WithoutAKnownSetUpShaderTheTonesStay)
{
    LtShader brighten = Made(0x5000C, "brighten up");
    LtShader poly = Made(0x5000C, "polynomial approximation");
    ASSERT_NE(brighten, nullptr);
    ASSERT_NE(poly, nullptr);
    // A set-up shader of no known name: nothing is made or taken.
    ASSERT_EQ(Set(brighten, "auto setup shader name", RlDataText("no such post-process")), 0u);
    ASSERT_EQ(Set(poly, "auto setup shader name", RlDataText("no such post-process")), 0u);
    LtScreenBuffer b = Buffer(64, 2, Ramp);
    EXPECT_EQ(LiShaderAutoSetup(brighten, Record(b)), 0u);
    EXPECT_EQ(LiShaderAutoSetup(poly, record_), 0u);
    EXPECT_EQ(Real(brighten, "max world luminance"), 1.0);
    EXPECT_EQ(Real(brighten, "min world luminance"), 0.0);
    EXPECT_EQ(Get(poly, "polynomial function").value.ptr, nullptr);
}
