// Interpreter stubs of the polygon construction module, in the kit's stub
// convention (ss_vmstb.h): the finished primitive is a handle key of the
// program; positions, normals, property ids, counts, indices and vertex
// data live in its arena. A construction's vertex keys are the program's
// own words, compared and never followed.
//
// The one-shot creation calls take arrays whose lengths follow from other
// arrays: the stub bounds each against the arena before the call (the
// loop counts of the faces, the corner counts of the loops or lines, the
// indices, and one block a vertex property of the declared byte size for
// every vertex up to the largest index), and refuses the call with
// 0x20000012 when one leaves it or a property id is not declared. The
// data argument is an array of arena addresses, one a property.
//
// Left out (registered, answering 0x20000012, and outside the kit's
// allow-list of ss_vmstb.cpp): the module entry (LiEntryPolygons), which
// hands out host functions, and LiPolygonalAddVertexData, whose typed
// record may carry a host pointer that no arena check can vouch for.
#include "lipoly.h"
#include "po_vmstb.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

using namespace rlvm;

// A vertex key of the construction: the program's word as it is.
struct VertexKey
{
    using type = LtGenericPtr;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = reinterpret_cast<LtGenericPtr>(static_cast<uintptr_t>(a[i].value.n32));
        return true;
    }
};

void FreePrimitive(_LtPrimitive *p)
{
    LiPrimitiveDestroy(p);
}

using NewPrimitive = RKey<_LtPrimitive, FreePrimitive>;

LtStatus Refused(LtData *r)
{
    return Refuse(r);
}

LtNat32 WordOf(const LtData *a, size_t i)
{
    return a[i].value.n32;
}

// count words at arena address word (none for count 0 and word 0).
bool Words(const RlVmCall &call, LtNat32 word, uint64_t count, const LtNat32 *&out)
{
    LtNat32 *at = nullptr;
    if (!Span<LtNat32>(call, word, count, at, count == 0))
        return false;
    out = at;
    return true;
}

// The sum of count words.
uint64_t Sum(const LtNat32 *words, uint64_t count)
{
    uint64_t total = 0;
    for (uint64_t i = 0; i < count; ++i)
        total += words[i];
    return total;
}

// The number of vertices the indices name: one past the largest.
uint64_t VertexCount(const LtNat32 *indices, uint64_t count)
{
    uint64_t n = 0;
    for (uint64_t i = 0; i < count; ++i)
        n = std::max<uint64_t>(n, uint64_t(indices[i]) + 1);
    return n;
}

// The vertex data of a one-shot call: count property ids at idsWord and as
// many arena addresses at dataWord, each the start of vertexCount values of
// its property's byte size. Fills ids and the host addresses of the blocks.
bool VertexData(const RlVmCall &call, LtNat32 count, LtNat32 idsWord, LtNat32 dataWord, uint64_t vertexCount,
                const LtNat32 *&ids, std::vector<const double *> &blocks)
{
    const LtNat32 *addresses = nullptr;
    if (!Words(call, idsWord, count, ids) || !Words(call, dataWord, count, addresses))
        return false;
    blocks.assign(count, nullptr);
    for (LtNat32 i = 0; i < count; ++i) {
        const char *name = nullptr;
        LtNat32 type = 0, elements = 0, size = 0;
        if (LiPropertyEnquire(ids[i], &name, &type, &elements, &size) != 0)
            return false;
        uint8_t *bytes = nullptr;
        if (!Span<uint8_t>(call, addresses[i], std::max<uint64_t>(1, vertexCount * size), bytes))
            return false;
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(double) != 0)
            return false;
        blocks[i] = reinterpret_cast<const double *>(bytes);
    }
    return true;
}

const RlVmCall *Prepare(void *callPointer, LtNat32 records)
{
    if (!callPointer)
        return nullptr;
    const RlVmCall *call = static_cast<const RlVmCall *>(callPointer);
    if (call->count < records || !call->handles)
        return nullptr;
    return call;
}

// LiPrimitiveCreatePolygon and LiPrimitiveCreatePolyLine: (vertex count,
// property count, ids, data).
template <LtPrimitive (*Create)(LtNat32, LtNat32, const LtNat32 *, const double *const *)>
LtStatus CreateFromVertices(LtData *a, void *callPointer, LtData *r)
{
    const RlVmCall *call = Prepare(callPointer, 4);
    if (!call)
        return Refused(r);
    const LtNat32 *ids = nullptr;
    std::vector<const double *> blocks;
    if (!VertexData(*call, WordOf(a, 1), WordOf(a, 2), WordOf(a, 3), WordOf(a, 0), ids, blocks))
        return Refused(r);
    return NewPrimitive::Put(*call, r, Create(WordOf(a, 0), WordOf(a, 1), ids, blocks.data()));
}

