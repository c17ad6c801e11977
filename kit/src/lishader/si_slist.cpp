// Shader-reference rings over the kit core's generic references.
#include "si_slist.h"

namespace
{

// Only the pointer's type changes, so a ring and its nodes are the same memory under both names.
// The header merely declares LtShaderReference, so nodes are passed on here and their fields are
// never read.
RlGenericReference *Generic(LtShaderReference *r)
{
    return reinterpret_cast<RlGenericReference *>(r);
}

LtShaderReference *Shaders(RlGenericReference *r)
{
    return reinterpret_cast<LtShaderReference *>(r);
}

void DestroyShader(void *shader)
{
    LiShaderDestroy(static_cast<LtShader>(shader));
}

// A reference holding no shader answers null here without reaching LiShaderCopy.
void *CopyShader(void *shader)
{
    return shader ? LiShaderCopy(static_cast<LtShader>(shader)) : nullptr;
}

} // namespace

LtStatus RlShaderReferenceInitialise(void)
{
    return 0;
}

LtStatus RlShaderReferenceTerminate(void)
{
    return 0;
}

LtShaderReference *LiShaderReferenceCreate(LtShader shader)
{
    return Shaders(LiGenericReferenceCreate(shader));
}

LtStatus LiShaderReferenceDestroy(LtShaderReference *ring, LtNat32 destroyShaders)
{
    // With the flag at 0 no callback is passed, and the shaders are left to whoever else holds
    // them.
    LiGenericReferenceDestroy(Generic(ring), destroyShaders ? DestroyShader : nullptr);
    return 0;
}

LtShaderReference *LiShaderReferenceAppend(LtShaderReference *ring, LtShaderReference *node)
{
    return Shaders(LiGenericReferenceAppend(Generic(ring), Generic(node)));
}

LtShaderReference *LiShaderReferenceRemove(LtShaderReference *ring, LtShaderReference **removed)
{
    RlGenericReference *taken = nullptr;
    RlGenericReference *rest = LiGenericReferenceRemove(Generic(ring), &taken);
    // The caller may pass null when it does not want the node that was taken off.
    if (removed)
        *removed = Shaders(taken);
    return Shaders(rest);
}

LtShaderReference *LiShaderListCreate(LtNat32 count, LtShader *shaders)
{
    return Shaders(LiGenericListCreate(count, reinterpret_cast<void **>(shaders)));
}

LtShaderReference *LiShaderReferenceCopy(LtShaderReference *ring, LtNat32 copyShaders)
{
    // Without the flag both rings hold the same shaders, so at most one of them may later be
    // destroyed with destroyShaders set.
    return Shaders(LiGenericReferenceCopy(Generic(ring), copyShaders ? CopyShader : nullptr));
}
