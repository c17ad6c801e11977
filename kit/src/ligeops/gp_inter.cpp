// Interpenetration: where the polygons of primitives pass through each
// other, the intersection lines become edges of the meshes, so that a line
// drawing shows where solids meet.
//
// A run takes its primitives in ring order (polygon and mesh kinds, groups
// through their references), tests every pair whose boxes meet, and for
// each pair of polygons whose boxes meet finds the stretches of the line
// their planes share that lie inside both: those are the cuts of the first
// polygon (and of the second when both are cut). The crossings of each
// polygon's loops with the other's plane are typed by the vertices around
// them, merged where they meet, reduced to one type each and walked through
// a table of states, which tells inside from outside also where a loop runs
// along the line or touches it. Cuts are kept with their polygon until the
// run ends; then each cut polygon is rebuilt from the faces its loops and
// cuts make: a cut that crosses it makes two polygons, a closed cut inside
// it a polygon of the inner part and a hole bridged into the outer one, a
// cut that ends inside it an edge of the polygon used both ways. Points a
// cut leaves on an edge become vertices of every polygon along that edge,
// interpolated from its end vertices, so the mesh stays closed.
//
// Positions are worked in world coordinates (a primitive's transform is
// applied to what is read, and new vertices are put back in the
// primitive's own coordinates), so the primitive's own vertices never move.
#include "ge_model.h"
#include "gp_boxes.h"
#include "gp_mesh.h"
#include "gp_state.h"
#include "gp_walk.h"
#include "ligeops.h"
#include "lixform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

using P3 = std::array<double, 3>;
using gpwalk::Chain;
using gpwalk::kRingLimit;

constexpr LtNat32 kModule = kLiGeometryOperatorsModule;
constexpr LtStatus kNothing = 16, kInterrupted = 0x40, kDamaged = 0x40000002, kNoMemory = 0x40000006;
constexpr LtNat32 kMemoryMessage = 102, kNothingMessage = 545;
constexpr LtNat32 kDoneBit = 1;
constexpr LtNat32 kHasTransform = 0x200, kTriangulated = 0x80, kHolesBridged = 0x20;
constexpr LtNat32 kCutEdgeFlags = 0x8000220, kBridgeEdgeFlags = 0x8000020, kPolygonBridged = 2;
constexpr LtNat32 kImprintParallel = 1, kCutAlongOnPlaneEdges = 2;
constexpr LtNat32 kProgressBegin = 0x160003, kProgressPercent = 0x160005, kProgressEnd = 0x160009;
// Box tests allow this much slack on every axis.
constexpr double kBoxSlack = 1e-6;

