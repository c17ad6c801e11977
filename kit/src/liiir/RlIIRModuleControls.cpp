/*
 * Keeps the module's settings in one global object, read and written by numeric code, and hands
 * out the module's functions by number. RlIIRControlSet and RlIIRControlGet switch over the same
 * codes and fields, so a new control needs a case in both. RlIIRCallBacks has a numbering of its
 * own: 0x720001 is the priority function there but initialInterrupt among the controls.
 */
#include "RlIIRModuleControls.h"

#include "liiir.h"

#include <iterator>

namespace
{

constexpr LtStatus kUnknownControl = 0x20000012;
constexpr LtStatus kBad = 18;

RlIIRModuleControls g_controls;

// Erases the function's type, so whoever fetches the pointer must cast it back to the real
// signature before calling it.
template <auto F>
LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

} // namespace

// Hands out the live object, not a copy: later control changes show through the pointer.
RlIIRModuleControls *RlIIRModuleControlsGet()
{
    return &g_controls;
}

// The code alone decides which member is read: ptr for 0x720007, d for 0x720008 and n32 for the
// rest. The type tag is not looked at.
LtStatus RlIIRControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return kBad;
    RlIIRModuleControls &c = g_controls;
    switch (code) {
    case 0x720001:
        c.initialInterrupt = value->value.n32;
        return 0;
    case 0x720002:
        c.interruptFrequency = value->value.n32;
        return 0;
    case 0x720003:
        c.initialProgress = value->value.n32;
        return 0;
    case 0x720004:
        c.progressFrequency = value->value.n32;
        return 0;
    case 0x720005:
        c.cacheOutput = value->value.n32;
        return 0;
    case 0x720006:
        c.refuseCache = value->value.n32;
        return 0;
    case 0x720007:
        // Only the pointer is kept, so the material must outlive its use here.
        c.editedMaterial = value->value.ptr;
        return 0;
    case 0x720008:
        c.minimumDistance = value->value.d;
        return 0;
    case 0x720064:
        c.regenerateFlags = value->value.n32;
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus RlIIRControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kBad;
    const RlIIRModuleControls &c = g_controls;
    // Filled aside and copied at the end, so an unknown code leaves the caller's value untouched.
    LtData d{};
    switch (code) {
    case 0x720001:
        d.type = LtTypeNat32;
        d.value.n32 = c.initialInterrupt;
        break;
    case 0x720002:
        d.type = LtTypeNat32;
        d.value.n32 = c.interruptFrequency;
        break;
    case 0x720003:
        d.type = LtTypeNat32;
        d.value.n32 = c.initialProgress;
        break;
    case 0x720004:
        d.type = LtTypeNat32;
        d.value.n32 = c.progressFrequency;
        break;
    case 0x720005:
        d.type = LtTypeEnum;
        d.value.n32 = c.cacheOutput;
        break;
    case 0x720006:
        d.type = LtTypeEnum;
        d.value.n32 = c.refuseCache;
        break;
    case 0x720007:
        d.type = LtTypeGenericPtr;
        d.value.ptr = c.editedMaterial;
        break;
    case 0x720008:
        d.type = LtTypeFloat;
        d.value.d = c.minimumDistance;
        break;
    case 0x720064:
        d.type = LtTypeBitfield;
        d.value.n32 = c.regenerateFlags;
        break;
    default:
        return kUnknownControl;
    }
    *value = d;
    return 0;
}

// The slot works both ways: a set reads the function from it and a get writes the function into
// it. Only the priority and cache-full functions can be set.
LtStatus RlIIRCallBacks(int set, LtNat32 code, LtFunc *slot)
{
    if (!slot)
        return kBad;
    constexpr LtNat32 kPrioritySlot = 0x720001, kCacheFullSlot = 0x72000E;
    if (code == kPrioritySlot) {
        if (set)
            return RlIIRPrioritySet(reinterpret_cast<LtIIRPriorityFunc>(*slot));
        *slot = reinterpret_cast<LtFunc>(RlIIRPriorityGet());
        return 0;
    }
    if (code == kCacheFullSlot) {
        if (set)
            return RlIIRCacheFullSet(reinterpret_cast<LtIIRCacheFullFunc>(*slot));
        *slot = reinterpret_cast<LtFunc>(RlIIRCacheFullGet());
        return 0;
    }
    // The order is part of the interface: an entry's position plus 0x720002 is its code. The
    // twelve entries end at 0x72000D, just below the cache-full code, so inserting one would shift
    // those after it.
    static const LtFunc kTable[] = {
        Fn<LiIIRObjectCreate>(),     Fn<LiIIRObjectDestroy>(),      Fn<LiIIRObjectSetControl>(),
        Fn<LiIIRObjectGetControl>(), Fn<LiPrimitiveSetIIRObject>(), Fn<LiIIRObjectSet>(),
        Fn<LiIIRObjectGet>(),        Fn<LiIIRObjectDiskCache>(),    Fn<LiIIRObjectQuery>(),
        Fn<LiIIRObjectRegenerate>(), Fn<LiIIRObjectSave>(),         Fn<LiIIRObjectLoad>(),
    };
    constexpr LtNat32 kFirst = 0x720002;
    // The lower bound is tested first because the unsigned subtraction would wrap. Code 0x720004
    // gives entry 2, LiIIRObjectSetControl.
    if (code < kFirst || code - kFirst >= std::size(kTable) || set)
        return kBad;
    *slot = kTable[code - kFirst];
    return 0;
}
