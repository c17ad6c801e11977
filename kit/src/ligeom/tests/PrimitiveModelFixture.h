// The geometry module's initialise steps with the primitive model started
// on them (its pool, the hooks of the built-in properties, the edge
// builder's list), and helpers that build small primitives of the tests'
// own: vertices at given positions, polygons over vertex indices.
#pragma once

#include "GeometryTestFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A triangle mesh of a reference file: positions, faces and the set of its
// edges (index pairs, smaller first, sorted).
struct ReferenceMesh
{
    std::vector<std::array<double, 3>> positions;
    std::vector<std::vector<int>> faces;
    std::vector<std::pair<int, int>> edges;
};

// data/icosphere.txt, written by icosphere.py.
inline ReferenceMesh LoadIcosphere()
{
    ReferenceMesh m;
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/ligeom/tests/data/icosphere.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        char kind = 0;
        f >> kind;
        if (kind == 'v') {
            std::array<double, 3> p{};
            f >> p[0] >> p[1] >> p[2];
            m.positions.push_back(p);
        } else if (kind == 'f') {
            std::vector<int> face(3);
            f >> face[0] >> face[1] >> face[2];
            m.faces.push_back(face);
        } else if (kind == 'e') {
            std::pair<int, int> e;
            f >> e.first >> e.second;
            m.edges.push_back(e);
        }
    }
    return m;
}

class PrimitiveModelTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        ASSERT_EQ(RlPrimitiveInitialise(), 0u);
    }
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        made_.clear();
        EXPECT_EQ(RlPrimitiveTerminate(), 0u);
        GeometryTest::TearDown();
    }

    // A primitive destroyed by the fixture.
    LtPrimitive Make(LtContents contents, LtNat32 flags)
    {
        LtPrimitive p = LiPrimitiveCreate(contents, flags);
        if (p)
            made_.push_back(p);
        return p;
    }
    void Forget(LtPrimitive p) { std::erase(made_, p); }

public:
    // Vertices in ring order (the entry first, then the order they were
    // made); positions set.
    static std::vector<void *> AddVertices(LtPrimitive p, const std::vector<std::array<double, 3>> &at)
    {
        std::vector<void *> made;
        for (const auto &point : at) {
            void *v = LiVertexCreate(p);
            EXPECT_NE(v, nullptr);
            if (!v)
                break;
            if (double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
                std::memcpy(w, point.data(), sizeof point);
            made.push_back(v);
        }
        // Each vertex joins after the entry: insert in reverse so the ring
        // runs in the order given.
        if (!made.empty()) {
            EXPECT_EQ(RlVertexRingInsert(p, made[0]), 0u);
            for (size_t i = made.size(); i-- > 1;)
                EXPECT_EQ(RlVertexRingInsert(p, made[i]), 0u);
        }
        return made;
    }

    // The vertices of the primitive's ring in order.
    static std::vector<void *> Ring(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    }

    // A polygon over the given vertices, linked last into the primitive's
    // ring (the first polygon made is the entry), its plane
    // computed.
    static void *AddPolygon(LtPrimitive p, const std::vector<void *> &corners, bool plane = true)
    {
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        if (!polygon)
            return nullptr;
        LtReference *ring = nullptr;
        for (void *v : corners)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        if (!entry || RlModelStores(p, LI_PROP_POLY_NEXT)) {
            // Keep the ring in creation order: the new polygon goes last.
            void *last = entry;
            while (last && RlModelLink(p, last, LI_PROP_POLY_NEXT) != entry)
                last = RlModelLink(p, last, LI_PROP_POLY_NEXT);
            EXPECT_EQ(RlPolygonRingInsert(p, polygon, last), 0u);
        }
        if (plane)
            LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
        return polygon;
    }

    static std::vector<void *> PolygonsOf(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }

    static std::vector<void *> EdgesOf(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    }

    // The vertices a polygon's ring names, in corner order.
    static std::vector<void *> Corners(LtPrimitive p, void *polygon) { return PolygonCorners(p, polygon); }

    // A mesh primitive of the given contents over positions and faces; the
    // vertices in ring order are handed out.
    LtPrimitive MakeMesh(LtContents contents, const std::vector<std::array<double, 3>> &positions,
                         const std::vector<std::vector<int>> &faces, std::vector<void *> *vertices = nullptr)
    {
        LtPrimitive p = Make(contents, 3);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        std::vector<void *> v = AddVertices(p, positions);
        for (const auto &face : faces) {
            std::vector<void *> corners;
            for (int i : face)
                corners.push_back(v[size_t(i)]);
            AddPolygon(p, corners);
        }
        if (vertices)
            *vertices = v;
        return p;
    }

private:
    std::vector<LtPrimitive> made_;
};
