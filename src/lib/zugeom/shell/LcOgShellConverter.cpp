#include "shell/LcOgShellConverter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "curve/LcOgCurve.h"
#include "curve/LcOgCurve2d.h"
#include "curve/LcOgIsocurve2d.h"
#include "curve/LcOgUIsocurve2d.h"
#include "curve/LcOgVIsocurve2d.h"
#include "curve/ZugLine2d.h"
#include "matrix/LcLMatrix2f.h"
#include "patch/LcOgPatchBuilder.h"
#include "patch/LcOgPatchList.h"
#include "refine/LcOgRefinement.h"
#include "shell/LcOgFaceDomain.h"
#include "shell/LcOgSharedPointTable.h"
#include "surface/LcOgCurve2dBuilder.h"
#include "surface/LcOgSplitPoint.h"
#include "topology/LcOgCoedge.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgFace.h"
#include "topology/LcOgShell.h"
#include "topology/LcOgVertex.h"
#include "topology/ZugLoop.h"

namespace
{

typedef LcOgTrimSegment Seg;

// Rounds of the move into the domain after which a face is given up: a
// piece that is still outside after this many period shifts never comes in.
const int kMaxMoveRounds = 64;
// Period steps tried when a partner's parameter is looked for.
const int kMaxPeriodSteps = 64;
// Parameters closer than this fraction of their size (plus one unit) are
// the same: well above the rounding of the surface inversions that produce
// them, far below any step the refinement takes.
const double kRelParamTol = 1e-9;
// An intersection within this fraction of a segment's parameter range of
// one of its ends, at the end's shared point, is that end. The end's
// parameter comes from inverting its vertex and the intersection's from the
// curve-isocurve solver, which can differ by more than kRelParamTol while
// the 3D points agree; the fraction bounds how far that agreement is
// trusted.
const double kEndSnapFraction = 0.01;
// A periodic curve meets an isocurve again every period, but the solver
// reports one parameter per crossing. Copies this many periods either side
// are tried against the segment's limits, which may have been unwrapped by
// a period past the solver's range at either end.
const int kPeriodCopies = 2;
// Coedges walked in one loop before the ring is taken as broken: far above
// any real loop, it keeps a ring that never returns to its first coedge
// from running forever.
const int kMaxLoopCoedges = 1000000;
// The point merge tolerance when the converter has no refinement to take
// it from: the refinement's own default.
const double kDefaultMergeTolerance = 1e-6;

bool IsIso(const LcOgCurve2d *c)
{
    return c && (c->Type() == LcOgCurve2d::eUISOCURVE || c->Type() == LcOgCurve2d::eVISOCURVE);
}

double ParamTol(double a, double b)
{
    return kRelParamTol * (1.0 + std::fabs(a) + std::fabs(b));
}

// Moves a curve by v in the parameter plane. Isocurves keep their position
// under Transform, so they are moved through their position instead.
void TranslateCurve(LcOgCurve2d *c, const LcLVec2f &v)
{
    if (c->Type() == LcOgCurve2d::eUISOCURVE) {
        auto *iso = static_cast<LcOgIsocurve2d *>(c);
        iso->SetPosition(iso->Position() + v[0]);
    } else if (c->Type() == LcOgCurve2d::eVISOCURVE) {
        auto *iso = static_cast<LcOgIsocurve2d *>(c);
        iso->SetPosition(iso->Position() + v[1]);
    } else {
        c->Transform(LcLAffine2f(LcLMatrix2f(1, 0, 0, 1), v));
    }
}

// Mirrors a curve by (u, v) -> (u, a - v): the parameters of a surface
// reversed in v.
void MirrorCurveV(LcOgCurve2d *c, double a)
{
    if (c->Type() == LcOgCurve2d::eUISOCURVE) {
        c->Reverse();
    } else if (c->Type() == LcOgCurve2d::eVISOCURVE) {
        auto *iso = static_cast<LcOgIsocurve2d *>(c);
        iso->SetPosition(a - iso->Position());
    } else {
        c->Transform(LcLAffine2f(LcLMatrix2f(1, 0, 0, -1), LcLVec2f(0, a)));
    }
}

LcLVec2f CurveDirection(const LcOgCurve2d *c, double t)
{
    LcLPos2f p;
    LcLVec2f d(0, 0);
    c->D1(t, &p, &d);
    return d;
}

// The sense of a patch on a face's surface. The surface a face is converted
// on already runs with the face (a reversed face gets a copy reversed in v),
// so counter-clockwise loops in its parameters wind outwards and the
// triangles need no turning. The sense tells the receiver how to turn the
// surface's Normal outwards: some kinds give Du x Dv, which a reversal
// follows (+1), others a normal from their frame, which it does not (-1 on a
// reversed copy). Taking the face's sense product here instead would turn
// the normal of the first kind inwards.
LtOgSense NormalSense(const LcOgSurface *s)
{
    double u0, u1, v0, v1;
    int unbounded = s->Bounds(&u0, &u1, &v0, &v1);
    if (unbounded & 1)
        u0 = -1.0, u1 = 1.0;
    if (unbounded & 2)
        v0 = -1.0, v1 = 1.0;
    // A few interior points, in case one is degenerate (a pole or an apex).
    const double at[3][2] = {{0.37, 0.41}, {0.61, 0.29}, {0.23, 0.67}};
    for (const auto &f : at) {
        double u = u0 + f[0] * (u1 - u0), v = v0 + f[1] * (v1 - v0);
        LcLPos3f p;
        LcLVec3f du, dv;
        s->D1(u, v, &p, &du, &dv);
        LcLVec3f cross = du.Cross(dv);
        double d = cross.Dot(s->Normal(u, v).Vec());
        if (d > 0.0)
            return 1;
        if (d < 0.0)
            return -1;
    }
    return 1;
}

// The u direction (+1 or -1) of the line that stands for a cone's apex at
// v = vApex. Loops run counter-clockwise in the parameters of the surface a
// face is converted on, so the line runs towards increasing u when the face
// lies above the apex in v and towards decreasing u when it lies below (a
// reversed face, whose surface is mirrored in v). The side is that of the
// first vertex of the loop away from the apex; +1 when there is none.
int ApexDirection(const LcOgSurface *surf, const LcOgCoedge *apex, double vApex)
{
    const LcOgCoedge *c = apex->Forward();
    for (int guard = 0; c && c != apex && guard < kMaxLoopCoedges; ++guard, c = c->Forward()) {
        if (!c->Vertex())
            continue;
        double v = surf->Parameters(c->Vertex()->Point())[1];
        if (std::fabs(v - vApex) > ParamTol(v, vApex))
            return v > vApex ? 1 : -1;
    }
    return 1;
}

// One intersection of a segment's curve with an isocurve.
struct Hit
{
    double m_t;
    double m_iso_t;
    int m_at_start;
    int m_at_end;
};

} // namespace

