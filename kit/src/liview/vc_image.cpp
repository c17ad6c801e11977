// Image settings of a view (resolution, pixel aspect, sub-image, viewport)
// and the OpenGL side of a view: the "opengl view" kind's matrices and
// viewing volume, and any evaluated view handed to OpenGL as a model
// matrix and a projection matrix or viewing volume.
#include "vc_vars.h"

#include <cmath>
#include <cstring>

namespace
{

// Sends one message with one value. The value is reported as a double when its type is
// LtTypeDouble and is read as a 32-bit number for all other types, so callers should wrap it with
// the matching helper.
void Diagnose(LtNat32 message, const LtData &value)
{
    LiDiagnosticBegin(kRlViewRefused, message, kRlViewModule);
    if (value.type == LtTypeDouble)
        LiDiagnosticDouble(value.value.d);
    else
        LiDiagnosticNat32(value.value.n32);
    LiDiagnosticEnd();
}

// Returns the view's own cell when it already holds the OpenGL kind, otherwise a newly created one
// that is not yet attached to the view. Callers compare the result with v->cell to tell the two
// cases apart, and a null result means creation failed.
RlViewInterface **OpenGLCell(_LtView *v)
{
    // The refresh comes first because the kind is read through the cell right after it.
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindOpenGL)
        return v->cell;
    return RlViewInterfaceCreate(kRlViewKindOpenGL);
}

bool SpanTooSmall(double a, double b)
{
    // The tolerance grows with the operands: 1000 and 1000.0000001 differ by 1e-7, which is under
    // about 2e-7, so they count as equal. Writing the test as a negated >= makes a NaN count as
    // too small. One infinite end passes, so finiteness has to be tested separately.
    return !(std::fabs(a - b) >= (std::fabs(a) + std::fabs(b) + 1) * 1e-10);
}

} // namespace

LtStatus LiViewSetResolution(LtView view, LtNat32 width, LtNat32 height, double aspect)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    if (width == 0 || height == 0) {
        Diagnose(487, RlDataNat32(0));
        return kRlViewRefused;
    }
    // The negated comparison also catches NaN, while positive infinity needs the second test.
    if (!(aspect > 0.00001) || !std::isfinite(aspect)) {
        Diagnose(488, RlDataReal(aspect));
        return kRlViewRefused;
    }
    // An active sub-image counts as a change even at the same size, because this call goes back to
    // the whole image.
    if (width != v->resolution[0] || height != v->resolution[1] || aspect != v->pixelAspect ||
        v->subImageOn || !(v->flags & kRlViewResolutionSet)) {
        v->resolution[0] = width;
        v->resolution[1] = height;
        v->pixelAspect = aspect;
        v->subImage[0] = 0;
        // Bounds are inclusive, so a width of 640 gives 0 to 639. Zero sizes were refused above,
        // which keeps the subtraction from wrapping.
        v->subImage[1] = width - 1;
        v->subImage[2] = 0;
        v->subImage[3] = height - 1;
        v->subImageOn = 0;
        RlViewInvalidate(v);
    }
    v->flags |= kRlViewResolutionSet;
    v->flags &= ~kRlViewViewportSet;
    return 0;
}

// Each output is optional. The stored values are returned as they are, without the minimum of 1
// that RlViewEvaluateImage applies.
LtStatus LiViewGetResolution(LtView view, LtNat32 *width, LtNat32 *height, double *aspect)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    if (width)
        *width = v->resolution[0];
    if (height)
        *height = v->resolution[1];
    if (aspect)
        *aspect = v->pixelAspect;
    return 0;
}

// The order of r is left, right, then the two y bounds, all inclusive pixels. The rectangle is not
// checked against the resolution here; RlViewEvaluateImage limits the upper ends later, so a
// sub-image may be set before its resolution.
LtStatus LiViewSetSubImage(LtView view, const LtNat32 *r)
{
    _LtView *v = RlViewData(view);
    if (!v || !r)
        return kRlViewBadArgument;
    // Equal ends are accepted and mean a single column or row.
    if (r[1] < r[0] || r[3] < r[2])
        return kRlViewRefused;
    if (!v->subImageOn || std::memcmp(v->subImage, r, sizeof v->subImage) != 0) {
        std::memcpy(v->subImage, r, sizeof v->subImage);
        v->subImageOn = 1;
        RlViewInvalidate(v);
    }
    v->flags &= ~kRlViewViewportSet;
    return 0;
}

