// Meshing refinements: reference-counted records of the criteria a meshing
// runs by (a triangle count, an edge length, a pre-split switch, an
// edge-swap mode, meshing callbacks, a mode, a renumber switch and the
// orientation rule's criterion 7), held by primitives in their property
// "meshing_refinement" (323), by the module's control 0x16000F and as the
// module default.
#include "ge_model.h"
#include "gp_state.h"

#include <cstdio>
#include <new>

namespace
{

// Stores a counted record per primitive as a key in the primitive's property bytes, and the key is
// turned back into a pointer whenever the record is needed. Clearing a key never changes the
// count, so each path that drops a key must look the record up first and release it itself. The
// property callbacks do this when a primitive is destroyed or copied, and the setter does it when
// one record replaces another. The last release, from whichever holder, frees the record and lets
// go of its callbacks.
constexpr LtStatus kRefused = 0x40000012;
// These share the record's flags word with bits 0 to 7, which mark criteria 0 to 7 as set, so a
// new flag must stay clear of the low eight bits.
constexpr LtNat32 kDestroyed = 0x80000000, kPreSplit = 0x10000, kRenumber = 0x20000;
constexpr LtNat32 kRefinementProperty = 323;
constexpr LtNat32 kLengthWarning = 1069, kRefinementInfo = 1027;
constexpr LtNat32 kKindPolygon = 1, kKindMesh = 3, kKindGroup = 9;

// The callbacks differ in signature, so they are stored under one generic type; a call is only
// valid after casting back to the function's real type.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// ---- The property --------------------------------------------------------------

thread_local LtNat32 t_none = 0;

// Gives the bytes that hold the key, or null when the primitive has none of its own. The address
// of t_none is what PropertyGet hands out as the default, so it counts as no storage and is never
// written as a key.
unsigned char *Place(LtPrimitive p)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, kRefinementProperty, &value) & 2) || !value.value.ptr ||
        value.value.ptr == &t_none)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

// The pointer is borrowed: the count is not raised, so a caller that keeps it must retain it.
_LtMeshingRefinement *Held(LtPrimitive p)
{
    unsigned char *place = Place(p);
    return place ? static_cast<_LtMeshingRefinement *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

// Removes the key before zeroing it, since the zeroed bytes could no longer lead to the key's
// entry. The record's count is left alone.
void Clear(unsigned char *place)
{
    if (!place)
        return;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, sizeof(LtNat32));
}

LtStatus PropertyInit(LtPrimitive p)
{
    Clear(Place(p));
    return 0;
}

LtStatus PropertyDestroy(LtPrimitive p)
{
    // Must be read before the clear, because the key is the way to the record that has to be
    // released.
    _LtMeshingRefinement *r = Held(p);
    Clear(Place(p));
    RlMeshingRefinementRelease(r);
    return 0;
}

LtStatus PropertyGet(LtPrimitive, LtData *out)
{
    if (!out)
        return kRefused;
    t_none = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = &t_none;
    return 0;
}

LtStatus PropertyCopy(LtPrimitive source, LtPrimitive target)
{
    _LtMeshingRefinement *r = Held(source);
    unsigned char *place = Place(target);
    if (!place)
        return 0;
    Clear(place);
    if (r && !RlGeomKeyStore(place, r, kRlKeyGeneric))
        return 0x40000006;
    // Counted only after the store has succeeded, so a failed copy leaves the source's count as it
    // was. A null record passes through and the target simply stays empty.
    RlMeshingRefinementRetain(r);
    return 0;
}

LtStatus PropertyDebug(LtPrimitive p)
{
    return LiMeshingRefinementDebug(Held(p));
}

const char *SwapName(LtNat32 mode)
{
    switch (mode) {
    case 0:
        return "LI_EDGE_SWAP_NONE";
    case 1:
        return "LI_EDGE_SWAP_ALL";
    case 2:
        return "LI_EDGE_SWAP_NEW";
    default:
        return "INVALID";
    }
}

// Counts the group levels open on this thread in LiPrimitiveSetMeshingRefinement.
thread_local int t_groupDepth = 0;

} // namespace

RlGeometryOperatorsState::~RlGeometryOperatorsState()
{
    // Gives up only the state's own holds; a refinement that a primitive still holds lives on.
    RlMeshingRefinementRelease(refinement);
    RlMeshingRefinementRelease(defaultRefinement);
    RlMeshingCallBacksRelease(defaultCallBacks);
}

void RlMeshingRefinementRetain(_LtMeshingRefinement *r)
{
    if (r)
        ++r->references;
}

void RlMeshingRefinementRelease(_LtMeshingRefinement *r)
{
    if (!r || --r->references > 0)
        return;
    // The record owns one hold on its callbacks, matching the retain in the copy and in criterion
    // 4.
    RlMeshingCallBacksRelease(r->callbacks);
    delete r;
}

