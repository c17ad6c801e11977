// Stage 4 of the hidden-line pipeline: every span is wholly visible or
// wholly hidden, decided by its midpoint against the polygons that can
// hide it. The window is divided recursively, the polygons sorted into the
// cells their boxes reach, so that a span is tested only against polygons
// near it; each classified span is handed to the line output.
#include "hl_state.h"

#include "ge_model.h"
#include "liview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>

namespace
{

struct Cell
{
    double x[2], y[2];
};

bool Overlaps(const RlHlPolygon &p, const Cell &c)
{
    return p.box[0] <= c.x[1] && p.box[1] >= c.x[0] && p.box[2] <= c.y[1] && p.box[3] >= c.y[0];
}

// Polygons with the same outline, box and plane hide the same points. Such
// copies (a part placed many times at one place, a face drawn twice) are
// filed as one: each group's first polygon stands for it in the cells, and
// it hides a span unless every copy is a polygon beside the span's edge.
// Without this a visible edge among n copies is tested against all of them,
// which grows with the square of their number.
struct PolygonCopies
{
    static constexpr uint32_t kNone = UINT32_MAX;
    // The next copy of each polygon, kNone after the last; empty when the
    // scene has none.
    std::vector<uint32_t> next;

    // Whether polygon i's group (i its first) holds a polygon other than the
    // edge's sides.
    bool AnyBesides(uint32_t i, const RlHlEdge &e) const
    {
        for (uint32_t k = i; k != kNone; k = next.empty() ? kNone : next[k])
            if (int32_t(k) != e.side[0] && int32_t(k) != e.side[1])
                return true;
        return false;
    }
};

// A boundary edge of a polygon that faces away is tested from a point
// moved off the polygon in world space, across the edge by ten times the
// silhouette offset (along -(edge x normal)), so that its own object's
// front next to it does not hide it by rounding.
void SilhouetteOffset(const RlHlEdge &e, const RlHlPolygon &p, double w, double &x, double &y, double &z)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    double d[3], length = 0;
    for (int k = 0; k < 3; ++k) {
        d[k] = e.world[1][k] - e.world[0][k];
        length += d[k] * d[k];
    }
    length = std::sqrt(length);
    const double *n = p.normal;
    if (!(length > 0) || !std::isfinite(length) || (n[0] == 0 && n[1] == 0 && n[2] == 0))
        return;
    const double h[4] = {x * w, y * w, z * w, w};
    double world[3];
    if (LiViewProjectScreenToWorld(h, world) != 0)
        return;
    double v[3];
    if (s->projection && *s->projection == 2 && s->viewer) {
        double l = 0;
        for (int k = 0; k < 3; ++k) {
            v[k] = world[k] - s->viewer[k];
            l += v[k] * v[k];
        }
        l = std::sqrt(l);
        if (!(l > 0))
            return;
        for (double &c : v)
            c /= l;
    } else if (s->viewDirection) {
        std::copy(s->viewDirection, s->viewDirection + 3, v);
    } else {
        return;
    }
    if (!(v[0] * n[0] + v[1] * n[1] + v[2] * n[2] >= 0.001))
        return;
    const double across[3] = {(d[1] * n[2] - d[2] * n[1]) / length, (d[2] * n[0] - d[0] * n[2]) / length,
                              (d[0] * n[1] - d[1] * n[0]) / length};
    for (int k = 0; k < 3; ++k)
        world[k] -= 10 * s->silhouetteOffset * across[k];
    double screen[4];
    RlHiddenLineProject(world, screen);
    if (std::isfinite(screen[0]) && std::isfinite(screen[1]) && std::isfinite(screen[2])) {
        x = screen[0];
        y = screen[1];
        z = screen[2];
    }
}