// The passes of the conversion, kept out of the public header.
class LcOgShellConverterImpl
{
public:
    explicit LcOgShellConverterImpl(LcOgShellConverter *c) : m_c(c) {}

    int Pass1(LcOgFace *face);
    int Pass2(LcOgFaceDomain *f);
    int Pass3(LcOgFaceDomain *f);

private:
    // Keeps a new curve or surface alive for the patches.
    template <class T>
    T *Keep(T *object)
    {
        if (object)
            m_c->m_created.PushBack(object);
        return object;
    }
    const LcLPos3f *PointAt(LcOgFaceDomain *f, const LcOgCurve2d *c, double t)
    {
        (void)f;
        return m_c->m_points->PointOf(c->SurfaceValue(t));
    }
    double UPeriod(const LcOgSurface *s) const { return s->IsUPeriodic() ? s->UPeriod() : 0.0; }
    double VPeriod(const LcOgSurface *s) const { return s->IsVPeriodic() ? s->VPeriod() : 0.0; }

    int Intersect(const Seg *s, bool useLimits, LcOgIsocurve2d *iso, const Seg *isoSeg,
                  std::vector<Hit> *hits);
    LcOgTrimSegment *SegmentOf(LcOgFaceDomain *f, LcOgCoedge *coedge, int *failed);
    int LimitsFromDomain(LcOgFaceDomain *f, Seg *s);
    void RemoveSegment(LcOgFaceDomain *f, Seg *s);

    static int Link(Seg *a, Seg *b);
    Seg *SetOrSplit(Seg *a, int atEnd, double t, const LcLPos3f *p);
    Seg *Split(Seg *a, double t, const LcLPos3f *p, bool keepAfter, bool cutLink, bool partners, int *failed);
    int PartnerParameter(Seg *q, const LcLPos3f *p, double *t);
    Seg *NewSegment(LcOgFaceDomain *f, LcOgCurve2d *curve, int flags);

    int MoveIntoDomain(LcOgFaceDomain *f);
    int MatchSeams(LcOgFaceDomain *f);
    int MatchSeam(LcOgFaceDomain *f, Seg *b);
    int ReconcilePartners(LcOgFaceDomain *f);
    void RemoveOpenChains(LcOgFaceDomain *f);
    int SplitLines(LcOgFaceDomain *f);
    int SplitLine(LcOgFaceDomain *f, LcOgIsocurve2d *line);
    int NumberLoops(LcOgFaceDomain *f);

    std::vector<Seg *> Snapshot(LcOgFaceDomain *f) const
    {
        std::vector<Seg *> v;
        for (Seg *s : f->Segments())
            v.push_back(s);
        return v;
    }

    LcOgShellConverter *m_c;
};

// ---------------------------------------------------------------------------
// Shared rules

int LcOgShellConverterImpl::Link(Seg *a, Seg *b)
{
    if (!a->m_end.IsSet() || !b->m_start.IsSet() || a->m_end.m_point != b->m_start.m_point)
        return 0;
    if (a->m_next)
        a->m_next->m_previous = nullptr;
    if (b->m_previous)
        b->m_previous->m_next = nullptr;
    a->m_next = b;
    b->m_previous = a;
    return 1;
}

Seg *LcOgShellConverterImpl::NewSegment(LcOgFaceDomain *f, LcOgCurve2d *curve, int flags)
{
    Seg *s = new Seg(f, curve, flags);
    return f->AddSegment(s) ? s : nullptr;
}

// The parameter of p on q's curve, stepped by whole periods into q's limits.
int LcOgShellConverterImpl::PartnerParameter(Seg *q, const LcLPos3f *p, double *t)
{
    const LcOgSurface *surf = q->m_face->Surface();
    LcLPos2f uv = surf->Parameters(*p);
    double lo = q->LowParam(), hi = q->HighParam();
    double tol = ParamTol(lo, hi);
    double tq = q->m_curve->Parameter(uv);
    if (tq > lo + tol && tq < hi - tol) {
        *t = tq;
        return 1;
    }
    if (q->m_curve->IsLinear()) {
        double pu = UPeriod(surf), pv = VPeriod(surf);
        if (pu <= 0.0 && pv <= 0.0)
            return 0;
        LcLVec2f d = CurveDirection(q->m_curve, tq);
        LcLVec2f step(d[0] * pu, d[1] * pv);
        for (int i = 0; i < kMaxPeriodSteps; ++i) {
            if (tq <= lo + tol)
                uv = uv + step;
            else
                uv = uv - step;
            double next = q->m_curve->Parameter(uv);
            if (next > lo + tol && next < hi - tol) {
                *t = next;
                return 1;
            }
            if (std::fabs(next - tq) <= tol)
                return 0; // the step does not move along the line
            tq = next;
        }
        return 0;
    }
    if (q->m_curve->IsPeriodic() && q->m_curve->Period() > 0.0) {
        double period = q->m_curve->Period();
        for (int i = 0; i < kMaxPeriodSteps; ++i) {
            tq += (tq <= lo + tol) ? period : -period;
            if (tq > lo + tol && tq < hi - tol) {
                *t = tq;
                return 1;
            }
        }
    }
    return 0;
}

// Splits a at (t, p). Normally a keeps the part before the point and the new
// piece the part after it; keepAfter does the mirror image. With partners,
// a's partner is split at the same point keeping the part that lies against
// a, and the two new pieces become partners. Every new piece gets its own
// copy of the curve, so moving one piece never moves another.
Seg *LcOgShellConverterImpl::Split(Seg *a, double t, const LcLPos3f *p, bool keepAfter, bool cutLink,
                                   bool partners, int *failed)
{
    double lo = a->LowParam(), hi = a->HighParam();
    double tol = ParamTol(lo, hi);
    if (!a->m_start.IsSet() || !a->m_end.IsSet() || !(t > lo + tol && t < hi - tol)) {
        *failed = 1;
        return nullptr;
    }
    LcOgCurve2d *curve = Keep(a->m_curve->Clone());
    if (!curve) {
        *failed = 1;
        return nullptr;
    }
    Seg *piece = NewSegment(a->m_face, curve, a->m_flags);
    if (!piece) {
        *failed = 1;
        return nullptr;
    }
    piece->m_status = a->m_status;
    Seg::Limit at;
    at.m_param = t;
    at.m_point = p;
    if (!keepAfter) {
        piece->m_start = at;
        piece->m_end = a->m_end;
        a->m_end = at;
        piece->m_next = a->m_next;
        if (piece->m_next)
            piece->m_next->m_previous = piece;
        if (cutLink) {
            a->m_next = nullptr;
        } else {
            a->m_next = piece;
            piece->m_previous = a;
        }
    } else {
        piece->m_end = at;
        piece->m_start = a->m_start;
        a->m_start = at;
        piece->m_previous = a->m_previous;
        if (piece->m_previous)
            piece->m_previous->m_next = piece;
        if (cutLink) {
            a->m_previous = nullptr;
        } else {
            a->m_previous = piece;
            piece->m_next = a;
        }
    }
    a->m_split_piece = piece;
    if (partners && a->m_partner) {
        Seg *q = a->m_partner;
        double tq;
        if (!PartnerParameter(q, p, &tq)) {
            *failed = 1;
            return nullptr;
        }
        // q runs against a: its part after the point lies against a's part
        // before it.
        Seg *qPiece = Split(q, tq, p, !keepAfter, false, false, failed);
        if (!qPiece)
            return nullptr;
        piece->m_partner = qPiece;
        qPiece->m_partner = piece;
    }
    return piece;
}

