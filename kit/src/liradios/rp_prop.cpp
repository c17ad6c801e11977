// The primitive property "radiosity_refinement" (handle 300), which holds a
// primitive's own refinement record, and attaching records to primitives.
// The property holds a key of the kit's handle table; the record is shared
// by reference count: a primitive copy shares it and adds a reference, and
// destroying a primitive drops one, so that a record held by a primitive
// and its copies is freed exactly once, by the last of them.
#include "LcArchiveValue.h"
#include "ligeom.h"
#include "liobject.h"
#include "lishader.h"
#include "rp_entity.h"
#include "rp_state.h"

#include <cstring>

// Used only through pointers in this unit, so the incomplete type is enough.
class LcWriter;

namespace
{

// Declaring the property must yield exactly this handle, which its name also carries as a suffix;
// any other result makes the declaration fail.
constexpr LtNat32 kRefinementProperty = 300;
constexpr const char *kRefinementName = "liradios:radiosity_refinement:300";

// The default a primitive whose layout lacks the property reads: a zero
// key.
LtNat32 g_noRecord = 0;

// Finds the primitive's own storage for the key. The address of g_noRecord marks a layout without
// the property and is turned into null, because writing through it would change the default shared
// by all such primitives.
unsigned char *Place(LtPrimitive p)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, kRefinementProperty, &value) & 2) || !value.value.ptr ||
        value.value.ptr == &g_noRecord)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

// Goes from the stored key through the handle table to the record. The liveness test turns a key
// whose object is no longer a live record into null, so callers need no check of their own.
RlRadiosityRefinement *At(unsigned char *place)
{
    if (!place)
        return nullptr;
    auto *record = static_cast<RlRadiosityRefinement *>(RlGeomKeyObjectAt(place, kRlKeyGeneric));
    return RlRadiosityRefinementIsLive(record) ? record : nullptr;
}

// Takes the key out of the handle table and zeroes the place, but drops no reference. A caller
// that still needs the record must fetch it with At first, since the key is the only way to it.
void Clear(unsigned char *place)
{
    if (!place)
        return;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, sizeof(LtNat32));
}

// Counts no reference: the caller either adds one for the primitive or passes on one it already
// holds.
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
    // Zeroed at every call because the caller receives a writable pointer to this shared value.
    // Place recognises the default by this same address.
    g_noRecord = 0;
    *out = RlDataPointer(&g_noRecord);
    return 0;
}

LtStatus PropertyDestroy(LtPrimitive p)
{
    unsigned char *place = Place(p);
    // The record is fetched before the place is cleared; the other way round it could not be found
    // and its reference would never be dropped.
    RlRadiosityRefinement *record = At(place);
    Clear(place);
    if (!record)
        return 0;
    // The count is unsigned, so it is tested first to keep it from wrapping below zero.
    if (RlRadiosityState *s = RlRadiosityStateGet(); s && s->primitivesWithRecord)
        --s->primitivesWithRecord;
    return RlRadiosityRefinementRelease(record);
}

LtStatus PropertyCopy(LtPrimitive source, LtPrimitive target)
{
    RlRadiosityRefinement *record = At(Place(source));
    unsigned char *into = Place(target);
    // When the target already holds the source's key, as after a plain copy of the storage,
    // removing that key from the table would cut the source off from its record. The target's
    // bytes are then only zeroed; a different key is the target's own and is removed properly.
    if (into && RlGeomKeyAt(into) != 0 && RlGeomKeyAt(into) == RlGeomKeyAt(Place(source)))
        std::memset(into, 0, sizeof(LtNat32));
    else
        Clear(into);
    if (!record)
        return 0;
    const LtStatus status = Store(target, record);
    // The reference and the primitive count follow only a successful store, so a failed copy
    // leaves both as they were.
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
    // The cast drops the signature, so each function must be registered under the call-back number
    // whose arguments it takes.
    return reinterpret_cast<LtFunc>(f);
}

