// Pixels into and out of a screen buffer's layers: scan lines in five
// layouts, single pixels and clears. Writes are where the buffer's
// controls act: accumulation, blending, the depth test and the mask test
// with its pass operation. A combined write borrows one of the module's
// four scratch lines, fills it with the row's current values, combines and
// writes it back; a write that cannot have one changes nothing.
#include "sb_vars.h"

#include "licolour.h"

#include <algorithm>
#include <cstring>

namespace
{

// Indexes into a buffer's layers. kLayerBits lists the matching bits in the same order, so the two
// must change together.
constexpr LtNat32 kColour = 0, kAlpha = 1, kDepth = 2, kMask = 3;

// A borrowed scratch line, given back when it goes out of scope.
class Scratch
{
public:
    // Looks for a free line that is long enough before growing one. The lock covers just the
    // choice; afterwards inUse keeps others away from the line. A reused line still holds old
    // values, so the borrower has to fill it before reading.
    explicit Scratch(size_t doubles)
    {
        RlScreenBufferState *s = RlScreenBufferStateGet();
        if (!s)
            return;
        std::lock_guard<std::mutex> hold(s->scratchLock);
        RlSbScratch *pick = nullptr;
        for (RlSbScratch &entry : s->scratch) {
            if (!entry.inUse && entry.line.size() >= doubles) {
                pick = &entry;
                break;
            }
        }
        if (!pick) {
            for (RlSbScratch &entry : s->scratch) {
                if (!entry.inUse) {
                    try {
                        // Takes twice the length asked for, so that somewhat wider rows later fit
                        // without another allocation. A row of 1920 colours needs 5760 doubles and
                        // gets 11520.
                        entry.line.assign(doubles * 2, 0.0);
                    } catch (...) {
                        // m_entry is still null here, so Get returns null and the writer reports
                        // kRlSbNoMemory.
                        return;
                    }
                    pick = &entry;
                    break;
                }
            }
        }
        if (pick) {
            pick->inUse = true;
            m_entry = pick;
            m_state = s;
        }
    }
    // Gives the line back but keeps its memory for the next borrower.
    ~Scratch()
    {
        if (m_entry) {
            std::lock_guard<std::mutex> hold(m_state->scratchLock);
            m_entry->inUse = false;
        }
    }
    // A copy would give the same line back twice, the second time possibly while another writer is
    // using it.
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    double *Get() { return m_entry ? m_entry->line.data() : nullptr; }

private:
    RlScreenBufferState *m_state = nullptr;
    RlSbScratch *m_entry = nullptr;
};

// Where a row starts in one layer, and its pixel count. Layers of the same buffer may hold the row
// at different places, so each layer gets its own Row.
struct Row
{
    LtNat32 lx = 0, ly = 0, count = 0;
};

// The layer place of buffer row (relative to the sub-image) over the
// sub-image's columns; false when the layer does not hold it.
bool Place(const RlScreenBuffer *b, LtNat32 layer, LtNat32 row, Row *out)
{
    // Both limits belong to the sub-image: columns 10 to 19 give 10 pixels. Row 0 is the first row
    // of the sub-image, not of the buffer.
    out->count = b->sub[1] - b->sub[0] + 1;
    return RlSbLayerPlace(b, b->layers[layer], b->sub[0], b->sub[2] + row, out->count, &out->lx, &out->ly);
}

// The mask layer holds one byte a pixel, so lx is added unscaled. r must come from Place for the
// mask layer.
uint8_t *MaskBytes(RlScreenBuffer *b, const Row &r)
{
    RlScreenBufferLayer &m = b->layers[kMask];
    return static_cast<uint8_t *>(m.data) + static_cast<size_t>(r.ly) * m.stride + r.lx;
}

double Weighted(const RlScreenBuffer *b)
{
    return b->weight == 1.0 ? 1.0 : b->weight;
}

// True when the whole set of layers is allocated, not just one of them.
bool Has(const RlScreenBuffer *b, LtNat32 layers)
{
    return (b->allocated & layers) == layers;
}

LtStatus CheckRow(const RlScreenBuffer *b, LtNat32 row, const char *name)
{
    // Added in 64 bits, so a huge row cannot wrap round into the valid range. With rows 100 to
    // 199, row 99 is the last one accepted.
    if (uint64_t{b->sub[2]} + row > b->sub[3]) {
        LiDiagnosticBegin(kRlSbRefused, 759, kRlScreenBufferModule);
        LiDiagnosticString(name);
        LiDiagnosticNat32(row);
        LiDiagnosticNat32(b->sub[2]);
        LiDiagnosticNat32(b->sub[3]);
        LiDiagnosticEnd();
        return kRlSbRefused;
    }
    return 0;
}

// Whether a pixel of stored depth z passes the test for source depth s.
bool DepthPasses(const RlScreenBuffer *b, double z, double s)
{
    // A pixel still at kRlSbFarDepth takes whatever source depth comes. Otherwise the source must
    // not lie beyond the stored depth; equal depths pass, and so does a comparison with NaN,
    // because the test is a negated greater-than.
    return !b->depthTest || z == kRlSbFarDepth || !(s > z);
}

} // namespace

