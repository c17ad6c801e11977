// The driver module driven by arbitrary bytes: controls of random types and
// values set and got through the module and the drivers, image utilities
// of every kind over random colour controls, scan lines and extended-image
// rows at random windows and places, polylines, and line clips of random
// segments against random rectangles; and the image-drawing drivers, alone
// and through the multiple driver, drawing lines, points, polygons,
// circles, ellipses, arcs and scan lines with extreme coordinates and radii
// into small images. A visible clipped segment ends inside its rectangle,
// a drawing call changes no byte outside its image's window, and nothing
// crashes, leaks or reads past a buffer.
#include "dr_drivr.h"
#include "limemman.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace
{

// Windows wider than this are given no scan line (the buffers the fuzzer
// hands over are this wide); they still go to ImageBegin.
constexpr int64_t kMaxLine = 256;
// The widest line the framework's conversions take.
constexpr int64_t kWidestConversion = int64_t{1} << 24;
// The most pixels of one extended-image call.
constexpr uint64_t kMaxExtPixels = 4096;

struct Input
{
    const uint8_t *at;
    size_t left;
    uint8_t Byte()
    {
        if (!left)
            return 0;
        --left;
        return *at++;
    }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = v << 8 | Byte();
        return v;
    }
    double Real()
    {
        switch (Byte() % 8) {
        case 0:
            return __builtin_nan("");
        case 1:
            return __builtin_inf();
        case 2:
            return -1e300;
        default: {
            uint64_t bits = uint64_t{Word()} << 32 | Word();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        }
    }
};

// Stops at a broken expectation, saying which.
void Check(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "expectation of line %d broken\n", line);
    std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

// The controls the fuzzed driver answers, set by the input.
std::map<LtNat32, LtData> g_controls;

// A typed value of a random type. Pointer-carrying types hold a static text
// or none: a control's value is the caller's, and a host caller hands over
// pointers it owns.
LtData Value(Input &in)
{
    static const char kText[] = "text";
    LtData v{};
    v.type = in.Byte() % 64;
    switch (v.type) {
    case LtTypeString:
        v.value.str = in.Byte() % 2 ? kText : nullptr;
        break;
    case LtTypeGenericPtr:
    case LtTypeFunc:
    case LtTypeData:
    case LtTypeShader:
    case LtTypeInterface:
        v.value.ptr = nullptr;
        break;
    case LtTypeFloat:
    case LtTypeDouble:
        v.value.d = in.Real();
        break;
    default:
        v.value.n32 = in.Byte() % 2 ? in.Word() : in.Byte();
        break;
    }
    return v;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    auto it = g_controls.find(code);
    if (it == g_controls.end())
        return 2;
    it->second = *value;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    auto it = g_controls.find(code);
    if (it == g_controls.end())
        return 2;
    *value = it->second;
    return 0;
}

LtStatus Nothing()
{
    return 0;
}
LtStatus Begin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    return 0;
}
LtStatus Scan(LtInt32, const unsigned char *)
{
    return 0;
}
LtStatus ScanIndex(LtInt32, const LtInt32 *)
{
    return 0;
}
LtStatus Line(const LtInt32 *a, const LtInt32 *b)
{
    CHECK(a && b);
    return 0;
}

uint32_t g_provides = 0;

LtStatus CallBacks(int set, LtNat32 code, LtFunc *f)
{
    if (set)
        return 0;
    *f = nullptr;
    const struct
    {
        LtNat32 code;
        LtFunc function;
    } offered[] = {
        {kRlDrvDisplayBegin, reinterpret_cast<LtFunc>(Nothing)},
        {kRlDrvDisplayEnd, reinterpret_cast<LtFunc>(Nothing)},
        {kRlDrvImageBegin, reinterpret_cast<LtFunc>(Begin)},
        {kRlDrvImageEnd, reinterpret_cast<LtFunc>(Nothing)},
        {kRlDrvScanRGBNat8, reinterpret_cast<LtFunc>(Scan)},
        {kRlDrvScanIndex, reinterpret_cast<LtFunc>(ScanIndex)},
        {kRlDrvLine2, reinterpret_cast<LtFunc>(Line)},
        {kRlDrvScanRGBANat8, reinterpret_cast<LtFunc>(Scan)},
    };
    for (size_t i = 0; i < std::size(offered); ++i)
        if (offered[i].code == code && (g_provides >> i & 1))
            *f = offered[i].function;
    return 0;
}

LtStatus Entry(LtNat32 query, LtData *answer)
{
    switch (query) {
    case 1:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(ControlSet);
        return 0;
    case 2:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(ControlGet);
        return 0;
    case 6:
        *answer = RlDataText("fuzzed");
        return 0;
    case 12:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(CallBacks);
        return 0;
    default:
        answer->type = LtTypeNull;
        return 0;
    }
}

