// The view module's records: the view record (the handle), its image map,
// camera and definition, the kinds' arguments and operations, and the
// per-context view state kept in context slot 9.
#pragma once

#include "liview.h"

#include <cstdint>

inline constexpr LtNat32 kRlViewModule = 9;
inline constexpr LtNat32 kRlViewSlot = 9;
inline constexpr LtStatus kRlViewBadArgument = 0x20000012;
inline constexpr LtStatus kRlViewNoMemory = 0x20000006;
inline constexpr LtStatus kRlViewRefused = 18;

// Flags of a view record.
inline constexpr LtNat32 kRlViewResolutionSet = 0x1;
inline constexpr LtNat32 kRlViewClippingSet = 0x2;
inline constexpr LtNat32 kRlViewViewportSet = 0x4;
inline constexpr LtNat32 kRlViewCurrent = 0x1000000;
inline constexpr LtNat32 kRlViewNeedsEvaluation = 0x80000000;

// Given-flags of a definition.
enum : LtNat32
{
    kRlGivenFrom = 0x1,
    kRlGivenTo = 0x2,
    kRlGivenUp = 0x4,
    kRlGivenDirection = 0x8,
    kRlGivenScreenSize = 0x10,
    kRlGivenProjection = 0x20,
    kRlGivenNormal = 0x40,
    kRlGivenRight = 0x80,
    kRlGivenAspect = 0x100,
    kRlGivenNear = 0x200,
    kRlGivenFar = 0x400,
    kRlGivenFinal = 0x800,
    kRlGivenWorldToScreen = 0x1000,
    kRlGivenScreenToWorld = 0x2000,
    kRlObliqueDepth = 0x10000,
    kRlObliqueAcross = 0x20000,
    kRlExecuteRunning = 0x80000000
};

// Kinds by type number.
enum : LtNat32
{
    kRlViewKindNone = 0,
    kRlViewKindPinhole = 1,
    kRlViewKindMatrix = 2,
    kRlViewKindOpenGL = 3,
    kRlViewKindGeneral = 4,
    kRlViewKindCount = 5
};

struct RlViewImageMap
{
    double worldToScreen[16];
    double screenToWorld[16];
    double shutterInterval;
    // Left, right, top, bottom as fractions of the full image.
    double subImage[4];
    double depthRange[2];
    int32_t projection; // 1 parallel, 2 perspective
    LtNat32 resolution[2];
    LtNat32 pixelBounds[4]; // x0, x1, y0, y1
};

struct RlViewCamera
{
    double aspect, inverseAspect;
    double screenOrigin[3];
    double right[3], down[3];
    double horizontal[3], vertical[3];
    double from[3], to[3], up[3], direction[3], normal[3];
    double viewDimension;
    double pixelAngle, pixelTangent;
    double screenSize;
    double focalDistance;
    double nearDistance, farDistance;
};

struct RlViewDefinition
{
    double worldToScreen[16];
    double screenToWorld[16];
    double determinant;
    double from[3], to[3], up[3], direction[3], normal[3], right[3];
    double aspect, viewDimension, screenSize, nearDistance, farDistance;
    int perspective;
    LtNat32 flags;
    _LtView *view;
    // The camera's down vector from the matrix build, and the window size
    // at the near plane.
    double down[3];
    double windowSize;
};

// The arguments of a view's kind (its interface), owned by the view's cell.
struct RlViewInterface
{
    LtNat32 kind;
    // Pinhole and general views.
    double from[3], to[3], up[3];
    LtNat32 projection;
    double dimension; // pinhole: view dimension; general: screen size
    double vpn[3], vpr[3];
    // OpenGL views.
    LtNat32 glFlags;
    double model[16], projectionMatrix[16];
    double left, right, bottom, top, nearDistance, farDistance;
    // Matrix views.
    double worldToScreen[16], screenToWorld[16];
    // The interface shader of the kind's class the cell is kept alike
    // with, owned by the cell; none while the view has none.
    LtShader shader;
};

struct RlViewTypeOps
{
    void (*destroy)(RlViewInterface **cell);
    RlViewInterface **(*copy)(RlViewInterface **cell);
    LtStatus (*execute)(_LtView *view, RlViewInterface **cell);
};

struct _LtView
{
    int32_t serial;
    _LtView *data;
    _LtView *stackLink;
    int32_t subImageOn;
    LtNat32 resolution[2];
    LtNat32 subImage[4]; // x0, x1, y0, y1
    double pixelAspect;
    RlViewImageMap *imageMap;
    RlViewCamera *camera;
    RlViewDefinition *definition;
    double nearDistance, farDistance;
    // Clip plane functions right, left, top, bottom, near, far: each the
    // coefficients of x, y, z, w of a signed distance.
    double planes[6][4];
    double viewport[4]; // x0, y0, width, height as fractions
    LtNat32 viewportReference[2];
    const RlViewTypeOps *type;
    RlViewInterface **cell;
    LtNat32 flags;
};

// A full view embedded in the state (the current-view slot and the
// default view).
struct RlViewFull
{
    _LtView record;
    RlViewImageMap imageMap;
    RlViewCamera camera;
    RlViewDefinition definition;
};

struct RlViewPathState
{
    int firstPending;
    int endClipped;
    double previous[4];
    double buffers[2][4];
};

