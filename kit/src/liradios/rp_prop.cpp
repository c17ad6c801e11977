// The primitive property "radiosity_refinement" (handle 300), which holds a
// primitive's own refinement record, and attaching records to primitives.
// The property holds a key of the kit's handle table; the record is shared
// by reference count: a primitive copy shares it and adds a reference, and
// destroying a primitive drops one, so that a record held by a primitive
// and its copies is freed exactly once, by the last of them.
#include "ligeom.h"
#include "rp_state.h"

#include <cstring>

namespace
{

constexpr LtNat32 kRefinementProperty = 300;
constexpr const char *kRefinementName = "liradios:radiosity_refinement:300";

// The default a primitive whose layout lacks the property reads: a zero
// key.
LtNat32 g_noRecord = 0;

unsigned char *Place(LtPrimitive p)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, kRefinementProperty, &value) & 2) || !value.value.ptr ||
        value.value.ptr == &g_noRecord)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

RlRadiosityRefinement *At(unsigned char *place)
{
    if (!place)
        return nullptr;
    auto *record = static_cast<RlRadiosityRefinement *>(RlGeomKeyObjectAt(place, kRlKeyGeneric));
    return RlRadiosityRefinementIsLive(record) ? record : nullptr;
}

void Clear(unsigned char *place)
{
    if (!place)
        return;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, sizeof(LtNat32));
}

LtStatus Store(LtPrimitive p, RlRadiosityRefinement *record)
{
    LtData value = RlDataPointer(record);
    return LiPrimitiveSetProperty(p, kRefinementProperty, &value);
}

LtStatus PropertyInit(LtPrimitive p)
{
    Clear(Place(p));
    return 0;
}

LtStatus PropertyGet(LtPrimitive, LtData *out)
{
    if (!out)
        return 0x40000012;
    g_noRecord = 0;
    *out = RlDataPointer(&g_noRecord);
    return 0;
}

LtStatus PropertyDestroy(LtPrimitive p)
{
    unsigned char *place = Place(p);
    RlRadiosityRefinement *record = At(place);
    Clear(place);
    if (!record)
        return 0;
    if (RlRadiosityState *s = RlRadiosityStateGet(); s && s->primitivesWithRecord)
        --s->primitivesWithRecord;
    return RlRadiosityRefinementRelease(record);
}

LtStatus PropertyCopy(LtPrimitive source, LtPrimitive target)
{
    RlRadiosityRefinement *record = At(Place(source));
    unsigned char *into = Place(target);
    if (into && RlGeomKeyAt(into) != 0 && RlGeomKeyAt(into) == RlGeomKeyAt(Place(source)))
        std::memset(into, 0, sizeof(LtNat32));
    else
        Clear(into);
    if (!record)
        return 0;
    const LtStatus status = Store(target, record);
    if (!(status & 2)) {
        RlRadiosityRefinementAddReference(record);
        if (RlRadiosityState *s = RlRadiosityStateGet())
            ++s->primitivesWithRecord;
    }
    return status;
}

LtStatus PropertyDebug(LtPrimitive p)
{
    RlRadiosityRefinement *record = At(Place(p));
    return record ? LiRadiosityRefinementDebug(record) : 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

bool RefusedKind(LtPrimitive p)
{
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    return (kind >= 5 && kind <= 9) || kind == 11 || kind == 14;
}

} // namespace

