// Initial meshing of the radiosity entities: each entity's mesh copy is
// triangulated by the kit's hierarchical triangulation under refinements
// chosen from the entity's effective criteria, while call-backs keep the
// radiosity elements, patches and edges in step with every triangle,
// midpoint vertex and swapped diagonal the triangulation makes. The unit
// also owns the radiosity vertex: vertices made by element splitting,
// colours reset at a restart, inverse face counts and the visibility of
// vertices from the view's eye.
#pragma once

#include "rp_entity.h"

// Entity flags of meshing: the entity has a visible vertex.
enum : LtNat32
{
    kRlEntityVisibleVertex = 0x8,
};

// The meshing pass: 0, 64 when interrupted (the resume entity is kept), or
// the first failing status.
LtStatus RlRadiosityInitialMeshing(struct RlRadiosityPlanEntry **plan);
// Meshes one entity at the given stage; 0 also when the triangulation
// failed (message 1318, the entity is then left unmeshed).
LtStatus RlRadiosityEntityMesh(RlRadiosityEntity *entity, LtNat32 stage);
// A vertex made by element splitting, linked into the mesh copy's vertex
// ring; none (the module's out-of-memory flag set) when the kit makes none.
void *RlRadiosityVertexCreate(RlRadiosityEntity *entity, const double position[3], const double normal[3]);
// Sets every vertex's inverse face count to 1 / (polygons it is a corner
// of); a vertex of no polygon keeps 0 and is reported (message 885).
LtStatus RlRadiosityInverseFaceCounts(RlRadiosityEntity *entity);
// 1 when the vertex projects into the view and can be seen from the eye.
LtNat32 RlRadiosityVertexVisible(RlRadiosityEntity *entity, void *vertex);
// Marks the visible vertices of the entity (all of them with the switch
// off) and sets the entity's visible-vertex flag when one is.
LtStatus RlRadiosityEntityVisibility(RlRadiosityEntity *entity, bool viewDependent);
// The restart 0x60004 puts every vertex colour back to its entity's
// emission (the colour its light source shoots; black for an entity that
// does not emit) and zeroes the vertex deltas.
LtStatus RlRadiosityVertexColoursReset(LtNat32 code);
// Where an interrupted meshing pass goes on (none: from the start).
RlRadiosityEntity *RlRadiosityMeshingResumeEntity();
// Sets where meshing goes on: after the entity (a restored solution).
void RlRadiosityMeshingResumeSet(RlRadiosityEntity *entity);
// The meshing part of the reset executes: every reset zeroes the Rays
// counter, the restart resets the vertex colours; those that destroy the entities (all but the restart 0x60004)
// also forget the resume and current meshing entities and start the
// meshing stage, its progress, the interrupt check budget and the Vert
// and Vref counters again.
void RlRadiosityMeshingReset(LtNat32 code);
