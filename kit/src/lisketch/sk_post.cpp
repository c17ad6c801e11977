// The post-process styles: "oil painting", "hatch" and "stipple". Each
// renders the scene and redraws it with the "pen" post-process shader,
// then puts the background under the result.
#include "sk_engine.h"

using namespace rlsketch;

namespace
{

// The view's sub-image area, 0 when the view cannot tell.
double Area()
{
    // The sides are widened to double before the product, so a large image cannot overflow 32
    // bits. An answer of 0 turns the mark count computed from it into 0 before Count sees it.
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    return SubImage(rectangle, &w, &h) ? double(w) * double(h) : 0.0;
}

struct SketchOilPaintingEngine final : SketchPostprocessEngine
{
    double markCount = 0.5;
    double markSize = 0.5;
    double markBlend = 0.3;

    std::span<const RlSketchParameter> Parameters() override
    {
        // Each row holds the engine index, the type, a pointer to a real or colour, and a pointer
        // to a flag. The pointers lead into this object, so the table is only good while the
        // engine stays where it is. Index 0 is the size, although the count is declared first.
        params[0] = {0, LtTypeFloat, &markSize, nullptr};
        params[1] = {1, LtTypeFloat, &markCount, nullptr};
        params[2] = {2, LtTypeFloat, &markBlend, nullptr};
        return params;
    }
    RlSketchParameter params[3];

    LtShaderReference *MakePostprocessList() override
    {
        // The depth step goes in ahead of the pen. The other two styles add no such step and set
        // "ignore z" on the pen instead.
        ListBuilder list;
        list.Add(kPostprocessClass, "render depth");
        LtShader pen = list.Add(kPostprocessClass, "pen");
        if (!pen)
            return nullptr;
        const double black[3] = {0, 0, 0};
        // The count grows with the picture's area: at 1000 by 800 and markCount 0.5 it is 800000 *
        // 0.51 * 0.5 = 204000. The added 0.01 keeps marks at markCount 0, here 4000.
        SetInt(pen, "count", Count(Area() * (markCount + 0.01) * 0.5));
        SetInt(pen, "stroke count", 10);
        SetReal(pen, "stroke angle", -45.0);
        SetReal(pen, "stroke angle variance", 45.0);
        SetReal(pen, "stroke variance", 0.5);
        // Over a markSize of 0 to 1 the length runs from 5 to 15 and the width below from 1 to 11,
        // so neither reaches zero. At 0.5 they are 10 and 6.
        SetReal(pen, "stroke length", markSize * 10 + 5);
        SetReal(pen, "stroke length variance", 0.5);
        SetReal(pen, "stroke width", markSize * 10 + 1);
        SetReal(pen, "stroke contrast", 1.0);
        // The factor keeps full blend at 0.95, short of wholly transparent strokes; the default
        // 0.3 gives 0.285.
        SetReal(pen, "stroke transparency", markBlend * 0.95);
        SetColour(pen, "background colour", black);
        SetInt(pen, "stroke quality", antiAliasing ? 4 : 1);
        SetFlag(pen, "mask modelz", false);
        SetFlag(pen, "mask intensity", false);
        SetFlag(pen, "use object colours", true);
        SetFlag(pen, "constant colours", false);
        SetReal(pen, "curve", 1000.0);
        SetReal(pen, "threshold", 1.001);
        SetFlag(pen, "ignore alpha", true);
        return list.Take();
    }
};

struct SketchHatchEngine final : SketchPostprocessEngine
{
    double lineColour[3] = {0, 0, 0};
    double lineDensity = 0.8;
    // The "hatch" shader declares 0.2 for this and hands its value over in Prepare, so 0.0 only
    // holds for an engine that is given no value.
    double wobbliness = 0.0;
    double lineLength = 0.2;
    double lineWidth = 1.0;
    LtNat32 objectColours = 0;

    std::span<const RlSketchParameter> Parameters() override
    {
        // Width comes before colour here, while the shader declares colour first; kHatch in
        // sk_styles.cpp crosses the two. A change of index here needs the same change there.
        params[0] = {0, LtTypeFloat, &lineWidth, nullptr};
        params[1] = {1, LtTypeColour, lineColour, nullptr};
        params[2] = {2, LtTypeFloat, &wobbliness, nullptr};
        params[3] = {3, LtTypeFloat, &lineLength, nullptr};
        params[4] = {4, LtTypeFloat, &lineDensity, nullptr};
        // A flag uses the fourth member, since it is stored as an LtNat32 and not as a real.
        params[5] = {5, LtTypeBoolean, nullptr, &objectColours};
        return params;
    }
    RlSketchParameter params[6];

