// "scaled image" (background): an image behind the scene, fitted to the
// current view before each rendering by one of five aspect modes (stretch,
// cover from the corner, contain, shorter-side fit, cover centred), turned
// by 90, 180 or 270 degrees and shifted by two offsets, then sampled as a
// texture at each sample's image-plane position and scaled by a
// brightness.
#include "lishlite.h"

#include "limemman.h"
#include "liview.h"
#include "lt_kit.h"
#include "si_filtr.h"
#include "si_light.h"
#include "si_tex.h"
#include "st_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kBackgroundClass = 0x50007;

// Positions in the arguments table at the end, not argument ids. From kOlderAspectMode on come the
// older forms, which the conversions and the histories refer to.
enum : LtNat32
{
    kAspectMode,
    kXOffset,
    kYOffset,
    kBrightness,
    kFileName,
    kImage,
    kRotation,
    kKeepTexture,
    kSoftness,
    kXResolution,
    kYResolution,
    kImagePointer,
    kImageFile,
    kOlderAspectMode,
    kKeepAspect,
    kOldestKeepAspect,
    kOldRotation,
};
// Positions in kUniforms, whose entries are nearly all "Unnamed", so the order is the one link
// between the two. kUnused has to stay, or the shifts and the clip flag would move to slots of
// other types.
enum : LtNat32
{
    kFootprint,
    kSampled,
    kOwned,
    kRotationSlot,
    kDPds,
    kDPdt,
    kDs,
    kDt,
    kScaleS,
    kScaleT,
    kImageWidth,
    kImageHeight,
    kDirection,
    kCorner,
    kCornerDistance,
    kUnused,
    kShiftX,
    kShiftY,
    kClip,
};

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, void *p)
{
    LtData v = RlDataPointer(p);
    if (kind == kRlStArgument)
        v.type = LtTypeGenericPtr;
    RlShaderDataSetItem(data, kind, index, &v);
}

LtNat32 Word(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.n32;
}

void SetWord(void *data, LtNat32 kind, LtNat32 index, LtNat32 value, LtNat32 type)
{
    const LtData v = RlDataNat32(value, type);
    RlShaderDataSetItem(data, kind, index, &v);
}

void SetInt(void *data, LtNat32 index, LtInt32 value)
{
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = value;
    RlShaderDataSetItem(data, kRlStArgument, index, &v);
}

// The copy of the file name in use is the instance's.
void FreeImageFile(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kImageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kImageFile, &none);
}

// Does not release a name already in the slot: FreeImageFile must be called first, as Prepare
// does, or that copy would leak. If the allocation fails the slot stays as it was.
void SetImageFile(void *data, const char *name)
{
    const size_t n = std::strlen(name) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (!copy)
        return;
    std::memcpy(copy, name, n);
    const LtData v = RlDataText(copy);
    RlShaderDataSetItem(data, kRlStArgument, kImageFile, &v);
}

// Starts with no texture, so that the first Prepare does not take an unset slot for one it must
// destroy.
LtStatus Flags(void *data)
{
    SetPointer(data, kRlStArgument, kImage, nullptr);
    SetPointer(data, kRlStUniform, kSampled, nullptr);
    SetPointer(data, kRlStUniform, kOwned, nullptr);
    return 0;
}

// kSampled refers to the same texture as kOwned, so the texture is destroyed through kOwned alone
// and both slots are then emptied.
LtStatus End(void *data)
{
    if (auto *t = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kOwned)))
        LiTextureDestroy(t);
    SetPointer(data, kRlStUniform, kOwned, nullptr);
    SetPointer(data, kRlStUniform, kSampled, nullptr);
    FreeImageFile(data);
    return 0;
}

