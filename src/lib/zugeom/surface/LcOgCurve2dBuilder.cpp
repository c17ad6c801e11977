/*
 * Chooses a conversion in two steps: Make picks the builder for the surface type, then Build picks
 * its method for the curve type. Null means no exact 2D curve and can come from either step. The
 * casts are unchecked, so Type() has to agree with the object's real class.
 */
#include "surface/LcOgCurve2dBuilder.h"

#include "curve/LcOgCircle.h"
#include "curve/LcOgCurve.h"
#include "curve/LcOgCurve2d.h"
#include "curve/LcOgEllipse.h"
#include "curve/LcOgHyperbola.h"
#include "curve/LcOgParabola.h"
#include "curve/ZugLine.h"
#include "surface/LcOgConeCurve2dBuilder.h"
#include "surface/LcOgConicalSurface.h"
#include "surface/LcOgCylinderCurve2dBuilder.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgPlane.h"
#include "surface/LcOgPlaneCurve2dBuilder.h"
#include "surface/LcOgSphereCurve2dBuilder.h"
#include "surface/LcOgSphericalSurface.h"
#include "surface/LcOgToroidalSurface.h"
#include "surface/LcOgTorusCurve2dBuilder.h"

// Attaches the surface after Build, which does not do so itself.
LcOgCurve2d *LcOgCurve2dBuilder::Make(const LcOgCurve *curve, LcOgSurface *surface)
{
    if (!curve || !surface)
        return nullptr;
    LcOgCurve2d *result = nullptr;
    switch (surface->Type()) {
    case LcOgSurface::eConicalSurface:
        // The builder is a temporary that ends with this statement; the curve it returns is a
        // separate object that outlives it and passes to the caller.
        result = LcOgConeCurve2dBuilder(static_cast<LcOgConicalSurface *>(surface)).Build(curve);
        break;
    case LcOgSurface::eCylindricalSurface:
        result = LcOgCylinderCurve2dBuilder(static_cast<LcOgCylindricalSurface *>(surface)).Build(curve);
        break;
    case LcOgSurface::ePlane:
        result = LcOgPlaneCurve2dBuilder(static_cast<LcOgPlane *>(surface)).Build(curve);
        break;
    case LcOgSurface::eSphericalSurface:
        result = LcOgSphereCurve2dBuilder(static_cast<LcOgSphericalSurface *>(surface)).Build(curve);
        break;
    case LcOgSurface::eToroidalSurface:
        result = LcOgTorusCurve2dBuilder(static_cast<LcOgToroidalSurface *>(surface)).Build(curve);
        break;
    default:
        return nullptr;
    }
    // A known surface can still give null: an ellipse on a cone reaches BuildFromEllipse, which
    // returns null, so there is nothing to attach.
    if (result)
        result->SetSurface(surface);
    return result;
}

LcOgCurve2d *LcOgCurve2dBuilder::Build(const LcOgCurve *curve)
{
    if (!curve)
        return nullptr;
    switch (curve->Type()) {
    case LcOgCurve::eLINE:
        return BuildFromLine(static_cast<const ZugLine *>(curve));
    case LcOgCurve::eCIRCLE:
        return BuildFromCircle(static_cast<const LcOgCircle *>(curve));
    case LcOgCurve::eELLIPSE:
        return BuildFromEllipse(static_cast<const LcOgEllipse *>(curve));
    case LcOgCurve::ePARABOLA:
        return BuildFromParabola(static_cast<const LcOgParabola *>(curve));
    case LcOgCurve::eHYPERBOLA:
        return BuildFromHyperbola(static_cast<const LcOgHyperbola *>(curve));
    default:
        return nullptr;
    }
}
