// Energy in a closed box: every point on a wall sees the other walls with
// factors summing to one, and a progressive solve that shoots the patch
// with the most unshot power conserves what the lit ceiling emitted and
// converges to the closed box's answer: the walls hold emitted power
// divided by (1 - reflectance) in all.
#include "RadiosityFixture.h"
#include "rp_energy.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

// Holds values per unit area; the solve multiplies them by shape.area wherever it needs power.
// Radiosity only grows, while unshot grows as light arrives and drops to 0 when the patch shoots.
struct BoxPatch
{
    RlRadiosityPatchShape shape;
    double emitted = 0, radiosity = 0, unshot = 0;
    Vec centre{};
};

// The corner order decides which way the patch faces, since the normal is (b - a) x (c - a). The
// ceiling triangle (0,0,1), (0,1,1), (1,1,1) gives n = (0,0,-1), d = 1 and area 0.5. The corners
// must not lie on one line, or length is 0 and the division fails.
RlRadiosityPatchShape Triangle(Vec a, Vec b, Vec c)
{
    RlRadiosityPatchShape p{};
    const Vec v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            p.v[k][i] = v[k][i];
    double e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i)
        e1[i] = b[i] - a[i], e2[i] = c[i] - a[i];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        p.plane.n[i] = n[i] / length;
    // Chosen so that n . x + d is 0 for points on the patch's plane; corner a stands for all
    // three.
    p.plane.d = -(p.plane.n[0] * a[0] + p.plane.n[1] * a[1] + p.plane.n[2] * a[2]);
    // The cross product's length is the area of the parallelogram over both edges, so the triangle
    // has half of it.
    p.area = length / 2;
    return p;
}

// The unit cube's six walls, each cut into k x k squares of two triangles
// facing inwards; the ceiling (z = 1) first.
std::vector<BoxPatch> Box(int k)
{
    // Walls are appended whole, 2 * k * k triangles at a time. With k = 3 that makes 18 a wall and
    // 108 in all, with the ceiling at indices 0 to 17, which the solve below relies on.
    std::vector<BoxPatch> out;
    struct Wall
    {
        Vec o, a, b;
    };
    // a x b points into the box.
    const Wall walls[] = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Wall &w : walls)
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                auto at = [&](double s, double t) {
                    return Vec{w.o[0] + s * w.a[0] + t * w.b[0], w.o[1] + s * w.a[1] + t * w.b[1],
                               w.o[2] + s * w.a[2] + t * w.b[2]};
                };
                // Dividing afresh for each index, instead of adding up a step, gives neighbouring
                // squares identical edge values and ends the last square at exactly 1.
                const double s0 = double(i) / k, s1 = double(i + 1) / k, t0 = double(j) / k,
                             t1 = double(j + 1) / k;
                // Both triangles share the diagonal and run in the same sense, so each has a
                // normal along a x b and faces into the box.
                for (const auto &tri : {std::array<Vec, 3>{at(s0, t0), at(s1, t0), at(s1, t1)},
                                        std::array<Vec, 3>{at(s0, t0), at(s1, t1), at(s0, t1)}}) {
                    BoxPatch p;
                    p.shape = Triangle(tri[0], tri[1], tri[2]);
                    for (int c = 0; c < 3; ++c)
                        p.centre[c] = (tri[0][c] + tri[1][c] + tri[2][c]) / 3;
                    out.push_back(p);
                }
            }
    return out;
}

using RadiosityClosedBox = RadiosityModule;

