// A kit with the memory module, the shader database, the view module and
// the shading module (with its own built-in pipelines and vertex shader),
// with the standard set's shaders the default material is made of and test
// shaders that record their calls.
#pragma once

#include "si_entry.h"
#include "ShaderDbFixture.h"
#include "ligeom.h"
#include "lishader.h"
#include "lishslte.h"
#include "sh_state.h"
#include "liview.h"

#include <string>
#include <vector>

// The calls test shaders and hooks made, in order.
inline std::vector<std::string> &ShadingLog()
{
    static std::vector<std::string> log;
    return log;
}

// What the test shaders write: the colour stage's colour, the
// reflectance stage's factor, the transparency stage's alpha and the
// foreground's colour.
struct ShadingScript
{
    double colour[3] = {0.5, 0.5, 0.5};
    double reflectance = 0.5;
    double alpha = 1;
    double foreground[3] = {1, 1, 1};
};
inline ShadingScript &Script()
{
    static ShadingScript script;
    return script;
}

inline LtStatus LogColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("colour");
    for (int i = 0; i < 3; ++i)
        g->Co[i] = Script().colour[i];
    return 0;
}

inline LtStatus LogReflectance(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("reflectance");
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= Script().reflectance;
    return 0;
}

inline LtStatus LogTransparency(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("transparency");
    g->alpha = Script().alpha;
    return 0;
}

inline LtStatus LogForeground(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("foreground");
    for (int i = 0; i < 3; ++i)
        g->Co[i] = Script().foreground[i];
    return 0;
}

inline LtStatus LogVertex(LtShaderPrototype, RlShaderGlobals *, void *, void *)
{
    ShadingLog().push_back("vertex");
    return 0;
}

inline LtStatus ResetNothing(void *)
{
    return 0;
}

inline LtStatus LogPreShade(RlShaderGlobals *)
{
    ShadingLog().push_back("pre-shade");
    return 0;
}

inline LtStatus LogPostShade(RlShaderGlobals *)
{
    ShadingLog().push_back("post-shade");
    return 0;
}

class ShadingTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        // The real view module: the shading module's start and its shading
        // code read the current view's camera, resolution and clipping.
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
    }
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        ShadingLog().clear();
        Script() = ShadingScript{};
        // The kit's default material is made of the standard set's "plain"
        // colour, "matte" reflectance and "none" transparency and
        // displacement, after the set's argument dictionary.
        for (LtStatus (*construct)() : {rls_shader_arguments_dictionary, rls_matte_reflectance,
                                        rls_plain_colour, rls_none_transparency, rls_none_displacement})
            ASSERT_EQ(construct(), 0u);
        // The test's own shaders reset (entry 4), as preparation needs.
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        ASSERT_EQ(FakeShaderConstruct(
                      {.shaderClass = kRlDisplacementClass, .name = "bumpy", .entries = {{4, reset}}}),
                  0u);
        auto both = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "logged colour",
                                       .entries = both(reinterpret_cast<LtFunc>(LogColour))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "logged reflectance",
                                       .entries = both(reinterpret_cast<LtFunc>(LogReflectance))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTransparencyClass,
                                       .name = "logged transparency",
                                       .entries = both(reinterpret_cast<LtFunc>(LogTransparency))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50006,
                                       .name = "logged foreground",
                                       .entries = both(reinterpret_cast<LtFunc>(LogForeground))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlVertexClass,
                                       .name = "logged vertex",
                                       .entries = both(reinterpret_cast<LtFunc>(LogVertex))}),
                  0u);
        context = RlShadingContextGet();
        ASSERT_NE(context, nullptr);
        globals = LiShaderGetGlobals();
        ASSERT_NE(globals, nullptr);
    }
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        ShaderDbTest::TearDown();
    }
    // A shader this test releases at its end.
    LtShader Made(LtNat32 shaderClass, const char *name)
    {
        LtShader s = LiShaderCreate(shaderClass, name);
        if (s)
            made.push_back(s);
        return s;
    }
    static std::string NameOf(LtShader shader)
    {
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !name)
            return "";
        return name;
    }

    RlShadingContext *context = nullptr;
    RlShaderGlobals *globals = nullptr;
    std::vector<LtShader> made;
};

// A shading kit whose primitives are those of the real model: the
// geometry module is installed before the shading module.
class GeometryShadingTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ShadingTest::InstallMore();
    }
};
