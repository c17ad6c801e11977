// Shader evaluation at a shade context, the bakes of colour, transparency
// and background shaders into images, their averages, and the flags,
// images and preferred sizes of shaders and materials.
#include "si_texbd.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_tex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The image module's duplicate and reader.
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);
LI_EXPORT LtImage LiImageRead(const char *fileName);

namespace
{

// The three answers keep different cases apart: kRefused when there is no shader or its flags do
// not permit a bake, kNoMemory when an image or shade context cannot be had, and kBadArgument for
// unusable parameters. The evaluators below also test for kBadArgument to learn that the globals
// hold no result to copy.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kBadArgument = 0x40000012;
// Mode bit: the baking s-t range comes from the anti-aliasing context.
constexpr LtNat32 kModeBakingRange = 0x800;
// The averaging grid: 25 x 25 points, 0.04 apart from 0.02.
constexpr int kAverageGrid = 25;
// Twenty-five steps of 0.04 cover the unit square: starting at 0.02, the last point is 0.02 + 24 x
// 0.04 = 0.98, so the points are the centres of equal cells. Each of the 625 samples therefore
// carries the same weight, 1/625.
constexpr double kAverageStep = 0.04, kAverageWeight = 1.0 / (kAverageGrid * kAverageGrid);

void Copy3(double *to, const double *from)
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// Reads one flag of a shader. A null shader reads as 0, which lets callers pass on the result of a
// material look-up without testing it first.
LtNat32 Flag(LtShader shader, LtNat32 index)
{
    LtNat32 flag = 0;
    if (shader)
        LiShaderGetFlags(shader, index, &flag);
    return flag;
}

// A shader may be baked only when its flag 0 is exactly 1; null and all other flag values are
// refused. The texture map functions reset the shader before asking, so the flag is read after the
// reset.
bool Bakeable(LtShader shader)
{
    return shader && Flag(shader, 0) == 1;
}

// Loads the globals from the shade context and executes the shader, leaving its results in the
// globals for the caller to pick up. *globals is set even when the call is refused and may then be
// null, so callers must test for kBadArgument before reading through it.
LtStatus Run(LtShadeContext context, LtShader shader, RlShaderGlobals **globals)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    *globals = g;
    if (!g || !context || !shader)
        return kBadArgument;
    RlShadeContextToGlobals(context, g);
    return LiShaderExecute(shader);
}

// One image of the depth: made, sized and allocated, its pixels cleared (the
// mirror form leaves an odd size's middle row and column unwritten, which
// must read black, not what the allocation held). A failed allocation
// leaves the image in *image and answers its status.
LtStatus MakeImage(LtNat32 width, LtNat32 height, LtNat32 depth, LtImage *image)
{
    *image = nullptr;
    // The image entry points are themselves tested for null before use; if one is absent, the
    // answer is the same as for a failed allocation and *image stays null.
    if (!LiImageCreate || !RlImageGetFields || !RlImageSetFields || !LiImageAllocateData ||
        !RlImageGetPixelBuffer)
        return kNoMemory;
    LtImage made = LiImageCreate();
    if (!made)
        return kNoMemory;
    *image = made;
    LtImageFields fields{};
    // The fields are read first and written back as a whole, so those not set here keep the values
    // the new image came with.
    RlImageGetFields(made, &fields);
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = depth;
    fields.samples = nullptr;
    fields.sampleCount = 0;
    RlImageSetFields(made, &fields);
    const LtStatus status = LiImageAllocateData(made);
    if (status)
        return status;
    void *pixels = RlImageGetPixelBuffer(made);
    // The fields are read again because the clearing below needs the row size as it stands after
    // the allocation, not the one read from the empty image.
    if (!pixels || RlImageGetFields(made, &fields) != 0)
        return kNoMemory;
    // The product is formed in size_t, so a large image cannot overflow 32 bits here.
    std::memset(pixels, 0, size_t{fields.rowOffset} * fields.height);
    return 0;
}

// Pixel conversion of a colour into the image's depth.
void PutColour(LtImage image, LtNat32 x, LtNat32 y, const double *colour)
{
    LtImageFields f{};
    RlImageGetFields(image, &f);
    auto *data = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    // Positions outside the image and images without pixels are passed over silently, so no write
    // lands outside the buffer.
    if (!data || x >= f.width || y >= f.height)
        return;
    // Depth is rounded up to whole bytes: 24 bits give 3, 8 bits give 1. Two-byte pixels match
    // neither branch below and are left untouched.
    const LtNat32 bytes = (f.bitsPerPixel + 7) / 8;
    unsigned char rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Values are cut, not rounded, to a byte: 0.5 x 255 = 127.5 is stored as 127, and
        // everything above 1 is stored as 255. The order of the comparisons matters, since a NaN
        // fails both and falls through to 0.
        const double v = colour[i];
        // NaN and negative values come out as 0.
        rgb[i] = v > 1 ? 255 : v > 0 ? static_cast<unsigned char>(static_cast<unsigned>(v * 255) & 0xFF) : 0;
    }
    unsigned char *p = data + (size_t(y) * f.width + x) * bytes;
    if (bytes == 1) {
        p[0] = rgb[0];
    } else if (bytes >= 3) {
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        if (bytes == 4)
            p[3] = 0;
    }
}

