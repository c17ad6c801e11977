// The Options command with the element record and smart tag pages: what is
// changed on them reaches the kernel's global properties and the settings
// store on OK.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "OptionsTestSupport.h"
#include "name/LcOaName.h"
#include "options/LcOmElementRecordOpts.h"
#include "options/LcOmOptionsCommands.h"
#include "options/LcOmOptionsSheet.h"
#include "options/LcOmSmartTagsListCtrl.h"
#include "options/LcOmSmartTagsOpts.h"
#include "text/LcOmUtils.h"

namespace
{

class RecordPagesCommand : public optionstest::OptionsFixture
{};

// The index of the sheet's page of that class; -1 when it has none.
int PageOf(LcOmOptionsSheet *sheet, const LcOmPageClass *cls)
{
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (sheet->GetOptionsPage(i)->IsKindOf(cls))
            return i;
    return -1;
}

} // namespace

TEST_F(RecordPagesCommand, OkKeepsTheElementRecordSwitchesAndTheSmartTagLines)
{
    LcOmWin32KernelEx kernel;
    ASSERT_EQ(kernel.GetOmGlobalProps().m_element_record.m_hide_required, 0);
    ASSERT_EQ(kernel.GetOmGlobalProps().m_smart_tags.GetNumLines(), 2);
    WhenModal(LcOmOptionsCommands::kOptionsSheetName, [](QDialog *dialog) {
        auto *sheet = static_cast<LcOmOptionsSheet *>(dialog);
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
    const LcOpGlobalProps defaults;
    for (const LcOpGlobalProps *props : {static_cast<const LcOpGlobalProps *>(&kernel.GetOmGlobalProps()),
                                         static_cast<const LcOpGlobalProps *>(nullptr)}) {
        LcOpGlobalProps stored;
        if (!props) {
            stored.RestoreValues();
            props = &stored;
        }
        EXPECT_EQ(props->m_element_record.m_hide_required, 1);
        ASSERT_EQ(props->m_smart_tags.GetNumLines(), 1);
        EXPECT_TRUE(*props->m_smart_tags.GetCategory(0) == *defaults.m_smart_tags.GetCategory(0));
        EXPECT_TRUE(*props->m_smart_tags.GetProperty(0) == *defaults.m_smart_tags.GetProperty(0));
        EXPECT_EQ(props->m_smart_tags.m_hide_category, 1);
    }
}
