// Roof tiles, pattern kind 4: rows of tiles in the surface's s-t
// coordinates, each tile a colour between two tile colours picked by a
// per-tile random value under noise, the gaps between tiles and rows in
// the edge colour with soft edges over the fuzz. Footprint sampling blends
// the tile under the footprint with the neighbour it reaches, mixes in the
// gap by the share of the footprint it covers, and fades toward the mean
// tile colour as the footprint grows.
//
// Eight tile shapes: plain tiles in rows staggered by half a tile (0),
// rounded (1), pointed (2) and bevelled pointed ends (3), and four profiled
// tiles whose lit cross-section shades the colour and raises the row end:
// ribbed (4), S-curved (5), barrel (6) and double-ribbed (7). The random
// values come
// from a generator of the record's own seeded with 23, so that creating a
// pattern restarts no other user's sequence of the kit's shared generator.
#include "sh_pipe.h"
#include "si_pattn.h"
#include "si_ray.h"
#include "si_noise.h"
#include "si_utils.h"
#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const RlPatternKind *RlRoofTilesKind(void);
double RlRoofTilesGapArea(const void *record, double x0, double x1, double y0, double y1);
double RlRoofTilesPitch(const void *record, bool alongS);
const RlPatternKind *RlBrickBondsKind(void);
double RlBrickBondsGapShare(const void *record, double ulo, double uhi, double vlo, double vhi);

