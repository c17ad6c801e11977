// Admission of the continuous style's segments into the endpoint grid and
// the chain pass: a segment shorter than half the chaining tolerance is
// dropped, one that repeats a filed segment end for end on the screen is
// merged with it (the visible, else the nearer one is drawn and keeps the
// other as its coincident member; at another depth the other is left
// out), and every other one is filed at both ends. The chain pass then takes the segments
// out of the grid as chains: from a start segment it goes on at each open
// end while exactly one segment of the same object and visibility meets
// that end within the tolerance, stops at junctions (three or more ends at
// a point) and free ends, marks the chain's ends, and draws the chain as
// one polyline.
#include "hl_state.h"

#include "ge_model.h"
#include "ligeom.h"
#include "liview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>

namespace
{

constexpr LtNat32 kClass2 = 0x2, kClass4 = 0x4;
constexpr LtNat32 kForward = 0x400, kBackward = 0x800;
constexpr LtNat32 kTouch[2] = {0x800000, 0x1000000};
constexpr LtNat32 kStop[2] = {0x2000000, 0x4000000};
constexpr LtNat32 kClosed = 0x1800000;
constexpr LtNat32 kCopiedMask = 0xF873F3FF;

// End codes of a chain's extension.
enum : int
{
    kStopped = 1,
    kFree = 2,
    kJunction = 3,
    // Several segments meet, or the last segment overlaps another (in the
    // classify-all mode).
    kMeets = 4,
};

constexpr LtNat32 kNormalised = 0x40000;

bool ClassifyAll()
{
    return RlHiddenLineStateGet()->classifyAll != 0;
}

double ChainTolerance()
{
    return double(RlHiddenLineStateGet()->chainTolerance) * 0.1;
}

bool Near(const double *a, const double *b, double t)
{
    return std::fabs(a[0] - b[0]) < t && std::fabs(a[1] - b[1]) < t;
}

double Squared(const double *a, const double *b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

void Insert(RlHlScene &scene, uint32_t index)
{
    RlHlSegment &s = scene.segments[index];
    scene.grid.Insert(index, 0, s.end[0][0], s.end[0][1]);
    try {
        scene.grid.Insert(index, 1, s.end[1][0], s.end[1][1]);
    } catch (...) {
        // Filed at both ends or at neither.
        scene.grid.Remove(index, 0, s.end[0][0], s.end[0][1]);
        throw;
    }
    scene.grid.NoteReach(s.end[0], s.end[1]);
    s.inGrid = true;
}

// A segment end met by a continuation search, as the end of it that
// touches the point searched from.
struct Met
{
    uint32_t segment;
    int nearEnd;
};

// The continuation searches of the chain pass, kept by the point searched
// from. The segments a search counts at a point stay what a new search
// would count until one of them leaves the grid: one that was not counted
// repeats one that was, and nothing is filed while the pass runs, so every
// end within reach was marked touched by the first search. Without this a
// point where many segments end (copies of one part kept with both repeat
// removals off) is searched once per segment ending there, each search
// visiting them all.
class SearchMemo
{
public:
    struct Point
    {
        double x, y;
        bool operator==(const Point &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    };
    struct PointHash
    {
        size_t operator()(const Point &p) const
        {
            uint64_t a, b;
            std::memcpy(&a, &p.x, sizeof a);
            std::memcpy(&b, &p.y, sizeof b);
            return size_t((a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2)));
        }
    };
    struct Search
    {
        std::vector<Met> met;
        bool current = false;
    };
    static constexpr size_t kCrowded = 16;

    Search &At(const double *p) { return m_points[Point{p[0], p[1]}]; }
    void Counted(const double *p, const std::vector<Met> &met)
    {
        for (const Met &m : met)
            m_counting[m.segment].push_back(Point{p[0], p[1]});
    }
    // A segment leaves the grid: the searches that counted it are done again.
    void Taken(uint32_t segment)
    {
        if (m_counting.empty())
            return;
        auto at = m_counting.find(segment);
        if (at == m_counting.end())
            return;
        for (const Point &p : at->second) {
            auto search = m_points.find(p);
            if (search != m_points.end())
                search->second.current = false;
        }
        m_counting.erase(at);
    }

private:
    std::unordered_map<Point, Search, PointHash> m_points;
    std::unordered_map<uint32_t, std::vector<Point>> m_counting;
};

// The chain pass's searches while it runs.
SearchMemo *g_memo = nullptr;

void Take(RlHlScene &scene, uint32_t index)
{
    if (g_memo)
        g_memo->Taken(index);
    RlHlSegment &s = scene.segments[index];
    for (int e = 0; e < 2; ++e)
        scene.grid.Remove(index, e, s.end[e][0], s.end[e][1]);
    s.inGrid = false;
}

// The filed segment that repeats a segment end for end on the screen
// (either way round, at any depth), or -1.
int64_t Repeated(const RlHlScene &scene, const RlHlSegment &s, double t)
{
    std::vector<std::pair<uint32_t, int>> near;
    scene.grid.EndsNear(s.end[0][0], s.end[0][1], near);
    for (const auto &[other, e] : near) {
        const RlHlSegment &o = scene.segments[other];
        if (Near(o.end[e], s.end[0], t) && Near(o.end[1 - e], s.end[1], t))
            return other;
    }
    return -1;
}

// A chain being built: its segments from head to tail, each with the end
// it is drawn from.
struct Chain
{
    std::deque<uint32_t> segments;
    std::deque<int> from;
    _LtPrimitive *primitive;
    bool hidden;
    // The chaining radius of the chain's class, in buckets.
    int32_t radius = 0;
    // The second identity the chain goes by: its first segment's first
    // coincident member's, else the first other object's it meets across a
    // gap (none until then).
    bool secondarySet = false;
    _LtPrimitive *secondary = nullptr;
    LtNat32 secondaryFlags = 0, secondaryEdge = 0;
    LtNat32 firstFlags = 0, firstEdge = 0;
    // The first segment and its coincident members as the chain's copies
    // (objects and copied flags), after its set was made consistent.
    std::vector<RlHlJoinRecord> copies{};
};

// A segment and its coincident members as join-test records.
std::vector<RlHlJoinRecord> CopiesOf(const RlHlScene &scene, const RlHlSegment &s)
{
    std::vector<RlHlJoinRecord> out;
    out.reserve(1 + s.coincident.size());
    out.push_back({s.primitive, s.flags & kCopiedMask});
    for (uint32_t m : s.coincident)
        out.push_back({scene.segments[m].primitive, scene.segments[m].flags & kCopiedMask});
    return out;
}

// Whether a segment's coincident set (made consistent first) is the
// chain's: as many members, a seen one in both or in neither, and each of
// the segment's with a copy of the chain of its object and visibility.
bool SetsEqual(RlHlScene &scene, const Chain &chain, uint32_t index)
{
    RlHiddenLineCoincidentNormalise(scene, index, ChainTolerance());
    const std::vector<RlHlJoinRecord> set = CopiesOf(scene, scene.segments[index]);
    if (set.size() != chain.copies.size())
        return false;
    auto seen = [](const std::vector<RlHlJoinRecord> &l) {
        return std::any_of(l.begin(), l.end(),
                           [](const RlHlJoinRecord &r) { return (r.flags & kRlHlVisible) != 0; });
    };
    if (seen(set) != seen(chain.copies))
        return false;
    for (const RlHlJoinRecord &m : set)
        if (std::none_of(chain.copies.begin(), chain.copies.end(), [&](const RlHlJoinRecord &c) {
                return c.primitive == m.primitive && (c.flags & kRlHlHidden) == (m.flags & kRlHlHidden);
            }))
            return false;
    return true;
}

// Whether a segment may continue the chain: its object or its first
// coincident member's is the chain's (or, once the chain has a second
// identity, either is that one's), and it is as visible as the chain.
bool SameIdentity(const RlHlScene &scene, const Chain &chain, const RlHlSegment &t)
{
    const RlHlSegment *m = t.coincident.empty() ? nullptr : &scene.segments[t.coincident[0]];
    const bool owner =
        t.primitive == chain.primitive || (!chain.secondarySet && m && m->primitive == chain.primitive) ||
        (chain.secondarySet && (t.primitive == chain.secondary || (m && m->primitive == chain.secondary)));
    const bool chainHidden =
        chain.hidden && (!chain.secondarySet || (chain.secondaryFlags & kRlHlHidden) != 0);
    const bool hidden = (t.flags & kRlHlHidden) != 0 && (!m || (m->flags & kRlHlHidden) != 0);
    return owner && hidden == chainHidden;
}

// Whether T, touching the current segment's exit end x with its end i,
// folds back along it: its far end lies on the current segment's line, no
// farther on than the exit end.
bool FoldsBack(const RlHlSegment &s, int x, const RlHlSegment &t, int i, double tolerance)
{
    const double *n = s.end[1 - x], *p = s.end[x], *f = t.end[1 - i];
    const double dx = p[0] - n[0], dy = p[1] - n[1];
    const double length = std::hypot(dx, dy);
    if (!(length > 0))
        return false;
    const double along = ((f[0] - p[0]) * dx + (f[1] - p[1]) * dy) / length;
    const double across = std::fabs((f[0] - p[0]) * dy - (f[1] - p[1]) * dx) / length;
    return along < tolerance && across < tolerance;
}

// Whether T, entered at its end i, runs on from S (entered at its end n and
// left at x) in the direction S runs, along S's larger extent: both its
// ends beyond S's by more than the tolerance.
bool ContinuesForward(const RlHlSegment &s, int x, const RlHlSegment &t, int i, double tolerance)
{
    const double *n = s.end[1 - x], *p = s.end[x], *near = t.end[i], *far = t.end[1 - i];
    const int a = std::fabs(p[1] - n[1]) > std::fabs(p[0] - n[0]) ? 1 : 0;
    if (p[a] > n[a])
        return far[a] > near[a] && far[a] > p[a] + tolerance && near[a] > n[a] + tolerance;
    return far[a] < near[a] && far[a] < p[a] - tolerance && near[a] < n[a] - tolerance;
}

// Whether the open end x of S and end i of T may be taken as one point: ends
// of one edge of one object must lie within the tolerance, any others may
// lie apart.
bool EndsCoincide(const RlHlScene &scene, const RlHlSegment &s, int x, const RlHlSegment &t, int i,
                  double tolerance)
{
    auto same = [](const RlHlSegment &a, const RlHlSegment &b) {
        return a.primitive == b.primitive && a.edge == b.edge;
    };
    const RlHlSegment *sm = s.coincident.empty() ? nullptr : &scene.segments[s.coincident[0]];
    const RlHlSegment *tm = t.coincident.empty() ? nullptr : &scene.segments[t.coincident[0]];
    const bool one =
        same(s, t) || (!sm && tm && same(s, *tm)) || (sm && same(*sm, t)) || (sm && tm && same(*sm, *tm));
    if (!one)
        return true;
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(s.end[x][k] - t.end[i][k]) <= tolerance))
            return false;
    return true;
}

