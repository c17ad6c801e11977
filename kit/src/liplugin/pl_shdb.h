// The shader database services the shader plug-in handler uses. The
// database belongs to a kit module this library does not link: its
// services are weak here, and a missing one refuses the plug-in.
#pragma once

#include "LcTagIntShader.h"

#define PL_DB_WEAK __attribute__((weak))
// Registers a prototype with the database, which owns it from then on.
LI_EXPORT LtStatus LiShaderPrototypeRegister(LtShaderPrototype prototype) PL_DB_WEAK;
// 1 when a prototype of that class and name is registered, else 0.
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name) PL_DB_WEAK;
// The code of entry number entry of kind 1 to 3; the value is empty (type
// 0) when the prototype has no such entry.
LI_EXPORT LtStatus LiShaderPrototypeGetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                                 LtData *value) PL_DB_WEAK;
LI_EXPORT LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                                 const LtData *value) PL_DB_WEAK;
// Sets a prototype argument; "RLD:version" (LtEnum) is the one used here.
LI_EXPORT LtStatus LiShaderPrototypeSetArg(LtShaderPrototype prototype, const char *name, const LtData *index,
                                           const LtData *value) PL_DB_WEAK;
#undef PL_DB_WEAK
