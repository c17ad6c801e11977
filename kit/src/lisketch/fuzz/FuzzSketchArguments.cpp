// Random argument sets of the sketch styles: a style chosen by the first
// byte, then its arguments set by name to values from a table of awkward
// ones (each range's ends, beyond them, not a number, infinities, huge and
// tiny) and the style's engine given raw values under any argument number,
// then the style rendered on a cube over a floor at 32 x 24 pixels, by the
// render-style execute or the module's preview or full execute, into the
// current buffer or one the pass makes. Every run answers a status; the
// sanitizers catch the rest.
#include "KitHost.h"
#include "liitface.h"
#include "linpr.h"
#include "lipoly.h"
#include "liscrbuf.h"
#include "lisketch.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Each input is decoded byte by byte into one complete run: a style is made, changed, rendered and
// destroyed, while a second engine of the same kind is only poked with raw values. The kit, view,
// image driver and scene are built on the first call and shared by every later one. For that
// reason a run has to clear the module's selection and any buffer it installed before it destroys
// the style and the buffer.
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPostprocess(LtNat32, LtData *);

namespace
{

constexpr LtNat32 W = 32, H = 24;

const char *const kStyles[] = {"colour wash",  "mosaic",  "cartoon",          "ink print",
                               "soft pencil",  "contour", "lines and shadow", "oil painting",
                               "rough pencil", "hatch",   "stipple",          "hand drawn"};

// Runs parallel to kStyles: one index picks both the style's name and its factory, so an entry
// added or moved in one table must be added or moved in the other.
SketchStyleEngine *(*const kFactories[])() = {
    RlSketchEngineCreateColourWash,     RlSketchEngineCreateMosaic,      RlSketchEngineCreateCartoon,
    RlSketchEngineCreateInkPrint,       RlSketchEngineCreateSoftPencil,  RlSketchEngineCreateContour,
    RlSketchEngineCreateLinesAndShadow, RlSketchEngineCreateOilPainting, RlSketchEngineCreateRoughPencil,
    RlSketchEngineCreateHatch,          RlSketchEngineCreateStipple,     RlSketchEngineCreateHandDrawn};

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    // Past the end the answer is 0 and the position stays put, so a short input still decodes to a
    // full run. An empty one picks "colour wash" and the render-style execute.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
};

double Awkward(uint8_t code)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Sixteen entries, wrapped by the modulo: code 26 gives entry 10, minus infinity, and code 27
    // gives entry 11, not a number.
    const double table[] = {0.0,   1.0,    -1.0,  0.1, 20.0, 5.0,
                            0.5,   1e-300, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                            0.999, 1.001,  -0.1,  25.0};
    return table[code % std::size(table)];
}

LtPrimitive Mesh(const std::vector<double> &flat, const std::vector<LtNat32> &counts,
                 const std::vector<LtNat32> &indices)
{
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {flat.data()};
    // The face count is the length of counts, and each count says how many entries of indices its
    // face uses: the cube's six fours use up its 24 indices.
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, const_cast<LtNat32 *>(counts.data()),
                                 const_cast<LtNat32 *>(indices.data()), 1, ids, data);
}

void StartOnce()
{
    // The static's initialiser runs once in the process, so view, driver, image and scene survive
    // from input to input.
    static bool started = [] {
        StartKit(Modules::NoOpenGL);
        for (LtEntryFunc entry : {LiEntryVirtualMachine, LiEntryHiddenLine, LiEntryScreenBuffer,
                                  LiEntryPostprocess, LiEntryNPR, LiEntrySketch})
            LiInstallModule(entry);
        LiSystemStart();
        const double eye[3] = {4, 5, 6}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 50);
        LiViewSetResolution(nullptr, W, H, 1.0);
        LiViewSetClipping(nullptr, 0.5, 100);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        LtImage image = LiImageCreate();
        image->width = W;
        image->height = H;
        LiImageAllocateData(image);
        LiDriverDisplayBegin(driver);
        const LtData value = RlDataPointer(image);
        LiDriverSetControl(driver, kLiControlDriverImage, &value);
        // The cube spans -1 to 1 in x and z and 0 to 2 in y, so it stands on the floor at y = 0,
        // which reaches 4 units each way.
        LtPrimitive cube = Mesh(
            {-1, 0, -1, 1, 0, -1, 1, 2, -1, -1, 2, -1, -1, 0, 1, 1, 0, 1, 1, 2, 1, -1, 2, 1},
            {4, 4, 4, 4, 4, 4}, {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3});
        LtPrimitive floor = Mesh({-4, 0, -4, -4, 0, 4, 4, 0, 4, 4, 0, -4}, {4}, {0, 1, 2, 3});
        LtPrimitive both[2] = {cube, floor};
        LiPrimitiveListSet(LiPrimitiveListCreate(2, both));
        return true;
    }();
    (void)started;
}

