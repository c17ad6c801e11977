// Ray and image shading helpers: the ray-traced shadow switch, the pixel
// geometry of an image, the perspective and parallel eye-ray set-ups, the
// s-t range of the current sample and the colour of a material over a
// patch of vertices.
#include "si_ray.h"

#include <algorithm>
#include <cmath>

#include "si_aautl.h"

// The primitive model's services (the geometry module).
struct _LtPrimitive;
struct _LtContents;
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value);
struct _LtTransform;
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);

namespace
{

// Both codes have the bit that the "status & 2" tests below take as failure.
constexpr LtStatus kRefused = 0x20000012, kNotAvailable = 0x20000102;
constexpr LtNat32 kPropPosition = 1025, kPropTextureSpace = 272;
// The shading phase of a patch evaluation.
constexpr LtInt32 kPatchPhase = 3;
// Typed-value codes of the patch context's array arguments.
constexpr LtNat32 kPointArray = 11, kRealArray = 14;

// Gives a pointer into the vertex's own data, not a copy: the layout in contents tells at which
// byte offset the position lies, and a negative offset means the layout has none.
const double *PositionIn(void *contents, void *vertex)
{
    if (!contents || !vertex)
        return nullptr;
    const int32_t offset = LiContentsFindOffset(static_cast<_LtContents *>(contents), kPropPosition);
    return offset < 0 ? nullptr
                      : reinterpret_cast<const double *>(static_cast<const char *>(vertex) + offset);
}

double Length3(const double *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

LtStatus RlRayShadeInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    c->rayShadowsAllowed = 1;
    // The hook is stored as a plain LtFunc, so whoever calls it must cast it back to the exact
    // signature of RlEyeRaySetUpPerspective.
    c->eyeRaySetUpHook = reinterpret_cast<LtFunc>(RlEyeRaySetUpPerspective);
    return 0;
}

LtStatus RlRayShadeTerminate(void)
{
    return 0;
}

LtStatus RlShadowRaysEnableSet(LtInt32 value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    c->rayShadowsAllowed = value;
    return 0;
}

LtInt32 RlShadowRaysEnableGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->rayShadowsAllowed : 0;
}

// Derives the step from pixel to pixel and the centre of the window's first pixel.
// RlEyeRaySetUpParallel reads these results, so this has to run again whenever the image, its
// window or the view changes.
void RlShadingImagePixelAxes(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->imageWidth || !c->imageHeight || !c->imageAxisX || !c->imageAxisY || !c->imageCorner)
        return;
    const double width = *c->imageWidth, height = *c->imageHeight;
    // The centre is stored relative to this point: the eye in a perspective view, otherwise
    // viewOrigin, which the parallel set-up also uses as its ray direction.
    const auto *origin = static_cast<const double *>(c->perspectiveView ? c->viewEyePoint : c->viewOrigin);
    // An empty image has no pixels to step over.
    if (width == 0 || height == 0 || !origin)
        return;
    // A window bound that is not set counts as 0, the image's first column or row.
    const double column = c->imageWindow[0] ? *c->imageWindow[0] : 0;
    const double row = c->imageWindow[2] ? *c->imageWindow[2] : 0;
    for (int i = 0; i < 3; ++i) {
        c->pixelStepX[i] = c->imageAxisX[i] / width;
        c->pixelStepY[i] = c->imageAxisY[i] / height;
    }
    // The half step moves from a pixel's edge to its centre. With an x axis of length 2 and a
    // width of 4 the step is 0.5, so window column 2 lies (2 + 0.5) x 0.5 = 1.25 along the axis
    // from the corner.
    for (int i = 0; i < 3; ++i)
        c->firstPixelCentre[i] = c->imageCorner[i] - origin[i] + (column + 0.5) * c->pixelStepX[i] +
                                 (row + 0.5) * c->pixelStepY[i];
}

