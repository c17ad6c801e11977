// Loops of a polygon and their merge: each loop's plane, projection axes
// and extreme corner, then every hole bridged into the outer boundary along
// a cut from the hole's extreme corner to a corner of the outer ring that
// no edge blocks, so the polygon keeps one ring (the cut walked once each
// way).
#include "po_state.h"

#include <cmath>
#include <vector>

namespace
{

// One pool serves the loop records of all polygons. It holds only the records; the corner rings
// they point at are separate.
RlFreeList *g_loopPool = nullptr;

// A normal shorter than this has no direction.
constexpr double kNormalLength = 1e-15;
// Larger than any distance a bridge search meets.
constexpr double kFar = 1e20;

// A corner without a world position reads as the origin, so callers can use the result without a
// null test.
const double *Position(LtPrimitive p, const RlGenericReference *node)
{
    static const double kOrigin[3] = {0, 0, 0};
    const double *w = RlModelDoubles(p, node->data, LI_PROP_VERT_WORLD);
    return w ? w : kOrigin;
}

// A corner projected on the loop's axes.
struct Flat
{
    double a, b;
};

// The axes are indices 0 to 2 into the world position; the component not named is dropped.
Flat Project(LtPrimitive p, const RlGenericReference *node, LtNat32 axisA, LtNat32 axisB)
{
    const double *w = Position(p, node);
    return {w[axisA], w[axisB]};
}

// Besides measuring the box, this moves the loop's head to the corner with the smallest a, then
// the smallest b. The merge starts each bridge from that head. For corners (2,0), (0,3), (0,1) the
// box is 0..2 by 0..3 and the head becomes (0,1). The ring order itself does not change.
void Extents(LtPrimitive p, RlPolygonalLoop *loop, LtNat32 axisA, LtNat32 axisB, LtNat32 orientation)
{
    loop->axisA = axisA;
    loop->axisB = axisB;
    loop->orientation = orientation;
    RlGenericReference *n = loop->head, *extreme = loop->head;
    Flat best = Project(p, n, axisA, axisB);
    loop->aMin = loop->aMax = best.a;
    loop->bMin = loop->bMax = best.b;
    for (n = n->next; n != loop->head; n = n->next) {
        const Flat f = Project(p, n, axisA, axisB);
        loop->aMin = std::fmin(loop->aMin, f.a);
        loop->aMax = std::fmax(loop->aMax, f.a);
        loop->bMin = std::fmin(loop->bMin, f.b);
        loop->bMax = std::fmax(loop->bMax, f.b);
        if (f.a < best.a || (f.a == best.a && f.b < best.b)) {
            best = f;
            extreme = n;
        }
    }
    loop->head = extreme;
}

// Positive when y lies counterclockwise of x in the (a, b) plane, zero when they are parallel.
double Cross(Flat x, Flat y)
{
    return x.a * y.b - x.b * y.a;
}

// The sign convention of the tie rule: negative 1, positive -1, zero 0.
int Sign(double v)
{
    return v < 0 ? 1 : v > 0 ? -1 : 0;
}

// A zero vector stays zero, so the dot products built on it come out as 0 instead of NaN.
Flat Unit(Flat v)
{
    const double l = std::hypot(v.a, v.b);
    return l > 0 ? Flat{v.a / l, v.b / l} : Flat{0, 0};
}

double Dot(Flat x, Flat y)
{
    return x.a * y.a + x.b * y.b;
}

// Working data for bridging all holes of one polygon. The outer ring grows with each splice, so
// later holes are tested against the edges and corners of holes already joined, and against the
// cuts.
struct Merge
{
    LtPrimitive p;
    LtNat32 a, b;
    LtNat32 orientation;
    RlPolygonalLoop *outer;

    Flat At(const RlGenericReference *n) const { return Project(p, n, a, b); }

    // The node after from, passing over nodes projected onto at; none when
    // every node lies there.
    RlGenericReference *After(RlGenericReference *from, Flat at) const
    {
        for (RlGenericReference *n = from->next; n != from; n = n->next) {
            const Flat f = At(n);
            if (f.a != at.a || f.b != at.b)
                return n;
        }
        const Flat f = At(from);
        return f.a != at.a || f.b != at.b ? from : nullptr;
    }

