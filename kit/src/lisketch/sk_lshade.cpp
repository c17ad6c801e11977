// The line-shade styles: "colour wash", "cartoon", "ink print" and "lines
// and shadow". Each renders the scene with replacement shaders and draws
// the NPR edges into their own buffer, composed over the scene.
#include "sk_engine.h"

#include "licolour.h"
#include "ligeom.h"
#include "limemman.h"
#include "sh_tone.h"
#include "si_light.h"

#include <string_view>

using namespace rlsketch;

namespace
{

// The one control SketchLinesAndShadowEngine::Render clears for its run and then puts back.
constexpr LtNat32 kShadowFlagsControl = 0x50007;

// True only for a colour shader of exactly this name whose "image region" can be read and is not
// zero. A null shader, a failed enquiry or an unreadable argument gives false, and the colour wash
// then replaces the shader with clouds.
bool WrappedImage(LtShader colour)
{
    const char *name = nullptr;
    if (!colour || LiShaderEnquire(colour, nullptr, &name, nullptr, nullptr) != 0 || !name ||
        std::string_view(name) != "ruzez wrapped image")
        return false;
    LtData region{};
    return LiShaderGetArg(colour, "image region", &region) == 0 && region.value.n32 != 0;
}

// ---- "colour wash" ------------------------------------------------------------------

struct SketchColourWashEngine final : SketchLineShadeEngine
{
    LtMaterial *washed = nullptr;
    size_t washedCount = 0;
    RlGenericReference *washList = nullptr;
    LtShader flatReflectance = nullptr;
    double lineWidth = 1.0;
    double lineColour[3] = {0.4, 0.4, 0.4};
    double wash = 0.5;
    double mottling = 0.4;

    // An engine destroyed with an override in force still gives the primitives their original
    // materials back and releases the primitive list.
    ~SketchColourWashEngine() override { RestoreMaterials(); }

    std::span<const RlSketchParameter> Parameters() override
    {
        // The table is refilled on each call and points into this object, so the span is good only
        // while the engine lives. Index 2 is the mottling and index 3 the wash, the reverse of the
        // order the fields are declared in.
        params[0] = {0, LtTypeFloat, &lineWidth, nullptr};
        params[1] = {1, LtTypeColour, lineColour, nullptr};
        params[2] = {2, LtTypeFloat, &mottling, nullptr};
        params[3] = {3, LtTypeFloat, &wash, nullptr};
        return params;
    }
    RlSketchParameter params[4];

    double LineWidth() override { return lineWidth; }
    LtShader MakeEdgeColourShader() override { return Plain(kColourClass, lineColour); }

    int ConfigureEdges(LtNat32 width, LtNat32 height) override
    {
        if (!SketchLineShadeEngine::ConfigureEdges(width, height))
            return 0;
        // RlSketchPassBegin resets these two controls to false and 1.0 for every pass, so they
        // have to be set again for each render. RlSketchPassEnd puts the host's values back.
        ControlFlag(0x60000A, true);
        ControlReal(0x60000B, 0.05);
        return 1;
    }

    // A washed, mottled "solid clouds" colour derived from the material's
    // average colour.
    LtShader Clouds(LtMaterial m, LtPrimitive primitive)
    {
        LtShader clouds = LiShaderCreate(kColourClass, "solid clouds");
        if (!clouds)
            return nullptr;
        double c[3] = {}, hsv[3] = {};
        LiMaterialGetAverageColour(m, c);
        LiColourRGBFloatToHSV(c, hsv);
        double background[3], cloud[3];
        // A hue of zero or more marks a real colour, of which only the hue is kept. With wash at
        // 0.5, s1 is 0.55, so the background has saturation 0.55 and the clouds 0.11, both at
        // value 0.95. More wash means paler colours.
        if (hsv[0] >= 0) {
            const double s1 = 1 - 0.9 * wash;
            const double b[3] = {hsv[0], s1, 0.95}, k[3] = {hsv[0], 0.2 * s1, 0.95};
            LiColourHSVToRGBFloat(b, background);
            LiColourHSVToRGBFloat(k, cloud);
        } else {
            // A negative hue means a grey, which has no hue to keep. With wash at 0.5, g is 0.75
            // and the clouds are 0.75 + 0.2 * 0.25 = 0.8; at a wash of 1 both become white.
            const double g = 0.5 * wash + 0.5, k = g + 0.2 * (1 - g);
            for (int i = 0; i < 3; ++i) {
                background[i] = g;
                cloud[i] = k;
            }
        }
        SetColour(clouds, "background colour", background);
        SetColour(clouds, "clouds colour", cloud);
        double box[6] = {};
        double l = 0;
        // The box holds a low and a high value for each axis in turn, so l is the length of its
        // diagonal and the pattern grows with the primitive.
        if (LiPrimitiveGetBounds(primitive, box) == 0)
            l = std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                          (box[5] - box[4]) * (box[5] - box[4]));
        // More mottling gives a smaller scale: 0.4 gives 30.5 times the diagonal and 1 gives 0.5
        // times. The 0.01 keeps the factor above zero at full mottling.
        SetReal(clouds, "scale", l * (1 - mottling + 0.01) * 50);
        return clouds;
    }

