// A stand-in for the geometry operators (module 22, "ligeops") as far as
// the OpenGL renderer uses them: LiPrimitiveTriangulate replaces every
// polygon of more than three corners by a fan of triangles from its first
// corner (right for the convex polygons the tests draw), LiPrimitiveTriMesh
// answers success without building a mesh so the renderer walks polygons,
// the strip getters answer none, and control 0x16000E keeps whatever value
// it is given. Install it with LiInstallModule(FakeGeometryOperatorsEntry).
#pragma once

#include "ligeom.h"

LtStatus FakeGeometryOperatorsEntry(LtNat32 query, LtData *answer);

// Calls made since the module was initialised.
struct FakeGeometryOperatorsRecord
{
    int triangulations = 0; // LiPrimitiveTriangulate calls that changed a primitive
    int meshRequests = 0;   // LiPrimitiveTriMesh calls
    LtNat32 control16000E = 0;
};
FakeGeometryOperatorsRecord &FakeGeometryOperators();

LI_EXPORT LtStatus LiPrimitiveTriangulate(LtPrimitive primitive, LtNat32 mode);
LI_EXPORT LtStatus LiPrimitiveTriMesh(LtPrimitive primitive);
LI_EXPORT void *LiTriMeshGetTriStrip(void *mesh);
LI_EXPORT void *LiTriStripGetNext(void *strip);
LI_EXPORT void *LiTriStripGetFirstVertex(void *strip);
LI_EXPORT LtNat32 LiTriStripGetPolygonDirection(void *strip);
