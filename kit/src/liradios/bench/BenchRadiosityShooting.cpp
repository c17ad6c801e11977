// One shot of a patch into a floor of receiving triangles at three
// doubling sizes (4,096, 8,192 and 16,384 receivers, each at its centre):
// the exact point-to-polygon transfer and the "SOLID" transfer at 16
// samples, beside the bare cosine-over-distance kernel evaluated once per
// receiver in the same run. Receivers per second are printed as counters;
// the ratios of times per iteration after the runs. A shot's cost must
// grow linearly with the receivers.
#include "BenchRatio.h"
#include "rp_energy.h"

#include <array>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {4096, 8192, 16384}) {
        pairs.push_back({"BM_ExactShot/" + std::to_string(n) + "/real_time",
                         "BM_BareKernelShot/" + std::to_string(n) + "/real_time"});
        pairs.push_back({"BM_SolidShot/" + std::to_string(n) + "/real_time",
                         "BM_BareKernelShot/" + std::to_string(n) + "/real_time"});
    }
    return pairs;
}

namespace
{

struct Receiver
{
    double centre[3];
    RlRadiosityPlane plane;
};

// A floor of n triangles (two per square cell) on z = 0 facing up, 8 units
// across whatever n is.
const std::vector<Receiver> &FloorOf(int n)
{
    static std::map<int, std::vector<Receiver>> floors;
    auto found = floors.find(n);
    if (found != floors.end())
        return found->second;
    std::vector<Receiver> out;
    const int side = static_cast<int>(std::lround(std::sqrt(n / 2.0)));
    const double cell = 8.0 / side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int t = 0; t < 2; ++t) {
                Receiver r{};
                r.centre[0] = (x + (t ? 2.0 / 3 : 1.0 / 3)) * cell - 4;
                r.centre[1] = (y + (t ? 1.0 / 3 : 2.0 / 3)) * cell - 4;
                r.plane = {{0, 0, 1}, 0};
                out.push_back(r);
            }
    return floors.emplace(n, std::move(out)).first->second;
}

RlRadiosityPatchSource Shooter()
{
    RlRadiosityPatchSource s{};
    const double v[3][3] = {{-0.5, -0.5, 3}, {0.5, 0.5, 3}, {0.5, -0.5, 3}};
    std::memcpy(s.shape.v, v, sizeof v);
    s.shape.plane = {{0, 0, -1}, 3};
    s.shape.area = 0.5;
    s.colour[0] = s.colour[1] = s.colour[2] = 1;
    return s;
}

bool Patterns()
{
    static const bool made = RlRadiositySamplePatternsCreate() == 0;
    return made;
}

void Shoot(benchmark::State &state, const RlRadiosityTransferCriteria &criteria)
{
    if (!Patterns()) {
        state.SkipWithError("no sample patterns");
        return;
    }
    const std::vector<Receiver> &floor = FloorOf(static_cast<int>(state.range(0)));
    const RlRadiosityPatchSource source = Shooter();
    double total = 0;
    for (auto _ : state) {
        for (const Receiver &r : floor) {
            double colour[3] = {0, 0, 0};
            int lit = 0;
            RlRadiosityPatchTransfer(source, criteria, r.centre, r.plane, colour, &lit);
            total += colour[0];
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["receivers/s"] = benchmark::Counter(static_cast<double>(floor.size()) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

void BM_ExactShot(benchmark::State &state)
{
    Shoot(state, {2, 0, 1, 1});
}

void BM_SolidShot(benchmark::State &state)
{
    Shoot(state, {1, 0, 16, 16});
}

// The peer: cos cos / (pi r^2) from the shooter's centroid, once per
// receiver, no culling or sampling.
void BM_BareKernelShot(benchmark::State &state)
{
    const std::vector<Receiver> &floor = FloorOf(static_cast<int>(state.range(0)));
    const double c[3] = {1.0 / 6, -1.0 / 6, 3}, ns[3] = {0, 0, -1};
    double total = 0;
    for (auto _ : state) {
        for (const Receiver &r : floor) {
            const double d[3] = {c[0] - r.centre[0], c[1] - r.centre[1], c[2] - r.centre[2]};
            const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const double cr = (d[0] * r.plane.n[0] + d[1] * r.plane.n[1] + d[2] * r.plane.n[2]);
            const double cs = -(d[0] * ns[0] + d[1] * ns[1] + d[2] * ns[2]);
            total += cr * cs / (M_PI * r2 * r2) * 0.5;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["receivers/s"] = benchmark::Counter(static_cast<double>(floor.size()) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ExactShot)->Arg(4096)->Arg(8192)->Arg(16384)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolidShot)->Arg(4096)->Arg(8192)->Arg(16384)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareKernelShot)->Arg(4096)->Arg(8192)->Arg(16384)->UseRealTime()->Unit(benchmark::kMicrosecond);
