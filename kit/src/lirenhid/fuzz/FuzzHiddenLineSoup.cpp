// Random triangle soups (coordinates up to 1e30, NaN and infinities, w near
// 0, collinear and zero-area triangles, many coincident triangles) drawn
// by the hidden-line renderer with random output masks, depth tolerances
// and subdivision depths (up to 64) into a driver that counts the image's
// begin and end. Every run answers a known status and closes the image
// exactly once; the sanitizers catch the rest.
#include "SoupFuzz.h"
#include "dr_drivr.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lirenhid.h"
#include "liview.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

using namespace soup;

namespace
{

int g_begins = 0, g_ends = 0;

LtStatus Begin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    ++g_begins;
    return 0;
}

LtStatus End()
{
    ++g_ends;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        Start({LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
               LiEntryHiddenLine});
        LiCallBackSet(kRlDrvImageBegin, reinterpret_cast<LtFunc>(Begin));
        LiCallBackSet(kRlDrvImageEnd, reinterpret_cast<LtFunc>(End));
        return true;
    }();
    (void)started;
    Reader in(data, size);
    const LtData mask = RlDataNat32(in.Byte() % 16, LtTypeBitfield);
    LiControlSet(LI_CONTROL_HL_OUTPUT_MASK, &mask);
    const double tolerances[] = {1e-10, 0, -1e-3, 1e-3, 1e30};
    const LtData tolerance = RlDataReal(tolerances[in.Byte() % 5]);
    LiControlSet(LI_CONTROL_HL_DEPTH_TOLERANCE, &tolerance);
    const LtData depth = RlDataNat32(in.Byte() % 65);
    LiControlSet(LI_CONTROL_HL_MAX_DEPTH, &depth);

    std::vector<LtPrimitive> primitives;
    LtReference *list = ReadSoup(in, &primitives);
    LiPrimitiveListSet(list);
    g_begins = g_ends = 0;
    const LtStatus status = LiExecute(kRlHiddenLinePass);
    if (!Known(status) || g_begins != 1 || g_ends != 1)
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
