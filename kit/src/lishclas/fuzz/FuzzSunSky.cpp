// Random places, dates, altitudes, units and sky arguments, as documents
// and interpreted code may hand them over (NaN, infinities, huge values,
// wrong type codes, impossible dates): the sun's position and light either
// refuse with 0x20000012 and write nothing, or give finite values, an
// altitude within [-90, 90], an azimuth within [0, 360], a non-negative
// illuminance and a colour within [0, 1].
#include "lishclas.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

struct Reader
{
    const uint8_t *data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    int32_t Int()
    {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    double Real()
    {
        switch (Byte() % 6) {
        case 0:
            return std::nan("");
        case 1:
            return Byte() % 2 ? INFINITY : -INFINITY;
        case 2:
            return (Byte() % 2 ? 1 : -1) * std::ldexp(1.0, Byte() * 4 - 512);
        case 3: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | Byte();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        default:
            return (static_cast<int>(Byte()) - 128) * 1.5;
        }
    }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    _LtSkyType *sky = LiSkyTypeCreate();
    if (!sky)
        return 0;
    for (int i = in.Byte() % 8; i > 0; --i) {
        LtData value{};
        value.type = in.Byte() % 4 ? LtTypeFloat : in.Byte();
        value.value.d = in.Real();
        const _LtSkyType before = *sky;
        if (LiSkyTypeSetArg(sky, in.Byte() % 6, &value) != 0)
            Check(std::memcmp(&before, sky, sizeof before) == 0);
    }
    LtTimeDate time{in.Int() % 70, in.Int() % 70,   in.Int() % 30, in.Int() % 35,
                    in.Int() % 15, in.Int() % 3000, in.Int() % 15};
    const bool noTime = in.Byte() % 4 == 0;
    double altitude = -1234, azimuth = -1234;
    const double latitude = in.Real(), longitude = in.Real();
    if (LiSunPosition(latitude, longitude, noTime ? nullptr : &time, &altitude, &azimuth) == 0) {
        Check(altitude >= -90 && altitude <= 90);
        Check(azimuth >= 0 && azimuth <= 360);
    } else {
        Check(altitude == -1234 && azimuth == -1234);
    }
    const LtNat32 units = in.Byte() % 10;
    double lux = -1, rgb[3] = {-1, -1, -1};
    const double height = in.Byte() % 2 ? altitude : in.Real();
    const LtStatus status =
        LiSunIntensity(height, noTime ? nullptr : &time, in.Byte() % 3 ? sky : nullptr, units, &lux, rgb);
    if (status == 0) {
        Check(std::isfinite(lux) && lux >= 0);
        for (double c : rgb)
            Check(c >= 0 && c <= 1);
    } else {
        Check(status == 0x20000012 && lux == -1 && rgb[0] == -1);
    }
    LiSkyTypeDestroy(sky);
    return 0;
}
