// Frustum construction, bounding planes and corners, narrowing, transforms,
// the view and projection matrices and the lines through picture points.
#include "frustum/LcLFrustum3f.h"

#include <cmath>

// Builds a viewing volume from a viewpoint and four vectors, and derives planes, corners, matrices
// and picking lines from them on demand. Nothing derived is stored, so narrowing or transforming
// the volume needs no refresh, but each query repeats its work. The matrices come from
// GetMatrices; the picking methods invert their product to carry clip points back to the world.
// One of the Make methods, or a copy, has to fill the fields before anything else is called.
void LcLFrustum3f::SetValue(FrustumType type, double left, double right, double bottom, double top,
                            double near, double far)
{
    if (type == FRUSTUM_PERSPECTIVE)
        MakeFrustum(left, right, bottom, top, near, far);
    else
        MakeOrtho(left, right, bottom, top, near, far);
}

void LcLFrustum3f::MakePerspective(double fovy, double aspect, double near, double far)
{
    // Half the window height at the near plane: a fovy of pi / 2 with near = 1 gives h = 1, and
    // aspect = 2 then gives w = 2, a window 4 wide and 2 high.
    double h = std::tan(fovy * 0.5) * near;
    double w = h * aspect;
    m_type = FRUSTUM_PERSPECTIVE;
    m_viewpoint.SetValue(0.0, 0.0, 0.0);
    m_near_bottom_left.SetValue(-w, -h, -near);
    m_near_x.SetValue(2.0 * w, 0.0, 0.0);
    m_near_y.SetValue(0.0, 2.0 * h, 0.0);
    m_view.SetValue(0.0, 0.0, -far);
}

void LcLFrustum3f::MakeFrustum(double left, double right, double bottom, double top, double near, double far)
{
    m_type = FRUSTUM_PERSPECTIVE;
    m_viewpoint.SetValue(0.0, 0.0, 0.0);
    m_near_bottom_left.SetValue(left, bottom, -near);
    m_near_x.SetValue(right - left, 0.0, 0.0);
    m_near_y.SetValue(0.0, top - bottom, 0.0);
    // The view vector starts at the eye, so its length is far, not far - near.
    m_view.SetValue(0.0, 0.0, -far);
}

void LcLFrustum3f::MakeOrtho(double left, double right, double bottom, double top, double near, double far)
{
    m_type = FRUSTUM_ORTHOGRAPHIC;
    m_viewpoint.SetValue(0.0, 0.0, -near);
    // The viewpoint already lies on the near plane, so the corner offset has no z part and the
    // view vector below spans only near to far.
    m_near_bottom_left.SetValue(left, bottom, 0.0);
    m_near_x.SetValue(right - left, 0.0, 0.0);
    m_near_y.SetValue(0.0, top - bottom, 0.0);
    m_view.SetValue(0.0, 0.0, near - far);
}

double LcLFrustum3f::GetDepth() const
{
    // With near = 1 and far = 10 this is 9 for both types, although the perspective view vector
    // has length 10.
    return GetNearPlane().DistanceFromPlane(m_viewpoint + m_view);
}

int LcLFrustum3f::IsReflected() const
{
    return GetNearNormal().Dot(m_view) >= 0.0 ? 0 : 1;
}

LcLPlane3f LcLFrustum3f::GetNearPlane() const
{
    return LcLPlane3f(LcLUnitVec3f(m_near_y.Cross(m_near_x)), GetNearBottomLeft());
}

LcLPlane3f LcLFrustum3f::GetFarPlane() const
{
    // The cross product is taken in the opposite order to the near plane's, so that the two
    // normals face each other.
    return LcLPlane3f(LcLUnitVec3f(m_near_x.Cross(m_near_y)), m_viewpoint + m_view);
}

