// Goniometric lights: the frame from location, aim and up points, the
// angles of points, the five power modes over a photometric file (the
// lumen mode's flux checked by numpy's quadrature of the intensities), and
// the uniform fallback of a light whose file does not read.
#include "IesFixtures.h"
#include "ProTestKit.h"

#include <cmath>
#include <cstdio>
#include <array>
#include <fstream>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
const double kWhite[3] = {1, 1, 1};

using GonioLight = ProTestKit;

TEST_F(GonioLight, FrameAndAnglesOfPoints)
{
    RlGonioLight *light = LiGonioLightCreate();
    ASSERT_NE(light, nullptr);
    // Aim point at the location: the axis is +z, the light looks down -z.
    const double at[3] = {1, 2, 3};
    ASSERT_EQ(LiGonioLightOrient(light, at, at, std::array<double, 3>{2, 2, 3}.data()), 0u);
    EXPECT_EQ(light->axis[0], 0);
    EXPECT_EQ(light->axis[1], 0);
    EXPECT_EQ(light->axis[2], 1);
    double plane = -1, cone = -1;
    ASSERT_EQ(RlGonioLightPointAngles(light, std::array<double, 3>{1, 2, -5}.data(), &plane, &cone), 0u);
    EXPECT_DOUBLE_EQ(cone, 0);
    ASSERT_EQ(RlGonioLightPointAngles(light, std::array<double, 3>{1, 2, 10}.data(), &plane, &cone), 0u);
    EXPECT_DOUBLE_EQ(cone, kPi);
    // Plane angle 0 lies towards the up point, 90 degrees a quarter turn on.
    ASSERT_EQ(RlGonioLightPointAngles(light, std::array<double, 3>{5, 2, 2}.data(), &plane, &cone), 0u);
    EXPECT_NEAR(plane, 0, 1e-12);
    ASSERT_EQ(RlGonioLightPointAngles(light, std::array<double, 3>{1, 6, 2}.data(), &plane, &cone), 0u);
    EXPECT_NEAR(std::fabs(plane - kPi / 2) < 1e-9 || std::fabs(plane - 3 * kPi / 2) < 1e-9, true, 0);
    EXPECT_EQ(RlGonioLightPointAngles(light, at, &plane, &cone), 0x40000002u);
    // An up point on the axis line: plane 0 falls on the coordinate axis
    // in which the aim direction has its smallest component (here x): the
    // plane-angle-zero normal lies along x, the 90-degree one across it.
    const double origin[3] = {0, 0, 0};
    ASSERT_EQ(LiGonioLightOrient(light, origin, std::array<double, 3>{0, 1, -3}.data(),
                                 std::array<double, 3>{0, -1, 3}.data()),
              0u);
    EXPECT_NEAR(std::fabs(light->plane2[0]), 1, 1e-12);
    EXPECT_NEAR(std::fabs(light->plane1[0]), 0, 1e-12);
    double axis[3], p1[4], p2[4], scale;
    EXPECT_EQ(LiGonioLightGetData(nullptr, axis, p1, p2, &scale), 2u);
    EXPECT_EQ(LiGonioLightFree(light), 0u);
}

