// The materials module's render as the user makes it: the program runs in
// the test process over a site of boxes, the View menu shows the Vistrel
// bar, its Render button renders the view through the kit, and the picture
// the user then sees in the viewer's window (grabbed from the X server)
// is the kit's; the picture stays while the viewer redraws or is
// uncovered, and the bar's Clear gives the viewer its own picture back.
// The picture shown is the kit's own image of the same view. A plain blue background put on the
// scenery page shows blue round the boxes in the rendered picture.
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

#include <cstdlib>
#include <string>

#include "AppLayer/WidgetLib/Api/LfShaderArg.h"
#include "Utils/LcGuiWaitScope.h"
#include "VistrelBarProgram.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderSceneryManager.h"
#include "view/ZurenderSessionView.h"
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
    // So does the uncovering of the viewer by a window moved off it: the
    // viewer's own buffers hold its own picture, not the kit's.
    ASSERT_TRUE(CoverAndUncover());
    EXPECT_GE(Agreement(Shown("uncovered.png"), rendered), 0.99)
        << "the uncovered viewer shows its own picture";

    // Clear: the viewer draws itself again, and keeps that when uncovered.
    Button("Clear")->click();
    EXPECT_GE(Agreement(Shown("cleared.png"), before), 0.99);
    ASSERT_TRUE(CoverAndUncover());
    EXPECT_GE(Agreement(Shown("cleared-uncovered.png"), before), 0.99);
}

// The picture the viewer shows after the bar's render is the kit's own
// picture of the bar's session view: the same view rendered by the kit in
// process straight into an image through the image driver agrees with what
// the X server shows on 99 % of the pixels.
TEST_F(VistrelRenderInTheView, TheViewersPictureIsTheKitsImageOfTheSameView)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    // The viewer settled on its own picture first (the bar moved off it).
    const QImage own = Shown("own.png");
    Button("Render")->click();
    const QImage shown = Shown("shown.png");
    ASSERT_FALSE(shown.isNull());
    ASSERT_LT(Agreement(shown, own), 0.9) << "the viewer still shows its own picture";
    ZurenderSessionView *view = bar->GetSessionView();
    ASSERT_TRUE(view && view->GetEntity());
    _LtEntity *entity = view->GetEntity();

    // The session brought in line with the viewer as the render does, the
    // view drawn into an image of its own size, and given its driver back.
    constexpr LtNat32 kDriver = 0xB08017, kWidth = 0xB08015, kHeight = 0xB08016, kRender = 0xB08001;
    ASSERT_EQ(bar->SyncSessionForRender(0) & 2, 0);
    LtData width{}, height{}, driver{};
    ASSERT_EQ(LiEntityGetVariable(entity, kWidth, &width) & 2, 0u);
    ASSERT_EQ(LiEntityGetVariable(entity, kHeight, &height) & 2, 0u);
    ASSERT_EQ(LiEntityGetVariable(entity, kDriver, &driver) & 2, 0u);
    ASSERT_EQ(int(width.value.n32), shown.width());
    ASSERT_EQ(int(height.value.n32), shown.height());
    _LtDriver *images = LiDriverFindFromName("lidrvimg");
    ASSERT_NE(images, nullptr);
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = width.value.n32;
    image->height = height.value.n32;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    ASSERT_EQ(image->depth, 24u);
    const LtData imageDriver = RlDataPointer(images), target = RlDataPointer(image);
    LiEntitySetVariable(entity, kDriver, &imageDriver);
    LiDriverSet(images);
    LiDriverSetControl(images, kLiControlDriverImage, &target);
    LtData request[1] = {RlDataNat32(1)};
    LtStatus rendered = 0;
    {
        // As in the bar's render: what the kit's workers raise meanwhile
        // gets the default answer, the GUI thread waiting for them.
        LcGuiWaitScope waiting;
        rendered = LiEntityAction(entity, kRender, request);
    }
    LiEntitySetVariable(entity, kDriver, &driver);
    LiDriverSet(static_cast<_LtDriver *>(driver.value.ptr));
    bar->ReleaseSessionGeometry();
    QImage kit(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < kit.height(); ++y)
        for (int x = 0; x < kit.width(); ++x) {
            const unsigned char *p = image->data + size_t(y) * image->stride + size_t(x) * 3;
            kit.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    LiImageDestroy(image);
    ASSERT_EQ(rendered & 2, 0u) << "the kit's render into the image answered " << rendered;
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        kit.save(QString::fromStdString(std::string(keep) + "/kit.png"));
    // Not one colour: the boxes are in it.
    long lit = 0;
    for (int y = 0; y < kit.height(); ++y)
        for (int x = 0; x < kit.width(); ++x)
            lit += qGray(kit.pixel(x, y)) > 40;
    EXPECT_GT(lit, long(kit.width()) * kit.height() / 50) << "no boxes in the kit's image";
    EXPECT_GE(Agreement(shown, kit), 0.99);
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
