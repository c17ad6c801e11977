// "3band mphong": a cartoon reflectance that replaces the surface colour
// with one of three flat colours, chosen channel by channel by the diffuse
// light, with smooth steps between the bands. Band 3 is the darkest.
#include "np_state.h"

#include "np_cartoon.h"
#include "si_utils.h"
#include "st_refl.h"

namespace
{

enum : LtNat32
{
    kBand1Colour,
    kBand2Max,
    kBand2Smooth,
    kBand2Colour,
    kBand3Max,
    kBand3Smooth,
    kBand3Colour,
};
enum : LtNat32
{
    kA0,
    kA1,
    kB0,
    kB1,
    kScale3,
    kScale2,
    kScale1,
    kColour3,
    kColour2,
    kColour1,
};

LtStatus Prepare(void *data)
{
    const double max3 = RlStReal(data, kBand3Max), smooth3 = RlStReal(data, kBand3Smooth);
    const double max2 = RlStReal(data, kBand2Max), smooth2 = RlStReal(data, kBand2Smooth);
    RlStSetReal(data, kRlStUniform, kA0, std::max(0.0, max3 - smooth3 / 2));
    RlStSetReal(data, kRlStUniform, kA1, max3 + smooth3 / 2);
    RlStSetReal(data, kRlStUniform, kB0, max3 + max2 - smooth2 / 2);
    RlStSetReal(data, kRlStUniform, kB1, std::min(1.0, max3 + max2 + smooth2 / 2));
    for (LtNat32 scale : {kScale3, kScale2, kScale1})
        RlStSetReal(data, kRlStUniform, scale, 1.0);
    const LtNat32 from[3] = {kBand3Colour, kBand2Colour, kBand1Colour},
                  to[3] = {kColour3, kColour2, kColour1};
    for (int i = 0; i < 3; ++i) {
        double c[3];
        RlStColour(data, from[i], c);
        RlStSetTriple(data, to[i], LtTypeColour, c);
    }
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double d[3] = {0, 0, 0}, band3[3], band2[3], band1[3];
    LiDiffuseTerm(d);
    RlStUniformTriple(data, kColour3, band3);
    RlStUniformTriple(data, kColour2, band2);
    RlStUniformTriple(data, kColour1, band1);
    const double s3 = RlStUniformReal(data, kScale3), s2 = RlStUniformReal(data, kScale2),
                 s1 = RlStUniformReal(data, kScale1);
    const double a0 = RlStUniformReal(data, kA0), a1 = RlStUniformReal(data, kA1),
                 b0 = RlStUniformReal(data, kB0), b1 = RlStUniformReal(data, kB1);
    for (int k = 0; k < 3; ++k) {
        const double c3 = band3[k] * s3, c2 = band2[k] * s2, c1 = band1[k] * s1;
        if (d[k] <= a0) {
            g->Co[k] = c3;
        } else if (d[k] < a1) {
            const double s = LiSmoothStep(a0, a1, d[k]);
            g->Co[k] = (1 - s) * c3 + s * c2;
        } else if (d[k] <= b0) {
            g->Co[k] = c2;
        } else if (d[k] < b1) {
            const double s = LiSmoothStep(b0, b1, d[k]);
            g->Co[k] = (1 - s) * c2 + s * c1;
        } else {
            g->Co[k] = c1;
        }
    }
    return 0;
}

} // namespace

LtStatus RlNPRThreeBandConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRWhiteArgument(23, "band1 colour"),
        RlNPRRealArgument(24, "band2 max", 0.15),
        RlNPRRealArgument(25, "band2 smooth", 0.05),
        RlNPRWhiteArgument(26, "band2 colour"),
        RlNPRRealArgument(27, "band3 max", 0.15),
        RlNPRRealArgument(28, "band3 smooth", 0.05),
        RlNPRWhiteArgument(29, "band3 colour"),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    static const RlStUniform kUniforms[] = {
        {"a0", LtTypeFloat, 0},
        {"a1", LtTypeFloat, 0},
        {"b0", LtTypeFloat, 0},
        {"b1", LtTypeFloat, 0},
        {"band3 scale", LtTypeFloat, 0},
        {"band2 scale", LtTypeFloat, 0},
        {"band1 scale", LtTypeFloat, 0},
        {"band3 colour", LtTypeColour, 0},
        {"band2 colour", LtTypeColour, 0},
        {"band1 colour", LtTypeColour, 0},
    };
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "3band mphong",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
