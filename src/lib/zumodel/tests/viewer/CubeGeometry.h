// CubeGeometry: a test geometry node, an axis-aligned box whose six faces
// are wound outwards with face normals.
#pragma once

#include "geomnode/LcOaGeometry.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

namespace viewertest
{

// The six faces of an axis-aligned box, wound outwards, with face normals;
// in one vertex colour when one is given, else in the default material.
class CubeGeometry : public LcOaGeometry
{
public:
    CubeGeometry(const LcLPos3f &lo, const LcLPos3f &hi) : m_lo(lo), m_hi(hi) {}
    CubeGeometry(const LcLPos3f &lo, const LcLPos3f &hi, const LcLVec3f &colour)
        : m_lo(lo), m_hi(hi), m_coloured(1), m_colour(colour)
    {}

    void Generate() override
    {
        auto corner = [&](int i) {
            return LcLPos3f((i & 1) ? m_hi[0] : m_lo[0], (i & 2) ? m_hi[1] : m_lo[1],
                            (i & 4) ? m_hi[2] : m_lo[2]);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        Begin(m_coloured ? 3 : 1, 36);
        for (int f = 0; f < 6; ++f) {
            const LcLUnitVec3f n(normals[f][0], normals[f][1], normals[f][2]);
            for (int k : {0, 1, 2, 0, 2, 3}) {
                if (m_coloured)
                    Color(m_colour[0], m_colour[1], m_colour[2], 1.0);
                Normal(n);
                TriangleVertex(corner(quads[f][k]));
            }
        }
        End();
    }

    LcLPos3f m_lo, m_hi;
    int m_coloured = 0;
    LcLVec3f m_colour;
};

} // namespace viewertest