LtStatus LiViewGetSubImage(LtView view, LtNat32 *r)
{
    _LtView *v = RlViewData(view);
    if (!v || !r)
        return kRlViewBadArgument;
    // These are the stored bounds, copied whether or not the sub-image is switched on and before
    // any limiting to the resolution.
    std::memcpy(r, v->subImage, sizeof v->subImage);
    return 0;
}

LtStatus LiViewScaleImage(LtView view, LtNat32 factor)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    if (factor == 0) {
        Diagnose(487, RlDataNat32(0));
        return kRlViewRefused;
    }
    // Products in 64 bits: a resolution beyond 32 bits is refused.
    const uint64_t x = uint64_t(v->resolution[0]) * factor, y = uint64_t(v->resolution[1]) * factor;
    // An inclusive upper end scales through its exclusive neighbour: with factor 2, pixel 319
    // becomes 2 * 320 - 1 = 639, so the last pixel's whole block is kept. Lower ends are simply
    // multiplied.
    const uint64_t x1 = uint64_t(factor) * (uint64_t(v->subImage[1]) + 1) - 1;
    const uint64_t y1 = uint64_t(factor) * (uint64_t(v->subImage[3]) + 1) - 1;
    // All four results are tested before anything is stored, so a refused factor leaves the view
    // unchanged.
    if (x > UINT32_MAX || y > UINT32_MAX || x1 > UINT32_MAX || y1 > UINT32_MAX)
        return kRlViewRefused;
    v->resolution[0] = LtNat32(x);
    v->resolution[1] = LtNat32(y);
    // This 32-bit product cannot wrap while the lower end is not above the upper one, since it is
    // then no larger than x1, which has just been checked.
    v->subImage[0] *= factor;
    v->subImage[2] *= factor;
    v->subImage[1] = LtNat32(x1);
    v->subImage[3] = LtNat32(y1);
    RlViewInvalidate(v);
    v->flags &= ~kRlViewViewportSet;
    return 0;
}

// Fills the image map from the view's settings, as inclusive pixel bounds and as fractions of the
// image. For a 640 wide image, pixels 160 to 319 become 0.25 to 0.5.
void RlViewEvaluateImage(_LtView *v)
{
    RlViewImageMap *m = v->imageMap;
    // A resolution of zero is treated as 1, which keeps x - 1 from wrapping and the divisions
    // below from dividing by zero.
    const LtNat32 x = v->resolution[0] ? v->resolution[0] : 1, y = v->resolution[1] ? v->resolution[1] : 1;
    m->resolution[0] = x;
    m->resolution[1] = y;
    if (!v->subImageOn) {
        m->pixelBounds[0] = 0;
        m->pixelBounds[1] = x - 1;
        m->pixelBounds[2] = 0;
        m->pixelBounds[3] = y - 1;
        m->subImage[0] = 0;
        m->subImage[1] = 1;
        m->subImage[2] = 0;
        m->subImage[3] = 1;
    } else {
        const LtNat32 x0 = std::min(v->subImage[0], v->subImage[1]);
        // The upper end is limited to the last pixel, so 600 to 700 on a 640 wide image ends at
        // 639.
        const LtNat32 x1 = std::min(std::max(v->subImage[0], v->subImage[1]), x - 1);
        const LtNat32 y0 = std::min(v->subImage[2], v->subImage[3]);
        const LtNat32 y1 = std::min(std::max(v->subImage[2], v->subImage[3]), y - 1);
        m->pixelBounds[0] = x0;
        m->pixelBounds[1] = x1;
        m->pixelBounds[2] = y0;
        m->pixelBounds[3] = y1;
        m->subImage[0] = double(x0) / x;
        // The added 1 turns the inclusive last pixel into its outer edge; without it the fraction
        // would be one pixel short.
        m->subImage[1] = (double(x1) + 1) / x;
        m->subImage[2] = double(y0) / y;
        m->subImage[3] = (double(y1) + 1) / y;
    }
    m->depthRange[0] = 0.0;
    m->depthRange[1] = 1.0;
}

