// What the tests of stored primitives (object streams and the tagged
// archive) share: the kit started with the modules a stored primitive goes
// through, a grid mesh whose values need every bit of their doubles, and
// the stored bytes of an entity's properties, to compare a primitive read
// back with the one written.
#pragma once

#include "PrimitiveKitFixture.h"
#include "PrimitiveModelFixture.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"

#include <array>
#include <initializer_list>
#include <vector>

// A grid of columns x rows squares, two triangles each, in the z = 0
// plane: positions row by row, faces as vertex positions.
struct Grid
{
    LtNat32 columns, rows;
    std::vector<std::array<double, 3>> positions;
    std::vector<std::vector<int>> faces;
};

inline Grid MakeGrid(LtNat32 columns, LtNat32 rows)
{
    Grid g{columns, rows, {}, {}};
    for (LtNat32 y = 0; y <= rows; ++y)
        for (LtNat32 x = 0; x <= columns; ++x)
            g.positions.push_back({x * 0.1 + y * 1e-7, y * 0.3 - x * 1e-9, 0.0});
    const auto at = [&](LtNat32 x, LtNat32 y) { return int(y * (columns + 1) + x); };
    for (LtNat32 y = 0; y < rows; ++y)
        for (LtNat32 x = 0; x < columns; ++x) {
            g.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            g.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return g;
}

// The bytes of the properties ids that the entity stores, in that order.
inline std::vector<unsigned char> Stored(LtPrimitive p, void *record, std::initializer_list<LtNat32> ids)
{
    std::vector<unsigned char> out;
    for (LtNat32 id : ids)
        if (unsigned char *place = RlModelPlace(p, record, id)) {
            LtNat32 type = 0, count = 0, bytes = 0;
            const char *name = nullptr;
            EXPECT_EQ(LiPropertyEnquire(id, &name, &type, &count, &bytes), 0u);
            out.insert(out.end(), place, place + bytes);
        }
    return out;
}

class StoredPrimitiveTest : public PrimitiveKitTest
{
protected:
    StoredPrimitiveTest()
        : PrimitiveKitTest(
              {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
    {}

    // The grid's mesh, kept: world, normal and texture coordinates on every
    // vertex (normals and texture coordinates differ per vertex and need
    // every bit), planes on the polygons, edges built with their polygons,
    // and the properties extra too; the mesh type's own contents besides.
    LtPrimitive MakeMesh(const Grid &g, std::initializer_list<LtNat32> extra = {})
    {
        std::vector<LtNat32> ids = {LI_PROP_PRIM_VERTS,  LI_PROP_PRIM_POLYS,     LI_PROP_PRIM_EDGES,
                                    LI_PROP_PRIM_BOUNDS, LI_PROP_POLY_VREFS,     LI_PROP_POLY_NEXT,
                                    LI_PROP_POLY_PLANE,  LI_PROP_VERT_WORLD,     LI_PROP_VERT_NEXT,
                                    LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS, LI_PROP_EDGE_NEXT,
                                    LI_PROP_EDGE_FLAGS,  LI_PROP_EDGE_VREFS,     LI_PROP_EDGE_POLYS};
        ids.insert(ids.end(), extra);
        LtContents contents =
            LiContentsUnionContents(LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data()),
                                    LiPrimTypeGetDefaultContents(kRlTypeMesh), 15);
        EXPECT_NE(contents, nullptr);
        LtPrimitive p = Keep(LiPrimitiveCreate(contents, kRlTypeMesh));
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        std::vector<void *> v = PrimitiveModelTest::AddVertices(p, g.positions);
        for (size_t i = 0; i < v.size(); ++i) {
            double *n = RlModelDoubles(p, v[i], LI_PROP_VERT_NORMAL);
            const double t = double(i) / double(v.size());
            n[0] = 0.6 * t, n[1] = -0.8 * t, n[2] = 1.0 / (1.0 + t);
            double *uv = RlModelDoubles(p, v[i], LI_PROP_VERT_TEXCOORDS);
            uv[0] = g.positions[i][0] * 3.0 + 1e-13 * double(i);
            uv[1] = 1.0 / 3.0 - g.positions[i][1];
        }
        for (const auto &face : g.faces)
            PrimitiveModelTest::AddPolygon(p, {v[size_t(face[0])], v[size_t(face[1])], v[size_t(face[2])]});
        EXPECT_EQ(RlEdgesBuild(p), 0u);
        EXPECT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kRlPrimEdgesBuilt), 0u);
        return p;
    }
};
