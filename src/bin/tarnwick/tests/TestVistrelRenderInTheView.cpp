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

#include <QAction>
#include <QDeadlineTimer>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "InProcessTarnwick.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "AppLayer/WidgetLib/Api/LfShaderArg.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderSceneryManager.h"
#include "plugin/LcOmPluginBar.h"
#include "seltree/SelTreeTestKit.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "window/LcOmWindow.h"

namespace
{

class VistrelRenderInTheView : public tarnwicktest::InProcessTarnwick
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-vistrel-render"));
        m_site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(m_site, {{"A", 4}, {"B", 3}}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_site));
    }
    QWidget *Bar() const
    {
        LcOmPluginBarList *bars = m_frame->GetPluginBars();
        for (int i = 0; bars && i < bars->GetCount(); ++i)
            if (const LcOmPluginBar *record = bars->GetAt(i);
                record->m_bar && record->m_bar->windowTitle() == QStringLiteral("Vistrel"))
                return record->m_bar;
        return nullptr;
    }
    QPushButton *Button(const QString &caption) const
    {
        QWidget *bar = Bar();
        if (!bar)
            return nullptr;
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }
    LcOmWindow *ViewerWindow() const
    {
        LcOmView *view = m_frame->GetActiveOmView();
        return view && view->GetRenderWnd() ? view->GetRenderWnd()->GetWindow() : nullptr;
    }
    // Lets the viewer finish what it draws; the minute's guard only ends a
    // hang.
    void Settle()
    {
        LcOmView *view = m_frame->GetActiveOmView();
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && view->GetViewer()->GetRedrawBits() == 0 &&
                ViewerWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // What the X server shows of the viewer's window.
    QImage Shown(const std::string &name)
    {
        Settle();
        LcOmView *view = m_frame->GetActiveOmView();
        const QImage screen = tarnwicktest::Screenshot(m_folder + "/" + name);
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            screen.save(QString::fromStdString(std::string(keep) + "/" + name));
        return screen.copy(view->GetRenderRect().translated(view->mapToGlobal(QPoint(0, 0))))
            .convertToFormat(QImage::Format_RGB32);
    }
    // The share of pixels of a that b shows within two levels a channel.
    static double Agreement(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.isNull())
            return 0;
        long same = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                same += std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 &&
                        std::abs(qBlue(p) - qBlue(q)) <= 2;
            }
        return double(same) / (double(a.width()) * a.height());
    }

    // View, "Vistrel Bar": the menu's own action; the bar then moved off the
    // view, as the user moves it.
    void ShowBar()
    {
        QAction *show = nullptr;
        for (QAction *top : m_frame->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("&View"))
                for (QAction *item : top->menu()->actions())
                    if (item->text() == QStringLiteral("V&istrel Bar"))
                        show = item;
        ASSERT_NE(show, nullptr);
        show->trigger();
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return Bar() && Bar()->isVisible() && Button("Render") && Button("Render")->isEnabled();
        }));
        // The bar floats where the host put it; the user moves it off the view.
        Bar()->move(0, m_frame->frameGeometry().bottom() + 8);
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
