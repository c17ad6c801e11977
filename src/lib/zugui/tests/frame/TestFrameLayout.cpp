// The main frame's bars, saved layout and window placement: the toolbars in
// their order with their ids and buttons, the creation failures, the ten
// numbers of "WindowPos" applied hidden, the layout saved on close and read
// back, floating bars brought back on screen, unknown bars dropped, and a
// damaged record refusing the whole saved arrangement.
#include <QDockWidget>
#include <QToolBar>

#include <map>
#include <vector>

#include "FrameTestKit.h"
#include "TkTestPostCapture.h"
#include "string/LcUStringBuffer.h"
#include "toolbar/LcOmToolBar.h"

namespace
{

using frametest::FrameFixture;

// A frame class of its own, with a standard toolbar.
class StandardFrame : public LcOmFrame
{
    Q_OBJECT
public:
    using LcOmFrame::LcOmFrame;
    // With this override the frame gets a standard toolbar, which the tests below find under bar
    // id 59392 with buttons 57600 and 57601; a plain LcOmFrame has none. Q_OBJECT in a source file
    // needs the moc include at the end.
    unsigned CreateStandardBar() override { return 128; }
};

// Command ids in button order. A null bar yields an empty list, so a missing toolbar shows up as a
// failed comparison and not as a crash.
std::vector<int> Commands(const LcOmToolBar *bar)
{
    std::vector<int> out;
    for (int i = 0; bar && i < bar->GetButtonCount(); ++i) {
        LcOmToolBarButton b;
        bar->GetButton(i, &b);
        out.push_back(b.idCommand);
    }
    return out;
}

// An entry that is absent and one that is empty both read as "", so a comparison with "" can stand
// for "nothing was saved".
std::string Profile(const char *section, const char *value)
{
    LcUStringBuffer text;
    LcOmAppProfile::GetProfileString(section, value, "", &text);
    // A std::string must not be built from a null pointer, hence the fallback when the buffer
    // holds no text.
    return text.GetString() ? text.GetString() : "";
}

// Writes one bar's record of six integers without checking them, so the tests can store bad values
// as well as good ones. Qt gives tool bar areas and dock widget areas the same numbers, 1 left, 2
// right, 4 top and 8 bottom, so one int serves both kinds of bar.
void WriteRecord(const std::string &section, int id, int visible, int floating, int area, int x, int y)
{
    const char *s = section.c_str();
    LcOmAppProfile::WriteProfileInt(s, "BarID", id);
    LcOmAppProfile::WriteProfileInt(s, "Visible", visible);
    LcOmAppProfile::WriteProfileInt(s, "Floating", floating);
    LcOmAppProfile::WriteProfileInt(s, "DockArea", area);
    LcOmAppProfile::WriteProfileInt(s, "XPos", x);
    LcOmAppProfile::WriteProfileInt(s, "YPos", y);
}

// The toolbars in the order they stand in the top area, row by row, by id.
std::vector<unsigned> TopToolBars(const LcOmFrame *frame)
{
    // The key is y before x, so sorting gives the rows downwards and the bars of a row from left
    // to right: a bar at x 200, y 0 comes before one at x 0, y 30. The positions mean something
    // once the frame has been shown and laid out.
    std::vector<std::pair<std::pair<int, int>, unsigned>> placed;
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        if (frame->toolBarArea(bar) == Qt::TopToolBarArea && !bar->isHidden())
            placed.push_back({{bar->y(), bar->x()}, unsigned(LcOmDesktopResourceModule::ControlId(bar))});
    std::sort(placed.begin(), placed.end());
    std::vector<unsigned> ids;
    for (const auto &p : placed)
        ids.push_back(p.second);
    return ids;
}

TEST_F(FrameFixture, TheToolbarsHaveTheirIdsButtonsAndDefaultPlaces)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    // The layout must have run before positions are compared below.
    QApplication::processEvents();
    const struct
    {
        LcOmFrame::Bar bar;
        unsigned id;
        // Expected in button order, since Commands keeps it.
        std::vector<int> commands;
        Qt::ToolBarArea area;
    } cases[] = {
        {LcOmFrame::eBAR_MODE, 59402, {43028, 43011, 43012}, Qt::TopToolBarArea},
        // The preview style and the navigator's straighten and set-up buttons
        // are taken off.
        {LcOmFrame::eBAR_STYLE, 59403, {43015, 43017}, Qt::TopToolBarArea},
        {LcOmFrame::eBAR_NAVIGATOR, 59404, {43001, 43004}, Qt::RightToolBarArea},
        {LcOmFrame::eBAR_CONTROL, 59395, {43256, 43449}, Qt::TopToolBarArea},
    };
    for (const auto &c : cases) {
        LcOmToolBar *bar = frame->GetToolBar(c.bar);
        // An assertion that stops the test, because the bar is used right after it.
        ASSERT_NE(bar, nullptr) << c.id;
        EXPECT_EQ(LcOmDesktopResourceModule::ControlId(bar), int(c.id));
        // Looking a bar up by its row and by its control id must lead to the same object.
        EXPECT_EQ(frame->GetBarForId(c.id), bar);
        EXPECT_EQ(Commands(bar), c.commands) << c.id;
        EXPECT_EQ(frame->toolBarArea(bar), c.area) << c.id;
    }
    // Without a standard toolbar the mode toolbar is the first at the top.
    EXPECT_EQ(frame->GetBar(LcOmFrame::eBAR_STANDARD), nullptr);
    // The section and collaboration bars join the control toolbar's row;
    // the animation toolbar has a row of its own.
    EXPECT_EQ(TopToolBars(frame), (std::vector<unsigned>{59402, 59403, 59395, 59414, 59405, 59410}));
    // Equal y means the same row; y grows downwards, so the greater y in the next check puts the
    // control toolbar in a row below the mode toolbar.
    EXPECT_EQ(frame->GetBarForId(59405)->y(), frame->GetToolBar(LcOmFrame::eBAR_CONTROL)->y());
    EXPECT_GT(frame->GetToolBar(LcOmFrame::eBAR_CONTROL)->y(), frame->GetToolBar(LcOmFrame::eBAR_MODE)->y());
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetBarForId(59393), frame->GetBar(LcOmFrame::eBAR_STATUS));
    // The saved viewpoints bar is docked on the right; bars of later work
    // are rows without a bar yet.
    auto *viewpoints = qobject_cast<QDockWidget *>(frame->GetBarForId(59408));
    ASSERT_NE(viewpoints, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(viewpoints), Qt::RightDockWidgetArea);
    // The lookup needs no frame. The std::string on the right makes this a comparison of text and
    // not of pointers.
    EXPECT_EQ(LcOmFrame::FindBarEntry(59408)->profileName, std::string("Viewpoints bar"));
    // The comments board is docked below the view and shown.
    auto *board = qobject_cast<QDockWidget *>(frame->GetBarForId(59396));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(board), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(frame->IsBarVisible(LcOmFrame::eBAR_MESSAGE));
    // The measure bar waits hidden on the right.
    auto *measure = qobject_cast<QDockWidget *>(frame->GetBarForId(59400));
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(measure), Qt::RightDockWidgetArea);
    // A dock bar keeps its area while hidden, which is why the side can be checked although the
    // bar is not shown.
    EXPECT_TRUE(measure->isHidden());

    StandardFrame *standard = MakeFrame<StandardFrame>();
    standard->show();
    QApplication::processEvents();
    ASSERT_NE(standard->GetToolBar(LcOmFrame::eBAR_STANDARD), nullptr);
    // The derived frame's extra bar goes in front: the top area is then the same six ids as before
    // with 59392 ahead of them.
    EXPECT_EQ(Commands(standard->GetToolBar(LcOmFrame::eBAR_STANDARD)), (std::vector<int>{57600, 57601}));
    EXPECT_EQ(TopToolBars(standard),
              (std::vector<unsigned>{59392, 59402, 59403, 59395, 59414, 59405, 59410}));
}

