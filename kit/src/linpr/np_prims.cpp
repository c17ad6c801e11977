// Per-primitive NPR edge and wobble settings: one record per primitive,
// named by a key in the primitive's property 317, falling back to the
// module defaults for every setting the primitive does not carry.
#include "np_state.h"

#include "ge_model.h"

#include <cstdio>
#include <cstring>

namespace
{

// Keys are handed out once for the life of the process.
LtNat32 g_nextKey = 1;

// The property's pointer slot carries the key as a number, not an address: Attach stores key 5 as
// the pointer value 5, and this casts it back. A null primitive or a failed property read gives 0,
// which the callers take as "no record".
LtNat32 KeyOf(LtPrimitive p)
{
    return LtNat32(reinterpret_cast<uintptr_t>(RlNPRPropertyPointer(p, kRlNPRSettingsProperty)));
}

// The primitive's live record, or none (also for a stale key).
RlNPRSettings *Find(RlNPRState *s, LtPrimitive p)
{
    if (!s || !p)
        return nullptr;
    const LtNat32 key = KeyOf(p);
    if (key == 0)
        return nullptr;
    // Looking the key up, rather than keeping the record's address in the primitive, lets a key
    // whose record is gone simply miss the map.
    auto found = s->settings.find(key);
    return found == s->settings.end() ? nullptr : found->second;
}

// Takes the record out of the map, drops its hold on the material and gives its memory back to the
// free list. A key that is not in the map is ignored.
void Release(RlNPRState *s, LtNat32 key)
{
    auto found = s->settings.find(key);
    if (found == s->settings.end())
        return;
    // The pointer is copied out first because erase invalidates the iterator.
    RlNPRSettings *r = found->second;
    s->settings.erase(found);
    // Bit 0x1 of the mask marks the material as set; without it the field may hold a leftover
    // pointer the record has no reference to.
    if ((r->mask & 0x1) && r->material)
        LiMaterialDecrementReferenceCount(r->material);
    LiFreeListDeallocate(s->settingsRecords, r);
}

// A new record in the primitive's property, or none.
RlNPRSettings *Attach(RlNPRState *s, LtPrimitive p)
{
    if (!s || !p || !s->settingsRecords)
        return nullptr;
    auto *r = static_cast<RlNPRSettings *>(LiFreeListAllocate(s->settingsRecords));
    if (!r)
        return nullptr;
    // An all-zero mask means the record carries no setting yet, so a new record reads as the
    // module defaults until a setter marks a bit.
    std::memset(r, 0, sizeof *r);
    const LtNat32 key = g_nextKey++;
    s->settings[key] = r;
    // Whatever key the primitive held is stale: its record is gone.
    if (RlNPRPropertySetPointer(p, kRlNPRSettingsProperty, reinterpret_cast<void *>(uintptr_t(key))) != 0) {
        // The record was entered in the map before the property was set, so a failure has to undo
        // both the entry and the allocation.
        s->settings.erase(key);
        LiFreeListDeallocate(s->settingsRecords, r);
        return nullptr;
    }
    return r;
}

// The setters' way to a record: the existing one, or a new one on the first set. It is null
// without module state, primitive or memory, and the setters then return kRlNPRFailed.
RlNPRSettings *Writable(LtPrimitive p)
{
    RlNPRState *s = RlNPRStateGet();
    if (RlNPRSettings *r = Find(s, p))
        return r;
    return Attach(s, p);
}

// The value a primitive without the property reads: the place of key 0,
// which names nothing.
LtStatus DefaultNull(LtPrimitive, LtData *out)
{
    // Static because its address is handed out and must still be valid after the return.
    static const LtNat32 kNone = 0;
    if (!out)
        return kRlNPRFailed;
    *out = RlDataPointer(&kNone);
    return 0;
}

// Property callback that ends a primitive's record. Once the module state is gone there is nothing
// left to release, and it still reports success.
LtStatus ReleaseSettings(LtPrimitive p)
{
    RlNPRState *s = RlNPRStateGet();
    if (s)
        if (const LtNat32 key = KeyOf(p))
            Release(s, key);
    return 0;
}

// Property callback that gives the target its own copy of the source's settings. The two must not
// share one record, or a later set on either primitive would change both and the first release
// would take the record from the other.
LtStatus CopySettings(LtPrimitive source, LtPrimitive target)
{
    RlNPRState *s = RlNPRStateGet();
    if (!s || !target)
        return 0;
    const RlNPRSettings *from = Find(s, source);
    RlNPRSettings *to = Find(s, target);
    if (from) {
        if (!to || to == from) {
            // The target's property holds the source's key after a plain
            // copy of the property block; it gets a record of its own.
            to = Attach(s, target);
            if (!to)
                return 0;
        }
        // Drops the target's old material before the assignment overwrites the pointer. If both
        // records name the same material, the source's own reference keeps it alive meanwhile.
        if (to != from && (to->mask & 0x1) && to->material)
            LiMaterialDecrementReferenceCount(to->material);
        *to = *from;
        // The assignment copied the pointer without counting it, so the target's record now takes
        // its own reference.
        if ((to->mask & 0x1) && to->material)
            LiMaterialIncrementReferenceCount(to->material);
    } else if (to) {
        if ((to->mask & 0x1) && to->material)
            LiMaterialDecrementReferenceCount(to->material);
        // The record stays attached but carries nothing, so the target reads the defaults like its
        // source. Clearing the mask also keeps the material just let go from being released a
        // second time.
        to->mask = 0;
    }
    return 0;
}

// Shared getter for the settings held as a double. The two member pointers name the same setting
// in the record and in the module state, and the mask bit picks between them: with bit 0x8 set,
// the far Z comes from the record, otherwise from the state. Without module state the result is 0.
double Value(LtPrimitive p, LtNat32 bit, double RlNPRSettings::*field, double RlNPRState::*fallback)
{
    RlNPRState *s = RlNPRStateGet();
    if (const RlNPRSettings *r = Find(s, p); r && (r->mask & bit))
        return r->*field;
    return s ? s->*fallback : 0.0;
}

// Setting a value marks its bit even when the value equals the default, so a later change of the
// module default no longer reaches this primitive.
LtStatus SetValue(LtPrimitive p, LtNat32 bit, double RlNPRSettings::*field, double value)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    r->*field = value;
    r->mask |= bit;
    return 0;
}

