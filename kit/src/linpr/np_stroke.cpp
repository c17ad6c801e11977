// Stage 3 of the NPR module: every edge becomes a flat ribbon of
// quadrilaterals and triangles following its polyline on the screen at the
// edge's depth, with the edge material of its primitive, and all strokes
// are rendered in one pass of the advanced renderer over the picture.
#include "np_state.h"

#include "lipoly.h"
#include "liview.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Turns each edge's world polyline into a ribbon mesh and renders the ribbons together. The
// per-edge settings are copied into the shared module state first, and the mesh builder reads them
// from there, so the two steps must stay in that order for each edge. The builder projects the
// points to the screen, offsets them by a half-width that depends on eye distance, joins
// neighbouring segments there and casts each corner back into the world. The finished meshes are
// rendered under a temporary geometry state and a copied view, after which the previous ones are
// put back.
struct V2
{
    double x = 0, y = 0;
};

V2 operator+(V2 a, V2 b)
{
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, double s)
{
    return {a.x * s, a.y * s};
}
double Dot(V2 a, V2 b)
{
    return a.x * b.x + a.y * b.y;
}
V2 Unit(V2 a)
{
    const double l = std::sqrt(Dot(a, a));
    // A zero vector is returned as it is instead of being divided by zero.
    return l > 0 ? a * (1 / l) : a;
}

// Gives the segment's screen length, and vectors along and across it that are both scaled to the
// half-width at point k of n. x is the distance of that point from the eye.
void HalfWidth(RlNPRState *s, double &length, V2 &along, V2 &across, V2 s0, V2 s1, LtNat32 k, LtNat32 n,
               double x)
{
    along = s1 - s0;
    length = std::sqrt(Dot(along, along));
    along = length > 0 ? along * (1 / length) : along;
    across = {along.y, -along.x};
    double w;
    // Linear between the two distances: size 4 at 10 and size 2 at 20 give 3 at 15. The division
    // is reached only when x is at least the near distance and below the far one, so the divisor
    // is positive.
    if (x < s->strokeNearZ)
        w = s->strokeNearSize;
    else if (x >= s->strokeFarZ)
        w = s->strokeFarSize;
    else
        w = s->strokeNearSize +
            (s->strokeFarSize - s->strokeNearSize) * (x - s->strokeNearZ) / (s->strokeFarZ - s->strokeNearZ);
    if (s->strokeKind & 0x4)
        w *= s->strokeSilhouetteMul;
    // Sketchy strokes start thin and widen along the edge. With n = 5 and a thin factor of 0.2,
    // the last point, k = 4, gets 0.2 + 0.8 * 0.8 = 0.84.
    if (s->strokeSketchy) {
        if (k == 0)
            w *= s->strokeThinMul;
        else
            w *= s->strokeThinMul + (1 - s->strokeThinMul) * double(k) / double(n);
    }
    // The floor keeps the ribbon from collapsing, and keeps along long enough for the caller to
    // recover its direction.
    w = std::max(w, std::max(s->minHalfWidth, 0.00001));
    along = along * w;
    across = across * w;
}

// Meets the line through p along e with the line through q along f; parameter is the distance from
// p in units of e. For p = (0, 0), e = (1, 0), q = (2, -1), f = (0, 1) it is 2 and the point is
// (2, 0).
int Miter(V2 &out, double &parameter, V2 p, V2 e, V2 q, V2 f, double limit)
{
    const double cross = e.x * f.y - e.y * f.x;
    if (std::fabs(cross) < 0.00001) {
        out = p;
        // Nearly parallel lines give p and a huge parameter, which the sharp-turn cases of the
        // caller read as lying beyond the segment's end.
        parameter = 1.0e10;
        return 0;
    }
    double t = -((f.y * p.x - f.x * p.y) - (f.y * q.x - f.x * q.y)) / cross;
    t = std::min(std::max(t, -limit), limit);
    out = {p.x + t * e.x, p.y + t * e.y};
    parameter = t;
    return 1;
}