LtStatus RlSbWriteRGB(RlScreenBuffer *b, LtNat32 row, const double *line)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    Row r;
    if (!Has(b, LI_SCREEN_BUFFER_COLOUR) || !Place(b, kColour, row, &r))
        return kRlSbRefused;
    RlScreenBufferLayer &colour = b->layers[kColour];
    // Without accumulation or mask test the old colours do not matter, so the line goes straight
    // to the layer and no scratch line is needed.
    if (!b->accumulate && !b->maskTest) {
        RlSbLayerWrite(colour, r.lx, r.ly, r.count, line);
        return 0;
    }
    Scratch scratch(static_cast<size_t>(r.count) * 3);
    double *d = scratch.Get();
    if (!d)
        return kRlSbNoMemory;
    // The current colours must be in the scratch line before the loop: pixels that fail the mask
    // test are skipped there and go back to the layer with the values read here.
    RlSbLayerRead(colour, r.lx, r.ly, r.count, d);
    // The reference is cut down to the mask bits before it reaches the routines. The stored mask
    // value is passed as it is.
    const uint8_t key = b->maskReference & b->maskBits;
    Row mr;
    // Stays null when the mask test is on but the buffer has no mask layer or the layer does not
    // hold the row. The loop then treats the pixels as untested.
    uint8_t *mask = nullptr;
    if (b->maskTest && Has(b, LI_SCREEN_BUFFER_MASK) && Place(b, kMask, row, &mr))
        mask = MaskBytes(b, mr);
    for (LtNat32 i = 0; i < r.count; ++i) {
        double *di = d + 3 * static_cast<size_t>(i);
        const double *si = line + 3 * static_cast<size_t>(i);
        if (mask) {
            const uint8_t m = mask[i];
            // Without a test routine each pixel passes. A pixel that fails keeps both its colour
            // and its mask value.
            if (b->testRoutine && !b->testRoutine(m, key))
                continue;
            if (b->accumulate) {
                if (b->accumulateRoutine)
                    b->accumulateRoutine(di, si, b->weight, m);
            } else {
                std::memcpy(di, si, 3 * sizeof(double));
            }
            // The pass operation runs after the colour step, on pixels that passed. It writes into
            // the mask layer directly, while the colours wait for the write below the loop.
            if (b->passRoutine)
                mask[i] = b->passRoutine(m, key);
        } else if (b->accumulate) {
            // Accumulation without a function leaves the colour as it is.
            if (b->accumulateRoutine)
                b->accumulateRoutine(di, si, b->weight, key);
        } else {
            std::memcpy(di, si, 3 * sizeof(double));
        }
    }
    RlSbLayerWrite(colour, r.lx, r.ly, r.count, d);
    return 0;
}

