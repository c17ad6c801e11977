// Shadow maps: the technique of a frame, the lookup texture, the drawing
// of one light's map and the frame's shadow passes.
#include "og_shmap.h"

#include "limemman.h"
#include "liopengl.h"
#include "og_drv.h"
#include "og_kit.h"
#include "og_lmcall.h"
#include "og_prim.h"

// Draws the scene's depth as a light sees it into a texture, and builds the list of passes that
// lights a frame with such textures. LiOpenGLShadowMapCreate works between frames: it overrides
// renderer settings, opens a target, lets DrawMap render the casters and compute the map's planes,
// then puts the settings back. In a frame, RlOpenGLShadowLookupChoose picks technique 3 (two
// textures), 4 (register combiners with stencil), 5 (depth texture) or 0 (none).
// RlOpenGLShadowPassListBuild then lays out an ambient pass, one or two passes per shadowed light
// and a multiplying colour pass, which share one PassData. A map counts for the context and
// technique it was drawn with.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The kit calls of the light's view and of the primitive bounds.
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

constexpr LtStatus kRefused = RL_OPENGL_REFUSED;
constexpr LtNat32 kErrorMessage = 939;
// The off-screen module's control that map drawing switches off while that
// module is initialised.
constexpr LtNat32 kOffscreenModule = 133, kOffscreenControl = 0x850001;
// The largest map, before the context's own texture limit.
constexpr LtNat32 kLargestMap = 4096;
// The size of a map whose light asks for resolution 0.
constexpr LtInt32 kDefaultResolution = 256;
// A map is stale once its light moved or turned this far (the same bound
// as the lights' own set-up uses).
constexpr double kMoved = 0.001, kConeChange = 0.001;
// A spot whose near distance is below this is drawn with near = this
// fraction of its far distance: a near plane close to the light spends the
// depth precision on the first few units.
constexpr double kSpotNearLimit = 1.0, kSpotNearFraction = 0.1;
// The up vector (0, 0, 1) is replaced when the light looks within this of
// the z axis (the length of the unit direction's x-y part).
constexpr double kAlongZ = 0.001;
// The light's parallel view stands this many scene diagonals off the
// scene's centre.
constexpr double kEyeDistance = 1.5;
// The polygon offset's slope factor stays between these.
constexpr double kLeastFactor = 1.0, kMostFactor = 8.0;
// The lookup textures: 256 texels of the depth ramp.
constexpr int kRampTexels = 256;
// The view parameter of the projection kind.
constexpr LtNat32 kViewProjectionKind = 11;
// The geometry state's context while the light's view is clipped.
constexpr LtNat32 kShadowGeometryContext = 1;

typedef void (*ActiveTextureFn)(GLenum unit);
// The context record keeps the combiner entry points untyped; Combiners casts them to these
// signatures, so the parameter lists must match the extension exactly.
typedef void (*CombinerParameteriFn)(GLenum name, GLint value);
typedef void (*CombinerInputFn)(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                                GLenum component);
typedef void (*CombinerOutputFn)(GLenum stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
                                 GLenum bias, GLboolean abDot, GLboolean cdDot, GLboolean mux);
typedef void (*FinalCombinerInputFn)(GLenum variable, GLenum input, GLenum mapping, GLenum component);
// The places of the register-combiner entry points in the capability record.
constexpr int kCombinerParameteri = 3, kCombinerInput = 4, kCombinerOutput = 5, kFinalCombinerInput = 6;

// The shadow clipping hook's real signature (the state keeps it untyped).
typedef LtStatus (*ClipHook)(LtShader light, LtView view, double *nearDistance, double *farDistance);

// Validity is kept twice, in the map and in the light's record, and both must hold. A null record
// or a record without a map is simply not valid.
bool MapValid(const RlOpenGLLight *r)
{
    return r && r->shadow && r->shadow->valid && r->shadowValid;
}

// Clears both flags but keeps the map record, so that its settings and a pbuffer it may hold can
// be used for the next drawing.
void Invalidate(RlOpenGLLight *r)
{
    if (r->shadow)
        r->shadow->valid = 0;
    r->shadowValid = 0;
}

// A lost pbuffer is destroyed and its map made invalid.
void DropLostPbuffer(RlOpenGLLight *r)
{
    RlOpenGLShadowMap *m = r->shadow;
    if (!m || m->pbuffer < 0)
        return;
    // The driver image is opened around the check because callers may come from outside a frame;
    // it is closed again only if this call managed to open it.
    const bool opened = LiOGLDrvImageBegin() == 0;
    if (RlOGLDrvPbufferIsValid(m->pbuffer) != 1) {
        RlOGLDrvPbufferDestroy(m->pbuffer);
        m->pbuffer = -1;
        Invalidate(r);
    }
    if (opened)
        LiOGLDrvImageEnd();
}

// Null without a selected context or multitexture. SelectUnit then does nothing, and texture calls
// go to the unit that is already active.
ActiveTextureFn ActiveTexture(const RlOpenGLState *s)
{
    if (!s->current || !s->current->multitexture)
        return nullptr;
    return reinterpret_cast<ActiveTextureFn>(s->current->multitextureFunctions[0]);
}

void SelectUnit(const RlOpenGLState *s, int unit)
{
    if (ActiveTextureFn active = ActiveTexture(s))
        active(GL_TEXTURE0_ARB + unit);
}

// Row-vector product a b of 4 x 4 matrices stored row by row.
void Multiply(const double *a, const double *b, double *out)
{
    // With row vectors, a is applied to a point first and b second. out is written while a and b
    // are still being read, so it must not overlap them.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = sum;
        }
}

// glFrustum's or glOrtho's matrix in the kit's storage (which is OpenGL's).
void VolumeMatrix(LtNat32 projection, double l, double r, double b, double t, double n, double f, double *m)
{
    std::memset(m, 0, 16 * sizeof(double));
    // Kind 2 is the perspective volume. For n = 1 and f = 3, m[10] is -2 and m[14] is -3: a point
    // at z = -1 gets depth -1 with w = 1, and one at z = -3 gets 3 with w = 3, so -1 and 1 after
    // the division.
    if (projection == 2) {
        m[0] = 2 * n / (r - l);
        m[5] = 2 * n / (t - b);
        m[8] = (r + l) / (r - l);
        m[9] = (t + b) / (t - b);
        m[10] = -(f + n) / (f - n);
        m[11] = -1;
        m[14] = -2 * f * n / (f - n);
    } else {
        // The parallel volume needs no division. With n = 1 and f = 3, m[10] is -1 and m[14] is
        // -2, so z = -1 lands on -1 and z = -3 on 1.
        m[0] = 2 / (r - l);
        m[5] = 2 / (t - b);
        m[10] = -2 / (f - n);
        m[12] = -(r + l) / (r - l);
        m[13] = -(t + b) / (t - b);
        m[14] = -(f + n) / (f - n);
        m[15] = 1;
    }
}

// The four planes S, T, R, Q: the columns of m.
void Planes(const double *m, float *planes)
{
    // With row vectors, coordinate j of the result is the point's dot product with column j, which
    // is just the form of an OpenGL texture-generation plane.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            planes[j * 4 + i] = static_cast<float>(m[i * 4 + j]);
}

void Normalise(double *v)
{
    // A zero vector is left as it is, and so is one whose length is not a number; LightView tests
    // the result for finite values.
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
}