// The rotation as one of the four the enumeration allows; 0 otherwise.
LtNat32 Rotation(LtNat32 r)
{
    return r == 90 || r == 180 || r == 270 ? r : 0;
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    RlStSetFlagSet(data, 0, 1);
    auto *owned = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kOwned));
    // A kept texture is reused without looking at the image or file name again, so changes to them
    // take no effect while the flag is set. With nothing loaded yet the flag is ignored and
    // loading goes ahead.
    if (Word(data, kRlStArgument, kKeepTexture) != 0 && owned) {
        SetPointer(data, kRlStUniform, kSampled, owned);
    } else {
        if (owned)
            LiTextureDestroy(owned);
        owned = nullptr;
        SetPointer(data, kRlStUniform, kSampled, nullptr);
        SetPointer(data, kRlStUniform, kOwned, nullptr);
        FreeImageFile(data);
        LtData name{};
        RlShaderDataGetItem(data, kRlStArgument, kFileName, &name);
        // An image handed over directly wins over a file name. The image pointer argument records
        // which was used: the image itself, or null for a file and for neither.
        if (void *image = Pointer(data, kRlStArgument, kImage)) {
            owned = LiTextureCreate(static_cast<LtImage>(image), 3);
            SetPointer(data, kRlStArgument, kImagePointer, image);
        } else if (name.type == LtTypeString && name.value.str && *name.value.str) {
            owned = LiTextureRead(RlStImageDocumentName(name.value.str).c_str(), 3);
            // The copy kept is the name as the user gave it, not the one resolved for reading, and
            // it is stored whether or not the read succeeded.
            SetImageFile(data, name.value.str);
            SetPointer(data, kRlStArgument, kImagePointer, nullptr);
        } else {
            SetPointer(data, kRlStArgument, kImagePointer, nullptr);
        }
        // After a failed load both slots hold null, and Shade then leaves the colour black.
        SetPointer(data, kRlStUniform, kSampled, owned);
        SetPointer(data, kRlStUniform, kOwned, owned);
    }
    SetWord(data, kRlStUniform, kRotationSlot, Word(data, kRlStArgument, kRotation), LtTypeEnum);
    auto *sampled = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kSampled));
    LtInt32 w = 0, h = 0;
    // Without a texture the resolution arguments report 0 by 0, while the width and height slots
    // get 1, because the fit divides by them.
    if (sampled) {
        LtData width{}, height{};
        LiTexturePropertyGet(sampled, 0, &width);
        LiTexturePropertyGet(sampled, 1, &height);
        w = static_cast<LtInt32>(width.value.n32);
        h = static_cast<LtInt32>(height.value.n32);
    }
    SetInt(data, kXResolution, w);
    SetInt(data, kYResolution, h);
    RlLtSetSlot(data, kImageWidth, w > 0 ? w : 1.0);
    RlLtSetSlot(data, kImageHeight, h > 0 ? h : 1.0);
    // A softness below 0.001 gives 0, which Shade takes as point sampling. Values within 0.0001 of
    // 1 become exactly 1, so that Shade's equality test chooses the plain area sample. Others are
    // inverted: 2 gives 0.5.
    const double softness = RlStReal(data, kSoftness);
    RlLtSetSlot(data, kFootprint,
                softness < 0.001                               ? 0
                : !(softness > 0.9999) || !(softness < 1.0001) ? 1 / softness
                                                               : 1.0);
    SetWord(data, kRlStUniform, kClip, 0, LtTypeBoolean);
    return 0;
}

// Three doubles the view parameter points to; zeros when it is missing.
void ViewVectors(LtNat32 parameter, double *out, int count)
{
    // The zeros go in first, so a failed query leaves them standing. The count may be 6, for a
    // parameter holding two vectors in a row, and out must have room for that many.
    std::fill_n(out, count, 0.0);
    LtData v{};
    if (LiViewParamGet(parameter, &v) == 0 && v.value.ptr)
        std::copy_n(static_cast<const double *>(v.value.ptr), count, out);
}

void SetVector(void *data, LtNat32 slot, LtNat32 type, const double *v)
{
    RlStSetTriple(data, slot, type, v);
}

} // namespace