TEST_F(FrameFixture, AMissingToolbarFailsTheCreationWithItsWarning)
{
    const struct
    {
        const char *resource;
        const char *warning;
    } cases[] = {
        {"toolbar_13002", "LcOmFrame::OnCreate NoModeToolBar"},
        {"toolbar_13000", "LcOmFrame::OnCreate NoStyleToolBar"},
        {"toolbar_13001", "LcOmFrame::OnCreate NoNavToolBar"},
        {"toolbar_13128", "LcOmFrame::OnCreate NoCtrlToolBar"},
        {"toolbar_13042", "LcOmFrame::OnCreate NoSectionBar"},
        {"toolbar_13156", "LcOmFrame::OnCreate NoCollabBar"},
        {"toolbar_13073", "LcOmFrame::OnCreate NoAnimBar"},
    };
    for (const auto &c : cases) {
        // Each case hides one resource file, for the first one tkframe_toolbar_13002.txt in the
        // test's folder. The rename is asserted, so a wrong file name stops the test here and
        // cannot pass for a missing toolbar.
        const std::string path = m_folder + "/tkframe_" + c.resource + ".txt";
        const std::string kept = path + ".kept";
        ASSERT_EQ(std::rename(path.c_str(), kept.c_str()), 0);
        {
            // The block ends the frame before the file is put back. The capture is declared first
            // and so outlives the frame, whose own destruction is still covered by it.
            TkTestPostCapture posts(nullptr);
            LcOmFrame frame(m_document.get(), m_module.get());
            // These checks let the test go on after a failure, so the file still gets its name
            // back.
            EXPECT_EQ(frame.Create(), -1) << c.resource;
            // The warning is searched for among the posts, so other messages may stand beside it.
            EXPECT_NE(std::find(posts.Texts().begin(), posts.Texts().end(), c.warning), posts.Texts().end())
                << c.warning;
        }
        // The file must be back before the next case, which would otherwise lack two toolbars at
        // once.
        ASSERT_EQ(std::rename(kept.c_str(), path.c_str()), 0);
    }
    // Without a document there is nothing to show.
    TkTestPostCapture posts(nullptr);
    // The resources are complete again here, which leaves the null document as the cause of the
    // failure. This time the whole list of posts is compared: one message and no toolbar warning.
    LcOmFrame frame(nullptr, m_module.get());
    EXPECT_EQ(frame.Create(), -1);
    EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"LcOmFrame::OnCreate BaseOnCreate Failed"}));
}

