// The views class of the model state.
#include "si_msviw.h"

// The view module's services.
struct _LtView;
LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT _LtView *LiViewCopy(_LtView *view);
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT LtStatus LiViewCompare(_LtView *a, _LtView *b, LtNat32 mask, LtNat32 *differences);

namespace
{

constexpr LtStatus kNoMemory = 0x40000006, kMissing = 0x40000022;
// Every part of a view counts in the comparison.
constexpr LtNat32 kWholeView = 0x80000000u;

// A null result is allowed, so a caller may ask for the returned status alone.
void SetEnum(LtData *result, LtNat32 value)
{
    if (result)
        *result = RlDataNat32(value, LtTypeEnum);
}

// Shared by store and destroy. Clearing the item after destroying the copy lets the object be
// stored again or released twice without a second destroy. The object itself must not be null.
void Release(LtModelStateObject object)
{
    if (object->item)
        LiViewDestroy(static_cast<_LtView *>(object->item));
    object->item = nullptr;
}

// Runs for the store kind. Any earlier copy goes first, so a repeated store replaces it. Without a
// current view the item stays null and the store still succeeds.
LtStatus ViewCreate(void *record, LtNat32, const LtData *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    Release(object);
    _LtView *current = LiViewGet();
    if (!current)
        return 0;
    object->item = LiViewCopy(current);
    return object->item ? 0 : kNoMemory;
}

LtStatus ViewCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    if (!a || !b) {
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    auto *va = static_cast<_LtView *>(a->item), *vb = static_cast<_LtView *>(b->item);
    if (!va || !vb || va == vb) {
        // Views made without a current view are alike only with each other;
        // a copy is alike with itself.
        SetEnum(result, va == vb ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    // A status with bit 2 set outranks the differences found: the result becomes not comparable
    // and the status goes back to the caller.
    LtNat32 differences = 0;
    const LtStatus status = LiViewCompare(va, vb, kWholeView, &differences);
    SetEnum(result, status & 2         ? kRlModelStateNotComparable
                    : differences != 0 ? kRlModelStateDifferent
                                       : kRlModelStateSame);
    return status;
}

// Destroys the view copy only; the object's record is left in place.
LtStatus ViewDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    Release(object);
    return 0;
}

// The callbacks differ in signature, so whoever calls one must first cast it back to its own type.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

// Views have no class-level callbacks; store, compare and destroy all work on single objects.
LtFunc RlModelStateViewCallback(int objectLevel, LtNat32 kind)
{
    if (!objectLevel)
        return nullptr;
    switch (kind) {
    case kRlModelStateStore:
        return Fn(ViewCreate);
    case kRlModelStateCompare:
        return Fn(ViewCompare);
    case kRlModelStateDestroy:
        return Fn(ViewDestroy);
    default:
        return nullptr;
    }
}