// The world box of the shadow-casting primitives of a circular list;
// false when none has a box.
bool CasterBounds(LtReference *primitives, double *box)
{
    // The box holds a minimum and maximum pair per axis. It starts inside out so that the first
    // primitive's bounds replace both ends.
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = 1e20;
        box[2 * a + 1] = -1e20;
    }
    if (!primitives)
        return false;
    bool any = false;
    LtReference *node = primitives;
    // Steps to the next node before looking, so the walk may start at any node of the ring, ends
    // with the node it was given and also works for a ring of one.
    do {
        node = node->next;
        auto p = static_cast<LtPrimitive>(node->object);
        if (!p || (!LiPrimitiveGetShadowCast(p)))
            continue;
        double own[6];
        if (LiPrimitiveGetBounds(p, own) != 0)
            continue;
        // Bounds come in the primitive's own coordinates and are carried to the world here; if
        // that fails, the untransformed box is used.
        if (LtTransform t = LiPrimitiveGetTransform(p); t) {
            double placed[6];
            if (LiTransformBounds(placed, own, t) == 0)
                std::memcpy(own, placed, sizeof own);
        }
        // An unbounded primitive is passed over, since an infinite side would leave LightView
        // without a usable centre or diagonal.
        bool finite = true;
        for (double v : own)
            finite = finite && std::isfinite(v);
        if (!finite)
            continue;
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::fmin(box[2 * a], own[2 * a]);
            box[2 * a + 1] = std::fmax(box[2 * a + 1], own[2 * a + 1]);
        }
        any = true;
    } while (node != primitives);
    return any;
}

// The view from the light: a pinhole for a spot, a parallel view around the
// shadow casters for a distant or sun light; null when it cannot be made.
LtView LightView(const RlOpenGLLight *r, LtNat32 size, LtReference *primitives)
{
    double location[3], target[3];
    if (r->kind == kRlGLLightSun) {
        // The record's direction is the negated "Direction", towards the sun.
        for (int k = 0; k < 3; ++k) {
            location[k] = r->direction[k];
            target[k] = 0;
        }
    } else {
        std::memcpy(location, r->location, sizeof location);
        std::memcpy(target, r->target, sizeof target);
    }
    double towards[3] = {location[0] - target[0], location[1] - target[1], location[2] - target[2]};
    Normalise(towards);
    if (!(std::isfinite(towards[0]) && std::isfinite(towards[1]) && std::isfinite(towards[2])))
        return nullptr;
    const double up[3] = {0, 0, 1}, upAlongZ[3] = {0, 1, 0};
    // An up vector parallel to the viewing direction gives no orientation. A light straight
    // overhead has towards = (0, 0, 1) and length 0 in x and y, so y serves as up; one tilted by
    // 0.01 radians keeps z.
    const double *upVector = std::hypot(towards[0], towards[1]) < kAlongZ ? upAlongZ : up;

    LtView view = LiViewCreate();
    if (!view)
        return nullptr;
    LtStatus status = 0;
    if (r->kind == kRlGLLightSpot) {
        // The record keeps half the cone while the view takes the full angle: a half cone of 15
        // becomes a field of 30.
        status = LiViewSetPinhole(view, location, target, upVector, 2, 2 * r->halfCone);
    } else {
        double box[6];
        if (!CasterBounds(primitives, box)) {
            status = kRefused;
        } else {
            // The diagonal is the diameter of the sphere around the box, so a view that wide
            // covers the casters from whichever side the light comes. For a box of 0 to 2 on each
            // axis the centre is (1, 1, 1), the diagonal about 3.46 and the eye stands about 5.2
            // away, a full diagonal clear of that sphere.
            const double centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
            const double diagonal =
                std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                          (box[5] - box[4]) * (box[5] - box[4]));
            if (!(diagonal > 0) || !std::isfinite(diagonal)) {
                status = kRefused;
            } else {
                const double eye[3] = {centre[0] + kEyeDistance * diagonal * towards[0],
                                       centre[1] + kEyeDistance * diagonal * towards[1],
                                       centre[2] + kEyeDistance * diagonal * towards[2]};
                status = LiViewSetPinhole(view, eye, centre, upVector, 1, diagonal);
                // The status is ignored because ClipLightView clips the view once more and deals
                // with a failure there.
                if (!(status & kRefused))
                    LiViewAutoClipping(view);
            }
        }
    }
    if (!(status & kRefused))
        status = LiViewSetResolution(view, size, size, 1.0);
    // A view that could not be completed is destroyed here. One that is returned belongs to the
    // caller, and DrawMap destroys it.
    if (status & kRefused) {
        LiViewDestroy(view);
        return nullptr;
    }
    return view;
}

// The light view's clipping: automatic, then the hook's or the spot rule.
LtStatus ClipLightView(RlOpenGLState *s, const RlOpenGLLight *r, LtView view, LtReference *primitives)
{
    LtStatus clipped = LiViewAutoClipping(view);
    if ((clipped & kRefused)) {
        // The kit has no bounds of its own here: those of the given list.
        double box[6];
        // Unlike CasterBounds, this box takes in primitives that cast no shadow as well.
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = 1e20;
            box[2 * a + 1] = -1e20;
        }
        bool any = false;
        LtReference *node = primitives;
        do {
            node = node->next;
            double own[6];
            auto p = static_cast<LtPrimitive>(node->object);
            if (!p || LiPrimitiveGetBounds(p, own) != 0)
                continue;
            if (LtTransform t = LiPrimitiveGetTransform(p); t) {
                double placed[6];
                if (LiTransformBounds(placed, own, t) == 0)
                    std::memcpy(own, placed, sizeof own);
            }
            for (int a = 0; a < 3; ++a) {
                box[2 * a] = std::fmin(box[2 * a], own[2 * a]);
                box[2 * a + 1] = std::fmax(box[2 * a + 1], own[2 * a + 1]);
            }
            any = true;
        } while (node != primitives);
        double n = 0, f = 0;
        if (any && !(LiViewGetBoundsClipping(view, box, &n, &f) & kRefused))
            LiViewSetClipping(view, n, f);
    }
    if (LtStatus status = LiViewEvaluate(view); status & kRefused)
        return status;
    double n = 0, f = 0;
    if (LtStatus status = LiViewGetClipping(view, &n, &f); status & kRefused)
        return status;
    // The hook works on copies. When it answers non-zero, whatever it wrote is forgotten and the
    // spot rule below applies to the view's own distances; when it answers 0, its distances must
    // be finite and in order or the view is refused.
    double hookNear = n, hookFar = f;
    auto hook = reinterpret_cast<ClipHook>(reinterpret_cast<LtFunc>(s->shadowClip));
    if (hook && hook(r->head.shader, view, &hookNear, &hookFar) == 0) {
        if (std::isfinite(hookNear) && std::isfinite(hookFar) && hookNear < hookFar)
            return LiViewSetClipping(view, hookNear, hookFar);
        return kRefused;
    }
    // A spot with near 0.2 and far 50 is drawn from 5 to 50. Anything closer to the light than 5
    // is then clipped and leaves no depth in the map.
    if (r->kind == kRlGLLightSpot && n < kSpotNearLimit)
        return LiViewSetClipping(view, kSpotNearFraction * f, f);
    return 0;
}

