// Calls from the kit into interpreted shaders: LiRunTimeInterpCallFunction
// is the one gate through which the shader database creates, feeds, runs
// and ends a shader whose entry points are interpreter byte code.
//
// The shader database's item access is called directly (every program with
// this module links the database); the interpreter's operations are
// fetched by callback code when the plug-in module starts.
#pragma once

#include "lisystem.h"

struct _LtShaderPrototype;

// A prototype argument as a kit data value: "RLD:parameters" and
// "RLD:uniforms" are collections of parameters; non-zero when absent. No
// index is given for these whole arguments.
LI_EXPORT LtStatus LiShaderPrototypeGetArg(_LtShaderPrototype *prototype, const char *name,
                                           const LtData *index, LtData *out);
// Items of a shader instance's data block: kind 0 flag word n (0 to 7),
// 1 argument n, 2 uniform n, 4 instance value n, 5 (get only) a pointer to
// flag word n; 18 when n is out of range.
LI_EXPORT LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 n, LtData *out);
LI_EXPORT LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 n, const LtData *value);
// 0 lets evaluation use interpreted function 1 when the shader has one.
LI_EXPORT LtNat32 RlShaderDataGetStateWord(void *data);

// Interpreter operations under their callback codes (module 154).
typedef LtStatus (*LtVmCreateFunc)(const void *code, void **instance); // 0x9A0003
typedef LtStatus (*LtVmDestroyFunc)(void *instance);                   // 0x9A0004
typedef LtStatus (*LtVmCallNameFunc)(void *instance, const char *name, LtData *arguments, LtNat32 count,
                                     LtData *result); // 0x9A0005
typedef LtStatus (*LtVmCallNumberFunc)(void *instance, LtNat32 number, LtData *arguments, LtNat32 count,
                                       LtData *result);                                      // 0x9A0007
typedef LtStatus (*LtVmGlobalByNameFunc)(void *instance, const char *name, void **handle);   // 0x9A000A
typedef LtStatus (*LtVmGlobalNumberFunc)(void *instance, const char *name, LtNat32 *number); // 0x9A000B
typedef LtStatus (*LtVmGlobalByNumberFunc)(void *instance, LtNat32 number, void **handle);   // 0x9A000C
typedef LtStatus (*LtVmGlobalGetFunc)(void *handle, LtData *value);                          // 0x9A000F
typedef LtStatus (*LtVmGlobalSetFunc)(void *handle, const LtData *value);                    // 0x9A0010
typedef int (*LtVmFunctionExistsFunc)(void *instance, LtNat32 number);                       // 0x9A0012

// Index table words: N parameters, M uniforms, then the global number of
// each parameter and each uniform; kRlUnbound for one without a global.
constexpr LtNat32 kRlUnbound = 0xFFFFFFFFu;

// call kinds 0 to 12; arguments holds up to four values, output two (kind 1).
LI_EXPORT LtStatus LiRunTimeInterpCallFunction(const void *code, LtNat32 kind, const LtData *arguments,
                                               LtData *output);
// Fetches the interpreter's operations (the plug-in module's start does).
void RlPlugInFetchInterpreter();
