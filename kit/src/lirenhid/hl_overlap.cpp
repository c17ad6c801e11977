// Overlap removal of the continuous style. Two different edges often
// project onto nearly one screen line (an edge shared by two primitives,
// an edge lying on a face), and drawing both draws the line twice. A new
// segment is compared with the filed segments along its line; those it
// overlaps are taken out of the grid, everything is cut at everyone
// else's ends, the pieces that cover one stretch are merged (the one drawn
// over the other keeps it as its coincident member) and every piece goes
// back into the grid in order along the line.
#include "hl_state.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

constexpr LtNat32 kClass2 = 0x2, kClass4 = 0x4;
constexpr LtNat32 kCopiedMask = 0xF873F3FF;
constexpr LtStatus kBothOut = 3;
// A candidate list grows by the pieces cut off its members; far beyond
// what cutting at the ends of a few segments makes, cutting stops (the
// rest is filed as it is, drawn maybe twice but never lost).
constexpr size_t kMostPieces = 256;

typedef LtStatus (*OverlapAccept)(const RlHlSegment *filed, const RlHlSegment *added);

void Range(const RlHlSegment &s, int a, double *low, double *high)
{
    *low = std::fmin(s.end[0][a], s.end[1][a]);
    *high = std::fmax(s.end[0][a], s.end[1][a]);
}

// The end with the lower coordinate along the axis (end 1 on a tie).
int LowerEnd(const RlHlSegment &s, int a)
{
    return s.end[1][a] > s.end[0][a] ? 0 : 1;
}

struct PixelBox
{
    double x0, x1, y0, y1;
};

PixelBox BoxOf(const RlHlScene &scene, const RlHlSegment &s)
{
    const double px = scene.grid.PixelsX(), py = scene.grid.PixelsY();
    return {std::trunc(std::fmin(s.end[0][0], s.end[1][0]) * px),
            std::trunc(std::fmax(s.end[0][0], s.end[1][0]) * px),
            std::trunc(std::fmin(s.end[0][1], s.end[1][1]) * py),
            std::trunc(std::fmax(s.end[0][1], s.end[1][1]) * py)};
}

// The pixel slack two segments are compared with: their class's, none
// for segments of different classes.
LtInt32 Slack(const RlHlSegment &a, const RlHlSegment &b)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    if ((a.flags & kClass2) && (b.flags & kClass2))
        return st->overlapSlack2;
    if ((a.flags & kClass4) && (b.flags & kClass4))
        return st->overlapSlack4;
    return 0;
}

// The other coordinate of a line at a value along the axis.
bool OtherAt(const RlHlLineForm &f, int a, double v, double *other)
{
    if (f.axis == a) {
        *other = f.intercept + f.slope * v;
        return true;
    }
    if (std::fabs(f.slope) < 1e-6)
        return false;
    *other = (v - f.intercept) / f.slope;
    return true;
}

// Moves end e of d to the point of c's line at value v along the axis,
// its depth, w and parameters interpolated alike.
void EndAt(const RlHlSegment &c, int a, double v, RlHlSegment &d, int e)
{
    const double span = c.end[1][a] - c.end[0][a];
    const double t = std::fabs(span) > 1e-6 ? (v - c.end[0][a]) / span : 0;
    double end[4], parameters[2];
    for (int k = 0; k < 4; ++k)
        end[k] = c.end[0][k] * (1 - t) + c.end[1][k] * t;
    end[a] = v;
    for (int k = 0; k < 2; ++k)
        parameters[k] = c.parameters[0][k] * (1 - t) + c.parameters[1][k] * t;
    std::copy(end, end + 4, d.end[e]);
    std::copy(parameters, parameters + 2, d.parameters[e]);
}

