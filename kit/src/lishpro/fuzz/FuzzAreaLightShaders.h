// The fuzz body of the "area", "area goniometric", "area sky", "sky" and
// "line goniometric" light shaders with
// arguments as documents and scripts may hold them: emitters from the
// input (none, empty, degenerate, NaN or huge positions, fans of up to a
// few hundred vertices), NaN and huge lods, error bounds and intensities,
// whole numbers stored past the checks (units, fall off, shadow type,
// resolution up to 8000 with quality up to 16), the borrower naming the
// area light, itself or nothing, and renders that prerender and
// postrender the two in either order. Each render samples a few points
// through the lights' own methods and asks for their power; the body
// answers how many colours came back not finite. The sky takes NaN and
// huge sun places, lods and intensities and types and units stored past the
// checks; the line light a polyline or a mesh, naming a goniometric light,
// the area light or nothing. The kit must run the memory, shader
// database, view, shading, geometry, polygon, geometry operator and pro
// modules with the six shaders registered.
#pragma once

#include "../pr_area.h"
#include "../pr_arealt.h"
#include "../pr_linelt.h"
#include "../pr_skylt.h"
#include "ge_model.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "sh_light.h"
#include "st_light.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_area_shaders
{

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
};

inline double AnyReal(Reader &in)
{
    switch (in.Byte() % 6) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return 0;
    case 3:
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() * 4 - 512);
    default:
        return (static_cast<int>(in.Byte()) - 128) / 16.0;
    }
}

// A mesh of one polygon fan over the input's positions (count 0 makes an
// empty mesh), or the unit square.
inline LtPrimitive Emitter(Reader &in)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE, LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(7, kIds);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH) : nullptr;
    if (!p)
        return nullptr;
    std::vector<std::array<double, 3>> at;
    const int kind = in.Byte() % 3;
    if (kind == 0) {
        at = {{{-0.5, -0.5, 0}}, {{0.5, -0.5, 0}}, {{0.5, 0.5, 0}}, {{-0.5, 0.5, 0}}};
    } else if (kind == 1) {
        const size_t n = in.Byte() % 9;
        for (size_t i = 0; i < n; ++i)
            at.push_back({AnyReal(in), AnyReal(in), AnyReal(in)});
    } else {
        // A fan of many thin triangles round a circle.
        const size_t n = 3 + in.Byte() * 2u;
        for (size_t i = 0; i < n; ++i)
            at.push_back({std::cos(6.283185307179586 * double(i) / double(n)),
                          std::sin(6.283185307179586 * double(i) / double(n)), 0});
    }
    std::vector<void *> v;
    for (const auto &point : at) {
        void *vertex = LiVertexCreate(p);
        if (!vertex)
            break;
        std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point.data(), sizeof point);
        RlVertexRingInsert(p, vertex);
        v.push_back(vertex);
    }
    if (v.size() >= 3) {
        void *polygon = LiPolygonCreate(p);
        RlGenericReference *ring = nullptr;
        for (void *vertex : v)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(vertex));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(p, polygon, nullptr);
    }
    return p;
}

// An open polyline through up to eight of the input's positions.
inline LtPrimitive Polyline(Reader &in)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(6, kIds);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYLINE | 0x800) : nullptr;
    if (!p)
        return nullptr;
    const size_t n = 2 + in.Byte() % 7;
    RlGenericReference *ring = nullptr;
    for (size_t i = 0; i < n; ++i) {
        void *vertex = LiVertexCreate(p);
        if (!vertex)
            break;
        const double point[3] = {in.Byte() % 2 ? AnyReal(in) : double(i), AnyReal(in), AnyReal(in)};
        std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point, sizeof point);
        RlVertexRingInsert(p, vertex);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(vertex));
    }
    void *polygon = LiPolygonCreate(p);
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
    RlPolygonRingInsert(p, polygon, nullptr);
    return p;
}

// Samples a few points through the light's methods and its power; the
// number of colours that are not finite.
inline int Sample(LtShader s)
{
    LtGenericLight l = LiLightAliasGetLight(s);
    if (!l)
        return 1;
    LiLightGenericLightInitialise(l);
    using Samples = LtStatus (*)(_LtLightContext *, _LtLightSample **);
    int broken = 0;
    for (int k = 0; k < 4; ++k) {
        _LtLightContext request{};
        request.light = l;
        request.shadows = 0;
        const double point[3] = {0.3 * k - 0.4, 0.2, k % 2 ? 1.0 : -0.5},
                     normal[3] = {0, 0, k % 2 ? -1.0 : 1.0};
        std::memcpy(request.point, point, sizeof point);
        std::memcpy(request.direction, normal, sizeof normal);
        _LtLightSample *list = nullptr;
        LtStatus status = reinterpret_cast<RlLightPrepareFunc>(l->methods[0])(
            &request, reinterpret_cast<RlLightSampleState **>(&list));
        if (status == 0 && !request.words[0])
            status = reinterpret_cast<Samples>(l->methods[2])(&request, &list);
        size_t count = 0;
        for (_LtLightSample *p = list; status == 0 && p && count < 1000000; ++count) {
            for (double c : p->colour)
                broken += std::isfinite(c) ? 0 : 1;
            p = p->visible;
            if (p == list)
                break;
        }
    }
    double power[3] = {};
    LtNat32 mark = 0;
    reinterpret_cast<LtStatus (*)(LtGenericLight, double *, LtNat32 *)>(l->methods[3])(l, power, &mark);
    for (double p : power)
        broken += std::isfinite(p) ? 0 : 1;
    return broken;
}

