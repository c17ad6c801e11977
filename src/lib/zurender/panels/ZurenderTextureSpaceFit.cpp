// Aligning a texture space to the closest axis and fitting it to an item.
#include "panels/ZurenderTextureSpaceFit.h"

#include "lisesman.h"
#include "lishader.h"
#include "lisystem.h"
#include "sn_api.h"

#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaExGeometry.h"
#include "panels/ZurenderExtentPrimitives.h"
#include "rotation/LcLRotation3f.h"
#include "texture/LcOwTextureSpace.h"
#include "util/LcOwUtil.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec.h"
#include "vistrel/LcOaVistrelTextureSpace.h"

#include <cmath>

namespace
{

// Computes new arguments for a texture-space shader, either by snapping its directions to
// principal axes or by matching its scales and origin to an item's measured extent. Align and Fit
// both run through Apply, which finds the item's mapping, changes a copy of its shader and stores
// the copy only if the change succeeded. The mapping picks the branch and with it the argument
// names, so the mapping given to AlignShader or FitShader has to match the shader's kind. No state
// is kept between calls.
constexpr int kPlane = LcOaVistrelTextureSpace::eMAPPING_1, kCylinder = LcOaVistrelTextureSpace::eMAPPING_2,
              kSphere = LcOaVistrelTextureSpace::eMAPPING_3;

void SetReal(_LtShader *shader, const char *argument, double value)
{
    const LtData data = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, argument, &data);
}

LcLVec3f Scaled(const LcLVec3f &v, double s)
{
    return LcLVec3f(v[0] * s, v[1] * s, v[2] * s);
}

