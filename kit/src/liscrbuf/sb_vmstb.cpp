// The screen-buffer module's table for the kit's interpreter: the 62 names
// of the screen-buffer functions, in the kit's stub convention
// (ss_vmstb.h).
//
// Interpreted code comes from plug-in archives and documents. Every one of
// these functions takes or hands out host records (buffers, regions,
// images, typed values holding pointers, description arrays owned by the
// module) or changes what the kit renders into, so the names stay
// registered, and programs naming them resolve, but each answers
// 0x20000012 and calls nothing.
#include "sb_vars.h"

#include "ss_vmstb.h"

namespace
{

// The first name is the table's probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryScreenBuffer", nullptr},
    {"LiScreenBufferAllocateData", nullptr},
    {"LiScreenBufferCheckContents", nullptr},
    {"LiScreenBufferClear", nullptr},
    {"LiScreenBufferCopy", nullptr},
    {"LiScreenBufferCopyContents", nullptr},
    {"LiScreenBufferCopyImage", nullptr},
    {"LiScreenBufferCreate", nullptr},
    {"LiScreenBufferCreateImage", nullptr},
    {"LiScreenBufferDataDescCreate", nullptr},
    {"LiScreenBufferDataDescCreateFromName", nullptr},
    {"LiScreenBufferDataDescDestroy", nullptr},
    {"LiScreenBufferDataDescEnquire", nullptr},
    {"LiScreenBufferDataDescIsSubSet", nullptr},
    {"LiScreenBufferDataDescUnion", nullptr},
    {"LiScreenBufferDeallocateData", nullptr},
    {"LiScreenBufferDestroy", nullptr},
    {"LiScreenBufferDisplay", nullptr},
    {"LiScreenBufferGet", nullptr},
    {"LiScreenBufferGetControl", nullptr},
    {"LiScreenBufferGetNextDataName", nullptr},
    {"LiScreenBufferGetPixel", nullptr},
    {"LiScreenBufferGetPrecision", nullptr},
    {"LiScreenBufferGetScanRGBAFloat", nullptr},
    {"LiScreenBufferGetScanRGBAZFloat", nullptr},
    {"LiScreenBufferGetScanRGBFloat", nullptr},
    {"LiScreenBufferGetScanRGBNat8", nullptr},
    {"LiScreenBufferGetScanRGBZFloat", nullptr},
    {"LiScreenBufferGetSubImage", nullptr},
    {"LiScreenBufferPlaneAllocateData", nullptr},
    {"LiScreenBufferPlaneCreate", nullptr},
    {"LiScreenBufferPlaneDeallocateData", nullptr},
    {"LiScreenBufferPlaneDestroy", nullptr},
    {"LiScreenBufferPlaneGetNextId", nullptr},
    {"LiScreenBufferPlaneGetSpan", nullptr},
    {"LiScreenBufferPlaneSetSpan", nullptr},
    {"LiScreenBufferReadImage", nullptr},
    {"LiScreenBufferRegionAccessBegin", nullptr},
    {"LiScreenBufferRegionAccessEnd", nullptr},
    {"LiScreenBufferRegionAddSpan", nullptr},
    {"LiScreenBufferRegionContainsPixel", nullptr},
    {"LiScreenBufferRegionContainsSpan", nullptr},
    {"LiScreenBufferRegionCopy", nullptr},
    {"LiScreenBufferRegionCreate", nullptr},
    {"LiScreenBufferRegionDestroy", nullptr},
    {"LiScreenBufferRegionDifference", nullptr},
    {"LiScreenBufferRegionEnquire", nullptr},
    {"LiScreenBufferRegionGetSpanByPixel", nullptr},
    {"LiScreenBufferRegionGetSpanData", nullptr},
    {"LiScreenBufferRegionIntersection", nullptr},
    {"LiScreenBufferRegionSpanAccessNext", nullptr},
    {"LiScreenBufferRegionUnion", nullptr},
    {"LiScreenBufferSet", nullptr},
    {"LiScreenBufferSetControl", nullptr},
    {"LiScreenBufferSetPixel", nullptr},
    {"LiScreenBufferSetPrecision", nullptr},
    {"LiScreenBufferSetScanRGBAFloat", nullptr},
    {"LiScreenBufferSetScanRGBAZFloat", nullptr},
    {"LiScreenBufferSetScanRGBFloat", nullptr},
    {"LiScreenBufferSetScanRGBNat8", nullptr},
    {"LiScreenBufferSetScanRGBZFloat", nullptr},
    {"LiScreenBufferSetSubImage", nullptr},
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 62);

} // namespace

const RlVmTableRow *RlScreenBufferInterpreterTable(size_t *count)
{
    *count = sizeof kStubs / sizeof kStubs[0];
    return kStubs;
}

LtStatus RlScreenBufferInterpreterRegister()
{
    return RlVmRegisterTable(kStubs);
}
