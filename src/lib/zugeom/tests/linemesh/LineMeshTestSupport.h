// Builds small line meshes for the tests.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "linemesh/ZugLineMesh.h"
#include "linemesh/ZugLineMeshAlg.h"
#include "linemesh/ZugLineMeshBuilder.h"
#include "linemesh/ZugLineMeshOut.h"

namespace geomtest
{

// Gives line mesh tests a fixture that initialises the builder and output classes around each
// test, turns pairs of positions into a mesh and reads its active list back. Tests then compare
// line indices and exact coordinates.
typedef std::pair<LcLPos3f, LcLPos3f> Segment;

class LineMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZugLineMeshOut::Initialise();
        ZugLineMeshBuilder::Initialise();
    }
    // Shuts down in the reverse order of SetUp.
    void TearDown() override
    {
        ZugLineMeshBuilder::Terminate();
        ZugLineMeshOut::Terminate();
    }

    // Line i comes from lines[i]. Ends at equal positions share a point but keep their own
    // vertices, so line i has vertices 2i and 2i+1.
    static void Build(ZugLineMesh *mesh, const std::vector<Segment> &lines, double tolerance = 0.0)
    {
        ZugLineMeshBuilder b(tolerance);
        b.Begin(mesh, 0);
        for (const Segment &s : lines)
            b.AddLine(s.first, s.second);
        b.End(1);
    }

    // The active lines in list order.
    static std::vector<int> ActiveLines(ZugLineMesh &mesh)
    {
        std::vector<int> out;
        for (ZugLineIt it = mesh.GetFirstLine(); it.IsValid(); it.Next())
            out.push_back(it.GetLineIndex());
        return out;
    }
};

inline LcLPos3f P(double x, double y, double z = 0.0)
{
    return LcLPos3f(x, y, z);
}

// Exact equality of positions, for EXPECT_TRUE(Same(a, b)).
inline bool Same(const LcLPos3f &a, const LcLPos3f &b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace geomtest
