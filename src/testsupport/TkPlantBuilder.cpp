/*
 * Grows a scene graph bay by bay until the requested triangle count is reached. Build walks the
 * cells storey by storey and hands each to AddBay, which draws places and sizes from the seeded
 * generator and passes each item's shape to Item as a callback. Box and Cylinder send their
 * corners through Vertex, which feeds the open store and, when one is set, the triangle sink.
 * Colour and bay offset travel in members, so they must be set before an item's first corner.
 */
#include "TkPlantBuilder.h"

#include <cmath>

#include "attribute/LcOaExTransform.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

// Triangles of one bay on average, for sizing the footprint.
constexpr double kTrianglesPerBay = 1420.0;
// These counts and the pipe segments add up to kTrianglesPerBay: 12 boxes of 12 triangles (144),
// 30 pipes of 2 x 15 on average (900) and 2 vessels of 96 + 2 x 46 (376) make 1420. Changing one
// shifts the footprint estimate, not the count Build reaches.
constexpr int kBeams = 8;
constexpr int kColumns = 4;
constexpr int kPipes = 30;
constexpr int kVessels = 2;

const LcLVec3f kSteel(0.80, 0.62, 0.12);
const LcLVec3f kVesselPaint(0.82, 0.84, 0.86);
const LcLVec3f kPipePaints[] = {LcLVec3f(0.20, 0.55, 0.30), LcLVec3f(0.75, 0.20, 0.15),
                                LcLVec3f(0.60, 0.60, 0.62), LcLVec3f(0.20, 0.35, 0.70)};
const int kPipeSegments[] = {8, 12, 16, 24};

std::u16string Wide(const std::string &text)
{
    // Widens byte by byte, which is right for ASCII text only.
    return std::u16string(text.begin(), text.end());
}

const unsigned short *W(const std::u16string &text)
{
    // Points into text's own buffer, so it holds only while that string lives; a temporary lasts
    // until the full expression ends.
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// The point (u, v) across and s along axis, turned cyclically so that every
// axis keeps the winding of the z axis.
LcLVec3f OnAxis(double u, double v, double s, int axis)
{
    switch (axis) {
    case 0:
        return LcLVec3f(s, u, v);
    case 1:
        return LcLVec3f(v, s, u);
    default:
        return LcLVec3f(u, v, s);
    }
}

} // namespace

// Every draw advances m_state, so adding, dropping or reordering draws changes all that follows in
// the plant.
double TkPlantBuilder::Uniform(double a, double b)
{
    // splitmix64: the same sequence on every platform.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits over 2^53 give a fraction from 0 to just below 1, exact in a double.
    return a + (b - a) * (double)(z >> 11) * (1.0 / 9007199254740992.0);
}

int TkPlantBuilder::Pick(int n)
{
    // The cast truncates, so n = 4 gives 0 to 3; the clamp keeps the index in range should a draw
    // come out as n. n must be at least 1.
    const int k = (int)Uniform(0.0, (double)n);
    return k < n ? k : n - 1;
}

LcOaPartition *TkPlantBuilder::Build(std::uint64_t triangles)
{
    m_triangles = 0;
    m_items = m_bays = m_beams = m_columns = m_pipes = m_vessels = 0;
    const double bays = std::ceil((double)triangles / kTrianglesPerBay);
    // For 100000 triangles: 71 bays, 23.7 a storey, so side is 5 and a storey holds 25. The max
    // keeps side from being 0, which cell / (side * side) would divide by.
    const int side = std::max(1, (int)std::ceil(std::sqrt(bays / kStoreys)));

    LcOaPartition *root = new LcOaPartition;
    root->Ref();
    // The plant stands on the z axis. A document that says nothing of its
    // up direction is taken to stand on y, and walking through it, which
    // keeps the world's up upright, would lay it on its side.
    root->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
    LcOaExGroup *storey = nullptr;
    // AddBay raises m_triangles, so the plant ends on a whole bay and may pass the count. Cell 0
    // is built even for a count of 0.
    for (int cell = 0; m_triangles < triangles || cell == 0; ++cell) {
        const int level = cell / (side * side);
        // True for cell 0, so storey is set before the first AddBay.
        if (cell % (side * side) == 0) {
            storey = new LcOaExGroup;
            storey->SetUserName(W(Wide("storey " + std::to_string(level + 1))));
            root->AddChild(storey);
        }
        // With side 5, cell 32 is x 2, y 1 on level 1.
        AddBay(storey, cell % side, (cell / side) % side, level);
    }
    return root;
}

