// The fuzz body of the light arguments that documents carry: the bytes are
// records of (code, type, value) set on a sky's render data, which is then
// prepared, asked for its luminance in a few directions and sampled at a
// few shading points, and three doubles taken as an anisotropic term's
// exponent, spacing and height, whose model is then evaluated. Whatever the values (NaN, +-1e308, wrong
// types, huge levels of detail), a prepared sky and the model must answer
// finite numbers and levels stay capped: the body reports how many
// answers broke that. The kit must be started with the pro module.
#pragma once

#include "../pr_aniso.h"
#include "../pr_sky.h"
#include "../pr_skyhm.h"
#include "sh_light.h"
#include "limemman.h"

#include <cmath>
#include <cstdint>
#include <cstring>

inline int FuzzProLightArguments(const uint8_t *data, size_t size)
{
    int broken = 0;
    RlSkyRenderData *sky = LiLightSkyRenderDataCreate();
    if (!sky)
        return 0;
    constexpr size_t kRecord = 10;
    size_t at = 0;
    for (; at + kRecord <= size && at < 64 * kRecord; at += kRecord) {
        LtData value{};
        value.type = data[at + 1];
        std::memcpy(&value.value.d, data + at + 2, sizeof(double));
        // A vector or colour takes its three doubles from this record and
        // the ones after it, as far as they go.
        for (int i = 1; i < 3 && at + 2 + 8 * (i + 1) <= size; ++i)
            std::memcpy(&value.value.v[i], data + at + 2 + 8 * i, sizeof(double));
        LiLightSkyRenderDataSetArg(sky, data[at] % 16, &value);
    }
    if (RlSkyRenderDataPrepare(sky) == 0) {
        if (sky->firstLevel > 9 || sky->lastLevel > 9)
            ++broken;
        const double directions[][2] = {{0, 0}, {45, 90}, {90, 0}, {-5, -370}, {120, 1e308}, {NAN, NAN}};
        for (const auto &d : directions) {
            const double luminance = RlSkyLuminance(sky, d[0], d[1]);
            // An intensity of 1e308 may rightly make an infinite zenith; a
            // NaN is never right.
            if (std::isnan(luminance))
                ++broken;
        }
        // The hemisphere's samples at three points, refined when asked;
        // deep trees (a million triangles at level 9) are left to the
        // benchmarks, so only skies that stop by level 5 are sampled.
        if (sky->lastLevel <= 5 && RlSkyHemisphereBuild(sky) == 0) {
            const double surfaces[][3] = {{0, 0, 1}, {1, 0, 0}, {0.3, -0.2, -0.93}};
            for (const auto &surface : surfaces) {
                _LtLightContext request{};
                std::memcpy(request.direction, surface, sizeof request.direction);
                _LtLightSample *chain = nullptr;
                if (LiLightSkySamplesInitialise(&request, &chain, sky) != 0)
                    continue;
                LtInt32 changed = 0;
                if (!request.words[0] && RlSkyRefineSolution(&request, &chain, sky, &changed) != 0)
                    continue;
                for (_LtLightSample *s = chain; s;) {
                    for (double c : s->colour)
                        if (std::isnan(c))
                            ++broken;
                    s = s->visible;
                    if (s == chain)
                        break;
                }
            }
        }
    }
    LiLightSkyRenderDataDestroy(sky);

    double settings[3] = {1, 2, 0};
    const size_t rest = size > at ? size - at : 0;
    std::memcpy(settings, data + at, rest < sizeof settings ? rest : sizeof settings);
    double n = settings[0], spacing = settings[1], height = settings[2];
    RlAnisotropicTermSettings(&n, &spacing, &height);
    RlAnisotropicTable *table = LiAnisotropicTermUniforms(n);
    if (table) {
        const double normal[3] = {0, 0, 1};
        const double lights[][3] = {{0, 0, 1}, {0.6, 0, 0.8}, {-0.7, 0.1, 0.7}, {0.999, 0, 0.001}};
        const double eyes[][3] = {{0, 0, -1}, {0.5, 0.2, -0.84}, {-0.9, 0, -0.43}};
        for (const auto &l : lights) {
            for (const auto &e : eyes) {
                double cross[3] = {1, 0, 0}, light[3] = {l[0], l[1], l[2]};
                RlAnisotropicTermData term{table, nullptr, nullptr, n, cross, spacing, height};
                RlAnisotropicModelResult r{};
                RlAnisotropicModel(term, normal, e, light, &r);
                if (!std::isfinite(r.diffuse) || !std::isfinite(r.specular))
                    ++broken;
            }
        }
        LiDeallocate(table);
    }
    return broken;
}
