// tkOwShaderArgumentRef: the record a shader argument object wraps: the
// shader object whose entity holds the argument (held, so that the
// argument never outlives it) and the argument's position, from 0, in the
// shader's argument list.
#pragma once

#include <cstdint>

#include "dispatch/LcAuUnknown.h"
#include "vistrel/tkOwShaderCore.h"

struct tkOwShaderArgumentRef
{
    LcAuPtr<IUnknown> holder;
    tkOwShaderCore *shader = nullptr;
    std::uint32_t position = 0;
};