// The overlap removal of one new segment: the candidates taken out of the
// grid (L), the parts cut off them outside the new segment (O), the new
// segment's own pieces, and the final list filed in order along the line.
class Resolution
{
public:
    Resolution(RlHlScene &scene, uint32_t s, int axis, double h)
        : m_scene(scene), m_s(s), m_a(axis), m_h(h), m_q(h * 0.5)
    {}

    int Run(const std::vector<RlHlOverlapCandidate> &candidates);
    // After a failed allocation: everything taken out or made goes back
    // into the grid, or is drawn on its own when it cannot.
    void Restore();

private:
    RlHlSegment &Seg(uint32_t i) { return m_scene.segments[i]; }
    double Low(uint32_t i) { return std::fmin(Seg(i).end[0][m_a], Seg(i).end[1][m_a]); }
    double High(uint32_t i) { return std::fmax(Seg(i).end[0][m_a], Seg(i).end[1][m_a]); }
    bool Overlap(uint32_t a, uint32_t b, double d, double *low, double *high)
    {
        return RlHiddenLineOverlapInterval(Seg(a), m_a, Seg(b), d, low, high);
    }
    bool SameStretch(uint32_t a, uint32_t b, double d)
    {
        return std::fabs(Low(a) - Low(b)) <= d && std::fabs(High(a) - High(b)) <= d;
    }
    uint32_t Copy(uint32_t i);
    int Cut(uint32_t c, const double *k, const double *n, double d, std::vector<uint32_t> &cutOff);
    void SplitNew();
    // The entry of L, else of O, that covers the stretch of f within d
    // (removed from its list), or -1.
    int64_t TakeSame(uint32_t f, double d);
    void Final(uint32_t segment);
    void Reinsert();

    RlHlScene &m_scene;
    const uint32_t m_s;
    const int m_a;
    const double m_h, m_q;
    std::vector<uint32_t> m_l, m_o, m_pieces, m_final;
    // A part taken out of its list while it is being merged.
    int64_t m_held = -1;
};

uint32_t Resolution::Copy(uint32_t i)
{
    RlHlSegment copy = Seg(i);
    copy.inGrid = false;
    m_scene.segments.push_back(std::move(copy));
    return uint32_t(m_scene.segments.size() - 1);
}

// Cuts c at the values k and n along the axis (either may be absent):
// the parts below k and above n become new segments (with copies of c's
// coincident members cut the same way), added to cutOff; c keeps the
// middle. The number of new segments, 0 for no cut, -1 when the stretch
// from k to n misses c.
int Resolution::Cut(uint32_t c, const double *k, const double *n, double d, std::vector<uint32_t> &cutOff)
{
    const double low = Low(c), high = High(c);
    bool atK = false, atN = false;
    if (k) {
        if (*k >= high - d)
            return -1;
        atK = *k > low + d;
    }
    if (n) {
        if (*n <= low + d)
            return -1;
        atN = *n < high - d;
    }
    if (!atK && !atN)
        return 0;
    // Every allocation comes before c changes, so that a failure leaves
    // c whole (its parts made so far are never filed).
    cutOff.reserve(cutOff.size() + 2);
    uint32_t made[2] = {0, 0};
    int count = 0;
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? atK : atN))
            continue;
        const double v = side == 0 ? *k : *n;
        const uint32_t piece = Copy(c);
        std::vector<uint32_t> members;
        members.reserve(Seg(c).coincident.size());
        for (size_t m = 0; m < Seg(c).coincident.size(); ++m) {
            const uint32_t member = Copy(Seg(c).coincident[m]);
            const int lower = LowerEnd(Seg(member), m_a);
            EndAt(Seg(member), m_a, v, Seg(member), side == 0 ? 1 - lower : lower);
            members.push_back(member);
        }
        const int lower = LowerEnd(Seg(piece), m_a);
        EndAt(Seg(piece), m_a, v, Seg(piece), side == 0 ? 1 - lower : lower);
        Seg(piece).coincident = std::move(members);
        made[count++] = piece;
    }
    for (int i = 0; i < count; ++i)
        cutOff.push_back(made[i]);
    auto trim = [&](uint32_t i) {
        const int lower = LowerEnd(Seg(i), m_a);
        if (atK)
            EndAt(Seg(i), m_a, *k, Seg(i), lower);
        if (atN)
            EndAt(Seg(i), m_a, *n, Seg(i), 1 - lower);
    };
    for (uint32_t member : Seg(c).coincident)
        trim(member);
    trim(c);
    return count;
}

