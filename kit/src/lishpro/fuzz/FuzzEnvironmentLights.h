// The fuzz body of the "simple environment" and "simple sky" light shaders
// with arguments as documents and scripts may hold them: NaN, infinite and
// huge intensities, softnesses, saturations, noise factors and shadow
// settings stored past the checks, whole numbers past the checks (units,
// shadow type, resolution, up to 8000 samples), NaN and zero up vectors,
// a global environment map present or not, copies of an instance, and
// renders that light a few points both through a light context of the
// caller's and through the kit's own point illumination, from the light's
// record and from a render thread's alias. The body answers how many
// colours came back not finite. The kit must run the memory, shader
// database, view, shading and pro modules with the two shaders and the
// "distant" light registered.
#pragma once

#include "../pr_envsh.h"
#include "dr_image.h"
#include "lishaddb.h"
#include "sh_light.h"
#include "si_env.h"
#include "si_light.h"
#include "st_light.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_environment_lights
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

// Stores a value at an argument's position past the checks, and clears the
// prepared mark through an argument both shaders have.
inline void Store(LtShader s, LtNat32 position, const LtData &value)
{
    RlShaderDataSetItem(RlShaderGetDataFast(s), 1, position, &value);
    LtData intensity{};
    LiShaderGetArg(s, "intensity", &intensity);
    LiShaderSetArg(s, "intensity", &intensity);
}

inline int Finite(const double *c)
{
    return (std::isfinite(c[0]) ? 0 : 1) + (std::isfinite(c[1]) ? 0 : 1) + (std::isfinite(c[2]) ? 0 : 1);
}

// Lights a few points through the record's method 0 with a light context
// and through the kit's point illumination; the colours not finite.
inline int Sample(LtShader s, LtGenericLight l)
{
    if (!l)
        return 0;
    LiLightGenericLightInitialise(l);
    int broken = 0;
    for (int k = 0; k < 3; ++k) {
        const double point[3] = {0.5 * k, 0, 1}, normal[3] = {k == 1 ? 1.0 : 0.0, 0, k == 2 ? -1.0 : 1.0};
        _LtLightContext request{};
        request.light = l;
        std::memcpy(request.point, point, sizeof point);
        std::memcpy(request.direction, normal, sizeof normal);
        request.noDirection = k == 2 ? 1 : 0;
        _LtLightSample *list = nullptr;
        const LtStatus status = reinterpret_cast<RlLightPrepareFunc>(l->methods[0])(
            &request, reinterpret_cast<RlLightSampleState **>(&list));
        size_t count = 0;
        for (_LtLightSample *p = list; status == 0 && p && count < 100000; ++count) {
            broken += Finite(p->colour);
            p = p->visible;
            if (p == list)
                break;
        }
        if (l->shader == s) {
            LtLightSample ring = nullptr;
            LiLightIlluminatePoint(s, 0, nullptr, nullptr, point, normal, 0, 1, 0, &ring);
            count = 0;
            for (LtLightSample p = ring; p && count < 100000; ++count) {
                broken += Finite(p->colour);
                p = p->visible;
                if (p == ring)
                    break;
            }
        }
    }
    return broken;
}

} // namespace fuzz_environment_lights

inline int FuzzEnvironmentLights(const uint8_t *data, size_t size)
{
    using namespace fuzz_environment_lights;
    Reader in{data, size};
    int broken = 0;
    LtShader environment = LiShaderCreate(kRlStLightClass, "simple environment");
    LtShader sky = LiShaderCreate(kRlStLightClass, "simple sky");
    std::vector<LtShader> lights;
    for (LtShader s : {environment, sky}) {
        if (!s || !RlStLightAttach(s))
            return 1;
        lights.push_back(s);
    }
    // A small cube of two colours, or no map.
    std::vector<LtImage> faces;
    RlEnvironmentMap *map = nullptr;
    if (in.Byte() % 2) {
        for (int f = 0; f < 6; ++f) {
            LtImage image = LiImageCreate();
            if (!image)
                break;
            image->width = image->height = 2;
            image->depth = 24;
            if (LiImageAllocateData(image) == 0)
                std::memset(image->data, f < 4 ? 200 : 40, image->stride * 2);
            faces.push_back(image);
        }
        if (faces.size() == 6)
            map = LiEnvironmentCreateCube(faces.data());
        LiEnvironmentSet(map);
    }
    for (int op = 0; op < 16 && in.More(); ++op) {
        LtShader s = in.Byte() % 2 ? environment : sky;
        const bool isSky = s == sky;
        switch (in.Byte() % 6) {
        case 0: {
            // Reals: intensity, shadow softness, shadow tolerance, noise
            // factor, and the environment's softness and saturation.
            static const LtNat32 kEnvironment[] = {0, 8, 9, 11, 12, 13}, kSky[] = {2, 10, 11, 12, 1, 2};
            const int k = in.Byte() % 6;
            Store(s, isSky ? kSky[k] : kEnvironment[k], RlDataReal(AnyReal(in), LtTypeFloat));
            break;
        }
        case 1: {
            // Whole numbers: units, shadow type, resolution, quality.
            static const LtNat32 kEnvironment[] = {1, 3, 6, 7}, kSky[] = {3, 5, 8, 9};
            static const LtNat32 kType[] = {LtTypeEnum, LtTypeEnum, LtTypeInt32, LtTypeInt32};
            const int k = in.Byte() % 4;
            LtData v{};
            v.type = kType[k];
            v.value.n32 = in.Byte() % 3 == 0 ? 8000u + in.Byte() : in.Byte();
            Store(s, isSky ? kSky[k] : kEnvironment[k], v);
            break;
        }
        case 2: {
            // The number of samples: a few, none, or the most.
            const uint8_t b = in.Byte();
            const LtNat32 n = b == 255 ? 8000u : b % 40;
            Store(s, isSky ? 14 : 10, RlDataNat32(n, LtTypeNat32));
            break;
        }
        case 3: {
            LtData v{};
            v.type = isSky ? LtTypeVector : LtTypeColour;
            for (double &c : v.value.v)
                c = AnyReal(in);
            Store(s, isSky ? 13 : 0, v);
            break;
        }
        case 4: {
            // A copy of the instance, prepared, rendered and gone.
            LtShader copy = LiShaderCopy(s);
            if (copy && RlStLightAttach(copy)) {
                LiShaderReset(copy);
                LiShaderPrerender(copy);
                broken += Sample(copy, LiLightAliasGetLight(copy));
                LiShaderPostrender(copy);
            }
            if (copy) {
                RlStLightDetach(copy);
                LiShaderDestroy(copy);
            }
            break;
        }
        default: {
            LiShaderReset(s);
            LiShaderPrerender(s);
            LtGenericLight l = LiLightAliasGetLight(s);
            broken += Sample(s, l);
            if (LtGenericLight alias = l ? LiLightAliasCreate(l) : nullptr) {
                broken += Sample(s, alias);
                LiLightAliasDestroy(alias);
            }
            LiShaderPostrender(s);
            broken += Sample(s, l);
            break;
        }
        }
    }
    for (LtShader s : lights) {
        RlStLightDetach(s);
        LiShaderDestroy(s);
    }
    LiEnvironmentSet(nullptr);
    if (map)
        LiEnvironmentDestroy(map);
    for (LtImage image : faces)
        LiImageDestroy(image);
    return broken;
}
