// Reflection, refraction and the Fresnel forms against a numpy oracle of
// Snell's law and the Fresnel equations over a table of incidence angles
// and indices (total internal reflection included), the conductor form
// against the complex Fresnel equations, the impedance form's medium
// tracking, and the reversal and clamping of normals.
#include "ShadingFixture.h"
#include "PythonOracle.h"
#include "si_fres.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double kTolerance = 1e-12;
constexpr double kFreeSpace = 376.7;

std::vector<std::string> Oracle(const std::string &input)
{
    return RunPythonOracle("fresnel_oracle.py", input);
}

struct DielectricCase
{
    double n, degrees;
    bool front;
};

void ExpectNear3(const double *got, const double *want, const std::string &what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], kTolerance) << what << " component " << i;
}

class FresnelTest : public ShadingTest
{
protected:
    // Points the globals at an incident direction of the given length and
    // the normal +z.
    void Aim(const double *direction, double length = 1)
    {
        for (int i = 0; i < 3; ++i)
            globals->I[i] = direction[i] * length;
        globals->modI = length;
        globals->N = globals->storageN;
        globals->N[0] = globals->N[1] = 0, globals->N[2] = 1;
    }
    static void Incident(const DielectricCase &c, double *I)
    {
        const double theta = c.degrees * M_PI / 180;
        I[0] = std::sin(theta), I[1] = 0, I[2] = (c.front ? -1 : 1) * std::cos(theta);
    }
};

// Every direction and weight of the dielectric for both indices, from 0 to
// 89 degrees on both faces; leaving either medium beyond its critical angle
// is total internal reflection.
TEST_F(FresnelTest, DielectricMatchesSnellAndFresnelEquations)
{
    std::vector<DielectricCase> cases;
    for (double n : {1.33, 1.5})
        for (int degrees = 0; degrees <= 89; ++degrees)
            for (bool front : {true, false})
                cases.push_back({n, double(degrees), front});
    std::ostringstream input;
    input.precision(17);
    for (const DielectricCase &c : cases)
        input << "dielectric " << c.n << ' ' << c.degrees << ' ' << (c.front ? "front" : "back") << '\n';
    const std::vector<std::string> answers = Oracle(input.str());
    ASSERT_EQ(answers.size(), cases.size());
    const double N[3] = {0, 0, 1};
    int internal = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const DielectricCase &c = cases[i];
        const std::string what =
            "n " + std::to_string(c.n) + " at " + std::to_string(c.degrees) + (c.front ? " front" : " back");
        std::istringstream answer(answers[i]);
        int tir = 0;
        double reflectance = 0, refracted[3], reflected[3];
        answer >> tir >> reflectance >> refracted[0] >> refracted[1] >> refracted[2] >> reflected[0] >>
            reflected[1] >> reflected[2];
        internal += tir;
        double I[3];
        Incident(c, I);

        double mirror[3];
        LiReflect(mirror, I, N);
        ExpectNear3(mirror, reflected, what + " reflect");
        double bent[3] = {7, 7, 7};
        EXPECT_EQ(LiRefract(bent, I, N, c.n), tir ? 0 : 1) << what;
        if (tir) {
            EXPECT_EQ(bent[0], 7) << what << ": untouched on total internal reflection";
        } else {
            ExpectNear3(bent, refracted, what + " refract");
        }

        Aim(I);
        double F = -1, R[3] = {7, 7, 7}, T[3] = {7, 7, 7};
        EXPECT_EQ(LiFresnelSolidReflect(&F, R, T, c.n), tir ? 0 : 1) << what;
        EXPECT_NEAR(F, reflectance, kTolerance) << what;
        ExpectNear3(R, reflected, what + " Fresnel reflected");
        if (tir)
            EXPECT_EQ(T[0], 7) << what;
        else
            ExpectNear3(T, refracted, what + " Fresnel refracted");
        double plain = -1;
        EXPECT_EQ(RlFresnelSolidReflect(c.n, I, N, &plain), tir ? 1u : 0u) << what;
        EXPECT_NEAR(plain, reflectance, kTolerance) << what;

        // The impedance of a medium of index n is that of free space over
        // n, so the impedance form gives the same weight.
        double medium = 3, out = 0, G = -1;
        EXPECT_EQ(LiFresnelReflectCoeff(&G, nullptr, nullptr, c.n, kFreeSpace / c.n, &out, &medium),
                  tir ? 0 : 1)
            << what;
        EXPECT_NEAR(G, reflectance, kTolerance) << what;
        // Leaving through a back face hands the medium's value on.
        EXPECT_EQ(medium, c.front ? 3 : 0) << what;
        EXPECT_EQ(out, c.front ? 0 : 3) << what;
    }
    // 1.33 turns total beyond 48.75 degrees, 1.5 beyond 41.81.
    EXPECT_EQ(internal, (89 - 48) + (89 - 41));
}

