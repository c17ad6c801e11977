// The NPR module's post-process shaders over random images: one of "pen",
// "line integral convolution", "random stipple", "painting", "random grid"
// and "lowpass filter", an image of up to 24 x 24 pixels with or without
// alpha and depth and any pixel values (NaN and infinities among them), a
// random sub-image, a vector field of any size, and every argument at its
// range ends, 0, NaN, infinities or a random value. Nothing may read or
// write past a buffer or the field, and the pass must end.
#include "KitHost.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "linpr.h"
#include "np_sketch.h"
#include "si_slist.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Each input is spent in a fixed order: it picks one shader, sets that shader's arguments, then
// builds a small screen buffer, an optional sub-image and a vector field. The library is started
// on the first input and stays up for the process, while the shader, buffer and field belong to a
// single input. They are hooked into the library's current post-process list and screen buffer for
// one execute, then unhooked and destroyed. The result of the pass is not looked at, so a failure
// shows only as a crash, a hang or a sanitizer report.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

namespace
{

// Past the end of the input every read gives 0, so a short input still makes a complete run:
// remaining reals take their low end, remaining whole numbers the first choice and remaining
// pixels 0.
struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Half() { return uint32_t(Byte()) << 8 | Byte(); }
    // Both ends are reachable: 0 gives 0.0 and 65535 gives exactly 1.0.
    double Unit() { return Half() / 65535.0; }
    // A real: the ends of the range, 0, NaN, the infinities, or random.
    double Real(double low, double high)
    {
        // Ten residues for eight named cases, so 8 and 9 fall to the random value. For a range of
        // 0 to 20, a half word of 65535 there gives 20.
        switch (Byte() % 10) {
        case 0:
            return low;
        case 1:
            return high;
        case 2:
            return 0;
        case 3:
            return std::numeric_limits<double>::quiet_NaN();
        case 4:
            return INFINITY;
        case 5:
            return -INFINITY;
        case 6:
            return -1;
        case 7:
            return 1e300;
        default:
            return low + Unit() * (high - low);
        }
    }
    LtInt32 Whole(std::initializer_list<LtInt32> choices)
    {
        // The extra residue stands for none of the choices and draws a number from -1000 to 64535.
        // With ten choices the index runs 0 to 10, and 10 is that draw.
        const uint8_t i = Byte() % (choices.size() + 1);
        if (i < choices.size())
            return *(choices.begin() + i);
        return LtInt32(Half()) - 1000;
    }
};

const struct Argument
{
    const char *name;
    char kind; // r real, i whole, b flag, c colour
    // Read for the kinds r and c alone; whole numbers and flags ignore them, hence the zeros in
    // the whole-number rows.
    double low, high;
} kPen[] = {{"stroke count", 'i', 0, 0},
            {"stroke variance", 'r', 0, 5},
            {"stroke angle variance", 'r', 0, 360},
            {"stroke length", 'r', 0, 100},
            {"stroke length variance", 'r', 0, 1},
            {"stroke width", 'r', 0, 20},
            {"stroke angle", 'r', -720, 720},
            {"stroke quality", 'i', 0, 0},
            {"stroke subdivision", 'i', 0, 0},
            {"stroke contrast", 'r', 0, 2},
            {"stroke transparency", 'r', 0, 1},
            {"stroke colour", 'c', 0, 1},
            {"mask modelz", 'b', 0, 1},
            {"count", 'i', 0, 0},
            {"threshold", 'r', 0, 2},
            {"curve", 'r', 0, 4},
            {"seed", 'i', 0, 0},
            {"background colour", 'c', 0, 1},
            {"mask intensity", 'b', 0, 1},
            {"use object colours", 'b', 0, 1},
            {"constant colours", 'b', 0, 1},
            {"constant intensity", 'r', 0, 1},
            {"ignore alpha", 'b', 0, 1},
            {"ignore z", 'b', 0, 1}},
  kLic[] = {{"integral length", 'r', -2, 50}, {"iterations", 'i', 0, 0}},
  kStipple[] = {{"dot count", 'i', 0, 0},     {"dot colour", 'c', 0, 1}, {"dot seed", 'i', 0, 0},
                {"threshold", 'r', 0, 2},     {"curve", 'r', 0, 4},      {"highlight", 'c', 0, 1},
                {"object colours", 'b', 0, 1}},
  kPainting[] = {{"mark size", 'r', 0, 30}, {"mark variation", 'r', 0, 1},    {"mark count", 'i', 0, 0},
                 {"mark seed", 'i', 0, 0},  {"mark transparency", 'r', 0, 1}, {"background", 'c', 0, 1},
                 {"use z", 'b', 0, 1}},
  kGrid[] = {{"size", 'r', 0, 40},
             {"random amplitude", 'r', 0, 3},
             {"random scale", 'r', 0, 1},
             {"edge width", 'r', 0, 20},
             {"smooth width", 'r', 0, 10},
             {"edge colour", 'c', 0, 1},
             {"edge transparency", 'r', 0, 1},
             {"use alpha", 'b', 0, 1},
             {"background", 'c', 0, 1},
             {"output alpha", 'b', 0, 1}},
  kLowpass[] = {{"cutoff frequency", 'r', 0, 1}, {"filter size", 'i', 0, 0}};

