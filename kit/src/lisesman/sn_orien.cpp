// Orientations: the frame of each axis kind, the scale modes, the transform
// that places a unit box in the fitted bounds, and both stored forms.
//
// The transform is built with the kit's transform service in a fixed
// order: the user rotations and the frame give the turn R; the scene's
// centred bounds are carried into the frame by R's inverse to find the
// extents the box must take there; the scale S of the mode comes first,
// then R, then the translation to the bounds' centre (plus the user offset
// along the frame's axes). Points are row vectors: x' = x . S . R + t.
#include "sn_orien.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "liobject.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_svupd.h"

#include <cmath>
#include <cstring>

// Turns an orientation's axis kind, scale mode, flags and user adjustments into a new kit
// transform, and stores the same record as an archive element or a binary stream. Flags steer
// everything: they say whether bounds and frame are fixed, which adjustments count and which
// groups are stored, so the transform and both writers first settle any pending derive requests.
// When the frame is not fixed it is worked out from the current view's vectors, or from module
// defaults when no view is found. Both readers unpack the flags before rebuilding w from u and v,
// since w is not stored. One module-wide state holds the defaults and the minimum size, which also
// marks the module as initialised.
struct _LtView;
// The view module's parameters.
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);
// The transforms module's services.
LI_EXPORT LtStatus LiTransformReset(LtTransform transform);
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const LtFloat vector[3]);
LI_EXPORT LtStatus LiTransformRotateAxis(LtTransform transform, const LtFloat centre[3],
                                         const LtFloat axis[3], LtFloat degrees);
LI_EXPORT LtStatus LiTransformScale(LtTransform transform, double sx, double sy, double sz);
LI_EXPORT LtStatus LiTransformRotateMatrix(LtTransform transform, const LtFloat row0[3],
                                           const LtFloat row1[3], const LtFloat row2[3]);
LI_EXPORT LtStatus LiTransformBounds(LtFloat out[6], const LtFloat bounds[6], LtTransform transform);

