// Shade contexts: one point to be shaded, described apart from the shader
// globals (its primitive and vertex, screen position, positions, normals,
// eye vector, texture coordinates and their derivatives). Renderers and
// shaders make them for vertices and pixel corners and copy them into the
// globals before a shader runs.
//
// Values are computed lazily in four groups (point, eye, texture,
// parameter), each behind a flag: a created context computes a group from
// its vertex and the current shader globals the first time one of its
// values is asked for; a cleared one has every flag set and holds only what
// the caller stores. A second family of accessors with the same prefix
// reads and writes the current shader globals and ignores its context.
#pragma once

#include "lishader.h"
#include "sh_span.h"

struct _LtShadeContext
{
    double Xo, Yo;
    void *Prim;
    void *Vert;
    double P[3];
    double Pw[3];
    double Alpha;
    double Co[3];
    double Ds, Dt;
    double dPds[3], dPdt[3];
    double dPdu[3], dPdv[3];
    double Du, Dv;
    double I[3];
    double ModI;
    double N[3];
    double Ng[3];
    double S, T;
    double U;
    double UnitI[3];
    double V;
    LtInt32 texValid, unitIValid, uvValid, alphaValid, pointValid;

    // Shader evaluation outside a render: the transparency and background
    // results, and for a background the pixel column and row and the
    // screen position in [0, 1).
    double transparencyResult[3];
    double backgroundResult[3];
    LtInt32 pixelColumn, pixelRow;
    double screenPosition[2];
};

// The free-list class both shade-context lists are made under.
constexpr LtNat32 kRlShadeContextFreeListClass = 0x5000A;

LI_EXPORT LtStatus RlShadeContextInitialise(RlShadingContext *context);
LI_EXPORT LtStatus RlShadeContextTerminate(RlShadingContext *context);

LI_EXPORT LtShadeContext LiShadeContextCreate(void);
LI_EXPORT LtShadeContext LiShadeContextDestroy(LtShadeContext context);
LI_EXPORT LtShadeContext LiShadeContextClear(LtShadeContext context);
LI_EXPORT LtShadeContextReference *LiShadeContextReferenceCreate(void);
LI_EXPORT LtStatus LiShadeContextReferenceDestroy(LtShadeContextReference *reference, LtInt32 alsoContext);
// A ring of shade contexts, one per vertex of the polygon in ring order;
// null for a null or empty polygon or when memory runs out (what was taken
// is given back).
LI_EXPORT LtShadeContextReference *LiShadeContextPolygonCreate(void *primitive, void *polygon);
LI_EXPORT LtShadeContextReference *LiShadeContextPolygonDestroy(LtShadeContextReference *ring);
LI_EXPORT LtNat32 LiShadeContextPointInOffsetPolygon(LtShadeContextReference *ring, LtShadeContext point);
LI_EXPORT LtStatus LiShadeContextSetTexValid(LtShadeContext context, LtInt32 flag);

LI_EXPORT LtStatus RlShadeContextComputePoint(LtShadeContext context);
LI_EXPORT LtStatus RlShadeContextComputeEye(LtShadeContext context);
LI_EXPORT LtStatus RlShadeContextComputeTexture(LtShadeContext context);
LI_EXPORT LtStatus RlShadeContextComputeParameters(LtShadeContext context);
LI_EXPORT LtStatus RlShadeContextToGlobals(LtShadeContext context, RlShaderGlobals *globals);

