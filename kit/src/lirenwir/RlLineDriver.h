// The driver callbacks the line renderers (wireframe and hidden-line) draw
// through, and the render status word they watch for interrupts. Both are
// taken afresh from the current driver and the host at the start of a pass,
// since a host may change driver or status word between passes.
#pragma once

#include "dr_drivr.h"

struct RlLineDriver
{
    RlDrvSlot<kRlDrvCheckInterrupt>::type interrupt = nullptr;
    RlDrvSlot<kRlDrvImageBegin>::type imageBegin = nullptr;
    RlDrvSlot<kRlDrvImageEnd>::type imageEnd = nullptr;
    RlDrvSlot<kRlDrvPolylineBegin>::type polylineBegin = nullptr;
    RlDrvSlot<kRlDrvPolylineEnd>::type polylineEnd = nullptr;
    RlDrvSlot<kRlDrvImageType>::type imageType = nullptr;
    RlDrvSlot<kRlDrvImagePrimitive>::type imagePrimitive = nullptr;
    RlDrvSlot<kRlDrvPrimGeometry>::type primGeometry = nullptr;
};

// Takes the current driver's callbacks (none where it has none).
inline void RlLineDriverFetch(RlLineDriver &d)
{
    d.interrupt = RlDriverCallBackOf<kRlDrvCheckInterrupt>();
    d.imageBegin = RlDriverCallBackOf<kRlDrvImageBegin>();
    d.imageEnd = RlDriverCallBackOf<kRlDrvImageEnd>();
    d.polylineBegin = RlDriverCallBackOf<kRlDrvPolylineBegin>();
    d.polylineEnd = RlDriverCallBackOf<kRlDrvPolylineEnd>();
    d.imageType = RlDriverCallBackOf<kRlDrvImageType>();
    d.imagePrimitive = RlDriverCallBackOf<kRlDrvImagePrimitive>();
    d.primGeometry = RlDriverCallBackOf<kRlDrvPrimGeometry>();
}

// The control through which the host gives its render status word.
inline constexpr LtNat32 kRlLineStatusWordControl = 0x10007;

// The status word the host gives, or none.
inline LtNat32 *RlLineStatusWord()
{
    LtData word{};
    return LiControlGet(kRlLineStatusWordControl, &word) == 0 ? static_cast<LtNat32 *>(word.value.ptr)
                                                              : nullptr;
}
