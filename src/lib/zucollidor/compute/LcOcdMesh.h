// LcOcdMesh: one item of an interference test as the computation sees it:
// its triangles in world coordinates (nine doubles each), the box around
// them, and the keys by which ignore rules pair items up (items sharing a
// non-zero key of a kind the test ignores are never tested together).
#pragma once

#include <cstdint>
#include <vector>

#include "box/LcLBox3f.h"

class LcOcdMesh
{
public:
    LcOcdMesh() = default;

    // Appends one triangle and grows the box.
    void AddTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c);
    int GetNumTriangles() const { return (int)(m_coords.size() / 9); }
    const std::vector<double> &GetCoords() const { return m_coords; }
    const LcLBox3f &GetBox() const { return m_box; }

    // A hash of the triangles' vertices rounded to quantum, independent of
    // the order of the triangles and of the rotation of each triangle's
    // corners, so that the same shape stored another way still matches.
    std::uint64_t ShapeHash(double quantum) const;

    // Ignore keys; 0 means "in none".
    std::uint64_t m_layer = 0;
    std::uint64_t m_partition = 0;
    std::uint64_t m_group = 0;

private:
    std::vector<double> m_coords;
    LcLBox3f m_box;
};