// Nests a rectangle inside the current viewport, which is held as x, y, width and height in
// fractions of the image. Flag 0x1 starts again from the whole image, 0x100 says the input is
// already fractions with x1 and y1 as width and height, 0x2 takes the rectangle's own pixel size
// as the new reference, and 0x4 turns the result into the view's own definition.
LtStatus RlViewSetViewportFrame(_LtView *v, double x0, double y0, double x1, double y1, LtNat32 flags)
{
    if (!(v->flags & kRlViewViewportSet) || (flags & 0x1)) {
        v->viewport[0] = v->viewport[1] = 0;
        v->viewport[2] = v->viewport[3] = 1;
        v->viewportReference[0] = v->resolution[0];
        v->viewportReference[1] = v->resolution[1];
    }
    const double rx = v->viewportReference[0], ry = v->viewportReference[1];
    double w, h;
    if (flags & 0x100) {
        w = x1;
        h = y1;
    } else {
        // Pixel corners are inclusive: 160 to 479 on a 640 reference gives a width of 320 / 640 =
        // 0.5 and an origin of 0.25. The sizes must be computed before x0 and y0 are divided, as
        // they need the pixel values.
        h = (y1 - y0 + 1) / ry;
        w = (x1 - x0 + 1) / rx;
        x0 /= rx;
        y0 /= ry;
    }
    // This also stops reversed rectangles, which give a zero or negative size, and the infinities
    // or NaNs from dividing by a zero reference.
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x0) || !std::isfinite(y0) || !(w > 0) ||
        !(h > 0))
        return kRlViewBadArgument;
    if (flags & 0x2) {
        // The size is truncated to whole pixels, so a rectangle under one pixel is refused rather
        // than stored as a zero reference.
        const double nx = std::fabs(w * rx), ny = std::fabs(h * ry);
        if (!(nx >= 1) || !(ny >= 1) || nx > UINT32_MAX || ny > UINT32_MAX)
            return kRlViewBadArgument;
        v->viewportReference[0] = LtNat32(nx);
        v->viewportReference[1] = LtNat32(ny);
    } else if (h < w) {
        // Without 0x2 the image keeps its shape, so the smaller fraction grows around its centre
        // to match the larger. A width of 0.5 with a height of 0.25 at y 0.25 becomes a height of
        // 0.5 at y 0.125.
        y0 += (h - w) / 2;
        h = w;
    } else {
        x0 += (w - h) / 2;
        w = h;
    }
    // The old frame is copied first because each new value is relative to it. Taking x 0.25 and
    // width 0.5 inside a viewport with the same numbers gives x 0.375 and width 0.25.
    const double X0 = v->viewport[0], Y0 = v->viewport[1], W = v->viewport[2], H = v->viewport[3];
    v->viewport[0] = X0 + x0 * W;
    v->viewport[1] = Y0 + y0 * H;
    v->viewport[2] = w * W;
    v->viewport[3] = h * H;
    v->flags |= kRlViewViewportSet;
    RlViewInvalidate(v);
    v->subImageOn = 0;
    if (flags & 0x4) {
        // Evaluation must come before the definition is read below. Bit 2 of a status is what this
        // code treats as failure.
        if (LtStatus status = RlViewEvaluate(v); status & 2)
            return status;
        const RlViewDefinition *d = v->definition;
        // Working copies are passed on, so the setter's arguments do not point into the definition
        // of the view it is changing.
        double from[3], to[3], up[3], vpn[3], vpr[3];
        vc::Copy3(from, d->from);
        vc::Copy3(to, d->to);
        vc::Copy3(up, d->up);
        vc::Copy3(vpn, d->normal);
        vc::Copy3(vpr, d->right);
        const LtNat32 reference[2] = {v->viewportReference[0], v->viewportReference[1]};
        LtStatus status = LiViewSetGeneral(v, from, to, up, d->perspective ? 2 : 1, d->screenSize, vpn, vpr);
        // The crop is now part of the definition, so the viewport is switched off to keep it from
        // being applied a second time.
        v->flags &= ~kRlViewViewportSet;
        if (flags & 0x2)
            status |= LiViewSetResolution(v, reference[0], reference[1], v->pixelAspect);
        return status;
    }
    return 0;
}

