#include "compute/LcOcdMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

void LcOcdMesh::AddTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c)
{
    for (const LcLPos3f *p : {&a, &b, &c}) {
        for (int i = 0; i < 3; ++i)
            m_coords.push_back((*p)[i]);
        m_box.ExtendBy(*p);
    }
}

namespace
{

std::uint64_t Mix(std::uint64_t h)
{
    // splitmix64's finaliser: every input bit moves every output bit.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

std::uint64_t Quantise(double v, double quantum)
{
    const double q = std::nearbyint(v / quantum);
    // Far outside any model: clamp, the hash only has to be consistent.
    const double clamped = std::max(-9.0e18, std::min(9.0e18, q));
    return (std::uint64_t)(std::int64_t)clamped;
}

} // namespace

std::uint64_t LcOcdMesh::ShapeHash(double quantum) const
{
    if (!(quantum > 0.0))
        quantum = 1.0;
    // Each triangle hashes to the same value whichever corner comes first;
    // triangles combine by addition, which ignores their order.
    std::uint64_t sum = 0;
    const size_t n = m_coords.size() / 9;
    for (size_t t = 0; t < n; ++t) {
        std::array<std::uint64_t, 3> corner{};
        for (int k = 0; k < 3; ++k) {
            std::uint64_t h = 0x9e3779b97f4a7c15ull;
            for (int i = 0; i < 3; ++i)
                h = Mix(h ^ Quantise(m_coords[t * 9 + k * 3 + i], quantum));
            corner[k] = h;
        }
        std::sort(corner.begin(), corner.end());
        sum += Mix(corner[0] ^ Mix(corner[1] ^ Mix(corner[2])));
    }
    return Mix(sum ^ (std::uint64_t)n);
}
