// The direct styles: "mosaic", "soft pencil", "contour", "rough pencil" and
// "hand drawn", each driving the renderers in its own order.
#include "sk_engine.h"

#include "linpr.h"
#include "np_sketch.h"
#include "lishpost.h"
#include "sh_tone.h"
#include "si_slist.h"

#include <memory>

using namespace rlsketch;

namespace
{

// Five style engines turn a few user parameters into renderer settings, run the passes they need
// and leave the picture in the current screen buffer. Each publishes a table that ties parameter
// numbers to its own fields, and Render reads those fields afresh. They work through state shared
// with the host, namely the edge material, NPR controls, background and post-process list, so a
// render follows the order set, run, put back. Mode 1 selects the full passes and any other mode
// the quicker ones, except in the rough pencil, which ignores the mode.
constexpr LtNat32 kFullPass = 0x200002, kIntermediatePass = 0x200004;
constexpr LtNat32 kPostFull = 0x440002, kPostPreview = 0x440001, kPostRenderAndRun = 0x440004;
constexpr LtNat32 kPostRenderPassControl = 0x440002, kPostRunControl = 0x440003;
constexpr LtNat32 kNprFull = 0x600004, kNprPreview = 0x600005;
constexpr LtNat32 kNprCollect = 0x600001, kNprProcess = 0x600002, kNprDraw = 0x600003;
constexpr LtNat32 kResolutionControl = 0x450013, kResolutionType = 13;

// The NPR controls the direct styles set.
enum : LtNat32
{
    kEdges = LI_CONTROL_NPR_EDGES,
    kNearSize = LI_CONTROL_NPR_NEAR_Z_SIZE,
    kFarSize = LI_CONTROL_NPR_FAR_Z_SIZE,
    kSketchy = LI_CONTROL_NPR_SKETCHY,
    kThinMul = LI_CONTROL_NPR_SKETCHY_THIN_MUL,
    kWobble = LI_CONTROL_NPR_WOBBLE,
    kInterval = LI_CONTROL_NPR_WOBBLE_INTERVAL,
    kNoise1Amplitude = LI_CONTROL_NPR_WOBBLE_NOISE1_AMPLITUDE,
    kNoise2Amplitude = LI_CONTROL_NPR_WOBBLE_NOISE2_AMPLITUDE,
    kNoise1Scale = LI_CONTROL_NPR_WOBBLE_NOISE1_SCALE,
    kNoise2Scale = LI_CONTROL_NPR_WOBBLE_NOISE2_SCALE,
    kRandom = LI_CONTROL_NPR_WOBBLE_RANDOM,
    kNoiseOffset = LI_CONTROL_NPR_WOBBLE_NOISE_OFFSET,
    kMinStroke = LI_CONTROL_NPR_MIN_STROKE_PIXELS,
};

// Only the first noise shapes the line: the second gets amplitude 0 and the random part is 0. All
// the controls are written each time, so no value from an earlier style lingers. Callers pass
// lengths scaled by the scene's diagonal.
void Wobble(double noise1Scale, double noise1Amplitude, double interval)
{
    ControlReal(kNoise1Scale, noise1Scale);
    ControlReal(kNoise1Amplitude, noise1Amplitude);
    ControlReal(kInterval, interval);
    ControlReal(kNoise2Scale, 1.0);
    ControlReal(kNoise2Amplitude, 0.0);
    ControlReal(kRandom, 0.0);
}

void LineSize(double width, LtNat32 across)
{
    // Half the width as a fraction of the image: 3 pixels across 300 give 3 / 600 = 0.005. A width
    // of 0 pixels, which the callers pass when the size cannot be read, gives 0 and not a division
    // by zero.
    const double fraction = across ? width / (2.0 * across) : 0.0;
    // Near and far get the same size, so lines do not thin with distance.
    ControlReal(kNearSize, fraction);
    ControlReal(kFarSize, fraction);
}

LtNat32 ResolutionWidth()
{
    LtNat32 w = 0, h = 0;
    return Resolution(&w, &h) ? w : 0;
}

LtNat32 SubImageWidth()
{
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    return SubImage(rectangle, &w, &h) ? w : 0;
}

// A copy of the edge material's shader of the class, kept to be put back.
LtShader Keep(LtMaterial material, LtNat32 shaderClass)
{
    LtShader shader = LiMaterialGetShader(material, shaderClass);
    // Null also stands for a material without such a shader; PutBack then has nothing to do.
    return shader ? LiShaderCopy(shader) : nullptr;
}

// Gives the material the shader and drops the maker's reference.
void Give(LtMaterial material, LtShader shader)
{
    // The material must have the shader before the maker's reference goes, or the last reference
    // could be dropped too soon.
    LiMaterialSetShader(material, shader);
    LiShaderDecrementReferenceCount(shader);
}

// Puts a kept shader back and drops the copy.
void PutBack(LtMaterial material, LtShader *kept)
{
    // Makes a second call harmless: after a render has put the shaders back, the engine's
    // destructor finds null here.
    if (!*kept)
        return;
    // The destructors pass no material, which only frees the copy.
    if (material)
        LiMaterialSetShader(material, *kept);
    LiShaderDestroy(*kept);
    *kept = nullptr;
}

// ---- "mosaic" --------------------------------------------------------------------------

struct SketchMosaicEngine final : SketchStyleEngine
{
    double gapColour[3] = {0, 0, 0};
    double gapWidth = 1.5;
    double gapTransparency = 0.0;
    double tileSize = 0.25;
    double tileShape = 0.5;
    LtNat32 tileBackground = 0;

