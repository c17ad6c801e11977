// Picking under a pixel or in a window rectangle through the viewer's
// frustum pick traversal, and the three callbacks the viewer gives its
// navigator: view correction, distance under a rectangle, and clip planes
// that fit the model.
#include <cmath>

#include "correct/LcOaViewCorrect.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "pick/LcLPickFrustum3f.h"
#include "vector/LcLVec.h"
#include "viewer/LcOaClipDistanceVisitor.h"
#include "viewer/LcOaViewer.h"

namespace
{

constexpr int kUpdateIfNeeded = 1;
// Property bits every pick asks for (the picked point), and the one of a
// pick for every shape in a rectangle.
constexpr unsigned kPickPointProperty = 0x10;
constexpr unsigned kPickAllProperty = 0x20;
// The near plane of a view frustum's planes (left, right, top, bottom, near, far).
constexpr int kNearPlane = 4;

} // namespace

int LcOaViewer::RunPick(double x0, double x1, double y0, double y1, int last_rendered, int pick_bits,
                        unsigned property_bits, int contained_only)
{
    const LcNvCamera camera = GetAspectMappedCamera();
    LcLFrustum3f frustum;
    if (!camera.Frustum(&frustum, 0.0))
        return 0;
    frustum.Narrow(x0, x1, y0, y1);
    m_pick_traversal.SetRenderTraversal(last_rendered ? &m_render_traversal : nullptr);
    m_pick_traversal.SetFrustum(LcLPickFrustum3f(frustum));
    m_pick_traversal.SetPickBits(pick_bits);
    m_pick_traversal.SetRequiredPropertyBits(property_bits);
    m_pick_traversal.SetContainedOnly(contained_only);
    m_pick_traversal.SetBackfaceCull(m_backface_cull == ZuglContext::eBACKFACE_OFF
                                         ? LcOcPickTraversal::eBACKFACE_NONE
                                         : LcOcPickTraversal::eBACKFACE_CULL);
    m_partition->Pick(&m_pick_traversal);
    return 1;
}

LcOaFragment *LcOaViewer::PickPixel(int x, int y, double size, int last_rendered, LcLPos3f *point,
                                    int pick_bits, unsigned property_bits)
{
    if (!m_partition)
        return nullptr;
    m_partition->Update(kUpdateIfNeeded);
    int w = 0, h = 0;
    GetWindowSize(&w, &h);
    if (w < 1 || h < 1)
        return nullptr;
    const double u = (x + 0.5) / w;
    const double v = (y + 0.5) / h;
    const double du = std::fmax(size / (2.0 * w), LcLVec::m_resop);
    const double dv = std::fmax(size / (2.0 * h), LcLVec::m_resop);
    if (!RunPick(u - du, u + du, v - dv, v + dv, last_rendered, pick_bits, property_bits | kPickPointProperty,
                 0))
        return nullptr;
    LcOaFragment *picked = dynamic_cast<LcOaFragment *>(m_pick_traversal.GetPickedShape());
    if (picked && point)
        *point = m_pick_traversal.GetPickedPoint();
    return picked;
}

LcOaFragment *LcOaViewer::PickBox(const LcLBox2f &box, int last_rendered, LcLPos3f *point, int pick_bits,
                                  unsigned property_bits)
{
    if (!m_partition)
        return nullptr;
    m_partition->Update(kUpdateIfNeeded);
    const LcLPos2f &lo = box.GetMin();
    const LcLPos2f &hi = box.GetMax();
    if (lo[0] == hi[0] && lo[1] == hi[1]) {
        int w = 0, h = 0;
        GetWindowSize(&w, &h);
        return PickPixel((int)(w * lo[0]), (int)(h * lo[1]), 1.0, last_rendered, point, pick_bits,
                         property_bits);
    }
    if (!RunPick(lo[0], hi[0], lo[1], hi[1], last_rendered, pick_bits, property_bits | kPickPointProperty, 0))
        return nullptr;
    LcOaFragment *picked = dynamic_cast<LcOaFragment *>(m_pick_traversal.GetPickedShape());
    if (picked && point)
        *point = m_pick_traversal.GetPickedPoint();
    return picked;
}