TEST_F(FrameFixture, TheSavedPlacementIsAppliedHiddenAndKeepsItsShowCommand)
{
    // The second of the ten numbers is the show command and the last four are left, top, right and
    // bottom edges, not a size. In the second case 940 - 40 gives the width 900 and 680 - 30 the
    // height 650.
    const struct
    {
        const char *saved;
        bool taken;
        QRect geometry;
        unsigned showCmd;
    } cases[] = {
        {"2,3,-1,-1,-8,-8,10,10,800,600", true, QRect(10, 10, 790, 590), 3},
        {"0,1,-1,-1,-1,-1,40,30,940,680", true, QRect(40, 30, 900, 650), 1},
        // Nine numbers, or none: the first size.
        {"2,3,-1,-1,-8,-8,10,10,800", false, QRect(), 1},
        {"", false, QRect(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        // Stored before the frame is made, because the placement is read while the frame is
        // created.
        LcOmAppProfile::WriteProfileString(kClass, "WindowPos", c.saved);
        LcOmFrame *frame = MakeFrame();
        // Holds for show command 3 as well: the command is kept in the placement and creating the
        // frame does not act on it.
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(frame->HasSavedPlacement(), c.taken);
        if (c.taken) {
            EXPECT_EQ(frame->geometry(), c.geometry);
            EXPECT_EQ(frame->GetPlacement().showCmd, c.showCmd);
        } else {
            // A refused or absent placement is checked by size alone; where the window then stands
            // is left open.
            EXPECT_EQ(frame->size(), QSize(900, 650));
        }
    }
}

TEST_F(FrameFixture, TheLayoutAndPlacementComeBackAfterAClose)
{
    LcOmFrame *frame = MakeFrame();
    frame->setGeometry(QRect(60, 50, 900, 700));
    frame->show();
    QApplication::processEvents();
    frame->ShowBar(LcOmFrame::eBAR_STYLE, false);
    // For a toolbar the window already has, addToolBar moves it to the new area and adds no second
    // one.
    frame->addToolBar(Qt::LeftToolBarArea, frame->GetToolBar(LcOmFrame::eBAR_CONTROL));
    // The selection bars the other way round from their first places: the
    // tree bar hidden, the sets bar (hidden at first) shown.
    frame->ShowBar(LcOmFrame::eBAR_TREE, false);
    frame->ShowBar(LcOmFrame::eBAR_SETS, true);
    QApplication::processEvents();
    // Closing is what writes the placement and the layout. The rectangle is saved as edges: 60 +
    // 900 = 960 and 50 + 700 = 750.
    ASSERT_TRUE(frame->close());
    // Ten numbers: a normal window at its rectangle.
    EXPECT_EQ(Profile(kClass, "WindowPos"), "0,1,-1,-1,-1,-1,60,50,960,750");

    frame = MakeFrame();
    // The saved layout has been read by the time the frame is created, before it is shown.
    EXPECT_EQ(frame->GetLayoutError(), LcOmDockState::eERR_NONE);
    frame->ShowAsPlaced();
    QApplication::processEvents();
    EXPECT_EQ(frame->geometry(), QRect(60, 50, 900, 700));
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_STYLE));
    // The mode toolbar was not touched before the close. Here and in the last check it shows that
    // restoring the moved and hidden bars leaves the others where they were.
    EXPECT_TRUE(frame->IsBarVisible(LcOmFrame::eBAR_MODE));
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_TREE));
    EXPECT_TRUE(frame->IsBarVisible(LcOmFrame::eBAR_SETS));
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(LcOmFrame::eBAR_CONTROL)), Qt::LeftToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(LcOmFrame::eBAR_MODE)), Qt::TopToolBarArea);
}