// Mode 3 with 1000 lumens and a white light: photo 179, total power
// 1000 / 179, and the intensities towards a sphere of points, times 179
// and integrated over the sphere by numpy, give back 1000 lumens (to the
// grid's trapezoid error, a few parts in a thousand at 2.5 degrees).
TEST_F(GonioLight, LumenModeIntegratesToItsFlux)
{
    std::vector<double> planes, cones, values;
    for (int p = 0; p <= 360; p += 30)
        planes.push_back(p);
    for (int c = 0; c <= 72; ++c)
        cones.push_back(2.5 * c);
    for (double p : planes)
        for (double c : cones)
            values.push_back(500 * (1 + std::cos(c * kPi / 180)) * (1.2 + 0.2 * std::cos(p * kPi / 90)));
    RlEmissionSet *set = LiEmissionSetCreate(LtNat32(planes.size()), planes.data(), LtNat32(cones.size()),
                                             cones.data(), values.data(), kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(LiEmissionSetWrite(set, (folder_ + "fine.ies").c_str(), 0), 0u);
    LiEmissionSetDestroy(set);
    RlGonioLight *light = LiGonioLightCreate();
    const double power = 1000;
    ASSERT_EQ(LiGonioLightLoad(light, kWhite, nullptr, nullptr, nullptr, (folder_ + "fine.ies").c_str(), 3,
                               &power, nullptr, nullptr),
              0u);
    EXPECT_NEAR(LiGonioLightPower(light), 1000.0 / 179, 1e-9);
    const std::string grid = folder_ + "grid.txt";
    {
        std::ofstream out(grid);
        out.precision(17);
        const double *L = light->location;
        for (int i = 0; i <= 360; ++i) {
            for (int j = 0; j <= 720; ++j) {
                const double t = kPi * i / 360, p = 2 * kPi * j / 720;
                const double q[3] = {L[0] + std::sin(t) * std::cos(p), L[1] + std::sin(t) * std::sin(p),
                                     L[2] + std::cos(t)};
                double c[3];
                LiGonioRadiantIntensity(light, q, c);
                out << c[1] * 179 << (j < 720 ? " " : "\n");
            }
        }
    }
    FILE *py = popen(("/usr/bin/python3 -c 'import numpy as np; g=np.loadtxt(\"" + grid +
                      "\"); t=np.linspace(0,np.pi,361); p=np.linspace(0,2*np.pi,721); "
                      "print(np.trapz(np.trapz(g,p,axis=1)*np.sin(t),t))'")
                         .c_str(),
                     "r");
    ASSERT_NE(py, nullptr);
    char text[64] = {};
    ASSERT_NE(std::fgets(text, sizeof text, py), nullptr);
    pclose(py);
    EXPECT_NEAR(std::stod(text), 1000, 5);
    EXPECT_EQ(LiGonioLightFree(light), 0u);
}

TEST_F(GonioLight, PowerModesScaleThePeak)
{
    struct Case
    {
        LtNat32 mode;
        double power;
        double scale;
    };
    // The isotropic file: peak 1000, flux 4 pi 1000; photo of white 179.
    const double flux = 4 * kPi * 1000;
    for (const Case &c : {Case{0, 5, 5.0 / 1000}, Case{1, 179, 1.0 / 1000}, Case{2, 0.179, 1.0 / 1000},
                          Case{3, 1000, 1000 / (179 * flux)}, Case{4, 1, 1000 / (179 * flux)}}) {
        RlGonioLight *light = LiGonioLightCreate();
        ASSERT_EQ(LiGonioLightLoad(light, kWhite, nullptr, nullptr, nullptr,
                                   Write("iso.ies", IesIsotropic1995()).c_str(), c.mode, &c.power, nullptr,
                                   nullptr),
                  0u)
            << c.mode;
        EXPECT_EQ(light->uniform, 0u);
        EXPECT_NEAR(light->scale / c.scale, 1, 2e-3) << c.mode;
        EXPECT_EQ(LiGonioLightFree(light), 0u);
    }
    RlGonioLight *light = LiGonioLightCreate();
    const double power = 1;
    EXPECT_EQ(LiGonioLightLoad(light, kWhite, nullptr, nullptr, nullptr,
                               Write("iso.ies", IesIsotropic1995()).c_str(), 5, &power, nullptr, nullptr),
              0x102u);
    EXPECT_EQ(LiGonioLightFree(light), 0u);
}

// A file that does not read, in mode 0: the light is uniform with
// intensity 1 and total power 4 pi, whatever the power value; the status
// says why.
TEST_F(GonioLight, UnreadableFileFallsBackToUniform)
{
    struct Case
    {
        std::string file;
        LtStatus status;
    };
    const std::vector<Case> cases = {
        {folder_ + "missing.ies", 0x40000002},
        {Write("bad.ies", "IESNA91\nTILT=NONE\n1 1 1 3 1 1 2 0 0 0\n1 1 0\n0 90 45\n0\n1 1 1\n"), 0x40000022},
    };
    for (const Case &c : cases) {
        RlGonioLight *light = LiGonioLightCreate();
        const double power = 77;
        EXPECT_EQ(LiGonioLightLoad(light, kWhite, nullptr, nullptr, nullptr, c.file.c_str(), 0, &power,
                                   nullptr, nullptr),
                  c.status);
        EXPECT_EQ(light->uniform, 1u);
        EXPECT_EQ(light->constantIntensity, 1);
        EXPECT_DOUBLE_EQ(LiGonioLightPower(light), 4 * kPi);
        double colour[3];
        EXPECT_EQ(LiGonioRadiantIntensity(light, std::array<double, 3>{3, 0, 0}.data(), colour), 1);
        EXPECT_EQ(colour[2], 1);
        EXPECT_EQ(LiGonioLightFree(light), 0u);
    }
}

} // namespace
