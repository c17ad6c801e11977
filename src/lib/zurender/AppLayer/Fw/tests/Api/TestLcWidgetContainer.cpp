// Containers that keep their layout: a dialog leaves its split positions
// and placement under its id when it goes and a new one restores them; a
// widget that is a container places widgets, covers them with drop zones,
// opens their tool bars and handles their messages; every placement
// operation removes all its widgets at once.
#include "FwTestSupport.h"

#include "Api/LcContainerHistory.h"
#include "Api/LcToolBar.h"
#include "Api/LcWidgetContainer.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcBaseWnd.h"
#include "CWidgets/LcDropZone.h"
#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Misc/LcBar.h"
#include "CWidgets/LcPropertySheet.h"
#include "Misc/LcSplitWnd.h"
#include "Utils/LcApplicationData.h"
#include "Widgets/LcWidgetAnyWindow.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetPropertyPageContainer.h"

#include <QLabel>
#include <QTabWidget>

#include <functional>

namespace
{
// Finds the layout manager through the handle's window. A dynamic_cast of a null pointer is null,
// so a handle without a window and a window that is no LcBaseWnd both give null. Callers assert on
// the result before they use it.
LcWndMgr *LayoutOf(LcBaseWindow &handle)
{
    auto *part = dynamic_cast<LcBaseWnd *>(handle.GetWindow());
    return part ? part->GetWndMgr() : nullptr;
}

// A container whose handler records the update messages that reach it, so a test can see that a
// message sent by a placed widget arrived and with which values. The type can be chosen because
// the tool bar look depends on it: 12 and 13 are compared below.
class BoxWidget : public LcWidgetContainer
{
public:
    explicit BoxWidget(unsigned short type = 12) : LcWidgetContainer(type) {}
    // Records and answers 0 without calling the base class, so the recorded pairs are the full
    // account of what was delivered.
    unsigned OnUpdateMessage(unsigned message, long key) override
    {
        messages.push_back({message, key});
        return 0;
    }
    std::vector<std::pair<unsigned, long>> messages;
};
} // namespace

TEST_F(FwTest, ADialogLeavesItsLayoutAndPlacementForTheNextUnderItsId)
{
    // Declared outside the block because it has to outlive the first dialog: it is compared with
    // the split position of a second dialog, made after the first is gone.
    double saved = 0.0;
    {
        RecordingDialog dialog;
        ASSERT_EQ(dialog.Create(nullptr, "Saved", LcDialogWindow::kModeless), 0u);
        // The id must be set before the dialog is destroyed, since the layout is looked up under 4
        // afterwards. A container destroyed without an id leaves no entry, as the next test shows.
        dialog.SetContainerID(4);
        // Given as position and size, but kept as edges: left 40 and width 500 give right 540, top
        // 50 and height 300 give bottom 350.
        dialog.GetWindow()->setGeometry(40, 50, 500, 300);
        ASSERT_EQ(dialog.AddTwoWidgets(), 0u);
        LcWndMgr *mgr = LayoutOf(dialog);
        ASSERT_NE(mgr, nullptr);
        mgr->ReDraw(nullptr, 0);
        LcSplitWnd *bar = mgr->GetSplitter(dialog.widgets[1].get());
        ASSERT_NE(bar, nullptr);
        const double initial = mgr->GetSplitPosition(dialog.widgets[1].get());
        // Moves the bar away from its first position. The check that the position really changed
        // matters: if it had not, a restored layout could not be told from a fresh one and the
        // rest of the test would prove nothing.
        ASSERT_EQ(mgr->OnSplitter(bar->GetSplitterId(), 60), 0u);
        saved = mgr->GetSplitPosition(dialog.widgets[1].get());
        ASSERT_NE(saved, initial);
        // Destroying the dialog through the application is the step that saves its layout. The
        // window's deletion may be deferred, so FlushDeletes runs before the handle is checked for
        // having lost its window.
        ASSERT_EQ(LfApp()->DestroyDialog(&dialog), 0u);
        FlushDeletes();
        EXPECT_FALSE(dialog.HasWindow());
    }
    LcApplicationData *data = LfApp()->GetApplicationDataHandler();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetContainerHistory(4), nullptr);
    LcWindowPlacement kept;
    ASSERT_EQ(data->GetContainerWindowPlacement(kept, 4), 0u);
    EXPECT_EQ(kept.left, 40);
    EXPECT_EQ(kept.top, 50);
    EXPECT_EQ(kept.right, 540);
    EXPECT_EQ(kept.bottom, 350);
    EXPECT_EQ(kept.showCmd, 1);

    // The second dialog gets the same title and the same two widgets, but no id yet, so neither
    // the title nor the content can be what brings the saved layout back.
    RecordingDialog again;
    ASSERT_EQ(again.Create(nullptr, "Saved", LcDialogWindow::kModeless), 0u);
    ASSERT_EQ(again.AddTwoWidgets(), 0u);
    LcWndMgr *mgr = LayoutOf(again);
    ASSERT_NE(mgr, nullptr);
    // A new dialog starts from its own default split, not the saved one. This value is also the
    // reference for the refused call that follows, which must leave it untouched.
    const double fresh = mgr->GetSplitPosition(again.widgets[1].get());
    EXPECT_NE(fresh, saved);
    // Without an id the saved layout stays where it is.
    EXPECT_EQ(again.ApplySavedAppData(), 0x40000002u);
    EXPECT_EQ(mgr->GetSplitPosition(again.widgets[1].get()), fresh);
    // With the id set, the same call now succeeds and restores both parts: the split position and
    // the window geometry, edges 540 and 350 turned back into 500 by 300.
    again.SetContainerID(4);
    EXPECT_EQ(again.ApplySavedAppData(), 0u);
    EXPECT_EQ(mgr->GetSplitPosition(again.widgets[1].get()), saved);
    EXPECT_EQ(again.GetWindow()->geometry(), QRect(40, 50, 500, 300));
    // Another id has nothing saved: the read's answer, the layout kept.
    again.SetContainerID(5);
    // The answer 2 differs from 0x40000002, the answer for a container without an id, so a caller
    // can tell "nothing saved under this id" from "no id to look under".
    EXPECT_EQ(again.ApplySavedAppData(), 2u);
    EXPECT_EQ(mgr->GetSplitPosition(again.widgets[1].get()), saved);
}

