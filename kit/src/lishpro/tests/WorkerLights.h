// Render workers lighting points through one sampled light: each worker
// holds its own alias of the light record, as a render's workers do, and
// lights every point through the record's illuminate method, starting at
// another point so that the workers meet.
#pragma once

#include "sh_light.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>
#include <vector>

// The light of one point: the colour times cosine per channel and the
// number of samples (-1 for a failed illumination).
using WorkerLight = std::array<double, 4>;
using WorkerPoint = std::function<void(int i, double at[3], double normal[3])>;

inline std::vector<WorkerLight> WorkerLightPoints(LtGenericLight l, int count, int first,
                                                  const WorkerPoint &point)
{
    constexpr LtNat32 kIlluminate = 19;
    const auto illuminate = reinterpret_cast<RlLightSampleFunc>(l->methods[kIlluminate]);
    std::vector<WorkerLight> out(count);
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        double at[3], normal[3];
        point(i, at, normal);
        LtLightSample ring = nullptr;
        WorkerLight lit = {0, 0, 0,
                           illuminate && illuminate(l, 0, 0, 1, at, normal, &ring) == 0 ? 0.0 : -1.0};
        for (LtLightSample p = ring; p && lit[3] < 1e6;) {
            ++lit[3];
            for (int c = 0; c < 3; ++c)
                lit[c] += p->colour[c] * p->diffuse;
            p = p->visible;
            if (p == ring)
                break;
        }
        out[i] = lit;
    }
    return out;
}

// Sixteen workers light the points through aliases of the record and each
// must get, bit for bit, what one thread gets; the one-thread light is
// handed back for the caller's own checks.
inline std::vector<WorkerLight> ExpectSixteenWorkersLightAsOne(LtGenericLight record, int count,
                                                               const WorkerPoint &point)
{
    const std::vector<WorkerLight> alone = WorkerLightPoints(record, count, 0, point);
    std::vector<std::vector<WorkerLight>> together(16);
    LtGenericLight aliases[16] = {};
    for (LtGenericLight &a : aliases) {
        a = LiLightAliasCreate(record);
        EXPECT_NE(a, nullptr);
        if (!a)
            return alone;
    }
    EXPECT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> workers;
    for (int w = 0; w < 16; ++w)
        workers.emplace_back([&, w] {
            if (LiContextCopy() != 0)
                return;
            together[w] = WorkerLightPoints(aliases[w], count, 3 * w, point);
            LiContextDestroy();
        });
    for (std::thread &t : workers)
        t.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    for (LtGenericLight a : aliases)
        LiLightAliasDestroy(a);
    for (int w = 0; w < 16; ++w)
        EXPECT_EQ(together[w], alone) << "worker " << w;
    return alone;
}