namespace
{

// Both values have bit 2 set (0x20000012 & 2 is 2), so a test of status & 2 catches either one,
// even after several statuses have been ORed together.
constexpr LtStatus kRefused = 0x20000012, kFailed = 2;
// Below this a vector or an angle counts as zero.
constexpr double kTiny = 1e-10;
// Kind 1 counts a component of -d above this as pointing its way.
constexpr double kTowards = -1e-5;
// Extents below kTiny are sized with this (a flat scene keeps a box).
constexpr double kMinimumSize = 0.1;
// The view's up vector and its direction parameter.
constexpr LtNat32 kViewUp = 18, kViewDirection = 19;
// The kit view of a session, and of a session view.
constexpr LtNat32 kSessionView = 0xC0800D, kViewOfSessionView = 0xB00027;
// Object kinds of the stream form, and the archive's vector type.
constexpr LtNat32 kKindNat32 = 2, kKindTriple = 10, kTypeVector = 8;
constexpr LtNat32 kTagVersion = 0x07040000;
// The owners whose elements hold an orientation.
constexpr int32_t kStudioTag = 0x170017, kSceneryTag = 0x17001A;

// One instance serves the whole process, without a lock. The vectors are the fallback for callers
// that have no view.
struct Module
{
    // 0 while the module is not initialised.
    double minimumSize = 0;
    double up[3] = {0, 0, 1};
    double d[3] = {-1, 0, 0};
};

Module &State()
{
    static Module m;
    return m;
}

// Falls back to the constant while the module is not initialised, so scaling works at that time
// too and never replaces a flat extent with 0.
double MinimumSize()
{
    return State().minimumSize > 0 ? State().minimumSize : kMinimumSize;
}

void Set(double out[3], double x, double y, double z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The product is built in a local array first, so out may be the same array as a or b.
void Cross(const double a[3], const double b[3], double out[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, c, sizeof c);
}

double Length(const double a[3])
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// A zero vector stays as it is instead of being divided by 0. Callers that need a unit vector must
// rule that case out first.
void Normalise(double a[3])
{
    const double l = Length(a);
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            a[i] /= l;
}

// Writes a signed unit vector along coordinate axis i, which must be 0, 1 or 2.
void Axis(int i, double sign, double out[3])
{
    Set(out, 0, 0, 0);
    out[i] = sign;
}

// The view a context leads to: the current session's, else the context's
// (a session view's kit view), else, without a context, that of the session
// view being updated.
_LtView *ViewOf(LtEntity context)
{
    LtData d{};
    if (LtEntity session = RlSessionCurrentEntity())
        if (RlEntityGetVariable(session, kSessionView, &d) == 0 && d.value.ptr)
            return static_cast<_LtView *>(d.value.ptr);
    // Cleared again so that the second query starts from a null pointer and not from what the
    // first one left behind.
    d = LtData{};
    if (!context)
        if (const RlSessionViewRecord *r = RlSessionViewUnderUpdate())
            context = r->entity;
    if (context && RlEntityGetVariable(context, kViewOfSessionView, &d) == 0 && d.value.ptr)
        return static_cast<_LtView *>(d.value.ptr);
    return nullptr;
}

// The box holds min and max pairs per axis. For (0, 4, -1, 1, 2, 2) the centre becomes (2, 0, 2)
// and the extents (4, 2, 0); the flat z is kept as 0 here and only gets a size in
// RlOrientationScale.
void Fit(RlOrientation *o, const double box[6])
{
    for (int i = 0; i < 3; ++i) {
        o->offset[i] = (box[2 * i] + box[2 * i + 1]) * 0.5;
        o->scale[i] = box[2 * i + 1] - box[2 * i];
    }
}

// Inverse of Packed: kind in the low byte, scale mode in the next, flags in the upper half.
// 0x00210103 gives kind 3, scale mode 1 and flags 0x21, which is user scale with fixed bounds.
void Unpack(RlOrientation *o, LtNat32 packed)
{
    o->kind = packed & 0xFF;
    o->scale_mode = (packed >> 8) & 0xFF;
    o->flags = packed >> 16;
}

// Keeps 8 bits of kind, 8 of scale mode and 16 of flags, and drops anything above. A new flag bit
// must stay below 0x10000 to survive storing.
LtNat32 Packed(const RlOrientation *o)
{
    return (o->flags & 0xFFFF) << 16 | (o->scale_mode & 0xFF) << 8 | (o->kind & 0xFF);
}

// Takes the pointer by reference and nulls it, so a second call on the same field releases
// nothing.
void ReleaseKept(void *&kept)
{
    if (kept)
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(kept));
    kept = nullptr;
}

// ---- Tagged archive ----------------------------------------------------

struct Attribute
{
    LtNat32 number;
    const char *name;
    LtNat32 type;
};
// Attribute 1 is the packed word. Numbers 2 to 8 must keep the order used by Vector and by the
// present array in ArchiveWrite, which both index by number - 2.
constexpr Attribute kAttributes[] = {
    {1, "orient_flags", LtTypeBitfield},      {2, "orient_scale", kTypeVector},
    {3, "orient_offset", kTypeVector},        {4, "orient_u_axis", kTypeVector},
    {5, "orient_v_axis", kTypeVector},        {6, "orient_user_scale", kTypeVector},
    {7, "orient_user_rotation", kTypeVector}, {8, "orient_user_offset", kTypeVector}};

// The fields of attributes 2 to 8, in number order.
double *Vector(RlOrientation *o, LtNat32 number)
{
    // w_axis has no attribute, because the reader derives it from the two stored axes.
    double *fields[] = {o->scale,      o->offset,        o->u_axis,     o->v_axis,
                        o->user_scale, o->user_rotation, o->user_offset};
    return number >= 2 && number <= 8 ? fields[number - 2] : nullptr;
}

LtStatus ArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *o = static_cast<RlOrientation *>(value);
    if (!o)
        return kRefused;
    // Runs before packing, so the stored word carries settled in-use bits and the vectors chosen
    // below agree with it. It changes the caller's record.
    RlOrientationUpdateFlags(o);
    const LtData packed = RlDataNat32(Packed(o), LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &packed, 0);
    // One entry for each of attributes 2 to 8. The bounds bit covers extents and centre, the frame
    // bit covers both axes, and any one rotation bit stores all three angles.
    const bool present[] = {(o->flags & kRlOrientBoundsFixed) != 0, (o->flags & kRlOrientBoundsFixed) != 0,
                            (o->flags & kRlOrientFrameFixed) != 0,  (o->flags & kRlOrientFrameFixed) != 0,
                            (o->flags & kRlOrientUserScale) != 0,   (o->flags & kRlOrientRotation) != 0,
                            (o->flags & kRlOrientUserOffset) != 0};
    for (LtNat32 number = 2; number <= 8; ++number) {
        if (!present[number - 2])
            continue;
        LtData v{};
        v.type = kTypeVector;
        std::memcpy(v.value.v, Vector(o, number), 3 * sizeof(double));
        status |= RlArchiveAttributeSet(attributes, number, &v, 0);
    }
    // The element has no content of its own: everything is in the attributes, so it is closed
    // straight away. Statuses are ORed, so an earlier failure is reported but does not stop the
    // writing.
    status |= RlArchiveWriterBeginElement(writer, kRlOrientationTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kRlOrientationTag);
}

