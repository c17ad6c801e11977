// Segments, segment loops and the planar loop triangulator: an ear clipper
// over a ring of nodes that prefers ears of good shape whose circumcircle
// holds no other point (in loops of up to the fast-mode size), splits larger
// loops of distinct points into monotone pieces (gp_mono.cpp) and takes the
// first well-shaped ear that holds no reflex point in the others, removes
// flat corners and repeated points without a triangle, and never loops
// longer than the ring has nodes.
#include "gp_loop.h"

#include "gp_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kNoMemory = 0x40000006;
constexpr LtNat32 kNotOwned = 0x800, kPassed = 0x8, kFeature = 0x10;
constexpr LtNat32 kShortLoopWarning = 1285;
// Loops longer than this are taken for a ring that never closes.
constexpr size_t kMostPoints = size_t(1) << 26;
constexpr size_t kBound = 150;

struct Node
{
    double twiceArea = 0, quality = 0, cx = 0, cy = 0, radius = 1e20, radius2 = 1e40, turn = 0;
    size_t next = 0, prev = 0;
    LtSegment segment = nullptr;
    LtSegment representative = nullptr;
    LtNat32 flags = 0;
    bool removed = false;
    // The point that failed this node's ear last, tried first next time.
    size_t blocker = SIZE_MAX;
};

// A uniform grid over the loop's points, about one point a cell, so that
// the fast ear test looks only at the points near the ear. It holds only
// the points that can fail an ear — those at corners that are not convex,
// and those that coincide with another point of the loop — and a point
// leaves it when its corner turns convex or it is clipped away, so that the
// large ears of the last clips find few points to test. A test looks, row
// by row, only at the cells the ear crosses (a long thin ear does not look
// at its whole bounds), or walks the held points when they are fewer.
struct Grid
{
    double x0 = 0, y0 = 0, scale = 0;
    size_t width = 0, height = 0;
    std::vector<std::vector<size_t>> cells;
    // The held points in one list, and each point's places (none: SIZE_MAX).
    std::vector<size_t> held;
    std::vector<size_t> heldAt, cellOf, cellAt;
    std::vector<char> twin;

    bool Holds(size_t i) const { return i < heldAt.size() && heldAt[i] != SIZE_MAX; }
    void Add(size_t i, size_t cell)
    {
        heldAt[i] = held.size();
        held.push_back(i);
        cellOf[i] = cell;
        cellAt[i] = cells[cell].size();
        cells[cell].push_back(i);
    }
    void Remove(size_t i)
    {
        if (!Holds(i))
            return;
        const size_t last = held.back();
        held[heldAt[i]] = last;
        heldAt[last] = heldAt[i];
        held.pop_back();
        heldAt[i] = SIZE_MAX;
        std::vector<size_t> &cell = cells[cellOf[i]];
        const size_t moved = cell.back();
        cell[cellAt[i]] = moved;
        cellAt[moved] = cellAt[i];
        cell.pop_back();
    }

    size_t Column(double x) const
    {
        const double c = (x - x0) * scale;
        return c <= 0 ? 0 : c >= double(width - 1) ? width - 1 : size_t(c);
    }
    size_t Row(double y) const
    {
        const double c = (y - y0) * scale;
        return c <= 0 ? 0 : c >= double(height - 1) ? height - 1 : size_t(c);
    }
};

bool Close(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * 1e-10;
}

bool Coincide(const _LtSegment *a, const _LtSegment *b)
{
    if (a->data && a->data == b->data)
        return true;
    return Close(a->x, b->x) && Close(a->y, b->y);
}

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

struct Clipper
{
    std::vector<Node> nodes;
    Grid grid;
    size_t count = 0, nonConvex = 0;
    LtSegmentEmitFunc emit = nullptr;

    const _LtSegment &At(size_t i) const { return *nodes[i].segment; }

