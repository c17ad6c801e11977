// What the transform fuzz targets share: the transforms module's steps run
// through its entry, and the "test:placement" class the seeds name, whose
// placement is the identity, so a read procedural transform finds it.
#pragma once

#include "xf_procl.h"

inline LtStatus FuzzTransformStep(LtNat32 query)
{
    LtData step{};
    LiEntryTransforms(query, &step);
    return reinterpret_cast<LtStepFunc>(step.value.func)();
}

inline LtStatus FuzzIdentityPlacement(void *, const LtFloat **matrix, const LtFloat **inverse)
{
    static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (matrix)
        *matrix = kIdentity;
    if (inverse)
        *inverse = kIdentity;
    return 0;
}

inline void FuzzPlacementClassCreate()
{
    LtTransformClass c = LiTransformClassCreate();
    LiTransformClassSetName(c, "test:placement");
    LiTransformClassSetCallBack(c, kLiTransformCallBackMatrix,
                                reinterpret_cast<LtFunc>(FuzzIdentityPlacement));
}
