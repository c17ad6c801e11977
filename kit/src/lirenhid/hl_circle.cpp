// The circle path of the continuous style: segments the application placed
// on a circle are kept in arc records, one per object, user word and
// circle; at stage 6 each record's segments are chained end to end around
// the centre into an arc (or a full circle), segments left over make
// records of their own; arcs of all objects covering one stretch of one
// circle are drawn once (the visible one, else the first in drawing
// order), arcs touching end to end (across angle 0 too) are joined when
// the join test lets them, and every arc long enough is drawn as an arc or
// a circle.
#include "hl_state.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

namespace
{

constexpr double kPi = 3.141592653589793, kTwoPi = 6.283185307179586, kFourPi = 12.566370614359172;
constexpr LtNat32 kForward = 0x400, kBackward = 0x800;

bool EndsMeet(const double *p, const double *q, LtNat32 flags, double t)
{
    return std::fabs(q[0] - p[0]) < t && std::fabs(q[1] - p[1]) < t &&
           (!(flags & 0x2) || std::fabs(q[2] - p[2]) < t);
}

// The shorter way from angle a to angle b: 1 counter-clockwise, 0
// clockwise, and the angle swept.
int Shorter(double a, double b, double *sweep)
{
    const double d = b - a;
    if ((d >= 0 && d <= kPi) || a - b > kPi) {
        *sweep = d >= 0 ? d : d + kTwoPi;
        return 1;
    }
    *sweep = d <= 0 ? -d : kTwoPi - d;
    return 0;
}

// The angle from a to b going in a direction.
double Going(double a, double b, int dir)
{
    if (dir == 0)
        return a - b + (a <= b ? kTwoPi : 0);
    return b - a + (b <= a ? kTwoPi : 0);
}

// A candidate must move on past the chain end's free end i along the chain
// end's larger extent.
bool Ahead(const RlHlSegment &c, int i, const RlHlSegment &s, int far)
{
    const int axis = std::fabs(c.end[1][1] - c.end[0][1]) > std::fabs(c.end[1][0] - c.end[0][0]) ? 1 : 0;
    const double free = c.end[i][axis], other = c.end[1 - i][axis], next = s.end[far][axis];
    return free > other ? next > free + 1e-6 : next < free - 1e-6;
}

double Squared(const double *a, const double *b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

struct Candidate
{
    size_t slot;
    int index;
    double key;
};

// The nearest candidate the join test accepts, taken out of the unchained
// list; -1 for none.
int64_t Pick(RlHlScene &scene, RlHlArc &arc, const RlHlSegment &end, std::vector<Candidate> &candidates,
             int *index)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.key < b.key; });
    for (const Candidate &c : candidates) {
        const uint32_t segment = arc.unchained[c.slot];
        const RlHlSegment &s = scene.segments[segment];
        if (!RlHiddenLineJoinTest(end, end.flags, s, s.flags))
            continue;
        arc.unchained.erase(arc.unchained.begin() + long(c.slot));
        *index = c.index;
        return segment;
    }
    return -1;
}

int64_t NextAtTail(RlHlScene &scene, RlHlArc &arc, double t, int *index)
{
    const RlHlSegment &last = scene.segments[arc.chain.back()];
    const int free = last.flags & kForward ? 1 : 0;
    const double *e = last.end[free];
    std::vector<Candidate> candidates;
    for (size_t k = arc.unchained.size(); k-- > 0;) {
        const RlHlSegment &s = scene.segments[arc.unchained[k]];
        if (EndsMeet(s.end[0], e, last.flags, t) && Ahead(last, free, s, 1))
            candidates.push_back({k, 1, Squared(e, s.end[1])});
        if (EndsMeet(s.end[1], e, last.flags, t) && Ahead(last, free, s, 0))
            candidates.push_back({k, 0, Squared(e, s.end[0])});
    }
    return Pick(scene, arc, last, candidates, index);
}

int64_t NextAtHead(RlHlScene &scene, RlHlArc &arc, double t, int *index)
{
    const RlHlSegment &first = scene.segments[arc.chain.front()];
    const int free = first.flags & kForward ? 0 : 1;
    const double *e = first.end[free];
    std::vector<Candidate> candidates;
    for (size_t k = arc.unchained.size(); k-- > 0;) {
        const RlHlSegment &s = scene.segments[arc.unchained[k]];
        if (EndsMeet(s.end[1], e, first.flags, t) && Ahead(first, free, s, 0))
            candidates.push_back({k, 1, Squared(first.end[0], s.end[1])});
        if (EndsMeet(s.end[0], e, first.flags, t) && Ahead(first, free, s, 1))
            candidates.push_back({k, 0, Squared(first.end[0], s.end[0])});
    }
    return Pick(scene, arc, first, candidates, index);
}