// Works out how the view's unit square maps to the image: as and at are the scales, ox and oy the
// shifts subtracted from the position beforehand. The user's offsets count in the stretch and
// corner modes only; the other modes compute their own and ask for clipping. All four sizes must
// be above zero.
RlScaledImageFit RlScaledImageFitTo(LtInt32 mode, LtNat32 rotation, double W, double H, double iw, double ih,
                                    double xOffset, double yOffset)
{
    RlScaledImageFit f{};
    // For a quarter turn the fit is done along the image's own axes, so the view's sides change
    // places.
    if (rotation == 90 || rotation == 270)
        std::swap(W, H);
    f.ds = W, f.dt = H, f.as = 1, f.at = 1;
    const double ia = iw / ih, va = W / H;
    switch (mode) {
    case 1:
        f.ox = xOffset, f.oy = yOffset;
        // The image keeps its shape and covers the view from the corner; the excess is cut off by
        // a scale below 1. A 100 by 100 image in a 200 by 100 view gets dt = 200 and at = 0.5, so
        // t runs from 0 to 0.5.
        if (ia >= va) {
            f.ds = iw * (H / ih), f.dt = H, f.as = W / f.ds;
        } else {
            f.ds = W, f.dt = ih * (W / iw), f.at = H / f.dt;
        }
        return f;
    case 2:
        // The whole image fits inside and is centred. For the same 100 by 100 image and 200 by 100
        // view, as = 2 and ox = 50 / 200 = 0.25, so s runs from 0 to 1 between x = 0.25 and 0.75,
        // and the rest is clipped.
        if (ia >= va) {
            f.ds = W, f.dt = ih * (W / iw), f.at = H / f.dt, f.oy = (H - W / ia) * 0.5 / H;
        } else {
            f.ds = iw * (H / ih), f.dt = H, f.as = W / f.ds, f.ox = (W - ia * H) * 0.5 / W;
        }
        break;
    case 3: {
        // The shorter image side is matched to the shorter side of the view; e and g are the
        // excess of width and height over it. A 300 by 100 image in a 200 by 100 view has e = 2
        // and ox = -0.25, which crops the sides equally.
        const double n = std::min(iw, ih), C = W / H, e = (iw - n) / n, g = (ih - n) / n;
        if (C > 1) {
            f.ox = (C - e - 1) / (2 * C), f.oy = -0.5 * g;
        } else {
            f.ox = -0.5 * e, f.oy = (1 / C - g - 1) / (2 / C);
        }
        f.at = 0.5 / (0.5 - f.oy), f.as = 0.5 / (0.5 - f.ox), f.ds = f.as * W, f.dt = H * f.at;
        break;
    }
    case 4:
        // Covers the view like mode 1 but keeps the centre. The 100 by 100 image in a 200 by 100
        // view gets oy = -0.5 and at = 0.5, so t runs from 0.25 to 0.75.
        if (ia < va) {
            f.oy = (ih * (W / iw) - H) * (-0.5 / H);
        } else {
            f.ox = (iw * (H / ih) - W) * (-0.5 / W);
        }
        // The scales follow from the shifts by holding the centre: as * (0.5 - ox) is 0.5, so the
        // middle of the view always shows the middle of the image.
        f.at = 0.5 / (0.5 - f.oy), f.as = 0.5 / (0.5 - f.ox), f.ds = f.as * W, f.dt = H * f.at;
        break;
    default:
        f.ox = xOffset, f.oy = yOffset;
        return f;
    }
    f.clip = true;
    // The shifts were found along the image's axes, but Shade subtracts them from the view
    // position before the turn. They are therefore turned too: at 90 degrees oy = ox makes s = as
    // * (y - ox), and ox = -oy makes t = at * (1 - x - oy). The copies are needed because each
    // shift is overwritten while the other still depends on it.
    const double ox = f.ox, oy = f.oy;
    if (rotation == 90)
        f.ox = -oy, f.oy = ox;
    else if (rotation == 180)
        f.ox = -ox, f.oy = -oy;
    else if (rotation == 270)
        f.ox = oy, f.oy = -ox;
    return f;
}

