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
#include "viewer/LcOaViewer.h"

namespace
{

constexpr int kUpdateIfNeeded = 1;
// Property bits every pick asks for (the picked point), and the one of a
// pick for every shape in a rectangle.
constexpr unsigned kPickPointProperty = 0x10;
constexpr unsigned kPickAllProperty = 0x20;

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
    // Near and far enclose the model's box; the navigator's limits then
    // keep the depth range within its ratio.
    camera->AdjustClipPlanes(box, 0.0, 0.0, 0.001);
    vp->AdjustClipPlanes(nav->GetMaxNearDistance(), nav->GetMinFarDistance(), nav->GetMinZRatio());
}