LtStatus RlSbWriteNat8(RlScreenBuffer *b, LtNat32 row, const unsigned char *line)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    Row r;
    if (!Has(b, LI_SCREEN_BUFFER_COLOUR) || !Place(b, kColour, row, &r))
        return kRlSbRefused;
    RlScreenBufferLayer &colour = b->layers[kColour];
    if (!b->accumulate) {
        // The stride counts elements of the layer's own type, not bytes, so it is added after the
        // cast. A pixel takes one word in the RGBE layout but three elements in the byte and
        // double layouts, hence lx or 3 * lx.
        const size_t at = static_cast<size_t>(r.ly) * colour.stride;
        if (colour.precision == LI_SCREEN_BUFFER_RGBE) {
            auto *words = static_cast<LtNat32 *>(colour.data) + at + r.lx;
            for (LtNat32 i = 0; i < r.count; ++i)
                LiColourRGBNat8ToRGBEInt32(line + 3 * static_cast<size_t>(i), &words[i]);
        } else if (colour.precision == LI_SCREEN_BUFFER_NAT8) {
            std::memcpy(static_cast<uint8_t *>(colour.data) + at + 3 * static_cast<size_t>(r.lx), line,
                        3 * static_cast<size_t>(r.count));
        } else {
            double *d = static_cast<double *>(colour.data) + at + 3 * static_cast<size_t>(r.lx);
            for (size_t i = 0; i < 3 * static_cast<size_t>(r.count); ++i)
                d[i] = line[i] * kRlSbByteToDouble;
        }
        return 0;
    }
    Scratch scratch(static_cast<size_t>(r.count) * 3);
    double *d = scratch.Get();
    if (!d)
        return kRlSbNoMemory;
    // Accumulation adds to what is stored, so the row is read as doubles first, whatever the
    // layer's precision, and converted back on writing.
    RlSbLayerRead(colour, r.lx, r.ly, r.count, d);
    const double w = Weighted(b);
    for (size_t i = 0; i < 3 * static_cast<size_t>(r.count); ++i)
        d[i] += w == 1.0 ? line[i] * kRlSbByteToDouble : w * (line[i] * kRlSbByteToDouble);
    RlSbLayerWrite(colour, r.lx, r.ly, r.count, d);
    return 0;
}

LtStatus RlSbWriteRGBA(RlScreenBuffer *b, LtNat32 row, const double *line)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    Row r, ar;
    if (!Has(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA) || !Place(b, kColour, row, &r) ||
        !Place(b, kAlpha, row, &ar))
        return kRlSbRefused;
    RlScreenBufferLayer &colour = b->layers[kColour], &alpha = b->layers[kAlpha];
    // Colour and alpha live in separate layers, so the row is split over two borrowed lines. If
    // the second cannot be had, the first is given back on return and nothing has been written.
    Scratch cs(static_cast<size_t>(r.count) * 3), as(r.count);
    double *d = cs.Get(), *al = as.Get();
    if (!d || !al)
        return kRlSbNoMemory;
    // Neither control needs the old values, so the source is just taken apart: three doubles for
    // colour, the fourth for alpha.
    if (!b->accumulate && !b->blend) {
        for (LtNat32 i = 0; i < r.count; ++i) {
            std::memcpy(d + 3 * static_cast<size_t>(i), line + 4 * static_cast<size_t>(i),
                        3 * sizeof(double));
            al[i] = line[4 * static_cast<size_t>(i) + 3];
        }
    } else {
        RlSbLayerRead(colour, r.lx, r.ly, r.count, d);
        RlSbLayerRead(alpha, ar.lx, ar.ly, r.count, al);
        const double w = b->weight;
        double h = 1.0;
        for (LtNat32 i = 0; i < r.count; ++i) {
            double *di = d + 3 * static_cast<size_t>(i);
            const double *c = line + 4 * static_cast<size_t>(i);
            const double a = c[3];
            if (b->accumulate && b->blend) {
                h = std::min(1.0, h + a);
                // The source is blended over the stored colour, and that blend is then added by
                // weight. Stored 0.2, source 1.0 and alpha 0.5 blend to 0.6; with weight 0.5 the
                // result is 0.2 + 0.3 = 0.5.
                for (int k = 0; k < 3; ++k) {
                    const double bl = di[k] + (c[k] - di[k]) * a;
                    di[k] = w == 1.0 ? di[k] + bl : di[k] + w * bl;
                }
                al[i] += w * h;
            } else if (b->accumulate) {
                // Accumulation alone adds the weighted source and leaves its alpha out of the
                // colour: 0.2 stored, 0.4 source and weight 0.5 give 0.4. Sums are not capped.
                for (int k = 0; k < 3; ++k)
                    di[k] = w == 1.0 ? di[k] + c[k] : di[k] + w * c[k];
                al[i] += w * a;
            } else {
                // Blending alone moves the stored colour towards the source by its alpha, without
                // the weight. Alpha adds up to at most 1: 0.7 and 0.5 give 1.0.
                for (int k = 0; k < 3; ++k)
                    di[k] = di[k] + (c[k] - di[k]) * a;
                al[i] = std::min(1.0, al[i] + a);
            }
        }
    }
    RlSbLayerWrite(colour, r.lx, r.ly, r.count, d);
    RlSbLayerWrite(alpha, ar.lx, ar.ly, r.count, al);
    return 0;
}

