// The filter module (module 98, "lifilter"): filters that super-sample the
// polygon a fragment covers inside one pixel. A pulse generator proposes
// sample positions in the pixel, a map operation places each on the
// polygon, the wrapped shader shades it and a reconstructor combines the
// shaded samples into the pixel's one result. The "generic filter" shader
// (class "filter") wraps a shading class's shader in such a filter.
#pragma once

#include "lishader.h"

inline constexpr LtNat32 kRlFilterModule = 98;
inline constexpr LtNat32 kRlFilterClass = 0x5000A;

struct RlPulseGenerator;
struct RlReconstructor;
struct RlFilter;
typedef RlPulseGenerator *LtPulseGenerator;
typedef RlReconstructor *LtReconstructor;
typedef RlFilter *LtFilter;

// A class function: fills value with the operation for code (LtFunc, null
// for an operation the class has not) and answers 0, or 2 for a code it
// does not know.
typedef LtStatus (*LtFilterClassFunc)(LtNat32 code, LtData *value);
// Places the shade context's pulse on the map data (a polygon): 0 inside.
typedef LtStatus (*LtPulseMapFunc)(LtShadeContext context, void *data);
// Shades the sample the shade context holds.
typedef LtStatus (*LtSampleShadeFunc)(LtShadeContext context, void *data);

// Module entry and steps.
LI_EXPORT LtStatus LiEntryFilter(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus RlFilterInitialise(void);
LI_EXPORT LtStatus RlFilterStart(void);
LI_EXPORT LtStatus RlFilterTerminate(void);
LI_EXPORT LtStatus RlFilterCallBacks(int set, LtNat32 code, LtFunc *function);

// Filters.
LI_EXPORT LtFilter LiFilterCreate(LtPulseGenerator generator, LtReconstructor reconstructor);
LI_EXPORT LtFilter LiFilterDestroy(LtFilter filter);
LI_EXPORT LtStatus LiFilterExecute(LtFilter filter, LtPulseMapFunc map, void *mapData,
                                   LtSampleShadeFunc shade, LtShadeContext context, void *shadeData);

// Reconstructors: the three classes and the object's operations.
LI_EXPORT LtStatus LiReconstructorBox(LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiReconstructorTriangle(LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiReconstructorGaussian(LtNat32 code, LtData *value);
LI_EXPORT LtReconstructor LiReconstructorCreate(LtFilterClassFunc classFunction);
LI_EXPORT LtStatus LiReconstructorDestroy(LtReconstructor reconstructor);
LI_EXPORT LtStatus LiReconstructorReset(LtReconstructor reconstructor);
LI_EXPORT LtStatus LiReconstructorAccumulate(LtReconstructor reconstructor, LtShadeContext context);
LI_EXPORT LtStatus LiReconstructorValue(LtReconstructor reconstructor, LtShadeContext context);

// Pulse generators: the two classes and the object's operations. Argument
// indices: 0 width, 1 height (LtInt32), 2 adaptive level (LtNat32), 3
// adaptive threshold (LtFloat).
LI_EXPORT LtStatus LiPulseLatticeRect(LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiPulseAdaptiveRect(LtNat32 code, LtData *value);
LI_EXPORT LtPulseGenerator LiPulseGeneratorCreate(LtFilterClassFunc classFunction);
LI_EXPORT LtStatus LiPulseGeneratorDestroy(LtPulseGenerator generator);
LI_EXPORT LtStatus LiPulseGeneratorReset(LtPulseGenerator generator);
LI_EXPORT LtStatus LiPulseGeneratorNext(LtPulseGenerator generator, LtShadeContext context);
LI_EXPORT LtStatus LiPulseGeneratorFinished(LtPulseGenerator generator);
LI_EXPORT LtStatus LiPulseGeneratorFeedback(LtPulseGenerator generator, LtShadeContext context);
LI_EXPORT LtStatus LiPulseGeneratorPreSample(LtPulseGenerator generator);
LI_EXPORT LtStatus LiPulseGeneratorSetArg(LtPulseGenerator generator, LtNat32 index, const LtData *value);
LI_EXPORT LtStatus LiPulseGeneratorGetArg(LtPulseGenerator generator, LtNat32 index, LtData *value);

// Map operations over a shade-context polygon: 0 inside, 2 outside.
LI_EXPORT LtStatus LiPulseMapScreen(LtShadeContext context, void *polygon);
LI_EXPORT LtStatus LiPulseMapWorld(LtShadeContext context, void *polygon);
LI_EXPORT LtStatus LiPulseMapTexture(LtShadeContext context, void *polygon);

// Filter shaders on materials and as shading classes' defaults.
struct _LtMaterial;
LI_EXPORT LtStatus LiMaterialSetFilter(_LtMaterial *material, LtNat32 shaderClass, LtShader filter);
LI_EXPORT LtShader LiMaterialGetFilter(_LtMaterial *material, LtNat32 shaderClass);
LI_EXPORT LtStatus LiFilterSet(LtNat32 shaderClass, LtShader filter);
LI_EXPORT LtShader LiFilterGet(LtNat32 shaderClass);
LI_EXPORT void *LiFilterShaderGetData(LtShader filter);

// The "generic filter" shader's evaluation: the pipeline hands it the
// instance's private data, the shader globals, the shader it wraps and the
// operation that shades one sample of the wrapped shader into a shade
// context.
typedef LtStatus (*RlFilterInnerFunc)(LtShadeContext context);
LI_EXPORT LtStatus RlFilterShaderExecute(void *data, RlShaderGlobals *globals, LtShader wrapped,
                                         RlFilterInnerFunc shadeSample);
LI_EXPORT LtStatus RlFilterShaderDefine(void);
