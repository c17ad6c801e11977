// Resizable property sheets and pages: the tab control grows with the
// window, the buttons follow the corner, the template size is the least
// size, a fixed sheet keeps its size, the placement is kept by a resizable
// sheet only, and a page lays its own controls out.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include "dialog/DialogTestSupport.h"
#include "dialog/LcOmResizablePropertyPage.h"
#include "dialog/LcOmResizablePropertySheet.h"
#include "registry/LcUSysRegistry.h"

using namespace LcOmDlgItemEnum;

namespace
{

QWidget *Control(QWidget *sheet, int id)
{
    return LcOmDlgItemResizer::FindControl(sheet, id);
}

} // namespace

TEST(ResizablePropertySheet, TabsGrowButtonsFollowTheCornerAndTheTemplateIsTheLeastSize)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizablePropertySheet sheet("Sheet", 1);
    auto *page = new LcOmResizablePropertyPage(501);
    QWidget *edit = new QWidget(page);
    page->resize(300, 200);
    edit->setGeometry(10, 10, 280, 180);
    page->AddControl(edit, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    sheet.AddPage(page, QStringLiteral("General"));
    sheet.move(30, 40);
    sheet.show();
    const QSize start = sheet.size();
    const QRect ok = Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry();
    const QRect tabs = sheet.GetTabControl()->geometry();
    const QRect pageBefore = page->geometry();
    sheet.resize(start + QSize(100, 60));
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry(), ok.translated(100, 60));
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDAPPLY)->geometry().top(), ok.top() + 60);
    EXPECT_EQ(sheet.GetTabControl()->geometry(), tabs.adjusted(0, 0, 100, 60));
    EXPECT_EQ(page->size(), pageBefore.size() + QSize(100, 60));
    EXPECT_EQ(edit->size(), QSize(280 + page->width() - 300, 180 + page->height() - 200));
    QRect pageRect;
    sheet.GetPageRect(&pageRect);
    EXPECT_EQ(pageRect.size() - QSize(100, 60), QRect(pageBefore).size());
    // Smaller than the template: held at the template size.
    sheet.resize(start - QSize(50, 50));
    EXPECT_EQ(sheet.size(), start);
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry(), ok);
}

TEST(ResizablePropertySheet, OnlyAResizableSheetKeepsItsPlacement)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    {
        LcOmResizablePropertySheet sheet("Kept", 1);
        sheet.show();
        sheet.setGeometry(200, 150, 500, 380);
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Kept\\Dialog", "Right", -1, 1), 700);
    {
        LcOmResizablePropertySheet sheet("Kept", 1);
        sheet.show();
        EXPECT_EQ(sheet.geometry(), QRect(200, 150, 500, 380));
    }
    {
        LcOmResizablePropertySheet sheet("Fixed", 0);
        sheet.show();
        const QSize fixed = sheet.size();
        sheet.resize(fixed + QSize(80, 80));
        EXPECT_EQ(sheet.size(), fixed);
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Fixed\\Dialog", "Top", -1, 1), -1);
}