// Chains one record's segments into its arc; the segments that do not join
// it are handed back.
std::vector<uint32_t> Build(RlHlScene &scene, RlHlArc &arc, double t)
{
    if (arc.unchained.empty())
        return {};
    const double dTheta = t / std::fabs(arc.radius);
    const uint32_t s1 = arc.unchained.back();
    arc.unchained.pop_back();
    RlHlSegment &first = scene.segments[s1];
    first.flags |= kForward;
    arc.chain = {s1};
    arc.primitive = first.primitive;
    arc.edge = first.edge;
    arc.flags = first.flags;
    arc.user = first.user;
    const double theta0 = RlHiddenLineArcAngle(arc.centre, arc.radius, first.end[0]);
    const double theta1 = RlHiddenLineArcAngle(arc.centre, arc.radius, first.end[1]);
    double w = 0;
    const int dir = Shorter(theta0, theta1, &w);
    size_t n = 1;
    int index = 0;
    for (int64_t next; !arc.full && (next = NextAtTail(scene, arc, t, &index)) >= 0;) {
        RlHlSegment &s = scene.segments[size_t(next)];
        s.flags |= index == 1 ? kForward : kBackward;
        arc.chain.push_back(uint32_t(next));
        ++n;
        const double a = RlHiddenLineArcAngle(arc.centre, arc.radius, s.end[1 - index]);
        const double b = RlHiddenLineArcAngle(arc.centre, arc.radius, s.end[index]);
        double d = 0;
        if (Shorter(a, b, &d) != dir) {
            Shorter(theta0, a, &w);
            break;
        }
        w = n < 3 ? w + d : Going(theta0, b, dir);
        if (n >= 3 && std::fabs(w) > kTwoPi - dTheta &&
            (!(first.flags & 0x2) || EndsMeet(first.end[0], s.end[index], first.flags, t)))
            arc.full = true;
    }
    const double signedSweep = dir == 1 ? w : -w;
    double x = 0;
    for (int64_t next; !arc.full && (next = NextAtHead(scene, arc, t, &index)) >= 0;) {
        RlHlSegment &s = scene.segments[size_t(next)];
        s.flags |= index == 1 ? kForward : kBackward;
        arc.chain.insert(arc.chain.begin(), uint32_t(next));
        ++n;
        const double a = RlHiddenLineArcAngle(arc.centre, arc.radius, s.end[index]);
        const double b = RlHiddenLineArcAngle(arc.centre, arc.radius, s.end[1 - index]);
        double d = 0;
        if (Shorter(b, a, &d) != dir)
            break;
        x = n < 3 ? x + d : Going(b, theta0, dir);
        const double total = dir == 0 ? signedSweep - x : signedSweep + x;
        const RlHlSegment &last = scene.segments[arc.chain.back()];
        const int lastFree = last.flags & kForward ? 1 : 0;
        if (n >= 3 && std::fabs(total) > kTwoPi - dTheta &&
            (!(s.flags & 0x2) || EndsMeet(s.end[1 - index], last.end[lastFree], s.flags, t)))
            arc.full = true;
    }
    if (arc.radius < 0)
        arc.radius = std::hypot(arc.centre[0] - first.end[0][0], arc.centre[1] - first.end[0][1]);
    if (arc.full) {
        arc.start = 0;
        arc.end = kTwoPi;
    } else {
        const RlHlSegment &head = scene.segments[arc.chain.front()];
        const RlHlSegment &tail = scene.segments[arc.chain.back()];
        const double alpha =
            RlHiddenLineArcAngle(arc.centre, arc.radius, head.end[head.flags & kForward ? 0 : 1]);
        const double beta =
            RlHiddenLineArcAngle(arc.centre, arc.radius, tail.end[tail.flags & kForward ? 1 : 0]);
        if (std::fabs(beta - alpha) < dTheta) {
            arc.start = arc.end = dir == 1 ? alpha : beta;
        } else if (dir == 1) {
            arc.start = alpha;
            arc.end = alpha + (beta - alpha) + (beta <= alpha ? kTwoPi : 0);
        } else {
            arc.start = beta;
            arc.end = beta + (alpha - beta) + (alpha <= beta ? kTwoPi : 0);
        }
        while (arc.start < 0) {
            arc.start += kTwoPi;
            arc.end += kTwoPi;
        }
        while (arc.end > kFourPi) {
            arc.start -= kTwoPi;
            arc.end -= kTwoPi;
        }
    }
    double depth = 0;
    for (uint32_t k : arc.chain)
        depth += scene.segments[k].end[0][2] + scene.segments[k].end[1][2];
    arc.depth = depth / double(2 * n);
    std::vector<uint32_t> rest;
    rest.swap(arc.unchained);
    return rest;
}

// Arcs on one circle: centres within the tolerance in x and in y, radii
// within it.
bool SameCircle(const RlHlArc &a, const RlHlArc &b, double t)
{
    return std::fabs(a.centre[0] - b.centre[0]) < t && std::fabs(a.centre[1] - b.centre[1]) < t &&
           std::fabs(a.radius - b.radius) < t;
}

double Sweep(const RlHlArc &a)
{
    return a.full ? kTwoPi : a.end - a.start;
}

// One stretch of the circle: the same sweep and starts within g, directly
// or across 2 pi.
bool SameStretch(const RlHlArc &a, const RlHlArc &b, double g)
{
    if (a.full || b.full)
        return a.full && b.full;
    const double d = std::fabs(b.start - a.start);
    return std::fabs(Sweep(a) - Sweep(b)) < g && (d < g || std::fabs(d - kTwoPi) < g);
}

