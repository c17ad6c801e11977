// The built-in frame type: its handle gets a titled frame window, shown
// with a status bar when the style asks for one, and registered.
#include "FwTestSupport.h"

#include <vector>

#include "Api/LcFrameWindow.h"
#include "Api/LfCreateFrameBasic.h"
#include "DialogTestSupport.h"
#include "FrameWnd/LcFrameWnd.h"

#include <QStatusBar>

TEST_F(FwTest, TheBuiltInFrameTypeMakesAFrameWindow)
{
    struct Case
    {
        const char *title;
        unsigned long long style;
        bool statusBar;
    };
    const Case cases[] = {
        {"Plain Frame", 0, false},
        {"Frame With Status", 0x80000, true},
    };
    for (const Case &c : cases) {
        LcFrameWindow frame;
        ASSERT_EQ(frame.Create(nullptr, c.title, c.style), 0u) << c.title;
        auto *window = dynamic_cast<LcFrameWnd *>(frame.GetWindow());
        ASSERT_NE(window, nullptr) << c.title;
        EXPECT_EQ(window->windowTitle().toStdString(), c.title);
        EXPECT_EQ(window->findChild<QStatusBar *>() != nullptr, c.statusBar) << c.title;
        EXPECT_TRUE(LfApp()->IsFrameValid(&frame)) << c.title;
        EXPECT_EQ(LfApp()->FrameFromWinObject(window), &frame) << c.title;
        EXPECT_EQ(frame.GetBaseType(), LcFrameWindow::kFrameType);
    }
    FlushDeletes();
    EXPECT_EQ(LfCreateFrameBasic(nullptr, nullptr, "None", 0, 0), 0x40000002);
}

TEST_F(FwTest, AFramesEmptyTitleIsTheFrameTextAndASecondCreateOnlyRetitlesTheHandle)
{
    LcFrameWindow frame;
    ASSERT_EQ(frame.Create(nullptr, nullptr, 0), 0u);
    QWidget *window = frame.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame.Title(), "Frame");
    EXPECT_EQ(window->windowTitle(), "Frame");
    const unsigned long long style = frame.GetStyle();
    // The second call keeps the window, its style and its registration:
    // only the handle's title follows the caller.
    EXPECT_EQ(frame.Create(nullptr, "Other", 0x80000), 0u);
    EXPECT_EQ(frame.GetWindow(), window);
    EXPECT_EQ(frame.Title(), "Other");
    EXPECT_EQ(window->windowTitle(), "Frame");
    EXPECT_EQ(frame.GetStyle(), style);
    EXPECT_EQ(window->findChild<QStatusBar *>(), nullptr);
    EXPECT_EQ(LfApp()->FrameFromWinObject(window), &frame);
    FlushDeletes();
}

namespace
{
// A frame handle that records its activations and tool-bar refreshes.
class ActivatedFrame : public LcFrameWindow
{
public:
    unsigned OnSetActive(int active, int flags) override
    {
        activations.push_back(active);
        return LcFrameWindow::OnSetActive(active, flags);
    }
    unsigned OnUpdateToolBars() override
    {
        ++refreshes;
        return 0;
    }
    std::vector<int> activations;
    int refreshes = 0;
};
} // namespace

TEST_F(FwTest, TheFirstActivationShowsAHiddenFrameAndEachRefreshesItsBars)
{
    ActivatedFrame frame;
    ASSERT_EQ(frame.Create(nullptr, "Hidden", 0), 0u);
    QWidget *window = frame.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(frame.SetActive(1, 1), 0u);
    EXPECT_EQ(frame.activations, std::vector<int>{1});
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(frame.refreshes, 1);
    // Hidden by its owner later, a frame stays hidden through activations.
    window->hide();
    const int before = frame.refreshes;
    ASSERT_EQ(frame.SetActive(0, 1), 0u);
    ASSERT_EQ(frame.SetActive(1, 1), 0u);
    EXPECT_EQ(frame.activations, (std::vector<int>{1, 0, 1}));
    EXPECT_FALSE(window->isVisible());
    // Bars are refreshed only while the window is active.
    EXPECT_EQ(frame.refreshes, before + 1);
    FlushDeletes();
}
