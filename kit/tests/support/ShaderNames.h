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

// A prototype's current version (0 for none).
inline LtNat32 ShaderPrototypeVersion(LtShaderPrototype prototype)
{
    LtData version{};
    if (!prototype || LiShaderPrototypeEnquire(prototype, 0x9B0003, nullptr, &version) != 0)
        return 0;
    return version.value.n32;
}

// What a placeholder shader keeps of the shader it stands for: class,
// version and name (zeros and "" for a shader that is no placeholder).
struct ShaderPlaceholderInfo
{
    LtNat32 shaderClass = 0, version = 0;
    std::string name;
};

inline ShaderPlaceholderInfo ShaderPlaceholder(LtShader shader)
{
    ShaderPlaceholderInfo placeholder;
    LtNat32 count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (shader && RlShaderUnknownGetInfo(shader, &placeholder.shaderClass, &placeholder.version, &name,
                                         &count, &names) == 0)
        placeholder.name = name ? name : "";
    return placeholder;
}
