// Triangulation of large simple loops by a split into y-monotone pieces and
// a stack walk of each piece, in O(n log n). An ear clipper tests each ear
// against the points near it; a loop whose ears are long and thin (a star
// with spikes across its whole extent) makes every test cross a row of the
// point grid as long as the loop is wide, so large loops of that kind cost
// n to the power 1.5 there. The split declines whatever it cannot take
// whole — a clockwise or self-crossing loop, coincident points, a spike
// that turns back on itself, a piece that is not monotone, triangles that do
// not add up to the loop's area — and the ear clipper takes the loop then.
#include "gp_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <set>
#include <vector>

namespace
{

struct Point
{
    double x, y;
};

double Orient(const Point &a, const Point &b, const Point &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

class Splitter
{
public:
    Splitter(const Point *points, size_t n) : p_(points), n_(n) {}

    bool Run(std::vector<std::array<size_t, 3>> *triangles)
    {
        if (!(TwiceArea() > 0) || !Sweep() || !Faces(triangles))
            return false;
        return AreaAddsUp(*triangles);
    }

private:
    enum Kind
    {
        kStart,
        kEnd,
        kSplit,
        kMerge,
        kRegular
    };

    // The sweep's order: larger y first, equal y by smaller x (a sweep line
    // tilted by an infinitesimal angle meets no two points at once).
    bool Above(size_t a, size_t b) const
    {
        return p_[a].y > p_[b].y || (p_[a].y == p_[b].y && p_[a].x < p_[b].x);
    }
    size_t Next(size_t i) const { return i + 1 == n_ ? 0 : i + 1; }
    size_t Prev(size_t i) const { return i == 0 ? n_ - 1 : i - 1; }

    // Edge k runs from point k to point k + 1; the sweep keeps the edges
    // that run down the loop, which have the inside to their east.
    struct EdgeOrder
    {
        using is_transparent = void;
        const Splitter *s;
        // Whether point q lies east of the downward edge k, or on it.
        bool East(size_t k, const Point &q) const { return Orient(s->p_[k], s->p_[s->Next(k)], q) > 0; }
        bool operator()(size_t a, size_t b) const
        {
            if (a == b)
                return false;
            // The edge whose upper end the sweep met later is placed by that
            // end against the other edge.
            if (s->Above(a, b)) {
                const double o = Orient(s->p_[a], s->p_[s->Next(a)], s->p_[b]);
                if (o == 0)
                    s->degenerate_ = true;
                return o > 0;
            }
            const double o = Orient(s->p_[b], s->p_[s->Next(b)], s->p_[a]);
            if (o == 0)
                s->degenerate_ = true;
            return o < 0;
        }
        // A probe point against the edges: an edge is before it when the
        // point lies east of the edge.
        bool operator()(size_t k, const Point &q) const { return East(k, q); }
        bool operator()(const Point &q, size_t k) const { return Orient(s->p_[k], s->p_[s->Next(k)], q) < 0; }
    };
    using Status = std::set<size_t, EdgeOrder>;

    Kind Classify(size_t i) const
    {
        const size_t u = Prev(i), w = Next(i);
        const bool uBelow = Above(i, u), wBelow = Above(i, w);
        const double turn = Orient(p_[u], p_[i], p_[w]);
        if (uBelow && wBelow)
            return turn > 0 ? kStart : kSplit;
        if (!uBelow && !wBelow)
            return turn > 0 ? kEnd : kMerge;
        return kRegular;
    }

    // The edge directly west of point i, or the status's end.
    Status::iterator West(Status &status, size_t i)
    {
        auto at = status.lower_bound(p_[i]);
        if (at == status.begin())
            return status.end();
        return std::prev(at);
    }

    void Diagonal(size_t a, size_t b) { diagonals_.push_back({a, b}); }

    bool Sweep()
    {
        for (size_t i = 0; i < n_; ++i)
            if (!std::isfinite(p_[i].x) || !std::isfinite(p_[i].y))
                return false;
        std::vector<size_t> order(n_);
        for (size_t i = 0; i < n_; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Above(a, b); });
        for (size_t k = 1; k < n_; ++k)
            if (p_[order[k]].x == p_[order[k - 1]].x && p_[order[k]].y == p_[order[k - 1]].y)
                return false;
        kind_.resize(n_);
        for (size_t i = 0; i < n_; ++i) {
            kind_[i] = Classify(i);
            // A spike that turns straight back has no inside at its tip.
            if ((kind_[i] != kRegular) && Orient(p_[Prev(i)], p_[i], p_[Next(i)]) == 0)
                return false;
        }
        Status status(EdgeOrder{this});
        std::vector<Status::iterator> place(n_, status.end());
        std::vector<size_t> helper(n_, SIZE_MAX);
        auto insert = [&](size_t k, size_t h) {
            auto [at, fresh] = status.insert(k);
            if (!fresh)
                return false;
            place[k] = at;
            helper[k] = h;
            return true;
        };
        auto remove = [&](size_t k) {
            if (place[k] == status.end())
                return false;
            status.erase(place[k]);
            place[k] = status.end();
            return true;
        };
        auto isMerge = [&](size_t h) { return h != SIZE_MAX && kind_[h] == kMerge; };
        for (size_t i : order) {
            const size_t before = Prev(i);
            switch (kind_[i]) {
            case kStart:
                if (!insert(i, i))
                    return false;
                break;
            case kEnd:
                if (place[before] == status.end())
                    return false;
                if (isMerge(helper[before]))
                    Diagonal(i, helper[before]);
                remove(before);
                break;
            case kSplit: {
                const auto west = West(status, i);
                if (west == status.end())
                    return false;
                Diagonal(i, helper[*west]);
                helper[*west] = i;
                if (!insert(i, i))
                    return false;
                break;
            }
            case kMerge: {
                if (place[before] == status.end())
                    return false;
                if (isMerge(helper[before]))
                    Diagonal(i, helper[before]);
                remove(before);
                const auto west = West(status, i);
                if (west == status.end())
                    return false;
                if (isMerge(helper[*west]))
                    Diagonal(i, helper[*west]);
                helper[*west] = i;
                break;
            }
            case kRegular:
                if (Above(before, i)) {
                    // Going down the loop: the inside lies east.
                    if (place[before] == status.end())
                        return false;
                    if (isMerge(helper[before]))
                        Diagonal(i, helper[before]);
                    remove(before);
                    if (!insert(i, i))
                        return false;
                } else {
                    const auto west = West(status, i);
                    if (west == status.end())
                        return false;
                    if (isMerge(helper[*west]))
                        Diagonal(i, helper[*west]);
                    helper[*west] = i;
                }
                break;
            }
            if (degenerate_)
                return false;
        }
        return status.empty() && !degenerate_;
    }

    // Traces the pieces the diagonals cut the loop into and triangulates
    // each.
    bool Faces(std::vector<std::array<size_t, 3>> *triangles)
    {
        // Each point's neighbours in counter-clockwise order of direction.
        std::vector<std::vector<size_t>> around(n_);
        for (size_t i = 0; i < n_; ++i)
            around[i] = {Prev(i), Next(i)};
        for (auto [a, b] : diagonals_) {
            if (a == b || b == Next(a) || a == Next(b))
                return false;
            around[a].push_back(b);
            around[b].push_back(a);
        }
        // The half-edges still to walk: each loop edge forward, each
        // diagonal both ways, as places in the list of the point they leave.
        std::vector<std::vector<char>> walked(n_);
        for (size_t i = 0; i < n_; ++i) {
            auto &list = around[i];
            if (list.size() > 2) {
                const Point &c = p_[i];
                std::sort(list.begin(), list.end(), [&](size_t a, size_t b) {
                    return std::atan2(p_[a].y - c.y, p_[a].x - c.x) <
                           std::atan2(p_[b].y - c.y, p_[b].x - c.x);
                });
            }
            walked[i].assign(list.size(), 0);
            // The backward loop edge has the outside on its left (no
            // diagonal joins neighbours).
            for (size_t k = 0; k < list.size(); ++k)
                if (list[k] == Prev(i))
                    walked[i][k] = 1;
        }
        auto placeOf = [&](size_t at, size_t to) {
            const auto &list = around[at];
            for (size_t k = 0; k < list.size(); ++k)
                if (list[k] == to)
                    return k;
            return SIZE_MAX;
        };
        std::vector<size_t> face;
        size_t faces = 0;
        for (size_t i = 0; i < n_; ++i)
            for (size_t k = 0; k < around[i].size(); ++k) {
                if (walked[i][k])
                    continue;
                face.clear();
                size_t from = i, place = k;
                while (!walked[from][place]) {
                    walked[from][place] = 1;
                    face.push_back(from);
                    if (face.size() > n_)
                        return false;
                    const size_t to = around[from][place];
                    // The next half-edge leaves `to` just clockwise of the
                    // way back, keeping the piece on the left.
                    const size_t back = placeOf(to, from);
                    if (back == SIZE_MAX)
                        return false;
                    const size_t count = around[to].size();
                    place = (back + count - 1) % count;
                    from = to;
                }
                if (from != i || place != k || face.size() < 3)
                    return false;
                if (!Monotone(face, triangles))
                    return false;
                ++faces;
            }
        return faces == diagonals_.size() + 1;
    }

    // Triangulates one y-monotone piece given counter-clockwise.
    bool Monotone(const std::vector<size_t> &face, std::vector<std::array<size_t, 3>> *triangles)
    {
        const size_t m = face.size();
        if (m == 3) {
            Emit(face[0], face[1], face[2], triangles);
            return true;
        }
        size_t top = 0, bottom = 0;
        for (size_t k = 1; k < m; ++k) {
            if (Above(face[k], face[top]))
                top = k;
            if (Above(face[bottom], face[k]))
                bottom = k;
        }
        // Counter-clockwise from the top runs the west chain down to the
        // bottom, then the east chain back up.
        std::vector<std::pair<size_t, bool>> sorted;
        sorted.reserve(m);
        size_t w = (top + 1) % m, e = (top + m - 1) % m;
        sorted.push_back({face[top], false});
        while (w != bottom || e != bottom) {
            const bool takeWest = e == bottom || (w != bottom && Above(face[w], face[e]));
            const size_t at = takeWest ? w : e;
            if (!Above(sorted.back().first, face[at]))
                return false;
            sorted.push_back({face[at], !takeWest});
            if (takeWest)
                w = (w + 1) % m;
            else
                e = (e + m - 1) % m;
        }
        if (!Above(sorted.back().first, face[bottom]))
            return false;
        // Merged by height, the chains come out strictly downward only if
        // each runs downward itself.
        sorted.push_back({face[bottom], false});
        std::vector<std::pair<size_t, bool>> stack = {sorted[0], sorted[1]};
        for (size_t j = 2; j + 1 < m; ++j) {
            const auto u = sorted[j];
            if (u.second != stack.back().second) {
                for (size_t s = 0; s + 1 < stack.size(); ++s)
                    Emit(u.first, stack[s].first, stack[s + 1].first, triangles);
                const auto last = stack.back();
                stack = {last, u};
            } else {
                auto last = stack.back();
                stack.pop_back();
                while (!stack.empty()) {
                    const double turn = Orient(p_[stack.back().first], p_[last.first], p_[u.first]);
                    // The diagonal from u to the point below the top of the
                    // stack lies inside where the chain bends outward.
                    if (!(u.second ? turn < 0 : turn > 0))
                        break;
                    Emit(u.first, last.first, stack.back().first, triangles);
                    last = stack.back();
                    stack.pop_back();
                }
                stack.push_back(last);
                stack.push_back(u);
            }
        }
        const size_t end = sorted[m - 1].first;
        for (size_t s = 0; s + 1 < stack.size(); ++s)
            Emit(end, stack[s].first, stack[s + 1].first, triangles);
        return true;
    }

    // Keeps a triangle counter-clockwise; one of no area covers nothing.
    void Emit(size_t a, size_t b, size_t c, std::vector<std::array<size_t, 3>> *triangles)
    {
        const double o = Orient(p_[a], p_[b], p_[c]);
        if (o > 0)
            triangles->push_back({a, b, c});
        else if (o < 0)
            triangles->push_back({a, c, b});
    }

    // Twice the loop's signed area (positive counter-clockwise).
    double TwiceArea() const
    {
        double sum = 0;
        for (size_t i = 0; i < n_; ++i) {
            const Point &a = p_[i], &b = p_[Next(i)];
            sum += a.x * b.y - a.y * b.x;
        }
        return sum;
    }

    bool AreaAddsUp(const std::vector<std::array<size_t, 3>> &triangles) const
    {
        const double loop = TwiceArea();
        double scale = 0;
        for (size_t i = 0; i < n_; ++i)
            scale = std::fmax(scale, std::fmax(std::fabs(p_[i].x), std::fabs(p_[i].y)));
        double sum = 0;
        for (const auto &t : triangles)
            sum += Orient(p_[t[0]], p_[t[1]], p_[t[2]]);
        return loop > 0 && std::fabs(sum - loop) <= 1e-9 * loop + 1e-12 * scale * scale * double(n_);
    }

    const Point *p_;
    size_t n_;
    std::vector<Kind> kind_;
    std::vector<std::pair<size_t, size_t>> diagonals_;
    mutable bool degenerate_ = false;
};

} // namespace

bool RlSegmentLoopMonotone(const std::vector<std::array<double, 2>> &xy,
                           std::vector<std::array<size_t, 3>> *triangles)
{
    const size_t n = xy.size();
    if (n < 4 || !triangles)
        return false;
    try {
        triangles->clear();
        triangles->reserve(n - 2);
        std::vector<Point> points(n);
        for (size_t i = 0; i < n; ++i)
            points[i] = {xy[i][0], xy[i][1]};
        Splitter splitter(points.data(), n);
        if (splitter.Run(triangles))
            return true;
    } catch (const std::bad_alloc &) {
    }
    triangles->clear();
    return false;
}
