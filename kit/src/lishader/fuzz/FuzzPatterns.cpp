// Random typed arguments on patterns of every kind (any argument number and
// type code, not-a-number, infinities, negative and huge values, kind
// changes), resets and copies, point and footprint sampling at points and
// footprints of any value (or none), and random images of every pixel type
// turned into bump maps and sampled. Every call must answer a status;
// nothing may crash, overflow, read out of bounds or leak.
#include "ShadingFuzzKit.h"
#include "TestImage.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_bump.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_txs2d.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kMaxOperations = 128;
constexpr LtNat32 kLargestImage = 24;

// The footprint the next area sample sees, or none.
double gRange[4];
bool gHasRange = false;

LtStatus GiveRange(RlShadingContext *, double *range)
{
    if (!gHasRange)
        return 2;
    std::memcpy(range, gRange, sizeof gRange);
    return 0;
}

LiTextureSpace2D *gSpace = nullptr;

bool Start()
{
    if (!ShadingFuzzKitStart() || RlNoiseInitialise() != 0 || RlAAInitialise() != 0)
        return false;
    RlShadingContext *shading = RlShadingContextGet();
    if (!shading || !shading->aaState)
        return false;
    for (RlAASTRangeFunc &f : static_cast<RlAAState *>(shading->aaState)->stRange)
        f = GiveRange;
    gSpace = LiTextureSpace2DCreate();
    return gSpace && LiTextureSpace2DReset(gSpace) == 0;
}

using Reader = ShadingFuzzReader;

// Types a value may claim, right and wrong.
constexpr LtNat32 kTypes[] = {LtTypeFloat,  LtTypeEnum,  LtTypeColour, LtTypeVector, LtTypePoint,
                              LtTypeDouble, LtTypeNat32, LtTypeString, LtTypeNull,   LtTypeGenericPtr};

// A real from the input: raw bits (any NaN, infinity or denormal) or one
// of the values at the edges of the arguments' ranges.
double Value(Reader &in)
{
    static const double kEdges[] = {0, -0, 1e-6, 0.0001, 1, -1, 7.5, 1e300, -1e300, 5e-324, 0.5};
    const uint8_t how = in.Byte();
    if (how % 4 == 0)
        return kEdges[(how / 4) % std::size(kEdges)];
    return in.Real();
}

LtData Argument(Reader &in)
{
    LtData value{};
    value.type = kTypes[in.Byte() % std::size(kTypes)];
    if (value.type == LtTypeGenericPtr) {
        // The only reference an argument takes is a texture space.
        value = RlDataPointer(in.Byte() % 2 ? gSpace : nullptr);
        return value;
    }
    if (value.type == LtTypeEnum || value.type == LtTypeNat32) {
        value.value.i32 = int32_t(int8_t(in.Byte()));
        return value;
    }
    for (int i = 0; i < 3; ++i)
        value.value.v[i] = Value(in);
    return value;
}

void Bump(Reader &in)
{
    static const LtNat32 kBits[] = {8, 24, 32};
    const LtNat32 width = in.Byte() % kLargestImage, height = in.Byte() % kLargestImage;
    const uint8_t kind = in.Byte();
    LtImage image = TestImageCreate(width, height, kBits[kind % 3]);
    if (!image)
        return;
    if (kind % 3 == 2)
        image->kind = kLiImageKindHDRI;
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = in.Byte();
    RlTexture *bump = kind & 4 ? LiBumpTileCreate(image, int8_t(in.Byte()), Value(in)) : LiBumpCreate(image);
    if (bump) {
        double normal[3] = {Value(in), Value(in), Value(in)};
        LiBumpSamplePoint(normal, Value(in), bump);
        LiBumpSampleArea(normal, Value(in), bump);
        LiBumpDestroy(bump);
    }
    LiImageDestroy(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    g->P = g->storageP;
    Reader in{data, size};
    LiPattern *pattern = LiPatternCreate();
    if (!pattern)
        return 0;
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        switch (in.Byte() % 8) {
        case 0: {
            LtData kind = Argument(in);
            if (in.Byte() % 2)
                kind = RlDataNat32(in.Byte() % 7, LtTypeEnum);
            LiPatternSetArg(pattern, 1, &kind);
            break;
        }
        case 1:
        case 2: {
            const LtData value = Argument(in);
            LiPatternSetArg(pattern, in.Byte() % 60, &value);
            break;
        }
        case 3:
            LiPatternReset(pattern);
            break;
        case 4: {
            g->s = Value(in), g->t = Value(in);
            for (int i = 0; i < 3; ++i)
                g->P[i] = Value(in);
            double colour[3];
            LiPatternSamplePoint(pattern, colour);
            break;
        }
        case 5: {
            g->s = Value(in), g->t = Value(in);
            gHasRange = in.Byte() % 4 != 0;
            for (double &r : gRange)
                r = Value(in);
            // Mostly footprints about the point, of any size.
            if (in.Byte() % 2) {
                const double w = Value(in), h = Value(in);
                gRange[0] = g->s - w, gRange[1] = g->s + w, gRange[2] = g->t - h, gRange[3] = g->t + h;
            }
            double colour[3];
            LiPatternSampleArea(pattern, colour);
            break;
        }
        case 6: {
            LtData value{};
            LiPatternGetArg(pattern, in.Byte() % 60, &value);
            if (LiPattern *copy = LiPatternCopy(pattern)) {
                double colour[3];
                LiPatternSamplePoint(copy, colour);
                LiPatternDestroy(copy);
            }
            break;
        }
        default:
            Bump(in);
            break;
        }
    }
    LiPatternDestroy(pattern);
    return 0;
}
