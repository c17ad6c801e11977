// Radiosity entities, patches and elements. Each scene primitive that takes
// part in a solution gets an entity owning a mesh copy of it; meshing
// divides the mesh copy into triangle polygons (elements), groups them
// under patches that hold and shoot unshot radiosity, and connects them by
// the entity's radiosity edges. The operations here keep areas, planes,
// centres, inverse face counts and the state record's counters right.
#pragma once

#include "ligeom.h"
#include "rp_edge.h"

#include <cstdint>
#include <iterator>
#include <vector>

struct RlRadiosityEntity;

struct RlRadiosityPatch
{
    RlRadiosityPatch *next;
    RlRadiosityEntity *entity;
    double unshot[3];
    double area;
    void *vertices[3];
    // The plane (unit normal, d) of the element the patch was made from.
    double *plane;
    LtNat32 reflectanceCached;
    double reflectance[3];
};

enum : LtNat32
{
    kRlEntitySmooth = 0x1,
    kRlEntityEmitterColour = 0x2,
    kRlEntityKeep = 0x4,
    kRlEntityAverageColour = 0x10,
    // A change of the copy's contents moved its records: the patches'
    // vertices followed at once, their planes and the edges follow before
    // the next operation on the solution.
    kRlEntityMoved = 0x40,
    // A mesh copy's primitive flag.
    kRlRadiosityMeshCopy = 0x80000,
};

struct RlRadiosityEntity
{
    LtPrimitive scene = nullptr;
    LtPrimitive mesh = nullptr;
    void *meshedFirstPolygon = nullptr;
    // The key the copy's first polygon had when it was meshed: a change of
    // the copy's contents moves its records but keeps their keys.
    LtNat32 meshedFirstKey = 0;
    LtNat32 elementCount = 0;
    RlRadiosityEdgeRing edges;
    RlRadiosityPatch *patches = nullptr;
    void *material = nullptr;
    // Polygon properties of the scene primitive that elements carry over.
    std::vector<LtNat32> extraProperties;
    LtNat32 flags = 0;
    void *emitterSource = nullptr;
    RlRadiosityEntity *next = nullptr;
    double averageColour[3] = {0, 0, 0};
    // The shooting call in which a vertex-mode subdivision of the copy last
    // ended with a pass that split nothing (0 for none): while no vertex
    // of the copy changes in that call, another pass would split nothing.
    uint64_t settledCall = 0;
};

// Element and vertex properties the module declares.
enum : LtNat32
{
    kRlPropDiffuseFactor = 320,
    kRlPropElementEdges = 524,
    kRlPropMaxEdgeLength = 525,
    kRlPropPatch = 528,
    kRlPropDeltaPradIndex = 535,
    kRlPropDeltaRad = 1038,
    kRlPropDeltaVradIndex = 1041,
    kRlPropInverseFaceCount = 1042,
};

// Byte offsets of the properties the module reads in a mesh copy's
// records, for the contents looked up last (negative: not stored).
struct RlRadiosityPropertyOffsets
{
    static constexpr LtNat32 kHandles[] = {266,  262,  320,  524,  521,  525,  522,  518,  528,
                                           516,  514,  523,  535,  1025, 1030, 1028, 1038, 1036,
                                           1026, 1042, 1041, 1034, 1031, 1032, 1033, 1029};
    static constexpr size_t kCount = std::size(kHandles);
    int32_t at[kCount];
    RlRadiosityPropertyOffsets()
    {
        for (int32_t &o : at)
            o = -1;
    }
    int32_t Of(LtNat32 handle) const
    {
        for (size_t i = 0; i < kCount; ++i)
            if (kHandles[i] == handle)
                return at[i];
        return -1;
    }
};
const RlRadiosityPropertyOffsets &RlRadiosityPropertyOffsetsGet();
// Reloads the cache when the primitive's contents are not those looked up
// last.
LtStatus RlRadiosityPropertyOffsetsLoad(LtPrimitive primitive);
// Forgets every cached offset.
LtStatus RlRadiosityPropertiesRelease();
// The handles a mesh copy carries beyond its scene primitive's contents
// (with the element-mode or the vertex-mode ones), and those it leaves out.
std::vector<LtNat32> RlRadiosityMeshCopyHandles(bool elementSampling);
const std::vector<LtNat32> &RlRadiosityMeshCopyLeftOut();

LtStatus RlRadiosityEntitiesInitialise();
LtStatus RlRadiosityEntitiesTerminate();
// 0x60004 zeroes every patch's unshot radiosity; 0x60003 and 0x60006
// destroy every entity and forget the scene box.
LtStatus RlRadiosityEntitiesReset(LtNat32 code);
// The module's entities in list order (first), and linking a new one last.
RlRadiosityEntity *RlRadiosityEntitiesFirst();
void RlRadiosityEntityLink(RlRadiosityEntity *entity);

