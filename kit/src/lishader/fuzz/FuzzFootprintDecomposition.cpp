// Random footprints through the box decomposition: half-axes, centres,
// thresholds, sharpness and minima taken raw from the input (NaN,
// infinities, denormals and huge values included), modes, clamp flags and
// counts of any value, requests one after another on one record so that
// the box array grows and is reused. Every request must answer; a refused
// one leaves the count as passed, an answered one makes between 1 and the
// count allowed boxes inside the array, and the decomposition routines
// called directly stay within the count they are given.
#include "ShadingFuzzKit.h"
#include "limemman.h"
#include "si_aaobj.h"
#include "si_aautl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kMaxRequests = 64;
// Boxes the direct calls are given room for.
constexpr LtInt32 kDirectRoom = 32;

double Real(ShadingFuzzReader &in)
{
    double v = 0;
    uint8_t bytes[sizeof v];
    for (uint8_t &b : bytes)
        b = in.Byte();
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

LtInt32 Int(ShadingFuzzReader &in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | in.Byte();
    return static_cast<LtInt32>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ShadingFuzzReader in{data, size};
    RlAAState owner{};
    RlAAFootprint record{};
    record.owner = &owner;
    for (int r = 0; r < kMaxRequests && in.size > 0; ++r) {
        const uint8_t how = in.Byte();
        record.axisA[0] = Real(in), record.axisA[1] = Real(in);
        record.axisB[0] = Real(in), record.axisB[1] = Real(in);
        record.sharpness = Real(in);
        record.sharpnessScaled = how & 1;
        owner.minHalfS = Real(in), owner.minHalfT = Real(in);
        const double s = Real(in), t = Real(in), threshold = Real(in);
        const LtInt32 mode = how & 2 ? 1 : Int(in) % 4;
        const LtInt32 clamp = (how >> 2) & 1;
        // Mostly small counts, sometimes any.
        const LtInt32 count = how & 8 ? Int(in) : in.Byte() % 24;
        if (how & 16) {
            // The routines themselves, on half-axes of any value.
            double boxes[kDirectRoom * kRlAABoxReals];
            double *keep = record.boxes;
            record.boxes = boxes;
            record.centre[0] = s, record.centre[1] = t;
            record.clampBoxes = clamp;
            const LtInt32 allowed = std::clamp<LtInt32>(count, 1, kDirectRoom);
            record.boxCount = allowed;
            if (mode == 1)
                RlAADecomposeBoxes(&record, threshold, Real(in));
            else
                RlAADecomposeSquares(&record, threshold, Real(in));
            if (record.boxCount < 1 || record.boxCount > allowed)
                __builtin_trap();
            record.boxes = keep;
            continue;
        }
        LtInt32 asked = count;
        double *boxes = nullptr;
        const LtStatus status = RlAAFootprintBoxes(&record, s, t, mode, threshold, clamp, &asked, &boxes);
        if (status != 0) {
            if (asked != count || boxes)
                __builtin_trap();
            continue;
        }
        const LtInt32 allowed = std::clamp<LtInt32>(count, 1, kRlAAMostBoxes);
        if (asked < 1 || asked > allowed || asked > record.boxCapacity || boxes != record.boxes)
            __builtin_trap();
        // Every answered value is read, so a box outside the array shows.
        double sum = 0;
        for (LtInt32 k = 0; k < asked * kRlAABoxReals; k += kRlAABoxReals)
            sum += boxes[k] + boxes[k + 1] + boxes[k + 2] + boxes[k + 3];
        volatile double sink = sum;
        (void)sink;
    }
    LiDeallocate(record.boxes);
    return 0;
}