// Sets the limit at one side of a, or, when that side is already linked,
// splits a so that a piece with that side free takes the limit.
Seg *LcOgShellConverterImpl::SetOrSplit(Seg *a, int atEnd, double t, const LcLPos3f *p)
{
    if (atEnd ? a->m_next : a->m_previous) {
        int failed = 0;
        // Side start linked: the piece after the point; side end linked: the
        // piece before it.
        return Split(a, t, p, atEnd != 0, true, false, &failed);
    }
    bool rev = (a->m_flags & Seg::eREVERSED) != 0;
    if (atEnd) {
        if (a->m_start.IsSet() && (rev ? a->m_start.m_param < t : a->m_start.m_param > t))
            return nullptr;
        a->m_end.m_param = t;
        a->m_end.m_point = p;
    } else {
        if (a->m_end.IsSet() && (rev ? a->m_end.m_param > t : a->m_end.m_param < t))
            return nullptr;
        a->m_start.m_param = t;
        a->m_start.m_point = p;
    }
    return a;
}

// The intersections of s's curve (within its limits when asked) with iso
// (within isoSeg's limits when given), sorted along the curve and flagged
// when they lie at the segment's start or end. -1 when the curve lies along
// iso, -2 when it cannot be intersected.
int LcOgShellConverterImpl::Intersect(const Seg *s, bool useLimits, LcOgIsocurve2d *iso, const Seg *isoSeg,
                                      std::vector<Hit> *hits)
{
    hits->clear();
    LcUOwnPtrVector<LcOgIntersection> list;
    int n = s->m_curve->Intersect(iso, &list);
    if (n < 0)
        return n;
    bool limited = useLimits && s->m_start.IsSet() && s->m_end.IsSet();
    double lo = limited ? s->LowParam() : 0.0, hi = limited ? s->HighParam() : 0.0;
    double tol = limited ? ParamTol(lo, hi) : 0.0;
    double period = (s->m_curve->IsPeriodic() && s->m_curve->Period() > 0.0) ? s->m_curve->Period() : 0.0;
    bool isoLimited = isoSeg && isoSeg->m_start.IsSet() && isoSeg->m_end.IsSet();
    double ilo = isoLimited ? isoSeg->LowParam() : 0.0, ihi = isoLimited ? isoSeg->HighParam() : 0.0;
    double itol = isoLimited ? ParamTol(ilo, ihi) : 0.0;
    double ptol = m_c->m_points->GetTolerance();
    for (int i = 0; i < list.Size(); ++i) {
        double t0 = list[i]->GetCurveParam();
        double it = list[i]->GetIsoParam();
        if (isoLimited && (it < ilo - itol || it > ihi + itol))
            continue;
        for (int k = -kPeriodCopies; k <= kPeriodCopies; ++k) {
            if (k != 0 && period == 0.0)
                continue;
            double t = t0 + k * period;
            if (limited && (t < lo - tol || t > hi + tol))
                continue;
            Hit h{t, it, 0, 0};
            if (limited) {
                LcLPos3f q = s->m_curve->SurfaceValue(t);
                double range = hi - lo;
                if (std::fabs(t - s->m_start.m_param) <= tol ||
                    (std::fabs(t - s->m_start.m_param) <= kEndSnapFraction * range &&
                     q.Equals(*s->m_start.m_point, ptol)))
                    h.m_at_start = 1;
                else if (std::fabs(t - s->m_end.m_param) <= tol ||
                         (std::fabs(t - s->m_end.m_param) <= kEndSnapFraction * range &&
                          q.Equals(*s->m_end.m_point, ptol)))
                    h.m_at_end = 1;
                if (h.m_at_start)
                    h.m_t = s->m_start.m_param;
                if (h.m_at_end)
                    h.m_t = s->m_end.m_param;
            }
            hits->push_back(h);
        }
    }
    std::sort(hits->begin(), hits->end(), [](const Hit &a, const Hit &b) { return a.m_t < b.m_t; });
    // Coinciding intersections (a curve touching at a tangent) count once.
    std::vector<Hit> kept;
    for (const Hit &h : *hits)
        if (kept.empty() || std::fabs(h.m_t - kept.back().m_t) > ParamTol(h.m_t, kept.back().m_t))
            kept.push_back(h);
    hits->swap(kept);
    return static_cast<int>(hits->size());
}

void LcOgShellConverterImpl::RemoveSegment(LcOgFaceDomain *f, Seg *s)
{
    if (s->m_next && s->m_next->m_previous == s)
        s->m_next->m_previous = nullptr;
    if (s->m_previous && s->m_previous->m_next == s)
        s->m_previous->m_next = nullptr;
    if (s->m_partner && s->m_partner->m_partner == s)
        s->m_partner->m_partner = nullptr;
    for (Seg *o : f->Segments())
        if (o->m_split_piece == s)
            o->m_split_piece = nullptr;
    void *key = nullptr;
    // Forget coedges that map to this segment.
    for (LcUVoidPtrDictIt it = m_c->m_coedges.Begin(); it.IsValid(); it.Next())
        if (it.GetValue() == s) {
            key = const_cast<void *>(it.GetKey());
            break;
        }
    if (key)
        m_c->m_coedges.Remove(key);
    f->DeleteSegment(s);
}

// ---------------------------------------------------------------------------
// Pass 1