TEST_F(FwTest, AContainerWithoutAnIdLeavesNothingBehind)
{
    // The count is compared with its value at the start and not with zero, so entries that already
    // exist do not disturb the test.
    const int before = LfApp()->GetApplicationDataHandler()->ContainerCount();
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Unsaved", LcDialogWindow::kModeless), 0u);
    ASSERT_EQ(dialog.AddTwoWidgets(), 0u);
    ASSERT_EQ(LfApp()->DestroyDialog(&dialog), 0u);
    FlushDeletes();
    EXPECT_EQ(LfApp()->GetApplicationDataHandler()->ContainerCount(), before);
}

TEST_F(FwTest, RemovingAllWidgetsOfADialogDestroysOrDetachesThem)
{
    // The first argument of RemoveAllWidgets decides the widgets' fate. With 0 they leave the
    // layout but stay registered and keep their windows; with 1 they lose both. In either case the
    // layout no longer finds them.
    for (const int destroy : {0, 1}) {
        RecordingDialog dialog;
        ASSERT_EQ(dialog.Create(nullptr, "All", LcDialogWindow::kModeless), 0u);
        LcWidget first{11}, second{11};
        ASSERT_EQ(first.Create(dialog.GetWindow(), "First", LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit),
                  0u);
        ASSERT_EQ(second.Create(dialog.GetWindow(), "Second", LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit),
                  0u);
        ASSERT_EQ(dialog.AddWidget(&first, nullptr, 0, 1, 0.0), 0u);
        // The second widget is placed relative to the first, so the first must already be in the
        // layout.
        ASSERT_EQ(dialog.AddWidget(&second, &first, LcWndMgr::kBelow, 1, 0.0), 0u);
        EXPECT_EQ(dialog.RemoveAllWidgets(destroy, 1), 0u) << destroy;
        LcWidget *found[2] = {};
        EXPECT_EQ(dialog.FindManagedWidget(11, found, 2), 0u) << destroy;
        // Deferred deletions have to run before the checks, or a destroyed widget could still
        // appear to have its window.
        FlushDeletes();
        EXPECT_EQ(LfApp()->IsWidgetValid(&first) != 0, destroy == 0) << destroy;
        EXPECT_EQ(LfApp()->IsWidgetValid(&second) != 0, destroy == 0) << destroy;
        EXPECT_EQ(first.HasWindow(), destroy == 0) << destroy;
        if (!destroy) {
            // A detached widget keeps its window but gives up its area. This is asked only when
            // nothing was destroyed, because otherwise the handle has no window to ask.
            EXPECT_TRUE(first.GetWindow()->geometry().isEmpty());
        }
    }
}

