// The name and class of a shader's prototype, as the shader database tells
// them ("" and 0 for none), for tests that check which prototype a call
// chose.
#pragma once

#include "lishaddb.h"

#include <string>

inline std::string ShaderPrototypeName(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !name)
        return {};
    return name;
}

inline LtNat32 ShaderPrototypeClass(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}
