// What the two real-time render styles ("real time vector", "real time
// shaded") share: an instance's argument and private values read and
// written as whole typed values, the OpenGL module's controls saved into
// the private block and put back, the comparison of an argument with the
// value last applied, and the invalidation the changed settings ask for.
#pragma once

#include "lishaddb.h"
#include "lisystem.h"

// Kit module 133, whose three controls the shaded style drives when it is
// initialised.
inline constexpr LtNat32 kRlRtModule133 = 133;
inline constexpr LtNat32 kRlRtFrameRateOn = 0x850001, kRlRtFrameRate = 0x850003, kRlRtExpansion = 0x850004;

// An argument (kind 1) or private value (kind 2) of an instance.
LtData RlRtValue(void *data, LtNat32 kind, LtNat32 index);
LtNat32 RlRtWord(void *data, LtNat32 index);
void RlRtSetPrivate(void *data, LtNat32 index, const LtData &value);
void RlRtSetArgument(void *data, LtNat32 index, const LtData &value);
// Saves a control into a private value, and puts it back from there.
void RlRtSave(void *data, LtNat32 index, LtNat32 control);
void RlRtRestore(void *data, LtNat32 index, LtNat32 control);
// Sets a control to a word of the given type, or a real.
void RlRtSetWord(LtNat32 control, LtNat32 type, LtNat32 value);
void RlRtSetReal(LtNat32 control, double value);
// True when the argument differs from the private value last applied, which
// then takes it.
bool RlRtChanged(void *data, LtNat32 argument, LtNat32 last);
// Copies the argument into its last-applied private value.
void RlRtRemember(void *data, LtNat32 argument, LtNat32 last);
// The display-list mode of "save model memory" and "precompile geometry".
LtNat32 RlRtDisplayListMode(bool saveMemory, bool precompile);
// The faceting preset of "faceting quality".
LtNat32 RlRtFacetingPreset(LtNat32 quality);
// Invalidates the primitive list (geometry flags) and the background
// (shader flags) when either is non-zero; the background's status.
LtStatus RlRtInvalidate(LtNat32 geometry, LtNat32 shader);
bool RlRtModule133();