// A segment that may continue a chain across a gap, sorted by distance.
struct Candidate
{
    uint32_t segment;
    int touching;
    double distance;
    // How the candidate lies against the current segment S: 4 when it
    // shares S's end of its list's index, 3 when that end lies inside it,
    // 1 (2) when its end 0 (1) lies inside S, 0 otherwise.
    int quality = 0;
};

void AddCandidate(std::vector<Candidate> &list, const Candidate &c)
{
    for (auto at = list.begin(); at != list.end(); ++at)
        if (at->segment == c.segment) {
            if (at->touching == c.touching || !(c.distance < at->distance))
                return;
            list.erase(at);
            break;
        }
    auto place = list.begin();
    while (place != list.end() && !(place->distance > c.distance))
        ++place;
    list.insert(place, c);
}

// Every bucket at Chebyshev distance k from (column, row) inside the grid:
// the right column downwards, the bottom row leftwards, the left column
// upwards and the top row rightwards, each once.
void Ring(const RlHlBucketGrid &g, uint32_t column, uint32_t row, int32_t k,
          std::vector<std::pair<uint32_t, uint32_t>> &out)
{
    out.clear();
    const int64_t c = column, r = row, cMax = g.Columns(), rMax = g.Rows();
    auto put = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x <= cMax && y <= rMax)
            out.push_back({uint32_t(x), uint32_t(y)});
    };
    if (k == 0) {
        put(c, r);
        return;
    }
    for (int64_t y = r - k; y <= r + k; ++y)
        put(c + k, y);
    for (int64_t x = c + k - 1; x >= c - k; --x)
        put(x, r + k);
    for (int64_t y = r + k - 1; y >= r - k; --y)
        put(c - k, y);
    for (int64_t x = c - k + 1; x <= c + k - 1; ++x)
        put(x, r - k);
}

// How many rings around an open end the gap search visits: enough to reach
// the chaining radii, at least one.
int32_t RingCount(const RlHlBucketGrid &g)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    int64_t count = 1;
    const double w = g.PixelsX(), h = g.PixelsY();
    if (w > 0 && h > 0)
        for (int32_t radius : {st->chainRadius2, st->chainRadius4}) {
            count = std::max<int64_t>(count, int64_t(std::max(radius, 0) * double(g.Columns()) / w) + 1);
            count = std::max<int64_t>(count, int64_t(std::max(radius, 0) * double(g.Rows()) / h) + 1);
        }
    return int32_t(std::min<int64_t>(count, 1000));
}

// How candidate T lies against S, measured at S's end i.
int Quality(const RlHlSegment &s, int i, const RlHlSegment &t)
{
    for (int e = 0; e < 2; ++e)
        if (std::fabs(t.end[e][0] - s.end[i][0]) <= 1e-6 && std::fabs(t.end[e][1] - s.end[i][1]) <= 1e-6 &&
            std::fabs(t.end[e][2] - s.end[i][2]) <= 1e-6)
            return 4;
    if (RlHiddenLinePointInsideSegment(s.end[i], t.end[0], t.end[1], 1e-6))
        return 3;
    if (RlHiddenLinePointInsideSegment(t.end[0], s.end[0], s.end[1], 1e-6))
        return 1;
    if (RlHiddenLinePointInsideSegment(t.end[1], s.end[0], s.end[1], 1e-6))
        return 2;
    return 0;
}

// The candidates that may continue the chain across a gap at end x of S:
// ends in the buckets around it, no farther than the chain's radius from
// its bucket, that nothing else touches, of the chain's object and
// visibility, running on from S.
void GatherAcrossGap(RlHlScene &scene, const Chain &chain, uint32_t current, int x,
                     std::vector<Candidate> &out)
{
    out.clear();
    const RlHlBucketGrid &g = scene.grid;
    const double t = ChainTolerance();
    RlHlSegment &s = scene.segments[current];
    const double *p = s.end[x];
    const uint32_t column = g.Column(p[0]), row = g.Row(p[1]);
    const int32_t rings = RingCount(g), radius = std::max(chain.radius, 0);
    std::vector<std::pair<uint32_t, uint32_t>> buckets;
    std::vector<std::pair<uint32_t, int>> near;
    for (int32_t k = 0; k <= rings; ++k) {
        Ring(g, column, row, k, buckets);
        for (const auto &[c, r] : buckets) {
            if (std::llabs(int64_t(c) - int64_t(column)) > radius ||
                std::llabs(int64_t(r) - int64_t(row)) > radius)
                continue;
            for (int i : {1 - x, x}) {
                for (int64_t at = g.Head(c, r, i); at >= 0; at = g.Next(uint32_t(at), i)) {
                    const uint32_t other = uint32_t(at);
                    if (other == current)
                        continue;
                    RlHlSegment &o = scene.segments[other];
                    if (o.flags & (kTouch[i] | kStop[i]))
                        continue;
                    // Another end of this bucket at this one: it is a
                    // meeting point, not a free end.
                    bool touched = false;
                    g.EndsNear(o.end[i][0], o.end[i][1], near);
                    for (const auto &[u, j] : near) {
                        RlHlSegment &w = scene.segments[u];
                        if (u == other || g.Column(w.end[j][0]) != c || g.Row(w.end[j][1]) != r)
                            continue;
                        const double d0 = std::hypot(w.end[0][0] - o.end[i][0], w.end[0][1] - o.end[i][1]);
                        const double d1 = std::hypot(w.end[1][0] - o.end[i][0], w.end[1][1] - o.end[i][1]);
                        if (std::fmin(d0, d1) < t && (d0 < d1 ? 0 : 1) == j) {
                            w.flags |= kTouch[j];
                            touched = true;
                        }
                    }
                    if (touched) {
                        o.flags |= kTouch[i];
                        continue;
                    }
                    if (!(ClassifyAll() ? SetsEqual(scene, chain, other) : SameIdentity(scene, chain, o)) ||
                        !EndsCoincide(scene, s, x, o, i, t) || !ContinuesForward(s, x, o, i, t))
                        continue;
                    AddCandidate(out, {other, i, std::hypot(o.end[i][0] - p[0], o.end[i][1] - p[1]),
                                       Quality(s, i, o)});
                }
            }
        }
    }
}