// The window of the called driver's last ImageBegin, when a scan line of
// it fits the fuzzer's buffers.
int64_t LineWidth()
{
    const _LtDriver *d = RlDriverTop();
    if (!d || !d->image_begun)
        return 0;
    const int64_t n = int64_t{d->begin_x1} - d->begin_x0 + 1;
    return n > 0 && n <= kMaxLine ? n : -1;
}

// A corner of an extended image: small, or an extreme that is refused.
LtInt32 Corner(Input &in)
{
    const uint8_t b = in.Byte();
    if (b % 16 == 0)
        return b & 16 ? INT32_MAX : INT32_MIN;
    return static_cast<LtInt32>(static_cast<int8_t>(in.Byte()));
}

LtInt32 Coordinate(Input &in)
{
    switch (in.Byte() % 4) {
    case 0:
        return static_cast<LtInt32>(in.Word());
    default:
        return static_cast<LtInt32>(static_cast<int8_t>(in.Byte()));
    }
}

// --- The image-drawing and multiple drivers ------------------------------

// The images made for the image-drawing drivers, with a copy of their
// bytes taken before each drawing call: afterwards every byte outside an
// image's window must be as it was.
struct Drawn
{
    LtImage image;
    std::vector<unsigned char> before;
};
std::vector<Drawn> g_images;

void Snapshot()
{
    for (Drawn &d : g_images)
        d.before.assign(d.image->data, d.image->data + size_t{d.image->stride} * d.image->height);
}

void OutsideUnchanged()
{
    for (const Drawn &d : g_images) {
        const _LtImage *im = d.image;
        const LtNat32 bytes = RlImagePixelBytes(im->depth);
        for (LtNat32 y = 0; y < im->height; ++y)
            for (LtNat32 x = 0; x < im->width; ++x) {
                if (LtInt32(x) >= im->xmin && LtInt32(x) <= im->xmax && LtInt32(y) >= im->ymin &&
                    LtInt32(y) <= im->ymax)
                    continue;
                const size_t at = size_t{y} * im->stride + size_t{x} * bytes;
                CHECK(std::memcmp(im->data + at, d.before.data() + at, bytes) == 0);
            }
    }
}

LtImage MakeImage(Input &in)
{
    static LtImage (*const kCreate[])() = {LiImageCreate, LiLirtImageCreate, LiHDRIImageCreate,
                                           LiImageCreate};
    const uint8_t kind = in.Byte() % 4;
    LtImage image = kCreate[kind]();
    if (!image)
        return nullptr;
    image->width = 1 + in.Byte() % 40;
    image->height = 1 + in.Byte() % 40;
    if (kind == 3) {
        RlImageAllow32BitDepths(1);
        LiImageSetDepth(image, 32);
        RlImageAllow32BitDepths(0);
    }
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    for (size_t i = 0; i < size_t{image->stride} * image->height; ++i)
        image->data[i] = in.Byte();
    return image;
}

// The width of the scan lines a driver takes, -1 past the harness's
// buffers.
int64_t BegunWidth(const _LtDriver *d)
{
    if (!d || !d->image_begun)
        return 0;
    const int64_t n = int64_t{d->begin_x1} - d->begin_x0 + 1;
    return n > 0 && n <= kMaxLine ? n : -1;
}