namespace
{

// The RGBAZ (alpha true) and RGBZ writes.
LtStatus WriteZ(RlScreenBuffer *b, LtNat32 row, const double *line, bool withAlpha)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    // The alpha layer is demanded only by the layout that carries alpha, so RGBZ also works on a
    // buffer without one.
    const LtNat32 need = LtNat32{LI_SCREEN_BUFFER_COLOUR} | LI_SCREEN_BUFFER_DEPTH |
                         (withAlpha ? LtNat32{LI_SCREEN_BUFFER_ALPHA} : 0u);
    Row r, ar, zr;
    if (!Has(b, need) || !Place(b, kColour, row, &r) || !Place(b, kDepth, row, &zr) ||
        (withAlpha && !Place(b, kAlpha, row, &ar)))
        return kRlSbRefused;
    // Doubles a pixel. Depth is the last of them in both layouts, which is why it is read as
    // c[step - 1].
    const size_t step = withAlpha ? 5 : 4;
    RlScreenBufferLayer &colour = b->layers[kColour], &alpha = b->layers[kAlpha], &depth = b->layers[kDepth];
    // Holds up to three of the four shared lines at once, the alpha line even for RGBZ. Writers
    // running side by side can therefore run out, and this one then returns before touching a
    // layer.
    Scratch cs(static_cast<size_t>(r.count) * 3), as(r.count), zs(r.count);
    double *d = cs.Get(), *al = as.Get(), *z = zs.Get();
    if (!d || !al || !z)
        return kRlSbNoMemory;
    // True when no control needs stored values. Blending needs a source alpha, so it is left out
    // of account for RGBZ.
    const bool direct = !b->accumulate && !b->depthTest && (!withAlpha || !b->blend);
    if (direct) {
        for (LtNat32 i = 0; i < r.count; ++i) {
            const double *c = line + step * i;
            std::memcpy(d + 3 * static_cast<size_t>(i), c, 3 * sizeof(double));
            if (withAlpha)
                al[i] = c[3];
            z[i] = c[step - 1];
        }
    } else {
        RlSbLayerRead(colour, r.lx, r.ly, r.count, d);
        if (withAlpha)
            RlSbLayerRead(alpha, ar.lx, ar.ly, r.count, al);
        // The stored depths are read before the loop because the test compares against them; the
        // RGBAZ case replaces each one only after its pixel has been tested.
        RlSbLayerRead(depth, zr.lx, zr.ly, r.count, z);
        const double w = b->weight;
        for (LtNat32 i = 0; i < r.count; ++i) {
            double *di = d + 3 * static_cast<size_t>(i);
            const double *c = line + step * i;
            const double source = c[step - 1];
            // A pixel that fails skips the colour and alpha steps and goes back to the layer with
            // the values read above.
            if (DepthPasses(b, z[i], source)) {
                if (!withAlpha) {
                    // The blend setting has no effect in this layout: the source either replaces
                    // the colour or is added to it by weight.
                    for (int k = 0; k < 3; ++k)
                        di[k] = b->accumulate ? (w == 1.0 ? di[k] + c[k] : di[k] + w * c[k]) : c[k];
                } else {
                    const double a = c[3];
                    if (b->accumulate && b->blend) {
                        al[i] = std::min(1.0, al[i] + a);
                        for (int k = 0; k < 3; ++k) {
                            const double bl = di[k] + (c[k] - di[k]) * a;
                            di[k] = w == 1.0 ? di[k] + bl : di[k] + w * bl;
                        }
                    } else if (b->accumulate) {
                        al[i] = a;
                        for (int k = 0; k < 3; ++k)
                            di[k] = w == 1.0 ? di[k] + c[k] : di[k] + w * c[k];
                    } else if (b->blend) {
                        for (int k = 0; k < 3; ++k)
                            di[k] = di[k] + (c[k] - di[k]) * a;
                        al[i] = std::min(1.0, al[i] + a);
                    } else {
                        std::memcpy(di, c, 3 * sizeof(double));
                        al[i] = a;
                    }
                }
            }
            // The RGBAZ layout stores every pixel's own depth; RGBZ keeps
            // the layer's.
            if (withAlpha)
                z[i] = source;
        }
    }
    RlSbLayerWrite(colour, r.lx, r.ly, r.count, d);
    if (withAlpha)
        RlSbLayerWrite(alpha, ar.lx, ar.ly, r.count, al);
    if (withAlpha || direct)
        RlSbLayerWrite(depth, zr.lx, zr.ly, r.count, z);
    return 0;
}

