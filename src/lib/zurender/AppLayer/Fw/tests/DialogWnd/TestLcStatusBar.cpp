// The status bar: its panes by configuration, the pane of a configuration
// bit, pane widths and texts, and the progress bar of the message pane.
#include "CWidgets/LcBaseMgr.h"
#include "DialogWnd/LcStatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <vector>

TEST(LcStatusBar, PanesAndTheirIndexByBit)
{
    struct Case
    {
        unsigned config;
        std::vector<unsigned> indicators;
        std::vector<std::pair<unsigned, int>> indices; // bit, pane index
    };
    const Case cases[] = {
        {7, {0, 1004, 1005}, {{0x2, 1}, {0x4, 2}, {0x8, 0}, {0x1, 0}}},
        {0x8, {0, 1034, 1081}, {{0x8, 1}, {0x10, 0}}},
        {0x8 | 0x10 | 0x400, {0, 1034, 1081, 1082, 1088}, {{0x8, 1}, {0x10, 3}, {0x400, 4}, {0x18, 1}}},
        {0, {0}, {{0x2, 0}}},
    };
    for (const Case &c : cases) {
        LcStatusBar bar(150, c.config);
        ASSERT_EQ(bar.PaneCount(), static_cast<int>(c.indicators.size())) << c.config;
        for (int i = 0; i < bar.PaneCount(); ++i)
            EXPECT_EQ(bar.PaneIndicator(i), c.indicators[i]) << c.config << " " << i;
        for (const auto &[bit, index] : c.indices)
            EXPECT_EQ(bar.GetPaneIndex(bit), index) << c.config << " bit " << bit;
    }
}

namespace
{
class Mgr : public LcBaseMgr
{
public:
    Mgr() : LcBaseMgr(0, 2) {}
    QWidget *Window() override { return nullptr; }
    void ReDraw(int) override {}
};
} // namespace

TEST(LcStatusBar, PanesTakeTheWidthsOfTheirWindow)
{
    Mgr mgr;
    LcStatusBar bar(150, mgr.GetStatusBarConfig());
    bar.resize(1600, 24);
    // The bar keeps its own height, one text line and a margin.
    const int h = bar.height();
    EXPECT_GT(h, QFontMetrics(bar.font()).height());
    std::vector<int> widths;
    for (const LcBaseMgr::Pane &pane : mgr.StatusBarPanes(1600))
        widths.push_back(pane.width);
    bar.SetPaneWidths(widths);
    EXPECT_EQ(bar.PaneRect(0), QRect(0, 0, 700, h));
    EXPECT_EQ(bar.PaneRect(1), QRect(700, 0, 500, h));
    EXPECT_EQ(bar.PaneRect(2), QRect(1200, 0, 400, h));
    bar.SetPaneText(bar.GetPaneIndex(0x2), QStringLiteral("Red"));
    EXPECT_EQ(bar.PaneText(1), QStringLiteral("Red"));
    EXPECT_EQ(bar.PaneText(7), QString());

    // The progress bar sits 10 px behind the message text, as high as the
    // pane; a configuration without bit 0x1 has none.
    bar.SetPaneText(0, QStringLiteral("Rendering"));
    EXPECT_EQ(bar.ShowProgress(1), 0u);
    ASSERT_NE(bar.Progress(), nullptr);
    QLabel probe;
    const int text = QFontMetrics(probe.font()).horizontalAdvance(QStringLiteral("Rendering"));
    EXPECT_EQ(bar.Progress()->geometry(), QRect(text + 10, 0, 150, h));
    EXPECT_EQ(bar.ShowProgress(0), 0u);
    EXPECT_EQ(bar.Progress(), nullptr);
    LcStatusBar plain(150, 0x6);
    EXPECT_EQ(plain.ShowProgress(1), 0u);
    EXPECT_EQ(plain.Progress(), nullptr);
}
