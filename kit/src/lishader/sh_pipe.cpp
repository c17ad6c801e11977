// The shading pipeline: a material's shaders loaded into the stage table
// of the shader globals, the pipeline calls that pipeline shaders make in
// their own order, the full run of one point, and LiShaderExecute.
//
// Two numbers of the shading context steer it: the shading method (1, 2 or
// 3) decides which stages are loaded and from which entry, and the entry
// level decides whether a shader runs through its second evaluation entry
// (level 3) or its first.
#include "lishader.h"
#include "sh_plgin.h"
#include "si_light.h"

#include <cmath>
#include <initializer_list>

// Turns a material into a table of stage functions in the shader globals, then shades a point by
// calling through that table. RlMaterialStagesLoad fills the table and must run before
// RlShadePoint, which hands the point to the all-class override if one is loaded and to the
// pipeline stage otherwise. A pipeline shader then calls back into the LiPipeline functions, which
// run single stages that pass colour, normal, opacity and alpha to one another through the
// globals. RlPipelineRunFull runs the same stages in a fixed order and can reuse results cached in
// the shading context. The last functions keep the context's current pipeline and vertex shaders,
// which stand in when a material has none of its own.
struct _LtContents;
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);

namespace
{

constexpr LtStatus kBad = 0x20000012;
constexpr LtNat32 kTextureCoordinates = 1034;

// The plug-in lights' calls around the reflectance shading of a point; a
// test's stand-in set on the context takes their place.
void PluginShade(RlShadingContext *c, RlShaderGlobals *g, RlShadingHookFunc standIn,
                 LtStatus (*hooks)(RlShadingContext *))
{
    if (standIn)
        standIn(g);
    else
        hooks(c);
}

// The class stays 0 for a null shader or a failed enquiry, so callers that compare it with a
// wanted class need no check of their own.
LtNat32 ClassOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}

// Empties the light groups' samples and done marks, so the next light
// term samples the lights at the point now in the globals (a test may
// watch the clearing through its hook).
void ClearLightGroups(RlShadingContext *c, RlShaderGlobals *g)
{
    if (!c)
        return;
    RlLightGroupsClearEvaluated(c);
    if (c->lightGroupsClear)
        c->lightGroupsClear(g);
}

// An empty stage is not an error: it returns 0 and leaves the globals as the earlier stages left
// them.
LtStatus RunStage(RlShaderGlobals *g, int stage)
{
    if (!g->stageEntry[stage])
        return 0;
    return reinterpret_cast<RlStageFunc>(g->stageEntry[stage])(g->stagePrototype[stage], g,
                                                               g->stageData[stage]);
}

// The stage of a shader through one evaluation entry (2 or 3).
void LoadStage(RlShaderGlobals *g, int stage, LtShader shader, int entry)
{
    // All three fields are cleared together, so no data or prototype of an earlier material stays
    // beside an empty entry.
    if (!shader) {
        g->stageEntry[stage] = nullptr;
        g->stageData[stage] = nullptr;
        g->stagePrototype[stage] = nullptr;
        return;
    }
    // Entry numbers start at 2 while the pair starts at 0: entry 2 reads pair[0] and entry 3 reads
    // pair[1]. Any other number would index outside the pair.
    g->stageEntry[stage] = RlShaderGetEvaluationPair(shader)[entry - 2];
    g->stageData[stage] = RlShaderGetDataFast(shader);
    g->stagePrototype[stage] = RlShaderGetShaderPrototypeFast(shader);
}

void Clear(RlShaderGlobals *g, int stage)
{
    LoadStage(g, stage, nullptr, 2);
}

// Copies the material's average colour into "Co": the colour stage of
// shading method 1.
LtStatus AverageColourStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // The data pointer here is the material itself, put there by method 1 of RlMaterialStagesLoad,
    // and not a shader's private data as in the other stages.
    const auto *m = static_cast<const _LtMaterial *>(data);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = m->averageColour[i];
    return 0;
}

