// Pick sweep: swept sphere against triangles in sphere space (plane contact
// first, then the three vertices and the three edges by quadratics in the
// motion parameter), the bounds that reject everything beyond the earliest
// contact, and the slide vectors that turn a blocked motion into one along
// the contact plane.
#include "pick/LcLPickSweep.h"

#include <cmath>

#include "error/LcUError.h"
#include "frustum/LcLFrustum3f.h"
#include "maths/LcLMaths.h"
#include "vector/LcLVec.h"

// Finds the earliest contact of a moving sphere or ellipsoid with the triangles fed to it.
// SetValue fixes the space transforms, from which the bounds follow; each shape then gets a
// BeginPick, its PickTriangle calls and an EndPick. m_pick_parameter ties these together: it
// starts at 1, Record stores each contact's parameter there, and later triangles of any shape are
// measured against it until ResetPick. The getters and slide vectors read the contact that Record
// stored last.
LcUComponent LcLPickSweep::m_component;

void LcLPickSweep::Initialise()
{
    if (m_component.Initialise("LcLPickSweep", "zulinear pick/LcLPickSweep.cpp")) {
        LcUError::Initialise();
        LcLMaths::Initialise();
    }
}

void LcLPickSweep::Terminate()
{
    // Undoes Initialise in reverse order.
    if (m_component.Terminate()) {
        LcLMaths::Terminate();
        LcUError::Terminate();
    }
}

int LcLPickSweep::IsInitialised()
{
    return m_component.IsInitialised();
}

LcLPickSweep::LcLPickSweep()
    : m_local_sweep(0.0, 0.0, 0.0), m_radius(0.0), m_direction(0.0, 0.0, 0.0), m_length(0.0), m_length2(0.0),
      m_radius2(0.0), m_radius_parameter(0.0), m_radius_epsilon(0.0), m_pick(0), m_pick_parameter(1.0),
      m_pick_point(0.0, 0.0, 0.0), m_center(0.0, 0.0, 0.0), m_sweep(0.0, 0.0, 0.0), m_reverse_winding(0),
      m_back_cull(0), m_plane_mask(0), m_hit_in_bracket(0)
{
    m_bound_box.MakeEmpty();
}

LcLPickSweep::LcLPickSweep(const LcLPos3f &center, double radius, const LcLVec3f &sweep) : LcLPickSweep()
{
    SetValue(center, radius, sweep);
}

LcLPickSweep::LcLPickSweep(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                           const LcLVec3f &sweep)
    : LcLPickSweep()
{
    SetValue(center, radii, rotation, sweep);
}

LcLPickSweep::LcLPickSweep(const LcLPos3f &center, const LcLVec3f &radii, const LcLVec3f &sweep)
    : LcLPickSweep()
{
    SetValue(center, radii, sweep);
}

void LcLPickSweep::SetValue(const LcLPos3f &center, double radius, const LcLVec3f &sweep)
{
    // Both transforms are pure translations, so lengths in sphere space are world lengths and the
    // sweep passes on unchanged.
    m_to_world.MakeTranslation(center.Vec());
    m_to_sphere.MakeTranslation(-center.Vec());
    m_center = center;
    m_sweep = sweep;
    SetSphereSpace(radius, sweep);
}

void LcLPickSweep::SetValue(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                            const LcLVec3f &sweep)
{
    SetEllipsoid(center, radii, rotation, sweep);
}

void LcLPickSweep::SetValue(const LcLPos3f &center, const LcLVec3f &radii, const LcLVec3f &sweep)
{
    SetEllipsoid(center, radii, LcLRotation3f(0.0, 0.0, 0.0, 1.0), sweep);
}

void LcLPickSweep::SetEllipsoid(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                                const LcLVec3f &sweep)
{
    // Sphere space to world: scale by the semi-axes, turn, then move.
    LcLTransform3f toWorld;
    toWorld.MakeScale(radii);
    toWorld.RotateRight(rotation);
    toWorld.TranslateRight(center.Vec());
    m_to_world = toWorld;
    // Every semi-axis must be non-zero, otherwise the scale has no inverse.
    m_to_sphere = toWorld.Inverse();
    m_center = center;
    m_sweep = sweep;
    // The start centre maps to the origin, so the mapped end point is the local motion itself.
    // Radii (2, 1, 1), no rotation and a sweep of (4, 0, 0) give (2, 0, 0).
    LcLPos3f end = (center + sweep) * m_to_sphere;
    SetSphereSpace(1.0, end.Vec());
}