    void Update(size_t i)
    {
        Node &n = nodes[i];
        const _LtSegment &p0 = At(i), &p1 = At(n.next), &p2 = At(nodes[n.next].next);
        const bool wasNonConvex = !(n.turn > 0);
        n.flags &= ~kPassed;
        const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
        const double cross = Cross(e1x, e1y, e2x, e2y);
        n.twiceArea = std::fabs(cross);
        const double d0 = e1x * e2x + e1y * e2y;
        const double d1 = (p0.x - p1.x) * (p2.x - p1.x) + (p0.y - p1.y) * (p2.y - p1.y);
        const double d2 = (p0.x - p2.x) * (p1.x - p2.x) + (p0.y - p2.y) * (p1.y - p2.y);
        const double c = d0 * d1 + d1 * d2 + d2 * d0;
        if (cross < 0) {
            n.turn = -1;
            n.quality = 0;
        } else if (cross > 0 && c > 0) {
            n.turn = 1;
            n.cx = (d0 * (d1 + d2) * p0.x + d1 * (d0 + d2) * p1.x + d2 * (d0 + d1) * p2.x) / (2 * c);
            n.cy = (d0 * (d1 + d2) * p0.y + d1 * (d0 + d2) * p1.y + d2 * (d0 + d1) * p2.y) / (2 * c);
            n.radius2 = (d0 + d1) * (d1 + d2) * (d2 + d0) / (4 * c);
            n.radius = std::sqrt(n.radius2);
            const double perimeter =
                std::hypot(e1x, e1y) + std::hypot(p2.x - p1.x, p2.y - p1.y) + std::hypot(e2x, e2y);
            n.quality = 2 * n.twiceArea / perimeter / n.radius;
            if (!std::isfinite(n.quality))
                n.quality = 0;
        } else {
            // Degenerate: a spike doubles back, a straight corner is flat.
            n.turn = cross > 0 ? 1 : d1 > 0 ? -1 : 0;
            n.quality = 0;
            n.cx = n.cy = 0;
            n.radius = 1e20;
            n.radius2 = 1e40;
        }
        const bool isNonConvex = !(n.turn > 0);
        if (wasNonConvex && !isNonConvex)
            --nonConvex;
        else if (!wasNonConvex && isNonConvex)
            ++nonConvex;
        // The corner at a point is the turn of the node before it (after a
        // clip, the node before it may be another one).
        if (grid.width)
            Track(n.next);
    }

    // Keeps a point in the grid while it can fail an ear.
    void Track(size_t r)
    {
        const bool can = !nodes[r].removed && (grid.twin[r] || !(nodes[nodes[r].prev].turn > 0));
        if (can && !grid.Holds(r))
            grid.Add(r, grid.Row(At(r).y) * grid.width + grid.Column(At(r).x));
        else if (!can)
            grid.Remove(r);
    }

    // Whether q lies strictly inside the ear of node i (or on its closing
    // diagonal, between the ends).
    bool InEar(size_t i, const _LtSegment &q) const
    {
        const Node &n = nodes[i];
        const _LtSegment &p0 = At(i), &p1 = At(n.next), &p2 = At(nodes[n.next].next);
        const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
        const double l1 = e1x * e1x + e1y * e1y, l2 = e2x * e2x + e2y * e2y, dot = e1x * e2x + e1y * e2y;
        const double det = l1 * l2 - dot * dot;
        if (!(std::fabs(det) >= 1e-20))
            return false;
        const double wx = q.x - p0.x, wy = q.y - p0.y;
        const double we1 = wx * e1x + wy * e1y, we2 = wx * e2x + wy * e2y;
        const double s = (l2 * we1 - dot * we2) / det, t = (l1 * we2 - dot * we1) / det, u = 1 - s - t;
        auto strictly = [](double x) {
            return x > 0 && x < 1 && x >= 1e-10 && std::fabs(x - 1) >= (x + 2) * 1e-10;
        };
        if (strictly(t) && strictly(u))
            return strictly(s) || std::fabs(s) < 1e-10;
        return false;
    }