LtStatus RlMeshingRefinementPropertyDeclare()
{
    LtNat32 type = 0, count = 0;
    // A property that is already declared is accepted if it is a single generic pointer, so a
    // repeated call just installs the callbacks again.
    if (LiPropertyEnquire(kRefinementProperty, nullptr, &type, &count, nullptr) != 0) {
        char name[64];
        std::snprintf(name, sizeof name, "ligeops:%s:%d", "meshing_refinement", 323);
        if (LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1) != kRefinementProperty)
            return 0;
    } else if (type != LtTypeGenericPtr || count != 1) {
        return kRefused;
    }
    const struct
    {
        LtNat32 code;
        LtFunc function;
    } rows[] = {{2, Fn(PropertyInit)},
                {5, Fn(PropertyDestroy)},
                {4, Fn(PropertyGet)},
                {1, Fn(PropertyCopy)},
                {3, Fn(PropertyDebug)}};
    LtStatus status = 0;
    // Statuses are combined, so one failing row does not keep the others from being installed.
    for (const auto &r : rows)
        status |= LiPropertySetCallBack(kRefinementProperty, r.code, r.function);
    return status;
}

_LtMeshingRefinement *LiMeshingRefinementCreate()
{
    if (!RlGeometryOperatorsStateGet())
        return nullptr;
    auto *r = new (std::nothrow) _LtMeshingRefinement{};
    if (!r)
        return nullptr;
    // No criterion bit is on yet, so every criterion reports state 2 although length and renumber
    // already have values.
    r->flags = kRenumber;
    r->references = 1;
    r->length = 1.0;
    return r;
}

_LtMeshingRefinement *LiMeshingRefinementCopy(_LtMeshingRefinement *source)
{
    if (!source)
        return nullptr;
    auto *r = new (std::nothrow) _LtMeshingRefinement(*source);
    if (!r)
        return nullptr;
    r->flags &= ~kDestroyed;
    r->references = 1;
    // The member-wise copy duplicated the callbacks pointer without counting it; without this
    // retain, two records would release one hold.
    RlMeshingCallBacksRetain(r->callbacks);
    return r;
}

// Gives up the creator's hold, not necessarily the memory. A record created (count 1) and set on
// one mesh (count 2) drops to 1 here and lives until the mesh lets go.
LtStatus LiMeshingRefinementDestroy(_LtMeshingRefinement *r)
{
    if (!r || (r->flags & kDestroyed))
        return kRefused;
    // Marked before the release, which may free the record.
    r->flags |= kDestroyed;
    RlMeshingRefinementRelease(r);
    return 0;
}

LtStatus LiMeshingRefinementDebug(_LtMeshingRefinement *r)
{
    if (!r)
        return kRefused;
    LiDiagnosticBegin(0x10000000, kRefinementInfo, kLiGeometryOperatorsModule);
    LiDiagnosticGenericPtr(r);
    LiDiagnosticNat32(r->flags);
    LiDiagnosticNat32(r->references);
    LiDiagnosticNat32(r->count);
    LiDiagnosticDouble(r->length);
    LiDiagnosticDouble(0.0);
    LiDiagnosticString(SwapName(r->swap));
    LiDiagnosticString(r->flags & kDestroyed ? "Dead" : "Alive");
    LiDiagnosticEnd();
    return 0;
}

LtStatus LiMeshingRefinementSetCriterion(_LtMeshingRefinement *r, LtNat32 criterion, const LtData *value)
{
    if (!r || !value || criterion > 7)
        return kRefused;
    static constexpr LtTypeCode kTypes[8] = {LtTypeNat32, LtTypeDouble, LtTypeBoolean, LtTypeEnum,
                                             LtTypeEnum,  LtTypeEnum,   LtTypeBoolean, LtTypeEnum};
    // Callbacks travel as a pointer, so the table's entry for criterion 4 is never used.
    const LtTypeCode wanted = criterion == 4 ? LtTypeGenericPtr : kTypes[criterion];
    if (value->type != wanted)
        return kRefused;
    switch (criterion) {
    case 0:
        r->count = value->value.n32;
        break;
    case 1:
        // NaN is refused with the warning too.
        if (!(value->value.d > 1e-6)) {
            LiDiagnosticBegin(0x20000000, kLengthWarning, kLiGeometryOperatorsModule);
            LiDiagnosticDouble(value->value.d);
            LiDiagnosticEnd();
            return kRefused;
        }
        r->length = value->value.d;
        break;
    case 2:
        r->flags = value->value.n32 ? r->flags | kPreSplit : r->flags & ~kPreSplit;
        break;
    case 3:
    case 5:
    case 7: {
        if (value->value.n32 > 2)
            return kRefused;
        LtNat32 &slot = criterion == 3 ? r->swap : criterion == 5 ? r->mode : r->criterion7;
        slot = value->value.n32;
        break;
    }
    case 4: {
        auto *c = static_cast<_LtMeshingCallBacks *>(value->value.ptr);
        if (c != r->callbacks) {
            // The new callbacks are retained before the old are released, and an unchanged pointer
            // skips both.
            RlMeshingCallBacksRetain(c);
            RlMeshingCallBacksRelease(r->callbacks);
            r->callbacks = c;
        }
        break;
    }
    case 6:
        r->flags = value->value.n32 ? r->flags | kRenumber : r->flags & ~kRenumber;
        break;
    }
    // Reached only when the value was accepted. Setting criterion 6 to false on a new record takes
    // the flags from 0x20000 to 0, then to 0x40: set, with the value off.
    r->flags |= 1u << criterion;
    return 0;
}

