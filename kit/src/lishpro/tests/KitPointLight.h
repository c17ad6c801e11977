// A light at one point as the kit's own point illumination gives it: the
// visible samples its generic sampling hands back, summed as colour times
// cosine per channel.
#pragma once

#include "si_light.h"
#include "sh_light.h"

#include <cstddef>

struct KitPointLight
{
    LtStatus status = 0;
    size_t samples = 0;
    double irradiance[3] = {0, 0, 0};
};

inline KitPointLight KitLightAt(LtShader light, const double point[3], const double normal[3])
{
    KitPointLight out;
    LtLightSample ring = nullptr;
    out.status = LiLightIlluminatePoint(light, 0, nullptr, nullptr, point, normal, 0, 1, 0, &ring);
    for (LtLightSample p = ring; p && out.samples < 1000000;) {
        ++out.samples;
        for (int i = 0; i < 3; ++i)
            out.irradiance[i] += p->colour[i] * p->diffuse;
        p = p->visible;
        if (p == ring)
            break;
    }
    return out;
}
