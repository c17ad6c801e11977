// "execute": the post-process shader that runs a kit execute code (by
// default the full ray tracer's render) into the output buffer, at the
// current view's resolution, so a list can render the scene again with
// another renderer or pass.
#include "lishader.h"
#include "liview.h"
#include "pp_state.h"
#include "st_cnstr.h"

namespace
{

// Runs one configurable execute code with the shader's output buffer as the current screen buffer.
// ExecuteEvaluate first gives that buffer the current view's resolution, then records its width,
// height and contents mask in uniforms 0 to 2, and only then starts the nested run. Failures are
// gathered instead of ending the evaluation, and the module's postprocess status is updated both
// before and after the run.
constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kUniformParam = 0x100;
constexpr LtNat32 kFullRayTrace = 0x890001;

LtStatus Nothing(void *)
{
    return 0;
}

void SetUniform(void *data, LtNat32 index, LtNat32 value)
{
    LtData v = RlDataNat32(value, LtTypeInt32);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

LtStatus ExecuteEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    LtStatus status = 0;
    LtNat32 width = 0, height = 0;
    double aspect = 1;
    if (LiViewGetResolution(LiViewGet(), &width, &height, &aspect) != 0) {
        width = height = 0;
        status |= kRefused;
    }
    const LtData w = RlDataNat32(width, LtTypeNat32), h = RlDataNat32(height, LtTypeNat32);
    if (LtStatus set = out ? LiScreenBufferSetControl(out, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w) |
                                 LiScreenBufferSetControl(out, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h)
                           : kRefused)
        status |= set | kRefused;
    // The sizes are read back from the buffer instead of reusing width and height, so the uniforms
    // hold what the buffer reports; a failed read stores 0.
    LtData v{};
    for (LtNat32 i = 0; i < 2; ++i) {
        const LtNat32 code = i ? LI_CONTROL_SCREEN_BUFFER_HEIGHT : LI_CONTROL_SCREEN_BUFFER_WIDTH;
        if (LtStatus read = out ? LiScreenBufferGetControl(out, code, &v) : kRefused) {
            SetUniform(data, i, 0);
            status |= read | kRefused;
        } else {
            SetUniform(data, i, v.value.n32);
        }
    }
    LtNat32 contents = 0;
    if (LtStatus read = out ? LiScreenBufferCheckContents(out, &contents) : kRefused) {
        contents = 0;
        status |= read | kRefused;
    }
    SetUniform(data, 2, contents);
    // Merged with the status already set, so an earlier error survives, and published before
    // LiExecute so that it is in place during the nested run.
    status = RlPostprocessSetStatus(status | RlPostprocessGetStatus());
    LtData method{};
    RlShaderDataGetItem(data, kRlStArgument, 0, &method);
    LtScreenBuffer previous = LiScreenBufferGet();
    // Starts as refused, so a missing buffer or a failed LiScreenBufferSet is reported just like a
    // failed execution.
    LtStatus executed = kRefused;
    if (out && LiScreenBufferSet(out) == 0)
        executed = LiExecute(method.value.n32);
    // Put back on every path, including after a failed run, since the caller goes on with its own
    // current buffer.
    LiScreenBufferSet(previous);
    if (executed)
        status |= executed | kRefused;
    return RlPostprocessSetStatus(status | RlPostprocessGetStatus());
}

} // namespace

LtStatus rls_execute_postprocess(void)
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "method",
         .fallback = RlDataNat32(kFullRayTrace, LtTypeEnum),
         .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam}};
    static const char *const kGlobals[] = {"Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "execute",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = ExecuteEvaluate,
        .prepare = Nothing,
    });
}
