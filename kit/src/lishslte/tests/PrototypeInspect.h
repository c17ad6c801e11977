// What a test reads of a prototype and of the dictionary beyond the
// shader database's calls: the collections a constructor handed over and
// the default flags the prototype copies into new instances.
#pragma once

#include "lishaddb.h"

#include <cstdint>

RlCollection *PrototypeNames(LtShaderPrototype prototype);
RlCollection *PrototypeParameters(LtShaderPrototype prototype);
RlCollection *PrototypeHistories(LtShaderPrototype prototype);
RlCollection *PrototypeUniforms(LtShaderPrototype prototype);
LtNat32 PrototypeDefaultFlag(LtShaderPrototype prototype, int set);
LtNat32 PrototypeClass(LtShaderPrototype prototype);
const char *PrototypeName(LtShaderPrototype prototype);
// The prototype the dictionary holds its definitions in; none while empty.
LtShaderPrototype DictionaryHead();

// A names record as the shader database reads it.
struct InspectNameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};