// The pipeline and vertex stages: the material's own shader through the
// entry when it has one, else the shading context's current one.
void LoadPipelineAndVertex(RlShadingContext *c, RlShaderGlobals *g, LtMaterial m, int entry)
{
    LtShader pipeline = m->slots[kRlSlotPipeline];
    // The entry is tested as well as the shader, because a shader may lack the requested form; it
    // then gives way to the context's current shader instead of leaving the stage empty. The
    // context's entry was stored by CurrentShaderSet from pair[1], so the fallback is the second
    // form whichever entry was asked for.
    if (pipeline && RlShaderGetEvaluationPair(pipeline)[entry - 2]) {
        LoadStage(g, kRlStagePipeline, pipeline, entry);
    } else {
        g->stageEntry[kRlStagePipeline] = c->pipelineEntry;
        g->stageData[kRlStagePipeline] = c->pipelineData;
        g->stagePrototype[kRlStagePipeline] = c->pipelinePrototype;
    }
    LtShader vertex = m->slots[kRlSlotVertex];
    if (vertex && RlShaderGetEvaluationPair(vertex)[entry - 2]) {
        LoadStage(g, kRlStageVertex, vertex, entry);
    } else {
        g->stageEntry[kRlStageVertex] = c->vertexEntry;
        g->stageData[kRlStageVertex] = c->vertexData;
        g->stagePrototype[kRlStageVertex] = c->vertexPrototype;
    }
}

void Scale(double *colour, double by)
{
    for (int i = 0; i < 3; ++i)
        colour[i] *= by;
}

void Zero(double *colour)
{
    colour[0] = colour[1] = colour[2] = 0;
}

// The colour stage, its result cached per call under the colour bit.
void RunColour(RlShadingContext *c, RlShaderGlobals *g, LtNat32 bits)
{
    // Without the bit the stage runs on every call. With it, the first call stores its colour and
    // later calls copy that colour back, until RlOverrideAllStage resets the valid marks for the
    // next point.
    if (!(bits & kRlOverrideBitColour)) {
        RunStage(g, kRlStageColour);
        return;
    }
    if (c->cacheValid[2]) {
        for (int i = 0; i < 3; ++i)
            g->Co[i] = c->cacheColour[i];
        return;
    }
    RunStage(g, kRlStageColour);
    for (int i = 0; i < 3; ++i)
        c->cacheColour[i] = g->Co[i];
    c->cacheValid[2] = 1;
}

// The reflectance stage; cached as the response to a unit colour under
// the reflectance bit.
void RunReflectance(RlShadingContext *c, RlShaderGlobals *g, LtNat32 bits)
{
    if (!(bits & kRlOverrideBitReflectance)) {
        RunStage(g, kRlStageReflectance);
        return;
    }
    // The stage is run on a colour of 1, 1, 1 so that the stored response does not depend on the
    // colour at this sample. The real colour is put back before the multiplication below, so a
    // first call and a cached call take the same path: a response of 0.4 and a colour of 0.5 give
    // 0.2 both times. This equals a direct run only for a stage whose result is proportional to
    // the incoming colour.
    if (!c->cacheValid[3]) {
        double saved[3] = {g->Co[0], g->Co[1], g->Co[2]};
        g->Co[0] = g->Co[1] = g->Co[2] = 1;
        RunStage(g, kRlStageReflectance);
        for (int i = 0; i < 3; ++i) {
            c->cacheResponse[i] = g->Co[i];
            g->Co[i] = saved[i];
        }
        c->cacheValid[3] = 1;
    }
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= c->cacheResponse[i];
}

void Foreground(RlShadingContext *c, RlShaderGlobals *g)
{
    // With no foreground stage the scale is not applied either, so the colour passes through
    // unchanged.
    if (!g->stageEntry[kRlStageForeground])
        return;
    RunStage(g, kRlStageForeground);
    Scale(g->Co, c->foregroundScale);
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double *a, const double *b, double *out)
{
    // The products are worked out before anything is stored, so the output may be the same array
    // as an input.
    double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

// Below this the derivatives span a plane that (nearly) holds the normal,
// and projecting along their cross product would divide by almost nothing.
constexpr double kFlatCross = 1e-6;
// How far, as a fraction of its length, the steeper derivative is moved
// out of that plane.
constexpr double kNudge = 0.05;

typedef void (*TransformVectorFunc)(double *out, const double *in, void *transform);

// Whether the primitive's vertices carry texture coordinates.
bool PrimitiveHasTextureCoordinates(_LtPrimitive *primitive)
{
    // A null primitive or one without contents counts as having no coordinates, which lets the
    // caller fall back to the default texture space.
    _LtContents *contents = primitive ? LiPrimitiveGetContents(primitive) : nullptr;
    return contents && LiContentsFindOffset(contents, kTextureCoordinates) >= 0;
}

// The "z plane" texture space of primitives without texture coordinates,
// made and reset on first use by the context that needs it.
LtShader ZPlane(RlShadingContext *c)
{
    // The context owns this shader and RlPipelineShadersDestroy releases it. If creation fails the
    // pointer stays null, so null is returned and the next call tries again.
    if (!c->zPlaneTextureSpaceShader) {
        c->zPlaneTextureSpaceShader = LiShaderCreate(kRlTextureSpaceClass, "z plane");
        if (c->zPlaneTextureSpaceShader)
            LiShaderReset(c->zPlaneTextureSpaceShader);
    }
    return c->zPlaneTextureSpaceShader;
}

// Passes the addresses of the globals' lengths, so the derivatives and their lengths are updated
// together in place.
void FinishGlobals(RlShadingContext *c, RlShaderGlobals *g, LtShader space)
{
    RlTextureSpaceDerivativesFinish(space, g->transform, g->N, c, g->dPds, g->dPdt, &g->ds, &g->dt);
}

} // namespace

