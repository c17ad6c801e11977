// A review for the light panels: the rule tests' kernel and model with the
// module's lights, foreground and render-style elements started, the
// widget layer (the framework and the widget library's types) on a Qt
// application on the offscreen platform, the module's
// runtime active on the kernel (so that its custom render exists), and
// readable helpers over kit lights.
#pragma once

#include "../rules/RuleTestWorld.h"

#include "liitface.h"
#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "AppLayer/WidgetLib/Api/LfShaderArg.h"
#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Utils/LfEntityHelpers.h"
#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "light/LcOaLight.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "panels/ZurenderWidgetLayer.h"
#include "runtime/ZurenderRuntime.h"
#include "string/LcUWideStringBuffer.h"

#include <QApplication>

#include <cstdio>
#include <functional>
#include <string>

namespace lighttest
{
using ruletest::RuleWorld;

constexpr LtNat32 kLightShader = 0x700002;

// Answers the kit's questions itself and counts the message boxes asked.
struct QuietHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

inline int &MessageBoxes()
{
    static int count = 0;
    return count;
}

inline int CountingMessageBox(const char *, int, int, int)
{
    ++MessageBoxes();
    return 10;
}

// Runs work in a child with everything above started; the runtime is
// handed to work.
inline std::string RunLightWorld(const std::function<std::string(RuleWorld &, ZurenderRuntime &)> &work)
{
    return RuleWorld::Run([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "lights";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (ZurenderWidgetLayerStart(nullptr) & 2)
            return std::string("the widget layer did not start");
        LcOaLight::Initialise();
        LcOwLightsElement::Initialise();
        LcOwForegroundElement::Initialise();
        LcOwRenderStyleElement::Initialise();
        QuietHost host;
        LfApp()->SetCallBackHandler(&host);
        LcUError::SetMessageBoxFuncMbcs(&CountingMessageBox);
        std::string text;
        {
            RuleWorld world;
            ZurenderRuntime runtime;
            runtime.Activate(&world.kernel);
            text = work(world, runtime);
            runtime.Deactivate();
        }
        LfApp()->SetCallBackHandler(nullptr);
        LcOwRenderStyleElement::Terminate();
        LcOwForegroundElement::Terminate();
        LcOwLightsElement::Terminate();
        LcOaLight::Terminate();
        ZurenderWidgetLayerStop();
        return text;
    });
}

inline LtShader ShaderOf(_LtEntity *light)
{
    LtData shader{};
    if (!light || (LiEntityGetVariable(light, kLightShader, &shader) & 2))
        return nullptr;
    return static_cast<LtShader>(shader.value.ptr);
}

// A kit light of that shader with that intensity.
inline _LtEntity *MakeLight(const char *name, const char *type, double intensity)
{
    LtShader shader = LiShaderCreate(0x50008, type);
    const LtData value = RlDataReal(intensity, LtTypeFloat);
    LiShaderSetArg(shader, "intensity", &value);
    return LiEntityCreateLight(name, shader);
}

// The intensity of a point light, written into the entity as the editor
// writes it.
inline void SetIntensity(_LtEntity *light, double intensity)
{
    constexpr unsigned kPointIntensity = 108;
    LfShaderArgSet(light, kPointIntensity, RlDataReal(intensity, LtTypeFloat));
}

inline std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v + 0.0);
    return text;
}

inline std::string IntensityOf(_LtEntity *light)
{
    LtData value{};
    if (!ShaderOf(light) || (LiShaderGetArg(ShaderOf(light), "intensity", &value) & 2))
        return "?";
    return Number(value.value.d);
}

// "name=intensity" of every review light, in order, "+" after a light
// switched on and "-" after one switched off; "(none)" without lights.
inline std::string Lights(LcOpState *state)
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    if (!lights || lights->GetNum() == 0)
        return "(none)";
    std::string text;
    for (int i = 0; i < lights->GetNum(); ++i) {
        LtData flags{};
        LiEntityGetVariable(lights->Get(i), 0x70C001, &flags);
        text += std::string(i ? " " : "") + LfEntityName(lights->Get(i)) + "=" + IntensityOf(lights->Get(i)) +
                ((flags.value.n32 & 1) ? "-" : "+");
    }
    return text;
}

inline std::string ModuleString(unsigned id)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(id));
    return text.GetString() ? Utf8(text.GetString()) : "";
}

inline std::string NextUndo(const LcOpKernel &kernel)
{
    LcUWideStringBuffer name;
    return kernel.GetNextUndo(&name) && name.GetString() ? Utf8(name.GetString()) : "-";
}
} // namespace lighttest