int64_t Resolution::TakeSame(uint32_t f, double d)
{
    for (std::vector<uint32_t> *list : {&m_l, &m_o})
        for (size_t i = 0; i < list->size(); ++i) {
            const uint32_t g = (*list)[i];
            double low, high;
            if (Overlap(f, g, m_q, &low, &high) && SameStretch(f, g, d)) {
                list->erase(list->begin() + ptrdiff_t(i));
                return g;
            }
        }
    return -1;
}

// Into the final list, ordered along the axis: before the first entry
// that begins beyond the segment's end.
void Resolution::Final(uint32_t segment)
{
    const double high = High(segment);
    auto at = std::find_if(m_final.begin(), m_final.end(), [&](uint32_t f) { return Low(f) + m_h > high; });
    m_final.insert(at, segment);
}

void Resolution::Reinsert()
{
    for (size_t i = 0; i < m_final.size(); ++i) {
        const RlHlSegment &f = Seg(m_final[i]);
        if (std::fabs(f.end[0][0] - f.end[1][0]) >= m_h || std::fabs(f.end[0][1] - f.end[1][1]) >= m_h)
            RlHiddenLineSegmentEnter(m_scene, m_final[i]);
    }
    m_final.clear();
}

// Splits the new segment where a candidate's end lies strictly inside it:
// the pieces from its lower end up to the last such place are new
// segments (the last made first in the list), the new segment keeps the
// rest.
void Resolution::SplitNew()
{
    const double low = Low(m_s), high = High(m_s), span = high - low;
    const double g = m_q * 0.1;
    std::vector<double> ts;
    for (const std::vector<uint32_t> *list : {&m_l, &m_o})
        for (uint32_t c : *list) {
            double a, b;
            if (!Overlap(m_s, c, m_q, &a, &b) || !(High(c) - Low(c) > m_q))
                continue;
            for (double v : {Low(c), High(c)}) {
                if (!(v > low && v < high))
                    continue;
                const double t = span > 1e-6 ? (v - low) / span : 0;
                if (!(t > g && t < 1 - g))
                    continue;
                if (std::any_of(ts.begin(), ts.end(), [&](double u) { return std::fabs(u - t) <= g; }))
                    continue;
                ts.insert(std::upper_bound(ts.begin(), ts.end(), t), t);
            }
        }
    if (ts.empty())
        return;
    const RlHlSegment whole = Seg(m_s);
    const int lower = LowerEnd(whole, m_a);
    m_pieces.reserve(ts.size());
    double from = low;
    for (double t : ts) {
        const double to = low + t * span;
        const uint32_t piece = Copy(m_s);
        RlHlSegment &p = Seg(piece);
        p.coincident.clear();
        EndAt(whole, m_a, from, p, lower);
        EndAt(whole, m_a, to, p, 1 - lower);
        m_pieces.insert(m_pieces.begin(), piece);
        from = to;
    }
    EndAt(whole, m_a, from, Seg(m_s), lower);
}