// A perspective side plane through the eye and two near corners. Should the
// three points be collinear (a degenerate window) the plane is the zero plane
// (zero normal, distance 0), which every point lies on: it then culls nothing
// rather than carrying unset numbers.
LcLPlane3f LcLFrustum3f::SidePlane(const LcLPos3f &p1, const LcLPos3f &p2) const
{
    LcLPlane3f plane(LcLUnitVec3f(0.0, 0.0, 0.0), 0.0);
    // The order of the points sets the side the normal faces. Callers pass the two corners so that
    // it turns inwards; swapping them would flip the plane.
    plane.SetValue(m_viewpoint, p1, p2);
    return plane;
}

LcLPlane3f LcLFrustum3f::GetLeftPlane() const
{
    if (m_type == FRUSTUM_PERSPECTIVE)
        return SidePlane(GetNearBottomLeft(), GetNearTopLeft());
    // Orthographic sides run parallel to the view vector, so that vector and a window edge span
    // the plane. For the standard axes, -z × y = +x, which points inwards from the left.
    return LcLPlane3f(LcLUnitVec3f(m_view.Cross(m_near_y)), GetNearBottomLeft());
}

LcLPlane3f LcLFrustum3f::GetRightPlane() const
{
    if (m_type == FRUSTUM_PERSPECTIVE)
        return SidePlane(GetNearTopRight(), GetNearBottomRight());
    return LcLPlane3f(LcLUnitVec3f(m_near_y.Cross(m_view)), GetNearBottomRight());
}

LcLPlane3f LcLFrustum3f::GetTopPlane() const
{
    if (m_type == FRUSTUM_PERSPECTIVE)
        return SidePlane(GetNearTopLeft(), GetNearTopRight());
    return LcLPlane3f(LcLUnitVec3f(m_view.Cross(m_near_x)), GetNearTopLeft());
}

LcLPlane3f LcLFrustum3f::GetBottomPlane() const
{
    if (m_type == FRUSTUM_PERSPECTIVE)
        return SidePlane(GetNearBottomRight(), GetNearBottomLeft());
    return LcLPlane3f(LcLUnitVec3f(m_near_x.Cross(m_view)), GetNearBottomLeft());
}

void LcLFrustum3f::GetPlanes(LcLPlane3f planes[6]) const
{
    planes[0] = GetLeftPlane();
    planes[1] = GetRightPlane();
    planes[2] = GetTopPlane();
    planes[3] = GetBottomPlane();
    planes[4] = GetNearPlane();
    planes[5] = GetFarPlane();
}

LcLPlane3f LcLFrustum3f::GetDistPlane(double distance) const
{
    LcLVec3f axis = m_view;
    axis.Normalize();
    // Distance is measured from the viewpoint, so the near plane itself is at distance near for
    // MakeFrustum but at 0 for MakeOrtho.
    return LcLPlane3f(LcLUnitVec3f(m_near_y.Cross(m_near_x)), m_viewpoint + axis * distance);
}

// Perspective: the ray from the eye through the near corner continued to the
// far plane. Orthographic: the near corner moved along the view vector.
LcLPos3f LcLFrustum3f::GetFarCorner(const LcLVec3f &offset) const
{
    LcLPlane3f far = GetFarPlane();
    const LcLUnitVec3f &n = far.GetNormal();
    if (m_type == FRUSTUM_PERSPECTIVE) {
        // Solves n · (viewpoint + offset * t) = plane distance. With near = 1 and far = 10, t =
        // -10 / -1 = 10, so the corner (-1, -1, -1) goes to (-10, -10, -10).
        double t = (far.GetDistance() - n.Dot(m_viewpoint.Vec())) / n.Dot(offset);
        return m_viewpoint + offset * t;
    }
    LcLPos3f p = m_viewpoint + offset;
    // When the window is perpendicular to the view vector t is 1; solving for it also covers a
    // skewed frustum, whose corners still have to land on the far plane.
    double t = (far.GetDistance() - n.Dot(p.Vec())) / n.Dot(m_view);
    return p + m_view * t;
}