    // Whether an edge at the loop point of node r, which coincides with a
    // corner of the ear, enters the ear's angle at that corner: the ear
    // would then overlap the loop there (a bridge or a self-touching loop).
    bool EntersAt(size_t r, const _LtSegment &corner, const _LtSegment &before, const _LtSegment &after) const
    {
        const double ax = before.x - corner.x, ay = before.y - corner.y;
        const double bx = after.x - corner.x, by = after.y - corner.y;
        for (size_t k : {nodes[r].prev, nodes[r].next}) {
            const _LtSegment &w = At(k);
            const double wx = w.x - corner.x, wy = w.y - corner.y;
            // Inside the counter-clockwise angle from the after ray to the
            // before ray.
            if (Cross(bx, by, wx, wy) > 0 && Cross(wx, wy, ax, ay) > 0)
                return true;
        }
        return false;
    }

    // Whether point r fails the ear of node i.
    bool Fails(size_t i, size_t r) const
    {
        const size_t a = nodes[i].next, b = nodes[a].next;
        const _LtSegment &q = At(r), &p0 = At(i), &p1 = At(a), &p2 = At(b);
        if (Coincide(&q, &p1))
            return EntersAt(r, p1, p0, p2);
        if (Coincide(&q, &p0))
            return EntersAt(r, p0, p2, p1);
        if (Coincide(&q, &p2))
            return EntersAt(r, p2, p1, p0);
        return InEar(i, q);
    }

    // Whether point r lies inside the circumcircle of the ear of node i
    // (points on the circle count as outside).
    bool InCircle(size_t i, size_t r) const
    {
        const Node &n = nodes[i];
        const double d = std::hypot(At(r).x - n.cx, At(r).y - n.cy);
        return std::fabs(d - n.radius) >= (std::fabs(d) + std::fabs(n.radius) + 1) * 1e-10 && d < n.radius;
    }

    // Whether point r can fail the ear of node i in the fast search: only a
    // point at a corner that is not convex, or one on the apex, can.
    bool FastFails(size_t i, size_t a, size_t b, size_t r) const
    {
        if (r == i || r == a || r == b || nodes[r].removed)
            return false;
        // The corner at point r is the turn of the node before it.
        if (nodes[nodes[r].prev].turn > 0 && !Coincide(&At(r), &At(a)))
            return false;
        return Fails(i, r);
    }