// Whether two arcs overlap by more than t, directly or with the one that
// does not run past 2 pi turned once.
bool Overlap(const RlHlArc &a, const RlHlArc &b, double t)
{
    auto direct = [t](double as, double ae, double bs, double be) { return bs < ae - t && be > as + t; };
    if (direct(a.start, a.end, b.start, b.end))
        return true;
    if (a.end > kTwoPi && b.end < kTwoPi && direct(a.start, a.end, b.start + kTwoPi, b.end + kTwoPi))
        return true;
    return b.end > kTwoPi && a.end < kTwoPi && direct(a.start + kTwoPi, a.end + kTwoPi, b.start, b.end);
}

// Whether arc p lies within arc c (within g at its ends), also with p
// turned once either way.
bool Within(const RlHlArc &p, const RlHlArc &c, double g)
{
    if (c.full)
        return true;
    if (p.full)
        return false;
    for (double turn : {0.0, kTwoPi, -kTwoPi})
        if (p.start + turn >= c.start - g && p.end + turn <= c.end + g)
            return true;
    return false;
}

// The stretches along which b overlaps a by more than t: directly, and
// with the one that does not run past 2 pi turned once.
int Intervals(const RlHlArc &a, const RlHlArc &b, double t, double out[2][2])
{
    const double as = a.full ? 0 : a.start, ae = a.full ? kTwoPi : a.end;
    const double bs = b.full ? 0 : b.start, be = b.full ? kTwoPi : b.end;
    int n = 0;
    auto add = [&](double s0, double e0, double s1, double e1) {
        if (s1 < e0 - t && e1 > s0 + t) {
            out[n][0] = std::fmax(s0, s1);
            out[n][1] = std::fmin(e0, e1);
            ++n;
        }
    };
    add(as, ae, bs, be);
    if (ae > kTwoPi && be < kTwoPi)
        add(as, ae, bs + kTwoPi, be + kTwoPi);
    else if (be > kTwoPi && ae < kTwoPi)
        add(as + kTwoPi, ae + kTwoPi, bs, be);
    return n;
}

// Cuts arc k where the angles a and b (or they turned once) lie inside it
// by more than g: the part before a and the part after b become arcs of
// their own, added at the end of the list.
void CutArc(RlHlScene &scene, size_t k, double a, double b, double g)
{
    auto inside = [&](double &v) {
        const RlHlArc &r = scene.arcs[k];
        const double rs = r.full ? 0 : r.start, re = r.full ? kTwoPi : r.end;
        for (double turn : {0.0, -kTwoPi, kTwoPi})
            if (v + turn > rs + g && v + turn < re - g) {
                v += turn;
                return true;
            }
        return false;
    };
    auto open = [](RlHlArc &r) {
        if (r.full) {
            r.full = false;
            r.start = 0;
            r.end = kTwoPi;
        }
    };
    if (inside(a)) {
        RlHlArc part = scene.arcs[k];
        open(part);
        part.end = a;
        scene.arcs.push_back(std::move(part));
        open(scene.arcs[k]);
        scene.arcs[k].start = a;
    }
    if (inside(b)) {
        RlHlArc part = scene.arcs[k];
        open(part);
        part.start = b;
        scene.arcs.push_back(std::move(part));
        open(scene.arcs[k]);
        scene.arcs[k].end = b;
    }
}

// Whether p and q touch end to end (within the angle a), also across
// angle 0, the interval they make together and the end of each that is
// left free (0 its start, 1 its end).
bool Adjacent(const RlHlArc &p, const RlHlArc &q, double a, double *start, double *end, int *pFree,
              int *qFree)
{
    if (p.full || q.full || Overlap(p, q, a))
        return false;
    const double ps = p.start, pe = p.end, qs = q.start, qe = q.end;
    if (std::fabs(pe - qs) < a || (pe > kTwoPi && std::fabs(pe - kTwoPi - qs) < a) ||
        (pe < kTwoPi && std::fabs(pe + kTwoPi - qs) < a)) {
        *start = ps;
        *end = pe + (qe - qs);
        *pFree = 0;
        *qFree = 1;
        return true;
    }
    if (std::fabs(qe - ps) < a || (qe > kTwoPi && std::fabs(qe - kTwoPi - ps) < a) ||
        (qe < kTwoPi && std::fabs(qe + kTwoPi - ps) < a)) {
        *start = qs;
        *end = qe + (pe - ps);
        *pFree = 1;
        *qFree = 0;
        return true;
    }
    return false;
}

// An arc as a segment from its start point to its end point at its depth,
// for the order and join tests.
RlHlSegment ArcSegment(const RlHlArc &a)
{
    RlHlSegment s{a.primitive, a.edge, a.user, a.flags, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
    const double angles[2] = {a.start, a.end};
    for (int e = 0; e < 2; ++e) {
        s.end[e][0] = a.centre[0] + a.radius * std::cos(angles[e]);
        s.end[e][1] = a.centre[1] + a.radius * std::sin(angles[e]);
        s.end[e][2] = a.depth;
        s.end[e][3] = 1;
    }
    return s;
}

// An arc as a segment whose first end is its end e (0 its start, 1 its
// end), with the parameters in the same order when they are carried.
RlHlSegment ArcEnd(const RlHlArc &a, int e)
{
    RlHlSegment s = ArcSegment(a);
    if (e == 1) {
        std::swap(s.end[0], s.end[1]);
        std::swap(s.parameters[0], s.parameters[1]);
    }
    return s;
}

bool Joinable(const RlHlArc &a, int i, const RlHlArc &b, int j)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    const RlHlSegment sa = ArcEnd(a, i), sb = ArcEnd(b, j);
    if (auto test = reinterpret_cast<LtNat32 (*)(const RlHlSegment *, const RlHlSegment *)>(
            st->slots[LI_CALLBACK_HL_JOIN_TEST - 0x190001]))
        return test(&sa, &sb) != 0;
    return RlHiddenLineJoinTest(sa, sa.flags & 0xF873F3FF, sb, sb.flags & 0xF873F3FF) != 0;
}

