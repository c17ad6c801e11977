// What the scan-line renderers' triangle-soup fuzz targets share: the kit
// started with their modules and a 64 x 64 "lidrvimg" image to draw into,
// the input reader (special values, small steps and raw doubles) and the
// statuses a pass may answer.
#pragma once

#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "liview.h"
#include "sn_prim.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace soup
{

constexpr LtNat32 kSize = 64;
// At most this many triangles a run, in primitives of up to 32.
constexpr size_t kMaxTriangles = 4096, kPerPrimitive = 32;

inline _LtDriver *g_driver = nullptr;
inline LtImage g_image = nullptr;

// The kit with the given modules, a 90° pinhole view of the 64 x 64 image
// the "lidrvimg" driver draws into.
inline bool Start(std::initializer_list<LtEntryFunc> modules)
{
    if (LiSystemInitialise() != 0)
        std::abort();
    for (LtEntryFunc entry : modules)
        if (LiInstallModule(entry) != 0)
            std::abort();
    if (LiSystemStart() != 0)
        std::abort();
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    if (LiViewSetPinhole(nullptr, eye, at, up, 2, 90) != 0 ||
        LiViewSetResolution(nullptr, kSize, kSize, 1.0) != 0 || LiViewSetClipping(nullptr, 1, 100) != 0)
        std::abort();
    g_driver = LiDriverFindFromName("lidrvimg");
    if (!g_driver || LiDriverSet(g_driver) != 0)
        std::abort();
    RlImageAllow32BitDepths(1);
    g_image = LiImageCreate();
    g_image->width = kSize;
    g_image->height = kSize;
    if (LiImageSetDepth(g_image, 32) != 0 || LiImageAllocateData(g_image) != 0)
        std::abort();
    const LtData origin = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(kLiControlDriverSetAtOrigin, &origin);
    if (LiDriverDisplayBegin(g_driver) != 0)
        std::abort();
    const LtData value = RlDataPointer(g_image);
    if (LiDriverSetControl(g_driver, kLiControlDriverImage, &value) != 0)
        std::abort();
    return true;
}

class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    double Real()
    {
        static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          1e30,
                                          -1e30,
                                          0,
                                          -0.0,
                                          9.999,
                                          -9.999,
                                          1e-30,
                                          4194304,
                                          -4194304};
        const uint8_t pick = Byte();
        if (pick < 64)
            return kSpecial[pick % (sizeof kSpecial / sizeof kSpecial[0])];
        if (pick < 192)
            return (static_cast<int>(Byte()) - 128) / 8.0;
        double d = 0;
        uint8_t bytes[8];
        for (uint8_t &b : bytes)
            b = Byte();
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

inline bool Known(LtStatus status)
{
    // Success, interrupted, out of memory, coordinates beyond the fixed
    // range, refused.
    const LtStatus known = 0x40 | 0x20000006 | 0x2000000A | 0x20000012;
    return (status & ~known) == 0;
}

// The soup the rest of the input describes, as meshes of up to 32
// triangles in a primitive list (none for no triangle); a coincident run
// repeats the last triangle many times.
inline LtReference *ReadSoup(Reader &in, std::vector<LtPrimitive> *primitives)
{
    std::vector<double> positions;
    while (in.More() && positions.size() / 9 < kMaxTriangles) {
        const uint8_t kind = in.Byte();
        if (kind < 16 && positions.size() >= 9) {
            const std::vector<double> last(positions.end() - 9, positions.end());
            for (int k = 0; k < 1 + kind * 8 && positions.size() / 9 < kMaxTriangles; ++k)
                positions.insert(positions.end(), last.begin(), last.end());
            continue;
        }
        for (int k = 0; k < 9; ++k)
            positions.push_back(in.Real());
        if (kind < 48) {
            // Collinear: the third corner on the line of the first two.
            for (int k = 0; k < 3; ++k)
                positions[positions.size() - 3 + k] =
                    2 * positions[positions.size() - 6 + k] - positions[positions.size() - 9 + k];
        }
    }
    const size_t triangles = positions.size() / 9;
    for (size_t first = 0; first < triangles; first += kPerPrimitive) {
        const size_t n = std::min(kPerPrimitive, triangles - first);
        std::vector<LtNat32> counts(n, 3), indices(3 * n);
        for (size_t k = 0; k < 3 * n; ++k)
            indices[k] = static_cast<LtNat32>(k);
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *values[1] = {positions.data() + 9 * first};
        LtPrimitive p = LiPrimitiveCreateMesh(static_cast<LtNat32>(n), nullptr, counts.data(), indices.data(),
                                              1, ids, values);
        if (p)
            primitives->push_back(p);
    }
    return primitives->empty()
               ? nullptr
               : LiPrimitiveListCreate(static_cast<LtNat32>(primitives->size()), primitives->data());
}

} // namespace soup