    // Reals and colours are bound through the third member and flags through the fourth. The
    // entries point into this engine, so they are good only as long as it lives. The numbers do
    // not follow the order of the fields: 2 is the tile size and 5 the gap transparency.
    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeColour, gapColour, nullptr};
        params[1] = {1, LtTypeFloat, &gapWidth, nullptr};
        params[2] = {2, LtTypeFloat, &tileSize, nullptr};
        params[3] = {3, LtTypeFloat, &tileShape, nullptr};
        params[4] = {4, LtTypeBoolean, nullptr, &tileBackground};
        params[5] = {5, LtTypeFloat, &gapTransparency, nullptr};
        return params;
    }
    RlSketchParameter params[6];

    LtStatus Render(int mode) override
    {
        ListBuilder builder;
        LtShader grid = builder.Add(kPostprocessClass, "random grid");
        if (!grid)
            return kRlSketchFailed;
        const double white[3] = {1, 1, 1};
        // A tile size from 0 to 1 becomes 5 to 25; the default 0.25 gives 10.
        SetReal(grid, "size", 20 * tileSize + 5);
        // At most half for a shape of 1; the default 0.5 gives 0.25.
        SetReal(grid, "random amplitude", tileShape * 0.5);
        SetReal(grid, "random scale", 0.3);
        SetReal(grid, "edge width", gapWidth);
        SetReal(grid, "smooth width", antiAliasing ? 1.0 : 0.0);
        SetColour(grid, "edge colour", gapColour);
        // The flag is the reverse of the parameter: asking for tiles on the background turns the
        // use of alpha off.
        SetFlag(grid, "use alpha", !tileBackground);
        SetColour(grid, "background", white);
        SetFlag(grid, "output alpha", true);
        SetPointer(grid, "npr background", nullptr);
        SetReal(grid, "edge transparency", gapTransparency);
        // From here the list belongs to this method, which destroys it at the end.
        LtShaderReference *list = builder.Take();
        // The host's own list is put back afterwards.
        LtShaderReference *saved = LiPostprocessListGet();
        LtStatus status = LiPostprocessListSet(list);
        if (status == 0) {
            // The scene must be in the screen buffer before the grid is run over it, so the
            // post-process is skipped when the render fails.
            status = Run(mode == 1 ? kFullPass : kIntermediatePass);
            if (status == 0)
                status = Run(mode == 1 ? kPostFull : kPostPreview);
        }
        // Done on failure too, and before the list is destroyed, so that the post-process never
        // keeps a freed list.
        LiPostprocessListSet(saved);
        LiShaderReferenceDestroy(list, 1);
        return status;
    }
};

// ---- "soft pencil" ------------------------------------------------------------------------