// Limits of a segment from the domain boundaries it meets: the meetings in
// order along the curve, alternately as start and end.
int LcOgShellConverterImpl::LimitsFromDomain(LcOgFaceDomain *f, Seg *s)
{
    if (s->m_flags & Seg::eSEAM_COEDGE) {
        for (Seg *b : Snapshot(f)) {
            if (!(b->m_flags & Seg::eDOMAIN_BOUNDARY) || b->m_status == Seg::eREMOVED || !IsIso(b->m_curve))
                continue;
            LcUOwnPtrVector<LcOgIntersection> list;
            if (s->m_curve->Intersect(static_cast<LcOgIsocurve2d *>(b->m_curve), &list) != -1)
                continue;
            Seg *partner = b->m_partner;
            b->m_status = Seg::eREMOVED;
            RemoveSegment(f, b);
            if (partner) {
                partner->m_status = Seg::eREMOVED;
                RemoveSegment(f, partner);
            }
            break;
        }
    }
    struct Meeting
    {
        double m_t;
        const LcLPos3f *m_point;
    };
    std::vector<Meeting> meetings;
    std::vector<Hit> hits;
    for (Seg *b : f->Segments()) {
        if (!(b->m_flags & Seg::eDOMAIN_BOUNDARY) || b == s || !IsIso(b->m_curve))
            continue;
        int n = Intersect(s, true, static_cast<LcOgIsocurve2d *>(b->m_curve), b, &hits);
        if (n == -2)
            return 0;
        for (int i = 0; i < n; ++i) {
            const LcLPos3f *p = PointAt(f, s->m_curve, hits[i].m_t);
            if (!p)
                return 0;
            meetings.push_back({hits[i].m_t, p});
        }
    }
    std::sort(meetings.begin(), meetings.end(),
              [](const Meeting &a, const Meeting &b) { return a.m_t < b.m_t; });
    int atEnd = 0;
    for (const Meeting &m : meetings) {
        if (!SetOrSplit(s, atEnd, m.m_t, m.m_point))
            return 0;
        atEnd = !atEnd;
    }
    s->m_flags |= Seg::eIN_DOMAIN | Seg::eDOMAIN_LIMITS;
    return 1;
}

Seg *LcOgShellConverterImpl::SegmentOf(LcOgFaceDomain *f, LcOgCoedge *coedge, int *failed)
{
    void *found = nullptr;
    if (m_c->m_coedges.Find(coedge, &found))
        return static_cast<Seg *>(found);
    LcOgSurface *surf = f->Surface();
    LcOgEdge *edge = coedge->Edge();
    LcOgCurve2d *curve = nullptr;
    if (coedge->Curve()) {
        // A copy in the record's parameters: the coedge's own curve is left
        // as it is, so converting a shell twice gives the same patches.
        curve = Keep(coedge->Curve()->Clone());
        if (curve && f->Surface() != f->Face()->Surface())
            MirrorCurveV(curve, f->m_v_offset);
    } else if (!edge) {
        if (surf->Type() != LcOgSurface::eConicalSurface || !coedge->Vertex()) {
            *failed = 1;
            return nullptr;
        }
        LcLPos2f uv = surf->Parameters(coedge->Vertex()->Point());
        curve = Keep(new ZugLine2d(uv, LcLVec2f(ApexDirection(surf, coedge, uv[1]), 0)));
    } else {
        curve = Keep(LcOgCurve2dBuilder::Make(edge->Curve(), surf));
    }
    if (!curve) {
        *failed = 1;
        return nullptr;
    }
    curve->SetSurface(surf);
    if (coedge->Sense() * (edge ? edge->Sense() : 1) == -1)
        curve->Reverse();

    int flags = 0;
    if (curve->IsLinear() && surf->Type() != LcOgSurface::ePlane) {
        for (Seg *b : f->Segments()) {
            if (!(b->m_flags & Seg::eDOMAIN_BOUNDARY) || !IsIso(b->m_curve))
                continue;
            auto *iso = static_cast<LcOgIsocurve2d *>(b->m_curve);
            LcUOwnPtrVector<LcOgIntersection> list;
            if (curve->Intersect(iso, &list) != -1)
                continue;
            flags = Seg::eSEAM_COEDGE;
            LcLVec2f d = CurveDirection(curve, 0.0);
            LcLUnitVec2f id = iso->Direction();
            if (d[0] * id[0] + d[1] * id[1] < 0.0) {
                LcLUnitVec2f n = iso->Normal(0.0);
                TranslateCurve(curve, LcLVec2f(-n[0] * UPeriod(surf), -n[1] * VPeriod(surf)));
            }
            break;
        }
    }
    Seg *s = new Seg(f, curve, flags);

    // Limits from the coedge's vertices, unless it is alone in its loop.
    LcOgVertex *v0 = coedge->ReverseVertex();
    LcOgVertex *v1 = coedge->Vertex();
    if (v0 && v1 && coedge->Forward() && coedge->Forward() != coedge) {
        const LcLPos3f *p0 = m_c->m_points->PointOf(v0);
        const LcLPos3f *p1 = m_c->m_points->PointOf(v1);
        if (!p0 || !p1) {
            delete s;
            *failed = 1;
            return nullptr;
        }
        LcLPos2f uv0 = surf->Parameters(*p0);
        LcLPos2f uv1 = surf->Parameters(*p1);
        double t0 = curve->Parameter(uv0);
        double t1 = curve->Parameter(uv1);
        // A closed edge from a vertex back to itself spans its whole curve.
        bool closedEdge = p0 == p1 && std::fabs(t1 - t0) <= ParamTol(t0, t1);
        if (t1 < t0 || closedEdge) {
            double pu = UPeriod(surf), pv = VPeriod(surf);
            if (curve->IsLinear() && (pu > 0.0 || pv > 0.0)) {
                LcLVec2f d = CurveDirection(curve, t0);
                LcLPos2f moved = uv1 + LcLVec2f(d[0] * pu, d[1] * pv);
                t1 = curve->Parameter(moved);
            } else if (curve->IsPeriodic()) {
                t1 += curve->Period();
            }
        }
        if (t0 <= t1 && !(closedEdge && t1 - t0 <= ParamTol(t0, t1))) {
            s->m_start.m_param = t0;
            s->m_start.m_point = p0;
            s->m_end.m_param = t1;
            s->m_end.m_point = p1;
        }
    } else {
        double t0, t1;
        if (curve->Bounds(&t0, &t1) == 0) {
            const LcLPos3f *p0 = PointAt(f, curve, t0);
            const LcLPos3f *p1 = PointAt(f, curve, t1);
            if (!p0 || !p1) {
                delete s;
                *failed = 1;
                return nullptr;
            }
            s->m_start.m_param = t0;
            s->m_start.m_point = p0;
            s->m_end.m_param = t1;
            s->m_end.m_point = p1;
        }
    }
    if (!s->m_start.IsSet() || !s->m_end.IsSet()) {
        if (!LimitsFromDomain(f, s)) {
            delete s;
            *failed = 1;
            return nullptr;
        }
    }
    if (s->m_start.IsSet() && s->m_end.IsSet() && s->m_end.m_param < s->m_start.m_param) {
        double period = curve->IsPeriodic() ? curve->Period() : 0.0;
        if (period > 0.0)
            while (s->m_end.m_param < s->m_start.m_param)
                s->m_end.m_param += period;
    }
    if (!f->AddSegment(s)) {
        *failed = 1;
        return nullptr;
    }
    LcOgCoedge *other = coedge->Other();
    void *otherSeg = nullptr;
    if (other && m_c->m_coedges.Find(other, &otherSeg) && otherSeg) {
        s->m_partner = static_cast<Seg *>(otherSeg);
        s->m_partner->m_partner = s;
    }
    m_c->m_coedges.Enter(coedge, s);
    return s;
}