// The join test between the chain (its first segment's identity and its
// second one) and a candidate with its first coincident member.
LtNat32 Join(const RlHlScene &scene, const Chain &chain, const RlHlSegment &o)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    const RlHlSegment &first = scene.segments[chain.segments.front()];
    if (auto test = reinterpret_cast<LtNat32 (*)(const RlHlSegment *, const RlHlSegment *)>(
            st->slots[0x190001 - 0x190001]))
        return test(&first, &o);
    if (ClassifyAll()) {
        // Every copy of the chain against every copy of the candidate's set.
        const std::vector<RlHlJoinRecord> copies = CopiesOf(scene, o);
        return RlHiddenLineJoinTestLists(chain.copies.data(), chain.copies.size(), copies.data(),
                                         copies.size());
    }
    const RlHlJoinRecord side[2] = {{chain.primitive, chain.firstFlags},
                                    {chain.secondary, chain.secondaryFlags}};
    RlHlJoinRecord copies[2] = {{o.primitive, o.flags & kCopiedMask}, {nullptr, 0}};
    size_t count = 1;
    if (!o.coincident.empty()) {
        const RlHlSegment &m = scene.segments[o.coincident[0]];
        copies[1] = {m.primitive, m.flags & kCopiedMask};
        count = 2;
    }
    return RlHiddenLineJoinTestLists(side, chain.secondarySet ? 2 : 1, copies, count);
}

// Whether the join test takes one of the candidates (the first it does not
// refuse outright, none after a "never").
bool AnyJoins(const RlHlScene &scene, const Chain &chain, const std::vector<Candidate> &candidates)
{
    for (const Candidate &c : candidates) {
        const LtNat32 join = Join(scene, chain, scene.segments[c.segment]);
        if (join == 5)
            return false;
        if (join >= 1 && join <= 4)
            return true;
    }
    return false;
}

// After a candidate was chosen because another continues it, the other
// candidates lying along the current segment (a piece of the line left
// over by the removal of overlaps, say) are looked at: one that is not of
// class 2, that nothing continues from either end within one bucket less
// than the chain's radius, and whose ends lie within twice the radius in
// pixels of each other is a remnant, taken out of the grid and not drawn.
void DropRemnants(RlHlScene &scene, const Chain &chain, const std::vector<Candidate> &candidates,
                  uint32_t chosen, uint32_t continuation)
{
    const int32_t r = std::max(chain.radius, 0);
    const double px = scene.grid.PixelsX(), py = scene.grid.PixelsY();
    std::vector<Candidate> around;
    for (const Candidate &v : candidates) {
        if (v.segment == chosen || v.segment == continuation || v.quality < 1 || v.quality > 3)
            continue;
        RlHlSegment &remnant = scene.segments[v.segment];
        if (!remnant.inGrid || (remnant.flags & kClass2))
            continue;
        bool continued = false;
        if (r >= 1) {
            // Searched as a chain of its own would be.
            RlHiddenLineCoincidentNormalise(scene, v.segment, ChainTolerance());
            Chain own{{v.segment}, {0}, remnant.primitive, (remnant.flags & kRlHlHidden) != 0, r - 1};
            if (!remnant.coincident.empty()) {
                const RlHlSegment &m = scene.segments[remnant.coincident[0]];
                own.secondarySet = true;
                own.secondary = m.primitive;
                own.secondaryFlags = m.flags & kCopiedMask;
                own.secondaryEdge = m.edge;
            }
            own.firstFlags = remnant.flags & kCopiedMask;
            own.firstEdge = remnant.edge;
            own.copies = CopiesOf(scene, remnant);
            for (int e = 0; e < 2 && !continued; ++e) {
                GatherAcrossGap(scene, own, v.segment, e, around);
                around.erase(std::remove_if(around.begin(), around.end(),
                                            [&](const Candidate &c) { return c.segment == chosen; }),
                             around.end());
                continued = AnyJoins(scene, own, around);
            }
        }
        if (continued)
            continue;
        const double *a = remnant.end[0], *b = remnant.end[1];
        const double spread = std::fmax(std::fabs(std::trunc(a[0] * px) - std::trunc(b[0] * px)),
                                        std::fabs(std::trunc(a[1] * py) - std::trunc(b[1] * py)));
        if (spread <= 2.0 * r)
            Take(scene, v.segment);
    }
}

// Chooses among the gap candidates: the first the join test takes, or,
// with more than one, the first that is itself continued by another
// candidate at its far end (the first taken when none is).
int ChooseAcrossGap(RlHlScene &scene, const Chain &chain, const std::vector<Candidate> &candidates,
                    uint32_t *found, int *touching)
{
    bool remembered = false;
    std::vector<Candidate> ahead;
    for (const Candidate &c : candidates) {
        const LtNat32 join = Join(scene, chain, scene.segments[c.segment]);
        if (join == 5)
            break;
        if (join == 0 || join > 5)
            continue;
        if (candidates.size() == 1) {
            *found = c.segment;
            *touching = c.touching;
            return 0;
        }
        if (!remembered) {
            *found = c.segment;
            *touching = c.touching;
            remembered = true;
        }
        GatherAcrossGap(scene, chain, c.segment, 1 - c.touching, ahead);
        for (const Candidate &a : ahead) {
            if (a.segment == c.segment)
                continue;
            const LtNat32 next = Join(scene, chain, scene.segments[a.segment]);
            if (next >= 1 && next <= 4) {
                *found = c.segment;
                *touching = c.touching;
                DropRemnants(scene, chain, candidates, c.segment, a.segment);
                return 0;
            }
            if (next == 5)
                break;
        }
    }
    return remembered ? 0 : kJunction;
}

// The segments whose ends meet end x of segment `current` (within the
// tolerance), each counted once with the end it meets by; every end met
// is marked touching. Searches from the chain's open end (`current` out of
// the grid) may be kept for the point; a look past a segment still filed
// is not.
void Meeting(RlHlScene &scene, uint32_t current, int x, bool keep, std::vector<Met> &out)
{
    const double t = ChainTolerance();
    const double *p = scene.segments[current].end[x];
    // Only points where many ends lie are worth keeping.
    SearchMemo::Search *memo =
        keep && g_memo && scene.grid.CountNear(p[0], p[1]) >= SearchMemo::kCrowded ? &g_memo->At(p) : nullptr;
    if (memo && memo->current) {
        out = memo->met;
        return;
    }
    out.clear();
    std::vector<std::pair<uint32_t, int>> near;
    scene.grid.EndsNear(p[0], p[1], near);
    for (const auto &entry : near) {
        const uint32_t other = entry.first;
        if (other == current)
            continue;
        RlHlSegment &o = scene.segments[other];
        const double d0 = std::hypot(o.end[0][0] - p[0], o.end[0][1] - p[1]);
        const double d1 = std::hypot(o.end[1][0] - p[0], o.end[1][1] - p[1]);
        const int nearEnd = d0 < d1 ? 0 : 1;
        if (!(std::fmin(d0, d1) < t))
            continue;
        o.flags |= kTouch[nearEnd];
        // A segment met at both its ends, or one that repeats a counted
        // one, is counted once.
        bool counted = false;
        for (const Met &m : out) {
            const RlHlSegment &u = scene.segments[m.segment];
            counted = counted || m.segment == other || Near(o.end[1 - nearEnd], u.end[1 - m.nearEnd], t) ||
                      Near(o.end[nearEnd], u.end[1 - m.nearEnd], t);
        }
        if (!counted)
            out.push_back({other, nearEnd});
    }
    if (memo) {
        memo->met = out;
        memo->current = true;
        g_memo->Counted(p, out);
    }
}

