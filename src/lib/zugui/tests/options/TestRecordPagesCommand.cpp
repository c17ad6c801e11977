// The Options command with the element record and smart tag pages: what is
// changed on them reaches the kernel's global properties and the settings
// store on OK.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "OptionsTestSupport.h"
#include "name/LcOaName.h"
#include "options/LcOmDrawingOpts.h"
#include "options/LcOmElementRecordOpts.h"
#include "options/LcOmOptionsCommands.h"
#include "options/LcOmOptionsSheet.h"
#include "options/LcOmSmartTagsListCtrl.h"
#include "options/LcOmSmartTagsOpts.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmUtils.h"

namespace
{

class RecordPagesCommand : public optionstest::OptionsFixture
{};

// The index of the sheet's page of that class; -1 when it has none.
int PageOf(LcOmOptionsSheet *sheet, const LcOmPageClass *cls)
{
    // The first match wins, which suits classes with one page in the sheet. Plug-in pages share a
    // class, so the test for them also compares the title.
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (sheet->GetOptionsPage(i)->IsKindOf(cls))
            return i;
    return -1;
}

// A plug-in with one integer parameter users edit.
class CountPlugin : public LcOpPlugin
{
public:
    CountPlugin() : LcOpPlugin(ePLUGIN_GUI, 0, "zuptestcount", 1)
    {
        // The parameter is added first, so it has index 0 in the parameter vector, and it starts
        // at 3. The test types 8 to be able to tell a kept value from this one.
        EditParameters().AddInt32(new LcOaName(reinterpret_cast<const unsigned short *>(u"Count"), "count"),
                                  3);
    }

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override
    {
        // This text becomes the title of the plug-in's page, and the test finds the page by it.
        out->SetString(reinterpret_cast<const unsigned short *>(u"Counting"));
    }
};

} // namespace

TEST_F(RecordPagesCommand, APluginsParametersGetAPageAndOkKeepsThem)
{
    // The plug-in database has to be started before a plug-in is loaded into it. The matching
    // release and Terminate come last, after the final use of the plug-in.
    LcOpDB::Initialise();
    auto *plugin = new CountPlugin;
    ASSERT_EQ(LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT), 1);
    WhenModal(LcOmOptionsCommands::kOptionsSheetName, [](QDialog *dialog) {
        auto *sheet = static_cast<LcOmOptionsSheet *>(dialog);
        int index = -1;
        // The class alone does not single out the page, so the title must match too. The index
        // stays -1 if no page fits, and the ASSERT stops the callback before it is used.
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetOptionsPage(i)->IsKindOf(&LcOmDrawingOpts::kClass) &&
                sheet->GetOptionsPage(i)->windowTitle() == QStringLiteral("Counting"))
                index = i;
        ASSERT_GE(index, 0);
        ASSERT_EQ(sheet->SetActivePage(index), 1);
        // The first value field belongs to parameter 0, the plug-in's only one.
        Type(sheet->GetPage(index), LcOmDrawingOpts::eIDC_FIRST_VALUE, QStringLiteral("8"));
        auto *ok = qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog, LcOmOptionsSheet::eIDOK));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // No kernel is needed here: the edited value belongs to the plug-in itself, and OK writes it
    // there and to the store.
    EXPECT_EQ(LcOmOptionsCommands::RunOptionsSheet(nullptr, nullptr), 1);
    EXPECT_EQ(plugin->GetParameterVector().GetSafeInt32(0), 8);
    // Kept for the next start: a new instance reads it from the store.
    CountPlugin fresh;
    LcOpDB::LoadPluginOptions(&fresh);
    EXPECT_EQ(fresh.GetParameterVector().GetSafeInt32(0), 8);
    // The loaded plug-in is let go here and not deleted by the test, so its pointer must not be
    // used from this point on.
    LcOpDB::ReleasePlugins();
    LcOpDB::Terminate();
}

TEST_F(RecordPagesCommand, OkKeepsTheElementRecordSwitchesAndTheSmartTagLines)
{
    LcOmWin32KernelEx kernel;
    // The starting state is asserted because the later checks mean something only as changes from
    // it: hide required goes from 0 to 1, and two tag lines become one.
    ASSERT_EQ(kernel.GetOmGlobalProps().m_element_record.m_hide_required, 0);
    ASSERT_EQ(kernel.GetOmGlobalProps().m_smart_tags.GetNumLines(), 2);
    WhenModal(LcOmOptionsCommands::kOptionsSheetName, [](QDialog *dialog) {
        auto *sheet = static_cast<LcOmOptionsSheet *>(dialog);
        // The pages are found by class and not by a fixed index, so adding or moving a page in the
        // sheet does not break the test.
        const int element = PageOf(sheet, &LcOmElementRecordOpts::kClass);
        const int tags = PageOf(sheet, &LcOmSmartTagsOpts::kClass);
        ASSERT_GE(element, 0);
        ASSERT_GE(tags, 0);
        ASSERT_EQ(sheet->SetActivePage(element), 1);
        ControlOf<QCheckBox>(sheet->GetPage(element), LcOmElementRecordOpts::eIDC_HIDE_REQUIRED)
            ->setChecked(true);
        ASSERT_EQ(sheet->SetActivePage(tags), 1);
        auto *page = static_cast<LcOmSmartTagsOpts *>(sheet->GetOptionsPage(tags));
        ASSERT_EQ(page->GetList()->GetNumRows(), 2);
        // The second line goes; the first stays.
        page->GetList()->OnContextCommand(1, LcOmSmartTagsListCtrl::kDeleteRowCommand);
        ControlOf<QCheckBox>(page, LcOmSmartTagsOpts::eIDC_HIDE_CATEGORY)->setChecked(true);
        auto *ok = qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog, LcOmOptionsSheet::eIDOK));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(LcOmOptionsCommands::RunOptionsSheet(&kernel, nullptr), 1);
    // An untouched record supplies the expected first line, so the test does not have to spell out
    // the default category and property.
    const LcOpGlobalProps defaults;
    // The same checks run on two records: the kernel's, then, for the null entry, one read from
    // the store. The casts give both entries one type, which a braced list in a range loop needs.
    for (const LcOpGlobalProps *props : {static_cast<const LcOpGlobalProps *>(&kernel.GetOmGlobalProps()),
                                         static_cast<const LcOpGlobalProps *>(nullptr)}) {
        // Declared inside the loop body so that it lives until the end of the pass, as props may
        // point to it.
        LcOpGlobalProps stored;
        if (!props) {
            stored.RestoreValues();
            props = &stored;
        }
        EXPECT_EQ(props->m_element_record.m_hide_required, 1);
        ASSERT_EQ(props->m_smart_tags.GetNumLines(), 1);
        // The count alone would not tell which line was deleted. Comparing category and property
        // by value shows that the one left is the default first line.
        EXPECT_TRUE(*props->m_smart_tags.GetCategory(0) == *defaults.m_smart_tags.GetCategory(0));
        EXPECT_TRUE(*props->m_smart_tags.GetProperty(0) == *defaults.m_smart_tags.GetProperty(0));
        EXPECT_EQ(props->m_smart_tags.m_hide_category, 1);
    }
}
