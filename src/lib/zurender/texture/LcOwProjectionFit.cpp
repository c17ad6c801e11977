// Plane, cylinder and sphere projections fitted to a geometry node.
#include "texture/LcOwProjectionFit.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisystem.h"

#include "box/LcOgOrientedBoxBuilder.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "texture/LcOwSimpleOBBPrimitives.h"
#include "texture/LcOwTextureSpace.h"
#include "util/LcOwUtil.h"
#include "vector/LcLUnitVec3f.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The row-vector product makes a box axis pick out one row of the rotation: (0, 0, 1) gives the
// third row, which is the box's third axis in the model frame. Directions and points both go
// through here, since the box frame differs from the model frame by a rotation alone.
LcLVec3f ToModel(const LcLVec3f &p, const LcLMatrix3f &orientation)
{
    return p * orientation;
}

void SetReal(_LtShader *shader, const char *argument, double value)
{
    const LtData data = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, argument, &data);
}

// Feeds every triangle of the node's fragments (all instances) to the sink.
void FeedTriangles(const LcOaNode *node, LcOwSimpleOBBPrimitives *sink)
{
    // OrientedBox runs this walk once per builder pass, so both passes must meet the same
    // triangles. Fragments of another class, or without a geometry to lock, are skipped.
    for (const LcOaPathLink *link = node->GetFirstInstance(); link; link = link->GetNextInstance())
        for (auto it = link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
            for (int i = 0; i < it->GetNumFragments(); ++i) {
                auto *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i));
                ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
                const ZuglGeometry *geometry = ref ? ref->LockGeometry() : nullptr;
                if (!geometry)
                    continue;
                // Must precede GenerateSimplePrimitives: the sink adds the translation to each
                // vertex as it arrives, so a late call would place these triangles at the previous
                // fragment's offset.
                sink->SetTranslation(ref->GetUserOffset());
                geometry->GenerateSimplePrimitives(sink);
                // Pairs with the LockGeometry above; the skipped case holds no geometry and so has
                // nothing to unlock.
                ref->UnlockGeometry(geometry);
            }
}

} // namespace

int LcOwProjectionFit::OrientedBox(const LcOaNode *node, LcLBox3f *bounds, LcLMatrix3f *orientation)
{
    if (!node)
        return 0;
    LcOgOrientedBoxBuilder builder;
    LcOwSimpleOBBPrimitives sink(&builder);
    builder.BeginPhase1();
    // The sink's phase has to match the builder's open pass before triangles are fed, here and
    // again for pass 2.
    sink.SetPhase(1);
    FeedTriangles(node, &sink);
    builder.EndPhase1();
    builder.BeginPhase2();
    sink.SetPhase(2);
    FeedTriangles(node, &sink);
    // Bounds stay empty when no triangle was fed; returning before the two assignments is what
    // leaves the caller's outputs unchanged.
    if (builder.GetBounds().IsEmpty())
        return 0;
    *bounds = builder.GetBounds();
    *orientation = builder.GetOrientation();
    return 1;
}

_LtShader *LcOwProjectionFit::MakeShader(const LcOaNode *node, int mapping)
{
    switch (mapping) {
    case LcOaVistrelTextureSpace::eMAPPING_1:
        return MakePlane(node);
    case LcOaVistrelTextureSpace::eMAPPING_2:
        return MakeCylinder(node);
    case LcOaVistrelTextureSpace::eMAPPING_3:
        return MakeSphere(node);
    default:
        return nullptr;
    }
}

_LtShader *LcOwProjectionFit::MakePlane(const LcOaNode *node)
{
    LcLBox3f box;
    LcLMatrix3f orientation;
    if (!OrientedBox(node, &box, &orientation))
        return nullptr;
    // Created only after the box is known, so a node that cannot be fitted leaves no shader behind
    // to destroy.
    _LtShader *shader = LiShaderCreate(LcOwTextureSpace::kShaderClass, kPlane);
    if (!shader)
        return nullptr;
    // The normal of the box's largest face.
    const LcLVec3f size = box.GetSize();
    // Face areas decide the normal: a 4 x 3 x 1 box has xy 12, xz 4 and yz 3, so the normal is the
    // box's z axis. The comparisons are strict, so a cube keeps the initial x axis.
    const double xy = size[0] * size[1], xz = size[0] * size[2], yz = size[1] * size[2];
    LcLVec3f local(1, 0, 0);
    if (xy > xz && xy > yz)
        local.SetValue(0, 0, 1);
    else if (xz > xy && xz > yz)
        local.SetValue(0, 1, 0);
    const LcLVec3f normal = ToModel(local, orientation);
    LcLUnitVec3f axis, reference;
    LcOwUtil::ClosestAxis(LcLUnitVec3f(normal), &axis, &reference);
    // The cross product is perpendicular to the normal, so up lies in the plane. Its length varies
    // with the angle between the two vectors, hence the Normalize.
    LcLVec3f up = normal.Cross(reference.Vec());
    up.Normalize();
    LcOwUtil::SetShaderVector(shader, "normal vector", normal);
    LcOwUtil::SetShaderVector(shader, "up", up);
    LcOwUtil::SetShaderPoint(shader, "origin", ToModel(box.GetCenter().Vec(), orientation).Pos());
    return shader;
}