// Takes r as x0, x1, y0, y1 and reorders it for RlViewSetViewportFrame, which expects x0, y0, x1,
// y1. Four zeros remove the viewport.
LtStatus LiViewSetViewport(LtView view, const double *r, LtNat32 mode)
{
    _LtView *v = RlViewData(view);
    if (!v || !r)
        return kRlViewBadArgument;
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) {
        v->flags &= ~kRlViewViewportSet;
        RlViewInvalidate(v);
        return 0;
    }
    if (mode & 0x100) {
        // In this mode r[1] and r[3] are a width and a height. Zero is refused here; negative and
        // NaN sizes pass this test and are refused by RlViewSetViewportFrame.
        if (!(r[1] != 0 && r[3] != 0))
            return RlViewError(1120, view);
        return RlViewSetViewportFrame(v, r[0], r[2], r[1], r[3], mode);
    }
    if (r[0] == r[1] || r[2] == r[3])
        return RlViewError(1120, view);
    return RlViewSetViewportFrame(v, r[0], r[2], r[1], r[3], mode);
}

// Answers inclusive pixels in the order x0, x1, y0, y1, scaled by the view's resolution rather
// than by the viewport reference. At 640 wide, x 0.25 and width 0.5 give 160 and 320 + 160 - 1 =
// 479.
LtStatus LiViewGetViewport(LtView view, int32_t *r)
{
    _LtView *v = RlViewData(view);
    if (!v || !r)
        return kRlViewBadArgument;
    // A view without a viewport answers the whole image.
    const double vp[4] = {0, 0, 1, 1};
    const double *p = (v->flags & kRlViewViewportSet) ? v->viewport : vp;
    const double rx = v->resolution[0], ry = v->resolution[1];
    r[0] = vc::Pixel(rx * p[0]);
    r[2] = vc::Pixel(ry * p[1]);
    r[1] = vc::Pixel(std::trunc(rx * p[2]) + r[0] - 1.0);
    r[3] = vc::Pixel(std::trunc(ry * p[3]) + r[2] - 1.0);
    return 0;
}

// Works the crop into an already evaluated view: first the matrices, then the eye, target, aspect
// and sizes, so that the definition describes the cropped picture. It changes the definition in
// place, so it must run once per evaluation.
LtStatus RlViewApplyViewport(_LtView *v)
{
    RlViewDefinition *d = v->definition;
    RlViewImageMap *m = v->imageMap;
    if (!(v->flags & kRlViewViewportSet)) {
        std::memcpy(m->worldToScreen, d->worldToScreen, sizeof m->worldToScreen);
        std::memcpy(m->screenToWorld, d->screenToWorld, sizeof m->screenToWorld);
        return 0;
    }
    m->resolution[0] = v->viewportReference[0];
    m->resolution[1] = v->viewportReference[1];
    m->pixelBounds[1] = v->viewportReference[0] - 1;
    m->pixelBounds[3] = v->viewportReference[1] - 1;
    const double X0 = v->viewport[0], Y0 = v->viewport[1], W = v->viewport[2], H = v->viewport[3];
    double V[16], Vi[16];
    // V takes the crop's unit square to its place in the full screen, s to X0 + s * W, with the
    // translation in elements 12 and 13. It is applied before the old screen-to-world matrix, and
    // its inverse after the old world-to-screen one, so the two stay inverses.
    vc::Identity(V);
    V[0] = W;
    V[5] = H;
    V[12] = X0;
    V[13] = Y0;
    if (!vc::Invert(V, Vi))
        return kRlViewBadArgument;
    vc::Multiply(m->screenToWorld, V, d->screenToWorld);
    vc::Multiply(m->worldToScreen, d->worldToScreen, Vi);
    double centre[3];
    const double p[4] = {0.5, 0.5, 0, 1};
    // The middle of the crop, at screen depth 0, shows where the new line of sight must pass.
    if (!RlViewUnproject(p, m->screenToWorld, centre))
        return kRlViewBadArgument;
    double oldCentre[3];
    // The old line of sight meets the near plane here. Dividing by the dot product turns the near
    // distance, measured along the normal, into a length along a possibly slanted direction.
    for (int i = 0; i < 3; ++i)
        oldCentre[i] = d->from[i] + d->direction[i] * d->nearDistance / vc::Dot(d->direction, d->normal);
    if (d->perspective) {
        double span[3], dir[3];
        for (int i = 0; i < 3; ++i) {
            span[i] = d->to[i] - d->from[i];
            dir[i] = centre[i] - d->from[i];
        }
        // Target distance over near-plane distance, along the old direction, so it must be taken
        // before the direction is replaced. It keeps the target at its old depth: with a ratio of
        // 10 and a near plane at depth 1, a new ray meeting that plane at 1.25 puts the target at
        // 12.5, still at depth 10.
        const double ratio = vc::Length(span) / (d->nearDistance / vc::Dot(d->direction, d->normal));
        const double distance = vc::Normalize(dir);
        vc::Copy3(d->direction, dir);
        for (int i = 0; i < 3; ++i)
            d->to[i] = d->from[i] + dir[i] * distance * ratio;
    } else {
        // A parallel view slides sideways instead of turning, so eye and target move by the same
        // amount and the direction stays as it was.
        for (int i = 0; i < 3; ++i) {
            const double shift = centre[i] - oldCentre[i];
            d->from[i] += shift;
            d->to[i] += shift;
        }
    }
    const double oldAspect = d->aspect;
    double factor = W;
    if (std::fabs(W - H) >= (std::fabs(W) + std::fabs(H) + 1) * 1e-10) {
        d->aspect = W / H * oldAspect;
        // The factor follows the shorter side of the picture, which may change from height to
        // width or back. With an old aspect of 2, W 0.2 and H 0.8, the new aspect is 0.5 and the
        // factor 0.5 * 0.8 = 0.4: a picture 2 by 1 becomes 0.4 by 0.8, whose shorter side is 0.4.
        if (oldAspect > 1)
            factor = d->aspect > 1 ? H : d->aspect * H;
        else
            factor = d->aspect > 1 ? W / d->aspect : W;
    }
    d->screenSize *= factor;
    d->windowSize *= factor;
    d->flags &= ~kRlGivenFinal;
    // Turning towards an off-centre crop can leave the direction no longer perpendicular to the
    // right vector, so the flag is worked out again.
    if (std::fabs(vc::Dot(d->direction, d->right)) >= 1e-10)
        d->flags |= kRlObliqueDepth;
    else
        d->flags &= ~kRlObliqueDepth;
    return 0;
}

