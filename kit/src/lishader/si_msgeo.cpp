// The geometry class of the model state.
#include "si_msgeo.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_compr.h"
#include "si_mscb.h"
#include "si_thred.h"

// The geometry module's and the transforms module's services, when they
// are present.
struct _LtPrimitive;
struct _LtContents;
struct _LtTransform;
struct LtReference;
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTag(_LtPrimitive *primitive, LtNat32 tag);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPropertiesMatch(_LtContents *contents, LtNat32 *count, const LtNat32 **ids);
LI_EXPORT _LtContents *LiContentsMatch(LtNat32 count, const LtNat32 *ids);
LI_EXPORT _LtContents *LiContentsSubtract(_LtContents *contents, LtNat32 count, const LtNat32 *ids);
LI_EXPORT _LtPrimitive *LiPrimitiveCopy(_LtPrimitive *source, _LtContents *contents);
LI_EXPORT LtStatus LiPrimitiveDestroy(_LtPrimitive *primitive);
LI_EXPORT LtReference *LiPrimitiveReferenceCreate(_LtPrimitive *primitive);
LI_EXPORT LtReference *LiPrimitiveReferenceCopy(LtReference *ring, LtNat32 copyPrimitives);
LI_EXPORT LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *other);
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives);
LI_EXPORT LtReference *LiPrimitiveGetAncestors(_LtPrimitive *primitive, LtNat32 copy);
// Gives a primitive an ancestor ring it owns (owned 1) or names.
LtStatus RlPrimitiveSetSourceReference(_LtPrimitive *primitive, void *value, LtNat32 owned);
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, _LtTransform *transform);