LtInt32 IntArg(LtShader shader, const char *name, LtInt32 otherwise)
{
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. Fractions are cut off: 300.7 gives 300.
    double v = 0;
    if (!RlGLLmScalarArg(shader, name, &v) || !std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return otherwise;
    return static_cast<LtInt32>(v);
}

double RealArg(LtShader shader, const char *name, double otherwise)
{
    double v = 0;
    return RlGLLmScalarArg(shader, name, &v) && std::isfinite(v) ? v : otherwise;
}

// The settings map drawing overrides, put back on every exit.
struct SavedSettings
{
    LtBoolean noSwap;
    LtNat32 lightingMode, materialDetail, drawStyle, displayListMode;
    LtBoolean programmableShading;
    // Set once the off-screen control has really been read; without it PutBack leaves that control
    // alone.
    bool offscreen;
    LtData offscreenControl;
};

SavedSettings Override(RlOpenGLState *s)
{
    // The initialisers go by position and must follow the member order of SavedSettings.
    SavedSettings saved{s->noSwap,
                        s->lightingMode,
                        s->materialDetail,
                        s->drawStyle,
                        s->displayListMode,
                        s->programmableShading,
                        false,
                        {}};
    // noSwap keeps image end from presenting the map. With programmableShading at 0,
    // RlOpenGLProgramsActive answers false in the scene set-up that follows.
    s->noSwap = 1;
    s->lightingMode = 0;
    s->materialDetail = 0;
    s->drawStyle = 0;
    s->displayListMode = 0;
    s->programmableShading = 0;
    if (LiModuleIsInitialised(kOffscreenModule, 0) == 0 &&
        LiControlGet(kOffscreenControl, &saved.offscreenControl) == 0) {
        saved.offscreen = true;
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kOffscreenControl, &off);
    }
    return saved;
}

void PutBack(RlOpenGLState *s, const SavedSettings &saved)
{
    s->noSwap = saved.noSwap;
    s->lightingMode = saved.lightingMode;
    s->materialDetail = saved.materialDetail;
    s->drawStyle = saved.drawStyle;
    s->displayListMode = saved.displayListMode;
    s->programmableShading = saved.programmableShading;
    if (saved.offscreen)
        LiControlSet(kOffscreenControl, &saved.offscreenControl);
}

// Opens the target as image begin does, without the scene set-up.
LtStatus OpenTarget(RlOpenGLState *s)
{
    LtStatus status = LiOGLDrvImageBegin();
    if (status)
        return status;
    if (!s->rendererTested) {
        s->deviceQuirk = RlOpenGLRendererHasQuirk(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
        s->rendererTested = 1;
    }
    // Image end refuses a state whose image is not open, so the flag must be up before
    // LiOpenGLShadowMapCreate calls it. Scene set-up is left to DrawMap, which first makes the
    // pbuffer current.
    s->imageOpen = 1;
    status = RlOpenGLContextCurrentSelect();
    if (status & kRefused) {
        LiOGLDrvImageEnd();
        s->current = nullptr;
        s->imageOpen = 0;
    }
    // Status bits other than a refusal are dropped and do not keep the map from being drawn.
    return status & kRefused;
}

void ReportGLError(LtStatus *result)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    LiDiagnosticBegin(RL_OPENGL_GL_ERROR, kErrorMessage, RL_OPENGL_MODULE);
    LiDiagnosticString(reinterpret_cast<const char *>(gluErrorString(error)));
    LiDiagnosticEnd();
    *result |= RL_OPENGL_GL_ERROR;
}

// The depth of the map as a texture read back from the drawing (techniques
// 3 and 4); false when the read-back buffer cannot be had.
bool ReadBack(LtNat32 technique, LtInt32 size, unsigned char **out)
{
    // Technique 4 reads two bytes a texel and technique 3 one: 524288 against 262144 bytes for a
    // map of 512. The buffer is handed to the caller, and DrawMap releases it at its end.
    const size_t bytes = size_t(size) * size_t(size) * (technique == 4 ? 2 : 1);
    *out = static_cast<unsigned char *>(LiAllocate(bytes));
    if (!*out)
        return false;
    // The buffer has no room for row padding, which OpenGL's default alignment of 4 would add to
    // very narrow rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_DEPTH_COMPONENT, technique == 4 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                 *out);
    return true;
}

