// The preview control and its preview record: what a press, a drag and a
// release ask of the session view, the size of the rendered image, the
// scroll event modes of a refresh, the control codes' answers, the
// right-click distance and the end of a previewed session view.
#include "PreviewTestSupport.h"

#include "Api/LcFwTypes.h"
#include "Widgets/LtRClickMenu.h"

#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace
{
// Drives a preview control by direct calls and by simulated mouse events, then compares the text
// that Take() returns with the calls expected of the session view. Take() also empties that
// record, so a test calls it once before its own steps to drop what the setup logged. The
// right-click tests install a menu runner in place of a real popup: it sees the finished menu and
// answers the command to carry out, 0 for none. The test of the application's records passes its
// state to the callbacks through g_records, which has to be set before the first click.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
} // namespace

// In the log the third number of a mouse entry is 3 for the press, 1 for a move and 0 for the
// release. A click leaves out the move entry, a drag has it.
TEST_F(PreviewTest, APressAndReleaseWithin3PixelsSendBeginAndEndOnly)
{
    LcPreviewWindow *preview = m_control->Preview();
    Take();
    const struct
    {
        // The mode a click is carried out in afterwards. With 9 the log gains mode 9, a press and
        // a release at the press point 10 10, and request 4; with 0 it gains nothing.
        int clickMode;
        QPoint release;
        // What ButtonUp returns: 1 when the press and release were a click, 0 when they were a
        // drag that has rendered.
        int answer;
        const char *log;
    } cases[] = {
        // 3 pixels in x and y is still a click.
        {0, {13, 13}, 1, "mode 1, mouse 10 10 3, mode 0, mouse 13 13 0, mode 0"},
        {9,
         {12, 11},
         1,
         "mode 1, mouse 10 10 3, mode 0, mouse 12 11 0, mode 0, mode 9, mouse 10 10 3, mouse 10 10 0, "
         "request 4"},
        // Past 3 pixels the release renders the view.
        {0, {14, 10}, 0, "mode 1, mouse 10 10 3, mouse 14 10 1, mouse 14 10 0, mode 0, request 5, render 5"},
    };
    for (const auto &c : cases) {
        preview->SetClickMode(c.clickMode);
        preview->ButtonDown(kNone, 10, 10);
        // The move goes to the release point first, so the move alone decides between click and
        // drag: x 14 is 4 pixels from 10 and logs "mouse 14 10 1", while 12,11 logs no move.
        preview->MouseMove(kNone, c.release.x(), c.release.y());
        EXPECT_EQ(preview->ButtonUp(kNone, c.release.x(), c.release.y(), 0), c.answer) << c.log;
        EXPECT_EQ(Take(), c.log);
        // The cases share one preview, so a drag left open here would spoil the next press.
        EXPECT_FALSE(preview->IsDragging());
    }
}

TEST_F(PreviewTest, CtrlDuringADragEndsItAndBeginsACtrlModeDrag)
{
    LcPreviewWindow *preview = m_control->Preview();
    Take();
    preview->ButtonDown(kNone, 10, 10);
    // The press came without Ctrl, so this move is where the modifiers change. Both the closing
    // and the opening mouse entry carry 20 10, which leaves no gap between the two drags.
    preview->MouseMove(Qt::ControlModifier, 20, 10);
    // The first drag ends where Ctrl came (and renders what it did); the
    // new one begins there in the Ctrl mode (3).
    EXPECT_EQ(Take(),
              "mode 1, mouse 10 10 3, mouse 20 10 0, mode 0, request 5, render 5, mode 3, mouse 20 10 3");
    EXPECT_TRUE(preview->IsDragging());
    // Ctrl is still held, so this is a plain move of the second drag and no further mode entry
    // appears.
    preview->MouseMove(Qt::ControlModifier, 30, 10);
    // The second drag is measured from 20 10, not from the first press: 30 is 10 pixels away, so
    // the release renders and answers 0.
    EXPECT_EQ(preview->ButtonUp(Qt::ControlModifier, 30, 10, 0), 0);
    EXPECT_EQ(Take(), "mouse 30 10 1, mouse 30 10 0, mode 0, request 5, render 5");
}

