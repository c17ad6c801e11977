// Destroying handles through the application's trusted operations: once
// only, auto-deleting handles go with their windows, a widget record goes
// once, and the help pop-up opens at the click point and returns once
// closed.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Utils/LcApplicationFriend.h"

#include <QApplication>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QTimer>

namespace
{
// A dialog handle that says when it is deleted.
class CountedDialog : public LcDialogWindow
{
public:
    explicit CountedDialog(int *deleted) : m_deleted(deleted) {}
    ~CountedDialog() override { ++*m_deleted; }

private:
    int *m_deleted;
};
} // namespace

TEST_F(FwTest, ADialogIsDestroyedOnceAndGoesWithItsWindowWhenAutoDeleting)
{
    LcDialogWindow dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Once", LcDialogWindow::kModeless), 0u);
    QWidget *window = dialog.GetWindow();
    EXPECT_EQ(LcApplicationFriend::DestroyDialog(LfApp(), window), 0u);
    EXPECT_FALSE(dialog.HasWindow());
    EXPECT_FALSE(LfApp()->IsDialogValid(&dialog));
    // The second finds no record and answers 0.
    EXPECT_EQ(LcApplicationFriend::DestroyDialog(LfApp(), window), 0u);
    delete window;

    // An auto-deleting handle goes when its window does, however the
    // window goes.
    int deleted = 0;
    auto *counted = new CountedDialog(&deleted);
    ASSERT_EQ(counted->Create(nullptr, "Auto", LcDialogWindow::kModeless | LcDialogWindow::kAutoDelete), 0u);
    delete counted->GetWindow();
    EXPECT_EQ(deleted, 1);

    m_callBack.notices.clear();
    EXPECT_EQ(LcApplicationFriend::DestroyDialog(LfApp(), nullptr), 0x40000002u);
    EXPECT_EQ(m_callBack.Count(8021), 1);
    EXPECT_EQ(LcApplicationFriend::DestroyDialog(nullptr, window), 0x40000082u);
}

TEST_F(FwTest, AFrameWithoutAutoDeleteOnlyLosesItsRecord)
{
    LcFrameWindow frame;
    QWidget window;
    frame.SetWindow(&window);
    ASSERT_EQ(LfApp()->AddFrame(&frame), 0u);
    EXPECT_EQ(LcApplicationFriend::DestroyFrame(LfApp(), &window), 0u);
    EXPECT_FALSE(frame.HasWindow());
    EXPECT_EQ(LfApp()->FrameFromWinObject(&window), nullptr);
    EXPECT_EQ(LcApplicationFriend::DestroyFrame(LfApp(), &window), 0u);
}

TEST_F(FwTest, AWidgetsRecordGoesOnceWhenItIsDestroyed)
{
    LcWidget first{11}, second{11};
    QWidget a, b;
    first.SetWindow(&a);
    second.SetWindow(&b);
    ASSERT_EQ(LfApp()->AddWidget(&first), 0u);
    ASSERT_EQ(LfApp()->AddWidget(&second), 0u);
    // Before the walk, a widget's record goes at once.
    EXPECT_EQ(LcApplicationFriend::DestroyWidget(LfApp(), &b), 0u);
    EXPECT_FALSE(LfApp()->IsWidgetValid(&second));
    EXPECT_EQ(LfApp()->LiveWidgetWindows(), std::vector<QWidget *>{&a});
    EXPECT_EQ(LcApplicationFriend::DestroyWidget(LfApp(), &b), 0u);
    EXPECT_EQ(LcApplicationFriend::DestroyWidget(LfApp(), nullptr), 0x40000002u);
    EXPECT_EQ(LfApp()->WidgetCount(), 1);
}

TEST_F(FwTest, TheHelpPopUpOpensAtTheClickPointAndReturnsOnceClosed)
{
    QRect shown;
    bool frameless = false;
    QString text;
    QTimer::singleShot(0, [&] {
        auto *popup = dynamic_cast<LcDialogWnd *>(QApplication::activeModalWidget());
        if (!popup)
            return;
        shown = popup->geometry();
        frameless = popup->windowFlags() & Qt::FramelessWindowHint;
        if (auto *label = popup->findChild<QLabel *>())
            text = label->text();
        popup->Button(LcDialogWnd::kOk)->click();
    });
    const QPoint click(120, 80);
    EXPECT_EQ(LcApplicationFriend::ApplicationHelp(LfApp(), &click, 0, "Drag a material onto a part."), 0u);
    EXPECT_EQ(shown, QRect(120, 80, 200, 200));
    EXPECT_TRUE(frameless);
    EXPECT_EQ(text, "Drag a material onto a part.");
    EXPECT_TRUE(LfApp()->LiveDialogWindows().empty());
}
