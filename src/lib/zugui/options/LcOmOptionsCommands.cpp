// The Options and Scene Properties commands.

#include "options/LcOmOptionsCommands.h"

#include <vector>

#include "cache/LcOpAutoCache.h"
#include "kernel/LcOmWin32Kernel.h"
#include "options/LcOmCachingOpts.h"
#include "options/LcOmLinkOpts.h"
#include "options/LcOmMeasureOpts.h"
#include "options/LcOmOrientationOpts.h"
#include "options/LcOmPerformanceOpts.h"
#include "options/LcOmProfileOpts.h"
#include "options/LcOmCullingOpts.h"
#include "options/LcOmHeadlightOpts.h"
#include "options/LcOmScenelightOpts.h"
#include "options/LcOmSpeedSceneOpts.h"
#include "options/LcOmScenePropertySheet.h"
#include "options/LcOmSelectOpts.h"
#include "options/LcOmSpeedOpts.h"
#include "options/LcOmTKDCachingOpts.h"
#include "options/LcOmUnitOpts.h"
#include "options/LcOmDrawingOpts.h"
#include "options/LcOmElementRecordOpts.h"
#include "options/LcOmSmartTagsOpts.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "options/LcOpGlobalProps.h"
#include "state/LcOpAutoLock.h"

namespace
{

// The host's scene sheet: a drag needs nothing of its own here, since every
// slider move is applied and the views redraw as the state tells them.
class HostSceneSheet : public LcOmScenePropertySheet
{
public:
    using LcOmScenePropertySheet::LcOmScenePropertySheet;

protected:
    void OnStartInteractive() override {}
    void OnEndInteractive() override {}
};

} // namespace

