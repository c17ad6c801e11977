// The walks shared by the strip sets: the triangles of triangle strips and
// the segments of line strips, and the checks that keep a strip table
// within its arrays. Every walk stops at the first strip that would leave
// its table or its vertices, so a table that was never checked is still
// never read out of bounds.
#pragma once

#include <cstdint>

namespace ZuglStripWalk {

// Triangles of the strips (lengths[0..numStrips)), positions mapped through
// indices when it is not null (numPositions entries), else consecutive
// vertices. Vertices must be below numVertices. visit(a, b, c) returns
// non-zero to stop; the walk returns 1 when it was stopped so.
template <typename Visit>
int Triangles(const int *lengths, int numStrips, const int *indices, int numPositions, int numVertices,
              Visit &&visit)
{
    const int limit = indices ? numPositions : numVertices;
    std::int64_t s = 0;
    for (int k = 0; k < numStrips; ++k) {
        const int n = lengths[k];
        if (n < 0 || s + n > limit)
            return 0;
        if (n >= 3) {
            int w[2];
            for (int i = 0; i < 2; ++i) {
                w[i] = indices ? indices[s + i] : (int)(s + i);
                if (w[i] < 0 || w[i] >= numVertices)
                    return 0;
            }
            int t = 0;
            for (std::int64_t j = s + 2; j < s + n; ++j) {
                const int v = indices ? indices[j] : (int)j;
                if (v < 0 || v >= numVertices)
                    return 0;
                if (visit(w[0], w[1], v))
                    return 1;
                w[t] = v;
                t = 1 - t;
            }
        }
        s += n;
    }
    return 0;
}

// Segments of line strips over consecutive vertices.
template <typename Visit>
int Segments(const int *lengths, int numStrips, int numVertices, Visit &&visit)
{
    std::int64_t s = 0;
    for (int k = 0; k < numStrips; ++k) {
        const int n = lengths[k];
        if (n < 0 || s + n > numVertices)
            return 0;
        for (std::int64_t j = s + 1; j < s + n; ++j)
            if (visit((int)(j - 1), (int)j))
                return 1;
        s += n;
    }
    return 0;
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
