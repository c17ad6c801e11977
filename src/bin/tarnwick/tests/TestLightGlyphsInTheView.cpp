// The light glyphs as the user gets them, in the program run in the test
// process with the Vistrel bar shown: with the view at full lighting, the
// module's light page on shows a glyph at the screen position of a lamp
// the page added; the material page instead shows none there.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "lishader.h"
#include "sn_api.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <cmath>
#include <string>

#include "VistrelBarProgram.h"
#include "driver/LcNvNavigator.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderLightManager.h"
#include "view/LcOmView.h"
#include "view/ViewTestKit.h"
#include "viewer/LcOaViewer.h"

namespace
{

// The eye looks down -z from this far above the lamp's plane, away from
// the model, so that only glyphs change the picture there.
constexpr double kEye = 10.0, kHeightField = 0.8, kAway = 1.0e4;

class LightGlyphsInTheView : public tarnwicktest::VistrelBarProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-light-glyphs"));
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 300, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(plant));
    }
    // Full lighting, textured, the eye over (kAway, kAway, 0).
    void LookAway()
    {
        LcNvNavigator *navigator = m_frame->GetActiveOmView()->GetViewer()->GetNavigator();
        LcNvViewPoint *view = navigator->BeginEditing();
        LcNvCamera *camera = view->EditCamera();
        camera->SetProjection(LcNvCamera::ePERSPECTIVE);
        camera->SetPosition(LcLPos3f(kAway, kAway, kEye));
        camera->SetRotation(LcLRotation3f());
        camera->SetHeightField(kHeightField);
        camera->SetNear(0.5);
        camera->SetFar(100.0);
        view->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
        view->SetRenderStyle(LcNvViewPoint::eTEXTURED);
        navigator->EndEditing(1);
    }
    // Pixels that differ between the pictures, within radius of (x, y) or
    // (inside false) beyond it.
    static int Differing(const QImage &a, const QImage &b, double x, double y, double radius, bool inside)
    {
        int differing = 0;
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i)
                if ((std::hypot(i - x, j - y) <= radius) == inside && !Near(a.pixel(i, j), b.pixel(i, j)))
                    ++differing;
        return differing;
    }
};

TEST_F(LightGlyphsInTheView, TheLightPageShowsALampsGlyphWhereTheLampIs)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    auto *page = dynamic_cast<ZurenderLightManager *>(bar->GetManager(1));
    ASSERT_NE(page, nullptr);
    auto *tabs = bar->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    LookAway();
    const QImage before = Shown("before.png");
    ASSERT_FALSE(before.isNull());
    // The lamp half way from the view's centre to its right edge.
    const double half = kEye * std::tan(0.5 * kHeightField);
    const double aspect = double(before.width()) / before.height();
    LtShader shader = LiShaderCreate(0x50008, "point");
    ASSERT_NE(shader, nullptr);
    LtData location{};
    location.type = LtTypePoint;
    location.value.v[0] = kAway + 0.5 * half * aspect;
    location.value.v[1] = kAway;
    location.value.v[2] = 0;
    LiShaderSetArg(shader, "location", &location);
    page->CreateNewLight(reinterpret_cast<const unsigned short *>(u"Lamp"), shader);
    LiShaderDestroy(shader);
    QApplication::processEvents();
    const double x = 0.75 * before.width(), y = 0.5 * before.height();

    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage materials = Shown("materials.png");
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    const QImage lights = Shown("lights.png");
    ASSERT_EQ(lights.size(), before.size());
    // The glyph (in the highlight colour: the page selects the lamp it
    // added), a circle of 15 pixels with arms out to about 45, lies at the
    // lamp, and nothing else of the picture changes.
    EXPECT_GT(Differing(lights, materials, x, y, 50, true), 20) << "no glyph at the lamp";
    EXPECT_EQ(Differing(lights, materials, x, y, 50, false), 0) << "changes away from the lamp";
    EXPECT_EQ(Differing(materials, before, x, y, 50, true), 0) << "a glyph without the light page";
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(Differing(Shown("after.png"), materials, x, y, 1e9, true), 0)
        << "the glyph stays after the page closes";
}

} // namespace