    LtShaderReference *MakePostprocessList() override
    {
        ListBuilder list;
        LtShader pen = list.Add(kPostprocessClass, "pen");
        if (!pen)
            return nullptr;
        const double black[3] = {0, 0, 0};
        SetInt(pen, "stroke count", 10);
        // One value drives three variances. At 0.2 they are 0.2, an angle variance of 18 and a
        // length variance of 0.16; at 0 all three vanish and the strokes come out regular.
        SetReal(pen, "stroke variance", wobbliness);
        SetReal(pen, "stroke angle variance", wobbliness * 90);
        // The length runs from 5 at lineLength 0 to 30 at 1; the default 0.2 gives 10.
        SetReal(pen, "stroke length", 25 * lineLength + 5);
        SetReal(pen, "stroke length variance", wobbliness * 0.8);
        SetReal(pen, "stroke width", lineWidth);
        SetReal(pen, "stroke angle", -45.0);
        SetReal(pen, "stroke contrast", 1.0);
        SetReal(pen, "stroke transparency", 0.0);
        SetColour(pen, "stroke colour", lineColour);
        SetInt(pen, "stroke quality", antiAliasing ? 4 : 1);
        SetFlag(pen, "mask modelz", false);
        // At 1000 by 800 and density 0.8 this is 0.81 * 800000 * 0.3 = 194400 strokes. The 0.01
        // leaves some strokes at density 0.
        SetInt(pen, "count", Count((lineDensity + 0.01) * Area() * 0.3));
        SetReal(pen, "threshold", 1.0);
        SetReal(pen, "curve", 1.0);
        SetColour(pen, "background colour", black);
        SetFlag(pen, "mask intensity", true);
        SetFlag(pen, "use object colours", objectColours != 0);
        SetFlag(pen, "constant colours", false);
        SetFlag(pen, "ignore z", true);
        return list.Take();
    }
};

struct SketchStippleEngine final : SketchPostprocessEngine
{
    double dotColour[3] = {0, 0, 0};
    double dotCount = 0.8;
    LtNat32 objectColours = 0;

    std::span<const RlSketchParameter> Parameters() override
    {
        params[0] = {0, LtTypeColour, dotColour, nullptr};
        params[1] = {1, LtTypeFloat, &dotCount, nullptr};
        params[2] = {2, LtTypeBoolean, nullptr, &objectColours};
        return params;
    }
    RlSketchParameter params[3];

    // The flag reads back as a real, 0.0 or 1.0.
    LtStatus GetParameter(LtNat32 index, LtData *value) override
    {
        // Only reading is special: the table still declares index 2 as a Boolean. A null value
        // falls through to the base class.
        if (index == 2 && value) {
            *value = RlDataReal(objectColours ? 1.0 : 0.0, LtTypeFloat);
            return 0;
        }
        return SketchPostprocessEngine::GetParameter(index, value);
    }

    LtShaderReference *MakePostprocessList() override
    {
        ListBuilder list;
        LtShader pen = list.Add(kPostprocessClass, "pen");
        if (!pen)
            return nullptr;
        const double black[3] = {0, 0, 0};
        // The default 0.8 asks for 0.85 * 4 = 3.4 dots per pixel of area, and 0 still asks for
        // 0.2.
        SetInt(pen, "count", Count(Area() * (dotCount + 0.05) * 4));
        SetColour(pen, "stroke colour", dotColour);
        // Length and width are equal, which makes the stroke a dot.
        SetReal(pen, "stroke length", 1.0);
        SetReal(pen, "stroke width", 1.0);
        SetInt(pen, "stroke quality", antiAliasing ? 4 : 1);
        SetReal(pen, "threshold", 0.9);
        SetReal(pen, "curve", 1.0);
        SetColour(pen, "background colour", black);
        SetFlag(pen, "use object colours", objectColours != 0);
        SetFlag(pen, "ignore z", true);
        return list.Take();
    }
};

} // namespace

// Each of the three factories answers null when memory runs out, instead of throwing. The caller
// owns the engine; the style shaders give it up through RlSketchEngineDestroy in End.
SketchStyleEngine *RlSketchEngineCreateOilPainting(void)
{
    return new (std::nothrow) SketchOilPaintingEngine();
}

SketchStyleEngine *RlSketchEngineCreateHatch(void)
{
    return new (std::nothrow) SketchHatchEngine();
}

SketchStyleEngine *RlSketchEngineCreateStipple(void)
{
    return new (std::nothrow) SketchStippleEngine();
}
