// The refresh of tool-bar button states: a window's handler is asked for
// each standard bar at idle time while the window is active, an
// application bar is enabled for the window it serves and disabled without
// one, and a bar and its application handle each outlive the other safely.
#include "Api/LcFrameWindow.h"
#include "Api/LcToolBar.h"
#include "DialogTestSupport.h"
#include "FrameWnd/LcFrameWnd.h"
#include "FwTestSupport.h"
#include "Misc/LcBar.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace
{
// A frame handle that is its window's handler: it notes every bar it is
// asked to refresh and disables the delete button of each.
class RefreshingFrame : public LcFrameWindow
{
public:
    unsigned UpdateStandardToolBar(LcToolBar &bar) override
    {
        asked.push_back(bar.GetWindow());
        if (bar.GetWindow())
            bar.GetWindow()->EnableButton(kDelete, 0);
        return 0;
    }
    unsigned OnUpdateToolBars() override
    {
        ++updates;
        return 0;
    }
    LcFrameWnd *Wnd() const { return static_cast<LcFrameWnd *>(GetWindow()); }

    static constexpr unsigned kDelete = 1016;
    std::vector<LcBar *> asked;
    int updates = 0;
};

// An application bar that serves a window of the application's choice.
class ServingToolBar : public LcToolBar
{
public:
    explicit ServingToolBar(unsigned resource) : LcToolBar(resource) {}
    void *GetHandledWindow() const override { return served; }
    void *served = nullptr;
};

// What the refresh asks for, in the order of the standard bars.
std::vector<LcBar *> StandardBars(const RefreshingFrame &frame)
{
    std::vector<LcBar *> bars;
    for (int id : {512, 511, 513, 551, 558, 562, 570, 552, 553, 554, 559})
        bars.push_back(frame.Wnd()->FindToolBar(id));
    return bars;
}
} // namespace

TEST_F(FwTest, AnActiveWindowsHandlerRefreshesEveryStandardBarAtIdleTime)
{
    RefreshingFrame frame;
    ASSERT_EQ(frame.Create(nullptr, "Bars", LcBaseMgr::kToolBars), 0u);
    ASSERT_NE(frame.Wnd(), nullptr);
    frame.Wnd()->ActiveSet(0);
    LcBar *standard = frame.Wnd()->ShowToolBar(511, 0);
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(frame.Wnd()->ShowToolBar(513, 0), nullptr);
    // An inactive window refreshes nothing, at idle time or when a bar opens.
    EXPECT_EQ(LfIdle(), 0u);
    EXPECT_TRUE(frame.asked.empty());
    EXPECT_EQ(frame.updates, 0);
    ASSERT_TRUE(standard->CommandButton(RefreshingFrame::kDelete)->isEnabled());

    frame.Wnd()->ActiveSet(1);
    EXPECT_EQ(LfIdle(), 0u);
    // Eleven asks, the bars the frame lacks given as no bar, then one update.
    const std::vector<LcBar *> first = StandardBars(frame);
    EXPECT_EQ(frame.asked, first);
    EXPECT_EQ(std::count(first.begin(), first.end(), nullptr), 9);
    EXPECT_EQ(frame.updates, 1);
    EXPECT_FALSE(standard->CommandButton(RefreshingFrame::kDelete)->isEnabled());

    // Opening a bar while active refreshes again, the new bar included.
    frame.asked.clear();
    ASSERT_NE(frame.Wnd()->ShowToolBar(551, 0), nullptr);
    EXPECT_EQ(frame.asked, StandardBars(frame));
    EXPECT_NE(frame.asked[3], nullptr);
    EXPECT_EQ(frame.updates, 2);
    FlushDeletes();
}

TEST_F(FwTest, AnApplicationBarIsEnabledForTheWindowItServesAndDisabledWithout)
{
    RefreshingFrame frame;
    ASSERT_EQ(frame.Create(nullptr, "Served", 0), 0u);
    frame.Wnd()->ActiveSet(1);
    QWidget parent;
    ServingToolBar handle(511u);
    ASSERT_EQ(handle.Create(&parent), 0u);
    LcBar *bar = handle.GetWindow();
    ASSERT_NE(bar, nullptr);
    const unsigned commands[] = {1049, 1050, 1013, 1014, 1015, 1016};

    // Serving the frame: every button enabled, then the frame's handler
    // decides (it disables delete) for this bar first, then its own bars.
    handle.served = frame.Wnd();
    bar->EnableButton(1049, 0);
    EXPECT_EQ(LfIdle(), 0u);
    ASSERT_FALSE(frame.asked.empty());
    EXPECT_EQ(frame.asked.front(), bar);
    EXPECT_EQ(frame.asked.size(), 12u);
    for (unsigned command : commands)
        EXPECT_EQ(bar->CommandButton(command)->isEnabled(), command != RefreshingFrame::kDelete) << command;

    // Serving nothing: every button disabled, no handler asked.
    handle.served = nullptr;
    frame.asked.clear();
    EXPECT_EQ(LfIdle(), 0u);
    for (unsigned command : commands)
        EXPECT_FALSE(bar->CommandButton(command)->isEnabled()) << command;
    EXPECT_EQ(frame.asked.size(), 11u);
    FlushDeletes();
}

TEST_F(FwTest, ABarAndItsApplicationHandleEachOutliveTheOther)
{
    QWidget parent;
    QPointer<LcBar> kept;
    {
        ServingToolBar handle(513u);
        handle.served = &parent;
        ASSERT_EQ(handle.Create(&parent), 0u);
        kept = handle.GetWindow();
    }
    // The handle went first: the bar forgets it, so neither the idle refresh
    // nor a press reaches the dead handle (ASan).
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->GetLcToolBar(), nullptr);
    EXPECT_EQ(kept->GetHandledWindow(), nullptr);
    EXPECT_EQ(LfIdle(), 0u);
    kept->Dispatch(1024);

    // The bar went first: the handle forgets it.
    auto owner = std::make_unique<QWidget>();
    ServingToolBar handle(513u);
    ASSERT_EQ(handle.Create(owner.get()), 0u);
    ASSERT_NE(handle.GetWindow(), nullptr);
    owner.reset();
    EXPECT_EQ(handle.GetWindow(), nullptr);
    handle.SetFlatLook(0);
    EXPECT_EQ(handle.SetButtonPressFunc(nullptr), 0x40000002u);
    EXPECT_EQ(LfIdle(), 0u);
}
