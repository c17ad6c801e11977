/*
 * Answers the kit's callbacks for a procedural primitive that stands for one fragment. The bounds
 * come from the fragment's local box alone; triangles are built only in the geometry callback,
 * with the primitive's transform and what the current session supplies. Box and triangles both
 * carry the geometry's origin offset, and must go on doing so to stay in the same place.
 */
#include "geometry/ZurenderProceduralClass.h"

#include "fragment/LcOaFragment.h"
#include "geometry/BuildFragmentGeometry.h"
#include "ligeom.h"
#include "lishaddb.h"
#include "lixform.h"
// The kit library binds transforms to primitives.
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"
#include "paged/ZuglGeomRef.h"
#include "session/ZurenderSession.h"

LtStatus ZurenderProceduralClass::RegisterProceduralCallbacks(_LtProceduralClass *procedural)
{
    // The cast drops the signature, so the compiler cannot notice a code paired with the wrong
    // function; each code must stay with its own callback.
    LiProceduralClassSetCallBack(procedural, kBoundsCode, reinterpret_cast<LtFunc>(&ProceduralBounds));
    LiProceduralClassSetCallBack(procedural, kQueryCode, reinterpret_cast<LtFunc>(&ProceduralQuery));
    LiProceduralClassSetCallBack(procedural, kGeometryCode, reinterpret_cast<LtFunc>(&ProceduralGeometry));
    return 0;
}

LtStatus ZurenderProceduralClass::ProceduralBounds(_LtPrimitive *primitive, void *data)
{
    auto *fragment = static_cast<LcOaFragment *>(data);
    if (!primitive || !fragment)
        return 2;
    const ZuglGeomRef *ref = fragment->GetGeomRef();
    const LcLVec3f offset = ref ? ref->GetUserOffset() : LcLVec3f(0.0, 0.0, 0.0);
    const LcLBox3f box = fragment->GetLocalBox().TranslatedBy(offset);
    // The kit's order is minimum then maximum per axis: a box (0,0,0) to (1,2,3) with offset
    // (10,0,0) gives 10, 11, 0, 2, 0, 3.
    const double bounds[6] = {box.GetMin()[0], box.GetMax()[0], box.GetMin()[1],
                              box.GetMax()[1], box.GetMin()[2], box.GetMax()[2]};
    LiPrimitiveSetBounds(primitive, bounds);
    return 0;
}

LtStatus ZurenderProceduralClass::ProceduralQuery(void *value, void *)
{
    return value ? 0 : 2;
}

LtReference *ZurenderProceduralClass::ProceduralGeometry(_LtPrimitive *primitive, void *data, _LtContents *,
                                                         LtNat32)
{
    auto *fragment = static_cast<LcOaFragment *>(data);
    if (!fragment || (fragment->GetFlags() & ZurenderSession::kFullyClipped))
        return nullptr;
    _LtTransform *transform = primitive ? LiPrimitiveGetTransform(primitive) : nullptr;
    _LtMaterial *material = nullptr;
    _LtShader *space = nullptr;
    // Without a session both stay null and the geometry is still built.
    if (ZurenderSession *session = ZurenderSession::GetInstance()) {
        material = session->MaterialForFragment(fragment);
        space = session->TextureSpaceForFragment(fragment);
    }
    LtReference *result = BuildFragmentGeometry(fragment, transform, material, space, kDemandFlags);
    if (space)
        LiShaderDestroy(space);
    // Every piece was made for this expansion: announced so, it goes with
    // the ring a render retains on the primitive, as well as when an
    // unretained expansion is contracted.
    if (primitive && result) {
        const auto *ring = reinterpret_cast<const RlGenericReference *>(result);
        // The references form a ring, so the walk ends on returning to its first node, not at
        // null. Testing after the step lets a ring of one node, whose next is itself, be visited
        // once.
        const RlGenericReference *node = ring->next;
        do {
            if (node->data)
                LiPrimitiveExpandUpdate(primitive, static_cast<_LtPrimitive *>(node->data), 1);
            node = node->next;
        } while (node != ring->next);
    }
    return result;
}