// Stores an opacity as a grey level by way of PutColour, so both kinds of image share one
// conversion. Opacity 0.25 becomes 63 (63.75 cut); negative and NaN opacities become 0 there.
void PutMask(LtImage image, LtNat32 x, LtNat32 y, double opacity)
{
    const double a = std::min(opacity, 1.0);
    const double grey[3] = {a, a, a};
    // The mask is 8-bit: the red byte of the colour conversion is a x 255.
    PutColour(image, x, y, grey);
}

// Accepts sides from 1 to kRlBakeMaxSide. The bakes divide by width and height and size their
// buffers from them, so this has to be checked before any of that happens.
bool SizeUsable(LtNat32 width, LtNat32 height)
{
    return width > 0 && height > 0 && width <= kRlBakeMaxSide && height <= kRlBakeMaxSide;
}

// Turns a requested number of samples per pixel into the side of a square grid, rounding down: 10
// samples give a side of 3 and so 9 evaluations. Requests above kRlBakeMaxSamples are cut to it,
// and 0 still gives one sample.
LtNat32 Grid(LtNat32 samples)
{
    const LtNat32 s = std::min(samples, kRlBakeMaxSamples);
    LtNat32 g = static_cast<LtNat32>(std::sqrt(static_cast<double>(s)));
    return g ? g : 1;
}

// Where sample k of a g-wide grid sits across its pixel: the centre of the
// k-th of g equal strips, so the samples of both axes average to the pixel
// centre (a single sample is the centre itself).
double GridOffset(LtNat32 k, LtNat32 g)
{
    // For g = 2 the offsets are 0.25 and 0.75; for g = 1 the offset is 0.5.
    return (k + 0.5) / g;
}

// The shader's "scale": set to 1.0 while baking and put back after, also
// when a step fails.
class ScaleNeutraliser
{
public:
    explicit ScaleNeutraliser(LtShader shader) : m_shader(shader)
    {
        LtData value{};
        // Only a "scale" that was found and has a value is replaced. Otherwise m_had stays false,
        // the shader is not touched and Scale() answers 1.0.
        if (shader && (LiShaderGetArg(shader, "scale", &value) & 0x2) == 0 && value.type != LtTypeNull) {
            m_had = true;
            m_saved = value;
            // Only float, double and single values yield a number; a scale of another type is
            // still replaced and restored, but counts as 1.0 for the caller.
            if (value.type == LtTypeFloat || value.type == LtTypeDouble)
                m_scale = value.value.d;
            else if (value.type == LtTypeSingle)
                m_scale = value.value.single;
            LtData one{};
            one.type = LtTypeFloat;
            one.value.d = 1.0;
            LiShaderSetArg(shader, "scale", &one);
            // The shader is reset after the change so that it takes up the new argument before the
            // first evaluation.
            LiShaderReset(shader);
        }
        // An infinite or NaN scale would spread into every s-t position computed from it, so it is
        // replaced by 1.0.
        if (!std::isfinite(m_scale))
            m_scale = 1.0;
    }
    ~ScaleNeutraliser()
    {
        // The saved value goes back only if one was taken, so a shader without a "scale" does not
        // gain one.
        if (m_had)
            LiShaderSetArg(m_shader, "scale", &m_saved);
    }
    // The scale the shader had before. Callers multiply their s-t step by it, so the bake spans
    // the range the shader's own scale would have produced: with scale 2 and width 256 the step is
    // 2/256, and s runs from 0 to 2.
    double Scale() const { return m_scale; }

private:
    LtShader m_shader;
    bool m_had = false;
    LtData m_saved{};
    double m_scale = 1.0;
};

// Kind 6 active and the shading phase it asks for, restored on leaving.
class BakingKind
{
public:
    BakingKind(LtNat32 width, LtNat32 height, LtNat32 samples)
    {
        m_context = RlShadingContextGet();
        if (!m_context)
            return;
        // The phase is saved before the first early return that follows, because the destructor
        // writes it back whenever there is a shading context.
        m_phase = m_context->shadingPhase;
        m_state = static_cast<RlAAState *>(m_context->aaState);
        if (!m_state)
            return;
        m_kind = m_state->activeKind;
        m_state->activeKind = kRlAAKindBaking;
        // The active context is asked for after activeKind has been switched, so the look-up is
        // made with the baking kind in force. If there is none, the shading phase stays as it was.
        if (LiAAContext *aa = RlAAContextGetActive(m_context)) {
            m_context->shadingPhase = (m_context->aaModeFlags & kModeBakingRange) ? 3 : 2;
            LtData s{}, t{};
            s.type = t.type = LtTypeFloat;
            // The s and t arguments are the spacing of samples along each axis: width 256 with 4
            // samples gives 1/1024. The product is formed in double, and callers pass at least 1
            // for samples, so it cannot be a division by zero.
            s.value.d = 1.0 / (double(width) * samples);
            t.value.d = 1.0 / (double(height) * samples);
            LiAAContextSTSetArg(aa, 1, &s);
            LiAAContextSTSetArg(aa, 2, &t);
        }
    }
    ~BakingKind()
    {
        if (!m_context)
            return;
        // The phase and the active kind belong to the shading context shared with the rest of the
        // renderer, so both must be put back on every way out of a bake, early returns included.
        m_context->shadingPhase = m_phase;
        if (m_state)
            m_state->activeKind = m_kind;
    }

private:
    RlShadingContext *m_context = nullptr;
    RlAAState *m_state = nullptr;
    LtInt32 m_kind = 0, m_phase = 0;
};