// Reads into the orientation inside the owner's record, which the owner's
// element keeps as its user data.
LtStatus ArchiveEnd(LcElementFrame *element, LtStatus endFlags)
{
    // A failure that is already flagged is passed on, and the owner's record is left untouched.
    if (endFlags & 2)
        return endFlags;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    if (!parent)
        return kRefused;
    const int32_t tag = RlArchiveElementGetTagCode(parent);
    auto *record = reinterpret_cast<RlLightStudioRecord *>(RlArchiveElementGetUserData(parent));
    // Sceneries keep no record of this kit's yet: their orientation is
    // refused like one in another owner's element.
    if (!record || tag != kStudioTag || tag == kSceneryTag)
        return kFailed;
    RlOrientation *o = RlLightStudioGetData(record);
    // A missing attribute leaves its field as it was, so values the owner set beforehand act as
    // defaults.
    if (LtData *d = RlArchiveElementGetAttribute(element, 1, 1))
        Unpack(o, d->value.n32);
    for (LtNat32 number = 2; number <= 8; ++number)
        if (LtData *d = RlArchiveElementGetAttribute(element, number, 1))
            std::memcpy(Vector(o, number), d->value.v, 3 * sizeof(double));
    // Needs the flags unpacked above and both axes already read, so it must come after the loop.
    if (o->flags & kRlOrientFrameFixed)
        Cross(o->u_axis, o->v_axis, o->w_axis);
    return 0;
}

// With store set, the orientation releases the element it held and takes the given one without
// retaining it again. Otherwise it hands out its pointer and goes on holding it.
LtStatus ArchiveExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *o = record ? static_cast<RlOrientation *>(record->value) : nullptr;
    if (!o || !io)
        return 0;
    if (store) {
        ReleaseKept(o->archive_object);
        o->archive_object = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(o->archive_object);
    }
    return 0;
}

} // namespace

LtStatus RlOrientationInitialise(RlOrientation *o, LtNat32 kind, LtNat32 scaleMode)
{
    if (!o)
        return kRefused;
    o->kind = kind;
    o->scale_mode = scaleMode;
    Set(o->user_scale, 1, 1, 1);
    Set(o->user_rotation, 0, 0, 0);
    Set(o->user_offset, 0, 0, 0);
    o->flags = 0;
    // Overwrites the pointer without a release, so the record must not be holding an element when
    // it is initialised; otherwise that reference is lost.
    o->archive_object = nullptr;
    return 0;
}