    // Whether a node at the same distance as the best replaces it.
    bool Replaces(RlGenericReference *best, RlGenericReference *q, Flat h) const
    {
        // Ties are common once a splice has run, because the bridged corner then stands in the
        // ring twice at the same place. Which copy a second hole attaches to decides whether the
        // cuts cross, so the choice looks at where the edge leaving each node goes.
        const Flat qa = At(q);
        RlGenericReference *bNext = After(best, qa), *qNext = After(q, qa);
        if (!bNext || !qNext)
            return false;
        const Flat bn = At(bNext), qn = At(qNext);
        const Flat u{qa.a - h.a, qa.b - h.b};
        // Tells on which side of the line from the hole to q the following corner lies: 1 is left,
        // -1 right, 0 on the line. With h (4,0), q (0,0) and bn (0,-1) the cross product is -4,
        // giving 1.
        const int s1 = Sign(Cross(u, {h.a - bn.a, h.b - bn.b}));
        const int s2 = Sign(Cross(u, {h.a - qn.a, h.b - qn.b}));
        const Flat e = Unit({h.a - qa.a, h.b - qa.b});
        // Cosines of the angle at q between the way back to the hole and each leaving edge: 1
        // points straight at the hole, -1 straight away.
        const double cB = Dot(e, Unit({bn.a - qa.a, bn.b - qa.b}));
        const double cQ = Dot(e, Unit({qn.a - qa.a, qn.b - qa.b}));
        // The orientation swaps the meaning of left and right in the cases below, since the inside
        // of the outer ring changes side with it.
        const bool o = orientation != 0;
        if (s1 == 0 && s2 == 0)
            return cB < cQ;
        if (s1 == 0)
            return cB >= 0 ? false : s2 == (o ? 1 : -1);
        if (s2 == 0)
            return s1 == (o ? -1 : 1) || cQ > 0;
        if (s1 == 1)
            return o ? (s2 == 1 && cB < cQ) : (s2 == -1 || cB > cQ);
        return o ? (s2 == 1 || cB > cQ) : (s2 == -1 && cB < cQ);
    }

    // Picks the outer corner nearest the hole by the sum of the two axis distances, among those
    // whose a does not exceed the hole's. For a hole at (5,2), corner (0,0) scores 7 and (3,5)
    // scores 5, so the latter is chosen. The outer loop has the smallest aMin, so with finite
    // coordinates some corner qualifies on that axis.
    RlGenericReference *FindBridge(RlGenericReference *hole) const
    {
        const Flat h = At(hole);
        RlGenericReference *best = nullptr;
        double bestDistance = kFar;
        RlGenericReference *q = outer->head;
        do {
            const Flat f = At(q);
            if (f.a <= h.a) {
                const double d = (h.a - f.a) + std::fabs(h.b - f.b);
                if (d < bestDistance || (d == bestDistance && best && Replaces(best, q, h))) {
                    best = q;
                    bestDistance = d;
                }
            }
            q = q->next;
        } while (q != outer->head);
        return best;
    }

    // Whether the supporting line of the edge from pe to ne crosses the
    // bridge from h to c.
    static bool LineCrosses(Flat pe, Flat ne, Flat h, Flat c)
    {
        // An edge of no length has no line, and would divide zero by zero in the slope below.
        if (pe.a == ne.a && pe.b == ne.b)
            return false;
        // Measuring along the edge's longer axis keeps the slope within -1 to 1 and its divisor
        // nonzero.
        const bool onB = std::fabs(pe.b - ne.b) >= std::fabs(pe.a - ne.a);
        double lower, upper, lo, hi;
        if (onB) {
            lower = std::fmin(c.b, h.b);
            upper = std::fmax(c.b, h.b);
            lo = std::fmin(c.a, h.a);
            hi = std::fmax(c.a, h.a);
        } else {
            // No minimum is needed here: both FindBridge and the retry in Bridge offer only
            // corners whose a is not above the hole's.
            lower = c.a;
            upper = h.a;
            lo = std::fmin(c.b, h.b);
            hi = std::fmax(c.b, h.b);
        }
        const double pt = onB ? pe.b : pe.a, nt = onB ? ne.b : ne.a;
        const double pv = onB ? pe.a : pe.b, nv = onB ? ne.a : ne.b;
        const double slope = (nv - pv) / (nt - pt);
        // The edge's line is evaluated at both ends of the bridge's span. For h (4,0), c (0,2) and
        // an edge from (2,-1) to (2,5), both values are 2, between 0 and 4, so the line crosses.
        const double x1 = pv + (lower - pt) * slope, x2 = pv + (upper - pt) * slope;
        // Tells which diagonal of its box the bridge follows, and so which comparisons below mean
        // that the line passes from one side of it to the other.
        const bool falling = c.b > h.b;
        if (x1 >= hi)
            return falling ? (x2 <= lo && x2 < hi) : x2 < hi;
        if (x1 > lo)
            return falling ? x2 >= lo : x2 <= hi;
        return falling ? x2 > lo : (x2 >= hi && x2 > lo);
    }