bool RefusedKind(LtPrimitive p)
{
    // The low four flag bits hold the primitive's kind. LiPrimitiveSetRadiosityRefinement tests
    // the same kinds, so a change here belongs there too.
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    return (kind >= 5 && kind <= 9) || kind == 11 || kind == 14;
}

// The record's data-object and tag-archive forms go through the hooks the
// object and archive modules hand out; a missing hook is refused.
constexpr LtNat32 kRecordObjectType = 0x1060001;
// One type serves both directions: writing passes the record itself as the object, reading passes
// the address of a record pointer to fill in.
typedef LtStatus (*ObjectHook)(LtNat32 code, void *object, RlObjectStream *stream);
typedef LtStatus (*TagWriteHook)(LtNat32 code, LcWriter *writer, LtNat32, LtNat32, void *data);

// A record read back becomes the primitive's, with the reference the read
// made; a pointer that is not a live record is refused, never kept.
LtStatus TakeRead(LtPrimitive p, RlRadiosityRefinement *record)
{
    // Nothing was read, so the primitive keeps the record it has.
    if (!record)
        return 0;
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    unsigned char *place = Place(p);
    RlRadiosityRefinement *old = At(place);
    Clear(place);
    const LtStatus status = Store(p, record);
    if (status & 2)
        return status;
    // The count is of primitives, not records: replacing one record by another leaves it
    // unchanged.
    if (RlRadiosityState *s = RlRadiosityStateGet(); s && !old)
        ++s->primitivesWithRecord;
    // This also holds when the record read is the one already attached: the reference made by the
    // read stays and the earlier one is dropped.
    if (old)
        RlRadiosityRefinementRelease(old);
    return status;
}

LtStatus PropertyStreamWrite(LtPrimitive p, RlObjectStream *stream)
{
    auto hook = reinterpret_cast<ObjectHook>(LiCallBackGet(0x700004));
    if (!hook)
        return 0x40000012;
    // A primitive without a record passes null to the hook, so the hook is called either way.
    return hook(kRecordObjectType, At(Place(p)), stream);
}

LtStatus PropertyStreamRead(LtPrimitive p, RlObjectStream *stream)
{
    auto hook = reinterpret_cast<ObjectHook>(LiCallBackGet(0x700005));
    if (!hook)
        return 0x40000012;
    RlRadiosityRefinement *record = nullptr;
    const LtStatus status = hook(kRecordObjectType, &record, stream);
    if (status & 2)
        return status;
    // Bits of the read that are not failures are kept beside the status of attaching the record.
    return status | TakeRead(p, record);
}

LtStatus PropertyArchiveWrite(LtPrimitive p, LcWriter *writer)
{
    auto hook = reinterpret_cast<TagWriteHook>(LiCallBackGet(0x960432));
    if (!hook)
        return 0x40000012;
    return hook(kRecordObjectType, writer, 0, 0, At(Place(p)));
}

LtStatus PropertyArchiveRead(LtPrimitive p, RlArchiveValue *value)
{
    if (!value)
        return 0x40000012;
    const LtStatus status = TakeRead(p, static_cast<RlRadiosityRefinement *>(value->value));
    // On success the primitive has taken over the reference, so the archive value must let go of
    // the pointer. After a refusal the value still holds it.
    if (!(status & 2))
        value->value = nullptr;
    return status;
}

// "rp_diffuse_factor": the diffuse reflectance of the primitive's material.
double g_noFactor = 0;

LtStatus FactorInit(LtPrimitive p)
{
    double value = LiMaterialDiffuseReflectance(LiPrimitiveGetMaterial(p));
    LtData v = RlDataPointer(&value);
    return LiPrimitiveSetProperty(p, 320, &v);
}

LtStatus FactorGet(LtPrimitive, LtData *out)
{
    if (!out)
        return 0x40000012;
    g_noFactor = 0;
    *out = RlDataPointer(&g_noFactor);
    // Replaces the type RlDataPointer gave the value with the one the property is declared with.
    out->type = LtTypeFloat;
    return 0;
}