namespace
{

constexpr LtStatus kRefused = 2, kBadPattern = 0x20000012;
constexpr int kRandomCount = 127;

struct RlRoofTiles;
// A shape's three operations: tile colour and coverage at a point, the
// share of a footprint on the tile under its centre (with a point on the
// neighbour it reaches), and the share of a rectangle that is gap.
typedef double (*PointColourFunc)(double x, double y, const RlRoofTiles &r, double *colour, bool wantCoverage,
                                  double fade);
typedef double (*ShareFunc)(double cx, double cy, double dx, double dy, double fade, const RlRoofTiles &r,
                            double *neighbour);
typedef double (*GapFunc)(double x0, double x1, double y0, double y1, const RlRoofTiles &r);

struct RlRoofTiles
{
    double rowPitch, tilePitch, invRowPitch, invTilePitch;
    double rowGap, tileGap, rowBand, halfWidth, aspect, pointSlope;
    double sideInRamp[2], sideOutRamp[2], endOutRamp[2], endInRamp[2];
    double variationFrequency;
    double scale;
    LtInt32 pattern;
    double tileLength, tileWidth, tileThickness;
    double tileColour1[3], tileColour2[3], edgeColour[3];
    double fuzz, colourVariation, variationScale;
    double blendStart, sharpLimit, meanLimit, neighbourStart, meanFade, sharpFade, neighbourFade;
    double minWidthS, minWidthT;
    double meanColour[3];
    double randomValues[kRandomCount];
    PointColourFunc pointColour;
    ShareFunc share;
    GapFunc gap;
};

double Frac(double u)
{
    return u - std::floor(u);
}

double Mod2(double u)
{
    return u - 2 * std::floor(u / 2);
}

// A tile's random value; identifiers come from 64-bit floors held inside
// the range of an int64, so huge coordinates never overflow them.
double RandomOf(const RlRoofTiles &r, double id)
{
    if (!(id == id))
        id = 0;
    id = std::clamp(id, -9.2e18, 9.2e18);
    const int64_t n = int64_t(id) % kRandomCount;
    return r.randomValues[n < 0 ? n + kRandomCount : n];
}

double Ramp(const double *ramp, double u)
{
    return LiSmoothStep(ramp[0], ramp[1], u);
}

void TileColour(const RlRoofTiles &r, double value, double x, double y, double fade, double *colour)
{
    const double v = RlNoise2Perturb(value, x, y, r.variationFrequency, r.colourVariation * fade);
    for (int i = 0; i < 3; ++i)
        colour[i] = r.tileColour2[i] + (r.tileColour1[i] - r.tileColour2[i]) * v;
}

// Plain tiles, odd rows shifted by half a tile.
double PlainPoint(double x, double y, const RlRoofTiles &r, double *colour, bool wantCoverage, double fade)
{
    const double y2 = y / 2, fy = Frac(y2);
    double ty, id;
    if (fy < 0.5) {
        ty = 2 * fy;
        id = std::floor(x) + 460 * std::floor(y2);
    } else {
        ty = 2 * (fy - 0.5);
        x -= 0.5;
        id = std::floor(x) + 460 * std::floor(y2) + 230;
    }
    const double tx = Frac(x);
    TileColour(r, RandomOf(r, id), x, y2, fade, colour);
    if (!wantCoverage)
        return 0;
    return Ramp(r.sideInRamp, tx) * (1 - Ramp(r.sideOutRamp, tx)) * Ramp(r.endInRamp, ty) *
           (1 - Ramp(r.endOutRamp, ty));
}

// How a footprint of size dx × dy at (tx, ty) inside a tile splits between
// the tile and the nearest side it reaches: the share, the axis crossed
// (true for s) and the signed offset towards the neighbour.
struct ShareRule
{
    double share = 1, offset = 0;
    bool alongS = false;
};

ShareRule NeighbourShareRule(double tx, double ty, double dx, double dy)
{
    const double hx = dx / 2, hy = dy / 2;
    ShareRule s;
    if (ty < hy)
        s.share = (hy + ty) / dy, s.offset = -s.share;
    if (ty > 1 - hy && (1 - ty + hy) / dy < s.share)
        s.share = (1 - ty + hy) / dy, s.offset = s.share;
    if (tx < hx && (hx + tx) / dx < s.share)
        s.share = (hx + tx) / dx, s.offset = -s.share, s.alongS = true;
    if (tx > 1 - hx && (1 - tx + hx) / dx < s.share)
        s.share = (1 - tx + hx) / dx, s.offset = s.share, s.alongS = true;
    return s;
}

double PlainShare(double cx, double cy, double dx, double dy, double, const RlRoofTiles &, double *neighbour)
{
    double ry = Mod2(cy), x = cx;
    if (ry >= 1) {
        x = cx - 0.5;
        if (ry > 1)
            ry -= 1;
    }
    const ShareRule s = NeighbourShareRule(Frac(x), ry, dx, dy);
    if (s.share < 1) {
        neighbour[0] = s.alongS ? cx + s.offset : cx;
        neighbour[1] = s.alongS ? cy : cy + s.offset;
    }
    return s.share;
}

// The length of [a, b] that lies in gaps of the given share at the start
// of each unit (the whole test at a when the range is thinner than 1e-6).
double GapLength(double a, double b, double duty)
{
    if (b - a > 1e-6)
        return LiRectWaveIntegration(a, b, duty);
    return Frac(a) < duty ? 1 : 0;
}

double PlainGap(double x0, double x1, double y0, double y1, const RlRoofTiles &r)
{
    const double D = r.tileGap, G = r.rowGap;
    x0 += D / 2, x1 += D / 2, y0 += G / 2, y1 += G / 2;
    double gy, ye, Y;
    if (y1 - y0 > 1e-6) {
        gy = LiRectWaveIntegration(y0, y1, G);
        ye = 2 * LiRectWaveIntegration((y0 - G) / 2, (y1 - G) / 2, (1 - G) / 2);
        Y = y1 - y0;
    } else {
        Y = 1;
        if (Frac(y0) < G)
            gy = 1, ye = 0;
        else if (Mod2(y0) < 1)
            gy = 0, ye = 1;
        else
            gy = 0, ye = 0;
    }
    const double yo = std::clamp(Y - gy - ye, 0.0, Y);
    const double gxe = ye > 0 ? GapLength(x0, x1, D) : 0;
    const double gxo = yo > 0 ? GapLength(x0 - 0.5, x1 - 0.5, D) : 0;
    const double X = x1 - x0 > 1e-6 ? x1 - x0 : 1;
    return (gy * X + gxe * ye + gxo * yo) / (Y * X);
}

// Staggered rows of shapes 1 to 3: the row under (x, y), its position
// across (tx) and along (ty) the tile, with x shifted by half a tile in odd
// rows.
struct StaggeredRow
{
    double x, y2, tx, ty, tri, r;
    bool even;
};

StaggeredRow Staggered(double x, double y)
{
    StaggeredRow w;
    w.y2 = y / 2;
    const double fy = Frac(w.y2);
    w.even = fy < 0.5;
    w.ty = w.even ? 2 * fy : 2 * (fy - 0.5);
    w.x = w.even ? x : x - 0.5;
    w.tx = Frac(w.x);
    w.tri = w.tx <= 0.5 ? w.tx : 1 - w.tx;
    w.r = w.even ? 0 : 1;
    return w;
}

double StaggeredId(const StaggeredRow &w, double r, double k)
{
    return std::floor(w.x) + 230 * (r + 2 * std::floor(w.y2)) + k;
}

double Side(const RlRoofTiles &r, double u)
{
    return Ramp(r.sideInRamp, u) * (1 - Ramp(r.sideOutRamp, u));
}

// Where the rounded end of shape 1 begins along the row.
double RoundStart(const RlRoofTiles &r)
{
    return 1 - (r.halfWidth + r.rowGap);
}

double RoundRadius(const RlRoofTiles &r, double tx, double ty)
{
    const double u = (tx - 0.5) * r.aspect, v = ty - RoundStart(r);
    return std::sqrt(u * u + 2 * v * v);
}

double RoundedPoint(double x, double y, const RlRoofTiles &r, double *colour, bool wantCoverage, double fade)
{
    const StaggeredRow w = Staggered(x, y);
    double nx = w.x, row = w.r, k = 0, coverage;
    if (w.ty <= RoundStart(r)) {
        coverage = Side(r, w.tx);
    } else {
        double rho = RoundRadius(r, w.tx, w.ty);
        if (!wantCoverage)
            rho -= r.rowGap / 2;
        if (rho < r.endInRamp[1]) {
            coverage = 1 - Ramp(r.endInRamp, rho);
        } else {
            // The tile of the next row that shows between two rounded ends.
            if (w.even)
                nx = w.x - 0.5, k = w.tx < 0.5 ? -1 : 0;
            else
                nx = w.x + 0.5, k = w.tx > 0.5 ? 1 : 0;
            row += 1;
            coverage = Side(r, Frac(w.tx + 0.5)) * Ramp(r.endOutRamp, rho);
        }
    }
    TileColour(r, RandomOf(r, StaggeredId(w, row, k)), nx, w.y2, fade, colour);
    return wantCoverage ? coverage : 0;
}

// The row under a footprint's centre for the staggered shapes' shares: the
// position across the row and the tile position of the shifted centre.
void StaggeredCentre(double cx, double cy, double *tx, double *ry)
{
    double y = Mod2(cy), x = cx;
    if (y >= 1) {
        x = cx - 0.5;
        if (y > 1)
            y -= 1;
    }
    *tx = Frac(x), *ry = y;
}

double RoundedShare(double cx, double cy, double dx, double dy, double, const RlRoofTiles &r,
                    double *neighbour)
{
    double tx, ry;
    StaggeredCentre(cx, cy, &tx, &ry);
    const double c = RoundStart(r);
    if (ry >= c) {
        const double size = std::max(dx, dy), rho = RoundRadius(r, tx, ry);
        const double share =
            std::max(0.0, ((r.endInRamp[1] + r.endOutRamp[1]) / 2 - (rho - size / 2)) / size);
        neighbour[0] = cx, neighbour[1] = cy + 0.4;
        return share;
    }
    const ShareRule s = NeighbourShareRule(tx, c > 0 ? ry / c : 0, dx, dy);
    if (!s.alongS)
        return 1;
    neighbour[0] = cx + s.offset, neighbour[1] = cy;
    return s.share;
}

// Distance along the row above the V line of shapes 2 and 3.
double AboveV(const RlRoofTiles &r, double ty, double tri)
{
    return ty - r.pointSlope * tri;
}

double VCoverage(const RlRoofTiles &r, double e)
{
    return 1 - (1 - Ramp(r.endOutRamp, e)) * (1 - Ramp(r.endOutRamp, -e));
}

double PointedPoint(double x, double y, const RlRoofTiles &r, double *colour, bool wantCoverage, double fade)
{
    const StaggeredRow w = Staggered(x, y);
    const double e = AboveV(r, w.ty, w.tri);
    double nx = w.x, row = w.r, k = 0;
    if (e > 0) {
        if (w.even)
            nx = w.x - 0.5, k = w.tx < 0.5 ? -1 : 0;
        else
            nx = w.x + 0.5, k = w.tx > 0.5 ? 1 : 0;
        row += 1;
    }
    TileColour(r, RandomOf(r, StaggeredId(w, row, k)), nx, w.y2, fade, colour);
    return wantCoverage ? VCoverage(r, e) : 0;
}

// The share of a footprint of the given size on the near side of the V
// line at distance e, with the point across it.
double VShare(double cx, double cy, double tx, double ry, double e, double size, double *neighbour)
{
    if (std::fabs(e) >= size / 2)
        return 1;
    const double share = (std::fabs(e) + size / 2) / size;
    if (share < 1) {
        if (e >= 0)
            neighbour[0] = cx - tx + 0.5, neighbour[1] = cy - ry;
        else
            neighbour[0] = cx - tx + (tx >= 0.5 ? 1 : 0), neighbour[1] = cy + 1 - ry;
    }
    return share;
}

double PointedShare(double cx, double cy, double dx, double dy, double, const RlRoofTiles &r,
                    double *neighbour)
{
    double tx, ry;
    StaggeredCentre(cx, cy, &tx, &ry);
    const double tri = tx <= 0.5 ? tx : 1 - tx;
    return VShare(cx, cy, tx, ry, AboveV(r, ry, tri), std::max(dx, dy), neighbour);
}

double BevelledPoint(double x, double y, const RlRoofTiles &r, double *colour, bool, double fade)
{
    const StaggeredRow w = Staggered(x, y);
    const double e = AboveV(r, w.ty, w.tri);
    double coverage = VCoverage(r, e);
    if (e > r.endOutRamp[0])
        coverage *= 1 - Ramp(r.sideOutRamp, w.tri);
    double row = w.r, k;
    if (e >= 0) {
        k = w.tx > 0.5 ? 1 : 0;
    } else {
        k = w.even ? 0 : 1;
        row -= 1;
    }
    TileColour(r, RandomOf(r, StaggeredId(w, row, k)), x, w.y2, fade, colour);
    return coverage;
}

double BevelledShare(double cx, double cy, double dx, double dy, double, const RlRoofTiles &r,
                     double *neighbour)
{
    double tx, ry;
    StaggeredCentre(cx, cy, &tx, &ry);
    const double tri = tx <= 0.5 ? tx : 1 - tx, e = AboveV(r, ry, tri), size = std::max(dx, dy);
    const double vShare = std::fabs(e) < size / 2 ? (std::fabs(e) + size / 2) / size : 1;
    const double sideShare = e > 0 ? ((0.5 - tri) + size / 2) / size : 1;
    if (sideShare <= vShare && sideShare < 1) {
        neighbour[0] = cx - tx + (tx <= 0.5 ? 1 : 0), neighbour[1] = cy + 1 - ry;
        return sideShare;
    }
    return VShare(cx, cy, tx, ry, e, size, neighbour);
}

// The lit cross-section of shapes 4 to 7: the shade tends to 0.9 as the
// footprint grows (fade toward 0).
void Shade(double *colour, double p, double fade)
{
    const double shade = p + (1 - fade) * (0.9 - p);
    for (int i = 0; i < 3; ++i)
        colour[i] *= shade;
}

double RowCoverage(const RlRoofTiles &r, double yp)
{
    const double ty = Frac(yp);
    return Ramp(r.endInRamp, ty) * (1 - Ramp(r.endOutRamp, ty));
}

// Offset o and shade p of the ribbed cross-section at u across half a tile
// (u exactly 0.2 takes the rising ramp's value).
void RibProfile(double u, double *o, double *p)
{
    if (u <= 0.1 || u >= 0.4)
        *o = 1, *p = 0.774;
    else if (u > 0.1 && u < 0.2)
        *o = (0.2 - u) * 10, *p = 0.26;
    else if (u > 0.2 && u < 0.3)
        *o = 0, *p = 0.86;
    else
        *o = (u - 0.3) * 10, *p = 0.97;
}

double HalfTile(double x)
{
    const double u = Frac(x);
    return u > 0.5 ? u - 0.5 : u;
}

double RibbedPoint(double x, double y, const RlRoofTiles &r, double *colour, bool, double fade)
{
    if (Mod2(y) < 1)
        x += 0.5;
    double o, p;
    RibProfile(HalfTile(x), &o, &p);
    const double yp = y + 0.05 * o;
    if (Frac(yp) > 0.05 * o)
        x += Mod2(yp) >= 1 ? 0.5 : -0.5;
    TileColour(r, RandomOf(r, std::floor(x) + 460 * std::floor(yp)), x, yp, fade, colour);
    Shade(colour, p, fade);
    return RowCoverage(r, yp);
}

// Height h and slope of the S-curved cross-section at tx across the tile.
double WaveHeight(double tx, double *slope)
{
    if (tx < 0.5) {
        if (tx <= 1e-6) {
            *slope = 0;
            return 0;
        }
        const double q = std::pow(tx, 0.7);
        *slope = std::cos(5.15 * q) * q * 0.2288 / tx;
        return std::sin(5.1 * q);
    }
    const double q = std::pow(1 - tx, 0.7);
    *slope = 0.13 * M_PI * std::cos(2 * M_PI * tx);
    return -std::sin(5.1 * q);
}

double WavePoint(double x, double y, const RlRoofTiles &r, double *colour, bool, double fade)
{
    double slope;
    const double h = WaveHeight(Frac(x), &slope), yp = y + 0.065 * (h + 1);
    TileColour(r, RandomOf(r, std::floor(x) + 460 * std::floor(yp)), x, yp, fade, colour);
    Shade(colour, 0.707 * (1 - slope) / std::sqrt(1 + slope * slope), fade);
    return RowCoverage(r, yp);
}

// Height and shade of a round profile from its slope; a slope at the very
// foot of an arc (height 0) is taken as flat.
double ArcShade(double slope)
{
    return (0.86 + 0.5 * slope) / std::sqrt(1 + slope * slope);
}

double BarrelHeight(double tx, double *p, double fade)
{
    double h = 0;
    if (tx >= 0.65) {
        *p = 0.86;
        return 0;
    }
    if (tx <= 1e-6) {
        *p = 0;
    } else {
        h = std::sqrt((0.65 - tx) * tx);
        *p = ArcShade(h > 0 ? (0.325 - tx) * 0.5 / h : 0);
    }
    *p = std::max(*p, 0.35 + 0.25 * fade);
    return h;
}

double BarrelPoint(double x, double y, const RlRoofTiles &r, double *colour, bool, double fade)
{
    double p;
    const double h = BarrelHeight(Frac(x), &p, fade), yp = y + 0.5 * h;
    TileColour(r, RandomOf(r, std::floor(x) + 460 * std::floor(yp)), x, yp, fade, colour);
    Shade(colour, p, fade);
    return RowCoverage(r, yp);
}

double DoubleRibHeight(double tx, double *p, double fade)
{
    const double u = tx > 0.5 ? 1 - tx : tx;
    double h = 0, slope = 0;
    if (u >= 0.17 && u <= 0.33) {
        *p = 0.86;
    } else {
        if (u < 0.17) {
            h = std::sqrt(0.17 * 0.17 - u * u);
            slope = h > 0 ? -0.35 * u / h : 0;
        } else {
            const double v = 0.5 - u;
            h = std::sqrt(0.17 * 0.17 - v * v);
            slope = h > 0 ? 0.35 * v / h : 0;
        }
        *p = ArcShade(tx > 0.5 ? -slope : slope);
    }
    *p = std::max(*p, 0.35 + 0.25 * fade);
    return h;
}

double DoubleRibPoint(double x, double y, const RlRoofTiles &r, double *colour, bool, double fade)
{
    double p;
    const double h = DoubleRibHeight(Frac(x), &p, fade), yp = y + 0.35 * h;
    if (Frac(yp / 2) < 0.5)
        x += 0.5;
    TileColour(r, RandomOf(r, std::floor(x) + 460 * std::floor(yp)), x, yp, fade, colour);
    Shade(colour, p, fade);
    return RowCoverage(r, yp);
}

// The row offset a profiled shape adds to y at fx across the tile, for its
// neighbour share.
double ProfileOffset(LtInt32 pattern, double fx)
{
    double a, b;
    switch (pattern) {
    case 4:
        RibProfile(HalfTile(fx), &a, &b);
        return 0.05 * a;
    case 5:
        return 0.065 * WaveHeight(fx, &a);
    case 6:
        return 0.5 * BarrelHeight(fx, &a, 1);
    default:
        return 0.35 * DoubleRibHeight(fx, &a, 1);
    }
}

// The footprint's share on the tile under its centre for the profiled
// shapes: a row end or tile side, or a crease of the cross-section that
// the footprint reaches first.
double ProfiledShare(double cx, double cy, double dx, double dy, double fade, const RlRoofTiles &r,
                     double *neighbour)
{
    static const double kRibbed[] = {0.5, 0.1, 0.2, 0.3, 0.4, 0.9, 0.8, 0.7, 0.6};
    static const double kDoubleRib[] = {0.5, 0.17, 0.83, 0.33, 0.67};
    static const double kMiddle[] = {0.5}, kBarrel[] = {0.65};
    const double *creases = nullptr;
    int count = 0;
    double cap = 0.98;
    switch (r.pattern) {
    case 4:
        creases = kRibbed, count = fade > 0.1 ? 9 : 1, cap = fade > 0.1 ? 0.098 : 0.48;
        break;
    case 5:
        creases = kMiddle, count = fade > 0 ? 1 : 0, cap = fade > 0 ? 0.48 : 0.98;
        break;
    case 6:
        creases = kBarrel, count = fade > 0 ? 1 : 0, cap = fade > 0 ? 0.348 : 0.98;
        break;
    default:
        creases = kDoubleRib, count = fade > 0 ? 5 : 1, cap = fade > 0 ? 0.158 : 0.48;
        break;
    }
    const double ix = std::floor(cx), fx = cx - ix, yp = cy + ProfileOffset(r.pattern, fx), hx = dx / 2;
    const double step = std::min(hx, cap);
    const ShareRule base = NeighbourShareRule(fx, Frac(yp), dx, dy);
    double best = base.share;
    bool crease = false;
    for (int i = 0; i < count; ++i) {
        const double distance = std::fabs(creases[i] - fx);
        if (distance < hx && (distance + hx) / dx < best) {
            best = (distance + hx) / dx, crease = true;
            neighbour[0] = ix + creases[i] + (fx >= creases[i] ? -step : step), neighbour[1] = yp;
        }
    }
    if (!crease && base.share < 1) {
        if (!base.alongS)
            neighbour[0] = cx, neighbour[1] = yp + base.offset;
        else
            neighbour[0] = base.offset <= 0 ? ix - step : ix + 1 + step, neighbour[1] = yp;
    }
    return best;
}

// Gap areas of shapes 1 to 7. Within one row the gap is a few regions
// between a lower and an upper boundary over a range across the tile, each
// boundary a line or an elliptical arc y = p + q x + k √(R² − (a (x − c))²)
// (0 under the root outside the arc), so the area inside a rectangle is
// integrated in closed form: every boundary is split where it is not
// monotone and where it crosses the rectangle's lower and upper edges, and
// each piece is a rectangle, a trapezoid or an elliptical segment.
struct Boundary
{
    double p = 0, q = 0, k = 0, R = 0, a = 1, c = 0;
};

Boundary Level(double p)
{
    Boundary b;
    b.p = p;
    return b;
}

Boundary Line(double p, double q)
{
    Boundary b;
    b.p = p, b.q = q;
    return b;
}

Boundary Arc(double p, double k, double R, double a, double c)
{
    Boundary b;
    b.p = p, b.k = k, b.R = R, b.a = a, b.c = c;
    return b;
}

double ArcRoot(const Boundary &b, double x)
{
    const double v = b.a * (x - b.c);
    return std::sqrt(std::max(0.0, b.R * b.R - v * v));
}

double Height(const Boundary &b, double x)
{
    return b.p + b.q * x + (b.k != 0 ? b.k * ArcRoot(b, x) : 0);
}

// An antiderivative of the boundary.
double Primitive(const Boundary &b, double x)
{
    double sum = b.p * x + b.q * x * x / 2;
    if (b.k != 0 && b.R > 0) {
        const double v = std::clamp(b.a * (x - b.c), -b.R, b.R);
        sum += b.k / b.a * 0.5 *
               (v * std::sqrt(std::max(0.0, b.R * b.R - v * v)) + b.R * b.R * std::asin(v / b.R));
    }
    return sum;
}

// Where a boundary monotone over [x0, x1] reaches the level y, if it
// crosses it strictly inside.
bool Crossing(const Boundary &b, double x0, double x1, double y, double *x)
{
    const double h0 = Height(b, x0), h1 = Height(b, x1);
    if (!((h0 < y && y < h1) || (h1 < y && y < h0)))
        return false;
    if (b.k == 0) {
        *x = (y - b.p) / b.q;
    } else {
        const double w = (y - b.p) / b.k, v = std::sqrt(std::max(0.0, b.R * b.R - w * w)) / b.a;
        *x = (x0 + x1) / 2 < b.c ? b.c - v : b.c + v;
    }
    *x = std::clamp(*x, x0, x1);
    return true;
}

// ∫ clamp(boundary, y0, y1) dx over [x0, x1].
double ClampedIntegral(const Boundary &b, double x0, double x1, double y0, double y1)
{
    double cuts[8];
    int n = 0;
    cuts[n++] = x0;
    if (b.k != 0 && b.R > 0)
        for (double x : {b.c - b.R / b.a, b.c, b.c + b.R / b.a})
            if (x > x0 && x < x1)
                cuts[n++] = x;
    cuts[n++] = x1;
    double points[16];
    int m = 0;
    for (int i = 0; i + 1 < n; ++i) {
        points[m++] = cuts[i];
        double at[2];
        int found = 0;
        for (double y : {y0, y1}) {
            double x;
            if (Crossing(b, cuts[i], cuts[i + 1], y, &x))
                at[found++] = x;
        }
        if (found == 2 && at[0] > at[1])
            std::swap(at[0], at[1]);
        for (int j = 0; j < found; ++j)
            points[m++] = at[j];
    }
    points[m++] = x1;
    double sum = 0;
    for (int i = 0; i + 1 < m; ++i) {
        const double a = points[i], c = points[i + 1];
        if (c <= a)
            continue;
        const double mid = Height(b, (a + c) / 2);
        if (mid <= y0)
            sum += y0 * (c - a);
        else if (mid >= y1)
            sum += y1 * (c - a);
        else
            sum += Primitive(b, c) - Primitive(b, a);
    }
    return sum;
}

// One gap region of a row: over [x0, x1] across the tile, between two
// boundaries with lower ≤ upper.
struct GapRegion
{
    double x0, x1;
    Boundary lower, upper;
};

constexpr int kMostRegions = 24;

// Ramp midpoints: where hard edges would lie.
double Middle(const double *ramp)
{
    return (ramp[0] + ramp[1]) / 2;
}

// The offset a profiled shape adds to a row at tx across the tile, as
// boundaries over the pieces where it is one line or arc; negated (the gap
// lies at y = n − offset).
int ProfilePieces(LtInt32 pattern, double x0[], double x1[], Boundary minusOffset[])
{
    switch (pattern) {
    case 4: {
        // o over each half tile: 1, falling to 0, 0, rising to 1, 1.
        static const double kEdges[] = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
        static const double kStart[] = {1, 2, 0, -3, 1}, kSlope[] = {0, -10, 0, 10, 0};
        int n = 0;
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 5; ++i, ++n) {
                const double shift = 0.5 * half;
                x0[n] = kEdges[i] + shift, x1[n] = kEdges[i + 1] + shift;
                minusOffset[n] = Line(-0.05 * (kStart[i] - kSlope[i] * shift), -0.05 * kSlope[i]);
            }
        return n;
    }
    case 6:
        x0[0] = 0, x1[0] = 1;
        minusOffset[0] = Arc(0, -0.5, 0.325, 1, 0.325);
        return 1;
    case 7: {
        static const double kEdges[] = {0, 0.25, 0.75, 1}, kCentres[] = {0, 0.5, 1};
        for (int i = 0; i < 3; ++i) {
            x0[i] = kEdges[i], x1[i] = kEdges[i + 1];
            minusOffset[i] = Arc(0, -0.35, 0.17, 1, kCentres[i]);
        }
        return 3;
    }
    default:
        return 0;
    }
}

