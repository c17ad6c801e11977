/*
 * Reads prototype fields straight from the struct for the tests and gives null or 0 for a null
 * prototype, so a failed lookup ends in a failed expectation, not a crash; collections are handed
 * out uncopied and the flag set index goes unchecked.
 */
#include "PrototypeInspect.h"
#include "sd_vars.h"

RlCollection *PrototypeNames(LtShaderPrototype p)
{
    return p ? p->names : nullptr;
}

RlCollection *PrototypeParameters(LtShaderPrototype p)
{
    return p ? p->parameters : nullptr;
}

RlCollection *PrototypeHistories(LtShaderPrototype p)
{
    return p ? p->histories : nullptr;
}

RlCollection *PrototypeUniforms(LtShaderPrototype p)
{
    return p ? p->uniforms : nullptr;
}

LtNat32 PrototypeDefaultFlag(LtShaderPrototype p, int set)
{
    return p ? p->defaultFlags[set] : 0;
}

LtNat32 PrototypeClass(LtShaderPrototype p)
{
    return p ? p->shaderClass : 0;
}

const char *PrototypeName(LtShaderPrototype p)
{
    return p ? p->name : nullptr;
}

LtShaderPrototype DictionaryHead()
{
    RlDataDictionary *d = LiDataDictionaryGet(1);
    return d ? d->head : nullptr;
}