// The shown bars of a side by id, line by line: the rows of toolbars of the
// top, the columns of the right, the dock bars of the left and right one
// below the other.
std::vector<std::vector<int>> Lines(const LcOmFrame *frame, Qt::ToolBarArea toolBars,
                                    Qt::DockWidgetArea docks)
{
    // Keyed by the coordinate that the bars of a line share, so the map hands the lines out from
    // the top down or from left to right.
    std::map<int, std::vector<std::pair<int, int>>> lines;
    // On the left and right sides a line is a column: x picks the line and y the place in it. At
    // the top it is the reverse, so bars at x 0 and x 120 with y 0 form one line and a bar at y 30
    // starts the next.
    const bool side = toolBars == Qt::LeftToolBarArea || toolBars == Qt::RightToolBarArea;
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        if (frame->toolBarArea(bar) == toolBars && !bar->isHidden() && !bar->isFloating())
            lines[side ? bar->x() : bar->y()].push_back(
                {side ? bar->y() : bar->x(), LcOmDesktopResourceModule::ControlId(bar)});
    // The dock bars of a side are taken as a single column and ordered by y alone; their x is not
    // looked at.
    std::vector<std::pair<int, int>> column;
    for (QDockWidget *dock : frame->findChildren<QDockWidget *>())
        if (frame->dockWidgetArea(dock) == docks && !dock->isHidden() && !dock->isFloating())
            column.push_back({dock->y(), LcOmDesktopResourceModule::ControlId(dock)});
    std::vector<std::vector<int>> out;
    for (auto &[at, bars] : lines) {
        std::sort(bars.begin(), bars.end());
        out.emplace_back();
        for (const auto &bar : bars)
            out.back().push_back(bar.second);
    }
    std::sort(column.begin(), column.end());
    // Added even when no dock bar is shown, so back() of the result is the dock column whatever
    // the toolbars are. A size of 4 therefore means three lines of toolbars and one column.
    out.emplace_back();
    for (const auto &dock : column)
        out.back().push_back(dock.second);
    return out;
}

