// The base manager of a widget-holding window: its status-bar panes and
// their widths, its control ids and its style bits.
#include "CWidgets/LcBaseMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// Makes the manager's effects readable: Window() hands out a real widget whose hidden state the
// style test reads, and ReDraw keeps the erase argument of each call instead of painting.
class TestMgr : public LcBaseMgr
{
public:
    explicit TestMgr(unsigned long long style = 0) : LcBaseMgr(style, 2) {}
    QWidget *Window() override { return &window; }
    void ReDraw(int erase) override { redraws.push_back(erase); }
    QWidget window;
    std::vector<int> redraws;
};

// LFM_ModifyControl takes its value as a pointer, so plain numbers are packed into one here.
void *Word(std::uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

using Panes = std::vector<std::pair<unsigned, int>>;

// Flattens the panes into pairs so that one comparison covers indicator, width and order together.
Panes Widths(const LcBaseMgr &mgr, int width)
{
    Panes out;
    for (const LcBaseMgr::Pane &pane : mgr.StatusBarPanes(width))
        out.push_back({pane.indicator, pane.width});
    return out;
}
} // namespace

TEST(LcBaseMgr, StatusBarPanesFollowTheConfiguration)
{
    struct Case
    {
        unsigned config;
        int width;
        Panes panes;
    };
    // Pane 0 is there whatever the bits say, even for 0. Bit 0x8 brings two panes, 1034 and 1081,
    // while 0x10 brings 1082 and 0x400 brings 1088. The optional panes divide what is left: for
    // 0x7FE ten of them share 400 pixels, 40 each.
    const Case cases[] = {
        // A new window: 7/16, 5/16, and the remaining 4/16 for pane 1005.
        {7, 1600, {{0, 700}, {1004, 500}, {1005, 400}}},
        // Without pane 1004 the optional panes share 9/16.
        {0x8, 1600, {{0, 700}, {1034, 450}, {1081, 450}}},
        {0x2, 1600, {{0, 700}, {1004, 500}}},
        {0, 1600, {{0, 700}}},
        // Sixteenths are whole pixels: 1000 / 16 = 62.
        {0x2 | 0x10 | 0x400, 1000, {{0, 434}, {1004, 310}, {1082, 124}, {1088, 124}}},
        {0x7FE,
         1600,
         {{0, 700},
          {1004, 500},
          {1005, 40},
          {1034, 40},
          {1081, 40},
          {1082, 40},
          {1083, 40},
          {1084, 40},
          {1085, 40},
          {1086, 40},
          {1087, 40},
          {1088, 40}}},
    };
    for (const Case &c : cases) {
        TestMgr mgr;
        EXPECT_EQ(mgr.GetStatusBarConfig(), 7u);
        ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kStatusConfigControl, Word(c.config), 0), 0u);
        EXPECT_EQ(Widths(mgr, c.width), c.panes) << std::hex << c.config;
    }
}

TEST(LcBaseMgr, PaneWeightsShareTheWidth)
{
    TestMgr mgr;
    // The first number is the length of the array, itself included; the weights follow in pane
    // order. Here 4 announces 2, 1 and 1, which sum to 4, so pane 0 gets 1000 * 2 / 4 = 500 and
    // the others 250.
    const int weights[] = {4, 2, 1, 1};
    ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, const_cast<int *>(weights), 0), 0u);
    ASSERT_NE(mgr.GetPaneWeights(), weights); // a copy
    EXPECT_EQ(Widths(mgr, 1000), (Panes{{0, 500}, {1004, 250}, {1005, 250}}));
    // A pane without a weight gets nothing.
    const int short_[] = {3, 1, 3};
    // Length 3 leaves the weights 1 and 3 for three panes: 1000 / 4 = 250, then 750.
    ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, const_cast<int *>(short_), 0), 0u);
    EXPECT_EQ(Widths(mgr, 1000), (Panes{{0, 250}, {1004, 750}, {1005, 0}}));
    // Weights that sum to nothing fall back to the fixed split.
    const int none[] = {1};
    ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, const_cast<int *>(none), 0), 0u);
    EXPECT_EQ(Widths(mgr, 1600), (Panes{{0, 700}, {1004, 500}, {1005, 400}}));
    const int zero[] = {0};
    // A length of 0 does not even cover itself, so the call is refused and no weights remain.
    EXPECT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, const_cast<int *>(zero), 0), 0x40000002u);
    EXPECT_EQ(mgr.GetPaneWeights(), nullptr);
    // Sets weights again so that the null below has something to clear.
    ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, const_cast<int *>(weights), 0), 0u);
    ASSERT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kPaneWeightsControl, nullptr, 0), 0u);
    EXPECT_EQ(mgr.GetPaneWeights(), nullptr);
}

TEST(LcBaseMgr, ControlsAndStyleBits)
{
    TestMgr mgr;
    EXPECT_EQ(mgr.LFM_ModifyControl(LcBaseMgr::kSplitterWidthControl, Word(7), 0), 0u);
    // The gap is half the splitter width in whole pixels: 7 / 2 = 3.
    EXPECT_EQ(mgr.GetSplitterGap(), 3);
    EXPECT_EQ(mgr.redraws, std::vector<int>{1});
    EXPECT_EQ(mgr.LFM_ModifyControl(0x20003, Word(7), 0), 0u);

    // The bit works in reverse: setting 0x1000000 turns the parent notification off.
    EXPECT_EQ(TestMgr(0x1000000).GetParentNotify(), 0);
    EXPECT_EQ(mgr.GetParentNotify(), 1);
    EXPECT_EQ(mgr.LFM_ModifyStyle(0, 0x1000000), 0u);
    EXPECT_EQ(mgr.GetParentNotify(), 0);
    EXPECT_EQ(mgr.LFM_ModifyStyle(0x1000000, 0), 0u);
    EXPECT_EQ(mgr.GetParentNotify(), 1);
    // The first argument holds the bits to clear, the second those to set; bit 0x1 shows and hides
    // the window itself.
    EXPECT_EQ(mgr.LFM_ModifyStyle(0, 0x1), 0u);
    EXPECT_FALSE(mgr.window.isHidden());
    EXPECT_EQ(mgr.LFM_ModifyStyle(0x1, 0), 0u);
    EXPECT_TRUE(mgr.window.isHidden());
    mgr.SetStyle(0xF0);
    EXPECT_EQ(mgr.LFM_ModifyStyle(0x30, 0x100), 0u);
    // 0xF0 without 0x30 is 0xC0, and adding 0x100 gives 0x1C0.
    EXPECT_EQ(mgr.Style(), 0x1C0u);
}