P3 Sub(const P3 &a, const P3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
P3 Add(const P3 &a, const P3 &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
P3 Scale(const P3 &a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
double Dot(const P3 &a, const P3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
P3 Cross(const P3 &a, const P3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const P3 &a)
{
    return std::sqrt(Dot(a, a));
}
P3 Mid(const P3 &a, const P3 &b)
{
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

void PostMemory()
{
    LiDiagnosticBegin(0x40000000, kMemoryMessage, kModule);
    LiDiagnosticEnd();
}

// ---- One polygon seen by the pair test ---------------------------------------

// A flat polygon: its plane (unit normal, offset) and its loops of world
// positions (the outer one and any holes).
struct Face
{
    P3 n{};
    double d = 0;
    std::vector<std::vector<P3>> loops;
};

// A cut found for a polygon: the segment's two end points.
struct Cut
{
    P3 a, b;
};

// ---- The pair test's crossings --------------------------------------------------

enum Class
{
    kBelow = -1,
    kOn = 0,
    kAbove = 1
};

enum State
{
    kOutside = 0,
    kOnLine = 1,
    kInside = 2
};

struct Crossing
{
    int types[4] = {};
    int count = 0;
    long vertex = -1; // the loop corner it stands at, or none
    long key = -1;    // the side it crosses or follows, or none
    P3 at{};
    double t = 0;
    int state = kOutside;
};

using Crossings = std::vector<Crossing>;

// The tables that turn a list's crossings into states: an entry is the new
// state, or err (-1), or one of the rules R1 (-2), R2 (-3), R3 (-4), S (-5).
constexpr int kErr = -1, kR1 = -2, kR2 = -3, kR3 = -4, kS = -5;
constexpr int kWalkFirst[3][11] = {
    {kOutside, kInside, kErr, kOutside, kOutside, kOnLine, kErr, kOnLine, kOnLine, kR1, kOnLine},
    {kOnLine, kErr, kErr, kOnLine, kErr, kInside, kOutside, kOutside, kInside, kOnLine, kInside},
    {kInside, kInside, kOutside, kInside, kInside, kS, kOnLine, kOnLine, kS, kS, kOnLine}};
constexpr int kWalkSecond[3][11] = {
    {kOutside, kErr, kInside, kOutside, kOutside, kErr, kOnLine, kOnLine, kOnLine, kR2, kOnLine},
    {kOnLine, kErr, kErr, kOnLine, kErr, kOutside, kInside, kInside, kOutside, kOnLine, kInside},
    {kInside, kOutside, kInside, kInside, kInside, kOnLine, kErr, kErr, kOnLine, kR3, kOnLine}};

struct Line
{
    P3 o{}, u{};
};

// The settings of a run that the pair test reads.
struct PairSettings
{
    double tolerance = 1e-8;
    double angleSine = 0.0087;
    double nearVertex = 0.005;
    LtNat32 bits = 0;
};

// Merges a crossing into a list kept in parameter order.
void Merge(Crossings &list, const Crossing &c)
{
    size_t i = 0;
    while (i < list.size() && list[i].t < c.t)
        ++i;
    for (size_t j = i; j < list.size() && list[j].t == c.t; ++j) {
        Crossing &x = list[j];
        if (c.vertex >= 0 && c.vertex == x.vertex) {
            const int type = c.types[0];
            if (type == 0 || type == 3)
                return;
            if (x.types[0] == 0 || x.types[0] == 3) {
                x.types[0] = type;
            } else {
                if (x.count < 4)
                    x.types[x.count] = type;
                ++x.count;
            }
            if (x.key < 0 && c.key >= 0)
                x.key = c.key;
            else if (x.key != c.key)
                x.key = -1;
            return;
        }
        if (c.vertex < 0 && c.key >= 0 && c.key == x.key) {
            x.types[0] = 4;
            return;
        }
    }
    size_t at = i;
    while (at < list.size() && list[at].t <= c.t)
        ++at;
    list.insert(list.begin() + std::ptrdiff_t(at), c);
}

// The crossings of face x's loops with the plane (n, d) along the line;
// on-plane sides go to pending when asked. An empty list when there is none.
Crossings CrossingsOf(const Face &x, const P3 &n, double d, const Line &line, const PairSettings &s,
                      std::vector<Cut> *pending)
{
    Crossings list;
    double m = s.tolerance;
    long base = 0;
    for (const std::vector<P3> &loop : x.loops) {
        const size_t count = loop.size();
        const long first = base;
        base += long(count);
        if (count < 3)
            continue;
        std::vector<double> delta(count);
        std::vector<int> cls(count);
        bool above = false, below = false, on = false;
        for (size_t i = 0; i < count; ++i) {
            delta[i] = Dot(n, loop[i]) + d;
            cls[i] = delta[i] > m ? kAbove : delta[i] < -m ? kBelow : kOn;
            above |= cls[i] == kAbove;
            below |= cls[i] == kBelow;
            on |= cls[i] == kOn;
        }
        if (!on && !(above && below))
            continue;
        if (above && below) {
            // Crossings very near a vertex move onto it, and the tolerance
            // grows to take in what lies as near.
            for (bool changed = true; changed;) {
                changed = false;
                for (size_t i = 0; i < count; ++i) {
                    const size_t j = (i + 1) % count;
                    size_t up, down;
                    if (cls[i] == kAbove && cls[j] == kBelow)
                        up = i, down = j;
                    else if (cls[i] == kBelow && cls[j] == kAbove)
                        up = j, down = i;
                    else
                        continue;
                    const double da = delta[up], db = delta[down];
                    const double r = da / (da - db);
                    if (db > -0.01 && r > 1 - s.nearVertex) {
                        cls[down] = kOn;
                        m = std::max(m, -db);
                        changed = true;
                    } else if (da < 0.01 && r < s.nearVertex) {
                        cls[up] = kOn;
                        m = std::max(m, da);
                        changed = true;
                    }
                }
                if (changed)
                    for (size_t i = 0; i < count; ++i)
                        if (cls[i] != kOn && -m < delta[i] && delta[i] < m)
                            cls[i] = kOn;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t prev = (i + count - 1) % count, next = (i + 1) % count;
            const int a = cls[prev], c = cls[i], b = cls[next];
            Crossing k;
            k.count = 1;
            bool inEdge = false;
            if (a == kAbove && c == kBelow) {
                k.types[0] = 2, inEdge = true;
            } else if (a == kBelow && c == kAbove) {
                k.types[0] = 1, inEdge = true;
            } else if (c == kOn && a != kOn) {
                if (b == kOn) {
                    k.types[0] = a == kAbove ? 7 : 5;
                    k.key = first + long(i);
                } else if (a == kAbove) {
                    k.types[0] = b == kAbove ? 3 : 2;
                } else {
                    k.types[0] = b == kAbove ? 1 : 0;
                }
            } else if (c == kOn && a == kOn) {
                if (b == kAbove || b == kBelow) {
                    k.types[0] = b == kAbove ? 8 : 6;
                    k.key = first + long(prev);
                } else {
                    k.types[0] = loop[next] == loop[prev] ? 10 : 9;
                }
                if (pending && (s.bits & kCutAlongOnPlaneEdges))
                    pending->push_back({loop[prev], loop[i]});
            } else {
                continue;
            }
            if (inEdge) {
                const double da = delta[prev], db = delta[i];
                k.at = Add(loop[prev], Scale(Sub(loop[i], loop[prev]), da / (da - db)));
                k.key = first + long(prev);
            } else {
                k.at = loop[i];
                k.vertex = first + long(i);
            }
            k.t = Dot(Sub(k.at, line.o), line.u);
            Merge(list, k);
        }
    }
    return list;
}

// One type a crossing; false when some point gathered too many.
bool Reduce(Crossings &list, bool first)
{
    for (Crossing &c : list) {
        if (c.vertex < 0)
            continue;
        if (c.count > 4)
            return false;
        if (c.count == 2) {
            const int x = c.types[0], y = c.types[1];
            const int e = (x > 4) + (y > 4);
            if (e == 0)
                c.types[0] = first ? 1 : 2;
            else if (e == 1)
                c.types[0] = 10;
            else if (x == 9 || y == 9 || c.key < 0)
                c.types[0] = 9;
            else if ((x == 5 && y == 8) || (x == 8 && y == 5) || (x == 6 && y == 7) || (x == 7 && y == 6))
                c.types[0] = first ? 7 : 8;
            else
                c.types[0] = 10;
        } else if (c.count == 3) {
            const int *t = c.types;
            const bool nine = t[0] == 9 || t[1] == 9 || t[2] == 9;
            c.types[0] = nine || (t[0] >= 5 && t[1] >= 5 && t[2] >= 5) ? 9 : 10;
        } else if (c.count == 4) {
            c.types[0] = 9;
        }
        c.count = 1;
        c.key = -1;
    }
    return true;
}

bool TouchingOnly(const Crossings &list)
{
    for (const Crossing &c : list)
        if (c.vertex < 0 || c.count != 1 || (c.types[0] != 0 && c.types[0] != 3))
            return false;
    return true;
}

// Gives each crossing its state; false when the sequence is inconsistent.
bool Walk(Crossings &list, bool first)
{
    const auto &table = first ? kWalkFirst : kWalkSecond;
    size_t guard = 0;
restart:
    if (++guard > list.size() + 2)
        return false;
    int state = kOutside;
    for (size_t i = 0; i < list.size(); ++i) {
        int type = list[i].types[0];
        int entry = table[state][type];
        const int nextType = i + 1 < list.size() ? list[i + 1].types[0] : -1;
        auto remove = [&](std::initializer_list<int> allowed) {
            for (int a : allowed)
                if (nextType == a) {
                    list.erase(list.begin() + std::ptrdiff_t(i));
                    return true;
                }
            return false;
        };
        switch (entry) {
        case kErr:
            return false;
        case kR1:
            if (!remove({5, 7, 8}))
                return false;
            goto restart;
        case kR2:
            if (!remove({6, 7, 8}))
                return false;
            goto restart;
        case kR3:
            if (!remove({5, 8, 10}))
                return false;
            goto restart;
        case kS:
            if (i > 0 && list[i - 1].types[0] == 10) {
                list[i - 1].types[0] = 9;
                list[i - 1].state = kOnLine;
                entry = table[kOnLine][type];
                if (entry < 0)
                    return false;
            } else {
                if (type != 9 || !remove({6, 7, 10}))
                    return false;
                goto restart;
            }
            break;
        default:
            break;
        }
        state = entry;
        list[i].state = state;
    }
    return true;
}

struct Record
{
    double t;
    P3 at;
};

// The segments where the inside stretches of the two lists overlap.
std::vector<Cut> Overlap(const Crossings &a, const Crossings &b, const PairSettings &s)
{
    const double tol = s.tolerance, f = s.nearVertex;
    std::vector<std::pair<Record, Record>> segments;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i].state != kInside)
            continue;
        const Crossing &a0 = a[i], &a1 = a[i + 1];
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            if (b[j].state != kInside)
                continue;
            const Crossing &b0 = b[j], &b1 = b[j + 1];
            if (a1.t - tol < b0.t)
                break;
            if (a0.t + tol > b1.t)
                continue;
            Record start, end;
            if (a0.t < b0.t - tol)
                start = {b0.t, b0.at};
            else if (a0.t > b0.t + tol)
                start = {a0.t, a0.at};
            else
                start = {(a0.t + b0.t) / 2, Mid(a0.at, b0.at)};
            if (a1.t > b1.t + tol)
                end = {b1.t, b1.at};
            else if (b1.t > a1.t + tol)
                end = {a1.t, a1.at};
            else
                end = {(a1.t + b1.t) / 2, Mid(a1.at, b1.at)};
            if (!segments.empty() && segments.back().second.t == start.t) {
                const double last = segments.back().second.t - segments.back().first.t,
                             made = end.t - start.t;
                if (made * f <= last && last * f <= made)
                    segments.back().second = end;
                else if (made * f <= last)
                    ; // too short beside the last: dropped
                else
                    segments.back() = {start, end};
                continue;
            }
            segments.push_back({start, end});
        }
    }
    std::vector<Cut> out;
    for (const auto &[s0, s1] : segments)
        if (s1.t > s0.t)
            out.push_back({s0.at, s1.at});
    return out;
}

// The segments where face p meets face q, with the sides of either that lie
// in the other's plane (when asked for) in pendingP and pendingQ. Status
// 0x40000002 when a point gathers more crossings than a point can.
LtStatus PairSegments(const Face &p, const Face &q, const PairSettings &s, std::vector<Cut> &out,
                      std::vector<Cut> *pendingP, std::vector<Cut> *pendingQ)
{
    const P3 w = Cross(p.n, q.n);
    const double h = Length(w);
    if (h < 0.174 && h < s.angleSine)
        return 0;
    Line line;
    line.u = Scale(w, 1 / h);
    const P3 &u = line.u;
    // The point of the line with one coordinate 0; the other two solve the
    // two plane equations.
    int zero = 2;
    if (std::fabs(u[1]) >= std::fabs(u[0]) && std::fabs(u[1]) > std::fabs(u[2]))
        zero = 1;
    else if (std::fabs(u[0]) > std::fabs(u[1]) && std::fabs(u[0]) > std::fabs(u[2]))
        zero = 0;
    const int i = (zero + 1) % 3, j = (zero + 2) % 3;
    const double det = p.n[i] * q.n[j] - p.n[j] * q.n[i];
    if (det == 0)
        return 0;
    line.o[zero] = 0;
    line.o[i] = (-p.d * q.n[j] + q.d * p.n[j]) / det;
    line.o[j] = (-q.d * p.n[i] + p.d * q.n[i]) / det;
    Crossings a = CrossingsOf(p, q.n, q.d, line, s, pendingP);
    if (a.empty())
        return 0;
    Crossings b = CrossingsOf(q, p.n, p.d, line, s, pendingQ);
    if (b.empty())
        return 0;
    if (!Reduce(a, true) || !Reduce(b, false))
        return kDamaged;
    if (TouchingOnly(a) || TouchingOnly(b))
        return 0;
    if (!Walk(a, true) || !Walk(b, false))
        return 0;
    out = Overlap(a, b, s);
    return 0;
}

// The fin on the segment from a to b along unit normal n: a square standing
// on the segment's line.
Face Fin(const P3 &a, const P3 &b, const P3 &n)
{
    Face f;
    f.loops.push_back({Add(a, n), Add(b, n), Sub(b, n), Sub(a, n)});
    const P3 along = Sub(b, a);
    P3 normal = Cross(along, Scale(n, -2));
    const double len = Length(normal);
    if (len > 0)
        normal = Scale(normal, 1 / len);
    f.n = normal;
    f.d = -Dot(normal, a);
    return f;
}

// ---- A primitive under a run --------------------------------------------------

// A polygon of a primitive: its record, its corners (indices into the
// primitive's corners) loop by loop, its face and what cuts it.
struct Polygon
{
    void *record = nullptr;
    std::vector<std::vector<size_t>> loops;
    Face face;
    double box[6] = {};
    std::vector<Cut> cuts;
    double tolerance = 1e-8;
};

struct Corner
{
    void *vertex = nullptr;
    void *key = nullptr; // the vertex's covert, which identifies it across polygons
    P3 at{};
};

struct Work
{
    LtPrimitive p = nullptr;
    bool prepared = false, excluded = false, done = false;
    double box[6] = {};
    std::vector<Corner> corners;
    std::unordered_map<void *, size_t> cornerOf;
    std::vector<Polygon> polygons;
    LtTransform transform = nullptr;
};

void *KeyOf(LtPrimitive p, void *vertex)
{
    void *covert =
        RlModelStores(p, LI_PROP_VERT_COVERT) ? RlModelLink(p, vertex, LI_PROP_VERT_COVERT) : nullptr;
    return covert ? covert : vertex;
}

P3 WorldOf(const Work &w, void *vertex)
{
    const double *at = RlModelDoubles(w.p, vertex, LI_PROP_VERT_WORLD);
    P3 out = at ? P3{at[0], at[1], at[2]} : P3{};
    if (w.transform) {
        double moved[3];
        if (LiTransformPoint(moved, out.data(), w.transform) == 0)
            out = {moved[0], moved[1], moved[2]};
    }
    return out;
}

void Grow(double box[6], const P3 &at)
{
    for (int k = 0; k < 3; ++k) {
        box[2 * k] = std::min(box[2 * k], at[size_t(k)]);
        box[2 * k + 1] = std::max(box[2 * k + 1], at[size_t(k)]);
    }
}

void EmptyBox(double box[6])
{
    for (int k = 0; k < 3; ++k)
        box[2 * k] = HUGE_VAL, box[2 * k + 1] = -HUGE_VAL;
}

bool BoxesMeet(const double a[6], const double b[6])
{
    return RlBoxesMeet(a, b, kBoxSlack);
}

// Newell's normal of a loop and its plane through the loop's centre.
bool PlaneOf(const std::vector<P3> &loop, P3 &n, double &d)
{
    P3 sum{}, centre{};
    for (size_t i = 0; i < loop.size(); ++i) {
        const P3 &a = loop[i], &b = loop[(i + 1) % loop.size()];
        sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
        sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
        sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
        centre = Add(centre, a);
    }
    const double len = Length(sum);
    if (!(len > 0) || !std::isfinite(len))
        return false;
    n = Scale(sum, 1 / len);
    d = -Dot(n, Scale(centre, 1.0 / double(loop.size())));
    return std::isfinite(d);
}

// The world box of the primitive's vertices.
void ReadBox(Work &w)
{
    EmptyBox(w.box);
    for (void *v : Chain(w.p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT))
        Grow(w.box, WorldOf(w, v));
}

// Splits a ring at the sides it runs along twice, once each way (the
// bridges between a polygon's outer loop and its holes, or seams that join
// the same points): what is left are the polygon's loops.
std::vector<std::vector<size_t>> SplitAtBridges(const Work &w, std::vector<size_t> ring, bool weld)
{
    auto same = [&](size_t a, size_t b) {
        if (a == b || w.corners[a].key == w.corners[b].key)
            return true;
        if (!weld)
            return false;
        const P3 &x = w.corners[a].at, &y = w.corners[b].at;
        for (int k = 0; k < 3; ++k)
            if (std::fabs(x[size_t(k)] - y[size_t(k)]) >
                (std::fabs(x[size_t(k)]) + std::fabs(y[size_t(k)]) + 1) * 1e-8)
                return false;
        return true;
    };
    std::vector<std::vector<size_t>> done, work{std::move(ring)};
    while (!work.empty()) {
        std::vector<size_t> r = std::move(work.back());
        work.pop_back();
        const size_t n = r.size();
        bool split = false;
        for (size_t i = 0; i < n && !split && n >= 4; ++i)
            for (size_t j = i + 2; j < n && !split; ++j) {
                if ((j + 1) % n == i)
                    continue;
                if (same(r[i], r[(j + 1) % n]) && same(r[(i + 1) % n], r[j])) {
                    std::vector<size_t> one(r.begin() + std::ptrdiff_t(i + 1), r.begin() + std::ptrdiff_t(j));
                    std::vector<size_t> two;
                    for (size_t k = j + 1; k != i + 1 + n; ++k)
                        two.push_back(r[k % n]);
                    two.pop_back();
                    if (one.size() >= 3)
                        work.push_back(std::move(one));
                    if (two.size() >= 3)
                        work.push_back(std::move(two));
                    split = true;
                }
            }
        if (!split)
            done.push_back(std::move(r));
    }
    // The outer loop (the largest) first.
    auto area = [&](const std::vector<size_t> &loop) {
        P3 sum{};
        for (size_t i = 0; i < loop.size(); ++i)
            sum = Add(sum, Cross(w.corners[loop[i]].at, w.corners[loop[(i + 1) % loop.size()]].at));
        return Length(sum);
    };
    std::stable_sort(done.begin(), done.end(),
                     [&](const auto &a, const auto &b) { return area(a) > area(b); });
    return done;
}

// What a run needs in the primitive's contents; widening moves the
// records, so it happens before any is read.
bool Widen(LtPrimitive p)
{
    const LtNat32 ids[] = {LI_PROP_PRIM_BOUNDS, LI_PROP_PRIM_EDGES,  LI_PROP_POLY_EDGES,
                           LI_PROP_POLY_FLAGS,  LI_PROP_POLY_NEXT,   LI_PROP_EDGE_NEXT,
                           LI_PROP_EDGE_FLAGS,  LI_PROP_EDGE_VREFS,  LI_PROP_EDGE_POLYS,
                           LI_PROP_EDGE_EDGES,  LI_PROP_VERT_NEXT,   LI_PROP_VERT_SCREEN,
                           LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_INTERNAL_FLAGS};
    LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), LtNat32(std::size(ids)), ids);
    if (!wider)
        return false;
    if (wider != LiPrimitiveGetContents(p) && (LiPrimitiveSetContents(p, wider) & 2))
        return false;
    return RlModelStores(p, LI_PROP_POLY_NEXT) && RlModelStores(p, LI_PROP_VERT_NEXT);
}

