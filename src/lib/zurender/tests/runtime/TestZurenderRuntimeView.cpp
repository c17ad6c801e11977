// The runtime over a headless review viewer: activating attaches its custom
// render (the module's red box shows), the options reach the custom render,
// the hardware options follow its hardware shading, the queued shadow-map
// regeneration without a dock-bar window updates the lights and redraws,
// and deactivating gives the viewer its own drawing back.
#include "custom/CustomRenderScene.h"
#include "runtime/ZurenderRuntime.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOpPropertyPlugin2.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUStringBuffer.h"
#include "value/LcOaData.h"

#include <gtest/gtest.h>

using customtest::Scene;

namespace
{

// A holder that only writes.
class Writer : public LcOpStateWatcher
{
public:
    void Notify(unsigned, Access) override {}
};

} // namespace

TEST(ZurenderRuntimeViewTest, ActivatingAttachesTheCustomRenderToTheViewer)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        ZurenderRuntime runtime;
        std::string text = std::to_string(s.m_viewer->GetCustomRender() == nullptr) + " ";
        runtime.Activate(s.m_kernel.get());
        text += std::to_string(runtime.GetCustomRender() != nullptr &&
                               s.m_viewer->GetCustomRender() == runtime.GetCustomRender()) +
                " ";
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        if (!s.Draw(&image))
            return std::string("no picture");
        text += Scene::Pixel(image, Scene::kSize / 2, Scene::kSize / 2) + " ";
        runtime.Deactivate();
        text +=
            std::to_string(s.m_viewer->GetCustomRender() == nullptr && runtime.GetCustomRender() == nullptr) +
            " ";
        if (!s.Draw(&image))
            return std::string("no picture");
        return text + std::to_string(Scene::Pixel(image, Scene::kSize / 2, Scene::kSize / 2) != "(255 0 0)");
    });
    EXPECT_EQ(answer, "1 1 (255 0 0) 1 1");
}

// The options as the custom render holds them: the interactions and
// hardware values copied, the alpha cut-off the negation of its switch
// (set off on every activation).
TEST(ZurenderRuntimeViewTest, TheOptionsReachTheCustomRender)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        ZurenderRuntime runtime;
        LcOaData on, off;
        on.SetBoolean(1);
        off.SetBoolean(0);
        runtime.ISetParameter(ZurenderRuntime::eMATERIAL_INTERACTION, off);
        runtime.ISetParameter(ZurenderRuntime::eHARDWARE_DISPLACEMENT, on);
        runtime.Activate(s.m_kernel.get());
        ZurenderCustomRender *render = runtime.GetCustomRender();
        std::string text = std::to_string(render->GetMaterialInteraction()) +
                           std::to_string(render->GetLightingInteraction()) +
                           std::to_string(render->GetHardwareDisplacement()) +
                           std::to_string(runtime.GetAlphaCutOff()) +
                           std::to_string(render->GetWrappedMaskAlphaTest()) + " ";
        runtime.ISetParameter(ZurenderRuntime::eALPHA_CUT_OFF, on);
        runtime.ISetParameter(ZurenderRuntime::eLIGHTING_INTERACTION, off);
        runtime.ISetParameter(ZurenderRuntime::eHARDWARE_SOLID_SHADERS, on);
        text += std::to_string(runtime.GetAlphaCutOff()) + std::to_string(render->GetWrappedMaskAlphaTest()) +
                std::to_string(render->GetLightingInteraction()) +
                std::to_string(render->GetHardwareSolidShaders()) + " ";
        // The hardware options are enabled exactly when the custom render
        // has hardware shading.
        LcOaData value;
        text +=
            std::to_string(runtime.IGetParameterEnabled(ZurenderRuntime::eHARDWARE_DISPLACEMENT, &value)) +
            std::to_string(!render->IsHardwareShadingDisabled());
        runtime.Deactivate();
        return text;
    });
    ASSERT_EQ(answer.size(), 13u) << answer;
    EXPECT_EQ(answer.substr(0, 12), "01101 1001 1");
    EXPECT_EQ(answer[11], answer[12]) << answer;
}

