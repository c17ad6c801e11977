// The geometry store's output pinned byte for byte: each case feeds a mesh,
// and every result's box, offset, count, flags, vertex arrays (coordinates,
// normals, colours, texture coordinates), strip lengths and strip indices are
// laid end to end and reduced to their length and a 64-bit FNV-1a digest.
// The figures were taken from the store before its duplicate search, normal
// and split stages were reworked for speed and memory, so any change in the
// vertices, their order, the normals or the strips shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/LcOaGeometryImpl.h"
#include "paged/ZuglGeomRef.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

class GeometryStoredBytes : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// The bytes of a store's results, in result order.
struct Bytes
{
    std::vector<unsigned char> m_data;

    template <class T>
    void Add(const T &value)
    {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&value);
        m_data.insert(m_data.end(), b, b + sizeof(T));
    }
    void AddFloats(const float *f, int n)
    {
        for (int i = 0; i < n; ++i)
            Add(f[i]);
    }

    uint64_t Digest() const
    {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : m_data) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct Figure
{
    size_t m_length;
    uint64_t m_digest;
    size_t m_results;
    bool operator==(const Figure &o) const
    {
        return m_length == o.m_length && m_digest == o.m_digest && m_results == o.m_results;
    }
};

void PrintTo(const Figure &f, std::ostream *os)
{
    *os << "{" << f.m_length << "u, 0x" << std::hex << f.m_digest << std::dec << "ull, " << f.m_results
        << "u}";
}

Figure FigureOf(const LcOaGeometryImpl &store)
{
    Bytes bytes;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        const LcOaGeometryResult &res = **r;
        for (int k = 0; k < 3; ++k) {
            bytes.Add((double)res.GetBoxMin()[k]);
            bytes.Add((double)res.GetBoxMax()[k]);
        }
        bytes.Add(res.GetCount());
        bytes.Add(res.GetFlags());
        const ZuglGeomRef *ref = res.GetGeomRef();
        if (!ref)
            continue;
        for (int k = 0; k < 3; ++k)
            bytes.Add((double)ref->GetUserOffset()[k]);
        const ZuglTriStripSet *set = dynamic_cast<const ZuglTriStripSet *>(ref->LoadedGeometry());
        if (!set)
            continue;
        if (auto *c = dynamic_cast<const ZuglCoordSet3f *>(set->GetCoordSet()))
            for (int i = 0; i < c->Coord().GetNum(); ++i)
                bytes.AddFloats(&c->Coord().Get(i).x, 3);
        if (auto *n = dynamic_cast<const ZuglNormalSet3f *>(set->GetNormalSet()))
            for (int i = 0; i < n->Normal().GetNum(); ++i)
                bytes.AddFloats(&n->Normal().Get(i).x, 3);
        if (auto *c = dynamic_cast<const ZuglColorSet4f *>(set->GetColorSet()))
            for (int i = 0; i < c->Color().GetNum(); ++i)
                bytes.AddFloats(c->Color().Get(i).GetValue(), 4);
        if (auto *t = dynamic_cast<const ZuglTexCoordSet2f *>(set->GetTexCoordSet()))
            for (int i = 0; i < t->Coord().GetNum(); ++i)
                bytes.AddFloats(&t->Coord().Get(i).x, 2);
        for (int i = 0; i < set->StripLength().GetNum(); ++i)
            bytes.Add(set->StripLength().Get(i));
        for (int i = 0; i < set->StripIndices().GetNum(); ++i)
            bytes.Add(set->StripIndices().Get(i));
    }
    return {bytes.m_data.size(), bytes.Digest(), (size_t)store.GetResult().Size()};
}

// An n × n indexed grid on a gentle wave: every inner point shared by six
// triangles; large enough to be split by connectivity and in space.
void SharedGrid(LcOaGeometryImpl &store, int n)
{
    store.BeginMesh(0, (n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            store.IndexedVertex(LcLPos3f(i, j, 0.3 * std::sin(0.2 * i) * std::cos(0.15 * j)));
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int k : {id(i, j), id(i + 1, j), id(i, j + 1), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)})
                store.TriangleIndex(k);
}