// The name is used both to create the shader and to decide whether it gets the vector field, so it
// has to match the library's spelling exactly.
const struct
{
    const char *name;
    const Argument *arguments;
    size_t count;
} kShaders[] = {{"pen", kPen, std::size(kPen)},
                {"line integral convolution", kLic, std::size(kLic)},
                {"random stipple", kStipple, std::size(kStipple)},
                {"painting", kPainting, std::size(kPainting)},
                {"random grid", kGrid, std::size(kGrid)},
                {"lowpass filter", kLowpass, std::size(kLowpass)}};

void SetArgument(LtShader s, const Argument &a, Reader &r)
{
    LtData d{};
    switch (a.kind) {
    case 'r':
        d = RlDataReal(r.Real(a.low, a.high), LtTypeFloat);
        break;
    case 'i':
        // Counts and sizes stay small enough for a run to end quickly; the
        // ends of the type are tried too.
        d = RlDataNat32(LtNat32(r.Whole({-1, 0, 1, 2, 4, 5, 17, 3000, 5000, INT32_MIN})), LtTypeInt32);
        // These three are cut to -299 to 299. The remainder keeps the sign, so negative values are
        // still tried: INT32_MIN becomes -248, 5000 becomes 200 and -1 stays -1.
        if (std::strcmp(a.name, "iterations") == 0 || std::strcmp(a.name, "stroke subdivision") == 0 ||
            std::strcmp(a.name, "stroke quality") == 0)
            d.value.i32 = d.value.i32 % 300;
        break;
    case 'b':
        d = RlDataNat32(r.Byte() & 1, LtTypeBoolean);
        break;
    default:
        d.type = LtTypeColour;
        // Each component draws its own case, so one colour can mix NaN, an infinity and ordinary
        // values.
        for (double &v : d.value.v)
            v = r.Real(a.low, a.high);
        break;
    }
    LiShaderSetArg(s, a.name, &d);
}

double Pixel(Reader &r)
{
    const uint8_t b = r.Byte();
    if (b == 255)
        return std::numeric_limits<double>::quiet_NaN();
    if (b == 254)
        return INFINITY;
    if (b == 253)
        return -1;
    // Codes 0 to 252 spread evenly over 0 to 1, with 252 giving exactly 1.
    return b / 252.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static initialiser runs once per process, so later inputs reuse the started library and
    // the capture-only setting.
    static const bool started = [] {
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryVirtualMachine);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryScreenBuffer);
        LiInstallModule(LiEntryPostprocess);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
        return true;
    }();
    (void)started;
    Reader r{data, size};
    const auto &which = kShaders[r.Byte() % std::size(kShaders)];
    LtShader s = LiShaderCreate(0x440001, which.name);
    if (!s)
        return 0;
    for (size_t i = 0; i < which.count; ++i)
        SetArgument(s, which.arguments[i], r);
    // At least 1 each way, which the remainders by W and H for the sub-image rely on.
    const LtNat32 W = 1 + r.Byte() % 24, H = 1 + r.Byte() % 24;
    // Bit 1 adds alpha, 2 adds depth, 4 sets a sub-image and 8 withholds the vector field.
    const uint8_t layers = r.Byte();
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 dimensions[2] = {W, H};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = dimensions;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR |
                                      (layers & 1 ? LtNat32(LI_SCREEN_BUFFER_ALPHA) : 0u) |
                                      (layers & 2 ? LtNat32(LI_SCREEN_BUFFER_DEPTH) : 0u));
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            LtData c{};
            c.type = LtTypeColour;
            for (double &v : c.value.v)
                v = Pixel(r);
            LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_COLOUR, x, y, &c);
            if (layers & 1) {
                const LtData a = RlDataReal(Pixel(r), LtTypeFloat);
                LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_ALPHA, x, y, &a);
            }
            if (layers & 2) {
                const LtData z = RlDataReal(Pixel(r) * 10, LtTypeFloat);
                LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_DEPTH, x, y, &z);
            }
        }
    if (layers & 4) {
        const LtNat32 x0 = r.Byte() % W, y0 = r.Byte() % H;
        // First and last column, then first and last row, both ends inside the image. With W 24
        // and x0 20 the remainder is by 4, so the last column is 20 to 23.
        const LtNat32 sub[4] = {x0, x0 + r.Byte() % (W - x0), y0, y0 + r.Byte() % (H - y0)};
        LiScreenBufferSetSubImage(b, sub);
    }
    // A field of any size, directions from the input.
    RlNPRVectorField *field = LiNPRVectorFieldCreate(1 + r.Byte() % 30, 1 + r.Byte() % 30);
    // Two numbers a cell, mapped from 0..1 to -1..1; the special pixel value -1 becomes -3, and
    // NaN and infinities stay as they are. The field has 1 to 30 cells a side whatever the image's
    // size, so it may be smaller or larger than the image.
    if (field)
        for (size_t i = 0; i < 2 * size_t{field->width} * field->height; ++i)
            field->cells[i] = Pixel(r) * 2 - 1;
    if (std::strcmp(which.name, "line integral convolution") == 0) {
        const LtData f = RlDataPointer(layers & 8 ? nullptr : field);
        LiShaderSetArg(s, "vector field", &f);
    }
    LtShaderReference *list = LiShaderListCreate(1, &s);
    LiPostprocessListSet(list);
    LiScreenBufferSet(b);
    LiExecute(0x440001);
    // Both settings outlive this call, so they are cleared before the list and buffer go;
    // otherwise the next input would start with pointers to destroyed objects.
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(list, 0);
    LiShaderDestroy(s);
    // The field goes after the shader that may hold a pointer to it.
    LiNPRVectorFieldDestroy(field);
    LiScreenBufferDestroy(b);
    return 0;
}