// Builds the standard OpenGL frustum matrix for projection 2 and the orthographic one for any
// other value. Left and right, bottom and top, and near and far must differ, because their
// differences are divisors.
void RlOpenGLViewBuildProjection(RlViewInterface *face)
{
    const double l = face->left, r = face->right, b = face->bottom, t = face->top;
    const double n = face->nearDistance, f = face->farDistance;
    const double A = 1 / (r - l), B = 1 / (t - b), C = 1 / (f - n);
    double *M = face->projectionMatrix;
    std::memset(M, 0, 16 * sizeof(double));
    if (face->projection == 2) {
        M[0] = 2 * n * A;
        M[5] = 2 * n * B;
        M[8] = (r + l) * A;
        M[9] = (t + b) * B;
        // With near 1 and far 3 this gives -2, and element 14 gives -3, so depth -1 maps to -1 and
        // depth -3 to 3 / 3 = 1.
        M[10] = -(f + n) * C;
        M[11] = -1;
        M[14] = -2 * f * n * C;
    } else {
        M[0] = 2 * A;
        M[5] = 2 * B;
        M[10] = -2 * C;
        M[12] = -(r + l) * A;
        M[13] = -(t + b) * B;
        M[14] = -(f + n) * C;
        M[15] = 1;
    }
    face->glFlags |= 0x2;
}

// Either matrix may be null and is then left alone. In glFlags, 0x1 marks a model matrix, 0x2 a
// projection matrix and 0x4 a viewing volume.
LtStatus LiViewSetOpenGLMatrices(LtView view, const double *model, const double *projection)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    RlViewInterface **cell = OpenGLCell(v);
    if (!cell)
        return kRlViewNoMemory;
    RlViewInterface *face = *cell;
    // A new interface starts without matrices of its own.
    if (cell != v->cell)
        face->glFlags = 0;
    if (model) {
        std::memcpy(face->model, model, sizeof face->model);
        face->glFlags |= 0x1;
    }
    if (projection) {
        std::memcpy(face->projectionMatrix, projection, sizeof face->projectionMatrix);
        // A new projection outdates any stored volume, so 0x4 is dropped and
        // LiViewGetOpenGLViewingVolume derives it again from the matrix.
        face->glFlags = (face->glFlags | 0x2) & ~0x4u;
    }
    RlViewInterfacePublish(cell);
    return RlViewSetTypeInterface(v, kRlViewKindOpenGL, cell);
}