TEST_F(FwTest, AWidgetContainerWithoutAWindowReportsItsOperation)
{
    // The box is deliberately never created, so every call in the table runs into the missing
    // window.
    BoxWidget box;
    LcWidget widget{11};
    struct Case
    {
        const char *text;
        std::function<unsigned()> call;
    };
    // Pairs each operation with the name its notice must contain. The search is case-sensitive and
    // the notices spell "Redraw" where the methods are called ReDraw, so the two spellings must
    // not be made alike here.
    const std::vector<Case> cases = {
        {"LcWidgetContainer::AddWidget", [&] { return box.AddWidget(&widget, nullptr, 0, 1, 0.0); }},
        {"LcWidgetContainer::RemoveWidget", [&] { return box.RemoveWidget(&widget, 1, 0); }},
        {"LcWidgetContainer::ReplaceWidget", [&] { return box.ReplaceWidget(&widget, &widget, 1); }},
        {"LcWidgetContainer::RemoveAllWidgets", [&] { return box.RemoveAllWidgets(1, 1); }},
        {"LcWidgetContainer::SetDropZone", [&] { return box.SetDropZone(&widget, &widget); }},
        {"LcWidgetContainer::ModifyWidgetPlacementStyle",
         [&] { return box.ModifyWidgetPlacementStyle(&widget, 0, 1); }},
        {"LcWidgetContainer::Redraw", [&] { return box.ReDraw(1); }},
        {"LcWidgetContainer::RedrawWidget", [&] { return box.ReDrawWidget(&widget, 1); }},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a size of 1 proves this call reported exactly once and
        // the first entry belongs to it.
        m_callBack.notices.clear();
        EXPECT_EQ(c.call(), 0x40000082u) << c.text;
        ASSERT_EQ(m_callBack.notices.size(), 1u) << c.text;
        EXPECT_EQ(m_callBack.notices[0].id, 8026u) << c.text;
        EXPECT_NE(m_callBack.notices[0].text.find(c.text), std::string::npos) << m_callBack.notices[0].text;
    }
    // A handle of a base type that holds no widgets is refused first,
    // without a report.
    box.SetBaseType(2);
    m_callBack.notices.clear();
    EXPECT_EQ(box.AddWidget(&widget, nullptr, 0, 1, 0.0), 0x40000002u);
    EXPECT_EQ(box.RemoveAllWidgets(0, 0), 0x40000002u);
    EXPECT_TRUE(m_callBack.notices.empty());
    // MoveWindow still answers with the missing window's code 0x40000082 under base type 2, unlike
    // the two widget operations above, which now answer 0x40000002.
    EXPECT_EQ(box.MoveWindow(0, 0, 10, 10, 1), 0x40000082u);
}