// Returns the flag's bit in place, not 1, so callers should test for non-zero.
LtInt32 Flag(LtPrimitive p, LtNat32 bit, LtNat32 flag)
{
    RlNPRState *s = RlNPRStateGet();
    if (const RlNPRSettings *r = Find(s, p); r && (r->mask & bit))
        return LtInt32(r->flags & flag);
    return s ? LtInt32(s->defaultFlags & flag) : 0;
}

// Two bits are involved: the one in mask says the primitive carries the setting, the one in flags
// says whether it is on. Switching off therefore records an explicit "off" that overrides a
// default of "on".
LtStatus SetFlag(LtPrimitive p, LtNat32 bit, LtNat32 flag, LtInt32 on)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    r->flags = on ? (r->flags | flag) : (r->flags & ~flag);
    r->mask |= bit;
    return 0;
}

} // namespace

// A property read yields the place where the value lies, as DefaultNull shows by returning the
// address of its zero, so the pointer itself still has to be fetched from there.
void *RlNPRPropertyPointer(LtPrimitive p, LtNat32 id)
{
    if (!p)
        return nullptr;
    LtData d{};
    if (LiPrimitiveGetProperty(p, id, &d) != 0 || !d.value.ptr)
        return nullptr;
    return RlGeomKeyObjectAt(d.value.ptr, RlModelKeyKind(id));
}

LtStatus RlNPRPropertySetPointer(LtPrimitive p, LtNat32 id, void *value)
{
    const LtData d = RlDataPointer(value);
    return LiPrimitiveSetProperty(p, id, &d);
}

