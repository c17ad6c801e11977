// The tilt bar in the main frame over a real review on the test display:
// typed angles and slider moves tilt the camera in the modes that take a
// tilt, the bar follows the camera, other modes disable it, a thumb drag is
// interactive until release, and a collapsed slider range stays finite.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>
#include <string>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "driver/LcNvNavigator.h"
#include "bars/CSizingControlBarG.h"
#include "tilt/LcOmTiltBar.h"
#include "view/LcOmCmdTarget.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

namespace
{

using frametest::FrameFixture;
using P = LcNvViewPoint;

constexpr double kPi = 3.141592653589793;

TEST(TiltBarRules, SliderPositionsFollowTheTiltAndStayInTheirRange)
{
    const struct
    {
        double tilt;
        int min, max;
        int expected;
    } cases[] = {
        {kPi / 2, 0, 100, 0},                                // looking straight up: the top
        {0.0, 0, 100, 50},                                   // level: the middle
        {-kPi / 2, 0, 100, 100},                             // straight down: the bottom
        {0.785398, 0, 100, 25},                              // 45 degrees up
        {-0.3, 0, 100, 59},                                  // truncated, not rounded: 59.549
        {kPi, 0, 100, 0},                                    // beyond the top: clamped
        {-kPi, 0, 100, 100},                                 // beyond the bottom: clamped
        {0.0, 10, 30, 20},                                   // an offset range
        {0.5, 0, 0, 0},                                      // a collapsed range: its only position
        {0.5, 7, 7, 7},          {std::nan(""), 0, 100, 50}, // no tilt to show: the middle
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmTiltBar::SliderPosition(c.tilt, c.min, c.max), c.expected)
            << c.tilt << " over " << c.min << ".." << c.max;

    const struct
    {
        int pos, min, max;
        double expected;
    } fractions[] = {{0, 0, 100, 0.0},   {25, 0, 100, 0.25}, {100, 0, 100, 1.0},
                     {15, 10, 30, 0.25}, {0, 0, 0, 0.5},     {3, 3, 3, 0.5}};
    for (const auto &f : fractions)
        EXPECT_EQ(LcOmTiltBar::SliderFraction(f.pos, f.min, f.max), f.expected)
            << f.pos << " over " << f.min << ".." << f.max;
}

TEST(TiltBarRules, TypedAnglesAreOneDecimalInteger)
{
    const struct
    {
        const char *text;
        int ok;
        long value;
    } cases[] = {
        {"45", 1, 45},
        {"-90", 1, -90},
        {"+12", 1, 12},
        {"  7", 1, 7},
        {"30deg", 1, 30},
        {"120", 1, 120},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {" x5", 0, 0},
        // Far too many digits saturate rather than overflow: still refused
        // as an angle by its range.
        {"99999999999999999999999", 1, 1000000},
    };
    for (const auto &c : cases) {
        long value = -12345;
        EXPECT_EQ(LcOmTiltBar::ParseAngle(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

class TiltBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {}), "");
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 650);
        frame->show();
        frame->GetActiveOmView()->OnInitialUpdate();
        SettleView();
        ASSERT_NE(Bar(), nullptr);
        ASSERT_NE(Nav(), nullptr);
    }

    LcOmTiltBar *Bar() const { return dynamic_cast<LcOmTiltBar *>(m_frame->GetBar(LcOmFrame::eBAR_TILT)); }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    LcOmViewViewer *Viewer() const { return View()->GetViewer(); }
    LcNvNavigator *Nav() const { return Viewer()->GetNavigator(); }
    double Tilt() const { return Nav()->CalcTiltWorld(); }

