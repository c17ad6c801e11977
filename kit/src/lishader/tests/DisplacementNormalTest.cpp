// Normals of reliefs given as height functions: planes of known slope give
// their own normals, the finite-difference step follows the pixel size,
// the texture orientation turns the 2D normal round, and with interpolated
// normals the relief is carried from the geometric onto the shading normal.
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_disp.h"

#include <cmath>
#include <vector>

namespace
{

struct Recorder
{
    double slope = 0;
    std::vector<std::array<double, 3>> points;
};

double SlopeInX(const double *point, void *data)
{
    auto *r = static_cast<Recorder *>(data);
    r->points.push_back({point[0], point[1], point[2]});
    return r->slope * point[0];
}

double SlopeInS(double s, double, void *data)
{
    return static_cast<Recorder *>(data)->slope * s;
}

double Flat(double, double, void *)
{
    return 3.0;
}

double Flat3(const double *, void *)
{
    return 3.0;
}

void ExpectVector(const double *got, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(got[0], x, tolerance);
    EXPECT_NEAR(got[1], y, tolerance);
    EXPECT_NEAR(got[2], z, tolerance);
}

class DisplacementNormalTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        context->perspectiveView = 0;
        SetPixel(1.0);
        SetNormal(0, 0, 1);
        globals->Ng[0] = globals->Ng[1] = 0, globals->Ng[2] = 1;
        globals->dPds = u, globals->dPdt = v;
        globals->vertexOffsets[kRlVertexNormal] = -1;
        globals->vertexOffsets[kRlVertexTextureCoordinates] = -1;
        globals->textureOrientation[0] = globals->textureOrientation[1] = 0;
    }
    void TearDown() override
    {
        globals->dPds = globals->dPdt = nullptr;
        ShadingTest::TearDown();
    }
    void SetPixel(double size)
    {
        context->pixelStepX[0] = size, context->pixelStepX[1] = context->pixelStepX[2] = 0;
    }
    void SetNormal(double x, double y, double z) { globals->N[0] = x, globals->N[1] = y, globals->N[2] = z; }
    double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
};

TEST_F(DisplacementNormalTest, AFlatReliefKeepsTheNormal)
{
    SetNormal(0, 0, 2);
    double n[3];
    EXPECT_EQ(LiCalculateNormal2D(n, 0.3, 0.4, Flat, nullptr), n);
    ExpectVector(n, 0, 0, 2);
    EXPECT_EQ(LiCalculateNormal3D(n, u, Flat3, nullptr), n);
    ExpectVector(n, 0, 0, 1);
}

TEST_F(DisplacementNormalTest, A3DSlopeGivesThePlanesNormalWithTheStepOfThePixel)
{
    // z = 0.5 x has the normal (-0.5, 0, 1) / |...|. Along z the first
    // tangent is (-1, 0, 0), so the second sample point lies one step
    // along -x.
    struct Case
    {
        double pixel, step;
    } cases[] = {{1.0, 0.01}, {0.1, 0.002}, {0.001, 0.0001}, {0.0, 0.0001}};
    for (const Case &c : cases) {
        SetPixel(c.pixel);
        Recorder r;
        r.slope = 0.5;
        const double p[3] = {2, 3, 4};
        double n[3];
        LiCalculateNormal3D(n, p, SlopeInX, &r);
        const double k = 1 / std::sqrt(1.25);
        ExpectVector(n, -0.5 * k, 0, k, 1e-9);
        ASSERT_EQ(r.points.size(), 3u);
        EXPECT_NEAR(r.points[1][0], 2 - c.step, 1e-15) << "pixel " << c.pixel;
        EXPECT_NEAR(r.points[2][1], 3 - c.step, 1e-15) << "pixel " << c.pixel;
    }
}

TEST_F(DisplacementNormalTest, A2DSlopeFollowsTheTextureOrientation)
{
    Recorder r;
    r.slope = 0.5;
    const double k = 1 / std::sqrt(1.25);
    struct Case
    {
        LtInt32 first, second;
        double sign;
    } cases[] = {{0, 0, 1}, {1, 0, -1}, {0, 1, -1}, {1, 1, 1}};
    for (const Case &c : cases) {
        globals->textureOrientation[0] = c.first, globals->textureOrientation[1] = c.second;
        double n[3];
        LiCalculateNormal2D(n, 0.2, 0.7, SlopeInS, &r);
        ExpectVector(n, -0.5 * k * c.sign, 0, k * c.sign, 1e-9);
    }
}

TEST_F(DisplacementNormalTest, WithInterpolatedNormalsTheReliefTurnsOntoTheShadingNormal)
{
    globals->vertexOffsets[kRlVertexNormal] = 0;
    globals->vertexOffsets[kRlVertexTextureCoordinates] = 0;
    Recorder r;
    r.slope = 0.5;
    const double k = 1 / std::sqrt(1.25);
    const double built[3] = {-0.5 * k, 0, k};
    double n[3];
    // The shading normal is the geometric one: the relief's normal as built.
    LiCalculateNormal2D(n, 0, 0, SlopeInS, &r);
    ExpectVector(n, built[0], built[1], built[2], 1e-9);
    // Tilted by 20 degrees about y (cos 0.94 > 0.85): n - Ng + N.
    const double a = 20 * M_PI / 180;
    SetNormal(std::sin(a), 0, std::cos(a));
    LiCalculateNormal2D(n, 0, 0, SlopeInS, &r);
    double shifted[3] = {built[0] + std::sin(a), 0, built[2] - 1 + std::cos(a)};
    const double length = std::sqrt(shifted[0] * shifted[0] + shifted[2] * shifted[2]);
    ExpectVector(n, shifted[0] / length, 0, shifted[2] / length, 1e-9);
    // Tilted by 60 degrees: the relief's normal turned by 60 degrees about y.
    const double b = 60 * M_PI / 180;
    SetNormal(std::sin(b), 0, std::cos(b));
    LiCalculateNormal2D(n, 0, 0, SlopeInS, &r);
    ExpectVector(n, built[0] * std::cos(b) + built[2] * std::sin(b), 0,
                 -built[0] * std::sin(b) + built[2] * std::cos(b), 1e-9);
}

} // namespace
