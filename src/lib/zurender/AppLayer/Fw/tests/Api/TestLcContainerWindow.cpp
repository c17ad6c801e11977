// The container handles: what frames and dialogs answer without a window,
// their creation through the registers, the can-add switch, the spacing
// arrays they pass on and the saved layouts they leave and restore.
#include "FwTestSupport.h"

#include "Api/LcFrameWindow.h"
#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"

#include <functional>

namespace
{
// One call on a handle that has no window. The text serves twice: as the label of a failure and as
// the operation name that the notice must contain.
struct NoWindowCase
{
    const char *text;
    // Takes the common base class, so one table type fits frames and dialogs. Rows for methods
    // called on the concrete class ignore the argument and capture the handle instead.
    std::function<unsigned(LcContainerWindow &)> call;
    unsigned result;
};
} // namespace

TEST_F(FwTest, HandlesWithoutAWindowReportTheirOperation)
{
    LcFrameWindow frame;
    LcDialogWindow dialog;
    LcWidget widget{11};
    const std::vector<NoWindowCase> frameCases = {
        {"LcFrameWindow::AddWidget",
         [&](LcContainerWindow &c) { return c.AddWidget(&widget, nullptr, 0, 1, 0); }, 0x40000082},
        {"LcFrameWindow::RemoveWidget", [&](LcContainerWindow &c) { return c.RemoveWidget(&widget, 1, 0); },
         0x40000082},
        {"LcFrameWindow::ReplaceWidget",
         [&](LcContainerWindow &c) { return c.ReplaceWidget(&widget, &widget, 1); }, 0x40000082},
        {"LcFrameWindow::RemoveAllWidgets", [&](LcContainerWindow &c) { return c.RemoveAllWidgets(1, 1); },
         0x40000082},
        {"LcFrameWindow::SetDropZone", [&](LcContainerWindow &c) { return c.SetDropZone(&widget, &widget); },
         0x40000082},
        {"LcFrameWindow::ModifyWidgetPlacementStyle",
         [&](LcContainerWindow &c) { return c.ModifyWidgetPlacementStyle(&widget, 0, 1); }, 0x40000082},
        {"LcFrameWindow::Redraw", [&](LcContainerWindow &) { return frame.ReDraw(1); }, 0x40000082},
        {"LcFrameWindow::RedrawWidget", [&](LcContainerWindow &) { return frame.ReDrawWidget(&widget, 1); },
         0x40000082},
        {"LcFrameWindow::SetOwnerWnd",
         [&](LcContainerWindow &) {
             // The outcome is judged by the owner, which must stay null. The lambda turns that
             // into the code the table expects, so the row fits the same loop.
             frame.SetOwnerWnd(&widget);
             return frame.GetOwnerWnd() == nullptr ? 0x40000082u : 0u;
         },
         0x40000082},
    };
    for (const NoWindowCase &c : frameCases) {
        // Cleared for each row, so the single notice counted below comes from this call alone.
        m_callBack.notices.clear();
        EXPECT_EQ(c.call(frame), c.result) << c.text;
        // An ASSERT and not an EXPECT, because the next lines read notices[0], which must exist.
        ASSERT_EQ(m_callBack.notices.size(), 1u) << c.text;
        EXPECT_EQ(m_callBack.notices[0].id, 8027u) << c.text;
        EXPECT_NE(m_callBack.notices[0].text.find(c.text), std::string::npos) << m_callBack.notices[0].text;
    }
    // The same base calls now have to name LcDialogWindow and use notice 8028 instead of 8027.
    // SetButtonConf is reported under the name ModifyControl, not its own.
    const std::vector<NoWindowCase> dialogCases = {
        {"LcDialogWindow::AddWidget",
         [&](LcContainerWindow &c) { return c.AddWidget(&widget, nullptr, 0, 1, 0); }, 0x40000082},
        {"LcDialogWindow::RemoveAllWidgets", [&](LcContainerWindow &c) { return c.RemoveAllWidgets(1, 1); },
         0x40000082},
        {"LcDialogWindow::ModifyStyle", [&](LcContainerWindow &c) { return c.ModifyStyle(0, 0x20); },
         0x40000082},
        {"LcDialogWindow::ModifyControl", [&](LcContainerWindow &) { return dialog.SetButtonConf(3); },
         0x40000082},
        {"LcDialogWindow::SetActive", [&](LcContainerWindow &c) { return c.SetActive(1, 1); }, 0x40000082},
        {"LcDialogWindow::Redraw", [&](LcContainerWindow &) { return dialog.ReDraw(1); }, 0x40000082},
    };
    for (const NoWindowCase &c : dialogCases) {
        m_callBack.notices.clear();
        EXPECT_EQ(c.call(dialog), c.result) << c.text;
        ASSERT_EQ(m_callBack.notices.size(), 1u) << c.text;
        EXPECT_EQ(m_callBack.notices[0].id, 8028u) << c.text;
        EXPECT_NE(m_callBack.notices[0].text.find(c.text), std::string::npos) << m_callBack.notices[0].text;
    }
    // The container's queries report 8029 and answer nothing; the status
    // bar and tool bars answer null without a report.
    m_callBack.notices.clear();
    EXPECT_EQ(dialog.Menu(5, 1), 0x40000082u);
    EXPECT_EQ(dialog.GetEntity(), nullptr);
    EXPECT_EQ(dialog.GetSelectedEntity(), nullptr);
    EXPECT_EQ(dialog.IsEntityModified(), 0);
    EXPECT_EQ(dialog.GetEntityViewMode(), 0u);
    EXPECT_EQ(dialog.GetContainerHistory(), nullptr);
    // Six queries, six reports: Menu, the two entity getters, the modified flag, the view mode and
    // the history. The total checked after StatusBar is still six, so that call added nothing and
    // no other notice came in between.
    EXPECT_EQ(m_callBack.Count(8029), 6);
    EXPECT_EQ(dialog.StatusBar(1), nullptr);
    EXPECT_EQ(m_callBack.notices.size(), 6u);
}