// LiPrimitiveCreatePolyLineSet: (line count, counts, indices, property
// count, ids, data).
LtStatus CreatePolyLineSet(LtData *a, void *callPointer, LtData *r)
{
    const RlVmCall *call = Prepare(callPointer, 6);
    if (!call)
        return Refused(r);
    const LtNat32 lines = WordOf(a, 0);
    const LtNat32 *counts = nullptr, *indices = nullptr, *ids = nullptr;
    if (!Words(*call, WordOf(a, 1), lines, counts))
        return Refused(r);
    const uint64_t corners = Sum(counts, lines);
    if (!Words(*call, WordOf(a, 2), corners, indices))
        return Refused(r);
    std::vector<const double *> blocks;
    if (!VertexData(*call, WordOf(a, 3), WordOf(a, 4), WordOf(a, 5), VertexCount(indices, corners), ids,
                    blocks))
        return Refused(r);
    return NewPrimitive::Put(
        *call, r, LiPrimitiveCreatePolyLineSet(lines, counts, indices, WordOf(a, 3), ids, blocks.data()));
}

// LiPrimitiveCreateMesh: (face count, loops or 0, counts, indices, property
// count, ids, data); without loops every face has one.
LtStatus CreateMesh(LtData *a, void *callPointer, LtData *r)
{
    const RlVmCall *call = Prepare(callPointer, 7);
    if (!call)
        return Refused(r);
    const LtNat32 faces = WordOf(a, 0);
    const LtNat32 *loops = nullptr, *counts = nullptr, *indices = nullptr, *ids = nullptr;
    if (WordOf(a, 1) != 0 && !Words(*call, WordOf(a, 1), faces, loops))
        return Refused(r);
    const uint64_t loopCount = loops ? Sum(loops, faces) : faces;
    if (!Words(*call, WordOf(a, 2), loopCount, counts))
        return Refused(r);
    const uint64_t corners = Sum(counts, loopCount);
    if (!Words(*call, WordOf(a, 3), corners, indices))
        return Refused(r);
    std::vector<const double *> blocks;
    if (!VertexData(*call, WordOf(a, 4), WordOf(a, 5), WordOf(a, 6), VertexCount(indices, corners), ids,
                    blocks))
        return Refused(r);
    return NewPrimitive::Put(
        *call, r, LiPrimitiveCreateMesh(faces, loops, counts, indices, WordOf(a, 4), ids, blocks.data()));
}

// The 17 names, alphabetical; the first is the probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryPolygons", nullptr},
    {"LiPolygonalAddNewVertex",
     RL_VM_STUB(LiPolygonalAddNewVertex, RWord, VertexKey, P<LtPoint>, P<LtVector, 1, true>)},
    {"LiPolygonalAddVertexData", nullptr},
    {"LiPolygonalAddVertexRef", RL_VM_STUB(LiPolygonalAddVertexRef, RWord, VertexKey)},
    {"LiPolygonalBeginAddVertices", RL_VM_STUB(LiPolygonalBeginAddVertices, RWord)},
    {"LiPolygonalBeginLoop", RL_VM_STUB(LiPolygonalBeginLoop, RWord)},
    {"LiPolygonalBeginPolygon", RL_VM_STUB(LiPolygonalBeginPolygon, RWord)},
    {"LiPolygonalEndAddVertices", RL_VM_STUB(LiPolygonalEndAddVertices, RWord)},
    {"LiPolygonalEndLoop", RL_VM_STUB(LiPolygonalEndLoop, RWord)},
    {"LiPolygonalEndPolygon", RL_VM_STUB(LiPolygonalEndPolygon, RWord)},
    {"LiPolygonalSetProperties", RL_VM_STUB(LiPolygonalSetProperties, RWord, W<LtNat32>, A<LtNat32, 0>)},
    {"LiPrimitiveBeginPolygonal", RL_VM_STUB(LiPrimitiveBeginPolygonal, RWord, W<LtNat32>)},
    {"LiPrimitiveCreateMesh", CreateMesh},
    {"LiPrimitiveCreatePolyLine", CreateFromVertices<LiPrimitiveCreatePolyLine>},
    {"LiPrimitiveCreatePolyLineSet", CreatePolyLineSet},
    {"LiPrimitiveCreatePolygon", CreateFromVertices<LiPrimitiveCreatePolygon>},
    {"LiPrimitiveEndPolygonal", RL_VM_STUB(LiPrimitiveEndPolygonal, NewPrimitive)},
};

static_assert(std::size(kStubs) == 17);

} // namespace

LtStatus RlPolygonsInterpreterBind()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    return RlVmRegisterTable(rows.data(), rows.size());
}

const RlVmTableRow *RlPolygonsInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    return kStubs;
}