LtStatus LiViewGetOpenGLMatrices(LtView view, double *model, double *projection)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindOpenGL) {
        RlViewInterface *face = *v->cell;
        if (!(face->glFlags & 0x1))
            vc::Identity(face->model);
        // A stored volume is turned into a matrix on first request; with neither stored, the
        // identity is answered.
        if (!(face->glFlags & 0x2)) {
            if (face->glFlags & 0x4)
                RlOpenGLViewBuildProjection(face);
            else
                vc::Identity(face->projectionMatrix);
        }
        if (model)
            std::memcpy(model, face->model, sizeof face->model);
        if (projection)
            std::memcpy(projection, face->projectionMatrix, sizeof face->projectionMatrix);
        RlViewInterfacePublish(v->cell);
        return 0;
    }
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    // Local matrices keep the caller's arrays untouched if the conversion fails.
    double m[16], p[16];
    if (LtStatus status = RlViewOpenGLFromDefinition(v, m, p); status & 2)
        return status;
    if (model)
        std::memcpy(model, m, sizeof m);
    if (projection)
        std::memcpy(projection, p, sizeof p);
    return 0;
}

// Splits an evaluated view into a model matrix, which places the eye at the origin, and a
// projection holding all that remains up to device coordinates. It reads the definition as it
// stands, so the view must be evaluated first.
LtStatus RlViewOpenGLFromDefinition(_LtView *v, double *model, double *projection)
{
    const RlViewDefinition *d = v->definition;
    double right[3], up[3];
    vc::Cross(d->normal, d->up, right);
    // The cross product vanishes when up is parallel to the normal, and then no right axis exists.
    if (vc::Normalize(right) < 1e-10)
        return kRlViewBadArgument;
    vc::Cross(right, d->normal, up);
    double T[16], R[16];
    vc::Identity(T);
    for (int i = 0; i < 3; ++i)
        T[12 + i] = -d->from[i];
    vc::Identity(R);
    for (int i = 0; i < 3; ++i) {
        R[i * 4 + 0] = right[i];
        R[i * 4 + 1] = up[i];
        // The normal is negated because OpenGL looks down the negative z axis.
        R[i * 4 + 2] = -d->normal[i];
    }
    vc::Multiply(model, T, R);
    if (d->flags & kRlObliqueAcross) {
        double vpr[3];
        vc::Copy3(vpr, d->right);
        vc::Normalize(vpr);
        const double k = vc::Dot(right, vpr);
        // Rounding can push the cosine just past 1, where acos would return NaN.
        double g = std::acos(std::fmax(-1.0, std::fmin(1.0, k)));
        if (vc::Dot(up, vpr) > 0)
            g = -g;
        double shear[16], scale[16];
        vc::Identity(shear);
        // The shear removes the right vector's vertical part and the scale restores its length. A
        // right vector 30 degrees above horizontal, (0.866, 0.5), becomes (0.866, 0) and then (1,
        // 0).
        shear[1] = std::tan(g);
        vc::Identity(scale);
        scale[0] = 1 / k;
        vc::Multiply(model, model, shear);
        vc::Multiply(model, model, scale);
    }
    double inverse[16];
    if (!vc::Invert(model, inverse))
        return kRlViewBadArgument;
    // Undoing the model matrix first means model times projection equals the full world-to-device
    // transform, whatever was put into the model.
    vc::Multiply(projection, inverse, d->worldToScreen);
    vc::Multiply(projection, projection, RlViewStateGet()->deviceFromScreen);
    return 0;
}

// Recovers a viewing volume by sending two opposite near corners and the centre of the far plane
// back through the inverse matrix. The output order is left, right, bottom, top, near, far.
LtStatus RlOpenGLVolumeFromProjection(const double *M, LtNat32 *projection, double *volume)
{
    double inverse[16];
    if (!vc::Invert(M, inverse))
        return kRlViewBadArgument;
    double a[4], b[4], c[4];
    const double pa[4] = {-1, -1, -1, 1}, pb[4] = {1, 1, -1, 1}, pc[4] = {0, 0, 1, 1};
    vc::TransformHPoint(pa, inverse, a);
    vc::TransformHPoint(pb, inverse, b);
    vc::TransformHPoint(pc, inverse, c);
    // A zero w is a point at infinity, as with a projection whose far plane is infinitely distant.
    if (std::fabs(a[3]) < 1e-10 || std::fabs(b[3]) < 1e-10 || std::fabs(c[3]) < 1e-10)
        return kRlViewBadArgument;
    // A parallel projection leaves w at 1 for every point, which requires elements 3, 7 and 11 to
    // be 0 and element 15 to be 1.
    const bool parallel = std::fabs(M[3]) < 1e-10 && std::fabs(M[7]) < 1e-10 && std::fabs(M[11]) < 1e-10 &&
                          std::fabs(M[15] - 1) < (std::fabs(M[15]) + 2) * 1e-10;
    *projection = parallel ? 1 : 2;
    // Left, right, bottom, top at the near plane, near, far; a perspective
    // volume's sides are measured on the near plane, as OpenGL gives them.
    volume[0] = a[0] / a[3];
    volume[2] = a[1] / a[3];
    // Distances are positive in front of the eye while z is negative there, hence the sign.
    volume[4] = -a[2] / a[3];
    volume[1] = b[0] / b[3];
    volume[3] = b[1] / b[3];
    volume[5] = -c[2] / c[3];
    return vc::Finite(volume, 6) ? 0 : kRlViewBadArgument;
}