// Reads the primitive's polygons, corners and loops in world coordinates.
LtStatus Prepare(Work &w, bool weld)
{
    w.prepared = true;
    if (!Widen(w.p))
        return kNoMemory;
    w.transform = (LiPrimitiveGetFlags(w.p) & kHasTransform) ? RlPrimitiveTransformOf(w.p) : nullptr;
    try {
        for (void *polygon : Chain(w.p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
            std::vector<size_t> ring;
            for (void *v : gpwalk::Corners(w.p, polygon)) {
                if (!v)
                    continue;
                auto [it, made] = w.cornerOf.try_emplace(v, w.corners.size());
                if (made)
                    w.corners.push_back({v, KeyOf(w.p, v), WorldOf(w, v)});
                ring.push_back(it->second);
            }
            Polygon poly;
            poly.record = polygon;
            if (ring.size() >= 3)
                poly.loops = SplitAtBridges(w, std::move(ring), weld);
            EmptyBox(poly.box);
            for (const auto &loop : poly.loops) {
                poly.face.loops.emplace_back();
                for (size_t c : loop) {
                    poly.face.loops.back().push_back(w.corners[c].at);
                    Grow(poly.box, w.corners[c].at);
                }
            }
            if (poly.loops.empty() || !PlaneOf(poly.face.loops.front(), poly.face.n, poly.face.d))
                poly.loops.clear(), poly.face.loops.clear();
            w.polygons.push_back(std::move(poly));
        }
    } catch (const std::bad_alloc &) {
        w.polygons.clear();
        return kNoMemory;
    }
    return 0;
}

// ---- Rebuilding a cut primitive ----------------------------------------------

// The points cuts left on one side of the mesh (by the key vertices of its
// ends, lower first): each as its position along the side from the lower.
struct SidePoints
{
    std::vector<std::pair<double, P3>> at;
};

using KeyPair = std::pair<void *, void *>;

KeyPair SideKey(const Work &w, size_t a, size_t b)
{
    void *x = w.corners[a].key, *y = w.corners[b].key;
    return x < y ? KeyPair{x, y} : KeyPair{y, x};
}

struct Projection
{
    int i = 0, j = 1;
    double Fx(const P3 &p) const { return p[size_t(i)]; }
    double Fy(const P3 &p) const { return p[size_t(j)]; }
};

// The projection that drops the normal's largest component, turned so that
// a loop running round the normal runs counter-clockwise.
Projection ProjectionOf(const P3 &n)
{
    int k = 2;
    if (std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]))
        k = 0;
    else if (std::fabs(n[1]) >= std::fabs(n[2]))
        k = 1;
    Projection pr;
    pr.i = (k + 1) % 3;
    pr.j = (k + 2) % 3;
    if (n[size_t(k)] < 0)
        std::swap(pr.i, pr.j);
    return pr;
}

// Distance of p from segment ab and the position along it (0 at a, 1 at b).
double SegmentDistance(const P3 &p, const P3 &a, const P3 &b, double *along)
{
    const P3 ab = Sub(b, a);
    const double ll = Dot(ab, ab);
    double t = ll > 0 ? Dot(Sub(p, a), ab) / ll : 0;
    if (along)
        *along = t;
    t = std::clamp(t, 0.0, 1.0);
    return Length(Sub(p, Add(a, Scale(ab, t))));
}

