// Mouse picking and targets: the pick ray and intersection, the mouse
// target with its handles, the drag surface and drag frame, and the target
// operations of the mouse table (scale, move and rotate the target, drag,
// slide and place its handle).
//
// A pick casts the ray through the current pixel over the view's own
// primitives (through the geometry selection) and, when asked, over the
// drag surface. Every hit lies in front of the ray's origin, and a sphere
// drag keeps its handle on the sphere: the polar angle is clamped and the
// turning axis at a pole is never zero.
#include "sn_mouse.h"

#include "sn_api.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_mhelp.h"
#include "sn_notfy.h"
#include "sn_plist.h"
#include "sn_vars.h"

#include <cmath>
#include <cstring>
#include <new>

// The view module's projections, which the library holds beside this
// module; programs over the view stand-ins may leave them out.
LI_EXPORT LtStatus LiViewProjectImageToWorld(const int32_t *pixel, double *point, double *direction)
    __attribute__((weak));
// A weak function that no linked module defines has a null address, so the projections are tested
// before they are called. Without those tests a program that leaves them out would jump to address
// zero instead of getting kBadArgument.
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen) __attribute__((weak));
LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world) __attribute__((weak));
// The transforms module's constructors, the primitive model's bounds and
// the geometry selection's rays.
LI_EXPORT LtStatus LiTransformRotateAxis(LtTransform transform, const double centre[3], const double axis[3],
                                         double degrees);
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const double vector[3]);
LtStatus RlPrimitiveGetWorldBounds(_LtPrimitive *primitive, double *bounds);
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *list);
struct _LtIntersection;
LI_EXPORT LtStatus LiIntersectionPickRay(const double *origin, const double *direction, LtNat32 flags,
                                         LtReference **out);
LI_EXPORT LtStatus LiIntersectionGetData(_LtIntersection *intersection, LtNat32 item, LtData *out);
LI_EXPORT LtStatus LiIntersectionReferenceDestroy(LtReference *ring, LtNat32 destroyIntersections);
// The geometry selection's primitives under a pixel and inside a region,
// and the primitive model's reference rings.
LI_EXPORT LtReference *LiPrimitivePick(LtNat32 x, LtNat32 y);
LI_EXPORT LtStatus RlPrimitivePickRegion(const double *region, double nearDistance, double farDistance,
                                         LtNat32 mode, LtReference **out);
LI_EXPORT LtReference *LiPrimitiveReferenceRemove(LtReference *ring, LtReference **removed);
LtNat32 RlGeometryChangeStamp();

using namespace rlmouse;