// Whether two groups touching end to end (at their free ends i and j) may
// become one: -1 never (they stand for different numbers of arcs), 1 when
// every arc of the first may join some arc of the second, else 0.
int GroupsJoinable(const RlHlScene &scene, const std::vector<size_t> &a, int i, const std::vector<size_t> &b,
                   int j)
{
    if (a.size() != b.size())
        return -1;
    for (size_t x : a)
        if (std::none_of(b.begin(), b.end(),
                         [&](size_t y) { return Joinable(scene.arcs[x], i, scene.arcs[y], j); }))
            return 0;
    return 1;
}

// Whether two arcs of one stretch are one: 1 when the first stands for the
// second, 2 when the second stands for the first, 0 when both stay. Arcs
// of one object with one user word are one; for others the coincidence
// callback decides, and without one both stay.
LtNat32 Coincide(const RlHlArc &x, const RlHlArc &y)
{
    if (x.primitive == y.primitive && x.user == y.user)
        return 1;
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    auto test = reinterpret_cast<LtNat32 (*)(const RlHlSegment *, const RlHlSegment *)>(
        st->slots[LI_CALLBACK_HL_COINCIDENCE - 0x190001]);
    if (!test)
        return 0;
    const RlHlSegment sx = ArcSegment(x), sy = ArcSegment(y);
    return test(&sx, &sy);
}

// Where an angle lies on an arc, within t: -1 off it (or the arc is no
// longer than 2 t), 0 near its start, 1 near its end, 2 inside; the angle
// is turned once when that puts it on the arc.
int AngleClass(const RlHlArc &arc, double *angle, double t)
{
    const double start = arc.full ? 0 : arc.start, end = arc.full ? kTwoPi : arc.end;
    if (!(end - start > 2 * t))
        return -1;
    for (double turn : {0.0, -kTwoPi, kTwoPi}) {
        const double v = *angle + turn;
        if (v > start - t && v < end + t) {
            *angle = v;
            return v < start + t ? 0 : v > end - t ? 1 : 2;
        }
    }
    return -1;
}

// Cuts arc k at an angle inside it: with which 0 the part after the angle,
// with 1 the part before it, becomes a new arc (added at the end).
void SplitArc(RlHlScene &scene, size_t k, double angle, int which)
{
    RlHlArc part = scene.arcs[k];
    if (which == 0)
        part.start = angle;
    else
        part.end = angle;
    scene.arcs.push_back(std::move(part));
    if (which == 0)
        scene.arcs[k].end = angle;
    else
        scene.arcs[k].start = angle;
}

// Whether a line ends at end e of an arc (and is drawn to it).
bool EndSnapped(RlHlScene &scene, size_t k, int e)
{
    return scene.grid.IsSetUp() && RlHiddenLineChainSnapNearby(scene, ArcSegment(scene.arcs[k]), e);
}

// Moves the end of arc k near an angle onto it (class 0 its start, 1 its
// end), unless a line ends there.
void MoveEnd(RlHlScene &scene, size_t k, int c, double angle)
{
    if (scene.arcs[k].full || EndSnapped(scene, k, c))
        return;
    (c == 0 ? scene.arcs[k].start : scene.arcs[k].end) = angle;
}