LtNat32 Classify(const RlHlScene &scene, const PolygonCopies &copies, const RlHlSpan &span,
                 const std::vector<uint32_t> &polygons)
{
    const RlHiddenLineState *s = RlHiddenLineStateGet();
    const RlHlEdge &e = scene.edges[span.edge];
    const bool silhouette = (e.flags & kRlHlBoundary) != 0;
    const double tolerance = silhouette ? s->silhouetteTolerance : s->depthTolerance;
    double x = span.mid[0], y = span.mid[1], z = span.mid[2];
    if (silhouette && e.side[0] >= 0)
        SilhouetteOffset(e, scene.polygons[size_t(e.side[0])], span.mid[3], x, y, z);
    for (uint32_t index : polygons) {
        if ((int32_t(index) == e.side[0] || int32_t(index) == e.side[1]) && !copies.AnyBesides(index, e))
            continue;
        const RlHlPolygon &p = scene.polygons[index];
        if (x < p.box[0] || x > p.box[1] || y < p.box[2] || y > p.box[3])
            continue;
        // The plane's depth at the point. A point on the plane, or behind it
        // by no more than the tolerance, is not hidden by it: an edge that
        // lies on another object's face (a box standing on a floor) would
        // otherwise come and go with the rounding of its midpoint.
        const double planeZ = -(p.plane[0] * x + p.plane[1] * y + p.plane[3]) / p.plane[2];
        if (z - planeZ <= tolerance)
            continue;
        if (!RlHiddenLineInsidePolygon(scene, p, x, y))
            continue;
        return kRlHlHidden;
    }
    return kRlHlVisible;
}

// Below this many span and polygon pairs a cell's spans are tested against
// all its polygons; above it through a grid of the cell.
constexpr size_t kGridFrom = 256;

// A grid over a last-level cell: the subdivision stops at its depth limit,
// so a cell of a dense scene can hold many spans and polygons, and testing
// every span against every polygon grows with the square of the scene.
// Each polygon is filed in the grid squares its box reaches (one reaching
// most of the cell in a list of its own), and a span is tested against the
// polygons of its square only, in the cell's order, which gives the same
// answer: a polygon whose box misses the span's point cannot hide it.
class CellGrid
{
public:
    CellGrid(const RlHlScene &scene, const Cell &cell, const std::vector<uint32_t> &polygons)
        : m_polygons(polygons)
    {
        m_side = std::clamp<size_t>(size_t(std::ceil(std::sqrt(double(polygons.size())))), 1, 64);
        m_x0 = cell.x[0];
        m_y0 = cell.y[0];
        m_sx = double(m_side) / (cell.x[1] - cell.x[0]);
        m_sy = double(m_side) / (cell.y[1] - cell.y[0]);
        m_squares.resize(m_side * m_side);
        for (uint32_t k = 0; k < polygons.size(); ++k) {
            const double *box = scene.polygons[polygons[k]].box;
            bool finite = std::isfinite(m_sx) && std::isfinite(m_sy) && m_sx > 0 && m_sy > 0;
            for (int j = 0; j < 4; ++j)
                finite = finite && std::isfinite(box[j]);
            if (!finite) {
                m_wide.push_back(k);
                continue;
            }
            const size_t i0 = Column(box[0]), i1 = Column(box[1]), j0 = Row(box[2]), j1 = Row(box[3]);
            if ((i1 - i0 + 1) * (j1 - j0 + 1) * 4 > m_side * m_side) {
                m_wide.push_back(k);
                continue;
            }
            for (size_t j = j0; j <= j1; ++j)
                for (size_t i = i0; i <= i1; ++i)
                    m_squares[j * m_side + i].push_back(k);
        }
    }

    // The polygons that can hide a point, in the cell's order; all of them
    // for a point that is not a number.
    const std::vector<uint32_t> &Near(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(m_sx) || !std::isfinite(m_sy) ||
            !(m_sx > 0) || !(m_sy > 0))
            return m_polygons;
        const std::vector<uint32_t> &square = m_squares[Row(y) * m_side + Column(x)];
        m_near.clear();
        std::merge(square.begin(), square.end(), m_wide.begin(), m_wide.end(), std::back_inserter(m_near));
        for (uint32_t &k : m_near)
            k = m_polygons[k];
        return m_near;
    }