TEST_F(RadiosityClosedBox, EveryWallPointSeesTheOtherWallsWithFactorsSummingToOne)
{
    const std::vector<BoxPatch> box = Box(1);
    const RlRadiosityTransferCriteria exact{2, 0, 1, 1}, solid{1, 0, 64, 64};
    // Two points on the floor, one on the wall y = 0 and one on the wall x = 1, with the inward
    // normals below in the same order.
    const Vec points[] = {{0.5, 0.5, 0}, {0.1, 0.9, 0}, {0.5, 0, 0.3}, {1, 0.25, 0.75}};
    const Vec normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        RlRadiosityPlane receiver{{normals[k][0], normals[k][1], normals[k][2]}, 0};
        // Puts the receiving plane through the point. For the last one, n = (-1,0,0) at x = 1
        // gives d = 1.
        receiver.d =
            -(normals[k][0] * points[k][0] + normals[k][1] * points[k][1] + normals[k][2] * points[k][2]);
        double sumExact = 0, sumSolid = 0;
        for (const BoxPatch &p : box) {
            // With a source of radiosity 1 the colour that arrives is the form factor itself. The
            // receiver's own wall is in the loop too and has to add nothing for the sum to be 1.
            RlRadiosityPatchSource source{p.shape, {1, 1, 1}, false};
            double colour[3] = {0, 0, 0};
            int lit = 0;
            ASSERT_EQ(RlRadiosityPatchTransfer(source, exact, points[k].data(), receiver, colour, &lit), 0u);
            sumExact += colour[0];
            // The transfer adds to the colour it is given, so the exact result must be cleared
            // before the second method is measured.
            colour[0] = 0;
            ASSERT_EQ(RlRadiosityPatchTransfer(source, solid, points[k].data(), receiver, colour, &lit), 0u);
            sumSolid += colour[0];
        }
        EXPECT_NEAR(sumExact, 1.0, 1e-12) << k;
        EXPECT_NEAR(sumSolid, 1.0, 0.03) << k;
    }
}

TEST_F(RadiosityClosedBox, AProgressiveSolveConservesEnergyAndConvergesToTheClosedForm)
{
    std::vector<BoxPatch> box = Box(3);
    const double rho = 0.5;
    const RlRadiosityTransferCriteria exact{2, 0, 1, 1};
    double emittedPower = 0;
    // The ceiling's 18 triangles emit radiosity 1.
    for (size_t i = 0; i < 18; ++i) {
        // Emission counts as radiosity already held and as power still to be shot. The 18 areas of
        // 1/18 make emittedPower 1.
        box[i].emitted = box[i].radiosity = box[i].unshot = 1;
        emittedPower += box[i].shape.area;
    }
    double absorbed = 0, worst = 0, worstTotal = 0;
    RlRadiosityConvergenceState convergence{emittedPower, 0, 0};
    for (int step = 0; step < 2000; ++step) {
        size_t shooter = 0;
        // Starting below zero means some patch is picked even when no power is left; the threshold
        // test then ends the loop.
        double most = -1;
        for (size_t i = 0; i < box.size(); ++i)
            if (box[i].unshot * box[i].shape.area > most)
                most = box[i].unshot * box[i].shape.area, shooter = i;
        if (most < 1e-9 * emittedPower)
            break;
        // Kept before the clearing, because the source and both energy checks below still need the
        // amount shot.
        const double shot = box[shooter].unshot;
        box[shooter].unshot = 0;
        RlRadiosityPatchSource source{box[shooter].shape, {shot, shot, shot}, false};
        double received = 0;
        for (size_t j = 0; j < box.size(); ++j) {
            // A flat patch cannot light itself.
            if (j == shooter)
                continue;
            BoxPatch &r = box[j];
            // The receiver's mean irradiance over its 25 sample points.
            const RlRadiositySampleRowData row = RlRadiositySamplePattern(9);
            double irradiance = 0;
            for (size_t k = 0; k < row.count; ++k) {
                double q[3], colour[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c)
                    q[c] = row.weights[k][0] * r.shape.v[0][c] + row.weights[k][1] * r.shape.v[1][c] +
                           row.weights[k][2] * r.shape.v[2][c];
                int lit = 0;
                ASSERT_EQ(RlRadiosityPatchTransfer(source, exact, q, r.shape.plane, colour, &lit), 0u);
                // Dividing by the sample count here makes the sum a mean over the receiver.
                irradiance += colour[0] / row.count;
            }
            // It keeps rho E and absorbs the rest.
            const double gain = rho * irradiance;
            r.radiosity += gain;
            // Reflected light is both held and queued for a later shot, which is how further
            // bounces come about.
            r.unshot += gain;
            received += irradiance * r.shape.area;
            absorbed += (1 - rho) * irradiance * r.shape.area;
        }
        // In a closed box all the power shot must land somewhere, so this ratio should be 1; the
        // worst step is kept for the check after the loop.
        worst = std::fmax(worst, std::fabs(received / (shot * box[shooter].shape.area) - 1));
        double unshot = 0;
        for (const BoxPatch &p : box)
            unshot += p.unshot * p.shape.area;
        worstTotal = std::fmax(worstTotal, std::fabs((absorbed + unshot) / emittedPower - 1));
        const double before = convergence.percentage;
        RlRadiosityConvergenceUpdate(&convergence, unshot, rho * received, shot * box[shooter].shape.area);
        EXPECT_GE(convergence.percentage, before - 1e-9) << step;
    }
    // One shot arrives in full within the receivers' sampling (25 points
    // beside an edge shared with the shooter); absorbed plus unshot power
    // stays the emitted power within 0.5 % after every shot.
    EXPECT_LT(worst, 0.01);
    EXPECT_LT(worstTotal, 0.005);
    double held = 0;
    for (const BoxPatch &p : box)
        held += p.radiosity * p.shape.area;
    // Bounces add up as 1 + 0.5 + 0.25 and so on, which is 2 for an emitted power of 1 and rho
    // 0.5; the tolerance is then 0.02.
    EXPECT_NEAR(held, emittedPower / (1 - rho), 0.01 * emittedPower / (1 - rho));
    EXPECT_NEAR(absorbed, emittedPower, 0.005 * emittedPower);
    EXPECT_GT(convergence.percentage, 99.9);
}

