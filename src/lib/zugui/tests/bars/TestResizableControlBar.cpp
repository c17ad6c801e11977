// Dock bars on the test display: the caption band's shading read from a
// screenshot and repainted at once on a title change, sizes and a floating
// bar's place kept over a restart, stored sizes checked as they are read back
// (clamped to the screen, raised to the minimum, damaged ones refused), and a
// double click that floats the bar on its gripper but not on its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <memory>
#include <sstream>

#include "../TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "bars/LcOmResizableControlBar.h"
#include "dialog/DialogTestSupport.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "../DisplayWait.h"

using namespace LcOmDlgItemEnum;

namespace
{

// Tests the condition after each pass, so events are processed at least once even if it already
// holds. With a condition that is never true it is a plain drain of the queue for the given number
// of rounds, and the false it returns is ignored.
bool PumpUntil(const std::function<bool()> &done, int rounds = 4000)
{
    // Bounded by rounds, not time: a hang guard only.
    for (int round = 0; round < rounds; ++round) {
        // Returns as soon as nothing is pending, so 5 ms only limits a busy pass and idle rounds
        // go by quickly.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
    }
    return false;
}

// A bar with one label that fills it.
class LabelBar : public LcOmResizableControlBar
{
public:
    LabelBar(QMainWindow *frame, const char *title, int captioned)
    {
        Create(title, frame, QSize(200, 160), 1, captioned, 7, 0);
        m_label = new QLabel(QStringLiteral("tree"), GetClient());
        GetClient()->resize(200, 160);
        // Leaves a margin of 4 pixels on every side: 200 - 192 and 160 - 152 are both 8. With all
        // four edges anchored the label keeps that difference, which the restart test checks after
        // the client has changed size.
        m_label->setGeometry(4, 4, 192, 152);
        LcOmDlgItemResizer::SetControlId(m_label, 1001);
        AddControl(1001, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    }
    QLabel *m_label;
};

// Each test declares its Frame before its bars. Docking makes a bar a child of the window, and a
// Qt parent deletes its children, so the bars on the stack have to be destroyed first, which the
// reverse order of declaration gives.
struct Frame
{
    Frame()
    {
        TestQtApplication();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->setGeometry(20, 20, 900, 700);
    }
    std::unique_ptr<QMainWindow> window;
};

class BarTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOmAppProfile::SetRegistryKey("BarTest"); }
    // Captures the whole root window, so pixels in the result are addressed by global screen
    // coordinates. A failed capture or an unreadable file gives a null image.
    QImage Screenshot(const char *name)
    {
        const std::string path = m_shots.Folder() + "/" + name;
        displaywait::Sync();
        if (TkTestRunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    DialogTestSettings m_settings;
    DialogTestSettings m_shots;
    LcUSysRegistry::Scope m_registry;
};

// Allows 2 steps per channel and ignores alpha: against a red of 100, 102 passes and 103 does not.
bool Near(QRgb p, const QColor &c)
{
    return std::abs(qRed(p) - c.red()) <= 2 && std::abs(qGreen(p) - c.green()) <= 2 &&
           std::abs(qBlue(p) - c.blue()) <= 2;
}

// Counts only the events that reach the widget while the action runs. Nothing here pumps the event
// loop, so an event that is merely posted and arrives after the action returns is not in the
// count.
int Counted(QWidget *widget, QEvent::Type type, const std::function<void()> &action)
{
    struct Counter : QObject
    {
        QEvent::Type m_type;
        int m_count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            m_count += event->type() == m_type;
            return false;
        }
    } counter;
    counter.m_type = type;
    widget->installEventFilter(&counter);
    action();
    widget->removeEventFilter(&counter);
    return counter.m_count;
}

// xdotool's "Position: x,y" and "Geometry: wxh" of a window.
QRect WindowGeometry(WId id)
{
    std::string out;
    if (TkTestRunProgram({"xdotool", "getwindowgeometry", std::to_string(id)}, &out) != 0)
        return QRect();
    int x = 0, y = 0, w = 0, h = 0;
    size_t p = out.find("Position: "), g = out.find("Geometry: ");
    // Both markers must be found before sscanf runs, because npos added to the start of the string
    // would point outside it. A missing or malformed line gives a null rectangle, which equals no
    // expected placement, so a polling caller simply tries again.
    if (p == std::string::npos || g == std::string::npos ||
        sscanf(out.c_str() + p, "Position: %d,%d", &x, &y) != 2 ||
        sscanf(out.c_str() + g, "Geometry: %dx%d", &w, &h) != 2)
        return QRect();
    return QRect(x, y, w, h);
}

} // namespace

