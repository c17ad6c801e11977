// The walks shared by the strip sets: the strips of a strip table, the
// triangles of triangle strips and the segments of line strips, and the
// check that keeps a strip table within its arrays.
//
// Every walk, and so every path that draws, picks or generates a strip set,
// keeps one bounds rule: a strip is used only when all of it lies within
// the arrays (its positions within the index table, or without one within
// the vertices, and each of its vertices below the vertex count). The first
// strip that does not ends the walk before any of it is used, so a table
// that was never checked draws, picks and generates exactly the strips
// before its first bad one, and nothing is ever read out of bounds.
#pragma once

#include <cstdint>

namespace ZuglStripWalk
{

// The strips of the table (lengths[0..numStrips)) in order, as visit(first,
// n): strip k takes the n positions from first on. indices, when not null,
// holds numPositions vertex indices; without it position p is vertex p.
// Vertices must be below numVertices. visit returns non-zero to stop; the
// walk returns 1 when it was stopped so, 0 when it ran out of strips or met
// a strip beyond the arrays.
template <typename Visit>
int Strips(const int *lengths, int numStrips, const int *indices, int numPositions, int numVertices,
           Visit &&visit)
{
    const int limit = indices ? numPositions : numVertices;
    int first = 0;
    for (int k = 0; k < numStrips; ++k) {
        const int n = lengths[k];
        if (n < 0 || n > limit - first)
            return 0;
        if (indices) {
            for (int p = first; p < first + n; ++p)
                if (indices[p] < 0 || indices[p] >= numVertices)
                    return 0;
        }
        if (visit(first, n))
            return 1;
        first += n;
    }
    return 0;
}

// Triangles of the strips, in strip order and with the strips' winding:
// a strip a, b, c, d, e yields (a, b, c), (c, b, d), (c, d, e). Strips
// shorter than 3 yield none. visit(a, b, c) returns non-zero to stop; the
// walk returns 1 when it was stopped so.
template <typename Visit>
int Triangles(const int *lengths, int numStrips, const int *indices, int numPositions, int numVertices,
              Visit &&visit)
{
    return Strips(lengths, numStrips, indices, numPositions, numVertices, [&](int first, int n) {
        if (n < 3)
            return 0;
        int w[2] = {indices ? indices[first] : first, indices ? indices[first + 1] : first + 1};
        int t = 0;
        for (int j = first + 2; j < first + n; ++j) {
            const int v = indices ? indices[j] : j;
            if (visit(w[0], w[1], v))
                return 1;
            w[t] = v;
            t = 1 - t;
        }
        return 0;
    });
}

// Segments of line strips over consecutive vertices.
template <typename Visit>
int Segments(const int *lengths, int numStrips, int numVertices, Visit &&visit)
{
    return Strips(lengths, numStrips, nullptr, 0, numVertices, [&](int first, int n) {
        for (int j = first + 1; j < first + n; ++j)
            if (visit(j - 1, j))
                return 1;
        return 0;
    });
}

// Whether the strip table stays within its arrays: no negative length, the
// lengths together no longer than the index table (or, without one, the
// vertices), and every index a vertex.
inline int IsWithin(const int *lengths, int numStrips, const int *indices, int numIndices, int numVertices)
{
    std::int64_t total = 0;
    for (int k = 0; k < numStrips; ++k) {
        if (lengths[k] < 0)
            return 0;
        total += lengths[k];
    }
    if (total > (numIndices > 0 ? numIndices : numVertices))
        return 0;
    for (int i = 0; i < numIndices; ++i)
        if (indices[i] < 0 || indices[i] >= numVertices)
            return 0;
    return 1;
}

} // namespace ZuglStripWalk