// Meets the ray from o along r with the plane through a. It fails for a ray nearly parallel to the
// plane or a hit at or behind the origin, and then leaves out unwritten.
bool PlaneHit(const double *o, const double *r, const double *a, const double *normal, double *out)
{
    const double den = RlNPRDot(normal, r);
    if (!(std::fabs(den) >= 0.00001))
        return false;
    const double tau = -(RlNPRDot(normal, o) - RlNPRDot(normal, a)) / den;
    if (!(tau > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = o[k] + tau * r[k];
    return true;
}

void VertexToWorld(RlNPRState *s, double *out, V2 p, const double *a, const double *b)
{
    const double screen[2] = {p.x, p.y};
    double o[3], r[3];
    RlNPRScreenRay(screen, o, r);
    if (!s->strokeAtEdgeDepth || s->projection == 1) {
        const double rd = RlNPRDot(r, s->direction);
        // Dividing by the component along the view direction puts these vertices on one plane 100
        // units in front of the ray origins, instead of on a sphere.
        const double t = rd != 0 ? 100 / rd : 100;
        for (int k = 0; k < 3; ++k)
            out[k] = o[k] + r[k] * t;
        return;
    }
    double g[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    RlNPRNormalise(g);
    double gr[3], normal[3];
    RlNPRCross(g, r, gr);
    // An edge seen end-on, or one of zero length that RlNPRNormalise left at zero, spans no plane
    // with the ray. The plane then simply faces the ray.
    if (std::sqrt(RlNPRDot(gr, gr)) < 0.001) {
        std::memcpy(normal, r, sizeof normal);
        RlNPRNormalise(normal);
    } else {
        // This normal is perpendicular to the edge and lies in the plane of edge and ray. The
        // resulting plane contains the edge and is turned towards the viewer as far as that
        // allows.
        RlNPRCross(gr, g, normal);
        RlNPRNormalise(normal);
    }
    if (PlaneHit(o, r, a, normal, out))
        return;
    double rn[3] = {r[0], r[1], r[2]};
    RlNPRNormalise(rn);
    if (PlaneHit(o, r, a, rn, out))
        return;
    // Last resort when both planes miss: the edge's own point, so out is written on each path.
    std::memcpy(out, a, sizeof(double) * 3);
}

} // namespace

LtPrimitive RlNPRStrokeMesh(RlNPREdge *edge)
{
    RlNPRState *s = RlNPRStateGet();
    if (!s || !edge || edge->count < 2)
        return nullptr;
    const LtNat32 n = edge->count;
    std::vector<double> positions, coords;
    std::vector<LtNat32> counts, indices;
    positions.reserve(size_t(n) * 12);
    LtNat32 i = 0;
    // The second texture coordinate tells the ribbon's sides apart, 0 for left and 1 for right. i
    // counts the vertices so far, so polygons name their corners backwards from i, after the
    // vertices have been added.
    auto vertex = [&](V2 p, double t, const double *a, const double *b) {
        double w[3];
        VertexToWorld(s, w, p, a, b);
        positions.insert(positions.end(), w, w + 3);
        coords.push_back(0);
        coords.push_back(t);
        ++i;
    };
    auto polygon = [&](std::initializer_list<LtNat32> corners) {
        counts.push_back(LtNat32(corners.size()));
        indices.insert(indices.end(), corners.begin(), corners.end());
    };
    bool started = false;
    V2 prevL, prevR, prevEL, prevER, prevD, L1, R1;
    const double *lastA = nullptr, *lastB = nullptr;
    for (LtNat32 j = 0; j + 1 < n; ++j) {
        const double *A = edge->points[j], *B = edge->points[j + 1];
        double a2[2], b2[2];
        RlNPRProjectPoint(A, a2);
        RlNPRProjectPoint(B, b2);
        const V2 s0{a2[0], a2[1]}, s1{b2[0], b2[1]};
        // Skips a segment whose ends coincide on the screen, since it has no direction to offset
        // from. Around coordinate 0.5 the tolerance is 0.00002 on each axis.
        if (!(std::fabs(s0.x - s1.x) >= (std::fabs(s0.x) + std::fabs(s1.x) + 1) * 0.00001) &&
            !(std::fabs(s0.y - s1.y) >= (std::fabs(s0.y) + std::fabs(s1.y) + 1) * 0.00001))
            continue;
        auto distance = [&](const double *q) {
            const double d[3] = {q[0] - s->eye[0], q[1] - s->eye[1], q[2] - s->eye[2]};
            return std::sqrt(RlNPRDot(d, d));
        };
        double len, len1;
        V2 a0, c0, a1, c1;
        HalfWidth(s, len, a0, c0, s0, s1, j, n, distance(A));
        V2 L0 = s0 + c0, R0 = s0 - c0;
        // The first segment drawn is extended backwards by its half-width as an end cap. The flag
        // is used instead of j == 0 because leading segments may have been skipped.
        if (!started) {
            L0 = L0 - a0;
            R0 = R0 - a0;
        }
        HalfWidth(s, len1, a1, c1, s0, s1, j + 1, n, distance(B));
        L1 = s1 + c1;
        R1 = s1 - c1;
        if (j == n - 2) {
            L1 = L1 + a1;
            R1 = R1 + a1;
        }
        // The sides get their own directions, because a ribbon that changes width has borders that
        // are not parallel to its centre line.
        const V2 eL = Unit(L1 - L0), eR = Unit(R1 - R0), d = Unit(a1);
        if (!started) {
            vertex(L0, 0, A, B);
            vertex(R0, 1, A, B);
        } else {
            // Cosine and sine of the turn from the previous segment. Above 0.99, about 8 degrees,
            // it counts as straight, below -0.99 as a reversal, and a negative cosine marks a turn
            // sharper than a right angle. A negative cr turns towards the left side.
            const double cs = Dot(prevD, d), cr = prevD.x * d.y - prevD.y * d.x;
            int type;
            if (cs > 0.99)
                type = 0;
            else if (cs < -0.99)
                type = 3;
            else if (cs < 0)
                type = cr < 0 ? 1 : 4;
            else
                type = cr < 0 ? 2 : 5;
            // Stops a join from shooting far out at a narrow angle: no corner moves more than
            // twice the segment's screen length from its start.
            const double limit = 2 * len;
            V2 X1, X2, X3, X4;
            double t1, t2, t3, t4;
            // X1 and X4 join like sides, left with left and right with right. X2 and X3 cross the
            // new right with the old left and the new left with the old right, for the sharp
            // turns.
            Miter(X1, t1, L0, eL, prevL, prevEL, limit);
            Miter(X2, t2, R0, eR, prevL, prevEL, limit);
            Miter(X3, t3, L0, eL, prevR, prevER, limit);
            Miter(X4, t4, R0, eR, prevR, prevER, limit);
            switch (type) {
            // After a reversal the new left lies on the old right's side. The corners therefore
            // run old left, old right, new left, new right, where the ordinary join swaps the last
            // two.
            case 3:
                vertex(L0, 0, A, B);
                vertex(R0, 1, A, B);
                polygon({i - 4, i - 3, i - 2, i - 1});
                break;
            case 1:
                // Three vertices are added: a quadrilateral closes the old segment and a triangle
                // fills the outer corner. The last two must be the new left and right, in that
                // order, because the next join takes them as its open end.
                vertex(t3 >= 0 ? X3 : L0, 1, A, B);
                // An inner corner beyond the end of a short segment is replaced by that segment's
                // end.
                vertex(t1 > len ? L1 : X1, 0, A, B);
                vertex(X2, 1, A, B);
                polygon({i - 5, i - 4, i - 3, i - 2});
                polygon({i - 2, i - 3, i - 1});
                break;
            case 4:
                // The mirror image of case 1, for a turn to the right, again leaving left and
                // right as the last two vertices.
                vertex(t2 >= 0 ? X2 : R0, 0, A, B);
                vertex(X3, 0, A, B);
                vertex(t4 > len ? R1 : X4, 1, A, B);
                polygon({i - 5, i - 4, i - 1, i - 3});
                polygon({i - 3, i - 1, i - 2});
                break;
            default:
                // Borders that are almost parallel meet at an ill-defined point, so the segment's
                // own start corner is used instead.
                vertex(Dot(prevEL, eL) > 0.99 ? L0 : X1, 0, A, B);
                vertex(Dot(prevER, eR) > 0.99 ? R0 : X4, 1, A, B);
                polygon({i - 4, i - 3, i - 1, i - 2});
                break;
            }
        }
        prevL = L0;
        prevR = R0;
        prevEL = eL;
        prevER = eR;
        prevD = d;
        lastA = A;
        lastB = B;
        started = true;
    }
    // No segment was long enough to draw, so there is no mesh; RlNPRRenderStrokes skips such an
    // edge.
    if (!started)
        return nullptr;
    // Closes the ribbon with the end of the last segment drawn, placed in the world by that
    // segment's own points, as later ones may have been skipped.
    vertex(L1, 0, lastA, lastB);
    vertex(R1, 1, lastA, lastB);
    polygon({i - 4, i - 3, i - 1, i - 2});
    const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_TEXCOORDS};
    const double *data[2] = {positions.data(), coords.data()};
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 2, ids,
                                 data);
}