int Resolution::Run(const std::vector<RlHlOverlapCandidate> &candidates)
{
    m_l.reserve(candidates.size());
    bool bothOut = false;
    for (const RlHlOverlapCandidate &c : candidates) {
        RlHiddenLineSegmentTake(m_scene, c.segment);
        m_l.push_back(c.segment);
        bothOut = bothOut || c.code == kBothOut;
    }
    if (bothOut) {
        // Those answered 3 go with the new one; the others go back.
        m_final.reserve(m_l.size());
        for (const RlHlOverlapCandidate &c : candidates)
            if (c.code != kBothOut)
                Final(c.segment);
        m_l.clear();
        Reinsert();
        return -1;
    }

    // Candidates cut at each other's ends where they overlap over the new
    // segment; those then covering one stretch are merged.
    for (size_t i = 0; i < m_l.size(); ++i)
        for (size_t j = i + 1; j < m_l.size() && m_l.size() < kMostPieces; ++j) {
            const uint32_t c1 = m_l[i], c2 = m_l[j];
            double a, b, w, z;
            if (!Overlap(m_s, c1, m_q, &a, &b))
                break;
            if (!Overlap(c1, c2, m_q, &w, &z) || !(w + m_q < b && z - m_q > a))
                continue;
            // Snapped to the end it comes from: the new segment's, else
            // the first candidate's, else the second's.
            double k = std::fmax(w, a), n = std::fmin(b, z);
            for (double v : {Low(m_s), Low(c1), Low(c2)})
                if (std::fabs(k - v) <= m_q) {
                    k = v;
                    break;
                }
            for (double v : {High(m_s), High(c1), High(c2)})
                if (std::fabs(n - v) <= m_q) {
                    n = v;
                    break;
                }
            Cut(c2, &k, &n, m_q, m_l);
            Cut(c1, &k, &n, m_q, m_l);
        }
    for (size_t i = 0; i < m_l.size(); ++i)
        for (size_t j = i + 1; j < m_l.size(); ++j) {
            const uint32_t r = m_l[i], m = m_l[j];
            RlHlLineForm form;
            if (!RlHiddenLineLineForm(Seg(m), &form) || (form.axis != m_a && !(std::fabs(form.slope) > 1e-6)))
                continue;
            if (!SameStretch(r, m, m_q))
                continue;
            if (RlHiddenLineSegmentPrecedes(Seg(r), Seg(m))) {
                RlHiddenLineSegmentMerge(m_scene, r, m, m_q);
                m_l.erase(m_l.begin() + ptrdiff_t(j--));
            } else {
                RlHiddenLineSegmentMerge(m_scene, m, r, m_q);
                m_l.erase(m_l.begin() + ptrdiff_t(i--));
                break;
            }
        }

    // The candidates cut at the new segment's ends, the parts outside it
    // set aside; the new segment cut at the candidates' ends inside it.
    Seg(m_s).flags &= kCopiedMask;
    for (uint32_t c : m_l)
        Seg(c).flags &= kCopiedMask;
    const double low = Low(m_s), high = High(m_s);
    for (uint32_t c : m_l) {
        double a, b;
        if (Overlap(m_s, c, m_q, &a, &b))
            Cut(c, &low, &high, m_q, m_o);
    }
    SplitNew();

    // Each piece of the new segment merged with the candidate part that
    // covers it, whichever is drawn over the other keeping it.
    while (!m_pieces.empty()) {
        // Room in the final list first: from taking a part out of its list
        // to filing what survives nothing may fail.
        m_final.reserve(m_final.size() + 1);
        uint32_t survivor = m_pieces.front();
        const int64_t g = TakeSame(survivor, m_q);
        if (g >= 0) {
            const uint32_t other = uint32_t(g);
            m_held = other;
            if (RlHiddenLineSegmentPrecedes(Seg(other), Seg(survivor))) {
                RlHiddenLineSegmentMerge(m_scene, other, survivor, m_q);
                survivor = other;
            } else {
                RlHiddenLineSegmentMerge(m_scene, survivor, other, m_q);
            }
            m_held = -1;
        }
        Final(survivor);
        m_pieces.erase(m_pieces.begin());
    }
    int answer = 1;
    m_final.reserve(m_final.size() + 1);
    const int64_t g = TakeSame(m_s, m_h);
    if (g >= 0) {
        const uint32_t other = uint32_t(g);
        m_held = other;
        if (RlHiddenLineSegmentPrecedes(Seg(other), Seg(m_s))) {
            answer = RlHiddenLineSegmentMerge(m_scene, other, m_s, m_h) ? 0 : -1;
            m_held = -1;
            Final(other);
        } else {
            RlHiddenLineSegmentMerge(m_scene, m_s, other, m_h);
            m_held = -1;
        }
    }
    for (std::vector<uint32_t> *list : {&m_l, &m_o}) {
        while (!list->empty()) {
            Final(list->front());
            list->erase(list->begin());
        }
    }
    Reinsert();
    return answer;
}