    bool Test(size_t i, bool fast)
    {
        const size_t a = nodes[i].next, b = nodes[a].next;
        // The point that failed this node's ear last is tried first: it
        // often still lies in the ear after a neighbour was clipped.
        size_t &blocker = nodes[i].blocker;
        if (fast && blocker != SIZE_MAX && FastFails(i, a, b, blocker))
            return false;
        if (fast && grid.width) {
            const _LtSegment &p0 = At(i), &p1 = At(a), &p2 = At(b);
            const double lx = std::fmin(p0.x, std::fmin(p1.x, p2.x)),
                         hx = std::fmax(p0.x, std::fmax(p1.x, p2.x));
            const double ly = std::fmin(p0.y, std::fmin(p1.y, p2.y)),
                         hy = std::fmax(p0.y, std::fmax(p1.y, p2.y));
            const double mx = (std::fabs(lx) + std::fabs(hx) + 1) * 1e-9,
                         my = (std::fabs(ly) + std::fabs(hy) + 1) * 1e-9;
            const size_t c0 = grid.Column(lx - mx), c1 = grid.Column(hx + mx);
            const size_t r0 = grid.Row(ly - my), r1 = grid.Row(hy + my);
            // Few points left: they are walked.
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > 4 * grid.held.size()) {
                for (size_t r : grid.held)
                    if (FastFails(i, a, b, r)) {
                        blocker = r;
                        return false;
                    }
                return true;
            }
            // Row by row, the cells the ear (widened by the margin) crosses:
            // a long thin ear looks at the cells along it, not at its bounds.
            const _LtSegment *corner[3] = {&p0, &p1, &p2};
            const double side = 1 / grid.scale;
            for (size_t row = r0; row <= r1; ++row) {
                const double y0 = row == r0 ? -INFINITY : grid.y0 + double(row) * side - my;
                const double y1 = row == r1 ? INFINITY : grid.y0 + double(row + 1) * side + my;
                double x0 = INFINITY, x1 = -INFINITY;
                for (int e = 0; e < 3; ++e) {
                    const _LtSegment &u = *corner[e], &v = *corner[(e + 1) % 3];
                    if (u.y >= y0 && u.y <= y1)
                        x0 = std::fmin(x0, u.x), x1 = std::fmax(x1, u.x);
                    for (double y : {y0, y1})
                        if (std::isfinite(y) && (u.y - y) * (v.y - y) < 0) {
                            const double x = u.x + (v.x - u.x) * (y - u.y) / (v.y - u.y);
                            x0 = std::fmin(x0, x), x1 = std::fmax(x1, x);
                        }
                }
                if (!(x0 <= x1))
                    continue;
                const size_t ca = std::max(c0, grid.Column(x0 - mx)), cb = std::min(c1, grid.Column(x1 + mx));
                for (size_t column = ca; column <= cb; ++column)
                    for (size_t r : grid.cells[row * grid.width + column])
                        if (FastFails(i, a, b, r)) {
                            blocker = r;
                            return false;
                        }
            }
            return true;
        }
        for (size_t r = nodes[b].next; r != i; r = nodes[r].next) {
            if (fast) {
                if (FastFails(i, a, b, r)) {
                    blocker = r;
                    return false;
                }
                continue;
            }
            if (nonConvex == 0) {
                // A convex loop: an ear whose circumcircle holds another point
                // gives way to a better-shaped one.
                if (InCircle(i, r))
                    return false;
                continue;
            }
            if (Fails(i, r))
                return false;
        }
        return true;
    }

    // Builds the grid of the fast search; none for a loop whose extent is
    // not finite.
    void GridBuild()
    {
        double lx = At(0).x, hx = lx, ly = At(0).y, hy = ly;
        for (size_t i = 0; i < count; ++i) {
            lx = std::fmin(lx, At(i).x), hx = std::fmax(hx, At(i).x);
            ly = std::fmin(ly, At(i).y), hy = std::fmax(hy, At(i).y);
        }
        const double w = hx - lx, h = hy - ly;
        if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0 || h > 0))
            return;
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(At(i).x) || !std::isfinite(At(i).y))
                return;
        // Square cells, about as many as points; a flat extent gets a row.
        const double side =
            w > 0 && h > 0 ? std::sqrt(w * h / double(count)) : std::fmax(w, h) / double(count);
        const double scale = side > 0 ? 1 / side : 0;
        if (!(scale > 0) || !std::isfinite(scale))
            return;
        const double columns = std::floor(w * scale) + 1, rows = std::floor(h * scale) + 1;
        if (columns * rows > 4.0 * double(count) + 16)
            return;
        grid.x0 = lx, grid.y0 = ly, grid.scale = scale;
        grid.width = size_t(columns), grid.height = size_t(rows);
        grid.cells.assign(grid.width * grid.height, {});
        grid.heldAt.assign(count, SIZE_MAX);
        grid.cellOf.assign(count, 0);
        grid.cellAt.assign(count, 0);
        // Points that coincide with another (the two sides of a bridge, a
        // loop touching itself) can fail an ear at any corner: found among
        // the points sorted by x, within the coincidence tolerance.
        grid.twin.assign(count, 0);
        std::vector<size_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return At(a).x < At(b).x; });
        for (size_t k = 0; k < count; ++k) {
            const _LtSegment &p = At(order[k]);
            const double reach = (2 * std::fabs(p.x) + 1) * 1e-9;
            for (size_t j = k + 1; j < count && At(order[j]).x - p.x <= reach; ++j)
                if (Coincide(&p, &At(order[j])))
                    grid.twin[order[k]] = grid.twin[order[j]] = 1;
        }
        std::unordered_map<void *, size_t> data;
        for (size_t i = 0; i < count; ++i)
            if (void *d = At(i).data) {
                auto [at, fresh] = data.try_emplace(d, i);
                if (!fresh)
                    grid.twin[i] = grid.twin[at->second] = 1;
            }
        for (size_t i = 0; i < count; ++i)
            Track(i);
    }

    enum Kind
    {
        kNone,
        kEar,
        kFlat
    };

    Kind Choose(size_t start, bool fast, bool bounded, size_t *chosen)
    {
        size_t best = 0, fallback = 0, flat = 0;
        bool haveBest = false, haveFallback = false, haveFlat = false;
        size_t after = 0;
        size_t i = start;
        for (size_t visited = 0; visited < count; ++visited, i = nodes[i].next) {
            Node &n = nodes[i];
            if (haveBest && bounded && ++after > kBound)
                break;
            if (n.turn > 0) {
                bool passed = (n.flags & kPassed) != 0;
                if (!passed && fast && nonConvex == 0)
                    passed = true;
                if (!passed)
                    passed = Test(i, fast);
                if (passed) {
                    n.flags |= kPassed;
                    if (fast && n.quality > 1e-5) {
                        *chosen = i;
                        return kEar;
                    }
                    if (!haveBest || n.quality > nodes[best].quality) {
                        best = i;
                        haveBest = true;
                    }
                } else if (!haveBest && (!haveFallback || n.quality > nodes[fallback].quality)) {
                    fallback = i;
                    haveFallback = true;
                }
            } else if (n.twiceArea < 1e-15) {
                flat = i;
                haveFlat = true;
            }
        }
        if (haveBest) {
            *chosen = best;
            return kEar;
        }
        if (haveFlat) {
            *chosen = flat;
            return kFlat;
        }
        if (haveFallback) {
            *chosen = fallback;
            return kEar;
        }
        return kNone;
    }

    void *Datum(size_t i) const
    {
        return nodes[i].representative ? nodes[i].representative->data : nodes[i].segment->data;
    }

    void Emit(size_t i)
    {
        const size_t a = nodes[i].next, b = nodes[a].next;
        if (emit)
            emit(Datum(i), Datum(a), Datum(b));
    }

    // Removes the node after i and recomputes the two corners it was part of.
    void RemoveNext(size_t i)
    {
        const size_t gone = nodes[i].next;
        if (!(nodes[gone].turn > 0))
            --nonConvex;
        nodes[i].next = nodes[gone].next;
        nodes[nodes[gone].next].prev = i;
        nodes[gone].removed = true;
        if (grid.width)
            grid.Remove(gone);
        --count;
        Update(nodes[i].prev);
        Update(i);
    }

    bool Repeats(size_t i) const
    {
        const size_t a = nodes[i].next, b = nodes[a].next;
        return Coincide(&At(i), &At(a)) || Coincide(&At(a), &At(b)) || Coincide(&At(i), &At(b));
    }

    void Collapse(size_t i)
    {
        for (size_t w : {i, nodes[i].prev}) {
            if (nodes[w].next == w)
                break;
            while (count > 3 && Repeats(w))
                RemoveNext(w);
        }
    }

    // A large loop of distinct points is split into monotone pieces, whose
    // cost does not grow with the length of its ears; a loop the split
    // declines is clipped.
    bool Monotone()
    {
        if (std::find(grid.twin.begin(), grid.twin.end(), 1) != grid.twin.end())
            return false;
        std::vector<std::array<double, 2>> xy(count);
        for (size_t i = 0; i < count; ++i)
            xy[i] = {At(i).x, At(i).y};
        std::vector<std::array<size_t, 3>> triangles;
        if (!RlSegmentLoopMonotone(xy, &triangles))
            return false;
        for (const auto &t : triangles)
            if (emit)
                emit(Datum(t[0]), Datum(t[1]), Datum(t[2]));
        return true;
    }

    void Clip(LtNat32 fastSize)
    {
        const bool fast = count > fastSize && fastSize != 0;
        const bool bounded = count > kBound;
        if (fast) {
            try {
                GridBuild();
            } catch (const std::bad_alloc &) {
                // Without memory for the grid the search scans the ring.
                grid = Grid{};
            }
            if (grid.width && Monotone())
                return;
        }
        size_t start = 0;
        while (count > 3) {
            size_t p = 0;
            const Kind kind = Choose(start, fast, bounded, &p);
            if (kind == kNone)
                break;
            if (kind == kEar)
                Emit(p);
            RemoveNext(p);
            Collapse(p);
            start = nodes[p].prev;
        }
        if (count == 3) {
            Update(start);
            if (nodes[start].turn > 0 && nodes[start].twiceArea > 0)
                Emit(start);
        } else if (count < 3) {
            LiDiagnosticBegin(0x20000000, kShortLoopWarning, kLiGeometryOperatorsModule);
            LiDiagnosticEnd();
        }
    }
};

} // namespace

