// Frustum and area tests of a box or point set in node coordinates.
//
// Clip space: p (a row vector with 1 appended) maps to (x, y, z, w) = p M.
// A coordinate c of an axis lies inside its slab when -w <= c <= w; its
// outcode is 2 when c > w plus 1 when c < -w.

#include "cull/LcOcTravCull.h"

#include "error/LcUError.h"
#include "traversal/LcOcTraversal.h"

namespace
{

LcUComponent s_component;

inline int OutCode(double c, double w)
{
    return (c > w ? 2 : 0) | (c < -w ? 1 : 0);
}

inline double ClipValue(const LcLMatrix4f &m, const LcLPos3f &p, int column)
{
    return p[0] * m[0][column] + p[1] * m[1][column] + p[2] * m[2][column] + m[3][column];
}

} // namespace

// Only a first initialisation brings up the modules used here; Terminate releases them in the
// opposite order.
int LcOcTravCull::Initialise()
{
    int first = s_component.Initialise("LcOcTravCull", "zucore cull/LcOcTravCull.cpp");
    if (first) {
        LcUError::Initialise();
        LcOcTraversal::Initialise();
        LcOcTravFrustum::Initialise();
        LcOcTravTransform::Initialise();
    }
    return first;
}

int LcOcTravCull::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        LcOcTravTransform::Terminate();
        LcOcTravFrustum::Terminate();
        LcOcTraversal::Terminate();
        LcUError::Terminate();
    }
    return last;
}

int LcOcTravCull::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTravCull::GetComponent()
{
    return &s_component;
}

LcOcTravCull::LcOcTravCull(LcOcTravFrustum *frustum, LcOcTravTransform *transform)
    : m_frustum(frustum), m_transform(transform), m_near_cull_distance(0.0)
{
    Init();
}

// Copies pointers only, so the transform stays shared with other and must outlive this object.
// Init comes last because it reads both pointers.
void LcOcTravCull::Narrow(const LcOcTravCull &other, LcOcTravFrustum *frustum, double nearCullDistance)
{
    m_transform = other.m_transform;
    m_frustum = frustum;
    m_near_cull_distance = nearCullDistance;
    Init();
}

void LcOcTravCull::Transform(const LcOcTravCull &other, LcOcTravTransform *transform)
{
    m_frustum = other.m_frustum;
    m_near_cull_distance = other.m_near_cull_distance;
    m_transform = transform;
    Init();
}

// The derived members are snapshots: a later change to the frustum or transform object does not
// reach them until Init runs again.
void LcOcTravCull::Init()
{
    const LcLAffine3f &toWorld = m_transform->GetToWorld();
    m_near_plane = m_frustum->GetFrustum().GetNearPlane().TransformedByInverse(toWorld);
    // Points are row vectors, so the node-to-world step stands to the left of the view matrix.
    m_cull_matrix = LcLMatrix4f(toWorld) * m_frustum->GetViewCullMatrix();
    m_local_eye_point = m_frustum->GetFrustum().GetViewpoint() * m_transform->GetFromWorld();
}

void LcOcTravCull::ClipRange(const LcLBox3f &box, int column, double *low, double *high) const
{
    const LcLPos3f &bmin = box.GetMin();
    const LcLPos3f &bmax = box.GetMax();
    double lo = m_cull_matrix[3][column];
    double hi = lo;
    for (int i = 0; i < 3; ++i) {
        // A linear function takes its extremes at corners, so the sign of k picks the end of each
        // edge. With k = -2 and an edge from 1 to 3, lo gains -6 and hi gains -2.
        double k = m_cull_matrix[i][column];
        if (k > 0.0) {
            lo += k * bmin[i];
            hi += k * bmax[i];
        } else {
            lo += k * bmax[i];
            hi += k * bmin[i];
        }
    }
    *low = lo;
    *high = hi;
}

