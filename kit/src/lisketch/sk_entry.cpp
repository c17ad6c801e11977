// The sketch module's entry, its initialise, start, terminate, execute and
// callback access, and the current style.
#include "sk_state.h"

#include "limemman.h"
#include "liitface.h"
#include "rn_frame.h"
#include "ss_vmstb.h"

#include <new>

namespace
{

RlSketchState *g_state = nullptr;

constexpr LtNat32 kStyleClass = 0x8C0001;
constexpr LtNat32 kStyleGetCallBack = 0x820000, kStyleSetCallBack = 0x820001;

LtStatus StateCreate()
{
    void *memory = LiAllocate(sizeof(RlSketchState));
    if (!memory)
        return kRlSketchNoMemory;
    g_state = new (memory) RlSketchState();
    return 0;
}

// The styles in the order they are defined; a failed definition is left
// out of the shader database and does not stop the others.
void DefineStyles()
{
    static const struct
    {
        const char *name;
        LtStatus (*define)();
    } kStyles[] = {
        {"hand drawn", rls_hand_drawn_interface},
        {"stipple", rls_stipple_interface},
        {"hatch", rls_hatch_interface},
        {"rough pencil", rls_rough_pencil_interface},
        {"oil painting", rls_oil_painting_interface},
        {"lines and shadow", rls_lines_and_shadow_interface},
        {"contour", rls_contour_interface},
        {"soft pencil", rls_soft_pencil_interface},
        {"ink print", rls_ink_print_interface},
        {"cartoon", rls_cartoon_interface},
        {"mosaic", rls_mosaic_interface},
        {"colour wash", rls_colour_wash_interface},
    };
    // A module initialised again in a running kit finds its prototypes in
    // the shader database still, which owns them: they are kept.
    for (const auto &style : kStyles)
        if (!RlShaderPrototypeExists(kStyleClass, style.name))
            style.define();
}

LtStatus Initialise()
{
    if (g_state)
        return 0;
    if (const LtStatus status = StateCreate())
        return status;
    DefineStyles();
    return 0;
}

LtStatus Terminate()
{
    RlSketchState *s = g_state;
    if (!s)
        return 0;
    if (s->currentStyle)
        LiShaderDecrementReferenceCount(s->currentStyle);
    for (LtShader &shader : s->savedEdgeShaders)
        if (shader) {
            LiShaderDecrementReferenceCount(shader);
            shader = nullptr;
        }
    s->~RlSketchState();
    LiDeallocate(s);
    g_state = nullptr;
    return 0;
}

// The module has no controls.
LtStatus ControlSet(LtNat32, const LtData *)
{
    return kRlSketchRefused;
}

LtStatus ControlGet(LtNat32, LtData *)
{
    return kRlSketchRefused;
}

LtStatus Execute(LtNat32 code)
{
    RlSketchState *s = g_state;
    if (!s || (code != kRlSketchPreview && code != kRlSketchFull))
        return kRlSketchRefused;
    if (!s->currentStyle)
        return kRlSketchRefused;
    s->passMode = code == kRlSketchFull ? 1 : 0;
    s->running = 1;
    // The style may be replaced while it renders: the execute holds its
    // own reference for the run.
    LtShader style = s->currentStyle;
    LiShaderIncrementReferenceCount(style);
    const LtStatus status = LiRenderStyleExecute(style);
    LiShaderDecrementReferenceCount(style);
    if (g_state)
        g_state->running = 0;
    return status;
}

LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    if (code != kStyleGetCallBack && code != kStyleSetCallBack)
        return kRlSketchRefused;
    // The two functions cannot be replaced; a set changes nothing.
    if (set)
        return 0;
    if (!value)
        return kRlSketchRefused;
    *value = code == kStyleGetCallBack ? reinterpret_cast<LtFunc>(LiSketchStyleGet)
                                       : reinterpret_cast<LtFunc>(LiSketchStyleSet);
    return 0;
}

const char *PassName(void *process)
{
    switch (reinterpret_cast<uintptr_t>(process)) {
    case 0:
        return "Preview";
    case 1:
        return "Full";
    default:
        return nullptr;
    }
}

// Interpreted code comes from plug-in archives and documents, so the style
// crosses as a key of the program's handle table, as the shader database's
// names hand shaders out. The set takes a style by key, or 0 for none (a
// stale key or one of another kind is refused). The get gives the program
// a key of its own with a reference of its own: LiShaderDestroy on the key
// (or the program's end) releases it, so a style the module replaces or
// drops meanwhile never leaves the key naming a freed shader.
struct StyleOrNone
{
    using type = _LtShader *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0 || rlvm::K<_LtShader>::Get(call, a, i, out);
    }
};

void ReleaseStyle(_LtShader *style)
{
    LiShaderDestroy(style);
}

struct HeldStyle
{
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, _LtShader *style)
    {
        r->type = 0;
        r->value.n32 = 0;
        if (!style)
            return 0;
        LiShaderIncrementReferenceCount(style);
        r->value.n32 = call.handles->Add(style, RlVmHandles::Kind<_LtShader>(),
                                         [](void *o) { ReleaseStyle(static_cast<_LtShader *>(o)); });
        if (r->value.n32 == 0)
            LiShaderDecrementReferenceCount(style);
        return r->value.n32;
    }
};

const RlVmTableRow kStubs[] = {
    {"LiEntrySketch", rlvm::EntryStub<LiEntrySketch>},
    {"LiSketchStyleGet", RL_VM_STUB(LiSketchStyleGet, HeldStyle)},
    {"LiSketchStyleSet", RL_VM_STUB(LiSketchStyleSet, rlvm::RWord, StyleOrNone)},
};

LtStatus Start()
{
    return RlVmRegisterTable(kStubs);
}

constexpr LtNat32 kBuildTime = 0x4164EAFF;

const RlRenderModuleEntry kEntry = {kRlSketchModule,
                                    "lisketch",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Start,
                                    CallBack,
                                    PassName};

} // namespace

RlSketchState *RlSketchStateGet()
{
    return g_state;
}

LtStatus LiEntrySketch(LtNat32 query, LtData *answer)
{
    const LtStatus status = RlRenderEntryAnswer(&kEntry, query, answer);
    // The module's own build tag.
    if (answer && query == 14)
        *answer = RlDataText("dud_");
    return status;
}

LtStatus LiSketchStyleSet(LtShader style)
{
    RlSketchState *s = g_state;
    if (!s)
        return kRlSketchRefused;
    if (style) {
        LtNat32 shaderClass = 0;
        if (const LtStatus status = LiShaderEnquire(style, &shaderClass, nullptr, nullptr, nullptr))
            return status;
        if (shaderClass != kStyleClass)
            return kRlSketchRefused;
        LiShaderIncrementReferenceCount(style);
    }
    LtShader old = s->currentStyle;
    s->currentStyle = style;
    if (old)
        LiShaderDecrementReferenceCount(old);
    return 0;
}

LtShader LiSketchStyleGet(void)
{
    return g_state ? g_state->currentStyle : nullptr;
}
