// The primitive binding of transforms: the primitive property
// "lixform:transform:291" that holds a primitive's transform with one
// reference of its own, its callbacks (initialise, destroy, copy, get,
// debug, and the object-stream and archive forms), and
// LiPrimitiveSetTransform and LiPrimitiveGetTransform. A group primitive
// passes a transform to its members unless the group-transform control is
// on. Built apart from the rest of the module: it needs the primitive
// model, which the transforms module's other objects do not.
#define RL_XFORM_PRIMITIVE_BINDING
#include "LcTagIntBase.h"
#include "LcValueRing.h"
#include "ge_model.h"
#include "liobject.h"
#include "xf_procl.h"

#include <cstdio>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kHasTransform = 0x200;
constexpr LtNat32 kProjective = 0x80;
constexpr LtNat32 kTransformObject = 0xF0001;
// Groups hold groups; a ring of groups that holds itself must not recurse
// for ever.
constexpr int kGroupDepthCap = 64;

// What a primitive whose layout lacks the property reads: a key of none.
// One per thread: render workers read transforms at once, and each read
// sets it to none again.
thread_local LtNat32 g_noTransform = 0;
thread_local int t_groupDepth = 0;

// The place of the property in the primitive's record, or none.
unsigned char *Place(LtPrimitive p, LtStatus *status = nullptr)
{
    LtData value{};
    const LtStatus read = LiPrimitiveGetProperty(p, LI_PROP_PRIM_TRANSFORM, &value);
    if (status)
        *status = read;
    if ((read & 2) || !value.value.ptr || value.value.ptr == &g_noTransform)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

LtTransform Held(LtPrimitive p, LtStatus *status = nullptr)
{
    unsigned char *place = p ? Place(p, status) : nullptr;
    return place ? static_cast<LtTransform>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

// Stores the transform in the property, taking over one reference of it;
// the transform held before is the caller's to release.
LtStatus Store(LtPrimitive p, LtTransform t)
{
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = t;
    return LiPrimitiveSetProperty(p, LI_PROP_PRIM_TRANSFORM, &value);
}

// Clears the place's key without releasing the transform it names.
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
    LtTransform t = Held(p);
    Clear(Place(p));
    return RlTransformRelease(t);
}

LtStatus PropertyGet(LtPrimitive, LtData *out)
{
    if (!out)
        return kRlXformRefused;
    g_noTransform = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = &g_noTransform;
    return 0;
}

// The target shares the source's transform; its flags are not touched.
LtStatus PropertyCopy(LtPrimitive source, LtPrimitive target)
{
    LtTransform t = Held(source);
    unsigned char *place = Place(target);
    if (!place)
        return 0;
    Clear(place);
    if (t && !RlGeomKeyStore(place, t, kRlKeyGeneric))
        return kRlXformNoMemory;
    if (t)
        ++t->references;
    return 0;
}

LtStatus PropertyDebug(LtPrimitive p)
{
    return LiTransformDebug(Held(p));
}

LtStatus StreamWrite(LtPrimitive p, RlObjectStream *stream)
{
    LtTransform t = Held(p);
    return LiDataObjectWrite(kTransformObject | kObjectPointer, &t, stream);
}

LtStatus StreamRead(LtPrimitive p, RlObjectStream *stream)
{
    LtTransform t = nullptr;
    LtStatus status = LiDataObjectRead(kTransformObject | kObjectPointer, &t, stream);
    if (!t)
        return status;
    if (Held(p)) {
        RlTransformRelease(t);
        return status | 2;
    }
    const LtStatus stored = Store(p, t);
    if (stored & 2)
        RlTransformRelease(t);
    return status | stored;
}

// The value is the transform record a child "Transform" handed up; the
// property takes it.
LtStatus ArchiveRead(LtPrimitive p, RlArchiveValue *value)
{
    if (!value || value->code != static_cast<int32_t>(kTransformObject) || !value->value)
        return 2;
    if (Held(p))
        return 2;
    auto *t = static_cast<LtTransform>(value->value);
    const LtStatus stored = Store(p, t);
    if (!(stored & 2))
        *value = RlArchiveValue{};
    return stored;
}

LtStatus ArchiveWrite(LtPrimitive p, LcWriter *writer)
{
    return RlArchiveWriteByTagCode(kTransformObject | LcTagIntBase::kShared, writer, 0, 0,
                                   LiPrimitiveGetTransform(p));
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// A transform held only by its caller runs its first update here.
bool HeldByCallerOnly(LtTransform t)
{
    return t->references == 1 || (t->references == 0 && (t->flags & kLiTransformDestroyed));
}

} // namespace

// Declares the transform property and sets its callbacks; nothing to do
// while the primitive model's property tables are not there. A property
// declared by an earlier initialise is taken as it is.
LtStatus RlTransformPropertyDeclare()
{
    LtNat32 type = 0, count = 0;
    if (LiPropertyEnquire(LI_PROP_PRIM_TRANSFORM, nullptr, &type, &count, nullptr) != 0) {
        char name[64];
        std::snprintf(name, sizeof name, "lixform:%s:%d", "transform", 291);
        if (LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1) != LI_PROP_PRIM_TRANSFORM)
            return 0;
    } else if (type != LtTypeGenericPtr || count != 1) {
        return kRlXformRefused;
    }
    const struct
    {
        LtNat32 code;
        LtFunc function;
    } rows[] = {{2, Fn(PropertyInit)}, {5, Fn(PropertyDestroy)}, {4, Fn(PropertyGet)},
                {1, Fn(PropertyCopy)}, {3, Fn(PropertyDebug)},   {28, Fn(StreamRead)},
                {32, Fn(StreamWrite)}, {36, Fn(ArchiveRead)},    {40, Fn(ArchiveWrite)}};
    LtStatus status = 0;
    for (const auto &r : rows)
        status |= LiPropertySetCallBack(LI_PROP_PRIM_TRANSFORM, r.code, r.function);
    return status;
}