// Reads the row into an interleaved line of step doubles a pixel: colour
// first, then alpha (when asked) and depth (when asked).
LtStatus ReadInterleaved(RlScreenBuffer *b, LtNat32 row, double *line, bool withAlpha, bool withDepth)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    Row r, ar, zr;
    // Looks at places, not at whether the layers are allocated. Scan checks that for the public
    // calls; others that come in through RlSbReadRGB or RlSbReadRGBA must see to it themselves.
    if (!Place(b, kColour, row, &r) || (withAlpha && !Place(b, kAlpha, row, &ar)) ||
        (withDepth && !Place(b, kDepth, row, &zr)))
        return kRlSbRefused;
    const size_t step = 3 + (withAlpha ? 1 : 0) + (withDepth ? 1 : 0);
    Scratch cs(static_cast<size_t>(r.count) * 3);
    double *d = cs.Get();
    if (!d)
        return kRlSbNoMemory;
    // One scratch line serves the layers in turn. It is sized for colour at three doubles a pixel,
    // and alpha and depth need one each, so they fit. Each layer must be spread into the output
    // before the next read overwrites it.
    RlSbLayerRead(b->layers[kColour], r.lx, r.ly, r.count, d);
    for (LtNat32 i = 0; i < r.count; ++i)
        std::memcpy(line + step * i, d + 3 * static_cast<size_t>(i), 3 * sizeof(double));
    if (withAlpha) {
        RlSbLayerRead(b->layers[kAlpha], ar.lx, ar.ly, r.count, d);
        for (LtNat32 i = 0; i < r.count; ++i)
            line[step * i + 3] = d[i];
    }
    if (withDepth) {
        RlSbLayerRead(b->layers[kDepth], zr.lx, zr.ly, r.count, d);
        // Depth goes last: at index 3 in RGBZ and at index 4 in RGBAZ, behind the alpha.
        for (LtNat32 i = 0; i < r.count; ++i)
            line[step * i + step - 1] = d[i];
    }
    return 0;
}

} // namespace

LtStatus RlSbReadRGB(RlScreenBuffer *b, LtNat32 row, double *line)
{
    return ReadInterleaved(b, row, line, false, false);
}

LtStatus RlSbReadRGBA(RlScreenBuffer *b, LtNat32 row, double *line)
{
    return ReadInterleaved(b, row, line, true, false);
}

// Converts straight from the layer's own storage into bytes, so unlike the other reads it borrows
// no scratch line and cannot fail for lack of one. line needs three bytes for each column of the
// sub-image.
LtStatus RlSbReadNat8(RlScreenBuffer *b, LtNat32 row, unsigned char *line)
{
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    Row r;
    if (!Place(b, kColour, row, &r))
        return kRlSbRefused;
    const RlScreenBufferLayer &colour = b->layers[kColour];
    const size_t at = static_cast<size_t>(r.ly) * colour.stride;
    if (colour.precision == LI_SCREEN_BUFFER_RGBE) {
        const auto *words = static_cast<const LtNat32 *>(colour.data) + at + r.lx;
        for (LtNat32 i = 0; i < r.count; ++i)
            LiColourRGBEInt32ToRGBNat8(words[i], line + 3 * static_cast<size_t>(i));
    } else if (colour.precision == LI_SCREEN_BUFFER_NAT8) {
        std::memcpy(line, static_cast<const uint8_t *>(colour.data) + at + 3 * static_cast<size_t>(r.lx),
                    3 * static_cast<size_t>(r.count));
    } else {
        // Double layers go through RlSbToByte value by value, whereas a byte layer is copied as it
        // stands.
        const double *d = static_cast<const double *>(colour.data) + at + 3 * static_cast<size_t>(r.lx);
        for (size_t i = 0; i < 3 * static_cast<size_t>(r.count); ++i)
            line[i] = RlSbToByte(d[i]);
    }
    return 0;
}