struct SketchSoftPencilEngine final : SketchStyleEngine
{
    // Copies of the edge material's own shaders, held only while a render is under way. SetUp
    // fills them and PutBack empties them.
    LtShader savedColour = nullptr;
    LtShader savedTransparency = nullptr;
    double lineColour[3] = {0.4, 0.4, 0.4};
    double lineWidth = 3.0;
    double bluriness = 0.5;
    double coverage = 0.5;
    double scale = 0.5;

    ~SketchSoftPencilEngine() override
    {
        PutBack(nullptr, &savedColour);
        PutBack(nullptr, &savedTransparency);
    }

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeFloat, &lineWidth, nullptr};
        params[1] = {1, LtTypeColour, lineColour, nullptr};
        params[2] = {2, LtTypeFloat, &bluriness, nullptr};
        params[3] = {3, LtTypeFloat, &coverage, nullptr};
        params[4] = {4, LtTypeFloat, &scale, nullptr};
        return params;
    }
    RlSketchParameter params[5];

    LtStatus SetUp(LtMaterial material)
    {
        if (!material)
            return kRlSketchFailed;
        // Lengths are multiples of the scene's diagonal, so the pencil looks alike on a small
        // model and a large one.
        const double d = SceneDiagonal();
        savedColour = Keep(material, kColourClass);
        LtShader plain = Plain(kColourClass, lineColour);
        if (!plain)
            return kRlSketchFailed;
        // The material's old shader was copied just before; after this call it is no longer there
        // to be kept.
        Give(material, plain);
        savedTransparency = Keep(material, kTransparencyClass);
        LtShader eroded = LiShaderCreate(kTransparencyClass, "eroded");
        if (!eroded)
            return kRlSketchFailed;
        SetReal(eroded, "fuzz", bluriness);
        // Maps 0 to 1 onto 0.1 to 1, so a coverage of 0 still leaves some line; the default 0.5
        // gives 0.55.
        SetReal(eroded, "coverage", 0.9 * coverage + 0.1);
        // The added 0.05 keeps the scale above zero for a parameter of 0. With the default 0.5 and
        // a diagonal of 30 the result is 0.55.
        SetReal(eroded, "scale", (scale + 0.05) * d / 30);
        Give(material, eroded);
        // Measured against the sub-image's width, where the rough pencil and the hand drawn style
        // use the full resolution's.
        LineSize(lineWidth, SubImageWidth());
        ControlReal(kMinStroke, 0.5, LtTypeDouble);
        ControlFlag(kWobble, true);
        ControlFlag(kSketchy, false);
        // For a diagonal of 10 this is a noise scale of 15, an amplitude of 0.125 and an interval
        // of 0.1.
        Wobble(1.5 * d, 0.0125 * d, 0.01 * d);
        return 0;
    }

    LtStatus Render(int mode) override
    {
        LtMaterial material = EdgeMaterial();
        LtStatus status = SetUp(material);
        if (status == 0)
            status = Run(mode == 1 ? kNprFull : kNprPreview);
        else
            status = kRlSketchFailed;
        // Runs whether or not SetUp succeeded, because it can fail after the colour shader has
        // already been replaced.
        PutBack(material, &savedColour);
        PutBack(material, &savedTransparency);
        ControlFlag(kWobble, false);
        return status;
    }
};

// ---- "contour" ------------------------------------------------------------------------------

