// Interpreter stubs of the driver module, in the kit's stub convention
// (ss_vmstb.h). Images are handle keys of the program; colours, points and
// scan lines live in its arena. A driver argument must be 0, the current
// driver: interpreted code holds no driver keys.
//
// Left out (registered, answering 0x20000012, and outside the kit's
// allow-list of ss_vmstb.cpp):
// - the module entry, driver creation, destruction, choice and lists
//   (LiEntryDriver, LiDriverCreate, LiDriverDestroy, LiDriverSet,
//   LiDriverEnable, LiDriverGet, LiDriverFindFromName, LiDriverGetList):
//   they hand out or take host records;
// - controls and callbacks (LiDriverSetControl, LiDriverGetControl,
//   LiDriverSetCallBack, LiDriverGetCallBack, LiDriverResizeNotify) and the
//   image utilities that replace a scan callback (LiDriverInitialiseImageUtils,
//   LiDriverUpdateImageUtils, LiDriverTerminateImageUtils,
//   LiDriverSetImageSize);
// - calls whose words a driver may take as host addresses (GetColourCell,
//   TextInput, Geometry, Polygon3, ImagePrimitive, the pointing devices,
//   SetColourCells, BitBlt, PrimGeometry, EdgeGeometry) and the extended
//   images, whose descriptors and channels are host records;
// - image reads (LiImageRead, LiImageReadFromFile, LiDriverInputData,
//   LiDriverInputTest) and calls that hand out host pointers or typed
//   values (LiImageDup, LiImageToDisplayFmt, LiImageResample,
//   LiImageSetAttribute, LiImageGetAttribute).
#include "dr_drivr.h"

#include "ss_vmstb.h"

#include <iterator>

namespace
{

using namespace rlvm;

// The current driver: word 0 only.
struct D
{
    using type = _LtDriver *;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0;
    }
};

// A scan line of the current driver: PerPixel elements of T for each
// column of its last ImageBegin, refused before one.
template <typename T, size_t PerPixel>
struct Scan
{
    using type = const T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        const _LtDriver *d = RlDriverResolve(nullptr);
        if (!d || !d->image_begun)
            return false;
        const int64_t count = int64_t{d->begin_x1} - d->begin_x0 + 1;
        if (count <= 0)
            return false;
        T *at = nullptr;
        if (!Span<T>(call, Word(a[i]), uint64_t(count) * PerPixel, at))
            return false;
        out = at;
        return true;
    }
};

void FreeImage(_LtImage *image)
{
    LiImageDestroy(image);
}

using Image = K<_LtImage>;
using NewImage = RKey<_LtImage, FreeImage>;
using Rgb8 = P<const unsigned char, 3>;
using RgbF = P<const double, 3>;

