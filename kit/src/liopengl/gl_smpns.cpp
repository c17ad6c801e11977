// "RLD simple noise": one lattice gradient per cell in three and two
// dimensions for GPU programs, over the 256-entry gradient table.
#include "gl_rtlib.h"

namespace
{

// Each lookup's w, added to the next cell coordinate and wrapped, picks the next entry: z, y, then
// x. One more w picks the gradient, whose xyz is dotted with the offset in the cell. No
// neighbouring cells are blended, so values can jump at cell borders. fmod keeps the sign of x,
// hence the added 256: -3 becomes 253.
const char kText[] =
    "float rld_simple_wrap(float x)\n"
    "{\n"
    "    return x < 0.0 ? 256.0 + fmod(x, 256.0) : fmod(x, 256.0);\n"
    "}\n"
    "float rld_simple_noise3(float3 p)\n"
    "{\n"
    "    float3 i = floor(p);\n"
    "    float3 f = p - i;\n"
    "    float x = rld_simple_wrap(i.z);\n"
    "    x = rld_simple_wrap(i.y + texRECT(rld_simple_noise_LUT, float2(x, 1.0)).w);\n"
    "    x = rld_simple_wrap(i.x + texRECT(rld_simple_noise_LUT, float2(x, 1.0)).w);\n"
    "    x = texRECT(rld_simple_noise_LUT, float2(x, 1.0)).w;\n"
    "    return dot(texRECT(rld_simple_noise_LUT, float2(x, 1.0)).xyz, f);\n"
    "}\n"
    "float rld_simple_noise2(float2 p)\n"
    "{\n"
    "    float2 f = p - floor(p);\n"
    "    float y = rld_simple_wrap(floor(p.y) + 252.0);\n"
    "    float x = rld_simple_wrap(floor(p.x) + texRECT(rld_simple_noise_LUT, float2(y, 1.0)).w);\n"
    "    x = texRECT(rld_simple_noise_LUT, float2(x, 1.0)).w;\n"
    "    return 0.4 * dot(texRECT(rld_simple_noise_LUT, float2(x, 1.0)).xy, f);\n"
    "}\n";

} // namespace

LI_EXPORT LtStatus rls_RLD_simple_noise_rtlib(void)
{
    // The sampler name must match the one in the text, and 256 is the period the text wraps to.
    return RlRtLibraryConstruct(
        5, {"RLD simple noise", kText, "rld_simple_noise_LUT", RlRtPerlinTable, 256, 1, 1, 0, false});
}