LtStatus LiPrimitiveSetTransform(LtPrimitive p, LtTransform t)
{
    if (!p)
        return kRlXformRefused;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    LiBoundsReset();
    if ((flags & kRlPrimTypeMask) == kRlTypeGroup &&
        !(g_rlXformClasses && g_rlXformClasses->groupTransform)) {
        auto *ring =
            static_cast<RlGenericReference *>(RlModelLink(p, RlPrimitiveRecord(p), LI_PROP_PRIM_PREFS));
        if (!ring)
            return 0;
        if (t_groupDepth >= kGroupDepthCap)
            return kRlXformRefused;
        ++t_groupDepth;
        LtStatus status = 0;
        RlGenericReference *n = ring->next;
        do {
            if (n->data && n->data != p)
                status = LiPrimitiveSetTransform(static_cast<LtPrimitive>(n->data), t);
            n = n->next;
        } while (n != ring->next && !(status & 2));
        --t_groupDepth;
        return status;
    }
    if (t && t->transformClass->kind != kRlXformKindIdentity && HeldByCallerOnly(t)) {
        LtInt32 count = 0;
        if (t->transformClass->update && (t->transformClass->update(t, &count) & 2))
            t->flags |= kLiTransformInvalid;
    }
    if (LiTransformGetType(t) & kProjective)
        return kRlXformRefused;
    LtStatus read = 0;
    LtTransform old = Held(p, &read);
    if (read & 2)
        old = nullptr;
    if (old == t)
        return read;
    // The new one gains the property's reference before the old one lets
    // go, so a transform the two share is never freed in between.
    if (t)
        ++t->references;
    const LtStatus written = Store(p, t);
    if (written & 2) {
        if (t)
            --t->references;
        return read | written;
    }
    RlTransformRelease(old);
    // The primitive's own flag, a group's too (the model's flag calls pass
    // a group's flags to its members).
    p->flags = t ? (p->flags | kHasTransform) : (p->flags & ~kHasTransform);
    return read | written;
}

LtTransform LiPrimitiveGetTransform(LtPrimitive p)
{
    return p ? Held(p) : nullptr;
}
