// "ambient": a constant colour added to every point's ambient term. It
// gives no illumination sample: the kit sums the colours of the ambient
// lights of every light group that is on into the shading thread's
// ambient colour.
#include "st_light.h"

namespace
{

enum : LtNat32
{
    kColour,
    kIntensity,
};
constexpr LtNat32 kColourUniform = 0;

LtStatus Prepare(void *data)
{
    double colour[3];
    RlStColour(data, kColour, colour);
    const double k = RlStReal(data, kIntensity);
    for (double &c : colour)
        c *= k;
    RlStSetTriple(data, kColourUniform, LtTypeColour, colour);
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | kRlStAmbientMask);
    if (LtGenericLight l = RlStLightOfData(data).record)
        for (int i = 0; i < 3; ++i)
            l->ambientColour[i] = colour[i];
    return 0;
}

} // namespace

LtStatus rls_ambient_light(void)
{
    static const RlStArgument kArguments[] = {
        RlStLightColourArgument(23),
        {.kind = RlStKind::Clone, .id = 10017, .newId = 24, .fallback = RlDataReal(0.1, LtTypeFloat)},
        RlStLightIntensityOlder(25, 0.1, true),
    };
    static const RlStHistory kHistories[] = {{1, 2}};
    static const RlStUniform kUniforms[] = {{"Colour", LtTypeColour, 0x700}};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "ambient",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = Prepare,
        .gpuText = "Ambient += Colour;",
        .lightData = kRlStAmbientData,
    });
}