// Owns one cleared shade context for the length of a bake or an average and destroys it on every
// return. The context is null when creation failed, which users must check before writing to it.
struct ShadeContextHolder
{
    LtShadeContext context = LiShadeContextCreate();
    ShadeContextHolder()
    {
        if (context)
            LiShadeContextClear(context);
    }
    ~ShadeContextHolder()
    {
        if (context)
            LiShadeContextDestroy(context);
    }
};

// The images a transparency shader's output kind asks for.
bool KindImages(LtNat32 kind, bool *colour, bool *mask)
{
    *colour = kind == 2 || kind == 3;
    *mask = kind == 1 || kind == 3;
    // Kind 1 asks for the mask, 2 for the colour, 3 for both. Any other kind answers false, and
    // the bakes then hand out null images and report success.
    return *colour || *mask;
}

} // namespace

// Evaluation.

LtStatus RlShaderEvaluateColourShader(LtShadeContext context, LtShader shader, double *colour)
{
    RlShaderGlobals *g = nullptr;
    const LtStatus status = Run(context, shader, &g);
    if (status == kBadArgument)
        return status;
    // The result goes into the shade context as well as to the caller, and is copied even if the
    // executor reported an error, so the status has to be checked separately.
    Copy3(context->Co, g->Co);
    if (colour)
        Copy3(colour, g->Co);
    return status;
}

// Finds the material's colour shader and evaluates it at the context. A material without one is
// answered with kRefused, and neither the context nor colour is changed.
LtStatus LiShaderEvaluateColour(LtShadeContext context, LtMaterial material, double *colour)
{
    LtShader shader = material ? LiMaterialGetShader(material, kRlColourClass) : nullptr;
    if (!shader)
        return kRefused;
    return RlShaderEvaluateColourShader(context, shader, colour);
}

LtStatus RlShaderEvaluateTransparencyShader(LtShadeContext context, LtShader shader, double *colour,
                                            double *opacity)
{
    RlShaderGlobals *g = nullptr;
    const LtStatus status = Run(context, shader, &g);
    if (status == kBadArgument)
        return status;
    // Colour and opacity are kept in the shade context in any case; the two output pointers are
    // optional and independent of each other.
    Copy3(context->transparencyResult, g->To);
    context->Alpha = g->alpha;
    if (colour)
        Copy3(colour, g->To);
    if (opacity)
        *opacity = g->alpha;
    return status;
}

// The material form of the evaluation above: it looks up the transparency shader and answers
// kRefused when the material is null or has none.
LtStatus LiShaderEvaluateTransparency(LtShadeContext context, LtMaterial material, double *colour,
                                      double *opacity)
{
    LtShader shader = material ? LiMaterialGetShader(material, kRlTransparencyClass) : nullptr;
    if (!shader)
        return kRefused;
    return RlShaderEvaluateTransparencyShader(context, shader, colour, opacity);
}

namespace
{

// Runs a texture space with the globals' derivatives starting as given;
// the executor works on the globals' own derivative storage, so what it
// held is put back afterwards and the shader's derivatives are handed out.
LtStatus RunTextureSpace(LtShadeContext context, LtShader shader, const double *startS, const double *startT,
                         double *outS, double *outT, double *lengthS, double *lengthT)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g || !context || !shader)
        return kBadArgument;
    RlShadeContextToGlobals(context, g);
    // The globals are shared by all evaluations that obtain them here, so the derivative storage,
    // the four pointers and the two lengths are all kept and put back after the run.
    double keptS[3], keptT[3];
    Copy3(keptS, g->storageDPds);
    Copy3(keptT, g->storageDPdt);
    double *saved[4] = {g->dPds, g->dPdt, g->dPdu, g->dPdv};
    const double keptLengths[2] = {g->ds, g->dt};
    // The start values must be written after the context has been loaded into the globals and
    // before the shader runs, so that the shader finds them and can transform them.
    Copy3(g->storageDPds, startS);
    Copy3(g->storageDPdt, startT);
    g->dPdu = context->dPdu, g->dPdv = context->dPdv;
    const LtStatus status = LiShaderExecute(shader);
    // The derivatives are read through the pointers, which the shader may have left on the
    // storage. They must be handed out before the storage and pointers are restored below, or the
    // caller would receive the old values.
    if (outS)
        Copy3(outS, g->dPds);
    if (outT)
        Copy3(outT, g->dPdt);
    if (lengthS)
        *lengthS = g->ds;
    if (lengthT)
        *lengthT = g->dt;
    // The coordinates travel back through the shade context; both callers read S and T from there
    // instead of taking them from the globals.
    context->S = g->s;
    context->T = g->t;
    Copy3(g->storageDPds, keptS);
    Copy3(g->storageDPdt, keptT);
    g->dPds = saved[0], g->dPdt = saved[1], g->dPdu = saved[2], g->dPdv = saved[3];
    g->ds = keptLengths[0], g->dt = keptLengths[1];
    return status;
}

} // namespace