LtStatus LiMeshingRefinementUnSetCriterion(_LtMeshingRefinement *r, LtNat32 criterion)
{
    if (!r || criterion > 7)
        return kRefused;
    // Only the mark goes; the stored value stays and LiMeshingRefinementGetCriterion still returns
    // it.
    r->flags &= ~(1u << criterion);
    return 0;
}

LtStatus LiMeshingRefinementGetCriterion(_LtMeshingRefinement *r, LtNat32 criterion, LtData *value)
{
    if (!r || !value || criterion > 7)
        return kRefused;
    *value = LtData{};
    switch (criterion) {
    case 0:
        value->type = LtTypeNat32;
        value->value.n32 = r->count;
        break;
    case 1:
        value->type = LtTypeDouble;
        value->value.d = r->length;
        break;
    case 2:
    case 6:
        value->type = LtTypeBoolean;
        // True comes back as the flag bit itself, 0x10000 or 0x20000, so compare with zero and not
        // with 1.
        value->value.n32 = r->flags & (criterion == 2 ? kPreSplit : kRenumber);
        break;
    case 4:
        value->type = LtTypeGenericPtr;
        value->value.ptr = r->callbacks;
        break;
    default:
        value->type = LtTypeEnum;
        value->value.n32 = criterion == 3 ? r->swap : criterion == 5 ? r->mode : r->criterion7;
        break;
    }
    return 0;
}

// Returns 1 for set, 2 for not set and 0 for a null record or a criterion above 7.
LtNat32 LiMeshingRefinementCriterionState(_LtMeshingRefinement *r, LtNat32 criterion)
{
    if (!r || criterion > 7)
        return 0;
    return (r->flags & (1u << criterion)) ? 1 : 2;
}

LtStatus LiPrimitiveSetMeshingRefinement(LtPrimitive p, _LtMeshingRefinement *r)
{
    RlPrimitiveChanged(p);
    RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    if (!p || !s)
        return kRefused;
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    if (kind == kKindGroup) {
        auto *ring =
            static_cast<RlGenericReference *>(RlModelLink(p, RlPrimitiveRecord(p), LI_PROP_PRIM_PREFS));
        // Groups hold groups: a ring that holds itself must not recurse for
        // ever.
        if (!ring || t_groupDepth >= 64)
            return kRefused;
        // Nothing between here and the decrement returns early, so the depth is balanced again
        // after a member fails.
        ++t_groupDepth;
        LtStatus status = 0;
        RlGenericReference *n = ring->next;
        do {
            if (n->data && n->data != p)
                status = LiPrimitiveSetMeshingRefinement(static_cast<LtPrimitive>(n->data), r);
            // The walk ends at the first non-zero status; members already visited keep the new
            // refinement.
            n = n->next;
        } while (n != ring->next && !status);
        --t_groupDepth;
        return status;
    }
    if (kind != kKindPolygon && kind != kKindMesh)
        return kRefused;
    _LtMeshingRefinement *old = Held(p);
    // Setting the record already held changes no count, so a repeated call does not add a second
    // hold.
    if (old != r) {
        // This is the primitive's own hold, separate from the caller's. A null r is allowed and
        // leaves the primitive without a refinement.
        RlMeshingRefinementRetain(r);
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = r;
        Clear(Place(p));
        const LtStatus stored = LiPrimitiveSetProperty(p, kRefinementProperty, &value);
        if (stored & 2) {
            RlMeshingRefinementRelease(r);
            return stored;
        }
        RlMeshingRefinementRelease(old);
    }
    s->ownRefinement = 1;
    return 0;
}

_LtMeshingRefinement *LiPrimitiveGetMeshingRefinement(LtPrimitive p)
{
    return p ? Held(p) : nullptr;
}