// The gap regions of a row of the given parity, in the row's own tile
// coordinates (tx across the tile, ty along the row, both in [0, 1]).
int RowGapRegions(const RlRoofTiles &r, GapRegion out[kMostRegions])
{
    int n = 0;
    auto add = [&](double x0, double x1, Boundary lower, Boundary upper) {
        if (x1 > x0 && n < kMostRegions)
            out[n++] = GapRegion{x0, x1, lower, upper};
    };
    switch (r.pattern) {
    case 1: {
        // Side gaps below the rounded end; above it the ring between the
        // end and the next row's tile, and that tile's side gap.
        const double sI = Middle(r.sideInRamp), sO = Middle(r.sideOutRamp), c = RoundStart(r);
        const Boundary inner = Arc(c, M_SQRT1_2, Middle(r.endInRamp), r.aspect, 0.5);
        const Boundary outer = Arc(c, M_SQRT1_2, Middle(r.endOutRamp), r.aspect, 0.5);
        add(0, std::min(sI, 1.0), Level(0), Level(c));
        add(std::max(sO, 0.0), 1, Level(0), Level(c));
        add(0, 1, inner, outer);
        add(std::max(0.0, 0.5 - sI), std::min(1.0, 0.5 + sI), outer, Level(1));
        break;
    }
    case 2:
    case 3: {
        // The band about the V line; shape 3 also the bevelled sides above
        // it near the tile's middle.
        const double E = Middle(r.endOutRamp), P = r.pointSlope;
        const double bevel = r.pattern == 3 ? std::clamp(Middle(r.sideOutRamp), 0.0, 0.5) : 0.5;
        add(0, bevel, Line(-E, P), Line(E, P));
        add(bevel, 0.5, Line(-E, P), Level(1));
        add(0.5, 1 - bevel, Line(P - E, -P), Level(1));
        add(1 - bevel, 1, Line(P - E, -P), Line(P + E, -P));
        break;
    }
    default: {
        // A row gap about each row end, raised by the cross-section.
        const double gI = Middle(r.endInRamp), gO = Middle(r.endOutRamp);
        double x0[10], x1[10];
        Boundary minus[10];
        const int pieces = ProfilePieces(r.pattern, x0, x1, minus);
        for (int i = 0; i < pieces; ++i) {
            Boundary b = minus[i];
            Boundary lo1 = b, hi1 = b, lo2 = b, hi2 = b;
            lo1.p += gO - 1, hi1.p += gI, lo2.p += gO, hi2.p += 1 + gI;
            add(x0[i], x1[i], lo1, hi1);
            add(x0[i], x1[i], lo2, hi2);
        }
        break;
    }
    }
    return n;
}

