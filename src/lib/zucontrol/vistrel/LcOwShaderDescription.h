// LcOwShaderDescription: what the kit tells of the shader of a shader
// entity — its class, its type name and its arguments' names — and the kit
// index of one argument, read through the module's table. Every failure
// raises 500.
#pragma once

#include <cstdint>

#include "error/LcOcomErr.h"
#include "vistrel/LcOwScriptModule.h"

struct LcOwShaderDescription
{
    std::uint32_t shaderClass = 0;
    const char *typeName = nullptr;
    std::uint32_t count = 0;
    const char *const *names = nullptr;

    explicit LcOwShaderDescription(_LtEntity *entity)
    {
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        if (!entity || calls.ShaderDescribe(entity, &shaderClass, &typeName, &count, &names) != 0)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (count && !names)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }

    // The name at a position; 500 outside the list.
    const char *Name(std::uint32_t position) const
    {
        if (position >= count || !names[position])
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return names[position];
    }

    // The kit index of the argument at a position; 500 when the class has
    // no class string or the kit no index.
    std::uint32_t Index(std::uint32_t position) const
    {
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        const char *classString = calls.ShaderClassString(shaderClass);
        const std::uint32_t index =
            classString && typeName ? calls.ShaderArgumentIndex(classString, typeName, Name(position)) : 0;
        if (!index)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return index;
    }
};
