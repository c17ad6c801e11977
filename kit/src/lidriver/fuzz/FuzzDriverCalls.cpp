// The driver module driven by arbitrary bytes: controls of random types and
// values set and got through the module and the drivers, image utilities
// of every kind over random colour controls, scan lines and extended-image
// rows at random windows and places, polylines, and line clips of random
// segments against random rectangles. A visible clipped segment ends
// inside its rectangle; nothing crashes, leaks or reads past a buffer.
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
    std::vector<double> reals(kMaxLine * 4);
    // Room for the widest row a scan call may read past the last one sent.
    std::vector<unsigned char> bytes((kMaxExtPixels + kMaxLine) * 32);
    for (int step = 0; step < 64 && in.left; ++step) {
        switch (in.Byte() % 12) {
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
            const int64_t n = LineWidth();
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
            LiDriverImagePrimitive(nullptr, in.Byte() % 2 ? 0x402 : in.Word(), in.Byte() % 5, &list);
            LiDriverPoint2(nullptr, p[0]);
            LiDriverPackedLinePattern(nullptr, in.Word(), in.Real());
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
    LiSystemTerminate();
    return 0;
}