// Works in two ways: with contents the ray runs from the eye to the vertex in g->vertexData, which
// must be set beforehand; without contents it runs through the image position xi, yi.
LtStatus RlEyeRaySetUpPerspective(RlShadingContext *c, RlShaderGlobals *g, void *contents)
{
    if (!c || !g || !c->viewEyePoint)
        return kRefused;
    const double *eye = c->viewEyePoint;
    if (contents) {
        const double *point = PositionIn(contents, g->vertexData);
        if (!point)
            return kRefused;
        for (int i = 0; i < 3; ++i)
            g->I[i] = point[i] - eye[i];
        g->modI = Length3(g->I);
        // A vertex exactly at the eye has no direction, so unitI keeps its earlier value and the
        // call still succeeds.
        if (g->modI != 0)
            for (int i = 0; i < 3; ++i)
                g->unitI[i] = g->I[i] / g->modI;
        return 0;
    }
    if (!c->viewParam14 || !c->viewParam14b || !c->viewParam15)
        return kRefused;
    double direction[3];
    // The ray aims at viewParam15 + xi * viewParam14 + yi * viewParam14b, so xi = yi = 0 aims at
    // viewParam15 itself.
    for (int i = 0; i < 3; ++i)
        direction[i] = g->xi * c->viewParam14[i] + g->yi * c->viewParam14b[i] + c->viewParam15[i] - eye[i];
    const double length = Length3(direction);
    if (length != 0)
        for (int i = 0; i < 3; ++i)
            g->unitI[i] = direction[i] / length;
    g->modI = kRlPixelRayDistance;
    return 0;
}

LtStatus RlEyeRaySetUpParallel(RlShadingContext *c, RlShaderGlobals *g, void *contents)
{
    if (!c || !g || !c->viewOrigin)
        return kRefused;
    // A negative xs or ys means that the raster position is not set yet. It is derived from the
    // image fraction and kept in the globals: xi = 0.25 in an image 640 wide gives xs = 160.
    if (g->xs < 0 && c->imageWidth)
        g->xs = *c->imageWidth * g->xi;
    if (g->ys < 0 && c->imageHeight)
        g->ys = *c->imageHeight * g->yi;
    const auto *direction = static_cast<const double *>(c->viewOrigin);
    const double column = c->imageWindow[0] ? *c->imageWindow[0] : 0;
    const double row = c->imageWindow[2] ? *c->imageWindow[2] : 0;
    for (int i = 0; i < 3; ++i) {
        // The direction is taken as it stands, without normalising, so viewOrigin has to be of
        // unit length for unitI to be so.
        g->unitI[i] = direction[i];
        // The start moves with the sample while the direction stays the same. firstPixelCentre
        // belongs to the window's first pixel, so offsets count from there: with column 10, xs =
        // 12 moves two steps.
        g->E[i] =
            c->firstPixelCentre[i] + (g->xs - column) * c->pixelStepX[i] + (g->ys - row) * c->pixelStepY[i];
    }
    if (!contents) {
        g->modI = kRlPixelRayDistance;
        return 0;
    }
    const double *point = PositionIn(contents, g->vertexData);
    if (!point)
        return kRefused;
    // The distance is measured from this ray's own start, not from an eye point. unitI and E are
    // already written if the vertex turns out to have no position.
    const double d[3] = {point[0] - g->E[0], point[1] - g->E[1], point[2] - g->E[2]};
    g->modI = Length3(d);
    return 0;
}

namespace
{

// The shading method that may use the renderer's pixel polygon.
constexpr LtInt32 kPixelPolygonMethod = 5;

// The purpose whose range method serves the shading under way: 0 the
// renderer's pixel polygon, 2 the light loop, 3 baking and patches, 1 the
// rest.
int RangePurpose(RlShadingContext *c, const RlAAState *aa)
{
    // This test comes before the activeKind switch, so the pixel polygon wins even during a light
    // loop or a patch evaluation.
    RlShaderGlobals *g = c->shaderGlobals;
    if (g && c->shadingMethod == kPixelPolygonMethod && c->pixelPolygonEnabled && c->pixelPolygonService)
        return 0;
    switch (aa->activeKind) {
    case kRlAAKindLightLoop:
        return 2;
    case kRlAAKindBaking:
    case kRlAAKindPatch:
        return 3;
    default:
        return 1;
    }
}

} // namespace

LtStatus LiShadingSTRange(double *range)
{
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!aa || !range)
        return kNotAvailable;
    // The purpose, 0 to 3, indexes the method table, and an empty slot means that the range is not
    // available for that purpose. A non-null aa also proves that c is non-null, which RangePurpose
    // relies on.
    RlAASTRangeFunc method = aa->stRange[RangePurpose(c, aa)];
    return method ? method(c, range) : kNotAvailable;
}