namespace
{

// Square pixels within which a handle counts as under the cursor.
constexpr double kHandleReach = 100;
// A distance this large stands for "measure along the ray".
constexpr double kUnmeasured = 1e20;
// The three handle points of an entity, in the order NearestHandle measures them. The first is the
// one RlMouseOpPlaceHandle falls back on and the one a pick with flag 0x400000 makes current.
constexpr LtNat32 kHandleFirst = 0x8048, kHandleSecond = 0x8049, kHandleThird = 0x8020;
// kHandleNormal goes with the first handle when it is placed, kPressNormal is written by the press
// on a kind 1 target, and kTransformVariable holds the transform pointer that ApplyTransform reads
// and replaces.
constexpr LtNat32 kHandleNormal = 0x804A, kTransformVariable = 0x804B, kPressNormal = 0x804C;
constexpr LtNat32 kTypeDoublePoint = 42, kTypeDoubleVector = 43;

uintptr_t Pick(RlSessionViewMouse *m, LtNat32 flags, bool notify)
{
    return RlSessionViewMousePick(m, flags, notify);
}

// ---- Entity variables of the target ----------------------------------------------

LtStatus GetHandle(RlSessionViewMouse *m, LtNat32 variable, LtData *out)
{
    // Handles are variables of an entity, so a target that is a bare primitive or the selection
    // has none and is refused here and in SetHandle.
    if (!m->targetEntity)
        return kBadArgument;
    return LiEntityGetVariable(m->targetEntity, variable, out);
}
LtStatus SetHandle(RlSessionViewMouse *m, LtNat32 variable, LtNat32 type, const double *v)
{
    if (!m->targetEntity)
        return kBadArgument;
    LtData d{};
    d.type = type;
    Copy3(d.value.v, v);
    return LiEntitySetVariable(m->targetEntity, variable, &d);
}

// ---- Target operations --------------------------------------------------------------

LtStatus TargetPress(RlSessionViewMouse *m);

bool HasTarget(const RlSessionViewMouse *m)
{
    // A kind 6 target carries no pointer of its own: it stands for the view's selection in use,
    // which is looked up when a transform or the bounds are needed. The kind alone therefore
    // counts as a target.
    return m->targetEntity || m->targetPrimitive || m->targetKind == 6;
}

// The common start of 14, 15, 16, 21 and 22 on any call but the press:
// 1 to go on, else the status to answer.
bool TargetStep(RlSessionViewMouse *m, LtNat32 flags, LtNat32 complete, LtStatus *status)
{
    *status = 0;
    // A missing target is an error even on a call that is no drag, while a call without the drag
    // flag over an existing target ends with status 0 and does nothing.
    if (!HasTarget(m)) {
        *status = kBadArgument;
        return false;
    }
    if (!(flags & kDrag))
        return false;
    // The new ray must come before the work of the operation: it drops the intersection of the
    // last call and gives RlMousePickSurface its ray. A cursor outside the image fails here, so
    // such a drag leaves the target where it is. Bit 0x2 of a status is what counts as failure;
    // other nonzero values pass.
    if (LtStatus s = RlMousePickRay(m); s & 2) {
        *status = s;
        return false;
    }
    // The bit is set by the press, or by the set functions when actual points were given. Without
    // it the centre, normal, origin or direction may still be zeros standing in for a code, and
    // the drag would compute with them.
    if (!(m->status & complete)) {
        *status = kBadArgument;
        return false;
    }
    return true;
}

// The start every target operation but 23 shares: a press prepares the
// target (Target press); any other call goes on only as a drag over a
// complete surface or frame. The record to go on with, or none with the
// status to answer.
RlSessionViewMouse *TargetOperation(LtNat32 flags, LtNat32 complete, LtStatus *status)
{
    *status = 0;
    RlSessionViewMouse *m = Current();
    if (!m)
        return nullptr;
    // The press never reaches the operation's own code; it goes to TargetPress, which works out
    // what the following drags use. The null answer tells the caller to return the status as it
    // is.
    if (flags & kPress) {
        *status = TargetPress(m);
        return nullptr;
    }
    return TargetStep(m, flags, complete, status) ? m : nullptr;
}

// w of the drag vector: the move of the cursor in the world at the depth
// of the frame's origin.
LtStatus ScreenToFrame(RlSessionViewMouse *m, double w[3])
{
    // Both projections are needed, one to find the depth and one to come back to the world, so the
    // absence of either ends the step before the current view is touched.
    if (!LiViewProjectWorldToScreen || !LiViewProjectScreenToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    double screen[4] = {};
    if (LtStatus status = LiViewProjectWorldToScreen(m->frameOrigin, screen); status & 2)
        return status;
    // The division by the fourth component gives the depth: 3 over 4 is 0.75. An origin at or
    // behind the eye has no usable quotient and takes the middle depth, 0.5.
    double depth = screen[3] < kTiny ? 0.5 : screen[2] / screen[3];
    // Written as a negated range so that a depth that is not a number also falls back to 0.5,
    // along with depths outside the clipping range.
    if (!(depth >= 0 && depth <= 1))
        depth = 0.5;
    // Held as doubles so that the divisions below keep their fraction: pixel 160 of a width of 640
    // is 0.25, where integer division would give 0.
    const double width = m->record->width, height = m->record->height;
    const double before[4] = {m->previous[0] / width, m->previous[1] / height, depth, 1};
    const double after[4] = {m->current[0] / width, m->current[1] / height, depth, 1};
    double a[4] = {}, b[4] = {};
    if (LtStatus status = LiViewProjectScreenToWorld(before, a); status & 2)
        return status;
    if (LtStatus status = LiViewProjectScreenToWorld(after, b); status & 2)
        return status;
    for (int i = 0; i < 3; ++i)
        w[i] = b[i] - a[i];
    return 0;
}

// The length of the move comes from the view's bounds and the drag amount, its sign from the
// cursor's move in the world. With bounds 4 wide in x, direction (1, 0, 0) and d.r 0.25 the target
// moves by 1 along x, or by -1 when the cursor went the other way.
LtStatus DragVector(RlSessionViewMouse *m, int32_t dx, int32_t dy, double out[3])
{
    const Drag d = DragOf(m, dx, dy);
    const double *b = m->record->bounds;
    const double e[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    const double *dir = m->frameDirection;
    double w[3];
    if (LtStatus status = ScreenToFrame(m, w); status & 2)
        return status;
    // The direction's length enters here and again in the product below, so a unit direction is
    // expected: one of length 2 would give four times the move.
    double k = d.r * std::fabs(Dot(e, dir));
    // The absolute value above threw the sign away; it is taken from w, so the target follows the
    // cursor whichever way the frame's direction happens to point.
    if (Dot(w, dir) < 0)
        k = -k;
    for (int i = 0; i < 3; ++i)
        out[i] = dir[i] * k;
    return 0;
}

// Adds a transform to what the primitive already has. The argument stays the caller's, which lets
// ApplyTransform pass the same one to each primitive of a selection.
LtStatus PrimitiveTransform(_LtPrimitive *primitive, LtTransform transform)
{
    if (!LiPrimitiveSetTransform)
        return kBadArgument;
    LtStatus status = 0;
    if (LtTransform own = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(primitive) : nullptr) {
        // The concatenation works on a copy, so a failure in it leaves the primitive's own
        // transform as it was. The copy is destroyed below whether or not the primitive took it.
        LtTransform copy = LiTransformCopy(own);
        if (!copy)
            return kNoMemory;
        status = LiTransformConcatenate(copy, transform);
        if (!(status & 2))
            status = LiPrimitiveSetTransform(primitive, copy);
        LiTransformDestroy(copy);
    } else {
        status = LiPrimitiveSetTransform(primitive, transform);
    }
    return status;
}

// Applies a transform to the target and destroys it on every path.
LtStatus ApplyTransform(RlSessionViewMouse *m, LtTransform t)
{
    struct Release
    {
        LtTransform t;
        ~Release()
        {
            if (t)
                LiTransformDestroy(t);
        }
    } release{t};
    // The order matters when both pointers are set, as they are after a target entity with a
    // primitive was chosen: the entity takes the transform and the primitive is left alone, so the
    // move is not applied twice.
    if (m->targetEntity) {
        LtData current{};
        if (LtStatus status = LiEntityGetVariable(m->targetEntity, kTransformVariable, &current); status & 2)
            return status;
        // A null pointer means that the entity has no transform yet; then t alone becomes the new
        // value.
        if (current.value.ptr)
            if (LtStatus status = LiTransformConcatenate(t, static_cast<LtTransform>(current.value.ptr));
                status & 2)
                return status;
        const LtData value = RlDataPointer(t);
        return LiEntitySetVariable(m->targetEntity, kTransformVariable, &value);
    }
    if (m->targetPrimitive)
        return PrimitiveTransform(m->targetPrimitive, t);
    if (m->targetKind == 6) {
        LtReference *selection = RlSessionViewCurrentSelection(m->record);
        if (!selection)
            return kBadArgument;
        LtStatus status = 0;
        LtReference *node = selection;
        do {
            // The statuses are gathered with an or, so one primitive that fails does not stop the
            // rest of the selection from being transformed, yet its failure bit still reaches the
            // caller.
            status |= PrimitiveTransform(static_cast<_LtPrimitive *>(node->object), t);
            node = node->next;
        } while (node && node != selection);
        return status;
    }
    return 0;
}

// A new transform made by `build` (destroyed when that fails), applied to
// the target.
template <typename Build>
LtStatus ApplyNewTransform(RlSessionViewMouse *m, Build build)
{
    LtTransform t = LiTransformCreate();
    if (!t)
        return kNoMemory;
    // Until this succeeds the transform belongs to this function and is destroyed here. Afterwards
    // ApplyTransform takes it over, so it must not be destroyed again after the call below.
    if (LtStatus status = build(t); status & 2) {
        LiTransformDestroy(t);
        return status;
    }
    return ApplyTransform(m, t);
}

} // namespace

LtStatus RlMouseOpScaleTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    // Left without a value because TargetOperation writes it first on each of its paths.
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    const Drag d = DragOf(m, dx, dy);
    // Moving one way shrinks and the other grows: with d.r 0.1 the value handed to Factor is 0.9
    // for a positive Y and 1.1 otherwise. A Y of zero takes the growing side.
    const double f = Factor(d.Y > 0 ? 1 - d.r : 1 + d.r);
    double matrix[16];
    // The same factor on the three axes about the frame's origin, so that point stays fixed and
    // the target keeps its proportions.
    if (LtStatus s = LiMatrixCreateScale(matrix, nullptr, m->frameOrigin, f, f, f); s & 2)
        return s;
    LtTransform t = LiTransformDefine(matrix);
    if (!t)
        return kNoMemory;
    return ApplyTransform(m, t);
}

LtStatus RlMouseOpMoveTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double v[3];
    if (LtStatus s = DragVector(m, dx, dy, v); s & 2)
        return s;
    // The vector is captured by reference, which holds because ApplyNewTransform calls the lambda
    // before it returns.
    return ApplyNewTransform(m, [&v](LtTransform t) { return LiTransformTranslate(t, v); });
}