LtStatus RlNPRRenderStrokes(RlNPREdgeList *list)
{
    RlNPRState *s = RlNPRStateGet();
    // Without a list the renderer pass still runs, in the current geometry state and view.
    if (!list)
        return LiExecute(s->rendererPass);
    LtReference *strokes = nullptr;
    RlNPRForEachEdge(list, [&](RlNPREdge *e) {
        LtPrimitive p = e->primitive;
        // RlNPRStrokeMesh takes only the edge, so these fields have to hold its primitive's
        // settings before the call.
        s->strokeKind = e->kind;
        s->strokeNearSize = LiPrimitiveGetNPREdgeNearZSize(p);
        s->strokeNearZ = LiPrimitiveGetNPREdgeNearZ(p);
        s->strokeFarSize = LiPrimitiveGetNPREdgeFarZSize(p);
        s->strokeFarZ = LiPrimitiveGetNPREdgeFarZ(p);
        s->strokeSilhouetteMul = LiPrimitiveGetNPREdgeSilhouetteMul(p);
        s->strokeSketchy = LiPrimitiveGetNPREdgeSketchyFlag(p);
        s->strokeThinMul = LiPrimitiveGetNPREdgeSketchyThinMul(p);
        LtPrimitive mesh = RlNPRStrokeMesh(e);
        if (!mesh)
            return;
        if (LtMaterial m = LiPrimitiveGetNPREdgeMaterial(p))
            LiPrimitiveSetMaterial(mesh, m);
        strokes = LiPrimitiveReferenceAppend(strokes, LiPrimitiveReferenceCreate(mesh));
    });
    LtStatus status = 0;
    _LtGeometryState *fresh = LiGeometryStateCreate();
    if (!fresh) {
        status = kRlNPRNoMemory;
    } else {
        _LtGeometryState *kept = LiGeometryStateGet();
        // The renderer runs only if the fresh state was accepted; the restoring and destroying
        // below happen either way.
        if (LiGeometryStateSet(fresh) == 0) {
            LtView view = LiViewGet();
            LtView copy = LiViewCopy(view);
            if (copy) {
                LiViewSet(copy);
                LiPrimitiveListSet(strokes);
                // Called once the copied view and the strokes are in place, so that it acts on
                // them and not on the caller's view.
                LiViewAutoClipping(nullptr);
                status |= LiExecute(s->rendererPass);
                // The list is detached before the strokes are destroyed further down, and the
                // caller's view is set again before its copy goes.
                LiPrimitiveListSet(nullptr);
                LiViewSet(view);
                LiViewDestroy(copy);
            } else {
                status |= kRlNPRNoMemory;
            }
        }
        // Statuses are combined with a bitwise or, so an earlier failure survives a later success,
        // and a mixed result need not equal a single status.
        status |= LiGeometryStateSet(kept);
        status |= LiGeometryStateDestroy(fresh);
    }
    if (strokes)
        LiPrimitiveReferenceDestroy(strokes, 1);
    return status;
}

LtStatus RlNPRDrawEdges()
{
    if (!RlNPRStateGet())
        return kRlNPRFailed;
    // The projection and the eye distances used for the strokes come from the module state, so the
    // view has to be evaluated first.
    RlNPRViewUpdate();
    return RlNPRRenderStrokes(RlNPRStateGet()->edges);
}
