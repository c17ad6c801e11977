// The best-first search for the shadow caster nearest to a light.
#include "custom/ZurenderCustomShadowFrustumVisitor.h"

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcRenderTravCullData.h"
#include "cull/LcOcTravState.h"
#include "fragment/LcOaFragment.h"
#include "frustum/LcLFrustum3f.h"
#include "geometry/ZuglGeometry.h"
#include "node/LcOcTraversable.h"
#include "partition/LcOaPartition.h"
#include "vector/LcLUnitVec3f.h"

namespace
{
// The near plane of a frustum's six (left, right, top, bottom, near, far).
constexpr int kNearPlane = 4;
// One bit for each of the six planes: 1 + 2 + 4 + 8 + 16 + 32 = 63. A set bit means the plane
// still has to be tested.
constexpr int kAllPlanes = 63;
// Shapes that hold triangles: the first primitive bit.
constexpr unsigned kTrianglePrimitives = 1;
} // namespace

ZurenderCustomShadowFrustumVisitor::ZurenderCustomShadowFrustumVisitor()
{
    SetInitialCullBits(kAllPlanes);
    m_box.MakeEmpty();
}

ZurenderCustomShadowFrustumVisitor::~ZurenderCustomShadowFrustumVisitor() = default;

// A lower bound for the depth of anything inside the box, which is what lets whole nodes and
// shapes be skipped. With m_front at zero the sign flips: a box spanning -8 to -3 gives 3.
double ZurenderCustomShadowFrustumVisitor::BoxDistance(const LcLBox3f &box) const
{
    return m_front ? m_plane.MinDistanceFromPlane(box) : -m_plane.MaxDistanceFromPlane(box);
}

double ZurenderCustomShadowFrustumVisitor::PointDistance(const LcLPos3f &p) const
{
    const double d = m_plane.DistanceFromPlane(p);
    return m_front ? d : -d;
}

// m_nearest can only fall, and a depth that is not a number fails the comparison and leaves it
// alone.
void ZurenderCustomShadowFrustumVisitor::Lower(const LcLPos3f &p)
{
    const double d = PointDistance(p);
    if (d < m_nearest)
        m_nearest = d;
}

// Both distances are written only after a completed search; every early return leaves them as the
// caller set them. An orthographic camera counts as fitted with its distances unchanged.
int ZurenderCustomShadowFrustumVisitor::Fit(const LcNvCamera &camera, LcOaPartition *partition,
                                            ZuglContext::BackfaceCull cull, double *near, double *far)
{
    if (camera.GetProjection() == LcNvCamera::eORTHOGRAPHIC)
        return eFITTED;
    if (!partition || !near || !far)
        return eNOTHING_TO_FIT;
    partition->Update(LcOaPartition::eUPDATE_IF_NEEDED);
    LcOcTraversable *root = partition->GetTravRoot();
    const LcLBox3f box = partition->GetBoundingBox();
    if (!root || box.IsEmpty())
        return eNOTHING_TO_FIT;

    LcNvCamera fitted = camera;
    fitted.AdjustClipPlanes(box, 0.0, 0.0, 0.001);
    LcLFrustum3f frustum;
    if (!fitted.Frustum(&frustum, 0.0))
        return eNOTHING_TO_FIT;
    LcLPickFrustum3f pick(frustum);
    LcLVec3f view = fitted.ViewDir();
    if (!(view.Length() > 0.0))
        return eNOTHING_TO_FIT;
    view.Normalize();
    // The plane passes through the light's position and faces along its view, so distances are
    // depths, not straight lines: a point 3 ahead and 4 aside counts as 3, not 5.
    const LcLPlane3f reference(LcLUnitVec3f(view[0], view[1], view[2]), fitted.GetPosition());
    // Geometry between the light and the fitted near plane casts too.
    pick.SetPlane(kNearPlane, reference);

    ZurenderCustomShadowFrustumVisitor visitor;
    visitor.SetPickFrustum(pick);
    visitor.SetReferencePlane(reference);
    visitor.SetBoundingBox(box);
    visitor.SetCamera(fitted);
    visitor.SetBackfaceCull(cull);
    visitor.SetDirection(1);
    // The search starts from the fitted far distance, which is also what remains if no triangle
    // lowers it.
    visitor.SetNearest(fitted.GetFar());
    visitor.Apply(root);

    double n = visitor.GetNearest();
    // Written as a negation so that a value that is not a number is replaced as well.
    if (!(n >= kLeastNear))
        n = kLeastNear;
    *near = n;
    // The far distance is read as well as written, so it must hold a value on entry. It is only
    // ever raised.
    if (kFarOverNear * n > *far)
        *far = kFarOverNear * n;
    return eFITTED;
}

