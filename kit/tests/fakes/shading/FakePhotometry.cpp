/*
 * Makes colour handles as heap arrays of three doubles and counts those alive. Each handle has to
 * go back through LiPhotoFreeColourHandle, which lowers the count and deletes the array; the
 * radiometric conversion keeps no state.
 */
#include "FakePhotometry.h"
#include "licolour.h"

#include <algorithm>
#include <atomic>

namespace
{

std::atomic<int> g_live{0};
constexpr double kCoolest = 150.0;

} // namespace

void FakePhotometryTemperatureColour(double kelvin, double rgb[3])
{
    double xyz[3];
    LiColourTemperatureToXYZ(std::min(kelvin, kFakePhotometryHottest), xyz);
    const double X = xyz[0] / xyz[1], Y = 1.0, Z = xyz[2] / xyz[1];
    rgb[0] = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
    rgb[1] = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
    rgb[2] = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
    // Some temperatures lie outside the sRGB gamut and give a negative channel, which becomes 0
    // before the largest is scaled to 1.
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::max(rgb[i], 0.0);
    const double top = std::max({rgb[0], rgb[1], rgb[2]});
    for (int i = 0; i < 3; ++i)
        rgb[i] /= top;
}

double *LiPhotoColourHandle(double kelvin, const double *colour)
{
    static const double kWhite[3] = {1, 1, 1};
    const double *given = colour ? colour : kWhite;
    // Written as a negation so that NaN is refused too. This comes before the allocation, so a
    // refused colour leaves the live count as it was.
    for (int i = 0; i < 3; ++i)
        if (!(given[i] >= 0 && given[i] <= 1))
            return nullptr;
    auto *made = new double[3];
    ++g_live;
    // Below 150 the temperature plays no part and the handle holds the given colour, or white for
    // null.
    if (kelvin < kCoolest) {
        for (int i = 0; i < 3; ++i)
            made[i] = given[i];
        return made;
    }
    // This only reports; the clamp is in FakePhotometryTemperatureColour, so 60000 gives the
    // colour of 50000.
    if (kelvin > kFakePhotometryHottest) {
        LiDiagnosticBegin(0x10000000, 1, 42);
        LiDiagnosticEnd();
    }
    FakePhotometryTemperatureColour(kelvin, made);
    for (int i = 0; i < 3; ++i)
        made[i] *= given[i];
    return made;
}

LtStatus LiPhotoConvertToRadio(double quantity, const double *colour, double *out)
{
    if (!colour || !out)
        return 0x40000012;
    for (int i = 0; i < 3; ++i)
        out[i] = colour[i] * quantity * kFakePhotometryFactor;
    return 0;
}

LtStatus LiPhotoFreeColourHandle(double *handle)
{
    if (!handle)
        return 0x40000012;
    --g_live;
    delete[] handle;
    return 0;
}

int FakePhotometryLiveHandles()
{
    return g_live;
}