namespace
{

// The shared frame of the scan calls: handle, line, row and layers.
template <typename F>
LtStatus Scan(LtScreenBuffer buffer, LtNat32 handleDiagnostic, const void *line, LtNat32 row,
              const char *name, LtNat32 layers, LtNat32 layerDiagnostic, F body)
{
    // The handle is checked first, since the later steps read the buffer's fields.
    if (!RlSbIsBuffer(buffer) || !line)
        return RlSbPost(kRlSbRefused, handleDiagnostic);
    // CheckRow posts its own diagnostic with the row and its limits, so its status is passed on
    // without a second one.
    if (LtStatus status = CheckRow(buffer, row, name))
        return status;
    if (!Has(buffer, layers))
        return RlSbPost(kRlSbRefused, layerDiagnostic);
    // A failure inside the transfer, such as no free scratch line, is posted under the same number
    // as a missing layer. The status tells them apart.
    if (LtStatus status = body())
        return RlSbPost(status, layerDiagnostic);
    return 0;
}

} // namespace

// row counts from the top of the sub-image, and line holds three doubles for each of its columns.
// The set calls post 727 for a missing layer or a failed transfer, the get calls 726.
LtStatus LiScreenBufferSetScanRGBFloat(LtScreenBuffer b, LtNat32 row, const double *line)
{
    return Scan(b, 683, line, row, "SetScanRGBFloat", LI_SCREEN_BUFFER_COLOUR, 727,
                [&] { return RlSbWriteRGB(b, row, line); });
}

LtStatus LiScreenBufferGetScanRGBFloat(LtScreenBuffer b, LtNat32 row, double *line)
{
    return Scan(b, 682, line, row, "GetScanRGBFloat", LI_SCREEN_BUFFER_COLOUR, 726,
                [&] { return RlSbReadRGB(b, row, line); });
}

LtStatus LiScreenBufferSetScanRGBAFloat(LtScreenBuffer b, LtNat32 row, const double *line)
{
    return Scan(b, 681, line, row, "SetScanRGBAFloat", LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA, 727,
                [&] { return RlSbWriteRGBA(b, row, line); });
}

LtStatus LiScreenBufferGetScanRGBAFloat(LtScreenBuffer b, LtNat32 row, double *line)
{
    return Scan(b, 680, line, row, "GetScanRGBAFloat", LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA, 726,
                [&] { return RlSbReadRGBA(b, row, line); });
}

// line holds five doubles a pixel: colour, alpha, depth.
LtStatus LiScreenBufferSetScanRGBAZFloat(LtScreenBuffer b, LtNat32 row, const double *line)
{
    return Scan(b, 679, line, row, "SetScanRGBAZFloat", 7, 727, [&] { return WriteZ(b, row, line, true); });
}

LtStatus LiScreenBufferGetScanRGBAZFloat(LtScreenBuffer b, LtNat32 row, double *line)
{
    return Scan(b, 679, line, row, "GetScanRGBAZFloat", 7, 726,
                [&] { return ReadInterleaved(b, row, line, true, true); });
}

// line holds four doubles a pixel, with depth directly after the colour.
LtStatus LiScreenBufferSetScanRGBZFloat(LtScreenBuffer b, LtNat32 row, const double *line)
{
    return Scan(b, 679, line, row, "SetScanRGBZFloat", 5, 727, [&] { return WriteZ(b, row, line, false); });
}

LtStatus LiScreenBufferGetScanRGBZFloat(LtScreenBuffer b, LtNat32 row, double *line)
{
    return Scan(b, 679, line, row, "GetScanRGBZFloat", 5, 726,
                [&] { return ReadInterleaved(b, row, line, false, true); });
}

