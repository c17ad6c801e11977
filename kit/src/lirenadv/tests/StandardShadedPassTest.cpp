// The standard renderer's three passes shading through the shading
// services: a reflectance that gives each point the colour of its vertices
// ("Ci") shows what each pass hands the shaders. Flat shading fills a
// polygon with the mean of its vertices' shades, Gouraud interpolates the
// shades, and Phong runs the reflectance at every pixel with the vertex
// colour interpolated there.
#include "ShadedRendererFixture.h"

#include <cmath>

namespace
{

// The engine places vertices and steps edges in 1/256 of a pixel, so a
// colour interpolated across a span of a few pixels is off by a few
// thousandths at most; a pass that leaves the vertex colour out is off by
// a third or more.
constexpr double kFixedPointTolerance = 4e-3;

LtStatus KeepAsIs(void *)
{
    return 0;
}

// A reflectance that gives a point its vertex colour.
LtStatus VertexColourReflectance(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i)
        g->Co[i] = g->Ci ? g->Ci[i] : -1.0;
    return 0;
}

} // namespace

TEST_F(ShadedRendererTest, StandardPassesHandTheReflectanceTheVertexColours)
{
    const LtFunc reflectance = reinterpret_cast<LtFunc>(VertexColourReflectance),
                 reset = reinterpret_cast<LtFunc>(KeepAsIs);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                   .name = "vertex colour reflectance",
                                   .entries = {{2, reflectance}, {3, reflectance}, {4, reset}}}),
              0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlReflectanceClass, "vertex colour reflectance"),
              0u);
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    // A triangle with red, green and blue corners parallel to the image,
    // its corners on the engine's 1/256 grid and off pixel boundaries.
    const std::pair<double, double> a{1.25, 1.375}, b{3.125, 10.75}, c{14.75, 6.625};
    const std::array<double, 3> red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{a, b, c}, {red, green, blue}}}));
    auto mix = [&](double x, double y) {
        const double d =
            (b.second - c.second) * (a.first - c.first) + (c.first - b.first) * (a.second - c.second);
        const double wa = ((b.second - c.second) * (x - c.first) + (c.first - b.first) * (y - c.second)) / d;
        const double wb = ((c.second - a.second) * (x - c.first) + (a.first - c.first) * (y - c.second)) / d;
        return std::array<double, 3>{wa, wb, 1 - wa - wb};
    };
    struct Case
    {
        LtNat32 pass;
        bool smooth;
    } cases[] = {{kRlStandardPhong, true}, {kRlStandardGouraud, true}, {kRlStandardFlat, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.pass);
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiExecute(k.pass), 0u);
        ASSERT_EQ(Lines().size(), size_t{H});
        int checked = 0;
        for (int y = 0; y < int(H); ++y)
            for (int x = 0; x < int(W); ++x) {
                const auto centre = mix(x + 0.5, y + 0.5);
                if (!(centre[0] > 0 && centre[1] > 0 && centre[2] > 0))
                    continue;
                // Flat shading: the mean of the three corners' shades.
                const std::array<double, 3> expected =
                    k.smooth ? centre : std::array{1 / 3.0, 1 / 3.0, 1 / 3.0};
                const double *got = &Lines()[size_t(y)][3 * size_t(x)];
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], expected[size_t(i)], kFixedPointTolerance) << x << " " << y;
                ++checked;
            }
        EXPECT_GT(checked, 40);
        // Outside the triangle the background stays black.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Lines()[0][3 * 15 + size_t(i)], 0.0);
    }
}