LtStatus RlSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit, LtSegmentFeatureFunc feature,
                                  LtNat32 mode)
{
    (void)mode;
    if (!loop || !loop->first)
        return kRefused;
    const RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    const LtNat32 fastSize = s ? s->fastLoopSize : 150;
    Clipper c;
    c.emit = emit;
    try {
        LtSegment seg = loop->first;
        do {
            if (c.nodes.size() >= kMostPoints)
                return kRefused;
            Node n;
            n.segment = seg;
            if (feature && feature(seg->data))
                n.flags |= kFeature;
            c.nodes.push_back(n);
            seg = seg->next;
        } while (seg && seg != loop->first);
        if (!seg)
            return kRefused;
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    c.count = c.nodes.size();
    for (size_t i = 0; i < c.count; ++i) {
        c.nodes[i].next = (i + 1) % c.count;
        c.nodes[i].prev = (i + c.count - 1) % c.count;
        // Every node starts counted as non-convex; the update corrects it.
        c.nodes[i].turn = 0;
    }
    c.nonConvex = c.count;
    if (c.count >= 3)
        for (size_t i = 0; i < c.count; ++i)
            c.Update(i);
    c.Clip(fastSize);
    return 0;
}

LtStatus LiSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit, LtSegmentFeatureFunc feature)
{
    return RlSegmentLoopTriangulate(loop, emit, feature, 1);
}