// Whether exactly one segment meets end x of segment `current` and
// continues the chain there (found, with the end it touches); how many
// met. When the join test refuses the one segment met, it is asked again
// with that segment's class-4 bit turned over: a segment that joins so is
// taken (keeping the bit) when at its far end it is continued in turn, the
// look past it being made without that second asking.
bool JunctionFind(RlHlScene &scene, const Chain &chain, uint32_t current, int x, bool past, uint32_t *found,
                  int *touching, size_t *count)
{
    const double t = ChainTolerance();
    RlHlSegment &s = scene.segments[current];
    std::vector<Met> met;
    Meeting(scene, current, x, !past, met);
    *count = met.size();
    if (met.empty())
        return false;
    s.flags |= kTouch[x];
    auto stop = [&](const Met &m) {
        s.flags |= kStop[x];
        scene.segments[m.segment].flags |= kStop[m.nearEnd];
    };
    if (met.size() >= 2) {
        for (const Met &m : met)
            stop(m);
        return false;
    }
    const Met u = met[0];
    RlHlSegment &o = scene.segments[u.segment];
    if (!(ClassifyAll() ? SetsEqual(scene, chain, u.segment) : SameIdentity(scene, chain, o)) ||
        FoldsBack(s, x, o, u.nearEnd, t))
        return false;
    const LtNat32 join = Join(scene, chain, o);
    if (join == 5) {
        stop(u);
        return false;
    }
    if (join >= 1 && join <= 4) {
        *found = u.segment;
        *touching = u.nearEnd;
        return true;
    }
    if (past || join != 0)
        return false;
    o.flags ^= kClass4;
    const LtNat32 again = Join(scene, chain, o);
    if (again == 5) {
        o.flags ^= kClass4;
        stop(u);
        return false;
    }
    if (!(again >= 1 && again <= 4)) {
        o.flags ^= kClass4;
        return false;
    }
    uint32_t beyond = 0;
    int beyondEnd = 0;
    size_t metBeyond = 0;
    if (JunctionFind(scene, chain, u.segment, 1 - u.nearEnd, true, &beyond, &beyondEnd, &metBeyond)) {
        *found = u.segment;
        *touching = u.nearEnd;
        return true;
    }
    o.flags ^= kClass4;
    if (metBeyond)
        stop(u);
    return false;
}

// The segment that continues the chain at end x of segment s, with the end
// it touches; the end code when there is none.
int Next(RlHlScene &scene, Chain &chain, uint32_t current, int x, uint32_t *found, int *touching)
{
    RlHlSegment &s = scene.segments[current];
    if (s.flags & kStop[x])
        return kStopped;
    size_t met = 0;
    if (JunctionFind(scene, chain, current, x, false, found, touching, &met))
        return 0;
    if (met)
        return met > 1 && ClassifyAll() ? kMeets : kJunction;
    // Nothing meets the end: a segment of the chain's object whose end lies
    // across a gap may continue it.
    std::vector<Candidate> candidates;
    GatherAcrossGap(scene, chain, current, x, candidates);
    if (candidates.empty())
        return kFree;
    const int code = ChooseAcrossGap(scene, chain, candidates, found, touching);
    if (code == 0 && !chain.secondarySet) {
        // The chain goes on by the current segment's object too when it is
        // another, else by its first member's.
        const RlHlSegment *by = s.primitive != chain.primitive ? &s
                                : s.coincident.empty()         ? nullptr
                                                               : &scene.segments[s.coincident[0]];
        if (by) {
            chain.secondarySet = true;
            chain.secondary = by->primitive;
            chain.secondaryFlags = by->flags & kCopiedMask;
            chain.secondaryEdge = by->edge;
        }
    }
    return code;
}

// Grows the chain at its tail (from the last segment's far end) or at its
// head; answers the end code.
int Extend(RlHlScene &scene, Chain &chain, bool atTail)
{
    for (;;) {
        const uint32_t current = atTail ? chain.segments.back() : chain.segments.front();
        const int from = atTail ? chain.from.back() : chain.from.front();
        // The open end: the far end at the tail, the start end at the head.
        const int x = atTail ? 1 - from : from;
        uint32_t found = 0;
        int touching = 0;
        const int code = Next(scene, chain, current, x, &found, &touching);
        if (code)
            return code;
        Take(scene, found);
        RlHlSegment &f = scene.segments[found];
        if (atTail) {
            // Drawn from the touching end on.
            chain.segments.push_back(found);
            chain.from.push_back(touching);
            f.flags |= touching == 0 ? kForward : kBackward;
        } else {
            chain.segments.push_front(found);
            chain.from.push_front(1 - touching);
            f.flags |= touching == 1 ? kForward : kBackward;
        }
        // A segment lying along another one still filed ends the chain.
        if (RlHiddenLineSegmentOverlapsAny(scene, found))
            return kMeets;
    }
}

LtNat32 EndBits(int code, LtNat32 stop, LtNat32 touch)
{
    if (code == kStopped)
        return stop;
    if (code >= kJunction)
        return touch;
    return 0;
}

// Whether every point of the chain stays within one pixel of its first
// point, its two ends touching nothing.
bool IsSmall(const RlHlScene &scene, const Chain &chain)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    if (!st->dropSubpixel)
        return false;
    const RlHlSegment &head = scene.segments[chain.segments.front()];
    const RlHlSegment &tail = scene.segments[chain.segments.back()];
    const int h = chain.from.front(), e = 1 - chain.from.back();
    if (head.flags & (kTouch[h] | kStop[h]))
        return false;
    if (tail.flags & (kTouch[e] | kStop[e]))
        return false;
    const double px = scene.grid.PixelsX(), py = scene.grid.PixelsY();
    const double *p0 = head.end[h];
    // With a chaining radius, within that many whole pixels of the first
    // point; without, within one pixel.
    const int32_t radius = std::max(chain.radius, 0);
    for (size_t k = 0; k < chain.segments.size(); ++k) {
        const double *p = scene.segments[chain.segments[k]].end[1 - chain.from[k]];
        if (radius != 0) {
            const double ix = std::fabs(std::trunc(p[0] * px) - std::trunc(p0[0] * px));
            const double iy = std::fabs(std::trunc(p[1] * py) - std::trunc(p0[1] * py));
            if (!(std::fmax(ix, iy) <= double(radius)))
                return false;
            continue;
        }
        const double dx = (p[0] - p0[0]) * px, dy = (p[1] - p0[1]) * py;
        if (dx * dx + dy * dy > 1.0)
            return false;
    }
    return true;
}

// Whether point q lies on the line of segment (a, b) within the tolerance,
// measured along the segment's larger extent.
bool Straight(const double *a, const double *b, const double *q, double tolerance)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const int along = std::fabs(dy) > std::fabs(dx) ? 1 : 0;
    const double extent = along ? dy : dx;
    const double u = std::fabs(extent) <= 1e-6 ? 0 : (q[along] - a[along]) / extent;
    const double other = a[1 - along] + u * (b[1 - along] - a[1 - along]);
    return std::fabs(other - q[1 - along]) < tolerance;
}

