// ZurenderCustomShadowFrustumVisitor: fits the near and far distances of a
// light's shadow camera to the model, so that the shadow map's depth range
// starts at the caster nearest to the light instead of at the model's box.
//
// It walks the partition best first, nearest boxes to the light first, and
// replays the triangles of every shape that might be nearer than the
// nearest point found so far. Each triangle is clipped to the light's
// frustum; its corners inside lower the nearest distance. The walk ends at
// the first leaf that cannot come nearer, so the cost follows the geometry
// close to the light, not the size of the model.
#pragma once

#include "box/LcLBox3f.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "pick/LcLPickFrustum3f.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "pick/LcLPickPolygon.h"
#include "plane/LcLPlane3f.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "state/ZuglContext.h"
#include "transform/LcLTransform3f.h"

#include "camera/LcNvCamera.h"

class LcOaPartition;

class ZurenderCustomShadowFrustumVisitor : public LcOcPrioritizedVisitor, public ZuglSimplePrimitives
{
public:
    // What Fit answers.
    enum FitResult
    {
        eFITTED = 0,        // near and far set, or an orthographic camera left alone
        eNOTHING_TO_FIT = 2 // no partition, no hierarchy, an empty model or no frustum
    };
    // The least near distance a fit gives, and far as a multiple of near.
    static constexpr double kLeastNear = 0.00001;
    static constexpr double kFarOverNear = 1000.0;

    ZurenderCustomShadowFrustumVisitor();
    ~ZurenderCustomShadowFrustumVisitor() override;

    // Fits *near and *far of the light's camera to partition, the shapes
    // culled as the viewer's back-face mode says: near becomes the distance
    // of the nearest triangle point in the camera's frustum from the plane
    // through the camera facing along its view (at least kLeastNear), and
    // far at least kFarOverNear times that. An orthographic camera keeps
    // both. Nothing changes when eNOTHING_TO_FIT is answered.
    static int Fit(const LcNvCamera &camera, LcOaPartition *partition, ZuglContext::BackfaceCull cull,
                   double *near, double *far);

    Action BeginVisit(LcOcTraversable *node) override;
    void VisitShape(LcOcShape *shape) override;
    int CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                         LcOcRenderTravCullData *data) override;
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override;

    void SetPickFrustum(const LcLPickFrustum3f &frustum) { m_frustum = frustum; }
    void SetReferencePlane(const LcLPlane3f &plane) { m_plane = plane; }
    const LcLPlane3f &GetReferencePlane() const { return m_plane; }
    void SetBoundingBox(const LcLBox3f &box) { m_box = box; }
    void SetCamera(const LcNvCamera &camera) { m_camera = camera; }
    // 1: distances are measured in front of the reference plane; 0 behind.
    void SetDirection(int front) { m_front = front; }
    void SetBackfaceCull(ZuglContext::BackfaceCull mode) { m_backface_cull = mode; }
    void SetNearest(double distance) { m_nearest = distance; }
    double GetNearest() const { return m_nearest; }

private:
    // The distance a box is ordered by: its least distance in front of the
    // plane, or minus its greatest distance for the other direction.
    double BoxDistance(const LcLBox3f &box) const;
    // Signed distance of a point from the reference plane in the direction.
    double PointDistance(const LcLPos3f &p) const;
    void Lower(const LcLPos3f &p);

    LcLPickFrustum3f m_frustum;
    LcLPickFrustumContext3f m_cull_context{1, 63, 768};
    LcLPickPolygon m_polygon;
    LcLPlane3f m_plane;
    LcLBox3f m_box;
    LcNvCamera m_camera;
    int m_front = 1;
    double m_nearest = 0.0;
    ZuglContext::BackfaceCull m_backface_cull = ZuglContext::eBACKFACE_OFF;
    // The shape whose triangles are being replayed.
    int m_shape_back_cull = 0;
    int m_shape_plane_mask = 63;
    LcLTransform3f m_local_to_world;
    int m_reversed = 0;
};
