// "RLD perlin noise": Perlin's lattice noise in three, two and one
// dimensions for GPU programs, over the 256-entry gradient table.
#include "gl_rtlib.h"

namespace
{

// Evaluates lattice noise by hashing each of a cell's eight corners separately in GLATTICE: z,
// then y, then x are added to the table's w and wrapped, so -3 becomes 253 and 300 becomes 44.
// Each corner costs four table reads, 32 for a call of rld_perlin3. The two- and one-dimensional
// forms fix the other coordinates at 0, which makes their blend weights 0 but still evaluates all
// eight corners. A lattice point gives 0.51, as all its raw contributions vanish.
const char kText[] =
    "float rld_perlin_wrap(float x)\n"
    "{\n"
    "    return x < 0.0 ? 256.0 + fmod(x, 256.0) : fmod(x, 256.0);\n"
    "}\n"
    "float GLATTICE(float ix, float iy, float iz, float fx, float fy, float fz)\n"
    "{\n"
    "    float x = rld_perlin_wrap(iz);\n"
    "    x = rld_perlin_wrap(iy + texRECT(rld_perlin_noise_LUT, float2(x, 1.0)).w);\n"
    "    x = rld_perlin_wrap(ix + texRECT(rld_perlin_noise_LUT, float2(x, 1.0)).w);\n"
    "    x = texRECT(rld_perlin_noise_LUT, float2(x, 1.0)).w;\n"
    "    return dot(texRECT(rld_perlin_noise_LUT, float2(x, 1.0)).xyz, float3(fx, fy, fz));\n"
    "}\n"
    "float rld_perlin3(float3 p)\n"
    "{\n"
    "    float3 i = floor(p);\n"
    "    float3 f0 = p - i;\n"
    "    float3 f1 = f0 - 1.0;\n"
    "    float3 w = f0 * f0 * (3.0 - 2.0 * f0);\n"
    "    float a = lerp(GLATTICE(i.x, i.y, i.z, f0.x, f0.y, f0.z),\n"
    "                   GLATTICE(i.x + 1.0, i.y, i.z, f1.x, f0.y, f0.z), w.x);\n"
    "    float b = lerp(GLATTICE(i.x, i.y + 1.0, i.z, f0.x, f1.y, f0.z),\n"
    "                   GLATTICE(i.x + 1.0, i.y + 1.0, i.z, f1.x, f1.y, f0.z), w.x);\n"
    "    float c = lerp(GLATTICE(i.x, i.y, i.z + 1.0, f0.x, f0.y, f1.z),\n"
    "                   GLATTICE(i.x + 1.0, i.y, i.z + 1.0, f1.x, f0.y, f1.z), w.x);\n"
    "    float d = lerp(GLATTICE(i.x, i.y + 1.0, i.z + 1.0, f0.x, f1.y, f1.z),\n"
    "                   GLATTICE(i.x + 1.0, i.y + 1.0, i.z + 1.0, f1.x, f1.y, f1.z), w.x);\n"
    "    return (lerp(lerp(a, b, w.y), lerp(c, d, w.y), w.z) + 0.60) * 0.85;\n"
    "}\n"
    "float rld_perlin2(float2 p)\n"
    "{\n"
    "    return rld_perlin3(float3(p.x, p.y, 0.0));\n"
    "}\n"
    "float rld_perlin1(float p)\n"
    "{\n"
    "    return rld_perlin3(float3(p, 0.0, 0.0));\n"
    "}\n";

} // namespace

LI_EXPORT LtStatus rls_RLD_perlin_noise_rtlib(void)
{
    // The 256 entries match the period in rld_perlin_wrap; a table of another length needs the
    // constants in the text changed as well.
    return RlRtLibraryConstruct(
        4, {"RLD perlin noise", kText, "rld_perlin_noise_LUT", RlRtPerlinTable, 256, 1, 1, 0, false});
}