class Rebuild
{
public:
    // shortest: cuts shorter than this are not imprinted (none when 0);
    // keepWhole: a cut polygon stays one polygon, its cuts edges inside it.
    Rebuild(Work &w, double shortest, bool keepWhole) : m_w(w), m_shortest(shortest), m_keepWhole(keepWhole)
    {}
    // Files the points the cuts leave on sides; then builds every polygon's
    // new rings and writes them. A status, the primitive untouched on 2.
    LtStatus Run();

private:
    struct Node
    {
        P3 at{};
        double x = 0, y = 0;
        long corner = -1;     // a corner of the polygon
        long side = -1;       // else a point on a side: the index of the side's start in its loop list
        size_t sidePoint = 0; // which of the side's points
        KeyPair sideKey{};    // the mesh side it lies on
    };
    struct Built
    {
        std::vector<std::vector<long>> rings; // node indices, one ring a polygon
        std::vector<Node> nodes;
        std::vector<std::pair<long, long>> cuts, bridges;
        bool bridged = false;
    };

    double Epsilon(const Polygon &poly) const
    {
        double size = 0;
        for (int k = 0; k < 3; ++k)
            size = std::max(size, poly.box[2 * k + 1] - poly.box[2 * k]);
        return std::max(poly.tolerance, size * 1e-9);
    }
    void FilePoint(const Polygon &poly, const P3 &at, double eps);
    LtStatus BuildPolygon(const Polygon &poly, Built &out);
    void KeepWhole(Built &out);
    LtStatus Write(std::vector<std::pair<size_t, Built>> &built);
    void *VertexFor(const Polygon &poly, const Node &node, LtStatus &status);

    Work &m_w;
    double m_shortest = 0;
    bool m_keepWhole = false;
    std::map<KeyPair, SidePoints> m_sides;
    std::map<std::tuple<void *, void *, size_t>, void *> m_sideVertices;
    std::map<std::pair<KeyPair, size_t>, void *> m_sideFirst;
    std::vector<void *> m_made;
};

void Rebuild::FilePoint(const Polygon &poly, const P3 &at, double eps)
{
    for (const auto &loop : poly.loops)
        for (size_t i = 0; i < loop.size(); ++i) {
            const size_t a = loop[i], b = loop[(i + 1) % loop.size()];
            const P3 &pa = m_w.corners[a].at, &pb = m_w.corners[b].at;
            if (Length(Sub(at, pa)) <= eps || Length(Sub(at, pb)) <= eps)
                return;
            double along = 0;
            if (SegmentDistance(at, pa, pb, &along) > eps || along <= 0 || along >= 1)
                continue;
            const KeyPair key = SideKey(m_w, a, b);
            const bool flipped = key.first != m_w.corners[a].key;
            const double s = flipped ? 1 - along : along;
            const double len = Length(Sub(pb, pa));
            SidePoints &side = m_sides[key];
            for (const auto &existing : side.at)
                if (std::fabs(existing.first - s) * len <= eps)
                    return;
            side.at.push_back({s, at});
            return;
        }
}