// Closed boxes sharing their eight corners, so the normals split at every
// edge, and a sheet folded along x = 4 by 60 degrees.
void Creases(LcOaGeometryImpl &store)
{
    store.BeginMesh(0, 0);
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int b = 0; b < 3; ++b) {
        const double x = 3.0 * b;
        const int base = store.IndexedVertex(LcLPos3f(x, 0, 0));
        store.IndexedVertex(LcLPos3f(x + 1, 0, 0));
        store.IndexedVertex(LcLPos3f(x + 1, 1, 0));
        store.IndexedVertex(LcLPos3f(x, 1, 0));
        store.IndexedVertex(LcLPos3f(x, 0, 1 + b));
        store.IndexedVertex(LcLPos3f(x + 1, 0, 1 + b));
        store.IndexedVertex(LcLPos3f(x + 1, 1, 1 + b));
        store.IndexedVertex(LcLPos3f(x, 1, 1 + b));
        for (const int *f : faces)
            for (int k = 0; k < 3; ++k)
                store.TriangleIndex(base + f[k]);
    }
    const int first = store.IndexedVertex(LcLPos3f(0, 5, 0));
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 8; ++i) {
            if (i == 0 && j == 0)
                continue;
            const double z = i <= 4 ? 0.0 : (i - 4) * std::tan(M_PI / 3.0);
            store.IndexedVertex(LcLPos3f(i, 5 + j, z));
        }
    auto id = [first](int i, int j) { return first + j * 9 + i; };
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 8; ++i)
            for (int k : {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i, j + 1)})
                store.TriangleIndex(k);
}

// A small strip of squares with degenerate triangles among them: a repeated
// index, two indices at the same position, a zero-area sliver, and the same
// triangle again in both windings.
void Degenerates(LcOaGeometryImpl &store)
{
    store.BeginMesh(0, 0);
    for (int i = 0; i <= 6; ++i) {
        store.IndexedVertex(LcLPos3f(i, 0, 0));
        store.IndexedVertex(LcLPos3f(i, 1, 0.1 * i * i));
    }
    const int twin = store.IndexedVertex(LcLPos3f(2, 0, 0)); // same place as index 4
    const int mid = store.IndexedVertex(LcLPos3f(0.5, 0, 0));
    for (int i = 0; i < 6; ++i)
        for (int k : {2 * i, 2 * i + 2, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 1})
            store.TriangleIndex(k);
    for (int k : {0, 0, 3, 4, twin, 5, 0, mid, 2, 2, 4, 5, 2, 5, 4, 2, 4, 5})
        store.TriangleIndex(k);
}

// Triangles given by position (not by index), each corner repeated by its
// neighbours, so that many positions meet in one point; every triangle comes
// twice.
void DuplicatePositions(LcOaGeometryImpl &store)
{
    store.BeginMesh(0, 0);
    const int n = 24;
    for (int copy = 0; copy < 2; ++copy)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto p = [](int x, int y) { return LcLPos3f(x, y, 0.05 * ((x * 7 + y * 3) % 5)); };
                for (const LcLPos3f &q :
                     {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j), p(i + 1, j + 1), p(i, j + 1)})
                    store.TriangleVertex(q);
            }
}

// Spheres with their own normals, then a grid with colours and texture
// coordinates per corner that differ between neighbours in places.
void GivenAttributes(LcOaGeometryImpl &store)
{
    store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
    for (int s = 0; s < 3; ++s)
        store.Sphere(LcLPos3f(3.0 * s, 0, 0), 1.0 + 0.25 * s);
    store.BeginMesh(LcOaGeometryImpl::eCOLORS | LcOaGeometryImpl::eTEXCOORDS, 0);
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            auto corner = [&](int x, int y) {
                store.Color((unsigned)(0xFF0000FFu | ((x * 20) << 16) | ((y % 3 == 0 ? 0 : 0x80) << 8)));
                store.TexCoord(LcLVec2f(x / 12.0, (x == 6 ? 0.5 : y / 12.0)));
                store.TriangleVertex(LcLPos3f(x, 10 + y, 0));
            };
            corner(i, j);
            corner(i + 1, j);
            corner(i + 1, j + 1);
            corner(i, j);
            corner(i + 1, j + 1);
            corner(i, j + 1);
        }
}

