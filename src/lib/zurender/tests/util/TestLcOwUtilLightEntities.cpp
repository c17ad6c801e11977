// Kit light entities: whether one is switched on, and deep copies under a
// new name; over the kit as the module starts it (in a child process).
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"
#include "util/LcOwUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// The kit's variables of an entity: its name, a light's switch word and a
// light's shader.
constexpr LtNat32 kName = 0x8001, kLightSwitch = 0x70C001, kLightShader = 0x700002;

// A "point" light entity at (1, 2, 3).
LtEntity PointLight(const char *name)
{
    LtShader shader = LiShaderCreate(0x50008, "point");
    LtData location{};
    location.type = LtTypePoint;
    location.value.v[0] = 1;
    location.value.v[1] = 2;
    location.value.v[2] = 3;
    LiShaderSetArg(shader, "location", &location);
    return LiEntityCreateLight(name, shader);
}

// The entity's name, switch word, shader and its "location", or "(none)".
std::string Describe(LtEntity entity)
{
    if (!entity)
        return "(none)";
    LtData name{}, word{}, shader{};
    LiEntityGetVariable(entity, kName, &name);
    LiEntityGetVariable(entity, kLightSwitch, &word);
    LiEntityGetVariable(entity, kLightShader, &shader);
    auto *light = static_cast<LtShader>(shader.value.ptr);
    LtData location{};
    if (light)
        LiShaderGetArg(light, "location", &location);
    char text[160];
    std::snprintf(text, sizeof text, "%s %u %s (%g %g %g)",
                  name.type == LtTypeString && name.value.str ? name.value.str : "?", word.value.n32,
                  ShaderName(light).c_str(), location.value.v[0], location.value.v[1], location.value.v[2]);
    return text;
}

// A light is on while the switch word's bit 1 is clear, whatever its other
// bits; an entity whose switch cannot be read (none, or not a light) counts
// as off.
TEST(LcOwUtilLightTest, ALightIsOnWhileItsOffBitIsClear)
{
    const std::string answer = RunWithKit([] {
        LtEntity light = PointLight("lamp");
        std::string text = std::to_string(LcOwUtil::IsLightOn(light));
        for (LtNat32 word : {1u, 0u, 5u, 4u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
            const LtData d = RlDataNat32(word, LtTypeBitfield);
            LiEntitySetVariable(light, kLightSwitch, &d);
            text += " " + std::to_string(LcOwUtil::IsLightOn(light));
        }
        LtEntity material = LiEntityCreateMaterial("brick", LiMaterialCreate());
        text += "; material " + std::to_string(LcOwUtil::IsLightOn(material)) + " none " +
                std::to_string(LcOwUtil::IsLightOn(nullptr));
        LiEntityDestroy(material);
        LiEntityDestroy(light);
        return text;
    });
    EXPECT_EQ(answer, "1 0 1 0 1 1 0; material 0 none 0");
}

// A copy is an entity of its own: named as asked (or as the kit names it
// without a name), with the switch word and the light shader's arguments of
// the original, and alive after the original is destroyed.
TEST(LcOwUtilLightTest, ACopyIsADeepCopyUnderTheGivenName)
{
    const std::string answer = RunWithKit([] {
        LtEntity light = PointLight("lamp");
        const LtData off = RlDataNat32(5, LtTypeBitfield);
        LiEntitySetVariable(light, kLightSwitch, &off);
        char other[] = "other lamp";
        LtEntity named = LcOwUtil::CopyEntity(light, other);
        LtEntity unnamed = LcOwUtil::CopyEntity(light, nullptr);
        std::string text = Describe(named) + "; " + Describe(unnamed) + "; ";
        // Switching the original on leaves the copies off.
        const LtData on = RlDataNat32(0, LtTypeBitfield);
        LiEntitySetVariable(light, kLightSwitch, &on);
        text += Describe(light) + "; ";
        LiEntityDestroy(light);
        text += Describe(named) + "; " + Describe(LcOwUtil::CopyEntity(nullptr, other));
        LiEntityDestroy(named);
        LiEntityDestroy(unnamed);
        return text;
    });
    EXPECT_EQ(answer, "other lamp 5 point (1 2 3); lamp 5 point (1 2 3); lamp 0 point (1 2 3); "
                      "other lamp 5 point (1 2 3); (none)");
}

} // namespace