private:
    size_t Index(double v) const
    {
        const double f = std::floor(v);
        return f <= 0 ? 0 : f >= double(m_side - 1) ? m_side - 1 : size_t(f);
    }
    size_t Column(double x) const { return Index((x - m_x0) * m_sx); }
    size_t Row(double y) const { return Index((y - m_y0) * m_sy); }

    const std::vector<uint32_t> &m_polygons;
    size_t m_side = 1;
    double m_x0 = 0, m_y0 = 0, m_sx = 1, m_sy = 1;
    std::vector<std::vector<uint32_t>> m_squares;
    std::vector<uint32_t> m_wide, m_near;
};

LtStatus ClassifySpans(RlHlScene &scene, const PolygonCopies &copies, const Cell &cell,
                       const std::vector<uint32_t> &polygons, const std::vector<uint32_t> &spans)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    LtStatus status = 0;
    auto filter = reinterpret_cast<RlHlSpanFilter>(s->slots[LI_CALLBACK_HL_SPAN_FILTER - 0x190001]);
    std::unique_ptr<CellGrid> grid;
    if (spans.size() * polygons.size() > kGridFrom)
        grid = std::make_unique<CellGrid>(scene, cell, polygons);
    for (uint32_t index : spans) {
        const RlHlSpan &span = scene.spans[index];
        const RlHlEdge &e = scene.edges[span.edge];
        const std::vector<uint32_t> &near = grid ? grid->Near(span.mid[0], span.mid[1]) : polygons;
        const LtNat32 flags =
            (e.flags & ~LtNat32(kRlHlHidden | kRlHlVisible)) | Classify(scene, copies, span, near);
        bool goesOn = (flags & s->outputMask) != 0;
        if (goesOn && filter)
            goesOn = filter(scene.primitives[e.primitive].primitive, e.sourceEdge) != 0;
        if (s->classifyAll)
            goesOn = true;
        if (goesOn)
            status |= RlHiddenLineOutputSpan(scene, e, flags, span.t0, span.t1);
        RlHiddenLineItemDone(4);
    }
    return status;
}

LtStatus VisibleCell(RlHlScene &scene, const PolygonCopies &copies, const Cell &cell, LtNat32 depth,
                     const std::vector<uint32_t> &polygons, const std::vector<uint32_t> &spans)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (LtStatus i = RlHiddenLineInterrupted())
        return i;
    if (spans.empty())
        return 0;
    if (depth == 0 || (spans.size() < s->visibilityLeafSpans && polygons.size() < s->visibilityLeafPolygons))
        return ClassifySpans(scene, copies, cell, polygons, spans);
    --depth;
    const bool alongY = depth % 2 == 1;
    const double m = alongY ? (cell.y[0] + cell.y[1]) / 2 : (cell.x[0] + cell.x[1]) / 2;
    Cell low = cell, high = cell;
    if (alongY)
        low.y[1] = high.y[0] = m;
    else
        low.x[1] = high.x[0] = m;
    std::vector<uint32_t> lowPolygons, highPolygons, lowSpans, highSpans;
    for (uint32_t p : polygons) {
        if (Overlaps(scene.polygons[p], low))
            lowPolygons.push_back(p);
        if (Overlaps(scene.polygons[p], high))
            highPolygons.push_back(p);
    }
    for (uint32_t i : spans)
        (scene.spans[i].mid[alongY ? 1 : 0] > m ? highSpans : lowSpans).push_back(i);
    LtStatus status = VisibleCell(scene, copies, low, depth, lowPolygons, lowSpans);
    if (status & (2 | kRlHlInterrupted))
        return status;
    return status | VisibleCell(scene, copies, high, depth, highPolygons, highSpans);
}