TEST_F(BarTest, CaptionBandShadesFromStartToEndAndRepaintsOnATitleChange)
{
    Frame frame;
    LabelBar bar(frame.window.get(), "T", 1);
    frame.window->addDockWidget(Qt::LeftDockWidgetArea, &bar);
    frame.window->show();
    ASSERT_TRUE(displaywait::Exposed(frame.window.get()));
    PumpUntil([] { return false; }, 100);
    ASSERT_FALSE(bar.IsHorzDocked());
    QRect band = bar.CaptionBand();
    ASSERT_GT(band.width(), 2 * CSizingControlBarCF::kGradientSlices) << "the band is too short to read";
    QColor start, end, text;
    bar.GetCaptionColours(bar.IsActive(), &start, &end, &text);
    ASSERT_NE(start, end);
    const QImage shot = Screenshot("caption.png");
    ASSERT_FALSE(shot.isNull());
    const QPoint origin = bar.GetGripper()->mapToGlobal(QPoint(0, 0));
    const int y = origin.y() + band.center().y();
    const QRgb first = shot.pixel(origin.x() + band.left(), y);
    // right() is the last pixel inside the band, not one past it. It is compared with slice
    // kGradientSlices - 1, the last one, because slices count from 0.
    const QRgb last = shot.pixel(origin.x() + band.right(), y);
    EXPECT_TRUE(Near(first, start)) << std::hex << first;
    EXPECT_TRUE(
        Near(last, CSizingControlBarCF::SliceColour(start, end, CSizingControlBarCF::kGradientSlices - 1)))
        << std::hex << last;
    // Not the background: the frame's colour beside the bar.
    const QColor background = frame.window->palette().color(QPalette::Window);
    EXPECT_FALSE(Near(first, background));
    EXPECT_FALSE(Near(last, background));
    // The shading runs one way: red, green and blue move towards the end colour.
    const QRgb middle = shot.pixel(origin.x() + band.center().x(), origin.y() + band.bottom());
    // Maps the pixel's offset in the band to its slice. In a band 200 wide the centre is at offset
    // 99, and 99 * 64 / 200 gives slice 31.
    EXPECT_TRUE(Near(middle, CSizingControlBarCF::SliceColour(
                                 start, end, (band.center().x() - band.left()) * 64 / band.width())))
        << std::hex << middle;

    // A new title repaints the strip before control returns to the event loop.
    int paints = Counted(bar.GetGripper(), QEvent::Paint,
                         [&] { bar.setWindowTitle(QStringLiteral("Model tree of the plant")); });
    // A paint merely scheduled for the event loop would leave the count at 0.
    EXPECT_GE(paints, 1);
    PumpUntil([] { return false; }, 100);
    const QImage after = Screenshot("retitled.png");
    int changed = 0;
    for (int x = band.left() + 20; x < band.right() - 4; ++x)
        for (int yy = band.top(); yy <= band.bottom(); ++yy)
            changed +=
                shot.pixel(origin.x() + x, origin.y() + yy) != after.pixel(origin.x() + x, origin.y() + yy);
    EXPECT_GT(changed, 10) << "the longer title shows no new text in the band";
}

