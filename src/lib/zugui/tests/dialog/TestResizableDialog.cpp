// Resizable and saved dialogs: the placement table (pulled on screen, kept
// size, clipped), damaged stored placements refused, the placement read back
// after a restart, and a real dialog on the test display grown by xdotool
// with a screenshot showing OK moved with the corner, and held at its
// template size when sized below it.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <memory>

#include "TkTestRunProgram.h"
#include "dialog/DialogTestSupport.h"
#include "dialog/LcOmResizableDialog.h"
#include "dialog/LcOmSavedDialog.h"
#include "registry/LcUSysRegistry.h"
#include "../DisplayWait.h"

using namespace LcOmDlgItemEnum;

namespace
{

struct PlacementCase
{
    const char *what;
    QRect stored;
    QRect expected;
};

const QSize kScreen(1280, 1024);

const PlacementCase kPlacements[] = {
    {"on screen: kept", QRect(100, 100, 300, 200), QRect(100, 100, 300, 200)},
    {"past the right edge: moved left, size kept", QRect(1100, 50, 300, 200), QRect(980, 50, 300, 200)},
    {"past the bottom: moved up, size kept", QRect(10, 900, 300, 200), QRect(10, 824, 300, 200)},
    {"above and left of the screen: moved on", QRect(-50, -40, 300, 200), QRect(0, 0, 300, 200)},
    {"wider than the screen: at the left, clipped", QRect(200, 10, 1500, 200), QRect(0, 10, 1280, 200)},
    {"taller than the screen: at the top, clipped", QRect(5, 600, 100, 1100), QRect(5, 0, 100, 1024)},
};

} // namespace

TEST(ResizableDialog, PlacementTable)
{
    for (const PlacementCase &c : kPlacements)
        EXPECT_EQ(LcOmResizableDialog::PullOnScreen(c.stored, kScreen), c.expected) << c.what;
    EXPECT_EQ(LcOmSavedDialog::KeepOnScreen(QPoint(1200, 1000), QSize(200, 100), kScreen), QPoint(1080, 924));
    EXPECT_EQ(LcOmSavedDialog::KeepOnScreen(QPoint(-20, 30), QSize(200, 100), kScreen), QPoint(0, 30));
    EXPECT_EQ(LcOmSavedDialog::KeepOnScreen(QPoint(10, 10), QSize(2000, 100), kScreen), QPoint(0, 10));
    EXPECT_TRUE(LcOmResizableDialog::IsValidRect(QRect(0, 0, 9998, 9998)));
    EXPECT_FALSE(LcOmResizableDialog::IsValidRect(QRect(0, 0, 9999, 10)));
    EXPECT_FALSE(LcOmResizableDialog::IsValidRect(QRect(0, 0, 0, 10)));
}

namespace
{

// A 300 x 200 template: a list filling it and a red OK in the corner.
class CornerDialog : public LcOmResizableDialog
{
public:
    explicit CornerDialog(const char *name, QWidget *parent = nullptr) : LcOmResizableDialog(name, 1, parent)
    {
        resize(300, 200);
        m_list = new QWidget(this);
        m_list->setGeometry(10, 10, 280, 140);
        m_ok = new QPushButton(QStringLiteral("OK"), this);
        m_ok->setGeometry(210, 166, 80, 24);
        m_ok->setStyleSheet(QStringLiteral("background: #ff0000; border: none; color: #ff0000"));
    }
    int OnInitDialog() override
    {
        LcOmResizableDialog::OnInitDialog();
        AddControl(m_list, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
        AddControl(m_ok, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
        return 1;
    }
    void resizeEvent(QResizeEvent *event) override
    {
        if (event->size().width() < 300)
            m_seenSmall = true;
        LcOmResizableDialog::resizeEvent(event);
    }
    QWidget *m_list;
    QPushButton *m_ok;
    bool m_seenSmall = false;
};

std::string Section(const char *name)
{
    return std::string(name) + "\\Dialog";
}

bool PumpUntil(const std::function<bool()> &done)
{
    // A minute's guard against a hang; a loaded display answers within it.
    for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
    }
    return false;
}

// Lets Qt and the window system finish painting before a screenshot.
void Settle()
{
    for (int round = 0; round < 4000; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int RedPixels(const QImage &image, const QRect &area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!image.valid(x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    return red;
}

} // namespace

TEST(ResizableDialog, PlacementIsSavedAndReadBackCheckedAfterARestart)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    {
        CornerDialog dialog("Restart");
        dialog.show();
        dialog.setGeometry(120, 80, 360, 240);
        PumpUntil([&] { return dialog.GetPlacement() == QRect(120, 80, 360, 240); });
    }
    const std::string section = Section("Restart");
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Top", -1, 1), 80);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Left", -1, 1), 120);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Bottom", -1, 1), 320);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Right", -1, 1), 480);
    {
        CornerDialog dialog("Restart");
        dialog.show();
        EXPECT_EQ(dialog.geometry(), QRect(120, 80, 360, 240));
        // Laid out for the restored size.
        EXPECT_EQ(dialog.m_ok->geometry(), QRect(270, 206, 80, 24));
    }
    // Partly off screen: pulled on, size kept.
    LcUSysRegistry::SetInt32(section.c_str(), "Left", 1100, 1);
    LcUSysRegistry::SetInt32(section.c_str(), "Right", 1460, 1);
    {
        CornerDialog dialog("Restart");
        dialog.show();
        EXPECT_EQ(dialog.geometry(), QRect(920, 80, 360, 240));
    }
    // A side above 9998 is damage: the window stays where it was made.
    LcUSysRegistry::SetInt32(section.c_str(), "Right", 20000, 1);
    {
        CornerDialog dialog("Restart");
        dialog.move(40, 50);
        dialog.show();
        EXPECT_EQ(dialog.geometry(), QRect(40, 50, 300, 200));
    }
}

