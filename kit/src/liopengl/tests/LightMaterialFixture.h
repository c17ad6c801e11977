// The renderer's drawing kit (OpenGLDrawTest: the test's own EGL context,
// 64 x 64) for the tests of material representations and OpenGL lights. Light shaders, "glass", a generic reflectance, a colour and
// a uniform transparency are test prototypes whose values each test sets,
// so every expected value below follows from numbers the test chose.
#pragma once

#include "LightMaterialShaders.h"
#include "OpenGLFixture.h"
#include "og_light.h"
#include "og_mater.h"
#include "si_slist.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lmtest
{

// The values of a test light.
struct LightValues
{
    Rgb colour{1, 1, 1};
    double intensity = 1;
    Rgb location{0, 0, 0};
    Rgb to{0, 0, -1};
    LtInt32 fallOff = 0;
    double cone = 30;
    double beam = 0;
};
class LightMaterialTest : public OpenGLDrawTest
{
protected:
    void SetUp() override
    {
        OpenGLDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ConstructTestShaders();
        s = RlOpenGLStateGet();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->defaultLight, nullptr);
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
        glGetIntegerv(GL_MAX_LIGHTS, &m_maxLights);
    }
    void TearDown() override
    {
        for (LtShaderReference *ring : m_lists)
            LiShaderReferenceDestroy(ring, 0);
        m_lists.clear();
        for (LtShader light : m_lights)
            LiShaderDestroy(light);
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        OpenGLDrawTest::TearDown();
    }

    static void ConstructTestShaders() { ASSERT_EQ(LightMaterialShadersConstruct(), 0u); }

    // A light shader of a kind with its values; the test destroys it.
    LtShader Light(const char *kind, const LightValues &v)
    {
        LtShader light = LiShaderCreate(0x50008, kind);
        EXPECT_NE(light, nullptr) << kind;
        if (!light)
            return nullptr;
        m_lights.push_back(light);
        LtData d = Triple(v.colour, LtTypeColour);
        LiShaderSetArg(light, "colour", &d);
        d = Real(v.intensity);
        LiShaderSetArg(light, "intensity", &d);
        d = Triple(v.location, LtTypePoint);
        LiShaderSetArg(light, "location", &d);
        d = Triple(v.to, LtTypePoint);
        LiShaderSetArg(light, "to", &d);
        d = Integer(v.fallOff);
        LiShaderSetArg(light, "fall off", &d);
        d = Real(v.cone);
        LiShaderSetArg(light, "cone angle", &d);
        d = Real(v.beam);
        LiShaderSetArg(light, "beam distribution", &d);
        return light;
    }
    // A circular list of the lights, freed at the test's end.
    LtShaderReference *List(const std::vector<LtShader> &lights)
    {
        LtShaderReference *ring = nullptr;
        for (LtShader l : lights)
            ring = LiShaderReferenceAppend(ring, LiShaderReferenceCreate(l));
        m_lists.push_back(ring);
        return ring;
    }

    // A material of a test colour and a reflectance with its arguments; the
    // test destroys it.
    LtMaterial Material(const Rgb &colour, const char *reflectance,
                        const std::vector<std::pair<const char *, LtData>> &arguments = {})
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        m_materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        LtData c = Triple(colour, LtTypeColour);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &c), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, reflectance), 0u) << reflectance;
        for (const auto &[name, value] : arguments)
            EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50002), name, &value), 0u) << name;
        return m;
    }
    void Opacity(LtMaterial m, double a, const char *prototype = "test opacity")
    {
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, prototype), 0u);
        LtData d = Real(a);
        ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50003), "opacity", &d), 0u);
    }

    RlOpenGLLight *Active(LtNat32 i) const { return reinterpret_cast<RlOpenGLLight *>(s->lights[i]); }

    RlOpenGLState *s = nullptr;
    GLint m_maxLights = 0;

private:
    std::vector<LtShader> m_lights;
    std::vector<LtMaterial> m_materials;
    std::vector<LtShaderReference *> m_lists;
};

} // namespace lmtest