void TextureParameters()
{
    // Nearest filtering keeps stored depths whole: in technique 4 the two bytes of a depth sit in
    // separate channels, and blending neighbours channel by channel would give depths that belong
    // to no surface. It also makes the texture complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void CompareParameters()
{
    // The hardware then compares the generated R coordinate with the stored depth and delivers the
    // outcome, not the depth, as luminance. The settings belong to the texture that is bound at
    // the time.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_LUMINANCE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
}

// The map's matrices and planes from the light view.
LtStatus MapMatrices(LtView view, RlOpenGLShadowMap *m)
{
    double O[16], P[16];
    if (LtStatus status = LiViewGetOpenGLMatrices(view, O, P); status & kRefused)
        return status;
    LtData kind{};
    // In this case the projection is rebuilt from the viewing volume and replaces the one
    // LiViewGetOpenGLMatrices gave.
    if (LiViewGetParameter(view, kViewProjectionKind, &kind) == 0 && kind.value.n32 == 2) {
        LtNat32 projection = 0;
        double l = 0, r = 0, b = 0, t = 0, n = 0, f = 0;
        if (LtStatus status = LiViewGetOpenGLViewingVolume(view, &projection, &l, &r, &b, &t, &n, &f);
            status & kRefused)
            return status;
        VolumeMatrix(projection, l, r, b, t, n, f, P);
    }
    Multiply(O, P, m->lightMatrix);
    // Halves each clip coordinate and adds half of w, so that after division by q the range -1 to
    // 1 becomes 0 to 1, the range of texture coordinates and stored depth.
    static const double kBias[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
    // Turns depth into lookup coordinates: s is 0.5 z + 0.5 w, the depth d from 0 to 1 after
    // division, and t is 128 z + 128 w, or 256 d. For d = 0.50195, s falls in texel 128; t is
    // 128.5, whose fraction 0.5 falls in row 128 of the repeating texture. Together they give the
    // high and low byte.
    static const double kRamp[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 128, 0, 0, 0.5, 128, 0, 1};
    double planes[16];
    Multiply(m->lightMatrix, kBias, planes);
    Planes(planes, m->mapPlanes);
    Multiply(m->lightMatrix, kRamp, planes);
    Planes(planes, m->rampPlanes);
    return 0;
}

// The frame's view as the light's view set-up found it, put back after.
struct SavedView
{
    // These are the state's view fields that are restored once the light's view has been set in
    // their place.
    LtView view;
    LtNat32 projection;
    double direction[3], eye[3], modelView[16];
    LtNat32 viewportSize[2];
};

SavedView SaveView(const RlOpenGLState *s)
{
    SavedView v{};
    v.view = s->view;
    v.projection = s->projection;
    std::memcpy(v.direction, s->direction, sizeof v.direction);
    std::memcpy(v.eye, s->eye, sizeof v.eye);
    std::memcpy(v.modelView, s->modelView, sizeof v.modelView);
    std::memcpy(v.viewportSize, s->viewportSize, sizeof v.viewportSize);
    return v;
}

void RestoreView(RlOpenGLState *s, const SavedView &v)
{
    s->view = v.view;
    s->projection = v.projection;
    std::memcpy(s->direction, v.direction, sizeof v.direction);
    std::memcpy(s->eye, v.eye, sizeof v.eye);
    std::memcpy(s->modelView, v.modelView, sizeof v.modelView);
    std::memcpy(s->viewportSize, v.viewportSize, sizeof v.viewportSize);
}

LtNat32 LargestPowerOfTwo(LtInt32 at)
{
    // 600 gives 512. A target with no area gives 0, which DrawMap refuses; the bound on p keeps
    // the doubling from overflowing.
    if (at < 1)
        return 0;
    LtNat32 p = 1;
    while (p * 2 <= static_cast<LtNat32>(at) && p < (1u << 30))
        p *= 2;
    return p;
}

// Steps from the target being open to the texture made: the map drawn and
// made into a texture. Runs with the image open; everything it switches
// is put back before it answers.
LtStatus DrawMap(RlOpenGLState *s, RlOpenGLLight *r, RlOpenGLShadowMap *m, LtNat32 wanted,
                 LtReference *primitives)
{
    LtStatus result = 0;
    LtNat32 size = RlOpenGLTextureSizeFit(wanted, kLargestMap);
    if (m->pbuffer < 0) {
        m->pbuffer = RlOGLDrvPbufferCreate(static_cast<LtInt32>(size), static_cast<LtInt32>(size), 1);
    } else {
        // A pbuffer whose buffer is bound as a texture cannot be drawn into, so the texture is
        // released before the pbuffer is used again. It is recreated only when the fitted size has
        // changed.
        RlOGLDrvPbufferReleaseTexture(m->pbuffer);
        if (static_cast<LtInt32>(size) != m->size) {
            RlOGLDrvPbufferDestroy(m->pbuffer);
            m->pbuffer = RlOGLDrvPbufferCreate(static_cast<LtInt32>(size), static_cast<LtInt32>(size), 1);
        }
    }
    // Brings whichever negative handle the driver answered to the one value that marks "no
    // pbuffer".
    if (m->pbuffer < 0)
        m->pbuffer = -1;
    bool pbufferCurrent = false;
    if (m->pbuffer >= 0) {
        if (RlOGLDrvPbufferMakeCurrent(m->pbuffer) == 0) {
            pbufferCurrent = true;
            m->size = static_cast<LtInt32>(size);
        } else {
            // A pbuffer that cannot be made current is given up, and the map is drawn in the
            // target's own buffer instead.
            RlOGLDrvPbufferDestroy(m->pbuffer);
            m->pbuffer = -1;
        }
    }
    // Clears the flag as it restores, so the early call after drawing and the one at the end do
    // not restore twice.
    auto restorePbuffer = [&] {
        if (pbufferCurrent)
            RlOGLDrvPbufferRestore();
        pbufferCurrent = false;
    };

    // Runs with the pbuffer already current, so that the state it sets reaches the context that
    // draws. The lookup fields read next are filled in by it.
    result |= RlOpenGLSceneSetUp();
    if (result & kRefused) {
        restorePbuffer();
        return result;
    }
    if (!s->shadowLookup.active) {
        restorePbuffer();
        return result | RL_OPENGL_UNSUPPORTED;
    }
    const LtNat32 technique = s->shadowLookup.technique;

    if (!pbufferCurrent) {
        // Without a pbuffer the map has to fit the target: a wanted size of 1024 in an 800 by 600
        // window comes down to 600 and then to 512.
        LtInt32 x = 0, y = 0, width = 0, height = 0;
        if (LiOGLDrvContextGetPosition(&x, &y, &width, &height) != 0)
            width = height = 0;
        LtInt32 least = static_cast<LtInt32>(size);
        least = width < least ? width : least;
        least = height < least ? height : least;
        size = LargestPowerOfTwo(least);
        if (size == 0)
            return result | kRefused;
        m->size = static_cast<LtInt32>(size);
    }

    // The given primitives stand in for the kit's list while the light's view is made, clipped and
    // drawn; the former list returns at the end.
    LtReference *oldList = LiPrimitiveListGet();
    LiPrimitiveListSet(primitives);
    LtNat32 oldContext = 0;
    const bool contextSwitched = LiGeometryStateGetContext(nullptr, &oldContext) == 0 &&
                                 LiGeometryStateSetContext(nullptr, kShadowGeometryContext) == 0;

    LtView view = LightView(r, size, primitives);
    LtStatus viewStatus = view ? ClipLightView(s, r, view, primitives) : kRefused;
    if (contextSwitched)
        LiGeometryStateSetContext(nullptr, oldContext);

    unsigned char *pixels = nullptr;
    const SavedView frameView = SaveView(s);
    if (!(viewStatus & kRefused)) {
        const LtInt32 origin[2] = {s->viewportOrigin[0], s->viewportOrigin[1]};
        // The map must start at (0, 0), because glReadPixels and glCopyTexImage2D below read from
        // that corner. The frame's origin goes back as soon as the view is set.
        s->viewportOrigin[0] = s->viewportOrigin[1] = 0;
        viewStatus = LiOpenGLViewSet(view);
        s->viewportOrigin[0] = origin[0];
        s->viewportOrigin[1] = origin[1];
    }
    if (viewStatus & kRefused) {
        result |= viewStatus;
    } else {
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        glDisable(GL_NORMALIZE);
        glFrontFace(GL_CCW);
        glClear(GL_DEPTH_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_LIGHTING);
        RlOpenGLDrawFilterSet(1, 0, 0);
        // Pushes the stored depths slightly away from the light, so that rounding does not make a
        // lit surface shadow itself.
        glEnable(GL_POLYGON_OFFSET_FILL);

        double factor = 1.0, units = 1.0;
        if (technique != 5) {
            LtNat32 projection = 0;
            double l = 0, rt = 0, b = 0, t = 0, n = 0, f = 0;
            // The slope factor grows with the depth range covered per texel: near 0, far 1000 and
            // size 256 give about 7.8, while 5 to 50 gives 0.35 and is raised to 1. The negated
            // test also turns a result that is not a number into the least factor.
            if (LiViewGetOpenGLViewingVolume(view, &projection, &l, &rt, &b, &t, &n, &f) == 0)
                factor = 2 * (f - n) / double(size);
            if (!(factor >= kLeastFactor))
                factor = kLeastFactor;
            if (factor >= kMostFactor)
                factor = kMostFactor;
            LtData bits{};
            const int depthBits = LiOGLDrvContextGetData(5, &bits) == 0 ? int(bits.value.n32) : 24;
            // One unit is about the smallest step of the depth buffer, so this offsets by one step
            // of the coarser map. With 24 depth bits that is 65536 units for the 8-bit map of
            // technique 3 and 256 for the 16-bit map of technique 4.
            units = std::ldexp(1.0, depthBits - (technique == 3 ? 8 : 16));
        }
        glPolygonOffset(static_cast<float>(factor), static_cast<float>(units));

        result |= LiOpenGLPrimitiveListRender(primitives);
        glDisable(GL_POLYGON_OFFSET_FILL);
        RlOpenGLDrawFilterSet(0, 0, 0);
        glEnable(GL_LIGHTING);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // The ramp techniques read the depth back while the drawing is
        // still current: after the former context comes back the read
        // would see that context's buffer, not the map.
        bool haveBytes = true;
        if (technique == 3 || technique == 4)
            haveBytes = ReadBack(technique, static_cast<LtInt32>(size), &pixels);

        // Kept because restoring clears pbufferCurrent, while the texture code below must know
        // where the depth was drawn.
        const bool drewInPbuffer = pbufferCurrent;
        if (drewInPbuffer) {
            // Read before the former context returns, since OpenGL errors are held per context.
            ReportGLError(&result);
            restorePbuffer();
        }

        bool made = false;
        if (!haveBytes) {
            result |= RL_OPENGL_NO_MEMORY;
        } else {
            // Created after the pbuffer's context has been left, so the texture belongs to the
            // context that draws the frames.
            glGenTextures(1, &m->texture);
            glBindTexture(GL_TEXTURE_2D, m->texture);
            TextureParameters();
            const GLsizei n = static_cast<GLsizei>(size);
            if (technique == 3) {
                // The intensity format copies the depth into alpha as well, and alpha is what the
                // dual-texture pass combines.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY8, n, n, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                             pixels);
                made = true;
            } else if (technique == 4) {
                // On a little-endian machine the low byte of each 16-bit depth comes first and
                // becomes luminance, the high byte alpha, the same layout as the lookup pairs.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, n, n, 0, GL_LUMINANCE_ALPHA,
                             GL_UNSIGNED_BYTE, pixels);
                made = true;
            } else if (drewInPbuffer) {
                made = RlOGLDrvPbufferBindTexture(m->pbuffer) == 0;
            } else {
                // The proxy asks whether a depth texture of this size is possible without making
                // one; OpenGL reports width 0 when it is not.
                glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, n, n, 0, GL_DEPTH_COMPONENT,
                             GL_UNSIGNED_INT, nullptr);
                GLint width = 0;
                glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
                if (width != n) {
                    result |= kRefused;
                } else {
                    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 0, 0, n, n, 0);
                    made = true;
                }
            }
            if (made && technique == 5 && !s->programsActive)
                CompareParameters();
            glBindTexture(GL_TEXTURE_2D, 0);
            if (!made) {
                glDeleteTextures(1, &m->texture);
                m->texture = 0;
            }
        }
        if (made) {
            // PassFactory compares these two fields with the frame's context and technique before
            // it uses the map.
            m->context = s->currentContext;
            m->technique = static_cast<LtInt32>(technique);
            if (MapMatrices(view, m) == 0) {
                // Set last, once both texture and planes exist. If the planes fail, the texture
                // stays in the record unmarked, and the next creation deletes it.
                m->valid = 1;
                r->shadowValid = 1;
                r->shadowResolution = m->requestedResolution;
            } else {
                result |= kRefused;
            }
        }
    }
    restorePbuffer();
    RestoreView(s, frameView);
    LiDeallocate(pixels);
    LiPrimitiveListSet(oldList);
    if (view)
        LiViewDestroy(view);
    return result;
}