void Resolution::Restore()
{
    auto restore = [&](uint32_t i) {
        if (Seg(i).inGrid)
            return;
        try {
            RlHiddenLineSegmentEnter(m_scene, i);
        } catch (const std::bad_alloc &) {
            const RlHlSegment &lone = Seg(i);
            std::vector<const double *> points = {lone.end[0], lone.end[1]};
            std::vector<const double *> parameters = {lone.parameters[0], lone.parameters[1]};
            RlHiddenLineOutputPolyline(lone.primitive, lone.edge, lone.flags & kCopiedMask, points,
                                       parameters);
        }
    };
    for (const std::vector<uint32_t> *list : {&m_l, &m_o, &m_pieces, &m_final})
        for (uint32_t i : *list)
            restore(i);
    if (m_held >= 0)
        restore(uint32_t(m_held));
}

// The candidate code of a filed segment t for the new segment s along
// axis a (0 for none); s's pixel box is given.
LtStatus CandidateCode(const RlHlScene &scene, const RlHlSegment &s, const PixelBox &bs, int a,
                       const RlHlSegment &t, double h)
{
    // Cheapest first: a segment that does not reach over the new one along
    // the axis is none.
    if (!(std::fmax(t.end[0][a], t.end[1][a]) > std::fmin(s.end[0][a], s.end[1][a]) + h &&
          std::fmin(t.end[0][a], t.end[1][a]) < std::fmax(s.end[0][a], s.end[1][a]) - h))
        return 0;
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    auto accept = reinterpret_cast<OverlapAccept>(st->slots[LI_CALLBACK_HL_OVERLAP_ACCEPT - 0x190001]);
    const LtInt32 slack = Slack(s, t) + (accept ? 1 : 0);
    const PixelBox bt = BoxOf(scene, t);
    if (bs.x0 - bt.x1 > slack || bt.x0 - bs.x1 > slack || bs.y0 - bt.y1 > slack || bt.y0 - bs.y1 > slack)
        return 0;
    double low, high;
    if (!RlHiddenLineOverlapInterval(s, a, t, h, &low, &high) ||
        !RlHiddenLineLinesNearCoincident(scene, a, low, high, s, t, h, slack))
        return 0;
    return accept ? accept(&t, &s) : 1;
}

} // namespace

bool RlHiddenLineLineForm(const RlHlSegment &s, RlHlLineForm *form)
{
    const double dx = s.end[1][0] - s.end[0][0], dy = s.end[1][1] - s.end[0][1];
    if (std::fabs(dx) > std::fabs(dy)) {
        if (!(std::fabs(dx) >= 1e-6))
            return false;
        const double slope = dy / dx;
        *form = {0, slope, s.end[0][1] - slope * s.end[0][0]};
    } else {
        if (!(std::fabs(dy) >= 1e-6))
            return false;
        const double slope = dx / dy;
        *form = {1, slope, s.end[0][0] - slope * s.end[0][1]};
    }
    return true;
}

