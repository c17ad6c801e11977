// The smaller plug-in kinds: their types, the kinds that take their type
// only with Init, and the defaults hosts rely on.
#include <gtest/gtest.h>

#include "plugin/LcOpCollidorPlugin.h"
#include "plugin/LcOpPolicyPlugin.h"
#include "plugin/LcOpViewRendererFactoryPlugin.h"
#include "plugin/LcOpVistrelPlugin.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Only GetDescription is given here, so Ignore and Ignore2 come from the base class and the test
// below sees its defaults.
class Collidor : public LcOpCollidorPlugin
{
public:
    using LcOpCollidorPlugin::LcOpCollidorPlugin;
    void GetDescription(LcUWideString *out) override { out->SetString(nullptr); }
};

class Renderers : public LcOpViewRendererFactoryPlugin
{
public:
    Renderers() : LcOpViewRendererFactoryPlugin("test_renderers", 4) {}
    LcOpViewRenderer *Create(LcOpState *) override { return nullptr; }
    void Destroy(LcOpViewRenderer *) override {}
    int RendererSupportsAntiAliasing() override { return 0; }
    int GetRendererMaxSize(int *width, int *height) override
    {
        *width = *height = 4096;
        return 1;
    }
};

} // namespace

TEST(SmallPluginKinds, TypesAndDefaults)
{
    Collidor late;
    // A default-constructed object does not have its kind yet; Init sets it, together with the
    // name and version. A host has to call Init before it goes by GetType.
    EXPECT_NE(late.GetType(), LcOpPlugin::ePLUGIN_COLLIDOR);
    late.Init(LcOpPlugin::eCAP_COLLIDOR_IGNORE_SLOW, "late", 2);
    EXPECT_EQ(late.GetType(), LcOpPlugin::ePLUGIN_COLLIDOR);
    EXPECT_STREQ(late.GetName(), "late");
    EXPECT_EQ(late.GetVersion(), 2);
    // Nothing is ignored unless the plug-in says so.
    EXPECT_EQ(late.Ignore(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(late.Ignore2(nullptr, nullptr), 0);

    LcOpVistrelPlugin materials;
    materials.Init(0, "materials", 1);
    EXPECT_EQ(materials.GetType(), LcOpPlugin::ePLUGIN_VISTREL);
    // One buffer serves both calls, and it is checked after each, so text left by either default
    // would show.
    LcUWideStringBuffer text;
    materials.GetUserString(&text);
    EXPECT_TRUE(text.IsEmpty());
    materials.GetDescription(&text);
    EXPECT_TRUE(text.IsEmpty());

    // This kind gets bits, name and version from its constructor and needs no Init call before its
    // type can be read.
    LcOpPolicyPlugin policy(0, "policy", 1);
    EXPECT_EQ(policy.GetType(), LcOpPlugin::ePLUGIN_POLICY);
    Renderers renderers;
    EXPECT_EQ(renderers.GetType(), LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY);
    // The constructor of Renderers hands its base no capability bits, so the zero is the default
    // of the kind itself.
    EXPECT_EQ(renderers.GetCapBits(), 0u);
}
