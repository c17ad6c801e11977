// LcOaClipDistanceVisitor: finds how near the nearest and how far the
// farthest visible geometry lies from the eye, so that the viewer's near and
// far planes can enclose what is actually in view rather than the whole
// model.
//
// It walks the spatial hierarchy best first: in near mode nearest boxes
// first, ordered by their least distance from the eye plane; in far mode
// farthest first, ordered by minus their greatest distance. Boxes outside
// the pick frustum or cut away by a clip plane are skipped. Once a leaf
// comes up that cannot beat the best shape found, nothing left can, and the
// walk ends.
#pragma once

#include "box/LcLBox3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "plane/LcLPlane3f.h"
#include "priority/LcOcPrioritizedVisitor.h"

class LcOaClipDistanceVisitor : public LcOcPrioritizedVisitor
{
public:
    // All six frustum planes.
    static constexpr int kAllPlanes = 63;

    // Walks with its own block pools, or with pools lent by the caller.
    explicit LcOaClipDistanceVisitor(LcOcPrioritizedVisitorPools *pools = nullptr);
    ~LcOaClipDistanceVisitor() override;

    Action BeginVisit(LcOcTraversable *node) override;
    Action EndVisit(LcOcTraversable *node) override;
    void VisitShape(LcOcShape *shape) override;
    int CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                         LcOcRenderTravCullData *data) override;

    void SetPickFrustum(const LcLPickFrustum3f &frustum) { m_frustum = frustum; }
    const LcLPickFrustum3f &GetPickFrustum() const { return m_frustum; }
    void SetEyePlane(const LcLPlane3f &plane) { m_plane = plane; }
    const LcLPlane3f &GetEyePlane() const { return m_plane; }
    // Near mode: the nearest shape wins; otherwise the farthest.
    void SetNearMode(int on) { m_near_mode = on; }
    int IsNearMode() const { return m_near_mode; }
    // In near mode the least distance found, in far mode minus the greatest.
    void SetBestDistance(double d) { m_best_distance = d; }
    double GetBestDistance() const { return m_best_distance; }
    // The world box of the best shape; empty when none was found.
    void SetBestBox(const LcLBox3f &box) { m_best_box = box; }
    const LcLBox3f &GetBestBox() const { return m_best_box; }

private:
    // The distance the mode orders by: least distance near, minus the
    // greatest far.
    double Key(const LcLBox3f &box) const;

    LcLPickFrustum3f m_frustum;
    LcLPlane3f m_plane;
    int m_near_mode = 1;
    double m_best_distance = 0.0;
    LcLBox3f m_best_box;
};