// A gently domed fan of 30 triangles round one point, whose corners there
// take three colours in turn, so that the corners sharing a normal there do
// not all share their values; then three triangles on one edge and a sheet
// folded along y = 0 whose two halves meet the fold at 100 degrees.
void FansAndFins(LcOaGeometryImpl &store)
{
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    const int n = 30;
    for (int k = 0; k < n; ++k) {
        const double a0 = 2.0 * M_PI * k / n, a1 = 2.0 * M_PI * (k + 1) / n;
        store.Color(k % 3 == 0 ? 0xFF0000FFu : (k % 3 == 1 ? 0x00FF00FFu : 0x0000FFFFu));
        store.TriangleVertex(LcLPos3f(0, 0, 0.2));
        store.Color(0x808080FFu);
        store.TriangleVertex(LcLPos3f(std::cos(a0), std::sin(a0), 0));
        store.Color(0x808080FFu);
        store.TriangleVertex(LcLPos3f(std::cos(a1), std::sin(a1), 0));
    }
    store.BeginMesh(0, 0);
    for (const LcLPos3f &apex : {LcLPos3f(4, 1, 0), LcLPos3f(4, -1, 0.1), LcLPos3f(4, 0.5, 1)}) {
        store.TriangleVertex(LcLPos3f(3, 0, 0));
        store.TriangleVertex(LcLPos3f(5, 0, 0));
        store.TriangleVertex(apex);
    }
    const double rise = std::tan(M_PI * 80.0 / 180.0);
    for (int i = 0; i < 4; ++i)
        for (int side = 0; side < 2; ++side) {
            const double y = side ? -1.0 : 1.0, z = side ? rise : 0.0;
            const LcLPos3f a(8 + i, 0, 0), b(9 + i, 0, 0), c(9 + i, y, z), d(8 + i, y, z);
            for (const LcLPos3f &q :
                 side ? std::vector<LcLPos3f>{a, c, b, a, d, c} : std::vector<LcLPos3f>{a, b, c, a, c, d})
                store.TriangleVertex(q);
        }
}