namespace
{
// Registered through a cast to void (*)(void), so the compiler cannot check the signature. The
// parameters have to match what the framework passes to a frame creator.
long FailingFrameCreator(LcFrameWindow *, void *, const char *, unsigned, unsigned)
{
    return 0x40000002;
}
} // namespace

TEST_F(FwTest, CreatingAHandleTakesItsTypesCreator)
{
    // A frame type whose creator fails: the failure is reported under the
    // type's name and the handle stays without a window.
    ASSERT_EQ(
        LfApp()->RegisterObject(1, 801, reinterpret_cast<void (*)(void)>(FailingFrameCreator), "Broken"), 0u);
    LcFrameWindow frame{801};
    // Only bit 2 of the creator's 0x40000002 is tested, so the check does not depend on the other
    // bits of the answer.
    EXPECT_EQ(frame.Create(nullptr, "", 0) & 2u, 2u);
    EXPECT_FALSE(frame.HasWindow());
    // The default title is set even though the creation failed.
    EXPECT_EQ(frame.Title(), "Frame");
    ASSERT_EQ(m_callBack.Count(8001), 1);
    EXPECT_EQ(m_callBack.notices.back().text.find("Broken") != std::string::npos, true)
        << m_callBack.notices.back().text;

    // A type nobody registered has no creator.
    LcDialogWindow stray{611};
    // Unlike a failing creator, a missing one has its own code and notice 8019, which carries the
    // type number as its argument.
    EXPECT_EQ(stray.Create(nullptr, "Stray", LcDialogWindow::kModeless), 0x40000100u);
    ASSERT_EQ(m_callBack.Count(8019), 1);
    EXPECT_EQ(m_callBack.notices.back().argument, 611);

    // An empty title becomes the dialog text; a second Create only retitles.
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, nullptr, LcDialogWindow::kModeless | LcBaseWindow::kVisible), 0u);
    ASSERT_TRUE(dialog.HasWindow());
    EXPECT_EQ(dialog.Title(), "Dialog");
    EXPECT_EQ(dialog.GetWindow()->windowTitle(), "Dialog");
    EXPECT_TRUE(LfApp()->IsDialogValid(&dialog));
    EXPECT_TRUE(dialog.GetWindow()->isVisible());
    // Kept to show that the second Create reuses this window and does not make a new one.
    QWidget *window = dialog.GetWindow();
    EXPECT_EQ(dialog.Create(nullptr, "Other", 0), 0u);
    EXPECT_EQ(dialog.GetWindow(), window);
    EXPECT_EQ(dialog.Title(), "Other");
    // The second Create passed style 0, yet the modeless bit is still set: the style of the first
    // call stays.
    EXPECT_EQ(dialog.GetStyle() & LcDialogWindow::kModeless, LcDialogWindow::kModeless);
}