// Glass seen head-on reflects 4 percent; leaving it at a grazing angle
// reflects everything, answers 0 and leaves the refracted direction.
TEST_F(FresnelTest, GlassEdgeCases)
{
    const double head[3] = {0, 0, -1};
    Aim(head);
    double F = 0;
    EXPECT_EQ(LiFresnelSolidReflect(&F, nullptr, nullptr, 1.5), 1);
    EXPECT_NEAR(F, 0.04, kTolerance);
    const double grazing[3] = {std::sin(1.5), 0, std::cos(1.5)};
    Aim(grazing);
    double T[3] = {5, 5, 5};
    EXPECT_EQ(LiFresnelSolidReflect(&F, nullptr, T, 1.5), 0);
    EXPECT_EQ(F, 1.0);
    EXPECT_EQ(T[0], 5);
    EXPECT_EQ(T[2], 5);
}

// The globals' I is the eye-to-point vector of length modI: the weights
// and directions are those of its unit direction.
TEST_F(FresnelTest, IncidentVectorLengthDoesNotChangeWeights)
{
    const double theta = 0.7, I[3] = {std::sin(theta), 0, -std::cos(theta)};
    Aim(I);
    double unit = 0, unitR[3], unitT[3], unitC[3], n[3] = {0.2, 1.5, 2.5}, k[3] = {3, 0, 1.2};
    LiFresnelSolidReflect(&unit, unitR, unitT, 1.5);
    LiFresnelReflect(unitC, nullptr, n, k);
    Aim(I, 42.5);
    double F = 0, R[3], T[3], C[3];
    LiFresnelSolidReflect(&F, R, T, 1.5);
    LiFresnelReflect(C, nullptr, n, k);
    EXPECT_NEAR(F, unit, kTolerance);
    ExpectNear3(R, unitR, "reflected");
    ExpectNear3(T, unitT, "refracted");
    ExpectNear3(C, unitC, "conductor");
}

// The conductor form per channel equals the complex Fresnel equations at
// every angle, and ((n - 1)^2 + k^2) / ((n + 1)^2 + k^2) head-on.
TEST_F(FresnelTest, ConductorMatchesComplexFresnelEquations)
{
    const double n[3] = {0.2, 1.5, 2.5}, k[3] = {3.0, 0.0, 1.2};
    const std::vector<double> angles = {0, 10, 30, 45, 60, 75, 85, 89};
    std::ostringstream input;
    input.precision(17);
    for (double degrees : angles)
        for (int c = 0; c < 3; ++c)
            input << "conductor " << n[c] << ' ' << k[c] << ' ' << degrees << '\n';
    const std::vector<std::string> answers = Oracle(input.str());
    ASSERT_EQ(answers.size(), angles.size() * 3);
    for (size_t a = 0; a < angles.size(); ++a) {
        const double theta = angles[a] * M_PI / 180;
        const double I[3] = {std::sin(theta), 0, -std::cos(theta)}, N[3] = {0, 0, 1};
        Aim(I);
        double F[3] = {}, R[3] = {}, G[3] = {};
        LiFresnelReflect(F, R, n, k);
        EXPECT_EQ(RlFresnelReflect(n, k, I, N, G), 0u);
        EXPECT_NEAR(R[2], std::cos(theta), kTolerance);
        for (int c = 0; c < 3; ++c) {
            const double want = std::stod(answers[a * 3 + c]);
            EXPECT_NEAR(F[c], want, kTolerance) << angles[a] << " degrees, channel " << c;
            EXPECT_NEAR(G[c], want, kTolerance) << angles[a] << " degrees, channel " << c;
            if (angles[a] == 0) {
                const double closed =
                    ((n[c] - 1) * (n[c] - 1) + k[c] * k[c]) / ((n[c] + 1) * (n[c] + 1) + k[c] * k[c]);
                EXPECT_NEAR(F[c], closed, kTolerance) << "channel " << c;
            }
        }
    }
}

