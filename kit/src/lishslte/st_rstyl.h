// What the three render-style interface shaders share ("vector", "simple
// shaded", "photorealistic"): the two predefined arguments every interface
// ends with, typed reads and writes of an instance's arguments and state,
// kit controls read and written with their own value types, and the
// renderer pass run with its status kept as the render status.
//
// A render style runs in four steps (the interfaces module's execute):
// prepare reports its capabilities, pre-render saves the kit controls the
// style overrides and sets them from its arguments, evaluate runs the pass
// and post-render puts the saved controls back. The driver, the shading
// method and the render status belong to modules this set does not link:
// each is used only when present.
#pragma once

#include "st_cnstr.h"

struct _LtDriver;

// The driver module: the current driver, its callbacks and its colour.
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function);
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiDriverColourRGBFloat(_LtDriver *driver, const double *rgb);
// The shading module's method for the coming image.
LI_EXPORT LtStatus LiShadingSetMethod(LtInt32 method) __attribute__((weak));
// The interfaces module: the style being executed and its render status.
LI_EXPORT LtShader RlRenderStyleGetCurrent(void);
LI_EXPORT LtStatus RlInterfaceSetRenderStatus(LtStatus status);

// The render-style interface class and the versions the styles declare.
constexpr LtNat32 kRlStInterfaceClass = 0x8C0001;
constexpr LtNat32 kRlVersion70 = 0x07000300, kRlVersion73 = 0x07030300;
// The kit's execute-code value type, which the chosen pass is kept as.
constexpr LtNat32 kRlStTypeExecute = 53;

// The predefined arguments "interface class" (id 20) and "capabilities"
// (id 21), which close every interface's argument list.
RlStArgument RlStInterfaceClassArgument();
RlStArgument RlStCapabilitiesArgument();
// Writes "interface class" (at its index) as the render-style class.
void RlStSetInterfaceClass(void *data, LtNat32 index);

// An instance's argument values by index, as their types hold them.
LtNat32 RlStWord(void *data, LtNat32 index);
bool RlStFlag(void *data, LtNat32 index);
void RlStSetWord(void *data, LtNat32 kind, LtNat32 index, LtNat32 type, LtNat32 value);
// State (uniform) values by index.
LtNat32 RlStStateWord(void *data, LtNat32 index);
double RlStStateReal(void *data, LtNat32 index);
void *RlStStatePointer(void *data, LtNat32 index);
void RlStSetStatePointer(void *data, LtNat32 index, void *pointer);

// Whether kit module number is initialised (the module query, unreported).
bool RlStModulePresent(LtNat32 module);
// Reads a kit control; false (and nothing written) when it cannot be read.
bool RlStControlWord(LtNat32 code, LtNat32 *value);
bool RlStControlReal(LtNat32 code, double *value);
// Writes a kit control with the value type given; the set's status.
LtStatus RlStSetControlWord(LtNat32 code, LtNat32 type, LtNat32 value);
LtStatus RlStSetControlReal(LtNat32 code, double value);

// Runs the renderer pass; a failing pass's status becomes the render
// status, since an evaluate entry returns nothing to its caller.
void RlStRunPass(LtNat32 code);