// The element and vertex properties meshing keeps: declared once for the
// life of the kit (an earlier declaration is found and kept).
static LtStatus DeclareElementProperties()
{
    struct Row
    {
        const char *name;
        LtNat32 handle, type, count;
        LtNat32 (*declare)(const char *, LtNat32, LtNat32);
    };
    static const Row kRows[] = {
        {"liradios:rp_diffuse_factor:320", 320, LtTypeFloat, 1, LiPrimitiveDeclareProperty},
        {"liradios:edges:524", 524, LtTypeGenericPtr, 4, LiPolygonDeclareProperty},
        {"liradios:max_edge_len:525", 525, LtTypeFloat, 1, LiPolygonDeclareProperty},
        {"liradios:patch:528", 528, LtTypeGenericPtr, 1, LiPolygonDeclareProperty},
        {"liradios:inverse_face_count:1042", 1042, LtTypeFloat, 1, LiVertexDeclareProperty},
        {"liradios:delta_vrad_index:1041", 1041, LtTypeNat32, 1, LiVertexDeclareProperty},
        {"liradios:delta_prad_index:535", 535, LtTypeNat32, 1, LiPolygonDeclareProperty},
        {"liradios:delta_rad:1038", 1038, LtTypeFloat, 3, LiVertexDeclareProperty},
    };
    for (const Row &r : kRows)
        if (LiPropertyEnquire(r.handle, nullptr, nullptr, nullptr, nullptr) != 0 &&
            r.declare(r.name, r.type, r.count) != r.handle)
            return 0x40000002;
    return 0;
}

LtStatus RlRadiosityPropertiesDeclare()
{
    if (LiPropertyEnquire(kRefinementProperty, nullptr, nullptr, nullptr, nullptr) != 0 &&
        LiPrimitiveDeclareProperty(kRefinementName, LtTypeGenericPtr, 1) != kRefinementProperty)
        return 0x40000002;
    if (const LtStatus status = DeclareElementProperties())
        return status;
    return LiPropertySetCallBack(kRefinementProperty, 2, Fn(PropertyInit)) |
           LiPropertySetCallBack(kRefinementProperty, 5, Fn(PropertyDestroy)) |
           LiPropertySetCallBack(kRefinementProperty, 4, Fn(PropertyGet)) |
           LiPropertySetCallBack(kRefinementProperty, 1, Fn(PropertyCopy)) |
           LiPropertySetCallBack(kRefinementProperty, 3, Fn(PropertyDebug));
}

RlRadiosityRefinement *LiPrimitiveGetRadiosityRefinement(_LtPrimitive *primitive)
{
    if (!primitive || RefusedKind(primitive))
        return nullptr;
    return At(Place(primitive));
}

LtStatus LiPrimitiveSetRadiosityRefinement(_LtPrimitive *primitive, RlRadiosityRefinement *record)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!primitive || !s)
        return 0x40000012;
    const LtNat32 kind = LiPrimitiveGetFlags(primitive) & 0xF;
    // Groups are not attached member by member here: refused like the
    // kinds that take no record.
    if ((kind >= 5 && kind <= 9) || kind == 11 || kind == 14)
        return 0x40000012;
    if (record && !RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    LtData read{};
    LtStatus status = LiPrimitiveGetProperty(primitive, kRefinementProperty, &read);
    if (status & 2)
        return status;
    unsigned char *place = Place(primitive);
    RlRadiosityRefinement *old = At(place);
    if (!old && record)
        ++s->primitivesWithRecord;
    if (old && !record && s->primitivesWithRecord)
        --s->primitivesWithRecord;
    if (old != record) {
        Clear(place);
        if (record)
            RlRadiosityRefinementAddReference(record);
        status |= Store(primitive, record);
        if (old)
            RlRadiosityRefinementRelease(old);
    }
    if (record && record == s->scene && (record->setbits & RlRadiosityCriterionBit(7))) {
        LiDiagnosticBegin(0x20000000, 1321, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticString("LI_RP_CRIT_MAX_ELEMENTS");
        LiDiagnosticString("globally");
        LiDiagnosticString("per primitive");
        LiDiagnosticEnd();
    }
    if (record && (record->setbits & RlRadiosityCriterionBit(18)) &&
        LiPrimitiveGetSidedness(primitive) == 0) {
        LiDiagnosticBegin(0x20000000, 1324, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticGenericPtr(primitive);
        LiDiagnosticEnd();
    }
    return status;
}