// Draws the chain's segments from k up to (not with) end as one polyline,
// leaving out points where it runs straight on.
LtStatus OutputRange(RlHlScene &scene, const Chain &chain, size_t k, size_t end, _LtPrimitive *primitive,
                     LtNat32 edge, LtNat32 flags)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    std::vector<const double *> points, parameters;
    // The segment of each point, for the polyline-segments slot: its
    // flags without the chaining bits, no parameters unless they are
    // carried.
    const bool copying = st->slots[LI_CALLBACK_HL_POLYLINE_SEGMENTS - 0x190001] != nullptr;
    std::vector<RlHlSegment> copies;
    auto copy = [&](const RlHlSegment &seg) {
        if (!copying)
            return;
        RlHlSegment c{seg.primitive, seg.edge,   seg.user, seg.flags & kCopiedMask, {}, {}, {},
                      false,         seg.polygon};
        std::copy(&seg.end[0][0], &seg.end[0][0] + 8, &c.end[0][0]);
        for (int e = 0; e < 2; ++e)
            for (int q = 0; q < 2; ++q)
                c.parameters[e][q] = st->parameters ? seg.parameters[e][q] : -1.0;
        copies.push_back(c);
    };
    // A point of a segment of another object than the polyline's comes
    // from its first member when that one is of the polyline's object (the
    // members run the segment's way): its depth and parameters.
    auto carrier = [&](const RlHlSegment &seg) -> const RlHlSegment & {
        if (seg.primitive != primitive && !seg.coincident.empty() &&
            scene.segments[seg.coincident[0]].primitive == primitive)
            return scene.segments[seg.coincident[0]];
        return seg;
    };
    const RlHlSegment &head = scene.segments[chain.segments[k]];
    points.push_back(carrier(head).end[chain.from[k]]);
    parameters.push_back(carrier(head).parameters[chain.from[k]]);
    copy(head);
    const double tolerance = 0.1 * double(st->chainTolerance);
    for (size_t i = k; i < end; ++i) {
        const RlHlSegment &seg = scene.segments[chain.segments[i]];
        const int from = chain.from[i];
        if (i + 1 < end) {
            const RlHlSegment &next = scene.segments[chain.segments[i + 1]];
            const double *far = next.end[1 - chain.from[i + 1]];
            if (Straight(seg.end[from], seg.end[1 - from], far, tolerance))
                continue;
        }
        points.push_back(carrier(seg).end[1 - from]);
        parameters.push_back(carrier(seg).parameters[1 - from]);
        copy(seg);
    }
    // The segment the chain stands for: its first, with the chain's flags.
    RlHlSegment source{head.primitive, head.edge, head.user, flags, {}, {}, {}, false, head.polygon};
    std::copy(&head.end[0][0], &head.end[0][0] + 8, &source.end[0][0]);
    std::copy(&head.parameters[0][0], &head.parameters[0][0] + 4, &source.parameters[0][0]);
    const LtStatus status = RlHiddenLineOutputPolyline(primitive, edge, flags, points, parameters,
                                                       copying ? &copies : nullptr, &source);
    st->itemDone += 2 * (end - k);
    if (st->itemTotal)
        RlHiddenLineStageReport(6, double(int64_t(st->itemDone * 100 / st->itemTotal)), 0);
    return status;
}

// The object a run of the chain from segment k on is drawn for: of a
// segment carrying both of the chain's objects (its own and its first
// member's), the seen one, else the one more of the rest of the chain
// carries (its own counting twice), else the one met first in the list;
// otherwise the chain's own object when the segment carries it, else its
// second one.
_LtPrimitive *RunOwner(const RlHlScene &scene, const Chain &chain, size_t k)
{
    auto member = [&](const RlHlSegment &s) {
        return s.coincident.empty() ? nullptr : scene.segments[s.coincident[0]].primitive;
    };
    const RlHlSegment &head = scene.segments[chain.segments[k]];
    _LtPrimitive *p = chain.primitive, *q = chain.secondarySet ? chain.secondary : nullptr;
    _LtPrimitive *own = head.primitive, *first = member(head);
    if (q && q != p && ((own == p && first == q) || (own == q && first == p))) {
        const bool pHidden = (chain.firstFlags & kRlHlHidden) != 0;
        const bool qHidden = (chain.secondaryFlags & kRlHlHidden) != 0;
        if (pHidden != qHidden)
            return pHidden ? q : p;
        int64_t countP = 0, countQ = 0;
        for (size_t i = k; i < chain.segments.size(); ++i) {
            const RlHlSegment &s = scene.segments[chain.segments[i]];
            _LtPrimitive *m = member(s);
            countP += (s.primitive == p ? 2 : 0) + (m == p ? 1 : 0);
            countQ += (s.primitive == q ? 2 : 0) + (m == q ? 1 : 0);
        }
        if (countP != countQ)
            return countP > countQ ? p : q;
        // The one listed first (per run, so every process draws alike).
        for (const RlHlPrimitive &listed : scene.primitives)
            if (listed.primitive == p || listed.primitive == q)
                return listed.primitive;
        return p;
    }
    if (own == p || first == p || !q)
        return p;
    return q;
}

// A chain of segments of two objects, drawn with the vertex parameters
// carried, as runs of one object each: a run goes on while its segments
// carry its object (as their own or their first member's); a single
// segment of the other object between two of the run's is taken in, its
// depth and parameters at each end those of its neighbour there.
LtStatus OutputRuns(RlHlScene &scene, const Chain &chain, LtNat32 flags)
{
    // The chain's end bits go with either identity.
    const LtNat32 ends = flags & (kTouch[0] | kTouch[1] | kStop[0] | kStop[1]);
    auto carrier = [&](size_t i, const _LtPrimitive *x) -> RlHlSegment * {
        RlHlSegment &s = scene.segments[chain.segments[i]];
        if (s.primitive == x)
            return &s;
        if (!s.coincident.empty() && scene.segments[s.coincident[0]].primitive == x)
            return &scene.segments[s.coincident[0]];
        return nullptr;
    };
    const size_t count = chain.segments.size();
    for (size_t k = 0; k < count;) {
        const _LtPrimitive *owner = RunOwner(scene, chain, k);
        size_t end = k + 1;
        while (end < count) {
            if (carrier(end, owner)) {
                ++end;
                continue;
            }
            if (end + 1 >= count || !carrier(end + 1, owner))
                break;
            RlHlSegment &foreign = scene.segments[chain.segments[end]];
            const RlHlSegment &before = *carrier(end - 1, owner), &after = *carrier(end + 1, owner);
            const int in = chain.from[end], out = 1 - in;
            const int beforeFar = 1 - chain.from[end - 1], afterNear = chain.from[end + 1];
            foreign.end[in][2] = before.end[beforeFar][2];
            foreign.end[out][2] = after.end[afterNear][2];
            std::copy(before.parameters[beforeFar], before.parameters[beforeFar] + 2, foreign.parameters[in]);
            std::copy(after.parameters[afterNear], after.parameters[afterNear] + 2, foreign.parameters[out]);
            end += 2;
        }
        _LtPrimitive *drawn = RunOwner(scene, chain, k);
        const bool first = drawn == chain.primitive;
        if (LtStatus status =
                OutputRange(scene, chain, k, end, drawn, first ? chain.firstEdge : chain.secondaryEdge,
                            first ? flags : chain.secondaryFlags | ends))
            return status;
        k = end;
    }
    return 0;
}

LtStatus OutputChain(RlHlScene &scene, const Chain &chain, LtNat32 flags)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    if (st->parameters && !st->classifyAll)
        return OutputRuns(scene, chain, flags);
    return OutputRange(scene, chain, 0, chain.segments.size(), chain.primitive,
                       scene.segments[chain.segments.front()].edge, flags);
}

// Moves end e of a chain's end segment onto the nearest filed end (to the
// segment's line) within the radius of a segment of the same visibility,
// of class 2 and 4, else of class 2, else of class 4.
void SnapChainEnd(RlHlScene &scene, uint32_t segment, int e, int32_t radius);