TEST_F(FrameFixture, TheBarsComeBackLineByLineInTheirOrderAfterAClose)
{
    LcOmFrame *frame = MakeFrame();
    frame->setGeometry(QRect(60, 50, 900, 700));
    frame->show();
    QApplication::processEvents();
    // Taken once, before the first close; both rounds are compared with this and not with each
    // other.
    const auto top = Lines(frame, Qt::TopToolBarArea, Qt::LeftDockWidgetArea);
    const auto right = Lines(frame, Qt::RightToolBarArea, Qt::RightDockWidgetArea);
    // The three rows of the top, two bars in the left column, and on the
    // right the attribute bar above the viewpoints bar and the tilt bar.
    ASSERT_EQ(top.size(), 4u);
    ASSERT_EQ(top.back().size(), 2u);
    ASSERT_EQ(right.back().size(), 3u);
    EXPECT_LT(frame->GetBar(LcOmFrame::eBAR_ATTRIBUTE)->y(), frame->GetBar(LcOmFrame::eBAR_VIEWPOINTS)->y());
    // The second round saves what the first one restored, so an order that shifts a little with
    // each save and load is caught too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(frame->close());
        frame = MakeFrame();
        EXPECT_EQ(frame->GetLayoutError(), LcOmDockState::eERR_NONE);
        frame->ShowAsPlaced();
        QApplication::processEvents();
        EXPECT_EQ(Lines(frame, Qt::TopToolBarArea, Qt::LeftDockWidgetArea), top);
        EXPECT_EQ(Lines(frame, Qt::RightToolBarArea, Qt::RightDockWidgetArea), right);
    }
}

TEST_F(FrameFixture, ClosingMinimisedWritesANormalShowCommandAndKeepsTheLayout)
{
    LcOmFrame *frame = MakeFrame();
    frame->setGeometry(QRect(20, 30, 880, 680));
    frame->show();
    QApplication::processEvents();
    frame->ShowBar(LcOmFrame::eBAR_MODE, false);
    ASSERT_TRUE(frame->close());
    // Edges again: 20 + 880 = 900 and 30 + 680 = 710. This first close stores the layout with the
    // mode toolbar hidden, which the minimised close must leave alone.
    EXPECT_EQ(Profile(kClass, "WindowPos"), "0,1,-1,-1,-1,-1,20,30,900,710");

    frame = MakeFrame();
    frame->ShowAsPlaced();
    ASSERT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_MODE));
    // The toolbar is shown again so that the frame on screen differs from the saved layout;
    // without that the last check could not tell a kept layout from a rewritten one.
    frame->ShowBar(LcOmFrame::eBAR_MODE, true);
    frame->showMinimized();
    QApplication::processEvents();
    // The rest depends on the window really being minimised, so the test stops here if the
    // platform did not do it.
    ASSERT_TRUE(frame->isMinimized());
    ASSERT_TRUE(frame->close());
    LcOmWindowPlacement placement;
    // Parsed and not compared as text: the show command and the rectangle count here, the other
    // numbers of the record are left open. The rectangle has to be that of the normal window.
    ASSERT_TRUE(placement.Parse(Profile(kClass, "WindowPos")));
    EXPECT_EQ(placement.showCmd, LcOmWindowPlacement::kNormal);
    EXPECT_EQ(QRect(placement.left, placement.top, placement.right - placement.left,
                    placement.bottom - placement.top),
              QRect(20, 30, 880, 680));
    // The layout is the one saved before: the mode toolbar hidden.
    frame = MakeFrame();
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_MODE));
}

TEST_F(FrameFixture, ADerivedFrameKeepsItsOwnPlacementAndToolbarSections)
{
    StandardFrame *frame = MakeFrame<StandardFrame>();
    EXPECT_EQ(frame->GetRegistryClassName(), QStringLiteral("StandardFrame"));
    frame->setGeometry(QRect(5, 15, 840, 660));
    frame->show();
    QApplication::processEvents();
    // Takes button 57601 off the bar, so one button is left to save and 57600 alone comes back.
    frame->GetToolBar(LcOmFrame::eBAR_STANDARD)->ToggleButton(57601);
    ASSERT_TRUE(frame->close());
    EXPECT_EQ(Profile("StandardFrame", "WindowPos"), "0,1,-1,-1,-1,-1,5,15,845,675");
    // Empty because the derived frame wrote under its own class name and left the base class's
    // section untouched.
    EXPECT_EQ(Profile(kClass, "WindowPos"), "");
    // The default of -1 cannot be a real count, so it tells an entry that was not written from a
    // stored 0; the check two lines down relies on that.
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("StandardFrame Standard Toolbar", "NumButtons", -1), 1);
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("StandardFrame Standard Toolbar-Bar0", "BarID", -1), 59392);
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("LcOmFrame Standard Toolbar", "NumButtons", -1), -1);
    // Read back by the same class.
    StandardFrame *again = MakeFrame<StandardFrame>();
    // The frame is not shown here: the saved buttons are already in place after its creation.
    EXPECT_EQ(Commands(again->GetToolBar(LcOmFrame::eBAR_STANDARD)), (std::vector<int>{57600}));
}

