// The module's entry as the kernel's plug-in database enters it: the
// plug-ins of the desktop and of the control mode, in their order, the
// module's start without the widget layer in control mode, and a missing
// resource library that leaves the host alive.
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/LcOpPluginList.h"
#include "plugin/ZurenderPluginComponents.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"

#include <gtest/gtest.h>

#include <string>

// Runs the module's entry and its start and stop calls inside a child and compares one line of
// text the child returns with the expected line. The entry tests first call LcOpDB::LoadPlugins,
// which names the plug-in folder, and then either call the entry themselves or ask the database
// for plug-ins by name. Module state such as the started flags, the application layer and the
// journal is read between a start and its matching stop, since the last stop clears it. Because
// the whole state is folded into one string, a failed comparison shows every value at once.
extern "C" LcOpPluginList *LcOpPluginEntryzurender();

namespace
{

// The folder the module and its resource library are built into, the
// programs' plug-in folder.
const std::string kPluginFolder = ZURENDER_PLUGIN_FOLDER;

// "name/type" of every plug-in of the list, or "null", comma separated.
std::string Describe(const LcOpPluginList *list)
{
    // A null list and an empty one give different texts, "no list" and "", so a test can tell an
    // entry that returned nothing from one that returned a list without plug-ins.
    if (!list)
        return "no list";
    std::string text;
    for (int i = 0; i < list->GetSize(); ++i) {
        const LcOpPlugin *plugin = list->Get(i);
        // The comma goes before every item but the first, so two plug-ins read
        // "zurender/8,ZurenderHelpMenuPlugin/2". A null slot still takes its place as "null"
        // instead of being dereferenced.
        text += (i ? "," : "") +
                (plugin ? std::string(plugin->GetName()) + "/" + std::to_string(plugin->GetType())
                        : std::string("null"));
    }
    return text;
}

// The entry's list, its plug-ins deleted after.
std::string EntryList()
{
    // The caller owns both the list and the plug-ins in it. The text is taken first because it
    // reads each plug-in's name and type, then the plug-ins are deleted, and the list goes last
    // because it is still needed to reach them.
    LcOpPluginList *list = LcOpPluginEntryzurender();
    const std::string text = Describe(list);
    if (list)
        for (int i = 0; i < list->GetSize(); ++i)
            delete list->Get(i);
    LcOpPluginList::Free(list);
    return text;
}

} // namespace

// The comparison covers order as well as content: a plug-in that moves, changes its type number or
// is added breaks the string. A new plug-in therefore needs its "name/type" entry at the matching
// position here.
TEST(ZurenderPluginEntryTest, TheDesktopGetsTwentyTwoPluginsInTheModulesOrder)
{
    const std::string answer = RunInChild([] {
        LcOpDB::LoadPlugins(W(U16(kPluginFolder)), 0);
        return EntryList();
    });
    EXPECT_EQ(answer,
              "zurender/8,ZurenderHelpMenuPlugin/2,ReZodLGAExportPlugin/2,ReZodImageExportPlugin/2,"
              "ZurenderPropertyPlugin/11,zurenderrenderer/14,ZurenderLayerRulePlugin/19,"
              "ZurenderMaterialRulePlugin/19,ZurenderSelectionSetRulePlugin/19,"
              "ZurenderPropertyNameRulePlugin/19,"
              "ZurenderAddMaterialContextPlugin1/2,ZurenderAddMaterialToAllInstancesContextPlugin1/2,"
              "ZurenderRemoveMaterialContextPlugin1/2,"
              "ZurenderRemoveMaterialToAllInstancesContextPlugin1/2,"
              "ZurenderBoxTextureSpaceContextPlugin1/2,ZurenderPlaneTextureSpaceContextPlugin1/2,"
              "ZurenderCylinderTextureSpaceContextPlugin1/2,ZurenderSphereTextureSpaceContextPlugin1/2,"
              "ZurenderExplicitTextureSpaceContextPlugin1/2,ZurenderShadowsOnContextPlugin1/2,"
              "ZurenderShadowsOffContextPlugin1/2,ZurenderShadowsInheritContextPlugin1/2");
}