// Navigation controls, kept per context and copied into new contexts.
inline constexpr LtNat32 kRlNavigationGeneral = 0x2;  // 0x90001: orbit and pan write a general view
inline constexpr LtNat32 kRlNavigationClipping = 0x1; // 0x90002: recompute clipping
struct RlViewNavigation
{
    LtNat32 controls = kRlNavigationGeneral;
    LtNat32 action = 0;   // 0x90003: follow-up action code
    double margin = -1.0; // 0x90005: fit margin as a fraction; negative: sphere fit
};

struct RlViewState
{
    _LtView *current;
    _LtView *stackTop;
    RlViewFull slot;
    RlViewFull defaultView;
    int32_t serial;
    double screenFromDevice[16];
    double deviceFromScreen[16];
    RlViewPathState path;
    LtNat32 controlFlags;
    RlViewNavigation navigation;
};

RlViewState *RlViewStateGet();
// Releases the built-in default view's interface (the module's
// pre-termination); the default view is left without a kind.
LtStatus RlViewDefaultRelease();
// The kinds' operations by type number (none for an empty entry).
const RlViewTypeOps *RlViewTypeEntry(LtNat32 type);
LtNat32 RlViewTypeNumber(const RlViewTypeOps *ops);
// The record every function works on: the slot for a null view or the
// current view.
_LtView *RlViewData(_LtView *view);
void RlViewInvalidate(_LtView *view);
LtStatus RlViewError(LtNat32 message, _LtView *view);
LtStatus RlViewSetTypeInterface(_LtView *view, LtNat32 type, RlViewInterface **cell);
// A new cell holding a kind's default arguments; none when memory runs out.
RlViewInterface **RlViewInterfaceCreate(LtNat32 kind);
LtStatus RlViewParamSet(_LtView *view, LtNat32 id, const LtData *value);
LtStatus RlViewEvaluate(_LtView *view);
void RlViewSetDefaults(_LtView *view);
void RlViewSetFullImagePlanes(_LtView *view);
void RlViewSelectClipPlanes(_LtView *view);
void RlViewEvaluateImage(_LtView *view);
LtStatus RlViewApplyViewport(_LtView *view);
LtStatus RlViewOpenGLFromDefinition(_LtView *view, double *model, double *projection);
LtStatus RlOpenGLVolumeFromProjection(const double *matrix, LtNat32 *projection, double *volume);
void RlOpenGLViewBuildProjection(RlViewInterface *face);
int RlViewUnproject(const double *point, const double *matrix, double *result);
LtStatus RlViewSetViewportFrame(_LtView *view, double x0, double y0, double x1, double y1, LtNat32 flags);
void RlViewScreenToImage(const double *screen, int32_t *pixel);

// Small vector and matrix helpers.
namespace vc
{
inline double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void Cross(const double *a, const double *b, double *r)
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}
double Length(const double *a);
// Normalises in place; answers the old length (0 leaves a alone).
double Normalize(double *a);
inline void Copy3(double *d, const double *s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
void Identity(double *m);
void Multiply(double *r, const double *a, const double *b);
// The inverse by Gauss-Jordan elimination with partial pivoting; false
// for a singular matrix.
bool Invert(const double *m, double *r);
double Determinant(const double *m);
void TransformHPoint(const double *p, const double *m, double *r);
bool Finite(const double *v, int count);
// A pixel coordinate, truncated: a scaled-up image can be wider than a
// coordinate reaches, so columns and rows beyond answer the extreme ones
// (and a value that is not a number 0) rather than overflow.
inline int32_t Pixel(double p)
{
    if (p != p)
        return 0;
    if (!(p > -2147483649.0))
        return INT32_MIN;
    if (!(p < 2147483648.0))
        return INT32_MAX;
    return int32_t(p);
}
} // namespace vc

// The kinds' shader classes (vc_class.cpp). Defines the five classes in
// the shader database of the calling context (nothing without one).
LtStatus RlViewClassesDefine();
const char *RlViewClassName(LtNat32 kind);
// A kind's delivery of its arguments to the view core, without a shader.
LtStatus RlViewKindRun(LtNat32 kind, _LtView *view, RlViewInterface **cell);
// With a shader in the cell: its arguments read into the cell, the cell
// written into its arguments, its preparation run before an evaluation,
// its evaluation entry run, released with the cell, copied with it.
void RlViewInterfaceRefresh(RlViewInterface **cell);
LtStatus RlViewInterfacePublish(RlViewInterface **cell);
LtStatus RlViewInterfacePrepare(_LtView *view);
LtStatus RlViewInterfaceExecute(_LtView *view, RlViewInterface **cell);
void RlViewInterfaceRelease(RlViewInterface *face);
void RlViewInterfaceDuplicate(const RlViewInterface *source, RlViewInterface *copy);

// Clips a polygon of count vertices, each stride doubles (a homogeneous
// screen position and then data interpolated with it), against the
// current view's six planes, Sutherland-Hodgman in homogeneous screen
// space. out and scratch hold capacity vertices each. Answers 1 with the
// clipped vertices in out when something remains, else 0.
LtNat32 RlViewClipHPolygon(LtNat32 count, LtNat32 stride, const double *in, double *out, double *scratch,
                           LtNat32 capacity, LtNat32 *outCount);
