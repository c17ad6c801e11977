// The seed of the feature-following anti-aliasing: a weighted colour
// variance over each pixel's 3 x 3 neighbourhood (cut at the sub-image's
// border), compared against the threshold squared, marks the pixels on
// colour edges (and can paint the variance as an image). A pixel costs
// nine reads whatever the image.
#include "pp_aa.h"
#include "pp_state.h"

#include "dr_drivr.h"
#include "licolour.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kNoBuffer = 2;
// A variance this small beside the window's weighted square is rounding.
constexpr double kFlat = 1e-24;
// Rows shown between two displays of the sub-image.
constexpr LtNat32 kDisplayEvery = 16;

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

double RlFfaaQ(const double *c)
{
    return kRlFfaaWeights[0] * c[0] * c[0] + kRlFfaaWeights[1] * c[1] * c[1] +
           kRlFfaaWeights[2] * c[2] * c[2];
}

// The flag palette: black, then fully saturated hues 1.40625 degrees apart.
void Palette(unsigned char (*palette)[3])
{
    palette[0][0] = palette[0][1] = palette[0][2] = 0;
    for (int v = 1; v < 256; ++v) {
        const double hsv[3] = {v * 1.40625, 1.0, 1.0};
        double rgb[3] = {};
        LiColourHSVToRGBFloat(hsv, rgb);
        for (int k = 0; k < 3; ++k)
            palette[v][k] = RlFfaaByte(rgb[k]);
    }
}

// Sends the sub-image to the current driver: the flag values through the
// palette, then the colours as bytes.
void Show(LtScreenBuffer b, const LtNat32 *sub, bool flags, bool colours, const unsigned char (*palette)[3])
{
    _LtDriver *driver = LiDriverGet();
    if (!driver)
        return;
    const LtNat32 width = sub[1] - sub[0] + 1;
    std::vector<double> line(3 * size_t{width});
    std::vector<unsigned char> bytes(3 * size_t{width});
    LtScreenBuffer current = LiScreenBufferGet();
    // The current buffer would capture what the driver is sent.
    LiScreenBufferSet(nullptr);
    LiDriverImageBegin(driver, LtInt32(sub[0]), LtInt32(sub[1]), LtInt32(sub[2]), LtInt32(sub[3]));
    for (LtNat32 y = sub[2]; y <= sub[3]; ++y) {
        if (flags) {
            for (LtNat32 x = 0; x < width; ++x) {
                LtData v{};
                const LtNat32 f = LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, sub[0] + x, y, &v) == 0
                                      ? (v.value.n32 & 0xFF)
                                      : 0;
                for (int k = 0; k < 3; ++k)
                    bytes[3 * x + k] = palette[f][k];
            }
            LiDriverScanRGBNat8(driver, LtInt32(y), bytes.data());
        }
        if (colours && LiScreenBufferGetScanRGBFloat(b, y - sub[2], line.data()) == 0) {
            for (size_t i = 0; i < line.size(); ++i)
                bytes[i] = RlFfaaByte(line[i]);
            LiDriverScanRGBNat8(driver, LtInt32(y), bytes.data());
        }
    }
    LiDriverImageEnd(driver);
    LiScreenBufferSet(current);
}

// The weighted variance (n Q - w . S^2) / n^2 of the window's colours,
// taken about their mean so that a flat window gives 0 whatever the
// rounding: what is left of a flat window's deviations (below a millionth
// of a millionth of the window's weighted square) counts as none.
double Variance(const double *colours, size_t width, size_t r0, size_t r1, size_t c0, size_t c1)
{
    const double n = double((r1 - r0 + 1) * (c1 - c0 + 1));
    double mean[3] = {}, Q = 0;
    for (size_t r = r0; r <= r1; ++r)
        for (size_t c = c0; c <= c1; ++c) {
            const double *p = colours + (r * width + c) * 3;
            for (int k = 0; k < 3; ++k)
                mean[k] += p[k];
            Q += RlFfaaQ(p);
        }
    for (double &m : mean)
        m /= n;
    double spread = 0;
    for (size_t r = r0; r <= r1; ++r)
        for (size_t c = c0; c <= c1; ++c) {
            const double *p = colours + (r * width + c) * 3;
            for (int k = 0; k < 3; ++k)
                spread += kRlFfaaWeights[k] * (p[k] - mean[k]) * (p[k] - mean[k]);
        }
    const double V = spread / n;
    return V > kFlat * (Q / n) ? V : 0.0;
}

} // namespace