LtStatus FactorCopy(LtPrimitive source, LtPrimitive target)
{
    LtData v{};
    // A source without a readable factor is no failure: the target keeps what it has.
    if (LiPrimitiveGetProperty(source, 320, &v) & 2 || !v.value.ptr)
        return 0;
    // The property is declared LtTypeFloat, but its storage is read as a double here and in
    // FactorDebug; reading it as a single float would give a wrong number.
    double value = *static_cast<const double *>(v.value.ptr);
    v = RlDataPointer(&value);
    return LiPrimitiveSetProperty(target, 320, &v);
}

LtStatus FactorDebug(LtPrimitive p)
{
    LtData v{};
    const double value = !(LiPrimitiveGetProperty(p, 320, &v) & 2) && v.value.ptr
                             ? *static_cast<const double *>(v.value.ptr)
                             : 0.0;
    LiDiagnosticBegin(0x10000000, 898, kRlRadiosityModule);
    LiDiagnosticGenericPtr(p);
    LiDiagnosticDouble(value);
    return LiDiagnosticEnd();
}

// Defaults of the element and vertex properties for records that lack
// them: null links, zero lengths and counts, black arrivals.
double g_zeros[4] = {0, 0, 0, 0};

LtStatus ZeroGet(LtPrimitive, void *, LtData *out)
{
    if (!out)
        return 0x40000012;
    // Cleared at each call, since one buffer serves every property and its address is handed out
    // writable.
    std::memset(g_zeros, 0, sizeof g_zeros);
    *out = RlDataPointer(g_zeros);
    return 0;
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
        // Selects whether the property belongs to primitives, polygons or vertices.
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
    // A non-zero answer to the enquiry means that the handle is not declared yet. The declaration
    // must then return the handle asked for, as the rest of the code addresses these properties by
    // fixed number.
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
    // Joined with | rather than ||, so every call-back is set even when an earlier one fails, and
    // the result carries all the failure bits. The default reader goes under 4 for primitive, 9
    // for polygon and 19 for vertex properties. This comes after the declarations because the
    // handles must exist by then.
    return LiPropertySetCallBack(kRefinementProperty, 2, Fn(PropertyInit)) |
           LiPropertySetCallBack(kRefinementProperty, 5, Fn(PropertyDestroy)) |
           LiPropertySetCallBack(kRefinementProperty, 4, Fn(PropertyGet)) |
           LiPropertySetCallBack(kRefinementProperty, 1, Fn(PropertyCopy)) |
           LiPropertySetCallBack(kRefinementProperty, 32, Fn(PropertyStreamWrite)) |
           LiPropertySetCallBack(kRefinementProperty, 28, Fn(PropertyStreamRead)) |
           LiPropertySetCallBack(kRefinementProperty, 40, Fn(PropertyArchiveWrite)) |
           LiPropertySetCallBack(kRefinementProperty, 36, Fn(PropertyArchiveRead)) |
           LiPropertySetCallBack(kRefinementProperty, 3, Fn(PropertyDebug)) |
           LiPropertySetCallBack(320, 2, Fn(FactorInit)) | LiPropertySetCallBack(320, 4, Fn(FactorGet)) |
           LiPropertySetCallBack(320, 1, Fn(FactorCopy)) | LiPropertySetCallBack(320, 3, Fn(FactorDebug)) |
           LiPropertySetCallBack(524, 9, Fn(ZeroGet)) | LiPropertySetCallBack(525, 9, Fn(ZeroGet)) |
           LiPropertySetCallBack(528, 9, Fn(ZeroGet)) | LiPropertySetCallBack(1042, 19, Fn(ZeroGet)) |
           LiPropertySetCallBack(1038, 19, Fn(ZeroGet)) | LiPropertySetCallBack(1038, 21, nullptr);
}

namespace
{

RlRadiosityPropertyOffsets g_offsets;
// The layout that g_offsets was filled from; only one layout is remembered at a time.
LtContents g_offsetsOf = nullptr;

} // namespace

const RlRadiosityPropertyOffsets &RlRadiosityPropertyOffsetsGet()
{
    // A reference to the one shared table: loading another layout's offsets changes what an
    // earlier caller sees through it.
    return g_offsets;
}