struct SketchContourEngine final : SketchStyleEngine
{
    double lineColour[3] = {0, 0, 0};
    double lineDensity = 0.5;
    double lineLength = 0.5;
    LtNat32 objectColours = 1;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeFloat, &lineLength, nullptr};
        params[1] = {1, LtTypeFloat, &lineDensity, nullptr};
        params[2] = {2, LtTypeColour, lineColour, nullptr};
        params[3] = {3, LtTypeBoolean, nullptr, &objectColours};
        return params;
    }
    RlSketchParameter params[4];

    // Random dots smeared along the vector field.
    LtShaderReference *MakeList(RlNPRVectorField *field, LtNat32 w, LtNat32 h)
    {
        ListBuilder list;
        // The order in the list matters: the dots are laid first and the convolution then smears
        // them into strokes.
        LtShader stipple = list.Add(kPostprocessClass, "random stipple");
        LtShader lic = list.Add(kPostprocessClass, "line integral convolution");
        if (!stipple || !lic)
            return nullptr;
        SetPointer(lic, "vector field", field);
        // A line length from 0 to 1 becomes 0 to 30; the default gives 15.
        SetReal(lic, "integral length", 30 * lineLength);
        // Between 0.2 and 4 dots a pixel for a density from 0 to 1. The default 0.5 on a 100 x 100
        // sub-image gives 0.525 * 40000 = 21000. The product is taken in doubles, so a large image
        // does not overflow 32 bits.
        SetInt(stipple, "dot count", Count((0.95 * lineDensity + 0.05) * double(w) * double(h) * 4));
        SetColour(stipple, "dot colour", lineColour);
        SetReal(stipple, "threshold", 1.01);
        SetReal(stipple, "curve", objectColours ? 4.0 : 1.0);
        SetFlag(stipple, "object colours", objectColours != 0);
        return list.Take();
    }

    LtStatus Render(int mode) override
    {
        LtNat32 rectangle[4] = {}, w = 0, h = 0;
        if (!SubImage(rectangle, &w, &h))
            return kRlSketchFailed;
        // The field is freed on every path out of the render.
        std::unique_ptr<RlNPRVectorField, void (*)(RlNPRVectorField *)> field(LiNPRVectorFieldCreate(w, h),
                                                                              LiNPRVectorFieldDestroy);
        if (!field)
            return kRlSketchFailed;
        // Two values a pixel. Starting from 0.1 and not 0 gives a pixel that the seed shader
        // leaves alone a direction too. The count is worked out in size_t so that w * h does not
        // wrap at 32 bits.
        for (size_t i = 0; i < size_t{w} * h * 2; ++i)
            field->cells[i] = 0.1;
        LtShader seed = LiShaderCreate(kColourClass, "pencil seed");
        if (!seed)
            return kRlSketchFailed;
        SetPointer(seed, "vector field", field.get());
        // The first of two renders: every primitive gets the seed shader, which holds the field
        // the second render's convolution follows.
        const int overridden = OverridePrimitiveMaterials(seed, nullptr, nullptr, nullptr, 1);
        // Dropped before the result is looked at, so the failing path releases it as well.
        LiShaderDecrementReferenceCount(seed);
        if (!overridden)
            return kRlSketchFailed;
        // Remembered here and put back on each way out below; the first render runs without a
        // background.
        LtShader background = LiBackgroundGet();
        LiBackgroundSet(nullptr);
        LtStatus status = Run(mode == 1 ? kFullPass : kIntermediatePass);
        // Comes before the status test, so a failed render does not leave the seed shader on the
        // primitives.
        RestorePrimitiveMaterials();
        if (status) {
            LiBackgroundSet(background);
            return status;
        }
        LtShaderReference *list = MakeList(field.get(), w, h);
        const double white[3] = {1, 1, 1};
        // A missing list skips the paper, so both failures meet in one branch and share the
        // clean-up below.
        LtShader paper = list ? Plain(kBackgroundClass, white) : nullptr;
        if (!paper) {
            status = kRlSketchFailed;
        } else {
            LtShaderReference *saved = LiPostprocessListGet();
            LtData pass{}, run{};
            // Only a control that could be read is put back later; otherwise an empty value would
            // be written over the host's.
            const bool passRead = LiControlGet(kPostRenderPassControl, &pass) == 0;
            const bool runRead = LiControlGet(kPostRunControl, &run) == 0;
            status = LiPostprocessListSet(list);
            LiBackgroundSet(paper);
            const LtData renderPass = RlDataNat32(mode == 1 ? kFullPass : kIntermediatePass, LtTypeEnum);
            const LtData postRun = RlDataNat32(mode == 1 ? kPostFull : kPostPreview, LtTypeEnum);
            // These two controls tell the combined execute which render and which post-process run
            // to use, so the mode has to go in through them.
            LiControlSet(kPostRenderPassControl, &renderPass);
            LiControlSet(kPostRunControl, &postRun);
            if (status == 0)
                status = Run(kPostRenderAndRun);
            if (passRead)
                LiControlSet(kPostRenderPassControl, &pass);
            if (runRead)
                LiControlSet(kPostRunControl, &run);
            // The paper is taken off before it is destroyed; the host's background follows once
            // the list is gone.
            LiBackgroundSet(nullptr);
            LiShaderDestroy(paper);
            LiPostprocessListSet(saved);
        }
        if (list)
            LiShaderReferenceDestroy(list, 1);
        LiBackgroundSet(background);
        // The strokes were made over white paper, so the real background, current again by now, is
        // laid under them as a last step, and only if all went well.
        if (status == 0)
            status = CompositeBackgroundUnder();
        return status;
    }
};