// Runs the check on a list built by hand, without frame or profile. On a screen of 1280 by 1024 a
// floating bar is held to at most x 1180 and y 924, 100 short of each edge, and to at least y 10.
// An x of -500 becomes 0, while an x of -1 stays as it is.
TEST(FrameDockState, FloatingBarsComeBackOnScreenAndUnknownDockedBarsGo)
{
    const struct
    {
        int id;
        int floating;
        QPoint saved;
        bool kept;
        QPoint place;
    } cases[] = {
        {1, 1, QPoint(-500, 200), true, QPoint(0, 200)},
        {2, 1, QPoint(300, 5), true, QPoint(300, 10)},
        {3, 1, QPoint(1200, 300), true, QPoint(1180, 300)},
        {4, 1, QPoint(1180, 300), true, QPoint(1180, 300)},
        {5, 1, QPoint(-1, 2000), true, QPoint(-1, 924)},
        {6, 0, QPoint(-500, 5), true, QPoint(-500, 5)}, // docked: left alone
        {99, 0, QPoint(0, 0), false, QPoint()},         // docked, no such bar
        {98, 1, QPoint(0, 0), true, QPoint(0, 10)},     // floating is kept
    };
    LcOmControlBarInfoList list;
    for (const auto &c : cases) {
        auto info = std::make_unique<LcOmControlBarInfo>();
        info->m_nBarID = c.id;
        info->m_bFloating = c.floating;
        info->m_pointPos = c.saved;
        list.push_back(std::move(info));
    }
    // Ids below 10 count as known bars. Of the two unknown ones the docked 99 is taken out of the
    // list and the floating 98 stays, moved down to y 10.
    LcOmDockState::Check(
        &list, [](int id) { return id < 10; }, QSize(1280, 1024));
    // Walks the list in step with the cases that are kept, so the order of the survivors is
    // checked along with their places.
    size_t next = 0;
    for (const auto &c : cases) {
        if (!c.kept)
            continue;
        ASSERT_LT(next, list.size());
        EXPECT_EQ(list[next]->m_nBarID, c.id);
        EXPECT_EQ(list[next]->m_pointPos, c.place) << c.id;
        ++next;
    }
    // Fails if the list holds more entries than the cases expect.
    EXPECT_EQ(next, list.size());
}

TEST_F(FrameFixture, TheSavedDockStateIsCheckedAndUnknownBarsAreDropped)
{
    // The dock state names the control toolbar hidden and a bar that is not
    // there; the mode toolbar's own record makes the layout count as saved.
    LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 2);
    // Known id, hidden and docked at the top. The next record differs in that its id, 4711,
    // belongs to no bar of the frame; being docked, it is dropped and raises no error.
    WriteRecord("Docking Frames-Bar0", 59395, 0, 0, Qt::TopToolBarArea, 0, 0);
    WriteRecord("Docking Frames-Bar1", 4711, 1, 0, Qt::LeftToolBarArea, 0, 0);
    WriteRecord(std::string(kClass) + " Mode Toolbar-Bar0", 59402, 1, 0, Qt::BottomToolBarArea, 0, 0);
    LcOmFrame *frame = MakeFrame();
    EXPECT_EQ(frame->GetLayoutError(), LcOmDockState::eERR_NONE);
    std::vector<int> ids;
    for (const auto &info : frame->GetDockState().m_arrBarInfo)
        ids.push_back(info->m_nBarID);
    // The records of the dock state come first, then those from the toolbars' own sections.
    EXPECT_EQ(ids, (std::vector<int>{59395, 59402}));
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_CONTROL));
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(LcOmFrame::eBAR_MODE)), Qt::BottomToolBarArea);

    // The next close keeps no record of the unknown bar.
    frame->show();
    QApplication::processEvents();
    ASSERT_TRUE(frame->close());
    const int count = LcOmAppProfile::GetProfileInt("Docking Frames", "Bars", -1);
    // A leftover record could have any index, so the sections from Bar0 up to the count are looked
    // through one by one.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(
            LcOmAppProfile::GetProfileInt(("Docking Frames-Bar" + std::to_string(i)).c_str(), "BarID", 0),
            4711);
}

