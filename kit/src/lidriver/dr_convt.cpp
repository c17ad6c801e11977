// Image utilities of colour-index drivers: RGB scan lines become colour
// indices of a packed true-colour, colour-cube, greyscale or bit-mask
// display by nearest colour, random dither, Floyd-Steinberg (with or
// without noise) or ordered dither; and the line clipper drivers use.
//
// Every per-pixel step is a lookup in 256-entry tables built once per
// set-up: gamma, levels, contributions and errors are never computed per
// pixel.
#include "dr_drivr.h"

#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace
{

// Returned both when an allocation throws and when a line is wider than kMaxLineWidth.
constexpr LtStatus kOutOfMemory = 0x20000006;

// Values of the driver's conversion control. SetUp turns kConvDefault into a concrete method, so a
// finished record never holds it.
enum : LtInt32
{
    kConvDefault = 0,
    kConvRandom = 1,
    kConvFs = 2,
    kConvFsNoise = 3,
    kConvGreyscale = 5,
    kConvNearest = 6,
    kConvOrdered = 7
};

// The widest line the utilities size for: a width past it is answered as
// memory that cannot be had rather than allocated.
constexpr LtNat32 kMaxLineWidth = LtNat32{1} << 24;
// Lengths of the random sequences the dithers draw from: one for the
// random dither, one for Floyd-Steinberg's noise.
constexpr int kRandomDitherValues = 200;
constexpr int kNoiseValues = 100;
// Floyd-Steinberg weights are tabled for errors in -255..255, which holds
// every error a step of 255 or less can leave.
constexpr int kErrorRange = 255;

// The ordered dither's 4x4 matrix, row by row.
constexpr int kOrderMatrix[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};

} // namespace

// SetUp fills in the parameters and tables, SizeUtils the per-line buffers, and ConvertLine uses
// both for each scan line. The record is owned through the driver's utils pointer, which the real
// driver and its working copy may share.
struct RlImageUtils
{
    // 1 is packed true colour, 3 a colour cube, 4 greyscale and 6 bit masks; SetUp refuses other
    // kinds.
    LtInt32 kind = 0;
    LtInt32 conversion = 0;
    // The highest level of each channel, counted from 0. Together with step, the distance between
    // levels on the 0..255 scale, it describes the display: a cube of size 6 has max 5 and step
    // 51.
    LtInt32 max[3] = {};
    LtInt32 step[3] = {1, 1, 1};
    LtInt32 mult[3] = {};
    LtInt32 mask[3] = {};
    LtInt32 base = 0;
    double gamma = 1.0;
    double amplitude = 0;
    // Zero means not sized yet, or that sizing failed, and ConvertingScan then refuses to convert.
    LtNat32 width = 0;
    LtInt32 line = 0;
    std::vector<LtInt32> index;
    // Maps a channel value to that channel's share of the index, so a pixel costs three lookups
    // and a sum.
    LtInt32 table[3][256] = {};
    // What is left of a channel value after its nearest level is taken. Floyd-Steinberg passes
    // this on to the neighbours.
    LtInt32 error[3][256] = {};
    // Floyd-Steinberg: the current and next error rows (width + 2 entries
    // of three channels each) and the weights by error + kErrorRange.
    std::vector<LtInt32> current, next;
    LtInt32 w7[2 * kErrorRange + 1] = {}, w5[2 * kErrorRange + 1] = {}, w3[2 * kErrorRange + 1] = {},
                                 w1[2 * kErrorRange + 1] = {};
    // Ordered dither: thresholds, levels and remainders.
    LtInt32 threshold[3][16][16] = {};
    // Levels here are already multiplied by mult, so they add straight into an index.
    LtInt32 level[3][256] = {};
    LtInt32 remainder[3][256] = {};
    // The random sequence of the dithers and the place in it.
    std::vector<double> random;
    size_t randomAt = 0;
};

