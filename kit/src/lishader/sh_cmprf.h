// The reflectance comparison of two materials (modes 0x50088 to 0x5008F of
// LiMaterialCompare): which reflectance terms and which rays each
// material's reflectance shader uses on one fixed sample, and which of them
// differ. Each answer is a list of class ids or ray kinds ended by
// 0x50000, held in the shading context's comparison area until the next
// comparison. The comparison replaces the shading context's term and ray
// callbacks and the ray events of every handler while it runs, so it is
// asked while no render runs.
#pragma once

#include "sh_rayrq.h"

LI_EXPORT LtStatus RlMaterialCompareReflectance(LtMaterial first, LtMaterial second, LtNat32 mode,
                                                LtData *out);
// The recording term and ray callbacks: each notes what was asked and
// answers black.
LI_EXPORT LtStatus RlMaterialCompareRecordRay(double *out, LtInt32 kind, const double *origin,
                                              const double *direction, double weight);
LI_EXPORT LtStatus RlMaterialCompareRecordTerm(RlShadingContext *context, RlReflectanceClass *rclass,
                                               double *out);
// The comparison area's lifecycle (the shading module's initialise and
// terminate).
LI_EXPORT LtStatus RlMaterialCompareInitialise(void);
LI_EXPORT LtStatus RlMaterialCompareTerminate(void);
