// The view module (module 9, "liview"): the kit's views. A view says from
// where and how the scene is seen (a kind with its arguments), onto what
// image (resolution, pixel aspect, sub-image, viewport) and between which
// depths (clipping). Evaluation turns it into a world-to-screen matrix, its
// inverse and a camera record that renderers read; the clipping and
// projection functions cut and map geometry through the current view.
//
// Matrices are 16 doubles, row by row, applied to row vectors (translation
// in the last row). Screen space runs 0 to 1 left to right, top to bottom
// and near to far; a homogeneous screen point (x, y, z, w) is inside when
// x, y and z lie between 0 and w. A null view argument means the current
// view. The view state lives in context slot 9, one per kit context, so
// every thread with its own context has its own current view and stack.
#pragma once

#include "lisystem.h"

#include <cstdint>

struct _LtView;
typedef _LtView *LtView;
struct _LtShader;
typedef _LtShader *LtShader;

// Views, the current view and the view stack.
LI_EXPORT LtView LiViewCreate(void);
LI_EXPORT LtView LiViewCopy(LtView view);
LI_EXPORT LtStatus LiViewDestroy(LtView view);
LI_EXPORT LtStatus LiViewSet(LtView view);
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtView LiViewPush(void);
LI_EXPORT LtStatus LiViewPop(void);
LI_EXPORT LtNat32 LiViewSize(void);
LI_EXPORT LtStatus LiViewDebug(LtView view);
LI_EXPORT LtStatus LiViewCompare(LtView a, LtView b, LtNat32 mask, LtNat32 *differences);
LI_EXPORT LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value);
LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
LI_EXPORT LtStatus LiViewSetShutterInterval(LtView view, double interval);
LI_EXPORT double LiViewGetShutterInterval(LtView view);
// The kind (0 none, 1 pinhole, 2 matrix, 3 opengl, 4 general) and, when
// cell is given, the view's interface cell.
LI_EXPORT LtStatus LiViewGetType(LtView view, LtNat32 *type, void **cell);
// The view's interface shader, an instance of its kind's class the view
// owns (made on first asking; none without the shader database); setting
// one hands it to the view, which takes the instance's kind.
LI_EXPORT LtShader LiViewGetInterface(LtView view);
LI_EXPORT LtStatus LiViewSetInterface(LtView view, LtShader shader);
// The constructors of the kinds' shader classes (interface class
// 0x8C0001), which the module's initialisation runs.
LI_EXPORT LtStatus rls_general_view(void);
LI_EXPORT LtStatus rls_matrix_view(void);
LI_EXPORT LtStatus rls_opengl_view(void);
LI_EXPORT LtStatus rls_pinhole_view(void);
LI_EXPORT LtStatus rls_unknown_view(void);
LI_EXPORT LtStatus LiViewSetPinhole(LtView view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);
LI_EXPORT LtStatus LiViewGetPinhole(LtView view, double *eye, double *at, double *up, LtNat32 *projection,
                                    double *fieldOfView);
LI_EXPORT LtStatus LiViewSetGeneral(LtView view, const double *from, const double *to, const double *up,
                                    LtNat32 projection, double screenSize, const double *vpn,
                                    const double *vpr);
LI_EXPORT LtStatus LiViewGetGeneral(LtView view, double *from, double *to, double *up, LtNat32 *projection,
                                    double *screenSize, double *vpn, double *vpr);

// Evaluation into matrices and the camera record; also module callback
// 0x90400.
LI_EXPORT LtStatus LiViewEvaluate(LtView view);

