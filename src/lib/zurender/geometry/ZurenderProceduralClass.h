// ZurenderProceduralClass: the callbacks of the kit procedural class through
// which the kit asks for a fragment's bounds and, only when it renders, its
// triangles. The fragment is the procedural primitive's data word; nothing
// is cached here, the kit may ask any number of times.
#pragma once

#include "lisystem.h"

class LcOaFragment;
struct LtReference;
struct _LtContents;
struct _LtPrimitive;
struct _LtProceduralClass;

class ZurenderProceduralClass
{
public:
    // The kit's callback codes of a procedural class that are set here.
    enum : LtNat32
    {
        kBoundsCode = 1,
        kQueryCode = 2,
        kGeometryCode = 3
    };
    // Primitive flag of everything built on the kit's demand.
    static constexpr unsigned kDemandFlags = 1024;

    // Registers the three callbacks on the class: 0.
    static LtStatus RegisterProceduralCallbacks(_LtProceduralClass *procedural);

    // The geometry's box moved by its origin offset becomes the primitive's
    // bounds: 0, or 2 without a primitive or fragment.
    static LtStatus ProceduralBounds(_LtPrimitive *primitive, void *fragment);
    // 0 for a value that is not 0, else 2.
    static LtStatus ProceduralQuery(void *value, void *data);
    // The fragment's triangles with the primitive's own transform and the
    // session's material and texture space; null for a fragment that is
    // fully clipped or builds nothing.
    static LtReference *ProceduralGeometry(_LtPrimitive *primitive, void *fragment, _LtContents *contents,
                                           LtNat32 flags);

private:
    ZurenderProceduralClass() = delete;
};
