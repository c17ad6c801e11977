// The simple shapes of the session manager and its shape level and
// geometry change counter.
//
// Curved shapes (kinds 2 to 6) are one grid of vertices, row by row, each
// with its position, normal, parameters and parameter derivatives, made
// into a mesh of quadrilaterals (triangles at a pole) or into a polyline
// set along chosen rows and columns. The seam column, the pole rows and the
// torus's last row repeat vertices of the grid; each such vertex names the
// one it coincides with ("covert"), so that the edges and smoothing of the
// kit treat the surface as closed.
#include "sn_geom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

// The primitive model and the one-shot creation calls of the polygon
// construction module.
LI_EXPORT LtContents LiContentsUnion(LtContents contents, LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetContents(LtPrimitive primitive, LtContents contents);
LI_EXPORT LtStatus LiPrimitiveGetProperty(LtPrimitive primitive, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPrimitiveResetProperty(LtPrimitive primitive, LtNat32 id);
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveSetSidedness(LtPrimitive primitive, LtNat32 twoSided);
LI_EXPORT LtStatus LiVertexGetProperty(LtPrimitive primitive, void *vertex, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiVertexSetProperty(LtPrimitive primitive, void *vertex, LtNat32 id, const LtData *value);
// Used by the builders below with parallel arrays: data[i] holds the values of property ids[i] for
// all vertices, packed one after the other.
LI_EXPORT LtPrimitive LiPrimitiveCreatePolygon(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                               const double *const *data);
LI_EXPORT LtPrimitive LiPrimitiveCreatePolyLine(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                                const double *const *data);
LI_EXPORT LtPrimitive LiPrimitiveCreatePolyLineSet(LtNat32 lineCount, const LtNat32 *counts,
                                                   const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                                   const double *const *data);
LI_EXPORT LtPrimitive LiPrimitiveCreateMesh(LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                                            const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                            const double *const *data);

namespace
{

constexpr LtStatus kWrongState = 0x20000012;
// Live counts run from 0 upwards, so no negative number can be mistaken for one.
constexpr LtInt32 kNotInitialised = INT32_MIN;
// Level 4 makes 16 rows of 32 vertices, 512 in all, for a curved shape other than the torus, which
// gets 32 rows.
constexpr LtNat32 kDefaultLevel = 4;
// Curved shapes need this many rows and columns to enclose anything.
constexpr uint64_t kLeastGrid = 4;
// A grid beyond this many vertices (level 12 of a sphere) cannot be held:
// each vertex record of a curved shape takes some 150 bytes.
constexpr uint64_t kMostGridVertices = uint64_t{1} << 24;
// Primitive flag of an outline built by the shape builder.
constexpr LtNat32 kOutlineMark = 0x800;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The counter doubles as the sign that the module is initialised, so there is no separate flag.
struct ModuleState
{
    LtInt32 counter = kNotInitialised;
    // Curved shapes get 2^level rows and twice as many columns. At 0, its value before
    // initialisation, they are refused as too coarse.
    LtNat32 level = 0;
};
ModuleState g_geom;

using Triple = std::array<double, 3>;

// One vertex of a curved shape.
struct GridVertex
{
    Triple position, normal;
    // u runs once around the z axis and v along the profile, both from 0 to 1.
    double u, v;
    Triple du, dv;
};

// A vector of length zero is left as it is, which avoids a division by zero.
void Normalise(Triple &t)
{
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (length > 0)
        for (double &c : t)
            c /= length;
}

// The vertex of a curved shape at (u, v), before a reversal.
GridVertex CurvedVertex(LtNat32 kind, const double *p, double u, double v)
{
    // The meaning depends on the kind: radius and height for the cylinder, radius for the sphere,
    // tube and ring radius for the torus, outer and inner radius for the disc, half-angle and
    // height for the cone. The fourth parameter shifts the shape along z.
    const double a = p[0], b = p[1], d = p[3];
    const double theta = kTwoPi * u, c = std::cos(theta), s = std::sin(theta);
    GridVertex g{};
    g.u = u;
    g.v = v;
    switch (kind) {
    case kRlShapeCylinder:
        g.position = {a * c, a * s, d + b * v};
        g.normal = {c, s, 0};
        g.dv = {0, 0, 1};
        break;
    case kRlShapeSphere: {
        // v runs from the bottom pole (z = d - a) over the equator at 0.5 to the top pole, so the
        // first and last rows each shrink to a point.
        const double pv = std::numbers::pi * v, sv = std::sin(pv), cv = std::cos(pv), r = a * sv;
        g.position = {r * c, r * s, d - a * cv};
        g.normal = {sv * c, sv * s, -cv};
        g.dv = {std::numbers::pi * a * cv * c, std::numbers::pi * a * cv * s, std::numbers::pi * a * sv};
        break;
    }
    case kRlShapeTorus: {
        // v = 0 is the outermost circle, of radius b + a, and v = 0.25 the top of the tube.
        const double tv = kTwoPi * v, sv = std::sin(tv), cv = std::cos(tv), ring = b + a * cv;
        g.position = {ring * c, ring * s, d + a * sv};
        g.normal = {cv * c, cv * s, sv};
        g.dv = {-kTwoPi * a * sv * c, -kTwoPi * a * sv * s, kTwoPi * a * cv};
        break;
    }
    case kRlShapeDisc: {
        // v = 0 lies at radius b and v = 1 at radius a, so with a = 0 the last row shrinks to the
        // centre.
        const double r = b + (a - b) * v;
        g.position = {r * c, r * s, d};
        g.normal = {0, 0, 1};
        g.dv = {(a - b) * c, (a - b) * s, 0};
        break;
    }
    case kRlShapeCone: {
        // Half-angle a, apex at z = d, height b: at v the cone is b * v
        // high with radius b * v * tan a. The normal is perpendicular to
        // both the circle and the line from the apex, and points away from
        // the axis.
        const double t = std::tan(a);
        g.position = {b * t * v * c, b * t * v * s, d + b * v};
        // With a half-angle of 45 degrees t is 1, and at u = 0 this becomes (0.707, 0, -0.707):
        // outward and down, away from a cone that opens upwards.
        g.normal = {c, s, -t};
        Normalise(g.normal);
        g.dv = {b * t * c, b * t * s, b};
        break;
    }
    default:
        break;
    }
    // Every kind is a surface of revolution about z, so the derivative by u is 2 pi times (-y, x,
    // 0). This needs the position set above.
    g.du = {-kTwoPi * g.position[1], kTwoPi * g.position[0], 0};
    return g;
}

// The grid parameters made within [lo, hi] among count equal steps from 0
// to 1: a step outside the window on either side is taken up to the
// window's edge, and the first that reaches hi is the last. A window edge on
// a grid line is made once.
std::vector<double> WindowSteps(uint64_t count, double lo, double hi)
{
    std::vector<double> made;
    // The count must be at least 2; Curved has already refused fewer than 4.
    const double step = 1.0 / double(count - 1);
    for (uint64_t i = 0; i < count; ++i) {
        // The last step is exactly 1, because a rounded product could fall just short of it and
        // the grid would end before hi.
        double t = i + 1 == count ? 1.0 : double(i) * step;
        // With 5 steps and the window 0.3 to 0.6, the step at 0 is dropped, 0.25 becomes 0.3, 0.5
        // stays and 0.75 becomes 0.6. The negated tests also drop every step when an edge is not a
        // number. An empty window yields at most one value, which Curved refuses.
        if (!(t + step > lo) || !(t - step < hi))
            continue;
        if (made.empty())
            t = lo;
        if (t >= hi) {
            made.push_back(hi);
            break;
        }
        made.push_back(t);
    }
    return made;
}

// The records of the primitive's vertex ring, in ring order.
std::vector<void *> VertexRing(LtPrimitive p)
{
    std::vector<void *> ring;
    LtData place{};
    // Failures are not reported: the ring is returned as far as it was followed, and SetCoverts
    // notices from its length.
    if (LiPrimitiveGetProperty(p, LI_PROP_PRIM_VERTS, &place) != 0 || !place.value.ptr)
        return ring;
    void *first = RlGeomKeyObjectAt(place.value.ptr, kRlKeyVertex);
    for (void *v = first; v;) {
        ring.push_back(v);
        if (LiVertexGetProperty(p, v, LI_PROP_VERT_NEXT, &place) != 0 || !place.value.ptr)
            break;
        v = RlGeomKeyObjectAt(place.value.ptr, kRlKeyVertex);
        if (v == first)
            break;
    }
    return ring;
}

LtPrimitive Finish(LtPrimitive p, LtNat32 flags)
{
    // Null passes straight through, so a builder's failure reaches the caller unchanged.
    if (!p)
        return nullptr;
    LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
    if (flags & kRlShapeTwoSided)
        LiPrimitiveSetSidedness(p, 1);
    return p;
}

LtPrimitive Rectangle(LtNat32 flags, const double *p)
{
    // The rectangle stands in the plane x = 0, with its width along y and its height along z,
    // centred at z = d.
    const double w = p[0] / 2, h = p[1] / 2, d = p[3];
    const LtNat32 world = LI_PROP_VERT_WORLD;
    if (flags & kRlShapeOutline) {
        // The fifth point repeats the first, which closes the line.
        const double corners[] = {0, w, d + h, 0, -w, d + h, 0, -w, d - h, 0, w, d - h, 0, w, d + h};
        const double *data[] = {corners};
        return LiPrimitiveCreatePolyLine(5, 1, &world, data);
    }
    const double corners[] = {0, -w, d - h, 0, w, d - h, 0, w, d + h, 0, -w, d + h};
    const bool reversed = flags & kRlShapeReversed;
    const double coords[] = {0, 0, 1, 0, 1, 1, 0, 1};
    // A reversed rectangle keeps its corners but counts u from the other side. With du negated as
    // well, the cross product of du and dv turns from +x to -x.
    const double mirrored[] = {1, 0, 0, 0, 0, 1, 1, 1};
    const double du = reversed ? -1 : 1;
    double derivs[24], change[8];
    for (int i = 0; i < 4; ++i) {
        // The derivatives are unit vectors and the lengths go into the change values: a width of 3
        // gives du = (0, 1, 0) and a change of 3. The curved shapes put the full length into the
        // derivative.
        const double row[6] = {0, du, 0, 0, 0, 1};
        std::copy(row, row + 6, derivs + 6 * i);
        change[2 * i] = p[0];
        change[2 * i + 1] = p[1];
    }
    const LtNat32 ids[] = {world, LI_PROP_VERT_PARAMETRICCOORDS, LI_PROP_VERT_PARAMETRICDERIVS,
                           LI_PROP_VERT_PARAMETRICCHANGE};
    const double *data[] = {corners, reversed ? mirrored : coords, derivs, change};
    return LiPrimitiveCreatePolygon(4, 4, ids, data);
}

LtPrimitive Box(LtNat32 flags, const double *p)
{
    const double x = p[0] / 2, y = p[1] / 2, z = p[2] / 2, d = p[3];
    // Corners 0 to 3 are the top face and 4 to 7 the bottom one, in the same order, so corner i +
    // 4 lies directly below corner i.
    const double corners[] = {-x, -y, d + z, x, -y, d + z, x, y, d + z, -x, y, d + z,
                              -x, -y, d - z, x, -y, d - z, x, y, d - z, -x, y, d - z};
    // Each group of four runs counterclockwise seen from outside: 1, 5, 6, 2 is the face at +x.
    static constexpr LtNat32 kOutward[] = {1, 5, 6, 2, 4, 7, 6, 5, 7, 3, 2, 6,
                                           3, 0, 1, 2, 0, 4, 5, 1, 0, 3, 7, 4};
    // The same six faces with each loop turned round, so 1, 5, 6, 2 becomes 2, 6, 5, 1. A change
    // to one table needs the same change in the other.
    static constexpr LtNat32 kInward[] = {2, 6, 5, 1, 5, 6, 7, 4, 6, 2, 3, 7,
                                          2, 1, 0, 3, 1, 5, 4, 0, 4, 7, 3, 0};
    const LtNat32 world = LI_PROP_VERT_WORLD;
    const double *data[] = {corners};
    if (flags & kRlShapeOutline) {
        // Each face's loop, closed by its first corner again.
        LtNat32 loops[30], counts[6];
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k)
                loops[5 * f + k] = kOutward[4 * f + k];
            loops[5 * f + 4] = kOutward[4 * f];
            counts[f] = 5;
        }
        return LiPrimitiveCreatePolyLineSet(6, counts, loops, 1, &world, data);
    }
    const LtNat32 counts[] = {4, 4, 4, 4, 4, 4};
    return LiPrimitiveCreateMesh(6, nullptr, counts, (flags & kRlShapeReversed) ? kInward : kOutward, 1,
                                 &world, data);
}

// Records in each vertex of a closed or pole row which vertex it
// coincides with. The mesh's contents gain "covert" first, which moves the
// vertex records, so they are taken from the ring afterwards.
bool SetCoverts(LtPrimitive p, uint64_t rows, uint64_t columns, bool uClosed, bool vClosed, bool bottomPole,
                bool topPole)
{
    const LtNat32 covert = LI_PROP_VERT_COVERT;
    LtContents widened = LiContentsUnion(LiPrimitiveGetContents(p), 1, &covert);
    if (!widened || (LiPrimitiveSetContents(p, widened) & 2))
        return false;
    const std::vector<void *> ring = VertexRing(p);
    // Vertices are addressed by their place in the ring, so a ring of another length would link
    // the wrong ones or be read past its end.
    if (ring.size() != rows * columns)
        return false;
    auto at = [&](uint64_t j, uint64_t k) { return ring[j * columns + k]; };
    bool ok = true;
    auto link = [&](void *vertex, void *same) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = same;
        // After the first failure no further property is set, and the function answers false.
        ok = ok && !(LiVertexSetProperty(p, vertex, covert, &value) & 2);
    };
    // In a pole row every vertex names column 0 of that row; in any other row of a full turn the
    // first column names the last.
    for (uint64_t j = 0; j < rows; ++j) {
        const bool pole = (j == 0 && bottomPole) || (j + 1 == rows && topPole);
        if (pole) {
            for (uint64_t k = 1; k < columns; ++k)
                link(at(j, k), at(j, 0));
        } else if (uClosed) {
            link(at(j, 0), at(j, columns - 1));
        }
    }
    if (vClosed)
        for (uint64_t k = 0; k < columns; ++k)
            link(at(rows - 1, k), at(0, k));
    // At the corners of a full torus the row and column links overlap. Running last, this replaces
    // them, so the other three corners all name (0, 0) directly.
    if (uClosed && vClosed)
        for (void *corner : {at(0, columns - 1), at(rows - 1, 0), at(rows - 1, columns - 1)})
            link(corner, at(0, 0));
    return ok;
}

LtPrimitive Curved(LtNat32 kind, LtNat32 flags, const double *p, const double *window)
{
    const uint64_t n = uint64_t{1} << (g_geom.level & 0x1F);
    const uint64_t columns = 2 * n, rows = kind == kRlShapeTorus ? 2 * n : n;
    // At level 1 only the torus passes, with 4 by 4; the others have 2 rows. At level 11 a sphere
    // has 2^23 vertices and a torus exactly 2^24, and both are accepted; a sphere at level 12 has
    // 2^25 and is refused.
    if (columns < kLeastGrid || rows < kLeastGrid || columns * rows > kMostGridVertices)
        return nullptr;
    const double whole[4] = {0, 1, 0, 1};
    const double *w = window ? window : whole;
    // The window is cut to the range 0 to 1, so a wider one gives the whole shape and still counts
    // as closed below.
    const double uLo = std::max(w[0], 0.0), uHi = std::min(w[1], 1.0);
    const double vLo = std::max(w[2], 0.0), vHi = std::min(w[3], 1.0);
    std::vector<double> us, vs;
    std::vector<GridVertex> grid;
    try {
        us = WindowSteps(columns, uLo, uHi);
        vs = WindowSteps(rows, vLo, vHi);
        // Fewer than two rows or columns leave no face to make, as with an empty window.
        if (us.size() < 2 || vs.size() < 2)
            return nullptr;
        // Reserving the full size here keeps the filling loop below, which stands outside the try,
        // from allocating.
        grid.reserve(us.size() * vs.size());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    const bool reversed = flags & kRlShapeReversed;
    for (double v : vs)
        for (double u : us) {
            GridVertex g = CurvedVertex(kind, p, u, v);
            // Reversal turns the normal and du and counts u from the other side, while positions
            // and vertex order stay. The face loops are turned round to match when they are made.
            if (reversed) {
                for (int i = 0; i < 3; ++i) {
                    g.normal[i] = -g.normal[i];
                    g.du[i] = -g.du[i];
                }
                g.u = 1 - g.u;
            }
            grid.push_back(g);
        }
    const uint64_t nr = vs.size(), nc = us.size();
    // Vertices are numbered row by row, the order in which the grid was filled. SetCoverts relies
    // on the same numbering.
    auto index = [&](uint64_t j, uint64_t k) { return LtNat32(j * nc + k); };
    std::vector<double> positions, normals, coords, derivs;
    std::vector<LtNat32> counts, corners;
    try {
        positions.reserve(3 * grid.size());
        for (const GridVertex &g : grid)
            positions.insert(positions.end(), g.position.begin(), g.position.end());
        if (flags & kRlShapeOutline) {
            for (uint64_t j = 0; j < nr; ++j) {
                // Without the flag only the first and last rows are drawn; the columns below
                // follow the same rule.
                if (!(flags & kRlShapeEveryRow) && j != 0 && j + 1 != nr)
                    continue;
                counts.push_back(LtNat32(nc));
                for (uint64_t k = 0; k < nc; ++k)
                    corners.push_back(index(j, k));
            }
            for (uint64_t k = 0; k < nc; ++k) {
                if (!(flags & kRlShapeEveryColumn) && k != 0 && k + 1 != nc)
                    continue;
                counts.push_back(LtNat32(nr));
                for (uint64_t j = 0; j < nr; ++j)
                    corners.push_back(index(j, k));
            }
        } else {
            // An outline carries positions only, so these arrays are filled just for a mesh.
            for (const GridVertex &g : grid) {
                normals.insert(normals.end(), g.normal.begin(), g.normal.end());
                coords.push_back(g.u);
                coords.push_back(g.v);
                derivs.insert(derivs.end(), g.du.begin(), g.du.end());
                derivs.insert(derivs.end(), g.dv.begin(), g.dv.end());
            }
        }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    const LtNat32 world = LI_PROP_VERT_WORLD;
    if (flags & kRlShapeOutline) {
        const double *data[] = {positions.data()};
        LtPrimitive line = LiPrimitiveCreatePolyLineSet(LtNat32(counts.size()), counts.data(), corners.data(),
                                                        1, &world, data);
        if (line)
            LiPrimitiveSetFlags(line, LiPrimitiveGetFlags(line) | kOutlineMark);
        return line;
    }
    // A partial window leaves the edges apart, so they must not be linked. The exact comparison
    // works because the clamped limits are used unchanged as the outermost grid values.
    const bool uClosed = uLo == 0 && uHi == 1;
    const bool vClosed = kind == kRlShapeTorus && vLo == 0 && vHi == 1;
    const bool bottomPole = kind == kRlShapeSphere && vLo == 0;
    // A disc has a pole only when its outer radius is 0, which makes its last row a single point.
    const bool topPole = (kind == kRlShapeSphere || (kind == kRlShapeDisc && p[0] == 0)) && vHi == 1;
    try {
        for (uint64_t j = 0; j + 1 < nr; ++j)
            for (uint64_t k = 0; k + 1 < nc; ++k) {
                // At a pole two corners of the quadrilateral fall together, so one is left out and
                // a triangle remains, running the same way round as its neighbours. The top pole
                // is treated likewise.
                if (j == 0 && bottomPole) {
                    const LtNat32 tri[] = {index(0, k + 1), index(1, reversed ? k : k + 1),
                                           index(1, reversed ? k + 1 : k)};
                    corners.insert(corners.end(), tri, tri + 3);
                    counts.push_back(3);
                } else if (j + 2 == nr && topPole) {
                    const LtNat32 tri[] = {index(j + 1, k + 1), index(j, reversed ? k + 1 : k),
                                           index(j, reversed ? k : k + 1)};
                    corners.insert(corners.end(), tri, tri + 3);
                    counts.push_back(3);
                } else {
                    // With 32 columns the face at row 1, column 0 is 32, 33, 65, 64,
                    // counterclockwise from outside. Reversed it is 32, 64, 65, 33: the same
                    // start, the other way round.
                    const LtNat32 quad[] = {index(j, k), index(reversed ? j + 1 : j, reversed ? k : k + 1),
                                            index(j + 1, k + 1),
                                            index(reversed ? j : j + 1, reversed ? k + 1 : k)};
                    corners.insert(corners.end(), quad, quad + 4);
                    counts.push_back(4);
                }
            }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    // The order must match the data array below, entry by entry.
    const LtNat32 ids[] = {world, LI_PROP_VERT_NORMAL, LI_PROP_VERT_PARAMETRICCOORDS,
                           LI_PROP_VERT_PARAMETRICDERIVS};
    const double *data[] = {positions.data(), normals.data(), coords.data(), derivs.data()};
    LtPrimitive mesh =
        LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), corners.data(), 4, ids, data);
    // Without its links a closed surface would be treated as open at the seam, so the mesh is
    // given up if they cannot be set.
    if (mesh && !SetCoverts(mesh, nr, nc, uClosed, vClosed, bottomPole, topPole)) {
        LiPrimitiveDestroy(mesh);
        return nullptr;
    }
    return mesh;
}

} // namespace

// The parameters must hold at least four numbers, since every builder reads the fourth. The window
// applies to curved shapes only. Null is the answer to every failure.
LtPrimitive RlGeometryCreateShape(LtNat32 kind, LtNat32 flags, const double *parameters, const double *window)
{
    if (kind > kRlShapeCone || !parameters)
        return nullptr;
    switch (kind) {
    case kRlShapeRectangle:
        return Finish(Rectangle(flags, parameters), flags);
    case kRlShapeBox:
        return Finish(Box(flags, parameters), flags);
    default:
        return Finish(Curved(kind, flags, parameters, window), flags);
    }
}

LtNat32 RlGeometryGetLevel()
{
    return g_geom.level;
}

// The value is stored unchecked; Curved uses its low five bits and refuses grids that are too
// coarse or too fine. Shapes already made do not change.
void RlGeometrySetLevel(LtNat32 level)
{
    g_geom.level = level;
}

LtNat32 RlGeometryChangeStamp()
{
    const LtInt32 before = g_geom.counter;
    // A counter that is not initialised or is used up answers 0x80000000 and is left as not
    // initialised. Further calls then give the same value until RlGeometryInitialise is called.
    if (before < 0 || before == INT32_MAX) {
        g_geom.counter = kNotInitialised;
        return 0x80000000u;
    }
    g_geom.counter = before + 1;
    // The top bit is set in every stamp, so a stamp is never 0. The first two after initialisation
    // are 0x80000000 and 0x80000001.
    return LtNat32(before) | 0x80000000u;
}

// Refused while the module is running, so a second call cannot restart the stamps or put back the
// level.
LtStatus RlGeometryInitialise()
{
    if (g_geom.counter != kNotInitialised)
        return kWrongState;
    g_geom.counter = 0;
    g_geom.level = kDefaultLevel;
    return 0;
}

// The module holds no memory of its own, so this only reports whether it is running.
LtStatus RlGeometryPurge()
{
    return g_geom.counter == kNotInitialised ? kWrongState : 0;
}

LtStatus RlGeometryTerminate()
{
    if (g_geom.counter == kNotInitialised)
        return kWrongState;
    // The level is kept, and shape creation goes by the level alone, not by this counter.
    g_geom.counter = kNotInitialised;
    return 0;
}
