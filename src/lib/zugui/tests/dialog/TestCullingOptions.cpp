// The culling options dialog over a review kernel's culling element.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../kernel/Win32KernelFixture.h"
#include "DialogTestSupport.h"
#include "dialog/LcOmWin32CullingDlg.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "standard/LcOpCullingElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

using Culling = LcOmWin32CullingDlg;

// Terminate runs before the kernel fixture's TearDown, the reverse of SetUp. The two members are
// constructed before SetUp and destroyed after TearDown, so they cover each dialog a test opens.
class CullingOptions : public kerneltest::Win32KernelFixture
{
protected:
    void SetUp() override
    {
        kerneltest::Win32KernelFixture::SetUp();
        TestQtApplication();
        LcOmWin32LocaleDlgCreator::Initialise();
    }
    void TearDown() override
    {
        LcOmWin32LocaleDlgCreator::Terminate();
        kerneltest::Win32KernelFixture::TearDown();
    }
    DialogTestSettings m_settings;
    DialogMessages m_messages;
};

} // namespace

TEST_F(CullingOptions, OKWritesTheElementAndCancelLeavesIt)
{
    LcOmWin32KernelEx kernel;
    {
        // The block ends the lock before the dialog opens, so the dialog does not run under the
        // test's own lock.
        LcOpAutoLock lock(LcOpCullingElement::GetClass(), &kernel, 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpCullingElement *culling = LcOpCullingElement::Edit(&kernel, lock);
        ASSERT_NE(culling, nullptr);
        culling->SetAreaCullThreshold(4.0);
        // A distance of 0 stands for automatic, so the near box starts checked, while 250 leaves
        // the far box unchecked.
        culling->SetMaxNearDistance(0.0);
        culling->SetMinFarDistance(250.0);
        culling->SetBackfaceCull(ZuglContext::eBACKFACE_SOLID);
    }
    // The step is registered first because DoCullingOptions does not return until the dialog is
    // closed, which the step does with its last click.
    WhenModal("104", [](QDialog *dialog) {
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_AREA_ENABLE)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_NEAR_AUTO)->isChecked());
        EXPECT_FALSE(ControlOf<QCheckBox>(dialog, Culling::eIDC_FAR_AUTO)->isChecked());
        EXPECT_EQ(ControlOf<QLineEdit>(dialog, Culling::eIDC_FAR)->text(), QStringLiteral("250.00000"));
        Type(dialog, Culling::eIDC_AREA, QStringLiteral("2.5"));
        // Automatic is switched off before the 3 is typed, so that the typed distance is the one
        // stored.
        ControlOf<QCheckBox>(dialog, Culling::eIDC_NEAR_AUTO)->click();
        Type(dialog, Culling::eIDC_NEAR, QStringLiteral("3"));
        // Switching far to automatic stores 0, not the 250 that its edit showed.
        ControlOf<QCheckBox>(dialog, Culling::eIDC_FAR_AUTO)->click();
        QComboBox *modes = ControlOf<QComboBox>(dialog, Culling::eIDC_BACKFACE);
        // The entry is looked up by its data, not its position, as an entry can be left out of the
        // list.
        modes->setCurrentIndex(modes->findData(2));
        QTest::mouseClick(ControlOf<QPushButton>(dialog, LcOmWin32LocaleDlg::eIDOK), Qt::LeftButton);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoCullingOptions(nullptr, &kernel), 1);
    const LcOpCullingElement *culling = LcOpCullingElement::Get(&kernel);
    ASSERT_NE(culling, nullptr);
    EXPECT_DOUBLE_EQ(culling->GetAreaCullThreshold(), 2.5);
    EXPECT_DOUBLE_EQ(culling->GetMaxNearDistance(), 3.0);
    EXPECT_DOUBLE_EQ(culling->GetMinFarDistance(), 0.0);
    EXPECT_EQ(culling->GetBackfaceCull(), ZuglContext::eBACKFACE_ON);

    // The 9 must be lost: the element still holds 2.5 from the first run, and the return value is
    // 0 instead of 1.
    WhenModal("104", [](QDialog *dialog) {
        Type(dialog, Culling::eIDC_AREA, QStringLiteral("9"));
        QTest::mouseClick(ControlOf<QPushButton>(dialog, LcOmWin32LocaleDlg::eIDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoCullingOptions(nullptr, &kernel), 0);
    EXPECT_DOUBLE_EQ(LcOpCullingElement::Get(&kernel)->GetAreaCullThreshold(), 2.5);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(CullingOptions, AStateWithoutCullingGetsAnElement)
{
    LcOmWin32KernelEx kernel;
    {
        // The element is deleted under a lock, and the check after it proves that the dialog
        // starts from a state without one.
        LcOpAutoLock lock(LcOpCullingElement::GetClass(), &kernel, 0);
        LcOpCullingElement::Delete(&kernel, lock);
    }
    ASSERT_EQ(LcOpCullingElement::Get(&kernel), nullptr);
    WhenModal("104", [](QDialog *dialog) {
        // A new element culls nothing by area and clips automatically.
        EXPECT_FALSE(ControlOf<QCheckBox>(dialog, Culling::eIDC_AREA_ENABLE)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_NEAR_AUTO)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_FAR_AUTO)->isChecked());
        QTest::mouseClick(ControlOf<QPushButton>(dialog, LcOmWin32LocaleDlg::eIDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoCullingOptions(nullptr, &kernel), 0);
    // The element is created for the dialog and stays even though the dialog was cancelled.
    EXPECT_NE(LcOpCullingElement::Get(&kernel), nullptr);
    // Without a kernel the call answers 0, the same as Cancel. No step is registered for it.
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoCullingOptions(nullptr, nullptr), 0);
}
