// Shader descriptions are not part of the kit yet: a session view's
// configuration needs an empty one, which this stand-in makes and frees.
// The programs that open the session manager over the real modules link
// it.
#include "lishaddb.h"
#include "sn_shdes.h"

struct _LtShaderDesc
{
    LtShader shader;
};

LtShaderDesc RlShaderDescCreate(LtShader shader, LtNat32)
{
    return new _LtShaderDesc{shader};
}

LtStatus RlShaderDescDestroy(LtShaderDesc description, LtNat32)
{
    // A description owns the shader it was made with.
    if (description && description->shader)
        LiShaderDestroy(description->shader);
    delete description;
    return 0;
}

// The render shader of a description: a copy of its shader, made once.
LtStatus RlShaderDescPrepare(LtShaderDesc description, LtShader *shader, LtNat32 *result)
{
    if (result)
        *result = 1;
    if (!description || !shader)
        return 2;
    if (!*shader && description->shader && !(*shader = LiShaderCopy(description->shader)))
        return 0x20000006;
    if (result)
        *result |= 4;
    return 0;
}