// Takes each derivative as a direction plus a separate length and returns it in the same form,
// after transforming it and laying it in the plane perpendicular to the normal. The transform, the
// space and the context may be null, in which case the transform step is skipped; the other
// pointers are required.
LtStatus RlTextureSpaceDerivativesFinish(LtShader space, void *transform, const double *n,
                                         RlShadingContext *c, double *dPds, double *dPdt, double *ls,
                                         double *lt)
{
    if (!n || !dPds || !dPdt || !ls || !lt)
        return kBad;
    LtNat32 word5 = 0;
    if (space)
        LiShaderGetFlags(space, 5, &word5);
    // The lengths are folded into the vectors first, so that any stretching by the transform shows
    // up in the lengths measured at the end.
    for (int i = 0; i < 3; ++i) {
        dPds[i] *= *ls;
        dPdt[i] *= *lt;
    }
    auto through = c ? reinterpret_cast<TransformVectorFunc>(c->transformServices[0]) : nullptr;
    // Bit 0 of the space's flag word 5 turns the transform off for that space. The vectors are
    // copied before the calls so that input and output do not overlap.
    if (transform && space && !(word5 & 0x1) && through) {
        double s[3] = {dPds[0], dPds[1], dPds[2]}, t[3] = {dPdt[0], dPdt[1], dPdt[2]};
        through(dPds, s, transform);
        through(dPdt, t, transform);
    }
    double cross[3];
    Cross(dPds, dPdt, cross);
    // The product is compared with an absolute limit, so very short derivatives take this branch
    // as well as those whose plane holds the normal. Parallel or zero derivatives have a zero
    // cross product; the nudge then moves nothing and the projection below is skipped.
    if (std::fabs(Dot(cross, n)) < kFlatCross) {
        double l = Length(cross);
        if (l != 0)
            for (double &v : cross)
                v /= l;
        double ls0 = Length(dPds), lt0 = Length(dPdt);
        double alongS = ls0 != 0 ? Dot(dPds, n) / ls0 : Dot(dPds, n);
        double alongT = lt0 != 0 ? Dot(dPdt, n) / lt0 : Dot(dPdt, n);
        // The derivative that leans more towards the normal is moved, and a tie moves dPdt. With n
        // = (0,0,1), dPds = (0,0,2) and dPdt = (0,1,0), the unit cross product is (-1,0,0) and the
        // step is 0.05 * 2 = 0.1, so dPds becomes (-0.1,0,2). The new cross product is
        // (-2,0,-0.1), which the projection can divide by.
        double *moved = std::fabs(alongS) > std::fabs(alongT) ? dPds : dPdt;
        double by = kNudge * Length(moved);
        for (int i = 0; i < 3; ++i)
            moved[i] += by * cross[i];
        Cross(dPds, dPdt, cross);
    }
    // Sliding each vector along the cross product until its dot product with n is zero puts both
    // in the tangent plane. For n = (0,0,1), dPds = (1,0,1) and dPdt = (0,1,0), the cross product
    // is (-1,0,1) and nc is 1; dPds gets b = -1 and becomes (2,0,0), which leaves as direction
    // (1,0,0) with length 2. Both vectors must use the same cross product, so it is not recomputed
    // inside the loop.
    double nc = Dot(n, cross);
    for (double *x : {dPds, dPdt}) {
        double b = nc != 0 ? -Dot(n, x) / nc : 0;
        for (int i = 0; i < 3; ++i)
            x[i] += b * cross[i];
    }
    *ls = Length(dPds);
    *lt = Length(dPdt);
    // A derivative of zero length stays a zero vector instead of being divided into non-numbers.
    if (*ls != 0)
        for (int i = 0; i < 3; ++i)
            dPds[i] /= *ls;
    if (*lt != 0)
        for (int i = 0; i < 3; ++i)
            dPdt[i] /= *lt;
    return 0;
}