// A random primitive: a point list of up to 8 points, or the record of a
// circle, ellipse or arc.
LtStatus Primitive(Input &in, _LtDriver *target)
{
    static const LtNat32 kKinds[] = {0x202,  0x402,  0x602,  0x2000, 0x2200,
                                     0x4000, 0x4200, 0x8000, 0x206,  0x20A};
    const LtNat32 flags = in.Byte() % 8 ? kKinds[in.Byte() % std::size(kKinds)] : in.Word();
    LtInt32 p[8][2];
    LtInt32 *points[8];
    const LtNat32 count = in.Byte() % 9;
    for (int i = 0; i < 8; ++i) {
        p[i][0] = Coordinate(in);
        p[i][1] = Coordinate(in);
        points[i] = p[i];
    }
    LtInt32 record[4] = {Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in)};
    double arc[6];
    for (double &v : arc)
        v = in.Byte() % 4 ? double(static_cast<int8_t>(in.Byte())) * 2 : in.Real();
    const LtDriverPointList list = {points, nullptr};
    const LtNat32 kind = flags & 0xEE00;
    // A record is passed with its kind alone: other bits could make the
    // framework's default (of a listed driver) read it as a point list.
    if (kind == 0x8000)
        return LiDriverImagePrimitive(target, kind, count, reinterpret_cast<const LtDriverPointList *>(arc));
    if (kind == 0x2000 || kind == 0x2200 || kind == 0x4000 || kind == 0x4200)
        return LiDriverImagePrimitive(target, kind, count,
                                      reinterpret_cast<const LtDriverPointList *>(record));
    // Screen points (flag 4) need a view; the harness has none.
    return LiDriverImagePrimitive(target, flags & ~4u, count, &list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiSystemStart();
    g_controls.clear();
    g_provides = in.Byte();
    const LtNat32 controls = in.Byte() % 8;
    for (LtNat32 i = 0; i < controls; ++i)
        g_controls[0x1A0000 + in.Byte() % 0x28] = Value(in);
    LtDriver d = LiDriverCreate(Entry);
    _LtDriver *draw[2] = {LiDriverFindFromName("lidrvimg"), LiDriverCreate(LiEntryDriverImage)};
    g_images.clear();
    std::vector<double> reals(kMaxLine * 4);
    // Room for the widest row a scan call may read past the last one sent.
    std::vector<unsigned char> bytes((kMaxExtPixels + kMaxLine) * 32);
    for (int step = 0; step < 64 && in.left; ++step) {
        switch (in.Byte() % 16) {
        case 0: {
            LtData v = Value(in);
            LiControlSet(0x1A0000 + in.Byte() % 0x30, &v);
            break;
        }
        case 1: {
            LtData v{};
            LiControlGet(0x1A0000 + in.Byte() % 0x30, &v);
            break;
        }
        case 2: {
            LtData v = Value(in);
            LiDriverSetControl(d, 0x1A0000 + in.Byte() % 0x28, &v);
            break;
        }
        case 3: {
            const LtInt32 kinds[] = {1, 3, 4, 6, 0, 2, -1};
            if (LiDriverInitialiseImageUtils(kinds[in.Byte() % 7]) == 0)
                LiDriverSetImageSize(in.Byte() % 2 ? in.Byte() : in.Word() % (kMaxLine + 1), 1);
            break;
        }
        case 4:
            LiDriverTerminateImageUtils();
            break;
        case 5:
            LiDriverImageBegin(nullptr, Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in));
            break;
        case 6: {
            // Through the multiple driver a line reaches the image-drawing
            // drivers too, each reading its own window's width.
            const int64_t n = BegunWidth(draw[0]) < 0 || BegunWidth(draw[1]) < 0 ? -1 : LineWidth();
            for (size_t i = 0; i < reals.size(); ++i)
                reals[i] = in.Byte() % 4 ? in.Byte() / 200.0 : in.Real();
            for (size_t i = 0; i < kMaxLine * 4; ++i)
                bytes[i] = in.Byte();
            const LtInt32 y = Coordinate(in);
            if (n < 0) {
                // Past the widest line the conversions take, nothing is read.
                const _LtDriver *top = RlDriverTop();
                if (d && LiDriverGet() == d && top->source == d &&
                    int64_t{top->begin_x1} - top->begin_x0 + 1 > kWidestConversion)
                    CHECK(LiDriverScanRGBFloat(nullptr, y, reals.data()) == 6);
                break;
            }
            switch (in.Byte() % 4) {
            case 0:
                LiDriverScanRGBFloat(nullptr, y, reals.data());
                break;
            case 1:
                LiDriverScanRGBAFloat(nullptr, y, reals.data());
                break;
            case 2:
                LiDriverScanRGBANat8(nullptr, y, bytes.data());
                break;
            default: {
                // The converting scan reads the width the utilities were
                // sized to, at most kMaxLine.
                LiDriverScanRGBNat8(nullptr, y, bytes.data());
                break;
            }
            }
            break;
        }
        case 7: {
            const LtNat32 formats[] = {0, 3, 4, 5, 1, 2, 9};
            const LtDriverExtDescriptor desc = {Corner(in), Corner(in),     Corner(in),
                                                Corner(in), in.Byte() % 2u, formats[in.Byte() % 7],
                                                nullptr};
            LiDriverImageBeginExt(nullptr, &desc, nullptr);
            break;
        }
        case 8: {
            const LtNat32 width = in.Byte() % 70, rows = in.Byte() % 70;
            if (uint64_t{width} * rows > kMaxExtPixels)
                break;
            LiDriverImageExt(nullptr, nullptr, Coordinate(in), Coordinate(in), width, rows, bytes.data());
            break;
        }
        case 9:
            LiDriverImageEndExt(nullptr, nullptr);
            break;
        case 10: {
            LtInt32 p[4][2];
            LtInt32 *points[4];
            for (int i = 0; i < 4; ++i) {
                p[i][0] = Coordinate(in);
                p[i][1] = Coordinate(in);
                points[i] = p[i];
            }
            const LtDriverPointList list = {points, nullptr};
            // The kind says what the data is: circles, ellipses and arcs
            // take records (case 13), not point lists.
            LtNat32 flags = in.Byte() % 2 ? 0x402 : in.Word();
            if ((flags & 0xEE00) >= 0x2000)
                flags &= ~0xE000u;
            LiDriverImagePrimitive(nullptr, flags, in.Byte() % 5, &list);
            LiDriverPoint2(nullptr, p[0]);
            LiDriverPackedLinePattern(nullptr, in.Word(), in.Real());
            break;
        }
        case 12: {
            // A drawing state with an image, and a window on it.
            _LtDriver *target = draw[in.Byte() % 2];
            switch (in.Byte() % 4) {
            case 0:
                LiDriverDisplayEnd(target);
                break;
            case 1:
                LiDriverEnable(target);
                break;
            default:
                LiDriverDisplayBegin(target);
                break;
            }
            if (g_images.size() < 4)
                if (LtImage image = MakeImage(in))
                    g_images.push_back({image, {}});
            if (!g_images.empty()) {
                const LtData value = RlDataPointer(g_images[in.Byte() % g_images.size()].image);
                LiDriverSetControl(target, kLiControlDriverImage, &value);
            }
            const LtData origin = RlDataNat32(in.Byte() % 2, LtTypeBoolean);
            LiControlSet(kLiControlDriverSetAtOrigin, &origin);
            LiDriverImageBegin(in.Byte() % 2 ? target : nullptr, Coordinate(in), Coordinate(in),
                               Coordinate(in), Coordinate(in));
            break;
        }
        case 13:
        case 14: {
            // Drawing through one of the image-drawing drivers or the
            // current driver (the multiple driver while a list exists).
            const uint8_t pick = in.Byte() % 3;
            _LtDriver *target = pick < 2 ? draw[pick] : nullptr;
            const unsigned char colour[3] = {in.Byte(), in.Byte(), in.Byte()};
            LtInt32 a[2] = {Coordinate(in), Coordinate(in)}, b[2] = {Coordinate(in), Coordinate(in)};
            Snapshot();
            switch (in.Byte() % 8) {
            case 0:
                LiDriverLine2(target, a, b);
                break;
            case 1:
                LiDriverPoint2(target, a);
                break;
            case 2:
                LiDriverClear(target);
                break;
            case 3:
                LiDriverColourRGBNat8(target, colour);
                LiDriverBGColourRGBNat8(target, colour);
                break;
            case 4:
                LiDriverRtInitialise(target);
                LiDriverSetColourCells(target, nullptr, 0, in.Byte() * 2);
                LiDriverBitBlt(target, 0);
                break;
            case 5:
                LiDriverRtTerminate(target);
                break;
            default:
                Primitive(in, target);
                break;
            }
            OutsideUnchanged();
            break;
        }
        case 15: {
            // Scan lines, when every driver they may reach takes lines the
            // harness's buffers hold.
            const uint8_t pick = in.Byte() % 3;
            _LtDriver *target = pick < 2 ? draw[pick] : nullptr;
            if (BegunWidth(draw[0]) < 0 || BegunWidth(draw[1]) < 0 || LineWidth() < 0)
                break;
            for (size_t i = 0; i < kMaxLine * 4; ++i)
                bytes[i] = in.Byte();
            std::vector<LtInt32> indices(kMaxLine);
            for (LtInt32 &v : indices)
                v = static_cast<LtInt32>(in.Word());
            const LtInt32 y = Coordinate(in);
            Snapshot();
            switch (in.Byte() % 3) {
            case 0:
                LiDriverScanRGBNat8(target, y, bytes.data());
                break;
            case 1:
                LiDriverScanRGBANat8(target, y, bytes.data());
                break;
            default:
                LiDriverScanIndex(target, y, indices.data());
                break;
            }
            OutsideUnchanged();
            break;
        }
        default: {
            const LtInt32 xmin = Coordinate(in), xmax = Coordinate(in), ymin = Coordinate(in),
                          ymax = Coordinate(in);
            LiDriverInitLineClip(xmin, xmax, ymin, ymax);
            LtInt32 a[2] = {Coordinate(in), Coordinate(in)}, b[2] = {Coordinate(in), Coordinate(in)};
            if (LiDriverLineClip(a, b) && xmin <= xmax && ymin <= ymax)
                for (const LtInt32 *q : {a, b})
                    CHECK(q[0] >= xmin && q[0] <= xmax && q[1] >= ymin && q[1] <= ymax);
            break;
        }
        }
    }
    g_images.clear();
    LiSystemTerminate();
    return 0;
}
