// The overview and tilt bars in the running program: the plan overview
// shows the model on the left below the selection tree, the View menu's
// entry hides it, and both bars' records are kept with the layout when the
// program ends; the overview's menu and the bars' titles load from the
// resources beside the program.
#include <QImage>

#include <filesystem>
#include <set>

#include "TarnwickTestKit.h"
#include "text/LcOmDesktopResourceModule.h"
#include "thumbnail/LcOmThumbnailCtrlBar.h"
#include "tilt/LcOmTiltBar.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, ThePlanOverviewShowsTheModelAndTheViewMenuHidesIt)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    // Inside the plan overview, which docks in the left column below the
    // selection tree and above the comments board (clear of its caption):
    // the model's colours show there once it is drawn.
    const QRect overview(frame.left() + 8, frame.top() + frame.height() * 47 / 100, 55, frame.height() / 10);
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = tarnwicktest::Screenshot(Path("overview.png"));
        return !shown.isNull() && tarnwicktest::Colours(shown, overview.intersected(shown.rect())) > 8;
    })) << program.Errors();

    // View, then its "Plan View Bar" entry by its mnemonic: the overview
    // leaves that place (to the bars docked beside it).
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "p"));
    ASSERT_TRUE(WaitFor([&] {
        const QImage hidden = tarnwicktest::Screenshot(Path("hidden.png"));
        return !hidden.isNull() && hidden.copy(overview) != shown.copy(overview);
    })) << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    const std::string settings = program.Settings();
    EXPECT_NE(settings.find("Plan Thumbnail Toolbar"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Tilt Toolbar"), std::string::npos) << settings;
}

TEST(OverviewResources, TheOverviewMenuOffersEveryCommandOfTheBarAndTheTitlesLoad)
{
    using Bar = LcOmThumbnailCtrlBar;
    LcOmDesktopResourceModule module("tarnwick",
                                     std::filesystem::path(TARNWICK_PROGRAM).parent_path().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    for (unsigned id : {Bar::kPlanTitle, Bar::kSectionTitle, LcOmTiltBar::kTitle})
        EXPECT_NE(module.FindString(id), nullptr) << id;
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(Bar::kContextMenu, &menu), 1) << "the counts must match the entries";
    ASSERT_EQ(menu.items.size(), 1u);
    std::set<unsigned> offered;
    for (const auto &item : menu.items.front().items)
        if (!item.separator)
            offered.insert(item.command);
    const std::set<unsigned> handled = {Bar::kCmdCapture,       Bar::kCmdUseCurrent,     Bar::kCmdLookTop,
                                        Bar::kCmdLookBottom,    Bar::kCmdLookFront,      Bar::kCmdLookBack,
                                        Bar::kCmdLookLeft,      Bar::kCmdLookRight,      Bar::kCmdLockAspect,
                                        Bar::kCmdEditViewpoint, Bar::kCmdUpdateViewpoint};
    EXPECT_EQ(offered, handled);
}