// Runs one shader directly on the current globals, outside the stage table. The shader's own
// status is not passed on: 0 means that it was dispatched, and also covers a null shader or an
// empty entry.
LtStatus LiShaderExecute(LtShader shader)
{
    if (!shader)
        return 0;
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g)
        return kBad;
    // The derivative pointers are aimed at the globals' own storage, so a texture space run here
    // writes there and not into arrays set by an earlier caller.
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    LtNat32 shaderClass = ClassOf(shader);
    // Vertex shaders are not run here; the caller gets 256 back and the shader is left untouched.
    if (shaderClass == kRlVertexClass)
        return 256;
    LtFunc entry = RlShaderGetEvaluationPair(shader)[c->entryLevel == 3 ? 1 : 0];
    // The groups are emptied before the run so that samples of another point are not reused, and
    // again afterwards so that this shader's samples do not reach the next one.
    if (shaderClass == kRlReflectanceClass)
        ClearLightGroups(c, g);
    if (entry)
        reinterpret_cast<RlStageFunc>(entry)(RlShaderGetShaderPrototypeFast(shader), g,
                                             RlShaderGetDataFast(shader));
    if (shaderClass == kRlReflectanceClass)
        ClearLightGroups(c, g);
    if (shaderClass == kRlTextureSpaceClass) {
        FinishGlobals(c, g, shader);
        // Handlers that keep texture state hear that a texture space ran.
        RlEventDispatch(c, 20, nullptr);
    }
    return 0;
}

LtStatus RlMaterialStagesLoad(LtMaterial m, LtShader textureSpace)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !m)
        return kBad;
    g->material = m;
    g->specular_power = 0;
    g->phong_power = 0;
    LtShader colour = m->slots[kRlSlotColour], reflectance = m->slots[kRlSlotReflectance],
             transparency = m->slots[kRlSlotTransparency], displacement = m->slots[kRlSlotDisplacement];
    // The material is shared by every render thread. Preparing it
    // (RlMaterialPrepare, before the threads start) already settled these
    // flags, so here they are only read; a material loaded without being
    // prepared has them settled now.
    const LtNat32 needs = RlMaterialNeedsTextureCoordinates(m);
    // The write is made only on a change, so threads that load a prepared material do not write to
    // the shared object.
    if (m->needsTextureCoordinates != needs)
        m->needsTextureCoordinates = needs;
    LtShader space = nullptr;
    if (needs)
        space = textureSpace;
    else if (m->hasTextureSpace)
        m->hasTextureSpace = 0;
    g->textureSpace = space;
    // Methods 1 and 2 do not call RlOverrideStagesLoad, which otherwise resets these fields.
    // Without this, an all-class override left from an earlier method 3 load would still be picked
    // up by RlShadePoint.
    if (c->imageShadingFlags == 1 || c->imageShadingFlags == 2) {
        g->allEntry = nullptr;
        g->allOverride = nullptr;
    }
    switch (c->imageShadingFlags) {
    case 1:
        g->stageEntry[kRlStageColour] = reinterpret_cast<LtFunc>(AverageColourStage);
        g->stageData[kRlStageColour] = m;
        g->stagePrototype[kRlStageColour] = nullptr;
        LoadStage(g, kRlStageReflectance, reflectance, 2);
        Clear(g, kRlStageTransparency);
        Clear(g, kRlStageDisplacement);
        Clear(g, kRlStageTextureSpace);
        LoadPipelineAndVertex(c, g, m, 3);
        break;
    case 2:
        LoadStage(g, kRlStageColour, colour, 2);
        LoadStage(g, kRlStageReflectance, reflectance, 2);
        // Method 2 loads transparency and displacement only when the material is marked as using
        // them, whereas method 3 loads whatever shader is in the slot.
        LoadStage(g, kRlStageTransparency, m->transparent ? transparency : nullptr, 2);
        LoadStage(g, kRlStageDisplacement, m->displaces ? displacement : nullptr, 2);
        LoadStage(g, kRlStageTextureSpace, space, 2);
        LoadPipelineAndVertex(c, g, m, 2);
        break;
    case 3:
        LoadStage(g, kRlStageColour, colour, 3);
        LoadStage(g, kRlStageReflectance, reflectance, 3);
        LoadStage(g, kRlStageTransparency, transparency, 3);
        LoadStage(g, kRlStageDisplacement, displacement, 3);
        LoadStage(g, kRlStageTextureSpace, space, 3);
        LoadPipelineAndVertex(c, g, m, 3);
        // This has to follow the plain loads, because it replaces stage entries with override
        // wrappers and leaves the table alone when the sample type or the override sets give it
        // nothing to do.
        RlOverrideStagesLoad(c, g, m);
        break;
    default:
        // Any other method leaves the stage table as it was, although the material, the powers and
        // the texture space above are already set.
        return 0;
    }
    LoadStage(g, kRlStageForeground, c->foregroundShader, c->imageShadingFlags == 3 ? 3 : 2);
    return 0;
}