TEST_F(PreviewTest, AZoomBoxDragReturnsToTheModeBeforeIt)
{
    LcPreviewWindow *preview = m_control->Preview();
    // Mode 3 is set first so that the zoom box has a mode to go back to; a return to some default
    // mode would fail the check below.
    preview->SetMouseMode(3);
    preview->SetMouseMode(LcPreviewWindow::kZoomBox);
    Take();
    preview->ButtonDown(kNone, 10, 10);
    preview->MouseMove(kNone, 40, 30);
    EXPECT_EQ(preview->ButtonUp(kNone, 40, 30, 0), 0);
    // The mode is back by the time ButtonUp returns. In the log "mode 3" even comes before the
    // release entry 40 30 0, so the order of the two matters here.
    EXPECT_EQ(preview->GetMouseMode(), 3);
    EXPECT_EQ(Take(),
              "mode 8, mouse 10 10 3, mouse 40 30 1, mode 3, mouse 40 30 0, mode 0, request 5, render 5");
    // Another mode than the zoom box stays.
    preview->SetMouseMode(6);
    preview->ButtonDown(kNone, 10, 10);
    preview->MouseMove(kNone, 40, 30);
    preview->ButtonUp(kNone, 40, 30, 0);
    EXPECT_EQ(preview->GetMouseMode(), 6);
}

// The output is the largest size of the given width to height ratio inside the percentage of the
// 200 by 100 view. At 50 percent that box is 100 by 50: ratio 4 keeps the width and gives 100 / 4
// = 25 rows, ratio 0.5 keeps the height and gives 50 * 0.5 = 25 columns. Ratio 0 keeps the shape
// of the box. Fractions are cut off: 200 / 3 gives 66.
TEST_F(PreviewTest, TheOutputSizeFollowsPercentAndAspectRatio)
{
    LcPreviewWindow *preview = m_control->Preview();
    const struct
    {
        int percent;
        double aspect;
        QSize output;
    } cases[] = {
        {50, 2.0, {100, 50}},   {50, 1.0, {50, 50}}, {50, 4.0, {100, 25}},  {50, 0.5, {25, 50}},
        {100, 0.0, {200, 100}}, {1, 0.0, {2, 1}},    {100, 3.0, {200, 66}},
    };
    for (const auto &c : cases) {
        preview->SetOutputPercent(c.percent, 1);
        preview->SetAspectRatio(c.aspect, 0);
        // The size depends on both settings, so it is worked out after the two of them are in
        // place.
        preview->UpdateSize();
        EXPECT_EQ(preview->OutputSize(), c.output) << c.percent << " " << c.aspect;
        // The session view holds the same size.
        LtData w{}, h{};
        // Bit 2 of the answer has to be clear before the value is used; the assertion stops the
        // test rather than compare a value that was not read.
        ASSERT_EQ(LiEntityGetVariable(preview->SessionView(), LcPreviewWindow::kOutputWidth, &w) & 2, 0u);
        ASSERT_EQ(LiEntityGetVariable(preview->SessionView(), LcPreviewWindow::kOutputHeight, &h) & 2, 0u);
        EXPECT_EQ(QSize(int(w.value.n32), int(h.value.n32)), c.output);
        // The flag is expected in each row, also in the one at 100 percent with ratio 0.
        EXPECT_TRUE(preview->GetSessionViewFlags() & LcPreviewWindow::kOutputDiffers);
    }
}

// The rows pair a scroll event mode with the two arguments of LFM_Refresh. Mode 0 requests a
// render for both values of b, mode 2 for neither, not even with flag 0x10.
TEST_F(PreviewTest, ARefreshRendersByTheScrollEventMode)
{
    m_control->LFM_SetActive(1, 0);
    const struct
    {
        unsigned mode, flags, b;
        const char *log;
    } cases[] = {
        {0, 0, 0, "request 0"},
        {0, 1, 1, "request 0"},
        // Mode 1 with b clear always renders.
        {1, 0, 0, "request 0"},
        {2, 0, 0, ""},
        {2, 1, 1, ""},
        {2, 0x10, 0, ""},
    };
    for (const auto &c : cases) {
        m_widget.SetScrollEventMode(c.mode);
        Take();
        // The answer is 0 whether or not a render was requested, so only the log tells the modes
        // apart.
        EXPECT_EQ(m_control->LFM_Refresh(c.flags, c.b), 0u);
        const std::string text = Take();
        // Only the first entry is compared, since more may follow it. Without a comma find() gives
        // npos and substr() keeps the whole text, so an empty expectation still demands an empty
        // log.
        EXPECT_EQ(text.substr(0, text.find(',')), c.log) << c.mode << " " << c.flags << " " << c.b;
    }
}