// The polygon's faces once its loops and cuts are laid over each other.
LtStatus Rebuild::BuildPolygon(const Polygon &poly, Built &out)
{
    const double eps = Epsilon(poly);
    const Projection pr = ProjectionOf(poly.face.n);
    std::vector<Node> &nodes = out.nodes;
    // Nodes within eps of each other are one: filed by cells of twice that
    // size, so a new point looks at its cell and the neighbouring ones.
    std::unordered_map<uint64_t, std::vector<long>> cells;
    const double cell = 2 * eps;
    auto cellOf = [&](const P3 &at, int dx, int dy, int dz) {
        const auto q = [&](double v, int d) {
            return uint64_t(int64_t(std::floor(v / cell)) + d) & 0x1FFFFF;
        };
        return q(at[0], dx) << 42 | q(at[1], dy) << 21 | q(at[2], dz);
    };
    auto addNode = [&](const Node &node) -> long {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto found = cells.find(cellOf(node.at, dx, dy, dz));
                    if (found != cells.end())
                        for (long k : found->second)
                            if (Length(Sub(nodes[size_t(k)].at, node.at)) <= eps)
                                return k;
                }
        nodes.push_back(node);
        nodes.back().x = pr.Fx(node.at);
        nodes.back().y = pr.Fy(node.at);
        const long made = long(nodes.size() - 1);
        cells[cellOf(node.at, 0, 0, 0)].push_back(made);
        return made;
    };
    // Edges of the graph, undirected, by their node pair; whether a cut.
    std::map<std::pair<long, long>, bool> edges;
    auto addEdge = [&](long a, long b, bool cut) {
        if (a == b)
            return;
        auto key = a < b ? std::pair{a, b} : std::pair{b, a};
        auto [it, made] = edges.try_emplace(key, cut);
        if (!made && !cut)
            it->second = false; // a cut along a side stays the side
    };
    // The loops' sides, with the points filed on them.
    // Corners first, so that a point a cut ends at near a corner is the
    // corner.
    for (const auto &loop : poly.loops)
        for (size_t a : loop) {
            Node na;
            na.at = m_w.corners[a].at;
            na.corner = long(a);
            addNode(na);
        }
    for (const auto &loop : poly.loops) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const size_t a = loop[i], b = loop[(i + 1) % loop.size()];
            Node na, nb;
            na.at = m_w.corners[a].at, na.corner = long(a);
            nb.at = m_w.corners[b].at, nb.corner = long(b);
            const long from = addNode(na), to = addNode(nb);
            const KeyPair key = SideKey(m_w, a, b);
            const bool flipped = key.first != m_w.corners[a].key;
            std::vector<std::pair<double, long>> along;
            if (auto found = m_sides.find(key); found != m_sides.end())
                for (size_t k = 0; k < found->second.at.size(); ++k) {
                    const auto &[s, at] = found->second.at[k];
                    Node n;
                    n.at = at;
                    n.side = long(a);
                    n.sidePoint = k;
                    n.sideKey = key;
                    along.push_back({flipped ? 1 - s : s, addNode(n)});
                }
            std::sort(along.begin(), along.end());
            long last = from;
            for (const auto &[s, node] : along) {
                addEdge(last, node, false);
                last = node;
            }
            addEdge(last, to, false);
        }
    }
    // The cuts, split where they meet each other and at the nodes on them.
    std::vector<Cut> cuts;
    for (const Cut &c : poly.cuts)
        if (!(m_shortest > 0) || Length(Sub(c.b, c.a)) >= m_shortest)
            cuts.push_back(c);
    std::vector<std::vector<P3>> extra(cuts.size());
    for (size_t i = 0; i < cuts.size(); ++i)
        for (size_t j = i + 1; j < cuts.size(); ++j) {
            const P3 &a = cuts[i].a, &b = cuts[i].b, &c = cuts[j].a, &d = cuts[j].b;
            const double ax = pr.Fx(a), ay = pr.Fy(a), bx = pr.Fx(b), by = pr.Fy(b);
            const double cx = pr.Fx(c), cy = pr.Fy(c), dx = pr.Fx(d), dy = pr.Fy(d);
            const double den = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
            if (den == 0)
                continue;
            const double s = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / den;
            const double t = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / den;
            if (s <= 0 || s >= 1 || t <= 0 || t >= 1)
                continue;
            const P3 at = Add(a, Scale(Sub(b, a), s));
            extra[i].push_back(at);
            extra[j].push_back(at);
        }
    for (size_t i = 0; i < cuts.size(); ++i) {
        Node na, nb;
        na.at = cuts[i].a;
        nb.at = cuts[i].b;
        // An end on a side was filed there: it takes that node.
        const long from = addNode(na), to = addNode(nb);
        for (const P3 &at : extra[i]) {
            Node n;
            n.at = at;
            addNode(n);
        }
        std::vector<std::pair<double, long>> along{{0.0, from}, {1.0, to}};
        for (size_t k = 0; k < nodes.size(); ++k) {
            if (long(k) == from || long(k) == to)
                continue;
            double s = 0;
            if (SegmentDistance(nodes[k].at, nodes[size_t(from)].at, nodes[size_t(to)].at, &s) <= eps &&
                s > 0 && s < 1)
                along.push_back({s, long(k)});
        }
        std::sort(along.begin(), along.end());
        for (size_t k = 0; k + 1 < along.size(); ++k)
            addEdge(along[k].second, along[k + 1].second, true);
    }
    // Half-edges round each node in angle order; faces traced with their
    // inside on the left.
    const size_t n = nodes.size();
    std::vector<std::vector<long>> around(n);
    for (const auto &[key, cut] : edges) {
        around[size_t(key.first)].push_back(key.second);
        around[size_t(key.second)].push_back(key.first);
    }
    for (size_t v = 0; v < n; ++v)
        std::sort(around[v].begin(), around[v].end(), [&](long a, long b) {
            return std::atan2(nodes[size_t(a)].y - nodes[v].y, nodes[size_t(a)].x - nodes[v].x) <
                   std::atan2(nodes[size_t(b)].y - nodes[v].y, nodes[size_t(b)].x - nodes[v].x);
        });
    std::map<std::pair<long, long>, bool> used;
    struct Cycle
    {
        std::vector<long> nodes;
        double area = 0;
    };
    std::vector<Cycle> cycles;
    for (size_t v = 0; v < n; ++v)
        for (long w : around[v]) {
            if (used[{long(v), w}])
                continue;
            Cycle c;
            long from = long(v), to = w;
            for (size_t guard = 0; guard < 4 * edges.size() + 4; ++guard) {
                used[{from, to}] = true;
                c.nodes.push_back(from);
                // The next side: the one just clockwise of the way back.
                const auto &ring = around[size_t(to)];
                const auto back = std::find(ring.begin(), ring.end(), from);
                const size_t at = size_t(back - ring.begin());
                const long next = ring[(at + ring.size() - 1) % ring.size()];
                from = to;
                to = next;
                if (from == long(v) && to == w)
                    break;
            }
            for (size_t k = 0; k < c.nodes.size(); ++k) {
                const Node &a = nodes[size_t(c.nodes[k])],
                           &b = nodes[size_t(c.nodes[(k + 1) % c.nodes.size()])];
                c.area += a.x * b.y - b.x * a.y;
            }
            c.area /= 2;
            cycles.push_back(std::move(c));
        }
    // Inside the polygon's own region (its outer loop less its holes)?
    auto insideRegion = [&](double x, double y) {
        bool in = false;
        for (const auto &loop : poly.loops)
            for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
                const P3 &a = m_w.corners[loop[i]].at, &b = m_w.corners[loop[j]].at;
                const double ax = pr.Fx(a), ay = pr.Fy(a), bx = pr.Fx(b), by = pr.Fy(b);
                if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                    in = !in;
            }
        return in;
    };
    auto insideCycle = [&](const Cycle &c, double x, double y) {
        bool in = false;
        for (size_t i = 0, j = c.nodes.size() - 1; i < c.nodes.size(); j = i++) {
            const Node &a = nodes[size_t(c.nodes[i])], &b = nodes[size_t(c.nodes[j])];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    const double tiny = eps * eps;
    std::vector<size_t> faces, holes;
    for (size_t k = 0; k < cycles.size(); ++k) {
        const Cycle &c = cycles[k];
        if (c.area <= tiny) {
            holes.push_back(k);
            continue;
        }
        // A point just inside the face, off its longest side.
        bool keep = false;
        for (size_t i = 0; i < c.nodes.size() && !keep; ++i) {
            const Node &a = nodes[size_t(c.nodes[i])], &b = nodes[size_t(c.nodes[(i + 1) % c.nodes.size()])];
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len <= 0)
                continue;
            const double off = std::min(len * 1e-3, std::sqrt(c.area) * 1e-3);
            const double x = (a.x + b.x) / 2 - dy / len * off, y = (a.y + b.y) / 2 + dx / len * off;
            if (!insideCycle(c, x, y))
                continue;
            keep = insideRegion(x, y);
            break;
        }
        if (keep)
            faces.push_back(k);
    }
    // Each hole goes to the smallest face round it.
    std::vector<std::vector<size_t>> holesOf(faces.size());
    for (size_t h : holes) {
        const Node &probe = nodes[size_t(cycles[h].nodes.front())];
        long best = -1;
        for (size_t f = 0; f < faces.size(); ++f) {
            const Cycle &c = cycles[faces[f]];
            if (std::find(c.nodes.begin(), c.nodes.end(), cycles[h].nodes.front()) != c.nodes.end())
                continue;
            if (insideCycle(c, probe.x, probe.y) && (best < 0 || c.area < cycles[faces[size_t(best)]].area))
                best = long(f);
        }
        if (best >= 0)
            holesOf[size_t(best)].push_back(h);
    }
    for (const auto &[key, cut] : edges)
        if (cut)
            out.cuts.push_back(key);
    for (size_t f = 0; f < faces.size(); ++f) {
        std::vector<long> ring = cycles[faces[f]].nodes;
        std::vector<size_t> pending = holesOf[f];
        // The sides a bridge must not cross: the face's and its holes'.
        auto crosses = [&](long a, long b) {
            const Node &na = nodes[size_t(a)], &nb = nodes[size_t(b)];
            const double lx = nb.x - na.x, ly = nb.y - na.y, len = std::hypot(lx, ly);
            auto cutBy = [&](long c, long d) {
                if (c == a || c == b || d == a || d == b)
                    return false;
                const Node &nc = nodes[size_t(c)], &nd = nodes[size_t(d)];
                const double sc = (lx * (nc.y - na.y) - ly * (nc.x - na.x)) / len;
                const double sd = (lx * (nd.y - na.y) - ly * (nd.x - na.x)) / len;
                if (!((sc >= 1e-6 && sd <= -1e-6) || (sc <= -1e-6 && sd >= 1e-6)))
                    return false;
                const double r = sc / (sc - sd);
                const double x = nc.x + (nd.x - nc.x) * r, y = nc.y + (nd.y - nc.y) * r;
                return x >= std::min(na.x, nb.x) && x <= std::max(na.x, nb.x) && y >= std::min(na.y, nb.y) &&
                       y <= std::max(na.y, nb.y);
            };
            auto cycleCuts = [&](const std::vector<long> &c) {
                for (size_t i = 0; i < c.size(); ++i)
                    if (cutBy(c[i], c[(i + 1) % c.size()]))
                        return true;
                return false;
            };
            if (cycleCuts(ring))
                return true;
            for (size_t h : pending)
                if (cycleCuts(cycles[h].nodes))
                    return true;
            return false;
        };
        // Whether direction (dx, dy) leaves corner k of a cycle into the
        // region on the cycle's left.
        auto within = [&](const std::vector<long> &c, size_t k, double dx, double dy) {
            const Node &v = nodes[size_t(c[k])], &prev = nodes[size_t(c[(k + c.size() - 1) % c.size()])],
                       &next = nodes[size_t(c[(k + 1) % c.size()])];
            const double e1 = std::atan2(next.y - v.y, next.x - v.x),
                         e2 = std::atan2(prev.y - v.y, prev.x - v.x);
            const double a = std::atan2(dy, dx);
            auto ccw = [](double from, double to) {
                double d = to - from;
                while (d <= 0)
                    d += 2 * M_PI;
                while (d > 2 * M_PI)
                    d -= 2 * M_PI;
                return d;
            };
            return ccw(e1, a) < ccw(e1, e2);
        };
        while (!pending.empty()) {
            bool bridged = false;
            for (size_t hi = 0; hi < pending.size() && !bridged; ++hi) {
                const std::vector<long> &hole = cycles[pending[hi]].nodes;
                struct Candidate
                {
                    double length;
                    size_t a, b;
                };
                std::vector<Candidate> candidates;
                for (size_t a = 0; a < ring.size(); ++a)
                    for (size_t b = 0; b < hole.size(); ++b) {
                        const Node &na = nodes[size_t(ring[a])], &nb = nodes[size_t(hole[b])];
                        const double len = std::hypot(nb.x - na.x, nb.y - na.y);
                        if (len > 0)
                            candidates.push_back({len, a, b});
                    }
                std::stable_sort(candidates.begin(), candidates.end(),
                                 [](const Candidate &x, const Candidate &y) { return x.length < y.length; });
                for (const Candidate &c : candidates) {
                    const Node &na = nodes[size_t(ring[c.a])], &nb = nodes[size_t(hole[c.b])];
                    if (!within(ring, c.a, nb.x - na.x, nb.y - na.y) ||
                        (hole.size() > 2 && !within(hole, c.b, na.x - nb.x, na.y - nb.y)) ||
                        crosses(ring[c.a], hole[c.b]))
                        continue;
                    std::vector<long> joined(ring.begin(), ring.begin() + std::ptrdiff_t(c.a + 1));
                    for (size_t k = 0; k <= hole.size(); ++k)
                        joined.push_back(hole[(c.b + k) % hole.size()]);
                    joined.insert(joined.end(), ring.begin() + std::ptrdiff_t(c.a), ring.end());
                    out.bridges.push_back({ring[c.a], hole[c.b]});
                    ring = std::move(joined);
                    pending.erase(pending.begin() + std::ptrdiff_t(hi));
                    bridged = true;
                    out.bridged = true;
                    break;
                }
            }
            // A hole no bridge reaches: the polygon stays as it was.
            if (!bridged)
                return kDamaged;
        }
        out.rings.push_back(std::move(ring));
    }
    if (m_keepWhole)
        KeepWhole(out);
    return out.rings.empty() ? kDamaged : 0;
}

// Faces that share a cut become one ring that runs along the cut and back:
// the polygon keeps its cuts as edges inside it.
void Rebuild::KeepWhole(Built &out)
{
    std::set<std::pair<long, long>> cuts(out.cuts.begin(), out.cuts.end());
    auto isCut = [&](long a, long b) { return cuts.count(a < b ? std::pair{a, b} : std::pair{b, a}) != 0; };
    for (bool merged = true; merged && out.rings.size() > 1;) {
        merged = false;
        for (size_t r1 = 0; r1 < out.rings.size() && !merged; ++r1) {
            const std::vector<long> &f1 = out.rings[r1];
            for (size_t i = 0; i < f1.size() && !merged; ++i) {
                const long u = f1[i], v = f1[(i + 1) % f1.size()];
                if (!isCut(u, v))
                    continue;
                for (size_t r2 = 0; r2 < out.rings.size() && !merged; ++r2) {
                    if (r2 == r1)
                        continue;
                    const std::vector<long> &f2 = out.rings[r2];
                    for (size_t j = 0; j < f2.size(); ++j) {
                        if (f2[j] != v || f2[(j + 1) % f2.size()] != u)
                            continue;
                        // ..., u, v, u, the rest of f2 round to v, the rest of f1.
                        std::vector<long> joined(f1.begin(), f1.begin() + std::ptrdiff_t(i + 1));
                        joined.push_back(v);
                        joined.push_back(u);
                        for (size_t k = 2; k <= f2.size(); ++k)
                            joined.push_back(f2[(j + k) % f2.size()]);
                        for (size_t k = i + 2; k < f1.size() + 1; ++k)
                            if (k < f1.size())
                                joined.push_back(f1[k]);
                        if (i + 1 == f1.size())
                            joined.erase(joined.begin());
                        out.rings[r1] = std::move(joined);
                        out.rings.erase(out.rings.begin() + std::ptrdiff_t(r2));
                        merged = true;
                        break;
                    }
                }
            }
        }
    }
}