// Chooses the texture space before loading: the caller's comes first, then the primitive's, then
// the z plane if defaults are allowed and the primitive carries no coordinates. A null material is
// taken from the primitive. The search is skipped when none of the four shaders asks for texture
// data.
LtStatus RlMaterialStagesLoadPrimitive(_LtPrimitive *primitive, LtMaterial m, LtShader textureSpace,
                                       bool allowDefaults)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals)
        return kBad;
    if (!m)
        m = primitive ? LiPrimitiveGetMaterial(primitive) : nullptr;
    if (!m)
        return kBad;
    const bool needs = RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotColour]) ||
                       RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotDisplacement]) ||
                       RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotTransparency]) ||
                       RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotReflectance]);
    LtShader space = textureSpace;
    if (needs && !space && primitive)
        space = LiPrimitiveGetTextureSpace(primitive);
    if (needs && !space && allowDefaults && !PrimitiveHasTextureCoordinates(primitive))
        space = ZPlane(c);
    return RlMaterialStagesLoad(m, space);
}

// Shades the point in the globals from texture space to foreground, in an order where each stage
// reads what the earlier ones wrote. The valid marks 0 to 3 stand for displacement, transparency,
// colour and reflectance, each used only when its class bit is set on the material. Stage statuses
// are dropped, so 0 says only that a context was present.
LtStatus RlPipelineRunFull(RlShaderGlobals *g)
{
    RlShadingContext *c = g ? g->context : nullptr;
    if (!c)
        return kBad;
    LtNat32 bits = g->material ? g->material->overrides.classBits : 0;
    ClearLightGroups(c, g);
    // The material's own texture space runs second, so where both write the same derivatives or
    // coordinates, its values are the ones that later stages see.
    LiPipelineExecuteTextureSpace(g);
    LiPipelineExecuteMaterialTextureSpace(g);
    if (g->stageEntry[kRlStageDisplacement]) {
        if ((bits & kRlOverrideBitDisplacement) && c->cacheValid[0]) {
            for (int i = 0; i < 3; ++i)
                g->N[i] = c->cacheDisplacement[i];
        } else {
            RunStage(g, kRlStageDisplacement);
            if (bits & kRlOverrideBitDisplacement) {
                for (int i = 0; i < 3; ++i)
                    c->cacheDisplacement[i] = g->N[i];
                c->cacheValid[0] = 1;
            }
        }
    }
    // A transparency shader may leave alpha or the opacity alone, so both start as fully opaque
    // with nothing transmitted.
    g->alpha = 1;
    Zero(g->To);
    if (g->stageEntry[kRlStageTransparency]) {
        if ((bits & kRlOverrideBitTransparency) && c->cacheValid[1]) {
            for (int i = 0; i < 3; ++i)
                g->To[i] = c->cacheOpacity[i];
            g->alpha = c->cacheAlpha;
        } else {
            RunStage(g, kRlStageTransparency);
            if (bits & kRlOverrideBitTransparency) {
                for (int i = 0; i < 3; ++i)
                    c->cacheOpacity[i] = g->To[i];
                c->cacheAlpha = g->alpha;
                c->cacheValid[1] = 1;
            }
        }
        // Alpha of 1 or more goes on to the shared foreground step with no scaling by alpha.
        // Between 0 and 1, colour and opacity are scaled after the foreground, so alpha 0.25 turns
        // a colour of 0.8 into 0.2. Zero, a negative value or not-a-number fails both tests and
        // ends in the last branch.
        if (g->alpha >= 1) {
            RunColour(c, g, bits);
            RunReflectance(c, g, bits);
            ClearLightGroups(c, g);
        } else if (g->alpha > 0) {
            RunColour(c, g, bits);
            RunReflectance(c, g, bits);
            ClearLightGroups(c, g);
            Foreground(c, g);
            Scale(g->Co, g->alpha);
            Scale(g->To, g->alpha);
            return 0;
        } else {
            // Nothing of the surface shows: whatever the foreground writes
            // is cleared again.
            Zero(g->Co);
            Zero(g->To);
            RunStage(g, kRlStageForeground);
            Zero(g->Co);
            return 0;
        }
    } else {
        if (g->Ti)
            Zero(g->Ti);
        Zero(g->To);
        RunColour(c, g, bits);
        // The plug-in calls must enclose the reflectance stage as a pair. The stage runs afresh
        // here on every call, whatever the class bits say.
        PluginShade(c, g, c->pluginPreShade, RlPluginLightsPreShade);
        RunStage(g, kRlStageReflectance);
        PluginShade(c, g, c->pluginPostShade, RlPluginLightsPostShade);
    }
    Foreground(c, g);
    return 0;
}