    // Gives each primitive a changed copy of its material and remembers the original. On success
    // the primitive list stays held, and RestoreMaterials releases it; the empty list and the
    // failure paths release it here, before any primitive has been touched.
    LtStatus OverrideMaterials() override
    {
        // An override still in force is undone first; otherwise its array would be overwritten and
        // the originals lost.
        RestoreMaterials();
        auto *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
        if (!list) {
            LiRenderPrimitiveListRelease();
            return 0;
        }
        size_t count = 0;
        RlGenericReference *node = list;
        // The list may be circular or end in null, so both ends are tested, here and in the loop
        // below.
        do {
            ++count;
            node = node->next;
        } while (node && node != list);
        washed = static_cast<LtMaterial *>(LiAllocate(count * sizeof(LtMaterial)));
        if (!washed) {
            LiRenderPrimitiveListRelease();
            return kRlSketchFailed;
        }
        // One reflectance shader serves all the copies, so it has to outlive them.
        flatReflectance = LiShaderCreate(kReflectanceClass, "constant");
        if (!flatReflectance) {
            LiDeallocate(washed);
            washed = nullptr;
            LiRenderPrimitiveListRelease();
            return kRlSketchFailed;
        }
        washList = list;
        washedCount = 0;
        node = list;
        do {
            auto *primitive = static_cast<LtPrimitive>(node->data);
            LtMaterial m = LiPrimitiveGetMaterial(primitive);
            LtMaterial copy = m ? LiMaterialCopy(m) : LiMaterialCreate();
            // The slot is filled even when the copy failed, which keeps the array in step with the
            // list nodes. Such a primitive keeps its own material, and RestoreMaterials recognises
            // it by finding that same material still in place.
            washed[washedCount++] = m;
            if (copy) {
                // A material with a wrapped image region keeps its own colour shader and only has
                // its reflectance flattened.
                if (!m || !WrappedImage(LiMaterialGetShader(m, kColourClass)))
                    if (LtShader clouds = Clouds(m, primitive)) {
                        LiMaterialSetShader(copy, clouds);
                        LiShaderDecrementReferenceCount(clouds);
                    }
                LiMaterialSetShader(copy, flatReflectance);
                // The array's own reference, taken before the primitive lets go of the original,
                // keeps it alive until RestoreMaterials drops it.
                if (m)
                    LiMaterialIncrementReferenceCount(m);
                LiPrimitiveSetMaterial(primitive, copy);
            }
            node = node->next;
        } while (node && node != list && washedCount < count);
        return 0;
    }

    // Walks the held list alongside the array. Without an override in force it returns at once, so
    // repeated calls do not release the list twice.
    LtStatus RestoreMaterials() override
    {
        if (!washed)
            return 0;
        RlGenericReference *node = washList;
        for (size_t i = 0; i < washedCount && node; ++i, node = node->next) {
            auto *primitive = static_cast<LtPrimitive>(node->data);
            LtMaterial copy = LiPrimitiveGetMaterial(primitive);
            LtMaterial m = washed[i];
            // Equal pointers mean the copy failed and no extra reference was taken, so there is
            // none to drop.
            if (m && copy != m) {
                // The original goes back on the primitive before the array's reference to it is
                // dropped and before the copy is destroyed, so the primitive is not left with a
                // material that has gone.
                LiPrimitiveSetMaterial(primitive, m);
                LiMaterialDecrementReferenceCount(m);
                LiMaterialDestroy(copy);
            }
        }
        LiDeallocate(washed);
        washed = nullptr;
        washedCount = 0;
        washList = nullptr;
        if (flatReflectance)
            LiShaderDestroy(flatReflectance);
        flatReflectance = nullptr;
        // Released last, since the loop above reads the list's nodes.
        LiRenderPrimitiveListRelease();
        return 0;
    }
};

// ---- "cartoon" ------------------------------------------------------------------------