// The inner block destroys the first window and its bar, so the second bar can learn the sizes and
// the place only from the profile.
TEST_F(BarTest, SizesAndAFloatingPlaceSurviveARestart)
{
    {
        Frame frame;
        LabelBar bar(frame.window.get(), "Tree", 1);
        frame.window->addDockWidget(Qt::LeftDockWidgetArea, &bar);
        bar.m_szHorz = QSize(300, 120);
        bar.m_szVert = QSize(210, 400);
        bar.m_szFloat = QSize(260, 190);
        bar.setFloating(true);
        bar.move(640, 300);
        bar.ApplyStateSize();
        LcOmControlBarInfoList infos;
        infos.push_back(std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(&bar)));
        infos.push_back(std::make_unique<LcOmControlBarInfo>());
        bar.SaveState("Bars\\Tree", &infos);
        // The bar's own records are gone from the frame's list, others stay.
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0]->m_pBar, nullptr);
    }
    // The default of -1 stands for a missing value and cannot be mistaken for a stored size.
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("Bars\\Tree", "sizeVertCX", -1), 210);
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("Bars\\Tree", "sizeFloatCY", -1), 190);

    Frame frame;
    LabelBar bar(frame.window.get(), "Tree", 1);
    frame.window->addDockWidget(Qt::LeftDockWidgetArea, &bar);
    LcOmControlBarInfoList infos;
    EXPECT_EQ(bar.LoadState("Bars\\Tree", &infos), 1);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->m_pBar, &bar);
    EXPECT_EQ(bar.m_szHorz, QSize(300, 120));
    EXPECT_EQ(bar.m_szVert, QSize(210, 400));
    EXPECT_EQ(bar.m_szFloat, QSize(260, 190));
    for (const auto &info : infos)
        info->Apply(frame.window.get());
    frame.window->show();
    ASSERT_TRUE(PumpUntil([&] { return bar.isFloating() && bar.isVisible(); }));
    ASSERT_TRUE(displaywait::Exposed(&bar));
    QRect placed;
    // The place is asked of the display server and not of Qt, and it is polled because a window
    // manager may move or resize the window some time after it is shown. 640, 300 is where the
    // first bar was moved to, and 260 by 190 is its floating size.
    ASSERT_TRUE(PumpUntil(
        [&] {
            placed = WindowGeometry(bar.winId());
            return placed == QRect(640, 300, 260, 190);
        },
        400))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    // The label follows the bar's client.
    EXPECT_EQ(bar.m_label->width(), bar.GetClient()->width() - 8);
}

TEST_F(BarTest, StoredSizesAreClampedToTheScreenAndTheMinimumAndDamageIsRefused)
{
    struct Case
    {
        const char *what;
        int x, cx, cy;
        QPoint pos;
        QSize size;
    };
    // The expected values need a screen 1280 wide. A bar 3000 wide becomes 1280 and starts at 0.
    // At x 1200 a width of 300 would end at 1500, so the bar moves to 1280 - 300 = 980. In the
    // last case the valid height of 200 is dropped along with the width, and the bar keeps 200 by
    // 160.
    const Case cases[] = {
        {"fits: kept", 100, 300, 200, QPoint(100, 50), QSize(300, 200)},
        {"wider than the screen: fits it", 100, 3000, 200, QPoint(0, 50), QSize(1280, 200)},
        {"past the right edge: moved left", 1200, 300, 200, QPoint(980, 50), QSize(300, 200)},
        {"below the minimum: the minimum", 100, 10, 5, QPoint(100, 50), QSize(37, 32)},
        {"above 9998: refused, the present size stays", 100, 20000, 200, QPoint(100, 50), QSize(200, 160)},
    };
    for (const Case &c : cases) {
        // New for each case, since LoadState changes m_szFloat and the refused case expects the
        // size the bar was created with.
        Frame frame;
        LabelBar bar(frame.window.get(), "Tree", 0);
        {
            LcOmAppProfileSave save;
            // The floating flag and the place sit in the section of the bar's own record, the
            // sizes in the section of the plain name. LoadState has to bring both together, as the
            // clamped x depends on the width.
            LcOmAppProfile::WriteProfileInt("Bars\\Clamp-Bar0", "Floating", 1);
            LcOmAppProfile::WriteProfileInt("Bars\\Clamp-Bar0", "XPos", c.x);
            LcOmAppProfile::WriteProfileInt("Bars\\Clamp-Bar0", "YPos", 50);
            LcOmAppProfile::WriteProfileInt("Bars\\Clamp", "sizeFloatCX", c.cx);
            LcOmAppProfile::WriteProfileInt("Bars\\Clamp", "sizeFloatCY", c.cy);
        }
        LcOmControlBarInfoList infos;
        ASSERT_EQ(bar.LoadState("Bars\\Clamp", &infos), 1) << c.what;
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_TRUE(infos[0]->m_bFloating) << c.what;
        EXPECT_EQ(infos[0]->m_pointPos, c.pos) << c.what;
        EXPECT_EQ(bar.m_szFloat, c.size) << c.what;
    }
    // No stored state: nothing found, the sizes stay.
    Frame frame;
    LabelBar bar(frame.window.get(), "Tree", 0);
    LcOmControlBarInfoList infos;
    EXPECT_EQ(bar.LoadState("Bars\\Never", &infos), 0);
    EXPECT_EQ(bar.m_szVert, QSize(200, 160));
}

