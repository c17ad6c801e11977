// A stand-in for the shader database's placeholders and prototype archive
// records, until the database holds them: placeholder shaders (the
// "unknown" shader of a class, keeping the class, version, name and
// argument values of a shader the kit does not know, in a fixed number of
// slots), and the "ShaderPrototype" archive element (tag 0x9B0001) that
// carries a prototype in plug-in archives. Placeholders are real shaders of
// an "unknown" prototype the stand-in defines in the database; what they
// keep goes when the database destroys their data.
#pragma once

#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"

// The "ShaderPrototype" element: name, class, version and entry codes as
// attributes; reading it makes an unregistered prototype
// (TestShaderPrototypeMake). Registered once the archive module is there.
LtStatus FakeShaderPrototypeTagRegister();
// Prototypes made by reading "ShaderPrototype" elements.
int &FakeShaderPrototypesRead();
