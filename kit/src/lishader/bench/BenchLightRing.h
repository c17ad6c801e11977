// The shading benchmarks' scene: point lights on a ring round the samples
// in the kit's light list, and a material of the given colour and
// reflectance shaders, loaded for the image's stages; and the runner that
// shares their points among threads.
#pragma once

#include "TestLights.h"
#include "lishader.h"

#include <cmath>
#include <thread>
#include <vector>

// Fills lights (count of them) on a ring of radius 4 at heights 3 to 5,
// puts them in the light list and makes the material; false on a failure.
inline bool BenchLightRingAndMaterial(TestPointLight *lights, int count, const char *colour,
                                      const char *reflectance, LtMaterial *material)
{
    RlGenericReference *list = nullptr;
    for (int i = 0; i < count; ++i) {
        const double a = i * 2 * M_PI / count;
        lights[i] = {{4 * std::cos(a), 4 * std::sin(a), 3.0 + i % 3},
                     {0.1 + 0.01 * i, 0.08, 0.12 - 0.01 * i}};
        LtGenericLight record = nullptr;
        LtShader light = TestPointLightMake(&lights[i], &record);
        if (!light)
            return false;
        list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(light));
    }
    if (LiLightListSet(reinterpret_cast<LtShaderReference *>(list)) != 0)
        return false;
    *material = LiMaterialCreate();
    if (!*material || LiMaterialSetShaderByPrototype(*material, kRlColourClass, colour) != 0 ||
        LiMaterialSetShaderByPrototype(*material, kRlReflectanceClass, reflectance) != 0 ||
        LiMaterialReset(*material) != 0)
        return false;
    RlShadingContext *c = RlShadingContextGet();
    c->imageShadingFlags = 2;
    c->entryLevel = 2;
    return true;
}

// Runs work(first, last) over points split into count shares, one thread a
// share (the last takes the remainder), and answers the sum of the shares'
// answers.
template <typename Work>
double BenchOnThreads(int count, int points, Work work)
{
    std::vector<double> sums(count);
    std::vector<std::thread> threads;
    const int share = points / count;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(
            [&, t] { sums[t] = work(t * share, t == count - 1 ? points : (t + 1) * share); });
    for (std::thread &t : threads)
        t.join();
    double sum = 0;
    for (double s : sums)
        sum += s;
    return sum;
}