constexpr RlVmTableRow kStubs[] = {
    {"LiDisplayImageCreate", RL_VM_STUB(LiDisplayImageCreate, NewImage)},
    {"LiDriverBGColourIndex", RL_VM_STUB(LiDriverBGColourIndex, RWord, D, W<LtInt32>)},
    {"LiDriverBGColourRGBFloat", RL_VM_STUB(LiDriverBGColourRGBFloat, RWord, D, RgbF)},
    {"LiDriverBGColourRGBNat8", RL_VM_STUB(LiDriverBGColourRGBNat8, RWord, D, Rgb8)},
    {"LiDriverBitBlt", nullptr},
    {"LiDriverChannelSupported", RL_VM_STUB(LiDriverChannelSupported, RWord, D, W<LtNat32>, P<LtNat32>)},
    {"LiDriverCheckInterrupt", RL_VM_STUB(LiDriverCheckInterrupt, RWord, D)},
    {"LiDriverClear", RL_VM_STUB(LiDriverClear, RWord, D)},
    {"LiDriverColourIndex", RL_VM_STUB(LiDriverColourIndex, RWord, D, W<LtInt32>)},
    {"LiDriverColourRGBFloat", RL_VM_STUB(LiDriverColourRGBFloat, RWord, D, RgbF)},
    {"LiDriverColourRGBNat8", RL_VM_STUB(LiDriverColourRGBNat8, RWord, D, Rgb8)},
    {"LiDriverCopyImage", RL_VM_STUB(LiDriverCopyImage, RWord, D, Image)},
    {"LiDriverCreate", nullptr},
    {"LiDriverDestroy", nullptr},
    {"LiDriverDisplayBegin", RL_VM_STUB(LiDriverDisplayBegin, RWord, D)},
    {"LiDriverDisplayEnd", RL_VM_STUB(LiDriverDisplayEnd, RWord, D)},
    {"LiDriverEdgeFlag", RL_VM_STUB(LiDriverEdgeFlag, RWord, D, W<LtNat32>)},
    {"LiDriverEdgeGeometry", nullptr},
    {"LiDriverEnable", nullptr},
    {"LiDriverFindFromName", nullptr},
    {"LiDriverGeometry", nullptr},
    {"LiDriverGet", nullptr},
    {"LiDriverGetCallBack", nullptr},
    {"LiDriverGetColourCell", nullptr},
    {"LiDriverGetControl", nullptr},
    {"LiDriverGetList", nullptr},
    {"LiDriverGetPointingDevice", nullptr},
    {"LiDriverImageBegin",
     RL_VM_STUB(LiDriverImageBegin, RWord, D, W<LtInt32>, W<LtInt32>, W<LtInt32>, W<LtInt32>)},
    {"LiDriverImageBeginExt", nullptr},
    {"LiDriverImageEnd", RL_VM_STUB(LiDriverImageEnd, RWord, D)},
    {"LiDriverImageEndExt", nullptr},
    {"LiDriverImageExt", nullptr},
    {"LiDriverImagePrimitive", nullptr},
    {"LiDriverImageType", RL_VM_STUB(LiDriverImageType, RWord, D, W<LtNat32>)},
    {"LiDriverIndexFromRGBNat8", RL_VM_STUB(LiDriverIndexFromRGBNat8, RWord, Rgb8)},
    {"LiDriverInitLineClip",
     RL_VM_STUB(LiDriverInitLineClip, RNone, W<LtInt32>, W<LtInt32>, W<LtInt32>, W<LtInt32>)},
    {"LiDriverInitialiseImageUtils", nullptr},
    {"LiDriverInputData", nullptr},
    {"LiDriverInputTest", nullptr},
    {"LiDriverLine2", RL_VM_STUB(LiDriverLine2, RWord, D, P<const LtInt32, 2>, P<const LtInt32, 2>)},
    {"LiDriverLine3", RL_VM_STUB(LiDriverLine3, RWord, D, P<const double, 3>, P<const double, 3>)},
    {"LiDriverLine4", RL_VM_STUB(LiDriverLine4, RWord, D, P<const double, 4>, P<const double, 4>)},
    {"LiDriverLineClip", RL_VM_STUB(LiDriverLineClip, RWord, P<LtInt32, 2>, P<LtInt32, 2>)},
    {"LiDriverLinePattern", RL_VM_STUB(LiDriverLinePattern, RWord, D, A<const double, 2>, W<LtNat32>)},
    {"LiDriverLineThickness", RL_VM_STUB(LiDriverLineThickness, RWord, D, R)},
    {"LiDriverNextPointingDevice", nullptr},
    {"LiDriverPackedLinePattern", RL_VM_STUB(LiDriverPackedLinePattern, RWord, D, W<LtNat32>, R)},
    {"LiDriverPoint2", RL_VM_STUB(LiDriverPoint2, RWord, D, P<const LtInt32, 2>)},
    {"LiDriverPoint3", RL_VM_STUB(LiDriverPoint3, RWord, D, P<const double, 3>)},
    {"LiDriverPoint4", RL_VM_STUB(LiDriverPoint4, RWord, D, P<const double, 4>)},
    {"LiDriverPolygon3", nullptr},
    {"LiDriverPrimGeometry", nullptr},
    {"LiDriverRefresh", RL_VM_STUB(LiDriverRefresh, RWord, D)},
    {"LiDriverReset", RL_VM_STUB(LiDriverReset, RWord, D)},
    {"LiDriverResizeNotify", nullptr},
    {"LiDriverRtInitialise", nullptr},
    {"LiDriverRtTerminate", nullptr},
    {"LiDriverScanIndex", RL_VM_STUB(LiDriverScanIndex, RWord, D, W<LtInt32>, Scan<LtInt32, 1>)},
    {"LiDriverScanRGBAFloat", RL_VM_STUB(LiDriverScanRGBAFloat, RWord, D, W<LtInt32>, Scan<double, 4>)},
    {"LiDriverScanRGBFloat", RL_VM_STUB(LiDriverScanRGBFloat, RWord, D, W<LtInt32>, Scan<double, 3>)},
    {"LiDriverScanRGBNat8", RL_VM_STUB(LiDriverScanRGBNat8, RWord, D, W<LtInt32>, Scan<unsigned char, 3>)},
    {"LiDriverSet", nullptr},
    {"LiDriverSetCallBack", nullptr},
    {"LiDriverSetColourCells", nullptr},
    {"LiDriverSetControl", nullptr},
    {"LiDriverSetImageSize", nullptr},
    {"LiDriverTerminateImageUtils", nullptr},
    {"LiDriverTextInput", nullptr},
    {"LiDriverTextOutput", RL_VM_STUB(LiDriverTextOutput, RWord, D, S)},
    {"LiDriverUpdate", nullptr},
    {"LiDriverUpdateImageUtils", nullptr},
    {"LiEntryDriver", nullptr},
    {"LiImageAllocateData", RL_VM_STUB(LiImageAllocateData, RWord, Image)},
    {"LiImageCreate", RL_VM_STUB(LiImageCreate, NewImage)},
    {"LiImageDeallocateData", RL_VM_STUB(LiImageDeallocateData, RWord, Image)},
    {"LiImageDestroy", RL_VM_STUB(LiImageDestroy, RWord, KDrop<_LtImage>)},
    {"LiImageDup", nullptr},
    {"LiImageRead", nullptr},
    {"LiImageReadFromFile", nullptr},
    {"LiImageToDisplayFmt", nullptr},
    {"LiLirtImageCreate", RL_VM_STUB(LiLirtImageCreate, NewImage)},
    {"LiImageSetAttribute", nullptr},
    {"LiImageGetAttribute", nullptr},
    {"LiImageResample", nullptr},
};

static_assert(std::size(kStubs) == 84);

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiDisplayImageCreate"; a name outside the kit's allow-list gets the
// refusing stub whatever its row holds.
LtStatus RlDriverInterpreterBind()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    return RlVmRegisterTable(rows.data(), rows.size());
}

const RlVmTableRow *RlDriverInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    return kStubs;
}