    void SettleView()
    {
        const QDeadlineTimer guard(60000);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!guard.hasExpired() && (Viewer()->GetRedrawBits() != 0 ||
                                       !View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty()));
    }
    void SetMode(P::Paradigm mode)
    {
        Nav()->SetParadigm(mode);
        ASSERT_EQ(Nav()->GetParadigm(), mode);
        Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    }
    // Types text into the edit and commits it with Return.
    void Type(const char *text)
    {
        QLineEdit *edit = Bar()->GetEdit();
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A mouse event of the slider at point, the left button held as given.
    void Mouse(QEvent::Type type, const QPoint &point, Qt::MouseButtons held)
    {
        QSlider *slider = Bar()->GetSlider();
        QMouseEvent event(type, point, slider->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    QPoint ThumbCentre() const
    {
        QSlider *slider = Bar()->GetSlider();
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.upsideDown = slider->invertedAppearance() ? false : true;
        option.rect = slider->rect();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
};

TEST_F(TiltBar, FortyFiveTypedSetsTheWorldTiltInTheLevelModesAndBadTextShowsThePreviousAngle)
{
    for (P::Paradigm mode : {P::eSWIVEL, P::eWALK, P::eFLY, P::eSWIVEL_WORLD}) {
        SCOPED_TRACE(int(mode));
        SetMode(mode);
        Type("0");
        EXPECT_NEAR(Tilt(), 0.0, 1e-6);
        Type("45");
        EXPECT_NEAR(Tilt(), 0.785398, 1e-6);
        EXPECT_EQ(Nav()->GetParadigm(), mode) << "the mode stays";
        EXPECT_EQ(Bar()->GetShownAngle(), 45);
        // The bar follows the camera it moved: its slider stands a quarter
        // down from the top (truncated, so a camera a hair above 45 degrees
        // stands at 24).
        Bar()->OnUpdateCmdUI(m_frame.get(), 0);
        EXPECT_EQ(Bar()->GetSlider()->value(), LcOmTiltBar::SliderPosition(Tilt(), 0, 100));
        EXPECT_NEAR(Bar()->GetSlider()->value(), 25, 1);
        EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("45"));
        // Out of range, and not a number: the previous angle comes back and
        // the camera stays.
        for (const char *bad : {"120", "abc", "-91", ""}) {
            Type(bad);
            EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("45")) << bad;
            EXPECT_NEAR(Tilt(), 0.785398, 1e-6) << bad;
        }
    }
}

TEST_F(TiltBar, OrbitingModesOrbitToTheTypedTilt)
{
    for (P::Paradigm mode : {P::eEXAMINE, P::eTURNTABLE, P::eORBIT_WORLD}) {
        SCOPED_TRACE(int(mode));
        SetMode(mode);
        Type("0");
        EXPECT_NEAR(Tilt(), 0.0, 1e-5);
        Type("-30");
        EXPECT_NEAR(Tilt(), -30 * kPi / 180, 1e-5);
        EXPECT_TRUE(Bar()->GetSlider()->isEnabled());
    }
}

TEST_F(TiltBar, ModesSixToNineDisableTheControlsAndKeepTheirValues)
{
    SetMode(P::eSWIVEL);
    Type("20");
    Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    const int position = Bar()->GetSlider()->value();
    EXPECT_EQ(position, LcOmTiltBar::SliderPosition(Tilt(), 0, 100));
    for (P::Paradigm mode : {P::eAPP, P::eZOOM, P::ePAN, P::ePAN_WORLD}) {
        SCOPED_TRACE(int(mode));
        SetMode(mode);
        EXPECT_FALSE(Bar()->GetSlider()->isEnabled());
        EXPECT_FALSE(Bar()->GetEdit()->isEnabled());
        EXPECT_EQ(Bar()->GetSlider()->value(), position);
        EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("20"));
    }
    // The fixed mode and modes past the orbit take no tilt either; a level
    // mode enables the bar again.
    for (P::Paradigm mode : {P::eFIXED, P::eZOOMBOX}) {
        SetMode(mode);
        EXPECT_FALSE(Bar()->GetSlider()->isEnabled()) << int(mode);
    }
    SetMode(P::eWALK);
    EXPECT_TRUE(Bar()->GetSlider()->isEnabled());
    EXPECT_TRUE(Bar()->GetEdit()->isEnabled());
}

TEST_F(TiltBar, TheBarFollowsTheCameraMovedElsewhere)
{
    SetMode(P::eWALK);
    Type("0");
    Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    // A tilt set by the navigation itself (a key, a drive) reaches the bar
    // through its view-changed callback, without an idle update.
    Nav()->SetTiltWorld(-0.5);
    EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("-29"));
    EXPECT_EQ(Bar()->GetSlider()->value(), LcOmTiltBar::SliderPosition(-0.5, 0, 100));
    EXPECT_EQ(Bar()->GetSlider()->value(), 65);
    // And again: the callback re-armed itself.
    Nav()->SetTiltWorld(1.0);
    EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("57"));
    EXPECT_EQ(Bar()->GetSlider()->value(), 18);
}