LtStatus RlOrientationCopy(RlOrientation *to, const RlOrientation *from)
{
    if (!to || !from)
        return kRefused;
    if (to == from)
        return 0;
    // The assignment below overwrites the target's pointer, so its old element is remembered here
    // and released once the copy is complete.
    void *held = to->archive_object;
    *to = *from;
    // Both records release their element when they go: the copy holds a
    // reference of its own.
    if (to->archive_object)
        RlArchiveUnknownElementRetain(static_cast<LcUnknownElement *>(to->archive_object));
    ReleaseKept(held);
    return 0;
}

void RlOrientationRelease(RlOrientation *o)
{
    if (o)
        ReleaseKept(o->archive_object);
}

// The derive bits are one-time requests: where one is set, the matching in-use bits are recomputed
// from the values; where it is not, they stay as the caller set them. The record must not be null,
// and the callers here check that first.
void RlOrientationUpdateFlags(RlOrientation *o)
{
    if (o->flags & kRlOrientDeriveScale) {
        bool used = false;
        // A factor of 0 counts as unset, just like 1. So (1, 1, 2) turns the user scale on, while
        // (0, 1, 1) turns it off.
        for (double s : o->user_scale)
            used |= std::fabs(s) >= kTiny && std::fabs(s - 1) >= kTiny;
        o->flags = used ? o->flags | kRlOrientUserScale : o->flags & ~kRlOrientUserScale;
    }
    if (o->flags & kRlOrientDeriveRotation) {
        // Each angle has its own bit: (0, 90, 0) sets only the y bit and clears the other two.
        const LtNat32 bits[3] = {kRlOrientRotateX, kRlOrientRotateY, kRlOrientRotateZ};
        for (int i = 0; i < 3; ++i)
            o->flags = std::fabs(o->user_rotation[i]) >= kTiny ? o->flags | bits[i] : o->flags & ~bits[i];
    }
    if (o->flags & kRlOrientDeriveOffset) {
        bool used = false;
        for (double x : o->user_offset)
            used |= std::fabs(x) >= kTiny;
        o->flags = used ? o->flags | kRlOrientUserOffset : o->flags & ~kRlOrientUserOffset;
    }
    // Clearing the requests makes a repeated call change nothing.
    o->flags &= ~(kRlOrientDeriveScale | kRlOrientDeriveRotation | kRlOrientDeriveOffset);
}

LtStatus RlOrientationGetViewVectors(LtEntity context, double up[3], double d[3])
{
    // The defaults go in first and the view then overwrites each vector separately, so a view that
    // answers only one of them leaves the other at its default. Either output may be null, and the
    // answer is 0 even without a view.
    const Module &m = State();
    if (up)
        std::memcpy(up, m.up, sizeof m.up);
    if (d)
        std::memcpy(d, m.d, sizeof m.d);
    _LtView *view = ViewOf(context);
    if (!view)
        return 0;
    LtData p{};
    if (up && LiViewGetParameter(view, kViewUp, &p) == 0 && p.value.ptr)
        std::memcpy(up, p.value.ptr, 3 * sizeof(double));
    p = LtData{};
    if (d && LiViewGetParameter(view, kViewDirection, &p) == 0 && p.value.ptr)
        std::memcpy(d, p.value.ptr, 3 * sizeof(double));
    return 0;
}