TEST_F(PreviewTest, APercentageOutsideOneToHundredIsRefused)
{
    m_control->LFM_SetActive(1, 0);
    // The size is brought up to date before it is stored, so a later difference can come only from
    // the control codes.
    m_control->Preview()->UpdateSize();
    const QSize before = m_control->Preview()->OutputSize();
    // The percentage travels as a number in the pointer argument. 101 is answered with 18 and
    // changes nothing.
    EXPECT_EQ(m_control->LFM_ModifyControl(LcPreview::kPercentControl, reinterpret_cast<void *>(101), 0),
              18u);
    m_control->Preview()->UpdateSize();
    EXPECT_EQ(m_control->Preview()->OutputSize(), before);
    // A null pointer is percentage 0. Unlike 101 it is answered with 0, yet the size stays as it
    // was.
    EXPECT_EQ(m_control->LFM_ModifyControl(LcPreview::kPercentControl, nullptr, 0), 0u);
    m_control->Preview()->UpdateSize();
    EXPECT_EQ(m_control->Preview()->OutputSize(), before);
    EXPECT_EQ(m_widget.SetPercentageSize(50), 0u);
    m_control->Preview()->UpdateSize();
    // Half of 200 by 100, which shows that a valid value still takes effect after the two that did
    // not.
    EXPECT_EQ(m_control->Preview()->OutputSize(), QSize(100, 50));
}

TEST_F(PreviewTest, ARightReleaseOpensTheMenuOnlyCloserThan3Pixels)
{
    std::vector<std::vector<unsigned>> shown;
    // Takes the place of the popup: it notes the commands in menu order without the separators and
    // answers 0, so opening the menu has no further effect.
    m_control->SetMenuRunner([&shown](QMenu *menu, const QPoint &) -> unsigned {
        std::vector<unsigned> commands;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                commands.push_back(action->data().toUInt());
        shown.push_back(commands);
        return 0;
    });
    const struct
    {
        QPoint release;
        int menus;
    } cases[] = {{{13, 10}, 0}, {{12, 12}, 1}, {{10, 10}, 1}, {{10, 7}, 0}};
    // The limit leaves out 3 itself: 3 pixels to the right or 3 up open nothing, 2 by 2 does. A
    // left click, in contrast, still counts at 3 pixels.
    for (const auto &c : cases) {
        // MenusShown() adds up over the whole test, so each case looks at the difference.
        const int before = m_control->MenusShown();
        QTest::mousePress(m_control, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseRelease(m_control, Qt::RightButton, {}, c.release);
        EXPECT_EQ(m_control->MenusShown() - before, c.menus) << c.release.x() << "," << c.release.y();
    }
    // The default items: 1042, 1043, 1037, 1039, 1038, 1041 and 1040.
    ASSERT_FALSE(shown.empty());
    // The comparison includes the order of the items, with 1043 before 1042 at the end.
    std::vector<unsigned> expected = {1037, 1038, 1039, 1040, 1041, 1043, 1042};
    EXPECT_EQ(shown[0], expected);
    // Without the menu enabled no menu opens.
    m_widget.EnableMenu(0);
    const int before = m_control->MenusShown();
    // Press and release on one point opened the menu in the table above, so only the disabled menu
    // can explain that none opens now.
    QTest::mousePress(m_control, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(m_control, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_control->MenusShown(), before);
}

TEST_F(PreviewTest, DeletingThePreviewedSessionViewClosesTheWindow)
{
    _LtView *camera = LiViewCreate();
    _LtEntity *other =
        LiEntityCreateSessionView(nullptr, nullptr, LiDriverFindFromName("lidrvwin"), nullptr, camera);
    // The camera is needed only while the session view is being created.
    LiViewDestroy(camera);
    ASSERT_NE(other, nullptr);
    // Kept before another view is set, because the preview has to return to this one at the end.
    _LtEntity *own = m_control->Preview()->OwnSessionView();
    EXPECT_EQ(m_control->LFM_SetSessionView(other, 0), 0u);
    EXPECT_EQ(m_widget.GetSessionView(), other);
    // Another entity leaves the preview alone.
    _LtEntity *stranger = LiEntityCreateDirectory("not shown", nullptr);
    m_control->LFM_DeleteEntity(stranger, "not shown");
    // Pending events run before the check, so a close that was merely posted for the wrong entity
    // would show up here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_control->isVisible());
    m_control->LFM_DeleteEntity(other, "view");
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_control->isVisible());
    // After the deletion message the preview no longer refers to the other view, so that view can
    // be destroyed below.
    EXPECT_EQ(m_control->Preview()->SessionView(), own);
    LiEntityDestroy(other);
    LiEntityDestroy(stranger);
}

TEST_F(PreviewTest, AMenuCommandTogglesItsRenderFlagOrShowsItsObject)
{
    // What the runner answers at the next click; 0 opens the menu only to read its check marks.
    unsigned choose = 0;
    // The marks in menu order: 1038 comes before 1042, so checks[0] belongs to 1038 and checks[1]
    // to 1042.
    std::vector<bool> checks;
    m_control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> unsigned {
        checks.clear();
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == 1038 || action->data().toUInt() == 1042)
                checks.push_back(action->isChecked());
        return choose;
    });
    const auto click = [this] {
        QTest::mousePress(m_control, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseRelease(m_control, Qt::RightButton, {}, QPoint(10, 10));
    };
    LcPreviewWindow *preview = m_control->Preview();
    const unsigned before = preview->GetSessionViewFlags();
    // 1042 toggles render flag 0x80 (checked while the flag is clear).
    choose = 1042;
    click();
    // The exclusive or keeps just the bits that changed, so this also proves that no other flag
    // was touched.
    EXPECT_EQ(preview->GetSessionViewFlags() ^ before, 0x80u);
    click();
    EXPECT_EQ(preview->GetSessionViewFlags(), before);
    // 1041 shows preview object 10 and 1038 object 13; the menu marks the
    // object shown.
    choose = 1041;
    click();
    EXPECT_EQ(preview->GetViewKind(), 10);
    // The runner reads the marks before its answer is carried out, so the effect of a command
    // shows only in the next menu. That is why a second click follows.
    choose = 0;
    click();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_FALSE(checks[0]) << "1038: object 13 is not shown";
    choose = 1038;
    click();
    EXPECT_EQ(preview->GetViewKind(), 13);
    choose = 0;
    click();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_TRUE(checks[0]);
    EXPECT_EQ(checks[1], !(preview->GetSessionViewFlags() & 0x80));
}