int LcOgShellConverterImpl::Pass1(LcOgFace *face)
{
    LcOgSurface *surf = face->Surface();
    if (!surf)
        return 0;
    LtOgSense sense = surf->Sense() * face->Sense();
    LcOgSurface *use = surf;
    double vOffset = 0.0;
    if (sense == -1) {
        use = surf->Clone();
        if (!use)
            return 0;
        use->VReverse();
        // The reversal maps v to a - v; a is found at a sample point.
        double u0 = 0.5, v0 = 0.25;
        LcLPos2f back = use->Parameters(surf->Value(u0, v0));
        vOffset = back[1] + v0;
    }
    LcOgFaceDomain *f = new LcOgFaceDomain(face, use, sense, m_c->m_points);
    f->m_v_offset = vOffset;
    if (use != surf)
        Keep(use);
    if (!m_c->m_faces.Append(f)) {
        delete f;
        return 0;
    }
    m_c->m_failed_face = f;
    if (!use->IsValid())
        return 0;

    // Domain boundary.
    double u0, u1, v0, v1;
    int unbounded = use->Bounds(&u0, &u1, &v0, &v1);
    Seg *uMin = nullptr, *uMax = nullptr, *vMin = nullptr, *vMax = nullptr;
    const int boundaryFlags = Seg::eDOMAIN_BOUNDARY | Seg::eIN_DOMAIN | Seg::eDOMAIN_LIMITS;
    if (!(unbounded & 1)) {
        LcOgIsocurve2d *a = Keep(new LcOgUIsocurve2d(u0));
        a->Reverse();
        a->SetSurface(use);
        LcOgIsocurve2d *b = Keep(new LcOgUIsocurve2d(u1));
        b->SetSurface(use);
        uMin = NewSegment(f, a, boundaryFlags);
        uMax = NewSegment(f, b, boundaryFlags);
        if (!uMin || !uMax)
            return 0;
        if (use->IsUPeriodic()) {
            uMin->m_partner = uMax;
            uMax->m_partner = uMin;
        }
    }
    if (!(unbounded & 2)) {
        LcOgIsocurve2d *a = Keep(new LcOgVIsocurve2d(v1));
        a->Reverse();
        a->SetSurface(use);
        LcOgIsocurve2d *b = Keep(new LcOgVIsocurve2d(v0));
        b->SetSurface(use);
        vMax = NewSegment(f, a, boundaryFlags);
        vMin = NewSegment(f, b, boundaryFlags);
        if (!vMax || !vMin)
            return 0;
        if (use->IsVPeriodic()) {
            vMax->m_partner = vMin;
            vMin->m_partner = vMax;
        }
    }
    if (!unbounded) {
        const LcLPos2f c[4] = {LcLPos2f(u0, v0), LcLPos2f(u1, v0), LcLPos2f(u1, v1), LcLPos2f(u0, v1)};
        const LcLPos3f *p[4];
        for (int i = 0; i < 4; ++i)
            if (!(p[i] = m_c->m_points->PointOf(use->Value(c[i]))))
                return 0;
        Seg *cycle[4] = {vMin, uMax, vMax, uMin};
        for (int i = 0; i < 4; ++i) {
            Seg *s = cycle[i];
            s->m_start.m_point = p[i];
            s->m_start.m_param = s->m_curve->Parameter(c[i]);
            s->m_end.m_point = p[(i + 1) % 4];
            s->m_end.m_param = s->m_curve->Parameter(c[(i + 1) % 4]);
        }
        for (int i = 0; i < 4; ++i)
            Link(cycle[i], cycle[(i + 1) % 4]);
    }

    // One segment per coedge, linked in loop order where the ends meet.
    const LcUPtrVector<ZugLoop> &loops = face->Loops();
    for (int l = 0; l < loops.Size(); ++l) {
        LcOgCoedge *first = loops[l]->FirstCoedge();
        std::vector<Seg *> segs;
        LcOgCoedge *c = first;
        int guard = 0;
        do {
            int failed = 0;
            Seg *s = SegmentOf(f, c, &failed);
            if (!s)
                return 0;
            segs.push_back(s);
            c = c->Forward();
        } while (c && c != first && ++guard < kMaxLoopCoedges);
        for (size_t i = 0; i < segs.size(); ++i) {
            Seg *a = segs[i];
            Seg *b = segs[(i + 1) % segs.size()];
            if (!a->m_next)
                Link(a, b);
        }
    }
    m_c->m_failed_face = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Pass 2

int LcOgShellConverterImpl::MoveIntoDomain(LcOgFaceDomain *f)
{
    LcOgSurface *surf = f->Surface();
    for (Seg *b : Snapshot(f)) {
        if (!(b->m_flags & Seg::eDOMAIN_BOUNDARY) || !IsIso(b->m_curve))
            continue;
        auto *iso = static_cast<LcOgIsocurve2d *>(b->m_curve);
        LcLUnitVec2f n = iso->Normal(0.0);
        LcLVec2f shift(-n[0] * UPeriod(surf), -n[1] * VPeriod(surf));
        bool canShift = shift[0] != 0.0 || shift[1] != 0.0;
        for (int round = 0;; ++round) {
            std::vector<Seg *> collected;
            std::vector<Hit> hits;
            for (Seg *s : Snapshot(f)) {
                if (s->m_flags & (Seg::eIN_DOMAIN | Seg::eDOMAIN_BOUNDARY))
                    continue;
                if (!s->m_start.IsSet() || !s->m_end.IsSet())
                    return 0;
                int count = Intersect(s, true, iso, nullptr, &hits);
                if (count == -2)
                    return 0;
                std::vector<Seg *> parts{s};
                Seg *cur = s;
                for (int i = 0; i < count; ++i) {
                    if (hits[i].m_at_start || hits[i].m_at_end)
                        continue;
                    const LcLPos3f *p = PointAt(f, cur->m_curve, hits[i].m_t);
                    int failed = 0;
                    Seg *piece = p ? Split(cur, hits[i].m_t, p, false, true, true, &failed) : nullptr;
                    if (!piece)
                        return 0;
                    parts.push_back(piece);
                    cur = piece;
                }
                for (Seg *part : parts) {
                    part->m_flags |= Seg::eIN_DOMAIN;
                    if (iso->ComputeSide(part->m_curve->Value(part->MidParam())) > 0)
                        collected.push_back(part);
                }
            }
            if (collected.empty())
                break;
            // A piece beyond a border that has no period can never be moved
            // in: the face fails instead of repeating forever.
            if (!canShift || round >= kMaxMoveRounds)
                return 0;
            for (Seg *part : collected) {
                TranslateCurve(part->m_curve, shift);
                part->m_flags &= ~Seg::eIN_DOMAIN;
            }
        }
        // The next border examines every trimming segment again.
        for (Seg *s : f->Segments())
            if (!(s->m_flags & (Seg::eDOMAIN_BOUNDARY | Seg::eDOMAIN_LIMITS)))
                s->m_flags &= ~Seg::eIN_DOMAIN;
    }
    for (Seg *s : f->Segments()) {
        if (s->m_flags & Seg::eDOMAIN_BOUNDARY)
            s->m_flags |= Seg::eIN_DOMAIN;
        else
            s->m_flags &= ~Seg::eIN_DOMAIN;
    }
    return 1;
}

int LcOgShellConverterImpl::MatchSeam(LcOgFaceDomain *f, Seg *b)
{
    Seg *q = b->m_partner;
    struct Attachment
    {
        Seg *m_seg;
        double m_iso_t;
        const LcLPos3f *m_point;
        int m_end; // 0: the segment starts here, 1: it ends here
        int m_used;
    };
    auto collect = [&](Seg *border, std::vector<Attachment> *out) -> int {
        auto *iso = static_cast<LcOgIsocurve2d *>(border->m_curve);
        std::vector<Hit> hits;
        for (Seg *s : f->Segments()) {
            if (s == b || s == q || s->m_status == Seg::eREMOVED)
                continue;
            if (!s->m_start.IsSet() || !s->m_end.IsSet())
                continue;
            int n = Intersect(s, true, iso, nullptr, &hits);
            if (n == -2)
                return 0;
            for (int i = 0; i < n; ++i) {
                // A segment already linked to the border there (the other
                // domain boundaries at the corners of a bounded domain) is
                // attached already: attaching it again would split the
                // border at its own end, which no split allows.
                if (hits[i].m_at_start && s->m_previous != border)
                    out->push_back({s, hits[i].m_iso_t, s->m_start.m_point, 0, 0});
                else if (hits[i].m_at_end && s->m_next != border)
                    out->push_back({s, hits[i].m_iso_t, s->m_end.m_point, 1, 0});
            }
        }
        return 1;
    };
    std::vector<Attachment> ab, aq;
    if (!collect(b, &ab) || !collect(q, &aq))
        return 0;
    if (ab.size() != aq.size())
        return 0;
    std::sort(ab.begin(), ab.end(),
              [](const Attachment &x, const Attachment &y) { return x.m_iso_t < y.m_iso_t; });
    // The partner's list in matching order: the same points, the other ends.
    std::vector<Attachment> matched;
    for (const Attachment &x : ab) {
        Attachment *m = nullptr;
        for (Attachment &y : aq)
            if (!y.m_used && y.m_point == x.m_point && y.m_end == 1 - x.m_end) {
                m = &y;
                break;
            }
        if (!m)
            return 0;
        m->m_used = 1;
        matched.push_back(*m);
    }
    b->m_flags |= Seg::eSEAM_MATCHED;
    q->m_flags |= Seg::eSEAM_MATCHED;
    Seg *cur[2] = {b, q};
    int attached[2][2] = {{0, 0}, {0, 0}};
    for (size_t k = 0; k < ab.size(); ++k) {
        const Attachment *att[2] = {&ab[k], &matched[k]};
        Seg *made[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            const Attachment &a = *att[side];
            int atEnd = a.m_end == 0; // the border's side opposite to the attachment's end
            Seg *c = cur[side];
            if (attached[side][atEnd]) {
                // This piece is done: a new piece on the same isocurve continues the border.
                c = NewSegment(f, c->m_curve, c->m_flags & ~Seg::eREVERSED);
                if (!c)
                    return 0;
                made[side] = c;
                attached[side][0] = attached[side][1] = 0;
            }
            Seg *r = SetOrSplit(c, atEnd, a.m_iso_t, a.m_point);
            if (!r)
                return 0;
            if (r != c) {
                made[side] = r;
                attached[side][0] = attached[side][1] = 0;
            }
            cur[side] = r;
            attached[side][atEnd] = 1;
            int linked = atEnd ? Link(r, a.m_seg) : Link(a.m_seg, r);
            if (!linked)
                return 0;
        }
        if (made[0] && made[1]) {
            made[0]->m_partner = made[1];
            made[1]->m_partner = made[0];
        }
    }
    return 1;
}

int LcOgShellConverterImpl::MatchSeams(LcOgFaceDomain *f)
{
    for (Seg *b : Snapshot(f)) {
        if (!(b->m_flags & Seg::eDOMAIN_BOUNDARY) || (b->m_flags & Seg::eSEAM_MATCHED))
            continue;
        if (!b->m_partner)
            return 1;
        if (!IsIso(b->m_curve))
            return 0;
        if (!static_cast<LcOgIsocurve2d *>(b->m_curve)->IsReversed())
            continue;
        if (!MatchSeam(f, b))
            return 0;
    }
    return 1;
}

int LcOgShellConverterImpl::ReconcilePartners(LcOgFaceDomain *f)
{
    for (Seg *r : Snapshot(f)) {
        Seg *q = r->m_partner;
        if (!q)
            continue;
        if (!r->m_start.IsSet() || !r->m_end.IsSet() || !q->m_start.IsSet() || !q->m_end.IsSet())
            return 0;
        if (r->m_start.m_point == q->m_start.m_point)
            continue;
        Seg *rPiece = nullptr, *qPiece = nullptr;
        int failed = 0;
        if (q->m_start.m_point != r->m_end.m_point) {
            LcLPos2f uv = f->Surface()->Parameters(*q->m_start.m_point);
            double t = r->m_curve->Parameter(uv);
            rPiece = Split(r, t, q->m_start.m_point, false, false, false, &failed);
        }
        if (r->m_start.m_point != q->m_end.m_point) {
            LcLPos2f uv = q->m_face->Surface()->Parameters(*r->m_start.m_point);
            double t = q->m_curve->Parameter(uv);
            qPiece = Split(q, t, r->m_start.m_point, false, false, false, &failed);
        }
        if (rPiece && qPiece) {
            rPiece->m_partner = qPiece;
            qPiece->m_partner = rPiece;
        }
        r->m_split_piece = nullptr;
        q->m_split_piece = nullptr;
    }
    return 1;
}

// Drops every chain that does not close: the segments from an open start
// onwards and, so that nothing dangles, those before an open end.
void LcOgShellConverterImpl::RemoveOpenChains(LcOgFaceDomain *f)
{
    for (Seg *s : f->Segments()) {
        if (!s->m_previous)
            for (Seg *c = s; c && c->m_status != Seg::eOPEN; c = c->m_next)
                c->m_status = Seg::eOPEN;
        if (!s->m_next)
            for (Seg *c = s; c && c->m_status != Seg::eOPEN; c = c->m_previous)
                c->m_status = Seg::eOPEN;
    }
    for (Seg *s : Snapshot(f))
        if (s->m_status == Seg::eOPEN)
            RemoveSegment(f, s);
}

int LcOgShellConverterImpl::SplitLine(LcOgFaceDomain *f, LcOgIsocurve2d *line)
{
    struct Crossing
    {
        Seg *m_seg;
        double m_iso_t;
        const LcLPos3f *m_point;
        int m_end;
        int m_side;
    };
    std::vector<Crossing> a, b;
    auto record = [&](Seg *s, double isoT, const LcLPos3f *p, int end) {
        int side = line->ComputeSide(s->m_curve->Value(s->MidParam()));
        Crossing c{s, isoT, p, end, side};
        if (side >= 0)
            a.push_back(c);
        if (side <= 0)
            b.push_back(c);
    };
    std::vector<Hit> hits;
    // Splitting a segment splits its partner too, and the partner's new
    // piece is walked in a further round: a partner made by an earlier split
    // line (which this line may cross) must give its crossings as well.
    for (bool walked = true; walked;) {
        walked = false;
        for (Seg *s : Snapshot(f)) {
            if (s->m_status == Seg::eWALKED)
                continue;
            walked = true;
            s->m_status = Seg::eWALKED;
            int n = Intersect(s, true, line, nullptr, &hits);
            if (n == -2)
                return 0;
            if (n < 0)
                continue; // along the line: no crossing
            Seg *cur = s;
            for (int i = 0; i < n; ++i) {
                if (hits[i].m_at_start) {
                    record(cur, hits[i].m_iso_t, cur->m_start.m_point, 0);
                } else if (hits[i].m_at_end) {
                    record(cur, hits[i].m_iso_t, cur->m_end.m_point, 1);
                } else {
                    const LcLPos3f *p = PointAt(f, cur->m_curve, hits[i].m_t);
                    int failed = 0;
                    Seg *piece = p ? Split(cur, hits[i].m_t, p, false, false, true, &failed) : nullptr;
                    if (!piece)
                        return 0;
                    piece->m_status = Seg::eWALKED;
                    record(cur, hits[i].m_iso_t, p, 1);
                    record(piece, hits[i].m_iso_t, p, 0);
                    cur = piece;
                }
            }
        }
    }
    for (Seg *s : f->Segments())
        s->m_status = Seg::eFREE;
    auto byIso = [](const Crossing &x, const Crossing &y) {
        if (x.m_iso_t != y.m_iso_t)
            return x.m_iso_t < y.m_iso_t;
        return x.m_end > y.m_end;
    };
    std::sort(a.begin(), a.end(), byIso);
    std::sort(b.begin(), b.end(), byIso);
    // A chain that only touches the line (a segment ends there and the one
    // linked after it starts again on the same side) needs no segment on
    // the line. Two chains that merely meet at one point of the line (the
    // line crossing an earlier split line) are not a touch: each is closed
    // by its own segment on the line.
    auto dropTouches = [](std::vector<Crossing> *list) {
        std::vector<Crossing> kept;
        for (size_t i = 0; i < list->size(); ++i) {
            if (i + 1 < list->size()) {
                const Crossing &x = (*list)[i], &y = (*list)[i + 1];
                const Crossing &ends = x.m_end == 1 ? x : y, &starts = x.m_end == 1 ? y : x;
                if (x.m_point == y.m_point && x.m_end != y.m_end && ends.m_seg->m_next == starts.m_seg) {
                    ++i;
                    continue;
                }
            }
            kept.push_back((*list)[i]);
        }
        list->swap(kept);
    };
    dropTouches(&a);
    dropTouches(&b);
    // Each pair must run from a segment's end to the next one's start: where
    // two crossings share a point, the one that completes the pair goes
    // first.
    auto alternate = [](std::vector<Crossing> *list) {
        for (size_t i = 0; i + 2 < list->size(); i += 2) {
            Crossing &x = (*list)[i], &y = (*list)[i + 1], &z = (*list)[i + 2];
            if (x.m_end == y.m_end && z.m_point == y.m_point && z.m_end != y.m_end)
                std::swap(y, z);
        }
    };
    alternate(&a);
    alternate(&b);
    if (a.size() != b.size() || (a.size() % 2) != 0)
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_point != b[i].m_point)
            return 0;
    if (a.size() < 2)
        return 1;
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        Seg *made[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            const Crossing &x = side == 0 ? a[i] : b[i];
            const Crossing &y = side == 0 ? a[i + 1] : b[i + 1];
            if (x.m_end == y.m_end)
                return 0;
            // From the crossing where a segment ends to the one where the
            // next starts.
            const Crossing &from = x.m_end == 1 ? x : y;
            const Crossing &to = x.m_end == 1 ? y : x;
            LcOgCurve2d *curve = Keep(line->Clone());
            if (!curve)
                return 0;
            curve->SetSurface(f->Surface());
            int flags = from.m_iso_t > to.m_iso_t ? Seg::eREVERSED : 0;
            Seg *s = NewSegment(f, curve, flags | Seg::eIN_DOMAIN);
            if (!s)
                return 0;
            s->m_start.m_param = from.m_iso_t;
            s->m_start.m_point = from.m_point;
            s->m_end.m_param = to.m_iso_t;
            s->m_end.m_point = to.m_point;
            if (!Link(from.m_seg, s) || !Link(s, to.m_seg))
                return 0;
            made[side] = s;
        }
        made[0]->m_partner = made[1];
        made[1]->m_partner = made[0];
    }
    return 1;
}