// Runs a texture space for its coordinates only: the derivatives start at zero and are not handed
// out. The context's S and T are overwritten, even when s and t are both null.
LtStatus LiShaderEvaluateTextureCoordinates(LtShadeContext context, LtShader shader, double *s, double *t)
{
    const double zero[3] = {0, 0, 0};
    const LtStatus status = RunTextureSpace(context, shader, zero, zero, nullptr, nullptr, nullptr, nullptr);
    if (status == kBadArgument)
        return status;
    if (s)
        *s = context->S;
    if (t)
        *t = context->T;
    return status;
}

// Runs a texture space with unit derivatives, so that what comes out shows how the space turns and
// stretches them. Both derivative outputs are required; the coordinates and lengths may be null.
LtStatus RlShaderEvaluateTexCoordsDerivs(LtShadeContext context, LtShader shader, double *s, double *t,
                                         double *lengthS, double *lengthT, double *dPds, double *dPdt)
{
    if (!dPds || !dPdt)
        return kBadArgument;
    // The start vectors point along +x for s and along -y for t, so a space that leaves the
    // derivatives alone hands back exactly these.
    const double startS[3] = {1, 0, 0}, startT[3] = {0, -1, 0};
    const LtStatus status = RunTextureSpace(context, shader, startS, startT, dPds, dPdt, lengthS, lengthT);
    if (status == kBadArgument)
        return status;
    if (s)
        *s = context->S;
    if (t)
        *t = context->T;
    return status;
}

// Evaluates a background for one pixel. Besides the usual globals it needs the pixel's column and
// row and the screen position, which the caller must have set in the context beforehand.
LtStatus LiShaderEvaluateBackground(LtShadeContext context, LtShader shader, double *colour)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g || !context || !shader)
        return kBadArgument;
    RlShadeContextToGlobals(context, g);
    // These assignments have to follow the loading of the globals, so that they are the values the
    // shader finds.
    g->xp = context->pixelColumn;
    g->yp = context->pixelRow;
    g->xs = context->screenPosition[0];
    g->ys = context->screenPosition[1];
    // The image-plane position too, which procedural backgrounds read.
    g->xi = context->screenPosition[0];
    g->yi = context->screenPosition[1];
    const LtStatus status = LiShaderExecute(shader);
    Copy3(context->backgroundResult, g->Cb);
    if (colour)
        Copy3(colour, g->Cb);
    return status;
}

LtStatus LiShaderEvaluateAll(LtShadeContext, LtMaterial, double *)
{
    return 0;
}

// Texture maps of materials.

LtStatus LiShaderCreateColourTextureMap(LtMaterial material, LtNat32 width, LtNat32 height, LtNat32 samples,
                                        LtImage *image)
{
    if (!image)
        return kBadArgument;
    LtShader shader = material ? LiMaterialGetShader(material, kRlColourClass) : nullptr;
    if (!shader)
        return kRefused;
    // The reset comes before the test because Bakeable reads the shader's flags, which should
    // reflect its present arguments.
    LiShaderReset(shader);
    if (!Bakeable(shader))
        return kRefused;
    if (!SizeUsable(width, height))
        return kBadArgument;
    LtStatus status = MakeImage(width, height, 24, image);
    if (status)
        return status;
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    // The declaration order matters: on leaving, the scale is restored first, then the phase and
    // kind, and the shade context goes last, after nothing uses it any more.
    BakingKind kind(width, height, std::max<LtNat32>(samples, 1));
    LiShaderReset(shader);
    const LtNat32 g = Grid(samples);
    ScaleNeutraliser scale(shader);
    // One pixel's step in s and t. It carries the scale that was taken out of the shader, so
    // sample positions already include it.
    const double ds = scale.Scale() / width, dt = scale.Scale() / height;
    LtShadeContext sc = holder.context;
    for (LtNat32 x = 0; x < width; ++x)
        for (LtNat32 y = 0; y < height; ++y) {
            double sum[3] = {0, 0, 0}, c[3];
            for (LtNat32 k = 0; k < g; ++k)
                for (LtNat32 j = 0; j < g; ++j) {
                    sc->S = (x + GridOffset(k, g)) * ds;
                    sc->T = (y + GridOffset(j, g)) * dt;
                    // The status of single samples is not looked at; clearing c first means that a
                    // sample which writes nothing adds black instead of the previous sample's
                    // colour.
                    c[0] = c[1] = c[2] = 0;
                    LiShaderEvaluateColour(sc, material, c);
                    for (int i = 0; i < 3; ++i)
                        sum[i] += c[i];
                }
            // The divisor is the number of samples really taken, g x g, not the number requested:
            // 10 requested samples are divided by 9.
            for (double &v : sum)
                v /= double(g) * g;
            PutColour(*image, x, y, sum);
        }
    return 0;
}