// The impedance form: the reflected direction is the mirror of I, the
// normal is made a unit vector in place, and beyond the critical angle on
// the way out it reflects everything.
TEST_F(FresnelTest, ImpedanceFormNormalisesAndReflects)
{
    const double theta = 0.5, I[3] = {std::sin(theta), 0, -std::cos(theta)};
    Aim(I);
    globals->N[2] = 4;
    double F = 0, R[3] = {}, T[3] = {};
    EXPECT_EQ(LiFresnelReflectCoeff(&F, R, T, 1.5, kFreeSpace / 1.5, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(globals->N[2], 1.0);
    const double mirror[3] = {I[0], 0, -I[2]};
    ExpectNear3(R, mirror, "reflected");
    // Refracted: I plus u n times the inward normal, u the refraction
    // cosine, not normalised.
    const double u = std::sqrt(1 - std::sin(theta) * std::sin(theta) / (1.5 * 1.5));
    const double bent[3] = {I[0], 0, I[2] - u * 1.5};
    ExpectNear3(T, bent, "refracted");
    EXPECT_NEAR(RlFresnelReflectCoeff(I, 1.5, kFreeSpace / 1.5, nullptr, nullptr), F, kTolerance);

    const double out[3] = {std::sin(1.2), 0, std::cos(1.2)};
    Aim(out);
    double medium = 2, slot = 0;
    EXPECT_EQ(LiFresnelReflectCoeff(&F, nullptr, nullptr, 1.5, kFreeSpace / 1.5, &slot, &medium), 0);
    EXPECT_EQ(F, 1.0);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(medium, 0);
}

TEST_F(FresnelTest, ReverseNormalsFollowsTheFlag)
{
    const double I[3] = {0, 0, -1};
    Aim(I);
    globals->Ng[0] = 0, globals->Ng[1] = 0.6, globals->Ng[2] = 0.8;
    globals->reverse = 0;
    LiReverseNormals();
    EXPECT_EQ(globals->N[2], 1);
    EXPECT_EQ(globals->Ng[1], 0.6);
    globals->reverse = 1;
    LiReverseNormals();
    EXPECT_EQ(globals->N[2], -1);
    EXPECT_EQ(globals->Ng[1], -0.6);
    EXPECT_EQ(globals->Ng[2], -0.8);
}

// Clamping: within 0.999 of the reference nothing moves; a normal leaning
// too far gets the cosine sqrt(r) with M and stays a unit vector in the
// plane of N and M; one opposite M becomes M.
TEST_F(FresnelTest, ClampNormalCases)
{
    struct Case
    {
        double N[3], M[3], V[3];
        bool moves;
    };
    const double a = std::acos(0.9995), b = 1.2;
    const Case cases[] = {
        {{std::sin(a), 0, std::cos(a)}, {0, 0, 1}, {1, 0, 0}, false},
        // M . V = 0: r = 1, so anything but M itself moves onto M's cosine 1.
        {{std::sin(b), 0, std::cos(b)}, {0, 0, 1}, {1, 0, 0}, true},
        // M . V = 0.6: s = 0.8, r = 0.9; cosine 0.96 squared 0.9216 stays.
        {{0.28, 0, 0.96}, {0, 0, 1}, {0, 0.8, 0.6}, false},
        {{std::sin(b), 0, std::cos(b)}, {0, 0, 1}, {0, 0.8, 0.6}, true},
        {{0.6, 0, -0.8}, {0, 0, 1}, {0, 0.8, 0.6}, true},
    };
    for (const Case &c : cases) {
        double N[3] = {c.N[0], c.N[1], c.N[2]};
        LiClampNormal(N, c.M, c.V);
        if (!c.moves) {
            ExpectNear3(N, c.N, "untouched");
            continue;
        }
        const double mv = c.M[0] * c.V[0] + c.M[1] * c.V[1] + c.M[2] * c.V[2];
        const double r = (std::sqrt(1 - mv * mv) + 1) / 2;
        EXPECT_NEAR(N[0] * N[0] + N[1] * N[1] + N[2] * N[2], 1, 1e-12);
        EXPECT_NEAR(N[2], std::sqrt(r), 1e-12);
        EXPECT_NEAR(N[1], 0, 1e-12);
        EXPECT_GE(N[0] * c.N[0], 0) << "stays on N's side of M";
    }
    double opposite[3] = {0, 0, -1};
    const double M[3] = {0, 0.6, 0.8}, V[3] = {1, 0, 0};
    LiClampNormal(opposite, M, V);
    ExpectNear3(opposite, M, "opposite becomes M");
}

} // namespace
