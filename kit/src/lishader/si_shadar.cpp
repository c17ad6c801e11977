// Shadow maps of area lights: a cube map rendered from the light's centre
// that also records the light's primitive, which its check compares.
#include "si_shadw.h"

#include <cmath>
#include <cstring>

struct _LtPrimitive;
struct LtReference;
struct _LtContents;

// The primitive model's calls (the geometry module).
LI_EXPORT LtStatus LiPrimitiveGetBounds(_LtPrimitive *primitive, double *bounds);
LI_EXPORT LtNat32 LiPrimitiveGetShadowCast(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetShadowCast(_LtPrimitive *primitive, LtNat32 casts);
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiVertexGetProperty(_LtPrimitive *primitive, void *vertex, LtNat32 id, LtData *value);
LI_EXPORT LtReference *LiPrimitiveExpandBase(_LtPrimitive *primitive, _LtContents *contents, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives);
struct _LtTransform;
// The lamp's placing (the transforms module).
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiTransformPoint(double out[3], const double point[3], _LtTransform *transform);
void *RlModelFirst(_LtPrimitive *primitive, LtNat32 firstId);
void *RlModelNext(_LtPrimitive *primitive, void *entity, LtNat32 nextId);
RlGenericReference *RlPolygonRing(_LtPrimitive *primitive, void *polygon);

namespace
{

constexpr LtInt32 kAreaMap = 4;
constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kPolygons = 262, kPolygonNext = 516, kPolygonArea = 521, kVertexWorld = 1025;
// Rings longer than this are taken as damaged.
constexpr LtNat32 kLongestRing = 1u << 24;

// What the light's polygons give: the sum of their vertex means, how many
// there are, and their summed area.
struct AreaLight
{
    double centreSum[3] = {};
    LtNat32 polygons = 0;
    double area = 0;
};

bool PolygonCentre(_LtPrimitive *p, void *polygon, double *centre)
{
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return false;
    double sum[3] = {};
    LtNat32 corners = 0;
    RlGenericReference *n = ring->next;
    do {
        LtData value{};
        if (n->data && LiVertexGetProperty(p, n->data, kVertexWorld, &value) == 0 && value.value.ptr) {
            const auto *w = static_cast<const double *>(value.value.ptr);
            for (int i = 0; i < 3; ++i)
                sum[i] += w[i];
            ++corners;
        }
        n = n->next;
    } while (n != ring->next && corners < kLongestRing);
    if (corners == 0)
        return false;
    for (int i = 0; i < 3; ++i)
        centre[i] = sum[i] / corners;
    return true;
}

// Adds the polygons of one primitive: each polygon's vertex mean and its
// area (a clockwise polygon's signed area counts by its size).
void AddPolygons(_LtPrimitive *p, AreaLight *light)
{
    void *first = RlModelFirst(p, kPolygons);
    LtNat32 walked = 0;
    for (void *polygon = first; polygon && walked < kLongestRing; ++walked) {
        double centre[3];
        if (PolygonCentre(p, polygon, centre)) {
            for (int i = 0; i < 3; ++i)
                light->centreSum[i] += centre[i];
            ++light->polygons;
            LtData value{};
            if (LiPolygonGetProperty(p, polygon, kPolygonArea, &value) == 0 && value.value.ptr) {
                const double a = *static_cast<const double *>(value.value.ptr);
                if (std::isfinite(a))
                    light->area += std::fabs(a);
            }
        }
        void *next = RlModelNext(p, polygon, kPolygonNext);
        if (next == first || next == polygon)
            break;
        polygon = next;
    }
}


} // namespace

LtStatus LiLightAreaShadowMapCreate(LtInt32 resolution, void *primitive, RlShadowMap **map)
{
    if (!map)
        return kBad;
    *map = nullptr;
    auto *p = static_cast<_LtPrimitive *>(primitive);
    if (!p)
        return kBad;
    // The light's polygons are those of the base primitives it expands to.
    AreaLight light;
    LtNat32 pieces = 1;
    LtReference *expanded = LiPrimitiveExpandBase(p, nullptr, 0);
    if (expanded) {
        pieces = 0;
        auto *ring = reinterpret_cast<RlGenericReference *>(expanded);
        RlGenericReference *n = ring->next;
        do {
            if (n->data) {
                AddPolygons(static_cast<_LtPrimitive *>(n->data), &light);
                ++pieces;
            }
            n = n->next;
        } while (n != ring->next && pieces < kLongestRing);
        LiPrimitiveReferenceDestroy(expanded, 0);
    } else {
        AddPolygons(p, &light);
    }
    if (light.polygons == 0)
        return expanded ? kBad : kNoMemory;
    double centre[3];
    if (RlModelFirst(p, kPolygons)) {
        for (int i = 0; i < 3; ++i)
            centre[i] = light.centreSum[i] / light.polygons;
        // The vertices are in the lamp's own space: its transform places
        // the centre in the scene the map is rendered from.
        _LtTransform *placing = LiPrimitiveGetTransform(p);
        if (placing) {
            double placed[3];
            if (LiTransformPoint(placed, centre, placing) != 0 || !std::isfinite(placed[0]) ||
                !std::isfinite(placed[1]) || !std::isfinite(placed[2]))
                return kBad;
            std::memcpy(centre, placed, sizeof centre);
        }
    } else {
        // A primitive that holds no polygons itself (they come from its
        // expansion) is centred in its box.
        double box[6];
        if (LiPrimitiveGetBounds(p, box) != 0)
            return kBad;
        for (int i = 0; i < 3; ++i)
            centre[i] = 0.5 * (box[2 * i] + box[2 * i + 1]);
    }
    // The light's own surface must not shadow the light.
    const LtNat32 casts = LiPrimitiveGetShadowCast(p);
    LiPrimitiveSetShadowCast(p, 0);
    RlShadowMap *m = nullptr;
    const LtStatus status = LiLightOmniShadowMapCreate(resolution, centre, &m);
    LiPrimitiveSetShadowCast(p, casts);
    if (status != 0 || !m)
        return status;
    m->mapType = kAreaMap;
    m->areaPrimitive = primitive;
    std::memcpy(m->centre, centre, sizeof m->centre);
    m->singlePolygon = pieces == 1 ? 1 : 0;
    m->areaSize = light.area;
    *map = m;
    return 0;
}

LtStatus LiLightAreaShadowMapValidate(RlShadowMap *map, LtInt32 resolution, void *primitive)
{
    if (!map)
        return 0;
    map->valid = map->valid && map->mapType == kAreaMap &&
                         (resolution == 0 || resolution == map->requestedResolution) &&
                         map->areaPrimitive == primitive
                     ? 1
                     : 0;
    return 0;
}