void LcLPickSweep::SetSphereSpace(double radius, const LcLVec3f &local_sweep)
{
    m_radius = radius;
    m_local_sweep = local_sweep;
    m_direction.SetValue(local_sweep);
    m_length2 = local_sweep.Length2();
    m_length = std::sqrt(m_length2);
    m_radius2 = radius * radius;
    // The radius as a step of the motion parameter; a zero motion gets 0 instead of a division by
    // zero.
    m_radius_parameter = m_length != 0.0 ? radius / m_length : 0.0;
    // The step that moves the sphere by a thousandth of its radius: radius 0.5 over length 2 gives
    // 0.25 above and 0.00025 here.
    m_radius_epsilon = m_radius_parameter * 0.001;
    // Must come last, because the bounds are built from the radius, direction and length set
    // above.
    ResetPick();
}

void LcLPickSweep::ResetPick()
{
    m_pick = 0;
    m_pick_parameter = 1.0;
    // No contact point: the start centre stands in, so that nothing reads an
    // unset point.
    m_pick_point.SetValue(0.0, 0.0, 0.0);

    // An orthographic box 2r wide and high from r behind the start to r
    // beyond the end along its viewing axis −z, turned so that it looks along
    // the motion. A zero motion has no direction: the box keeps its own axes.
    const double r = m_radius;
    LcLFrustum3f box(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -r, r, -r, r, -r, r + m_length);
    if (m_length != 0.0) {
        LcLVec3f d = -m_direction.Vec();
        // The helper axis must not be parallel to d, or the cross product would vanish: x serves
        // unless d lies mostly along x, then y does.
        LcLVec3f h = (d[0] < -0.75 || d[0] > 0.75) ? LcLVec3f(0.0, 1.0, 0.0) : LcLVec3f(1.0, 0.0, 0.0);
        LcLVec3f u = h.Cross(d);
        u.Normalize();
        LcLVec3f v = d.Cross(u);
        box.Rotate(LcLMatrix3f(u[0], u[1], u[2], v[0], v[1], v[2], d[0], d[1], d[2]));
    }
    LcLPos3f corners[8];
    box.GetCorners(corners);
    m_bound_box.MakeEmpty();
    // The box keeps covering the whole motion; contacts tighten only plane 5 of the frustums.
    for (const LcLPos3f &c : corners)
        m_bound_box.ExtendBy(c * m_to_world);
    m_bound_frustum = LcLPickFrustum3f(box);
    m_bound_frustum.Transform(m_to_world, m_to_sphere);
}

LcLPos3f LcLPickSweep::GetPickPoint() const
{
    return m_pick_point * m_to_world;
}

LcLPos3f LcLPickSweep::GetPickCenter() const
{
    double t = m_pick_parameter - m_radius_epsilon;
    LcLPos3f c = t >= 0.0 ? (m_local_sweep * t).Pos() : LcLPos3f(0.0, 0.0, 0.0);
    return c * m_to_world;
}

void LcLPickSweep::BeginPick(int back_cull, int plane_mask)
{
    BeginPick(LcLTransform3f(), 0, back_cull, plane_mask);
}

void LcLPickSweep::BeginPick(const LcLTransform3f &object_to_world, int reverse_winding, int back_cull,
                             int plane_mask)
{
    m_object_to_world = object_to_world;
    m_reverse_winding = reverse_winding;
    m_back_cull = back_cull;
    m_plane_mask = plane_mask;
    m_world_to_object = object_to_world.Inverse();
    m_object_frustum = m_bound_frustum;
    // The copied frustum brings along a front plane already pulled in by earlier shapes, so their
    // contacts go on rejecting triangles here.
    m_object_frustum.Transform(m_world_to_object, m_object_to_world);
    m_object_to_sphere = m_object_to_world * m_to_sphere;
    m_sphere_to_object = m_to_world * m_world_to_object;
    // Only the flag of this shape is cleared; the earliest contact so far carries over.
    m_hit_in_bracket = 0;
}

int LcLPickSweep::CanCull(const LcLBox3f &box, int *mask) const
{
    if (!m_bound_box.Intersects(box))
        return 1;
    if (m_bound_frustum.CanCull(box, mask))
        return 1;
    // The front plane moves with every contact: children test it again.
    *mask |= 0x20;
    return 0;
}

int LcLPickSweep::CanCullRepeat(const LcLBox3f &box) const
{
    // If even the box corner farthest along the plane's normal is behind the plane, the whole box
    // is.
    return !(m_bound_frustum.GetPlane(5).MaxDistanceFromPlane(box) >= 0.0);
}

// Every accepted contact passes through here, which keeps the parameter that PickTriangle compares
// against in step with the front planes.
void LcLPickSweep::Record(double t, const LcLPos3f &q)
{
    m_pick = 1;
    m_hit_in_bracket = 1;
    m_pick_parameter = t;
    m_pick_point = q;
    MoveFrontPlane(t);
}

