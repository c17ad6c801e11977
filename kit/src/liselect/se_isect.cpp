// Intersection records and their reference rings.
#include "se_vars.h"

#include <cstring>

// Holds the shared state pointer and the life of an intersection record: taken from the state's
// free list, zeroed, read and written by item number, then given back. The ring functions pass
// through to the generic reference functions by casting, so LtReference and RlGenericReference
// must stay interchangeable.
RlSelectState *g_rlSelect = nullptr;

namespace
{

constexpr LtNat32 kTypeDoublePoint = 42, kTypeDoubleVector = 43, kTypePrimitive = 58;

// Item 2 copies the raw value both ways with the size of appValue; unequal sizes would lose bytes
// or run past one of the two.
static_assert(sizeof(LtData::value) == sizeof(_LtIntersection::appValue),
              "application value is a data value");

void WriteTriple(LtData *out, LtNat32 type, const double *v)
{
    *out = LtData{};
    out->type = type;
    std::memcpy(out->value.v, v, 3 * sizeof(double));
}

// Gives the generic ring code a callback of the form it takes, so that records destroyed with
// their ring also run their release hook and return to the free list.
void ReleaseIntersection(void *data)
{
    LiIntersectionDestroy(static_cast<LtIntersection>(data));
}

} // namespace

LtIntersection LiIntersectionCreate(void)
{
    if (!g_rlSelect || !g_rlSelect->intersections)
        return nullptr;
    auto *x = static_cast<LtIntersection>(LiFreeListAllocate(g_rlSelect->intersections));
    if (!x)
        return nullptr;
    // Zeroing leaves hit and release null, which PolygonTest and LiIntersectionDestroy rely on to
    // tell that no hook is set.
    std::memset(x, 0, sizeof *x);
    return x;
}

LtStatus LiIntersectionDestroy(LtIntersection intersection)
{
    if (!intersection || !g_rlSelect)
        return kRlSelectRefused;
    // The hook runs while the record is still readable. It must not destroy the record itself,
    // since the deallocation follows.
    if (intersection->release)
        intersection->release(intersection);
    return LiFreeListDeallocate(g_rlSelect->intersections, intersection);
}

LtStatus LiIntersectionGetData(LtIntersection intersection, LtNat32 item, LtData *out)
{
    if (!intersection || !out)
        return kRlSelectRefused;
    // Items 1 and 4 read the same point, and 3 and 6 the same normal; only the type tag differs.
    // An unknown item yields a null type along with the error.
    switch (item) {
    case 0:
        *out = RlDataPointer(intersection->primitive);
        out->type = kTypePrimitive;
        return 0;
    case 1:
        WriteTriple(out, kTypeDoublePoint, intersection->point);
        return 0;
    case 2:
        out->type = intersection->appType;
        std::memcpy(&out->value, intersection->appValue, sizeof intersection->appValue);
        return 0;
    case 3:
        WriteTriple(out, LtTypeVector, intersection->normal);
        return 0;
    case 4:
        WriteTriple(out, LtTypePoint, intersection->point);
        return 0;
    case 5:
        *out = RlDataReal(intersection->t, LtTypeFloat);
        return 0;
    case 6:
        WriteTriple(out, kTypeDoubleVector, intersection->normal);
        return 0;
    default:
        out->type = LtTypeNull;
        return kRlSelectBadItem;
    }
}

LtStatus LiIntersectionSetData(LtIntersection intersection, LtNat32 item, const LtData *value)
{
    if (!intersection || !value)
        return kRlSelectRefused;
    // Only item 2 looks at the value's type, and merely records it. For the other items the caller
    // must supply the matching form, because the bytes are taken as they are.
    switch (item) {
    case 0:
        // Just the pointer is kept; destroying the record does not itself destroy the primitive.
        intersection->primitive = static_cast<LtPrimitive>(value->value.ptr);
        return 0;
    case 1:
    case 4:
        std::memcpy(intersection->point, value->value.v, sizeof intersection->point);
        return 0;
    case 2:
        intersection->appType = value->type;
        std::memcpy(intersection->appValue, &value->value, sizeof intersection->appValue);
        return 0;
    case 3:
    case 6:
        std::memcpy(intersection->normal, value->value.v, sizeof intersection->normal);
        return 0;
    case 5:
        intersection->t = value->value.d;
        return 0;
    default:
        return kRlSelectBadItem;
    }
}

LtReference *LiIntersectionReferenceCreate(LtIntersection intersection)
{
    return reinterpret_cast<LtReference *>(LiGenericReferenceCreate(intersection));
}

LtStatus LiIntersectionReferenceDestroy(LtReference *ring, LtNat32 destroyIntersections)
{
    // With a zero flag no callback is passed, so the records are not destroyed through this call
    // and remain the caller's concern.
    LiGenericReferenceDestroy(reinterpret_cast<RlGenericReference *>(ring),
                              destroyIntersections ? ReleaseIntersection : nullptr);
    return 0;
}

LtReference *LiIntersectionReferenceAppend(LtReference *ring, LtReference *other)
{
    return reinterpret_cast<LtReference *>(LiGenericReferenceAppend(
        reinterpret_cast<RlGenericReference *>(ring), reinterpret_cast<RlGenericReference *>(other)));
}

LtReference *LiIntersectionReferenceRemove(LtReference *ring, LtReference **node)
{
    // Starts null so that *node has a defined value even if nothing is written to it.
    RlGenericReference *removed = nullptr;
    RlGenericReference *rest =
        LiGenericReferenceRemove(reinterpret_cast<RlGenericReference *>(ring), node ? &removed : nullptr);
    if (node)
        *node = reinterpret_cast<LtReference *>(removed);
    return reinterpret_cast<LtReference *>(rest);
}
