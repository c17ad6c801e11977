// "RLD noise2": two-dimensional gradient noise and its turbulence for GPU
// programs, over the 514-entry table of two-dimensional gradients.
#include "gl_rtlib.h"

namespace
{

// Supplies the GPU source of rld_noise2 and rld_turbulence2 and registers it with its gradient
// table. Two chained reads of the table's z turn the wrapped cell into an index for each corner;
// the xy gradients found there are dotted with the offsets to the corners and blended with
// smoothstep weights, first in x, then in y. A cell of -3 wraps to 253. The closing scale maps a
// raw 0 to 0.51, so a lattice point such as (2, 5) gives 0.51. The turbulence's fourth term is the
// mean of its first and third.
const char kText[] = "float rld_noise2(float2 vec)\n"
                     "{\n"
                     "    float2 s = floor(vec);\n"
                     "    float2 b0 = (s < 0.0) * 256.0 + fmod(s, 256.0);\n"
                     "    float2 b1 = b0 + 1.0;\n"
                     "    float2 r0 = vec - s;\n"
                     "    float2 r1 = r0 - 1.0;\n"
                     "    float i = texRECT(rld_noise2_LUT, float2(b0.x, 1.0)).z;\n"
                     "    float j = texRECT(rld_noise2_LUT, float2(b1.x, 1.0)).z;\n"
                     "    float4 a = float4(texRECT(rld_noise2_LUT, float2(i + b0.y, 1.0)).z,\n"
                     "                      texRECT(rld_noise2_LUT, float2(j + b0.y, 1.0)).z,\n"
                     "                      texRECT(rld_noise2_LUT, float2(i + b1.y, 1.0)).z,\n"
                     "                      texRECT(rld_noise2_LUT, float2(j + b1.y, 1.0)).z);\n"
                     "    float2 u, v;\n"
                     "    u.x = dot(texRECT(rld_noise2_LUT, float2(a.x, 1.0)).xy, r0);\n"
                     "    v.x = dot(texRECT(rld_noise2_LUT, float2(a.y, 1.0)).xy, float2(r1.x, r0.y));\n"
                     "    u.y = dot(texRECT(rld_noise2_LUT, float2(a.z, 1.0)).xy, float2(r0.x, r1.y));\n"
                     "    v.y = dot(texRECT(rld_noise2_LUT, float2(a.w, 1.0)).xy, r1);\n"
                     "    float2 w = r0 * r0 * (3.0 - 2.0 * r0);\n"
                     "    u = lerp(u, v, w.x);\n"
                     "    return (lerp(u.x, u.y, w.y) + 0.60) * 0.85;\n"
                     "}\n"
                     "float rld_turbulence2(float2 point, float4 details)\n"
                     "{\n"
                     "    float4 t;\n"
                     "    t.x = rld_noise2(point);\n"
                     "    t.y = rld_noise2(2.0 * point);\n"
                     "    t.z = rld_noise2(4.0 * point);\n"
                     "    t.w = (t.x + t.z) / 2.0;\n"
                     "    return dot(t, details);\n"
                     "}\n";

} // namespace

LI_EXPORT LtStatus rls_RLD_noise2_rtlib(void)
{
    // The source reads rld_noise2_LUT without declaring it, so the table name passed here has to
    // stay the same string as in the text.
    return RlRtLibraryConstruct(
        1, {"RLD noise2", kText, "rld_noise2_LUT", RlRtNoise2Table, kRlRtGradientEntries, 1, 0, 0, false});
}