LtStatus LiShaderCreateTransparencyTextureMap(LtMaterial material, LtNat32 width, LtNat32 height,
                                              LtNat32 samples, LtImage *colourImage, LtImage *maskImage)
{
    LtShader shader = material ? LiMaterialGetShader(material, kRlTransparencyClass) : nullptr;
    if (!shader)
        return kRefused;
    LiShaderReset(shader);
    if (!Bakeable(shader))
        return kRefused;
    bool wantColour = false, wantMask = false;
    if (!KindImages(Flag(shader, 1), &wantColour, &wantMask)) {
        // A shader that yields neither colour nor mask is no error: the images asked for come back
        // null and the status is 0, so callers must test the images and not only the status.
        if (colourImage)
            *colourImage = nullptr;
        if (maskImage)
            *maskImage = nullptr;
        return 0;
    }
    // Only the images the shader's kind calls for have to be provided; a pointer for the other one
    // may be null and is not written.
    if ((wantColour && !colourImage) || (wantMask && !maskImage))
        return kBadArgument;
    if (!SizeUsable(width, height))
        return kBadArgument;
    if (wantColour)
        if (LtStatus status = MakeImage(width, height, 24, colourImage))
            return status;
    if (wantMask)
        if (LtStatus status = MakeImage(width, height, 8, maskImage))
            return status;
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    BakingKind kind(width, height, std::max<LtNat32>(samples, 1));
    LiShaderReset(shader);
    const LtNat32 g = Grid(samples);
    ScaleNeutraliser scale(shader);
    const double ds = scale.Scale() / width, dt = scale.Scale() / height;
    LtShadeContext sc = holder.context;
    for (LtNat32 x = 0; x < width; ++x)
        for (LtNat32 y = 0; y < height; ++y) {
            double sum[3] = {0, 0, 0}, opacity = 0, c[3], a = 0;
            for (LtNat32 k = 0; k < g; ++k)
                for (LtNat32 j = 0; j < g; ++j) {
                    sc->S = (x + GridOffset(k, g)) * ds;
                    sc->T = (y + GridOffset(j, g)) * dt;
                    c[0] = c[1] = c[2] = 0, a = 0;
                    LiShaderEvaluateTransparency(sc, material, c, &a);
                    for (int i = 0; i < 3; ++i)
                        sum[i] += c[i];
                    opacity += a;
                }
            const double n = double(g) * g;
            for (double &v : sum)
                v /= n;
            if (wantColour)
                PutColour(*colourImage, x, y, sum);
            if (wantMask)
                PutMask(*maskImage, x, y, opacity / n);
        }
    return 0;
}

LtStatus LiShaderCreateBackgroundTextureMap(LtShader shader, LtNat32 width, LtNat32 height, LtNat32 samples,
                                            LtImage *image)
{
    if (!shader)
        return kRefused;
    LiShaderReset(shader);
    if (!Bakeable(shader))
        return kRefused;
    if (!image || !SizeUsable(width, height))
        return kBadArgument;
    if (LtStatus status = MakeImage(width, height, 24, image))
        return status;
    // A background is prepared once before the sampling begins; the evaluations below only execute
    // it.
    LiShaderPrerender(shader);
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    LiShaderReset(shader);
    const LtNat32 g = Grid(samples);
    LtShadeContext sc = holder.context;
    for (LtNat32 x = 0; x < width; ++x)
        for (LtNat32 y = 0; y < height; ++y) {
            // The pixel indices stay fixed for all samples of a pixel; only the screen position
            // moves from sample to sample.
            sc->pixelColumn = static_cast<LtInt32>(x);
            sc->pixelRow = static_cast<LtInt32>(y);
            double sum[3] = {0, 0, 0}, c[3];
            for (LtNat32 k = 0; k < g; ++k)
                for (LtNat32 m = 0; m < g; ++m) {
                    // Screen positions are fractions of the image, from 0 up to but not including
                    // 1: for width 100, x = 50 and g = 2 the samples lie at 0.50 and 0.505.
                    sc->screenPosition[0] = (x + double(k) / g) / width;
                    sc->screenPosition[1] = (y + double(m) / g) / height;
                    c[0] = c[1] = c[2] = 0;
                    LiShaderEvaluateBackground(sc, shader, c);
                    for (int i = 0; i < 3; ++i)
                        sum[i] += c[i];
                }
            for (double &v : sum)
                v /= double(g) * g;
            PutColour(*image, x, y, sum);
        }
    return 0;
}

// Raw bakes over an s-t rectangle.