TEST_F(FwTest, AWidgetContainerPlacesCoversAndHandlesItsWidgets)
{
    QWidget host;
    host.resize(400, 300);
    BoxWidget box;
    ASSERT_EQ(box.Create(&host, "Box", LcWndMgr::kWidgetShown), 0u);
    ASSERT_TRUE(box.HasWindow());
    EXPECT_EQ(box.GetBaseType(), 12);
    box.GetWindow()->setGeometry(0, 0, 400, 300);
    EXPECT_TRUE(LfApp()->IsWidgetValid(&box));
    // The container is its window's handler.
    auto *part = dynamic_cast<LcBaseWnd *>(box.GetWindow());
    ASSERT_NE(part, nullptr);
    // The cast to LcHandler matters: a base class part may lie at another address than the whole
    // object, so both sides are compared as the same pointer type.
    EXPECT_EQ(part->GetHandler(), static_cast<LcHandler *>(&box));

    LcWidget left{11}, right{11}, stray{11}, zone{16};
    const unsigned long long shown = LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit;
    ASSERT_EQ(left.Create(box.GetWindow(), "Left", shown), 0u);
    ASSERT_EQ(right.Create(box.GetWindow(), "Right", shown), 0u);
    ASSERT_EQ(zone.Create(box.GetWindow(), "Zone", LcWndMgr::kWidgetShown), 0u);
    // Switching adding off refuses a widget that is otherwise fit to be placed; the identical call
    // succeeds once it is switched on again, so the switch alone made the difference.
    box.SetCanAddWidgets(0);
    EXPECT_EQ(box.AddWidget(&left, nullptr, 0, 1, 0.0), 0x40000082u);
    box.SetCanAddWidgets(1);
    ASSERT_EQ(box.AddWidget(&left, nullptr, 0, 1, 0.0), 0u);
    ASSERT_EQ(box.AddWidget(&right, &left, LcWndMgr::kRightOf, 1, 0.0), 0u);
    LcWidget *found[2] = {};
    // The answer is the number of widgets of that type in the layout, and the last argument is the
    // room in the array. Both type 11 widgets are counted; stray is of that type too but has not
    // been placed.
    EXPECT_EQ(box.FindManagedWidget(11, found, 2), 2u);

    // The drop zone covers the left widget and tells its window so.
    ASSERT_EQ(box.SetDropZone(&left, &zone), 0u);
    // A zone that already covers one widget is not taken for another, and on the next line a
    // widget of type 11 is not taken as a zone.
    EXPECT_EQ(box.SetDropZone(&right, &zone), 0x40000002u);
    EXPECT_EQ(box.SetDropZone(&right, &left), 0x40000002u);
    // The zone's geometry is compared only after a redraw, which lays the widgets out.
    EXPECT_EQ(box.ReDraw(1), 0u);
    EXPECT_EQ(zone.GetWindow()->geometry(), left.GetWindow()->geometry());
    auto *dropZone = dynamic_cast<LcDropZone *>(zone.GetWindow());
    ASSERT_NE(dropZone, nullptr);
    EXPECT_EQ(dropZone->GetDropWindow(), left.GetWindow());

    // An unregistered replacement is refused; a registered one takes the
    // place.
    LcWidget loose{11};
    EXPECT_EQ(box.ReplaceWidget(&loose, &right, 1), 0x40000082u);
    ASSERT_EQ(stray.Create(box.GetWindow(), "Stray", shown), 0u);
    // The new widget comes first and the one giving way second. The count stays 2, since one goes
    // as the other comes, and the check after it does not depend on the order in which they are
    // found.
    EXPECT_EQ(box.ReplaceWidget(&stray, &right, 1), 0u);
    EXPECT_EQ(box.FindManagedWidget(11, found, 2), 2u);
    EXPECT_TRUE(found[0] == &stray || found[1] == &stray);

    // A widget's upward message reaches the container's handler.
    LfSendGenMsgToParent(left.GetWindow(), LcFwId::LFM_UpdateMessage, reinterpret_cast<void *>(77),
                         reinterpret_cast<void *>(5), nullptr, 0);
    // The message was sent with 0 as its last argument, so it is delivered during the call and can
    // be checked at once. The numbers 77 and 5 travel as pointer values and arrive as message and
    // key.
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0], std::make_pair(77u, 5L));

    EXPECT_EQ(box.RemoveAllWidgets(1, 1), 0u);
    FlushDeletes();
    EXPECT_EQ(box.FindManagedWidget(11, found, 2), 0u);
    EXPECT_FALSE(LfApp()->IsWidgetValid(&left));
    EXPECT_FALSE(LfApp()->IsWidgetValid(&stray));
    EXPECT_TRUE(LfApp()->IsWidgetValid(&right)); // replaced, so not placed
}

TEST_F(FwTest, AddedWidgetsOpenTheirToolBarsFlatOnlyInAPlainContainer)
{
    QWidget host;
    const unsigned long long bars = LcContainerWindow::kWidgetToolBars | LcContainerWindow::kFlatToolBars;
    struct Case
    {
        unsigned short type;
        int flat;
    };
    // Both containers ask for flat tool bars in their style, yet only type 12 gets them; type 13
    // opens its bar without the flat look.
    for (const Case c : {Case{12, 1}, Case{13, 0}}) {
        BoxWidget box{c.type};
        ASSERT_EQ(box.Create(&host, "Bars", LcWndMgr::kWidgetShown | bars), 0u) << c.type;
        LcWidget widget{11};
        ASSERT_EQ(widget.Create(box.GetWindow(), "Tool", LcWndMgr::kWidgetShown), 0u);
        // The resource must be set before the widget is added, because adding is what opens the
        // bar.
        widget.SetToolBarResource(513);
        // FindToolBar gives a handle even when no such bar is open, and the caller owns it.
        // Whether the bar is open shows in the handle's window, which is null here and set after
        // the widget is added.
        std::unique_ptr<LcToolBar> none(box.FindToolBar(513));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->GetWindow(), nullptr) << c.type;
        ASSERT_EQ(box.AddWidget(&widget, nullptr, 0, 1, 0.0), 0u) << c.type;
        std::unique_ptr<LcToolBar> open(box.FindToolBar(513));
        ASSERT_NE(open, nullptr);
        ASSERT_NE(open->GetWindow(), nullptr) << c.type;
        EXPECT_EQ(open->GetWindow()->IsFlatLook(), c.flat) << c.type;
    }
}