    // The first edge of the outer ring that blocks the bridge from hole to
    // c (its start node), or none when the bridge is clear.
    RlGenericReference *Blocking(RlGenericReference *hole, RlGenericReference *c) const
    {
        const Flat h = At(hole), cf = At(c);
        const double bLo = std::fmin(cf.b, h.b), bHi = std::fmax(cf.b, h.b);
        RlGenericReference *pn = outer->head;
        do {
            RlGenericReference *nn = pn->next;
            const Flat pe = At(pn), ne = At(nn);
            // A cheap box test first: edges wholly beyond one side of the bridge's box cannot
            // block it.
            const bool overlaps = (pe.a > cf.a || ne.a > cf.a) && (pe.a < h.a || ne.a < h.a) &&
                                  (pe.b > bLo || ne.b > bLo) && (pe.b < bHi || ne.b < bHi);
            // Edges that end at c touch the bridge by nature and are excused. Comparing the data
            // rather than the nodes also excuses edges at the other copy of a corner doubled by an
            // earlier splice.
            if (overlaps && LineCrosses(pe, ne, h, cf) && pn->data != c->data && nn->data != c->data) {
                const Flat d{cf.a - h.a, cf.b - h.b};
                const double sp = Cross(d, {pe.a - h.a, pe.b - h.b});
                const double sn = Cross(d, {ne.a - h.a, ne.b - h.b});
                // LineCrosses treats the edge as endless, so this checks its real ends against the
                // bridge's line. Only ends strictly on the same side clear the edge; an end
                // exactly on the line counts as blocking.
                if (!((sp > 0 && sn > 0) || (sp < 0 && sn < 0)))
                    return pn;
            }
            pn = nn;
        } while (pn != outer->head);
        return nullptr;
    }

    // Joins the hole's ring into the outer ring at c: ... -> (before c) ->
    // c' -> h' -> (after hole) -> ... -> hole -> c -> ...
    LtStatus Splice(RlGenericReference *hole, RlGenericReference *c) const
    {
        // Both copies are made before any link changes, so running out of memory leaves the two
        // rings as they were.
        RlGenericReference *cCopy = LiGenericReferenceCreate(c->data);
        RlGenericReference *hCopy = cCopy ? LiGenericReferenceCreate(hole->data) : nullptr;
        if (!hCopy) {
            if (cCopy)
                LiGenericReferenceDestroy(cCopy, nullptr);
            return 0x40000006;
        }
        // The ring is linked one way only, so the node before c is found by walking round.
        RlGenericReference *before = c;
        while (before->next != c)
            before = before->next;
        before->next = cCopy;
        cCopy->next = hCopy;
        // hole->next must be read here before the next line overwrites it. Joining hole X Y Z at B
        // of outer ring A B C gives A B' X' Y Z X B C: two nodes more than the rings had together.
        hCopy->next = hole->next;
        hole->next = c;
        return 0;
    }

    // Tries the nearest corner first. If an edge blocks it, the search moves to an end of that
    // edge, and repeats until a clear bridge is found or neither end can be used.
    LtStatus Bridge(RlGenericReference *hole)
    {
        RlGenericReference *c = FindBridge(hole);
        if (!c)
            return 0x40000002;
        RlGenericReference *block = Blocking(hole, c);
        if (!block)
            return Splice(hole, c);
        const Flat h = At(hole);
        std::vector<void *> tried;
        for (;;) {
            RlGenericReference *ends[2] = {block, block->next};
            double score[2];
            for (int i = 0; i < 2; ++i) {
                const Flat f = At(ends[i]);
                bool eligible = f.a < h.a;
                // Corners that already failed are recognised by their data. Each round therefore
                // adds a new one to the list, which guarantees that the loop ends.
                for (void *v : tried)
                    eligible = eligible && v != ends[i]->data;
                score[i] = eligible ? (f.a - h.a) * (f.a - h.a) + (f.b - h.b) * (f.b - h.b) : kFar;
            }
            // Nothing has been spliced for this hole at this point, so its ring is still separate.
            if (score[0] >= kFar && score[1] >= kFar)
                return 0x40000002;
            // The nearer end is taken by squared distance; on a tie the edge's far end wins.
            RlGenericReference *choice = score[1] <= score[0] ? ends[1] : ends[0];
            block = Blocking(hole, choice);
            if (!block)
                return Splice(hole, choice);
            tried.push_back(choice->data);
        }
    }
};

} // namespace