// A dialog with no stored place opens over its owner, as a first comment
// dialog must, not at the screen's corner.
TEST(ResizableDialog, WithNothingStoredTheDialogOpensOverItsOwner)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    QWidget owner;
    owner.setGeometry(400, 300, 600, 400);
    owner.show();
    PumpUntil([&] { return owner.isVisible() && owner.geometry().topLeft() == QPoint(400, 300); });
    CornerDialog dialog("Fresh", &owner);
    dialog.show();
    PumpUntil([&] { return dialog.isVisible(); });
    EXPECT_TRUE(owner.frameGeometry().contains(dialog.frameGeometry().center()))
        << "owner " << owner.frameGeometry().x() << "," << owner.frameGeometry().y() << " dialog "
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
    EXPECT_EQ(dialog.size(), QSize(300, 200));
}

TEST(ResizableDialog, SavedDialogOpensWhereItWasLeft)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    {
        LcOmSavedDialog dialog("Saved\\Place");
        dialog.resize(200, 100);
        dialog.show();
        dialog.move(300, 250);
        PumpUntil([&] { return dialog.pos() == QPoint(300, 250); });
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Saved\\Place", "Left", -1, 1), 300);
    LcOmSavedDialog dialog("Saved\\Place");
    dialog.resize(200, 100);
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(300, 250));
}

// xdotool sizes the real window on the test display; the screenshot shows
// OK in the new corner and none left in the old one.
TEST(ResizableDialog, GrownByTheWindowSystemOkMovesWithTheCorner)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    CornerDialog dialog(nullptr);
    dialog.move(50, 60);
    dialog.show();
    ASSERT_TRUE(displaywait::Exposed(&dialog));
    const std::string window = std::to_string(dialog.winId());
    ASSERT_EQ(TkTestRunProgram({"xdotool", "windowsize", "--sync", window, "500", "400"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog.size() == QSize(500, 400); }))
        << dialog.width() << "x" << dialog.height();
    EXPECT_EQ(dialog.m_ok->geometry(), QRect(410, 366, 80, 24));
    Settle();
    DialogTestSettings shots;
    const std::string path = shots.Folder() + "/grown.png";
    displaywait::Sync();
    ASSERT_EQ(TkTestRunProgram({"import", "-window", "root", path}), 0);
    QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QPoint origin = dialog.mapToGlobal(QPoint(0, 0));
    EXPECT_GT(RedPixels(shot, QRect(origin + QPoint(420, 370), QSize(60, 16))), 800);
    EXPECT_EQ(RedPixels(shot, QRect(origin + QPoint(215, 170), QSize(70, 16))), 0);

    // Below the template size: the dialog keeps its template size.
    ASSERT_EQ(TkTestRunProgram({"xdotool", "windowsize", "--sync", window, "120", "90"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog.m_seenSmall && dialog.size() == QSize(300, 200); }));
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    EXPECT_EQ(dialog.m_ok->geometry(), QRect(210, 166, 80, 24));
}