LcLVec3f Sum(const LcLVec3f &a, const LcLVec3f &b)
{
    return LcLVec3f(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

// The axis argument of a cylinder or sphere.
constexpr const char *kAxis = "axis direction";
constexpr const char *kCentre = "centre point";
constexpr const char *kOrigin = "origin";

} // namespace

int ZurenderTextureSpaceFit::AlignShader(_LtShader *shader, int mapping)
{
    if (!shader)
        return 0;
    if (mapping == kPlane) {
        LcLUnitVec3f normalIn, upIn, normal, second, up, upSecond;
        LcOwUtil::GetShaderUnitVector(shader, "normal vector", &normalIn);
        LcOwUtil::GetShaderUnitVector(shader, "up", &upIn);
        LcOwUtil::ClosestAxis(normalIn, &normal, &second);
        LcOwUtil::ClosestAxis(upIn, &up, &upSecond);
        LcLVec3f upVec = up.Vec();
        // The two on one axis: up turns to lie across the normal.
        if (std::fabs(normal.Vec().Dot(up.Vec())) > LcLVec::GetResnor()) {
            // Vectors at right angles can still share a closest axis: normal (1, 1.2, 1) and up
            // (-0.6, 1, -0.6) both lean most to Y. The cross product with the normal's second axis
            // is then at right angles to the normal; Y with second axis X gives -Z. The absolute
            // value in the test also catches opposite directions.
            upVec = normal.Vec().Cross(second.Vec());
            upVec.Normalize();
        }
        LcOwUtil::SetShaderVector(shader, "normal vector", normal.Vec());
        LcOwUtil::SetShaderVector(shader, "up", upVec);
        return 1;
    }
    if (mapping == kCylinder || mapping == kSphere) {
        LcLUnitVec3f from, to, second;
        LcOwUtil::GetShaderUnitVector(shader, kAxis, &from);
        LcOwUtil::ClosestAxis(from, &to, &second);
        LcLPos3f centre, origin;
        LcOwUtil::GetShaderPoint(shader, kCentre, &centre);
        LcOwUtil::GetShaderPoint(shader, kOrigin, &origin);
        // The origin turns about the centre together with the axis, so it keeps its distance from
        // the centre. With axis (0.6, 0, 0.8) going to Z, centre (1, 0, 0) and origin (3, 0, 0),
        // the arm (2, 0, 0) becomes (1.6, 0, 1.2) and the origin (2.6, 0, 1.2), still 2 away.
        const LcLRotation3f turn(from, to);
        const LcLVec3f arm(origin[0] - centre[0], origin[1] - centre[1], origin[2] - centre[2]);
        const LcLVec3f turned = LcLRotation3f::MultVecRot(arm, turn);
        const LcLPos3f moved(centre[0] + turned[0], centre[1] + turned[1], centre[2] + turned[2]);
        LcOwUtil::SetShaderVector(shader, kAxis, to.Vec());
        LcOwUtil::SetShaderPoint(shader, kOrigin, moved);
        return 1;
    }
    return 0;
}

ZurenderTextureSpaceFit::Result ZurenderTextureSpaceFit::FitShader(_LtShader *shader, int mapping,
                                                                   const LcOaNode *node, double unitScale)
{
    if (!shader)
        return eNO_SHADER;
    if (mapping == kPlane) {
        LcLUnitVec3f up, normal;
        LcOwUtil::GetShaderUnitVector(shader, "up", &up);
        LcOwUtil::GetShaderUnitVector(shader, "normal vector", &normal);
        LcLVec3f across = up.Vec().Cross(normal.Vec());
        across.Normalize();
        double a0, a1, b0, b1;
        // Both directions are measured before the first argument is set, so a failed measurement
        // leaves the shader unchanged.
        if (!ZurenderExtentPrimitives::Measure(node, up.Vec(), &a0, &a1) ||
            !ZurenderExtentPrimitives::Measure(node, across, &b0, &b1))
            return eNO_EXTENT;
        const double height = (a1 - a0) * unitScale, width = (b1 - b0) * unitScale;
        SetReal(shader, "scale", width);
        // The ratio is height over width: extents 0 to 2 along up and 1 to 5 across, with
        // unitScale 10, give scale 40 and ratio 0.5. An item with no width gets 1.0 instead of a
        // division by zero.
        SetReal(shader, "aspect ratio", width == 0 ? 1.0 : height / width);
        LcLPos3f origin;
        LcOwUtil::GetShaderPoint(shader, kOrigin, &origin);
        LcLVec3f o = origin.Vec();
        // Each step moves the origin along one direction until its coordinate there equals the
        // extent's lower end; the position along the normal stays. With up Y, across X, a0 = 0 and
        // b0 = 1, origin (7, 7, 7) becomes (1, 0, 7). These are the node's own lengths, without
        // unitScale.
        o = Sum(o, Scaled(up.Vec(), a0 - up.Vec().Dot(o)));
        o = Sum(o, Scaled(across, b0 - across.Dot(o)));
        LcOwUtil::SetShaderPoint(shader, kOrigin, o.Pos());
        return eSTORED;
    }
    if (mapping == kCylinder) {
        LcLUnitVec3f axis;
        LcOwUtil::GetShaderUnitVector(shader, kAxis, &axis);
        double c0, c1;
        if (!ZurenderExtentPrimitives::Measure(node, axis.Vec(), &c0, &c1))
            return eNO_EXTENT;
        // Only the length along the axis is fitted; around the axis the scale is just the unit
        // factor. An extent from -1 to 3 with unitScale 1 gives 4 along the axis, and the origin
        // slides along the axis to -1.
        SetReal(shader, "scale around axis", unitScale);
        SetReal(shader, "scale along axis", (c1 - c0) * unitScale);
        LcLPos3f origin;
        LcOwUtil::GetShaderPoint(shader, kOrigin, &origin);
        const LcLVec3f o = Sum(origin.Vec(), Scaled(axis.Vec(), c0 - axis.Vec().Dot(origin.Vec())));
        LcOwUtil::SetShaderPoint(shader, kOrigin, o.Pos());
        return eSTORED;
    }
    if (mapping == kSphere) {
        // Neither scale depends on the extent, so the node is not measured and an item without
        // triangles still succeeds.
        SetReal(shader, "latitude scale", unitScale);
        SetReal(shader, "longitude scale", unitScale);
        return eSTORED;
    }
    return eOTHER_MAPPING;
}

ZurenderTextureSpaceFit::Result
ZurenderTextureSpaceFit::Apply(LcOpState *state, const LcOaExGeometry *geometry, Operation operation)
{
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(state);
    if (!element || !geometry)
        return eNO_ELEMENT;
    LcOwTextureSpace *record = element->GetTextureSpaceDict().Find(geometry);
    const int mapping = record ? record->GetMapping() : element->GetTextureSpaceMapping(geometry);
    if (mapping != kPlane && mapping != kCylinder && mapping != kSphere)
        return eOTHER_MAPPING;
    _LtShader *held = record ? record->GetTextureSpace() : nullptr;
    // Changes go to this copy, so a failed operation leaves the record's shader as it was. From
    // here on there is no early return, because the copy has to reach LiShaderDestroy below.
    _LtShader *shader = LiShaderCopy(held);
    if (!shader)
        return eNO_SHADER;
    Result result = eSTORED;
    if (operation == eALIGN)
        result = AlignShader(shader, mapping) ? eSTORED : eOTHER_MAPPING;
    else
        result =
            FitShader(shader, mapping, geometry, LcOwUtil::UnitScale(state, geometry->GetFirstInstance()));
    if (result == eSTORED) {
        _LtEntity *entity = LiEntityCreateTextureSpace("tsp", shader);
        // A missing entity skips the store, and both failures give the same result.
        if (!entity || !LcOwVistrelElement::DeltaAddTextureSpaceMapping(state, geometry, mapping, entity))
            result = eNO_ELEMENT;
        // The entity was needed only for the store and is released whether or not that succeeded.
        if (entity)
            LiEntityDestroy(entity);
    }
    LiShaderDestroy(shader);
    return result;
}

ZurenderTextureSpaceFit::Result ZurenderTextureSpaceFit::Align(LcOpState *state,
                                                               const LcOaExGeometry *geometry)
{
    return Apply(state, geometry, eALIGN);
}

ZurenderTextureSpaceFit::Result ZurenderTextureSpaceFit::Fit(LcOpState *state, const LcOaExGeometry *geometry)
{
    return Apply(state, geometry, eFIT);
}