void *Rebuild::VertexFor(const Polygon &poly, const Node &node, LtStatus &status)
{
    const LtPrimitive p = m_w.p;
    auto place = [&](void *v, const P3 &world) {
        double own[3] = {world[0], world[1], world[2]};
        if (m_w.transform)
            LiTransformInversePoint(own, world.data(), m_w.transform);
        if (double *at = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
            at[0] = own[0], at[1] = own[1], at[2] = own[2];
    };
    if (node.corner >= 0)
        return m_w.corners[size_t(node.corner)].vertex;
    void *v = nullptr;
    if (node.side >= 0) {
        // One vertex for each pair of end records a side point is made
        // between; records of the same point through other records name
        // the first as their covert.
        size_t a = size_t(node.side), b = a;
        for (const auto &loop : poly.loops)
            for (size_t i = 0; i < loop.size(); ++i)
                if (loop[i] == a)
                    b = loop[(i + 1) % loop.size()];
        void *ra = m_w.corners[a].vertex, *rb = m_w.corners[b].vertex;
        if (rb < ra)
            std::swap(ra, rb), std::swap(a, b);
        const auto key = std::make_tuple(ra, rb, node.sidePoint);
        if (auto found = m_sideVertices.find(key); found != m_sideVertices.end())
            return found->second;
        const P3 &pa = m_w.corners[a].at, &pb = m_w.corners[b].at;
        const double da = Length(Sub(node.at, pa)), db = Length(Sub(node.at, pb));
        const double weights[2] = {db / (da + db), da / (da + db)};
        void *sources[2] = {ra, rb};
        v = LiVertexCreate(p);
        if (!v || (LiVertexInterpolate(p, LiPrimitiveGetContents(p), 2, sources, weights, v) & 2)) {
            if (v)
                LiVertexDestroy(p, v);
            status |= kNoMemory;
            return nullptr;
        }
        m_made.push_back(v);
        m_sideVertices[key] = v;
        place(v, node.at);
        // The side's point is one place: the first record made for it is
        // the covert of the others made through other end records.
        auto [first, isFirst] = m_sideFirst.try_emplace({node.sideKey, node.sidePoint}, v);
        if (RlModelStores(p, LI_PROP_VERT_COVERT))
            RlModelSetLink(p, v, LI_PROP_VERT_COVERT, isFirst ? v : first->second);
    } else {
        void *model = poly.loops.front().empty() ? nullptr : m_w.corners[poly.loops.front().front()].vertex;
        v = LiVertexCreate(p);
        if (!v) {
            status |= kNoMemory;
            return nullptr;
        }
        if (model)
            LiVertexAssign(p, v, model);
        m_made.push_back(v);
        place(v, node.at);
        if (double *normal = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL)) {
            P3 n = poly.face.n;
            if (m_w.transform) {
                double plane[4] = {n[0], n[1], n[2], poly.face.d}, back[4];
                LtTransform inverse = LiTransformCopy(m_w.transform);
                if (inverse && LiTransformInvert(inverse) == 0 &&
                    LiTransformPlaneEquation(back, plane, inverse) == 0) {
                    const double len = std::sqrt(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
                    if (len > 0)
                        n = {back[0] / len, back[1] / len, back[2] / len};
                }
                if (inverse)
                    LiTransformDestroy(inverse);
            }
            normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
        }
        if (RlModelStores(p, LI_PROP_VERT_COVERT))
            RlModelSetLink(p, v, LI_PROP_VERT_COVERT, v);
    }
    return v;
}

LtStatus Rebuild::Write(std::vector<std::pair<size_t, Built>> &built)
{
    const LtPrimitive p = m_w.p;
    LtStatus status = 0;
    // Every ring is made before anything changes.
    struct Rings
    {
        size_t polygon;
        std::vector<LtReference *> rings;
        std::vector<std::vector<void *>> corners;
    };
    std::vector<Rings> all;
    std::set<KeyPair> cutSides, bridgeSides;
    auto keyOf = [&](void *v) { return KeyOf(p, v); };
    for (auto &[index, b] : built) {
        const Polygon &poly = m_w.polygons[index];
        Rings r;
        r.polygon = index;
        std::vector<void *> vertexOf(b.nodes.size(), nullptr);
        for (const auto &ring : b.rings) {
            r.corners.emplace_back();
            for (long node : ring) {
                void *&v = vertexOf[size_t(node)];
                if (!v)
                    v = VertexFor(poly, b.nodes[size_t(node)], status);
                if (!v)
                    break;
                r.corners.back().push_back(v);
            }
            if (status & 2)
                break;
            LtReference *made = nullptr;
            for (void *v : r.corners.back()) {
                LtReference *one = LiVertexReferenceCreate(v);
                if (!one) {
                    status |= kNoMemory;
                    break;
                }
                made = LiVertexReferenceAppend(made, one);
            }
            r.rings.push_back(made);
            if (status & 2)
                break;
        }
        for (const auto &[a, c] : b.cuts)
            if (vertexOf[size_t(a)] && vertexOf[size_t(c)]) {
                void *x = keyOf(vertexOf[size_t(a)]), *y = keyOf(vertexOf[size_t(c)]);
                cutSides.insert(x < y ? KeyPair{x, y} : KeyPair{y, x});
            }
        for (const auto &[a, c] : b.bridges)
            if (vertexOf[size_t(a)] && vertexOf[size_t(c)]) {
                void *x = keyOf(vertexOf[size_t(a)]), *y = keyOf(vertexOf[size_t(c)]);
                bridgeSides.insert(x < y ? KeyPair{x, y} : KeyPair{y, x});
            }
        all.push_back(std::move(r));
        if (status & 2)
            break;
    }
    if (status & 2) {
        for (Rings &r : all)
            for (LtReference *ring : r.rings)
                if (ring)
                    LiVertexReferenceDestroy(nullptr, ring, 0);
        for (void *v : m_made)
            LiVertexDestroy(p, v);
        return status;
    }
    // The new vertices join the vertex ring after its entry.
    for (void *v : m_made)
        status |= RlVertexRingInsert(p, v);
    bool anyBridged = false;
    for (size_t k = 0; k < all.size(); ++k) {
        Rings &r = all[k];
        const Polygon &poly = m_w.polygons[r.polygon];
        void *record = poly.record;
        LiVertexReferenceDestroy(p, reinterpret_cast<LtReference *>(RlPolygonRing(p, record)), 0);
        RlModelSetLink(p, record, LI_PROP_POLY_VREFS, r.rings.front());
        const bool bridged = built[k].second.bridged;
        anyBridged |= bridged;
        LtNat32 *flags = reinterpret_cast<LtNat32 *>(RlModelPlace(p, record, LI_PROP_POLY_FLAGS));
        if (flags)
            *flags = bridged ? (*flags | kPolygonBridged) : (*flags & ~kPolygonBridged);
        void *after = record;
        for (size_t i = 1; i < r.rings.size(); ++i) {
            void *made = LiPolygonCopy(p, record);
            if (!made) {
                PostMemory();
                LiVertexReferenceDestroy(nullptr, r.rings[i], 0);
                status |= kNoMemory;
                continue;
            }
            RlModelSetLink(p, made, LI_PROP_POLY_VREFS, r.rings[i]);
            if (RlModelStores(p, LI_PROP_POLY_VREFSCLIP))
                RlModelSetLink(p, made, LI_PROP_POLY_VREFSCLIP, nullptr);
            if (LtNat32 *f = reinterpret_cast<LtNat32 *>(RlModelPlace(p, made, LI_PROP_POLY_FLAGS)))
                *f &= ~kPolygonBridged;
            status |= RlPolygonRingInsert(p, made, after);
            after = made;
        }
    }
    // The edges are built again from the rings, the cut and bridge sides
    // marked.
    if (_LtTriMesh *mesh = RlPrimitiveTriMesh(p)) {
        LtData none{};
        none.type = LtTypeGenericPtr;
        none.value.ptr = nullptr;
        LiPrimitiveSetProperty(p, RL_PROP_PRIM_TRI_MESH, &none);
        RlTriMeshRelease(p, mesh);
    }
    status |= LiEdgeDestroy(p, nullptr);
    status |= LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
    for (void *edge : Chain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
        auto *start = static_cast<RlGenericReference *>(RlModelLink(p, edge, LI_PROP_EDGE_VREFS));
        auto *f = reinterpret_cast<LtNat32 *>(RlModelPlace(p, edge, LI_PROP_EDGE_FLAGS));
        if (!start || !start->next || !f)
            continue;
        void *x = keyOf(start->data), *y = keyOf(start->next->data);
        const KeyPair key = x < y ? KeyPair{x, y} : KeyPair{y, x};
        if (cutSides.count(key))
            *f |= kCutEdgeFlags;
        else if (bridgeSides.count(key))
            *f |= kBridgeEdgeFlags;
    }
    // One polygon is a polygon primitive, more a mesh; the triangle mesh
    // is gone, and the counts are counted again.
    const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    LtNat32 flags = LiPrimitiveGetFlags(p) & ~(kTriangulated | 0xFu);
    flags |= count == 1 ? 1u : 3u;
    flags = anyBridged ? (flags | kHolesBridged) : (flags & ~kHolesBridged);
    status |= LiPrimitiveSetFlags(p, flags);
    for (const LtNat32 id :
         {LtNat32(LI_PROP_PRIM_NPOLYS), LtNat32(LI_PROP_PRIM_NEDGES), LtNat32(LI_PROP_PRIM_NVERTS)})
        if (RlModelStores(p, id))
            status |= LiPrimitiveResetProperty(p, id);
    if (RlModelStores(p, LI_PROP_PRIM_BOUNDS))
        status |= LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
    return status;
}

LtStatus Rebuild::Run()
{
    // Where the cuts end on sides, those points go onto the sides for every
    // polygon along them.
    for (const Polygon &poly : m_w.polygons) {
        const double eps = Epsilon(poly);
        for (const Cut &c : poly.cuts) {
            if (m_shortest > 0 && Length(Sub(c.b, c.a)) < m_shortest)
                continue;
            FilePoint(poly, c.a, eps);
            FilePoint(poly, c.b, eps);
        }
    }
    std::vector<std::pair<size_t, Built>> built;
    LtStatus status = 0;
    for (size_t k = 0; k < m_w.polygons.size(); ++k) {
        const Polygon &poly = m_w.polygons[k];
        if (poly.loops.empty())
            continue;
        bool touched = !poly.cuts.empty();
        for (const auto &loop : poly.loops)
            for (size_t i = 0; i < loop.size() && !touched; ++i)
                touched = m_sides.count(SideKey(m_w, loop[i], loop[(i + 1) % loop.size()])) != 0;
        if (!touched)
            continue;
        Built b;
        const LtStatus made = BuildPolygon(poly, b);
        if (made) {
            status |= made;
            continue;
        }
        built.emplace_back(k, std::move(b));
    }
    if (built.empty())
        return status;
    return status | Write(built);
}

// ---- The run ---------------------------------------------------------------------

class Run
{
public:
    explicit Run(RlGeometryOperatorsState &s) : m_s(s)
    {
        m_pair.angleSine = s.angleToleranceSine;
        m_pair.nearVertex = s.nearVertex;
        m_pair.bits = s.interpenetration;
    }

    // The primitives of a ring of references in ring order: polygon and
    // mesh kinds, and what groups hold. 16 without a ring.
    LtStatus Collect(LtReference *list, std::vector<Work *> &into);
    // Intersects the set with itself (and each member with itself when
    // asked), or one set with another.
    LtStatus Within(std::vector<Work *> &set);
    LtStatus Between(std::vector<Work *> &first, std::vector<Work *> &second);

    void Begin()
    {
        if (m_s.interruptFlags)
            *m_s.interruptFlags = 0;
        m_s.process = 1;
        Progress(kProgressBegin, nullptr);
        Percent(0);
    }
    void End()
    {
        Percent(100);
        Progress(kProgressEnd, nullptr);
    }

private:
    void Progress(LtNat32 kind, const LtData *value)
    {
        LtData none{};
        LiProgress((m_s.process << 8) | kind, value ? value : &none);
    }
    void Percent(double value)
    {
        LtData v{};
        v.type = LtTypeFloat;
        v.value.d = value;
        Progress(kProgressPercent, &v);
    }
    void CountStep()
    {
        ++m_steps;
        if (++m_reported > m_s.progressInterval) {
            m_reported = 0;
            Percent(std::min(100.0, double(m_steps) * m_step));
        }
    }
    LtStatus CollectOne(LtPrimitive p, std::vector<Work *> &into, int depth);
    LtStatus Ready(Work &w) { return w.prepared ? 0 : Prepare(w, m_s.preparation != 0); }
    void SetTolerance(const Work &a, const Work &b)
    {
        // The tolerance scales with the largest extent of the two boxes: a
        // pair flat in one axis keeps the size of the others.
        double h = 0;
        for (int k = 0; k < 3; ++k) {
            h = std::max(h, a.box[2 * k + 1] - a.box[2 * k]);
            h = std::max(h, b.box[2 * k + 1] - b.box[2 * k]);
        }
        m_pair.tolerance = std::max(1e-8, m_s.distanceTolerance * h);
    }
    LtStatus Poll()
    {
        if (++m_tests >= m_s.pollInterval) {
            m_tests = 0;
            return RlGeometryOperatorsInterrupted(&m_s);
        }
        return 0;
    }
    LtStatus PolygonPair(Work &sw, Polygon &p, Work &yw, Polygon &q, bool both);
    LtStatus Imprint(Polygon &p, Polygon &q);
    LtStatus PrimitivePair(Work &sw, Work &yw);
    LtStatus Finish(std::vector<Work *> &set, LtStatus status);
    Work *Make(LtPrimitive p)
    {
        auto found = m_byPrimitive.find(p);
        if (found != m_byPrimitive.end())
            return found->second;
        m_works.push_back(std::make_unique<Work>());
        Work *w = m_works.back().get();
        w->p = p;
        const auto *word = reinterpret_cast<const LtNat32 *>(
            RlModelPlace(p, RlPrimitiveRecord(p), LI_PROP_PRIM_INTERNAL_FLAGS));
        w->done = word && (*word & kDoneBit);
        w->transform = (LiPrimitiveGetFlags(p) & kHasTransform) ? RlPrimitiveTransformOf(p) : nullptr;
        ReadBox(*w);
        m_byPrimitive[p] = w;
        return w;
    }

    RlGeometryOperatorsState &m_s;
    PairSettings m_pair;
    std::vector<std::unique_ptr<Work>> m_works;
    std::unordered_map<LtPrimitive, Work *> m_byPrimitive;
    size_t m_steps = 0, m_reported = 0;
    double m_step = 0;
    LtNat32 m_tests = 0;
};

LtStatus Run::CollectOne(LtPrimitive p, std::vector<Work *> &into, int depth)
{
    if (!p)
        return 0;
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    if (kind == 1 || kind == 3) {
        into.push_back(Make(p));
        return 0;
    }
    if (kind != 9 || depth >= 64)
        return 0;
    auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, RlPrimitiveRecord(p), LI_PROP_PRIM_PREFS));
    if (!ring)
        return 0;
    RlGenericReference *n = ring->next;
    for (size_t guard = 0; n && guard < kRingLimit; ++guard) {
        if (n->data != p)
            if (const LtStatus status = CollectOne(static_cast<LtPrimitive>(n->data), into, depth + 1))
                return status;
        if (n == ring)
            break;
        n = n->next;
    }
    return 0;
}