unsigned char RlFfaaByte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return static_cast<unsigned char>(v * 255 + 0.5);
}

LtStatus RlFfaaSeed(double threshold, LtInt32 updateRgb, LtInt32 updateStencil)
{
    LtScreenBuffer b = LiScreenBufferGet();
    LtNat32 contents = 0, sub[4] = {};
    if (!b || LiScreenBufferCheckContents(b, &contents) || !(contents & LI_SCREEN_BUFFER_MASK))
        return kNoBuffer;
    if (LiScreenBufferGetSubImage(b, sub) || sub[1] <= sub[0] || sub[3] <= sub[2])
        return kRefused;
    const double limit = threshold * threshold;
    const size_t width = sub[1] - sub[0] + 1, height = sub[3] - sub[2] + 1;
    // The colours as read: the marks and the variance image are made
    // from the image as it was, not as it is being painted.
    std::vector<double> colours;
    auto *palette = new (std::nothrow) unsigned char[256][3];
    try {
        colours.resize(width * height * 3);
    } catch (const std::bad_alloc &) {
        delete[] palette;
        return kNoMemory;
    }
    if (!palette)
        return kNoMemory;
    Palette(palette);
    const bool held = RlPostprocessDisplayHeld() != 0;
    LtStatus status = 0;
    double last[3] = {};
    for (size_t y = 0; y < height; ++y) {
        double *row = colours.data() + y * width * 3;
        if (LiScreenBufferGetScanRGBFloat(b, LtNat32(y), row) != 0) {
            // Each pixel that cannot be read counts with the last colour.
            Post(kRefused, 684);
            for (size_t x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    row[3 * x + k] = last[k];
        }
        for (int k = 0; k < 3; ++k)
            last[k] = row[3 * (width - 1) + k];
    }
    std::vector<double> out(width * 3);
    for (size_t y = 0; y < height; ++y) {
        const size_t r0 = y ? y - 1 : 0, r1 = y + 1 < height ? y + 1 : y;
        for (size_t x = 0; x < width; ++x) {
            const size_t c0 = x ? x - 1 : 0, c1 = x + 1 < width ? x + 1 : x;
            const double V = Variance(colours.data(), width, r0, r1, c0, c1);
            const LtNat32 px = sub[0] + LtNat32(x), py = sub[2] + LtNat32(y);
            if (updateStencil && V > limit) {
                LtData flag{};
                if (LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, px, py, &flag) != 0) {
                    Post(kRefused, 684);
                    flag = RlDataNat32(0);
                }
                flag =
                    RlDataNat32((flag.value.n32 | kRlFfaaSeedHigh | kRlFfaaFeature | kRlFfaaSeedLow) & 0xFF);
                if (LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_MASK, px, py, &flag) != 0)
                    Post(kRefused, 685);
            }
            if (updateRgb) {
                const double *c = colours.data() + (y * width + x) * 3;
                double hsv[3] = {}, *o = out.data() + 3 * x;
                const double value = std::sqrt(V);
                if (LiColourRGBFloatToHSV(c, hsv) == 0) {
                    hsv[2] = value;
                    if (LiColourHSVToRGBFloat(hsv, o) != 0)
                        o[0] = o[1] = o[2] = value;
                } else {
                    o[0] = o[1] = o[2] = value;
                }
            }
        }
        if (updateRgb && LiScreenBufferSetScanRGBFloat(b, LtNat32(y), out.data()) != 0) {
            Post(kRefused, 685);
            status = kRefused;
        }
        if (!held && (y % kDisplayEvery == 0 || y + 1 == height))
            Show(b, sub, updateStencil != 0, updateRgb != 0, palette);
    }
    delete[] palette;
    return status;
}