TEST_F(FwTest, TheContainerWrappersAreWidgetContainersAndHandleTheirWidgets)
{
    QWidget host;
    LcWidgetCWndContainer plain;
    LcWidgetPropertyPageContainer page;
    ASSERT_EQ(plain.Create(&host, "Plain", LcWndMgr::kWidgetShown), 0u);
    ASSERT_EQ(page.Create(&host, "Page", LcWndMgr::kWidgetShown), 0u);
    for (LcWidgetContainer *box :
         {static_cast<LcWidgetContainer *>(&plain), static_cast<LcWidgetContainer *>(&page)}) {
        SCOPED_TRACE(box->GetBaseType());
        EXPECT_TRUE(box->IsContainer());
        auto *part = dynamic_cast<LcBaseWnd *>(box->GetWindow());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetHandler(), static_cast<LcHandler *>(box));
        LcWidget widget{11};
        ASSERT_EQ(widget.Create(box->GetWindow(), "Inside", LcWndMgr::kWidgetShown), 0u);
        EXPECT_EQ(box->AddWidget(&widget, nullptr, 0, 1, 0.0), 0u);
        LcWidget *found = nullptr;
        EXPECT_EQ(box->FindManagedWidget(11, &found, 1), 1u);
        EXPECT_EQ(found, &widget);
        // The widget is a local of this loop pass, so it is taken off the layout before it goes
        // out of scope.
        EXPECT_EQ(box->RemoveWidget(&widget, 1, 0), 0u);
    }
    // The page is placed by its sheet: moving it changes nothing.
    const QRect before = page.GetWindow()->geometry();
    EXPECT_EQ(page.MoveWindow(5, 6, 70, 80, 1), 0u);
    EXPECT_EQ(page.GetWindow()->geometry(), before);
    // The same move on the plain container does take effect, which shows that the unchanged page
    // is a matter of its type and not of the arguments.
    EXPECT_EQ(plain.MoveWindow(5, 6, 70, 80, 1), 0u);
    EXPECT_EQ(plain.GetWindow()->geometry(), QRect(5, 6, 70, 80));
    delete page.GetWindow();
}

// Both container widgets hear of a wrapped window of theirs that is
// destroyed: their handler takes it off the layout and the application
// forgets it.
TEST_F(FwTest, AContainerWidgetDropsAWrappedWindowThatIsDestroyed)
{
    QWidget host;
    LcWidgetCWndContainer plain;
    LcWidgetPropertyPageContainer page;
    ASSERT_EQ(plain.Create(&host, "Plain", LcWndMgr::kWidgetShown), 0u);
    ASSERT_EQ(page.Create(&host, "Page", LcWndMgr::kWidgetShown), 0u);
    for (LcWidgetContainer *box :
         {static_cast<LcWidgetContainer *>(&plain), static_cast<LcWidgetContainer *>(&page)}) {
        SCOPED_TRACE(box->GetBaseType());
        LcWidgetAnyWindow wrapped;
        auto *label = new QLabel(QStringLiteral("own"), box->GetWindow());
        // The handle is given a window that already exists instead of creating one; it is then
        // found under the wrapping type.
        ASSERT_EQ(wrapped.SetWidgetWindow(label), 0u);
        ASSERT_EQ(box->AddWidget(&wrapped, nullptr, 0, 1, 0.0), 0u);
        LcWidget *found = nullptr;
        ASSERT_EQ(box->FindManagedWidget(LcBaseWindow::kAnyWindowType, &found, 1), 1u);
        // Only the address is kept, as a key for the lookup after the label is gone; it is never
        // followed.
        void *const address = label;
        // Deleted directly, not through the framework, so the container and the application must
        // learn of it from the window's destruction itself. No FlushDeletes follows: both must
        // have dropped it by the time delete returns.
        delete label;
        EXPECT_EQ(box->FindManagedWidget(LcBaseWindow::kAnyWindowType, &found, 1), 0u);
        EXPECT_EQ(LfApp()->WidgetFromWinObject(address), nullptr);
    }
    delete page.GetWindow();
}

