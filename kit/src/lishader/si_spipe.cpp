// The "simple" pipeline shader, and what both built-in pipelines share:
// the registration of a built-in prototype and the frame around a
// material's stages (saved derivatives, light groups cleared before and
// after, the texture spaces run first).
#include "si_spipe.h"
#include "limemman.h"

#include <cstring>

namespace
{

constexpr LtNat32 kSimpleVersion = 0x07030300, kSimpleArgumentsVersion = 0x07030000;
constexpr LtNat32 kNameRecordTag = 0x1120;
// Argument definitions the prototype owns, introduced before the
// prototype's first version.
constexpr LtNat32 kOwned = 0x1, kOlder = 0x2;

LtStatus Empty(void *)
{
    return 0;
}

// One element of a prototype's version history.
struct NameRecord
{
    LtNat32 tag;
    LtNat32 shaderClass;
    char *name;
    LtNat32 version;
};

} // namespace

// Every path ends in LiShaderPrototypeCommit, failures included, so the caller gets the commit's
// answer. The status == 0 tests skip the remaining steps once one has failed.
LtStatus RlBuiltInPrototypeRegister(const RlBuiltInPrototype &p)
{
    LtStatus status = 0;
    RlCollection *history = LiHistoryCreate();
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    // The history gets its own copy of the name, with one byte more for the terminator: "simple"
    // takes 7.
    char *name = static_cast<char *>(LiAllocate(std::strlen(p.name) + 1));
    if (!history || !record || !name) {
        LiDeallocate(record);
        LiDeallocate(name);
        return LiShaderPrototypeCommit(0x20000006);
    }
    std::strcpy(name, p.name);
    *record = NameRecord{kNameRecordTag, p.shaderClass, name, p.version};
    status |= LiHistoryAddElement(history, record);
    // This must come before the steps below: LiShaderUseGlobal and LiShaderSetEntry are given no
    // prototype, and the flags go to the pending one.
    if (status == 0)
        status = LiShaderPrototypeCreate(p.shaderClass, history, p.parameters, nullptr, nullptr);
    for (size_t i = 0; status == 0 && i < p.globalCount; ++i)
        status |= LiShaderUseGlobal(p.globals[i]);
    if (status == 0) {
        const LtData flags = RlDataPointer(p.defaultFlags);
        status |=
            LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    }
    for (size_t i = 0; status == 0 && i < p.entryCount; ++i) {
        LtData function{};
        function.type = LtTypeFunc;
        function.value.func = p.entries[i].function;
        status |= LiShaderSetEntry(p.entries[i].code, &function);
    }
    return LiShaderPrototypeCommit(status);
}

// Both the derivative pointers and the three values behind each are saved, since a stage can
// repoint them or write through them. The saving has to precede the texture space work, which is
// handed dPds, dPdt, ds and dt to change.
void RlPipelineFrameBegin(RlShaderGlobals *g, RlPipelineFrame *f)
{
    f->dPds = g->dPds;
    f->dPdt = g->dPdt;
    for (int i = 0; i < 3; ++i) {
        // A null pointer is saved as zeros; those are not written back while the restored pointer
        // is null.
        f->dPdsValue[i] = g->dPds ? g->dPds[i] : 0;
        f->dPdtValue[i] = g->dPdt ? g->dPdt[i] : 0;
    }
    f->ds = g->ds;
    f->dt = g->dt;
    f->facing = g->facing;
    RlShadingContext *c = g->context;
    RlLightGroupsClearEvaluated(c);
    if (auto entry = reinterpret_cast<RlStageFunc>(g->stageEntry[kRlStageTextureSpace])) {
        // The derivatives are finished with the transform the point had
        // before the texture space ran.
        void *transform = g->transform;
        entry(g->stagePrototype[kRlStageTextureSpace], g, g->stageData[kRlStageTextureSpace]);
        RlTextureSpaceDerivativesFinish(g->textureSpace, transform, g->N, c, g->dPds, g->dPdt, &g->ds,
                                        &g->dt);
    }
    // Outside the test above, so it runs for a material without a texture space stage too.
    LiPipelineExecuteMaterialTextureSpace(g);
}

