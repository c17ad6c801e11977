// "RLD noise3": three-dimensional gradient noise, its turbulence and its
// roughness for GPU programs, over the 514-entry gradient table.
#include "gl_rtlib.h"

namespace
{

// Extends the gradient noise to three dimensions: x and y are hashed through the table's w, the
// cell's z is added to the four results, and adding 1 to them reaches the four corners of the next
// z layer. The u values belong to the near x side and v to the far one; u.xz and u.yw then pair
// the two y sides of each layer. That makes 14 table reads a call. In rld_rough3 a lattice point,
// whose noise is 0.51, contributes 0.01 per octave.
const char kNoise3Text[] =
    "float rld_noise3(float3 vec)\n"
    "{\n"
    "    float3 s = floor(vec);\n"
    "    float3 b0 = (s < 0.0) * 256.0 + fmod(s, 256.0);\n"
    "    float3 b1 = b0 + 1.0;\n"
    "    float3 r0 = vec - s;\n"
    "    float3 r1 = r0 - 1.0;\n"
    "    float i = texRECT(rld_noise3_LUT, float2(b0.x, 1.0)).w;\n"
    "    float j = texRECT(rld_noise3_LUT, float2(b1.x, 1.0)).w;\n"
    "    float4 a = float4(texRECT(rld_noise3_LUT, float2(i + b0.y, 1.0)).w,\n"
    "                      texRECT(rld_noise3_LUT, float2(j + b0.y, 1.0)).w,\n"
    "                      texRECT(rld_noise3_LUT, float2(i + b1.y, 1.0)).w,\n"
    "                      texRECT(rld_noise3_LUT, float2(j + b1.y, 1.0)).w) + b0.z;\n"
    "    float4 u, v;\n"
    "    u.x = dot(texRECT(rld_noise3_LUT, float2(a.x, 1.0)).xyz, r0);\n"
    "    v.x = dot(texRECT(rld_noise3_LUT, float2(a.y, 1.0)).xyz, float3(r1.x, r0.y, r0.z));\n"
    "    u.y = dot(texRECT(rld_noise3_LUT, float2(a.z, 1.0)).xyz, float3(r0.x, r1.y, r0.z));\n"
    "    v.y = dot(texRECT(rld_noise3_LUT, float2(a.w, 1.0)).xyz, float3(r1.x, r1.y, r0.z));\n"
    "    a = a + 1.0;\n"
    "    u.z = dot(texRECT(rld_noise3_LUT, float2(a.x, 1.0)).xyz, float3(r0.x, r0.y, r1.z));\n"
    "    v.z = dot(texRECT(rld_noise3_LUT, float2(a.y, 1.0)).xyz, float3(r1.x, r0.y, r1.z));\n"
    "    u.w = dot(texRECT(rld_noise3_LUT, float2(a.z, 1.0)).xyz, float3(r0.x, r1.y, r1.z));\n"
    "    v.w = dot(texRECT(rld_noise3_LUT, float2(a.w, 1.0)).xyz, r1);\n"
    "    float3 w = r0 * r0 * (3.0 - 2.0 * r0);\n"
    "    u = lerp(u, v, w.x);\n"
    "    u.xy = lerp(u.xz, u.yw, w.y);\n"
    "    return (lerp(u.x, u.y, w.z) + 0.60) * 0.85;\n"
    "}\n"
    "float rld_turbulence3(float3 point, float4 details)\n"
    "{\n"
    "    float4 t;\n"
    "    t.x = rld_noise3(point);\n"
    "    t.y = rld_noise3(2.0 * point);\n"
    "    t.z = rld_noise3(4.0 * point);\n"
    "    t.w = (t.x + t.z) / 2.0;\n"
    "    return dot(t, details);\n"
    "}\n"
    "float rld_rough3(float3 point, float4 details)\n"
    "{\n"
    "    float4 t;\n"
    "    t.x = abs(rld_noise3(point) - 0.5);\n"
    "    t.y = abs(rld_noise3(2.0 * point) - 0.5);\n"
    "    t.z = abs(rld_noise3(4.0 * point) - 0.5);\n"
    "    t.w = (t.x + t.z) / 2.0;\n"
    "    return dot(t, details);\n"
    "}\n";

} // namespace

// Gives "RLD noise" the text to which it appends its own functions. They call rld_noise3 by name,
// so renaming that function breaks them too. The array is static and the caller must not free it.
const char *RlRtNoise3Text()
{
    return kNoise3Text;
}

LI_EXPORT LtStatus rls_RLD_noise3_rtlib(void)
{
    // Name and table are the same as those "RLD noise" passes, since both texts contain the same
    // reads of rld_noise3_LUT.
    return RlRtLibraryConstruct(0, {"RLD noise3", kNoise3Text, "rld_noise3_LUT", RlRtGradientTable,
                                    kRlRtGradientEntries, 1, 1, 0, false});
}