// The crossings of the circles of the drawn arcs ka and kb (centres apart):
// each arc is cut where a crossing lies inside both, and an end near a
// crossing is moved onto it. A full circle is opened at its first crossing
// lying on the other arc.
void CrossArcs(RlHlScene &scene, size_t ka, size_t kb, double t)
{
    constexpr double kNear = 0.05;
    const RlHlArc &a = scene.arcs[ka], &b = scene.arcs[kb];
    const double dx = b.centre[0] - a.centre[0], dy = b.centre[1] - a.centre[1], d2 = dx * dx + dy * dy;
    const double ra2 = a.radius * a.radius, rb2 = b.radius * b.radius;
    const double disc = 2 * (rb2 + ra2) * d2 - d2 * d2 - (rb2 - ra2) * (rb2 - ra2);
    if (!(d2 > t) || !(disc > t))
        return;
    const double k = 0.5 - (rb2 - ra2) / (2 * d2), h = std::sqrt(disc) / (2 * d2);
    const double mx = a.centre[0] + k * dx, my = a.centre[1] + k * dy;
    const double p[2][2] = {{mx - h * dy, my + h * dx}, {mx + h * dy, my - h * dx}};
    double onA[2], onB[2];
    for (int i = 0; i < 2; ++i) {
        onA[i] = RlHiddenLineArcAngle(a.centre, a.radius, p[i]);
        onB[i] = RlHiddenLineArcAngle(b.centre, b.radius, p[i]);
    }
    auto insideB = [&](int i) {
        double v = onB[i];
        return scene.arcs[kb].full || AngleClass(scene.arcs[kb], &v, 0) == 2;
    };
    bool lies[2] = {false, false};
    // On a.
    if (scene.arcs[ka].full) {
        lies[0] = lies[1] = true;
        if (insideB(0)) {
            RlHlArc &open = scene.arcs[ka];
            open.full = false;
            open.start = onA[0];
            open.end = onA[0] + kTwoPi;
        }
    } else {
        double v = onA[0];
        const int c = AngleClass(scene.arcs[ka], &v, kNear);
        if (c == 0 || c == 1) {
            MoveEnd(scene, ka, c, v);
            lies[0] = true;
        } else if (c == 2) {
            lies[0] = true;
            if (insideB(0)) {
                SplitArc(scene, ka, v, 0);
                const size_t n1 = scene.arcs.size() - 1;
                double w = onA[1];
                const int c1 = AngleClass(scene.arcs[n1], &w, kNear);
                if (c1 == 0 || c1 == 1) {
                    MoveEnd(scene, n1, c1, w);
                    lies[1] = true;
                } else if (c1 == 2) {
                    lies[1] = true;
                    if (insideB(1))
                        SplitArc(scene, n1, w, 1);
                }
            }
        }
    }
    if (!scene.arcs[ka].full) {
        double v = onA[1];
        const int c = AngleClass(scene.arcs[ka], &v, kNear);
        if (c == 0 || c == 1) {
            MoveEnd(scene, ka, c, v);
            lies[1] = true;
        } else if (c == 2) {
            lies[1] = true;
            if (insideB(1))
                SplitArc(scene, ka, v, 1);
        }
    }
    // On b, where the crossing lies on a.
    if (scene.arcs[kb].full) {
        if (lies[0]) {
            RlHlArc &open = scene.arcs[kb];
            open.full = false;
            open.start = onB[0];
            open.end = onB[0] + kTwoPi;
        }
    } else {
        double v = onB[0];
        const int c = AngleClass(scene.arcs[kb], &v, kNear);
        if (c == 0 || c == 1) {
            MoveEnd(scene, kb, c, v);
        } else if (c == 2 && lies[0]) {
            SplitArc(scene, kb, v, 0);
            const size_t n1 = scene.arcs.size() - 1;
            double w = onB[1];
            const int c1 = AngleClass(scene.arcs[n1], &w, kNear);
            if (c1 == 0 || c1 == 1)
                MoveEnd(scene, n1, c1, w);
            else if (c1 == 2 && lies[1])
                SplitArc(scene, n1, w, 1);
        }
    }
    if (scene.arcs[kb].full)
        return;
    double v = onB[1];
    const int c = AngleClass(scene.arcs[kb], &v, kNear);
    if (c == 0 || c == 1)
        MoveEnd(scene, kb, c, v);
    else if (c == 2 && lies[1])
        SplitArc(scene, kb, v, 1);
}

