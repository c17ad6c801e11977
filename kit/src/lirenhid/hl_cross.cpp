// Stage 3 of the hidden-line pipeline: every crossing of two kept edges
// inside the window is recorded as a break on the rear edge (on both at
// equal depths), found by dividing the window recursively so that only
// edges sharing a cell are compared; then every edge is cut at its breaks
// into spans, each wholly visible or wholly hidden.
#include "hl_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

namespace
{

constexpr double kEpsilon = 1e-4;

struct Cell
{
    double x[2], y[2];
};

bool FlagTest(LtNat32 flags)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    return s->classifyAll || (!(flags & kRlHlHidden) && (flags & s->edgeMask));
}

// Inserts a break at t unless one lies within the tolerance, or t is the
// edge's start.
void AddBreak(RlHlEdge &edge, double t)
{
    if (!(std::fabs(t) >= (std::fabs(t) + 1) * kEpsilon) || !std::isfinite(t))
        return;
    if (std::fabs(1 - t) < (2 + std::fabs(t)) * kEpsilon || t > 1)
        return;
    auto at = std::lower_bound(edge.breaks.begin(), edge.breaks.end(), t);
    if (at != edge.breaks.end() && std::fabs(*at - t) < (std::fabs(*at) + std::fabs(t) + 1) * kEpsilon)
        return;
    if (at != edge.breaks.begin() &&
        std::fabs(*(at - 1) - t) < (std::fabs(*(at - 1)) + std::fabs(t) + 1) * kEpsilon)
        return;
    edge.breaks.insert(at, t);
}

// The parameter of a point on a segment and the depth there.
double Depth(const RlHlEdge &e, double x, double y, double *t)
{
    const double *p0 = e.screen[0], *p1 = e.screen[1];
    const double dx = e.line[1], dy = -e.line[0];
    const double u = (x - p0[0]) * dx + (y - p0[1]) * dy;
    const double v = (p1[0] - x) * dx + (p1[1] - y) * dy;
    double s = u + v != 0 ? u / (u + v) : 0.5;
    s = std::clamp(s, 0.0, 1.0);
    *t = s;
    return (1 - s) * p0[2] + s * p1[2];
}

void Box(const RlHlEdge &e, double *box)
{
    box[0] = std::fmin(e.screen[0][0], e.screen[1][0]);
    box[1] = std::fmax(e.screen[0][0], e.screen[1][0]);
    box[2] = std::fmin(e.screen[0][1], e.screen[1][1]);
    box[3] = std::fmax(e.screen[0][1], e.screen[1][1]);
}

bool ShareSide(const RlHlEdge &a, const RlHlEdge &b)
{
    for (int32_t p : a.side)
        if (p >= 0 && (p == b.side[0] || p == b.side[1]))
            return true;
    return false;
}

void BreakAtPoint(RlHlEdge &a, RlHlEdge &b, double x, double y)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    double ta, tb;
    const double za = Depth(a, x, y, &ta), zb = Depth(b, x, y, &tb);
    if (s->classifyAll || (FlagTest(a.flags) && za + s->depthTolerance > zb))
        AddBreak(a, ta);
    if (s->classifyAll || (FlagTest(b.flags) && zb + s->depthTolerance > za))
        AddBreak(b, tb);
}