TEST_F(FrameFixture, AFloatingBarSavedOffTheScreenComesBackOnIt)
{
    const struct
    {
        QPoint saved;
        QPoint shown;
    } cases[] = {
        {QPoint(-500, 200), QPoint(0, 200)},
        {QPoint(300, 5), QPoint(300, 10)},
        {QPoint(1200, 300), QPoint(1180, 300)},
        {QPoint(1180, 300), QPoint(1180, 300)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x() << "," << c.saved.y());
        // The previous case's frame goes before the profile is changed for the next one.
        m_frame.reset();
        // The dock state's record: the frame's own check, on a screen 1280
        // wide, places it.
        LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
        // The same places as ids 1 to 4 in the check's own test, but here the record passes
        // through the profile and the frame's creation to a real dock bar. The side is written
        // although the bar floats, since a record has six values.
        WriteRecord("Docking Frames-Bar0", 59408, 1, 1, Qt::RightDockWidgetArea, c.saved.x(), c.saved.y());
        LcOmFrame *frame = MakeFrame();
        EXPECT_EQ(frame->GetLayoutError(), LcOmDockState::eERR_NONE);
        auto *bar = qobject_cast<QDockWidget *>(frame->GetBar(LcOmFrame::eBAR_VIEWPOINTS));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isFloating());
        // Compared without showing the frame: the corrected position is set during creation.
        EXPECT_EQ(bar->pos(), c.shown);
    }
}