LcLPos3f LcLFrustum3f::GetFarBottomLeft() const
{
    return GetFarCorner(m_near_bottom_left);
}
LcLPos3f LcLFrustum3f::GetFarBottomRight() const
{
    return GetFarCorner(m_near_bottom_left + m_near_x);
}
LcLPos3f LcLFrustum3f::GetFarTopLeft() const
{
    return GetFarCorner(m_near_bottom_left + m_near_y);
}
LcLPos3f LcLFrustum3f::GetFarTopRight() const
{
    return GetFarCorner(m_near_bottom_left + m_near_x + m_near_y);
}

void LcLFrustum3f::GetCorners(LcLPos3f corners[8]) const
{
    corners[0] = GetNearBottomLeft();
    corners[1] = GetNearBottomRight();
    corners[2] = GetNearTopLeft();
    corners[3] = GetNearTopRight();
    corners[4] = GetFarBottomLeft();
    corners[5] = GetFarBottomRight();
    corners[6] = GetFarTopLeft();
    corners[7] = GetFarTopRight();
}

void LcLFrustum3f::Narrow(double x0, double x1, double y0, double y1)
{
    // The corner has to move before the edges shrink, since the fractions refer to the old edges.
    // An x edge from -2 to 2 narrowed to [0.25, 0.75] starts at -2 + 4 * 0.25 = -1 and becomes 2
    // long.
    m_near_bottom_left += m_near_x * x0 + m_near_y * y0;
    m_near_x *= x1 - x0;
    m_near_y *= y1 - y0;
}

void LcLFrustum3f::Transform(const LcLMatrix3f &m)
{
    m_viewpoint = (m_viewpoint.Vec() * m).Pos();
    m_near_bottom_left = m_near_bottom_left * m;
    m_near_x = m_near_x * m;
    m_near_y = m_near_y * m;
    m_view = m_view * m;
}

void LcLFrustum3f::Transform(const LcLAffine3f &a)
{
    // The linear overload also moves the viewpoint, but without the translation, so the full
    // result is worked out first and put back afterwards.
    LcLPos3f viewpoint = m_viewpoint * a;
    Transform(a.GetLinear());
    m_viewpoint = viewpoint;
}

void LcLFrustum3f::Transform(const LcLTransform3f &t)
{
    m_viewpoint = m_viewpoint * t;
    m_near_bottom_left = m_near_bottom_left * t;
    m_near_x = m_near_x * t;
    m_near_y = m_near_y * t;
    m_view = m_view * t;
}

// The eye frame has the window's unit edges and the reversed unit view vector
// as rows; the view transform is its inverse (a general one, since a
// transformed frustum may have skewed axes) followed by the translation that
// brings the viewpoint to the eye origin. The window and view vector seen in
// eye coordinates then give the glFrustum / glOrtho parameters.
void LcLFrustum3f::GetMatrices(LcLAffine3f *view, LcLMatrix4f *projection) const
{
    LcLVec3f x = m_near_x, y = m_near_y, z = -m_view;
    x.Normalize();
    y.Normalize();
    z.Normalize();
    LcLMatrix3f frame(x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]);
    // The rows of the frame are the eye axes in world coordinates, so with row vectors the frame
    // maps eye to world and its inverse maps world to eye.
    LcLMatrix3f linear = frame.Inverse();
    // Chosen so that viewpoint * linear + translation = 0.
    LcLVec3f translation = -(m_viewpoint.Vec() * linear);
    view->SetLinear(linear);
    view->SetTranslation(translation);

    LcLVec3f bl = m_near_bottom_left * linear;
    LcLVec3f ex = m_near_x * linear;
    LcLVec3f ey = m_near_y * linear;
    LcLVec3f ev = m_view * linear;
    double width = ex[0], height = ey[1];
    // This is left + right, as 2 * left + (right - left): a window from -1 to 3 gives -2 + 4 = 2.
    double left_right = 2.0 * bl[0] + ex[0];
    double bottom_top = 2.0 * bl[1] + ey[1];
    // Both are measured from the viewpoint along -z. For a MakeOrtho frustum n is therefore 0 and
    // f is far - near.
    double n = -bl[2], f = -ev[2];

    double m[16] = {0.0};
    if (m_type == FRUSTUM_PERSPECTIVE) {
        m[0] = 2.0 * n / width;
        m[5] = 2.0 * n / height;
        m[8] = left_right / width;
        m[9] = bottom_top / height;
        m[10] = -(f + n) / (f - n);
        // Makes the clip w equal to -z, which gives the perspective divide. With n = 1 and f = 10,
        // z = -1 gives (11 - 20) / 9 = -1 over w = 1, and z = -10 gives (110 - 20) / 9 = 10 over w
        // = 10, hence depths -1 and 1.
        m[11] = -1.0;
        m[14] = -2.0 * f * n / (f - n);
        m[15] = 0.0;
    } else {
        m[0] = 2.0 / width;
        m[5] = 2.0 / height;
        m[10] = -2.0 / (f - n);
        m[12] = -left_right / width;
        m[13] = -bottom_top / height;
        m[14] = -(f + n) / (f - n);
        m[15] = 1.0;
    }
    projection->SetValue(m);
}