LtStatus Run::Collect(LtReference *list, std::vector<Work *> &into)
{
    if (!list)
        return kNothing;
    try {
        auto *last = reinterpret_cast<RlGenericReference *>(list);
        RlGenericReference *n = last->next;
        for (size_t guard = 0; n && guard < kRingLimit; ++guard) {
            if (const LtStatus status = CollectOne(static_cast<LtPrimitive>(n->data), into, 0))
                return status;
            if (n == last)
                break;
            n = n->next;
        }
        // A primitive named twice is taken once.
        std::unordered_set<Work *> seen;
        std::erase_if(into, [&](Work *w) { return !seen.insert(w).second; });
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

LtStatus Run::Imprint(Polygon &p, Polygon &q)
{
    // Each polygon's sides stand as fins across the other, which is cut
    // where they cover it.
    PairSettings fins = m_pair;
    fins.bits &= ~kCutAlongOnPlaneEdges;
    for (int pass = 0; pass < 2; ++pass) {
        Polygon &from = pass == 0 ? p : q, &into = pass == 0 ? q : p;
        for (const auto &loop : from.face.loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const P3 &a = loop[i], &b = loop[(i + 1) % loop.size()];
                bool apart = false;
                for (int k = 0; k < 3; ++k)
                    apart |= std::fabs(a[size_t(k)] - b[size_t(k)]) >=
                             (std::fabs(a[size_t(k)]) + std::fabs(b[size_t(k)]) + 1) * 1e-6;
                if (!apart)
                    continue;
                std::vector<Cut> cuts;
                if (const LtStatus status =
                        PairSegments(into.face, Fin(a, b, from.face.n), fins, cuts, nullptr, nullptr))
                    return status;
                into.cuts.insert(into.cuts.end(), cuts.begin(), cuts.end());
                into.tolerance = std::max(into.tolerance, m_pair.tolerance);
            }
    }
    return 0;
}

LtStatus Run::PolygonPair(Work &sw, Polygon &p, Work &yw, Polygon &q, bool both)
{
    (void)sw;
    (void)yw;
    if (&p == &q || p.face.loops.empty() || q.face.loops.empty())
        return 0;
    const P3 w = Cross(p.face.n, q.face.n);
    const double h = Length(w);
    if (h < 0.174 && h < m_pair.angleSine)
        return (m_pair.bits & kImprintParallel) ? Imprint(p, q) : 0;
    std::vector<Cut> cuts, pendingP, pendingQ;
    const LtStatus status = PairSegments(p.face, q.face, m_pair, cuts, &pendingP, &pendingQ);
    if (status)
        return status;
    p.cuts.insert(p.cuts.end(), cuts.begin(), cuts.end());
    p.tolerance = std::max(p.tolerance, m_pair.tolerance);
    if (both) {
        q.cuts.insert(q.cuts.end(), cuts.begin(), cuts.end());
        q.tolerance = std::max(q.tolerance, m_pair.tolerance);
    }
    // Sides of one polygon lying in the other's plane are imprinted on the
    // other, by a fin standing on the side across it.
    PairSettings fins = m_pair;
    fins.bits &= ~kCutAlongOnPlaneEdges;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<Cut> &sides = pass == 0 ? pendingQ : pendingP;
        Polygon &into = pass == 0 ? p : q;
        for (const Cut &side : sides) {
            std::vector<Cut> made;
            PairSegments(into.face, Fin(side.a, side.b, into.face.n), fins, made, nullptr, nullptr);
            into.cuts.insert(into.cuts.end(), made.begin(), made.end());
        }
    }
    return 0;
}

// The polygons of a primitive filed by the cells their boxes cover; the
// polygons without loops are left out.
RlBoxGrid PolygonGrid(const Work &w)
{
    return RlBoxGrid(w.polygons.size(), w.box, kBoxSlack, [&](size_t i) {
        return w.polygons[i].face.loops.empty() ? nullptr : w.polygons[i].box;
    });
}

LtStatus Run::PrimitivePair(Work &sw, Work &yw)
{
    RlBoxGrid grid = PolygonGrid(yw);
    for (Polygon &p : sw.polygons) {
        if (p.face.loops.empty())
            continue;
        if (!BoxesMeet(p.box, yw.box))
            continue;
        for (size_t k : grid.Near(p.box)) {
            Polygon &q = yw.polygons[k];
            if (!BoxesMeet(p.box, q.box))
                continue;
            if (const LtStatus status = PolygonPair(sw, p, yw, q, m_s.imprintBoth != 0))
                return status;
            if (const LtStatus status = Poll())
                return status;
        }
    }
    return 0;
}

// Rebuilds every prepared primitive from its cuts and marks the set done
// unless the run was interrupted.
LtStatus Run::Finish(std::vector<Work *> &set, LtStatus status)
{
    for (Work *w : set) {
        if (w->excluded) {
            w->excluded = false;
        } else if (w->prepared) {
            try {
                Rebuild rebuild(*w, m_s.cuttingValue, m_s.cuttingFlag != 0);
                const LtStatus made = rebuild.Run();
                // A polygon that cannot be rebuilt stays as it was; the rest
                // of the run goes on.
                if (made & 0x4)
                    status |= made;
            } catch (const std::bad_alloc &) {
                PostMemory();
                status |= kNoMemory;
            }
        }
        w->prepared = false;
        if (!(status & kInterrupted) && !w->done) {
            const LtNat32 id = LI_PROP_PRIM_INTERNAL_FLAGS;
            if (!RlModelStores(w->p, id)) {
                LtContents wider = LiContentsUnion(LiPrimitiveGetContents(w->p), 1, &id);
                if (wider)
                    LiPrimitiveSetContents(w->p, wider);
            }
            if (auto *word = reinterpret_cast<LtNat32 *>(RlModelPlace(w->p, RlPrimitiveRecord(w->p), id)))
                *word |= kDoneBit;
            w->done = true;
        }
    }
    End();
    return status;
}

LtStatus Run::Within(std::vector<Work *> &set)
{
    const bool self = m_s.selfIntersect != 0;
    if (set.empty() || (set.size() == 1 && !self)) {
        LiDiagnosticBegin(0x20000000, kNothingMessage, kModule);
        LiDiagnosticEnd();
        End();
        return kNothing;
    }
    LtStatus status = 0;
    for (Work *w : set) {
        if (self && !w->done)
            if (const LtStatus made = Ready(*w)) {
                End();
                return made;
            }
        if (RlGeometryOperatorsInterrupted(&m_s))
            return Finish(set, kInterrupted);
    }
    const double n = double(set.size());
    m_step = 100 / ((self ? n * (n + 1) / 2 : n * (n - 1) / 2) + 1);
    for (size_t i = 0; i < set.size() && !status; ++i) {
        Work &sw = *set[i];
        if (sw.done || sw.excluded)
            continue;
        if (self) {
            SetTolerance(sw, sw);
            RlBoxGrid grid = PolygonGrid(sw);
            for (size_t a = 0; a < sw.polygons.size() && !status; ++a) {
                if (sw.polygons[a].face.loops.empty())
                    continue;
                const std::vector<size_t> near = grid.Near(sw.polygons[a].box);
                for (size_t b : near) {
                    if (b <= a || !BoxesMeet(sw.polygons[a].box, sw.polygons[b].box))
                        continue;
                    status = PolygonPair(sw, sw.polygons[a], sw, sw.polygons[b], false);
                    if (!status)
                        status = Poll();
                    if (status)
                        break;
                }
            }
            if (status & 0x4 && status != kInterrupted)
                break;
        }
        CountStep();
        for (size_t j = i + 1; j < set.size() && !status; ++j) {
            Work &yw = *set[j];
            if (yw.done || yw.excluded || !BoxesMeet(sw.box, yw.box))
                continue;
            if (const LtStatus made = Ready(sw) | Ready(yw)) {
                status = made;
                break;
            }
            SetTolerance(sw, yw);
            const LtStatus pair = PrimitivePair(sw, yw);
            if (pair & 0x20000000) {
                // The two are left out of the rest of the run, as they were.
                for (Polygon &poly : sw.polygons)
                    poly.cuts.clear();
                for (Polygon &poly : yw.polygons)
                    poly.cuts.clear();
                sw.excluded = yw.excluded = true;
                break;
            }
            status = pair;
            CountStep();
        }
    }
    if ((status & 0x4) && status != kInterrupted) {
        for (Work *w : set)
            w->prepared = w->excluded = false;
        Progress(kProgressEnd, nullptr);
        return status;
    }
    return Finish(set, status);
}

LtStatus Run::Between(std::vector<Work *> &first, std::vector<Work *> &second)
{
    LtStatus status = 0;
    const double n = double(first.size()) * double(second.size());
    m_step = 100 / (n + 1);
    for (Work *s : first) {
        if (s->done || s->excluded)
            continue;
        for (Work *y : second) {
            if (y == s || y->done || y->excluded || !BoxesMeet(s->box, y->box))
                continue;
            if (const LtStatus made = Ready(*s) | Ready(*y)) {
                status = made;
                break;
            }
            SetTolerance(*s, *y);
            const LtStatus pair = PrimitivePair(*s, *y);
            if (pair & 0x20000000) {
                s->excluded = y->excluded = true;
                break;
            }
            status = pair;
            CountStep();
            if (status)
                break;
        }
        if (status)
            break;
    }
    std::vector<Work *> all = first;
    for (Work *y : second)
        if (std::find(all.begin(), all.end(), y) == all.end())
            all.push_back(y);
    if ((status & 0x4) && status != kInterrupted) {
        for (Work *w : all)
            w->prepared = w->excluded = false;
        Progress(kProgressEnd, nullptr);
        return status;
    }
    return Finish(all, status);
}

} // namespace

