// Shader-valued arguments evaluated to a colour (once, or every time).
#include "si_meta.h"
#include "sh_pipe.h"
#include "si_utils.h"

namespace
{

// Both entry points rely on Evaluate, which runs the shader between a push and a pop of the shader
// globals and picks the result field by shader class; the lazy form then clears the caller's
// shader word, so a later call just answers colour.
constexpr LtNat32 kBackgroundClass = 0x50007;

void Copy3(double *out, const double *v)
{
    if (v)
        out[0] = v[0], out[1] = v[1], out[2] = v[2];
}

void Evaluate(double *colour, LtShader shader)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || RlShaderGlobalsPush(c) != 0)
        return;
    if (LiShaderExecute(shader) == 0 && colour) {
        // The result has to be copied out before the pop at the end, which puts the caller's
        // globals back.
        const RlShaderGlobals *g = c->shaderGlobals;
        switch (RlShaderGetClass(shader)) {
        case kRlTransparencyClass:
            Copy3(colour, g->To);
            break;
        case kRlDisplacementClass:
            Copy3(colour, g->N);
            break;
        case kBackgroundClass:
            Copy3(colour, g->Cb);
            break;
        default:
            Copy3(colour, g->Co);
            break;
        }
    }
    RlShaderGlobalsPop(c);
}

} // namespace

LtStatus LiShaderEvaluateShadeableColour(double *colour, LtShader shader, LtStatus *status)
{
    if (!shader)
        return status ? *status : 0;
    Evaluate(colour, shader);
    if (status)
        *status = 0;
    return 0;
}

double *LiShaderLazyEvaluateShadeableColour(double *colour, LtShader *shader, RlShadeableNotifyFunc notify,
                                            LtNat32 *word)
{
    if (!shader || !*shader)
        return colour;
    // Evaluate reports nothing back, so the word is cleared and the notification sent after a
    // failed run too.
    Evaluate(colour, *shader);
    *shader = nullptr;
    if (notify && word) {
        *word = 1;
        notify(word);
    }
    return colour;
}