bool RlPolygonalLoopPoolExists()
{
    return g_loopPool != nullptr;
}

LtStatus RlPolygonalLoopPoolCreate()
{
    // An existing pool is kept and the call refused, since replacing it would lose track of the
    // records taken from it.
    if (g_loopPool)
        return 0x40000002;
    g_loopPool = LiFreeListCreate(0x30001, sizeof(RlPolygonalLoop));
    return g_loopPool ? 0 : 0x40000006;
}

void RlPolygonalLoopPoolDestroy()
{
    if (g_loopPool)
        LiFreeListDestroy(g_loopPool);
    g_loopPool = nullptr;
}

RlPolygonalLoop *RlPolygonalLoopTake(LtPrimitive p, RlGenericReference *ring)
{
    // Null means there is no pool or no record could be had; the ring then still belongs to the
    // caller.
    auto *loop = g_loopPool ? static_cast<RlPolygonalLoop *>(LiFreeListAllocate(g_loopPool)) : nullptr;
    if (!loop)
        return nullptr;
    *loop = RlPolygonalLoop{};
    loop->head = ring;
    // A new loop is a ring of one, so the walks that stop on returning to their entry work at
    // once.
    loop->next = loop;
    loop->primitive = p;
    return loop;
}

void RlPolygonalLoopRelease(RlPolygonalLoop *loop)
{
    // Gives back the record only; its corner ring is left alone, which the merge relies on when
    // the hole's nodes have joined the outer ring.
    if (loop && g_loopPool)
        LiFreeListDeallocate(g_loopPool, loop);
}

void RlPolygonalLoopsDrop(LtPrimitive p, RlPolygonalLoop *entry, bool rings)
{
    if (!entry)
        return;
    RlPolygonalLoop *loop = entry;
    do {
        // Read before the release, after which the record may no longer be used. The end test
        // compares entry only as an address.
        RlPolygonalLoop *next = loop->next;
        if (rings && loop->head)
            LiVertexReferenceDestroy(p, reinterpret_cast<LtReference *>(loop->head), 0);
        RlPolygonalLoopRelease(loop);
        loop = next;
    } while (loop != entry);
}

// Compares neighbours exactly, with no tolerance. A missing ring and a ring of one corner both
// count as coinciding.
bool RlPolygonalRingCoincides(LtPrimitive p, RlGenericReference *ring)
{
    if (!ring)
        return true;
    RlGenericReference *n = ring->next;
    do {
        const double *x = Position(p, n), *y = Position(p, n->next);
        if (x[0] != y[0] || x[1] != y[1] || x[2] != y[2])
            return false;
        n = n->next;
    } while (n != ring->next);
    return true;
}

LtStatus RlPolygonalPlaneReset(LtPrimitive p, void *polygon)
{
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    // Every corner is checked before the plane is touched, so a NaN or infinite coordinate returns
    // 2 with the old plane in place. A polygon without a ring goes straight to the reset.
    if (ring) {
        RlGenericReference *n = ring;
        do {
            const double *w = Position(p, n);
            if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]))
                return 2;
            n = n->next;
        } while (n != ring);
    }
    return LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
}

// Sums the cross products of neighbouring corners about their centre, then picks projection axes
// and hands them to Extents. The normal is both input and output: a loop with no measurable area
// keeps the caller's normal, and fails with 2 only if that is zero too. The loop must have a ring.
LtStatus RlPolygonalLoopPlane(LtPrimitive p, RlPolygonalLoop *loop, double normal[3])
{
    RlGenericReference *head = loop->head;
    double c[3] = {0, 0, 0};
    size_t count = 0;
    RlGenericReference *n = head;
    do {
        const double *w = Position(p, n);
        if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]))
            return 2;
        for (int k = 0; k < 3; ++k)
            c[k] += w[k];
        ++count;
        n = n->next;
    } while (n != head);
    for (double &k : c)
        k *= 1.0 / double(count);
    // Working relative to the centre keeps the products small for polygons far from the origin. A
    // counterclockwise unit square in x and y adds 0.5 per edge, giving nz = 2, twice its area.
    double nx = 0, ny = 0, nz = 0;
    const double *w0 = Position(p, head);
    double px = w0[0] - c[0], py = w0[1] - c[1], pz = w0[2] - c[2];
    n = head;
    do {
        // Advancing first pairs the head with its successor; the last round returns to the head
        // and closes the outline.
        n = n->next;
        const double *w = Position(p, n);
        const double qx = w[0] - c[0], qy = w[1] - c[1], qz = w[2] - c[2];
        nx += py * qz - pz * qy;
        ny += pz * qx - px * qz;
        nz += px * qy - py * qx;
        px = qx;
        py = qy;
        pz = qz;
    } while (n != head);
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > kNormalLength) {
        normal[0] = nx / length;
        normal[1] = ny / length;
        normal[2] = nz / length;
    } else if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) {
        return 2;
    }
    // The normal's largest component is dropped so that the projection cannot collapse to a line.
    // The remaining axes are taken in cyclic order, so the orientation is 1 when the outline turns
    // counterclockwise about the normal as projected. A normal of (0,-1,0) gives axes 2 and 0 with
    // orientation 0. A tie with z keeps the x and y axes.
    const double ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    LtNat32 axisA = 0, axisB = 1, orientation = normal[2] > 0;
    if (ay < ax) {
        if (ax > az) {
            axisA = 1;
            axisB = 2;
            orientation = normal[0] > 0;
        }
    } else if (ay > az) {
        axisA = 2;
        axisB = 0;
        orientation = normal[1] > 0;
    }
    Extents(p, loop, axisA, axisB, orientation);
    return 0;
}