// Groups of arcs covering one stretch of one circle: the group's first
// arc is drawn, the others are owners it stands for. Groups touching end
// to end whose arcs may join become one; a group sweeping all but the
// tolerance's angle becomes a full circle. Arcs not drawn lose their
// chains.
void MergeArcs(RlHlScene &scene, double t)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    std::vector<std::vector<size_t>> groups;
    std::unordered_map<uint64_t, std::vector<size_t>> byCentre;
    auto key = [t](double x, double y) {
        auto q = [t](double v) {
            const double f = std::floor(v / t);
            return f >= 1e9 ? int64_t(1e9) : f <= -1e9 ? int64_t(-1e9) : f == f ? int64_t(f) : int64_t(0);
        };
        return uint64_t(q(x) + (int64_t(1) << 31)) << 32 ^ uint64_t(q(y) + (int64_t(1) << 31));
    };
    for (RlHlArc &arc : scene.arcs)
        if (!arc.chain.empty() && !arc.full && !(Sweep(arc) >= t / std::fabs(arc.radius)))
            arc.chain.clear();
    // The arcs by the cell of their centre, for finding those on a circle.
    std::unordered_map<uint64_t, std::vector<size_t>> arcsByCentre;
    for (size_t k = 0; k < scene.arcs.size(); ++k)
        if (!scene.arcs[k].chain.empty())
            arcsByCentre[key(scene.arcs[k].centre[0], scene.arcs[k].centre[1])].push_back(k);
    std::vector<size_t> near;
    auto onCircle = [&](size_t k) {
        near.clear();
        const RlHlArc &arc = scene.arcs[k];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                auto at = arcsByCentre.find(key(arc.centre[0] + dx * t, arc.centre[1] + dy * t));
                if (at != arcsByCentre.end())
                    for (size_t j : at->second)
                        if (j != k && !scene.arcs[j].chain.empty() && SameCircle(scene.arcs[j], arc, t))
                            near.push_back(j);
            }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
    };
    // An arc marked 0x10 lying within another arc of its object on its
    // circle is that arc's: it hands over its silhouette and visible bits
    // and is not drawn.
    for (size_t k = 0; k < scene.arcs.size(); ++k) {
        if (scene.arcs[k].chain.empty() || !(scene.arcs[k].flags & kRlHlShared))
            continue;
        onCircle(k);
        for (size_t j : near) {
            RlHlArc &p = scene.arcs[k], &cover = scene.arcs[j];
            if (cover.primitive != p.primitive || !Within(p, cover, t / std::fabs(p.radius)))
                continue;
            cover.flags |= p.flags & kRlHlSilhouette;
            if (p.flags & kRlHlVisible)
                cover.flags = (cover.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden);
            p.chain.clear();
            break;
        }
    }
    // Arcs on one circle that overlap are cut at the overlap's bounds, so
    // that the stretch they share is one stretch of each (drawn once
    // below). Cutting stops far beyond what the arcs' ends can make, and
    // once the comparisons far outnumber the arcs (thousands of copies of
    // one rim): what is left uncut is drawn maybe twice, never lost.
    const size_t most = 8 * scene.arcs.size() + 64;
    const size_t budget = 64 * scene.arcs.size() + (size_t(1) << 22);
    size_t compared = 0;
    for (size_t k = 0; k < scene.arcs.size() && scene.arcs.size() < most && compared < budget; ++k) {
        if (scene.arcs[k].chain.empty())
            continue;
        onCircle(k);
        compared += near.size() + 1;
        const std::vector<size_t> others = near;
        for (size_t j : others) {
            const RlHlArc &a = scene.arcs[k], &b = scene.arcs[j];
            const double g = t / std::fabs(a.radius);
            if (SameStretch(a, b, g))
                continue;
            double bounds[2][2];
            const int n = Intervals(a, b, g, bounds);
            for (int i = 0; i < n; ++i)
                for (size_t which : {k, j}) {
                    const size_t before = scene.arcs.size();
                    CutArc(scene, which, bounds[i][0], bounds[i][1], g);
                    for (size_t f = before; f < scene.arcs.size(); ++f)
                        arcsByCentre[key(scene.arcs[f].centre[0], scene.arcs[f].centre[1])].push_back(f);
                }
        }
    }
    for (size_t k = 0; k < scene.arcs.size(); ++k) {
        RlHlArc &arc = scene.arcs[k];
        if (arc.chain.empty())
            continue;
        const double g = t / std::fabs(arc.radius);
        int64_t found = -1;
        for (int dy = -1; dy <= 1 && found < 0; ++dy)
            for (int dx = -1; dx <= 1 && found < 0; ++dx) {
                auto at = byCentre.find(key(arc.centre[0] + dx * t, arc.centre[1] + dy * t));
                if (at == byCentre.end())
                    continue;
                for (size_t gi : at->second) {
                    const RlHlArc &head = scene.arcs[groups[gi].front()];
                    if (SameCircle(head, arc, t) && SameStretch(head, arc, g)) {
                        found = int64_t(gi);
                        break;
                    }
                }
            }
        if (found >= 0) {
            groups[size_t(found)].push_back(k);
        } else {
            byCentre[key(arc.centre[0], arc.centre[1])].push_back(groups.size());
            groups.push_back({k});
        }
    }
    for (std::vector<size_t> &group : groups) {
        // Repeats: one stands for both and takes the other's visible and
        // silhouette bits.
        auto absorb = [](RlHlArc &keep, RlHlArc &gone) {
            if (gone.flags & kRlHlVisible)
                keep.flags = (keep.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden);
            keep.flags |= gone.flags & kRlHlSilhouette;
            gone.chain.clear();
        };
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j) {
                RlHlArc &x = scene.arcs[group[i]], &y = scene.arcs[group[j]];
                const LtNat32 same = Coincide(x, y);
                if (same == 1) {
                    absorb(x, y);
                    group.erase(group.begin() + ptrdiff_t(j--));
                } else if (same == 2) {
                    absorb(y, x);
                    group.erase(group.begin() + ptrdiff_t(i--));
                    break;
                }
            }
        // Seen when any of them is seen; the drawn one goes first.
        LtNat32 any = 0;
        for (size_t k : group)
            any |= scene.arcs[k].flags;
        size_t best = 0;
        for (size_t i = 0; i < group.size(); ++i) {
            RlHlArc &a = scene.arcs[group[i]];
            if (any & kRlHlVisible)
                a.flags = (a.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden);
            a.flags |= any & kRlHlSilhouette;
            if (i > 0 && RlHiddenLineSegmentPrecedes(ArcSegment(a), ArcSegment(scene.arcs[group[best]])))
                best = i;
        }
        std::swap(group[0], group[best]);
        // The owners the drawn arc stands for: itself, then each other arc
        // at its depth (within the tolerance) put in turn directly after
        // it, then the rest in order. Those at its depth are the copies it
        // draws over (hidden); when nothing is seen all are hidden.
        {
            const RlHlArc &head = scene.arcs[group[0]];
            std::vector<size_t> order = {group[0]};
            std::vector<size_t> farther;
            for (size_t i = 1; i < group.size(); ++i) {
                if (std::fabs(scene.arcs[group[i]].depth - head.depth) < t)
                    order.insert(order.begin() + 1, group[i]);
                else
                    farther.push_back(group[i]);
            }
            const size_t atDepth = order.size();
            order.insert(order.end(), farther.begin(), farther.end());
            std::vector<RlHlSegment> owners;
            owners.reserve(order.size());
            for (size_t i = 0; i < order.size(); ++i) {
                const RlHlArc &a = scene.arcs[order[i]];
                RlHlSegment o{a.primitive, a.edge, a.user, a.flags, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
                if (i > 0) {
                    const bool hidden = !(any & kRlHlVisible) || i < atDepth;
                    o.flags = hidden ? (o.flags | kRlHlHidden) & ~LtNat32(kRlHlVisible)
                                     : (o.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden);
                }
                owners.push_back(o);
            }
            scene.arcs[group[0]].owners = std::move(owners);
        }
        for (size_t i = 1; i < group.size(); ++i)
            scene.arcs[group[i]].chain.clear();
        // Nothing seen and hidden lines not asked for: nothing drawn.
        if (!(any & kRlHlVisible) && !(st->outputMask & kRlHlHidden))
            scene.arcs[group[0]].chain.clear();
    }
    // Joins, each starting the drawn arc's comparisons again. Groups the
    // join test refuses are asked again with the silhouette bit of the
    // second group's arcs turned over, unless that group is the last.
    for (size_t i = 0; i < groups.size(); ++i) {
        RlHlArc &h = scene.arcs[groups[i].front()];
        if (h.chain.empty())
            continue;
        for (size_t j = i + 1; j < groups.size(); ++j) {
            RlHlArc &k = scene.arcs[groups[j].front()];
            double start = 0, end = 0;
            int hFree = 0, kFree = 0;
            if (k.chain.empty() || !SameCircle(h, k, t) ||
                !Adjacent(h, k, t / std::fabs(h.radius), &start, &end, &hFree, &kFree))
                continue;
            int joins = GroupsJoinable(scene, groups[i], hFree, groups[j], kFree);
            if (joins == 0 && j + 1 < groups.size()) {
                for (size_t x : groups[j])
                    scene.arcs[x].flags ^= kRlHlSilhouette;
                joins = GroupsJoinable(scene, groups[i], hFree, groups[j], kFree);
                for (size_t x : groups[j])
                    scene.arcs[x].flags ^= kRlHlSilhouette;
            }
            if (joins != 1)
                continue;
            h.start = start;
            h.end = end;
            k.chain.clear();
            j = i;
        }
        if (!h.full && h.end - h.start > kTwoPi - t / std::fabs(h.radius)) {
            h.full = true;
            h.start = 0;
            h.end = kTwoPi;
        }
    }
    // Lines ending at a drawn arc's ends are drawn to them.
    if (scene.grid.IsSetUp())
        for (const std::vector<size_t> &group : groups) {
            const RlHlArc &h = scene.arcs[group.front()];
            if (h.chain.empty())
                continue;
            const RlHlSegment ends = ArcSegment(h);
            RlHiddenLineChainSnapNearby(scene, ends, 0);
            RlHiddenLineChainSnapNearby(scene, ends, 1);
        }
    // Drawn arcs of circles that cross are cut at the crossings, and ends
    // near a crossing are moved onto it (unless a line ends there). The
    // circles are swept by their left sides, so that only circles whose
    // boxes meet are compared, and every part of one is compared with
    // every part of the other.
    struct Round
    {
        double left, right, bottom, top;
        std::vector<size_t> arcs;
    };
    std::vector<Round> rounds;
    for (const std::vector<size_t> &group : groups) {
        const size_t k = group.front();
        const RlHlArc &h = scene.arcs[k];
        if (h.chain.empty())
            continue;
        // Arcs of one circle met one after another share its entry.
        if (!rounds.empty() && SameCircle(scene.arcs[rounds.back().arcs.front()], h, t)) {
            rounds.back().arcs.push_back(k);
            continue;
        }
        const double r = std::fabs(h.radius);
        rounds.push_back({h.centre[0] - r, h.centre[0] + r, h.centre[1] - r, h.centre[1] + r, {k}});
    }
    std::sort(rounds.begin(), rounds.end(), [](const Round &x, const Round &y) { return x.left < y.left; });
    const size_t mostCrossed = 8 * scene.arcs.size() + 64;
    for (size_t i = 0; i < rounds.size(); ++i)
        for (size_t j = i + 1; j < rounds.size() && rounds[j].left <= rounds[i].right; ++j) {
            Round &ri = rounds[i], &rj = rounds[j];
            if (rj.bottom > ri.top || rj.top < ri.bottom)
                continue;
            const RlHlArc &a0 = scene.arcs[ri.arcs.front()], &b0 = scene.arcs[rj.arcs.front()];
            if (!(std::fabs(a0.centre[0] - b0.centre[0]) >= t || std::fabs(a0.centre[1] - b0.centre[1]) >= t))
                continue;
            for (size_t x = 0; x < ri.arcs.size(); ++x)
                for (size_t y = 0; y < rj.arcs.size() && scene.arcs.size() < mostCrossed; ++y) {
                    const size_t before = scene.arcs.size();
                    CrossArcs(scene, ri.arcs[x], rj.arcs[y], t);
                    // The parts cut off go with their circle.
                    for (size_t f = before; f < scene.arcs.size(); ++f)
                        (SameCircle(scene.arcs[f], scene.arcs[ri.arcs.front()], t) ? ri.arcs : rj.arcs)
                            .push_back(f);
                }
        }
}

} // namespace