// Without a dock-bar window, the custom render's queued regeneration runs
// here: the lights are brought up to date and the view asks to be drawn.
TEST(ZurenderRuntimeViewTest, TheQueuedRegenerationUpdatesTheLightsAndRedraws)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        ZurenderRuntime runtime;
        runtime.Activate(s.m_kernel.get());
        ZuglImage image;
        s.Draw(&image);
        runtime.GetCustomRender()->InvalidateLights();
        std::string text = std::to_string(runtime.GetCustomRender()->AreLightsDirty()) + " ";
        s.m_viewer->DrawPending(20);
        const unsigned before = s.m_viewer->GetRedrawBits();
        runtime.RunRegenerationRequest();
        text += std::to_string(runtime.GetCustomRender()->AreLightsDirty()) + " " +
                std::to_string((before & ZurenderRuntime::kRedrawBits) == 0) +
                std::to_string((s.m_viewer->GetRedrawBits() & ZurenderRuntime::kRedrawBits) != 0);
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "1 0 11");
}

// While another holder writes the render part, the viewer draws its own
// way; the custom render comes back when the write ends.
TEST(ZurenderRuntimeViewTest, AWriteOfTheRenderPartDetachesTheCustomRenderForItsTime)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        ZurenderRuntime runtime;
        runtime.Activate(s.m_kernel.get());
        LcOaCustomRender *render = runtime.GetCustomRender();
        std::string text = std::to_string(s.m_viewer->GetCustomRender() == render);
        Writer writer;
        writer.BeginNoWatch(s.m_kernel.get());
        if (!writer.BeginWrite(ZurenderRuntime::kRenderPart))
            return std::string("no write");
        text += std::to_string(s.m_viewer->GetCustomRender() == nullptr);
        writer.EndWrite(1);
        text += std::to_string(s.m_viewer->GetCustomRender() == render);
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "111");
}

namespace
{

// A property plug-in of the module's property class, as the panels bring.
class VistrelProperties : public LcOpPropertyPlugin2
{
public:
    VistrelProperties() : LcOpPropertyPlugin2(eCAP_PROPERTY_TEXT, "TestVistrelProperties", 1) {}

protected:
    void IGetClassName(LcUStringBuffer *out) override { out->SetString(ZurenderRuntime::kPropertyClass); }
};

// Counts the kernel's user-property events and keeps the last class name.
class PropertyEvents : public LcOpStateWatcher
{
public:
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override
    {
        ++count;
        const LcOpUserPropertyData &data = kernel->GetUserPropertyEvent()->GetData();
        name = data.GetAttributeClassName() ? data.GetAttributeClassName() : "";
    }
    LcOpKernel *kernel = nullptr;
    int count = 0;
    std::string name;
};

} // namespace

// A change of the module's materials is announced as a change of the
// module's user properties once its property plug-in is loaded.
TEST(ZurenderRuntimeViewTest, MaterialChangesRefreshTheModulesPropertyViews)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        ZurenderRuntime runtime;
        runtime.Activate(s.m_kernel.get());
        PropertyEvents events;
        events.kernel = s.m_kernel.get();
        events.BeginWatch(s.m_kernel.get(), 0);
        events.AddWatch(s.m_kernel->GetUserPropertyEvent());
        s.AddMaterial("Red", 1, 0, 0);
        std::string text = std::to_string(events.count) + " ";
        LcOpDB::LoadPlugin(new VistrelProperties, LcOpDB::eLOAD_DEFAULT);
        s.AddMaterial("Green", 0, 1, 0);
        text += std::to_string(events.count > 0) + " " + events.name;
        events.EndWatch();
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "0 1 ZurenderVistrelProperties");
}
