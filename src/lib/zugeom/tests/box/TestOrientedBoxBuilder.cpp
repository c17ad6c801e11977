// Oriented boxes of triangle sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "box/LcOgOrientedBoxBuilder.h"
#include "matrix/LcLMatrix3f.h"

namespace
{

typedef std::vector<LcLPos3f> Tris; // three points per triangle

// The twelve triangles of a box with the given half extents, rotated by r
// (rows are the box axes) and moved to c.
Tris BoxTriangles(const LcLVec3f &half, const LcLMatrix3f &r, const LcLVec3f &c)
{
    Tris out;
    auto corner = [&](int i) {
        // Bits 0, 1 and 2 of the index choose the sign in x, y and z: corner 5 is (+, -, +).
        LcLVec3f local((i & 1) ? half[0] : -half[0], (i & 2) ? half[1] : -half[1],
                       (i & 4) ? half[2] : -half[2]);
        return (local * r + c).Pos();
    };
    // The corners of each face go round its edge, so both triangles cut from it share the diagonal
    // f[0] to f[2].
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto &f : faces) {
        out.push_back(corner(f[0]));
        out.push_back(corner(f[1]));
        out.push_back(corner(f[2]));
        out.push_back(corner(f[0]));
        out.push_back(corner(f[2]));
        out.push_back(corner(f[3]));
    }
    return out;
}

// Runs the builder's full sequence: the first pass over the triangles settles the orientation, the
// second one the bounds in it. Returns the result of EndPhase1, 1 when an orientation was found.
int Fit(LcOgOrientedBoxBuilder *b, const Tris &t)
{
    b->BeginPhase1();
    // Written as i + 2 < size because size - 2 would wrap around for an empty set.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        b->AddPhase1(t[i], t[i + 1], t[i + 2]);
    int found = b->EndPhase1();
    b->BeginPhase2();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        b->AddPhase2(t[i], t[i + 1], t[i + 2]);
    return found;
}

std::vector<double> SortedExtents(const LcLBox3f &box)
{
    LcLVec3f s = box.GetSize();
    std::vector<double> e = {s[0], s[1], s[2]};
    // The tests do not depend on which box axis the builder puts first, so extents are compared in
    // ascending order.
    std::sort(e.begin(), e.end());
    return e;
}

class OrientedBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgOrientedBoxBuilder::Initialise(); }
    void TearDown() override { LcOgOrientedBoxBuilder::Terminate(); }
};

TEST_F(OrientedBoxTest, RotatedBoxIsRecoveredWithItsExtents)
{
    double a = 0.5;
    // A turn by 0.5 radians about z. Half extents 4, 2 and 1 must come back as full sizes 8, 4 and
    // 2, whatever the rotation and offset.
    LcLMatrix3f r(std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1);
    Tris t = BoxTriangles(LcLVec3f(4, 2, 1), r, LcLVec3f(10, -3, 2));
    LcOgOrientedBoxBuilder b;
    ASSERT_EQ(Fit(&b, t), 1);
    std::vector<double> e = SortedExtents(b.GetBounds());
    EXPECT_NEAR(e[0], 2.0, 1e-9);
    EXPECT_NEAR(e[1], 4.0, 1e-9);
    EXPECT_NEAR(e[2], 8.0, 1e-9);
    // The orientation's rows are orthonormal.
    const LcLMatrix3f &o = b.GetOrientation();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Dot product of rows i and j: 1 for a row with itself, 0 for two different rows.
            double dot = o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-9);
        }
}

TEST_F(OrientedBoxTest, PlanarTrianglesGiveAFlatBox)
{
    // Two triangles forming a 3 by 1 rectangle in the plane z = 1, so the smallest extent must be
    // 0.
    Tris t = {LcLPos3f(0, 0, 1), LcLPos3f(3, 0, 1), LcLPos3f(0, 1, 1),
              LcLPos3f(3, 0, 1), LcLPos3f(3, 1, 1), LcLPos3f(0, 1, 1)};
    LcOgOrientedBoxBuilder b;
    ASSERT_EQ(Fit(&b, t), 1);
    std::vector<double> e = SortedExtents(b.GetBounds());
    EXPECT_NEAR(e[0], 0.0, 1e-9);
    EXPECT_NEAR(e[1], 1.0, 1e-9);
    EXPECT_NEAR(e[2], 3.0, 1e-9);
}

TEST_F(OrientedBoxTest, NoAreaGivesTheIdentityAndPhase2AloneTheEmptyBox)
{
    struct Case
    {
        const char *name;
        Tris tris;
    };
    // The second case has three points on one line: there are points to bound but no area to take
    // an orientation from.
    const Case cases[] = {{"no triangles", {}},
                          {"degenerate", {LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLPos3f(2, 2, 2)}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgOrientedBoxBuilder b;
        EXPECT_EQ(Fit(&b, c.tris), 0);
        EXPECT_TRUE(b.GetOrientation().IsIdentity());
        if (c.tris.empty()) {
            EXPECT_TRUE(b.GetBounds().IsEmpty());
        } else {
            // With the identity orientation the second pass still gathers the points, giving the
            // axis-aligned box from (0, 0, 0) to (2, 2, 2).
            EXPECT_EQ(b.GetBounds(), LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(2, 2, 2)));
        }
    }
}

} // namespace
