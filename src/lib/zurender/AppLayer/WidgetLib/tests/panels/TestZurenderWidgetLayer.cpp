// The module's widget layer start and stop.
#include "WidgetLibTestSupport.h"

#include "panels/ZurenderWidgetLayer.h"

#include "Api/LcWidget.h"

#include <QFont>
#include <QMenu>
#include <cstdlib>
#include <memory>

namespace
{
// Framework-free at start and end, as the module sees it.
class WidgetLayer : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (LfApp())
            ZurenderWidgetLayerStop();
        ASSERT_EQ(LfApp(), nullptr);
    }
};

bool LibraryRegistered()
{
    std::unique_ptr<QMenu> menu(static_cast<QMenu *>(LfApp()->CreateMenu(14)));
    return menu != nullptr;
}
} // namespace

TEST_F(WidgetLayer, StartsTheFrameworkTheLibraryTheMetricsAndTheFont)
{
    ASSERT_EQ(ZurenderWidgetLayerStart(nullptr), 0u);
    ASSERT_NE(LfApp(), nullptr);
    EXPECT_TRUE(LibraryRegistered());
    EXPECT_EQ(LfApp()->GetMetrics(6), 1);
    EXPECT_EQ(LfApp()->GetMetrics(11), 0);
    ASSERT_NE(ZurenderWidgetLayerFont(), nullptr);
    EXPECT_EQ(LfApp()->GetFont(), ZurenderWidgetLayerFont());
    EXPECT_EQ(ZurenderWidgetLayerStop(), 0u);
    EXPECT_EQ(LfApp(), nullptr);
    EXPECT_EQ(ZurenderWidgetLayerFont(), nullptr);
}

TEST_F(WidgetLayer, AStartTheFrameworkRefusesSkipsTheLibraryButSetsMetricsAndFont)
{
    ASSERT_EQ(ZurenderWidgetLayerStart(nullptr), 0u);
    QFont *font = ZurenderWidgetLayerFont();
    // The framework reports the second start; the test answers for the user.
    RecordingCallBack reports;
    LfApp()->SetCallBackHandler(&reports);
    LfApp()->SetMetrics(6, 0);
    LfApp()->SetMetrics(11, 5);
    LfApp()->SetFont(nullptr);
    // The framework runs already: its start fails, and the library's
    // registration (which would fail on its menu function) is not tried.
    const unsigned second = ZurenderWidgetLayerStart(nullptr);
    EXPECT_EQ(second, 0x40000002u);
    EXPECT_EQ(ZurenderWidgetLayerFont(), font) << "one font object";
    EXPECT_EQ(LfApp()->GetFont(), font);
    EXPECT_EQ(LfApp()->GetMetrics(6), 1);
    EXPECT_EQ(LfApp()->GetMetrics(11), 0);
    EXPECT_EQ(reports.Count(8025), 1);
    ZurenderWidgetLayerStop();
}

TEST_F(WidgetLayer, TheTextBecomesTheKitsDataFolder)
{
    ASSERT_EQ(ZurenderWidgetLayerStart(ZURTKIT_LIBRARY_DIR), 0u);
    LtData folder{};
    ASSERT_EQ(LiControlGet(0x170007, &folder) & 2, 0u);
    ASSERT_EQ(folder.type, static_cast<LtNat32>(LtTypeString));
    EXPECT_STREQ(folder.value.str, ZURTKIT_LIBRARY_DIR);
}

TEST_F(WidgetLayer, StartingAndStoppingTwiceLeavesNothingBehind)
{
    // In a child, whose end the leak checker of a sanitized build judges.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 2; ++i) {
                if (ZurenderWidgetLayerStart(nullptr) != 0 || ZurenderWidgetLayerStop() != 0)
                    std::_Exit(3);
            }
            std::exit(LfApp() || ZurenderWidgetLayerFont() ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