TEST_F(PreviewTest, TheInWindowProgressStyleShowsTheStatusRowWhoseButtonRenders)
{
    m_control->LFM_SetActive(1, 0);
    EXPECT_EQ(m_widget.SetProgressStyle(LtProgressInWindow), 0u);
    ASSERT_TRUE(m_control->StatusRowShown());
    QPushButton *button = m_control->RenderNowButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Render Now");
    // The row lies along the bottom: status field two thirds, button one.
    const int rowTop = button->geometry().top();
    // Row and image are measured against a control 100 pixels high: the row has to start in its
    // lower half and end within it.
    EXPECT_GT(rowTop, 50);
    EXPECT_LE(button->geometry().bottom(), 100);
    EXPECT_EQ(m_control->StatusField()->geometry().top(), rowTop);
    EXPECT_GT(m_control->StatusField()->width(), button->width());
    EXPECT_EQ(m_control->Preview()->GetProgressStyle(), LtProgressInWindow);
    // The view's image keeps to the space above the row.
    m_control->Preview()->UpdateSize();
    // The same as a height of at most rowTop, so the image may touch the row but not reach into
    // it.
    EXPECT_LT(m_control->Preview()->OutputSize().height(), rowTop + 1);
    // Drops the renders caused by the style change, so that the text found below can come only
    // from the click or from paints after it.
    Take();
    QTest::mouseClick(button, Qt::LeftButton);
    // (Paints of the control may come before.)
    EXPECT_NE(Take().find("request 0, render 1"), std::string::npos);
    // Another style hides the row again.
    EXPECT_EQ(m_widget.SetProgressStyle(LtProgressStatusBar), 0u);
    EXPECT_FALSE(m_control->StatusRowShown());
    EXPECT_FALSE(button->isVisible());
}