int LcOcTravCull::IsOutside(LcOcTraversal *traversal, const LcLBox3f &box, int *bits) const
{
    traversal->IncFrustumCullTests(1);
    // With no bits left an enclosing test has settled every slab, and even the test for boxes
    // behind the eye is skipped.
    if (*bits == 0)
        return 0;
    double wmin, wmax;
    ClipRange(box, 3, &wmin, &wmax);
    if (wmax < 0.0)
        return 1; // wholly behind the eye
    const LcLPos3f &bmin = box.GetMin();
    const LcLPos3f &bmax = box.GetMax();
    for (int axis = 0; axis < 3; ++axis) {
        int bit = 1 << axis;
        if (!(*bits & bit))
            continue;
        double cmin, cmax;
        ClipRange(box, axis, &cmin, &cmax);
        // The extremes of c and w may come from different corners, so these four pairs bound the
        // box loosely but never wrongly. With c in [6, 8] and w in [3, 5] all four codes are 2 and
        // the box is outside; with c in [-1, 2] all are 0 and it is inside.
        int c0 = OutCode(cmin, wmin), c1 = OutCode(cmin, wmax), c2 = OutCode(cmax, wmin),
            c3 = OutCode(cmax, wmax);
        if (c0 & c1 & c2 & c3)
            return 1;
        // Clearing the bit lets the node's children skip this axis. It stays cleared even if a
        // later axis rejects the box.
        if ((c0 | c1 | c2 | c3) == 0) {
            *bits &= ~bit;
            continue;
        }
        // Undecided: classify the corners exactly.
        int all = 3, any = 0;
        // Bits 0, 1 and 2 of corner choose the maximum of x, y and z, so corner 5 is (max, min,
        // max). Since c - w and c + w are linear, the eight corners decide for the whole box.
        for (int corner = 0; corner < 8; ++corner) {
            LcLPos3f p((corner & 1) ? bmax[0] : bmin[0], (corner & 2) ? bmax[1] : bmin[1],
                       (corner & 4) ? bmax[2] : bmin[2]);
            int code = OutCode(ClipValue(m_cull_matrix, p, axis), ClipValue(m_cull_matrix, p, 3));
            all &= code;
            any |= code;
        }
        // A bit left in all means every corner is beyond the same side. Codes 1 and 2 together
        // leave all at 0 and any at 3, so the box straddles the slab and keeps its bit.
        if (all)
            return 1;
        if (any == 0)
            *bits &= ~bit;
    }
    return 0;
}

int LcOcTravCull::CalcArea(LcOcTraversal *traversal, const LcLPos3f *points, int count, int *bits,
                           LcLBox2f *extent) const
{
    traversal->IncAreaCullTests(1);
    if (count > kMaxAreaPoints) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component,
                       "CalcArea: %d points given, only the first %d are used", count, (int)kMaxAreaPoints);
        count = kMaxAreaPoints;
    }
    // A null array or negative count becomes zero points, which leads to the return of 0 below.
    if (count < 0 || !points)
        count = 0;
    double w[kMaxAreaPoints];
    int anyInFront = 0;
    for (int i = 0; i < count; ++i) {
        w[i] = ClipValue(m_cull_matrix, points[i], 3);
        if (w[i] > 0.0)
            anyInFront = 1;
    }
    // Masking with 3 keeps the x and y bits and drops eCULL_BEHIND, so 7 becomes 3. The extent is
    // not written when 0 is returned.
    if (!anyInFront) {
        *bits &= 3;
        return 0;
    }
    double lo[2], hi[2];
    for (int axis = 0; axis < 2; ++axis) {
        int bit = 1 << axis;
        // The range starts inverted so that the first projected point sets both ends.
        double emin = 1.0, emax = -1.0;
        if (*bits & bit) {
            int remembered[kMaxAreaPoints];
            int numRemembered = 0;
            int all = 3, any = 0;
            for (int i = 0; i < count; ++i) {
                double c = ClipValue(m_cull_matrix, points[i], axis);
                int code = OutCode(c, w[i]);
                all &= code;
                any |= code;
                if (code == 0) {
                    double v = c / w[i];
                    if (v < emin)
                        emin = v;
                    if (v > emax)
                        emax = v;
                } else if (code == 1) {
                    // A point beyond one side stretches the extent to that edge of the view
                    // instead of being projected outside it.
                    emin = -1.0;
                } else if (code == 2) {
                    emax = 1.0;
                } else {
                    // Code 3 needs c > w and c < -w at once, which happens only for negative w,
                    // behind the eye. Dividing by w would mirror such a point, so it waits until
                    // the other points have given a range.
                    remembered[numRemembered++] = i;
                }
            }
            if (all)
                return 0;
            if (any == 0)
                *bits &= ~bit;
            if (numRemembered > 0 && !(emin == -1.0 && emax == 1.0)) {
                for (int k = 0; k < numRemembered; ++k) {
                    int i = remembered[k];
                    double c = ClipValue(m_cull_matrix, points[i], axis);
                    // The products compare c with the range without dividing by the negative w.
                    // For a range of -0.5 to 0.5 and a point with c = 0.8, w = -1, the first test
                    // fails (0.8 < 0.5) and the second holds (-0.5 < 0.8), so only the upper end
                    // moves to 1.
                    if (c < emin * w[i])
                        emin = -1.0;
                    if (emax * w[i] < c)
                        emax = 1.0;
                }
            }
        } else {
            // A clear bit is taken as proof that the points lie inside this slab, so they are
            // projected directly without outcodes.
            for (int i = 0; i < count; ++i) {
                double v = ClipValue(m_cull_matrix, points[i], axis) / w[i];
                if (v < emin)
                    emin = v;
                if (v > emax)
                    emax = v;
            }
        }
        lo[axis] = emin;
        hi[axis] = emax;
    }
    extent->SetValue(LcLPos2f(lo[0], lo[1]), LcLPos2f(hi[0], hi[1]));
    return 1;
}
