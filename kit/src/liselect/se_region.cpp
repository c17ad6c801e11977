// The primitives inside, or crossing, a region of the view: a view pushed
// with the region as its viewport, each primitive of the list classified by
// its projected box and then by its projected, clipped polygons (or its
// expansion's members), and references to the selected ones.
#include "ge_model.h"
#include "lixform.h"
#include "se_vars.h"
#include "xf_procl.h"

#include <cmath>
#include <cstring>

// Selects primitives by region. RlPrimitivePickRegion pushes a view, sets its clipping and
// viewport, evaluates it, and lets RegionTest judge each primitive in the list. RegionTest settles
// what it can from the projected box, then recurses through an expansion's members or hands over
// to PolygonsTest, which clips polygons one by one. The projection and clipping calls take no view
// argument, so the pushed view must stay in place until the walk is over.
struct _LtView;
LI_EXPORT _LtView *LiViewPush(void);
LI_EXPORT LtStatus LiViewPop(void);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiViewSetClipping(_LtView *view, double nearDistance, double farDistance);
LI_EXPORT LtStatus LiViewAutoClipping(_LtView *view);
LI_EXPORT LtStatus LiViewSetViewport(_LtView *view, const double *region, LtNat32 mode);
LI_EXPORT LtStatus LiViewProjectBoundsToImage(const double *bounds, int32_t *rectangle);
LI_EXPORT LtNat32 LiPrimitiveProject(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPolygonClip(LtPrimitive primitive, void *polygon);

namespace
{

// These travel as statuses; RlPrimitivePickRegion treats any other answer as an error and stops.
constexpr LtStatus kSelected = 0, kNotSelected = 2;
constexpr LtNat32 kBoundsOnly = 0x1, kCrossing = 0x2;
constexpr int kDeepestRegion = 64;
constexpr LtNat32 kLongestRing = 1u << 26;

enum class Clip
{
    Inside,
    Partly,
    Outside
};

RlGenericReference *Link(LtPrimitive p, void *polygon, LtNat32 id)
{
    return static_cast<RlGenericReference *>(RlModelLink(p, polygon, id));
}

// Whether two vertex rings name the same vertices in the same order.
bool SameRing(RlGenericReference *a, RlGenericReference *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Vertices are compared by address, so equal positions in different vertices do not match.
    RlGenericReference *x = a->next, *y = b->next;
    LtNat32 walked = 0;
    do {
        if (x->data != y->data)
            return false;
        x = x->next;
        y = y->next;
    } while (x != a->next && y != b->next && ++walked < kLongestRing);
    // Both walks must be back at their start together: a ring of four and one of five differ even
    // if the first four vertices agree.
    return x == a->next && y == b->next;
}

Clip Classify(LtPrimitive p, void *polygon)
{
    if (!LiPolygonClip(p, polygon))
        return Clip::Outside;
    RlGenericReference *clipped = Link(p, polygon, LI_PROP_POLY_VREFSCLIP);
    if (!clipped)
        return Clip::Outside;
    // Clipping is recognised by its effect on the ring: unchanged vertices mean that nothing was
    // cut off.
    return SameRing(clipped, Link(p, polygon, LI_PROP_POLY_VREFS)) ? Clip::Inside : Clip::Partly;
}

LtStatus PolygonsTest(LtPrimitive p, LtNat32 mode)
{
    const bool crossing = mode & kCrossing;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const bool oneSided = !(flags & 0x40);
    // The sidedness is changed before projecting and put back at the end, so no path between the
    // two may return early.
    if (oneSided)
        LiPrimitiveSetSidedness(p, 1);
    const LtNat32 projected = LiPrimitiveProject(p);
    LtStatus answer = kNotSelected;
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    // A zero projection is an error only if there are polygons; a primitive without any is just
    // not selected.
    if (!projected && first) {
        answer = kRlSelectRefused;
    } else if (first) {
        // The first polygon often settles the answer. Two cases stay open: inside so far when all
        // must be inside, and outside so far when crossing is enough.
        const Clip expected = Classify(p, first);
        bool decided = false;
        if (expected == Clip::Inside && crossing) {
            answer = kSelected, decided = true;
        } else if (expected == Clip::Partly) {
            answer = crossing ? kSelected : kNotSelected, decided = true;
        } else if (expected == Clip::Outside && !crossing) {
            answer = kNotSelected, decided = true;
        }
        LtNat32 walked = 0;
        for (void *polygon = RlModelNext(p, first, LI_PROP_POLY_NEXT);
             !decided && polygon && polygon != first && ++walked < kLongestRing;
             polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT)) {
            // In either open case one differing polygon decides. While crossing, it is at least
            // partly inside, so the primitive is selected; otherwise it sticks out, so it is not.
            if (Classify(p, polygon) != expected) {
                answer = crossing ? kSelected : kNotSelected;
                decided = true;
            }
        }
        if (!decided)
            answer = expected == Clip::Inside ? kSelected : kNotSelected;
    }
    if (oneSided)
        LiPrimitiveSetSidedness(p, 0);
    return answer;
}

LtStatus RegionTest(LtPrimitive p, LtNat32 mode, int depth)
{
    double box[6];
    if (LiPrimitiveGetBounds(p, box) & 2)
        return kNotSelected;
    if (LiPrimitiveGetFlags(p) & 0x200) {
        LtTransform t = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(p) : nullptr;
        double moved[6];
        if (t && LiTransformBounds(moved, box, t) == 0)
            std::memcpy(box, moved, sizeof moved);
    }
    int32_t rectangle[4] = {};
    const LtStatus where = LiViewProjectBoundsToImage(box, rectangle);
    // Results 2 and 0 settle the matter from the box alone; anything else goes on to the finer
    // tests.
    if (where == 2)
        return kSelected;
    if (where == 0)
        return kNotSelected;
    // With only the box to go by, an undecided box counts as crossing but not as inside.
    if (mode & kBoundsOnly)
        return mode & kCrossing ? kSelected : kNotSelected;
    if (depth < kDeepestRegion) {
        LtReference *members = LiPrimitiveExpand(p, nullptr, 2);
        if (auto *ring = reinterpret_cast<RlGenericReference *>(members)) {
            LtStatus answer = kNotSelected;
            RlGenericReference *n = ring->next;
            do {
                // An empty node counts as not selected, so it fails the whole group when all
                // members must be inside.
                answer =
                    n->data ? RegionTest(static_cast<LtPrimitive>(n->data), mode, depth + 1) : kNotSelected;
                // Crossing needs one selected member and stops at the first; otherwise the first
                // member that is not selected ends the walk.
                if (mode & kCrossing ? answer == kSelected : answer != kSelected)
                    break;
                n = n->next;
            } while (n != ring->next);
            // Reached by each way out of the loop, so the expansion is given back before the
            // answer is returned.
            LiPrimitiveReferenceContract(members);
            return answer;
        }
    }
    return PolygonsTest(p, mode);
}

} // namespace

