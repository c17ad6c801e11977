// The view volume of a traversal and its pixel conversions.

#include "cull/LcOcTravFrustum.h"

#include "error/LcUError.h"
#include "matrix/LcLMatrix.h"
#include "node/LcOcContext.h"

namespace
{
LcUComponent s_component;
}

int LcOcTravFrustum::Initialise()
{
    int first = s_component.Initialise("LcOcTravFrustum", "zucore cull/LcOcTravFrustum.cpp");
    if (first) {
        LcOcContext::Initialise();
        LcLMatrix::Initialise();
    }
    return first;
}

int LcOcTravFrustum::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        LcLMatrix::Terminate();
        LcOcContext::Terminate();
    }
    return last;
}

int LcOcTravFrustum::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTravFrustum::GetComponent()
{
    return &s_component;
}

// Without a context the window counts as 1000 by 1000 pixels.
LcOcTravFrustum::LcOcTravFrustum(const LcLFrustum3f &frustum, LcOcContext *context, double scale)
    : m_frustum(frustum), m_view_cull_matrix(frustum.GetMatrix())
{
    int width = 1000;
    int height = 1000;
    if (context)
        context->GetWindowSize(&width, &height);
    // A full view is 2 units wide, hence the factor 2: a width of 1000 at scale 1 gives 500 pixels
    // per unit, and at scale 2 gives 250.
    m_x_to_pixel_conv = width / (2.0 * scale);
    m_y_to_pixel_conv = height / (2.0 * scale);
    m_area_to_pixel_conv = m_x_to_pixel_conv * m_y_to_pixel_conv;

    // World units per pixel at the near plane.
    double ux = frustum.GetNearX().Length() / width;
    double uy = frustum.GetNearY().Length() / height;
    // The finer of the two pixel sizes is kept when pixels are not square.
    double u = uy < ux ? uy : ux;
    if (frustum.GetFrustumType() != LcLFrustum3f::FRUSTUM_PERSPECTIVE) {
        // Without perspective a pixel covers the same world size at every distance.
        m_dist_to_inv_pixel_conv = u;
    } else {
        // Offset of the eye from the near plane (whose normal points into
        // the view volume); negative when the eye is behind the near plane.
        LcLPlane3f nearPlane = frustum.GetNearPlane();
        double o = nearPlane.DistanceFromPlane(frustum.GetViewpoint());
        m_dist_to_inv_pixel_conv = o > 0.0 ? u * scale / o : 0.0;
    }
}

void LcOcTravFrustum::Narrow(const LcOcTravFrustum &parent, double x0, double x1, double y0, double y1)
{
    m_frustum = parent.m_frustum.NarrowedBy(x0, x1, y0, y1);
    m_view_cull_matrix = m_frustum.GetMatrix();
    // The narrowed view again spans 2 units but covers fewer pixels, so the factor shrinks with
    // the fraction: 500 becomes 250 for the range 0 to 0.5.
    m_x_to_pixel_conv = (x1 - x0) * parent.m_x_to_pixel_conv;
    m_y_to_pixel_conv = (y1 - y0) * parent.m_y_to_pixel_conv;
    m_area_to_pixel_conv = m_x_to_pixel_conv * m_y_to_pixel_conv;
    // The wider fraction sets the divisor, so at least one range must be non-empty. Halving both
    // axes doubles the parent's value, while halving only one leaves it unchanged.
    double larger = (x1 - x0) > (y1 - y0) ? (x1 - x0) : (y1 - y0);
    m_dist_to_inv_pixel_conv = parent.m_dist_to_inv_pixel_conv / larger;
}