struct SketchCartoonEngine final : SketchLineShadeEngine
{
    double lineColour[3] = {0, 0, 0};
    double lineWidth = 1.0;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeColour, lineColour, nullptr};
        params[1] = {1, LtTypeFloat, &lineWidth, nullptr};
        return params;
    }
    RlSketchParameter params[2];

    LtStatus GetParameter(LtNat32 index, LtData *value) override
    {
        // The null test comes first, so a null value with a bad index gives kRlSketchRefused, not
        // kRlSketchNoArgument. SetParameter keeps the same order.
        if (!value)
            return kRlSketchRefused;
        if (index > 1)
            return kRlSketchNoArgument;
        return SketchLineShadeEngine::GetParameter(index, value);
    }
    LtStatus SetParameter(LtNat32 index, const LtData *value) override
    {
        if (!value)
            return kRlSketchRefused;
        if (index > 1)
            return kRlSketchNoArgument;
        return SketchLineShadeEngine::SetParameter(index, value);
    }

    double LineWidth() override { return lineWidth; }
    LtShader MakeReflectanceShader() override
    {
        LtShader shader = LiShaderCreate(kReflectanceClass, "phong cartoon");
        // The shading keeps its cartoon look but loses the highlight.
        if (shader)
            SetReal(shader, "highlight intensity", 0.0);
        return shader;
    }
    LtShader MakeEdgeColourShader() override { return Plain(kColourClass, lineColour); }
};

// ---- "ink print" ------------------------------------------------------------------------

struct SketchInkPrintEngine final : SketchLineShadeEngine
{
    double inkColour[3] = {0, 0, 0};
    double gapWidth = 1.0;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeColour, inkColour, nullptr};
        params[1] = {1, LtTypeFloat, &gapWidth, nullptr};
        return params;
    }
    RlSketchParameter params[2];

    // The gaps are the edge lines themselves, so the gap width is passed on as the line width. The
    // edges' colour does not matter here, as CompositeEdges reads only their alpha.
    double LineWidth() override { return gapWidth; }
    LtShader MakeColourShader() override { return Plain(kColourClass, inkColour); }
    LtShader MakeReflectanceShader() override { return LiShaderCreate(kReflectanceClass, "constant"); }

    // The ink stays only where there are no edges: the edges show as gaps
    // of paper (the background, or transparent without one).
    int CompositeEdges(LtScreenBuffer edges) override
    {
        LtScreenBuffer current = LiScreenBufferGet();
        LtNat32 rectangle[4] = {}, w = 0, h = 0;
        if (!current || !SubImage(rectangle, &w, &h))
            return 0;
        // The width is widened to size_t before the multiplication, so the product is not worked
        // out in 32 bits.
        Scanline d(size_t{w} * 4), e(size_t{w} * 4);
        if (!d || !e)
            return 0;
        LtScreenBuffer background = nullptr;
        if (LiBackgroundGet()) {
            background = CreateBackgroundBuffer();
            // A background that cannot be made or rendered is not an error: the gaps then come out
            // as they do without one.
            if (background && RenderBackgroundInto(background) != 0) {
                DestroyBackgroundBuffer(background);
                background = nullptr;
            }
        }
        // Without a background a single element is allocated, so a failed b matters only when a
        // background exists.
        Scanline b(background ? size_t{w} * 3 : 1);
        if (!b && background) {
            DestroyBackgroundBuffer(background);
            background = nullptr;
        }
        for (LtNat32 y = 0; y < h; ++y) {
            if (LiScreenBufferGetScanRGBAFloat(current, y, d.data) != 0 ||
                LiScreenBufferGetScanRGBAFloat(edges, y, e.data) != 0)
                continue;
            // Decided for each row: a background row that cannot be read is treated as no
            // background for that row alone.
            const bool under = background && LiScreenBufferGetScanRGBFloat(background, y, b.data) == 0;
            for (LtNat32 x = 0; x < w; ++x) {
                const double a = e.data[4 * x + 3];
                // With edge alpha 0.25, ink 0 and background 1, the pixel becomes 0.25. Without a
                // background an ink of 0.8 fades to 0.6, and in both cases an alpha of 1 falls to
                // 0.75.
                for (int c = 0; c < 3; ++c)
                    d.data[4 * x + c] = under ? a * b.data[3 * x + c] + (1 - a) * d.data[4 * x + c]
                                              : (1 - a) * d.data[4 * x + c];
                d.data[4 * x + 3] *= 1 - a;
            }
            LiScreenBufferSetScanRGBAFloat(current, y, d.data);
        }
        if (background)
            DestroyBackgroundBuffer(background);
        return 1;
    }
};

// ---- "lines and shadow" -------------------------------------------------------------------