inline LtData ShaderValue(LtShader s)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = s;
    return d;
}

} // namespace fuzz_area_shaders

inline int FuzzAreaLightShaders(const uint8_t *data, size_t size)
{
    using namespace fuzz_area_shaders;
    Reader in{data, size};
    int broken = 0;
    LtShader area = LiShaderCreate(kRlStLightClass, "area");
    LtShader borrower = LiShaderCreate(kRlStLightClass, "area goniometric");
    LtShader sky = LiShaderCreate(kRlStLightClass, "sky");
    LtShader line = LiShaderCreate(kRlStLightClass, "line goniometric");
    LtShader gonio = LiShaderCreate(kRlStLightClass, "goniometric");
    LtShader portal = LiShaderCreate(kRlStLightClass, "area sky");
    for (LtShader s : {area, borrower, sky, line, gonio, portal})
        if (!s || !RlStLightAttach(s))
            return 1;
    std::vector<LtPrimitive> made;
    const LtData none = ShaderValue(nullptr);
    for (int op = 0; op < 24 && in.More(); ++op) {
        switch (in.Byte() % 9) {
        case 0: {
            LtPrimitive p = in.Byte() % 4 ? Emitter(in) : nullptr;
            if (p)
                made.push_back(p);
            const LtData v = RlDataPointer(p);
            LiShaderSetArg(area, "primitive", &v);
            break;
        }
        case 1: {
            static const char *const kReals[] = {"intensity",   "min lod",      "max lod",
                                                 "error bound", "noise factor", "colour temperature"};
            const LtData v = RlDataReal(AnyReal(in), LtTypeFloat);
            LiShaderSetArg(area, kReals[in.Byte() % 6], &v);
            break;
        }
        case 2: {
            // Whole numbers stored past the checks: units, fall off,
            // shadow type, resolution and quality.
            static const LtNat32 kAt[] = {1, 18, 9, 5, 6};
            static const LtNat32 kType[] = {LtTypeEnum, LtTypeEnum, LtTypeEnum, LtTypeInt32, LtTypeInt32};
            const int k = in.Byte() % 5;
            LtData v{};
            v.type = kType[k];
            v.value.n32 = in.Byte() % 3 == 0 ? 8000u + in.Byte() : in.Byte();
            RlShaderDataSetItem(RlShaderGetDataFast(area), 1, kAt[k], &v);
            LtData colour{};
            LiShaderGetArg(area, "colour", &colour);
            LiShaderSetArg(area, "colour", &colour);
            break;
        }
        case 3: {
            const int k = in.Byte() % 3;
            const LtData v = k == 0 ? ShaderValue(area) : k == 1 ? ShaderValue(borrower) : none;
            LiShaderSetArg(borrower, in.Byte() % 2 ? "area shader" : "goniometric shader", &v);
            break;
        }
        case 4: {
            static const char *const kReals[] = {"intensity", "sun altitude", "sun azimuth",
                                                 "min lod",   "max lod",      "error bound"};
            const LtData v = RlDataReal(AnyReal(in), LtTypeFloat);
            LiShaderSetArg(sky, kReals[in.Byte() % 6], &v);
            // Type and units stored past the checks.
            const LtData word = RlDataNat32(in.Byte(), LtTypeEnum);
            RlShaderDataSetItem(RlShaderGetDataFast(sky), 1, in.Byte() % 2 ? 12 : 3, &word);
            LiShaderSetArg(sky, "sun azimuth", &v);
            break;
        }
        case 5: {
            LtPrimitive p = in.Byte() % 2 ? Polyline(in) : Emitter(in);
            if (p)
                made.push_back(p);
            const LtData v = RlDataPointer(p);
            LiShaderSetArg(line, "primitive", &v);
            const int k = in.Byte() % 3;
            const LtData named = k == 0 ? ShaderValue(gonio) : k == 1 ? ShaderValue(area) : none;
            LiShaderSetArg(line, "goniometric shader", &named);
            break;
        }
        case 6: {
            // The area sky names the area light and the sky, or neither.
            const bool named = in.Byte() % 2;
            const LtData a = named ? ShaderValue(area) : none, k = named ? ShaderValue(sky) : none;
            LiShaderSetArg(portal, "area shader", &a);
            LiShaderSetArg(portal, "sky shader", &k);
            for (LtShader s : {sky, line, gonio, area, portal})
                LiShaderReset(s);
            LiShaderPrerender(line);
            LiShaderPrerender(portal);
            LiShaderPrerender(sky);
            LiShaderPrerender(area);
            broken += Sample(sky) + Sample(line) + Sample(portal);
            LiShaderPostrender(area);
            LiShaderPostrender(sky);
            broken += Sample(portal);
            LiShaderPostrender(portal);
            LiShaderPostrender(line);
            break;
        }
        default: {
            const bool areaFirst = in.Byte() % 2, postAreaFirst = in.Byte() % 2;
            LiShaderReset(area);
            LiShaderReset(borrower);
            LiShaderPrerender(areaFirst ? area : borrower);
            LiShaderPrerender(areaFirst ? borrower : area);
            broken += Sample(area) + Sample(borrower);
            LiShaderPostrender(postAreaFirst ? area : borrower);
            broken += Sample(borrower);
            LiShaderPostrender(postAreaFirst ? borrower : area);
            break;
        }
        }
    }
    for (LtShader s : {portal, borrower, area, sky, line, gonio}) {
        RlStLightDetach(s);
        LiShaderDestroy(s);
    }
    for (LtPrimitive p : made)
        LiPrimitiveDestroy(p);
    return broken;
}