namespace
{
// The application's two right-click records: "Bake" (id 7) and "More"
// (id 9) with a sub-menu of ids 1 and 2, and what their functions heard.
struct RecordCalls
{
    std::vector<std::string> calls;
    // The session view that Targets() compares with.
    _LtEntity *view = nullptr;
    QMenu subMenu;
    _rclickmenu records[2] = {};
};
// Points to the running test's RecordCalls. The callbacks use it without a null check, so it has
// to be set while a menu can open.
RecordCalls *g_records = nullptr;

// Answers "view" only for a list of exactly one entry that names the shown session view; a longer
// list counts as "other".
std::string Targets(_LtEntityRef *targets)
{
    if (!targets)
        return "none";
    return targets->entity == g_records->view && !targets->next ? "view" : "other";
}

// Hands out the test's own array, not a copy, and answers the number of records in it.
unsigned FillRecords(_rclickmenu **records, void *)
{
    *records = g_records->records;
    return 2;
}
} // namespace

TEST_F(PreviewTest, TheApplicationsRecordsFollowTheMenuAndReachTheirFunctions)
{
    RecordCalls calls;
    g_records = &calls;
    calls.view = m_control->Preview()->SessionView();
    calls.subMenu.addAction("one")->setData(1u);
    calls.subMenu.addAction("two")->setData(2u);
    const char *texts[2] = {"Bake", "More"};
    for (int i = 0; i < 2; ++i) {
        LtMenuItemInfo &item = calls.records[i].item;
        item.cbSize = LtMenuItemInfo::kRecordSize;
        // The second record's mask also covers the sub-menu, which is set after the loop.
        item.fMask = i ? LtMenuItemInfo::kMaskIdTypeSubMenu : LtMenuItemInfo::kMaskIdType;
        item.wID = i ? 9 : 7;
        item.dwTypeData = texts[i];
        calls.records[i].select = [](int id, _LtEntityRef *targets, void *) {
            g_records->calls.push_back("select " + std::to_string(id) + " " + Targets(targets));
        };
        calls.records[i].enable = [](int id, _LtEntityRef *targets, void *) {
            g_records->calls.push_back("enable " + std::to_string(id) + " " + Targets(targets));
            return id == 9 ? 1 : 0; // "More" greyed
        };
        calls.records[i].cleanup = [](_rclickmenu *record, void *) {
            g_records->calls.push_back("cleanup " + std::to_string(record->item.wID));
        };
    }
    calls.records[1].item.hSubMenu = &calls.subMenu;
    ASSERT_EQ(m_widget.SetRClickMenuFunc(FillRecords), 0u);
    // With no menu items of its own the menu holds only the records.
    ASSERT_EQ(m_widget.SetMenuItems(0), 0u);
    unsigned choose = 0;
    std::string shown;
    m_control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> unsigned {
        shown.clear();
        for (QAction *action : menu->actions())
            shown += action->text().toStdString() + "=" + std::to_string(action->data().toUInt()) +
                     (action->isEnabled() ? "" : "(off)") + " ";
        // Read while the menu is open, because the sub-menu's ids differ from its own only during
        // that time.
        for (QAction *action : calls.subMenu.actions())
            shown += std::to_string(action->data().toUInt()) + " ";
        return choose;
    });
    const auto click = [this] {
        QTest::mousePress(m_control, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseRelease(m_control, Qt::RightButton, {}, QPoint(10, 10));
    };
    // The menu numbers the records from 10000, so 10000 leads back to id 7. 10002 is the entry
    // "two" of the sub-menu, and its select function hears the record's id 9, not the entry's own
    // id 2. Enable comes before the choice and cleanup after it, also when the answer is 0 and
    // nothing is selected.
    const struct
    {
        unsigned choose;
        const char *calls;
    } cases[] = {
        // A plain record's choice has no targets; one inside a sub-menu has
        // the shown session view.
        {10000, "enable 7 view, enable 9 view, select 7 none, cleanup 7, cleanup 9"},
        {10002, "enable 7 view, enable 9 view, select 9 view, cleanup 7, cleanup 9"},
        {0, "enable 7 view, enable 9 view, cleanup 7, cleanup 9"},
    };
    for (const auto &c : cases) {
        choose = c.choose;
        calls.calls.clear();
        click();
        EXPECT_EQ(shown, "Bake=10000 More=10001(off) 10001 10002 ") << c.choose;
        std::string joined;
        for (const std::string &call : calls.calls)
            joined += (joined.empty() ? "" : ", ") + call;
        EXPECT_EQ(joined, c.calls);
        // The sub-menu goes back with its own ids.
        ASSERT_EQ(calls.subMenu.actions().size(), 2);
        EXPECT_EQ(calls.subMenu.actions()[0]->data().toUInt(), 1u);
        EXPECT_EQ(calls.subMenu.actions()[1]->data().toUInt(), 2u);
    }
    g_records = nullptr;
}