// Declares the two properties and hooks up their callbacks. The names contain the ids, as in
// "linpr:data:317".
LtStatus RlNPRPropertiesInitialise()
{
    char name[64];
    std::snprintf(name, sizeof name, "linpr:%s:%d", "data", int(kRlNPRSettingsProperty));
    LtNat32 data = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
    std::snprintf(name, sizeof name, "linpr:%s:%d", "prim", int(kRlNPRSourceProperty));
    LtNat32 prim = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
    // A start after a terminate finds both declared already.
    if (!data && LiPropertyEnquire(kRlNPRSettingsProperty, nullptr, nullptr, nullptr, nullptr) == 0)
        data = kRlNPRSettingsProperty;
    if (!prim && LiPropertyEnquire(kRlNPRSourceProperty, nullptr, nullptr, nullptr, nullptr) == 0)
        prim = kRlNPRSourceProperty;
    // The module addresses both properties by their fixed ids, so a declaration that ended up with
    // another id counts as a failure.
    if (data != kRlNPRSettingsProperty || prim != kRlNPRSourceProperty)
        return kRlNPRFailed;
    // The bitwise "or" runs all four calls and is non-zero if one of them fails. Only the settings
    // property needs release and copy callbacks here, because its value names a record.
    return LiPropertySetCallBack(data, 4, reinterpret_cast<LtFunc>(DefaultNull)) |
           LiPropertySetCallBack(data, 5, reinterpret_cast<LtFunc>(ReleaseSettings)) |
           LiPropertySetCallBack(data, 1, reinterpret_cast<LtFunc>(CopySettings)) |
           LiPropertySetCallBack(prim, 4, reinterpret_cast<LtFunc>(DefaultNull));
}

// Lets go of the materials and empties the map. Primitives keep their old keys, which from then on
// match nothing; a later set attaches a new record under a new key.
void RlNPRSettingsReleaseAll(RlNPRState *s)
{
    for (auto &[key, r] : s->settings)
        if ((r->mask & 0x1) && r->material)
            LiMaterialDecrementReferenceCount(r->material);
    s->settings.clear();
}

// Generates a getter and setter pair. The setting must have the same field name in RlNPRSettings
// and RlNPRState, since one macro argument names both.
#define RL_NPR_VALUE(Name, bit, field)                                                                       \
    double LiPrimitiveGetNPR##Name(LtPrimitive p)                                                            \
    {                                                                                                        \
        return Value(p, bit, &RlNPRSettings::field, &RlNPRState::field);                                     \
    }                                                                                                        \
    LtStatus LiPrimitiveSetNPR##Name(LtPrimitive p, double value)                                            \
    {                                                                                                        \
        return SetValue(p, bit, &RlNPRSettings::field, value);                                               \
    }
// Each setting owns one mask bit. These, the flags and the hand-written accessors below together
// use up 0x1 to 0x8000, so a new setting needs a bit above those.
RL_NPR_VALUE(EdgeNearZ, 0x2, nearZ)
RL_NPR_VALUE(EdgeNearZSize, 0x4, nearZSize)
RL_NPR_VALUE(EdgeFarZ, 0x8, farZ)
RL_NPR_VALUE(EdgeFarZSize, 0x10, farZSize)
RL_NPR_VALUE(EdgeSilhouetteMul, 0x20, silhouetteMul)
RL_NPR_VALUE(EdgeSketchyThinMul, 0x80, thinMul)
RL_NPR_VALUE(WobbleInterval, 0x400, interval)
RL_NPR_VALUE(WobbleRandom, 0x2000, random)
#undef RL_NPR_VALUE

#define RL_NPR_FLAG(Name, bit, flag)                                                                         \
    LtInt32 LiPrimitiveGetNPR##Name(LtPrimitive p)                                                           \
    {                                                                                                        \
        return Flag(p, bit, flag);                                                                           \
    }                                                                                                        \
    LtStatus LiPrimitiveSetNPR##Name(LtPrimitive p, LtInt32 on)                                              \
    {                                                                                                        \
        return SetFlag(p, bit, flag, on);                                                                    \
    }
