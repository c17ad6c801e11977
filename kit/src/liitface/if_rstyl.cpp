// Executing a render style through the shader call sequence, with the
// status the style can raise while it runs.
#include "if_vars.h"

LtStatus LiRenderStyleExecute(LtShader shader)
{
    RlIIRContext *c = RlInterfacesContext();
    if (!shader || !c)
        return 0x20000012;
    if (!LiShaderReset || !LiShaderPrerender || !LiShaderExecute || !LiShaderPostrender)
        return 0x20000012;
    c->current = shader;
    c->status = 0;
    LtStatus reset = LiShaderReset(shader);
    LtStatus prerender = LiShaderPrerender(shader);
    LtStatus taken = 0;
    if (reset == 0 && prerender == 0)
        taken = LiShaderExecute(shader);
    else
        taken = reset | prerender;
    // Postrender runs whatever came before, so the style can release what
    // prerender took.
    LtStatus postrender = LiShaderPostrender(shader);
    // The style's code may have run on, so read the context again.
    c = RlInterfacesContext();
    LtStatus raised = c ? c->status : 0;
    if (c) {
        c->current = nullptr;
        c->status = 0;
    }
    return taken | postrender | raised;
}

LtShader RlRenderStyleGetCurrent(void)
{
    RlIIRContext *c = RlInterfacesContext();
    return c ? c->current : nullptr;
}

LtStatus RlInterfaceSetRenderStatus(LtStatus status)
{
    if (RlIIRContext *c = RlInterfacesContext())
        c->status = status;
    return status;
}