void TkPlantBuilder::AddBay(LcOaExGroup *storey, int x, int y, int level)
{
    LcOaExGroup *bay = new LcOaExGroup;
    // Cell (2, 1) on level 1 is "bay C2.2"; the letters start again at A from x 26.
    const std::string name =
        "bay " + std::string(1, char('A' + x % 26)) + std::to_string(y + 1) + "." + std::to_string(level + 1);
    bay->SetUserName(W(Wide(name)));
    // Items are built in the bay's own coordinates. The transform places them in the scene and
    // Vertex adds the same offset for the sink, so the two must agree.
    m_offset = LcLVec3f(x * kBay, y * kBay, level * kStorey);
    bay->AddAttribute(new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), m_offset), 0));
    storey->AddChild(bay);
    ++m_bays;

    // Beams under the storey's ceiling, across the bay both ways.
    for (int i = 0; i < kBeams; ++i) {
        const double at = Uniform(0.5, kBay - 0.5);
        const int along_x = i % 2 == 0;
        // The callback captures locals by reference, which holds because Item runs it before
        // returning.
        bay->AddChild(Item(u"beam " + Wide(std::to_string(++m_beams)), kSteel, [&](LcOaGeometryImpl *store) {
            const LcLPos3f centre(along_x ? kBay / 2 : at, along_x ? at : kBay / 2, kStorey - 0.5);
            Box(store, centre, along_x ? LcLVec3f(kBay, 0.3, 0.4) : LcLVec3f(0.3, kBay, 0.4));
        }));
    }
    for (int i = 0; i < kColumns; ++i) {
        const LcLPos3f foot(Uniform(0.5, kBay - 0.5), Uniform(0.5, kBay - 0.5), 0.0);
        bay->AddChild(
            Item(u"column " + Wide(std::to_string(++m_columns)), kSteel, [&](LcOaGeometryImpl *store) {
                // 5.3 high, which just meets the underside of the beams: centre 5.5 less half of
                // 0.4.
                const double height = kStorey - 0.7;
                Box(store, LcLPos3f(foot[0], foot[1], height / 2), LcLVec3f(0.3, 0.3, height));
            }));
    }
    for (int i = 0; i < kPipes; ++i) {
        // Pick's argument must match the array's length, here and for kPipePaints.
        const int segments = kPipeSegments[Pick(4)];
        const LcLPos3f centre(Uniform(0, kBay), Uniform(0, kBay), Uniform(1, 5));
        const double radius = Uniform(0.05, 0.4);
        const double length = Uniform(2, kBay);
        const int axis = Pick(3);
        const LcLVec3f paint = kPipePaints[Pick(4)];
        bay->AddChild(Item(u"pipe " + Wide(std::to_string(++m_pipes)), paint, [&](LcOaGeometryImpl *store) {
            // Upright pipes stay within the storey.
            Cylinder(store, centre, radius, axis == 2 ? std::min(length, kStorey - 1.2) : length, axis,
                     segments, 0);
        }));
    }
    for (int i = 0; i < kVessels; ++i) {
        const LcLPos3f centre(Uniform(2, kBay - 2), Uniform(2, kBay - 2), 2.5);
        const double radius = Uniform(0.8, 2.0);
        bay->AddChild(Item(u"vessel " + Wide(std::to_string(++m_vessels)), kVesselPaint,
                           [&](LcOaGeometryImpl *store) { Cylinder(store, centre, radius, 4.5, 2, 48, 1); }));
    }
}

template <class Fill>
LcOaExGeometry *TkPlantBuilder::Item(const std::u16string &name, const LcLVec3f &colour, Fill fill)
{
    LcOaGeometryImpl store;
    store.Begin();
    // The flags match what Vertex sends with each corner: a normal and a colour.
    store.BeginMesh(LcOaGeometryImpl::eNORMALS | LcOaGeometryImpl::eCOLORS, 0);
    m_colour = colour;
    fill(&store);
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    node->SetUserName(W(name));
    ++m_items;
    return node;
}