namespace
{

// Evaluates a shader over the rectangle, in the mirror form (a quarter,
// written four times) or the corner form (corner means), calling put with
// each pixel's colour and opacity.
template <class Evaluate, class Put>
void BakeGrid(double s0, double s1, double t0, double t1, double scale, LtInt32 mirror, LtNat32 width,
              LtNat32 height, Evaluate evaluate, Put put)
{
    if (mirror) {
        // Each half is rounded down. With width 5, hw is 2: columns 0 and 1 are evaluated and
        // copied to 4 and 3, while column 2 is not written and keeps the black from MakeImage. A
        // side of 1 has no half, and nothing is drawn.
        const LtNat32 hw = width / 2, hh = height / 2;
        if (hw < 1 || hh < 1)
            return;
        // The step divides by the half size, so the whole s-t rectangle is squeezed into one
        // quarter and the other three repeat it reflected. The result then meets itself without a
        // seam when tiled.
        const double ds = (s1 - s0) * scale / hw, dt = (t1 - t0) * scale / hh;
        for (LtNat32 i = 0; i < hw; ++i)
            for (LtNat32 j = 0; j < hh; ++j) {
                double c[3], a = 0;
                evaluate(s0 + (i + 0.5) * ds, t0 + (j + 0.5) * dt, c, &a);
                put(i, j, c, a);
                put(width - 1 - i, j, c, a);
                put(i, height - 1 - j, c, a);
                put(width - 1 - i, height - 1 - j, c, a);
            }
        return;
    }
    // In the corner form the step divides by the full size, and pixel i lies between the corners i
    // and i + 1.
    const double ds = (s1 - s0) * scale / width, dt = (t1 - t0) * scale / height;
    // Two rows of corner colours and opacities.
    std::vector<double> rows[2];
    bool corners = true;
    try {
        // A row of width pixels has width + 1 corners, each holding three colour components and
        // the opacity, hence the factor 4.
        rows[0].resize(size_t(width + 1) * 4);
        rows[1].resize(size_t(width + 1) * 4);
    } catch (const std::bad_alloc &) {
        corners = false;
    }
    // Without memory for the two rows the bake still succeeds, with one evaluation at each pixel's
    // centre instead of the mean of its corners.
    if (!corners) {
        for (LtNat32 j = 0; j < height; ++j)
            for (LtNat32 i = 0; i < width; ++i) {
                double c[3], a = 0;
                evaluate(s0 + (i + 0.5) * ds, t0 + (j + 0.5) * dt, c, &a);
                put(i, j, c, a);
            }
        return;
    }
    // Evaluates one line of corners. The colour goes to the first three entries of each group and
    // the opacity to the fourth.
    auto row = [&](std::vector<double> &r, LtNat32 j) {
        for (LtNat32 i = 0; i <= width; ++i) {
            double *p = &r[size_t(i) * 4];
            evaluate(s0 + i * ds, t0 + j * dt, p, p + 3);
        }
    };
    row(rows[0], 0);
    for (LtNat32 j = 0; j < height; ++j) {
        // The two buffers swap roles on every line: the one filled as "below" for line j is
        // "above" for line j + 1. Each corner is thus evaluated once, (width + 1) x (height + 1)
        // times in all, instead of four times per pixel.
        std::vector<double> &above = rows[j % 2], &below = rows[(j + 1) % 2];
        row(below, j + 1);
        for (LtNat32 i = 0; i < width; ++i) {
            const double *q[4] = {&above[size_t(i) * 4], &above[size_t(i + 1) * 4], &below[size_t(i) * 4],
                                  &below[size_t(i + 1) * 4]};
            double c[3], a = 0;
            for (int k = 0; k < 3; ++k)
                c[k] = (q[0][k] + q[1][k] + q[2][k] + q[3][k]) / 4;
            a = (q[0][3] + q[1][3] + q[2][3] + q[3][3]) / 4;
            put(i, j, c, a);
        }
    }
}

} // namespace

// Bakes a colour shader directly over a given s-t rectangle, without a material and without
// switching the shading phase. On failure after the arguments are accepted, the image is destroyed
// and *image is null.
LtStatus RlShaderBakeColourImage(LtShader shader, double s0, double s1, double t0, double t1, LtInt32 mirror,
                                 LtNat32 width, LtNat32 height, LtImage *image)
{
    if (!Bakeable(shader))
        return kRefused;
    // A range that is infinite or NaN would make every sample position useless, so it is refused
    // before an image is made.
    if (!image || !SizeUsable(width, height) || !std::isfinite(s0) || !std::isfinite(s1) ||
        !std::isfinite(t0) || !std::isfinite(t1))
        return kBadArgument;
    if (LtStatus status = MakeImage(width, height, 24, image)) {
        // MakeImage can fail with an image already made, so the half-finished one must be
        // destroyed here.
        if (*image)
            LiImageDestroy(*image);
        *image = nullptr;
        return status;
    }
    ShadeContextHolder holder;
    if (!holder.context) {
        LiImageDestroy(*image);
        *image = nullptr;
        return kNoMemory;
    }
    // The scale is taken out of the shader here and given to BakeGrid instead, which multiplies
    // the extent of the rectangle by it; s0 and t0 themselves are not scaled.
    ScaleNeutraliser scale(shader);
    LiShaderReset(shader);
    LtShadeContext sc = holder.context;
    LtImage out = *image;
    BakeGrid(
        s0, s1, t0, t1, scale.Scale(), mirror, width, height,
        [&](double s, double t, double *c, double *a) {
            sc->S = s, sc->T = t;
            c[0] = c[1] = c[2] = 0;
            RlShaderEvaluateColourShader(sc, shader, c);
            *a = 1;
        },
        [&](LtNat32 x, LtNat32 y, const double *c, double) { PutColour(out, x, y, c); });
    return 0;
}