// The points where two edges cross or, on one line, where each end of
// either lies within the other's box, each handed to at(x, y).
template <class At>
void CrossPoints(const Cell &cell, const RlHlEdge &a, const RlHlEdge &b, At at)
{
    double ba[4], bb[4];
    Box(a, ba);
    Box(b, bb);
    const double w[4] = {std::fmax(std::fmax(ba[0], bb[0]), cell.x[0]) - kEpsilon,
                         std::fmin(std::fmin(ba[1], bb[1]), cell.x[1]) + kEpsilon,
                         std::fmax(std::fmax(ba[2], bb[2]), cell.y[0]) - kEpsilon,
                         std::fmin(std::fmin(ba[3], bb[3]), cell.y[1]) + kEpsilon};
    if (!(w[1] > w[0]) || !(w[3] > w[2]))
        return;
    const double *la = a.line, *lb = b.line;
    if (la[0] == 0 && la[1] == 0)
        return;
    if (lb[0] == 0 && lb[1] == 0)
        return;
    const double det = la[1] * lb[0] - lb[1] * la[0];
    if (std::fabs(det) > kEpsilon) {
        const double x = (lb[1] * la[2] - la[1] * lb[2]) / det;
        const double y = (lb[2] * la[0] - la[2] * lb[0]) / det;
        // Lower bounds of the cell are included and upper bounds left to
        // the neighbour, so a crossing is recorded once.
        const double cx0 = std::fmax(w[0], cell.x[0]), cx1 = std::fmin(w[1], cell.x[1]);
        const double cy0 = std::fmax(w[2], cell.y[0]), cy1 = std::fmin(w[3], cell.y[1]);
        const bool lastX = cell.x[1] >= RlHiddenLineStateGet()->window[1];
        const bool lastY = cell.y[1] >= RlHiddenLineStateGet()->window[3];
        if (x < cx0 || y < cy0 || (lastX ? x > cx1 : x >= cx1) || (lastY ? y > cy1 : y >= cy1))
            return;
        if (x < w[0] || x > w[1] || y < w[2] || y > w[3])
            return;
        at(x, y);
        return;
    }
    // Parallel: only edges on one line overlap.
    if (std::fabs(la[0] * lb[0] + la[1] * lb[1]) < 1 - kEpsilon)
        return;
    const double distance = std::fabs(la[0] * b.screen[0][0] + la[1] * b.screen[0][1] + la[2]);
    if (distance > kEpsilon)
        return;
    auto inside = [](const double *box, const double *p) {
        return p[0] > box[0] - kEpsilon && p[0] < box[1] + kEpsilon && p[1] > box[2] - kEpsilon &&
               p[1] < box[3] + kEpsilon;
    };
    for (int k = 0; k < 2; ++k) {
        if (inside(bb, a.screen[k]))
            at(a.screen[k][0], a.screen[k][1]);
        if (inside(ba, b.screen[k]))
            at(b.screen[k][0], b.screen[k][1]);
    }
}

// Edges with the same screen ends in the same order, line and flags cross
// every other edge at the same points, and cross each other only at their
// ends, which make no break. Such copies (a model holding one part many
// times over, a surface drawn twice) are compared as one: each group's first
// edge stands for it in the cells, and the breaks it finds go to every copy
// that does not share a polygon with the edge it crosses. Without this the
// copies' pairs grow with the square of their number.
struct Copies
{
    static constexpr uint32_t kNone = UINT32_MAX;
    RlHlScene &scene;
    // The next copy of each edge, kNone after the last; empty when the
    // scene has no copies.
    std::vector<uint32_t> next;

    // Whether edge i (a group's first) has further copies.
    bool hasCopies(uint32_t i) const { return !next.empty() && next[i] != kNone; }
};

// Whether an edge of group b exists that shares no polygon with edge a.
bool AnyApart(const Copies &copies, const RlHlEdge &a, uint32_t b)
{
    for (uint32_t j = b; j != Copies::kNone; j = copies.next.empty() ? Copies::kNone : copies.next[j])
        if (!ShareSide(a, copies.scene.edges[j]))
            return true;
    return false;
}

void BreakGroups(const Copies &copies, uint32_t ia, uint32_t ib, double x, double y)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    std::vector<RlHlEdge> &edges = copies.scene.edges;
    double ta, tb;
    const double za = Depth(edges[ia], x, y, &ta), zb = Depth(edges[ib], x, y, &tb);
    const bool toA = s->classifyAll || (FlagTest(edges[ia].flags) && za + s->depthTolerance > zb);
    const bool toB = s->classifyAll || (FlagTest(edges[ib].flags) && zb + s->depthTolerance > za);
    auto step = [&](uint32_t i) { return copies.next.empty() ? Copies::kNone : copies.next[i]; };
    if (toA)
        for (uint32_t i = ia; i != Copies::kNone; i = step(i))
            if (AnyApart(copies, edges[i], ib))
                AddBreak(edges[i], ta);
    if (toB)
        for (uint32_t j = ib; j != Copies::kNone; j = step(j))
            if (AnyApart(copies, edges[j], ia))
                AddBreak(edges[j], tb);
}