LtStatus RlMouseOpRotateTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double w[3], c[3], v[3] = {};
    if (LtStatus s = ScreenToFrame(m, w); s & 2)
        return s;
    // The cross product of the cursor's move and the axis tells on which side of the axis the
    // cursor passed; compared with the view vector in v it gives the sign of the turn.
    Cross(w, m->frameDirection, c);
    const double s = Length(c);
    ParameterVector(ViewOf(m), 23, v, 3);
    // No more than the sign of this angle is used. A move exactly along the axis gives a zero
    // cross product, whose dot product of 0 counts as positive, so the angle is 0 or pi and the
    // turn is negative.
    const double a = std::atan2(Dot(c, v) >= 0 ? s : -s, Dot(w, m->frameDirection));
    const double r = DragOf(m, dx, dy).r;
    // The size of the turn comes from the drag amount, in degrees: with r 0.25 the target turns by
    // 45 when a is negative, else by -45.
    const double turn = a < 0 ? r * 180 : r * -180;
    return ApplyNewTransform(m, [m, turn](LtTransform t) {
        return LiTransformRotateAxis(t, m->frameOrigin, m->frameDirection, turn);
    });
}

LtStatus RlMouseOpDragHandle(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseSurfaceComplete, &status);
    if (!m)
        return status;
    // A sphere drag turns the stored handle by the drag distances, while a plane drag puts the
    // handle where the new pick ray meets the plane.
    if ((m->surfaceKind & 0xFF) == 2)
        status = RlMouseSphereDrag(m, dx, dy);
    else
        status = RlMousePickSurface(m);
    if (status & 2)
        return status;
    // A plane drag without a handle still leaves the new intersection in the record and succeeds;
    // a sphere drag without one was already refused in RlMouseSphereDrag.
    if (!m->handle)
        return 0;
    // The intersection exists here: TargetStep cleared the old one with its ray, so a success
    // above means that a new one was set.
    return SetHandle(m, m->handle, kTypeDoublePoint, m->intersection->point);
}

LtStatus RlMouseOpSlideHandle(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double v[3];
    if (LtStatus s = DragVector(m, dx, dy, v); s & 2)
        return s;
    if (!m->handle)
        return 0;
    LtData value{};
    if (LtStatus s = GetHandle(m, m->handle, &value); s & 2)
        return s;
    // The slide is relative to the stored position, not to the cursor, so successive drags add up:
    // a handle at (1, 2, 3) with a move of (0.5, 0, 0) goes to (1.5, 2, 3).
    const double moved[3] = {value.value.v[0] + v[0], value.value.v[1] + v[1], value.value.v[2] + v[2]};
    return SetHandle(m, m->handle, kTypeDoublePoint, moved);
}

// The one target operation that does not go through TargetOperation: it looks at no flags and
// needs no press before it, so each call it receives places the handle anew.
LtStatus RlMouseOpPlaceHandle(LtEntity, LtNat32, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (!m)
        return 0;
    if (!m->targetEntity)
        return kBadArgument;
    // Flag 0x01 is absent, so the pick takes the ray path; 0x10 lets the drag surface be hit too,
    // and 0x02 keeps the selection word's flags out. A miss is no error and leaves the handle
    // where it was.
    if (Pick(m, 0x30016, true) == 0 || !m->intersection)
        return 0;
    // The choice stays in the record, so later handle operations go on with the first handle.
    if (!m->handle)
        m->handle = kHandleFirst;
    if (LtStatus s = SetHandle(m, m->handle, kTypeDoublePoint, m->intersection->point); s & 2)
        return s;
    if (m->handle == kHandleFirst) {
        LtData probe{};
        // The normal is an extra that belongs to the first handle. An entity that does not answer
        // the probe with 0 gets the point alone, and the operation still succeeds.
        if (LiEntityGetVariable(m->targetEntity, 0x10000 | kHandleNormal, &probe) == 0)
            return SetHandle(m, kHandleNormal, kTypeDoubleVector, m->intersection->normal);
    }
    return 0;
}