int LcOaViewer::PickBoxIntersecting(LcUPtrVector<LcOaFragment> *out, const LcLBox2f &box, int contained_only,
                                    int last_rendered)
{
    if (!m_partition)
        return 0;
    out->Clear();
    m_partition->Update(kUpdateIfNeeded);
    const LcLPos2f &lo = box.GetMin();
    const LcLPos2f &hi = box.GetMax();
    if (lo[0] == hi[0] && lo[1] == hi[1])
        return 0;
    if (!RunPick(lo[0], hi[0], lo[1], hi[1], last_rendered, 0, kPickAllProperty, contained_only))
        return 0;
    // Every picked shape of a partition is one of its fragments.
    const LcUPtrVector<LcOcShape> &all = m_pick_traversal.GetAllPickedShapes();
    for (int i = 0; i < all.Size(); ++i)
        if (LcOaFragment *f = dynamic_cast<LcOaFragment *>(all[i]))
            out->PushBack(f);
    return !out->Empty();
}

void LcOaViewer::ViewCorrectCallback(const LcNvViewPoint &from, LcNvViewPoint *to, int flag, void *data)
{
    LcOaViewer *viewer = static_cast<LcOaViewer *>(data);
    if (!viewer->m_view_correct)
        return;
    // Gravity moves the body by the time a frame takes, or by the target
    // while frames are not measured or run long.
    const double target = viewer->m_render_traversal.GetTargetFrameTime();
    const double t = viewer->m_render_traversal.GetLastFrameToFrameTime();
    viewer->m_view_correct->SetPartition(viewer->m_partition);
    viewer->m_view_correct->SetFrameTime(t > 0.0 && t < target ? t : target);
    viewer->m_view_correct->CorrectView(from, to, flag);
}

double LcOaViewer::DistanceCallback(const LcNvNavBase *nav, LcNvNavBase::DistanceType type,
                                    const LcLBox2f &box, void *data)
{
    if (type != LcNvNavBase::eDISTANCE_DEFAULT)
        return -1.0;
    LcOaViewer *viewer = static_cast<LcOaViewer *>(data);
    LcLPos3f p;
    if (!viewer->PickBox(box, 1, &p, 0, kPickPointProperty))
        return -1.0;
    return viewer->m_pick_traversal.GetDistance() + nav->GetViewPoint().GetCamera().GetNear();
}