// Marks the sides of the polygons that can hide across which the surface
// goes on: another of them shares the side's two points and lies on its
// other side on the screen (a diagonal of a face, a ring of faces seen
// along its length). The other sides make the surface's outline (a border,
// a fold, a face beside one seen edge-on), and a point lying on one of
// those is not hidden by it.
void MarkSidesGoingOn(RlHlScene &scene, const std::vector<uint32_t> &polygons)
{
    scene.sideGoesOn.assign(scene.points.size() / 3, 0);
    struct Side
    {
        double ends[4];
        bool operator==(const Side &o) const { return std::memcmp(ends, o.ends, sizeof ends) == 0; }
    };
    struct SideHash
    {
        size_t operator()(const Side &side) const
        {
            uint64_t h = 1469598103934665603ull;
            const auto *b = reinterpret_cast<const unsigned char *>(side.ends);
            for (size_t i = 0; i < sizeof side.ends; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
            return size_t(h);
        }
    };
    struct Use
    {
        uint32_t polygon, point;
        int turn;
    };
    std::unordered_map<Side, std::vector<Use>, SideHash> sides;
    sides.reserve(scene.points.size() / 3);
    for (uint32_t index : polygons) {
        const RlHlPolygon &p = scene.polygons[index];
        const uint32_t n = p.pointCount;
        const double *pts = scene.points.data() + 3 * size_t(p.firstPoint);
        double area = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const double *a = pts + 3 * i, *b = pts + 3 * ((i + 1) % n);
            area += a[0] * b[1] - b[0] * a[1];
        }
        const double w = p.box[1] - p.box[0], h = p.box[3] - p.box[2];
        if (!(std::fabs(area) > 1e-12 * (w * w + h * h)))
            continue;
        for (uint32_t i = 0; i < n; ++i) {
            const double *a = pts + 3 * i, *b = pts + 3 * ((i + 1) % n);
            const bool forward = a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
            const double *lo = forward ? a : b, *hi = forward ? b : a;
            if (lo[0] == hi[0] && lo[1] == hi[1])
                continue;
            // Which side of the line from lo to hi the polygon lies on.
            const int turn = (area > 0) == forward ? 1 : -1;
            sides[Side{{lo[0], lo[1], hi[0], hi[1]}}].push_back({index, p.firstPoint + i, turn});
        }
    }
    for (const auto &[side, uses] : sides) {
        (void)side;
        if (uses.size() < 2)
            continue;
        // Up to two different polygons on each side of the line: a use goes
        // on when the other side holds a polygon other than its own (copies
        // of one face at one place share their sides on the same side).
        uint32_t found[2][2] = {{UINT32_MAX, UINT32_MAX}, {UINT32_MAX, UINT32_MAX}};
        for (const Use &u : uses) {
            uint32_t *f = found[u.turn > 0 ? 1 : 0];
            if (f[0] == UINT32_MAX)
                f[0] = u.polygon;
            else if (f[1] == UINT32_MAX && f[0] != u.polygon)
                f[1] = u.polygon;
        }
        for (const Use &u : uses) {
            const uint32_t *other = found[u.turn > 0 ? 0 : 1];
            if ((other[0] != UINT32_MAX && other[0] != u.polygon) ||
                (other[1] != UINT32_MAX && other[1] != u.polygon))
                scene.sideGoesOn[u.point] = 1;
        }
    }
}

