// "RLD noise": three-, two- and one-dimensional gradient noise for GPU
// programs, all over the three-dimensional noise of "RLD noise3".
#include "gl_rtlib.h"

#include <string>

LI_EXPORT LtStatus rls_RLD_noise_rtlib(void)
{
    static const std::string text = std::string(RlRtNoise3Text()) +
                                    "float rld_noise2(float2 p)\n"
                                    "{\n"
                                    "    return rld_noise3(float3(p.x, p.y, 0.0));\n"
                                    "}\n"
                                    "float rld_noise1(float p)\n"
                                    "{\n"
                                    "    return rld_noise3(float3(p, 0.0, 0.0));\n"
                                    "}\n";
    return RlRtLibraryConstruct(2, {"RLD noise", text.c_str(), "rld_noise3_LUT", RlRtGradientTable,
                                    kRlRtGradientEntries, 1, 1, 0, false});
}