LtStatus LiScreenBufferSetScanRGBNat8(LtScreenBuffer b, LtNat32 row, const unsigned char *line)
{
    return Scan(b, 677, line, row, "SetScanRGBNat8", LI_SCREEN_BUFFER_COLOUR, 727,
                [&] { return RlSbWriteNat8(b, row, line); });
}

LtStatus LiScreenBufferGetScanRGBNat8(LtScreenBuffer b, LtNat32 row, unsigned char *line)
{
    return Scan(b, 677, line, row, "GetScanRGBNat8", LI_SCREEN_BUFFER_COLOUR, 726,
                [&] { return RlSbReadNat8(b, row, line); });
}

namespace
{

// Entry i is the bit that selects layers[i], which lets the pixel and clear calls walk bits and
// layers with one index.
constexpr LtNat32 kLayerBits[4] = {LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_ALPHA, LI_SCREEN_BUFFER_DEPTH,
                                   LI_SCREEN_BUFFER_MASK};

// Colour takes a colour value, the mask a whole number, alpha and depth a float. As one value
// serves all the selected layers, only alpha and depth can be set or cleared together.
bool TypeFits(LtNat32 layer, const LtData *v)
{
    switch (layer) {
    case kColour:
        return v->type == LtTypeColour;
    case kMask:
        return v->type == LtTypeNat32;
    default:
        return v->type == LtTypeFloat;
    }
}

// Whether (x, y) lies in the buffer and, for compact layers, in the
// sub-image.
bool Inside(const RlScreenBuffer *b, LtNat32 x, LtNat32 y)
{
    // x and y are buffer coordinates here, unlike the rows of the scan calls, which count from the
    // sub-image. Compact layers store the sub-image alone, so for them a pixel outside it has no
    // place.
    if (x >= b->width || y >= b->height)
        return false;
    if (b->flags & kRlSbFlagCompact)
        return x >= b->sub[0] && x <= b->sub[1] && y >= b->sub[2] && y <= b->sub[3];
    return true;
}

} // namespace

LtStatus LiScreenBufferSetPixel(LtScreenBuffer b, LtNat32 layers, LtNat32 x, LtNat32 y, const LtData *value)
{
    if (!RlSbIsBuffer(b))
        return RlSbPost(kRlSbRefused, 685);
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    LtStatus status = 0;
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(layers & kLayerBits[i]))
            continue;
        if (!(b->allocated & kLayerBits[i]))
            return RlSbPost(kRlSbRefused, 709);
        // Checked layer by layer, so layers handled earlier in the loop have already been written
        // when this refuses.
        if (!value || !TypeFits(i, value))
            return RlSbPost(kRlSbRefused, 713);
        RlScreenBufferLayer &layer = b->layers[i];
        LtNat32 lx, ly;
        // A pixel without a place in this layer does not stop the others. The failure is
        // remembered and posted once after the loop.
        if (!Inside(b, x, y) || !RlSbLayerPlace(b, layer, x, y, 1, &lx, &ly)) {
            status |= kRlSbRefused;
            continue;
        }
        double v[3] = {};
        // Accumulation needs the stored value. v has room for a colour; the other layers use v[0].
        RlSbLayerRead(layer, lx, ly, 1, v);
        if (i == kColour) {
            // Accumulation adds weight times the value: 0.2 stored, 0.4 given and weight 0.5 make
            // 0.4. Depth and mask are replaced even while accumulation is on.
            for (int k = 0; k < 3; ++k)
                v[k] = b->accumulate ? v[k] + b->weight * value->value.v[k] : value->value.v[k];
        } else if (i == kAlpha) {
            v[0] = b->accumulate ? v[0] + b->weight * value->value.d : value->value.d;
        } else if (i == kDepth) {
            v[0] = value->value.d;
        } else {
            // The mask byte is stored directly and keeps the low 8 bits of the value, so 0x1FF is
            // stored as 0xFF. The continue skips the write of v below.
            static_cast<uint8_t *>(layer.data)[static_cast<size_t>(ly) * layer.stride + lx] =
                static_cast<uint8_t>(value->value.n32);
            continue;
        }
        RlSbLayerWrite(layer, lx, ly, 1, v);
    }
    if (status)
        RlSbPost(status, 729);
    return status;
}

