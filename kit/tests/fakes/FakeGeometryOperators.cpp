/*
 * Splits polygons into triangle fans on the real geometry model and counts the requests it gets,
 * while the mesh and strip functions answer without building anything. The module entry hands out
 * the control and initialise callbacks, which share one static record with the operators.
 * Initialising the module clears that record, so counts and the control value start again from
 * zero. A primitive's flag word remembers that it was triangulated, which makes repeated calls
 * cheap.
 */
#include "FakeGeometryOperators.h"

#include "ge_model.h"
#include "ss_entry.h"

#include <vector>

namespace
{

constexpr LtNat32 kTriangulated = 0x80;
constexpr LtNat32 kControlStrips = 0x16000E;
// The status of the operators for a primitive they cannot work on.
constexpr LtStatus kRefused = 0x40000012;

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return 0x20000012;
    if (code != kControlStrips)
        return 0x20000012;
    FakeGeometryOperators().control16000E = value->value.n32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    // The value is cleared before the code is checked, so a refused code leaves a zeroed value and
    // not the caller's old contents.
    if (!value)
        return 0x20000012;
    *value = LtData{};
    if (code != kControlStrips)
        return 0x20000012;
    value->type = LtTypeBitfield;
    value->value.n32 = FakeGeometryOperators().control16000E;
    return 0;
}

LtStatus Initialise()
{
    FakeGeometryOperators() = FakeGeometryOperatorsRecord{};
    return 0;
}

// The corners of a polygon in ring order.
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> corners;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return corners;
    // The ring pointer stands at the last corner, so the first one is its successor.
    RlGenericReference *node = ring->next;
    do {
        corners.push_back(node->data);
        node = node->next;
    } while (node != ring->next && corners.size() < 1u << 20);
    return corners;
}

} // namespace

FakeGeometryOperatorsRecord &FakeGeometryOperators()
{
    static FakeGeometryOperatorsRecord record;
    return record;
}

LtStatus FakeGeometryOperatorsEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.controlSet = ControlSet;
    entry.controlGet = ControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 22};
    entry.initialise = Initialise;
    entry.name = "ligeops";
    return RlModuleEntryAnswer(entry, query, answer);
}

// Works in two passes: it first copies the corners of every polygon, then destroys the polygons
// and builds triangles from the copies. The vertices are reused, not duplicated. Polygons that all
// have three corners already are left as they are and only the flag is set.
LtStatus LiPrimitiveTriangulate(LtPrimitive p, LtNat32)
{
    if (!p)
        return kRefused;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 kind = flags & 0xF;
    if (kind != LI_PRIM_TYPE_POLYGON && kind != LI_PRIM_TYPE_MESH)
        return kRefused;
    if (flags & kTriangulated)
        return 0;
    std::vector<std::vector<void *>> faces;
    bool change = false;
    // The polygon list may end in null or close on its first entry; both ends are handled.
    for (void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS), *entry = polygon; polygon;) {
        faces.push_back(Corners(p, polygon));
        change = change || faces.back().size() != 3;
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    if (change) {
        LtStatus status = LiPolygonDestroy(p, nullptr);
        if (status & 2)
            return status;
        void *first = nullptr, *last = nullptr;
        for (const auto &face : faces) {
            // A face of n corners gives n - 2 triangles: corners a, b, c, d become (a, b, c) and
            // (a, c, d). A face with fewer than three corners gives none and so disappears.
            for (size_t i = 1; i + 1 < face.size(); ++i) {
                void *triangle = LiPolygonCreate(p);
                if (!triangle)
                    return 0x20000006;
                LtReference *ring = nullptr;
                for (void *v : {face[0], face[i], face[i + 1]})
                    ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
                RlModelSetLink(p, triangle, LI_PROP_POLY_VREFS, ring);
                if (!first) {
                    first = triangle;
                    RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, triangle);
                } else {
                    RlModelSetLink(p, last, LI_PROP_POLY_NEXT, triangle);
                }
                // Where the next link is stored, the list is kept closed on its first triangle
                // after each step; the following pass overwrites this link with the new triangle.
                if (RlModelStores(p, LI_PROP_POLY_NEXT))
                    RlModelSetLink(p, triangle, LI_PROP_POLY_NEXT, first);
                last = triangle;
                LiPolygonResetProperty(p, triangle, LI_PROP_POLY_PLANE);
            }
        }
        ++FakeGeometryOperators().triangulations;
    }
    // Set even when nothing changed, so the next call returns early without walking the polygons.
    return LiPrimitiveSetFlags(p, flags | kTriangulated);
}

LtStatus LiPrimitiveTriMesh(LtPrimitive)
{
    // Only the count changes; the strip getters below answer null, so there is no mesh to walk.
    ++FakeGeometryOperators().meshRequests;
    return 0;
}

void *LiTriMeshGetTriStrip(void *)
{
    return nullptr;
}

void *LiTriStripGetNext(void *)
{
    return nullptr;
}

void *LiTriStripGetFirstVertex(void *)
{
    return nullptr;
}

LtNat32 LiTriStripGetPolygonDirection(void *)
{
    return 0;
}