TEST_F(FwTest, AddingWidgetsNeedsTheSwitchAndPassesTheSpacingArrays)
{
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Dialog", LcDialogWindow::kModeless | LcContainerWindow::kWidgetMenus),
              0u);
    // Attached after Create, so messages sent while the dialog was being built are not counted.
    MessageCounter counter(dialog.GetWindow());
    LcWidget widget{11};
    // The widget gets a real window as a child of the dialog. The test deletes it itself at the
    // end.
    widget.SetWindow(new LcCWnd(dialog.GetWindow()));
    widget.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
    widget.SetMenuResource(7);
    dialog.SetCanAddWidgets(0);
    // With the switch off the add is refused before the menu is merged, which the empty counter
    // proves. The same call succeeds once the switch is on.
    EXPECT_EQ(dialog.AddWidget(&widget, nullptr, 0, 1, 0.0), 0x40000002u);
    EXPECT_TRUE(counter.ids.empty()); // no menu merged
    dialog.SetCanAddWidgets(1);
    EXPECT_EQ(dialog.AddWidget(&widget, nullptr, 0, 1, 0.0), 0u);
    ASSERT_EQ(counter.ids.size(), 1u);
    EXPECT_EQ(counter.ids[0], static_cast<unsigned>(LcFwId::LFM_Menu));
    LcWidget *found = nullptr;
    // The return value is the number found, and the widget comes back through the pointer. With a
    // null pointer the answer is 0 even though the widget is there.
    EXPECT_EQ(dialog.FindManagedWidget(11, &found, 1), 1u);
    EXPECT_EQ(found, &widget);
    EXPECT_EQ(dialog.FindManagedWidget(11, nullptr, 1), 0u);

    // Spacing 10 and 20 arrive as the counted array 3, 10, 20.
    const int values[] = {10, 20};
    EXPECT_EQ(dialog.SetStatusBarSpacing(values, 2), 0u);
    auto *part = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetPaneWeights(), nullptr);
    // The first element counts itself: two spacings make an array of length 3, so exactly three
    // integers may be read here.
    EXPECT_EQ(std::vector<int>(part->GetPaneWeights(), part->GetPaneWeights() + 3),
              (std::vector<int>{3, 10, 20}));
    EXPECT_EQ(dialog.SetStatusBarConfig(0x8), 0u);
    EXPECT_EQ(part->GetStatusBarConfig(), 0x8u);

    // Without an id nothing is restored; an id nothing was saved under
    // answers the application data's "not stored".
    EXPECT_EQ(dialog.GetContainerID(), -1);
    EXPECT_EQ(dialog.ApplySavedAppData(), 0x40000002u);
    dialog.SetContainerID(4);
    // An id alone is not enough. The answer changes from 0x40000002, no id, to 2, nothing stored
    // under id 4.
    EXPECT_EQ(dialog.ApplySavedAppData(), 2u);
    // Removed before its window is deleted, so the container is not left managing a widget whose
    // window is gone.
    EXPECT_EQ(dialog.RemoveWidget(&widget, 1, 0), 0u);
    EXPECT_EQ(dialog.FindManagedWidget(11, &found, 1), 0u);
    delete widget.GetWindow();
}

TEST_F(FwTest, AModalDialogTakesItsStyleWithoutAMessageUntilItRuns)
{
    RecordingDialog dialog;
    // Style 0 lacks the modeless bit, which makes the dialog modal. Create builds its window but
    // does not run it.
    ASSERT_EQ(dialog.Create(nullptr, "Modal", 0), 0u);
    ASSERT_TRUE(dialog.HasWindow());
    EXPECT_FALSE(LfApp()->IsDialogValid(&dialog)); // registers when it runs
    MessageCounter counter(dialog.GetWindow());
    EXPECT_EQ(dialog.ModifyStyle(0, LcDialogWindow::kTopMost), 0u);
    EXPECT_EQ(dialog.SetButtonConf(LcDialogWnd::kShowOk), 0u);
    // Both changes took effect without a message to the window, so the checks below look at the
    // window part directly.
    EXPECT_TRUE(counter.ids.empty());
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    ASSERT_NE(window, nullptr);
    // The style has to agree in three places: the window part, the handle and the Qt window flags.
    EXPECT_EQ(window->Style() & LcDialogWindow::kTopMost, LcDialogWindow::kTopMost);
    EXPECT_EQ(dialog.GetStyle() & LcDialogWindow::kTopMost, LcDialogWindow::kTopMost);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->GetButtonConf(), LcDialogWnd::kShowOk);
    EXPECT_FALSE(window->isVisible());
    // A modal widget function is taken by a modal dialog only.
    EXPECT_EQ(window->LFM_ModifyControl(LcDialogWindow::kModalWidgetFuncControl, nullptr, 0), 0u);
    RecordingDialog modeless;
    ASSERT_EQ(modeless.Create(nullptr, "Modeless", LcDialogWindow::kModeless), 0u);
    auto *other = dynamic_cast<LcDialogWnd *>(modeless.GetWindow());
    // The same control that answered 0 on the modal dialog is refused here. The window part is
    // called directly, so the code is its own answer and not one from the handle.
    EXPECT_EQ(other->LFM_ModifyControl(LcDialogWindow::kModalWidgetFuncControl, nullptr, 0), 0x40000000u);
}