// The gap length at tx of the S-curved shape inside [y0, y1] of a row.
double WaveGapLength(const RlRoofTiles &r, double tx, double y0, double y1)
{
    double slope;
    const double offset = 0.065 * (WaveHeight(tx, &slope) + 1);
    const double gI = Middle(r.endInRamp), gO = Middle(r.endOutRamp);
    double sum = 0;
    for (double base : {gO - 1, gO}) {
        const double lo = std::max(y0, base - offset), hi = std::min(y1, base + (1 - gO + gI) - offset);
        sum += std::max(0.0, hi - lo);
    }
    return sum;
}

// Gap area inside [x0, x1] × [y0, y1] of one row, all within [0, 1].
double RowGapArea(const RlRoofTiles &r, double x0, double x1, double y0, double y1)
{
    if (r.pattern == 5) {
        // No closed form for the S curve: ten steps across the portion.
        const double step = x1 > x0 ? (x1 - x0) / 10 : 1e-6;
        double sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += step * WaveGapLength(r, x0 + i * step, y0, y1);
        return sum;
    }
    GapRegion regions[kMostRegions];
    const int n = RowGapRegions(r, regions);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const GapRegion &g = regions[i];
        const double a = std::max(g.x0, x0), b = std::min(g.x1, x1);
        if (b > a)
            sum += ClampedIntegral(g.upper, a, b, y0, y1) - ClampedIntegral(g.lower, a, b, y0, y1);
    }
    return sum;
}

// A range cut at whole units: a first part, whole units (counted, even and
// odd apart) and a last part, each within [0, 1] of its unit.
struct UnitPiece
{
    double lo, hi, count;
    bool even;
};

int UnitPieces(double lo, double hi, UnitPiece out[4])
{
    const double n0 = std::floor(lo), n1 = std::floor(hi);
    auto even = [](double n) { return std::fmod(std::fabs(n), 2) < 1; };
    if (n0 == n1) {
        out[0] = {lo - n0, hi - n0, 1, even(n0)};
        return 1;
    }
    int k = 0;
    out[k++] = {lo - n0, 1, 1, even(n0)};
    const double whole = n1 - n0 - 1;
    if (whole > 0) {
        // Of the whole units n0 + 1 .. n1 − 1, those of n0 + 1's parity.
        const double first = std::ceil(whole / 2);
        out[k++] = {0, 1, first, !even(n0)};
        if (whole - first > 0)
            out[k++] = {0, 1, whole - first, even(n0)};
    }
    if (hi > n1)
        out[k++] = {0, hi - n1, 1, even(n1)};
    return k;
}

// How far a row's tiles are shifted along x: odd rows of the staggered
// shapes, even rows of the ribbed one.
double RowShift(const RlRoofTiles &r, bool even)
{
    if (r.pattern >= 1 && r.pattern <= 3)
        return even ? 0 : 0.5;
    if (r.pattern == 4)
        return even ? 0.5 : 0;
    return 0;
}

// Smallest extent a gap-area rectangle is given, so that a footprint of no
// width reads the outline at its position.
constexpr double kThinnest = 1e-9;

double ShapeGap(double x0, double x1, double y0, double y1, const RlRoofTiles &r)
{
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)))
        return 0;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    if (x1 - x0 < kThinnest)
        x0 -= kThinnest / 2, x1 = x0 + kThinnest;
    if (y1 - y0 < kThinnest)
        y0 -= kThinnest / 2, y1 = y0 + kThinnest;
    UnitPiece rows[4];
    const int rowCount = UnitPieces(y0, y1, rows);
    double sum = 0;
    for (int i = 0; i < rowCount; ++i) {
        const double shift = RowShift(r, rows[i].even);
        UnitPiece tiles[4];
        const int tileCount = UnitPieces(x0 - shift, x1 - shift, tiles);
        for (int j = 0; j < tileCount; ++j)
            sum += rows[i].count * tiles[j].count *
                   RowGapArea(r, tiles[j].lo, tiles[j].hi, rows[i].lo, rows[i].hi);
    }
    return std::clamp(sum / ((y1 - y0) * (x1 - x0)), 0.0, 1.0);
}

void InstallShape(RlRoofTiles &r)
{
    static const PointColourFunc kPoints[8] = {PlainPoint,  RoundedPoint, PointedPoint, BevelledPoint,
                                               RibbedPoint, WavePoint,    BarrelPoint,  DoubleRibPoint};
    static const ShareFunc kShares[8] = {PlainShare,    RoundedShare,  PointedShare,  BevelledShare,
                                         ProfiledShare, ProfiledShare, ProfiledShare, ProfiledShare};
    const LtInt32 shape = r.pattern >= 0 && r.pattern <= 7 ? r.pattern : 0;
    r.pointColour = kPoints[shape];
    r.share = kShares[shape];
    r.gap = shape == 0 ? PlainGap : ShapeGap;
}

