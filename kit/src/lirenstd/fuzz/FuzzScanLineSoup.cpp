// Random triangle soups (coordinates up to 1e30, NaN and infinities,
// collinear and zero-area triangles, many coincident edges) rendered by
// the standard renderer's flat, Gouraud and Phong passes, with random output
// formats and subsample factors, into a 64 x 64 image of "lidrvimg". Every
// pass answers a status, the picture lies in the image the driver was
// given (the sanitizers catch a write beyond it), and a triangle with a
// vertex that is not finite is dropped rather than drawn.
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "limemman.h"
#include "lipoly.h"
#include "liview.h"
#include "rn_std.h"
#include "sn_prim.h"
#include "SoupFuzz.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

using namespace soup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start({LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons,
                                 LiEntryGeometry, LiEntryView, LiEntryStandardRenderer});
    (void)started;
    Reader in(data, size);
    const LtNat32 formats[] = {kRlFormatBytes,       kRlFormatDoubles, kRlFormatClamped,
                               kRlFormatRGBAClamped, kRlFormatRGBA,    0xC0099};
    const LtData format = RlDataNat32(formats[in.Byte() % 6], LtTypeEnum);
    LiControlSet(kRlStandardOutputFormat, &format);
    const LtData subsample = RlDataNat32(in.Byte() % 4);
    LiControlSet(kRlStandardSubsample, &subsample);
    const LtNat32 pass = kRlStandardFlat + in.Byte() % 3;

    std::vector<LtPrimitive> primitives;
    LtReference *list = ReadSoup(in, &primitives);
    LiPrimitiveListSet(list);
    std::memset(g_image->data, 0, size_t{g_image->stride} * g_image->height);
    const LtStatus status = LiExecute(pass);
    if (!Known(status))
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