namespace
{

constexpr LtStatus kNoMemory = 0x40000006, kMissing = 0x40000022, kNoMatch = 0x40000022;
constexpr LtNat32 kModule = 5, kMessageScanFailed = 1167;
constexpr LtStatus kWarning = 0x20000000;
constexpr LtNat32 kItemList = 0x50012;
// The free list's records are made for the item.
static_assert(sizeof(RlPrimitiveShadingItem) <= 16);
// Polygons and meshes are copied without their rings of polygons,
// vertices and edges, the texture space and the vertex positions: the
// comparison reads none of them.
constexpr LtNat32 kKindMask = 0xF, kPolygonKind = 1, kMeshKind = 3;
constexpr LtNat32 kLeftOut[] = {262, 265, 266, 268, 272, 529, 1029, 1025, 1027};
constexpr LtNat32 kLeftOutCount = sizeof(kLeftOut) / sizeof(kLeftOut[0]);
// The bits of the difference form when only one side has an object.
constexpr LtNat32 kAllBits = 31;

void SetEnum(LtData *result, LtNat32 value)
{
    if (result)
        *result = RlDataNat32(value, LtTypeEnum);
}

RlPrimitiveShadingItem *ItemOf(LtModelStateObject object)
{
    return object ? static_cast<RlPrimitiveShadingItem *>(object->item) : nullptr;
}

// Destroys what an item holds and gives the item back to its list.
void ReleaseItem(RlPrimitiveShadingItem *item)
{
    if (!item)
        return;
    // The copy gives its transform back before it goes.
    if (item->primitive && LiPrimitiveGetTransform(item->primitive))
        LiPrimitiveSetTransform(item->primitive, nullptr);
    if (item->primitive)
        LiPrimitiveDestroy(item->primitive);
    if (item->shader)
        LiShaderDestroy(item->shader);
    *item = {};
    if (RlFreeList *list = RlModelStateItemList(kItemList))
        LiFreeListDeallocate(list, item);
}

// The layout a copy of a polygon or mesh takes: the source's stored
// properties less the ones left out. None when the source is of another
// kind; *status receives a failed match.
_LtContents *ReducedContents(_LtPrimitive *source, LtStatus *status)
{
    const LtNat32 kind = LiPrimitiveGetFlags(source) & kKindMask;
    if (kind != kPolygonKind && kind != kMeshKind)
        return nullptr;
    LtNat32 count = 0;
    const LtNat32 *ids = nullptr;
    _LtContents *matched = nullptr;
    if (!(LiPropertiesMatch(LiPrimitiveGetContents(source), &count, &ids) & 2) && ids)
        matched = LiContentsMatch(count, ids);
    _LtContents *reduced = matched ? LiContentsSubtract(matched, kLeftOutCount, kLeftOut) : nullptr;
    if (!reduced)
        *status |= kNoMatch;
    return reduced;
}

// A ring naming the source and each of its ancestors, nearest first.
LtReference *AncestorRing(_LtPrimitive *source)
{
    LtReference *ring = LiPrimitiveReferenceCreate(source);
    LtReference *above = ring ? LiPrimitiveGetAncestors(source, 0) : nullptr;
    if (above) {
        LtReference *copy = LiPrimitiveReferenceCopy(above, 0);
        if (!copy) {
            LiPrimitiveReferenceDestroy(ring, 0);
            return nullptr;
        }
        ring = LiPrimitiveReferenceAppend(ring, copy);
    }
    return ring;
}

// The material the materials class of the same state holds for the tag,
// or none.
LtMaterial SnapshotMaterial(LtModelStateClass instance, LtNat32 tag)
{
    LtModelStateClass materials =
        instance->owner ? LiModelStateGetClass(instance->owner, kRlClassMaterials) : nullptr;
    LtModelStateObject object = materials ? LiModelStateClassGetObject(materials, tag) : nullptr;
    return object ? static_cast<LtMaterial>(RlModelStateLookup(object)) : nullptr;
}

// The item of one primitive: its copy, dressed as the source, and a copy
// of its texture-space shader. None with *status set when a step failed.
RlPrimitiveShadingItem *MakeItem(LtModelStateClass instance, _LtPrimitive *source, LtNat32 tag,
                                 LtStatus *status)
{
    _LtContents *reduced = ReducedContents(source, status);
    if (*status & 2)
        return nullptr;
    RlFreeList *list = RlModelStateItemList(kItemList);
    auto *item = list ? static_cast<RlPrimitiveShadingItem *>(LiFreeListAllocate(list)) : nullptr;
    if (!item) {
        *status |= kNoMemory;
        return nullptr;
    }
    *item = {};
    item->primitive = LiPrimitiveCopy(source, reduced);
    if (!item->primitive) {
        ReleaseItem(item);
        *status |= kNoMemory;
        return nullptr;
    }
    _LtPrimitive *copy = item->primitive;
    // The ring names the source and its ancestors without holding them.
    if (LtReference *ring = AncestorRing(source)) {
        const LtStatus s = RlPrimitiveSetSourceReference(copy, ring, 1);
        if (s & 2)
            LiPrimitiveReferenceDestroy(ring, 0);
        *status |= s;
    }
    *status |= LiPrimitiveSetTag(copy, tag);
    if (LtShader space = LiPrimitiveGetTextureSpace(source)) {
        item->shader = LiShaderCopy(space);
        if (item->shader && LiShaderGetId(space))
            LiShaderSetId(item->shader, LiShaderGetId(space));
        // The copy is on the snapshot's texture space, not on the live one.
        *status |= item->shader ? LiPrimitiveSetTextureSpace(copy, item->shader) : kNoMemory;
    }
    if (_LtTransform *t = LiPrimitiveGetTransform(source))
        *status |= LiPrimitiveSetTransform(copy, t);
    if (LtMaterial material = SnapshotMaterial(instance, tag))
        if (material != LiPrimitiveGetMaterial(copy))
            *status |= LiPrimitiveSetMaterial(copy, material);
    if (*status & 2) {
        ReleaseItem(item);
        return nullptr;
    }
    return item;
}

LtStatus Fail(LtModelStateClass instance, LtStatus status)
{
    instance->status = kRlModelStateStoreFailed;
    LiDiagnosticBegin(kWarning, kMessageScanFailed, kModule);
    LiDiagnosticString("GEOMETRY");
    LiDiagnosticEnd();
    return status;
}

LtStatus GeometryStore(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kMissing;
    if (instance->status != kRlModelStateCreated) {
        if (RlModelStateClassPurge(instance) != 0)
            return Fail(instance, kNoMemory);
        instance->status = kRlModelStateCreated;
    }
    bool stopped = false;
    const LtStatus status = RlModelStateRenderListWalk(
        [&](_LtPrimitive *primitive, LtNat32 tag) {
            // A node without a primitive holds nothing to copy.
            LtStatus made = 0;
            if (primitive && !LiModelStateClassGetObject(instance, tag)) {
                if (RlPrimitiveShadingItem *item = MakeItem(instance, primitive, tag, &made)) {
                    LtModelStateObject object = LiModelStateObjectCreateInstance(instance, tag);
                    if (object)
                        object->item = item;
                    const LtStatus added = object ? LiModelStateClassAddObject(instance, object) : kNoMemory;
                    if (added) {
                        ReleaseItem(item);
                        if (object)
                            LiModelStateObjectDestroyInstance(object);
                        made |= added | kNoMemory;
                    }
                }
            }
            return made;
        },
        &stopped);
    if ((status & 2) || stopped)
        return Fail(instance, status);
    instance->status = kRlModelStateStored;
    return status;
}

LtStatus GeometryValue(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    RlPrimitiveShadingItem *item = ItemOf(static_cast<LtModelStateObject>(record));
    if (result)
        *result = RlDataPointer(item ? item->primitive : nullptr);
    return record ? 0 : kMissing;
}

LtStatus GeometryCompare(void *first, void *second, LtNat32, LtNat32, const LtData *selector, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    // Requests other than these count as 0.
    LtNat32 request = selector ? selector->value.n32 : 0;
    if (request != kRlCompareSame && request != kRlCompareFailed && request != kRlCompareShadingStateMask)
        request = 0;
    if (!a || !b) {
        if (!result)
            return 0;
        if (request == kRlCompareShadingStateMask)
            *result = RlDataNat32(a == b ? 0 : kAllBits, LtTypeBitfield);
        else
            SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    LtData scratch{};
    return RlPrimitiveShadingStateCompare(a, b, request, result ? result : &scratch);
}

LtStatus GeometryDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    ReleaseItem(ItemOf(object));
    object->item = nullptr;
    return 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtFunc RlModelStateGeometryCallback(int objectLevel, LtNat32 kind)
{
    if (!objectLevel)
        return kind == kRlModelStateStore ? Fn(GeometryStore) : nullptr;
    switch (kind) {
    case kRlModelStateEnquire:
        return Fn(GeometryValue);
    case kRlModelStateCompare:
        return Fn(GeometryCompare);
    case kRlModelStateDestroy:
        return Fn(GeometryDestroy);
    default:
        return nullptr;
    }
}

LtNat32 RlModelStateGeometryItemMemory(LtModelStateObject object)
{
    // A texture-space copy counts as one shader.
    constexpr LtNat32 kShaderCopyBytes = 32;
    RlPrimitiveShadingItem *item = ItemOf(object);
    return item && item->shader ? kShaderCopyBytes : 0;
}