void TkPlantBuilder::Box(LcOaGeometryImpl *store, const LcLPos3f &centre, const LcLVec3f &size)
{
    // Bits 0, 1 and 2 of i choose the positive side in x, y and z: corner 5 is +x, -y, +z.
    auto corner = [&](int i) {
        return centre + LcLVec3f((i & 1) ? size[0] / 2 : -size[0] / 2, (i & 2) ? size[1] / 2 : -size[1] / 2,
                                 (i & 4) ? size[2] / 2 : -size[2] / 2);
    };
    // The six faces wound outwards, with their normals.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        const LcLVec3f n(normals[f][0], normals[f][1], normals[f][2]);
        for (int k : {0, 1, 2, 0, 2, 3})
            Vertex(store, n, corner(quads[f][k]));
    }
    m_triangles += 12;
}

void TkPlantBuilder::Cylinder(LcOaGeometryImpl *store, const LcLPos3f &centre, double radius, double length,
                              int axis, int segments, int caps)
{
    auto ring = [&](int i) {
        // The modulo makes the last corner equal the first exactly, so the side closes without a
        // gap.
        const double t = 2.0 * M_PI * (i % segments) / segments;
        return LcLVec3f(std::cos(t), std::sin(t), 0.0);
    };
    auto vertex = [&](const LcLVec3f &normal, const LcLVec3f &offset) {
        Vertex(store, normal, centre + offset);
    };
    const double half = length / 2;
    // The side, smooth: each corner's normal points away from the axis.
    for (int i = 0; i < segments; ++i) {
        const LcLVec3f a = ring(i), b = ring(i + 1);
        const LcLVec3f na = OnAxis(a[0], a[1], 0, axis), nb = OnAxis(b[0], b[1], 0, axis);
        const LcLVec3f a0 = OnAxis(a[0] * radius, a[1] * radius, -half, axis);
        const LcLVec3f b0 = OnAxis(b[0] * radius, b[1] * radius, -half, axis);
        const LcLVec3f a1 = OnAxis(a[0] * radius, a[1] * radius, half, axis);
        const LcLVec3f b1 = OnAxis(b[0] * radius, b[1] * radius, half, axis);
        vertex(na, a0);
        vertex(nb, b0);
        vertex(nb, b1);
        vertex(na, a0);
        vertex(nb, b1);
        vertex(na, a1);
    }
    // Counted by hand, as in Box: a change to the corners sent must change this too, since Build's
    // loop stops on it.
    m_triangles += 2 * (std::uint64_t)segments;
    if (!caps)
        return;
    // Flat ends, fanned from the first point of each ring.
    for (int end = 0; end < 2; ++end) {
        const double s = end ? half : -half;
        const LcLVec3f normal = OnAxis(0, 0, end ? 1 : -1, axis);
        auto at = [&](int i) { return OnAxis(ring(i)[0] * radius, ring(i)[1] * radius, s, axis); };
        for (int i = 1; i + 1 < segments; ++i) {
            vertex(normal, at(0));
            // The two ends face opposite ways, so the order of these corners swaps to keep both
            // wound outwards.
            vertex(normal, end ? at(i) : at(i + 1));
            vertex(normal, end ? at(i + 1) : at(i));
        }
        m_triangles += (std::uint64_t)segments - 2;
    }
}

void TkPlantBuilder::Vertex(LcOaGeometryImpl *store, const LcLVec3f &normal, const LcLPos3f &at)
{
    store->Color(m_colour[0], m_colour[1], m_colour[2], 1.0);
    store->Normal(LcLUnitVec3f(normal[0], normal[1], normal[2]));
    store->TriangleVertex(at);
    if (!m_sink)
        return;
    m_corners[m_corner] = at + m_offset;
    m_normals[m_corner] = normal;
    // Corners must come in threes; a stray one would shift every later triangle the sink gets.
    if (++m_corner == 3) {
        m_corner = 0;
        m_sink(m_corners, m_normals, m_colour);
    }
}