// A pair of a cell's edges (groups' first edges): the crossing test unless
// they share a polygon or neither takes part.
void CrossCandidate(const Copies &copies, const Cell &cell, uint32_t ia, uint32_t ib)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    RlHlEdge &a = copies.scene.edges[ia], &b = copies.scene.edges[ib];
    const LtNat32 both = a.flags | b.flags;
    if (!(s->classifyAll || (!(both & kRlHlHidden) && (both & s->edgeMask))))
        return;
    if (!copies.hasCopies(ia) && !copies.hasCopies(ib)) {
        if (!ShareSide(a, b))
            CrossPoints(cell, a, b, [&](double x, double y) { BreakAtPoint(a, b, x, y); });
        return;
    }
    CrossPoints(cell, a, b, [&](double x, double y) { BreakGroups(copies, ia, ib, x, y); });
}

// Lists longer than this are paired through a grid rather than all pairs;
// an edge whose box reaches more squares than this is compared with every
// edge instead.
constexpr size_t kSweepFrom = 8, kMostSquares = 16;

// A last-level cell can hold many edges once the subdivision stops at its
// depth limit; testing all their pairs grows with the square of the scene.
// Only edges whose boxes, cut to the cell, overlap can cross there, so the
// cell is laid with a grid of about one square per edge, each edge filed in
// the squares its box reaches (one reaching many squares is compared with
// every edge instead), and a pair is taken in the first square both reach. The pairs are then tested in the order the all-pairs walk would
// test them (first edge by list position, then second), so the breaks come
// out the same.
LtStatus CrossLeafSweep(const Copies &copies, const Cell &cell, const std::vector<uint32_t> &edges)
{
    RlHlScene &scene = copies.scene;
    // Looser than the pair test's own window (widened by the tolerance on
    // both sides), so that no pair it accepts is left out here.
    constexpr double kSlack = 3 * kEpsilon;
    const size_t n = edges.size();
    std::vector<std::array<double, 4>> boxes(n);
    std::vector<bool> takesPart(n, false);
    for (size_t i = 0; i < n; ++i) {
        double b[4];
        Box(scene.edges[edges[i]], b);
        boxes[i] = {std::fmax(b[0], cell.x[0]), std::fmin(b[1], cell.x[1]), std::fmax(b[2], cell.y[0]),
                    std::fmin(b[3], cell.y[1])};
        // An edge whose box misses the cell (or is not a number) crosses
        // nothing here.
        takesPart[i] = boxes[i][1] - boxes[i][0] > -kSlack && boxes[i][3] - boxes[i][2] > -kSlack;
    }
    auto overlap = [&](size_t a, size_t b) {
        const std::array<double, 4> &p = boxes[a], &q = boxes[b];
        return std::fmin(p[1], q[1]) - std::fmax(p[0], q[0]) > -kSlack &&
               std::fmin(p[3], q[3]) - std::fmax(p[2], q[2]) > -kSlack;
    };
    // About one square per edge, but none narrower than the slack (a box is
    // widened by it).
    double fit = std::ceil(std::sqrt(double(n)));
    fit = std::fmin(fit, std::fmin(cell.x[1] - cell.x[0], cell.y[1] - cell.y[0]) / (2 * kSlack));
    const size_t side = fit >= 256 ? 256 : fit >= 1 ? size_t(fit) : 1;
    const double sx = double(side) / (cell.x[1] - cell.x[0]), sy = double(side) / (cell.y[1] - cell.y[0]);
    const bool gridded = std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0;
    auto index = [&](double v) {
        const double f = std::floor(v);
        return f <= 0 ? size_t(0) : f >= double(side - 1) ? side - 1 : size_t(f);
    };
    // Each edge's square range: columns i0..i1, rows j0..j1.
    std::vector<std::array<size_t, 4>> range(n);
    std::vector<std::vector<uint32_t>> squares(gridded ? side * side : 0);
    std::vector<uint32_t> wide;
    for (size_t i = 0; i < n; ++i) {
        if (!takesPart[i])
            continue;
        const std::array<double, 4> &b = boxes[i];
        if (!gridded) {
            wide.push_back(uint32_t(i));
            continue;
        }
        range[i] = {index((b[0] - kSlack - cell.x[0]) * sx), index((b[1] + kSlack - cell.x[0]) * sx),
                    index((b[2] - kSlack - cell.y[0]) * sy), index((b[3] + kSlack - cell.y[0]) * sy)};
        const std::array<size_t, 4> &r = range[i];
        const size_t reach = (r[1] - r[0] + 1) * (r[3] - r[2] + 1);
        if (reach > kMostSquares || reach * 4 > side * side) {
            wide.push_back(uint32_t(i));
            continue;
        }
        for (size_t j = r[2]; j <= r[3]; ++j)
            for (size_t k = r[0]; k <= r[1]; ++k)
                squares[j * side + k].push_back(uint32_t(i));
    }
    // Where the boxes pile up (edges repeated many times over), the grid
    // would test more pairs than all pairs: then all pairs are tested, as
    // the smaller lists are.
    uint64_t work = uint64_t(wide.size()) * n;
    for (const std::vector<uint32_t> &members : squares)
        work += uint64_t(members.size()) * members.size() / 2;
    if (work >= uint64_t(n) * (n - 1) / 2) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j)
                CrossCandidate(copies, cell, edges[i], edges[j]);
            RlHiddenLineItemDone(3);
        }
        return 0;
    }
    std::vector<bool> isWide(n, false);
    for (uint32_t w : wide)
        isWide[w] = true;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (size_t q = 0; q < squares.size(); ++q) {
        const std::vector<uint32_t> &members = squares[q];
        const size_t column = q % side, row = q / side;
        for (size_t k = 0; k < members.size(); ++k)
            for (size_t j = k + 1; j < members.size(); ++j) {
                const uint32_t a = members[k], b = members[j];
                // The first square both reach is where the pair is taken.
                if (std::max(range[a][0], range[b][0]) != column || std::max(range[a][2], range[b][2]) != row)
                    continue;
                if (overlap(a, b))
                    pairs.push_back(std::minmax(a, b));
            }
    }
    for (uint32_t w : wide)
        for (uint32_t i = 0; i < n; ++i)
            if (i != w && takesPart[i] && (!isWide[i] || i > w) && overlap(w, i))
                pairs.push_back(std::minmax(w, i));
    // In order of the first edge (counted out), then of the second.
    std::vector<uint32_t> start(n + 1, 0);
    for (const auto &pair : pairs)
        ++start[pair.first + 1];
    for (size_t i = 0; i < n; ++i)
        start[i + 1] += start[i];
    std::vector<uint32_t> partner(pairs.size());
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (const auto &pair : pairs)
            partner[at[pair.first]++] = pair.second;
    }
    pairs.clear();
    pairs.shrink_to_fit();
    for (size_t i = 0; i < n; ++i) {
        std::sort(partner.begin() + start[i], partner.begin() + start[i + 1]);
        for (uint32_t k = start[i]; k < start[i + 1]; ++k)
            CrossCandidate(copies, cell, edges[i], edges[partner[k]]);
        RlHiddenLineItemDone(3);
    }
    return 0;
}

