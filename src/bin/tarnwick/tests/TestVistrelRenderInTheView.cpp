// The materials module's render as the user makes it: the program runs in
// the test process over a site of boxes, the View menu shows the Vistrel
// bar, its Render button renders the view through the kit, and the picture
// the user then sees in the viewer's window (grabbed from the X server)
// is the kit's; the picture stays while the viewer redraws, and the bar's
// Clear gives the viewer its own picture back. A plain blue background put
// on the scenery page shows blue round the boxes in the rendered picture.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "liitface.h"
#include "lishaddb.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include "AppLayer/WidgetLib/Api/LfShaderArg.h"
#include "VistrelBarProgram.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderSceneryManager.h"
#include "seltree/SelTreeTestKit.h"

namespace
{

class VistrelRenderInTheView : public tarnwicktest::VistrelBarProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-vistrel-render"));
        m_site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(m_site, {{"A", 4}, {"B", 3}}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_site));
    }

    std::string m_site;
};

TEST_F(VistrelRenderInTheView, TheBarsRenderStaysInTheViewerUntilCleared)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    const QImage before = Shown("before.png");
    ASSERT_FALSE(before.isNull());

    // The render runs to its end inside the click; the viewer then shows
    // the kit's picture: the boxes lit on the kit's black background.
    Button("Render")->click();
    ASSERT_TRUE(Button("Clear") && Button("Clear")->isEnabled());
    const QImage rendered = Shown("rendered.png");
    ASSERT_EQ(rendered.size(), before.size());
    EXPECT_LT(Agreement(rendered, before), 0.9) << "the viewer still shows its own picture";
    long lit = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            lit += qGray(rendered.pixel(x, y)) > 40;
    EXPECT_GT(lit, long(rendered.width()) * rendered.height() / 50) << "no boxes in the kit's picture";
    EXPECT_EQ(rendered.pixel(2, 2), qRgb(0, 0, 0));

    // A redraw of the viewer keeps the picture.
    ViewerWindow()->InvalidateRect();
    ViewerWindow()->UpdateWindow();
    EXPECT_GE(Agreement(Shown("redrawn.png"), rendered), 0.99);

    // Clear: the viewer draws itself again.
    Button("Clear")->click();
    EXPECT_GE(Agreement(Shown("cleared.png"), before), 0.99);
}

// The user puts a plain blue background on the scenery page (as a drop
// from the library puts it there) and renders: what was the kit's black
// background round the boxes is that blue.
TEST_F(VistrelRenderInTheView, APlainBlueBackgroundOnTheSceneryPageShowsRoundTheModel)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    Button("Render")->click();
    const QImage first = Shown("first.png");

    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    auto *scenery = dynamic_cast<ZurenderSceneryManager *>(bar->GetManager(2));
    ASSERT_NE(scenery, nullptr);
    LtShader shader = LiShaderCreateByIndex(0x50007, LiShaderStringGetIndex("background", "plain", nullptr));
    _LtEntity *blue = LiEntityCreateBackground("Blue", shader);
    LiShaderDestroy(shader);
    ASSERT_NE(blue, nullptr);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[2] = 1;
    ASSERT_EQ(LfShaderArgSet(blue, LiShaderStringGetIndex("background", "plain", "colour"), colour) & 2, 0u);
    // A drop on the page's list puts a copy of the entity into the list's
    // folder; the kit's notice of the new child brings it to the page's
    // manager, which makes it the document's.
    scenery->GetList().PutCopy(blue);
    LiEntityDestroy(blue);
    QApplication::processEvents();

    Button("Render")->click();
    const QImage rendered = Shown("blue.png");
    ASSERT_EQ(rendered.size(), first.size());
    long background = 0, blueShown = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) == qRgb(0, 0, 0)) {
                ++background;
                const QRgb p = rendered.pixel(x, y);
                blueShown += qRed(p) <= 3 && qGreen(p) <= 3 && qBlue(p) >= 252;
            }
    ASSERT_GT(background, long(first.width()) * first.height() / 2);
    EXPECT_GE(double(blueShown) / double(background), 0.99);
}

} // namespace