// With the default vectors, up (0, 0, 1) and d (-1, 0, 0), every kind gives u = x, v = y, w = z.
// The kinds part ways once the view turns or tilts.
LtStatus RlOrientationComputeAxes(LtNat32 kind, LtEntity context, double u[3], double v[3], double w[3])
{
    double up[3], d[3];
    RlOrientationGetViewVectors(context, up, d);
    switch (kind) {
    case 3:
        // Kind 3 keeps w exactly along up and lets u lean away from -d as needed. The length test
        // also rejects a zero up or d, so the normalising below has something to divide by.
        Cross(d, up, v);
        if (Length(v) < kTiny)
            return kRefused;
        Normalise(v);
        std::memcpy(w, up, sizeof up);
        Normalise(w);
        // v and w are perpendicular unit vectors here, so u comes out with length 1 and needs no
        // normalising.
        Cross(v, w, u);
        return 0;
    case 4:
        // Kind 4 is the counterpart of kind 3: u stays exactly opposite d, and w tilts away from
        // up to remain perpendicular.
        Set(u, -d[0], -d[1], -d[2]);
        Cross(up, u, v);
        if (Length(v) < kTiny)
            return kRefused;
        Normalise(v);
        Normalise(u);
        Cross(u, v, w);
        return 0;
    case 1:
    case 2: {
        // The dominant axis of up: x wins ties, and y a tie with z.
        const double ax = std::fabs(up[0]), ay = std::fabs(up[1]), az = std::fabs(up[2]);
        const int b = az > ay && az > ax ? 2 : ay > ax ? 1 : 0;
        // The other two axes follow b cyclically, so e, g, b form a right-handed set: for b = 2
        // they are x, y, z.
        const int e = (b + 1) % 3, g = (e + 1) % 3;
        const bool upwards = up[b] > 0;
        if (kind == 2) {
            if (upwards) {
                Axis(b, 1, w), Axis(e, 1, u), Axis(g, 1, v);
            } else {
                // With w reversed, u and v swap axes as well as signs to keep u x v = w: for b =
                // 2, (-y) x (-x) = -z.
                Axis(b, -1, w), Axis(e, -1, v), Axis(g, -1, u);
            }
            return 0;
        }
        Axis(b, upwards ? 1 : -1, w);
        // Kind 1 snaps the horizontal axes to the quarter that -d points into. With up (0, 0, 1)
        // and d (1, -1, 0), p is (-1, 1, 0), so s1 is false and s2 true, which gives u = +y and v
        // = -x.
        double p[3] = {-d[0], -d[1], -d[2]};
        p[b] = 0;
        const bool s1 = p[e] > kTowards, s2 = p[g] > kTowards, s3 = upwards;
        if ((s1 == s2) == s3) {
            Axis(e, s1 ? 1 : -1, u);
            Axis(g, s1 ? 1 : -1, v);
        } else if (!s1) {
            Axis(g, 1, u);
            Axis(e, -1, v);
        } else {
            Axis(g, -1, u);
            Axis(e, 1, v);
        }
        return 0;
    }
    default:
        Axis(0, 1, u);
        Axis(1, 1, v);
        Axis(2, 1, w);
        return 0;
    }
}

// For sizes (2, 3, 5), mode 1 scales by 5 on every axis, mode 2 by (3, 3, 5) and mode 3 by the
// sizes themselves; these answer 5. Mode 0 and unknown modes leave the transform alone and answer
// 1, the height a unit box then keeps. Sizes near 0 are replaced first, so a flat extent does not
// collapse the box.
double RlOrientationScale(LtTransform t, LtNat32 mode, double sx, double sy, double sz)
{
    const double minimum = MinimumSize();
    double s[3] = {sx, sy, sz};
    for (double &x : s)
        if (std::fabs(x) < kTiny)
            x = minimum;
    double applied[3] = {1, 1, 1}, z = 1;
    switch (mode) {
    case 0:
        break;
    case 1: {
        const double m = std::fmax(s[0], std::fmax(s[1], s[2]));
        Set(applied, m, m, m);
        z = m;
        break;
    }
    case 2: {
        const double n = std::fmax(s[0], s[1]);
        Set(applied, n, n, s[2]);
        z = s[2];
        break;
    }
    case 3:
        std::memcpy(applied, s, sizeof s);
        z = s[2];
        break;
    default:
        return 1;
    }
    if (mode != 0)
        LiTransformScale(t, applied[0], applied[1], applied[2]);
    return z;
}

