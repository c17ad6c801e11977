// Material comparison over the colour class, where a change of the "scale"
// argument alone is told apart, and the colour of converted OpenGL-layer
// materials drawn with vertex colours; over the kit as the module starts it
// (in a child process).
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "appearance/ZuglMaterial.h"
#include "lishaddb.h"
#include "lishader.h"
#include "util/LcOwUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

void SetReal(LtShader shader, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, name, &d);
}

double Real(LtShader shader, const char *name)
{
    LtData d{};
    LiShaderGetArg(shader, name, &d);
    return d.type == LtTypeFloat ? d.value.d : -1;
}

ZuglMaterial *GlMaterial()
{
    auto *m = new ZuglMaterial;
    m->Ref();
    m->SetDiffuse(0.2f, 0.4f, 0.6f);
    m->SetSpecular(0.5f, 0.25f, 0.125f);
    m->SetShininess(0.3f);
    m->SetTransparency(0.25f);
    return m;
}

// A converted material whose colour is the kit's "wrapped image" (a colour
// shader with a "scale") at scale 1, with a "z plane" texture space.
LtMaterial ImageMaterial()
{
    ZuglMaterial *gl = GlMaterial();
    LtMaterial m = LcOwUtil::ConvertMaterial(gl, 0);
    gl->Unref();
    LiMaterialSetShaderByPrototype(m, kRlColourClass, "wrapped image");
    SetReal(LiMaterialGetShader(m, kRlColourClass), "scale", 1.0);
    if (LtShader space = LiShaderCreate(kRlTextureSpaceClass, "z plane")) {
        LiMaterialSetTextureSpace(m, space);
        LiShaderDestroy(space);
    }
    return m;
}

using Change = std::function<void(LtMaterial)>;

Change ColourArg(const char *name, double value)
{
    return [=](LtMaterial m) { SetReal(LiMaterialGetShader(m, kRlColourClass), name, value); };
}

Change Both(Change first, Change second)
{
    return [=](LtMaterial m) {
        first(m);
        second(m);
    };
}

TEST(LcOwUtilMaskTest, AColourScaleChangeAloneHasABitOfItsOwn)
{
    struct Case
    {
        const char *what;
        Change change;
        unsigned mask;
    };
    const Case cases[] = {
        {"nothing", [](LtMaterial) {}, 0},
        {"colour scale", ColourArg("scale", 2.0), 0x400},
        {"colour scale and softness", Both(ColourArg("scale", 2.0), ColourArg("softness", 0.5)), 0x20},
        {"colour softness", ColourArg("softness", 0.5), 0x20},
        {"colour scale and coverage",
         Both(ColourArg("scale", 2.0),
              [](LtMaterial m) { SetReal(LiMaterialGetShader(m, kRlTransparencyClass), "coverage", 0.5); }),
         0x440},
        // A texture space's scale counts as any other argument.
        {"texture-space scale", [](LtMaterial m) { SetReal(LiMaterialGetTextureSpace(m), "scale", 2.0); },
         0x80},
        {"another colour shader",
         [](LtMaterial m) { LiMaterialSetShaderByPrototype(m, kRlColourClass, "wrapped filtered image"); },
         0x1},
    };
    // Per case: the comparison, what applying it answered, the comparison
    // after, and the destination's colour shader and scale after.
    const std::string answer = RunWithKit([&] {
        std::string text;
        for (const Case &c : cases) {
            LtMaterial source = ImageMaterial(), destination = ImageMaterial();
            c.change(destination);
            const unsigned compared = LcOwUtil::CompareMaterial(source, destination);
            const unsigned applied = LcOwUtil::UpdateMaterial(source, destination, 0);
            const unsigned after = LcOwUtil::CompareMaterial(source, destination);
            LtShader colour = LiMaterialGetShader(destination, kRlColourClass);
            char line[160];
            std::snprintf(line, sizeof line, "%u %u %u %s|%g\n", compared, applied, after,
                          ShaderName(colour).c_str(), Real(colour, "scale"));
            text += line;
            LiMaterialDestroy(source);
            LiMaterialDestroy(destination);
        }
        return text;
    });
    std::istringstream lines(answer);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << answer;
        EXPECT_EQ(line, std::to_string(c.mask) + " " + std::to_string(c.mask) + " 0 wrapped image|1");
    }
}

// With vertex colours the converted material's colour comes from the
// vertices: the diffuse colour goes into no colour shader, the material's
// colour is the kit's "base" one, which passes the incoming colour on.
// Everything else is converted alike.
TEST(LcOwUtilMaskTest, VertexColoursKeepTheDiffuseColourOutOfTheMaterial)
{
    const std::string answer = RunWithKit([] {
        ZuglMaterial *gl = GlMaterial();
        LtShader base = LiShaderCreate(kRlColourClass, "base");
        std::string text = ShaderName(base);
        if (base)
            LiShaderDestroy(base);
        for (int vertexColours : {1, 0}) {
            LtMaterial target = LiMaterialCreate();
            LiMaterialSetShaderByPrototype(target, kRlColourClass, "wrapped image");
            LcOwUtil::ConvertMaterial(gl, target, vertexColours);
            text += " " + ShaderName(LiMaterialGetShader(target, kRlColourClass)) + " " +
                    ShaderName(LiMaterialGetShader(target, kRlReflectanceClass)) + " " +
                    ShaderName(LiMaterialGetShader(target, kRlTransparencyClass));
            LiMaterialDestroy(target);
        }
        // Made afresh, the two differ in the colour's arguments alone: the
        // kit's default "plain" against the diffuse colour.
        LtMaterial vertex = LcOwUtil::ConvertMaterial(gl, 1), plain = LcOwUtil::ConvertMaterial(gl, 0);
        LtData colour{};
        LiShaderGetArg(LiMaterialGetShader(vertex, kRlColourClass), "colour", &colour);
        char line[96];
        std::snprintf(line, sizeof line, "; %s (%g %g %g) %u",
                      ShaderName(LiMaterialGetShader(vertex, kRlColourClass)).c_str(), colour.value.v[0],
                      colour.value.v[1], colour.value.v[2], LcOwUtil::CompareMaterial(vertex, plain));
        text += line;
        LiMaterialDestroy(vertex);
        LiMaterialDestroy(plain);
        gl->Unref();
        return text;
    });
    EXPECT_EQ(answer,
              "base base plastic plain coverage plain plastic plain coverage; base (0 0 0) 1");
}

} // namespace