LtStatus RlShaderBakeTransparencyImages(LtShader shader, double s0, double s1, double t0, double t1,
                                        LtInt32 mirror, LtNat32 width, LtNat32 height, LtImage *colourImage,
                                        LtImage *maskImage)
{
    if (!Bakeable(shader))
        return kRefused;
    bool wantColour = false, wantMask = false;
    if (!KindImages(Flag(shader, 1), &wantColour, &wantMask)) {
        if (colourImage)
            *colourImage = nullptr;
        if (maskImage)
            *maskImage = nullptr;
        return 0;
    }
    if ((wantColour && !colourImage) || (wantMask && !maskImage) || !SizeUsable(width, height) ||
        !std::isfinite(s0) || !std::isfinite(s1) || !std::isfinite(t0) || !std::isfinite(t1))
        return kBadArgument;
    if (wantColour)
        if (LtStatus status = MakeImage(width, height, 24, colourImage))
            return status;
    if (wantMask)
        if (LtStatus status = MakeImage(width, height, 8, maskImage))
            return status;
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    LiShaderReset(shader);
    LtShadeContext sc = holder.context;
    // The factor is 1.0 because this bake leaves the shader's "scale" in place; multiplying the
    // rectangle by it as well would apply it twice.
    BakeGrid(
        s0, s1, t0, t1, 1.0, mirror, width, height,
        [&](double s, double t, double *c, double *a) {
            sc->S = s, sc->T = t;
            // Colour and opacity are cleared before each evaluation, so one that yields nothing
            // reads as black with opacity 0 instead of keeping what the buffer held.
            c[0] = c[1] = c[2] = 0, *a = 0;
            RlShaderEvaluateTransparencyShader(sc, shader, c, a);
        },
        [&](LtNat32 x, LtNat32 y, const double *c, double a) {
            if (wantColour)
                PutColour(*colourImage, x, y, c);
            if (wantMask)
                PutMask(*maskImage, x, y, a);
        });
    return 0;
}

// Averages.

LtStatus LiShaderGetAverageColour(LtMaterial material, double *colour)
{
    LtShader shader = material ? LiMaterialGetShader(material, kRlColourClass) : nullptr;
    if (!Bakeable(shader) || !colour)
        return kRefused;
    colour[0] = colour[1] = colour[2] = 0;
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    for (int i = 0; i < kAverageGrid; ++i)
        for (int j = 0; j < kAverageGrid; ++j) {
            holder.context->S = 0.02 + kAverageStep * i;
            holder.context->T = 0.02 + kAverageStep * j;
            double c[3] = {0, 0, 0};
            LiShaderEvaluateColour(holder.context, material, c);
            for (int k = 0; k < 3; ++k)
                colour[k] += c[k];
        }
    for (int k = 0; k < 3; ++k)
        colour[k] *= kAverageWeight;
    return 0;
}

// Averages colour and opacity together from the same 625 evaluations. Both outputs are required
// whatever kind of output the shader has.
LtStatus LiShaderGetAverageTransparency(LtMaterial material, double *colour, double *opacity)
{
    LtShader shader = material ? LiMaterialGetShader(material, kRlTransparencyClass) : nullptr;
    if (!Bakeable(shader) || !colour || !opacity)
        return kRefused;
    colour[0] = colour[1] = colour[2] = 0;
    *opacity = 0;
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    for (int i = 0; i < kAverageGrid; ++i)
        for (int j = 0; j < kAverageGrid; ++j) {
            holder.context->S = 0.02 + kAverageStep * i;
            holder.context->T = 0.02 + kAverageStep * j;
            double c[3] = {0, 0, 0}, a = 0;
            LiShaderEvaluateTransparency(holder.context, material, c, &a);
            for (int k = 0; k < 3; ++k)
                colour[k] += c[k];
            *opacity += a;
        }
    for (int k = 0; k < 3; ++k)
        colour[k] *= kAverageWeight;
    *opacity *= kAverageWeight;
    return 0;
}

// Averages a background over the screen as if it were an image of 25 x 25 pixels, with positions
// from 0 to 0.96. Like the background bake, it prepares the shader once before the first
// evaluation.
LtStatus LiShaderGetAverageBackground(LtShader shader, double *colour)
{
    if (!Bakeable(shader) || !colour)
        return kRefused;
    colour[0] = colour[1] = colour[2] = 0;
    LiShaderPrerender(shader);
    ShadeContextHolder holder;
    if (!holder.context)
        return kNoMemory;
    for (int i = 0; i < kAverageGrid; ++i)
        for (int j = 0; j < kAverageGrid; ++j) {
            holder.context->pixelColumn = i;
            holder.context->pixelRow = j;
            holder.context->screenPosition[0] = kAverageStep * i;
            holder.context->screenPosition[1] = kAverageStep * j;
            double c[3] = {0, 0, 0};
            LiShaderEvaluateBackground(holder.context, shader, c);
            for (int k = 0; k < 3; ++k)
                colour[k] += c[k];
        }
    for (int k = 0; k < 3; ++k)
        colour[k] *= kAverageWeight;
    return 0;
}