int LcOgShellConverterImpl::SplitLines(LcOgFaceDomain *f)
{
    LcUOwnPtrVector<LcOgSplitPoint> points;
    f->Surface()->InitialSplitPoints(&points);
    for (int i = 0; i < points.Size(); ++i) {
        LcOgIsocurve2d *line = nullptr;
        if (points[i]->Action() == 2)
            line = new LcOgUIsocurve2d(points[i]->Value());
        else if (points[i]->Action() == 3)
            line = new LcOgVIsocurve2d(points[i]->Value());
        if (!line)
            continue;
        line->SetSurface(f->Surface());
        line->Ref();
        int ok = SplitLine(f, line);
        line->Unref();
        if (!ok)
            return 0;
    }
    return 1;
}

int LcOgShellConverterImpl::NumberLoops(LcOgFaceDomain *f)
{
    int number = 0;
    for (Seg *s : f->Segments()) {
        if (s->m_status != Seg::eFREE)
            continue;
        ++number;
        for (Seg *c = s; c && c->m_status != number; c = c->m_next)
            c->m_status = number;
        if (!f->AddLoop(new LcOgTrimLoop(s)))
            return 0;
    }
    return 1;
}

int LcOgShellConverterImpl::Pass2(LcOgFaceDomain *f)
{
    bool plane = f->Surface()->Type() == LcOgSurface::ePlane;
    if (!plane && !MoveIntoDomain(f))
        return 0;
    if (!plane && !MatchSeams(f))
        return 0;
    if (!ReconcilePartners(f))
        return 0;
    RemoveOpenChains(f);
    if (!SplitLines(f))
        return 0;
    return NumberLoops(f);
}