// Turns the already shifted position and then scales it. At 90 degrees the corner x = 0, y = 0
// gives s = 0 and t = at; an angle other than 90, 180 and 270 counts as no turn.
void RlScaledImageTextureCoordinates(LtNat32 rotation, double as, double at, double x, double y, double *s,
                                     double *t)
{
    switch (rotation) {
    case 90:
        *s = as * y, *t = at * (1 - x);
        break;
    case 180:
        *s = as * (1 - x), *t = at * (1 - y);
        break;
    case 270:
        *s = as * (1 - y), *t = at * x;
        break;
    default:
        *s = as * x, *t = at * y;
        break;
    }
}

namespace
{

// Does what depends on the view, using the rotation and image size that Prepare left in the slots,
// so Prepare must have run before. Shade then only reads the results.
LtStatus Prerender(void *data)
{
    LtNat32 w = 0, h = 0;
    double third = 0;
    if (LiViewGetResolution(nullptr, &w, &h, &third) != 0)
        w = h = 0;
    // A failed query or an empty view counts as 1 by 1, which keeps the aspect ratios free of a
    // division by zero.
    const double W = w ? w : 1, H = h ? h : 1;
    double E[3], a[6], b[6], direction[3], eye[3];
    ViewVectors(15, E, 3);
    ViewVectors(16, a, 6);
    ViewVectors(14, b, 6);
    ViewVectors(23, direction, 3);
    ViewVectors(4, eye, 3);
    const double *a1 = a, *a2 = a + 3, *b1 = b, *b2 = b + 3;
    const LtNat32 r = Rotation(Word(data, kRlStUniform, kRotationSlot));
    double dPds[3], dPdt[3], corner[3];
    // The texture axes and the starting corner are turned together with the image: a quarter turn
    // exchanges the two view axes, and the signs and the added b vectors move the corner to match.
    for (int i = 0; i < 3; ++i) {
        switch (r) {
        case 90:
            dPds[i] = a2[i], dPdt[i] = a1[i], corner[i] = E[i] + b1[i];
            break;
        case 180:
            dPds[i] = -a1[i], dPdt[i] = a2[i], corner[i] = E[i] + b1[i] + b2[i];
            break;
        case 270:
            dPds[i] = -a2[i], dPdt[i] = -a1[i], corner[i] = E[i] + b2[i];
            break;
        default:
            dPds[i] = a1[i], dPdt[i] = -a2[i], corner[i] = E[i];
            break;
        }
    }
    SetVector(data, kDPds, LtTypeVector, dPds);
    SetVector(data, kDPdt, LtTypeVector, dPdt);
    SetVector(data, kCorner, LtTypePoint, corner);
    SetVector(data, kDirection, LtTypeVector, direction);
    // The distance from the eye to the turned corner; the filtered evaluation uses it as the
    // length of the viewing ray.
    double d2 = 0;
    for (int i = 0; i < 3; ++i)
        d2 += (corner[i] - eye[i]) * (corner[i] - eye[i]);
    RlLtSetSlot(data, kCornerDistance, std::sqrt(d2));
    LtData mode{};
    RlShaderDataGetItem(data, kRlStArgument, kAspectMode, &mode);
    const RlScaledImageFit f =
        RlScaledImageFitTo(static_cast<LtInt32>(mode.value.n32), r, W, H, RlLtSlot(data, kImageWidth),
                           RlLtSlot(data, kImageHeight), RlStReal(data, kXOffset), RlStReal(data, kYOffset));
    RlLtSetSlot(data, kDs, f.ds);
    RlLtSetSlot(data, kDt, f.dt);
    RlLtSetSlot(data, kScaleS, f.as);
    RlLtSetSlot(data, kScaleT, f.at);
    RlLtSetSlot(data, kShiftX, f.ox);
    RlLtSetSlot(data, kShiftY, f.oy);
    SetWord(data, kRlStUniform, kClip, f.clip ? 1 : 0, LtTypeBoolean);
    return 0;
}

// Both evaluations: the sample's texture coordinates and footprint from
// the fit, the texture sampled (black outside a clipped image), the
// globals restored and Cb scaled by the brightness.
LtStatus Shade(RlShaderGlobals *g, void *data, bool filtered)
{
    double colour[3] = {0, 0, 0};
    // The globals changed below are put back by the pop at the end, which may run only if this
    // push succeeded.
    const bool pushed = LiShaderPushEnvironment() == 0;
    // The shift comes before the turn; RlScaledImageFitTo prepares its shifts for exactly this
    // order.
    g->xi -= RlLtSlot(data, kShiftX);
    g->yi -= RlLtSlot(data, kShiftY);
    const LtNat32 r = Rotation(Word(data, kRlStUniform, kRotationSlot));
    RlScaledImageTextureCoordinates(r, RlLtSlot(data, kScaleS), RlLtSlot(data, kScaleT), g->xi, g->yi, &g->s,
                                    &g->t);
    if (filtered) {
        g->modI = RlLtSlot(data, kCornerDistance);
        double corner[3], direction[3];
        RlStUniformTriple(data, kCorner, corner);
        RlStUniformTriple(data, kDirection, direction);
        LiShadingInitialisePoint(corner, direction);
    }
    g->xs = 0, g->ys = 0;
    g->ds = RlLtSlot(data, kDs);
    g->dt = RlLtSlot(data, kDt);
    if (g->dPds)
        RlStUniformTriple(data, kDPds, g->dPds);
    if (g->dPdt)
        RlStUniformTriple(data, kDPdt, g->dPdt);
    auto *texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kSampled));
    // Clipping applies only to the modes that asked for it. In the stretch and corner modes
    // coordinates outside 0 to 1 still reach the texture, as happens with a user offset.
    const bool clipped =
        Word(data, kRlStUniform, kClip) != 0 && (g->s < 0 || g->s > 1 || g->t < 0 || g->t > 1);
    if (!clipped && texture) {
        const double sigma = RlLtSlot(data, kFootprint);
        if (!filtered || sigma == 0) {
            LiTextureSamplePoint(colour, 3, texture);
        } else if (sigma == 1.0) {
            LiTextureSampleArea(colour, 3, texture);
        } else {
            // The scaled footprint is meant for this one sample, so ds and dt are set back by hand
            // and do not depend on the push having worked.
            const double ds = g->ds, dt = g->dt;
            g->ds *= sigma;
            g->dt *= sigma;
            LiTextureSampleArea(colour, 3, texture);
            g->ds = ds, g->dt = dt;
        }
    }
    // The colour waits in a local array and reaches Cb after the pop, so restoring the globals
    // cannot undo it.
    if (pushed)
        LiShaderPopEnvironment();
    const double brightness = RlStReal(data, kBrightness);
    for (int i = 0; i < 3; ++i)
        g->Cb[i] = brightness * colour[i];
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Shade(g, data, false);
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Shade(g, data, true);
}

} // namespace