// --- Shadow passes ---------------------------------------------------------------

struct PassData
{
    // Both arrays are owned by the pass data, but the light records they point to are not.
    RlOpenGLLight **shadowed;
    LtNat32 shadowedCount;
    RlOpenGLLight **unshadowed;
    LtNat32 unshadowedCount;
    // Position of the light now being drawn in the shadowed array; it moves on when that light's
    // last pass ends.
    LtNat32 index;
    // The stencil plane in which technique 4 marks the current light's fragments.
    LtNat32 stencilBit;
    LtNat32 technique;
    LtNat32 savedLightingMode;
    // Holds the state's displayListMode from the ambient pass until the colour pass ends.
    LtNat32 savedGeometryMode;
    LtBoolean savedNoAmbient;
};

// A light the renderer lights per vertex has no OpenGL light: its on flag
// keeps it out of the per-vertex evaluation instead.
void LightSwitch(RlOpenGLLight *r, bool on)
{
    if (r->head.glLight < 0) {
        r->head.on = on ? 1 : 0;
        return;
    }
    if (on)
        glEnable(GL_LIGHT0 + static_cast<GLenum>(r->head.glLight));
    else
        glDisable(GL_LIGHT0 + static_cast<GLenum>(r->head.glLight));
}

RlOpenGLLight *CurrentLight(PassData *d)
{
    return d->index < d->shadowedCount ? d->shadowed[d->index] : nullptr;
}

void TexGen(const float *planes)
{
    static const GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
    static const GLenum kEnables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                       GL_TEXTURE_GEN_Q};
    for (int i = 0; i < 4; ++i) {
        // OpenGL multiplies an eye plane by the inverse of the model-view matrix current at this
        // call. The planes therefore map world points only if that matrix holds just the view,
        // before a primitive's transform is entered.
        glTexGeni(kCoordinates[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGenfv(kCoordinates[i], GL_EYE_PLANE, planes + 4 * i);
        glEnable(kEnables[i]);
    }
    // The planes map world points; a texture transform of a material's
    // pass must not move them.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Drawing pushes its transforms on the model-view stack and expects that mode to be current.
    glMatrixMode(GL_MODELVIEW);
}

void TexGenOff()
{
    for (GLenum e : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(e);
}

LtStatus AmbientBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !d)
        return kRefused;
    // Lights without a usable map give their whole light in this first pass, along with the
    // ambient light; shadowed ones wait for passes of their own.
    for (LtNat32 i = 0; i < d->shadowedCount; ++i)
        LightSwitch(d->shadowed[i], false);
    for (LtNat32 i = 0; i < d->unshadowedCount; ++i)
        LightSwitch(d->unshadowed[i], true);
    s->lightingPasses = 1;
    d->savedGeometryMode = s->displayListMode;
    s->displayListMode = 0;
    if (d->technique == 3 || d->technique == 5)
        s->lightPass = 0;
    return 0;
}

LtStatus AmbientEnd(void *data)
{
    auto *d = static_cast<PassData *>(data);
    if (!d)
        return kRefused;
    for (LtNat32 i = 0; i < d->unshadowedCount; ++i)
        LightSwitch(d->unshadowed[i], false);
    // Ambient light is already in the picture, and leaving it on would add it again with each
    // light pass.
    const float none[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // The per-vertex evaluation adds the ambient light only in the ambient
    // pass too.
    if (RlOpenGLState *s = RlOpenGLStateGet()) {
        d->savedNoAmbient = s->noAmbient;
        s->noAmbient = 1;
    }
    // Each light pass adds its result to what the frame buffer holds.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    // The tests match the alpha each technique computes. Technique 4 yields map minus fragment
    // depth, lit above 0; technique 3 yields fragment minus map plus 0.5, lit below 0.5.
    if (d->technique == 4) {
        glAlphaFunc(GL_GREATER, 0);
        glEnable(GL_STENCIL_TEST);
    } else {
        glAlphaFunc(GL_LESS, 0.5f);
    }
    // The light passes stay lit: the materials switch GL lighting off while
    // the light-pass flag is up, which would add each light's unlit colour
    // everywhere; the colour pass clears the lighting mode itself.
    d->index = 0;
    return 0;
}

LtStatus LightEnd(void *data)
{
    auto *d = static_cast<PassData *>(data);
    if (!d)
        return kRefused;
    // Switched off before the index moves, so that the next pass finds its own light as the single
    // shadowed one burning.
    if (RlOpenGLLight *r = CurrentLight(d))
        LightSwitch(r, false);
    ++d->index;
    return 0;
}

// The shadowed light a pass begins with: switched on, the depth test
// passing equal depths, its map bound and enabled on the texture unit with
// the map's planes generating its coordinates; null (and nothing changed)
// without a state, a light or a map.
RlOpenGLLight *LightWithMap(PassData *d, int unit, RlOpenGLState **state)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLLight *r = d ? CurrentLight(d) : nullptr;
    if (!s || !r || !r->shadow)
        return nullptr;
    LightSwitch(r, true);
    // Light passes redraw surfaces whose depth is already in the buffer; a strict comparison would
    // reject them.
    glDepthFunc(GL_LEQUAL);
    SelectUnit(s, unit);
    glBindTexture(GL_TEXTURE_2D, r->shadow->texture);
    glEnable(GL_TEXTURE_2D);
    TexGen(r->shadow->mapPlanes);
    *state = s;
    return r;
}