// ---------------------------------------------------------------------------
// Pass 3

int LcOgShellConverterImpl::Pass3(LcOgFaceDomain *f)
{
    LcOgPatchBuilder *builder = m_c->m_builder;
    for (Seg *s : f->Segments()) {
        if (!s->m_start.IsSet() || !s->m_end.IsSet())
            return 0;
        int i0 = builder->AddPoint(*s->m_start.m_point);
        int i1 = builder->AddPoint(*s->m_end.m_point);
        s->m_pedge = builder->NewEdge(s->m_curve, s->m_start.m_param, i0, s->m_end.m_param, i1);
        if (!s->m_pedge)
            return 0;
    }
    for (Seg *s : f->Segments())
        if (s->m_partner && s->m_partner->m_pedge)
            s->m_pedge->SetCoedge(s->m_partner->m_pedge);

    std::vector<LcOgTrimLoop *> loops;
    for (LcOgTrimLoop *l : f->Loops()) {
        l->m_ploop = builder->NewLoop(nullptr, LcOgPLoop::eBOUNDARY);
        if (!l->m_ploop)
            return 0;
        Seg *s = l->m_first;
        do {
            if (!s->m_pedge)
                return 0;
            l->m_ploop->Add(s->m_pedge);
            s = s->m_next;
        } while (s && s != l->m_first);
        loops.push_back(l);
    }
    if (loops.empty())
        return 1;

    if (loops.size() == 1) {
        loops[0]->m_outer = 1;
    } else {
        int any = 0;
        for (LcOgTrimLoop *l : loops) {
            Seg *s = l->m_first;
            do {
                if (IsIso(s->m_curve))
                    l->m_outer = 1;
                s = s->m_next;
            } while (s && s != l->m_first && !l->m_outer);
            any |= l->m_outer;
        }
        if (!any) {
            LcOgTrimLoop *choice = loops[0];
            for (size_t i = 1; i < loops.size(); ++i)
                if (loops[i]->m_ploop->Bounds().Contains(choice->m_ploop->Bounds()))
                    choice = loops[i];
            choice->m_outer = 1;
        }
    }
    std::vector<LcOgTrimLoop *> outers;
    std::vector<LcOgPatch *> patches;
    for (LcOgTrimLoop *l : loops) {
        l->m_ploop->SetType(l->m_outer ? LcOgPLoop::eBOUNDARY : LcOgPLoop::eHOLE);
        if (!l->m_outer)
            continue;
        LcOgPatch *p = builder->NewPatch(f->Surface(), l->m_ploop);
        if (!p)
            return 0;
        p->SetSense(NormalSense(f->Surface()));
        m_c->m_patches->Cons(p);
        outers.push_back(l);
        patches.push_back(p);
    }
    for (LcOgTrimLoop *l : loops) {
        if (l->m_outer)
            continue;
        LcLPos2f inside = l->m_ploop->InsidePoint();
        size_t i = 0;
        while (i < outers.size() && !outers[i]->m_ploop->Bounds().Contains(inside))
            ++i;
        if (i == outers.size())
            return 0;
        patches[i]->AddHole(l->m_ploop);
    }
    return 1;
}