// ---- "rough pencil" ------------------------------------------------------------------------------

struct SketchRoughPencilEngine final : SketchStyleEngine
{
    LtShader savedColour = nullptr;
    LtShader savedTransparency = nullptr;
    // Not a parameter: SetUp derives it from the scene's diagonal and Draw adds it to the noise
    // offset after each pass.
    double offsetStep = 0;
    double lineColour[3] = {0, 0, 0};
    double lineWidth = 0.3;
    double lineCount = 0.5;
    double curliness = 0.5;
    double wobbliness = 0.5;

    ~SketchRoughPencilEngine() override
    {
        PutBack(nullptr, &savedColour);
        PutBack(nullptr, &savedTransparency);
    }

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeFloat, &lineWidth, nullptr};
        params[1] = {1, LtTypeColour, lineColour, nullptr};
        params[2] = {2, LtTypeFloat, &lineCount, nullptr};
        params[3] = {3, LtTypeFloat, &wobbliness, nullptr};
        params[4] = {4, LtTypeFloat, &curliness, nullptr};
        return params;
    }
    RlSketchParameter params[5];

    // 1 to 6 passes for a line count from 0 to 1; a count outside that
    // range is taken at the nearer end.
    int Passes() const
    {
        // The default 0.5 gives 1 + floor(2.5) = 3. The range is tested on the double before the
        // cast, so infinities never reach int, and not a number fails both tests and gives 1.
        const double n = 1 + std::floor(5 * lineCount);
        return n >= 6 ? 6 : n >= 1 ? int(n) : 1;
    }

    LtStatus SetUp(LtMaterial material)
    {
        if (!material)
            return kRlSketchFailed;
        const double d = SceneDiagonal();
        savedColour = Keep(material, kColourClass);
        LtShader plain = Plain(kColourClass, lineColour);
        if (!plain)
            return kRlSketchFailed;
        Give(material, plain);
        savedTransparency = Keep(material, kTransparencyClass);
        // Partly transparent strokes let the overlaid passes build up where they cross.
        const double partly[3] = {0.4, 0.4, 0.4};
        LtShader through = Plain(kTransparencyClass, partly);
        if (!through)
            return kRlSketchFailed;
        Give(material, through);
        LineSize(lineWidth, ResolutionWidth());
        ControlReal(kMinStroke, 0.5, LtTypeDouble);
        ControlFlag(kWobble, true);
        // More curliness means a shorter noise scale: 0.5 gives 1.65 diagonals and 1 gives 0.15,
        // the 0.05 keeping it above zero. Wobbliness scales the amplitude alone, 0.0125 diagonals
        // at the default 0.5.
        Wobble((1 - curliness + 0.05) * d * 3, d * 0.025 * wobbliness, d * 0.01);
        // Half a diagonal between passes, so that each one reads another part of the noise and its
        // lines fall beside the earlier ones.
        offsetStep = 0.5 * d;
        return 0;
    }

    LtStatus Draw()
    {
        LtNat32 rectangle[4] = {}, w = 0, h = 0, rw = 0, rh = 0;
        if (!SubImage(rectangle, &w, &h) || !Resolution(&rw, &rh))
            return kRlSketchFailed;
        // Gathers the passes, since each one draws into the current buffer. It takes the same
        // resolution and sub-image, so that a scanline number means the same row in both.
        LtScreenBuffer accumulation = LiScreenBufferCreate();
        if (!accumulation)
            return kRlSketchFailed;
        LtNat32 size[2] = {rw, rh};
        LtData resolution{};
        resolution.type = kResolutionType;
        resolution.value.ptr = size;
        if (LiScreenBufferSetControl(accumulation, kResolutionControl, &resolution) != 0 ||
            LiScreenBufferSetSubImage(accumulation, rectangle) != 0 ||
            LiScreenBufferAllocateData(accumulation, 3) != 0) {
            LiScreenBufferDestroy(accumulation);
            return kRlSketchFailed;
        }
        // Without its scanlines nothing could be drawn: a failure, not a
        // success with an empty picture.
        Scanline a(size_t{w} * 4), c(size_t{w} * 4);
        if (!a || !c) {
            LiScreenBufferDestroy(accumulation);
            return kRlSketchFailed;
        }
        LtShader background = LiBackgroundGet();
        const double black[3] = {0, 0, 0};
        // Over black the background adds nothing to a pixel's colour, which lets the passes be
        // summed by alpha below.
        LtShader dark = Plain(kBackgroundClass, black);
        if (!dark) {
            LiScreenBufferDestroy(accumulation);
            return kRlSketchFailed;
        }
        LiBackgroundSet(dark);
        LtScreenBuffer current = LiScreenBufferGet();
        LtStatus status = Run(kNprCollect);
        if (status == 0 && current) {
            // Edges are collected once and this reference list is kept. Each pass hands a fresh
            // copy to the process step, so the collected list is still there for the next.
            auto *kept = LiNPREdgeReferenceCopy(static_cast<RlNPREdgeList *>(ControlPointer(kEdges)), 1);
            double offset = 0.0;
            const int passes = Passes();
            for (int pass = 0; pass < passes; ++pass) {
                const LtData edges = RlDataPointer(kept ? LiNPREdgeReferenceCopy(kept, 1) : nullptr);
                LiControlSet(kEdges, &edges);
                // With a diagonal of 10 three passes use the offsets 0, 5 and 10.
                ControlReal(kNoiseOffset, offset);
                status = Run(kNprProcess);
                if (status == 0)
                    status = Run(kNprDraw);
                offset += offsetStep;
                if (pass == 0) {
                    // The first pass has nothing beneath it and is taken as it is; this also fills
                    // the accumulation before it is first read.
                    LiScreenBufferCopyContents(accumulation, current);
                } else {
                    for (LtNat32 y = 0; y < h; ++y) {
                        if (LiScreenBufferGetScanRGBAFloat(accumulation, y, a.data) != 0 ||
                            LiScreenBufferGetScanRGBAFloat(current, y, c.data) != 0)
                            continue;
                        for (LtNat32 x = 0; x < w; ++x) {
                            // Lays the new pass over the sum, with colours already weighted by
                            // alpha. A new alpha of 0.6 over 0.5 gives 0.4 * 0.5 + 0.6 = 0.8, so
                            // alpha approaches 1 without passing it.
                            const double k = 1 - c.data[4 * x + 3];
                            for (int i = 0; i < 4; ++i)
                                a.data[4 * x + i] = k * a.data[4 * x + i] + c.data[4 * x + i];
                        }
                        LiScreenBufferSetScanRGBAFloat(accumulation, y, a.data);
                    }
                }
                if (status)
                    break;
            }
            // The offset and the edge list are cleared so that the next NPR render does not start
            // from the last pass's values.
            ControlReal(kNoiseOffset, 0.0);
            LiNPREdgeReferenceDestroy(kept, 1);
            const LtData none = RlDataPointer(nullptr);
            LiControlSet(kEdges, &none);
        }
        // The host's background returns before the black one is destroyed.
        LiBackgroundSet(background);
        LiShaderDestroy(dark);
        // The strokes go over the background, or over white without one.
        LtScreenBuffer under = nullptr;
        if (background) {
            under = CreateBackgroundBuffer();
            // A background that cannot be rendered counts as none, and the strokes then go over
            // white.
            if (under && RenderBackgroundInto(under) != 0) {
                DestroyBackgroundBuffer(under);
                under = nullptr;
            }
        }
        // Three values a pixel for the background; a single element stands in when there is none
        // to read.
        Scanline b(under ? size_t{w} * 3 : 1);
        if (current)
            for (LtNat32 y = 0; y < h; ++y) {
                if (LiScreenBufferGetScanRGBAFloat(accumulation, y, a.data) != 0)
                    continue;
                // Decided for each scanline, so one unreadable background row falls back to white
                // without spoiling the others.
                const bool over = under && b && LiScreenBufferGetScanRGBFloat(under, y, b.data) == 0;
                for (LtNat32 x = 0; x < w; ++x) {
                    const double k = 1 - a.data[4 * x + 3];
                    // White is 1, so without a background its share is k itself: a black stroke
                    // with alpha 0.8 leaves 0.2.
                    for (int i = 0; i < 3; ++i)
                        c.data[4 * x + i] = (over ? k * b.data[3 * x + i] : k) + a.data[4 * x + i];
                    // Alpha stays the strokes' own coverage, even though the colour now includes
                    // what lies under them.
                    c.data[4 * x + 3] = a.data[4 * x + 3];
                }
                LiScreenBufferSetScanRGBAFloat(current, y, c.data);
            }
        if (under)
            DestroyBackgroundBuffer(under);
        LiScreenBufferDestroy(accumulation);
        return status;
    }

    LtStatus Render(int) override
    {
        LtMaterial material = EdgeMaterial();
        // SetUp's result decides whether anything is drawn, but the lines below run either way,
        // since it may have changed the material before failing.
        LtStatus status = SetUp(material) ? kRlSketchFailed : Draw();
        PutBack(material, &savedColour);
        PutBack(material, &savedTransparency);
        ControlFlag(kSketchy, false);
        ControlFlag(kWobble, false);
        return status;
    }
};