RlRadiosityEntity *RlRadiosityEntityCreate(LtPrimitive scene, LtPrimitive mesh);
RlRadiosityEntity *RlRadiosityEntityOfPrimitive(LtPrimitive primitive);
void RlRadiosityEntitySetEmitterColour(RlRadiosityEntity *entity, const double colour[3]);
LtStatus RlRadiositySceneSize();
// The diagonal of the scene's box as RlRadiositySceneSize measured it; 0
// before it did.
double RlRadiositySceneDiagonal();
// Removes up to count entities (those marked keep stay).
LtStatus RlRadiosityEntitiesRemove(LtNat32 count);
LtStatus RlRadiosityEntityEdgesFree(RlRadiosityEntity *entity, bool refuse);
// Marks the entity meshed as its copy now is: its first polygon and that
// polygon's key.
void RlRadiosityEntityMarkMeshed(RlRadiosityEntity *e);

LtStatus RlRadiosityElementClearLinks(LtPrimitive mesh, void *element);
LtStatus RlRadiosityElementMeasure(LtPrimitive mesh, void *element, bool plane);
LtStatus RlRadiosityElementEdgesBuild(RlRadiosityEntity *entity, void *element);
LtStatus RlRadiosityElementAdd(RlRadiosityEntity *entity, void *element, bool vertices);
// Puts a new vertex halfway between the element's neighbouring corners a
// and b (every vertex property interpolated half and half) into the mesh
// copy's vertex ring and into the element's corners after a, and splits
// the radiosity edge between a and b there: the edge keeps the half from
// its own vertex 1 and the new half goes into the element's fourth edge
// slot (and the neighbour's, when given). Null, nothing changed, on
// failure.
void *RlRadiosityMidpointVertex(RlRadiosityEntity *entity, void *element, void *a, void *b, void *neighbour);
// Cuts element q along the diagonal from vertex a to vertex b (both
// corners of q): q keeps a, b and the corners after b; the new element
// gets b, a and the corners after a. Answers the new element, or null
// with nothing changed.
void *RlRadiosityElementSplit(RlRadiosityEntity *entity, void *q, void *a, void *b, bool vertices);
// Turns the edge p and q share (from vertex a to vertex b) into the other
// diagonal, from p's opposite corner d to q's opposite corner f: p becomes
// (d, f, b) and q (f, d, a); the shared record stays, p on side 0.
LtStatus RlRadiosityEdgeFlip(RlRadiosityEntity *entity, void *p, void *a, void *q, void *b, bool vertices);
// A new element over three vertices with three given edges and a patch.
void *RlRadiosityElementCreate(RlRadiosityEntity *entity, RlRadiosityPatch *patch, void *p1, void *p2,
                               void *p3, RlRadiosityEdge *e1, RlRadiosityEdge *e2, RlRadiosityEdge *e3);
// With an entity, rebuilds the element's edges and measures it; without,
// recomputes its longest edge and area only.
LtStatus RlRadiosityElementRemeasure(LtPrimitive mesh, void *element, RlRadiosityEntity *entity);
// Checks that no mesh copy changed its polygons behind the solver's back
// (a change resets the solution: 2) and drops the kit's own edges of the
// mesh copies.
LtStatus RlRadiosityEntitiesCheckMeshes();
// Follows the records of every mesh copy whose contents changed since the
// last operation (the patches' planes, the edges rebuilt over the moved
// records); one that cannot be followed resets the solution as a changed
// mesh does (message 373, 2).
LtStatus RlRadiosityEntitiesFollowMoves();
LtStatus RlRadiosityElementCopyProperties(RlRadiosityEntity *entity, void *to, void *from);

RlRadiosityPatch *RlRadiosityPatchOfElement(RlRadiosityEntity *entity, void *element);
// The patch an element belongs to, or none.
RlRadiosityPatch *RlRadiosityElementPatch(LtPrimitive mesh, void *element);
RlRadiosityPatch *RlRadiosityPatchFromVertices(RlRadiosityEntity *entity, void *p0, void *p1, void *p2,
                                               const double unshot[3]);
LtStatus RlRadiosityPatchFree(RlRadiosityEntity *entity, RlRadiosityPatch *patch);

// Element views: its corners in ring order, its four edge slots, its area.
std::vector<void *> RlRadiosityElementCorners(LtPrimitive mesh, void *element);
// The same into out without allocating: the first (at most) capacity
// corners; answers how many corners the ring has, up to capacity + 1, so
// that a count above capacity tells of a larger polygon.
size_t RlRadiosityElementCornersInto(LtPrimitive mesh, void *element, void **out, size_t capacity);
RlRadiosityEdge *RlRadiosityElementEdge(LtPrimitive mesh, void *element, LtNat32 slot);
double RlRadiosityElementArea(LtPrimitive mesh, void *element);
// Whether the module ran out of memory making a patch or an element.
bool RlRadiosityOutOfMemory();