TEST(ZurenderPluginEntryTest, TheGUIPluginsCarryTheirGUITypes)
{
    const std::string answer = RunInChild([] {
        LcOpDB::LoadPlugins(W(U16(kPluginFolder)), 0);
        LcOpPluginList *list = LcOpPluginEntryzurender();
        // Only slot 0 is looked at, which the order test pins to "zurender". The three numbers are
        // the dock-bar type check, the capability bits and the version, so "1 256 7" means the
        // check held, the bits are 256 and the version is 7.
        std::string text = std::to_string(LcOmGUIPlugin::IsType(list->Get(0), LcOmGUIPlugin::eGUI_DOCK_BAR)) +
                           " " + std::to_string(list->Get(0)->GetCapBits()) + " " +
                           std::to_string(list->Get(0)->GetVersion());
        for (int i = 0; i < list->GetSize(); ++i)
            delete list->Get(i);
        LcOpPluginList::Free(list);
        return text;
    });
    EXPECT_EQ(answer, "1 256 7");
}

TEST(ZurenderPluginEntryTest, TheDatabaseInControlModeLoadsTheModuleForItsConfigurationAndGetsTheRuntimeAlone)
{
    const std::string answer = RunInChild([] {
        // The mode is set before the plug-ins are loaded, since the load is what decides which of
        // them get registered. The desktop test below makes the same load without this call and
        // gets the opposite answer for "zurender" and "zurender_runtime".
        LcOpDB::SetActiveXMode();
        LcOpDB::LoadPlugins(W(U16(kPluginFolder)), 1);
        std::string text;
        for (const char *name :
             {"zurender_runtime", "zurender", "ZurenderPropertyPlugin", "zurenderrenderer"})
            text += std::string(name) + (LcOpDB::GetPluginByName(name) ? " yes " : " no ");
        LcOpPlugin *runtime = LcOpDB::GetPluginByName("zurender_runtime");
        // Without the runtime plug-in the child returns the yes/no part alone, so the comparison
        // fails with a readable text instead of a null dereference.
        if (!runtime)
            return text;
        text += std::to_string(LcOmGUIPlugin::IsType(runtime, LcOmGUIPlugin::eGUI_WATCHER)) + " v" +
                std::to_string(runtime->GetVersion());
        // Activated as the control activates it: the module starts, its
        // application layer does not.
        runtime->Ref();
        // These values must be read while the reference is held. "started 1 app 0 vistrel 1" shows
        // the module and its element running with no application layer, and the read after Unref
        // gives 0 because that was the only reference.
        text += " started " + std::to_string(ZurenderPluginComponentsStarted() ? 1 : 0) + " app " +
                std::to_string(ZurenderPluginAppLayerStarted()) + " vistrel " +
                std::to_string(LcOwVistrelElement::IsInitialised() ? 1 : 0);
        runtime->Unref();
        text += " after " + std::to_string(ZurenderPluginComponentsStarted() ? 1 : 0);
        // The database is released last, as the runtime pointer came from it and is used up to the
        // Unref above.
        LcOpDB::ReleasePlugins();
        return text;
    });
    EXPECT_EQ(answer, "zurender_runtime yes zurender no ZurenderPropertyPlugin no zurenderrenderer no 1 v7 "
                      "started 1 app 0 vistrel 1 after 0");
}

