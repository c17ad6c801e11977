// What a user reads in the desktop program over the published plant, the
// program running in the test process: the selection tree captions its
// storeys, bays and items by their names, and the attribute bar over a
// selected bay names its tabs and the item's properties by their texts, and
// the find-items bar its categories, never by a class or internal name
// ("LcOaExGroup", "LcOaNodeHidden", "LcOaNode").
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QTabWidget>
#include <QTableView>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "TestQtApplication.h"
#include "attr/LcOmAttributeDialog.h"
#include "doc/LcOmDoc.h"
#include "find/LcOmGridCombo.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{

using Item = LcOmWin32TreeCtrl::Item;

class ShownNames : public tarnwicktest::ReviewFolder
{
protected:
    void SetUp() override
    {
        ReviewFolder::SetUp();
        if (HasFatalFailure())
            return;
        TestQtApplication();
        int code = -1;
        m_app = std::make_unique<LcTwApp>();
        ASSERT_TRUE(m_app->InitInstance({m_document}, &code)) << code;
        m_frame = m_app->GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return m_frame->isVisible() && Tree() != nullptr && Tree()->GetRootItem() != nullptr;
        }));
    }
    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        ReviewFolder::TearDown();
    }

    LcOmStateSelectionTreeCtrl *Tree() const
    {
        LcOmSelectionTreeBar *bar = m_frame->GetSelectionTreeBar();
        return bar ? bar->GetActiveCtrl() : nullptr;
    }
    // The caption the tree paints for an item.
    std::string Caption(Item *item) const
    {
        const unsigned short *text = item ? Tree()->GetItemState_Text(item) : nullptr;
        return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString() : "<none>";
    }
    // The first child of an item, expanded as a click on its button does.
    Item *FirstChild(Item *item) const
    {
        Tree()->Expand(item, LcOmWin32TreeCtrl::eEXPAND);
        QApplication::processEvents();
        return Tree()->GetChildItem(item);
    }

    std::unique_ptr<LcTwApp> m_app;
    LcTwMainFrame *m_frame = nullptr;
};

TEST_F(ShownNames, TheTreeAndTheAttributeBarShowNamesNotClassNames)
{
    Item *model = Tree()->GetRootItem();
    Item *storey = FirstChild(model);
    Item *bay = FirstChild(storey);
    Item *beam = FirstChild(bay);
    ASSERT_TRUE(storey && bay && beam);
    EXPECT_EQ(Caption(storey), "storey 1");
    EXPECT_EQ(Caption(bay), "bay A1.1");
    EXPECT_EQ(Caption(beam), "beam 1");

    // The bay selected, as a click in the tree or the view selects it; the
    // attribute bar follows the selection.
    LcOpState *state = m_app->GetDocument()->GetState();
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(state, lock)->Edit();
        selection->SelectNone();
        LcUInt32Vector path;
        for (int i : {0, 0, 0})
            path.PushBack(i);
        selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(state, path));
    }
    m_frame->ShowBar(LcOmFrame::eBAR_ATTRIBUTE, true);
    QWidget *bar = m_frame->GetBar(LcOmFrame::eBAR_ATTRIBUTE);
    ASSERT_NE(bar, nullptr);
    // Shown once the first tab lists the item's properties.
    QTabWidget *tabs = nullptr;
    QTableView *rows = nullptr;
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        tabs = bar->findChild<QTabWidget *>();
        if (!bar->isVisible() || !tabs || tabs->count() < 1)
            return false;
        // The sheet shows its active page over the tabs' placeholders.
        rows = nullptr;
        for (QTableView *view : bar->findChildren<QTableView *>())
            if (view->isVisible())
                rows = view;
        return rows && rows->model() && rows->model()->rowCount() >= 4;
    }));
    // The bay's one tab is the item category's (its transform is an
    // internal attribute, not listed by default).
    std::vector<std::string> tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts.push_back(tabs->tabText(i).toStdString());
    EXPECT_EQ(tabTexts, std::vector<std::string>{"Item"});

    // The item tab's rows: each property by its text, the name and type by
    // what users call them.
    std::map<std::string, std::string> shown;
    for (int r = 0; r < rows->model()->rowCount(); ++r)
        shown[rows->model()->index(r, 0).data().toString().toStdString()] =
            rows->model()->index(r, 1).data().toString().toStdString();
    EXPECT_EQ(shown["Name"], "bay A1.1");
    EXPECT_EQ(shown["Type"], "Group");
    EXPECT_EQ(shown.count("Hidden"), 1u);
    EXPECT_EQ(shown.count("Required"), 1u);
    for (const auto &[property, value] : shown) {
        EXPECT_EQ(property.rfind("LcO", 0), std::string::npos) << property;
        EXPECT_EQ(value.rfind("LcO", 0), std::string::npos) << property << " = " << value;
    }

    // The find-items bar's first condition offers the categories by their
    // texts: the item category first.
    m_frame->ShowBar(LcOmFrame::eBAR_FIND_OBJECT, true);
    QWidget *find = m_frame->GetBar(LcOmFrame::eBAR_FIND_OBJECT);
    ASSERT_NE(find, nullptr);
    QComboBox *categories = nullptr;
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        categories = nullptr;
        for (QComboBox *combo : find->findChildren<QComboBox *>())
            if (dynamic_cast<LcOmGridCombo *>(combo) && combo->isVisible() && combo->count() > 0)
                categories = combo;
        return categories != nullptr;
    }));
    EXPECT_EQ(categories->itemText(0).toStdString(), "Item");
    for (int i = 0; i < categories->count(); ++i)
        EXPECT_EQ(categories->itemText(i).toStdString().rfind("LcO", 0), std::string::npos)
            << categories->itemText(i).toStdString();
}

} // namespace