LcLMatrix4f LcLFrustum3f::GetMatrix() const
{
    LcLAffine3f view;
    LcLMatrix4f projection;
    GetMatrices(&view, &projection);
    return LcLMatrix4f(view) * projection;
}

LcLMatrix4f LcLFrustum3f::GetInverseMatrix() const
{
    LcLAffine3f view;
    LcLMatrix4f projection;
    GetMatrices(&view, &projection);
    // The inverse of a product takes the factors in reverse order: clip to eye first, then eye to
    // world.
    return projection.Inverse() * LcLMatrix4f(view.Inverse());
}

void LcLFrustum3f::GetMatrixAndInverse(LcLMatrix4f *m, LcLMatrix4f *m_inverse) const
{
    LcLAffine3f view;
    LcLMatrix4f projection;
    // One call serves both results, which therefore come from the same view and projection.
    GetMatrices(&view, &projection);
    *m = LcLMatrix4f(view) * projection;
    *m_inverse = projection.Inverse() * LcLMatrix4f(view.Inverse());
}

// The clip-space points (x, y, −1) and (x, y, 1) in world coordinates: on the
// near and on the far plane.
void LcLFrustum3f::ClipToWorld(const LcLPos2f &clip, LcLPos3f *near_point, LcLPos3f *far_point) const
{
    // The inverse is built anew for each point, so a caller with many points pays for it each
    // time.
    LcLMatrix4f inverse = GetInverseMatrix();
    *near_point = LcLPos3f(clip[0], clip[1], -1.0) * inverse;
    *far_point = LcLPos3f(clip[0], clip[1], 1.0) * inverse;
}

LcLLine3f LcLFrustum3f::ProjectClipPointToLine(const LcLPos2f &clip) const
{
    LcLPos3f near_point, far_point;
    ClipToWorld(clip, &near_point, &far_point);
    return LcLLine3f(near_point, far_point);
}

LcLLine3f LcLFrustum3f::ProjectPointToLine(const LcLPos2f &window) const
{
    // Maps [0, 1] to [-1, 1]: 0.25 becomes -0.5, and the window centre 0.5 becomes 0.
    return ProjectClipPointToLine(LcLPos2f(window[0] * 2.0 - 1.0, window[1] * 2.0 - 1.0));
}

LcLPos3f LcLFrustum3f::ProjectClipPointToDist(const LcLPos2f &clip, double distance) const
{
    LcLPos3f near_point, far_point;
    ClipToWorld(clip, &near_point, &far_point);
    LcLLine3f line(near_point, far_point);
    LcLPos3f x;
    // The distance runs along the view axis, not along the line. In a square 90 degree frustum,
    // clip point (1, 0) at distance 5 gives (5, 0, -5), about 7.07 from the eye.
    if (!line.Intersect(GetDistPlane(distance), &x))
        return near_point;
    return x;
}

LcLPos3f LcLFrustum3f::ProjectPointToDist(const LcLPos2f &window, double distance) const
{
    return ProjectClipPointToDist(LcLPos2f(window[0] * 2.0 - 1.0, window[1] * 2.0 - 1.0), distance);
}