LtStatus RlScaledImageBackgroundUpgradeRotation(void *data)
{
    const double old = RlStReal(data, kOldRotation);
    // Fractions are dropped, so 90.7 counts as 90, and a value that is not finite or is too large
    // counts as 0. Negative angles map to the equal positive turn, -90 to 270; others, such as 45,
    // mean no turn.
    const double whole = std::isfinite(old) && std::fabs(old) < 1e9 ? std::trunc(old) : 0;
    const LtNat32 r = whole == 90 || whole == -270    ? 90
                      : whole == 180 || whole == -180 ? 180
                      : whole == 270 || whole == -90  ? 270
                                                      : 0;
    SetWord(data, kRlStArgument, kRotation, r, LtTypeEnum);
    return 0;
}

// The old switch knew two cases, which become mode 1, the corner fit that keeps the shape, and
// mode 0, the stretch.
LtStatus RlScaledImageBackgroundUpgradeAspect(void *data)
{
    SetWord(data, kRlStArgument, kAspectMode, Word(data, kRlStArgument, kOldestKeepAspect) != 0 ? 1 : 0,
            LtTypeEnum);
    return 0;
}

LtStatus rls_scaled_image_background(void)
{
    static constexpr LtNat32 kModes[] = {0, 1, 2, 3, 4}, kOlderModes[] = {0, 1, 2, 3},
                             kRotations[] = {0, 270, 90, 180};
    static constexpr RlStRange kOffset = RlStBetween(-1, 1), kAtLeast0 = RlStAtLeast(0),
                               kAngle = RlStBetween(0, 270);
    const LtData none = RlDataNat32(0, LtTypeEnum), no = RlDataNat32(0, LtTypeBoolean);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "aspect mode",
         .fallback = none,
         .version = 0x07040300,
         .limitValues = kModes},
        RlLtOwn(24, "x offset", RlLtReal(0), &kOffset, nullptr, kRlLtVersion72),
        RlLtOwn(25, "y offset", RlLtReal(0), &kOffset, nullptr, kRlLtVersion72),
        RlLtOwn(27, "image brightness", RlLtReal(1), &kAtLeast0, nullptr, kRlLtVersion72),
        RlLtOwn(28, "file name", RlDataText(""), nullptr),
        {.kind = RlStKind::Own, .id = 29, .name = "image", .type = LtTypeGenericPtr, .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "rotation",
         .fallback = none,
         .version = kRlVersion60,
         .limitValues = kRotations},
        RlLtOwn(31, "keep texture", no, nullptr),
        RlLtOwn(32, "softness", RlLtReal(1), &kAtLeast0),
        RlLtOwn(8, "wrapped x resolution", RlDataNat32(0, LtTypeInt32), nullptr, nullptr, kRlVersion56,
                kRlLtPredefined),
        RlLtOwn(9, "wrapped y resolution", RlDataNat32(0, LtTypeInt32), nullptr, nullptr, kRlVersion56,
                kRlLtPredefined),
        RlLtOwn(10, "shader image ptr", RlDataPointer(nullptr), nullptr, nullptr, kRlVersion56,
                kRlLtPredefined),
        RlLtOwn(11, "shader image file", RlDataText(""), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "aspect mode",
         .fallback = none,
         .version = kRlLtVersion72,
         .limitValues = kOlderModes},
        // Kept as an ordinary definition: the database's withdrawn kind
        // would take it out of the instance's values.
        RlLtOwn(14, "keep aspect", no, nullptr, nullptr, kRlLtVersion72),
        RlLtOwn(33, "keep aspect", no, nullptr),
        RlLtOwn(35, "rotation", RlLtReal(0), &kAngle),
    };
    // Links each current argument with its older form: aspect mode 0 with 13, rotation 6 with 16,
    // and the two "keep aspect" entries 14 and 15. The numbers are table positions and move with
    // any inserted argument.
    static const RlStHistory kHistories[] = {{0, 13}, {6, 16}, {14, 15}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
        {"Unnamed", LtTypeGenericPtr, kRlLtPrivate}, {"Unnamed", LtTypeEnum, kRlLtPrivate},
        {"Unnamed", LtTypeVector, kRlLtPrivate},     {"Unnamed", LtTypeVector, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeVector, kRlLtPrivate},     {"Unnamed", LtTypePoint, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeEnum, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},      {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeBoolean, kRlLtPrivate}};
    // The shader database attaches a conversion to the interface of exactly
    // its version, and this prototype has none at 7.1: the "keep aspect"
    // conversion goes to the 6.0 interface, the newest whose instances hold
    // no "aspect mode" (it runs for instances of 6.0 and older).
    static const RlStConversion kConversions[] = {{RlScaledImageBackgroundUpgradeRotation, kRlVersion56},
                                                  {RlScaledImageBackgroundUpgradeAspect, kRlVersion60}};
    // Names the globals that Shade reads or writes; one newly used there has to be added here as
    // well.
    static const char *const kGlobals[] = {"Cb", "s",    "t",  "dPds", "dPdt", "xi",
                                           "yi", "modI", "ds", "dt",   "xs",   "ys"};
    return RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "scaled image",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .prerender = Prerender,
        .conversions = kConversions,
    });
}
