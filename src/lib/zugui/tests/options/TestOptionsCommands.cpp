// The Options and Scene Properties commands run as a host runs them: modal
// sheets over the stored records and over a real review kernel.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "OptionsTestSupport.h"
#include "cache/LcOpAutoCache.h"
#include "options/LcOmCachingOpts.h"
#include "options/LcOmOptionsCommands.h"
#include "options/LcOmCullingOpts.h"
#include "options/LcOmHeadlightOpts.h"
#include "options/LcOmScenelightOpts.h"
#include "options/LcOmSpeedSceneOpts.h"
#include "options/LcOmSelectOpts.h"
#include "options/LcOmMeasureOpts.h"
#include "options/LcOmScenePropertySheet.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneSet.h"
#include "state/LcOpAutoLock.h"
#include "text/LcOmUtils.h"

namespace
{

class OptionsCommands : public optionstest::OptionsFixture
{
protected:
    // The base fixture is set up first and torn down last, so the read switch is saved and put
    // back while the fixture is still in place.
    void SetUp() override
    {
        optionstest::OptionsFixture::SetUp();
        m_read = LcOpAutoCache::IsReadAutoCache();
    }
    void TearDown() override
    {
        LcOpAutoCache::SetReadAutoCache(m_read);
        optionstest::OptionsFixture::TearDown();
    }
    int m_read = 1;
};

void Press(QWidget *sheet, int id)
{
    // The cast gives null for a missing control and for one that is no push button. The ASSERT
    // then ends this helper alone; the calling test goes on.
    auto *button = qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(sheet, id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(OptionsCommands, OKKeepsTheCachingSwitchesAndCancelLeavesThem)
{
    // Cancel must return 2 and leave reading on; OK must return 1 and turn it off.
    const struct Case
    {
        int button;
        int result;
        int readAfter;
    } cases[] = {{LcOmOptionsSheet::eIDCANCEL, 2, 1}, {LcOmOptionsSheet::eIDOK, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Both the live switch and the stored value are reset for each case, so the result does
        // not depend on the order of the cases.
        LcOpAutoCache::SetReadAutoCache(1);
        ASSERT_TRUE(LcUSysRegistry::SetBoolean("Options\\Caching", "Read Enable", 1, 9));
        // The callback has to be registered first, because RunOptionsSheet does not return until
        // the sheet is closed, and it is the callback that closes it. The captured case is still
        // alive then, as the run ends within the same pass.
        WhenModal(LcOmOptionsCommands::kOptionsSheetName, [&c](QDialog *sheet) {
            QCheckBox *read = ControlOf<QCheckBox>(sheet, LcOmCachingOpts::eIDC_READ);
            ASSERT_TRUE(read->isChecked());
            // On the box itself: the check box takes clicks on its box and text only.
            QTest::mouseClick(read, Qt::LeftButton, {}, QPoint(6, read->height() / 2));
            EXPECT_FALSE(read->isChecked());
            Press(sheet, c.button);
        });
        EXPECT_EQ(LcOmOptionsCommands::RunOptionsSheet(nullptr, nullptr), c.result);
        EXPECT_EQ(LcOpAutoCache::IsReadAutoCache(), c.readAfter);
        // For OK the expected 0 differs from the fallback of 1, so it can come only from the
        // store.
        EXPECT_EQ(LcUSysRegistry::GetBoolean("Options\\Caching", "Read Enable", 1, 9), c.readAfter);
    }
}

TEST_F(OptionsCommands, SceneSheetEditsTheKernelLiveAndCancelPutsItBack)
{
    LcOmWin32KernelEx kernel;
    LcOpSceneSet *set = const_cast<LcOpSceneSet *>(kernel.GetSceneSet());
    ASSERT_NE(set, nullptr);
    // These are set before the sheet opens, as they are the values Cancel must bring back.
    set->SetHeadlightIntensity(0.8);
    set->SetHeadlightAmbient(0.3);
    // It stays at -1 if the callback never gets as far as the slider, which fails the check for
    // 0.2 below.
    double during = -1;
    WhenModal(LcOmOptionsCommands::kSceneSheetName, [&](QDialog *dialog) {
        auto *sheet = static_cast<LcOmScenePropertySheet *>(dialog);
        EXPECT_NE(sheet->GetLock(2), nullptr);
        ASSERT_EQ(sheet->SetActivePage(2), 1);
        auto *slider = ControlOf<QSlider>(dialog, LcOmHeadlightOpts::eIDC_INTENSITY);
        slider->setValue(200);
        // The kernel is read while the sheet is still open, to show that moving the slider takes
        // effect at once and does not wait for OK.
        during = kernel.GetSceneSet()->GetHeadlightIntensity();
        Press(dialog, LcOmOptionsSheet::eIDCANCEL);
    });
    EXPECT_EQ(LcOmOptionsCommands::RunSceneSheet(&kernel, nullptr, nullptr), 2);
    // The slider counts in thousandths: 200 is an intensity of 0.2. Cancel then returns it to 0.8.
    EXPECT_DOUBLE_EQ(during, 0.2);
    EXPECT_DOUBLE_EQ(kernel.GetSceneSet()->GetHeadlightIntensity(), 0.8);
    // The sheet's locks are gone with it.
    LcOpAutoLock after(&kernel, LcOpPluginEnum::ePART_HEADLIGHT);
    EXPECT_TRUE(after.IsLocked());
}

TEST_F(OptionsCommands, OKHandsTheGlobalPropertiesToTheKernelAndKeepsThem)
{
    LcOmWin32KernelEx kernel;
    ASSERT_EQ(kernel.GetOmGlobalProps().m_select.m_highlight, 0);
    WhenModal(LcOmOptionsCommands::kOptionsSheetName, [](QDialog *dialog) {
        auto *sheet = static_cast<LcOmOptionsSheet *>(dialog);
        ASSERT_EQ(sheet->SetActivePage(2), 1);
        ControlOf<QCheckBox>(sheet->GetPage(2), LcOmSelectOpts::eIDC_HIGHLIGHT)->setChecked(true);
        // Moving on to another page must not lose the highlight just checked, as both edits are
        // expected after the one OK.
        ASSERT_EQ(sheet->SetActivePage(3), 1);
        // Pages reuse control ids: the edit is looked for on its own page.
        Type(sheet->GetPage(3), LcOmMeasureOpts::eIDC_THICKNESS, QStringLiteral("4"));
        Press(dialog, LcOmOptionsSheet::eIDOK);
    });
    EXPECT_EQ(LcOmOptionsCommands::RunOptionsSheet(&kernel, nullptr), 1);
    EXPECT_EQ(kernel.GetOmGlobalProps().m_select.m_highlight, 1);
    EXPECT_EQ(kernel.GetOmGlobalProps().m_measure.m_line_thickness, 4);
    // A separate record filled from the store shows that the values were saved and not only handed
    // to the kernel in memory.
    LcOpGlobalProps stored;
    stored.RestoreValues();
    EXPECT_EQ(stored.m_select.m_highlight, 1);
    EXPECT_EQ(stored.m_measure.m_line_thickness, 4);
}