LtStatus CrossCell(const Copies &copies, const Cell &cell, LtNat32 depth, const std::vector<uint32_t> &edges)
{
    RlHlScene &scene = copies.scene;
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (LtStatus i = RlHiddenLineInterrupted())
        return i;
    if (edges.size() < s->crossingLeaf || depth <= 1) {
        if (edges.size() > kSweepFrom)
            return CrossLeafSweep(copies, cell, edges);
        for (size_t i = 0; i < edges.size(); ++i) {
            for (size_t j = i + 1; j < edges.size(); ++j)
                CrossCandidate(copies, cell, edges[i], edges[j]);
            RlHiddenLineItemDone(3);
        }
        return 0;
    }
    // The first split of the window is across y.
    const bool alongY = (depth - 1) % 2 == 1;
    const double m = alongY ? (cell.y[0] + cell.y[1]) / 2 : (cell.x[0] + cell.x[1]) / 2;
    Cell low = cell, high = cell;
    if (alongY)
        low.y[1] = high.y[0] = m;
    else
        low.x[1] = high.x[0] = m;
    std::vector<uint32_t> lows, highs;
    for (uint32_t index : edges) {
        const RlHlEdge &e = scene.edges[index];
        const int axis = alongY ? 1 : 0;
        const double lo = std::fmin(e.screen[0][axis], e.screen[1][axis]);
        const double hi = std::fmax(e.screen[0][axis], e.screen[1][axis]);
        if (lo >= m) {
            highs.push_back(index);
        } else if (hi <= m) {
            lows.push_back(index);
        } else {
            // A straddling edge goes to each half its line meets.
            auto meets = [&](const Cell &c) {
                double mn = HUGE_VAL, mx = -HUGE_VAL;
                for (double x : c.x)
                    for (double y : c.y) {
                        const double v = e.line[0] * x + e.line[1] * y + e.line[2];
                        mn = std::fmin(mn, v);
                        mx = std::fmax(mx, v);
                    }
                return !(mn > kEpsilon || mx < -kEpsilon);
            };
            if (!meets(low)) {
                highs.push_back(index);
            } else {
                lows.push_back(index);
                if (meets(high)) {
                    highs.push_back(index);
                    ++s->itemTotal;
                }
            }
        }
    }
    if (LtStatus status = CrossCell(copies, low, depth - 1, lows))
        return status;
    return CrossCell(copies, high, depth - 1, highs);
}


