// "RLD wood": the wood pattern of GPU programs: rings around an axis
// disturbed by the wood noise (the three-dimensional gradient noise over
// its own table, "rld_wood3_LUT"), with grain, reading the object position
// P and writing the colour Co.
#include "gl_rtlib.h"

#include <string>

namespace
{

std::string Renamed(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const char kWood[] =
    "void rld_wood(float4 Param0, float4 Param1, float3 Param2, float4 Param3, float4 Param4,\n"
    "              float3 Param5, float4 Param6, float3 Param7, float3 Param8, float3 Param9,\n"
    "              float3 Param10)\n"
    "{\n"
    "    float3 d = P - Param9;\n"
    "    float l = dot(d, Param2);\n"
    "    float3 g = d;\n"
    "    float r = sqrt(max(dot(d, d) - l * l, 0.0));\n"
    "    d = 0.09 * Param3.x * (d - l * (1.0 - 0.5) * Param2);\n"
    "    r = r * Param3.x + rld_woodnoise(d) * Param1.x * 33.0;\n"
    "    d = (g + (-l * (1.0 - 10.0 * Param3.y)) * Param2) * Param6.y;\n"
    "    r = r + Param1.z * (2.0 * rld_woodnoise(d) - 1.0);\n"
    "    r = fmod(r, 1.0);\n"
    "    if (r < 0.0)\n"
    "        r = r + 1.0;\n"
    "    r = smoothstep(Param3.w, Param4.x, r) * (1.0 - smoothstep(Param3.z, 1.0, r));\n"
    "    Co = lerp(Param7, Param8, r);\n"
    "    g = (-(1.0 - 0.15) * l * Param2 + g) * Param6.y;\n"
    "    r = min(max(rld_woodnoise(g) - 0.5, 0.0) * 2.0 * Param1.y, 1.0);\n"
    "    Co = lerp(Co, Param10, r);\n"
    "}\n";

} // namespace

LI_EXPORT LtStatus rls_RLD_wood_rtlib(void)
{
    // The wood noise is the noise3 function over the wood's table; its
    // turbulence and roughness are not part of the wood.
    static const std::string text = [] {
        std::string noise = RlRtNoise3Text();
        noise = noise.substr(0, noise.find("float rld_turbulence3"));
        noise = Renamed(Renamed(noise, "rld_noise3_LUT", "rld_wood3_LUT"), "rld_noise3", "rld_woodnoise");
        return noise + kWood;
    }();
    // The wood reads P and writes Co.
    constexpr LtNat32 kPositionAndColour = 0x24;
    return RlRtLibraryConstruct(3, {"RLD wood", text.c_str(), "rld_wood3_LUT", RlRtGradientTable,
                                    kRlRtGradientEntries, 1, 1, kPositionAndColour, false});
}
