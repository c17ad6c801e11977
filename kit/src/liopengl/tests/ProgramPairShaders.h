// Shaders with Cg function texts for the program pair and Cg material
// tests: a colour with one uniform, a 2D pattern the bake evaluates, a
// wrapped image, a plastic that reads the lights' Diffuse, and Cg texts for
// the light kinds.
#pragma once

#include "LightMaterialShaders.h"
#include "si_slist.h"

#include <cmath>

LI_EXPORT LtStatus rls_gl_wrapped_image_colour(void);

namespace programtest
{

// A 2D colour the bake evaluates: (fract s, fract t, 0.5).
inline LtStatus PatternEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = g->s - std::floor(g->s);
    g->Co[1] = g->t - std::floor(g->t);
    g->Co[2] = 0.5;
    return 0;
}

inline LtStatus WithCgText(LtNat32 shaderClass, const char *name, const char *text)
{
    LtShaderPrototype p = LiShaderPrototypeFindFromName(shaderClass, name);
    if (!p)
        return 2;
    const LtData value = RlDataPointer(const_cast<char *>(text));
    return LiShaderPrototypeSetEntryCode(p, 3, 2, &value);
}

inline LtStatus PairShadersConstruct()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    const LtFunc pattern = reinterpret_cast<LtFunc>(PatternEvaluate);
    LtStatus status = lmtest::LightMaterialShadersConstruct();
    status |= rls_gl_wrapped_image_colour();
    status |= lmtest::Construct({.shaderClass = 0x50001,
                                 .name = "test cg colour",
                                 .uniforms = {{"tint", lmtest::Triple({1, 0.5, 0}, LtTypeColour), 0x200}},
                                 .entries = {{4, reset}}});
    FakeShaderDefinition wrapped{
        .shaderClass = 0x50001, .name = "wrapped image", .entries = {{2, pattern}, {3, pattern}, {4, reset}}};
    wrapped.defaultFlags[0] = 1;
    status |= lmtest::Construct(wrapped);
    FakeShaderDefinition baked = wrapped;
    baked.name = "test cg pattern";
    baked.arguments = {{"texture map resolution low", lmtest::Integer(8)},
                       {"texture map resolution high", lmtest::Integer(8)}};
    status |= lmtest::Construct(baked);
    FakeShaderDefinition plastic{.shaderClass = 0x50002, .name = "test cg plastic", .entries = {{4, reset}}};
    plastic.defaultFlags[7] = 0x40000;
    status |= lmtest::Construct(plastic);
    status |= lmtest::Construct({.shaderClass = 0x50008, .name = "goniometric", .entries = {{4, reset}}});
    status |= WithCgText(0x50001, "test cg colour", "  Co = tint;");
    status |= WithCgText(0x50001, "wrapped image", "  Co = float3(1.0, 1.0, 1.0);");
    status |= WithCgText(0x50001, "test cg pattern", "  Co = float3(0.0, 0.0, 1.0);");
    status |= WithCgText(0x50002, "test cg plastic", "  Co = Co * Diffuse;");
    for (const char *light : {"distant", "point", "spot", "goniometric"})
        status |= WithCgText(0x50008, light, "  Diffuse = Diffuse + float3(0.1, 0.1, 0.1);");
    return status;
}

} // namespace programtest