// ---- "hand drawn" ----------------------------------------------------------------------------

struct SketchHandDrawnEngine final : SketchStyleEngine
{
    double lineColour[3] = {0, 0, 0};
    double lineWidth = 1.0;
    double curliness = 0.5;
    double wobbliness = 0.2;
    double tapering = 1.0;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeFloat, &lineWidth, nullptr};
        params[1] = {1, LtTypeColour, lineColour, nullptr};
        params[2] = {2, LtTypeFloat, &wobbliness, nullptr};
        params[3] = {3, LtTypeFloat, &curliness, nullptr};
        params[4] = {4, LtTypeFloat, &tapering, nullptr};
        return params;
    }
    RlSketchParameter params[5];

    LtStatus Render(int mode) override
    {
        LtMaterial material = EdgeMaterial();
        LtShader plain = material ? Plain(kColourClass, lineColour) : nullptr;
        if (!plain)
            return kRlSketchFailed;
        Give(material, plain);
        const double d = SceneDiagonal();
        // As in the rough pencil, the width is a share of the full resolution and not of the
        // sub-image.
        LineSize(lineWidth, ResolutionWidth());
        ControlReal(kMinStroke, 0.5, LtTypeDouble);
        ControlFlag(kWobble, true);
        // Amplitude and interval are small shares of the diagonal: the default wobbliness 0.2
        // gives 0.004 of it, and the interval is 0.003.
        Wobble((1 - curliness + 0.05) * d * 3, 0.02 * d * wobbliness, 0.02 * d * 0.15);
        // Keeps the thinning factor below from reaching 0: the default 1.0 becomes 0.999 and the
        // factor 0.001. The limit is written to the field itself, so the parameter reads back as
        // 0.999 after a render.
        if (tapering > 0.999)
            tapering = 0.999;
        ControlFlag(kSketchy, true);
        ControlReal(kThinMul, 1 - tapering);
        const LtStatus status = Run(mode == 1 ? kNprFull : kNprPreview);
        // Both flags were turned on for this style alone and go off even when the run failed, so
        // the next style does not inherit them.
        ControlFlag(kSketchy, false);
        ControlFlag(kWobble, false);
        return status;
    }
};

} // namespace

SketchStyleEngine *RlSketchEngineCreateMosaic(void)
{
    // Running out of memory gives null and not an exception, which is how a factory reports that
    // it could not make its engine.
    return new (std::nothrow) SketchMosaicEngine();
}

SketchStyleEngine *RlSketchEngineCreateSoftPencil(void)
{
    return new (std::nothrow) SketchSoftPencilEngine();
}

SketchStyleEngine *RlSketchEngineCreateContour(void)
{
    return new (std::nothrow) SketchContourEngine();
}

SketchStyleEngine *RlSketchEngineCreateRoughPencil(void)
{
    return new (std::nothrow) SketchRoughPencilEngine();
}

SketchStyleEngine *RlSketchEngineCreateHandDrawn(void)
{
    return new (std::nothrow) SketchHandDrawnEngine();
}
