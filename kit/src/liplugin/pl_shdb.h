// The shader database services the shader plug-in handler uses (every
// program with the plug-in module links the database).
#pragma once

#include "LcTagIntShader.h"

// Registers a prototype with the database, which owns it from then on.
LI_EXPORT LtStatus LiShaderPrototypeRegister(LtShaderPrototype prototype);
// 1 when a prototype of that class and name is registered, else 0.
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name);
// The code of entry number entry of kind 1 to 3; the value is empty (type
// 0) when the prototype has no such entry.
LI_EXPORT LtStatus LiShaderPrototypeGetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                                 LtData *value);
LI_EXPORT LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                                 const LtData *value);
// Sets a prototype argument; "RLD:version" (LtEnum) is the one used here.
LI_EXPORT LtStatus LiShaderPrototypeSetArg(LtShaderPrototype prototype, const char *name, const LtData *index,
                                           const LtData *value);
