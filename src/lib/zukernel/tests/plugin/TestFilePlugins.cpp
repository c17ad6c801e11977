// File, scene and file-set plug-in kinds: format texts and their fall-backs,
// which file names a plug-in understands, scenes that hold their plug-in
// active, loading and saving with their status rules, and who resolves a
// scene's cross-references.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/ConfigTestText.h"
#include "config/LcOpConfigParser.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpScene.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Overrides nothing, so the format texts and file matching seen through it are the base class's
// own, driven by the configuration alone.
class FormatPlugin : public LcOpFilePlugin
{
public:
    FormatPlugin() : LcOpFilePlugin(ePLUGIN_EXPORT, 0, "tkformat", 1) {}
};

class PlainScene : public LcOpScene
{
public:
    PlainScene() : LcOpScene("tkplainscene") {}
};

// The capabilities come from the constructor and the answers from public fields, so a test can set
// what the plug-in's own steps return and watch what the base's CreateScene, Load, Save and
// cross-reference calls make of it.
class TestScenePlugin : public LcOpScenePlugin
{
public:
    explicit TestScenePlugin(unsigned bits = eCAP_LOAD | eCAP_SAVE) : LcOpScenePlugin(bits, "tkscene", 1) {}

    // Does not call the base; 0 plays a failed activation, on which CreateScene gives no scene.
    int Activate() override { return m_activate_answer; }

    int m_activate_answer = 1;
    int m_load_answer = 0;
    int m_save_answer = 0;
    // Counts how often the plug-in's own resolution was reached, which shows whether a callback
    // answered before it.
    int m_own_resolves = 0;

protected:
    LcOpScene *ICreateScene() override { return new PlainScene; }
    int ILoad(LcOpScene *, const LcUWideString &, LcOpProgress *) override { return m_load_answer; }
    int ISave(LcOpScene *, const LcUWideString &, LcOpProgress *) override { return m_save_answer; }
    // Answers resolved without writing to the output reference; the tests look only at the status
    // and the count.
    int IResolveXRef(const unsigned short *, const LcUWideString &, LcUWideString *) override
    {
        ++m_own_resolves;
        return eXREF_RESOLVED;
    }
};

// Reports a cancel from the first time it is asked, so an operation given this progress counts as
// cancelled whatever the plug-in's own step answers.
class CancellingProgress : public LcOpDummyProgress
{
public:
    int WasCanceled() override { return 1; }
};

class TestSetPlugin : public LcOpSceneSetPlugin
{
public:
    TestSetPlugin() : LcOpSceneSetPlugin(eCAP_LOAD, "tkset", 1) {}
};

} // namespace