LtStatus LiShadingSTRangeExtended(double *range, double *diagonal)
{
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!aa || !range || !diagonal)
        return kNotAvailable;
    // The extended methods have a table of their own, so a purpose may have a plain range and yet
    // no extended one.
    RlAASTRangeExtendedFunc method = aa->stRangeExtended[RangePurpose(c, aa)];
    return method ? method(c, range, diagonal) : kNotAvailable;
}


namespace
{

// The anti-aliasing state's patch context while a patch is evaluated: the
// kind is 7 for the call and put back after; the contexts are switched off
// when the patch context cannot serve (and always without a state).
struct PatchAntiAliasing
{
    RlAAState *aa = nullptr;
    LiAAContext *context = nullptr;
    LtInt32 savedKind = 0, savedOn = 0;
    // Starts as true so that a shading context without anti-aliasing state also evaluates a single
    // vertex.
    bool switchedOff = true;

    // Changes the shared state at once, and there is no destructor to undo it: every way out after
    // construction must call RestoreContexts and RestoreKind.
    PatchAntiAliasing(RlShadingContext *c, LtShader colour)
    {
        aa = static_cast<RlAAState *>(c->aaState);
        if (!aa)
            return;
        savedKind = aa->activeKind;
        savedOn = aa->contextsOn;
        aa->activeKind = kRlAAKindPatch;
        LtNat32 flags = 0;
        LiShaderGetFlags(colour, 4, &flags);
        // The patch context serves only if contexts are on, one exists for patches and the colour
        // shader has flag 0x1. Otherwise contexts go off for the whole evaluation.
        if (aa->contextsOn && aa->contexts[kRlAAKindPatch] && (flags & 0x1)) {
            context = aa->contexts[kRlAAKindPatch];
            switchedOff = false;
        } else {
            aa->contextsOn = 0;
        }
    }
    void RestoreContexts()
    {
        // contextsOn was changed only when switchedOff is true, so only then is it put back.
        if (aa && switchedOff)
            aa->contextsOn = savedOn;
    }
    void RestoreKind()
    {
        if (aa)
            aa->activeKind = savedKind;
    }
    // Arguments 3 to 7 of the patch context's sampler: the vertex count,
    // the s and t values (arrays of reals), the normals and the positions
    // (arrays of points).
    LtStatus Configure(LtNat32 count, double *s, double *t, double (*normals)[3], double (*positions)[3])
    {
        if (!context)
            return 0;
        LtData value = RlDataNat32(count);
        LtStatus status = LiAAContextSTSetArg(context, 3, &value);
        // One LtData is reused for the four arrays. The type is overwritten after RlDataPointer to
        // mark an array, and t and positions replace just the pointer because they share the type
        // of the array before them.
        value = RlDataPointer(s);
        value.type = kRealArray;
        status |= LiAAContextSTSetArg(context, 4, &value);
        value.value.ptr = t;
        status |= LiAAContextSTSetArg(context, 5, &value);
        value = RlDataPointer(normals);
        value.type = kPointArray;
        status |= LiAAContextSTSetArg(context, 6, &value);
        value.value.ptr = positions;
        status |= LiAAContextSTSetArg(context, 7, &value);
        return status;
    }
};

// Runs the second entry of the shader's evaluation pair on one vertex. A missing shader, pair or
// entry counts as success and leaves the globals as they were.
LtStatus RunVertexShader(LtShader shader, RlShaderGlobals *g, void *vertex)
{
    if (!shader)
        return 0;
    LtFunc *pair = RlShaderGetEvaluationPair(shader);
    auto entry = pair ? reinterpret_cast<RlVertexStageFunc>(pair[1]) : nullptr;
    return entry ? entry(RlShaderGetShaderPrototypeFast(shader), g, RlShaderGetDataFast(shader), vertex) : 0;
}

} // namespace