namespace
{

_LtDriver *Called()
{
    return RlDriverTop();
}

// The real record and the working copy that stands for it share the
// utilities: every change goes to both.
void SetUtils(_LtDriver *d, RlImageUtils *u, bool ready)
{
    RlDriverState *s = RlDriverStateGet();
    d->utils = u;
    d->utils_ready = ready;
    if (!s)
        return;
    _LtDriver *real = d == &s->working ? s->working.source : d;
    if (real) {
        real->utils = u;
        real->utils_ready = ready;
    }
    if (real && s->working.source == real) {
        s->working.utils = u;
        s->working.utils_ready = ready;
    }
}

void Post466(const char *control, const _LtDriver *d, const char *text)
{
    RlDriverPost(0x10000000, 466, {control, d->name, text});
}

// A control of the driver as an Int32, or the default (with 466) when the
// driver does not answer or answers a value `bad` accepts.
LtInt32 ReadInt(_LtDriver *d, LtNat32 code, LtInt32 fallback, const char *text, bool (*bad)(LtInt32))
{
    LtData v{};
    if (d->control_get(code, &v) == 0 && !(bad && bad(v.value.i32)))
        return v.value.i32;
    Post466(RlDriverControlName(code), d, text);
    return fallback;
}

bool IsZero(LtInt32 v)
{
    return v == 0;
}
bool BelowTwo(LtInt32 v)
{
    return v < 2;
}
// Accepts zero and negative values as well as 1, so a size that passes leaves a max of at least 1.
bool IsOne(LtInt32 v)
{
    return v <= 1;
}

// Zero is refused because GammaByte divides by the result, and infinities and NaN are refused as
// well; each case falls back to 1.5 with a message.
double Gamma(_LtDriver *d)
{
    LtData v{};
    if (d->control_get(kLiControlDriverGamma, &v) == 0 && v.value.d != 0 && std::isfinite(v.value.d))
        return v.value.d;
    Post466("LI_CONTROL_DRIVER_GAMMA", d, "1.5");
    return 1.5;
}

// Scales i to 0..1, raises it to 1/gamma and rounds back to a byte. For i = 64 and gamma 1.5 this
// is 0.251 to the power 0.667, or 0.398, times 255 plus 0.5, giving 101.
LtInt32 GammaByte(LtInt32 i, double gamma)
{
    const double g = std::pow(i * 0.00392156862745098, 1.0 / gamma) * 255 + 0.5;
    // The negated test also catches NaN, which would otherwise reach the integer cast.
    if (!(g >= 0))
        return 0;
    return g >= 255 ? 255 : static_cast<LtInt32>(g);
}

// Indices are words: sums and products of the driver's multipliers wrap
// as 32-bit values do, rather than overflow.
LtInt32 Wrap(int64_t v)
{
    return static_cast<LtInt32>(static_cast<uint32_t>(v));
}

unsigned char Byte(LtInt32 v)
{
    return static_cast<unsigned char>(v & 0xFF);
}

// The builtin is undefined for zero, so zero is answered separately.
int TrailingZeros(LtInt32 v)
{
    return v == 0 ? 0 : __builtin_ctz(static_cast<unsigned>(v));
}

// Walks the stored sequence in a ring. An empty sequence yields 0.5, which the callers' 2 * v - 1
// turns into no noise at all.
double NextRandom(RlImageUtils *u)
{
    if (u->random.empty())
        return 0.5;
    double v = u->random[u->randomAt];
    u->randomAt = (u->randomAt + 1) % u->random.size();
    return v;
}

// Each line starts at a random place in the sequence, so the short ring doesn't repeat in the same
// columns line after line. The remainder keeps the start in range even if the random number is 1.
void RestartRandom(RlImageUtils *u)
{
    if (!u->random.empty())
        u->randomAt = static_cast<size_t>(LiRandomDouble() * u->random.size()) % u->random.size();
}

// The result is used as a subscript into the 256-entry tables, so it has to stay in 0..255. NaN
// fails the first test and becomes 0.
LtInt32 Clamp255(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<LtInt32>(v);
}

// The arguments must be in 0..255. With the default cube, (255, 128, 0) takes levels 5, 3 and 0,
// so the index is 5 * 36 + 3 * 6 = 198. Kind 1 leaves the base out.
LtInt32 Nearest(const RlImageUtils *u, LtInt32 r, LtInt32 g, LtInt32 b)
{
    const int64_t sum = int64_t{u->table[0][r]} + u->table[1][g] + u->table[2][b];
    return Wrap(u->kind == 1 ? sum : u->base + sum);
}

// Converts the first n pixels of the row into the index buffer.
void ConvertLine(RlImageUtils *u, const unsigned char *row, LtNat32 n)
{
    LtInt32 *out = u->index.data();
    switch (u->conversion) {
    case kConvRandom:
        RestartRandom(u);
        for (LtNat32 i = 0; i < n; ++i) {
            // One random number serves all three channels of a pixel, scaled by each channel's own
            // step.
            double a = 2 * NextRandom(u) - 1;
            LtInt32 v[3];
            // With step 51 and amplitude 0.375, a = 0.5 adds 9.56, so a value of 100 becomes 110
            // after rounding.
            for (int c = 0; c < 3; ++c)
                v[c] = Clamp255(std::trunc(a * u->step[c] * u->amplitude + row[3 * i + c] + 0.5));
            out[i] = Nearest(u, v[0], v[1], v[2]);
        }
        return;
    case kConvFs:
    case kConvFsNoise: {
        // The rows start one pixel in, so that the first pixel can pass error to its lower left
        // neighbour at position -1 without leaving the buffer.
        LtInt32 *cur = u->current.data() + 3;
        LtInt32 *nxt = u->next.data() + 3;
        // Only pixels -1, 0 and 1 are cleared. Later entries still hold values from an older line,
        // but each is overwritten by the w1 assignment below before anything is added to it.
        for (int k = -3; k < 6; ++k)
            nxt[k] = 0;
        const bool noise = u->conversion == kConvFsNoise;
        if (noise)
            RestartRandom(u);
        for (LtNat32 i = 0; i < n; ++i) {
            double a = noise ? 2 * NextRandom(u) - 1 : 0;
            LtInt32 v[3];
            for (int c = 0; c < 3; ++c) {
                double value = static_cast<double>(row[3 * i + c]) + cur[3 * i + c];
                if (noise)
                    value = std::trunc(value + u->amplitude * u->step[c] * a + 0.5);
                // The clamped value picks both the index and the error, so what falls outside
                // 0..255 is dropped and not carried on.
                v[c] = Clamp255(value);
            }
            out[i] = Nearest(u, v[0], v[1], v[2]);
            for (int c = 0; c < 3; ++c) {
                // The clamp and the offset keep the subscript within the 511 entries of the weight
                // tables.
                int e = std::clamp(u->error[c][v[c]], -kErrorRange, kErrorRange) + kErrorRange;
                cur[3 * (i + 1) + c] += u->w7[e];
                nxt[3 * i + c] += u->w5[e];
                // The index is made signed before 1 is taken off; as an unsigned number it would
                // wrap at the first pixel.
                nxt[3 * (LtInt32(i) - 1) + c] += u->w3[e];
                // This is an assignment on purpose: it is the first write to that entry for the
                // new line and replaces the leftover. An addition here would mix in errors from an
                // older line.
                nxt[3 * (i + 1) + c] = u->w1[e];
            }
        }
        // The errors for the line below become current, and the used row is recycled. The dither
        // therefore depends on scan lines coming in drawing order.
        std::swap(u->current, u->next);
        return;
    }
    case kConvOrdered: {
        // The threshold pattern repeats every 16 lines and 16 columns.
        const LtInt32 y = u->line & 15;
        for (LtNat32 i = 0; i < n; ++i) {
            int64_t sum = u->base;
            for (int c = 0; c < 3; ++c) {
                const LtInt32 v = row[3 * i + c];
                int64_t l = u->level[c][v];
                // Goes up one level when the remainder exceeds the threshold, but not past the top
                // level. With step 51 and mult 36, a value of 128 is level 2, or 72, with
                // remainder 26; thresholds below 26 raise it to 108.
                if (u->threshold[c][i & 15][y] < u->remainder[c][v] && l < int64_t{u->max[c]} * u->mult[c])
                    l += u->mult[c];
                sum += l;
            }
            out[i] = Wrap(sum);
        }
        return;
    }
    // Nearest colour and greyscale both end here, since their tables already hold all that differs
    // between them.
    default:
        for (LtNat32 i = 0; i < n; ++i)
            out[i] = Nearest(u, row[3 * i], row[3 * i + 1], row[3 * i + 2]);
        return;
    }
}

// The replacement ScanRGBNat8 of a driver with image utilities.
LtStatus ConvertingScan(LtInt32 y, const unsigned char *row)
{
    _LtDriver *d = Called();
    RlImageUtils *u = d ? d->utils : nullptr;
    if (!u || u->width == 0 || !row) {
        RlDriverPost(0x20000000, 473, {d ? d->name : ""});
        return 16;
    }
    // The ordered dither takes its threshold row from this.
    u->line = y;
    // A line through the framework holds the pixels of the driver's last
    // ImageBegin window; when that is narrower than the size the utilities
    // were given, only its pixels are read and the rest of the indices are
    // 0, rather than reading past the end of the line.
    LtNat32 n = u->width;
    if (d->image_begun) {
        const int64_t window = int64_t{d->begin_x1} - d->begin_x0 + 1;
        if (window < int64_t{n})
            n = window > 0 ? static_cast<LtNat32>(window) : 0;
    }
    std::fill(u->index.begin() + n, u->index.end(), 0);
    ConvertLine(u, row, n);
    // The driver gets the full buffer of width indices, including the zeros after a short window.
    // A driver without an index scan gets no call, and 0 is returned.
    auto scan = RlDriverSlotOf<kRlDrvScanIndex>(d);
    return scan ? scan(y, u->index.data()) : 0;
}

// Reads kind, max, step, mult, gamma and conversion, so SetUp has to settle them all first.
void Tables(RlImageUtils *u)
{
    for (LtInt32 i = 0; i < 256; ++i) {
        switch (u->kind) {
        case 1: {
            // Packed true colour has no levels: the gamma-corrected byte is multiplied directly,
            // so red 255 with mult 65536 adds 16711680. The unsigned product wraps where a signed
            // one would overflow.
            LtInt32 g = GammaByte(i, u->gamma);
            for (int c = 0; c < 3; ++c)
                u->table[c][i] =
                    static_cast<LtInt32>(static_cast<uint32_t>(g) * static_cast<uint32_t>(u->mult[c]));
            break;
        }
        case 3:
            for (int c = 0; c < 3; ++c) {
                // Rounds to the nearest level without a division. With max 5, a value of 128 gives
                // (640 + 128) >> 8 = 3, and the error is 128 - 3 * 51 = -25.
                LtInt32 level = (i * u->max[c] + 128) >> 8;
                u->table[c][i] = Byte(Wrap(int64_t{u->mult[c]} * level));
                u->error[c][i] = i - level * u->step[c];
            }
            break;
        case 6: {
            // For masks the gamma comes first, and the error is measured from the corrected value,
            // not from the incoming one.
            LtInt32 g = GammaByte(i, u->gamma);
            for (int c = 0; c < 3; ++c) {
                LtInt32 level = (g * u->max[c] + 128) >> 8;
                u->table[c][i] = Byte(Wrap(int64_t{u->mult[c]} * level));
                u->error[c][i] = g - level * u->step[c];
            }
            break;
        }
        case 4: {
            static constexpr double kWeights[3] = {0.299, 0.587, 0.114};
            // Each channel's weighted share is cut to a whole number before scaling, so Nearest
            // only has to add three table entries to the base.
            for (int c = 0; c < 3; ++c)
                u->table[c][i] =
                    Byte((u->max[c] * static_cast<LtInt32>(std::floor(kWeights[c] * i)) + 128) >> 8);
            break;
        }
        default:
            break;
        }
    }
    for (int e = -kErrorRange; e <= kErrorRange; ++e) {
        // The last weight takes whatever the three rounded ones leave, so the four parts add up to
        // the error exactly. For e = -25 they are -10, -7, -4 and -4.
        LtInt32 w7 = (7 * e + 8) / 16, w5 = (5 * e + 8) / 16, w3 = (3 * e + 8) / 16;
        u->w7[e + kErrorRange] = w7;
        u->w5[e + kErrorRange] = w5;
        u->w3[e + kErrorRange] = w3;
        u->w1[e + kErrorRange] = e - w7 - w5 - w3;
    }
    if (u->conversion == kConvOrdered) {
        for (int c = 0; c < 3; ++c) {
            double scale = c == 0 ? double((u->step[0] - 1) / 16) : (u->step[c] - 1) / 16.0;
            // Nests the 4x4 matrix in itself: the position within a cell gives the main value and
            // the cell's own position a sixteenth of one, which makes a 16x16 pattern. For green
            // with step 51 the thresholds run from 0 to 50.
            for (int x = 0; x < 16; ++x)
                for (int y = 0; y < 16; ++y)
                    u->threshold[c][x][y] = static_cast<LtInt32>(std::trunc(
                        scale * (kOrderMatrix[x % 4][y % 4] + kOrderMatrix[x / 4][y / 4] / 16.0) + 0.5));
            for (int v = 0; v < 256; ++v) {
                LtInt32 step = std::max(u->step[c], 1);
                u->level[c][v] = Wrap(int64_t{v / step} * u->mult[c]);
                u->remainder[c][v] = v % step;
            }
            // Full intensity gets no remainder, so the dither never raises it.
            u->remainder[c][255] = 0;
        }
    }
}

// Reads the controls and builds the record. 0, or 256 for an unknown kind.
LtStatus SetUp(_LtDriver *d, RlImageUtils *u, LtInt32 kind)
{
    u->kind = kind;
    switch (kind) {
    case 1:
        u->mult[0] = ReadInt(d, kLiControlDriverRgbRMult, 65536, "256 * 256", IsZero);
        u->mult[1] = ReadInt(d, kLiControlDriverRgbGMult, 256, "256", IsZero);
        u->mult[2] = ReadInt(d, kLiControlDriverRgbBMult, 1, "1", IsZero);
        u->gamma = Gamma(d);
        break;
    case 3: {
        LtInt32 size = ReadInt(d, kLiControlDriverRgbSize, 6, "6", BelowTwo);
        u->mult[0] = ReadInt(d, kLiControlDriverRgbRMult, 36, "6 * 6", IsZero);
        u->mult[1] = ReadInt(d, kLiControlDriverRgbGMult, 6, "6", IsZero);
        u->mult[2] = ReadInt(d, kLiControlDriverRgbBMult, 1, "1", IsZero);
        u->base = ReadInt(d, kLiControlDriverRgbBase, 0, "0", nullptr);
        // Capping the size at 256 holds max to 255, which keeps step at 1 or more.
        for (int c = 0; c < 3; ++c)
            u->max[c] = std::min(size, 256) - 1;
        break;
    }
    case 4: {
        u->base = ReadInt(d, kLiControlDriverRgbBase, 0, "0", nullptr);
        LtInt32 size = ReadInt(d, kLiControlDriverRgbSize, 256, "256", IsOne);
        for (int c = 0; c < 3; ++c)
            u->max[c] = std::min(size, 256) - 1;
        break;
    }
    case 6: {
        static constexpr LtNat32 kMasks[3] = {kLiControlDriverRgbRMask, kLiControlDriverRgbGMask,
                                              kLiControlDriverRgbBMask};
        static constexpr LtNat32 kMults[3] = {kLiControlDriverRgbRMult, kLiControlDriverRgbGMult,
                                              kLiControlDriverRgbBMult};
        static constexpr LtInt32 kDefaultMasks[3] = {0xE0, 0x1C, 0x03};
        static constexpr const char *kMaskTexts[3] = {"0xe0", "0x1c", "0x03"};
        for (int c = 0; c < 3; ++c)
            u->mask[c] = ReadInt(d, kMasks[c], kDefaultMasks[c], kMaskTexts[c], IsZero);
        for (int c = 0; c < 3; ++c) {
            // A number ANDed with its negative leaves its lowest set bit, so mask 0x1C gives a
            // default multiplier of 4. Negating as unsigned avoids overflow.
            LtInt32 lowest =
                static_cast<LtInt32>(static_cast<uint32_t>(u->mask[c]) & -static_cast<uint32_t>(u->mask[c]));
            char text[16];
            std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lowest));
            u->mult[c] = ReadInt(d, kMults[c], lowest, text, IsZero);
            // Shifts the mask down to bit 0 to get its highest level: 0xE0 gives 7 and 0x03 gives
            // 3. The cap holds wide masks to one byte's range.
            u->max[c] = static_cast<LtInt32>(
                std::min<uint32_t>(static_cast<uint32_t>(u->mask[c]) >> TrailingZeros(u->mask[c]), 255));
        }
        // The base is optional for masks, so a driver that doesn't answer gets 0 without a
        // message.
        LtData base{};
        u->base = d->control_get(kLiControlDriverRgbBase, &base) == 0 ? base.value.i32 : 0;
        u->gamma = Gamma(d);
        break;
    }
    default:
        return 256;
    }
    // Kind 1 has no max and keeps the initial step of 1, which its random dither uses as scale.
    if (kind != 1)
        for (int c = 0; c < 3; ++c)
            u->step[c] = u->max[c] > 0 ? 255 / u->max[c] : 255;

    LtData v{};
    // An unanswered control becomes -1, which matches no conversion and so ends in the fallback
    // with its message.
    LtInt32 requested = d->control_get(kLiControlDriverConversion, &v) == 0 ? v.value.i32 : -1;
    double amp = 0;
    // An amplitude of 0 means the default of the chosen method, whether the driver said 0 or gave
    // no usable answer.
    if (d->control_get(kLiControlDriverDitherAmp, &v) == 0 && std::isfinite(v.value.d))
        amp = v.value.d;
    switch (kind) {
    case 1:
        if (requested == kConvDefault || requested == kConvNearest)
            u->conversion = kConvNearest;
        else if (requested == kConvRandom) {
            u->conversion = kConvRandom;
            u->amplitude = amp == 0 ? 2.0 : amp;
        } else {
            u->conversion = kConvNearest;
            Post466("LI_CONTROL_DRIVER_CONVERSION", d, "\"LI_CONVERSION_NEAREST_RGB\"");
        }
        break;
    case 4:
        u->conversion = kConvGreyscale;
        if (requested != kConvDefault && requested != kConvGreyscale)
            Post466("LI_CONTROL_DRIVER_CONVERSION", d, "\"LI_CONVERSION_GREYSCALE\"");
        break;
    default:
        switch (requested) {
        case kConvDefault:
        case kConvFs:
            u->conversion = kConvFs;
            break;
        case kConvRandom:
            u->conversion = kConvRandom;
            u->amplitude = amp == 0 ? 0.375 : amp;
            break;
        case kConvFsNoise:
            u->conversion = kConvFsNoise;
            u->amplitude = amp == 0 ? 0.15 : amp;
            break;
        case kConvNearest:
        case kConvOrdered:
            u->conversion = requested;
            break;
        default:
            u->conversion = kConvFs;
            Post466("LI_CONTROL_DRIVER_CONVERSION", d, "\"LI_CONVERSION_FS_RGB\"");
            break;
        }
        break;
    }
    // Comes after the choice of conversion, because the thresholds are built only for the ordered
    // dither.
    Tables(u);
    if (u->conversion == kConvRandom || u->conversion == kConvFsNoise) {
        u->random.resize(u->conversion == kConvRandom ? kRandomDitherValues : kNoiseValues);
        for (double &r : u->random)
            r = LiRandomDouble();
    }
    return 0;
}

