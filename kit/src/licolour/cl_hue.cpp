// RGB to and from the hue models HLS and HSV, and keeping colours in range
// by desaturating towards their grey.
#include "licolour.h"

#include <algorithm>
#include <cmath>

namespace
{

// The hue in degrees of a colour whose largest channel is hi and smallest
// lo (hi > lo).
double Hue(const double rgb[3], double hi, double lo)
{
    double d = hi - lo;
    double h;
    if (rgb[0] == hi)
        h = (rgb[1] - rgb[2]) / d;
    else if (rgb[1] == hi)
        h = (rgb[2] - rgb[0]) / d + 2;
    else
        h = (rgb[0] - rgb[1]) / d + 4;
    h *= 60;
    // A red-dominant colour with more blue than green comes out negative: (1, 0, 0.5) gives -0.5 *
    // 60 = -30, which becomes 330.
    return h < 0 ? h + 360 : h;
}

// One channel as a function of hue: it climbs from m1 to m2 over 0 to 60, holds until 180, falls
// back by 240 and then rests at m1. Callers shift h by up to 120 either way, so one wrap is enough
// for a hue in [0, 360]: red at hue 300 asks for 420, which wraps to 60 and yields m2.
double HlsValue(double m1, double m2, double h)
{
    if (h > 360)
        h -= 360;
    else if (h < 0)
        h += 360;
    if (h < 60)
        return m1 + (m2 - m1) * h / 60;
    if (h < 180)
        return m2;
    if (h < 240)
        return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

// The ten-digit third used for a colour's grey level.
constexpr double kThird = 0.3333333333;

double Grey(const double rgb[3])
{
    return (rgb[0] + rgb[1] + rgb[2]) * kThird;
}

void Set(double rgb[3], double value)
{
    rgb[0] = rgb[1] = rgb[2] = value;
}

void TowardsGrey(double rgb[3], double grey, double f)
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = grey + (rgb[i] - grey) * f;
}

} // namespace

LtStatus LiColourRGBFloatToHLS(const double rgb[3], double hls[3])
{
    double hi = std::max({rgb[0], rgb[1], rgb[2]});
    double lo = std::min({rgb[0], rgb[1], rgb[2]});
    double l = (hi + lo) / 2;
    hls[1] = l;
    // Leaving here for greys also keeps Hue from dividing by a zero spread.
    if (hi == lo) {
        hls[0] = -1;
        hls[2] = 0;
        return 0;
    }
    double d = hi - lo;
    hls[2] = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    hls[0] = Hue(rgb, hi, lo);
    return 0;
}

LtStatus LiColourHLSToRGBFloat(const double hls[3], double rgb[3])
{
    double h = hls[0], l = hls[1], s = hls[2];
    if (s == 0) {
        Set(rgb, l);
        return 0;
    }
    // m2 and m1 are the largest and smallest channels, placed evenly about l.
    double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    double m1 = 2 * l - m2;
    rgb[0] = HlsValue(m1, m2, h + 120);
    rgb[1] = HlsValue(m1, m2, h);
    rgb[2] = HlsValue(m1, m2, h - 120);
    return 0;
}

LtStatus LiColourRGBFloatToHSV(const double rgb[3], double hsv[3])
{
    double hi = std::max({rgb[0], rgb[1], rgb[2]});
    double lo = std::min({rgb[0], rgb[1], rgb[2]});
    hsv[2] = hi;
    hsv[1] = hi != 0 ? (hi - lo) / hi : 0;
    if (hsv[1] == 0) {
        hsv[0] = -1;
        return 2;
    }
    hsv[0] = Hue(rgb, hi, lo);
    return 0;
}

LtStatus LiColourHSVToRGBFloat(const double hsv[3], double rgb[3])
{
    double h = hsv[0], s = hsv[1], v = hsv[2];
    if (s == 0) {
        Set(rgb, v);
        // The grey is written whichever status is returned.
        return h == -1 ? 0 : 0x40000002;
    }
    // 360 would otherwise land in sector 6, which has no case.
    if (h == 360)
        h = 0;
    h /= 60;
    // i picks the 60-degree sector and f is the position within it. Hue 90 with s = v = 1 gives h
    // = 1.5, i = 1, f = 0.5 and q = 0.5, hence (0.5, 1, 0).
    double i = std::floor(h);
    double f = h - i;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double out[3];
    // A hue below 0 or above 360 (or not a number) falls past every case.
    switch (i >= 0 && i <= 5 ? static_cast<int>(i) : -1) {
    case 0:
        out[0] = v, out[1] = t, out[2] = p;
        break;
    case 1:
        out[0] = q, out[1] = v, out[2] = p;
        break;
    case 2:
        out[0] = p, out[1] = v, out[2] = t;
        break;
    case 3:
        out[0] = p, out[1] = q, out[2] = v;
        break;
    case 4:
        out[0] = t, out[1] = p, out[2] = v;
        break;
    case 5:
        out[0] = v, out[1] = p, out[2] = q;
        break;
    default:
        Set(rgb, -1);
        return 0x40000002;
    }
    std::copy(out, out + 3, rgb);
    return 0;
}

// Scales the distances from grey by one factor, so the channels keep their proportions around it.
// For (-0.2, 0.5, 0.6), g is 0.3 and f = -0.2999 / -0.5 = 0.5998, which brings red to 0.0001 and
// green to about 0.42.
void LiColourClipNonNegative(double rgb[3])
{
    double g = Grey(rgb);
    if (g <= 0.0001) {
        Set(rgb, 0);
        return;
    }
    double f = 1;
    for (int i = 0; i < 3; ++i)
        if (rgb[i] < 0)
            f = std::min(f, (0.0001 - g) / (rgb[i] - g));
    TowardsGrey(rgb, g, f);
}

void LiColourClip(double rgb[3])
{
    double g = Grey(rgb);
    if (g <= 0.0001) {
        Set(rgb, 0);
        return;
    }
    if (g >= 0.9999) {
        Set(rgb, 1);
        return;
    }
    // Starting at 1 leaves a colour already in range essentially unchanged; taking the smallest
    // factor satisfies the channel that is furthest out, and the others with it. The early returns
    // keep g strictly between the two limits, so f stays positive.
    double f = 1;
    for (int i = 0; i < 3; ++i) {
        if (rgb[i] > 1)
            f = std::min(f, (0.9999 - g) / (rgb[i] - g));
        else if (rgb[i] < 0)
            f = std::min(f, (0.0001 - g) / (rgb[i] - g));
    }
    TowardsGrey(rgb, g, f);
}