struct SketchLinesAndShadowEngine final : SketchLineShadeEngine
{
    double lineColour[3] = {0, 0, 0};
    double shadowColour[3] = {0, 0, 0};
    double lineWidth = 0.5;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeColour, lineColour, nullptr};
        params[1] = {1, LtTypeFloat, &lineWidth, nullptr};
        params[2] = {2, LtTypeColour, shadowColour, nullptr};
        return params;
    }
    RlSketchParameter params[3];

    double LineWidth() override { return lineWidth; }
    // Surfaces are plain white, so the tone comes from the "shadow" reflectance and the lines
    // drawn over it.
    LtShader MakeColourShader() override
    {
        const double white[3] = {1, 1, 1};
        return Plain(kColourClass, white);
    }
    LtShader MakeReflectanceShader() override
    {
        LtShader shader = LiShaderCreate(kReflectanceClass, "shadow");
        if (shader) {
            SetColour(shader, "shadow colour", shadowColour);
            // The shader is given the light list as it stands when the shader is made.
            SetPointer(shader, "light list", LiLightListGet());
        }
        return shader;
    }
    LtShader MakeEdgeColourShader() override { return Plain(kColourClass, lineColour); }

    LtStatus Render(int mode) override
    {
        // The control is cleared only around the base render and put back whatever status the
        // render returns. If it could not be read, no value is written back.
        LtData saved{};
        const bool read = LiControlGet(kShadowFlagsControl, &saved) == 0;
        const LtData none = RlDataNat32(0, LtTypeBitfield);
        LiControlSet(kShadowFlagsControl, &none);
        const LtStatus status = SketchLineShadeEngine::Render(mode);
        if (read)
            LiControlSet(kShadowFlagsControl, &saved);
        return status;
    }

    // Applies one set of shaders to all the primitives through the base helper, which reports
    // success as 1. The local shaders are freed whether it worked or not, and undoing the override
    // is left to the base class.
    LtStatus OverrideMaterials() override
    {
        LtShader colour = MakeColourShader(), reflectance = MakeReflectanceShader(),
                 transparency = MakeTransparencyShader();
        const int done = OverridePrimitiveMaterials(colour, reflectance, transparency, nullptr, 1);
        FreeShader(colour);
        FreeShader(reflectance);
        FreeShader(transparency);
        return done == 1 ? 0 : kRlSketchFailed;
    }

    // Puts the scene over the background by the scene's own alpha, then the edges over the result.
    // A row that cannot be read from either buffer is left as it was.
    int CompositeEdges(LtScreenBuffer edges) override
    {
        LtScreenBuffer current = LiScreenBufferGet();
        LtNat32 rectangle[4] = {}, w = 0, h = 0;
        if (!current || !SubImage(rectangle, &w, &h))
            return 0;
        Scanline d(size_t{w} * 4), e(size_t{w} * 4);
        if (!d || !e)
            return 0;
        LtScreenBuffer background = nullptr;
        if (LiBackgroundGet()) {
            background = CreateBackgroundBuffer();
            if (background && RenderBackgroundInto(background) != 0) {
                DestroyBackgroundBuffer(background);
                background = nullptr;
            }
        }
        Scanline b(background ? size_t{w} * 3 : 1);
        for (LtNat32 y = 0; y < h; ++y) {
            if (LiScreenBufferGetScanRGBAFloat(current, y, d.data) != 0 ||
                LiScreenBufferGetScanRGBAFloat(edges, y, e.data) != 0)
                continue;
            const bool under = background && b && LiScreenBufferGetScanRGBFloat(background, y, b.data) == 0;
            for (LtNat32 x = 0; x < w; ++x) {
                double *p = d.data + 4 * x;
                const double *q = e.data + 4 * x;
                // This step needs the scene's alpha as rendered, so it comes before the edges are
                // added, which changes p[3]. A scene value of 0.2 at alpha 0.5 over a background
                // of 1 gives 0.6.
                if (under)
                    for (int c = 0; c < 3; ++c)
                        p[c] = p[3] * p[c] + (1 - p[3]) * b.data[3 * x + c];
                const double k = 1 - q[3];
                // The edge colour is added without being multiplied by its alpha, so it is taken
                // as already multiplied. Continuing the example, a black edge of alpha 0.25 gives
                // 0.75 * 0.6 = 0.45, and alpha becomes 0.375 + 0.25 = 0.625.
                for (int c = 0; c < 4; ++c)
                    p[c] = k * p[c] + q[c];
            }
            LiScreenBufferSetScanRGBAFloat(current, y, d.data);
        }
        if (background)
            DestroyBackgroundBuffer(background);
        return 1;
    }
};

} // namespace

// Like the three functions below, returns an engine the caller owns, or null when memory runs out,
// as the allocation does not throw.
SketchStyleEngine *RlSketchEngineCreateColourWash(void)
{
    return new (std::nothrow) SketchColourWashEngine();
}

SketchStyleEngine *RlSketchEngineCreateCartoon(void)
{
    return new (std::nothrow) SketchCartoonEngine();
}

SketchStyleEngine *RlSketchEngineCreateInkPrint(void)
{
    return new (std::nothrow) SketchInkPrintEngine();
}

SketchStyleEngine *RlSketchEngineCreateLinesAndShadow(void)
{
    return new (std::nothrow) SketchLinesAndShadowEngine();
}
