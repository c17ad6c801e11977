// "RLD simple noise2": two-dimensional noise read from a table of the
// kit's own noise at the corners of 256 x 256 cells (tiling with a period
// of 256 cells), with its turbulence, a fractal curve and its roughness
// for GPU programs.
#include "gl_rtlib.h"

namespace
{

// The remainder of vec by 15 lies strictly between -15 and 15, so b stays between 0 and 255,
// inside the table. One texel holds all four corners: x to y and z to w are blended by f.x, then
// the two results by f.y. For vec (1, 0), b is (136, 127.5) and f is (0, 0.5), giving the mean of
// t.x and t.z. The other functions weight scales 1, 2 and 4 by "details", whose fourth weight goes
// to the mean of the first and third. The curve shifts y by pi so that its two outputs differ.
const char kText[] = "float rld_snoise2(float2 vec)\n"
                     "{\n"
                     "    float2 b = fmod(vec, 15.0) * 8.5 + 127.5;\n"
                     "    float2 f = frac(b);\n"
                     "    float4 t = texRECT(rld_snoise2_LUT, b);\n"
                     "    float2 e = lerp(t.xz, t.yw, f.x);\n"
                     "    return lerp(e.x, e.y, f.y);\n"
                     "}\n"
                     "float rld_sturbulence2(float2 point, float4 details)\n"
                     "{\n"
                     "    float4 t;\n"
                     "    t.x = rld_snoise2(point);\n"
                     "    t.y = rld_snoise2(2.0 * point);\n"
                     "    t.z = rld_snoise2(4.0 * point);\n"
                     "    t.w = (t.x + t.z) / 2.0;\n"
                     "    return dot(t, details);\n"
                     "}\n"
                     "float2 rld_fractalcurve(float2 point, float4 details)\n"
                     "{\n"
                     "    float4 x, y;\n"
                     "    float2 p = point;\n"
                     "    x.x = rld_snoise2(p);\n"
                     "    y.x = rld_snoise2(float2(p.x, p.y + 3.14159265358979323846));\n"
                     "    p = 2.0 * p;\n"
                     "    x.y = rld_snoise2(p);\n"
                     "    y.y = rld_snoise2(float2(p.x, p.y + 3.14159265358979323846));\n"
                     "    p = 2.0 * p;\n"
                     "    x.z = rld_snoise2(p);\n"
                     "    y.z = rld_snoise2(float2(p.x, p.y + 3.14159265358979323846));\n"
                     "    x.w = (x.x + x.z) / 2.0;\n"
                     "    y.w = (y.x + y.z) / 2.0;\n"
                     "    return float2(dot(x, details), dot(y, details));\n"
                     "}\n"
                     "float rld_srough2(float2 point, float4 details)\n"
                     "{\n"
                     "    float4 t;\n"
                     "    t.x = abs(rld_snoise2(point) - 0.5);\n"
                     "    t.y = abs(rld_snoise2(2.0 * point) - 0.5);\n"
                     "    t.z = abs(rld_snoise2(4.0 * point) - 0.5);\n"
                     "    t.w = (t.x + t.z) / 2.0;\n"
                     "    return dot(t, details);\n"
                     "}\n";

} // namespace

LI_EXPORT LtStatus rls_RLD_simple_noise2_rtlib(void)
{
    // No table is passed, unlike the gradient noises; the 256 x 256 size covers the coordinates
    // the text can form.
    return RlRtLibraryConstruct(
        6, {"RLD simple noise2", kText, "rld_snoise2_LUT", nullptr, 256, 256, 1, 0, true});
}
