// The fuzz bodies of area and line lights' arguments and emitters from
// documents. For an area light the bytes give a small mesh (vertex and polygon counts, positions, corner
// indices) and then records of (argument, type, value) set on its render
// data, which is prerendered and sampled at a few shading points with and
// without shadows. Whatever the values (NaN or huge positions, degenerate
// or empty polygons, wrong types, huge levels of detail), the answers are
// statuses and finite colours, and the trees stay within their level and
// size caps: the body reports how many answers broke that. The kit must be
// started with the memory, geometry, polygon, geometry operator and pro
// modules.
#pragma once

#include "../pr_area.h"
#include "../pr_line.h"
#include "ge_model.h"
#include "ligeom.h"
#include "sh_light.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_area
{

// Emitter points with x below 0 are hidden from the point being shaded.
inline double g_point[3];
inline LtStatus HalfShadow(LtGenericLight, void *, LtLightSample sample, LtNat32 *lit)
{
    const double x = g_point[0] + sample->direction[0] * sample->distance[0];
    sample->shadowFactor = x < 0 ? 0 : 1;
    *lit = x < 0 ? 0 : 1;
    return 0;
}

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte(uint8_t otherwise) { return at < size ? data[at++] : otherwise; }
    double Real(double otherwise)
    {
        if (at + sizeof(double) > size)
            return otherwise;
        double d;
        std::memcpy(&d, data + at, sizeof d);
        at += sizeof d;
        return d;
    }
};

} // namespace fuzz_area

inline int FuzzAreaLightArguments(const uint8_t *data, size_t size)
{
    using namespace fuzz_area;
    int broken = 0;
    Reader in{data, size};
    const LtNat32 vertexCount = in.Byte(4) % 13, polygonCount = in.Byte(1) % 7, corners = 3 + in.Byte(1) % 3;
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE, LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(7, kIds);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH) : nullptr;
    if (!p)
        return 0;
    std::vector<void *> vertices;
    const double square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (LtNat32 i = 0; i < vertexCount; ++i) {
        void *v = LiVertexCreate(p);
        if (!v)
            break;
        double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        for (int k = 0; k < 3; ++k)
            w[k] = in.Real(square[i % 4][k]);
        RlVertexRingInsert(p, v);
        vertices.push_back(v);
    }
    for (LtNat32 f = 0; f < polygonCount && !vertices.empty(); ++f) {
        void *polygon = LiPolygonCreate(p);
        if (!polygon)
            break;
        RlGenericReference *ring = nullptr;
        for (LtNat32 k = 0; k < corners; ++k)
            ring = LiGenericReferenceAppend(
                ring, LiGenericReferenceCreate(vertices[in.Byte(uint8_t(k)) % vertices.size()]));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(p, polygon, nullptr);
    }

    RlAreaRenderData *area = LiLightAreaRenderDataCreate();
    if (!area) {
        LiPrimitiveDestroy(p);
        return 0;
    }
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = p;
    LiLightAreaRenderDataSetArg(area, kRlAreaArgPrimitive, &value);
    // Arguments from the document; pointers (the primitive, the expanded
    // list and the type data) are never taken from it.
    static const LtNat32 kArguments[] = {0, 1, 2, 4, 5, 6, 7, 9, 10};
    for (int records = 0; records < 32 && in.at + 10 <= size; ++records) {
        LtData v{};
        const LtNat32 argument = kArguments[in.Byte(0) % 9];
        v.type = in.Byte(LtTypeFloat);
        v.value.d = in.Real(0);
        if (argument == kRlAreaArgColour)
            v.value.v[1] = v.value.v[2] = v.value.v[0];
        LiLightAreaRenderDataSetArg(area, argument, &v);
    }
    _LtGenericLight light{};
    light.fallOffType = 5;
    light.fallOff = reinterpret_cast<LtFunc>(LiLightFallOff);
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfShadow);
    if (LiLightAreaRenderDataPrerender(area, &light) == 0) {
        const double points[][6] = {
            {0.5, 0.5, 1, 0, 0, -1}, {0.3, 0.2, -1, 0, 0, 1}, {5, 5, 5, -0.577, -0.577, -0.577}};
        for (const auto &pt : points) {
            for (LtNat32 shadows : {0u, 1u}) {
                _LtLightContext request{};
                request.light = &light;
                request.shadows = shadows;
                std::memcpy(request.point, pt, sizeof request.point);
                std::memcpy(request.direction, pt + 3, sizeof request.direction);
                std::memcpy(g_point, pt, sizeof g_point);
                _LtLightSample *list = nullptr;
                LtStatus status = LiLightAreaSamplesInitialise(&request, &list, area);
                if (status == 0 && !request.words[0])
                    status = LiLightAreaRefineSolution(&request, &list, area);
                if (status != 0)
                    continue;
                size_t count = 0;
                for (_LtLightSample *s = list; s && count < (size_t(1) << 20); ++count) {
                    for (double c : s->colour)
                        if (!std::isfinite(c))
                            ++broken;
                    s = s->visible;
                    if (s == list)
                        break;
                }
            }
        }
        for (size_t r = 0; r < area->rootCount; ++r)
            for (RlAreaPatch *patch : RlAreaActiveCut(area, area->roots[r]))
                if (RlAreaPatchLevel(patch) > kRlPatchLevelLimit)
                    ++broken;
        if (RlAreaTreeCount(area).patches > (size_t(1) << 18) + 4 * 64)
            ++broken;
    }
    LiLightAreaRenderDataDestroy(area);
    LiPrimitiveDestroy(p);
    return broken;
}