TEST_F(FwTest, AWidgetNamesRedrawsAndMovesItsWindowButNotAPagesPlace)
{
    LcWidget loose{11};
    m_callBack.notices.clear();
    EXPECT_EQ(loose.SetName("x"), 0x40000082u);
    EXPECT_EQ(loose.ReDraw(1), 0x40000082u);
    // Three calls fail for want of a window, but of the first two only the redraw reports it;
    // SetName fails silently.
    ASSERT_EQ(m_callBack.Count(8026), 1);
    EXPECT_NE(m_callBack.notices.back().text.find("LcWidget::Redraw"), std::string::npos);
    EXPECT_EQ(loose.MoveWindow(0, 0, 5, 5, 1), 0x40000082u);

    QWidget host;
    LcWidget plain{11};
    ASSERT_EQ(plain.Create(&host, "Plain", 0), 0u);
    EXPECT_EQ(plain.SetName("Renamed"), 0u);
    EXPECT_EQ(plain.GetWindow()->windowTitle(), "Renamed");
    // Attached after the renaming, so the single message it counts is the one the redraw sends.
    MessageCounter counter(plain.GetWindow());
    plain.ReDraw(1);
    ASSERT_EQ(counter.ids.size(), 1u);
    EXPECT_EQ(counter.ids[0], static_cast<unsigned>(LcFwId::LFM_Refresh));
    EXPECT_EQ(plain.MoveWindow(3, 4, 50, 60, 1), 0u);
    EXPECT_EQ(plain.GetWindow()->geometry(), QRect(3, 4, 50, 60));
    // The same window under a page's base type stays where it is.
    plain.SetBaseType(9);
    // The move answers 0 although nothing moves, so success does not mean that the window is at
    // the new place.
    EXPECT_EQ(plain.MoveWindow(30, 40, 10, 10, 1), 0u);
    EXPECT_EQ(plain.GetWindow()->geometry(), QRect(3, 4, 50, 60));
}

TEST_F(FwTest, ASheetWidgetTakesEachPageOnce)
{
    QWidget host;
    host.resize(300, 200);
    LcWidget sheet{8}, other{11};
    m_callBack.notices.clear();
    LcWidgetPropertyPageContainer page;
    EXPECT_EQ(sheet.AddWidget(&page), 0x40000002u); // no window yet
    ASSERT_EQ(sheet.Create(&host, "Sheet", 0), 0u);
    ASSERT_EQ(other.Create(&host, "Other", 0), 0u);
    // A null page is reported with notice 8021 and answers 0x40000082, while a sheet without a
    // window and a widget of base type 17 answer 0x40000002.
    EXPECT_EQ(sheet.AddWidget(nullptr), 0x40000082u);
    EXPECT_EQ(m_callBack.Count(8021), 1);
    LcWidget wrapped{17};
    wrapped.SetBaseType(17);
    EXPECT_EQ(sheet.AddWidget(&wrapped), 0x40000002u);

    ASSERT_EQ(page.Create(nullptr, "First", LcWndMgr::kWidgetShown), 0u);
    LcWidgetPropertyPageContainer second;
    ASSERT_EQ(second.Create(nullptr, "Second", LcWndMgr::kWidgetShown), 0u);
    auto *tabs = dynamic_cast<LcPropertySheet *>(sheet.GetWindow());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(sheet.AddWidget(&page), 0u);
    // Adding a page again counts as success but has no effect: the sheet still has one page.
    EXPECT_EQ(sheet.AddWidget(&page), 0u); // once only
    EXPECT_EQ(tabs->GetPageCount(), 1);
    EXPECT_EQ(page.GetParentWidget(), &sheet);
    EXPECT_EQ(tabs->TabControl()->tabText(0), "First");
    EXPECT_EQ(sheet.AddWidget(&second), 0u);
    EXPECT_EQ(tabs->GetPageCount(), 2);
    // Tab indexes start at 0, so 1 is the second page.
    EXPECT_EQ(tabs->TabControl()->currentIndex(), 1); // the second page was activated
    // A widget that is no sheet takes no pages, but the page notes it.
    LcWidgetPropertyPageContainer third;
    ASSERT_EQ(third.Create(nullptr, "Third", 0), 0u);
    // The answer is 0 here too, so it does not tell whether a page was added; the unchanged page
    // count of the sheet does.
    EXPECT_EQ(other.AddWidget(&third), 0u);
    EXPECT_EQ(third.GetParentWidget(), &other);
    EXPECT_EQ(tabs->GetPageCount(), 2);
    // This window was created without a parent and no sheet took it, so the test deletes it
    // itself.
    delete third.GetWindow();
}
