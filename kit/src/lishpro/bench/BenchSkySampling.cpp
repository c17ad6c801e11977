// The sky's light at one shading point (a surface facing up under a clear
// sky, the sun at 35 degrees): the hemisphere's samples at levels 1, 2 and
// 3 (16, 64 and 256 triangles), beside a plain uniform Monte Carlo
// estimate of the same irradiance over the hemisphere, drawn with as many
// directions as it needs to reach the same error as the hemisphere at that
// level. Items are shading points.
#include "../pr_skyhm.h"
#include "BenchRatio.h"
#include "liphoto.h"
#include "sh_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;
const double kUp[3] = {0, 0, 1};

// A clear sky prepared and its hemisphere built, levels fixed at the lod's.
RlSkyRenderData *Sky(double lod)
{
    RlSkyRenderData *sky = LiLightSkyRenderDataCreate();
    auto set = [&](LtNat32 code, LtNat32 type, double x, double y = 0, double z = 0) {
        LtData v{};
        v.type = type;
        v.value.v[0] = x, v.value.v[1] = y, v.value.v[2] = z;
        LiLightSkyRenderDataSetArg(sky, code, &v);
    };
    auto word = [&](LtNat32 code, LtNat32 value) {
        LtData v{};
        v.type = LtTypeEnum;
        v.value.n32 = value;
        LiLightSkyRenderDataSetArg(sky, code, &v);
    };
    set(kRlSkyArgColour, LtTypeColour, 1, 1, 1);
    word(kRlSkyArgType, kRlSkyCieClear);
    set(kRlSkyArgSunAltitude, LtTypeFloat, 35);
    set(kRlSkyArgSunAzimuth, LtTypeFloat, 0);
    set(kRlSkyArgNorth, LtTypeVector, 0, 1, 0);
    set(kRlSkyArgUp, LtTypeVector, 0, 0, 1);
    set(kRlSkyArgMinLod, LtTypeFloat, lod);
    set(kRlSkyArgMaxLod, LtTypeFloat, lod);
    RlSkyRenderDataPrepare(sky);
    RlSkyHemisphereBuild(sky);
    return sky;
}

// The hemisphere's irradiance at the point: its samples' luminous values
// times their cosines.
double HemisphereIrradiance(RlSkyRenderData *sky)
{
    _LtLightContext request{};
    std::memcpy(request.direction, kUp, sizeof kUp);
    _LtLightSample *chain = nullptr;
    LiLightSkySamplesInitialise(&request, &chain, sky);
    double sum = 0;
    for (_LtLightSample *s = chain; s;) {
        sum += LiPhotoConvertToPhoto(s->colour) * std::max(0.0, s->diffuse);
        s = s->visible;
        if (s == chain)
            break;
    }
    return sum;
}

// L cos over the hemisphere at one direction drawn uniformly.
double Draw(const RlSkyRenderData *sky, std::mt19937_64 &random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double c = unit(random), azimuth = 360 * unit(random);
    const double altitude = std::asin(c) * 180 / kPi;
    return RlSkyLuminance(sky, altitude, azimuth) * c * 2 * kPi;
}

// The reference irradiance (a fine midpoint sum) and the spread of one
// uniform draw.
struct Reference
{
    double irradiance, spread;
};
Reference ReferenceOf(const RlSkyRenderData *sky)
{
    const int na = 900, nz = 720;
    double sum = 0;
    for (int i = 0; i < na; ++i) {
        const double a = (i + 0.5) * (kPi / 2) / na;
        for (int j = 0; j < nz; ++j)
            sum += RlSkyLuminance(sky, a * 180 / kPi, (j + 0.5) * 360.0 / nz) * std::sin(a) * std::cos(a) *
                   (kPi / 2 / na) * (2 * kPi / nz);
    }
    std::mt19937_64 random(35);
    double m = 0, m2 = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double x = Draw(sky, random);
        m += x;
        m2 += x * x;
    }
    m /= n;
    return {sum, std::sqrt(std::max(0.0, m2 / n - m * m))};
}

double LodOf(int64_t level)
{
    return level == 1 ? 0.2 : level == 2 ? 0.4 : 0.6;
}

void BM_SkyHemisphere(benchmark::State &state)
{
    RlSkyRenderData *sky = Sky(LodOf(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HemisphereIrradiance(sky));
    state.SetItemsProcessed(state.iterations());
    LiLightSkyRenderDataDestroy(sky);
}

void BM_UniformMonteCarlo(benchmark::State &state)
{
    RlSkyRenderData *sky = Sky(LodOf(state.range(0)));
    const Reference reference = ReferenceOf(sky);
    const double error = std::max(1e-6, std::fabs(HemisphereIrradiance(sky) - reference.irradiance));
    // The draws a uniform estimate needs for a standard error that small.
    const auto draws = static_cast<size_t>(std::min(1e7, std::ceil(std::pow(reference.spread / error, 2))));
    state.counters["draws"] = double(draws);
    state.counters["hemisphere error"] = error / reference.irradiance;
    std::mt19937_64 random(1);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < draws; ++i)
            sum += Draw(sky, random);
        benchmark::DoNotOptimize(sum / double(draws));
    }
    state.SetItemsProcessed(state.iterations());
    LiLightSkyRenderDataDestroy(sky);
}

} // namespace

BENCHMARK(BM_SkyHemisphere)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_UniformMonteCarlo)->Arg(1)->Arg(2)->Arg(3);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"1", "2", "3"})
        pairs.emplace_back(std::string("BM_SkyHemisphere/") + n, std::string("BM_UniformMonteCarlo/") + n);
    return pairs;
}