TEST_F(TiltBar, DraggingTheThumbIsInteractiveUntilReleaseAndTiltsTheCamera)
{
    SetMode(P::eWALK);
    Type("0");
    Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    QSlider *slider = Bar()->GetSlider();
    ASSERT_EQ(slider->value(), 50);
    const int interactive = Viewer()->GetInteractiveCount();
    const QPoint start = ThumbCentre();
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    ASSERT_TRUE(slider->isSliderDown());
    EXPECT_EQ(Bar()->IsInteractive(), 1);
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive + 1);
    // Upwards on the slider is up for the camera.
    const int travel = slider->height() / 5;
    Mouse(QEvent::MouseMove, start - QPoint(0, travel), Qt::LeftButton);
    Mouse(QEvent::MouseMove, start - QPoint(0, 2 * travel), Qt::LeftButton);
    ASSERT_LT(slider->value(), 50) << "the thumb moved up";
    EXPECT_EQ(Bar()->IsInteractive(), 1) << "still dragging";
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive + 1);
    const double expected = (0.5 - slider->value() / 100.0) * kPi;
    EXPECT_NEAR(Tilt(), expected, 1e-6);
    EXPECT_GT(Tilt(), 0.1);
    EXPECT_EQ(Bar()->GetEdit()->text(), QString::number(std::lround(90 - 1.8 * slider->value())));
    Mouse(QEvent::MouseButtonRelease, start - QPoint(0, 2 * travel), Qt::NoButton);
    EXPECT_EQ(Bar()->IsInteractive(), 0);
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive);
}

TEST_F(TiltBar, ACollapsedSliderRangeTiltsToLevelNotToNaN)
{
    SetMode(P::eWALK);
    Type("60");
    Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    QSlider *slider = Bar()->GetSlider();
    ASSERT_EQ(slider->value(), 16);
    // The range collapses to 0..0: the thumb moves to 0, and that position
    // stands for the middle of the range, level.
    slider->setRange(0, 0);
    EXPECT_TRUE(std::isfinite(Tilt()));
    EXPECT_NEAR(Tilt(), 0.0, 1e-6);
    EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("0"));
    const LcLVec3f direction = Nav()->GetViewPoint().GetCamera().ViewDir();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(direction[k])) << k;
    // The idle update keeps the slider inside its collapsed range.
    Nav()->SetTiltWorld(0.7);
    Bar()->OnUpdateCmdUI(m_frame.get(), 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(Bar()->GetEdit()->text(), QStringLiteral("40"));
}

TEST_F(TiltBar, ItsLayoutIsNoWiderThanTheBarDockedInAColumn)
{
    using G = CSizingControlBarG;
    LcOmTiltBar *bar = Bar();
    const struct
    {
        const char *what;
        int length;
        unsigned long mode;
        QSize expected;
    } cases[] = {
        {"docked in a column", -1, G::kLayoutVertDock, {60, 300}},
        {"in a column, stretched", -1, G::kLayoutVertDock | G::kLayoutStretch, {60, G::kStretchedLength}},
        {"docked in a row", -1, G::kLayoutHorzDock | G::kLayoutHorz, {60, 50}},
        {"in a row, stretched", -1, G::kLayoutHorzDock | G::kLayoutHorz | G::kLayoutStretch, {60, 50}},
        {"floating as kept", -1, G::kLayoutMruWidth, {60, 180}},
        {"floating, narrower than the column", 45, 0, {45, 180}},
        {"floating, below the floating minimum", 10, 0, {37, 180}},
        {"floating, wider than the column", 500, 0, {60, 180}},
        {"floating, a new height", 250, G::kLayoutLengthY, {60, 250}},
    };
    for (const auto &c : cases) {
        bar->m_szVert = QSize(60, 300);
        bar->m_szHorz = QSize(400, 50);
        bar->m_szFloat = QSize(200, 180);
        bar->m_szMinFloat = QSize(37, 32);
        bar->m_szMinHorz = QSize(33, 32);
        bar->m_szMinVert = QSize(33, 32);
        EXPECT_EQ(bar->CalcDynamicLayout(c.length, c.mode), c.expected) << c.what;
    }
}

TEST_F(TiltBar, AFloatingBarSizedWiderKeepsTheColumnsWidth)
{
    LcOmTiltBar *bar = Bar();
    bar->m_szVert = QSize(70, 300);
    bar->m_szFloat = QSize(300, 200);
    bar->setFloating(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->width(), 70);
    bar->resize(400, 220);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->width(), 70);
    EXPECT_EQ(bar->height(), 220);
}

} // namespace