// The caller owns the returned transform and must destroy it. The orientation is not const because
// pending derive bits are settled and the fitted bounds are written back into it.
LtTransform RlOrientationGetTransform(RlOrientation *o, const double *bounds, LtEntity context)
{
    if (!o)
        return nullptr;
    LtTransform t = LiTransformCreate();
    if (!t)
        return nullptr;
    if (o->flags & (kRlOrientDeriveScale | kRlOrientDeriveRotation | kRlOrientDeriveOffset))
        RlOrientationUpdateFlags(o);
    // Taken after the update, so every test below sees the settled bits.
    const LtNat32 f = o->flags;
    if (!(f & (kRlOrientNoFitting | kRlOrientBoundsFixed))) {
        double box[6];
        if (bounds)
            std::memcpy(box, bounds, sizeof box);
        else
            RlSessionViewGetBounds(context, box);
        // Overwrites the kept centre and extents on each call, which is why fixed bounds must skip
        // this branch.
        Fit(o, box);
    }
    double u[3], v[3], w[3];
    if (f & kRlOrientFrameFixed) {
        std::memcpy(u, o->u_axis, sizeof u);
        std::memcpy(v, o->v_axis, sizeof v);
        std::memcpy(w, o->w_axis, sizeof w);
    } else if (RlOrientationComputeAxes(o->kind, context, u, v, w) != 0) {
        LiTransformDestroy(t);
        return nullptr;
    }
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    // The turns are applied about z, then x, then y, and the frame comes last. Rotations do not
    // commute, so another order would place stored orientations differently.
    if (f & kRlOrientRotateZ)
        LiTransformRotateAxis(t, nullptr, z, o->user_rotation[2]);
    if (f & kRlOrientRotateX)
        LiTransformRotateAxis(t, nullptr, x, o->user_rotation[0]);
    if (f & kRlOrientRotateY)
        LiTransformRotateAxis(t, nullptr, y, o->user_rotation[1]);
    // With row vectors the matrix rows are the images of the axes: the box's x goes to u, y to v
    // and z to w.
    LiTransformRotateMatrix(t, u, v, w);
    // Kept aside because t itself is about to be inverted for measuring and then reset; the turn
    // is needed again after scaling.
    LtTransform turn = LiTransformCopy(t);
    if (!turn) {
        LiTransformDestroy(t);
        return nullptr;
    }
    LiTransformInvert(t);
    // The unturned extents stand in if the bounds cannot be carried into the frame.
    double extents[3] = {o->scale[0], o->scale[1], o->scale[2]};
    if (!(f & kRlOrientNoFitting)) {
        // Centred on the origin, so only size matters. Bounds of 4 x 2 x 1 seen from a frame
        // turned 90 degrees about z measure 2 x 4 x 1; at 45 degrees a 2 x 2 x 2 box measures
        // about 2.83 x 2.83 x 2.
        const double centred[6] = {-o->scale[0] / 2, o->scale[0] / 2,  -o->scale[1] / 2,
                                   o->scale[1] / 2,  -o->scale[2] / 2, o->scale[2] / 2};
        double framed[6];
        if (LiTransformBounds(framed, centred, t) == 0)
            for (int i = 0; i < 3; ++i)
                extents[i] = framed[2 * i + 1] - framed[2 * i];
    }
    LiTransformReset(t);
    const LtNat32 mode = o->scale_mode;
    const double *us = o->user_scale;
    // Without fitting the box keeps unit size unless the user scale applies, and below it stays at
    // the origin apart from the user offset.
    if (f & kRlOrientNoFitting) {
        if (f & kRlOrientUserScale)
            RlOrientationScale(t, mode, us[0], us[1], us[2]);
    } else if (f & kRlOrientBaseAligned) {
        // The box keeps the bottom of the bounds when its height differs
        // from theirs.
        const double b = RlOrientationScale(t, mode, extents[0], extents[1], extents[2]);
        // Half the height difference moves the centred box back onto the bottom. In mode 0 with a
        // frame height of 5, b is 1 and h is -2, so the box spans -2.5 to -1.5 and its bottom
        // matches that of the bounds.
        double h = (b - extents[2]) * 0.5;
        if (f & kRlOrientUserScale) {
            const double c = RlOrientationScale(t, mode, us[0], us[1], us[2]);
            // Growth by the user scale also goes upwards only. With b = 1, height 5 and a z factor
            // c of 3, h becomes -2 + 1 = -1, and the box spans -2.5 to 0.5.
            h += (c - 1) * b * 0.5;
        }
        if (std::fabs(h) >= kTiny) {
            const double up[3] = {0, 0, h};
            // Must come after both scales, which would otherwise stretch h, and before the turn,
            // so that the shift runs along the frame's w axis.
            LiTransformTranslate(t, up);
        }
    } else {
        RlOrientationScale(t, mode, extents[0], extents[1], extents[2]);
        if (f & kRlOrientUserScale)
            RlOrientationScale(t, mode, us[0], us[1], us[2]);
    }
    LiTransformConcatenate(t, turn);
    double move[3] = {0, 0, 0};
    if (!(f & kRlOrientNoFitting))
        std::memcpy(move, o->offset, sizeof move);
    // Measured along the frame's axes before the user rotation: with u = (0, 1, 0), an offset of
    // (2, 0, 0) moves the box by 2 along the scene's y.
    if (f & kRlOrientUserOffset)
        for (int i = 0; i < 3; ++i)
            move[i] += o->user_offset[0] * u[i] + o->user_offset[1] * v[i] + o->user_offset[2] * w[i];
    LiTransformTranslate(t, move);
    LiTransformDestroy(turn);
    return t;
}

