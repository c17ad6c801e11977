// Texture-map derivatives of a primitive's polygon, read from its vertex
// ring.
#include "si_tmprm.h"
#include "si_tmder.h"

#include <cstring>
#include <vector>

// The primitive model's services, when the geometry module is present.
struct _LtPrimitive;
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value)
    __attribute__((weak));
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind) __attribute__((weak));

namespace
{

constexpr LtStatus kDegenerate = 0x2000000a;
constexpr LtNat32 kPropPolygonRing = 514, kPropPosition = 1025, kPropTexture = 1034;
// Handle-key kind of a reference ring, known by its last node.
constexpr LtNat32 kRingKey = 5;
// A ring longer than this is taken as damaged: the walk stops there.
constexpr size_t kMaximumVertices = 1u << 16;

// The polygon's vertices' positions and texture coordinates in ring
// order; false when the polygon or its contents do not carry them.
bool ReadVertices(_LtContents *contents, void *polygon, std::vector<double> &positions,
                  std::vector<double> &texture)
{
    if (!contents || !polygon || !LiContentsFindOffset || !LiPolygonGetProperty || !RlGeomKeyFind)
        return false;
    const int32_t position = LiContentsFindOffset(contents, kPropPosition);
    const int32_t coords = LiContentsFindOffset(contents, kPropTexture);
    if (position < 0 || coords < 0)
        return false;
    LtData value{};
    if ((LiPolygonGetProperty(nullptr, polygon, kPropPolygonRing, &value) & 2) || !value.value.ptr)
        return false;
    LtNat32 key = 0;
    std::memcpy(&key, value.value.ptr, sizeof key);
    auto *last = key ? static_cast<RlGenericReference *>(RlGeomKeyFind(key, kRingKey)) : nullptr;
    if (!last || !last->next)
        return false;
    RlGenericReference *node = last->next;
    do {
        if (const auto *v = static_cast<const char *>(node->data)) {
            double p[3], st[2];
            std::memcpy(p, v + position, sizeof p);
            std::memcpy(st, v + coords, sizeof st);
            positions.insert(positions.end(), p, p + 3);
            texture.insert(texture.end(), st, st + 2);
        }
        node = node->next;
    } while (node && node != last->next && texture.size() / 2 < kMaximumVertices);
    return texture.size() >= 6;
}

} // namespace

LtStatus RlPrimitiveTexDerivsCompute(_LtContents *contents, void *polygon, const double normal[3],
                                     double dPds[3], double dPdt[3], double *lengthS, double *lengthT,
                                     LtNat32 *flip)
{
    std::vector<double> positions, texture;
    if (!normal || !ReadVertices(contents, polygon, positions, texture))
        return kDegenerate;
    return RlTexDerivsFromVertices(static_cast<LtNat32>(texture.size() / 2), positions.data(), texture.data(),
                                   normal, dPds, dPdt, lengthS, lengthT, flip);
}

LtStatus RlPrimitiveTexMapCompute(_LtContents *contents, void *polygon, double map[9])
{
    std::vector<double> positions, texture;
    if (!map || !ReadVertices(contents, polygon, positions, texture))
        return kDegenerate;
    double triangle[9], coords[9];
    LtNat32 constant = 0;
    if (LtStatus s = RlTexTriangleGather(static_cast<LtNat32>(texture.size() / 2), positions.data(),
                                         texture.data(), triangle, coords, &constant))
        return s;
    if (constant == 3)
        return kDegenerate;
    return RlTexMapFromTriangle(triangle, coords, map);
}