void LcLPickSweep::MoveFrontPlane(double t)
{
    // Without a motion there is no front to pull in (and no direction to
    // give the plane); the box around the sphere stays as it is.
    if (m_length == 0.0)
        return;
    // At parameter t the foremost point of the sphere is r + t·length along the motion; r = 1,
    // length 10 and t = 0.4 put the plane at 5. The normal points backwards, so what is still
    // reachable has a positive distance.
    LcLPlane3f front(-m_direction, -(m_radius_parameter + t) * m_length);
    LcLPlane3f world = front.TransformedByInverse(m_to_sphere);
    m_bound_frustum.SetPlane(5, world);
    // The object frustum is a separate copy made by BeginPick, so it needs the new plane as well.
    m_object_frustum.SetPlane(5, world.TransformedByInverse(m_object_to_world));
}

int LcLPickSweep::PickTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c)
{
    if (!m_object_frustum.Intersects(a, b, c, 0, m_plane_mask))
        return 0;
    LcLPos3f p[3] = {a * m_object_to_sphere, b * m_object_to_sphere, c * m_object_to_sphere};
    if (m_reverse_winding) {
        LcLPos3f t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
    LcLPlane3f plane;
    if (!plane.SetValue(p[0], p[1], p[2]))
        return 0;
    const LcLUnitVec3f &n = plane.GetNormal();
    const double d = plane.GetDistance();
    // A motion along the normal, or parallel to the plane within the tolerance, counts as not
    // facing the triangle.
    if (m_back_cull && m_direction.Dot(n.Vec()) > -LcLVec::m_resnor)
        return 0;

    const LcLVec3f &s = m_local_sweep;
    const double r = m_radius;
    const double g = n.Dot(s);
    const double tau = m_pick_parameter;
    // The start centre is the origin, so this is its projection onto the plane.
    const LcLPos3f foot = (n.Vec() * d).Pos();

    if (!(g != 0.0)) {
        // Motion parallel to the plane: touching all along or never.
        if (std::fabs(d) >= r)
            return 0;
        if (LcLPlane3f::IsPointInTriangle(foot, n, p[0], p[1], p[2], nullptr)) {
            Record(0.0, foot);
            return 1;
        }
    } else {
        // The centre's signed distance from the plane is g·t − d, which is −r at t1 and +r at t2.
        // With d = −5, r = 1 and g = −10 they are 0.6 and 0.4, so the sphere enters at t2 = 0.4
        // from the positive side and the offset is −r.
        const double t1 = (d - r) / g;
        const double t2 = (d + r) / g;
        double tIn, tOut, offset;
        if (t1 <= t2) {
            tIn = t1;
            tOut = t2;
            offset = r;
        } else {
            tIn = t2;
            tOut = t1;
            offset = -r;
        }
        // A sphere that clears the plane within the epsilon is already leaving it, which is no
        // contact.
        if (tOut < m_radius_epsilon)
            return 0;
        // No part of the triangle can be touched before its plane is, so a plane met too late
        // settles the case.
        if (tIn >= tau)
            return 0;
        LcLPos3f candidate;
        double tc;
        // The sphere already cuts the plane at the start, so the contact is dated 0 and tested at
        // the foot.
        if (tIn < 0.0) {
            candidate = foot;
            tc = 0.0;
        } else {
            candidate = (s * tIn + n.Vec() * offset).Pos();
            tc = tIn;
        }
        if (LcLPlane3f::IsPointInTriangle(candidate, n, p[0], p[1], p[2], nullptr)) {
            Record(tc, candidate);
            return 1;
        }
    }

    // The sphere meets the plane outside the triangle: the first of its
    // vertices and edges to be touched.
    double e = tau;
    LcLPos3f contact(0.0, 0.0, 0.0);
    for (const LcLPos3f &v : p) {
        double r1, r2;
        // Solves |t·S − v|² = r² for t. With S = (10, 0, 0), v = (5, 0, 0) and r = 1 this is 100t²
        // − 100t + 24 = 0, with roots 0.4 and 0.6; the smaller is the first touch.
        int count = LcLMaths::FindQuadraticRoots(m_length2, 2.0 * s.Dot(-v.Vec()), v.Distance2() - m_radius2,
                                                 &r1, &r2);
        if (count == 0)
            continue;
        if (count == 1)
            r2 = r1;
        double ta = r1 < r2 ? r1 : r2;
        double tb = r1 < r2 ? r2 : r1;
        if (tb >= m_radius_epsilon && ta < tau && ta < e) {
            e = ta > 0.0 ? ta : 0.0;
            contact = v;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const LcLPos3f &q = p[k];
        const LcLVec3f edge = p[(k + 1) % 3] - q;
        const double ee = edge.Length2();
        const double es = edge.Dot(s);
        const double eq = edge.Dot(q.Vec());
        // The equation sets the squared distance from the edge's line to r², multiplied by −ee to
        // avoid a division. Apart from rounding qa is never positive, and it nears zero as edge
        // and motion become parallel.
        const double qa = es * es - ee * m_length2;
        double candidate;
        bool parallel = false;
        if (qa > -ee * m_length2 * LcLVec::m_resnor) {
            parallel = true;
            // Along a parallel edge the distance to its line never changes: the edge is touched at
            // the start, or one of its vertices comes first. So only t = 0 is tried.
            candidate = 0.0;
        } else {
            double r1, r2;
            int count = LcLMaths::FindQuadraticRoots(qa, 2.0 * (ee * s.Dot(q.Vec()) - es * eq),
                                                     ee * (m_radius2 - q.Distance2()) + eq * eq, &r1, &r2);
            if (count == 0)
                continue;
            if (count == 1)
                r2 = r1;
            double ta = r1 < r2 ? r1 : r2;
            double tb = r1 < r2 ? r2 : r1;
            if (!(tb >= m_radius_epsilon && ta < tau && ta < e))
                continue;
            candidate = ta > 0.0 ? ta : 0.0;
        }
        // Where the contact falls on the edge, 0 at q and 1 at the next vertex; beyond these the
        // vertex test decides. For the edge (5, −1, 0) to (5, 1, 0) with S = (10, 0, 0) and r = 1,
        // the contact at 0.4 has f = 2 / 4 = 0.5, the point (5, 0, 0).
        const double f = (es * candidate - eq) / ee;
        if (!(f >= 0.0 && f <= 1.0))
            continue;
        LcLPos3f x = q + edge * f;
        if (parallel && !(x.Distance2() <= m_radius2))
            continue;
        e = candidate;
        contact = x;
    }
    if (e < tau) {
        Record(e, contact);
        return 1;
    }
    return 0;
}

// Centre and contact point are moved back by the same amount, so the normal between them is
// unchanged; neither moves if that would pass the start. Needs a recorded contact, since
// m_pick_point is the origin until then.
void LcLPickSweep::SlidePlane(LcLPlane3f *plane, LcLPos3f *p) const
{
    const double t = m_pick_parameter;
    const double eps = m_radius_epsilon;
    LcLPos3f c;
    if (t - eps >= 0.0) {
        c = (m_local_sweep * (t - eps)).Pos();
        *p = m_pick_point - m_local_sweep * eps;
    } else {
        c.SetValue(0.0, 0.0, 0.0);
        *p = m_pick_point;
    }
    plane->SetValue(LcLUnitVec3f(c - *p), *p);
}

LcLVec3f LcLPickSweep::GetFirstSlideVector(LcLPlane3f *plane)
{
    LcLPlane3f slide;
    LcLPos3f p;
    SlidePlane(&slide, &p);
    // The end of the motion projected onto the slide plane.
    const LcLUnitVec3f &n = slide.GetNormal();
    // With S = (10, −10, 0), r = 1 and a floor at y = −5, contact is near (4, −5, 0) and the end
    // projects to about (10, −5, 0), a slide of about (6, 0, 0).
    LcLPos3f dest = m_local_sweep.Pos() - n.Vec() * slide.DistanceFromPlane(m_local_sweep.Pos());
    if (plane)
        *plane = slide;
    return dest * m_to_world - p * m_to_world;
}

LcLVec3f LcLPickSweep::GetNextSlideVector(LcLPlane3f *plane)
{
    if (!plane || m_pick_parameter > 2.0 * m_radius_epsilon)
        return GetFirstSlideVector(plane);
    // Stopped again almost at once: slide along the crease of the two planes.
    LcLPlane3f slide;
    LcLPos3f p;
    SlidePlane(&slide, &p);
    // Only the normal of the previous plane is read, so the centre may have moved since, but radii
    // and rotation must be those it was computed with.
    LcLVec3f w = plane->GetNormal().Cross(slide.GetNormal().Vec());
    double len = w.Length();
    // Nearly parallel normals give no usable crease direction.
    if (len < LcLVec::m_resnor)
        return GetFirstSlideVector(plane);
    w *= 1.0 / len;
    // w has unit length here, so this leaves the part of the motion that runs along the crease.
    w *= w.Dot(m_local_sweep);
    *plane = slide;
    return (p + w) * m_to_world - p * m_to_world;
}