// Builds and draws the chain that starts at segment s; class-4 chains of
// the first pass have their ends snapped in the classify-all mode.
LtStatus ChainFrom(RlHlScene &scene, uint32_t start, int32_t radius, bool classFour)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    const double t = ChainTolerance();
    Take(scene, start);
    RlHlSegment &s = scene.segments[start];
    s.flags |= kForward;
    Chain chain{{start}, {0}, s.primitive, (s.flags & kRlHlHidden) != 0, radius};
    if (!s.coincident.empty()) {
        const RlHlSegment &m = scene.segments[s.coincident[0]];
        chain.secondarySet = true;
        chain.secondary = m.primitive;
        chain.secondaryFlags = m.flags & kCopiedMask;
        chain.secondaryEdge = m.edge;
    }
    chain.firstFlags = s.flags & kCopiedMask;
    chain.firstEdge = s.edge;
    RlHiddenLineCoincidentNormalise(scene, start, t);
    chain.copies = CopiesOf(scene, s);
    // A start lying along a filed segment is not continued forwards.
    int forward = RlHiddenLineSegmentOverlapsAny(scene, start) ? kMeets : Extend(scene, chain, true);
    int backward = Extend(scene, chain, false);
    if (!classFour && chain.segments.size() == 1 && forward == kJunction && backward == kJunction) {
        // A lone segment of the second pass stopped at both ends: making
        // its set consistent may have given it the class-4 bit the chain's
        // identity was copied without, so both ends are searched again
        // with that bit (an end the first search marked a stop stays one).
        chain.firstFlags = (chain.firstFlags & ~kClass4) | (s.flags & kClass4);
        if (!chain.copies.empty())
            chain.copies.front().flags = (chain.copies.front().flags & ~kClass4) | (s.flags & kClass4);
        forward = Extend(scene, chain, true);
        backward = Extend(scene, chain, false);
    }
    LtNat32 flags = (s.flags & kCopiedMask) | EndBits(backward, kStop[0], kTouch[0]) |
                    EndBits(forward, kStop[1], kTouch[1]);
    if (forward == kFree && backward == kFree) {
        const RlHlSegment &head = scene.segments[chain.segments.front()];
        const RlHlSegment &tail = scene.segments[chain.segments.back()];
        if (Near(head.end[chain.from.front()], tail.end[1 - chain.from.back()], t))
            flags |= kClosed;
    }
    if (IsSmall(scene, chain)) {
        // Not drawn; the item is still told.
        if (st->reportPrimitive && st->driver.primGeometry && chain.primitive)
            st->driver.primGeometry(chain.primitive->selfKey);
        st->itemDone += 2 * chain.segments.size();
        return 0;
    }
    if (classFour && st->classifyAll) {
        SnapChainEnd(scene, chain.segments.front(), chain.from.front(), radius);
        SnapChainEnd(scene, chain.segments.back(), 1 - chain.from.back(), radius);
    }
    return OutputChain(scene, chain, flags);
}

} // namespace

namespace
{

// A filed segment end near another segment's end.
struct NearEnd
{
    uint32_t segment;
    int end;
    double distance;
};

// The filed ends in the rings 0 to `rings` around end e of s whose bucket
// lies within a buckets of that end's, nearest to the line through s's
// ends first (in the order found on a tie).
std::vector<NearEnd> EndsAround(const RlHlScene &scene, const RlHlSegment &s, int e, int32_t rings, int32_t a)
{
    const RlHlBucketGrid &g = scene.grid;
    const uint32_t column = g.Column(s.end[e][0]), row = g.Row(s.end[e][1]);
    std::vector<NearEnd> found;
    const double dx = s.end[1][0] - s.end[0][0], dy = s.end[1][1] - s.end[0][1], length2 = dx * dx + dy * dy;
    std::vector<std::pair<uint32_t, uint32_t>> ring;
    for (int32_t k = 0; k <= rings; ++k) {
        Ring(g, column, row, k, ring);
        for (const auto &[c, r] : ring)
            for (int i = 0; i < 2; ++i)
                for (int64_t at = g.Head(c, r, i); at >= 0; at = g.Next(uint32_t(at), i)) {
                    const RlHlSegment &t = scene.segments[size_t(at)];
                    const int64_t dc = int64_t(g.Column(t.end[i][0])) - column,
                                  dr = int64_t(g.Row(t.end[i][1])) - row;
                    if (dc > a || dc < -a || dr > a || dr < -a)
                        continue;
                    const double d =
                        length2 < 1e-6
                            ? 0
                            : std::fabs(dy * (t.end[i][0] - s.end[0][0]) - dx * (t.end[i][1] - s.end[0][1])) /
                                  std::sqrt(length2);
                    auto place = std::upper_bound(found.begin(), found.end(), d,
                                                  [](double v, const NearEnd &n) { return v < n.distance; });
                    found.insert(place, NearEnd{uint32_t(at), i, d});
                }
    }
    return found;
}

void SnapChainEnd(RlHlScene &scene, uint32_t segment, int e, int32_t radius)
{
    RlHlSegment &s = scene.segments[segment];
    const int32_t r = std::clamp<int32_t>(radius, 0, 1000);
    const std::vector<NearEnd> found = EndsAround(scene, s, e, r, r);
    for (LtNat32 bits : {LtNat32(kClass2 | kClass4), LtNat32(kClass2), LtNat32(kClass4)})
        for (const NearEnd &n : found) {
            const RlHlSegment &t = scene.segments[n.segment];
            if ((t.flags & kRlHlVisible) != (s.flags & kRlHlVisible) || (t.flags & bits) != bits)
                continue;
            s.end[e][0] = t.end[n.end][0];
            s.end[e][1] = t.end[n.end][1];
            return;
        }
}

// The coincidence test of two segments: 1 when they have one object and
// one user word that is not 0, else the coincidence callback's answer (on
// copies with the copied flags), else 0.
LtNat32 Coincide(const RlHlSegment &a, const RlHlSegment &b)
{
    if (a.primitive == b.primitive && a.user != 0 && a.user == b.user)
        return 1;
    auto test = reinterpret_cast<LtNat32 (*)(const RlHlSegment *, const RlHlSegment *)>(
        RlHiddenLineStateGet()->slots[LI_CALLBACK_HL_COINCIDENCE - 0x190001]);
    if (!test)
        return 0;
    auto copy = [](const RlHlSegment &s) {
        RlHlSegment c{s.primitive, s.edge, s.user, s.flags & kCopiedMask, {}, {}, {}, false, s.polygon};
        std::copy(&s.end[0][0], &s.end[0][0] + 8, &c.end[0][0]);
        std::copy(&s.parameters[0][0], &s.parameters[0][0] + 4, &c.parameters[0][0]);
        return c;
    };
    const RlHlSegment ca = copy(a), cb = copy(b);
    return test(&ca, &cb);
}

// The band of buckets the overlap searches walk across a line: what the
// larger overlap slack spans, at least one bucket.
int32_t OverlapRadius(const RlHlBucketGrid &g)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    int64_t radius = 1;
    const double width = g.PixelsX(), height = g.PixelsY();
    if (width > 0 && height > 0)
        for (LtInt32 slack : {st->overlapSlack2, st->overlapSlack4}) {
            const double k = double(std::max<LtInt32>(slack, 0));
            radius = std::max<int64_t>(radius, int64_t(std::min(k * g.Columns() / width, 1e6)) + 1);
            radius = std::max<int64_t>(radius, int64_t(std::min(k * g.Rows() / height, 1e6)) + 1);
        }
    return int32_t(radius);
}

} // namespace

void RlHiddenLineCoincidentNormalise(RlHlScene &scene, uint32_t segment, double t)
{
    if (scene.segments[segment].flags & kNormalised)
        return;
    const bool world = RlHiddenLineStateGet()->segmentWorld != 0;
    auto depth = [&](const RlHlSegment &x) {
        return world ? x.end[0][3] + x.end[1][3] : x.end[0][2] + x.end[1][2];
    };
    // The one left hands on what it stood for.
    auto hand = [](RlHlSegment &to, const RlHlSegment &from) {
        if (from.flags & kRlHlVisible)
            to.flags = (to.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden);
        to.flags |= from.flags & kClass4;
    };
    auto seen = [](RlHlSegment &m, bool visible) {
        m.flags = visible ? (m.flags | kRlHlVisible) & ~LtNat32(kRlHlHidden)
                          : (m.flags | kRlHlHidden) & ~LtNat32(kRlHlVisible);
    };
    std::vector<uint32_t> members = scene.segments[segment].coincident;
    for (size_t k = 0; k < members.size();) {
        if (Coincide(scene.segments[segment], scene.segments[members[k]])) {
            hand(scene.segments[segment], scene.segments[members[k]]);
            members.erase(members.begin() + ptrdiff_t(k));
        } else {
            ++k;
        }
    }
    RlHlSegment &s = scene.segments[segment];
    const double own = depth(s);
    for (size_t k = 0; k < members.size();) {
        RlHlSegment &m = scene.segments[members[k]];
        seen(m, !(depth(m) - t > own || (s.flags & kRlHlHidden)));
        bool gone = false;
        for (size_t j = k + 1; j < members.size();) {
            RlHlSegment &later = scene.segments[members[j]];
            const LtNat32 answer = Coincide(m, later);
            if (answer == 1) {
                hand(m, later);
                members.erase(members.begin() + ptrdiff_t(j));
            } else if (answer == 2) {
                hand(later, m);
                gone = true;
                break;
            } else {
                ++j;
            }
        }
        if (gone)
            members.erase(members.begin() + ptrdiff_t(k));
        else
            ++k;
    }
    bool four = (s.flags & kClass4) != 0;
    for (uint32_t m : members)
        four = four || (scene.segments[m].flags & kClass4);
    if (four) {
        s.flags |= kClass4;
        for (uint32_t m : members)
            scene.segments[m].flags |= kClass4;
    }
    s.coincident = std::move(members);
    s.flags |= kNormalised;
}