TEST(FilePlugin, FormatTextsFallBackOnSuffixAndName)
{
    FormatPlugin plugin;
    LcOpConfigParser parser = Config("Format: IFC model\nSuffix: .ifc\n");
    plugin.SetDefaultConfig(&parser);
    LcUWideStringBuffer text;
    plugin.GetFormatFilter(&text);
    // With no Filter line the filter is made from the suffix: ".ifc" becomes "*.ifc". The
    // description then joins the format name and that filter in brackets.
    EXPECT_EQ(Utf8(text.GetString()), "*.ifc");
    // The same buffer is used again without clearing; the expected text shows that each call
    // replaces what was there.
    plugin.GetFormatDescription(&text);
    EXPECT_EQ(Utf8(text.GetString()), "IFC model (*.ifc)");

    parser = Config("Format: F\nFilter: *.a;*.b\nDescription: Both kinds\n");
    plugin.SetDefaultConfig(&parser);
    plugin.GetFormatFilter(&text);
    EXPECT_EQ(Utf8(text.GetString()), "*.a;*.b");
    plugin.GetFormatDescription(&text);
    EXPECT_EQ(Utf8(text.GetString()), "Both kinds");
    // The suffix is not derived from the filter: this configuration has two patterns but no Suffix
    // line, so the text is empty.
    plugin.GetFormatSuffix(&text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(FilePlugin, UnderstandsFilesBySuffixAndFilter)
{
    struct Case
    {
        const char *m_config;
        const char *m_file;
        int m_understood;
    };
    // Upper and lower case count as equal, so MODEL.DWG fits .dwg. Of a pattern with several dots
    // only the last part counts: "*.tar.gz" takes bundle.gz but not bundle.tar.
    const Case cases[] = {
        {"Suffix: .dwg\n", "MODEL.DWG", 1},
        {"Filter: *.dwg\n", "MODEL.DWG", 1},
        {"Filter: *.dwg;*.dxf\n", "/plans/site.dxf", 1},
        {"Filter: *.dwg;*.dxf\n", "/plans/site.dwf", 0},
        {"Filter: *.tar.gz\n", "bundle.gz", 1},
        {"Filter: *.tar.gz\n", "bundle.tar", 0},
        // A last pattern without a dot joins the one before into nothing.
        {"Suffix: .zzz\nFilter: *.abc;*\n", "x.abc", 0},
        {"Suffix: .zzz\nFilter: *.abc;*\n", "x.zzz", 1},
        // An empty suffix takes a name without extension.
        {"Version: 1\n", "README", 1},
        {"Suffix: .obj\n", "README", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.m_config) + c.m_file);
        // A new plug-in for each case, so no suffix or filter of an earlier configuration can
        // linger.
        FormatPlugin plugin;
        LcOpConfigParser parser = Config(c.m_config);
        plugin.SetDefaultConfig(&parser);
        EXPECT_EQ(plugin.UnderstandsFile(Wide(c.m_file)), c.m_understood);
    }
}

TEST(ScenePlugin, SceneHoldsItsPluginActive)
{
    TestScenePlugin plugin;
    LcOpScene *scene = plugin.CreateScene(nullptr);
    ASSERT_NE(scene, nullptr);
    // The cast turns the plug-in's address into that of its creator base, the type GetCreator is
    // compared in.
    EXPECT_EQ(scene->GetCreator(), static_cast<LcOpSceneCreator *>(&plugin));
    EXPECT_EQ(plugin.GetActivationCount(), 1);
    // Deleting the scene gives back the activation it held, so a scene must be deleted while its
    // plug-in still exists.
    delete scene;
    EXPECT_EQ(plugin.GetActivationCount(), 0);

    // When activation fails there is no scene, and the failed attempt must not leave a count
    // behind.
    plugin.m_activate_answer = 0;
    EXPECT_EQ(plugin.CreateScene(nullptr), nullptr);
    EXPECT_EQ(plugin.GetActivationCount(), 0);
}

TEST(ScenePlugin, LoadAndSaveStatuses)
{
    TestScenePlugin plugin, other;
    LcOpScene *scene = plugin.CreateScene(nullptr);
    ASSERT_NE(scene, nullptr);
    LcUWideString name = Wide("/models/a.tst");

    // Another plug-in's scene is left alone.
    EXPECT_EQ(other.Load(scene, name, nullptr), LcOpScenePlugin::kLoadNotMine);
    // The refused load must not have set the file name either. An unset name may be null or empty,
    // and both are accepted.
    EXPECT_TRUE(scene->GetFilename().IsNull() || scene->GetFilename().IsEmpty());

    // The plug-in's own status is returned and also kept on the scene, together with the name
    // loaded from.
    plugin.m_load_answer = 0x1;
    EXPECT_EQ(plugin.Load(scene, name, nullptr), 0x1);
    EXPECT_EQ(scene->GetLoadStatus(), 0x1);
    EXPECT_EQ(Utf8(scene->GetFilename().GetString()), "/models/a.tst");

    CancellingProgress cancel;
    // Load may use the progress's working file name for itself, but must put back the one it
    // found, even when cancelled.
    cancel.SetWorkingFilename(Wide("before").GetString());
    EXPECT_EQ(plugin.Load(scene, name, &cancel), LcOpScenePlugin::kLoadCancelled);
    EXPECT_EQ(Utf8(cancel.GetWorkingFilename()), "before");

    // A save answering 0 renames the scene; a failed one keeps the name.
    plugin.m_save_answer = 2;
    EXPECT_EQ(plugin.Save(scene, Wide("/models/b.tst"), nullptr), 2);
    EXPECT_EQ(Utf8(scene->GetFilename().GetString()), "/models/a.tst");
    plugin.m_save_answer = 0;
    // The plug-in's step would answer 0 here, yet the cancel decides the status.
    EXPECT_EQ(plugin.Save(scene, Wide("/models/b.tst"), &cancel), LcOpScenePlugin::kSaveCancelled);
    EXPECT_EQ(plugin.Save(scene, Wide("/models/b.tst"), nullptr), 0);
    EXPECT_EQ(Utf8(scene->GetFilename().GetString()), "/models/b.tst");

    // Without eCAP_LOAD nothing loads.
    TestScenePlugin saver(LcOpPlugin::eCAP_SAVE);
    LcOpScene *saved = saver.CreateScene(nullptr);
    // The scene is the plug-in's own, so it is the lacking capability and not the creator that
    // refuses the load.
    EXPECT_EQ(saver.Load(saved, name, nullptr), LcOpScenePlugin::kLoadNotMine);
    // Saving is open only to the scene's creator: the same plug-in answers 1 for its own scene and
    // 0 for the other's.
    EXPECT_EQ(saver.CanSave(saved), 1);
    EXPECT_EQ(saver.CanSave(scene), 0);
    delete saved;
    delete scene;
}

TEST(ScenePlugin, CallbackOfActionZeroIsAskedBeforeThePluginsOwnResolution)
{
    TestScenePlugin plugin(LcOpPlugin::eCAP_LOAD | LcOpPlugin::eCAP_RESOLVE_XREFS);
    LcUWideString base = Wide("/nowhere/doc.tkf");
    LcUWideString reference = Wide("a.tkd");
    // No callback is set yet, so the plug-in's own resolution answers and the count becomes 1.
    EXPECT_EQ(plugin.ResolveXRefNoDownload(nullptr, base, &reference, 1), LcOpPlugin::eXREF_RESOLVED);
    EXPECT_EQ(plugin.m_own_resolves, 1);

    LcOpPlugin::SetResolveXRefCB([](const unsigned short *, const LcUWideString &, LcUWideString *, int,
                                    void *) { return LcOpPlugin::eXREF_FAILED; },
                                 LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    EXPECT_EQ(plugin.ResolveXRefNoDownload(nullptr, base, &reference, 1), LcOpPlugin::eXREF_FAILED);
    // The count stays at 1: the callback's failure is final and the plug-in is not asked
    // afterwards.
    EXPECT_EQ(plugin.m_own_resolves, 1);
    // The callback is set on the class and not on this plug-in, so it would stay in force for
    // later tests.
    LcOpPlugin::SetResolveXRefCB(nullptr, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
}

TEST(SceneSetPlugin, KindsAndDefaultAnswers)
{
    TestSetPlugin set;
    TestScenePlugin scene;
    EXPECT_EQ(LcOpSceneSetPlugin::IsA(&set), 1);
    EXPECT_EQ(LcOpSceneSetPlugin::IsA(&scene), 0);
    EXPECT_EQ(LcOpScenePlugin::IsA(&scene), 1);
    EXPECT_EQ(set.IsFilePlugin(), 1);
    EXPECT_EQ(set.IsScenePropsPlugin(), 1);

    // Starts out non-null so that the null checked below proves LoadBegin cleared it.
    void *context = &set;
    EXPECT_EQ(set.LoadBegin(Wide("a.tkf"), nullptr, &context, nullptr), LcOpSceneSetPlugin::kLoadNoLoader);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(set.SaveSet(Wide("a.tkf"), nullptr, nullptr, nullptr), LcOpSceneSetPlugin::kSaveNoSaver);
    CancellingProgress cancel;
    // Even with no loader behind it, a cancelled progress decides the answer of LoadEnd.
    EXPECT_EQ(set.LoadEnd(nullptr, nullptr, nullptr, &cancel), LcOpSceneSetPlugin::kLoadCancelled);
    // Without eCAP_SAVE nothing is saved.
    EXPECT_EQ(set.CanSave(nullptr), 0);
}