RL_NPR_FLAG(EdgeSketchyFlag, 0x40, kRlNPRFlagSketchy)
RL_NPR_FLAG(EdgeEnabled, 0x100, kRlNPRFlagEdges)
RL_NPR_FLAG(WobbleEnabled, 0x200, kRlNPRFlagWobble)
RL_NPR_FLAG(WobbleUseObjCoors, 0x4000, kRlNPRFlagObject)
#undef RL_NPR_FLAG

LtMaterial LiPrimitiveGetNPREdgeMaterial(LtPrimitive p)
{
    RlNPRState *s = RlNPRStateGet();
    if (const RlNPRSettings *r = Find(s, p); r && (r->mask & 0x1))
        return r->material;
    return s ? s->defaultMaterial : nullptr;
}

// Gives the primitive its own edge material; a null material removes it and brings the module
// default back.
LtStatus LiPrimitiveSetNPREdgeMaterial(LtPrimitive p, LtMaterial material)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    // The record counts the material it holds, so the material outlives
    // its caller's own reference while a primitive still names it.
    if (material)
        LiMaterialIncrementReferenceCount(material);
    // The new material was counted first, so setting the one already held cannot drop its count to
    // zero in between.
    if ((r->mask & 0x1) && r->material)
        LiMaterialDecrementReferenceCount(r->material);
    r->material = material;
    if (material)
        r->mask |= 0x1;
    else
        r->mask &= ~LtNat32(0x1);
    return 0;
}

// One bit covers the pair, so amplitude and scale both come from the record or both from the
// defaults. Either output may be null.
LtStatus LiPrimitiveGetNPRWobbleNoise1(LtPrimitive p, double *amplitude, double *scale)
{
    RlNPRState *s = RlNPRStateGet();
    const RlNPRSettings *r = Find(s, p);
    const bool own = r && (r->mask & 0x800);
    if (amplitude)
        *amplitude = own ? r->noise1Amplitude : (s ? s->noise1Amplitude : 0.0);
    if (scale)
        *scale = own ? r->noise1Scale : (s ? s->noise1Scale : 0.0);
    return 0;
}

LtStatus LiPrimitiveSetNPRWobbleNoise1(LtPrimitive p, double amplitude, double scale)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    r->noise1Amplitude = amplitude;
    r->noise1Scale = scale;
    r->mask |= 0x800;
    return 0;
}

// Works like the first noise but under its own bit, so a primitive can override one noise and
// inherit the other.
LtStatus LiPrimitiveGetNPRWobbleNoise2(LtPrimitive p, double *amplitude, double *scale)
{
    RlNPRState *s = RlNPRStateGet();
    const RlNPRSettings *r = Find(s, p);
    const bool own = r && (r->mask & 0x1000);
    if (amplitude)
        *amplitude = own ? r->noise2Amplitude : (s ? s->noise2Amplitude : 0.0);
    if (scale)
        *scale = own ? r->noise2Scale : (s ? s->noise2Scale : 0.0);
    return 0;
}

LtStatus LiPrimitiveSetNPRWobbleNoise2(LtPrimitive p, double amplitude, double scale)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    r->noise2Amplitude = amplitude;
    r->noise2Scale = scale;
    r->mask |= 0x1000;
    return 0;
}

// The mask bit decides, not the value, so a group explicitly set to 0 differs from no group set.
LtInt32 LiPrimitiveGetNPREdgeGroup(LtPrimitive p)
{
    RlNPRState *s = RlNPRStateGet();
    if (const RlNPRSettings *r = Find(s, p); r && (r->mask & 0x8000))
        return r->group;
    return s ? s->defaultGroup : 0;
}

LtStatus LiPrimitiveSetNPREdgeGroup(LtPrimitive p, LtInt32 group)
{
    RlNPRSettings *r = Writable(p);
    if (!r)
        return kRlNPRFailed;
    r->group = group;
    r->mask |= 0x8000;
    return 0;
}