bool RlHiddenLineSegmentOverlapsAny(RlHlScene &scene, uint32_t segment)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    const RlHlBucketGrid &g = scene.grid;
    const RlHlSegment &s = scene.segments[segment];
    RlHlLineForm form;
    if (!st->classifyAll || !g.IsSetUp() || !RlHiddenLineLineForm(s, &form))
        return false;
    const double h = double(st->chainTolerance) * 0.5;
    const int32_t radius = OverlapRadius(g);
    const double px = g.PixelsX(), py = g.PixelsY();
    auto box = [&](const RlHlSegment &x, double *b) {
        b[0] = std::trunc(std::fmin(x.end[0][0], x.end[1][0]) * px);
        b[1] = std::trunc(std::fmax(x.end[0][0], x.end[1][0]) * px);
        b[2] = std::trunc(std::fmin(x.end[0][1], x.end[1][1]) * py);
        b[3] = std::trunc(std::fmax(x.end[0][1], x.end[1][1]) * py);
    };
    double bs[4];
    box(s, bs);
    // The digital line from the lower end's bucket to the upper end's,
    // a band of the overlap radius across it.
    const int a = form.axis;
    const int lower = s.end[1][a] > s.end[0][a] ? 0 : 1;
    const int64_t c0 = g.Column(s.end[lower][0]), r0 = g.Row(s.end[lower][1]);
    const int64_t c1 = g.Column(s.end[1 - lower][0]), r1 = g.Row(s.end[1 - lower][1]);
    const bool byColumn = std::llabs(c1 - c0) >= std::llabs(r1 - r0);
    const int64_t from = byColumn ? c0 : r0, to = byColumn ? c1 : r1, step = to >= from ? 1 : -1;
    const int64_t steps = (to - from) * step;
    const int64_t acrossFrom = byColumn ? r0 : c0, acrossTo = byColumn ? r1 : c1;
    const int64_t acrossMax = byColumn ? g.Rows() : g.Columns();
    for (int64_t k = 0; k <= steps; ++k) {
        const int64_t along = from + k * step;
        const int64_t centre =
            steps == 0 ? acrossFrom : acrossFrom + ((acrossTo - acrossFrom) * k * 2 + steps) / (2 * steps);
        for (int64_t across = std::max<int64_t>(0, centre - radius);
             across <= std::min(acrossMax, centre + radius); ++across) {
            const uint32_t column = uint32_t(byColumn ? along : across),
                           row = uint32_t(byColumn ? across : along);
            if (!g.HasBucket(column, row))
                continue;
            for (int e = 0; e < 2; ++e)
                for (int64_t at = g.Head(column, row, e); at >= 0; at = g.Next(uint32_t(at), e)) {
                    if (uint32_t(at) == segment)
                        continue;
                    const RlHlSegment &t = scene.segments[size_t(at)];
                    const LtInt32 slack = ((s.flags & kClass2) && (t.flags & kClass2)   ? st->overlapSlack2
                                           : (s.flags & kClass4) && (t.flags & kClass4) ? st->overlapSlack4
                                                                                        : 0) +
                                          1;
                    double bt[4];
                    box(t, bt);
                    if (bs[0] - bt[1] > slack || bt[0] - bs[1] > slack || bs[2] - bt[3] > slack ||
                        bt[2] - bs[3] > slack)
                        continue;
                    for (int i = 0; i < 2; ++i)
                        if (RlHiddenLinePointInsideSegment(t.end[i], s.end[0], s.end[1], h) ||
                            RlHiddenLinePointInsideSegment(s.end[i], t.end[0], t.end[1], h))
                            return true;
                }
        }
    }
    return false;
}

bool RlHiddenLineChainSnapNearby(RlHlScene &scene, const RlHlSegment &s, int e)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    RlHlBucketGrid &g = scene.grid;
    if (!g.IsSetUp())
        return false;
    const int32_t a = std::clamp<int32_t>((s.flags & kClass2)   ? st->chainRadius2
                                          : (s.flags & kClass4) ? st->chainRadius4
                                                                : 0,
                                          0, 1000);
    // The segment ends filed around the end, nearest to the segment's line
    // first (in the order found on a tie).
    const std::vector<NearEnd> found = EndsAround(scene, s, e, a + 1, a);
    if (found.empty())
        return false;
    if ((s.flags & (kClass4 | kRlHlVisible)) != (kClass4 | kRlHlVisible))
        return true;
    const LtNat32 wanted[3] = {kClass2 | kRlHlVisible | kClass4, kClass2 | kRlHlVisible,
                               kClass4 | kRlHlVisible};
    for (LtNat32 bits : wanted)
        for (const NearEnd &n : found) {
            RlHlSegment &t = scene.segments[n.segment];
            if ((t.flags & bits) != bits)
                continue;
            g.Move(n.segment, n.end, t.end[n.end][0], t.end[n.end][1], s.end[e][0], s.end[e][1]);
            t.end[n.end][0] = s.end[e][0];
            t.end[n.end][1] = s.end[e][1];
            return true;
        }
    return false;
}

bool RlHiddenLinePointInsideSegment(const double *p, const double *a, const double *b, double t)
{
    const double c = (b[1] - p[1]) * (a[0] - b[0]) - (a[1] - b[1]) * (b[0] - p[0]);
    if (c < -t || c > t || !(c == c))
        return false;
    const int axis = std::fabs(b[0] - a[0]) > std::fabs(b[1] - a[1]) ? 0 : 1;
    const double lo = std::fmin(a[axis], b[axis]), hi = std::fmax(a[axis], b[axis]);
    return p[axis] > lo + t && p[axis] < hi - t;
}

bool RlHiddenLineSegmentPrecedes(const RlHlSegment &a, const RlHlSegment &b)
{
    const bool aHidden = (a.flags & kRlHlHidden) != 0, bHidden = (b.flags & kRlHlHidden) != 0;
    if (aHidden != bHidden)
        return !aHidden;
    RlHiddenLineState *st = RlHiddenLineStateGet();
    if (auto order = reinterpret_cast<LtStatus (*)(const RlHlSegment *, const RlHlSegment *)>(
            st->slots[0x190002 - 0x190001]))
        return order(&a, &b) != 0;
    return RlHiddenLineSegmentOrder(a, b);
}

bool RlHiddenLineSegmentOrder(const RlHlSegment &a, const RlHlSegment &b)
{
    const double t = double(RlHiddenLineStateGet()->chainTolerance);
    const double aLow = std::fmin(a.end[0][2], a.end[1][2]), bLow = std::fmin(b.end[0][2], b.end[1][2]);
    if (std::fabs(aLow - bLow) >= (std::fabs(aLow) + std::fabs(bLow) + 1) * t)
        return aLow < bLow;
    const double aHigh = std::fmax(a.end[0][2], a.end[1][2]), bHigh = std::fmax(b.end[0][2], b.end[1][2]);
    if (std::fabs(aHigh - bHigh) >= (std::fabs(aHigh) + std::fabs(bHigh) + 1) * t)
        return aHigh < bHigh;
    if ((a.flags & kClass2) != (b.flags & kClass2))
        return (a.flags & kClass2) != 0;
    const LtNat32 aTag = a.primitive ? LiPrimitiveGetTag(a.primitive) : 0;
    const LtNat32 bTag = b.primitive ? LiPrimitiveGetTag(b.primitive) : 0;
    return aTag > bTag;
}