bool RlHiddenLineOverlapInterval(const RlHlSegment &a, int axis, const RlHlSegment &b, double d, double *low,
                                 double *high)
{
    RlHlLineForm form;
    if (!RlHiddenLineLineForm(b, &form) || (form.axis != axis && std::fabs(form.slope) < 1e-6))
        return false;
    double aLow, aHigh, bLow, bHigh;
    Range(a, axis, &aLow, &aHigh);
    Range(b, axis, &bLow, &bHigh);
    if (!(aLow + d < bHigh && aHigh - d > bLow))
        return false;
    *low = std::fmax(aLow, bLow);
    *high = std::fmin(aHigh, bHigh);
    return true;
}

bool RlHiddenLineLinesNearCoincident(const RlHlScene &scene, int a, double low, double high,
                                     const RlHlSegment &s, const RlHlSegment &t, double h, LtInt32 slack)
{
    RlHlLineForm fs, ft;
    if (!RlHiddenLineLineForm(s, &fs) || !RlHiddenLineLineForm(t, &ft))
        return false;
    double os[2], ot[2];
    const double at[2] = {low, high};
    for (int k = 0; k < 2; ++k)
        if (!OtherAt(fs, a, at[k], &os[k]) || !OtherAt(ft, a, at[k], &ot[k]))
            return false;
    // Whole and fractional pixels between the lines across the axis.
    const double pixels = a == 0 ? scene.grid.PixelsY() : scene.grid.PixelsX();
    double whole = 0, fraction = 0;
    for (int k = 0; k < 2; ++k) {
        whole = std::fmax(whole, std::fabs(std::trunc(os[k] * pixels) - std::trunc(ot[k] * pixels)));
        fraction = std::fmax(fraction, std::fabs(os[k] - ot[k]) * pixels);
    }
    if (!(whole <= slack) && !(slack == 0 && whole == 1 && fraction < 0.5))
        return false;
    if (whole == 0)
        return true;
    // Parallel lines a pixel or more apart are two lines; the slack takes
    // in only lines meeting at a shallow angle.
    const double ss = fs.axis == a ? fs.slope : 1 / fs.slope, st = ft.axis == a ? ft.slope : 1 / ft.slope;
    if (std::fabs(ss - st) < h)
        return false;
    if (!(s.flags & kClass2) && !(t.flags & kClass2) && s.primitive == t.primitive)
        return true;
    if (whole > 1)
        for (int e = 0; e < 2; ++e)
            if (RlHiddenLinePointInsideSegment(t.end[e], s.end[0], s.end[1], h) ||
                RlHiddenLinePointInsideSegment(s.end[e], t.end[0], t.end[1], h))
                return false;
    const RlHiddenLineState *st2 = RlHiddenLineStateGet();
    if ((fraction < 1.0 && st2->classifyAll) || fraction < 0.75)
        return true;
    const double sLow = std::fmin(s.end[0][2], s.end[1][2]), sHigh = std::fmax(s.end[0][2], s.end[1][2]);
    const double tLow = std::fmin(t.end[0][2], t.end[1][2]), tHigh = std::fmax(t.end[0][2], t.end[1][2]);
    return std::fabs(sHigh - tLow) <= 0.05 && std::fabs(tHigh - sLow) <= 0.05;
}