TEST(ZurenderPluginEntryTest, TheDesktopDatabaseRegistersTheModulesPlugins)
{
    const std::string answer = RunInChild([] {
        LcOpDB::LoadPlugins(W(U16(kPluginFolder)), 1);
        std::string text;
        for (const char *name : {"zurender", "ReZodImageExportPlugin", "ZurenderShadowsInheritContextPlugin1",
                                 "zurender_runtime"})
            text += std::string(name) + (LcOpDB::GetPluginByName(name) ? " yes; " : " no; ");
        // The dock-bar plug-in's first reference starts the module with its
        // application-layer part.
        LcOpPlugin *bar = LcOpDB::GetPluginByName("zurender");
        // If the lookup fails, the "app" part is simply left out and the comparison reports it.
        // Otherwise the expected "app 1" is read before Unref drops the reference again.
        if (bar) {
            bar->Ref();
            text += "app " + std::to_string(ZurenderPluginAppLayerStarted());
            bar->Unref();
        }
        LcOpDB::ReleasePlugins();
        return text;
    });
    EXPECT_EQ(answer, "zurender yes; ReZodImageExportPlugin yes; ZurenderShadowsInheritContextPlugin1 yes; "
                      "zurender_runtime no; app 1");
}

TEST(ZurenderPluginEntryTest, AMissingResourceLibraryHandsOverNothingSaysWhyAndTheHostLivesOn)
{
    ScratchDir plugins;
    // The fresh scratch folder takes the place of the real plug-in folder, so the entry looks for
    // its resource library where there is none.
    const std::string answer = RunInChild([&] {
        LcOpDB::LoadPlugins(W(U16(plugins.Path())), 0);
        // The collector is set up before the entry is called, so that the errors and warnings
        // posted during the call end up in posts.texts.
        ComponentPosts posts(LcOwVistrelElement::GetComponent(), {LcUError::eERROR, LcUError::eWARNING});
        std::string text = EntryList();
        for (const std::string &post : posts.texts)
            text += "; " + post;
        return text + "; alive";
    });
    // The text starts with "; " because EntryList gave an empty string: the entry answers with an
    // empty list, not a null one, which would read "no list". Then come two posts in order, first
    // the missing file with its folder, then the refusal to hand over plug-ins. The closing
    // "alive" can only appear if the child got past the call.
    EXPECT_EQ(answer,
              "; 1 libzurenderres.so is missing from \"" + plugins.Path() +
                  "\": the materials and lighting module cannot start; 1 The materials and lighting "
                  "module hands over no plug-ins: its resource library libzurenderres.so is missing; alive");
}

TEST(ZurenderPluginComponentsTest, TheJournalSettingWritesTheKitsJournalInItsStateFolderWhileItRuns)
{
    KitFolders folders;
    ASSERT_TRUE(folders.Ready());
    const std::string journal = folders / "state/tarnwick/Vistrel/vistreljournal.txt";
    const std::string answer = RunInChild([&] {
        folders.Enter();
        std::string text;
        // The order 0, then 1 matters. Both rounds share one state folder, so a journal file
        // written by the round with the setting on would still be there and spoil the "file 0"
        // check of the round with it off.
        for (int on : {0, 1}) {
            // The setting is written before the start, which is when the journal is opened or left
            // closed.
            LcUSysRegistry::SetBoolean("Vistrel", "Journal", on, 9);
            ZurenderPluginStartComponents(0);
            // A second start is counted and opens nothing more.
            ZurenderPluginStartComponents(0);
            text += std::to_string(on) + ": open " + std::to_string(ZurenderPluginJournalOpen()) + " file " +
                    std::to_string(IsFile(journal) ? 1 : 0);
            // Two starts need two stops. With the setting on, the first stop still leaves the
            // journal open (1) and the second closes it (0).
            ZurenderPluginStopComponents(0);
            text += " after one stop " + std::to_string(ZurenderPluginJournalOpen());
            ZurenderPluginStopComponents(0);
            text += " after both " + std::to_string(ZurenderPluginJournalOpen()) + "; ";
        }
        LcUSysRegistry::SetBoolean("Vistrel", "Journal", 0, 9);
        return text;
    });
    EXPECT_EQ(answer, "0: open 0 file 0 after one stop 0 after both 0; "
                      "1: open 1 file 1 after one stop 1 after both 0; ");
}