TEST_F(RadiosityClosedBox, ATwinTakesBackWhatItsPatchSentAndAnUnknownAccuracyIsRefused)
{
    const std::vector<BoxPatch> box = Box(1);
    const Vec p{0.5, 0.5, 0};
    const RlRadiosityPlane floor{{0, 0, 1}, 0};
    // Three different channels show that colour is carried through: green must arrive as half of
    // red.
    RlRadiosityPatchSource source{box[0].shape, {2, 1, 0.5}, false};
    double colour[3] = {0, 0, 0};
    int lit = 0;
    for (LtNat32 accuracy : {0u, 1u, 2u}) {
        const RlRadiosityTransferCriteria c{accuracy, 15, 64, 64};
        double sent[3] = {0, 0, 0};
        source.twin = false;
        ASSERT_EQ(RlRadiosityPatchTransfer(source, c, p.data(), floor, sent, &lit), 0u);
        EXPECT_EQ(lit, 1);
        EXPECT_GT(sent[0], 0);
        EXPECT_DOUBLE_EQ(sent[1], sent[0] / 2);
        source.twin = true;
        // The same array goes in again without clearing, so the twin's negative share has to
        // cancel what the first call added.
        ASSERT_EQ(RlRadiosityPatchTransfer(source, c, p.data(), floor, sent, &lit), 0u);
        for (double s : sent)
            EXPECT_NEAR(s, 0, 1e-15) << accuracy;
    }
    // Accuracies 0, 1 and 2 were accepted above; 3 is the first value past them, and the refusal
    // must leave the colour at zero.
    const RlRadiosityTransferCriteria unknown{3, 0, 1, 1};
    EXPECT_EQ(RlRadiosityPatchTransfer(source, unknown, p.data(), floor, colour, &lit), 0x100u);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(colour[0], 0);
}

} // namespace