LtStatus RlShadePoint(RlShaderGlobals *g)
{
    if (!g)
        return kBad;
    // RlOverrideAllStage reaches the pipeline stage by itself, through its inner callback or its
    // fallback. It must not come back through this function, which would call the override again.
    if (g->allEntry)
        return reinterpret_cast<RlStageFunc>(g->allEntry)(nullptr, g, g->allData);
    return RunStage(g, kRlStagePipeline);
}

// Saves what a pipeline shader may disturb into nine doubles owned by the caller: 0 to 2 dPds, 3
// to 5 dPdt, 6 and 7 the lengths, 8 the facing word. A 32-bit word fits a double exactly, so it
// comes back unchanged. LiPipelineEnd reads the same layout, so the two must change together.
LtStatus LiPipelineBegin(RlShaderGlobals *g, double *state)
{
    if (!g || !state)
        return kBad;
    for (int i = 0; i < 3; ++i) {
        state[i] = g->dPds[i];
        state[3 + i] = g->dPdt[i];
    }
    state[6] = g->ds;
    state[7] = g->dt;
    state[8] = g->facing;
    ClearLightGroups(g->context, g);
    return 0;
}

LtStatus LiPipelineEnd(RlShaderGlobals *g, const double *state)
{
    if (!g || !state)
        return kBad;
    ClearLightGroups(g->context, g);
    for (int i = 0; i < 3; ++i) {
        g->dPds[i] = state[i];
        g->dPdt[i] = state[3 + i];
    }
    g->ds = state[6];
    g->dt = state[7];
    // The state comes back from the caller: a facing word out of range (or
    // not a number) is no facing at all.
    const double facing = state[8];
    // Converting a double outside the target's range is undefined in C++, so the range is tested
    // first. Not-a-number fails the first comparison, and 4294967296 itself is excluded because
    // the largest 32-bit value is one less.
    g->facing = facing >= 0 && facing < 4294967296.0 ? static_cast<LtNat32>(facing) : 0;
    return 0;
}

LtNat32 LiPipelineHasTransparency(RlShaderGlobals *g)
{
    // This reports that a transparency stage is loaded, not that the point is transparent; alpha
    // is known only once the stage has run.
    return g && g->stageEntry[kRlStageTransparency] ? 1 : 0;
}

LtStatus LiPipelineExecuteTextureSpace(RlShaderGlobals *g)
{
    if (!g || !g->stageEntry[kRlStageTextureSpace])
        return 0;
    LtStatus status = RunStage(g, kRlStageTextureSpace);
    // The raw derivatives the shader wrote must be finished before another stage reads them, since
    // this step transforms them and makes them tangent to the normal.
    FinishGlobals(g->context, g, g->textureSpace);
    return status;
}