// Bounds are fixed before the frame is tried, so if the view gives no frame the call fails but the
// bounds stay fixed. Null bounds leave the earlier ones alone.
LtStatus RlOrientationSetBounds(RlOrientation *o, const double bounds[6], LtNat32 fixFrame, LtEntity context)
{
    if (!o)
        return kRefused;
    if (bounds) {
        Fit(o, bounds);
        o->flags |= kRlOrientBoundsFixed;
    }
    if (fixFrame) {
        if (LtStatus status = RlOrientationComputeAxes(o->kind, context, o->u_axis, o->v_axis, o->w_axis))
            return status;
        o->flags |= kRlOrientFrameFixed;
    }
    return 0;
}

LtStatus RlOrientationGetBounds(const RlOrientation *o, LtEntity context, double bounds[6])
{
    if (!bounds)
        return kRefused;
    // Reverses Fit: centre 2 and extent 4 give 0 and 4. A null orientation is allowed and falls
    // through to the session view's bounds.
    if (o && (o->flags & kRlOrientBoundsFixed)) {
        for (int i = 0; i < 3; ++i) {
            bounds[2 * i] = o->offset[i] - o->scale[i] / 2;
            bounds[2 * i + 1] = o->offset[i] + o->scale[i] / 2;
        }
        return 0;
    }
    return RlSessionViewGetBounds(context, bounds);
}

