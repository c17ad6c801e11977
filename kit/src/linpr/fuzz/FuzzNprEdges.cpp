// Random edge point sets (coordinates from a table of awkward values: NaN,
// infinities, 1e300, repeated points; up to 10^6 points an edge) through
// the NPR module's stages 2 and 3, with random join, continuous, hint
// points and wobble settings (intervals 0, negative, infinite, not a
// number, tiny and huge; noise amplitudes and scales likewise), over the
// shipped library started once as a host starts it. Every run answers a
// status; the sanitizers catch the rest.
#include "KitHost.h"
#include "linpr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

namespace
{

constexpr LtNat32 W = 64, H = 48;

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    bool Done() const { return at >= size; }
};

double Awkward(uint8_t code, Reader &r)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double table[] = {0.0,    1.0,   -1.0, 0.3,  2.5,
                            1e-300, 1e300, inf,  -inf, std::numeric_limits<double>::quiet_NaN(),
                            1e-5,   10.0};
    if (code < std::size(table))
        return table[code];
    // Otherwise a small coordinate from the next word.
    return (int32_t(r.Word()) % 20000) / 1000.0;
}

void Set(LtNat32 code, double v)
{
    const LtData d = RlDataReal(v, LtTypeFloat);
    LiControlSet(code, &d);
}

void SetFlag(LtNat32 code, bool on)
{
    const LtData d = RlDataNat32(on, LtTypeBoolean);
    LiControlSet(code, &d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LtImage image = [] {
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 90);
        LiViewSetResolution(nullptr, W, H, 1.0);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        LtImage im = LiImageCreate();
        im->width = W;
        im->height = H;
        LiImageAllocateData(im);
        LiDriverDisplayBegin(driver);
        const LtData value = RlDataPointer(im);
        LiDriverSetControl(driver, kLiControlDriverImage, &value);
        return im;
    }();
    (void)image;
    Reader r{data, size};
    const uint8_t flags = r.Byte();
    SetFlag(LI_CONTROL_NPR_JOIN, flags & 1);
    SetFlag(LI_CONTROL_NPR_CONTINUOUS, flags & 2);
    SetFlag(LI_CONTROL_NPR_WOBBLE, flags & 4);
    SetFlag(LI_CONTROL_NPR_SKETCHY, flags & 8);
    SetFlag(LI_CONTROL_NPR_STROKE_AT_EDGE_DEPTH, flags & 16);
    // A wobble interval resamples every edge at its spacing: when the
    // strokes are drawn, a tiny one (1e-5 over a length of 20 is two
    // million points an edge) would ask the scan-line renderer for
    // gigabytes, so drawn runs keep it at 0.05 or more; the processing
    // alone meets every value.
    const double interval = Awkward(r.Byte(), r);
    Set(LI_CONTROL_NPR_WOBBLE_INTERVAL,
        (flags & 0x80) || !(interval > 0) || interval >= 0.05 ? interval : 0.05);
    Set(LI_CONTROL_NPR_WOBBLE_NOISE1_AMPLITUDE, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_WOBBLE_NOISE1_SCALE, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_WOBBLE_NOISE2_AMPLITUDE, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_WOBBLE_NOISE2_SCALE, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_WOBBLE_RANDOM, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_JOIN_TOLERANCE, Awkward(r.Byte(), r));
    Set(LI_CONTROL_NPR_NEAR_Z_SIZE, std::fabs(Awkward(r.Byte(), r)) * 0.01);
    LiNPRResetHintPoints();
    for (int h = r.Byte() % 4; h > 0; --h) {
        LtPoint p = {Awkward(r.Byte(), r), Awkward(r.Byte(), r), Awkward(r.Byte(), r)};
        LiNPRAddHintPoint(&p);
    }
    RlNPREdgeList *list = nullptr;
    for (int e = r.Byte() % 6; e > 0 && !r.Done(); --e) {
        const uint8_t shape = r.Byte();
        // Mostly short edges; now and then a long repeated run: 10^6
        // points when only the processing runs, 2,000 when the strokes are
        // drawn too (five edges of 20,000 points drawn into 64 x 48 pixels
        // ask the scan-line renderer for over 2 GB).
        const LtNat32 count = (shape & 0x80) ? ((flags & 0x80) ? 1000000 : 2000) : LtNat32(shape % 40);
        std::vector<double> points(size_t(count) * 3);
        const size_t distinct = std::min<size_t>(count, 64);
        for (size_t i = 0; i < distinct * 3; ++i)
            points[i] = Awkward(r.Byte(), r);
        for (size_t i = distinct * 3; i < points.size(); ++i)
            points[i] = points[i % (distinct * 3)];
        RlNPREdge *edge = LiNPREdgeCreateFromPoints(reinterpret_cast<const LtPoint *>(points.data()), count,
                                                    nullptr, shape & 4);
        if (edge)
            list = LiNPREdgeReferenceAppend(list, LiNPREdgeReferenceCreate(edge));
    }
    const LtData edges = RlDataPointer(list);
    LiControlSet(LI_CONTROL_NPR_EDGES, &edges);
    LiExecute(0x600002);
    if (!(flags & 0x80))
        LiExecute(0x600003);
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(LI_CONTROL_NPR_EDGES, &none);
    return 0;
}