LtStatus Reset(void *record)
{
    if (!record)
        return kRefused;
    RlRoofTiles &r = *static_cast<RlRoofTiles *>(record);
    if (r.pattern < 0 || r.pattern > 7)
        return kBadPattern;
    const double b = r.scale, e = r.tileLength, w = r.tileWidth, c = r.tileThickness, m = r.fuzz;
    const double d = b * c, lo = (1 - m) / 2, hi = (1 + m) / 2;
    double f = b * (e + c), l = b * (w + c);
    r.rowGap = d / f;
    r.tileGap = 0.2 * d / l;
    r.rowBand = r.rowGap;
    r.aspect = l / f;
    r.halfWidth = r.pointSlope = 0;
    for (double *ramp : {r.sideInRamp, r.sideOutRamp, r.endOutRamp, r.endInRamp})
        ramp[0] = ramp[1] = 0;
    auto sideRamps = [&] {
        r.sideInRamp[0] = 0.2 * d * lo / l, r.sideInRamp[1] = 0.2 * d * hi / l;
        r.sideOutRamp[0] = (l - 0.2 * d * hi) / l, r.sideOutRamp[1] = (l - 0.2 * d * lo) / l;
    };
    switch (r.pattern) {
    case 1: {
        sideRamps();
        const double r1 = (b * w - d * m) / 2, r2 = (b * w + d * m) / 2;
        r.endInRamp[0] = r1 / f, r.endInRamp[1] = r2 / f;
        r.endOutRamp[0] = (r1 + d) / f, r.endOutRamp[1] = (r2 + d) / f;
        r.halfWidth = (b * w / 2) / f;
        r.aspect = (0.2 * d + b * w) / f;
        break;
    }
    case 2: {
        const double k = e / w, c2 = (2 * c / k) * std::sqrt(k * k + 1);
        f = b * (e + k * c2);
        l = b * (w + c2);
        r.tileGap = d / l;
        r.aspect = l / f;
        r.pointSlope = 2;
        r.endOutRamp[0] = b * k * c2 * lo / f, r.endOutRamp[1] = b * k * c2 * hi / f;
        break;
    }
    case 3: {
        const double hw = w / 2, S = (2 * e - std::sqrt(hw * hw + e * e)) / 3, k = S / hw;
        const double c3 = 2 * c * std::sqrt(k * k + 1);
        f = b * (e + c3);
        r.tileGap = d / l;
        r.aspect = l / f;
        r.pointSlope = S * r.aspect / hw;
        r.endOutRamp[0] = b * c3 * lo / f, r.endOutRamp[1] = b * c3 * hi / f;
        r.sideOutRamp[0] = b * (hw - hi * c) / l, r.sideOutRamp[1] = b * (hw - lo * c) / l;
        break;
    }
    default: {
        sideRamps();
        r.endInRamp[0] = d * lo / f, r.endInRamp[1] = d * hi / f;
        r.endOutRamp[0] = (d * lo + b * e) / f, r.endOutRamp[1] = (d * hi + b * e) / f;
        static const double kBands[8] = {0, 0, 0, 0, 0.05, 0.13, 0.1625, 0.0595};
        r.rowBand += kBands[r.pattern];
        break;
    }
    }
    r.rowPitch = f, r.tilePitch = l;
    r.invRowPitch = 1 / f, r.invTilePitch = 1 / l;
    r.variationFrequency = 5 / r.variationScale;
    const double fuzzWidth = std::max(r.tileGap * m, r.rowGap * m);
    const bool ribbed = r.pattern == 4 || r.pattern == 6;
    r.neighbourStart = fuzzWidth / 2 * (ribbed ? 0.75 : r.pattern == 7 ? 0.25 : 1);
    const double fadeEnd = ribbed ? 0.75 : r.pattern == 7 ? 0.4 : 1;
    r.neighbourFade = 1 / (fadeEnd - r.neighbourStart);
    r.meanLimit = 7.5;
    r.meanFade = 1 / (7.5 - fuzzWidth / 2);
    if (r.pattern == 0 || r.pattern == 2 || r.pattern == 3) {
        r.blendStart = fuzzWidth / 2;
        r.sharpLimit = 0.8 * fuzzWidth;
        r.sharpFade = r.sharpLimit > r.blendStart ? 1 / (r.sharpLimit - r.blendStart) : 0;
    } else {
        r.blendStart = r.sharpLimit = r.sharpFade = 0;
    }
    r.minWidthS = 0.375 * r.tileGap * m;
    r.minWidthT = 0.375 * r.rowGap * m;
    for (int i = 0; i < 3; ++i)
        r.meanColour[i] = (r.tileColour1[i] + r.tileColour2[i]) / 2;
    return 0;
}

void *Create(void)
{
    auto *r = static_cast<RlRoofTiles *>(LiAllocate(sizeof(RlRoofTiles)));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    r->scale = 1.0;
    r->pattern = 0;
    r->tileLength = 1.0;
    r->tileWidth = 0.7;
    r->tileThickness = 0.03;
    for (int i = 0; i < 3; ++i)
        r->tileColour1[i] = 0.7, r->tileColour2[i] = 0.5, r->edgeColour[i] = 0;
    r->fuzz = 0.5;
    r->colourVariation = 0;
    r->variationScale = 1.0;
    RlRandomGenerator *generator = LiRandomGeneratorCreate();
    if (!generator) {
        LiDeallocate(r);
        return nullptr;
    }
    LiRandomGeneratorInitialise(23, generator);
    for (double &v : r->randomValues)
        v = LiRandomGeneratorFloat(generator);
    LiRandomGeneratorDestroy(generator);
    InstallShape(*r);
    Reset(r);
    return r;
}

LtStatus Destroy(void *record)
{
    if (!record)
        return kRefused;
    LiDeallocate(record);
    return 0;
}

void *Copy(const void *record)
{
    if (!record)
        return nullptr;
    auto *copy = static_cast<RlRoofTiles *>(LiAllocate(sizeof(RlRoofTiles)));
    if (copy)
        std::memcpy(copy, record, sizeof(RlRoofTiles));
    return copy;
}

// A real argument: its number, its field and the accepted range (the lower
// bound itself accepted or not).
template <typename Record>
struct RealArgument
{
    LtNat32 number;
    double Record::*field;
    double lo, hi;
    bool loIncluded;
};

template <typename Record, size_t N>
LtStatus SetReal(Record &r, const RealArgument<Record> (&table)[N], LtNat32 argument, const LtData *value)
{
    for (const RealArgument<Record> &a : table)
        if (a.number == argument) {
            if (value->type != LtTypeFloat || !std::isfinite(value->value.d))
                return kRefused;
            const double d = value->value.d;
            if ((a.loIncluded ? d < a.lo : d <= a.lo) || d > a.hi)
                return kRefused;
            r.*a.field = d;
            return 0;
        }
    return kRefused;
}

template <typename Record, size_t N>
LtStatus GetReal(const Record &r, const RealArgument<Record> (&table)[N], LtNat32 argument, LtData *value)
{
    for (const RealArgument<Record> &a : table)
        if (a.number == argument) {
            *value = RlDataReal(r.*a.field, LtTypeFloat);
            return 0;
        }
    return kRefused;
}

LtStatus SetColour(double *colour, const LtData *value)
{
    if (value->type != LtTypeColour)
        return kRefused;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(value->value.v[i]))
            return kRefused;
    for (int i = 0; i < 3; ++i)
        colour[i] = value->value.v[i];
    return 0;
}

void GetColour(const double *colour, LtData *value)
{
    *value = LtData{};
    value->type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        value->value.v[i] = colour[i];
}

constexpr RealArgument<RlRoofTiles> kRealArguments[] = {
    {32, &RlRoofTiles::scale, 0, INFINITY, true},
    {34, &RlRoofTiles::tileLength, 0.0001, INFINITY, true},
    {35, &RlRoofTiles::tileWidth, 0.0001, INFINITY, true},
    {36, &RlRoofTiles::tileThickness, 1e-6, INFINITY, true},
    {40, &RlRoofTiles::fuzz, 0, 1, true},
    {41, &RlRoofTiles::colourVariation, 0, 1, true},
    {42, &RlRoofTiles::variationScale, 0.0001, INFINITY, true},
};

double *ColourField(RlRoofTiles &r, LtNat32 number)
{
    switch (number) {
    case 37:
        return r.tileColour1;
    case 38:
        return r.tileColour2;
    case 39:
        return r.edgeColour;
    default:
        return nullptr;
    }
}

LtStatus SetArg(void *record, LtNat32 argument, const LtData *value)
{
    if (!record || !value)
        return kRefused;
    RlRoofTiles &r = *static_cast<RlRoofTiles *>(record);
    if (argument == 33) {
        if (value->type != LtTypeEnum || value->value.i32 < 0 || value->value.i32 > 7)
            return kRefused;
        r.pattern = value->value.i32;
        InstallShape(r);
        return 0;
    }
    if (double *colour = ColourField(r, argument))
        return SetColour(colour, value);
    return SetReal(r, kRealArguments, argument, value);
}

LtStatus GetArg(const void *record, LtNat32 argument, LtData *value)
{
    if (!record || !value)
        return kRefused;
    RlRoofTiles &r = *const_cast<RlRoofTiles *>(static_cast<const RlRoofTiles *>(record));
    if (argument == 33) {
        *value = RlDataNat32(LtNat32(r.pattern), LtTypeEnum);
        value->value.i32 = r.pattern;
        return 0;
    }
    if (const double *colour = ColourField(r, argument)) {
        GetColour(colour, value);
        return 0;
    }
    return GetReal(r, kRealArguments, argument, value);
}

void Mix(double *colour, const double *toward, double k)
{
    for (int i = 0; i < 3; ++i)
        colour[i] += (toward[i] - colour[i]) * k;
}

