// The records of triangle meshes and their strips, and the calls of the
// module that hold and release them.
#pragma once

#include "ligeops.h"

// The primitive property holding a primitive's triangle mesh.
inline constexpr LtNat32 RL_PROP_PRIM_TRI_MESH = 314;

struct _LtTriStrip
{
    // The first node of a ring of vertex references in strip order: the
    // strip's triangles are (p0, p1, p2), (p1, p2, p3), ...
    RlGenericReference *first;
    _LtTriStrip *next;
    LtNat32 flags;
};

struct _LtTriMesh
{
    _LtTriStrip *first;
    LtNat32 references;
    // The key of the primitive whose vertices the strips name.
    LtNat32 owner;
};

// Whether the mesh's strips name the primitive's own vertices (a copy
// sharing its source's mesh does not own it).
bool RlTriMeshOwnedBy(const _LtTriMesh *mesh, LtPrimitive p);

// The primitive's mesh, or none.
_LtTriMesh *RlPrimitiveTriMesh(LtPrimitive p);
// Drops one reference; the last one destroys the strips' rings, the strips
// and the mesh.
LtStatus RlTriMeshRelease(LtPrimitive p, _LtTriMesh *mesh);
// A new mesh of count 1 and no strips, set as the primitive's mesh; none
// (with the status raised) when it cannot be made or set.
_LtTriMesh *RlTriMeshAttach(LtPrimitive p, LtStatus *status);
// Declares the property with its callbacks (module initialise).
LtStatus RlTriMeshPropertyDeclare();
// Declares the object-stream types of meshes (0x160001) and strips
// (0x160002) when the object streams are there and declared is still
// clear (the module's start, once a kit session).
LtStatus RlTriMeshRegisterObjects(LtBoolean *declared);
// Registers the tag-archive elements of meshes ("TriMesh") and strips
// ("TriStrip") when the archive module is there (the module's start).
LtStatus RlTriMeshRegisterArchive();