namespace
{

// ---- Target press and the surface and frame from the target ----------------------------

LtStatus TargetBounds(RlSessionViewMouse *m, double out[6])
{
    // The six doubles are minimum and maximum per axis, x first, as AxisOfBounds and the midpoint
    // in RlMouseFrameFromTarget read them. The entity is asked before the primitive, the same
    // precedence as in ApplyTransform.
    if (m->targetEntity) {
        LtData d{};
        if (LtStatus status = LiEntityGetVariable(m->targetEntity, 77, &d); status & 2)
            return status;
        std::memcpy(out, d.value.v, 6 * sizeof(double));
        return 0;
    }
    double box[6];
    // Starting as a failure covers a target that has neither entity nor primitive and is not the
    // selection; the caller's array is then left untouched.
    LtStatus status = kFailed;
    if (m->targetPrimitive)
        status = RlPrimitiveGetWorldBounds(m->targetPrimitive, box);
    else if (m->targetKind == 6)
        status = RlPrimitiveListGetBounds(RlSessionViewCurrentSelection(m->record), box);
    if (status & 2)
        return status;
    std::memcpy(out, box, sizeof box);
    return 0;
}

void AxisOfBounds(const double b[6], bool thinnest, double out[3])
{
    // Starts from x and changes on a strict comparison, so ties keep the earlier axis. Extents of
    // 4, 1 and 2 give y as the thinnest and x as the longest; a cube gives x for both.
    int best = 0;
    double extent = b[1] - b[0];
    for (int i = 1; i < 3; ++i) {
        const double e = b[2 * i + 1] - b[2 * i];
        if (thinnest ? e < extent : e > extent) {
            best = i;
            extent = e;
        }
    }
    out[0] = out[1] = out[2] = 0;
    out[best] = 1;
}

LtStatus HandleValue(RlSessionViewMouse *m, LtNat32 variable, double out[3])
{
    LtData d{};
    if (LtStatus status = GetHandle(m, variable, &d); status & 2)
        return status;
    Copy3(out, d.value.v);
    return 0;
}

LtStatus ScreenPoint(RlSessionViewMouse *m, double depth, double out[3])
{
    if (!LiViewProjectScreenToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    // The middle of the view in fractions of its size. Depth 0 is the near end of the view's range
    // and 1 the far end.
    const double screen[3] = {0.5, 0.5, depth};
    double world[4] = {};
    if (LtStatus status = LiViewProjectScreenToWorld(screen, world); status & 2)
        return status;
    Copy3(out, world);
    return 0;
}

LtStatus SurfaceFromTarget(RlSessionViewMouse *m)
{
    // Cleared first, so that each failure below leaves the surface marked incomplete and a handle
    // drag is refused instead of running on a half-filled surface.
    m->status &= ~kRlMouseSurfaceComplete;
    if (m->surfaceKind == 0)
        return kBadArgument;
    // Where a point was given instead of a code, the code is 9 and the call leaves that value
    // alone; the coded one of the two is worked out from the target.
    if (LtStatus status = RlMouseFrameFromTarget(m, m->surfaceCodes, m->surfaceCentre, m->surfaceNormal);
        status & 2)
        return status;
    if ((m->surfaceKind & 0xFF) == 2) {
        const LtNat32 code = (m->surfaceKind >> 8) & 0xFF;
        // Radius code 1 takes the distance between the first two handles: (3, 4, 0) and (0, 0, 0)
        // give 5. Code 255 keeps the radius the application gave, and the other codes fail.
        if (code == 1) {
            double a[3], b[3];
            if (!m->targetEntity)
                return kBadArgument;
            if (HandleValue(m, kHandleFirst, a) & 2 || HandleValue(m, kHandleSecond, b) & 2)
                return kBadArgument;
            const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const double r = Length(d);
            // Two handles in the same place give no sphere. The radius is a divisor in
            // RlMouseSpherePoint, so a zero must not get that far.
            if (r < kTiny)
                return kBadArgument;
            m->radius = r;
        } else if (code != 255) {
            return kFailed;
        }
    }
    m->status |= kRlMouseSurfaceComplete;
    return 0;
}

LtStatus NearestHandle(RlSessionViewMouse *m, LtEntity entity, double *limit, double out[3]);

LtStatus TargetPress(RlSessionViewMouse *m)
{
    // A kind 4 target lasts for one gesture: forgetting it here sends this press into the picking
    // branch below, which looks for an entity under the cursor.
    if (m->targetKind == 4) {
        m->targetEntity = nullptr;
        m->targetPrimitive = nullptr;
    }
    if (m->targetEntity && m->targetKind == 1) {
        // A kind 1 entity waits to be placed: this press puts its first handle on what is hit.
        // When nothing is hit the press ends without error and the target stays as it is, ready
        // for the next press.
        if (Pick(m, 0x10016, true) == 0 || !m->intersection)
            return 0;
        LtEntity target = m->targetEntity;
        if (!(SetHandle(m, kHandleFirst, kTypeDoublePoint, m->intersection->point) & 2)) {
            if (!(SetHandle(m, kPressNormal, kTypeDoubleVector, m->intersection->normal) & 2)) {
                LtData probe{};
                // When the entity has a second handle, that one becomes current. The first then
                // stays at the pressed point and a following handle drag moves the second, pulling
                // the entity out from its start.
                if (LiEntityGetVariable(target, 0x10000 | kHandleSecond, &probe) == 0)
                    m->handle = kHandleSecond;
            }
        }
        const LtNat32 type = RlEntityGetType(target, nullptr);
        if (LtEntity session = SessionEntity(m)) {
            if (type == 7) {
                LtData studio{};
                if (LiEntityGetVariable(session, 0xC08806, &studio) == 0 && studio.value.ptr) {
                    auto *s = static_cast<LtEntity>(studio.value.ptr);
                    LtData old{};
                    // The old value is read before the change so that it can be put back once the
                    // entity has been handed over. If it cannot be read, or the change is not
                    // accepted, the entity is not set at all.
                    if (LiEntityGetVariable(s, 0x60C001, &old) == 0) {
                        const LtData add = RlDataNat32(0x40000010, LtTypeBitfield);
                        if (LiEntitySetVariable(s, 0x60C001, &add) == 0) {
                            LiEntitySetEntity(s, target, nullptr, 0x30000);
                            LiEntitySetVariable(s, 0x60C001, &old);
                        }
                    }
                }
            } else {
                LiEntitySetEntity(session, target, nullptr, 0x30000);
            }
        }
        // From now on the target behaves as kind 4, so the next press drops this entity and picks
        // again instead of placing it a second time. The mask is the one for the placed entity's
        // type.
        m->targetKind = 4;
        m->pickMask = RlEntityMaskForFlag(type);
    } else if (m->targetEntity) {
        // An entity that is already chosen is not picked again; the press just looks for a handle
        // under the cursor. The ray has to be cast first, as it discards the old intersection and
        // is what the handle's distance is measured along.
        if (LtStatus status = RlMousePickRay(m); status & 2)
            return status;
        m->handle = 0;
        double limit = kHandleReach, point[3];
        // NearestHandle answers 0 in each case, so whether something was near enough shows in the
        // handle, which was set to 0 just before.
        if (NearestHandle(m, m->targetEntity, &limit, point) == 0 && m->handle)
            RlMouseIntersectionSet(m, kUnmeasured, point, nullptr);
    } else if (!m->targetPrimitive && m->targetKind != 6) {
        Pick(m, 0x400006, true);
        // Within this branch the bit means kinds 2 and 3, since 6 was excluded. The picked entity
        // is destroyed by the press itself, and both pointers are cleared because they would
        // otherwise refer to what is gone.
        if ((m->targetKind & 0x2) && m->targetEntity) {
            LiEntityDestroy(m->targetEntity);
            m->targetEntity = nullptr;
            m->targetPrimitive = nullptr;
        }
    }
    // Neither result is passed on. The press succeeds even when the codes cannot be resolved, and
    // the missing status bit makes TargetStep refuse the drags that need it.
    if (!(m->status & kRlMouseSurfaceComplete))
        SurfaceFromTarget(m);
    if (!(m->status & kRlMouseFrameComplete) &&
        RlMouseFrameFromTarget(m, m->frameCodes, m->frameOrigin, m->frameDirection) == 0)
        m->status |= kRlMouseFrameComplete;
    return 0;
}

// The distance in square pixels of a handle to the cursor; a nearer one
// than the limit becomes the record's handle.
LtStatus HandleDistance(RlSessionViewMouse *m, LtEntity entity, LtNat32 variable, double *limit,
                        double out[3])
{
    LtData d{};
    if (LtStatus status = LiEntityGetVariable(entity, variable, &d); status & 2)
        return status;
    if (!LiViewProjectWorldToScreen)
        return kBadArgument;
    double screen[4] = {};
    {
        // The braces limit how long the view is made current: it is put back before the distance
        // is worked out.
        CurrentView current(ViewOf(m));
        if (LtStatus status = LiViewProjectWorldToScreen(d.value.v, screen); status & 2)
            return status;
    }
    // No pixel position can be had from a fourth component near zero. This is answered with 0 and
    // not as a failure, so that NearestHandle still goes on from the second handle to the third.
    if (std::fabs(screen[3]) < kTiny)
        return 0;
    // The quotient is a fraction of the image width: 1 over 2 in a width of 640 is pixel 320,
    // which is 10 pixels from a cursor at 310. The cursor's current position is used, not the
    // press.
    const double px = m->record->width * screen[0] / screen[3] - m->current[0];
    const double py = m->record->height * screen[1] / screen[3] - m->current[1];
    const double distance = px * px + py * py;
    // With the starting limit of 100 a handle 6 and 8 pixels away is at exactly 100 and is not
    // taken, while one 5 and 8 away, at 89, is. The limit shrinks with each success, so a later
    // handle has to be nearer still.
    if (distance < *limit) {
        *limit = distance;
        m->handle = variable;
        m->targetEntity = entity;
        Copy3(out, d.value.v);
    }
    return 0;
}

LtStatus NearestHandle(RlSessionViewMouse *m, LtEntity entity, double *limit, double out[3])
{
    HandleDistance(m, entity, kHandleFirst, limit, out);
    // The status decides the order of work, not the match: the third handle is looked at when the
    // second could be read and projected, whether or not that one was near enough.
    if (HandleDistance(m, entity, kHandleSecond, limit, out) == 0)
        HandleDistance(m, entity, kHandleThird, limit, out);
    return 0;
}

// ---- Picking helpers ------------------------------------------------------------------

bool InsideImage(const RlSessionViewMouse *m)
{
    // The upper limits are exclusive: in an image 640 wide the valid positions run from 0 to 639.
    return m->current[0] >= 0 && m->current[1] >= 0 && m->current[0] < m->record->width &&
           m->current[1] < m->record->height;
}

void DestroyIntersection(RlSessionViewMouse *m)
{
    delete m->intersection;
    // Cleared because callers test the pointer to see whether there is a pick, and because a
    // second destroy must find nothing to delete.
    m->intersection = nullptr;
}

// The sphere's ray parameter: the near side from outside, the far side
// from inside; a negative parameter lies behind the ray's origin.
bool RaySphere(const double *o, const double *d, const double *centre, double radius, double *t)
{
    const double e[3] = {o[0] - centre[0], o[1] - centre[1], o[2] - centre[2]};
    // Putting the ray into the sphere's equation gives a t^2 - 2 b t + c = 0, where c is positive
    // for an origin outside. The direction need not have unit length, as a carries its square.
    const double b = -Dot(e, d), c = Dot(e, e) - radius * radius, a = Dot(d, d);
    if (a < kTiny)
        return false;
    // From (0, 0, 5) along (0, 0, -1) at a unit sphere around zero, b is 5, c 24 and D 1, so t is
    // 4, the near side. From the centre, c is -1 and t is 1, the far side.
    const double D = b * b - c * a;
    // A ray that just touches has one solution. Taking it before the sign test keeps a D slightly
    // below zero from rounding from turning the touch into a miss.
    if (std::fabs(D) < kTiny)
        *t = b / a;
    else if (D < 0)
        return false;
    else
        *t = c > 0 ? (b - std::sqrt(D)) / a : (b + std::sqrt(D)) / a;
    return std::isfinite(*t);
}

// Reads a code-or-point argument: 8 or less is a code.
LtNat32 PointArgument(const void *p, double out[3])
{
    const auto code = reinterpret_cast<uintptr_t>(p);
    // Small values cannot be addresses of three doubles, so they are read as codes, and a null
    // pointer is code 0. The point is set to zero until a press works it out from the code.
    if (code <= 8) {
        out[0] = out[1] = out[2] = 0;
        return static_cast<LtNat32>(code);
    }
    Copy3(out, static_cast<const double *>(p));
    // 9 lies past the codes and marks a point given by value; RlMouseFrameFromTarget has no case
    // for it and so leaves that point alone.
    return 9;
}

} // namespace

LtStatus RlSessionViewMouseFree(RlSessionViewMouse *mouse)
{
    if (!mouse)
        return kBadArgument;
    DestroyIntersection(mouse);
    return 0;
}

// ---- Target, surface and frame --------------------------------------------------------

LtStatus RlSessionViewSetMouseTarget(RlSessionViewMouse *m, LtNat32 kind, void *value)
{
    if (!m)
        return kBadArgument;
    auto primitiveOf = [](LtEntity e) -> _LtPrimitive * {
        LtData d{};
        return e && LiEntityGetVariable(e, 78, &d) == 0 ? static_cast<_LtPrimitive *>(d.value.ptr) : nullptr;
    };
    auto clear = [m] {
        m->targetEntity = nullptr;
        m->targetPrimitive = nullptr;
        m->handle = 0;
    };
    switch (kind) {
    case 0:
    case 1:
        clear();
        m->pickMask = kRlMaskNone;
        // Kind 0 accepts null, which leaves no target, whereas kind 1 requires an entity. The
        // previous target is already dropped when the refusal comes, and the kind keeps its former
        // value.
        if (kind == 1 && !value)
            return kBadArgument;
        m->targetEntity = static_cast<LtEntity>(value);
        m->targetPrimitive = primitiveOf(m->targetEntity);
        break;
    case 2:
    case 5:
        clear();
        m->pickMask = static_cast<_LtEntityMask *>(value);
        break;
    case 3: {
        m->pickMask = kRlMaskNone;
        const LtEntity session = SessionEntity(m);
        if (!value || !session)
            return kBadArgument;
        LtData d{};
        // The value is a small number, not an address, that selects one of the session's
        // variables: 1 becomes 0xC08801.
        const LtNat32 variable = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value) + 2048) | 0xC08000;
        if (LtStatus status = LiEntityGetVariable(session, variable, &d); status & 2)
            return status;
        // The old target is cleared after the variable was read, so a failed read leaves entity,
        // primitive and handle as they were.
        clear();
        m->targetEntity = static_cast<LtEntity>(d.value.ptr);
        m->targetPrimitive = primitiveOf(m->targetEntity);
        break;
    }
    case 4:
        // Coming from kind 0 or 3 the current entity is kept for the time being; TargetPress drops
        // it when the next press arrives.
        if (m->targetKind != 0 && m->targetKind != 3)
            clear();
        m->pickMask = static_cast<_LtEntityMask *>(value);
        break;
    case 6:
        clear();
        m->pickMask = kRlMaskNone;
        break;
    default:
        return kBadArgument;
    }
    // Written last, so that a refused call leaves the old kind in place.
    m->targetKind = kind;
    return 0;
}