// Keeps the first polygon of each group of copies in the list and links the
// copies behind it.
void GroupPolygonCopies(const RlHlScene &scene, PolygonCopies &copies, std::vector<uint32_t> &polygons)
{
    auto hashOf = [&](const RlHlPolygon &p) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void *data, size_t bytes) {
            const auto *b = static_cast<const unsigned char *>(data);
            for (size_t i = 0; i < bytes; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        mix(p.box, sizeof p.box);
        mix(p.plane, sizeof p.plane);
        mix(&p.pointCount, sizeof p.pointCount);
        mix(scene.points.data() + 3 * size_t(p.firstPoint), 3 * sizeof(double) * p.pointCount);
        return h;
    };
    auto same = [&](const RlHlPolygon &a, const RlHlPolygon &b) {
        return a.pointCount == b.pointCount && std::memcmp(a.box, b.box, sizeof a.box) == 0 &&
               std::memcmp(a.plane, b.plane, sizeof a.plane) == 0 &&
               std::memcmp(scene.points.data() + 3 * size_t(a.firstPoint),
                           scene.points.data() + 3 * size_t(b.firstPoint),
                           3 * sizeof(double) * a.pointCount) == 0;
    };
    // Each hash's groups, by their first and last polygons.
    std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, uint32_t>>> groups;
    groups.reserve(polygons.size());
    std::vector<uint32_t> next(scene.polygons.size(), PolygonCopies::kNone), firsts;
    firsts.reserve(polygons.size());
    bool any = false;
    for (uint32_t i : polygons) {
        auto &list = groups[hashOf(scene.polygons[i])];
        bool filed = false;
        for (auto &group : list)
            if (same(scene.polygons[group.first], scene.polygons[i])) {
                next[group.second] = i;
                group.second = i;
                filed = any = true;
                break;
            }
        if (!filed) {
            list.push_back({i, i});
            firsts.push_back(i);
        }
    }
    if (any) {
        copies.next = std::move(next);
        polygons = std::move(firsts);
    }
}

} // namespace

bool RlHiddenLineInsidePolygon(const RlHlScene &scene, const RlHlPolygon &polygon, double x, double y)
{
    // Crossings of a ray towards +x with the outline. A point on a side (to
    // rounding) is inside when the surface goes on across that side, and
    // outside when the side is part of the outline: the crossing count
    // alone would take a point on a left side as inside and on a right
    // side as outside.
    bool inside = false;
    const double *pts = scene.points.data() + 3 * size_t(polygon.firstPoint);
    const uint32_t n = polygon.pointCount;
    const bool marked = scene.sideGoesOn.size() >= size_t(polygon.firstPoint) + n;
    for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
        const double *a = pts + 3 * i, *b = pts + 3 * j;
        if (marked) {
            const double ex = a[0] - b[0], ey = a[1] - b[1], length2 = ex * ex + ey * ey;
            const double cross = ex * (y - b[1]) - ey * (x - b[0]);
            const double near =
                1e-9 * (1 + std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(b[0]) + std::fabs(b[1]));
            if (length2 > 0 && cross * cross <= near * near * length2) {
                const double t = (ex * (x - b[0]) + ey * (y - b[1])) / length2;
                if (t >= 0 && t <= 1)
                    return scene.sideGoesOn[size_t(polygon.firstPoint) + j] != 0;
            }
        }
        if ((a[1] > y) != (b[1] > y)) {
            const double cx = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            if (x < cx)
                inside = !inside;
        }
    }
    return inside;
}

LtStatus RlHiddenLineVisibility(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    s->itemTotal = scene.spans.size();
    s->itemDone = 0;
    const Cell window{{s->window[0], s->window[1]}, {s->window[2], s->window[3]}};
    try {
        std::vector<uint32_t> polygons, spans;
        for (uint32_t i = 0; i < scene.polygons.size(); ++i)
            if (scene.polygons[i].occludes && scene.polygons[i].pointCount >= 3 &&
                Overlaps(scene.polygons[i], window))
                polygons.push_back(i);
        MarkSidesGoingOn(scene, polygons);
        PolygonCopies copies;
        GroupPolygonCopies(scene, copies, polygons);
        spans.reserve(scene.spans.size());
        for (uint32_t i = 0; i < scene.spans.size(); ++i)
            spans.push_back(i);
        return VisibleCell(scene, copies, window, s->maxDepth, polygons, spans);
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
}