LtStatus DualTextureBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = nullptr;
    RlOpenGLLight *r = LightWithMap(d, 1, &s);
    if (!r)
        return kRefused;
    // Unit 1 passes the colour through and makes alpha = fragment + (1 - map) - 0.5. With a
    // fragment at 100/255 and the map at 120/255 that is about 0.42, which passes the test below
    // 0.5; at 130/255 it is about 0.54 and the fragment stays dark.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_ADD_SIGNED_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_ONE_MINUS_SRC_ALPHA);
    // Unit 0 supplies the fragment's own depth: the ramp, addressed by depth, puts it into alpha
    // in the same 8-bit steps as the map. It is set up last and so stays the active unit.
    SelectUnit(s, 0);
    glBindTexture(GL_TEXTURE_1D, s->shadowLookup.texture);
    glEnable(GL_TEXTURE_1D);
    TexGen(r->shadow->rampPlanes);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    return 0;
}

LtStatus DepthTextureBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = nullptr;
    RlOpenGLLight *r = LightWithMap(d, 0, &s);
    if (!r)
        return kRefused;
    // Here the comparison arrives as a colour: under modulation a shadowed fragment turns black
    // and adds nothing, so no alpha test is needed.
    glDisable(GL_ALPHA_TEST);
    CompareParameters();
    return 0;
}