LtStatus RlPrimitivePickRegion(const double *region, double nearDistance, double farDistance, LtNat32 mode,
                               LtReference **out)
{
    if (!region || !out)
        return kRlSelectRefused;
    *out = nullptr;
    _LtView *view = LiViewPush();
    if (!view)
        return kRlSelectNoMemory;
    LtStatus status = 0;
    // Nearly equal distances, such as 0 and 0, ask for automatic clipping. A far distance clearly
    // below the near one sets nothing, so the pushed view keeps the clipping it has.
    if (std::fabs(nearDistance - farDistance) >=
        (std::fabs(nearDistance) + std::fabs(farDistance) + 1) * 1e-5) {
        if (farDistance > nearDistance)
            status = LiViewSetClipping(view, nearDistance, farDistance);
    } else {
        status = LiViewAutoClipping(view);
    }
    if (status == 0)
        status = LiViewSetViewport(view, region, 6);
    // The evaluation comes after clipping and viewport are set, so that the projections below work
    // with them.
    if (status == 0)
        status = LiViewEvaluate(view);
    if (status != 0) {
        // The view has been pushed by now, so each return from here on must pop it.
        LiViewPop();
        return status;
    }
    auto *list = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
    if (list) {
        RlGenericReference *n = list->next;
        LtNat32 walked = 0;
        do {
            if (n->data) {
                auto *p = static_cast<LtPrimitive>(n->data);
                const LtStatus answer = RegionTest(p, mode, 0);
                if (answer == kSelected) {
                    LtReference *node = LiPrimitiveReferenceCreate(p);
                    if (!node) {
                        status = kRlSelectNoMemory;
                        break;
                    }
                    *out = LiPrimitiveReferenceAppend(*out, node);
                } else if (answer != kNotSelected) {
                    status = answer;
                    break;
                }
            }
            n = n->next;
        } while (n != list->next && ++walked < kLongestRing);
    }
    // Only statuses with bit 2 set count as failure. The references gathered so far are then
    // dropped, so a failing call does not hand out a partial ring.
    if (status & 2) {
        LiPrimitiveReferenceDestroy(*out, 0);
        *out = nullptr;
    }
    LiViewPop();
    return status & 2 ? status : 0;
}