// Accessors of the shade context's own values.
LI_EXPORT LtStatus LiShadeContextGetPrim(LtShadeContext context, void **prim);
LI_EXPORT LtStatus LiShadeContextSetPrim(LtShadeContext context, void *prim);
LI_EXPORT LtStatus LiShadeContextSetVert(LtShadeContext context, void *vertex);
LI_EXPORT LtStatus LiShadeContextSetXo(LtShadeContext context, double xo);
LI_EXPORT LtStatus LiShadeContextSetYo(LtShadeContext context, double yo);
LI_EXPORT LtStatus LiShadeContextGetP(LtShadeContext context, double *p);
LI_EXPORT LtStatus LiShadeContextSetP(LtShadeContext context, const double *p);
LI_EXPORT LtStatus LiShadeContextSetPw(LtShadeContext context, const double *pw);
LI_EXPORT LtStatus LiShadeContextGetN(LtShadeContext context, double *n);
LI_EXPORT LtStatus LiShadeContextSetN(LtShadeContext context, const double *n);
LI_EXPORT LtStatus LiShadeContextGetDisplacedN(LtShadeContext context, double *n);
LI_EXPORT LtStatus LiShadeContextGetUnitI(LtShadeContext context, double *unitI);
LI_EXPORT LtStatus LiShadeContextSetUnitI(LtShadeContext context, const double *unitI);
LI_EXPORT LtStatus LiShadeContextGetI(LtShadeContext context, double *i);
LI_EXPORT LtStatus LiShadeContextSetI(LtShadeContext context, const double *i);
LI_EXPORT LtStatus LiShadeContextGetModI(LtShadeContext context, double *modI);
LI_EXPORT LtStatus LiShadeContextSetModI(LtShadeContext context, double modI);
LI_EXPORT LtStatus LiShadeContextGetCo(LtShadeContext context, double *co);
LI_EXPORT LtStatus LiShadeContextSetCo(LtShadeContext context, const double *co);
LI_EXPORT LtStatus LiShadeContextSetS(LtShadeContext context, double s);
LI_EXPORT LtStatus LiShadeContextSetT(LtShadeContext context, double t);
LI_EXPORT LtStatus LiShadeContextGetdPds(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetdPds(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetdPdt(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetdPdt(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetDs(LtShadeContext context, double *ds);
LI_EXPORT LtStatus LiShadeContextSetDs(LtShadeContext context, double ds);
LI_EXPORT LtStatus LiShadeContextGetDt(LtShadeContext context, double *dt);
LI_EXPORT LtStatus LiShadeContextSetDt(LtShadeContext context, double dt);
LI_EXPORT LtStatus LiShadeContextGetU(LtShadeContext context, double *u);
LI_EXPORT LtStatus LiShadeContextSetU(LtShadeContext context, double u);
LI_EXPORT LtStatus LiShadeContextGetV(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetV(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetdPdu(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetdPdu(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetdPdv(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetdPdv(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetDu(LtShadeContext context, double *du);
LI_EXPORT LtStatus LiShadeContextSetDu(LtShadeContext context, double du);
LI_EXPORT LtStatus LiShadeContextGetDv(LtShadeContext context, double *dv);
LI_EXPORT LtStatus LiShadeContextSetDv(LtShadeContext context, double dv);
LI_EXPORT LtStatus LiShadeContextGetAlpha(LtShadeContext context, double *alpha);
LI_EXPORT LtStatus LiShadeContextSetAlpha(LtShadeContext context, double alpha);

// Accessors of the current shader globals (the context is not read).
LI_EXPORT LtStatus LiShadeContextGetCi(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetCi(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetTi(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetTi(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetCb(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetCb(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetTo(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetTo(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetE(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetE(LtShadeContext context, const double *v);
LI_EXPORT LtStatus LiShadeContextGetXi(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetXi(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetYi(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetYi(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetKGauss(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetKGauss(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetKMean(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetKMean(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetKAbs(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetKAbs(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetKMin(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetKMin(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetKMax(LtShadeContext context, double *v);
LI_EXPORT LtStatus LiShadeContextSetKMax(LtShadeContext context, double v);
LI_EXPORT LtStatus LiShadeContextGetXp(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetXp(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetYp(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetYp(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetXf(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetXf(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetYf(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetYf(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetFWidth(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetFWidth(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetFHeight(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetFHeight(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetPhongPower(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetPhongPower(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetSpecularPower(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetSpecularPower(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetReverse(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetReverse(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetBo(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetBo(LtShadeContext context, LtInt32 v);
LI_EXPORT LtStatus LiShadeContextGetBi(LtShadeContext context, LtInt32 *v);
LI_EXPORT LtStatus LiShadeContextSetBi(LtShadeContext context, LtInt32 v);