// Image settings and the OpenGL side of a view.
LI_EXPORT LtStatus LiViewSetResolution(LtView view, LtNat32 width, LtNat32 height, double aspect);
LI_EXPORT LtStatus LiViewGetResolution(LtView view, LtNat32 *width, LtNat32 *height, double *aspect);
// Rectangles of pixels x0, x1, y0, y1, inclusive.
LI_EXPORT LtStatus LiViewSetSubImage(LtView view, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewGetSubImage(LtView view, LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewScaleImage(LtView view, LtNat32 factor);
// The viewport rectangle x0, x1, y0, y1 in pixels (whole numbers), or with
// flag 0x100 as fractions x0, width, y0, height.
LI_EXPORT LtStatus LiViewSetViewport(LtView view, const double *region, LtNat32 mode);
LI_EXPORT LtStatus LiViewGetViewport(LtView view, int32_t *rectangle);
LI_EXPORT LtStatus LiViewSetOpenGLMatrices(LtView view, const double *model, const double *projection);
LI_EXPORT LtStatus LiViewGetOpenGLMatrices(LtView view, double *model, double *projection);
LI_EXPORT LtStatus LiViewSetOpenGLViewingVolume(LtView view, LtNat32 projection, double left, double right,
                                                double bottom, double top, double nearDistance,
                                                double farDistance);
LI_EXPORT LtStatus LiViewGetOpenGLViewingVolume(LtView view, LtNat32 *projection, double *left, double *right,
                                                double *bottom, double *top, double *nearDistance,
                                                double *farDistance);

// Clipping and projection.
LI_EXPORT LtStatus LiViewSetClipping(LtView view, double nearDistance, double farDistance);
LI_EXPORT LtStatus LiViewGetClipping(LtView view, double *nearDistance, double *farDistance);
// bounds: x min, x max, y min, y max, z min, z max; none means the kit's
// current bounds.
LI_EXPORT LtStatus LiViewGetBoundsClipping(LtView view, const double *bounds, double *nearDistance,
                                           double *farDistance);
LI_EXPORT LtStatus LiViewAutoClipping(LtView view);
LI_EXPORT LtStatus LiViewSetGeneralClipping(LtView view, const double *planes);
LI_EXPORT LtStatus LiViewGetGeneralClipping(LtView view, double *planes);
// 0 all outside one plane, 2 all inside every plane (also for none), else 1.
LI_EXPORT LtNat32 LiViewClassifyScreenPoints(LtNat32 count, const double *points);
LI_EXPORT LtStatus LiPathBegin(void);
LI_EXPORT LtStatus LiPathPoint4(const double *point);
LI_EXPORT LtStatus LiPathPoint3(const double *point);
LI_EXPORT LtStatus LiPathEnd(void);
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen);
LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world);
LI_EXPORT LtStatus LiViewProjectScreenToImage(const double *screen, int32_t *pixel);
LI_EXPORT LtStatus LiViewProjectWorldToImage(const double *world, int32_t *pixel);
LI_EXPORT LtStatus LiViewProjectImageToWorld(const int32_t *pixel, double *point, double *direction);

// A matrix view: the camera given as a world-to-screen and screen-to-world
// pair (either may be null, not both); reading answers the pair a matrix
// view holds, or the evaluated view's.
LI_EXPORT LtStatus LiViewSetMatrices(LtView view, const double *worldToScreen, const double *screenToWorld);
LI_EXPORT LtStatus LiViewGetMatrices(LtView view, double *worldToScreen, double *screenToWorld);
// Whether a box is visible in the current view: 0 not, 1 partly, 2
// entirely, with the pixel rectangle (lowest and highest column, lowest and
// highest row) it covers.
LI_EXPORT LtStatus LiViewProjectBoundsToImage(const double *bounds, int32_t *rectangle);

// Navigation: each operation changes the evaluated camera once and writes
// it back as a general view (orbit and pan as a matrix view when control
// 0x90001 is off; a margin fit as a matrix view). Angles in degrees.
LI_EXPORT LtStatus LiViewOrbit(LtView view, double horizontal, double vertical);
LI_EXPORT LtStatus LiViewPan(LtView view, double horizontal, double vertical);
LI_EXPORT LtStatus LiViewTrack(LtView view, double dx, double dy, double dz);
LI_EXPORT LtStatus LiViewUpTrack(LtView view, double dx, double dy, double dz);
LI_EXPORT LtStatus LiViewWalk(LtView view, double distance, double turn);
LI_EXPORT LtStatus LiViewRoll(LtView view, double angle);
LI_EXPORT LtStatus LiViewZoom(LtView view, double factor);
LI_EXPORT LtStatus LiViewMove(LtView view, double factor);
// axes 0: the new up is vector, normalised in place; else a choice among
// the axes (bits 0x2 -X, 0x4 +X, 0x8 -Y, 0x10 +Y, 0x20 -Z, 0x40 +Z; with
// 0x1 the one nearest the current up).
LI_EXPORT LtStatus LiViewSetViewUp(LtView view, LtNat32 axes, double *vector);
LI_EXPORT LtStatus LiViewSetProjection(LtView view, LtNat32 projection);
LI_EXPORT LtStatus LiViewFit(LtView view, const double *bounds);

// The module entry (module 9, "liview").
LI_EXPORT LtStatus LiEntryView(LtNat32 query, LtData *answer);

// The view state's start and end, which the module entry runs: the state
// of the calling context registered as context slot 9, the kinds' table,
// and the default view made current. Answers 0x20000012 when the state is
// already there.
LI_EXPORT LtStatus RlViewStateRegister(void);
LI_EXPORT LtStatus RlViewStateUnregister(void);
