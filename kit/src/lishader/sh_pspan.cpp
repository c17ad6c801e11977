// The scan-line span of a point in a primitive's polygon and the bilinear
// weights of the vertex data there. The polygon's corner ring is projected
// on the two scan-line axes and handed to the ring span of the shader
// globals, so polygons, shade-context rings and offset polygons agree.
#include "sh_pspan.h"

#include "sh_span.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

struct _LtPrimitive;
struct _LtContents;
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);

namespace
{

constexpr LtStatus kBad = 0x20000012;
constexpr LtStatus kNotBoth = 2;
constexpr LtNat32 kPropPolygonVertices = 514, kPropWorld = 1025;
// The primitive model's key kind of reference rings.
constexpr LtNat32 kRingKey = 5;
// A corner ring that has not come round after this many nodes is damaged.
constexpr std::size_t kCornerLimit = std::size_t(1) << 24;

// The polygon's corners in ring order with their world positions; empty
// when the primitive's layout stores no world position.
struct Corners
{
    std::vector<void *> vertices;
    std::vector<const double *> positions;
};

Corners CornersOf(_LtPrimitive *p, void *polygon)
{
    Corners out;
    if (!p || !polygon)
        return out;
    const int32_t world = LiContentsFindOffset(LiPrimitiveGetContents(p), kPropWorld);
    LtData value{};
    if (world < 0 || (LiPolygonGetProperty(p, polygon, kPropPolygonVertices, &value) & 2))
        return out;
    const auto *key = static_cast<const LtNat32 *>(value.value.ptr);
    auto *ring = key && *key ? static_cast<RlGenericReference *>(RlGeomKeyFind(*key, kRingKey)) : nullptr;
    if (!ring)
        return out;
    std::unordered_set<RlGenericReference *> seen;
    for (RlGenericReference *node = ring->next;
         node && seen.insert(node).second && seen.size() <= kCornerLimit; node = node->next) {
        if (!node->data)
            continue;
        out.vertices.push_back(node->data);
        out.positions.push_back(reinterpret_cast<const double *>(static_cast<char *>(node->data) + world));
    }
    return out;
}

bool AxisValid(int axis)
{
    return axis >= 0 && axis < 3;
}

// The ring span over the corners, with ring positions as found.
RlRingSpan RingSpan(const Corners &corners, const double *point, int first, int second)
{
    std::vector<double> plane(2 * corners.positions.size());
    for (std::size_t i = 0; i < corners.positions.size(); ++i) {
        plane[2 * i] = corners.positions[i][first];
        plane[2 * i + 1] = corners.positions[i][second];
    }
    RlRingSpan span{};
    RlRingPointSpan(reinterpret_cast<const double(*)[2]>(plane.data()),
                    static_cast<LtNat32>(corners.positions.size()), point[first], point[second], &span);
    return span;
}

void EmptySpan(RlPolygonSpan *span)
{
    *span = RlPolygonSpan{};
    span->belowWeights[0] = span->belowWeights[1] = 0.5;
    span->aboveWeights[0] = span->aboveWeights[1] = 0.5;
}

} // namespace

LtStatus RlPolygonSpanAtPointAxes(_LtPrimitive *primitive, void *polygon, const double *point, int first,
                                  int second, RlPolygonSpan *span)
{
    if (!primitive || !point || !span || !AxisValid(first) || !AxisValid(second) || first == second)
        return kBad;
    EmptySpan(span);
    const Corners corners = CornersOf(primitive, polygon);
    if (corners.vertices.empty())
        return kNotBoth;
    const RlRingSpan ring = RingSpan(corners, point, first, second);
    span->inside = ring.inside;
    span->foundBelow = ring.foundBelow;
    span->foundAbove = ring.foundAbove;
    span->belowAt = ring.belowAt;
    span->aboveAt = ring.aboveAt;
    for (int i = 0; i < 2; ++i) {
        span->belowWeights[i] = ring.belowWeights[i];
        span->aboveWeights[i] = ring.aboveWeights[i];
        span->below[i] = ring.foundBelow ? corners.vertices[ring.below[i]] : nullptr;
        span->above[i] = ring.foundAbove ? corners.vertices[ring.above[i]] : nullptr;
    }
    return ring.foundBelow && ring.foundAbove ? 0 : kNotBoth;
}

LtStatus RlPolygonSpanAtPoint(_LtPrimitive *primitive, void *polygon, const double *point,
                              const double *normal, RlPolygonSpan *span)
{
    if (!normal)
        return kBad;
    int first = 0, second = 1;
    RlScanLineAxes(normal, &first, &second);
    return RlPolygonSpanAtPointAxes(primitive, polygon, point, first, second, span);
}

LtStatus RlPolygonInterpolationWeights(_LtPrimitive *primitive, void *polygon, const double *point,
                                       const double *normal, void *vertices[4], double weights[4])
{
    if (!point || !normal || !vertices || !weights)
        return kBad;
    for (int i = 0; i < 4; ++i) {
        vertices[i] = nullptr;
        weights[i] = 0.5;
    }
    const Corners corners = CornersOf(primitive, polygon);
    if (corners.vertices.empty())
        return kNotBoth;
    int first = 0, second = 1;
    RlScanLineAxes(normal, &first, &second);
    const RlRingSpan ring = RingSpan(corners, point, first, second);
    LtNat32 members[4] = {0, 0, 0, 0};
    RlRingPointWeights(&ring, point[second], members, weights);
    for (int i = 0; i < 4; ++i)
        vertices[i] = corners.vertices[members[i]];
    return 0;
}