// The line light's body: the bytes give a polyline (vertex count, open or
// closed, positions), then records of (argument, value) for its levels of
// detail, noise and error bound; it is prerendered and sampled as above.
inline int FuzzLineLightArguments(const uint8_t *data, size_t size)
{
    using namespace fuzz_area;
    int broken = 0;
    Reader in{data, size};
    const LtNat32 vertexCount = in.Byte(3) % 17;
    const bool open = (in.Byte(1) & 1) != 0;
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(6, kIds);
    LtPrimitive p =
        contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYLINE | (open ? 0x800 : 0)) : nullptr;
    if (!p)
        return 0;
    RlGenericReference *ring = nullptr;
    for (LtNat32 i = 0; i < vertexCount; ++i) {
        void *v = LiVertexCreate(p);
        if (!v)
            break;
        double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        for (int k = 0; k < 3; ++k)
            w[k] = in.Real(k == 0 ? double(i) : 0);
        RlVertexRingInsert(p, v);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
    }
    if (ring) {
        void *polygon = LiPolygonCreate(p);
        if (polygon) {
            RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
            RlPolygonRingInsert(p, polygon, nullptr);
        } else {
            LiGenericReferenceDestroy(ring, nullptr);
        }
    }
    RlLineRenderData *line = LiLightLineGonioRenderDataCreate();
    if (!line) {
        LiPrimitiveDestroy(p);
        return 0;
    }
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = p;
    LiLightLineGonioRenderDataSetArg(line, kRlLineArgPrimitive, &value);
    for (int records = 0; records < 16 && in.at + 9 <= size; ++records) {
        LtData v{};
        const LtNat32 argument = 2 + in.Byte(0) % 5;
        v.type = LtTypeFloat;
        v.value.d = in.Real(0);
        LiLightLineGonioRenderDataSetArg(line, argument, &v);
    }
    _LtGenericLight light{};
    light.fallOffType = 5;
    light.fallOff = reinterpret_cast<LtFunc>(LiLightFallOff);
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfShadow);
    if (LiLightLineGonioRenderDataPrerender(line, &light) == 0) {
        const double points[][6] = {
            {0.5, 0.5, 1, 0, 0, -1}, {0.3, 0.2, -1, 0, 0, 1}, {5, 5, 5, -0.577, -0.577, -0.577}};
        for (const auto &pt : points) {
            for (LtNat32 shadows : {0u, 1u}) {
                _LtLightContext request{};
                request.light = &light;
                request.shadows = shadows;
                std::memcpy(request.point, pt, sizeof request.point);
                std::memcpy(request.direction, pt + 3, sizeof request.direction);
                std::memcpy(g_point, pt, sizeof g_point);
                _LtLightSample *list = nullptr;
                LtStatus status = LiLightLineGonioSamplesInitialise(&request, &list, line);
                if (status == 0 && !request.words[0])
                    status = LiLightLineGonioRefineSolution(&request, &list, line);
                if (status != 0)
                    continue;
                size_t count = 0;
                for (_LtLightSample *s = list; s && count < (size_t(1) << 20); ++count) {
                    for (double c : s->colour)
                        if (!std::isfinite(c))
                            ++broken;
                    s = s->visible;
                    if (s == list)
                        break;
                }
            }
        }
        for (RlLineSegment *r : line->roots)
            for (RlLineSegment *segment : RlLineActiveCut(line, r))
                if (RlLineSegmentLevel(segment) > kRlSegmentLevelLimit)
                    ++broken;
    }
    LiLightLineGonioRenderDataDestroy(line);
    LiPrimitiveDestroy(p);
    return broken;
}