// ---------------------------------------------------------------------------

LcOgShellConverter::LcOgShellConverter(LcOgPatchBuilder *builder, LcOgPatchList *patches,
                                       const LcOgRefinement *refinement)
    : m_builder(builder), m_patches(patches), m_refinement(refinement)
{
    Initialise();
    m_points = new LcOgSharedPointTable(refinement ? refinement->GetTolerance() : kDefaultMergeTolerance);
}

LcOgShellConverter::~LcOgShellConverter()
{
    for (LcOgFaceDomain *f : m_faces)
        delete f;
    m_faces.Clear();
    delete m_points;
    m_created.Clear();
    Terminate();
}

int LcOgShellConverter::CheckShell(const LcOgShell *shell)
{
    if (!shell)
        return 0;
    const LcUPtrVector<LcOgFace> &faces = shell->Faces();
    for (int i = 0; i < faces.Size(); ++i) {
        const LcOgFace *face = faces[i];
        if (!face || !face->Surface())
            return 0;
        const LcUPtrVector<ZugLoop> &loops = face->Loops();
        for (int l = 0; l < loops.Size(); ++l) {
            const ZugLoop *loop = loops[l];
            if (!loop || !loop->Face() || !loop->FirstCoedge())
                return 0;
            const LcOgCoedge *c = loop->FirstCoedge();
            do {
                if (c->Edge()) {
                    if (!c->Edge()->Curve() || !c->Other())
                        return 0;
                } else if (!c->Vertex()) {
                    return 0;
                }
                c = c->Forward();
            } while (c && c != loop->FirstCoedge());
            if (!c)
                return 0;
        }
    }
    return 1;
}

int LcOgShellConverter::Convert(LcOgShell *shell)
{
    m_failed_face = nullptr;
    m_failed_pass = 0;
    if (!shell || !m_builder || !m_patches)
        return 0;
    LcOgShellConverterImpl impl(this);
    const LcUPtrVector<LcOgFace> &faces = shell->Faces();
    for (int i = 0; i < faces.Size(); ++i)
        if (!impl.Pass1(faces[i])) {
            m_failed_pass = 1;
            return 0;
        }
    for (LcOgFaceDomain *f : m_faces)
        if (!impl.Pass2(f)) {
            m_failed_face = f;
            m_failed_pass = 2;
            return 0;
        }
    for (LcOgFaceDomain *f : m_faces)
        if (!impl.Pass3(f)) {
            m_failed_face = f;
            m_failed_pass = 3;
            return 0;
        }
    return 1;
}

void LcOgShellConverter::TakeCreatedObjects(LcURefPtrVector<LcOgBase> *keep)
{
    if (!keep)
        return;
    for (int i = 0; i < m_created.Size(); ++i)
        keep->PushBack(m_created[i]);
    m_created.Clear();
}

void LcOgShellConverter::Initialise()
{
    LcOgShellListPool::Initialise();
}

void LcOgShellConverter::Terminate()
{
    LcOgShellListPool::Terminate();
}

int LcOgShellConverter::IsInitialised()
{
    return LcOgShellListPool::IsInitialised();
}
