// The export plug-in kind: the defaults of an export that implements
// nothing, the default test for a loaded model, and how the two Export forms
// treat the exported file name and the progress report's working name.

#include <gtest/gtest.h>

#include <string>

#include "export/LcOpExportPlugin.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::u16string Text(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

LcUWideString Wide(const char16_t *text)
{
    return LcUWideString(reinterpret_cast<const unsigned short *>(text));
}

// A review state whose scene set the test fills.
class SceneSetState : public LcOpState
{
public:
    const LcOpSceneSet *GetSceneSet() const override { return &m_set; }
    LcOpSceneSet m_set;
};

class BareExport : public LcOpExportPlugin
{
public:
    BareExport() : LcOpExportPlugin(eCAP_EXPORT_EXPLICIT, "bare_export", 3) {}
};

// Records the name the progress report shows while it exports.
class NamingExport : public LcOpExportPlugin
{
public:
    NamingExport() : LcOpExportPlugin(eCAP_EXPORT_EXPLICIT | eCAP_EXPORT_TO_FILE, "naming_export", 1) {}
    std::u16string m_shown;
    int m_calls = 0;
    const LcOaPropertyVector *m_options = nullptr;

protected:
    ExportStatus IExport(unsigned context, LcOpState *, LcOpProgress *progress,
                         const LcUWideString *) override
    {
        ++m_calls;
        m_shown = progress ? Text(progress->GetWorkingFilename()) : u"(no progress)";
        return context == eCAP_EXPORT_EXPLICIT ? eEXPORT_OK : eEXPORT_NA;
    }
    ExportStatus IExportWithOptions(unsigned context, LcOpState *state, LcOpProgress *progress,
                                    const LcUWideString *name, const LcOaPropertyVector *options) override
    {
        m_options = options;
        return LcOpExportPlugin::IExportWithOptions(context, state, progress, name, options);
    }
};

class ExportPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOpExportPlugin::Initialise(); }
    void TearDown() override { LcOpExportPlugin::Terminate(); }
};

} // namespace

TEST_F(ExportPluginTest, AnExportThatImplementsNothingIsNotDone)
{
    BareExport bare;
    EXPECT_EQ(bare.GetType(), LcOpPlugin::ePLUGIN_EXPORT);
    EXPECT_TRUE(LcOpExportPlugin::IsA(&bare));
    EXPECT_EQ(bare.GetVersion(), 3);
    LcUWideString name = Wide(u"/out/a.jpg");
    LcOaPropertyVector options;
    LcOpDummyProgress progress;
    EXPECT_EQ(bare.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, &progress, &name),
              LcOpPluginEnum::eEXPORT_UNIMPLEMENTED);
    EXPECT_EQ(bare.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options),
              LcOpPluginEnum::eEXPORT_UNIMPLEMENTED);
    LcUWideStringBuffer text(reinterpret_cast<const unsigned short *>(u"stale"));
    bare.GetUserString(&text);
    EXPECT_TRUE(text.IsEmpty());
    bare.GetFormatName(&text);
    EXPECT_TRUE(text.IsEmpty());
    bare.GetFormatSuffix(&text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(bare.GetCurrentOptions(&options), 0);
    EXPECT_EQ(bare.Dialog(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, nullptr), 0);
    bare.BeginContext(nullptr);
    EXPECT_EQ(bare.GetContextState(nullptr), 0u);
    bare.EndContext(nullptr);
    EXPECT_EQ(bare.HelpExport(), 0);

    LcOpExportPlugin late;
    late.Init(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, "late", 2);
    EXPECT_EQ(late.GetType(), LcOpPlugin::ePLUGIN_EXPORT);
    EXPECT_STREQ(late.GetName(), "late");
}

TEST_F(ExportPluginTest, ByDefaultAnExportNeedsALoadedModel)
{
    BareExport bare;
    SceneSetState state;
    EXPECT_EQ(bare.CanExport(LcOpPlugin::eCAP_EXPORT_EXPLICIT, &state), 0);
    EXPECT_EQ(bare.CanExport(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr), 0);
    state.m_set.EditSceneRefs().Append(new LcOpSceneRef);
    EXPECT_NE(bare.CanExport(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, &state), 0);
}

TEST_F(ExportPluginTest, TheProgressShowsTheExportedNameOnlyWhileItRuns)
{
    NamingExport plugin;
    LcOpDummyProgress progress;
    progress.SetWorkingFilename(reinterpret_cast<const unsigned short *>(u"/models/plant.tkd"));
    LcUWideString name = Wide(u"C:\\out\\a.jpg");

    // No exported file name yet: the given name is shown, then the old one
    // comes back.
    EXPECT_EQ(plugin.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, &progress, &name),
              LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(plugin.m_shown, u"C:\\out\\a.jpg");
    EXPECT_EQ(Text(progress.GetWorkingFilename()), u"/models/plant.tkd");
    // Without a name the report's own name stays during the export.
    EXPECT_EQ(plugin.Export(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, nullptr, &progress, nullptr),
              LcOpPluginEnum::eEXPORT_NA);
    EXPECT_EQ(plugin.m_shown, u"/models/plant.tkd");
    EXPECT_EQ(plugin.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name),
              LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(plugin.m_shown, u"(no progress)");

    // The form with options keeps the given name as the exported one and
    // leaves the report's name alone; the first form then shows that name.
    LcOaPropertyVector options;
    LcUWideString other = Wide(u"/out/b.png");
    EXPECT_EQ(plugin.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, &progress, &other, &options),
              LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(plugin.m_options, &options);
    EXPECT_EQ(plugin.m_shown, u"/models/plant.tkd");
    LcUWideStringBuffer exported;
    plugin.GetExportedFileName(&exported);
    EXPECT_EQ(Text(exported.GetString()), u"/out/b.png");
    EXPECT_EQ(plugin.Export(LcOpPlugin::eCAP_EXPORT_EXPLICIT, nullptr, &progress, &name),
              LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(plugin.m_shown, u"/out/b.png");
    EXPECT_EQ(Text(progress.GetWorkingFilename()), u"/models/plant.tkd");

    plugin.SetExportedFileName(Wide(u"/out/c.png"));
    plugin.GetExportedFileName(&exported);
    EXPECT_EQ(Text(exported.GetString()), u"/out/c.png");
    EXPECT_EQ(plugin.m_calls, 5);
}