TEST_F(BarTest, DoubleClickOnTheGripperFloatsTheBarButNotOnItsControls)
{
    Frame frame;
    LabelBar bar(frame.window.get(), "Tree", 1);
    frame.window->addDockWidget(Qt::LeftDockWidgetArea, &bar);
    frame.window->show();
    ASSERT_TRUE(displaywait::Exposed(frame.window.get()));
    PumpUntil([] { return false; }, 100);
    // The pointer is moved first and the move delivered, so both clicks
    // land on the widget under it.
    auto doubleClick = [](const QPoint &at) {
        // The lambda gives -1 if the pointer could not be moved, otherwise the exit status of the
        // clicks, so a check for 0 covers both steps. The point has to be in global coordinates,
        // as xdotool moves over the whole screen.
        if (TkTestRunProgram({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y())}) != 0)
            return -1;
        PumpUntil([] { return false; }, 50);
        return TkTestRunProgram({"xdotool", "click", "--repeat", "2", "--delay", "40", "1"});
    };
    // On the label, inside the client: the bar stays docked.
    ASSERT_EQ(doubleClick(bar.m_label->mapToGlobal(bar.m_label->rect().center())), 0);
    // A bar that stays docked gives no event to wait for, so a fixed number of rounds passes
    // before the check.
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(bar.isFloating());
    // On the caption, away from the close button: the bar floats.
    QRect band = bar.CaptionBand();
    ASSERT_EQ(doubleClick(bar.GetGripper()->mapToGlobal(QPoint(band.left() + 20, band.center().y()))), 0);
    EXPECT_TRUE(PumpUntil([&] { return bar.isFloating(); }, 400));
    // Floating, a double click on the controls changes nothing either.
    PumpUntil([] { return false; }, 100);
    // Mapped afresh, because floating has moved the label on the screen.
    ASSERT_EQ(doubleClick(bar.m_label->mapToGlobal(bar.m_label->rect().center())), 0);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(bar.isFloating());
}

TEST_F(BarTest, AColumnIsAsWideAsTheWidestBarShownInIt)
{
    // Two bars docked one below the other in the left column, the second
    // docked last; a third, on the right, has a column of its own.
    const struct
    {
        const char *what;
        int first, second;
        bool firstHidden;
        int column;
    } cases[] = {
        {"a narrow bar docked below a wide one", 177, 80, false, 177},
        {"a wide bar docked below a narrow one", 80, 177, false, 177},
        {"a hidden wide bar widens nothing", 177, 80, true, 80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame;
        LabelBar first(frame.window.get(), "Selection Tree", 1), second(frame.window.get(), "Plan View", 1),
            right(frame.window.get(), "Viewpoints", 1);
        first.m_szVert = QSize(c.first, 80);
        second.m_szVert = QSize(c.second, 80);
        right.m_szVert = QSize(300, 80);
        frame.window->addDockWidget(Qt::RightDockWidgetArea, &right);
        frame.window->addDockWidget(Qt::LeftDockWidgetArea, &first);
        if (c.firstHidden)
            first.hide();
        frame.window->addDockWidget(Qt::LeftDockWidgetArea, &second, Qt::Vertical);
        // Asked before the window is shown, so the answer comes from the stored sizes and not from
        // widths already on the screen.
        EXPECT_EQ(second.ColumnWidth(), c.column);
        frame.window->show();
        ASSERT_TRUE(PumpUntil([&] { return second.isVisible() && second.width() == c.column; }))
            << second.width();
        if (!c.firstHidden) {
            EXPECT_EQ(first.width(), c.column);
        }
        // At 300 this bar is wider than both on the left. Had it been counted there, the column
        // would be 300 and not 177 or 80.
        EXPECT_EQ(right.width(), 300);
    }
}