// Flags, images, sizes.

LtStatus LiMaterialGetFlags(LtMaterial material, LtNat32 index, LtNat32 *result)
{
    if (!material || !result)
        return kBadArgument;
    const LtNat32 c = Flag(LiMaterialGetShader(material, kRlColourClass), index < 8 ? index : 0);
    const LtNat32 d = Flag(LiMaterialGetShader(material, kRlTransparencyClass), index < 8 ? index : 0);
    switch (index) {
    // Equal flags pass through, and a 1 beside a 0 stays 1, so an absent or neutral shader does
    // not spoil the other. All other mixtures give 3: colour 1 with transparency 2, for example.
    case 0:
        *result = c == d ? c : c == 1 ? (d == 0 ? 1 : 3) : (c == 0 && d == 1) ? 1 : 3;
        return 0;
    // Index 1 is the output kind, which the bakes read from transparency shaders only, so the
    // colour shader's value plays no part.
    case 1:
        *result = d;
        return 0;
    case 2:
        if (c == d)
            *result = c;
        else if (c == 4 || d == 4)
            *result = 4;
        else if ((c == 3 && d == 0) || (c == 0 && d == 3))
            *result = 3;
        return 0;
    default:
        return 2;
    }
}

// Answers a new image standing for the shader, from the first source that exists: the source image
// of its texture, an image it holds, or an image file it names. The first two are duplicated, so
// the shader's own image stays with the shader.
LtImage LiShaderGetImage(LtShader shader)
{
    if (!shader)
        return nullptr;
    LtData value{};
    int found = 0;
    LiShaderGetPredefinedArg(shader, "texture map ptr", &value, &found);
    if (found) {
        auto *texture = static_cast<RlTexture *>(value.value.ptr);
        LtImage source = texture ? texture->sourceImage : nullptr;
        if (source) {
            LtImage copy = nullptr;
            // A failed duplicate ends the search with null; the other sources are tried only when
            // the texture is absent or has no source image.
            return LiImageDup(source, &copy) == 0 ? copy : nullptr;
        }
    }
    // Both variables are cleared before each query, so that an answer left from the previous one
    // cannot be mistaken for a new one.
    found = 0;
    value = LtData{};
    LiShaderGetPredefinedArg(shader, "shader image ptr", &value, &found);
    if (found && value.value.ptr) {
        LtImage copy = nullptr;
        return LiImageDup(static_cast<LtImage>(value.value.ptr), &copy) == 0 ? copy : nullptr;
    }
    found = 0;
    value = LtData{};
    LiShaderGetPredefinedArg(shader, "shader image file", &value, &found);
    // An empty file name counts as no file, so the reader is not called for it.
    if (found && value.value.str && *value.value.str)
        return LiImageRead(value.value.str);
    return nullptr;
}

// Reports the size at which the shader's pattern wraps. *found ends as 1 only if both directions
// are known; the width may already have been written when the height turns out to be absent.
LtStatus LiShaderGetWrappedResolution(LtShader shader, LtInt32 *width, LtInt32 *height, LtInt32 *found)
{
    if (!shader || !width || !height || !found)
        return kBadArgument;
    LtData value{};
    int there = 0;
    LiShaderGetPredefinedArg(shader, "wrapped x resolution", &value, &there);
    *found = there ? 1 : 0;
    if (!there)
        return 0;
    *width = value.value.i32;
    value = LtData{};
    there = 0;
    LiShaderGetPredefinedArg(shader, "wrapped y resolution", &value, &there);
    *found = there ? 1 : 0;
    if (there)
        *height = value.value.i32;
    return 0;
}

// Takes the larger wrapped size of the colour and transparency shaders in each direction: 64 x 256
// and 128 x 32 give 128 x 256. *found stays 1 only if both shaders exist and both give a full
// size; with just one, its size is still reported but *found is 0.
LtStatus LiMaterialGetWrappedResolution(LtMaterial material, LtInt32 *width, LtInt32 *height, LtInt32 *found)
{
    if (!material || !width || !height || !found)
        return kBadArgument;
    *width = *height = 0;
    *found = 1;
    for (LtNat32 shaderClass : {kRlColourClass, kRlTransparencyClass}) {
        LtShader shader = LiMaterialGetShader(material, shaderClass);
        LtData x{}, y{};
        int hasX = 0, hasY = 0;
        if (shader) {
            LiShaderGetPredefinedArg(shader, "wrapped x resolution", &x, &hasX);
            LiShaderGetPredefinedArg(shader, "wrapped y resolution", &y, &hasY);
        }
        // A shader that knows only one of the two directions contributes nothing, so the maximum
        // is never taken from half a size.
        if (hasX && hasY) {
            *width = std::max(*width, x.value.i32);
            *height = std::max(*height, y.value.i32);
        } else {
            *found = 0;
        }
    }
    return 0;
}
