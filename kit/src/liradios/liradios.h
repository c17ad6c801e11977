// The radiosity module (module 6, "liradios"): its entry, numbered
// controls, executes and callbacks, and the refinement records that steer
// meshing and form factors. The solution-wide values behind the controls
// live in the module's state record (rp_state.h).
//
// Refinement records are shared by reference count between the module,
// primitives and the application. Every call checks that a record it is
// given is live: a record already returned to its free list is refused
// with 0x40000012 and never read.
#pragma once

#include "lisystem.h"

struct _LtPrimitive;
struct _LtShader;

enum : LtNat32
{
    kRlRadiosityModule = 6,
    // Free-list class of the refinement records.
    kRlRadiosityRefinementList = 0x60006,
};

// Criterion numbers of the refinement records.
enum : LtNat32
{
    LI_RP_CRIT_ADAP_MESHING = 0,
    LI_RP_CRIT_KEEP_EDGES = 1,
    LI_RP_CRIT_MESH_ACCURACY = 2,
    LI_RP_CRIT_MIN_AREA = 3,
    LI_RP_CRIT_MAX_AREA = 4,
    LI_RP_CRIT_NUM_PATCHES = 5,
    LI_RP_CRIT_INIT_ELEMENTS = 6,
    LI_RP_CRIT_MAX_ELEMENTS = 7,
    LI_RP_CRIT_MIN_SAMPLES = 8,
    LI_RP_CRIT_MAX_SAMPLES = 9,
    LI_RP_CRIT_FF_ACCURACY = 10,
    LI_RP_CRIT_QUALITY = 11,
    LI_RP_CRIT_ACCEPT_IMPROVE = 12,
    LI_RP_CRIT_MAX_ELT_AREA = 13,
    LI_RP_CRIT_REMOVE_AREA_DIRECT = 14,
    LI_RP_CRIT_MESH_BITS = 15,
    LI_RP_CRIT_RECEIVE = 16,
    LI_RP_CRIT_BOUNCE = 17,
    LI_RP_CRIT_DOUBLE_SIDED = 18,
    LI_RP_CRIT_SETBITS = 19,
};

// The setbits bit of criterion n: bit n up to 9, then 10 (form-factor
// accuracy) 0x800, 11 (quality) 0x400, 12 0x1000, 13 0x2000, and 14 to 18
// one bit higher than their numbers (0x8000 to 0x80000), as the session
// manager's criterion flags have them.
constexpr LtNat32 RlRadiosityCriterionBit(LtNat32 n)
{
    return n == 10 ? 0x800u : n == 11 ? 0x400u : n >= 14 ? 1u << (n + 1) : 1u << n;
}

// A refinement record: switch criteria in bits, which criteria are set in
// setbits (bit n for criterion n), areas as fractions of the scene face
// area and their absolute forms (-1.0 while the scene size is unknown).
struct RlRadiosityRefinement
{
    LtNat32 bits;
    LtNat32 setbits;
    double meshAccuracy;
    double minArea;
    double minAreaEps;
    double maxArea;
    double maxEdgeLength;
    double maxElementArea;
    double maxElementEdgeLength;
    LtNat32 patches;
    LtNat32 initialElements;
    LtNat32 maxElements;
    LtNat32 minSamples;
    LtNat32 maxSamples;
    LtNat32 quality;
    LtNat32 references;
    LtNat32 minSamplesIndex;
    LtNat32 formFactorAccuracy;
};

// Bits of a record's bits word.
enum : LtNat32
{
    kRlRefAdaptive = 0x1,
    kRlRefKeepEdges = 0x2,
    kRlRefMeshBitsShift = 2,
    kRlRefAcceptImprove = 0x40,
    kRlRefRemoveAreaDirect = 0x80,
    kRlRefReceive = 0x100,
    kRlRefBounce = 0x200,
    kRlRefSceneWide = 0x400,
    kRlRefMinAreaResolved = 0x800,
    kRlRefEdgeResolved = 0x1000,
    kRlRefElementEdgeResolved = 0x2000,
    kRlRefReleased = 0x4000,
    kRlRefDoubleSided = 0x8000,
};

LI_EXPORT LtStatus LiEntryRadiosity(LtNat32 query, LtData *answer);

LI_EXPORT RlRadiosityRefinement *LiRadiosityRefinementCreate(void);
LI_EXPORT RlRadiosityRefinement *LiRadiosityRefinementCopy(RlRadiosityRefinement *record);
LI_EXPORT LtStatus LiRadiosityRefinementDestroy(RlRadiosityRefinement *record);
LI_EXPORT LtStatus LiRadiosityRefinementSetCriterion(RlRadiosityRefinement *record, LtNat32 criterion,
                                                     const LtData *value);
LI_EXPORT LtStatus LiRadiosityRefinementGetCriterion(RlRadiosityRefinement *record, LtNat32 criterion,
                                                     LtData *value);