// Links each edge to its next copy; the list holds each group's first edge.
void GroupCopies(Copies &copies, std::vector<uint32_t> &firsts)
{
    const std::vector<RlHlEdge> &edges = copies.scene.edges;
    struct Key
    {
        uint64_t words[12];
        bool operator==(const Key &o) const { return std::memcmp(words, o.words, sizeof words) == 0; }
    };
    struct Hash
    {
        size_t operator()(const Key &k) const
        {
            uint64_t h = 1469598103934665603ull;
            for (uint64_t w : k.words)
                h = (h ^ w) * 1099511628211ull;
            return size_t(h ^ (h >> 29));
        }
    };
    auto keyOf = [&](const RlHlEdge &e) {
        Key k{};
        std::memcpy(k.words, e.screen, sizeof e.screen);
        std::memcpy(k.words + 8, e.line, sizeof e.line);
        k.words[11] = e.flags;
        return k;
    };
    std::unordered_map<Key, uint32_t, Hash> last;
    last.reserve(edges.size());
    std::vector<uint32_t> next(edges.size(), Copies::kNone);
    bool any = false;
    for (uint32_t i = 0; i < edges.size(); ++i) {
        auto [at, added] = last.try_emplace(keyOf(edges[i]), i);
        if (added) {
            firsts.push_back(i);
        } else {
            next[at->second] = i;
            at->second = i;
            any = true;
        }
    }
    if (any)
        copies.next = std::move(next);
}

} // namespace

LtStatus RlHiddenLineCrossings(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    s->itemDone = 0;
    Cell window{{s->window[0], s->window[1]}, {s->window[2], s->window[3]}};
    try {
        Copies copies{scene, {}};
        std::vector<uint32_t> firsts;
        firsts.reserve(scene.edges.size());
        GroupCopies(copies, firsts);
        s->itemTotal = firsts.size();
        return CrossCell(copies, window, s->maxDepth, firsts);
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
}

LtStatus RlHiddenLineMakeSpans(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (LtStatus i = RlHiddenLineInterrupted())
        return i;
    try {
        std::vector<bool> needless(scene.edges.size(), false);
        for (uint32_t i : scene.noTest)
            needless[i] = true;
        for (uint32_t i = 0; i < scene.edges.size(); ++i) {
            const RlHlEdge &e = scene.edges[i];
            if (needless[i])
                continue;
            const LtNat32 kind = e.flags & 0xE000;
            if (kind != 0 && !(kind & s->edgeMask))
                continue;
            double t0 = 0;
            auto add = [&](double t1) {
                RlHlSpan span{i, t0, t1, {}};
                const double o = (t0 + t1) / 2;
                for (int k = 0; k < 4; ++k)
                    span.mid[k] = (1 - o) * e.screen[0][k] + o * e.screen[1][k];
                scene.spans.push_back(span);
                t0 = t1;
            };
            for (double t : e.breaks)
                add(t);
            add(1);
        }
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
    return 0;
}