LtStatus LiViewSetOpenGLViewingVolume(LtView view, LtNat32 projection, double left, double right,
                                      double bottom, double top, double nearDistance, double farDistance)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    if (SpanTooSmall(left, right) || SpanTooSmall(bottom, top) || SpanTooSmall(nearDistance, farDistance))
        return kRlViewBadArgument;
    const double values[6] = {left, right, bottom, top, nearDistance, farDistance};
    if (!vc::Finite(values, 6))
        return kRlViewBadArgument;
    RlViewInterface **cell = OpenGLCell(v);
    if (!cell)
        return kRlViewNoMemory;
    RlViewInterface *face = *cell;
    // A new interface starts without matrices of its own.
    if (cell != v->cell)
        face->glFlags = 0;
    // The old matrix no longer matches, so its bit is cleared and LiViewGetOpenGLMatrices rebuilds
    // it from the volume stored here.
    face->glFlags &= ~0x2u;
    face->projection = projection;
    face->left = left;
    face->right = right;
    face->bottom = bottom;
    face->top = top;
    face->nearDistance = nearDistance;
    face->farDistance = farDistance;
    face->glFlags |= 0x4;
    RlViewInterfacePublish(cell);
    return RlViewSetTypeInterface(v, kRlViewKindOpenGL, cell);
}

// Every output pointer is required, unlike in LiViewGetOpenGLMatrices.
LtStatus LiViewGetOpenGLViewingVolume(LtView view, LtNat32 *projection, double *left, double *right,
                                      double *bottom, double *top, double *nearDistance, double *farDistance)
{
    _LtView *v = RlViewData(view);
    if (!v || !projection || !left || !right || !bottom || !top || !nearDistance || !farDistance)
        return kRlViewBadArgument;
    double volume[6];
    LtNat32 kind = 0;
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindOpenGL) {
        RlViewInterface *face = *v->cell;
        if (!(face->glFlags & 0x4)) {
            if (!(face->glFlags & 0x2)) {
                // With nothing stored the identity is used, which yields a parallel volume from -1
                // to 1 on both axes, with near 1 and far -1.
                vc::Identity(face->projectionMatrix);
                face->glFlags |= 0x2;
            }
            if (RlOpenGLVolumeFromProjection(face->projectionMatrix, &kind, volume) & 2)
                return RlViewError(1208, view);
            face->projection = kind;
            face->left = volume[0];
            face->right = volume[1];
            face->bottom = volume[2];
            face->top = volume[3];
            face->nearDistance = volume[4];
            face->farDistance = volume[5];
            // The derived volume is kept, so later calls skip the matrix inversion until a new
            // projection matrix clears this bit.
            face->glFlags |= 0x4;
        }
        *projection = face->projection;
        *left = face->left;
        *right = face->right;
        *bottom = face->bottom;
        *top = face->top;
        *nearDistance = face->nearDistance;
        *farDistance = face->farDistance;
        RlViewInterfacePublish(v->cell);
        return 0;
    }
    // Views of other kinds go through their evaluated definition, and nothing is stored in an
    // interface.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    double model[16], p[16];
    if (LtStatus status = RlViewOpenGLFromDefinition(v, model, p); status & 2)
        return status;
    if (RlOpenGLVolumeFromProjection(p, &kind, volume) & 2)
        return RlViewError(1208, view);
    *projection = kind;
    *left = volume[0];
    *right = volume[1];
    *bottom = volume[2];
    *top = volume[3];
    *nearDistance = volume[4];
    *farDistance = volume[5];
    return 0;
}
