// The Radiance writer. Rows are coded as the format's readers expect: a
// run of 4 or more equal bytes becomes a count above 128 and the byte, the
// bytes between runs go as literals of at most 128, each channel of the
// row in turn.
#include "hd_state.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr size_t kMinCodedWidth = 8;
constexpr size_t kMaxCodedWidth = 0x7FFF;
constexpr size_t kMinRun = 4;
constexpr size_t kMaxRun = 127;
constexpr size_t kMaxLiteral = 128;

// One channel (every fourth byte from first) of the row, coded.
void AppendChannel(const unsigned char *first, size_t width, std::string *out)
{
    auto at = [&](size_t i) { return first[i * 4]; };
    size_t i = 0;
    while (i < width) {
        // The next run of kMinRun or more equal bytes, from i on.
        size_t runStart = i, runLength = 0;
        while (runStart < width) {
            runLength = 1;
            while (runStart + runLength < width && runLength < kMaxRun &&
                   at(runStart + runLength) == at(runStart))
                ++runLength;
            if (runLength >= kMinRun)
                break;
            runStart += runLength;
        }
        if (runStart >= width)
            runLength = 0;
        // The bytes before it as literals.
        while (i < runStart) {
            const size_t n = std::min(kMaxLiteral, runStart - i);
            out->push_back(static_cast<char>(n));
            for (size_t k = 0; k < n; ++k)
                out->push_back(static_cast<char>(at(i + k)));
            i += n;
        }
        if (runLength >= kMinRun) {
            out->push_back(static_cast<char>(128 + runLength));
            out->push_back(static_cast<char>(at(runStart)));
            i = runStart + runLength;
        }
    }
}

} // namespace

void RlHdrPixel(const float *rgb, unsigned char *rgbe)
{
    // Values above the largest RGBE value (255/256 x 2^127, exponent byte
    // 255), infinity among them, are kept as it, so the pixel stays bright.
    const float largest = std::ldexp(255.0f / 256.0f, 127);
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = rgb[k] > 0 ? std::min(rgb[k], largest) : 0.0f;
    const float most = std::max({c[0], c[1], c[2]});
    if (!(most >= 1e-32f)) {
        rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
        return;
    }
    int exponent;
    const double scale = std::frexp(double{most}, &exponent) * 256.0 / most;
    for (int k = 0; k < 3; ++k)
        rgbe[k] = static_cast<unsigned char>(std::min(255.0, c[k] * scale));
    rgbe[3] = static_cast<unsigned char>(exponent + 128);
}

void RlHdrAppendRow(const unsigned char *rgbe, size_t width, std::string *out)
{
    if (width < kMinCodedWidth || width > kMaxCodedWidth) {
        out->append(reinterpret_cast<const char *>(rgbe), width * 4);
        return;
    }
    out->push_back(2);
    out->push_back(2);
    out->push_back(static_cast<char>(width >> 8));
    out->push_back(static_cast<char>(width & 0xFF));
    for (int channel = 0; channel < 4; ++channel)
        AppendChannel(rgbe + channel, width, out);
}

std::string RlHdrEncode(const RlImageRows &rows)
{
    std::string out = "#?RADIANCE\n"
                      "# Rayloom_driver\n"
                      "FORMAT=32-bit_rle_rgbe\n"
                      "\n"
                      "-Y " +
                      std::to_string(rows.height) + " +X " + std::to_string(rows.width) + "\n";
    std::vector<unsigned char> row(size_t{rows.width} * 4);
    for (size_t y = 0; y < rows.height; ++y) {
        const float *in = rows.rgbFloat + y * rows.width * 3;
        for (size_t x = 0; x < rows.width; ++x)
            RlHdrPixel(in + 3 * x, &row[4 * x]);
        RlHdrAppendRow(row.data(), rows.width, &out);
    }
    return out;
}

LtStatus RlHdrWrite(FILE *file, const RlImageRows &rows, const char *)
{
    if (!rows.rgbFloat)
        return kRlImgRefused;
    const std::string bytes = RlHdrEncode(rows);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : kRlImgFailed;
}