// Sets up the utilities of the driver being called, without the scan slot.
LtStatus SetUpUtils(_LtDriver *d, LtInt32 kind)
{
    if (d->utils) {
        RlDriverPost(0x20000000, 464, {});
        return 16;
    }
    RlDriverState *s = RlDriverStateGet();
    const bool publishes = (d->capability & 4) != 0 && s;
    if (publishes) {
        // The published parameters are invalid from the start of the attempt, so a failure below
        // can't leave old values looking current.
        s->published.valid = false;
        s->published.kind = kind;
    }
    RlImageUtils *u = nullptr;
    try {
        u = new RlImageUtils;
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    }
    LtStatus status;
    try {
        status = SetUp(d, u, kind);
    } catch (const std::bad_alloc &) {
        status = kOutOfMemory;
    }
    if (status != 0) {
        // The record isn't attached to any driver yet, so it has to be released here.
        delete u;
        return status;
    }
    SetUtils(d, u, false);
    if (publishes) {
        RlDisplayParameters &p = s->published;
        p.kind = kind;
        for (int c = 0; c < 3; ++c) {
            p.mult[c] = u->mult[c];
            p.mask[c] = u->mask[c];
            p.levels[c] = u->max[c] + 1;
        }
        p.base = u->base;
        p.gamma = u->gamma;
        p.ditherAmp = u->amplitude;
        p.conversion = u->conversion;
        p.valid = true;
    }
    return 0;
}