double RlHiddenLineArcAngle(const double *c, double r, const double *p)
{
    double dx = p[0] - c[0], dy = p[1] - c[1];
    const double length = std::hypot(dx, dy);
    if (!(length > 0))
        return kTwoPi;
    dx /= length;
    dy /= length;
    const double u = r * dy / 2, v = (r - r * dx) / 2, s = u * u + v * v;
    if (s >= r * r)
        return p[0] >= c[0] ? 0 : kPi;
    const double h = std::asin(std::sqrt(s / (r * r)));
    return p[1] > c[1] ? 2 * h : kTwoPi - 2 * h;
}

LtStatus RlHiddenLineCircleAddSegment(RlHlScene &scene, uint32_t index, const double *centre, double radius,
                                      bool *refused)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    *refused = false;
    // A radius of 0 or anything not finite would divide by zero in the
    // angles: no circle.
    bool finite = std::isfinite(radius) && radius != 0;
    for (int k = 0; k < 4; ++k)
        finite = finite && std::isfinite(centre[k]);
    if (!finite) {
        *refused = true;
        return 0;
    }
    const double t = double(s->chainTolerance);
    const RlHlSegment &segment = scene.segments[index];
    if (std::fabs(segment.end[0][0] - segment.end[1][0]) < 0.05 * t &&
        std::fabs(segment.end[0][1] - segment.end[1][1]) < 0.05 * t)
        return 0;
    try {
        for (RlHlArc &arc : scene.arcs)
            if (arc.primitive == segment.primitive && arc.user == segment.user &&
                std::fabs(centre[0] - arc.centre[0]) < t && std::fabs(centre[1] - arc.centre[1]) < t &&
                std::fabs(radius - arc.radius) < t) {
                arc.unchained.push_back(index);
                return 0;
            }
        RlHlArc arc{segment.primitive,
                    segment.edge,
                    segment.flags,
                    segment.user,
                    {},
                    radius,
                    (segment.end[0][2] + segment.end[1][2]) / 2,
                    false,
                    0,
                    0,
                    {},
                    {index}};
        std::copy(centre, centre + 4, arc.centre);
        scene.arcs.insert(scene.arcs.begin(), std::move(arc));
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
    return 0;
}