TEST_F(FrameFixture, ADamagedRecordIsRefusedWholeAndTheDefaultArrangementStays)
{
    const std::string mode = std::string(kClass) + " Mode Toolbar-Bar0";
    const struct
    {
        const char *what;
        std::function<void()> damage;
        LcOmDockState::Error error;
    } cases[] = {
        {"dock record without its last value",
         [] {
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
             WriteRecord("Docking Frames-Bar0", 59404, 1, 0, Qt::LeftToolBarArea, 0, 0);
             // Clearing the section and writing five entries leaves YPos out. The first letter
             // picks BarID for the id 59404 and gives the others 1, which is a valid value for
             // each of them, so the missing entry is the sole damage.
             LcOmAppProfile::DeleteSection("Docking Frames-Bar0");
             for (const char *entry : {"BarID", "Visible", "Floating", "DockArea", "XPos"})
                 LcOmAppProfile::WriteProfileInt("Docking Frames-Bar0", entry, entry[0] == 'B' ? 59404 : 1);
         },
         LcOmDockState::eERR_TRUNCATED},
        {"fewer dock records than the count",
         [] {
             // The count promises Bar1, whose section was cleared at the start of the case.
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 2);
             WriteRecord("Docking Frames-Bar0", 59404, 1, 0, Qt::LeftToolBarArea, 0, 0);
         },
         LcOmDockState::eERR_TRUNCATED},
        {"a count that is text", [] { LcOmAppProfile::WriteProfileString("Docking Frames", "Bars", "two"); },
         LcOmDockState::eERR_TRUNCATED},
        {"a negative count", [] { LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", -1); },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"a side that is none",
         [] {
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
             // The sides are single bits, and 3 is left and right together, which names no one
             // side.
             WriteRecord("Docking Frames-Bar0", 59404, 1, 0, 3, 0, 0);
         },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"a bar id of 0",
         [] {
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
             WriteRecord("Docking Frames-Bar0", 0, 1, 0, Qt::LeftToolBarArea, 0, 0);
         },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"a shown flag of 2",
         [] {
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
             WriteRecord("Docking Frames-Bar0", 59404, 2, 0, Qt::LeftToolBarArea, 0, 0);
         },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"two dock records of one bar",
         [] {
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 2);
             WriteRecord("Docking Frames-Bar0", 59404, 1, 0, Qt::LeftToolBarArea, 0, 0);
             // Differs from the first record in its shown flag and side, so it is the repeated id
             // that is refused, not an identical copy.
             WriteRecord("Docking Frames-Bar1", 59404, 0, 0, Qt::BottomToolBarArea, 0, 0);
         },
         LcOmDockState::eERR_DUPLICATE_ID},
        {"a toolbar record without its side",
         [mode] {
             // Rewritten in the same way as the dock record above, this time without DockArea.
             WriteRecord(mode, 59402, 0, 0, Qt::LeftToolBarArea, 0, 0);
             LcOmAppProfile::DeleteSection(mode.c_str());
             for (const char *entry : {"BarID", "Visible", "Floating", "XPos", "YPos"})
                 LcOmAppProfile::WriteProfileInt(mode.c_str(), entry, entry[0] == 'B' ? 59402 : 0);
         },
         LcOmDockState::eERR_TRUNCATED},
        {"a toolbar record far off any screen",
         [mode] { WriteRecord(mode, 59402, 0, 1, Qt::LeftToolBarArea, 200000, 0); },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"a toolbar record naming another bar",
         [mode] { WriteRecord(mode, 59404, 0, 0, Qt::LeftToolBarArea, 0, 0); },
         LcOmDockState::eERR_OUT_OF_RANGE},
        {"a toolbar's own record beside its dock record",
         [mode] {
             // Both records are sound by themselves; the error is that the dock state and the
             // toolbar's own section name the same bar, 59402. When they name different bars they
             // are merged, as in the test of the checked dock state.
             LcOmAppProfile::WriteProfileInt("Docking Frames", "Bars", 1);
             WriteRecord("Docking Frames-Bar0", 59402, 1, 0, Qt::LeftToolBarArea, 0, 0);
             WriteRecord(mode, 59402, 0, 0, Qt::LeftToolBarArea, 0, 0);
         },
         LcOmDockState::eERR_DUPLICATE_ID},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.reset();
        // Clears what the case before wrote, so the error reported belongs to this case's damage.
        for (const char *section : {"Docking Frames", "Docking Frames-Bar0", "Docking Frames-Bar1"})
            LcOmAppProfile::DeleteSection(section);
        LcOmAppProfile::DeleteSection(mode.c_str());
        // A sound record beside the damaged one: it is refused with it.
        const std::string style = std::string(kClass) + " Style Toolbar-Bar0";
        // Hidden and at the bottom, both unlike the default. If this record were applied in spite
        // of the damage, the visibility and area checks on the style toolbar would fail.
        WriteRecord(style, 59403, 0, 0, Qt::BottomToolBarArea, 0, 0);
        // Has to come after the clearing and before the frame is made, which reads the profile.
        c.damage();
        LcOmFrame *frame = MakeFrame();
        EXPECT_EQ(frame->GetLayoutError(), c.error);
        // The sound record is gone from the state as well, not merely left unapplied.
        EXPECT_TRUE(frame->GetDockState().m_arrBarInfo.empty());
        for (LcOmFrame::Bar bar : {LcOmFrame::eBAR_MODE, LcOmFrame::eBAR_STYLE, LcOmFrame::eBAR_CONTROL})
            EXPECT_TRUE(frame->IsBarVisible(bar)) << bar;
        EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(LcOmFrame::eBAR_STYLE)), Qt::TopToolBarArea);
        // Several of the damaged records put bar 59404 on the left, so finding it on the right
        // shows that no part of them took effect.
        EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(LcOmFrame::eBAR_NAVIGATOR)), Qt::RightToolBarArea);
        LcOmAppProfile::DeleteSection(style.c_str());
    }
}

} // namespace

#include "TestFrameLayout.moc"