LtScreenBuffer MakeBuffer(LtNat32 planes)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    if (!b)
        return nullptr;
    // The resolution is set before the allocation, which is told only the number of planes.
    LtNat32 size[2] = {W, H};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, 0x450013, &pair);
    LiScreenBufferAllocateData(b, planes);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartOnce();
    Reader r{data, size};
    const size_t pick = r.Byte() % std::size(kStyles);
    LtShader style = LiShaderCreate(0x8C0001, kStyles[pick]);
    if (!style)
        return 0;
    LtNat32 count = 0;
    const char *const *names = nullptr;
    LiShaderEnquire(style, nullptr, nullptr, &count, &names);
    // Arguments by name, each a value of the argument's type.
    for (int k = 0; k < 8 && !r.Done(); ++k) {
        // Also keeps the modulo below from dividing by a count of zero.
        if (!count || !names)
            break;
        const char *name = names[r.Byte() % count];
        LtData old{};
        // The old value is read for its type. An argument that cannot be read is passed over,
        // though its turn and its name byte are spent.
        if (LiShaderGetArg(style, name, &old) != 0)
            continue;
        LtData v = old;
        if (old.type == LtTypeColour)
            for (int i = 0; i < 3; ++i)
                v.value.v[i] = Awkward(r.Byte());
        else if (old.type == LtTypeFloat || old.type == LtTypeDouble)
            v.value.d = Awkward(r.Byte());
        else
            v.value.n32 = r.Byte();
        LiShaderSetArg(style, name, &v);
    }
    // The style's engine given raw values under any number.
    if (SketchStyleEngine *engine = kFactories[pick]()) {
        // This engine is separate from the style above and is never rendered. Type and number are
        // drawn independently, so a value often arrives under a type the parameter does not have,
        // and numbers up to 7 go beyond the mosaic's last, 5.
        for (int k = 0; k < 4 && !r.Done(); ++k) {
            LtData v{};
            v.type = r.Byte() % 12;
            for (int i = 0; i < 3; ++i)
                v.value.v[i] = Awkward(r.Byte());
            RlSketchEngineSetParameter(engine, r.Byte() % 8, &v);
            LtData out{};
            RlSketchEngineGetParameter(engine, r.Byte() % 8, &out);
        }
        RlSketchEngineDestroy(engine);
    }
    // Bit 0 asks for an own buffer, bit 1 chooses one plane over three, and the bits above choose
    // the execute. A value of 7 gives a one-plane buffer and, as 7 >> 2 is 1, the preview.
    const uint8_t how = r.Byte();
    LtScreenBuffer buffer = nullptr;
    if (how & 1) {
        buffer = MakeBuffer(how & 2 ? 1 : 3);
        LiScreenBufferSet(buffer);
    }
    switch ((how >> 2) % 3) {
    case 0:
        LiRenderStyleExecute(style);
        break;
    default:
        LiSketchStyleSet(style);
        LiExecute((how >> 2) % 3 == 1 ? 0x820000 : 0x820001);
        // The module holds a reference to its current style, so the selection is dropped before
        // the style is destroyed below.
        LiSketchStyleSet(nullptr);
        break;
    }
    if (buffer) {
        // Taken out of use first, so that the current buffer never points at a destroyed one.
        LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(buffer);
    }
    LiShaderDestroy(style);
    return 0;
}