// Runs the vertex and texture-space shaders on each vertex, collects s, t, normal and position,
// hands these to the patch sampler and then executes the colour shader once. The shader globals
// are borrowed for this and put back before the return.
LtStatus LiShadingEvalPatchColour(LtMaterial material, void *primitive, LtInt32 count, void **vertices,
                                  double *normal, double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    LtShader colourShader = material ? LiMaterialGetShader(material, kRlColourClass) : nullptr;
    // These refusals come before any shared state is changed, so they have nothing to restore.
    if (!g || !material || !colourShader || !normal || !colour || !vertices || count < 1)
        return kRefused;

    PatchAntiAliasing antiAliasing(c, colourShader);
    // The s and t records of a patch hold four vertices.
    count = std::min(count, kRlPatchMaxVertices);
    // Without a patch context nothing takes the per-vertex arrays, so the first vertex is enough:
    // a count of 6 is cut to 4 above and then to 1 here.
    if (antiAliasing.switchedOff)
        count = 1;

    LtStatus status = RlShaderGlobalsPush(c);
    // A failed push returns without the matching pop, but the anti-aliasing state has already been
    // changed and must be put back.
    if (status) {
        antiAliasing.RestoreContexts();
        antiAliasing.RestoreKind();
        return status;
    }
    const LtInt32 savedPhase = c->shadingPhase;
    g->prim = primitive;
    g->Ci = g->storageCi;
    // N points at the caller's array, which must stay valid for the whole evaluation, while Ng
    // takes a copy.
    g->N = normal;
    for (int i = 0; i < 3; ++i)
        g->Ng[i] = normal[i];
    // The primitive's transform and flags as the shading pass takes them:
    // the transform property's value is the place of its key, not the
    // transform.
    auto *placed = static_cast<_LtPrimitive *>(primitive);
    g->transform = placed ? LiPrimitiveGetTransform(placed) : nullptr;
    g->primitiveFlags = placed ? LiPrimitiveGetFlags(placed) : 0;
    // Both stay null when the material needs no texture coordinates, and the loop then runs the
    // vertex shader alone.
    LtShader primitiveSpace = nullptr, materialSpace = nullptr;
    if (!(status & 2) && material->needsTextureCoordinates) {
        LtData value{};
        if (primitive &&
            !(LiPrimitiveGetProperty(static_cast<_LtPrimitive *>(primitive), kPropTextureSpace, &value) & 2))
            primitiveSpace = static_cast<LtShader>(value.value.ptr);
        materialSpace = LiMaterialGetTextureSpace(material);
    }
    void *contents = primitive ? LiPrimitiveGetContents(static_cast<_LtPrimitive *>(primitive)) : nullptr;

    // Zeroed so that a vertex whose layout has no position contributes the origin. The arrays stay
    // in scope until the colour shader has run, since the sampler is given pointers to them.
    double s[kRlPatchMaxVertices] = {}, t[kRlPatchMaxVertices] = {};
    double normals[kRlPatchMaxVertices][3] = {}, positions[kRlPatchMaxVertices][3] = {};
    if (!(status & 2)) {
        status = 0;
        for (LtInt32 k = 0; k < count; ++k) {
            if (!vertices[k]) {
                // One null vertex gives up the whole patch: this status skips the colour shader,
                // yet the clean-up at the end still runs.
                status = kRefused;
                break;
            }
            g->vertexData = vertices[k];
            // The order matters: the vertex shader fills the globals from the vertex, then the
            // primitive's space may change s and t, and the material's space runs last and has the
            // final say.
            RunVertexShader(c->defaultVertexShader, g, vertices[k]);
            if (primitiveSpace)
                LiShaderExecute(primitiveSpace);
            if (materialSpace)
                LiShaderExecute(materialSpace);
            // Each vertex overwrites the same globals, so the results are saved before the next
            // one is run.
            s[k] = g->s;
            t[k] = g->t;
            for (int i = 0; i < 3; ++i)
                normals[k][i] = g->N[i];
            if (const double *p = PositionIn(contents, vertices[k]))
                for (int i = 0; i < 3; ++i)
                    positions[k][i] = p[i];
        }
    }
    if (!(status & 2)) {
        antiAliasing.Configure(static_cast<LtNat32>(count), s, t, normals, positions);
        // The patch phase is set only now, so the vertex and space shaders above still run in the
        // caller's phase.
        c->shadingPhase = kPatchPhase;
        status = LiShaderExecute(colourShader);
        // The result is taken before the pop below gives the globals back. After a failure the
        // caller's colour is left unchanged.
        if (!(status & 2))
            for (int i = 0; i < 3; ++i)
                colour[i] = g->Co[i];
    }
    // Every path past the successful push ends here, so phase, contexts, globals and kind are put
    // back on failure too.
    c->shadingPhase = savedPhase;
    antiAliasing.RestoreContexts();
    RlShaderGlobalsPop(c);
    antiAliasing.RestoreKind();
    return status;
}