// Allocates what one line needs for the chosen conversion, so it can only follow the set-up. Any
// failure to allocate leaves width at 0, which blocks scanning.
LtStatus SizeUtils(_LtDriver *d, LtNat32 width)
{
    RlImageUtils *u = d->utils;
    if (!u) {
        RlDriverPost(0x20000000, 467, {d->name});
        return 16;
    }
    if (width > kMaxLineWidth) {
        u->width = 0;
        return kOutOfMemory;
    }
    try {
        // The assignments also zero the buffers, so setting the size again clears diffusion errors
        // left from an earlier image.
        u->index.assign(width, 0);
        if (u->conversion == kConvFs || u->conversion == kConvFsNoise) {
            // The slots run from pixel -1 to pixel width, because the first pixel writes to its
            // left and the last to its right. The size_t cast keeps the product from being done in
            // 32 bits.
            u->current.assign((size_t{width} + 2) * 3 + 6, 0);
            u->next.assign((size_t{width} + 2) * 3 + 6, 0);
        }
    } catch (const std::bad_alloc &) {
        u->width = 0;
        return kOutOfMemory;
    }
    u->width = width;
    return 0;
}

// Releases the record and clears the pointer in the real driver and the working copy, but leaves
// the scan slot alone.
LtStatus TearDown(_LtDriver *d)
{
    if (!d->utils) {
        RlDriverPost(0x20000000, 465, {});
        return 16;
    }
    delete d->utils;
    SetUtils(d, nullptr, false);
    return 0;
}

} // namespace

