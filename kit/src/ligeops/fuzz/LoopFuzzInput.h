// Loops from any bytes, for the loop triangulation's fuzz target and the
// test that replays its seeds. Byte 0: bit 0 also triangulates the loop as
// a polygon of a primitive, bit 1 selects the fast ear search; bytes 1-2:
// the point count (little-endian, at most 10,000); then per point three
// 16-bit words. A word of 0x8000 is NaN, 0x8001 1e308, 0x8002 -1e308,
// 0x8003 infinity, 0x8004 repeats the previous point's value; any other is
// a signed integer. Answers whether every status was one the calls give.
#pragma once

#include "ligeops.h"
#include "lipoly.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace loopfuzz
{

inline void Emit(void *, void *, void *) {}

inline bool TriangulateBytes(const uint8_t *data, size_t size)
{
    if (size < 3)
        return true;
    const uint8_t mode = data[0];
    size_t count = size_t(data[1]) | size_t(data[2]) << 8;
    if (count > 10000)
        count = 10000;
    size_t at = 3;
    auto word = [&]() -> int {
        if (at + 2 > size) {
            at = size;
            return 0;
        }
        const int w = data[at] | data[at + 1] << 8;
        at += 2;
        return w;
    };
    std::vector<double> xyz(count * 3);
    for (size_t i = 0; i < count * 3; ++i) {
        const int w = word();
        double v = double(int16_t(w));
        if (w == 0x8000)
            v = std::numeric_limits<double>::quiet_NaN();
        else if (w == 0x8001)
            v = 1e308;
        else if (w == 0x8002)
            v = -1e308;
        else if (w == 0x8003)
            v = std::numeric_limits<double>::infinity();
        else if (w == 0x8004)
            v = i >= 3 ? xyz[i - 3] : 0;
        xyz[i] = v;
    }
    LtData fast{};
    fast.type = LtTypeNat32;
    fast.value.n32 = mode & 2 ? 3 : 150;
    LiControlSet(0x16000B, &fast);
    bool known = true;
    std::vector<_LtSegment> segments(count);
    for (size_t i = 0; i < count; ++i)
        segments[i] = {xyz[3 * i], xyz[3 * i + 1], reinterpret_cast<void *>(uintptr_t(i + 1)),
                       &segments[(i + 1) % count]};
    _LtSegmentLoop loop{0x800, count ? &segments.front() : nullptr, count ? &segments.back() : nullptr,
                        nullptr};
    const LtStatus s = LiSegmentLoopTriangulate(&loop, Emit, nullptr);
    known = known && (s == 0 || (count == 0 && s == 0x40000012));
    if ((mode & 1) && count) {
        std::vector<LtNat32> indices(count);
        for (size_t i = 0; i < count; ++i)
            indices[i] = LtNat32(i);
        const LtNat32 counts[1] = {LtNat32(count)}, world = LI_PROP_VERT_WORLD;
        const double *values = xyz.data();
        LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, counts, indices.data(), 1, &world, &values);
        if (p) {
            const LtStatus t = LiPrimitiveTriangulate(p, 0);
            known = known && (t == 0 || t == 0x40000002 || t == 16);
            LiPrimitiveDestroy(p);
        }
    }
    return known;
}

} // namespace loopfuzz