void PointEvaluation(const RlRoofTiles &r, double s, double t, double *colour)
{
    const double coverage = r.pointColour(s * r.invTilePitch, t * r.invRowPitch, r, colour, true, 1);
    if (coverage <= 0)
        std::memcpy(colour, r.edgeColour, 3 * sizeof(double));
    else if (coverage < 1)
        for (int i = 0; i < 3; ++i)
            colour[i] = r.edgeColour[i] + (colour[i] - r.edgeColour[i]) * coverage;
}

// Widens a footprint wider than 0.15 to 4 times its width less 0.45, about
// its centre; a width under the minimum becomes the minimum.
void Widen(double &lo, double &hi, double &width, double centre)
{
    if (width > 0.15) {
        width = 4 * width - 0.45;
        lo = centre - width / 2, hi = centre + width / 2;
    }
}

void AtLeast(double &lo, double &hi, double &width, double centre, double minimum)
{
    if (width < minimum) {
        width = minimum;
        lo = centre - width / 2, hi = centre + width / 2;
    }
}

void FootprintEvaluation(const RlRoofTiles &r, double s, double t, double *colour)
{
    double range[4];
    if (LiShadingSTRange(range) != 0) {
        PointEvaluation(r, s, t, colour);
        return;
    }
    double x0 = range[0] * r.invTilePitch, x1 = range[1] * r.invTilePitch;
    double y0 = range[2] * r.invRowPitch, y1 = range[3] * r.invRowPitch;
    double dx = x1 - x0, dy = y1 - y0;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Widen(x0, x1, dx, cx);
    Widen(y0, y1, dy, cy);
    const double size = std::max(dx, dy);
    double fade = 1;
    if (size > r.neighbourStart)
        fade = std::max(0.1, 1 - (size - r.neighbourStart) * r.neighbourFade);
    double filtered[3] = {0, 0, 0};
    if (size > r.blendStart) {
        AtLeast(x0, x1, dx, cx, r.minWidthS);
        AtLeast(y0, y1, dy, cy, r.minWidthT);
        const double g = std::max(0.0, r.gap(x0, x1, y0, y1, r));
        if (g >= 1) {
            std::memcpy(filtered, r.edgeColour, sizeof filtered);
        } else {
            double tile[3];
            if (size >= r.meanLimit) {
                std::memcpy(tile, r.meanColour, sizeof tile);
            } else {
                double neighbour[2] = {cx, cy};
                const double share = r.share(cx, cy, dx, dy, fade, r, neighbour);
                r.pointColour(cx, cy, r, tile, false, fade);
                if (share < 1) {
                    double other[3];
                    r.pointColour(neighbour[0], neighbour[1], r, other, false, fade);
                    for (int i = 0; i < 3; ++i)
                        tile[i] = other[i] + (tile[i] - other[i]) * share;
                }
                Mix(tile, r.meanColour, std::clamp((size - r.blendStart) * r.meanFade, 0.0, 1.0));
            }
            for (int i = 0; i < 3; ++i)
                filtered[i] = tile[i] + (r.edgeColour[i] - tile[i]) * g;
        }
    }
    // Below the sharp limit the sharp result takes part (and stands alone
    // up to the start of filtering); above it the filtered one does.
    if (size > r.sharpLimit && size > r.blendStart) {
        std::memcpy(colour, filtered, sizeof filtered);
        return;
    }
    PointEvaluation(r, (range[0] + range[1]) / 2, (range[2] + range[3]) / 2, colour);
    if (size > r.blendStart)
        Mix(colour, filtered, (size - r.blendStart) * r.sharpFade);
}

bool SurfacePoint(double *s, double *t)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return false;
    *s = g->s, *t = g->t;
    return true;
}

LtStatus SamplePoint(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    double s, t;
    if (colour && SurfacePoint(&s, &t))
        PointEvaluation(*static_cast<const RlRoofTiles *>(record), s, t, colour);
    return 0;
}

LtStatus SampleArea(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    double s, t;
    if (colour && SurfacePoint(&s, &t))
        FootprintEvaluation(*static_cast<const RlRoofTiles *>(record), s, t, colour);
    return 0;
}

constexpr RlPatternKind kRoofTiles = {Create, Destroy, Copy, Reset, GetArg, SetArg, SamplePoint, SampleArea};

} // namespace

const RlPatternKind *RlRoofTilesKind(void)
{
    return &kRoofTiles;
}

double RlRoofTilesGapArea(const void *record, double x0, double x1, double y0, double y1)
{
    const auto &r = *static_cast<const RlRoofTiles *>(record);
    return r.gap(x0, x1, y0, y1, r);
}

double RlRoofTilesPitch(const void *record, bool alongS)
{
    const auto &r = *static_cast<const RlRoofTiles *>(record);
    return alongS ? r.tilePitch : r.rowPitch;
}