// Each loop must already have its axes and extents from RlPolygonalLoopPlane. On return entryPlace
// names the outer loop, even when a bridge fails.
LtStatus RlPolygonalMergeLoops(LtPrimitive p, RlPolygonalLoop **entryPlace)
{
    RlPolygonalLoop *entry = *entryPlace;
    const LtNat32 a = entry->axisA, b = entry->axisB, orientation = entry->orientation;
    std::vector<RlPolygonalLoop *> loops;
    RlPolygonalLoop *loop = entry;
    do {
        // Extents on different axes cannot be compared, so such a loop is measured again on the
        // entry's axes, which also chooses its head anew.
        if (loop->axisA != a || loop->axisB != b) {
            LiDiagnosticBegin(0x20000000, 964, kLiPolygonsModule);
            LiDiagnosticEnd();
            Extents(p, loop, a, b, orientation);
        }
        loops.push_back(loop);
        loop = loop->next;
    } while (loop != entry);
    // The outer loop reaches furthest down the first axis (then the second);
    // the earlier loop wins a full tie.
    size_t outerAt = 0;
    for (size_t i = 1; i < loops.size(); ++i)
        if (loops[i]->aMin < loops[outerAt]->aMin ||
            (loops[i]->aMin == loops[outerAt]->aMin && loops[i]->bMin < loops[outerAt]->bMin))
            outerAt = i;
    RlPolygonalLoop *outer = loops[outerAt];
    std::vector<RlPolygonalLoop *> holes;
    // Collects the holes in ring order starting after the outer loop: with four loops and outerAt
    // 2 the order is 3, 0, 1.
    for (size_t i = 1; i < loops.size(); ++i)
        holes.push_back(loops[(outerAt + i) % loops.size()]);
    // Neighbour exchanges until a pass makes none: equal keys keep ring order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = 1; i < holes.size(); ++i) {
            RlPolygonalLoop *x = holes[i - 1], *y = holes[i];
            // Sorting by smallest a matters because bridges run towards smaller a, where earlier
            // holes have by then become part of the outer ring. The strict comparison keeps equal
            // holes from being exchanged forever.
            if (y->aMin < x->aMin || (y->aMin == x->aMin && y->bMin < x->bMin)) {
                std::swap(holes[i - 1], holes[i]);
                exchanged = true;
            }
        }
    }
    // The loop ring is re-entered at the outer loop, holes in bridging order,
    // so a failure leaves a whole ring for the caller to release.
    outer->next = holes.empty() ? outer : holes[0];
    for (size_t i = 0; i < holes.size(); ++i)
        holes[i]->next = i + 1 < holes.size() ? holes[i + 1] : outer;
    *entryPlace = outer;
    // The orientation comes from the outer loop, which need not be the loop the caller entered
    // with.
    Merge m{p, a, b, outer->orientation, outer};
    while (outer->next != outer) {
        RlPolygonalLoop *hole = outer->next;
        // The hole is unlinked only after its bridge succeeds. On failure the loop ring holds the
        // outer loop, with the holes joined so far, and the holes still separate.
        if (const LtStatus status = m.Bridge(hole->head))
            return status;
        // Must come before the release, because it reads the hole's record. The hole's corners now
        // live in the outer ring, so only the record goes back to the pool.
        outer->next = hole->next;
        RlPolygonalLoopRelease(hole);
    }
    return 0;
}
