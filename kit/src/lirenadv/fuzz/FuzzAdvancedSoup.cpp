// Random triangle soups (coordinates up to 1e30, NaN and infinities,
// collinear and zero-area triangles, many coincident edges) rendered by
// the advanced renderer's five passes, with random output formats, merge
// and facing thresholds and interrupt counters, into a 64 x 64 image of
// "lidrvimg". Every pass answers a status, the picture lies in the image
// the driver was given (the sanitizers catch a write beyond it), and the
// pass leaves the z-buffer class shading in mode 2.
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "limemman.h"
#include "lipoly.h"
#include "liview.h"
#include "lirenadv.h"
#include "rn_std.h"
#include "sn_prim.h"
#include "../../lirenstd/fuzz/SoupFuzz.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryAdvancedRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

using namespace soup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started =
        Start({LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
               LiEntryStandardRenderer, LiEntryAdvancedRenderer});
    (void)started;
    Reader in(data, size);
    const LtNat32 formats[] = {kRlFormatBytes,       kRlFormatDoubles, kRlFormatClamped,
                               kRlFormatRGBAClamped, kRlFormatRGBA,    0xC0099};
    const LtData format = RlDataNat32(formats[in.Byte() % 6], LtTypeEnum);
    LiControlSet(kRlStandardOutputFormat, &format);
    const LtNat32 passes[] = {kRlAdvancedPreview, kRlAdvancedFull, kRlAdvancedShadowMap,
                              kRlAdvancedIntermediate, kRlAdvancedSimple};
    const LtNat32 pass = passes[in.Byte() % 5];
    const double thresholds[] = {0.99, -1.0, 0.0, 1.0, 0.5, std::numeric_limits<double>::quiet_NaN()};
    const LtData merge = RlDataReal(thresholds[in.Byte() % 6], LtTypeFloat);
    LiControlSet(kRlAdvancedMergeThreshold, &merge);
    const LtData facing = RlDataReal(thresholds[in.Byte() % 6], LtTypeFloat);
    LiControlSet(kRlAdvancedFacingThreshold, &facing);
    for (LtNat32 code = kRlAdvancedZBufferInterruptStart; code <= kRlAdvancedABufferInterruptReload; ++code) {
        const LtData counter = RlDataNat32(1 + in.Byte() % 8);
        LiControlSet(code, &counter);
    }

    std::vector<LtPrimitive> primitives;
    LtReference *list = ReadSoup(in, &primitives);
    LiPrimitiveListSet(list);
    std::memset(g_image->data, 0, size_t{g_image->stride} * g_image->height);
    const LtStatus status = LiExecute(pass);
    if (!Known(status))
        std::abort();
    LtData mode{};
    LiScanLineGetControl(RlAdvancedContextGet()->zClass, kRlScanLineImageMode, &mode);
    if (mode.value.n32 != 2)
        std::abort();
    LtData word{};
    if (LiControlGet(0x10007, &word) == 0 && word.value.ptr)
        *static_cast<LtNat32 *>(word.value.ptr) = 0;
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive p : primitives)
        LiPrimitiveDestroy(p);
    return 0;
}