LtStatus RlRadiosityPropertyOffsetsLoad(LtPrimitive primitive)
{
    LtContents contents = primitive && LiPrimitiveGetContents ? LiPrimitiveGetContents(primitive) : nullptr;
    // Primitives that share a layout share its offsets, so a run of them costs one lookup. Without
    // contents the table is always refilled, with -1 for every property.
    if (contents && contents == g_offsetsOf)
        return 0;
    g_offsetsOf = contents;
    const LtNat32 *ids = RlRadiosityPropertyOffsets::kHandles;
    for (size_t i = 0; i < RlRadiosityPropertyOffsets::kCount; ++i)
        g_offsets.at[i] = contents ? LiContentsFindOffset(contents, ids[i]) : -1;
    return 0;
}

LtStatus RlRadiosityPropertiesRelease()
{
    // Forgetting the layout makes the next load look the offsets up again, even for contents at
    // the same address.
    g_offsetsOf = nullptr;
    for (int32_t &o : g_offsets.at)
        o = -1;
    return 0;
}

std::vector<LtNat32> RlRadiosityMeshCopyHandles(bool elementSampling)
{
    std::vector<LtNat32> ids = {271, 323, 516, 514, 515, 518, 1025, 1027, 1028,
                                320, 524, 521, 525, 528, 523, 1028, 1036};
    // Element sampling keeps the inverse face counts and the vertex and polygon delta indices;
    // without it the vertices carry their delta colour, 1038, instead.
    if (elementSampling)
        ids.insert(ids.end(), {1042, 1041, 535, 522});
    else
        ids.push_back(1038);
    return ids;
}

const std::vector<LtNat32> &RlRadiosityMeshCopyLeftOut()
{
    // Built once and kept for the life of the program, so the returned reference stays valid.
    // Handle 300, the refinement record, is in the list.
    static const std::vector<LtNat32> kIds = {268, 300, 314, 529, 531, 769, 770, 771, 772, 775};
    return kIds;
}

RlRadiosityRefinement *LiPrimitiveGetRadiosityRefinement(_LtPrimitive *primitive)
{
    if (!primitive || RefusedKind(primitive))
        return nullptr;
    // The pointer is lent: no reference is added, so it holds only as long as something else keeps
    // the record.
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
    // Reading first refuses a primitive whose property cannot be reached before any count or
    // reference has changed.
    LtStatus status = LiPrimitiveGetProperty(primitive, kRefinementProperty, &read);
    if (status & 2)
        return status;
    unsigned char *place = Place(primitive);
    RlRadiosityRefinement *old = At(place);
    // Counts primitives that have a record: going from none to one adds 1, from one to none takes
    // 1 away, and a swap changes nothing.
    if (!old && record)
        ++s->primitivesWithRecord;
    if (old && !record && s->primitivesWithRecord)
        --s->primitivesWithRecord;
    // Setting the record already attached skips all of this, so repeated calls do not pile up
    // references. Otherwise the new record gains its reference before the old one loses its own,
    // and a null record just empties the place.
    if (old != record) {
        Clear(place);
        if (record)
            RlRadiosityRefinementAddReference(record);
        status |= Store(primitive, record);
        if (old)
            RlRadiosityRefinementRelease(old);
    }
    // Only a warning: the scene's record stays attached to the primitive although it sets
    // criterion 7, and the returned status does not change.
    if (record && record == s->scene && (record->setbits & RlRadiosityCriterionBit(7))) {
        LiDiagnosticBegin(0x20000000, 1321, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticString("LI_RP_CRIT_MAX_ELEMENTS");
        LiDiagnosticString("globally");
        LiDiagnosticString("per primitive");
        LiDiagnosticEnd();
    }
    // Likewise a warning only, for criterion 18 on a primitive whose sidedness is 0.
    if (record && (record->setbits & RlRadiosityCriterionBit(18)) &&
        LiPrimitiveGetSidedness(primitive) == 0) {
        LiDiagnosticBegin(0x20000000, 1324, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticGenericPtr(primitive);
        LiDiagnosticEnd();
    }
    return status;
}