LtInt32 RlDriverUtilsConversion(const _LtDriver *driver)
{
    return driver && driver->utils ? driver->utils->conversion : -1;
}

void RlDriverUtilsFree(_LtDriver *driver)
{
    RlDriverState *s = RlDriverStateGet();
    if (!driver->utils)
        return;
    // The copy's pointer is cleared before the delete so that it doesn't outlive the shared
    // record. Unlike TearDown, this accepts a driver without utilities silently.
    if (s && s->working.source == driver && s->working.utils == driver->utils)
        s->working.utils = nullptr;
    delete driver->utils;
    driver->utils = nullptr;
}

LtStatus LiDriverInitialiseImageUtils(LtInt32 kind)
{
    _LtDriver *d = Called();
    if (!d)
        return 16;
    LtStatus status = SetUpUtils(d, kind);
    if (status != 0)
        return status;
    RlDriverState *s = RlDriverStateGet();
    _LtDriver *real = s && d == &s->working ? s->working.source : d;
    // The old scan is saved before the slot is overwritten, and in both records, so ending the
    // utilities finds it through either one.
    d->saved_scan = RlDriverSlot(d, kRlDrvScanRGBNat8);
    if (real)
        real->saved_scan = d->saved_scan;
    if (s && real && s->working.source == real)
        s->working.saved_scan = d->saved_scan;
    RlDriverStore(d, kRlDrvScanRGBNat8, reinterpret_cast<LtFunc>(ConvertingScan));
    SetUtils(d, d->utils, true);
    return 0;
}