// Brick bonds, pattern kind 5: bricks laid in courses along t in one of
// six bonds, stretchers (long faces) between two side colours and headers
// (ends) between two end colours, each brick picked by a per-brick random
// value under noise, a rough noise displacing the whole layout and mortar
// joints with soft edges. Footprint sampling mixes in the mortar by the
// share of the footprint it covers and fades toward the bond's mean brick
// colour, as for roof tiles. The random values come from a generator of
// the record's own seeded with 23.
namespace
{

struct RlBrickBonds
{
    double scale, brickWidth, brickHeight, brickDepth, mortarSize, roughScale, roughAmplitude, fuzz;
    double sideColour1[3], sideColour2[3], endColour1[3], endColour2[3], mortarColour[3];
    LtInt32 bond;
    double invStretcherPitch, invHeaderPitch, invPairPitch, invCoursePitch;
    double stretcherPitch, coursePitch, headerPitch, pairPitch;
    double stretcherInRamp[2], stretcherOutRamp[2], headerInRamp[2], headerOutRamp[2];
    double courseOutRamp[2], courseInRamp[2];
    double doubleCoursePitch, halfInvCoursePitch, stretcherShare, roughFrequency, roughOffset;
    double blendStart, sharpLimit, meanLimit, sharpFade, meanFade;
    double mortarShareS, mortarShareT, mortarShareH, mortarShareP;
    double minWidthS, minWidthT;
    double meanColour[3];
    double stagger, headerStagger;
    double randomValues[kRandomCount];
};

// Smallest pitch: a layout finer than this is raised to it.
constexpr double kLeastPitch = 0.0001;

double BrickRandom(const RlBrickBonds &b, double id)
{
    if (!(id == id))
        id = 0;
    id = std::clamp(id, -9.2e18, 9.2e18);
    const int64_t n = int64_t(id) % kRandomCount;
    return b.randomValues[n < 0 ? n + kRandomCount : n];
}

double Pitch(double length)
{
    const double p = std::fabs(length);
    return p < kLeastPitch ? kLeastPitch : p;
}

bool UsesPairs(const RlBrickBonds &b)
{
    return b.bond == 3 || b.bond == 6;
}

LtStatus BrickReset(void *record)
{
    if (!record)
        return kRefused;
    RlBrickBonds &b = *static_cast<RlBrickBonds *>(record);
    const double s = b.scale, W = b.brickWidth, m = b.mortarSize, fz = b.fuzz;
    const double X = b.bond == 6 ? b.brickDepth : b.brickHeight,
                 Y = b.bond == 6 ? b.brickHeight : b.brickDepth;
    const double pS = Pitch((W + m) * s), pT = Pitch((X + m) * s), pH = Pitch((Y + m) * s), pP = pS + pH;
    b.stretcherPitch = pS, b.coursePitch = pT, b.headerPitch = pH, b.pairPitch = pP;
    b.stretcherShare = pS / pP;
    b.invStretcherPitch = 1 / pS, b.invCoursePitch = 1 / pT, b.invHeaderPitch = 1 / pH,
    b.invPairPitch = 1 / pP;
    const double d = std::fabs(m * s), d0 = d * (1 - fz) / 2, d1 = d * (1 + fz) / 2;
    const double wS = std::fabs(W * s), wH = std::fabs(Y * s), wT = std::fabs(X * s);
    b.stretcherInRamp[0] = d0 / pS, b.stretcherInRamp[1] = d1 / pS;
    b.stretcherOutRamp[0] = (d0 + wS) / pS, b.stretcherOutRamp[1] = (d1 + wS) / pS;
    b.headerInRamp[0] = d0 / pH, b.headerInRamp[1] = d1 / pH;
    b.headerOutRamp[0] = (d0 + wH) / pH, b.headerOutRamp[1] = (d1 + wH) / pH;
    b.courseOutRamp[0] = (d0 + wT) / pT, b.courseOutRamp[1] = (d1 + wT) / pT;
    b.courseInRamp[0] = d0 / pT, b.courseInRamp[1] = d1 / pT;
    b.mortarShareS = d / pS, b.mortarShareT = d / pT, b.mortarShareH = d / pH, b.mortarShareP = d / pP;
    b.doubleCoursePitch = 2 * pT;
    b.halfInvCoursePitch = 0.5 / pT;
    b.roughFrequency = std::fabs(b.roughScale) < 0.0001 ? 100000 : 10 / b.roughScale;
    b.roughOffset = 0.05 * b.roughAmplitude;
    const double fuzzWidth = std::max(b.mortarShareS * fz, b.mortarShareT * fz);
    b.blendStart = fuzzWidth / 2;
    b.sharpLimit = 0.8 * fuzzWidth;
    b.sharpFade = b.sharpLimit - b.blendStart > 0 ? 1 / (b.sharpLimit - b.blendStart) : 0;
    b.meanLimit = 7.5;
    b.meanFade = 7.5 - b.blendStart > 0 ? 1 / (7.5 - b.blendStart) : 0;
    b.minWidthS = 0.375 * b.mortarShareS * fz;
    b.minWidthT = 0.375 * b.mortarShareT * fz;
    double share = 0;
    switch (b.bond) {
    case 2:
        share = 0.2;
        break;
    case 3:
    case 6:
        share = 1 - b.stretcherShare;
        break;
    case 4:
        share = 0.5;
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) {
        const double side = (b.sideColour1[i] + b.sideColour2[i]) / 2,
                     end = (b.endColour1[i] + b.endColour2[i]) / 2;
        b.meanColour[i] = side + share * (end - side);
    }
    b.stagger = b.bond == 5 ? 0 : 0.5;
    b.headerStagger = 0.5;
    return 0;
}

// One brick under a point: its colour, its position across its pitch
// (along s) and across the course (along t), and whether it is a header.
struct BrickAt
{
    double local, across;
    bool header;
};

void BrickColourOf(const RlBrickBonds &b, double id, bool header, double u, double v, double *colour)
{
    const double k = RlNoise2Perturb(BrickRandom(b, id), u, v, 5, 0.75);
    const double *one = header ? b.endColour1 : b.sideColour1, *two = header ? b.endColour2 : b.sideColour2;
    for (int i = 0; i < 3; ++i)
        colour[i] = two[i] + (one[i] - two[i]) * k;
}

// Shifts a position across a brick by the stagger, the identifier moving to
// the next brick when it is shifted down.
void Shifted(double &f, double &id, double stagger, double bump)
{
    if (f <= stagger)
        f += stagger;
    else
        f -= stagger, id += bump;
}

// The brick at (u, v), u in stretcher pitches (pairs for bonds 3 and 6), v
// in double courses.
BrickAt BrickUnder(const RlBrickBonds &b, double u, double v, double *colour)
{
    const double fu0 = Frac(u), fv = Frac(v), first = fv < 0.5;
    const double tv = first ? 2 * fv : 2 * (fv - 0.5);
    BrickAt at{0, tv, false};
    double id;
    if (b.bond == 2 && Frac(0.4 * v) >= 0.8) {
        const double uh = u * b.stretcherPitch * b.invHeaderPitch;
        double fh = Frac(uh);
        id = std::floor(uh) + 230 + 1150 * std::floor(0.4 * v);
        Shifted(fh, id, b.headerStagger, 1);
        at = {fh, (Frac(0.4 * v) - 0.8) * 5, true};
    } else if (UsesPairs(b)) {
        double fu = fu0;
        const double base = 2 * (std::floor(u) + 230 * std::floor(v));
        id = base;
        if (!first) {
            id = base + 230;
            if (fu <= b.stagger)
                fu += b.stagger;
            else
                fu -= b.stagger, id = base + 232;
        }
        if (fu <= b.stretcherShare) {
            at.local = fu * b.pairPitch * b.invStretcherPitch;
        } else {
            id += 1;
            at.local = (fu - b.stretcherShare) * b.pairPitch * b.invHeaderPitch;
            at.header = true;
        }
    } else if (b.bond == 4 && !first) {
        const double uh = u * b.stretcherPitch * b.invHeaderPitch;
        double fh = Frac(uh);
        id = std::floor(uh) + 230 + 460 * std::floor(v);
        Shifted(fh, id, b.headerStagger, 1);
        at.local = fh, at.header = true;
    } else {
        double fu = fu0;
        id = std::floor(u) + 460 * std::floor(v);
        if (!first && b.bond != 4) {
            id += 230;
            Shifted(fu, id, b.stagger, 1);
        }
        at.local = fu;
    }
    BrickColourOf(b, id, at.header, u, v, colour);
    return at;
}

double Noise2(double x, double y)
{
    return LiNoise2(x, y);
}

void BrickPoint(const RlBrickBonds &b, double s, double t, double *colour)
{
    double u = s * (UsesPairs(b) ? b.invPairPitch : b.invStretcherPitch), v = t * b.halfInvCoursePitch;
    const double n = (Noise2(b.roughFrequency * u, b.roughFrequency * v) - 0.5) * b.roughOffset;
    u += n, v += n;
    const BrickAt at = BrickUnder(b, u, v, colour);
    const double *in = at.header ? b.headerInRamp : b.stretcherInRamp;
    const double *out = at.header ? b.headerOutRamp : b.stretcherOutRamp;
    const double coverage = Ramp(in, at.local) * (1 - Ramp(out, at.local)) * Ramp(b.courseInRamp, at.across) *
                            (1 - Ramp(b.courseOutRamp, at.across));
    if (coverage <= 0)
        std::memcpy(colour, b.mortarColour, 3 * sizeof(double));
    else if (coverage < 1)
        for (int i = 0; i < 3; ++i)
            colour[i] = b.mortarColour[i] + (colour[i] - b.mortarColour[i]) * coverage;
}

// The classes of courses, by what their bricks are and how they are
// shifted.
enum CourseClass
{
    kUnshiftedStretchers,
    kShiftedStretchers,
    kHeaders,
    kUnshiftedPairs,
    kShiftedPairs,
    kClassCount
};

CourseClass ClassOf(const RlBrickBonds &b, double course)
{
    const bool even = std::fmod(std::fabs(course), 2) < 1;
    if (b.bond == 2) {
        const double r = course - 5 * std::floor(course / 5);
        if (r >= 4)
            return kHeaders;
    }
    if (UsesPairs(b))
        return even ? kUnshiftedPairs : kShiftedPairs;
    if (b.bond == 4)
        return even ? kUnshiftedStretchers : kHeaders;
    return even ? kUnshiftedStretchers : kShiftedStretchers;
}

// The joint length along u of one class's courses over [lo, hi] (or, for a
// range of no width, whether lo lies in a joint).
double ClassJoint(const RlBrickBonds &b, CourseClass c, double lo, double hi)
{
    const bool thin = !(hi - lo > 1e-6);
    auto wave = [&](double offset, double scale, double duty, double divide) {
        if (thin)
            return Frac(scale * lo + offset) < duty ? 1.0 : 0.0;
        return LiRectWaveIntegration(scale * lo + offset, scale * hi + offset, duty) / divide;
    };
    const double D = b.mortarShareS, H = b.mortarShareH, P = b.mortarShareP, sigma = b.stretcherShare;
    const double k = b.stretcherPitch * b.invHeaderPitch;
    switch (c) {
    case kUnshiftedStretchers:
        return wave(D / 2, 1, D, 1);
    case kShiftedStretchers:
        return wave(D / 2 + b.stagger, 1, D, 1);
    case kHeaders:
        return wave(b.headerStagger + H / 2, k, H, k);
    case kUnshiftedPairs:
        return std::min(1.0, wave(P / 2, 1, P, 1) + wave(P / 2 + 1 - sigma, 1, P, 1));
    default:
        return std::min(1.0, wave(P / 2 + b.stagger, 1, P, 1) + wave(P / 2 + 1 - sigma + b.stagger, 1, P, 1));
    }
}

// Share of mortar in [ulo, uhi] × [vlo, vhi], u in the bond's brick
// pitches and v in courses.
double BrickGapShare(const RlBrickBonds &b, double ulo, double uhi, double vlo, double vhi)
{
    const double G = b.mortarShareT;
    double length[kClassCount] = {0, 0, 0, 0, 0};
    double Y = vhi - vlo, gy = 0;
    if (Y > 1e-6) {
        gy = LiRectWaveIntegration(vlo + G / 2, vhi + G / 2, G);
        const double a = vlo - G / 2, c = vhi - G / 2;
        const double even = 2 * LiRectWaveIntegration(a / 2, c / 2, (1 - G) / 2);
        CourseClass evenClass = UsesPairs(b) ? kUnshiftedPairs : kUnshiftedStretchers;
        CourseClass oddClass = UsesPairs(b) ? kShiftedPairs : b.bond == 4 ? kHeaders : kShiftedStretchers;
        double rest = Y - gy - even;
        length[evenClass] = even;
        if (b.bond == 2) {
            const double headers = 5 * LiRectWaveIntegration(a / 5 + 0.2, c / 5 + 0.2, (1 - G) / 5);
            const double evenHeaders = 10 * LiRectWaveIntegration(a / 10 + 0.6, c / 10 + 0.6, (1 - G) / 10);
            length[kHeaders] = headers;
            length[evenClass] = even - evenHeaders;
            rest = Y - gy - length[evenClass] - headers;
        }
        length[oddClass] = std::clamp(rest, 0.0, Y);
    } else {
        Y = 1;
        const double at = vlo + G / 2;
        if (Frac(at) < G)
            gy = 1;
        else
            length[ClassOf(b, std::floor(at))] = 1;
    }
    const double X = uhi - ulo > 1e-6 ? uhi - ulo : 1;
    double sum = gy * X;
    for (int c = 0; c < kClassCount; ++c)
        if (length[c] > 0)
            sum += length[c] * ClassJoint(b, CourseClass(c), ulo, uhi);
    return sum / (Y * X);
}

// The footprint's share on the brick under its centre (u in the bond's
// pitches, v in courses), the brick's colour and, when the share is below
// 1, the colour of the brick it reaches.
double BrickShare(const RlBrickBonds &b, double cu, double cv, double du, double dv, double *colour,
                  double *other)
{
    double ry = Mod2(cv);
    if (ry > 1)
        ry -= 1;
    double x, w;
    const bool secondCourse = Mod2(cv) >= 1;
    const double k = b.stretcherPitch * b.invHeaderPitch;
    const bool header = (b.bond == 2 && cv - 5 * std::floor(cv / 5) >= 4) || (b.bond == 4 && secondCourse);
    if (header) {
        x = Frac(k * cu - b.headerStagger), w = k * du;
    } else if (UsesPairs(b)) {
        const double xp = secondCourse ? Frac(cu - 0.5) : Frac(cu);
        double m;
        if (xp <= b.stretcherShare)
            m = b.pairPitch * b.invStretcherPitch, x = xp * m;
        else
            m = b.pairPitch * b.invHeaderPitch, x = (xp - b.stretcherShare) * m;
        w = du * m;
    } else {
        x = secondCourse ? Frac(cu - b.stagger) : Frac(cu), w = du;
    }
    const ShareRule s = NeighbourShareRule(x, ry, w, dv);
    BrickUnder(b, cu, cv / 2, colour);
    if (s.share < 1) {
        const double nu = s.alongS ? cu + s.offset : cu, nv = s.alongS ? cv : cv + s.offset;
        BrickUnder(b, nu, nv / 2, other);
    }
    return s.share;
}

void BrickFootprint(const RlBrickBonds &b, double s, double t, double *colour)
{
    double range[4];
    if (LiShadingSTRange(range) != 0) {
        BrickPoint(b, s, t, colour);
        return;
    }
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    const double inv = UsesPairs(b) ? b.invPairPitch : b.invStretcherPitch;
    double ulo = range[0] * inv, uhi = range[1] * inv, vlo = range[2] * b.invCoursePitch,
           vhi = range[3] * b.invCoursePitch;
    double du = uhi - ulo, dv = vhi - vlo, cu = (ulo + uhi) / 2, cv = (vlo + vhi) / 2;
    const double n = (Noise2(b.roughFrequency * cu, b.roughFrequency * cv / 2) - 0.5) * b.roughOffset;
    ulo += n, uhi += n, cu += n;
    vlo += 2 * n, vhi += 2 * n, cv += 2 * n;
    Widen(ulo, uhi, du, cu);
    Widen(vlo, vhi, dv, cv);
    const double size = std::max(du, dv);
    double filtered[3] = {0, 0, 0};
    if (size > b.blendStart) {
        AtLeast(ulo, uhi, du, cu, b.minWidthS);
        AtLeast(vlo, vhi, dv, cv, b.minWidthT);
        const double g = BrickGapShare(b, ulo, uhi, vlo, vhi);
        if (g >= 1) {
            std::memcpy(filtered, b.mortarColour, sizeof filtered);
        } else {
            double brick[3];
            if (size >= b.meanLimit) {
                std::memcpy(brick, b.meanColour, sizeof brick);
            } else {
                double other[3];
                const double share = BrickShare(b, cu, cv, du, dv, brick, other);
                if (share < 1)
                    for (int i = 0; i < 3; ++i)
                        brick[i] = other[i] + (brick[i] - other[i]) * share;
                Mix(brick, b.meanColour, (size - b.blendStart) * b.meanFade);
            }
            for (int i = 0; i < 3; ++i)
                filtered[i] = brick[i] + (b.mortarColour[i] - brick[i]) * g;
        }
    }
    if (size > b.sharpLimit && size > b.blendStart) {
        std::memcpy(colour, filtered, sizeof filtered);
        return;
    }
    BrickPoint(b, sc, tc, colour);
    if (size > b.blendStart)
        Mix(colour, filtered, (size - b.blendStart) * b.sharpFade);
}

void *BrickCreate(void)
{
    auto *b = static_cast<RlBrickBonds *>(LiAllocate(sizeof(RlBrickBonds)));
    if (!b)
        return nullptr;
    std::memset(b, 0, sizeof *b);
    b->scale = 1.0, b->brickWidth = 1.0, b->brickHeight = 0.5, b->brickDepth = 0.7, b->mortarSize = 0.1;
    b->roughScale = 1.0, b->roughAmplitude = 1.0, b->fuzz = 0.5, b->bond = 1;
    const double side1[3] = {0.9, 0.4, 0.1}, side2[3] = {0.7, 0.35, 0.05}, end1[3] = {0.5, 0.25, 0},
                 end2[3] = {0.35, 0.18, 0}, mortar[3] = {0.3, 0.3, 0.3};
    std::memcpy(b->sideColour1, side1, sizeof side1);
    std::memcpy(b->sideColour2, side2, sizeof side2);
    std::memcpy(b->endColour1, end1, sizeof end1);
    std::memcpy(b->endColour2, end2, sizeof end2);
    std::memcpy(b->mortarColour, mortar, sizeof mortar);
    RlRandomGenerator *generator = LiRandomGeneratorCreate();
    if (!generator) {
        LiDeallocate(b);
        return nullptr;
    }
    LiRandomGeneratorInitialise(23, generator);
    for (double &v : b->randomValues)
        v = LiRandomGeneratorFloat(generator);
    LiRandomGeneratorDestroy(generator);
    BrickReset(b);
    return b;
}

void *BrickCopy(const void *record)
{
    if (!record)
        return nullptr;
    auto *copy = static_cast<RlBrickBonds *>(LiAllocate(sizeof(RlBrickBonds)));
    if (copy)
        std::memcpy(copy, record, sizeof(RlBrickBonds));
    return copy;
}

constexpr RealArgument<RlBrickBonds> kBrickReals[] = {
    {43, &RlBrickBonds::scale, 1e-6, INFINITY, false},
    {44, &RlBrickBonds::brickWidth, 1e-6, INFINITY, false},
    {45, &RlBrickBonds::brickHeight, 1e-6, INFINITY, false},
    {46, &RlBrickBonds::brickDepth, 1e-6, INFINITY, false},
    {47, &RlBrickBonds::mortarSize, 0, INFINITY, true},
    {53, &RlBrickBonds::roughScale, 1e-6, INFINITY, false},
    {54, &RlBrickBonds::roughAmplitude, 0, INFINITY, true},
    {56, &RlBrickBonds::fuzz, 0, 1, true},
};

double *BrickColourField(RlBrickBonds &b, LtNat32 number)
{
    switch (number) {
    case 48:
        return b.sideColour1;
    case 49:
        return b.sideColour2;
    case 50:
        return b.endColour1;
    case 51:
        return b.endColour2;
    case 52:
        return b.mortarColour;
    default:
        return nullptr;
    }
}

LtStatus BrickSetArg(void *record, LtNat32 argument, const LtData *value)
{
    if (!record || !value)
        return kRefused;
    RlBrickBonds &b = *static_cast<RlBrickBonds *>(record);
    if (argument == 55) {
        if (value->type != LtTypeEnum || value->value.i32 < 1 || value->value.i32 > 6)
            return kRefused;
        b.bond = value->value.i32;
        return 0;
    }
    if (double *colour = BrickColourField(b, argument))
        return SetColour(colour, value);
    return SetReal(b, kBrickReals, argument, value);
}

LtStatus BrickGetArg(const void *record, LtNat32 argument, LtData *value)
{
    if (!record || !value)
        return kRefused;
    RlBrickBonds &b = *const_cast<RlBrickBonds *>(static_cast<const RlBrickBonds *>(record));
    if (argument == 55) {
        *value = RlDataNat32(LtNat32(b.bond), LtTypeEnum);
        value->value.i32 = b.bond;
        return 0;
    }
    if (const double *colour = BrickColourField(b, argument)) {
        GetColour(colour, value);
        return 0;
    }
    return GetReal(b, kBrickReals, argument, value);
}

LtStatus BrickSamplePoint(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    double s, t;
    if (colour && SurfacePoint(&s, &t))
        BrickPoint(*static_cast<const RlBrickBonds *>(record), s, t, colour);
    return 0;
}

// The footprint result goes to the caller's colour and to the shading
// state's colour "Co", which the shader libraries pass.
LtStatus BrickSampleArea(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    double result[3];
    BrickFootprint(*static_cast<const RlBrickBonds *>(record), g->s, g->t, result);
    std::memcpy(g->Co, result, sizeof result);
    if (colour)
        std::memcpy(colour, result, sizeof result);
    return 0;
}

constexpr RlPatternKind kBrickBonds = {BrickCreate, Destroy,     BrickCopy,        BrickReset,
                                       BrickGetArg, BrickSetArg, BrickSamplePoint, BrickSampleArea};

} // namespace

const RlPatternKind *RlBrickBondsKind(void)
{
    return &kBrickBonds;
}

double RlBrickBondsGapShare(const void *record, double ulo, double uhi, double vlo, double vhi)
{
    return BrickGapShare(*static_cast<const RlBrickBonds *>(record), ulo, uhi, vlo, vhi);
}