LtStatus RlHiddenLineCirclesResolve(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    const double t = double(s->chainTolerance);
    LtStatus status = 0;
    try {
        for (size_t k = 0; k < scene.arcs.size(); ++k) {
            std::vector<uint32_t> rest = Build(scene, scene.arcs[k], t);
            if (rest.empty())
                continue;
            // What did not join becomes a record of its own, built next.
            RlHlArc remainder = scene.arcs[k];
            remainder.chain.clear();
            remainder.full = false;
            remainder.start = remainder.end = 0;
            remainder.unchained = std::move(rest);
            scene.arcs.insert(scene.arcs.begin() + long(k) + 1, std::move(remainder));
        }
        MergeArcs(scene, t);
    } catch (const std::bad_alloc &) {
        status |= kRlHlNoMemory;
    }
    for (const RlHlArc &arc : scene.arcs) {
        if (LtStatus i = RlHiddenLineInterrupted())
            return status | i;
        if (arc.chain.empty())
            continue;
        double centre[4] = {arc.centre[0], arc.centre[1], arc.depth, arc.centre[3]};
        const LtNat32 flags = arc.flags & 0xF873F3FF;
        // The owners as copies with the drawn arc's ends, linked in order;
        // the drawn arc with its flags as they are now.
        std::vector<RlHlSegment> owners;
        try {
            owners = arc.owners;
            if (owners.empty())
                owners.push_back(
                    {arc.primitive, arc.edge, arc.user, arc.flags, {}, {{-1, -1}, {-1, -1}}, {}, false, -1});
        } catch (const std::bad_alloc &) {
            // Drawn without its owners.
            owners.clear();
        }
        const double from = arc.full ? 0 : arc.start, to = arc.full ? 0 : arc.end;
        for (size_t i = 0; i < owners.size(); ++i) {
            RlHlSegment &o = owners[i];
            if (i == 0)
                o.flags = arc.flags;
            for (int e = 0; e < 2; ++e) {
                const double angle = e == 0 ? from : to;
                o.end[e][0] = arc.centre[0] + arc.radius * std::cos(angle);
                o.end[e][1] = arc.centre[1] + arc.radius * std::sin(angle);
                o.end[e][2] = arc.depth;
                o.end[e][3] = 1;
            }
            o.next = i + 1 < owners.size() ? &owners[i + 1] : nullptr;
        }
        const RlHlSegment *first = owners.empty() ? nullptr : &owners.front();
        if (arc.full) {
            status |= RlHiddenLineOutputCircle(arc.primitive, arc.edge, flags, centre, arc.radius, first);
        } else if (arc.end - arc.start >= t / std::fabs(arc.radius)) {
            // An arc shorter than the tolerance's angle is left out.
            status |= RlHiddenLineOutputArc(arc.primitive, arc.edge, flags, centre, arc.radius, arc.start,
                                            arc.end, first);
        }
    }
    scene.arcs.clear();
    return status;
}