LtStatus LiDriverSetImageSize(LtNat32 width, LtNat32 height)
{
    (void)height;
    _LtDriver *d = Called();
    return d ? SizeUtils(d, width) : 16;
}

// Replaces the utilities while the converting scan stays installed, so saved_scan isn't touched.
// Status codes are combined with OR: a missing old record adds 16 even though the new one is set
// up and sized.
LtStatus LiDriverUpdateImageUtils(LtInt32 kind, LtNat32 width, LtNat32 height)
{
    (void)height;
    _LtDriver *d = Called();
    if (!d)
        return 16;
    LtStatus status = TearDown(d);
    LtStatus setUp = SetUpUtils(d, kind);
    status |= setUp;
    if (setUp == 0)
        SetUtils(d, d->utils, true);
    // Reached with ready false when the new set-up failed, in which case there is no record to
    // size.
    if (!d->utils_ready) {
        RlDriverPost(0x20000000, 467, {d->name});
        return status | 16;
    }
    return status | SizeUtils(d, width);
}

LtStatus LiDriverTerminateImageUtils(void)
{
    _LtDriver *d = Called();
    if (!d)
        return 16;
    if (!d->utils) {
        RlDriverPost(0x20000000, 465, {});
        return 16;
    }
    // The driver's own scan goes back into the slot before the record that the converting scan
    // reads is deleted.
    if (d->saved_scan)
        RlDriverStore(d, kRlDrvScanRGBNat8, d->saved_scan);
    return TearDown(d);
}