void RlHiddenLineOverlapSearch(RlHlScene &scene, uint32_t segment, std::vector<RlHlOverlapCandidate> &out)
{
    out.clear();
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    const RlHlBucketGrid &g = scene.grid;
    const RlHlSegment &s = scene.segments[segment];
    RlHlLineForm form;
    if (!g.IsSetUp() || !RlHiddenLineLineForm(s, &form))
        return;
    const double h = double(st->chainTolerance) * 0.5;
    const int a = form.axis;
    const PixelBox box = BoxOf(scene, s);
    // The band's half-width in buckets: what the largest slack spans.
    int32_t radius = 1;
    const double width = g.PixelsX(), height = g.PixelsY();
    if (width > 0 && height > 0)
        for (LtInt32 slack : {st->overlapSlack2, st->overlapSlack4}) {
            const double k = double(std::max<LtInt32>(slack, 0));
            radius = std::max(radius, int32_t(std::min(k * g.Columns() / width, 1e6)) + 1);
            radius = std::max(radius, int32_t(std::min(k * g.Rows() / height, 1e6)) + 1);
        }
    // A filed segment overlapping the new one has an end over it, or
    // reaches over all of it and has its lower end below it, no further
    // than the longest filed segment is long.
    double low, high;
    Range(s, a, &low, &high);
    const double reach = g.Reach(a) + h;
    const uint32_t along = a == 0 ? g.Columns() : g.Rows(), across = a == 0 ? g.Rows() : g.Columns();
    auto cellAlong = [&](double v) { return a == 0 ? g.Column(v) : g.Row(v); };
    auto cellAcross = [&](double v) { return a == 0 ? g.Row(v) : g.Column(v); };
    auto start = [&](uint32_t c) { return a == 0 ? g.ColumnStart(c) : g.RowStart(c); };
    const uint32_t first = cellAlong(low - reach), last = cellAlong(high + h);
    const uint32_t own = cellAlong(low);
    for (uint32_t c = first; c <= last && c <= along; ++c) {
        if ((a == 0 ? g.ColumnCount(c) : g.RowCount(c)) == 0)
            continue;
        // Below the new segment only a segment whose lower end lies in
        // this cell and that is long enough to reach it can overlap it.
        if (c < own && g.ReachFrom(a, c) + h < low - start(c + 1))
            continue;
        // The line's other coordinate over this cell, and the band
        // around it.
        const double v0 = std::fmax(start(c), low - reach);
        const double v1 = std::fmax(v0, std::fmin(c < along ? start(c + 1) : v0, high + h));
        const double o0 = form.intercept + form.slope * v0, o1 = form.intercept + form.slope * v1;
        const uint32_t r0 = cellAcross(std::fmin(o0, o1)), r1 = cellAcross(std::fmax(o0, o1));
        const uint32_t from = r0 > uint32_t(radius) ? r0 - uint32_t(radius) : 0;
        const uint32_t to = std::min<uint64_t>(uint64_t(r1) + uint32_t(radius), across);
        for (uint32_t r = from; r <= to; ++r) {
            const uint32_t column = a == 0 ? c : r, row = a == 0 ? r : c;
            if ((a == 0 ? g.RowCount(r) : g.ColumnCount(r)) == 0 || !g.HasBucket(column, row))
                continue;
            bool ended = false;
            for (int e = 0; e < 2 && !ended; ++e)
                for (int64_t at = g.Head(column, row, e); at >= 0 && !ended; at = g.Next(uint32_t(at), e)) {
                    const uint32_t t = uint32_t(at);
                    if (t == segment ||
                        std::any_of(out.begin(), out.end(),
                                    [&](const RlHlOverlapCandidate &k) { return k.segment == t; }))
                        continue;
                    const LtStatus code = CandidateCode(scene, s, box, a, scene.segments[t], h);
                    if (code == 0)
                        continue;
                    out.insert(out.begin(), RlHlOverlapCandidate{t, code});
                    // Both to be left out: the rest of the bucket is not
                    // looked at.
                    ended = code == kBothOut;
                }
        }
    }
}

int RlHiddenLineOverlapsRemove(RlHlScene &scene, uint32_t segment)
{
    RlHlLineForm form;
    if (!RlHiddenLineLineForm(scene.segments[segment], &form))
        return -1;
    std::vector<RlHlOverlapCandidate> candidates;
    RlHiddenLineOverlapSearch(scene, segment, candidates);
    if (candidates.empty())
        return 1;
    Resolution resolution(scene, segment, form.axis, double(RlHiddenLineStateGet()->chainTolerance) * 0.5);
    try {
        return resolution.Run(candidates);
    } catch (const std::bad_alloc &) {
        resolution.Restore();
        throw;
    }
}