_LtShader *LcOwProjectionFit::MakeCylinder(const LcOaNode *node)
{
    LcLBox3f box;
    LcLMatrix3f orientation;
    if (!OrientedBox(node, &box, &orientation))
        return nullptr;
    _LtShader *shader = LiShaderCreate(LcOwTextureSpace::kShaderClass, kCylinder);
    if (!shader)
        return nullptr;
    const LcLVec3f size = box.GetSize();
    // The cylinder runs along the longest side. Once the first test fails, x cannot be the sole
    // longest, so comparing y with z is enough: 4 x 4 x 1 gives y, and a cube keeps z.
    LcLVec3f local(0, 0, 1);
    if (size[0] > size[1] && size[0] > size[2])
        local.SetValue(1, 0, 0);
    else if (size[1] > size[2])
        local.SetValue(0, 1, 0);
    const LcLVec3f centre = ToModel(box.GetCenter().Vec(), orientation);
    const LcLVec3f origin = ToModel(box.GetMin().Vec(), orientation);
    // The radius: the mean of the two smaller spans between the origin and
    // the centre.
    const LcLVec3f d(std::fabs(origin[0] - centre[0]), std::fabs(origin[1] - centre[1]),
                     std::fabs(origin[2] - centre[2]));
    // Leaves the two smaller of the three spans in a and b, whichever is largest: (5, 2, 3) keeps
    // 2 and 3, (3, 2, 5) replaces b by 3, and (2, 5, 3) sets a to 2 and keeps b at 3.
    double a = d[1], b = d[2];
    if (d[0] > d[1]) {
        if (!(d[0] > d[2]))
            b = d[0];
    } else {
        a = d[0];
        if (!(d[1] > d[2]))
            b = d[1];
    }
    LcOwUtil::SetShaderPoint(shader, "centre point", centre.Pos());
    LcOwUtil::SetShaderPoint(shader, "origin", origin.Pos());
    LcOwUtil::SetShaderVector(shader, "axis direction", ToModel(local, orientation));
    // One over the circumference: spans 2 and 3 give radius 2.5, circumference about 15.71 and
    // scale about 0.064.
    SetReal(shader, "scale around axis", 1.0 / ((a + b) * 0.5 * kTwoPi));
    return shader;
}

_LtShader *LcOwProjectionFit::MakeSphere(const LcOaNode *node)
{
    if (!node)
        return nullptr;
    const LcLBox3f box = node->BoundingBox(0, 1);
    if (box.IsEmpty())
        return nullptr;
    const LcLPos3f c = box.GetCenter(), m = box.GetMin();
    // The radius is the mean half extent of the box: corners (-1, -2, -3) and (1, 2, 3) give (1 +
    // 2 + 3) / 3 = 2. The negated test that follows also turns away a NaN.
    const double f = (std::fabs(m[0] - c[0]) + std::fabs(m[1] - c[1]) + std::fabs(m[2] - c[2])) / 3.0;
    // A box of no extent has no radius to scale by.
    if (!(f > 0.0))
        return nullptr;
    _LtShader *shader = LiShaderCreate(LcOwTextureSpace::kShaderClass, kSphere);
    if (!shader)
        return nullptr;
    const LcLUnitVec3f axis(0, 0, 1);
    LcLUnitVec3f closest, reference;
    LcOwUtil::ClosestAxis(axis, &closest, &reference);
    LcLVec3f towards = axis.Vec().Cross(reference.Vec());
    towards.Normalize();
    LcOwUtil::SetShaderPoint(shader, "centre point", c);
    LcOwUtil::SetShaderVector(shader, "axis direction", axis.Vec());
    // The full circumference divides one scale and half of it the other: radius 2 gives about
    // 0.080 here and 0.159 for the longitude.
    SetReal(shader, "latitude scale", 1.0 / (f * kTwoPi));
    SetReal(shader, "longitude scale", 1.0 / (f * std::numbers::pi));
    // One radius from the centre, perpendicular to the axis, so the origin lies on the sphere's
    // equator.
    LcOwUtil::SetShaderPoint(shader, "origin", (c.Vec() + f * towards).Pos());
    return shader;
}