namespace
{

bool DepthsAgree(const RlHlSegment &a, const RlHlSegment &b, double d)
{
    const double aLow = std::fmin(a.end[0][2], a.end[1][2]), aHigh = std::fmax(a.end[0][2], a.end[1][2]);
    const double bLow = std::fmin(b.end[0][2], b.end[1][2]), bHigh = std::fmax(b.end[0][2], b.end[1][2]);
    return std::fabs(aHigh - bLow) <= d && std::fabs(bHigh - aLow) <= d;
}

// Makes q run the way n runs.
void Align(const RlHlSegment &n, RlHlSegment &q)
{
    const double crossed = Squared(q.end[0], n.end[1]) + Squared(q.end[1], n.end[0]);
    const double straight = Squared(q.end[1], n.end[1]) + Squared(q.end[0], n.end[0]);
    if (crossed < straight) {
        std::swap(q.end[0], q.end[1]);
        std::swap(q.parameters[0], q.parameters[1]);
    }
}

// Takes q (with what it covers) into n's coincident set; false when n
// refuses it.
bool Merge(RlHlScene &scene, uint32_t n, uint32_t q, double d)
{
    RlHlSegment &keep = scene.segments[n], &merged = scene.segments[q];
    for (LtNat32 bit : {LtNat32(kClass4), kStop[0], kStop[1]})
        if ((merged.flags | keep.flags) & bit) {
            merged.flags |= bit;
            keep.flags |= bit;
        }
    if (!DepthsAgree(keep, merged, 100 * d))
        return false;
    merged.flags = (merged.flags & ~LtNat32(kRlHlHidden | kRlHlVisible)) |
                   (keep.flags & kRlHlVisible ? kRlHlVisible : kRlHlHidden);
    if (!keep.coincident.empty() && RlHiddenLineSegmentPrecedes(merged, scene.segments[keep.coincident[0]]))
        keep.coincident.clear();
    if (!keep.coincident.empty())
        return false;
    Align(keep, merged);
    keep.coincident.push_back(q);
    return true;
}

} // namespace

void RlHiddenLineSegmentTake(RlHlScene &scene, uint32_t segment)
{
    Take(scene, segment);
}

bool RlHiddenLineSegmentMerge(RlHlScene &scene, uint32_t keep, uint32_t merged, double d)
{
    return Merge(scene, keep, merged, d);
}

bool RlHiddenLineSegmentEnter(RlHlScene &scene, uint32_t segment)
{
    const RlHiddenLineState *st = RlHiddenLineStateGet();
    const RlHlSegment &s = scene.segments[segment];
    const double h = double(st->chainTolerance) * 0.5;
    if (std::fabs(s.end[0][0] - s.end[1][0]) < h && std::fabs(s.end[0][1] - s.end[1][1]) < h)
        return false;
    if (st->dropSubpixel && RlHiddenLineSubPixel(scene, s) < 0)
        return false;
    Insert(scene, segment);
    return true;
}

int RlHiddenLineSubPixel(const RlHlScene &scene, const RlHlSegment &s)
{
    const RlHlBucketGrid &g = scene.grid;
    if (g.Column(s.end[0][0]) != g.Column(s.end[1][0]) || g.Row(s.end[0][1]) != g.Row(s.end[1][1]))
        return 1;
    const double px = 2 * g.PixelsX(), py = 2 * g.PixelsY();
    return std::trunc(s.end[0][0] * px) == std::trunc(s.end[1][0] * px) &&
                   std::trunc(s.end[0][1] * py) == std::trunc(s.end[1][1] * py)
               ? -1
               : 1;
}

LtStatus RlHiddenLineSegmentAdmit(RlHlScene &scene, uint32_t index)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    if (!scene.grid.IsSetUp())
        return 2;
    RlHlSegment &s = scene.segments[index];
    const double T = double(st->chainTolerance);
    // Too short to draw, whatever the controls.
    if (std::fabs(s.end[0][0] - s.end[1][0]) < T * 0.5 && std::fabs(s.end[0][1] - s.end[1][1]) < T * 0.5)
        return 0;
    // Nothing in the segment may be not a number: it could not be filed.
    for (const auto &e : s.end)
        for (double v : e)
            if (!std::isfinite(v))
                return 0;
    // Within one half pixel, on request: dropped.
    if (st->dropSubpixel && RlHiddenLineSubPixel(scene, s) < 0)
        return 0;
    try {
        if (st->removeOverlaps) {
            // Cut with the filed segments along its line, the stretches
            // they share drawn once; the answer says whether the segment
            // itself is still to be filed.
            if (RlHiddenLineOverlapsRemove(scene, index) > 0)
                Insert(scene, index);
            return 0;
        }
        if (st->removeDuplicates) {
            const int64_t found = Repeated(scene, s, T * 0.1);
            if (found >= 0) {
                const uint32_t other = uint32_t(found);
                if (RlHiddenLineSegmentPrecedes(scene.segments[other], s)) {
                    // Merged into the filed one, or refused and left out.
                    Merge(scene, other, index, T);
                    return 0;
                }
                // The newcomer takes the filed one's place; refused, the
                // filed one is left out.
                Take(scene, other);
                Merge(scene, index, other, T);
            }
        }
        Insert(scene, index);
    } catch (const std::bad_alloc &) {
        // Not filed: drawn on its own rather than lost.
        RlHlSegment &lone = scene.segments[index];
        for (int e = 0; e < 2; ++e)
            scene.grid.Remove(index, e, lone.end[e][0], lone.end[e][1]);
        lone.inGrid = false;
        std::vector<const double *> points = {lone.end[0], lone.end[1]};
        std::vector<const double *> parameters = {lone.parameters[0], lone.parameters[1]};
        RlHiddenLineOutputPolyline(lone.primitive, lone.edge, lone.flags & kCopiedMask, points, parameters);
        return kRlHlNoMemory;
    }
    return 0;
}

LtStatus RlHiddenLineChainAll(RlHlScene &scene)
{
    RlHlBucketGrid &g = scene.grid;
    if (!g.IsSetUp())
        return 2;
    SearchMemo memo;
    g_memo = &memo;
    struct Forget
    {
        ~Forget() { g_memo = nullptr; }
    } forget;
    std::vector<uint32_t> starts;
    for (int pass = 1; pass <= 2; ++pass)
        for (uint32_t row = 0; row <= g.Rows(); ++row)
            for (uint32_t column = 0; column <= g.Columns() && g.RowCount(row) != 0; ++column) {
                // From the list's head: the segment filed last first. The
                // first pass starts only at class-4 segments that are not of
                // class 2, in list order; chaining takes segments out and
                // files none, so those still filed come in the same order as
                // a walk from the head after each chain would find them.
                starts.clear();
                for (int64_t at = g.Head(column, row, 0); at >= 0; at = g.Next(uint32_t(at), 0)) {
                    const LtNat32 f = scene.segments[size_t(at)].flags;
                    if (pass == 2 || ((f & kClass4) && !(f & kClass2)))
                        starts.push_back(uint32_t(at));
                }
                for (uint32_t start : starts) {
                    if (!scene.segments[start].inGrid)
                        continue;
                    if (LtStatus i = RlHiddenLineInterrupted())
                        return i;
                    // Class-4 chains reach as far as their own radius,
                    // class-2 ones as theirs, others only their bucket.
                    const RlHiddenLineState *st = RlHiddenLineStateGet();
                    const int32_t radius = pass == 1                                 ? st->chainRadius4
                                           : (scene.segments[start].flags & kClass2) ? st->chainRadius2
                                                                                     : 0;
                    if (LtStatus status = ChainFrom(scene, start, radius, pass == 1))
                        return status;
                }
                if (LtStatus i = RlHiddenLineInterrupted())
                    return i;
            }
    return 0;
}