LtStatus LiPipelineExecuteMaterialTextureSpace(RlShaderGlobals *g)
{
    LtMaterial m = g ? g->material : nullptr;
    if (!m || !m->hasTextureSpace || !m->slots[kRlSlotTextureSpace] || !g->context)
        return 0;
    // The material's own texture space runs in the form the thread's
    // shading method loads stages in (none for the average-colour method);
    // it is looked up here rather than kept on the shared material.
    const LtInt32 method = g->context->imageShadingFlags;
    if (method != 2 && method != 3)
        return 0;
    LtShader own = m->slots[kRlSlotTextureSpace];
    auto entry = reinterpret_cast<RlStageFunc>(RlShaderGetEvaluationPair(own)[method == 3 ? 1 : 0]);
    if (!entry)
        return 0;
    LtStatus status = entry(RlShaderGetShaderPrototypeFast(own), g, RlShaderGetDataFast(own));
    // The finishing step is given the material's own shader and not the globals' texture space,
    // because that shader's flag word decides whether the transform applies.
    FinishGlobals(g->context, g, own);
    return status;
}

LtStatus LiPipelineExecuteDisplacement(RlShaderGlobals *g)
{
    return g ? RunStage(g, kRlStageDisplacement) : kBad;
}

LtStatus LiPipelineInitialiseTransparency(RlShaderGlobals *g)
{
    if (!g)
        return kBad;
    g->alpha = 1.0;
    Zero(g->To);
    return 0;
}

LtStatus LiPipelineExecuteTransparency(RlShaderGlobals *g)
{
    return g ? RunStage(g, kRlStageTransparency) : kBad;
}

LtStatus LiPipelineExecuteColour(RlShaderGlobals *g)
{
    return g ? RunStage(g, kRlStageColour) : kBad;
}

// The light groups are not cleared here. LiPipelineBegin and LiPipelineEnd do that, so a pipeline
// shader that changes the point between two calls has to allow for samples already taken.
LtStatus LiPipelineExecuteReflectance(RlShaderGlobals *g)
{
    if (!g || !g->context)
        return kBad;
    RlShadingContext *c = g->context;
    PluginShade(c, g, c->pluginPreShade, RlPluginLightsPreShade);
    LtStatus status = RunStage(g, kRlStageReflectance);
    PluginShade(c, g, c->pluginPostShade, RlPluginLightsPostShade);
    return status;
}

LtStatus LiPipelineExecuteForeground(RlShaderGlobals *g)
{
    if (!g || !g->context)
        return kBad;
    if (!g->stageEntry[kRlStageForeground])
        return 0;
    LtStatus status = RunStage(g, kRlStageForeground);
    // The scale is skipped when a loaded transparency stage has left alpha at zero or below.
    // Without such a stage alpha is not consulted.
    if (!g->stageEntry[kRlStageTransparency] || g->alpha > 0)
        Scale(g->Co, g->context->foregroundScale);
    return status;
}

void *LiPipelineGetVertexData(RlShaderGlobals *g)
{
    return g ? g->vertexData : nullptr;
}

LtStatus LiPipelineSetVertexData(RlShaderGlobals *g, void *data)
{
    if (!g)
        return kBad;
    g->vertexData = data;
    return 0;
}

namespace
{

// Stores a pipeline or vertex shader with its second evaluation entry in
// the shading context, and in the stage of the globals when there are any.
LtStatus CurrentShaderSet(LtShader shader, LtNat32 shaderClass, bool pipeline)
{
    RlShadingContext *c = RlShadingContextGet();
    // A null shader is refused, so the current shader can be replaced through this function but
    // not removed.
    if (!c || !shader || ClassOf(shader) != shaderClass)
        return kBad;
    LtFunc entry = RlShaderGetEvaluationPair(shader)[1];
    void *data = RlShaderGetDataFast(shader);
    LtShaderPrototype prototype = RlShaderGetShaderPrototypeFast(shader);
    int stage = pipeline ? kRlStagePipeline : kRlStageVertex;
    // The shading context holds a reference of its own to its current
    // shader, so the caller's may go.
    LiShaderIncrementReferenceCount(shader);
    // The old shader is released only after the new one has gained its reference. Setting the same
    // shader again therefore raises the count before lowering it, and it cannot drop to zero in
    // between.
    if (LtShader old = pipeline ? c->pipelineShader : c->vertexShader)
        LiShaderDestroy(old);
    if (pipeline) {
        c->pipelineShader = shader;
        c->pipelineEntry = entry;
        c->pipelineData = data;
        c->pipelinePrototype = prototype;
    } else {
        c->vertexShader = shader;
        c->vertexEntry = entry;
        c->vertexData = data;
        c->vertexPrototype = prototype;
    }
    // The stage table is updated too, so the change takes effect without reloading the material; a
    // later load may still put the material's own shader in its place.
    if (RlShaderGlobals *g = c->shaderGlobals) {
        g->stageEntry[stage] = entry;
        g->stageData[stage] = data;
        g->stagePrototype[stage] = prototype;
    }
    return 0;
}

LtShader ShaderOf(const LtData *value)
{
    // A value of any other type gives null, which the setters then reject with an error status.
    return value && (value->type == LtTypeShader || value->type == LtTypeGenericPtr)
               ? static_cast<LtShader>(value->value.ptr)
               : nullptr;
}

} // namespace