LtStatus RlInterpenetrationExecute()
{
    RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    if (!s)
        return 0x40000012;
    Run run(*s);
    run.Begin();
    std::vector<Work *> set;
    const LtStatus collected = run.Collect(LiPrimitiveListGet(), set);
    if (collected) {
        if (collected & 0x4)
            PostMemory();
        run.End();
        return collected;
    }
    return run.Within(set);
}

LtStatus LiPrimitiveReferenceIntersect(LtReference *first, LtReference *second)
{
    RlPrimitiveRingChanged(first);
    RlPrimitiveRingChanged(second);
    RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    if (!s)
        return 0x40000012;
    Run run(*s);
    run.Begin();
    std::vector<Work *> a, b;
    LtStatus status = run.Collect(first, a);
    if (!(status & 0x4) && !a.empty() && !RlGeometryOperatorsInterrupted(s))
        status = run.Collect(second, b);
    else if (!(status & 0x4) && !a.empty()) {
        run.End();
        return kInterrupted;
    }
    if (status & 0x4) {
        PostMemory();
        run.End();
        return status;
    }
    if (a.empty() || b.empty()) {
        LiDiagnosticBegin(0x20000000, kNothingMessage, kModule);
        LiDiagnosticEnd();
        run.End();
        return kNothing;
    }
    // Interrupted while the sets were read: told as an interrupt, with
    // nothing cut and nothing marked done.
    if (RlGeometryOperatorsInterrupted(s)) {
        run.End();
        return kInterrupted;
    }
    return run.Between(a, b);
}
