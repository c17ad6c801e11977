// The simple-shape builder from any bytes: every kind (and kinds beyond
// the last), every flag, levels from none to far beyond what a grid can
// hold, parameters and windows that are zero, negative, infinite or not a
// number. Each call gives none or a primitive, which is freed; nothing
// crashes, hangs or reserves what the level's grid cannot hold. Runs on the real
// geometry module, primitive model and polygon construction.
#include "limemman.h"
#include "lipoly.h"
#include "sn_geom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{

struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // A parameter: one of the awkward values, or a small one in eighths.
    double Value()
    {
        switch (const uint8_t c = Next()) {
        case 255:
            return std::numeric_limits<double>::quiet_NaN();
        case 254:
            return std::numeric_limits<double>::infinity();
        case 253:
            return -std::numeric_limits<double>::infinity();
        case 252:
            return std::numeric_limits<double>::denorm_min();
        case 251:
            return 1e300;
        default:
            return double(int8_t(c)) / 8;
        }
    }
};

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiSystemStart();
    return RlGeometryInitialise() == 0;
}

// Levels 0 to 6 mostly; now and then one whose grid no memory holds.
LtNat32 Level(uint8_t c)
{
    return c >= 250 ? LtNat32(c - 230) : c % 7;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    for (int calls = 0; in.More() && calls < 8; ++calls) {
        const LtNat32 kind = in.Next() % 9, flags = in.Next() & 0x1F, level = Level(in.Next());
        double parameters[4], window[4];
        for (double &p : parameters)
            p = in.Value();
        const bool windowed = in.Next() & 1;
        if (windowed)
            for (double &w : window)
                w = in.Value();
        RlGeometrySetLevel(level);
        LtPrimitive p = RlGeometryCreateShape(kind, flags, parameters, windowed ? window : nullptr);
        if (!p)
            continue;
        // Kinds beyond the cone make nothing.
        if (kind > kRlShapeCone)
            std::abort();
        LiPrimitiveDestroy(p);
    }
    RlGeometrySetLevel(4);
    return 0;
}