// A wavy sheet with every third triangle wound the other way, then (as a
// mesh of its own) a band given a half twist whose every other square is
// wound the other way: the store turns the windings to agree where it can.
void MixedWindings(LcOaGeometryImpl &store)
{
    constexpr int n = 20;
    store.BeginMesh(0, 0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            store.IndexedVertex(LcLPos3f(i, j, 0.4 * std::sin(0.3 * i + 0.2 * j)));
    auto id = [](int i, int j) { return j * (n + 1) + i; };
    int k = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (std::vector<int> t : {std::vector<int>{id(i, j), id(i + 1, j), id(i, j + 1)},
                                       std::vector<int>{id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}}) {
                if (k++ % 3 == 0)
                    std::swap(t[0], t[2]);
                for (int c : t)
                    store.TriangleIndex(c);
            }
    const int m = 24;
    store.BeginMesh(0, 0);
    const int base = store.IndexedVertex(LcLPos3f(30 + 5 + 1, 0, 0));
    store.IndexedVertex(LcLPos3f(30 + 5 - 1, 0, 0));
    for (int i = 1; i < m; ++i) {
        const double a = 2.0 * M_PI * i / m, h = 0.5 * a;
        const LcLVec3f across(std::cos(h) * std::cos(a), std::cos(h) * std::sin(a), std::sin(h));
        const LcLPos3f centre(30 + 5 * std::cos(a), 5 * std::sin(a), 0.0);
        store.IndexedVertex(centre + across);
        store.IndexedVertex(centre - across);
    }
    for (int i = 0; i < m; ++i) {
        const int t0 = base + 2 * i, b0 = t0 + 1;
        const bool last = i == m - 1;
        const int t1 = last ? base + 1 : t0 + 2, b1 = last ? base : t0 + 3;
        for (int c :
             i % 2 ? std::vector<int>{t1, b0, t0, b0, b1, t1} : std::vector<int>{t0, b0, t1, b0, b1, t1})
            store.TriangleIndex(c);
    }
}

// Boxes apart from one another, 16 by 10 of them, with the split by
// connectivity turned off: planes between the boxes divide the mesh in space
// into parts that each hold whole boxes, so every part is found closed.
void SolidPartsInSpace(LcOaGeometryImpl &store)
{
    store.SplitThreshold(0);
    store.BeginMesh(0, 0);
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 16; ++i) {
            const double x = 3.0 * i, y = 3.0 * j, h = 1.0 + 0.1 * ((i + j) % 3);
            const int base = store.IndexedVertex(LcLPos3f(x, y, 0));
            store.IndexedVertex(LcLPos3f(x + 1, y, 0));
            store.IndexedVertex(LcLPos3f(x + 1, y + 1, 0));
            store.IndexedVertex(LcLPos3f(x, y + 1, 0));
            store.IndexedVertex(LcLPos3f(x, y, h));
            store.IndexedVertex(LcLPos3f(x + 1, y, h));
            store.IndexedVertex(LcLPos3f(x + 1, y + 1, h));
            store.IndexedVertex(LcLPos3f(x, y + 1, h));
            for (const int *f : faces)
                for (int k = 0; k < 3; ++k)
                    store.TriangleIndex(base + f[k]);
        }
}

} // namespace

TEST_F(GeometryStoredBytes, EachMeshGivesTheBytesRecordedBefore)
{
    struct Case
    {
        const char *m_name;
        void (*m_feed)(LcOaGeometryImpl &);
        bool m_tk3;
        Figure m_expected;
    };
    const Case cases[] = {
        {"shared grid",
         [](LcOaGeometryImpl &s) { SharedGrid(s, 60); },
         false,
         {126112u, 0x78552460216e082eull, 8u}},
        {"shared grid, third-version output",
         [](LcOaGeometryImpl &s) { SharedGrid(s, 60); },
         true,
         {179680u, 0x1dbb7ac1cd2ab403ull, 8u}},
        {"creases", Creases, false, {4328u, 0xf6dece7ccf138275ull, 1u}},
        {"degenerate triangles", Degenerates, false, {600u, 0xc2e087683418f19bull, 1u}},
        {"duplicate positions", DuplicatePositions, false, {19976u, 0x5bf4eb12534f45c9ull, 1u}},
        {"given normals, colours and texture coordinates",
         GivenAttributes,
         false,
         {49748u, 0xeb8ffde4846e6d7aull, 4u}},
        {"creases, third-version output", Creases, true, {4600u, 0x8c955014d621dc8eull, 1u}},
        {"given normals, colours and texture coordinates, third-version output",
         GivenAttributes,
         true,
         {79532u, 0xbdba8d58f7ad56d4ull, 4u}},
        {"fans and fins", FansAndFins, false, {2844u, 0x74f1c4b4ee201a14ull, 2u}},
        {"fans and fins, third-version output", FansAndFins, true, {4648u, 0xfb97327930ad50e3ull, 2u}},
        {"mixed windings", MixedWindings, false, {15388u, 0xf454911630fbc704ull, 2u}},
        {"closed parts of a split in space", SolidPartsInSpace, false, {96160u, 0x43c105a33126b352ull, 2u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_name);
        LcOaGeometryImpl store;
        store.Begin();
        store.MakeTK3CompatibleOutput(c.m_tk3);
        c.m_feed(store);
        store.End();
        EXPECT_EQ(FigureOf(store), c.m_expected);
    }
}
