// What admesh reads of triangles written as an ASCII STL file: its report,
// and one figure of it by its label ("Backwards edges", "Volume", ...).
// The geometry operators' solids are checked against it.
#pragma once

#include "PrimitiveWalk.h"
#include "ge_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using AdmeshTriangle = std::array<std::array<double, 3>, 3>;

// The report of admesh on the triangles, written as folder/name.stl in the
// tests' temporary folder; empty when admesh could not run.
inline std::string AdmeshReport(const std::vector<AdmeshTriangle> &triangles, const std::string &folder,
                                const std::string &name)
{
    const std::string dir = ::testing::TempDir() + folder;
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0)
        return {};
    const std::string stl = dir + "/" + name + ".stl", report = dir + "/" + name + ".txt";
    {
        std::ofstream out(stl);
        out << "solid s\n";
        for (const AdmeshTriangle &t : triangles) {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (const auto &w : t) {
                char line[128];
                std::snprintf(line, sizeof line, "   vertex %.17g %.17g %.17g\n", w[0], w[1], w[2]);
                out << line;
            }
            out << "  endloop\n endfacet\n";
        }
        out << "endsolid s\n";
    }
    if (std::system(("admesh '" + stl + "' > '" + report + "' 2>&1").c_str()) != 0)
        return {};
    std::ifstream in(report);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The number after the label's colon, or NaN when the report lacks it.
inline double AdmeshFigure(const std::string &text, const std::string &label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + text.find(':', at) + 1);
}

// The primitive's polygons cut into fans, by their world positions.
inline std::vector<AdmeshTriangle> PrimitiveFanTriangles(LtPrimitive p)
{
    std::vector<AdmeshTriangle> out;
    for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        const std::vector<void *> c = PolygonCorners(p, polygon);
        auto at = [&](void *v) {
            const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
            return std::array<double, 3>{w[0], w[1], w[2]};
        };
        for (size_t i = 1; i + 1 < c.size(); ++i)
            out.push_back({at(c[0]), at(c[i]), at(c[i + 1])});
    }
    return out;
}