LtSegment LiSegmentCreate(const double *xy, void *data, LtSegment next)
{
    LtSegment s = new (std::nothrow) _LtSegment;
    if (!s)
        return nullptr;
    s->x = xy ? xy[0] : 0;
    s->y = xy ? xy[1] : 0;
    s->data = data;
    s->next = next;
    return s;
}

LtStatus LiSegmentDestroy(LtSegment segment, LtSegmentFreeFunc freeData)
{
    if (!segment)
        return kRefused;
    if (freeData && segment->data)
        freeData(segment->data);
    delete segment;
    return 0;
}

LtSegmentLoop LiSegmentLoopCreate(LtNat32 flags, LtSegment first, LtSegment last, void *user)
{
    LtSegmentLoop l = new (std::nothrow) _LtSegmentLoop;
    if (!l)
        return nullptr;
    *l = _LtSegmentLoop{flags, first, last, user};
    return l;
}

LtStatus LiSegmentLoopDestroy(LtSegmentLoop loop, LtSegmentFreeFunc freeData)
{
    if (!loop)
        return kRefused;
    if (!(loop->flags & kNotOwned) && loop->first) {
        const LtSegment stop = loop->last ? loop->last->next : nullptr;
        LtSegment seg = loop->first;
        const LtSegment first = loop->first;
        for (;;) {
            const LtSegment next = seg->next;
            const bool end = seg == loop->last || !next || next == stop || next == first;
            if (freeData)
                freeData(seg->data);
            delete seg;
            if (end)
                break;
            seg = next;
        }
    }
    delete loop;
    return 0;
}