LcOcVisitor::Action ZurenderCustomShadowFrustumVisitor::BeginVisit(LcOcTraversable *node)
{
    // Nodes come up nearest first: a leaf no nearer than the nearest point
    // found means nothing after it can be nearer.
    const LcOcTravState *state = GetCurrTravState();
    // Only leaves are tested, and a tie ends the search too: a leaf at 5 cannot improve on a
    // nearest of 5.
    if (node->IsLeaf() && state && !(state->m_cull_data.m_priority < m_nearest)) {
        SetPruned();
        return ePRUNE;
    }
    return eCONTINUE;
}

void ZurenderCustomShadowFrustumVisitor::VisitShape(LcOcShape *shape)
{
    if (!(shape->GetPrimitives() & kTrianglePrimitives))
        return;
    auto *fragment = dynamic_cast<LcOaFragment *>(shape);
    if (!fragment)
        return;
    const LcLBox3f box = shape->CalcShapeBox();
    if (box.IsEmpty())
        return;
    const LcOcTravState *state = GetCurrTravState();
    int bits = state ? state->m_cull_data.m_bits : kAllPlanes;
    // The test takes the mask by address, and the mask it leaves is the one the triangles are
    // tested with.
    if (m_frustum.CanCull(box, &bits))
        return;
    if (BoxDistance(box) > m_nearest)
        return;
    const ZuglGeometry *geometry = fragment->Geometry();
    if (!geometry)
        return;
    // Triangle reads these per-shape members, so they must be set before the geometry hands out
    // its triangles.
    m_shape_back_cull = ZuglContext::ShouldBackfaceCull(m_backface_cull, fragment->IsSolid());
    m_shape_plane_mask = bits;
    fragment->GetLocalToWorldMatrix(&m_local_to_world);
    // Two reversals cancel out. Comparing each with zero first makes different non-zero values
    // count as equal.
    m_reversed = (fragment->IsGeometryReversed() != 0) != (fragment->IsTransformReverses() != 0);
    geometry->GenerateSimplePrimitives(this);
}

// Returning 0 drops the node and leaves its data unwritten. Otherwise the data carries the mask to
// VisitShape and the depth bound to BeginVisit.
int ZurenderCustomShadowFrustumVisitor::CalcCullPriority(LcOcRenderTravCull *, LcOcTraversable *node,
                                                         int bits, LcOcRenderTravCullData *data)
{
    const LcLBox3f &box = node->GetBoundingBox();
    if (box.IsEmpty() || m_frustum.CanCull(box, &bits))
        return 0;
    data->m_bits = bits;
    data->m_priority = BoxDistance(box);
    data->m_distance = data->m_priority;
    return 1;
}

void ZurenderCustomShadowFrustumVisitor::Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b,
                                                  const ZuglSimpleVertex &c)
{
    auto world = [this](const ZuglSimpleVertex &v) {
        return LcLPos3f(v.m_coord.x, v.m_coord.y, v.m_coord.z) * m_local_to_world;
    };
    LcLPos3f p0 = world(a), p1 = world(b);
    const LcLPos3f p2 = world(c);
    // Exchanging two corners flips the winding, so the back-face test sees the side that really
    // faces the light.
    if (m_reversed)
        std::swap(p0, p1);
    m_cull_context.m_back_cull = m_shape_back_cull;
    m_cull_context.m_plane_mask = m_shape_plane_mask;
    switch (m_frustum.FindPolygon(&m_cull_context, p0, p1, p2, &m_polygon)) {
    case LcLPickFrustum3f::POLY_INSIDE:
        Lower(p0);
        Lower(p1);
        Lower(p2);
        break;
    case LcLPickFrustum3f::POLY_CLIPPED:
        // Only the clipped outline counts: if a corner at depth 1 lies outside the frustum and the
        // part inside starts at 4, the result is 4. The loop ends at a null link or on returning
        // to the first node.
        if (LcLPickPolygonNode *first = m_polygon.GetFirst()) {
            LcLPickPolygonNode *node = first;
            do {
                Lower(node->m_point);
                node = node->m_next;
            } while (node && node != first);
        }
        break;
    default:
        break;
    }
}
