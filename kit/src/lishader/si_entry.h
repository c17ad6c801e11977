// The shading module's entry (module 5, "lishader"): what the kit core
// asks of it, the module-5 controls, the callbacks through which other
// modules and plug-in shader libraries install hooks and bind the shading
// API by code, its one action, and the initialise, start and terminate
// steps of every service in their fixed order.
#pragma once

#include "lishader.h"

#include <cstddef>

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

// The functions the entry hands out for queries 1, 2, 8, 12 and 20.
LI_EXPORT LtStatus RlShaderControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlShaderControlGet(LtNat32 code, LtData *value);
LI_EXPORT LtStatus RlShaderExecute(LtNat32 code);
LI_EXPORT LtStatus RlShaderCallBacks(int install, LtNat32 code, LtFunc *slot);
LI_EXPORT const char *RlShaderProcessString(void *process);
// The steps the entry hands out for queries 5, 10 and 9: every step of its
// list runs, even after one fails, and the result is the OR of theirs.
LI_EXPORT LtStatus RlShaderInitialise(void);
LI_EXPORT LtStatus RlShaderStart(void);
LI_EXPORT LtStatus RlShaderTerminate(void);

// The transfer type of a module-5 control, or LtTypeNull for a code that
// is not a control.
LI_EXPORT LtTypeCode RlShaderControlType(LtNat32 code);

// The default material's class shaders, handed out as callbacks 0x50001 to
// 0x50004.
LI_EXPORT LtShader RlMaterialGetClassShader(LtMaterial material, LtNat32 shaderClass);
LI_EXPORT LtStatus RlMaterialSetClassShader(LtMaterial material, LtNat32 shaderClass, LtShader shader);
LI_EXPORT LtShader RlMaterialDefaultGetClassShader(LtNat32 shaderClass);
LI_EXPORT LtStatus RlMaterialDefaultSetClassShader(LtNat32 shaderClass, LtShader shader);
// The version of the prototype's latest interface (0 when it has none),
// handed out as callback 0x505EF.
LI_EXPORT LtNat32 RlShaderPrototypeLatestVersionGet(LtShaderPrototype prototype);

// The last initialise step of the shading state: registers the built-in
// "default" vertex prototype when it is built and makes a "default" vertex
// shader current when none is.
LI_EXPORT LtStatus RlVertexShaderInitialise(void);

// One step of a lifecycle list, by what it initialises, starts or
// terminates. The lists are the module's; a test may swap a step's run
// function to watch the order and put it back.
struct RlShaderStep
{
    const char *name;
    LtStatus (*run)(void);
};
RlShaderStep *RlShaderInitialiseSteps(size_t *count);
RlShaderStep *RlShaderStartSteps(size_t *count);
RlShaderStep *RlShaderTerminateSteps(size_t *count);