// There is room for one value, so when several layers are selected the last one that holds the
// pixel, in the order colour, alpha, depth, mask, is what the caller sees.
LtStatus LiScreenBufferGetPixel(LtScreenBuffer b, LtNat32 layers, LtNat32 x, LtNat32 y, LtData *value)
{
    if (!RlSbIsBuffer(b) || !value)
        return RlSbPost(kRlSbRefused, 684);
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    LtStatus status = 0;
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(layers & kLayerBits[i]))
            continue;
        if (!(b->allocated & kLayerBits[i]))
            return RlSbPost(kRlSbRefused, 708);
        const RlScreenBufferLayer &layer = b->layers[i];
        LtNat32 lx, ly;
        if (!Inside(b, x, y) || !RlSbLayerPlace(b, layer, x, y, 1, &lx, &ly)) {
            status |= kRlSbRefused;
            continue;
        }
        LtData out{};
        if (i == kMask) {
            out = RlDataNat32(
                static_cast<const uint8_t *>(layer.data)[static_cast<size_t>(ly) * layer.stride + lx]);
        } else {
            double v[3] = {};
            RlSbLayerRead(layer, lx, ly, 1, v);
            if (i == kColour) {
                out.type = LtTypeColour;
                std::memcpy(out.value.v, v, sizeof v);
            } else {
                out = RlDataReal(v[0], LtTypeFloat);
            }
        }
        *value = out;
    }
    if (status)
        RlSbPost(status, 728);
    return status;
}

// Replaces values outright: accumulation, blending, depth test and mask test play no part. The
// layers are handled in turn, so a refusal at a later one leaves the earlier ones cleared.
LtStatus LiScreenBufferClear(LtScreenBuffer b, LtNat32 layers, const LtData *value)
{
    if (!RlSbIsBuffer(b))
        return RlSbPost(kRlSbRefused, 707);
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(layers & kLayerBits[i]))
            continue;
        if (!(b->allocated & kLayerBits[i]))
            return RlSbPost(kRlSbRefused, 707);
        if (!value || !TypeFits(i, value))
            return RlSbPost(kRlSbRefused, 714);
        RlScreenBufferLayer &layer = b->layers[i];
        double v[3] = {value->value.d, 0, 0};
        if (i == kColour)
            std::memcpy(v, value->value.v, sizeof v);
        if (i == kMask)
            v[0] = static_cast<uint8_t>(value->value.n32) * kRlSbByteToDouble;
        LtNat32 x0 = b->sub[0], x1 = b->sub[1], y0 = b->sub[2], y1 = b->sub[3];
        // A compact layer holds just the sub-image and starts at its own 0, 0, so it is cleared
        // from end to end. Other layers are addressed by buffer coordinates and cleared within the
        // sub-image only.
        if (b->flags & kRlSbFlagCompact) {
            x0 = 0;
            y0 = 0;
            x1 = layer.width - 1;
            y1 = layer.height - 1;
        }
        x1 = std::min(x1, layer.width - 1);
        y1 = std::min(y1, layer.height - 1);
        // One row is filled with the value, n doubles a pixel, and then written to each row of the
        // area, so the value is spread only once.
        const LtNat32 n = RlSbDoubles(layer);
        std::vector<double> line(static_cast<size_t>(x1 - x0 + 1) * n);
        for (size_t p = 0; p < x1 - x0 + 1u; ++p)
            for (LtNat32 c = 0; c < n; ++c)
                line[p * n + c] = v[c];
        if (i == kMask) {
            // Mask pixels are single bytes, so memset fills a row directly from column x0, and the
            // double line is not used.
            for (LtNat32 y = y0; y <= y1; ++y)
                std::memset(static_cast<uint8_t *>(layer.data) + static_cast<size_t>(y) * layer.stride + x0,
                            static_cast<uint8_t>(value->value.n32), x1 - x0 + 1);
            continue;
        }
        for (LtNat32 y = y0; y <= y1; ++y)
            RlSbLayerWrite(layer, x0, y, x1 - x0 + 1, line.data());
    }
    return 0;
}
