// The shading context's life: the first initialise step of the shading
// module makes the record and registers it as kit context slot 5, the first
// start step gathers the services other kit modules install into its hooks,
// and the last terminate step frees it. Each render thread gets a copy
// between the kit's worker begin and end (RlShadingContextCopy and
// RlShadingContextFree in lishader.h).
#pragma once

#include "lishader.h"

// Gathers the other modules' services into the main record: the view
// pointers, the transforms module's services, the 21 light services (or
// their fallbacks), the driver's interrupt poll, the kit's interrupt word,
// the filter, multi-thread, post-process and tag-archive hooks and module
// 156's four services. Returns the view refresh's status.
LI_EXPORT LtStatus RlShadingStart(void);
// Reads the current view's parameter pointers into a record; the OR of the
// fourteen parameter reads.
LI_EXPORT LtStatus RlShadingViewRefresh(RlShadingContext *context);

// What stands in for a light service module 99 does not install, one per
// group of seven: the service is not available.
LI_EXPORT LtStatus RlLightServiceFallback1(void);
LI_EXPORT LtStatus RlLightServiceFallback2(void);
LI_EXPORT LtStatus RlLightServiceFallback3(void);
// The transform type query when the transforms module is absent: no
// transform.
LI_EXPORT void *RlPrimitiveTransformNone(void *transform);

// The number of jitter values and the seed of the private generator they
// are drawn from: the same table after every initialise, whatever else drew
// from the kit's shared generators in between.
constexpr LtNat32 kRlJitterCount = 512;
constexpr uint32_t kRlJitterSeed = 1;