void RlPipelineFrameEnd(RlShaderGlobals *g, const RlPipelineFrame *f)
{
    RlLightGroupsClearEvaluated(g->context);
    // The pointers go back before the values, so that the loop writes into the arrays that were
    // current at the start and not into ones a stage put in their place.
    g->dPds = f->dPds;
    g->dPdt = f->dPdt;
    for (int i = 0; i < 3; ++i) {
        if (g->dPds)
            g->dPds[i] = f->dPdsValue[i];
        if (g->dPdt)
            g->dPdt[i] = f->dPdtValue[i];
    }
    g->ds = f->ds;
    g->dt = f->dt;
    g->facing = f->facing;
}

void RlPipelineSurfaceAndForeground(RlShaderGlobals *g)
{
    LiPipelineExecuteColour(g);
    LiPipelineExecuteReflectance(g);
    LiPipelineExecuteForeground(g);
}

// Serves entries 2 and 3 alike. Null globals or a null context answer 0 with no output touched.
// Begin and End must stay paired: a return added between them would leave the globals as the
// stages changed them.
LtStatus RlSimplePipelineShade(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    if (!g || !g->context)
        return 0;
    RlPipelineFrame frame;
    RlPipelineFrameBegin(g, &frame);
    // Reset after the texture spaces have run and before the surface stages, so those start from
    // alpha 1 and zero Ti and To, whatever was there before. Ti may be null.
    g->alpha = 1.0;
    if (g->Ti)
        g->Ti[0] = g->Ti[1] = g->Ti[2] = 0;
    g->To[0] = g->To[1] = g->To[2] = 0;
    RlPipelineSurfaceAndForeground(g);
    RlPipelineFrameEnd(g, &frame);
    return 0;
}

// Arguments are picked by type, not by name. That works because rls_simple_pipeline declares one
// LtTypeNat32 and one LtTypeBitfield; a second argument of either type would be overwritten with
// the same value.
LtStatus RlSimplePipelineDescribe(void *record)
{
    auto *data = static_cast<RlShaderDataHead *>(record);
    if (!data || !data->arguments)
        return 0x20000012;
    // The pipeline says what it is: the interface class it serves, and
    // that it has the one capability.
    for (LtNat32 i = 0; i < data->argumentCount; ++i) {
        LtData &argument = data->arguments[i];
        if (argument.type == LtTypeNat32)
            argument.value.n32 = kRlPipelineClass;
        else if (argument.type == LtTypeBitfield)
            argument.value.n32 = 1;
    }
    return 0;
}

LtStatus rls_simple_pipeline(void)
{
    // Static because the prototype is given a pointer to these words, which has to stay good after
    // this function returns.
    static const LtNat32 kFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    RlCollection *parameters = LiCollectionCreate("simple_params");
    if (!parameters)
        return LiShaderPrototypeCommit(0x20000006);
    LtStatus status = 0;
    struct
    {
        const char *name;
        LtNat32 type;
        LtNat32 number;
    } const arguments[] = {{"interface class", LtTypeNat32, 20}, {"capabilities", LtTypeBitfield, 21}};
    for (const auto &a : arguments) {
        // Value-initialised, so both arguments default to zero until RlSimplePipelineDescribe
        // fills them in.
        LtData fallback{};
        fallback.type = a.type;
        // Starts null, so a creation that makes nothing adds nothing to the collection.
        RlParameter *made = nullptr;
        status |= LiParameterCreate(kOwned | kOlder, a.type, 0, a.name, &fallback, kSimpleArgumentsVersion,
                                    a.number, &made);
        if (made)
            status |= LiCollectionAddElement(parameters, made);
    }
    // Tested after the loop: both arguments are attempted, and a failure in either one stops the
    // registration.
    if (status)
        return LiShaderPrototypeCommit(status);
    const LtFunc shade = reinterpret_cast<LtFunc>(RlSimplePipelineShade);
    const RlBuiltInEntry entries[] = {{2, shade},
                                      {3, shade},
                                      {4, reinterpret_cast<LtFunc>(Empty)},
                                      {5, reinterpret_cast<LtFunc>(RlSimplePipelineDescribe)},
                                      {6, reinterpret_cast<LtFunc>(Empty)}};
    // The globals and their count are left at their defaults, null and 0, so the loop that
    // declares globals does not run for this prototype.
    return RlBuiltInPrototypeRegister({.shaderClass = kRlPipelineClass,
                                       .name = "simple",
                                       .version = kSimpleVersion,
                                       .parameters = parameters,
                                       .defaultFlags = kFlags,
                                       .entries = entries,
                                       .entryCount = sizeof entries / sizeof entries[0]});
}
