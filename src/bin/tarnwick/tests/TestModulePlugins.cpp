// The desktop program loads the materials and lighting module from its
// plug-in folder with the plug-in database in its desktop mode: the
// module's dock-bar plug-in, its exports and its context commands are
// registered, its control-mode watcher is not.
#include "InProcessTarnwick.h"

#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"

namespace
{

class ModulePlugins : public tarnwicktest::InProcessTarnwick
{};

TEST_F(ModulePlugins, TheDesktopLoadsTheMaterialsModulesDesktopPlugins)
{
    ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-module"));
    const std::string document = m_folder + "/doc.tkd";
    ASSERT_EQ(viewtest::WriteReview(document, 200, {{"North"}}), "");
    ASSERT_NO_FATAL_FAILURE(StartProgram(document));
    EXPECT_EQ(LcOpDB::GetActiveXMode(), 0);
    std::string found;
    for (const char *name :
         {"zurender", "ZurenderHelpMenuPlugin", "ReZodLGAExportPlugin", "ReZodImageExportPlugin",
          "ZurenderPropertyPlugin", "zurenderrenderer", "ZurenderMaterialRulePlugin",
          "ZurenderShadowsOffContextPlugin1", "zurender_runtime"})
        found += std::string(name) + (LcOpDB::GetPluginByName(name) ? " yes; " : " no; ");
    EXPECT_EQ(found,
              "zurender yes; ZurenderHelpMenuPlugin yes; ReZodLGAExportPlugin yes; "
              "ReZodImageExportPlugin yes; ZurenderPropertyPlugin yes; zurenderrenderer yes; "
              "ZurenderMaterialRulePlugin yes; ZurenderShadowsOffContextPlugin1 yes; zurender_runtime no; ");
    LcOpPlugin *bar = LcOpDB::GetPluginByName("zurender");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(LcOmGUIPlugin::IsType(bar, LcOmGUIPlugin::eGUI_DOCK_BAR));
    // The module's twelve options, which its runtime holds.
    EXPECT_EQ(bar->GetNumParameters(), 12);
}

} // namespace