// The pages edit copies held in this function's locals. On any answer but OK the function returns
// before a page is read back, so those copies are dropped and nothing here is registered or handed
// to the kernel.
int LcOmOptionsCommands::RunOptionsSheet(LcOmWin32Kernel *kernel, QWidget *parent)
{
    LcOmGlobalProps globals;
    if (kernel)
        globals = kernel->GetOmGlobalProps();
    else
        globals.RestoreValues();
    // A freshly constructed record stands for the defaults that the pages are given beside the
    // current values.
    const LcOpGlobalProps defaults;
    LcOmCachingProps caching;
    caching.RestoreValues();
    LcOmFileFormatCachingProps document(LcOmFileFormatCachingProps::eDOCUMENT);
    document.RestoreValues();

    LcOmOptionsSheet sheet("Options", parent);
    sheet.setObjectName(QString::fromUtf8(kOptionsSheetName));
    sheet.setWindowTitle(QStringLiteral("Options"));
    // The pages are made without a parent and become children of the sheet once added. They must
    // not be deleted here, and they stay readable after DoModal because the sheet lives until this
    // function returns.
    auto *cachingPage = new LcOmCachingOpts;
    cachingPage->SetValues(globals, caching, LcOmCachingProps());
    auto *documentPage = new LcOmTKDCachingOpts;
    documentPage->SetValues(globals, document,
                            LcOmFileFormatCachingProps(LcOmFileFormatCachingProps::eDOCUMENT));
    auto *selectPage = new LcOmSelectOpts;
    selectPage->SetValues(globals.m_select, defaults.m_select);
    auto *measurePage = new LcOmMeasureOpts;
    measurePage->SetValues(globals.m_measure, defaults.m_measure);
    auto *unitPage = new LcOmUnitOpts;
    unitPage->SetValues(globals.m_unit_props, defaults.m_unit_props);
    auto *performancePage = new LcOmPerformanceOpts;
    performancePage->SetValues();
    auto *speedPage = new LcOmSpeedOpts(1, 1, 1, 1);
    speedPage->SetValues(globals.m_speed, LcOmSpeedProps());
    auto *linkPage = new LcOmLinkOpts;
    linkPage->SetValues(globals.m_hyperlinks, defaults.m_hyperlinks, globals);
    linkPage->SetDocState(kernel);
    auto *profilePage = new LcOmProfileOpts;
    profilePage->SetValues(globals.m_profile, defaults.m_profile);
    sheet.AddPage(cachingPage);
    sheet.AddPage(documentPage);
    sheet.AddPage(selectPage);
    sheet.AddPage(measurePage);
    sheet.AddPage(unitPage);
    sheet.AddPage(linkPage);
    sheet.AddPage(performancePage);
    sheet.AddPage(speedPage);
    sheet.AddPage(profilePage);
    // Element records with the default viewer, smart tags, and a page for
    // each plug-in with parameters users edit.
    auto *elementPage = new LcOmElementRecordOpts;
    elementPage->SetDocState(kernel);
    elementPage->SetValues(globals.m_element_record, defaults.m_element_record, globals.m_default_viewer,
                           defaults.m_default_viewer, &globals);
    auto *smartTagsPage = new LcOmSmartTagsOpts;
    smartTagsPage->SetDocState(kernel);
    smartTagsPage->SetValues(globals.m_smart_tags, defaults.m_smart_tags);
    sheet.AddPage(elementPage);
    sheet.AddPage(smartTagsPage);
    // Remembers which plug-ins were given a page, so that only their options are saved after OK.
    std::vector<LcOpPlugin *> edited;
    // A plug-in gets a page only when it exists, has at least one parameter and does not carry
    // eCAP_NO_USER_PARAMS. One with three parameters and that bit set is passed over.
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
        if (LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
            plugin && plugin->GetNumParameters() > 0 &&
            !(plugin->GetCapBits() & LcOpPlugin::eCAP_NO_USER_PARAMS)) {
            sheet.AddPage(new LcOmDrawingOpts(plugin, nullptr, &globals));
            edited.push_back(plugin);
        }
    const int result = sheet.DoModal();
    if (result != LcOmOptionsSheet::eRESULT_OK)
        return result;
    // From here on every page is read, whether or not it was brought to the front; an unopened one
    // gives back what SetValues put in it.
    cachingPage->GetValues(&caching);
    caching.RegisterValues();
    documentPage->GetValues(&document);
    // The three switches go to the running cache as well as into the stored record, so both hold
    // the same choice.
    LcOpAutoCache::SetReadAutoCache(caching.m_read_enable);
    LcOpAutoCache::SetWriteAutoCache(caching.m_write_enable);
    LcOpAutoCache::SetCompressAutoCache(caching.m_compress_enable);
    // The pages write into the copy taken at the start, so a field that no page edits keeps the
    // value it had when the sheet opened.
    selectPage->GetValues(&globals.m_select);
    measurePage->GetValues(&globals.m_measure);
    unitPage->GetValues(&globals.m_unit_props);
    linkPage->GetValues(&globals.m_hyperlinks);
    performancePage->GetValues();
    speedPage->GetValues(&globals.m_speed);
    profilePage->GetValues(&globals.m_profile);
    elementPage->GetValues(&globals.m_element_record, &globals.m_default_viewer, &globals);
    smartTagsPage->GetValues(&globals.m_smart_tags);
    // The pages handed the parameters back as the sheet was confirmed; they
    // are kept for the plug-ins' next start.
    for (LcOpPlugin *plugin : edited)
        LcOpDB::SavePluginOptions(plugin);
    // Registering does not depend on the kernel: without one the values are still kept, and only
    // the steps below are skipped.
    globals.RegisterValues();
    if (kernel) {
        {
            // The global properties change under their write lock, so the
            // watchers of the views and trees are told as it ends.
            LcOpAutoLock lock(kernel, LcOpPluginEnum::ePART_GLOBAL_PROPS);
            // The whole record is assigned in one go under the lock. If the lock is refused the
            // kernel's record is left as it was, though the values have been registered by then.
            if (lock.IsLocked())
                kernel->EditOmGlobalProps() = globals;
        }
        // Called after the inner block, so the write lock has been given up before the viewers are
        // dealt with.
        kernel->ApplyGlobalPropsToViewers();
    }
    return result;
}

int LcOmOptionsCommands::RunSceneSheet(LcOpState *state, const LcNvCamera *camera, QWidget *parent)
{
    // A missing state, or one without a scene set, also gives 0, before any sheet or page is
    // built.
    if (!state || !state->GetSceneSet())
        return 0;
    HostSceneSheet sheet(state, parent);
    sheet.setObjectName(QString::fromUtf8(kSceneSheetName));
    sheet.AddScenePage(new LcOmCullingOpts(camera));
    sheet.AddScenePage(new LcOmOrientationOpts);
    sheet.AddScenePage(new LcOmHeadlightOpts);
    sheet.AddScenePage(new LcOmScenelightOpts);
    sheet.AddScenePage(new LcOmSpeedSceneOpts);
    // Init has to succeed before the sheet is run. When it fails the function leaves at once, and
    // Term is not called because it pairs with a successful Init.
    if (!sheet.Init())
        return 0;
    // The answer is kept in a local because Term must still run after the sheet closes, for Cancel
    // as much as for OK.
    const int result = sheet.DoModal();
    sheet.Term();
    return result;
}