// The register combiners of the marking (first) or completing pass; only
// where the context really has them.
void Combiners(const RlOpenGLState *s, bool completing)
{
    const RlOpenGLContext *c = s->current;
    if (!c || !c->registerCombiners)
        return;
    auto parameter =
        reinterpret_cast<CombinerParameteriFn>(c->registerCombinerFunctions[kCombinerParameteri]);
    auto input = reinterpret_cast<CombinerInputFn>(c->registerCombinerFunctions[kCombinerInput]);
    auto output = reinterpret_cast<CombinerOutputFn>(c->registerCombinerFunctions[kCombinerOutput]);
    auto final = reinterpret_cast<FinalCombinerInputFn>(c->registerCombinerFunctions[kFinalCombinerInput]);
    if (!parameter || !input || !output || !final)
        return;
    const GLenum c0 = GL_COMBINER0_NV, c1 = GL_COMBINER1_NV;
    // A and C are zero inverted, that is one, so spare0 alpha becomes the map's high byte minus
    // the fragment's. With 129 in the map and 128 for the fragment it is 1/255, which passes the
    // alpha test above 0.
    if (!completing) {
        parameter(GL_NUM_GENERAL_COMBINERS_NV, 1);
        output(c0, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
               GL_FALSE);
        input(c0, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_SIGNED_IDENTITY_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_SIGNED_NEGATE_NV, GL_ALPHA);
        output(c0, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
               GL_FALSE);
    } else {
        parameter(GL_NUM_GENERAL_COMBINERS_NV, 2);
        // The first stage puts the low-byte difference, map minus fragment, into the colour of
        // spare0, and fragment minus map plus 0.5 of the high bytes into its alpha. The second
        // stage offers the low-byte difference and zero as products, and the mux chooses between
        // them by that alpha.
        input(c0, GL_RGB, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
        input(c0, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_SIGNED_IDENTITY_NV, GL_RGB);
        input(c0, GL_RGB, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
        input(c0, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_SIGNED_NEGATE_NV, GL_RGB);
        output(c0, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
               GL_FALSE);
        input(c0, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        input(c0, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        output(c0, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE,
               GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, GL_FALSE, GL_FALSE, GL_FALSE);
        output(c1, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
               GL_FALSE);
        input(c1, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        input(c1, GL_ALPHA, GL_VARIABLE_B_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_BLUE);
        input(c1, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        input(c1, GL_ALPHA, GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        output(c1, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
               GL_TRUE);
    }
    // In both passes the colour is the lit primary colour unchanged, and the alpha handed to the
    // alpha test is that of spare0.
    final(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
    final(GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    final(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    final(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    final(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
}

LtStatus MarkingBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = nullptr;
    RlOpenGLLight *r = LightWithMap(d, 0, &s);
    if (!r)
        return kRefused;
    SelectUnit(s, 1);
    glBindTexture(GL_TEXTURE_2D, s->shadowLookup.texture);
    glEnable(GL_TEXTURE_2D);
    TexGen(r->shadow->rampPlanes);
    SelectUnit(s, 0);
    Combiners(s, false);
    // The bit is 0 once it has been shifted out. With 8 stencil bits the first eight lights use
    // 128 down to 1; the ninth clears the buffer and starts at 128 again. glClear obeys the
    // stencil mask, so the mask is opened first.
    if (d->stencilBit == 0) {
        const LtInt32 bits = s->current ? s->current->stencilBits : 0;
        d->stencilBit = bits > 0 && bits <= 32 ? 1u << (bits - 1) : 0;
        glStencilMask(~0u);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    // Fragments that pass the alpha and depth tests set this light's bit, and the mask protects
    // the bits of the others.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, static_cast<GLint>(d->stencilBit), d->stencilBit);
    glStencilMask(d->stencilBit);
    return 0;
}

LtStatus MarkingEnd(void *)
{
    // Leaves the light on and the index where it is, because the completing pass draws the same
    // light again.
    return 0;
}

LtStatus CompletingBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !d)
        return kRefused;
    Combiners(s, true);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Admits fragments the marking pass left unmarked, so a fragment does not receive the same
    // light twice.
    glStencilFunc(GL_EQUAL, 0, d->stencilBit);
    return 0;
}

LtStatus CompletingEnd(void *data)
{
    auto *d = static_cast<PassData *>(data);
    if (!d)
        return kRefused;
    LightEnd(data);
    // The next light takes the next lower bit, which spares a stencil clear between lights.
    d->stencilBit >>= 1;
    return 0;
}

void UnitOff(const RlOpenGLState *s, int unit)
{
    SelectUnit(s, unit);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    TexGenOff();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
}

LtStatus ColourBegin(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !d)
        return kRefused;
    if (d->technique == 4) {
        glDisable(GL_STENCIL_TEST);
        if (s->current && s->current->registerCombiners)
            glDisable(GL_REGISTER_COMBINERS_NV);
    }
    glDisable(GL_ALPHA_TEST);
    glDepthFunc(GL_LEQUAL);
    // Unit 1 is skipped when units cannot be selected, and unit 0 comes last so that it is left
    // active.
    if (ActiveTexture(s))
        UnitOff(s, 1);
    UnitOff(s, 0);
    d->savedLightingMode = s->lightingMode;
    s->lightingMode = 0;
    s->lightingPasses = 0;
    LiOpenGLInvalidateState(1);
    RlOpenGLSetLighting(0);
    RlOpenGLSetBlend(0);
    // Blending goes on behind the state cache, which keeps it off: the
    // materials' own blend switches then leave it alone.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_BLEND);
    s->colourPass = 1;
    return 0;
}

LtStatus ColourEnd(void *data)
{
    auto *d = static_cast<PassData *>(data);
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !d)
        return kRefused;
    s->colourPass = 0;
    s->noAmbient = d->savedNoAmbient;
    RlOpenGLSetLighting(1);
    // Blending was switched on directly while the cached state said off, so it also has to be
    // switched off directly.
    glDisable(GL_BLEND);
    RlOpenGLSetBlend(0);
    s->lightPass = 0;
    s->lightingMode = d->savedLightingMode;
    s->displayListMode = d->savedGeometryMode;
    const int units =
        s->current && s->current->multitexture && ActiveTexture(s) ? s->current->textureUnits : 1;
    // Counts down so that unit 0 is the last one touched; without multitexture the loop runs once.
    for (int unit = units - 1; unit >= 0; --unit) {
        SelectUnit(s, unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    SelectUnit(s, 0);
    if (d->technique != 4)
        s->dirty |= RL_OPENGL_DIRTY_TEXTURE_2D;
    return 0;
}

void *PassFactory(LtNat32)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return nullptr;
    auto *d = static_cast<PassData *>(LiAllocate(sizeof(PassData)));
    if (!d)
        return nullptr;
    std::memset(static_cast<void *>(d), 0, sizeof *d);
    const LtNat32 count = s->lightCount;
    if (count) {
        // Each array has room for the full light count, since the split between them is not known
        // yet.
        d->shadowed = static_cast<RlOpenGLLight **>(LiAllocate(count * sizeof(RlOpenGLLight *)));
        d->unshadowed = static_cast<RlOpenGLLight **>(LiAllocate(count * sizeof(RlOpenGLLight *)));
        if (!d->shadowed || !d->unshadowed) {
            LiDeallocate(d->shadowed);
            LiDeallocate(d->unshadowed);
            LiDeallocate(d);
            return nullptr;
        }
    }
    d->technique = s->shadowLookup.technique;
    for (LtNat32 i = 0; i < count; ++i) {
        auto *r = reinterpret_cast<RlOpenGLLight *>(s->lights[i]);
        if (!r)
            continue;
        RlOpenGLShadowMap *m = r->shadow;
        // A valid map made in another context is kept, but its light counts as unshadowed here. A
        // map of this context drawn with a different technique, or whose light has "shadows" at 0,
        // is destroyed, and that light joins the unshadowed ones too.
        if (MapValid(r) && m->context == s->currentContext) {
            double shadows = 0;
            RlGLLmScalarArg(r->head.shader, "shadows", &shadows);
            m->shadows = shadows != 0;
            if (static_cast<LtNat32>(m->technique) == d->technique && m->shadows) {
                d->shadowed[d->shadowedCount++] = r;
                continue;
            }
            RlOpenGLShadowMapDestroy(m);
            r->shadow = nullptr;
            r->shadowValid = 0;
        }
        d->unshadowed[d->unshadowedCount++] = r;
    }
    const LtInt32 bits = s->current ? s->current->stencilBits : 0;
    // Starts at the highest stencil plane: 8 bits give 128. A context without stencil gives 0.
    d->stencilBit = bits > 0 && bits <= 32 ? 1u << (bits - 1) : 0;
    return d;
}

LtStatus PassDestroy(void *data)
{
    auto *d = static_cast<PassData *>(data);
    if (!d)
        return 0;
    LiDeallocate(d->shadowed);
    LiDeallocate(d->unshadowed);
    LiDeallocate(d);
    return 0;
}

} // namespace

// A context with depth textures gets technique 5 whatever was requested. Otherwise the request
// sets a preference: 1 tries two textures and then combiners, 2, 4 and 5 the other way round, and
// 3 accepts two textures alone. On a context with combiners only, a request of 1 gives 4 and a
// request of 3 gives 0.
LtNat32 RlOpenGLShadowTechnique(LtNat32 requested, const RlOpenGLContext *context)
{
    if (!context)
        return 0;
    const LtNat32 bits = context->shadowCapabilities;
    if (bits & RL_OPENGL_SHADOW_DEPTH_TEXTURE)
        return 5;
    const bool dual = (bits & RL_OPENGL_SHADOW_DUAL_TEXTURE) != 0;
    const bool combiners = (bits & RL_OPENGL_SHADOW_REGISTER_COMBINER) != 0;
    switch (requested) {
    case 1:
        return dual ? 3 : combiners ? 4 : 0;
    case 3:
        return dual ? 3 : 0;
    case 2:
    case 4:
    case 5:
        return combiners ? 4 : dual ? 3 : 0;
    default:
        return 0;
    }
}

LtStatus RlOpenGLShadowLookupChoose(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return kRefused;
    // Only decides; the texture the technique needs is made later by RlOpenGLShadowLookupMake,
    // when a pass list is built.
    s->shadowLookup.technique = RlOpenGLShadowTechnique(s->shadowTechnique, s->current);
    s->shadowLookup.active = s->shadowLookup.technique != 0;
    return 0;
}

LtStatus RlOpenGLShadowLookupMake(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return kRefused;
    RlOpenGLShadowLookup &l = s->shadowLookup;
    // The texture is reused while technique and context stay the same. After a change the old one
    // is deleted under the context it was made in, which is why l.context is updated afterwards.
    if (l.texture && l.textureKind == l.technique && l.context == s->currentContext)
        return 0;
    LtStatus status = 0;
    if (l.texture) {
        status |= RlOpenGLTextureDelete(l.texture, l.context);
        l.texture = 0;
        l.textureKind = 0;
    }
    l.context = s->currentContext;
    // Depth textures compare in hardware, so there is no lookup texture to make.
    if (l.technique == 5) {
        l.textureKind = 5;
        return status;
    }
    if (l.technique != 3 && l.technique != 4)
        return status | RL_OPENGL_BAD_CONTROL;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &l.texture);
    if (l.technique == 3) {
        // Texel i holds i, so addressing the ramp by depth rounds a fragment to the same 256
        // levels as the 8-bit map.
        unsigned char ramp[kRampTexels];
        for (int i = 0; i < kRampTexels; ++i)
            ramp[i] = static_cast<unsigned char>(i);
        glBindTexture(GL_TEXTURE_1D, l.texture);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_INTENSITY8, kRampTexels, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, ramp);
        glBindTexture(GL_TEXTURE_1D, 0);
    } else {
        auto *pairs = static_cast<unsigned char *>(LiAllocate(2 * kRampTexels * kRampTexels));
        if (!pairs) {
            glDeleteTextures(1, &l.texture);
            l.texture = 0;
            return status | RL_OPENGL_NO_MEMORY;
        }
        for (int i = 0; i < kRampTexels; ++i)
            for (int j = 0; j < kRampTexels; ++j) {
                // The row, addressed by t, goes into luminance as the low byte, and the column,
                // addressed by s, into alpha as the high byte. A depth of 0.50195 reaches row 128,
                // column 128 and reads back 128 + 128/256 levels.
                pairs[2 * (i * kRampTexels + j)] = static_cast<unsigned char>(i);
                pairs[2 * (i * kRampTexels + j) + 1] = static_cast<unsigned char>(j);
            }
        glBindTexture(GL_TEXTURE_2D, l.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        // t runs from 0 to 256 over the depth range and must wrap once per high-byte step, while s
        // covers the range a single time and is clamped.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, kRampTexels, kRampTexels, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, pairs);
        glBindTexture(GL_TEXTURE_2D, 0);
        LiDeallocate(pairs);
    }
    l.textureKind = l.technique;
    return status;
}

RlOpenGLPassList *RlOpenGLShadowPassListBuild(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    // Null tells the caller that there are no shadow passes, be it by choice, because programs are
    // active, or after a failure.
    if (!s || !s->shadowLookup.active || s->programsActive)
        return nullptr;
    if (RlOpenGLShadowLookupMake() & kRefused)
        return nullptr;
    const LtNat32 technique = s->shadowLookup.technique;
    RlOpenGLPassList *list = RlOpenGLPassListCreate(technique, PassFactory, PassDestroy);
    if (!list)
        return nullptr;
    // RlOpenGLPassListCreate is given PassFactory to make the data, which is null when memory ran
    // out.
    auto *d = static_cast<PassData *>(list->data);
    if (!d) {
        RlOpenGLPassListDestroy(list);
        return nullptr;
    }
    const LtNat32 n = d->shadowedCount;
    LtStatus status = RlOpenGLPassListSetPass(list, 0, AmbientBegin, AmbientEnd);
    // For two shadowed lights technique 4 has pass 0 ambient, 1 and 2 for the first light, 3 and 4
    // for the second and 5 for colour. The other techniques have 0 ambient, 1 and 2 for the lights
    // and 3 for colour.
    if (technique == 4) {
        for (LtNat32 i = 0; i < n; ++i) {
            status |= RlOpenGLPassListSetPass(list, 2 * i + 1, MarkingBegin, MarkingEnd);
            status |= RlOpenGLPassListSetPass(list, 2 * i + 2, CompletingBegin, CompletingEnd);
        }
        status |= RlOpenGLPassListSetPass(list, 2 * n + 1, ColourBegin, ColourEnd);
    } else {
        const RlOpenGLPassFunc begin = technique == 3 ? DualTextureBegin : DepthTextureBegin;
        for (LtNat32 i = 0; i < n; ++i)
            status |= RlOpenGLPassListSetPass(list, i + 1, begin, LightEnd);
        status |= RlOpenGLPassListSetPass(list, n + 1, ColourBegin, ColourEnd);
    }
    if (status) {
        RlOpenGLPassListDestroy(list);
        return nullptr;
    }
    return list;
}

LtStatus RlOpenGLShadowMapDestroy(RlOpenGLShadowMap *map)
{
    if (!map)
        return 0;
    LtStatus status = 0;
    if (map->texture)
        status |= RlOpenGLTextureDelete(map->texture, map->context);
    if (map->pbuffer >= 0)
        status |= RlOGLDrvPbufferDestroy(map->pbuffer);
    // Map records come from calloc, so they go back with free and not with LiDeallocate. The
    // caller must clear the light's pointer to the map.
    std::free(map);
    return status;
}

LtStatus LiOpenGLShadowMapCreate(LtShader light, LtReference *primitives)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !light || !primitives)
        return kRefused;
    // Map drawing opens and closes an image of its own and would end the frame in progress.
    if (s->imageOpen)
        return RL_OPENGL_OPEN_IMAGE;
    RlOpenGLLight *r = RlOpenGLLightRecordGet(light);
    if (!r)
        return 0;
    if (r->kind != kRlGLLightDistant && r->kind != kRlGLLightSpot && r->kind != kRlGLLightSun)
        return RL_OPENGL_UNSUPPORTED;

    RlOpenGLShadowMap *m = r->shadow;
    if (m) {
        // Comes before the validity test, because losing the pbuffer means losing the depth it
        // held. A map still valid after that is kept and not drawn again.
        DropLostPbuffer(r);
        if (MapValid(r))
            return 0;
        if (m->texture)
            RlOpenGLTextureDelete(m->texture, m->context);
        m->texture = 0;
        m->valid = 0;
    } else {
        m = static_cast<RlOpenGLShadowMap *>(std::calloc(1, sizeof *m));
        if (!m)
            return RL_OPENGL_NO_MEMORY;
        // calloc leaves 0 here, which would count as a pbuffer handle.
        m->pbuffer = -1;
        r->shadow = m;
    }
    r->shadowValid = 0;

    // The light's own number is kept even when it is 0 or negative and 256 is used for drawing,
    // because LiOpenGLShadowMapIsValid compares it with the light again.
    m->requestedResolution = IntArg(light, "shadow resolution", kDefaultResolution);
    m->quality = IntArg(light, "shadow quality", m->quality);
    m->tolerance = RealArg(light, "shadow tolerance", m->tolerance);
    m->softness = RealArg(light, "shadow softness", m->softness);
    m->shadows = RealArg(light, "shadows", 0) != 0;
    const LtNat32 wanted = m->requestedResolution > 0 ? static_cast<LtNat32>(m->requestedResolution)
                                                      : static_cast<LtNat32>(kDefaultResolution);

    const SavedSettings saved = Override(s);
    LtStatus result = OpenTarget(s);
    if (result) {
        PutBack(s, saved);
        return result;
    }
    result = DrawMap(s, r, m, wanted, primitives);
    // Closes the driver image and pops the shader environment. The settings go back afterwards,
    // since image end still has to see noSwap raised.
    result |= LiOpenGLImageEnd();
    PutBack(s, saved);
    if (result == 0)
        ++s->shadowMapsMade;
    return result;
}

LtStatus LiOpenGLLightListShadowMapCreate(LtShaderReference *lights, LtReference *primitives)
{
    if (!lights || !primitives)
        return kRefused;
    auto *ring = reinterpret_cast<RlGenericReference *>(lights);
    RlGenericReference *node = ring;
    LtStatus status = 0;
    // One light's failure does not keep the rest from getting their maps; the statuses are ORed.
    do {
        node = node->next;
        if (node->data)
            status |= LiOpenGLShadowMapCreate(static_cast<LtShader>(node->data), primitives);
    } while (node != ring);
    return status;
}

int LiOpenGLShadowMapIsAvailable(LtShader light)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !light || !s->lightCache)
        return 0;
    // Looks the light up without creating a record, so asking has no side effect on the cache.
    auto *r = static_cast<RlOpenGLLight *>(RlOpenGLCacheFind(s->lightCache, light));
    if (!MapValid(r))
        return 0;
    const LtInt32 id = LiOGLDrvContextGetCurrentID();
    // A negative answer means that no context is current, and the default one is taken instead.
    const LtInt32 current = id < 0 ? s->defaultContext : id;
    return r->shadow->context == current ? 1 : 0;
}

int LiOpenGLShadowMapIsValid(LtShader light)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !light || !s->lightCache)
        return 0;
    auto *r = static_cast<RlOpenGLLight *>(RlOpenGLCacheFind(s->lightCache, light));
    if (!MapValid(r))
        return 0;
    // May find the pbuffer lost and clear the flags, hence the second validity test.
    DropLostPbuffer(r);
    if (!MapValid(r))
        return 0;
    if (IntArg(light, "shadow resolution", kDefaultResolution) != r->shadow->requestedResolution)
        return 0;
    if (r->kind == kRlGLLightSpot) {
        double cone = 0;
        if (RlGLLmScalarArg(light, "cone angle", &cone)) {
            const double a = cone / 2, b = r->halfCone;
            // The allowance grows with the angle: for half cones of 20 and 20.03 it is about
            // 0.041, so the map is kept. Written as a negated less-than, the test also treats a
            // value that is not a number as a change.
            if (!(std::fabs(a - b) < kConeChange * (std::fabs(a) + std::fabs(b) + 1)))
                return 0;
        }
    }
    if (r->kind == kRlGLLightDistant || r->kind == kRlGLLightSpot) {
        double location[3], to[3];
        // An argument the light does not have is skipped; one that is there may lie less than
        // 0.001 from the point the map was drawn with.
        if (RlGLLmTripleArg(light, "location", location) &&
            !(std::sqrt((location[0] - r->location[0]) * (location[0] - r->location[0]) +
                        (location[1] - r->location[1]) * (location[1] - r->location[1]) +
                        (location[2] - r->location[2]) * (location[2] - r->location[2])) < kMoved))
            return 0;
        if (RlGLLmTripleArg(light, "to", to) &&
            !(std::sqrt((to[0] - r->target[0]) * (to[0] - r->target[0]) +
                        (to[1] - r->target[1]) * (to[1] - r->target[1]) +
                        (to[2] - r->target[2]) * (to[2] - r->target[2])) < kMoved))
            return 0;
    }
    return 1;
}