void LcOaViewer::AdjustClipPlanesCallback(const LcNvNavBase *nav, LcNvViewPoint *vp, void *data)
{
    LcOaViewer *viewer = static_cast<LcOaViewer *>(data);
    LcNvCamera *camera = vp->EditCamera();
    if (viewer->m_aspect_mapping != eASPECT_AS_VIEWPOINT) {
        int w = 0, h = 0;
        viewer->GetWindowSize(&w, &h);
        const double a = h == 0 ? 1.0 : double(w) / double(h);
        const double r = camera->GetAspectRatio();
        if (viewer->m_aspect_mapping == eASPECT_KEEP_WIDTH && a < r) {
            if (camera->GetProjection() == LcNvCamera::eORTHOGRAPHIC)
                camera->SetHeightField(camera->GetHeightField() * r / a);
            else
                camera->SetHeightField(2.0 * std::atan(std::tan(camera->GetHeightField() / 2.0) * r / a));
        }
        camera->SetAspectRatio(a);
    }
    LcOaPartition *partition = viewer->m_partition;
    if (!partition)
        return;
    partition->Update(kUpdateIfNeeded);
    const LcLBox3f box = partition->GetBoundingBox();
    if (!partition->GetTravRoot() || box.IsEmpty())
        return;
    // Near and far enclose the geometry in view that the clip planes leave:
    // the nearest visible shape gives near, the farthest gives far.
    LcLPlane3f planes[LcOaClipPlaneSet::kMaxPlanes];
    int count = 0;
    for (int i = 0; i < LcOaClipPlaneSet::kMaxPlanes; ++i)
        if (const LcOaClipPlane *plane = viewer->m_clip_plane_set.Get(i))
            if (plane->m_enabled)
                planes[count++] = plane->m_plane;
    // A fresh visitor, so that no state of an earlier fit carries over; only
    // its block pools are the viewer's, whose chunks stay taken between fits.
    LcOaClipDistanceVisitor visitor(&viewer->m_clip_pools);
    visitor.ConfigureTraversal()->SetClipPlanes(planes, count);

    LcNvCamera render = vp->GetRenderCamera();
    render.AdjustClipPlanes(box, 0.0, 0.0, 0.001);
    LcLFrustum3f frustum;
    if (!render.Frustum(&frustum, 0.0))
        return;
    LcLPickFrustum3f pick(frustum);
    const LcLPlane3f eye(pick.GetPlane(kNearPlane).GetNormal(), render.GetPosition());
    if (render.GetProjection() != LcNvCamera::eORTHOGRAPHIC)
        pick.SetPlane(kNearPlane, eye);
    visitor.SetPickFrustum(pick);
    visitor.SetEyePlane(eye);

    LcLBox3f empty;
    empty.MakeEmpty();
    visitor.SetBestDistance(render.GetFar());
    visitor.SetNearMode(1);
    visitor.SetInitialCullBits(LcOaClipDistanceVisitor::kAllPlanes);
    visitor.SetBestBox(empty);
    visitor.Apply(partition->GetTravRoot());
    const double near = eye.MinDistanceFromPlane(visitor.GetBestBox().IsEmpty() ? box : visitor.GetBestBox());

    visitor.SetBestDistance(0.0);
    visitor.SetNearMode(0);
    visitor.SetInitialCullBits(LcOaClipDistanceVisitor::kAllPlanes);
    visitor.SetBestBox(empty);
    visitor.Apply(partition->GetTravRoot());
    const double far = eye.MaxDistanceFromPlane(visitor.GetBestBox().IsEmpty() ? box : visitor.GetBestBox());

    camera->SetNear(near);
    camera->SetFar(far);
    vp->AdjustClipPlanes(nav->GetMaxNearDistance(), nav->GetMinFarDistance(), nav->GetMinZRatio());

    // An orthographic view from outside the model: the camera moves up to
    // just before the nearest visible geometry, so that near and far keep
    // the depth precision for what is seen.
    if (camera->GetProjection() != LcNvCamera::eORTHOGRAPHIC)
        return;
    const LcLBox3f &nav_box = nav->GetBoundingBox();
    if (nav_box.IsEmpty())
        return;
    const LcLPos3f centre = nav_box.GetCenter();
    const LcLVec3f size = nav_box.GetMax() - nav_box.GetMin();
    const LcLVec3f from_centre = camera->GetPosition() - centre;
    if (!(from_centre.Dot(from_centre) > size.Dot(size) * 0.25))
        return;
    const double n = camera->GetNear();
    const double f = camera->GetFar();
    const double m = n - (f - n) * 0.01;
    if (!((m > 0.0 && n > LcLVec::m_resop) || (m < 0.0 && n < -LcLVec::m_resop)))
        return;
    LcLVec3f dir = camera->ViewDir();
    const double len = dir.Length();
    if (len > 0.0)
        dir = dir * (1.0 / len);
    camera->SetPosition(camera->GetPosition() + dir * m);
    camera->SetNear(n - m);
    camera->SetFar(f - m);
    if (vp->HasPart(LcNvViewPoint::eFOCAL_DISTANCE)) {
        const double focal = vp->GetFocalDistance() - m;
        if (focal < 0.0)
            vp->RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
        else
            vp->SetFocalDistance(focal);
    }
}