LtStatus RlSessionViewSetMouseSurface(RlSessionViewMouse *m, LtNat32 kind, const void *centre,
                                      const void *normal, double radius)
{
    if (!m)
        return kBadArgument;
    const LtNat32 c = PointArgument(centre, m->surfaceCentre);
    const LtNat32 n = PointArgument(normal, m->surfaceNormal);
    // Centre code 2 with normal code 4 makes 0x0402; a point given by value puts 9 in its byte.
    m->surfaceCodes = c | (n << 8);
    LtNat32 radiusCode = 255;
    // A negative radius is a code with its sign turned: -1 asks for the distance between two
    // handles. Codes stop at 254, so -300 cannot be mistaken for 255, the mark of a given radius,
    // and a value that is not a number ends at 254 as well.
    if (radius >= 0) {
        m->radius = radius;
    } else {
        m->radius = 0;
        const double code = -radius;
        radiusCode = code < 255 ? static_cast<LtNat32>(code) : 254;
    }
    m->surfaceKind = (kind & 0xFF) | (radiusCode << 8);
    // The surface is ready at once when nothing in it is a code. Otherwise a bit left from an
    // earlier surface must go, or a press would skip working out the new one.
    if (c == 9 && n == 9 && radiusCode == 255)
        m->status |= kRlMouseSurfaceComplete;
    else
        m->status &= ~kRlMouseSurfaceComplete;
    return 0;
}

LtStatus RlSessionViewSetMouseFrame(RlSessionViewMouse *m, const void *origin, const void *direction)
{
    if (!m)
        return kBadArgument;
    const LtNat32 o = PointArgument(origin, m->frameOrigin);
    const LtNat32 d = PointArgument(direction, m->frameDirection);
    m->frameCodes = o | (d << 8);
    if (o == 9 && d == 9)
        m->status |= kRlMouseFrameComplete;
    else
        m->status &= ~kRlMouseFrameComplete;
    return 0;
}

