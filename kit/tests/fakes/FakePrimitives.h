// A stand-in for the kit's primitive model: polygon-mesh primitives whose
// vertices, edges and polygons are records laid out by the geometry
// module's contents and linked in rings through handle keys, with
// procedural, instance and stored primitives, each placed by a transform
// of the real transforms module. The property declarations and contents
// are the geometry module's own; the stand-in
// declares the properties of the modules the kit does not hold yet
// (materials and texture spaces, transforms, radiosity).
#pragma once

#include "ligeom.h"
#include "limeshio.h"

#include <array>
#include <map>
#include <vector>

struct _LtTransform;

struct _LtPrimitive
{
    LtContents contents = nullptr;
    LtNat32 flags = 0;
    unsigned char *record = nullptr;
    std::vector<unsigned char *> vertices, edges, polygons;
    std::vector<LtNat32> resets;
    // Keys of objects its pointer-typed properties hold that the primitive
    // made, removed with it.
    std::vector<LtNat32> keys;
    // The kind and flags a shape was built with.
    LtNat32 shapeKind = 0, shapeFlags = 0;
    // The primitive's own transform (a copy it owns) and whether it casts
    // shadows.
    _LtTransform *transform = nullptr;
    bool castsShadows = true;
    // A material read with the primitive from a stream, released with it.
    struct _LtMaterial *ownedMaterial = nullptr;
};

// The properties a fake mesh holds besides its rings: a vertex position
// and normal (three doubles each) and a polygon plane (four).
constexpr LtNat32 kFakePosition = LI_PROP_VERT_WORLD, kFakeNormal = LI_PROP_VERT_NORMAL,
                  kFakePolygonPlane = LI_PROP_POLY_PLANE;

// A polygon mesh with the given positions and faces (vertex indices),
// linked edges when asked, under contents that also hold the given ids.
LtPrimitive FakeMeshCreate(const std::vector<std::array<double, 3>> &positions,
                           const std::vector<std::vector<int>> &faces, const std::vector<LtNat32> &extra = {},
                           int edges = 0);
// The place of a property in a record of the primitive.
unsigned char *FakePlace(LtPrimitive primitive, unsigned char *record, LtNat32 id);
// Vertex records of a polygon, in its ring's order.
std::vector<unsigned char *> FakePolygonVertices(LtPrimitive primitive, unsigned char *polygon);
// Declares, through the geometry module, the primitive and polygon
// properties of modules the kit does not hold yet: 271 material and 272
// texture space, 291 transform, 300 radiosity refinement, 315 radiosity
// save state, 538 radiosity save source. The stand-in module of
// FakeGeometry.h runs it when it initialises, after the geometry module.
LtStatus FakePrimitivePropertiesDeclare();
// Procedural primitives, instances (type 10, members in property 292) and
// the callbacks of declared properties: a copy calls callback 1, a destroy
// callback 5 (and a procedural class's callback 2 with its data).
void FakePrimitiveReleaseParts(LtPrimitive primitive);
LtFunc FakePropertyCallBack(LtNat32 id, LtNat32 number);
// Runs a procedural's expand callback (3): the reference it answers.
LtReference *FakePrimitiveExpand(LtPrimitive procedural);
LtReference *FakeInstanceMembers(LtPrimitive instance);
// A geometry object over a ring of primitives, which it owns; its owner
// count starts at 0 and it goes when the count falls back to 0.
void *FakeGeometryObjectCreate(LtReference *ring);
int &FakePrimitivesLive();
// Whether a primitive was made by the fake and not destroyed yet.
bool FakePrimitiveIsLive(LtPrimitive primitive);
// Declares the stored primitive (kind 0x20001) with the object stream and
// the tagged archive ("Primitive"): its flags and the values of its own
// properties that hold no address, narrowed to the contents of control
// 0x2000C when that holds any.
LtStatus FakePrimitiveStorageInstall();
// The expansion of a procedural (the primitive its class's callback 3
// answers, the caller's).
LI_EXPORT LtReference *LiPrimitiveExpand(LtPrimitive primitive, LtContents contents, LtNat32 flags);
