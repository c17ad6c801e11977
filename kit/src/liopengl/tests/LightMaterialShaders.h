// The test prototypes of the material and light tests and of their fuzz
// target: light shaders of every kind the renderer reads, "glass", a generic
// reflectance, "surface brightness", a colour and two uniform
// transparencies, each with arguments that the caller sets.
#pragma once

#include "FakeShaderConstructors.h"
#include "lishader.h"

#include <array>
#include <vector>

namespace lmtest
{

using Rgb = std::array<double, 3>;

inline LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}
inline LtData Triple(const Rgb &v, LtNat32 type)
{
    LtData d{};
    d.type = type;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = v[i];
    return d;
}
inline LtData Integer(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// The colour entry of "test colour": Co is the shader's first argument.
inline LtStatus TestColourEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData c{};
    if (RlShaderDataGetItem(data, 1, 0, &c) == 0)
        for (int i = 0; i < 3; ++i)
            g->Co[i] = c.value.v[i];
    return 0;
}
// The transparency entry of "test opacity": the globals' alpha is the
// shader's "opacity", its transparency colour one minus it.
inline LtStatus TestOpacityEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData a{};
    if (RlShaderDataGetItem(data, 1, 0, &a) == 0) {
        g->alpha = a.value.d;
        g->To[0] = g->To[1] = g->To[2] = 1 - a.value.d;
    }
    return 0;
}
inline LtStatus Nothing(void *)
{
    return 0;
}

// The transparency entry of "test tint": a coloured transparency whose
// colour is one minus the shader's "opacity" and whose scalar says opaque,
// so that only the colour gives its opacity.
inline LtStatus TestTintEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData a{};
    if (RlShaderDataGetItem(data, 1, 0, &a) == 0) {
        g->alpha = 1;
        g->To[0] = g->To[1] = g->To[2] = 1 - a.value.d;
    }
    return 0;
}

// The transparency entry of "test broken": it fails as a shader given bad
// arguments does.
inline LtStatus TestBrokenEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0x20000012;
}

// Registers a prototype unless the kit has one of that class and name.
inline LtStatus Construct(const FakeShaderDefinition &definition)
{
    if (LiShaderPrototypeFindFromName(definition.shaderClass, definition.name))
        return 0;
    return FakeShaderConstruct(definition);
}

inline LtStatus LightMaterialShadersConstruct()
{
    LtStatus status = 0;
    const LtFunc reset = reinterpret_cast<LtFunc>(Nothing);
    const LtFunc colour = reinterpret_cast<LtFunc>(TestColourEvaluate);
    const LtFunc opacity = reinterpret_cast<LtFunc>(TestOpacityEvaluate);
    const Rgb white{1, 1, 1}, origin{0, 0, 0}, below{0, 0, -1};
    // What a fresh material is made of.
    status |= Construct({.shaderClass = 0x50001, .name = "plain", .entries = {{4, reset}}});
    for (LtNat32 shaderClass : {0x50003u, 0x50004u})
        status |= Construct({.shaderClass = shaderClass, .name = "none", .entries = {{4, reset}}});
    status |= Construct({.shaderClass = 0x50001,
                         .name = "test colour",
                         .arguments = {{"colour", Triple(white, LtTypeColour)}, {"scale", Real(1)}},
                         .entries = {{2, colour}, {3, colour}, {4, reset}}});
    FakeShaderDefinition opaque{.shaderClass = 0x50003,
                                .name = "test opacity",
                                .arguments = {{"opacity", Real(1)}, {"scale", Real(1)}},
                                .entries = {{2, opacity}, {3, opacity}, {4, reset}}};
    opaque.defaultFlags[1] = 1;
    status |= Construct(opaque);
    FakeShaderDefinition coloured = opaque;
    coloured.name = "test tint";
    coloured.defaultFlags[1] = 2;
    const LtFunc tint = reinterpret_cast<LtFunc>(TestTintEvaluate);
    coloured.entries = {{2, tint}, {3, tint}, {4, reset}};
    status |= Construct(coloured);
    status |= Construct({.shaderClass = 0x50002,
                         .name = "glass",
                         .arguments = {{"specular factor", Real(1)},
                                       {"roughness", Real(0.05)},
                                       {"transmission factor", Real(0)}},
                         .entries = {{4, reset}}});
    status |= Construct({.shaderClass = 0x50002,
                         .name = "test generic",
                         .arguments = {{"ambient factor", Real(1)},
                                       {"diffuse factor", Real(1)},
                                       {"specular factor", Real(1)},
                                       {"exponent", Real(1)},
                                       {"transmission factor", Real(0)},
                                       {"mirror factor", Real(0)}},
                         .entries = {{4, reset}}});
    status |= Construct({.shaderClass = 0x50002,
                         .name = "surface brightness",
                         .arguments = {{"brightness", Real(1)}},
                         .entries = {{4, reset}}});
    const std::vector<FakeShaderArg> common = {{"intensity", Real(1)},
                                               {"colour", Triple(white, LtTypeColour)}};
    auto light = [&](const char *name, std::vector<FakeShaderArg> more) {
        std::vector<FakeShaderArg> arguments = common;
        arguments.insert(arguments.end(), more.begin(), more.end());
        status |= Construct(
            {.shaderClass = 0x50008, .name = name, .arguments = arguments, .entries = {{4, reset}}});
    };
    light("ambient", {});
    light("eye", {});
    light("area", {});
    light("distant", {{"location", Triple(origin, LtTypePoint)}, {"to", Triple(below, LtTypePoint)}});
    light("point", {{"location", Triple(origin, LtTypePoint)}, {"fall off", Integer(0)}});
    light("spot", {{"location", Triple(origin, LtTypePoint)},
                   {"to", Triple(below, LtTypePoint)},
                   {"cone angle", Real(30)},
                   {"fall off", Integer(0)},
                   {"beam distribution", Real(0)}});
    light("test unknown", {});
    // A sun takes its direction of travel from its uniform "Direction" (kind
    // bit 512); another uniform of that name without the bit comes first.
    status |= Construct({.shaderClass = 0x50008,
                         .name = "sun",
                         .arguments = common,
                         .uniforms = {{"Direction", Triple({9, 9, 9}, LtTypeVector), 0x1},
                                      {"Direction", Triple({0, 0, -2}, LtTypeVector), 0x200}},
                         .entries = {{4, reset}}});
    // A transparency whose evaluation fails.
    FakeShaderDefinition broken = opaque;
    broken.name = "test broken";
    const LtFunc fails = reinterpret_cast<LtFunc>(TestBrokenEvaluate);
    broken.entries = {{2, fails}, {3, fails}, {4, reset}};
    status |= Construct(broken);
    return status;
}

} // namespace lmtest