LtStatus RlMouseFrameFromTarget(RlSessionViewMouse *m, LtNat32 codes, double point[3], double vector[3])
{
    const LtNat32 pc = codes & 0xFF, vc = (codes >> 8) & 0xFF;
    // Code 8 reads the pick intersection, so it needs an earlier hit. Testing it before the
    // switches keeps both arrays untouched in that case.
    if (!m->intersection && (pc == 8 || vc == 8))
        return kFailed;
    double bounds[6];
    switch (pc) {
    case 0:
        return kFailed;
    case 1:
        point[0] = point[1] = point[2] = 0;
        break;
    case 2:
        if (LtStatus status = TargetBounds(m, bounds); status & 2)
            return status;
        // The middle of the bounds: 1 to 5 along an axis gives 3.
        for (int i = 0; i < 3; ++i)
            point[i] = (bounds[2 * i] + bounds[2 * i + 1]) / 2;
        break;
    case 3:
    case 5:
        if (LtStatus status = ScreenPoint(m, pc == 3 ? 0 : 1, point); status & 2)
            return status;
        break;
    case 4: {
        double a[3], b[3];
        if (LtStatus status = ScreenPoint(m, 0, a); status & 2)
            return status;
        if (LtStatus status = ScreenPoint(m, 1, b); status & 2)
            return status;
        // Halfway between the near and the far point on the line through the middle of the view.
        for (int i = 0; i < 3; ++i)
            point[i] = (a[i] + b[i]) / 2;
        break;
    }
    case 6:
    case 7:
        if (LtStatus status = HandleValue(m, pc == 6 ? kHandleFirst : kHandleSecond, point); status & 2)
            return status;
        break;
    case 8:
        Copy3(point, m->intersection->point);
        break;
    // Code 9, a point given by value, ends here and keeps what the caller's array holds; the
    // vector's switch does the same.
    default:
        break;
    }
    // The point has been written by now, so a failure from here on leaves a new point with the old
    // vector. The callers do not set the complete bit then.
    switch (vc) {
    case 0:
        return kFailed;
    case 1:
    case 2:
    case 3:
        vector[0] = vector[1] = vector[2] = 0;
        // Codes 1, 2 and 3 are the x, y and z axes.
        vector[vc - 1] = 1;
        break;
    case 4:
        if (!ParameterVector(ViewOf(m), 23, vector, 3))
            return kBadArgument;
        // With the point taken from the far end of the view, the vector is turned round to face
        // the opposite way.
        if (pc == 5)
            for (int i = 0; i < 3; ++i)
                vector[i] = -vector[i];
        break;
    case 5:
    case 6:
        if (LtStatus status = TargetBounds(m, bounds); status & 2)
            return status;
        // Code 5 asks for the axis along which the target is thinnest, code 6 for the one along
        // which it is longest.
        AxisOfBounds(bounds, vc == 5, vector);
        break;
    case 7:
        if (!ParameterVector(ViewOf(m), 18, vector, 3))
            return kBadArgument;
        break;
    case 8:
        Copy3(vector, m->intersection->normal);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Picking --------------------------------------------------------------------------

LtStatus RlMousePickRay(RlSessionViewMouse *m)
{
    // This test comes before the old intersection is destroyed, so a cursor outside the image
    // leaves the last pick in place.
    if (!m || !m->record || !InsideImage(m))
        return kBadArgument;
    // The stored hit was measured along the old ray. Left in place, its distance would be compared
    // with hits on the new ray in RlMousePickSurface.
    DestroyIntersection(m);
    if (!LiViewProjectImageToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    const int32_t pixel[2] = {m->current[0], m->current[1]};
    return LiViewProjectImageToWorld(pixel, m->rayOrigin, m->rayDirection);
}

LtStatus RlMouseIntersectionSet(RlSessionViewMouse *m, double distance, const double *point,
                                const double *normal)
{
    // An existing intersection is filled anew, so pointers to it stay good until the next ray is
    // cast. The allocation answers null on failure instead of throwing, and is turned into a
    // status.
    if (!m->intersection) {
        m->intersection = new (std::nothrow) RlMouseIntersection;
        if (!m->intersection)
            return kNoMemory;
    }
    RlMouseIntersection *i = m->intersection;
    // The comparison allows for rounding instead of asking for equality. The distance is then the
    // point's projection on the ray: from (0, 0, 5) along (0, 0, -1) the point (0, 0, 1) is at 4.
    if (point && std::fabs(distance - kUnmeasured) <= kUnmeasured * 1e-10) {
        const double d[3] = {point[0] - m->rayOrigin[0], point[1] - m->rayOrigin[1],
                             point[2] - m->rayOrigin[2]};
        distance = Dot(d, m->rayDirection);
    }
    i->distance = distance;
    if (point)
        Copy3(i->point, point);
    else
        for (int k = 0; k < 3; ++k)
            i->point[k] = m->rayOrigin[k] + distance * m->rayDirection[k];
    if (normal)
        Copy3(i->normal, normal);
    else
        i->normal[0] = i->normal[1] = i->normal[2] = 0;
    // The hit may be a handle or the drag surface, so no primitive is assumed. A caller that has
    // one, as PickPrimitives does, must store it after this call.
    i->primitive = nullptr;
    RlSessionTrace(nullptr, "LP:Picked [%g %g %g]\n", i->point[0], i->point[1], i->point[2]);
    return 0;
}

LtStatus RlMousePickSurface(RlSessionViewMouse *m)
{
    const double *o = m->rayOrigin, *d = m->rayDirection, *n = m->surfaceNormal, *c = m->surfaceCentre;
    double t = 0;
    switch (m->surfaceKind & 0xFF) {
    case 1: {
        const double nd = Dot(n, d);
        // A ray parallel to the plane has no single meeting point, and the division below would
        // give a huge or undefined result.
        if (std::fabs(nd) < kTiny)
            return kFailed;
        const double e[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
        // The normal's length cancels out: with normal (0, 0, 2), the plane through zero and a ray
        // from (0, 0, 5) along (0, 0, -1) this is -10 over -2, so 5.
        t = Dot(n, e) / nd;
        break;
    }
    case 2:
        if (!RaySphere(o, d, c, m->radius, &t))
            return kFailed;
        break;
    default:
        return kBadArgument;
    }
    // A hit behind the eye is no hit.
    if (!(t >= 0) || !std::isfinite(t))
        return kFailed;
    // A primitive hit in front of the surface, or at the same distance, stays the intersection,
    // and the call still counts as a success. A nearer surface replaces it below, which also
    // clears its primitive.
    if (m->intersection && m->intersection->distance <= t)
        return 0;
    const double q[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    double normal[3];
    if ((m->surfaceKind & 0xFF) == 1) {
        Copy3(normal, n);
    } else {
        // The sphere's normal points outwards from its centre, also when the ray started inside.
        // The plane's normal above is passed on as given, without being scaled to unit length.
        for (int i = 0; i < 3; ++i)
            normal[i] = m->radius > 0 ? (q[i] - c[i]) / m->radius : 0;
    }
    return RlMouseIntersectionSet(m, t, q, normal);
}

LtStatus RlMouseSpherePoint(const double centre[3], const double axis[3], double radius,
                            const double handle[3], double polarTurn, double azimuth, double out[3],
                            double normal[3])
{
    const double *c = centre;
    double n[3];
    Copy3(n, axis);
    const double R = radius;
    const double nl = Length(n);
    // The comparisons are negated so that a radius or axis length that is not a number is refused
    // together with zero and negative ones; both are divisors below.
    if (!(R > kTiny) || !(nl > kTiny) || !Finite3(handle) || !Finite3(c) || !std::isfinite(polarTurn) ||
        !std::isfinite(azimuth))
        return kBadArgument;
    for (double &x : n)
        x /= nl;
    const double v[3] = {handle[0] - c[0], handle[1] - c[1], handle[2] - c[2]};
    const double pi = std::acos(-1.0);
    // The handle may lie off the sphere: its polar angle is clamped, so
    // that acos never sees a cosine beyond 1.
    const double cosine = Dot(v, n) / R;
    // The angle is measured from the axis: 0 at its tip, pi at the opposite pole. A handle twice
    // the radius out along the axis has a cosine of 2, which is clamped to 1 and gives 0.
    double t = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) + polarTurn;
    // The drag stops at a pole instead of running over it, where the handle would come down on the
    // other side and the azimuth would appear reversed.
    t = std::fmax(0.0, std::fmin(pi, t));
    double a[3];
    // Perpendicular to both the axis and the handle, this is the direction in which the handle
    // moves when it turns about the axis.
    Cross(n, v, a);
    double al = Length(a);
    if (al < kTiny) {
        // The handle lies on the axis: any unit vector perpendicular to n
        // serves; the coordinate axis least aligned with n never gives 0.
        const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        // Exactly one component becomes 1; ties go to x before y before z. For the axis (0, 0, 1)
        // that is x, and the cross product is (0, 1, 0).
        const double e[3] = {ax <= ay && ax <= az ? 1.0 : 0.0, ay < ax && ay <= az ? 1.0 : 0.0,
                             az < ax && az < ay ? 1.0 : 0.0};
        Cross(n, e, a);
        al = Length(a);
    }
    for (double &x : a)
        x /= al;
    double b[3];
    // With the axis this completes a right-angled set: b points from the axis towards the handle,
    // so an azimuth of 0 keeps the handle on its own meridian.
    Cross(a, n, b);
    for (int i = 0; i < 3; ++i) {
        // For a unit sphere around zero with axis z, the handle (1, 0, 0), no polar turn and an
        // azimuth of pi/2, b is x and a is y, so the handle arrives at (0, 1, 0).
        out[i] = c[i] + R * std::sin(t) * std::cos(azimuth) * b[i] +
                 R * std::sin(t) * std::sin(azimuth) * a[i] + R * std::cos(t) * n[i];
        normal[i] = (out[i] - c[i]) / R;
    }
    return Finite3(out) ? 0 : kBadArgument;
}

LtStatus RlMouseSphereDrag(RlSessionViewMouse *m, int32_t dx, int32_t dy)
{
    if (!m->handle || !m->targetEntity)
        return kBadArgument;
    double P[3];
    // The handle's stored position is the start of each step, so the drag is incremental and does
    // not depend on the ray meeting the sphere.
    if (LtStatus status = HandleValue(m, m->handle, P); status & 2)
        return status;
    const double pi = std::acos(-1.0);
    double Q[3], normal[3];
    // Vertical movement changes the polar angle and horizontal movement the azimuth: a dy times
    // yscale of 0.5 turns by -pi/4, a dx times xscale of 0.5 by -pi/2.
    if (LtStatus status = RlMouseSpherePoint(m->surfaceCentre, m->surfaceNormal, m->radius, P,
                                             -dy * m->yscale * pi / 2, -dx * m->xscale * pi, Q, normal);
        status & 2)
        return status;
    return RlMouseIntersectionSet(m, kUnmeasured, Q, normal);
}

namespace
{

// The primitives under the press pixel, nearest first, from the view's own
// primitives (left out with pick flag 0x08); with pick flag 0x04 the
// nearest alone, the others given back. None when the current position
// lies outside the image or nothing is there.
LtReference *PickAtPress(RlSessionViewMouse *m, LtNat32 flags)
{
    auto *list = static_cast<LtReference *>(m->record->primitives);
    // The current position decides whether the cursor is over the image, but the press position is
    // what gets picked. Its sign is tested here because the conversion to unsigned below would
    // turn a negative pixel into a very large one.
    if ((flags & 0x08) || !list || !InsideImage(m) || m->press[0] < 0 || m->press[1] < 0)
        return nullptr;
    // The kit has one current primitive list, which the pick works on. It is swapped for the
    // view's own list just for the call and put back, so other code finds its own list again.
    LtReference *savedList = LiPrimitiveListGet();
    LtReference *ring;
    {
        CurrentView current(ViewOf(m));
        LiPrimitiveListSet(list);
        ring = LiPrimitivePick(static_cast<LtNat32>(m->press[0]), static_cast<LtNat32>(m->press[1]));
        LiPrimitiveListSet(savedList);
    }
    if (ring && (flags & 0x04)) {
        LtReference *nearest = nullptr;
        // The removal hands out the first node and returns the rest of the ring, which is what
        // gets destroyed.
        LiPrimitiveReferenceDestroy(LiPrimitiveReferenceRemove(ring, &nearest), 0);
        ring = nearest;
    }
    return ring;
}

// The view's own primitives inside a drag box, at the view's clipping.
LtStatus PickInBox(RlSessionViewMouse *m, const double box[4], LtReference **out)
{
    *out = nullptr;
    auto *list = static_cast<LtReference *>(m->record->primitives);
    // A view without primitives is like a box with nothing in it: no failure, so a replacing
    // selection still goes through the merge with an empty pick.
    if (!list)
        return 0;
    LtReference *savedList = LiPrimitiveListGet();
    CurrentView current(ViewOf(m));
    LiPrimitiveListSet(list);
    const LtStatus status = RlPrimitivePickRegion(box, 0, -1.0, 0, out);
    LiPrimitiveListSet(savedList);
    return status;
}

// Merges what was picked (taken over) into the view's selection: its own
// list when it has the own-selection flag or no session, else the
// session's; that list becomes the selection in use and takes a geometry
// change stamp when it changed. Nothing picked leaves an adding, removing
// or toggling selection as it is, and an add of what is selected already
// changes nothing; neither is a failure of the select.
LtStatus MergeSelection(RlSessionViewMouse *m, LtReference *picked)
{
    RlSessionViewRecord *r = m->record;
    RlSessionRecord *session = r->session;
    const bool own = r->ownSelection || !session;
    void **list = own ? &r->ownSelectionList : &session->selection;
    LtNat32 *stamp = own ? &r->ownSelectionStamp : &session->selectionStamp;
    r->selectionInUse = own ? kRlViewSelectionOwn : kRlViewSelectionSession;
    const LtNat32 mode = m->selection & 0xFFFF;
    // A replace with nothing picked goes on, as it has to change the selection. Modes beyond
    // toggle go on too, so that RlPrimitiveListUpdate answers for them.
    if (!picked && mode != kRlListReplace && mode <= kRlListToggle)
        return 0;
    auto *l = static_cast<LtReference *>(*list);
    int changed = 0;
    // The update works on a local copy of the head pointer, which is then stored whatever the
    // status, since the first node of the ring may have changed.
    LtStatus status = RlPrimitiveListUpdate(&l, mode, picked, session ? session->entity : nullptr, &changed);
    *list = l;
    if (changed)
        *stamp = RlGeometryChangeStamp();
    // An add that fails with exactly this status and changes nothing is read as picking what is
    // already selected. Other failures, and the same status in another mode, are passed on.
    if (mode == kRlListAdd && !changed && status == kBadArgument)
        status = 0;
    return status;
}

// The pick ray against the view's own primitives (left out with pick flag
// 0x08): the nearest hit becomes the pick intersection. The kit's current
// primitive list and view are put back afterwards.
bool PickPrimitives(RlSessionViewMouse *m, LtNat32 flags)
{
    auto *list = static_cast<LtReference *>(m->record->primitives);
    if ((flags & 0x08) || !list)
        return false;
    LtReference *savedList = LiPrimitiveListGet();
    LtReference *hits = nullptr;
    LtStatus status;
    {
        CurrentView current(ViewOf(m));
        LiPrimitiveListSet(list);
        status = LiIntersectionPickRay(m->rayOrigin, m->rayDirection, 0, &hits);
        LiPrimitiveListSet(savedList);
    }
    bool hit = false;
    if (status == 0 && hits) {
        auto *nearest = static_cast<_LtIntersection *>(hits->object);
        LtData primitive{}, point{}, normal{}, distance{};
        // The four values are read before the intersection is touched, so a hit that cannot be
        // read in full counts as no hit.
        if (LiIntersectionGetData(nearest, 0, &primitive) == 0 &&
            LiIntersectionGetData(nearest, 1, &point) == 0 &&
            LiIntersectionGetData(nearest, 6, &normal) == 0 &&
            LiIntersectionGetData(nearest, 5, &distance) == 0 &&
            RlMouseIntersectionSet(m, distance.value.d, point.value.v, normal.value.v) == 0) {
            // Has to follow RlMouseIntersectionSet, which sets the primitive to null.
            m->intersection->primitive = static_cast<_LtPrimitive *>(primitive.value.ptr);
            hit = true;
        }
    }
    // Released also when the status was not 0 but a ring came back. The values needed have been
    // read from the hits by then.
    if (hits)
        LiIntersectionReferenceDestroy(hits, 1);
    return hit;
}

} // namespace

uintptr_t RlSessionViewMousePick(RlSessionViewMouse *m, LtNat32 flags, bool notify)
{
    if (!m || !m->record)
        return 0;
    // Without flag 0x02 the application's pick flags in the selection word join in. The target
    // operations pass 0x02, so those flags cannot alter their picks.
    if (!(flags & 0x02))
        flags |= m->selection & 0xFFFF0000u;
    uintptr_t result = 0;
    // Done before the ray is cast, because a surface with code 8 needs the intersection of the
    // previous pick, which RlMousePickRay destroys. If the surface cannot be worked out, the pick
    // goes on without it.
    if ((flags & 0x10) && (SurfaceFromTarget(m) & 2))
        flags &= ~0x10u;
    // Flags 0x05 take the primitive path, but 0x10005 masks to 0x10001 and takes the ray path. The
    // answer is a list pointer on the first and 0 or 1 on the second, so a caller must know which
    // one its flags lead to.
    if ((flags & 0x790001u) == 0x1) {
        result = reinterpret_cast<uintptr_t>(PickAtPress(m, flags));
    } else {
        // A ray that cannot be cast leaves the answer at 0; the notification below is still sent.
        if (!(RlMousePickRay(m) & 2)) {
            if (PickPrimitives(m, flags))
                result = 1;
            // This stands between the two picks on purpose: a nearer drag surface would clear the
            // intersection's primitive, from which the target is taken.
            if (flags & 0x400000) {
                // Cleared before the hit is looked at, so that a pick into empty space leaves no
                // target from an earlier one.
                m->targetEntity = nullptr;
                m->targetPrimitive = nullptr;
                m->handle = 0;
                if (m->intersection && m->intersection->primitive) {
                    m->targetPrimitive = m->intersection->primitive;
                    m->targetEntity = LiPrimitiveGetEntity(m->targetPrimitive, 0);
                    m->handle = kHandleFirst;
                }
                if (m->targetEntity) {
                    const LtData value = RlDataPointer(m->targetEntity);
                    if (LtEntity session = SessionEntity(m))
                        LiEntitySetVariable(session, 0xC08800, &value);
                    RlSessionTrace(nullptr, "LP:Picked entity = 0x%p, type = %u\n",
                                   static_cast<void *>(m->targetEntity),
                                   RlEntityGetType(m->targetEntity, nullptr));
                    result = 1;
                }
            }
            if ((flags & 0x10) && RlMousePickSurface(m) == 0)
                result = 1;
        }
    }
    // Sent for a miss as well, in which case the intersection argument may be null. It is a
    // pointer to the record's own intersection, which is gone once the next ray is cast, and the
    // position passed is that of the press.
    if (notify) {
        LtData arguments[5] = {RlDataPointer(ViewEntity(m)),
                               RlDataNat32(static_cast<LtNat32>(m->press[0]), LtTypeInt32),
                               RlDataNat32(static_cast<LtNat32>(m->press[1]), LtTypeInt32),
                               RlDataNat32(m->selection >> 16), RlDataPointer(m->intersection)};
        RlSessionNotifyDispatch(SessionEntity(m), 1, 508, nullptr, arguments, 5);
    }
    return result;
}

LtStatus RlMouseSelect(RlSessionViewMouse *m, LtNat32 flags)
{
    if (!m || !m->record)
        return 0;
    LtReference *picked = nullptr;
    // A call with both a click flag and the end flag is treated as a click, so the drag box is not
    // used.
    if (flags & (kClick | kClickB)) {
        // The selection word's high half joins the pick flags and may turn
        // the pick onto the ray path, whose answer is no list: then the
        // primitive hit is what was picked.
        constexpr LtNat32 kSelectPick = 0x05;
        // Repeats the decision RlSessionViewMousePick makes for the same flags, and the two must
        // stay in step: if this said primitive path for a ray pick, the answer 1 would be used as
        // a list pointer.
        const bool primitivePath = ((kSelectPick | (m->selection & 0xFFFF0000u)) & 0x790001u) == 0x1;
        const uintptr_t result = RlSessionViewMousePick(m, kSelectPick, true);
        if (primitivePath) {
            picked = reinterpret_cast<LtReference *>(result);
        } else if (result && m->intersection && m->intersection->primitive) {
            // A reference made for the one primitive gives the merge a list in the same form as
            // the other path; MergeSelection takes it over.
            picked = LiPrimitiveReferenceCreate(m->intersection->primitive);
            if (!picked)
                return kNoMemory;
        }
    } else if (flags & kEnd) {
        double box[4];
        RlMouseBox(m, false, m->record->width, m->record->height, box);
        if (LtStatus status = PickInBox(m, box, &picked); status & 2)
            return status;
    } else {
        // Press and drag calls change nothing; the selection is made when the gesture is finished.
        return 0;
    }
    return MergeSelection(m, picked);
}