LtStatus RlOrientationWrite(RlOrientation *o, void *stream)
{
    if (!o)
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    RlOrientationUpdateFlags(o);
    LtNat32 packed = Packed(o);
    // The word goes first because the reader needs its flags to know which groups follow. The
    // groups must keep the order of RlOrientationRead: bounds, frame, user scale, rotation, user
    // offset.
    LtStatus status = LiDataObjectWrite(kKindNat32, &packed, s);
    const LtNat32 f = o->flags;
    if (f & kRlOrientBoundsFixed)
        status |= LiDataObjectWrite(kKindTriple, o->scale, s) | LiDataObjectWrite(kKindTriple, o->offset, s);
    if (f & kRlOrientFrameFixed)
        status |= LiDataObjectWrite(kKindTriple, o->u_axis, s) | LiDataObjectWrite(kKindTriple, o->v_axis, s);
    if (f & kRlOrientUserScale)
        status |= LiDataObjectWrite(kKindTriple, o->user_scale, s);
    if (f & kRlOrientRotation)
        status |= LiDataObjectWrite(kKindTriple, o->user_rotation, s);
    if (f & kRlOrientUserOffset)
        status |= LiDataObjectWrite(kKindTriple, o->user_offset, s);
    return status;
}

LtStatus RlOrientationRead(RlOrientation *o, void *stream)
{
    if (!o)
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 packed = 0;
    LtStatus status = LiDataObjectRead(kKindNat32, &packed, s);
    if (status & 2)
        return status;
    // Replaces flags, kind and scale mode before any group is read, so a failure further on leaves
    // the record partly updated.
    Unpack(o, packed);
    const LtNat32 f = o->flags;
    double *groups[][2] = {{o->scale, o->offset},
                           {o->u_axis, o->v_axis},
                           {o->user_scale, nullptr},
                           {o->user_rotation, nullptr},
                           {o->user_offset, nullptr}};
    // Parallel to groups above: entry g decides whether row g is read. Groups that are not
    // announced keep their earlier values.
    const bool present[] = {(f & kRlOrientBoundsFixed) != 0, (f & kRlOrientFrameFixed) != 0,
                            (f & kRlOrientUserScale) != 0, (f & kRlOrientRotation) != 0,
                            (f & kRlOrientUserOffset) != 0};
    for (int g = 0; g < 5 && !(status & 2); ++g)
        for (double *triple : groups[g])
            if (present[g] && triple && !(status & 2))
                status |= LiDataObjectRead(kKindTriple, triple, s);
    // The stream holds only u and v, so w is rebuilt, and only when both were read without
    // failure.
    if (!(status & 2) && (f & kRlOrientFrameFixed))
        Cross(o->u_axis, o->v_axis, o->w_axis);
    return status;
}

LtStatus RlOrientationPrint(const RlOrientation *)
{
    return 0;
}

LtStatus RlOrientationTagRegister()
{
    // An already registered tag also answers 0, so repeated calls do no harm, including
    // initialising again after a terminate, which leaves the tag in place.
    if (LiModuleIsInitialised(150, 0) != 0 || RlArchiveTagFind(kRlOrientationTag))
        return 0;
    LcTagIntBase *tag =
        RlArchiveUserTagRegisterEx(kRlOrientationTag, "Orientation", kTagVersion, nullptr, ArchiveEnd,
                                   ArchiveWrite, nullptr, nullptr, ArchiveExchange, nullptr);
    if (!tag)
        return kFailed;
    LtStatus status = 0;
    for (const Attribute &a : kAttributes)
        status |= RlArchiveUserTagAddArg(tag, a.number, a.name, a.type);
    return status;
}

LtStatus RlOrientationModuleInitialise()
{
    Module &m = State();
    // A non-zero minimum size means the module is already initialised, so it must be terminated
    // before it can be set up again.
    if (m.minimumSize != 0)
        return kRefused;
    m = Module{};
    // Set before the tag is registered, so the module counts as initialised even when registering
    // answers a failure.
    m.minimumSize = kMinimumSize;
    return RlOrientationTagRegister();
}

LtStatus RlOrientationModulePurge()
{
    return State().minimumSize == 0 ? kRefused : 0;
}

LtStatus RlOrientationModuleTerminate()
{
    if (State().minimumSize == 0)
        return kRefused;
    State().minimumSize = 0;
    return 0;
}