LtStatus RlPipelineShaderSet(LtShader shader)
{
    return CurrentShaderSet(shader, kRlPipelineClass, true);
}

LtStatus RlVertexShaderSet(LtShader shader)
{
    return CurrentShaderSet(shader, kRlVertexClass, false);
}

LtStatus RlPipelineControlSet(LtNat32 code, const LtData *value)
{
    if (code == 0x50023)
        return RlPipelineShaderSet(ShaderOf(value));
    if (code == 0x50024)
        return RlVertexShaderSet(ShaderOf(value));
    return 2;
}

LtStatus RlPipelineControlGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || (code != 0x50023 && code != 0x50024))
        return 2;
    value->type = LtTypeShader;
    // The pointer is handed out without adding a reference, so it stays the context's, and it may
    // be null when no shader is set.
    value->value.ptr = code == 0x50023 ? c->pipelineShader : c->vertexShader;
    return 0;
}

// Creates only what is missing, so a repeated call keeps the existing shaders. One failed creation
// adds 2 to the status but does not stop the other from being tried.
LtStatus RlPipelineShadersStart(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    LtStatus status = 0;
    if (!c->defaultPipelineShader) {
        c->defaultPipelineShader = LiShaderCreate(kRlPipelineClass, "default");
        if (!c->defaultPipelineShader)
            status |= 2;
    }
    // The default becomes current only when no shader was chosen earlier. It then carries two
    // references, one from its creation and one taken by RlPipelineShaderSet.
    if (!c->pipelineShader && c->defaultPipelineShader)
        RlPipelineShaderSet(c->defaultPipelineShader);
    if (!c->shadowMapPipelineShader) {
        c->shadowMapPipelineShader = LiShaderCreate(kRlPipelineClass, "shadow map");
        if (!c->shadowMapPipelineShader)
            status |= 2;
    }
    return status;
}

LtStatus RlPipelineShadersDestroy(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    LtStatus status = 0;
    // The current and the default shader may be the same object. Each field holds its own
    // reference, so releasing both is balanced.
    if (c->pipelineShader)
        status |= LiShaderDestroy(c->pipelineShader);
    if (c->defaultPipelineShader)
        status |= LiShaderDestroy(c->defaultPipelineShader);
    if (c->shadowMapPipelineShader)
        status |= LiShaderDestroy(c->shadowMapPipelineShader);
    if (c->zPlaneTextureSpaceShader)
        status |= LiShaderDestroy(c->zPlaneTextureSpaceShader);
    // The pointers are cleared so that a second call finds nothing to release and a later start
    // creates the shaders again.
    c->zPlaneTextureSpaceShader = nullptr;
    c->pipelineShader = c->defaultPipelineShader = c->shadowMapPipelineShader = nullptr;
    c->pipelineEntry = nullptr;
    c->pipelineData = nullptr;
    c->pipelinePrototype = nullptr;
    return status;
}

// The vertex counterpart of RlPipelineShadersDestroy: it releases the current and the default
// reference separately, merges their statuses, and clears the cached entry, data and prototype
// that LoadPipelineAndVertex would otherwise copy into the stage table.
LtStatus RlVertexShaderDestroy(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    LtStatus status = 0;
    if (c->vertexShader)
        status |= LiShaderDestroy(c->vertexShader);
    if (c->defaultVertexShader)
        status |= LiShaderDestroy(c->defaultVertexShader);
    c->vertexShader = c->defaultVertexShader = nullptr;
    c->vertexEntry = nullptr;
    c->vertexData = nullptr;
    c->vertexPrototype = nullptr;
    return status;
}
