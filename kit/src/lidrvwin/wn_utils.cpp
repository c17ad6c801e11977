// The display driver's pure arithmetic (see wn_utils.h).
#include "wn_utils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// The environment value is read only when it is this short, so a long or
// hostile value is ignored rather than parsed.
constexpr size_t kGammaTextMost = 10;
constexpr double kDefaultGamma = 1.5;
// The pixel a display without a size is taken to have: 0.27 mm.
constexpr double kFallbackPixelsPerMillimetre = 3.703703703704;
constexpr double kInchesPerThousandMillimetres = 0.0254;
constexpr double kMillimetresPerPoint = 0.35145980351459805;
// The fallbacks for units 2 and 3 are the two lengths above times the fallback pixels per
// millimetre: 0.0254 * 3.7037 = 0.09407.
constexpr double kFallbackMil = 0.09407407407407;
constexpr double kFallbackPoint = 1.3017029759799925;

} // namespace

RlWnCube RlWnCubeFit(LtInt32 freeCells)
{
    LtInt32 n = 1;
    // The product is taken in 64 bits so that it cannot overflow for large counts. With 256 free
    // cells n stops at 6, as 216 fits and 343 does not; the step is then 51 and the multipliers
    // 36, 6 and 1.
    while (int64_t{n + 1} * (n + 1) * (n + 1) <= freeCells)
        ++n;
    RlWnCube cube{};
    cube.levels = n;
    cube.colours = n * n * n;
    // One level has no interval to divide, and n - 1 would be 0.
    cube.step = n > 1 ? 255 / (n - 1) : 255;
    cube.mult[0] = n * n;
    cube.mult[1] = n;
    cube.mult[2] = 1;
    return cube;
}

LtInt32 RlWnCubeLevel(LtInt32 level, LtInt32 step, double gamma)
{
    // Clamping to 0..1 keeps pow from a negative base. Level 2 with step 51 and gamma 1.5 gives
    // 0.4, then 0.4 to the power 2/3 = 0.543, so 138.
    const double linear = std::fmin(1.0, std::fmax(0.0, level * double(step) / 255.0));
    const double value = std::round(std::pow(linear, 1.0 / gamma) * 255.0);
    // Written as a negation so that NaN also ends here and never reaches the cast to an integer.
    if (!(value >= 0))
        return 0;
    return value > 255 ? 255 : static_cast<LtInt32>(value);
}

double RlWnGammaFromText(const char *text)
{
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length < 1 || length > kGammaTextMost)
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    // The whole text must be consumed, so "1.5x" gives 0. from_chars also accepts "inf" and "nan",
    // which the finite test turns away.
    if (error != std::errc() || end != text + length || !std::isfinite(value) || value <= 0)
        return 0;
    return value;
}

double RlWnDefaultGamma()
{
    const double fromEnvironment = RlWnGammaFromText(std::getenv("LI_GAMMA"));
    return fromEnvironment > 0 ? fromEnvironment : kDefaultGamma;
}

RlWnUnitScale RlWnScaleOfUnits(LtInt32 units, double userScale, double verticalPixels,
                               double verticalMillimetres)
{
    // Both sizes must be positive, which also keeps the division below from a zero divisor. 1080
    // pixels over 270 mm give 4 pixels per millimetre, so units 2 get 4 * 0.0254 = 0.1016.
    const bool sized = verticalPixels > 0 && verticalMillimetres > 0;
    const double perMillimetre = sized ? verticalPixels / verticalMillimetres : 0;
    switch (units) {
    case 0:
        return {0, 1.0, 0};
    case 1:
        return sized ? RlWnUnitScale{1, perMillimetre, 0}
                     : RlWnUnitScale{1, kFallbackPixelsPerMillimetre, 594};
    case 2:
        return sized ? RlWnUnitScale{2, perMillimetre * kInchesPerThousandMillimetres, 0}
                     : RlWnUnitScale{2, kFallbackMil, 594};
    case 3:
        return sized ? RlWnUnitScale{3, perMillimetre * kMillimetresPerPoint, 0}
                     : RlWnUnitScale{3, kFallbackPoint, 594};
    case 4:
        return {4, userScale, 0};
    default:
        return {0, 1.0, 593};
    }
}

LtNat32 RlWnButtonState(LtNat32 previous, unsigned held, int doubleClicked)
{
    static constexpr LtNat32 kDown[3] = {kRlWnLeftDown, kRlWnMiddleDown, kRlWnRightDown};
    static constexpr LtNat32 kUp[3] = {kRlWnLeftUp, kRlWnMiddleUp, kRlWnRightUp};
    static constexpr LtNat32 kDouble[3] = {kRlWnLeftDouble, kRlWnMiddleDouble, kRlWnRightDouble};
    // The old button bits are dropped, since the loop sets exactly one new bit for each button. A
    // previous 0x322222 with only the left button held becomes 0x322221.
    LtNat32 state = (previous & (kRlWnMoved | kRlWnInside)) | kRlWnButtonEvent;
    for (int b = 0; b < 3; ++b) {
        // A double click takes the place of the down or up bit, whatever the held flag says.
        if (b == doubleClicked)
            state |= kDouble[b];
        else
            state |= (held & (1u << b)) ? kDown[b] : kUp[b];
    }
    return state;
}