LI_EXPORT LtStatus LiRadiosityRefinementUnSetCriterion(RlRadiosityRefinement *record, LtNat32 criterion);
// 1 when set, 2 when not, 0 for a record that is not live or a criterion
// outside 0..18.
LI_EXPORT int LiRadiosityRefinementCriterionState(RlRadiosityRefinement *record, LtNat32 criterion);
LI_EXPORT LtStatus LiRadiosityRefinementDebug(RlRadiosityRefinement *record);

// A primitive's own record (property "radiosity_refinement"): attaching
// adds a reference and drops the old record's; null detaches. Refused
// (0x40000012, or null) for no primitive, a record that is not live and
// the primitive kinds that take none (5 to 9, 11, 14).
LI_EXPORT LtStatus LiPrimitiveSetRadiosityRefinement(_LtPrimitive *primitive, RlRadiosityRefinement *record);
LI_EXPORT RlRadiosityRefinement *LiPrimitiveGetRadiosityRefinement(_LtPrimitive *primitive);

// The radiosity scene list a renderer draws to show the solution (the
// mesh copies carry each vertex's radiosity in their vertex colours), with
// the "radiosity" shader's ambient colour brought up to date; null before
// the first solution step.
LI_EXPORT void *LiRadiosityGetSolution(void);
// Writes the solution as one kit mesh through the mesh module's writer:
// 0x40000012 before the save's properties are declared, 0x40000002 when
// the mesh cannot be built (at meshing stage 6 without light sources too),
// else the writer's status. The solution is left as it was.
LI_EXPORT LtStatus LiRadiositySave(void);
// Reads a saved solution back onto the current scene through the mesh
// module's reader and goes on where it stopped: 886 over an existing
// solution, 1322 for each primitive whose "receive radiosity" no longer
// matches the save; a failed restore leaves no solution and the state as
// it was.
LI_EXPORT LtStatus LiRadiosityRestore(void);
// Improves the mesh of the entities of one primitive (execute 0x60008
// improves every entity): message 871 and 0x40000012 for none, 872 and
// 0x40000012 for a primitive that owns no entity.
LI_EXPORT LtStatus LiPrimitiveImproveRadiosityMesh(_LtPrimitive *primitive);
// Takes the lights' direct illumination out of a mesh copy of the
// solution (the area lights' only when its record asks for it), or puts
// it back. 0 for a solution without sources or with nothing to do;
// 0x40000012 for no mesh copy of an entity, or before every light is shot.
LI_EXPORT LtStatus LiPrimitiveRemoveDirect(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveReplaceDirect(_LtPrimitive *primitive);
// Replaces (or, with no new light, removes) a light of the solution: an
// unshot source gives way to the new light's at the shooting cursor; a
// shot one gets a twin that takes back what it delivered, followed by the
// new light's source. 0x102 while a batch is shot or with flags; 18 for a
// shader that is no light or a light outside the kit's light list; 256
// when the new light makes no source (nothing changed).
LI_EXPORT LtStatus LiRadiosityChangeLight(_LtShader *from, _LtShader *to, LtNat32 flags);
// A "radiosity refinement" shader's criteria into a record (its "set
// criteria" 0 unsets every criterion; a clear bit unsets, a set bit sets
// from the argument), and a record's set criteria into a shader. The first
// failing status is returned; what was done before it stays.
LtStatus RlRadiosityRefinementFromShader(_LtShader *shader, RlRadiosityRefinement *record);
LtStatus RlRadiosityRefinementToShader(RlRadiosityRefinement *record, _LtShader *shader);

// Module-internal parts of the refinement unit.
// Whether record is a live record of the module's free list.
bool RlRadiosityRefinementIsLive(const RlRadiosityRefinement *record);
LtStatus RlRadiosityRefinementInitialise();
LtStatus RlRadiosityRefinementReset(LtNat32 execute);
LtStatus RlRadiosityRefinementTerminate();
// Resolves the record's absolute sizes against the scene face area and
// sets its scene-wide mark: 0x40000022 for none or while the scene size is
// not known.
LtStatus RlRadiosityRefinementResolve(RlRadiosityRefinement *record);
// Overlays the global, scene and primitive records into the active record
// that meshing reads for an entity with entityElements elements: the
// primitive's record over the global one, then the scene's for what the
// primitive's does not set, and the element limit decided last against the
// scene's element count. A primitive record that sets nothing counts as
// none.
LtStatus RlRadiosityRefinementForEntity(RlRadiosityRefinement *primitiveRecord, LtNat32 entityElements);
// Sets the eight criteria of a quality level (levels above 9 as 9).
LtStatus RlRadiosityRefinementPreset(RlRadiosityRefinement *record, LtNat32 level);
// Adds or drops one reference of a live record, freeing it at none.
void RlRadiosityRefinementAddReference(RlRadiosityRefinement *record);
LtStatus RlRadiosityRefinementRelease(RlRadiosityRefinement *record);
// Declares the property "radiosity_refinement" with its callbacks:
// 0x40000002 when the declaration is refused.
LtStatus RlRadiosityPropertiesDeclare();
// Live records (for leak checks).
size_t RlRadiosityRefinementLiveCount();
