// Scene bounds and world bounds. The scene box is the box of every
// primitive of the current geometry, each placed by its transform; it is
// worked out once and kept until the list, the geometry state's context or a
// primitive's bounds change, or until an application sets a box of its own.
#include "ge_model.h"
#include "ge_primptr.h"

#include <cstring>

// The geometry state and its lists are a part of the geometry module built
// beside the primitive model.
struct _LtGeometryState;
struct _LtTransform;
LI_EXPORT LtStatus LiGeometryStateGetContext(_LtGeometryState *state, LtNat32 *context);
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtReference *LiRenderPrimitiveListGet(void);
LI_EXPORT LtStatus LiRenderPrimitiveListRelease(void);

namespace
{

// The transforms module's bounds operation, borrowed through the kit's
// callback table.
constexpr LtNat32 kTransformBoundsCallBack = 0xF0002;
typedef LtStatus (*TransformBoundsFunc)(double out[6], const double bounds[6], _LtTransform *transform);

constexpr LtNat32 kRlPrimTransformed = 0x200;
constexpr LtStatus kNoBounds = 0x20000012;
// A damaged ring that never comes round again is not walked for ever.
constexpr LtNat32 kLongestList = 0x7FFFFFFF;

double g_sceneBounds[6] = {};
bool g_sceneBoundsValid = false;

// Contexts whose geometry is the render list (shadow, classified and
// filtered views); every other context takes the input list as it is.
bool UsesRenderList(LtNat32 context)
{
    return context == 1 || context == 6 || context == 7;
}

void Merge(double box[6], const double other[6], bool first)
{
    for (int a = 0; a < 3; ++a) {
        if (first || other[2 * a] < box[2 * a])
            box[2 * a] = other[2 * a];
        if (first || other[2 * a + 1] > box[2 * a + 1])
            box[2 * a + 1] = other[2 * a + 1];
    }
}

} // namespace

// The primitive's box in world space: its own box, placed by its transform
// when it has one (flag 0x200). Without the transforms module the box is
// taken as it is. A failure of either step is returned with out untouched.
LtStatus RlPrimitiveGetWorldBounds(LtPrimitive p, double *out)
{
    if (!p || !out)
        return 16;
    double box[6];
    LtStatus status = LiPrimitiveGetBounds(p, box);
    if (status != 0)
        return status;
    if (p->flags & kRlPrimTransformed) {
        auto *transform = static_cast<_LtTransform *>(RlPrimPropertyObject(p, LI_PROP_PRIM_TRANSFORM));
        auto place = reinterpret_cast<TransformBoundsFunc>(LiCallBackGet(kTransformBoundsCallBack));
        if (transform && place) {
            double placed[6];
            status = place(placed, box, transform);
            if (status != 0)
                return status;
            std::memcpy(box, placed, sizeof box);
        }
    }
    std::memcpy(out, box, sizeof box);
    return 0;
}

LtStatus LiBoundsSet(const double *bounds)
{
    if (!bounds)
        return 16;
    std::memcpy(g_sceneBounds, bounds, sizeof g_sceneBounds);
    g_sceneBoundsValid = true;
    return 0;
}

LtStatus LiBoundsReset(void)
{
    g_sceneBoundsValid = false;
    return 0;
}

// The kept box, else the box of the current geometry: the render list in
// the contexts that render a filtered list, else the input list. No state,
// no list, or a list of which no primitive gives a box answers 0x20000012
// (with the lookup's failure ORed in) and leaves out and the kept box as
// they were: a box from an earlier scene is never handed out as this one's.
LtStatus LiBoundsGet(double *out)
{
    if (!out)
        return 16;
    if (g_sceneBoundsValid) {
        std::memcpy(out, g_sceneBounds, sizeof g_sceneBounds);
        return 0;
    }
    LtNat32 context = 0;
    const LtStatus lookup = LiGeometryStateGetContext(nullptr, &context);
    if (lookup != 0)
        return kNoBounds | lookup;
    const bool rendered = UsesRenderList(context);
    RlGenericReference *ring = RlRing(rendered ? LiRenderPrimitiveListGet() : LiPrimitiveListGet());
    double box[6];
    bool first = true;
    if (ring) {
        RlGenericReference *n = ring->next;
        for (LtNat32 walked = 0; walked < kLongestList; ++walked) {
            double one[6];
            if (n->data && RlPrimitiveGetWorldBounds(static_cast<LtPrimitive>(n->data), one) == 0) {
                Merge(box, one, first);
                first = false;
            }
            if (n == ring)
                break;
            n = n->next;
        }
    }
    if (rendered)
        LiRenderPrimitiveListRelease();
    if (first)
        return kNoBounds;
    std::memcpy(g_sceneBounds, box, sizeof box);
    g_sceneBoundsValid = true;
    std::memcpy(out, box, sizeof box);
    return 0;
}

LtStatus RlBoundsInitialise(void)
{
    std::memset(g_sceneBounds, 0, sizeof g_sceneBounds);
    g_sceneBoundsValid = false;
    return 0;
}