// Gives the undithered index of one colour, from the same tables as the nearest conversion.
LtInt32 LiDriverIndexFromRGBNat8(const unsigned char *rgb)
{
    _LtDriver *d = Called();
    if (!d || !d->utils || !rgb) {
        RlDriverPost(0x20000000, 467, {d ? d->name : ""});
        return 16;
    }
    return Nearest(d->utils, rgb[0], rgb[1], rgb[2]);
}

// All four bounds are inclusive and are kept in the driver for later LiDriverLineClip calls.
void LiDriverInitLineClip(LtInt32 xmin, LtInt32 xmax, LtInt32 ymin, LtInt32 ymax)
{
    _LtDriver *d = Called();
    if (!d)
        return;
    d->clip_xmin = xmin;
    d->clip_xmax = xmax;
    d->clip_ymin = ymin;
    d->clip_ymax = ymax;
}

// Liang-Barsky against the driver's rectangle. The parameters t0 and t1
// are locals, so threads clip at once without sharing them.
LtInt32 LiDriverLineClip(LtInt32 *p0, LtInt32 *p1)
{
    _LtDriver *d = Called();
    if (!d || !p0 || !p1)
        return 0;
    const double x0 = p0[0], y0 = p0[1];
    // The differences are taken as doubles, since two far-apart 32-bit coordinates could overflow
    // an integer subtraction.
    const double dx = static_cast<double>(p1[0]) - x0, dy = static_cast<double>(p1[1]) - y0;
    const double xmin = d->clip_xmin, xmax = d->clip_xmax, ymin = d->clip_ymin, ymax = d->clip_ymax;
    // A single point has no direction to clip along, so it is only tested against the rectangle.
    if (dx == 0 && dy == 0)
        return x0 >= xmin && x0 <= xmax && y0 >= ymin && y0 <= ymax ? 1 : 0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int k = 0; k < 4; ++k) {
        // The line runs parallel to this edge: it is wholly outside if the start is, and otherwise
        // the edge sets no limit.
        if (p[k] == 0) {
            if (q[k] < 0)
                return 0;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the line enters across this edge, which can only raise t0; a positive
        // one means it leaves, which can only lower t1. Once the two cross, no part is inside.
        if (p[k] < 0) {
            if (t > t1)
                return 0;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return 0;
            if (t < t1)
                t1 = t;
        }
    }
    // dx * (q / p) can fall a hair short of q, and the truncation would
    // then leave a moved end one pixel outside the rectangle; moved ends
    // are held inside it, so a driver never draws past its clip.
    const int64_t ox = p0[0], oy = p0[1];
    auto move = [&](LtInt32 *p, double t) {
        const int64_t x = ox + static_cast<int64_t>(std::trunc(dx * t));
        const int64_t y = oy + static_cast<int64_t>(std::trunc(dy * t));
        // The upper limit is raised to the lower one when the rectangle is inverted, because
        // std::clamp is undefined if its limits are crossed.
        p[0] =
            static_cast<LtInt32>(std::clamp<int64_t>(x, d->clip_xmin, std::max(d->clip_xmin, d->clip_xmax)));
        p[1] =
            static_cast<LtInt32>(std::clamp<int64_t>(y, d->clip_ymin, std::max(d->clip_ymin, d->clip_ymax)));
    };
    // An end that was already inside isn't recomputed and keeps its exact coordinates.
    if (t1 < 1)
        move(p1, t1);
    if (t0 > 0)
        move(p0, t0);
    return 1;
}
