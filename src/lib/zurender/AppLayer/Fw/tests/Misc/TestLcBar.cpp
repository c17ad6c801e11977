// The framework's tool bar: which mouse gestures press a button, presses
// reaching the callback or the handled window's handler, prompts in the
// status bar of a dialog or container, the light colour,
// the floating bar's missing close box, and its picture beside a plain
// QToolBar's.
#include "Api/LcDialogWindow.h"
#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "CWidgets/LcBaseWnd.h"
#include "CWidgets/LcCWndContainer.h"
#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"
#include "DialogWnd/LcStatusBar.h"
#include "FwTestSupport.h"
#include "Misc/LcBar.h"
#include "Misc/LfToolBarResource.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfStrings.h"

#include <QAction>
#include <QApplication>
#include <QStatusTipEvent>
#include <QTest>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QToolButton>

#include <memory>
#include <algorithm>
#include <functional>

namespace
{
// Google Test cases drive an LcBar with synthetic mouse, key and status-tip events, then compare
// what was recorded, shown or painted with expected values. Presses come back by one of two
// routes: the Record callback, which fills the globals below, or an LcHandler subclass that keeps
// its own lists. The globals outlive a single test, so they have to be emptied before presses are
// counted through Record. Appearance is checked pixel by pixel, either against colours from a
// palette or against a plain QToolBar holding the same buttons. Events must be processed after a
// window is shown and before geometry or pixels are read.
std::vector<unsigned> g_pressed;
void *g_pressedBar = nullptr;

// Ids are appended, so order and repeats can be checked, while g_pressedBar keeps just the bar of
// the latest press.
void Record(void *, void *bar, unsigned id)
{
    g_pressed.push_back(id);
    g_pressedBar = bar;
}

// The index counts separators too: in BarFixture index 1 is the separator and index 2 is command
// 1002. The cast gives null when the action's widget is not a QToolButton, so callers that
// dereference the result must pass the index of a real button.
QToolButton *ButtonOf(LcBar &bar, int index)
{
    return qobject_cast<QToolButton *>(bar.widgetForAction(bar.Button(index)));
}

// A bar of three buttons and a separator: 1001, separator, 1002 (disabled),
// 1003; not dynamic.
struct BarFixture
{
    // The bar takes host as its Qt parent, so host must stay declared above bar. Members are
    // destroyed in reverse order: the bar goes first and detaches itself, and host never tries to
    // delete a child that is a member and not a heap object.
    BarFixture() : bar(nullptr, LcBar::kDialog, nullptr, nullptr, &host)
    {
        bar.AddButton(1001, LfToolBarIcon(1001));
        bar.AddBarSeparator();
        bar.AddButton(1002, LfToolBarIcon(1002))->setEnabled(false);
        bar.AddButton(1003, LfToolBarIcon(1003));
        bar.SetDynamic(0);
        bar.SetButtonPressFunc(Record);
        host.resize(300, 40);
        bar.setGeometry(0, 0, 300, 30);
        // Showing the host and running the event loop lays the bar out, so the button geometry
        // that the gestures rely on is settled.
        host.show();
        QApplication::processEvents();
        g_pressed.clear();
    }
    QWidget host;
    LcBar bar;
};
} // namespace

TEST_F(FwTest, OnlyAPressAndReleaseOnOneEnabledButtonPressesIt)
{
    // The pressed list is the whole expected sequence, compared for ids, order and count. An empty
    // list means the gesture must not reach the callback at all.
    struct Case
    {
        const char *name;
        std::function<void(BarFixture &)> gesture;
        std::vector<unsigned> pressed;
    };
    const Case cases[] = {
        {"click on a button",
         [](BarFixture &f) { QTest::mouseClick(ButtonOf(f.bar, 0), Qt::LeftButton); },
         {1001}},
        {"click between the buttons",
         [](BarFixture &f) {
             // The point lies 40 pixels beyond the right edge of the last button, in the bar's own
             // coordinates, so the click goes to the bar itself and hits no button.
             const QRect last = ButtonOf(f.bar, 3)->geometry();
             QTest::mouseClick(&f.bar, Qt::LeftButton, {}, QPoint(last.right() + 40, last.center().y()));
         },
         {}},
        {"release off the pressed button",
         [](BarFixture &f) {
             QToolButton *first = ButtonOf(f.bar, 0);
             QTest::mousePress(first, Qt::LeftButton, {}, QPoint(4, 4));
             // The release is sent to the button that took the press, as happens while it holds
             // the mouse, but at a point 60 pixels past its width. Qt counts a click only if the
             // release falls inside the button.
             QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(first->width() + 60, 4));
         },
         {}},
        {"press on the separator",
         [](BarFixture &f) {
             QWidget *separator = f.bar.widgetForAction(f.bar.Button(1));
             // A failed ASSERT leaves just this lambda, so the case still goes on to compare the
             // recorded presses.
             ASSERT_NE(separator, nullptr);
             QTest::mouseClick(separator, Qt::LeftButton);
         },
         {}},
        {"click on a disabled button",
         [](BarFixture &f) { QTest::mouseClick(ButtonOf(f.bar, 2), Qt::LeftButton); },
         {}},
        {"a key on a focused button presses it once",
         [](BarFixture &f) {
             QToolButton *first = ButtonOf(f.bar, 0);
             first->setFocus();
             // Space pushes a button on key down and clicks it on key up, so the pair must give
             // one record and not two.
             QTest::keyClick(first, Qt::Key_Space);
         },
         {1001}},
        {"a key on a disabled button",
         [](BarFixture &f) { QTest::keyClick(ButtonOf(f.bar, 2), Qt::Key_Space); },
         {}},
        {"two buttons one after the other",
         [](BarFixture &f) {
             QTest::mouseClick(ButtonOf(f.bar, 3), Qt::LeftButton);
             QTest::mouseClick(ButtonOf(f.bar, 0), Qt::LeftButton);
         },
         {1003, 1001}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case empties g_pressed and resets focus and button state, so no
        // case sees the leavings of the one before.
        BarFixture f;
        c.gesture(f);
        EXPECT_EQ(g_pressed, c.pressed);
        // The fixture does not reset g_pressedBar, so it says nothing about a case without a
        // press.
        if (!c.pressed.empty()) {
            EXPECT_EQ(g_pressedBar, &f.bar);
        }
        // A bar that is not dynamic cannot be dragged away.
        EXPECT_FALSE(f.bar.isMovable());
    }
}

namespace
{
// Keeps two parallel lists: entry i of bars is the window of the tool bar that was passed with
// entry i of presses. The bar pointers are not owned.
class PressHandler : public LcHandler
{
public:
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnButtonPress(LcToolBar &bar, unsigned id) override
    {
        presses.push_back(id);
        bars.push_back(bar.GetWindow());
        return 0;
    }
    std::vector<unsigned> presses;
    std::vector<LcBar *> bars;
};

// A dialog-like window with the base window mixin, whose handler is given.
class HandledWnd : public QWidget, public LcBaseWnd
{
public:
    HandledWnd() : LcBaseWnd(0, 4) {}
    QWidget *Window() override { return this; }
};
} // namespace

TEST_F(FwTest, APressReachesTheHandledWindowsHandlerWhenNoCallbackIsSet)
{
    HandledWnd window;
    PressHandler handler;
    window.SetGroupHandler(&handler);
    LcBar bar(&window, LcBar::kDialog, nullptr, nullptr, &window);
    ASSERT_EQ(bar.LoadToolBar(548), 0u);
    window.resize(200, 40);
    window.show();
    QApplication::processEvents();
    QTest::mouseClick(ButtonOf(bar, 0), Qt::LeftButton);
    EXPECT_EQ(handler.presses, std::vector<unsigned>{1079});
    ASSERT_EQ(handler.bars.size(), 1u);
    // The handler is given an LcToolBar, so this shows that its GetWindow leads back to the very
    // bar that was clicked.
    EXPECT_EQ(handler.bars[0], &bar);
    EXPECT_EQ(bar.GetHandledWindow(), &window);
    // No handled window and no callback: the press is dropped.
    LcBar loose(nullptr, LcBar::kWidget, nullptr, nullptr, &window);
    ASSERT_EQ(loose.LoadToolBar(548), 0u);
    // Dispatch sends the command without a mouse event. The bar has window as its Qt parent, yet
    // its first argument was null, so the parent alone does not connect it to the handler and the
    // count stays at 1.
    loose.Dispatch(1079);
    EXPECT_EQ(handler.presses.size(), 1u);
    // An id without a tool bar resource is reported through the return value.
    EXPECT_EQ(loose.LoadToolBar(999), 0x40000002u);
}

TEST_F(FwTest, ABarInADialogShowsTheTipsAndStatusTextsOfItsCommands)
{
    QWidget dialog;
    LcBar bar(&dialog, LcBar::kDialog, nullptr, nullptr, &dialog);
    ASSERT_EQ(bar.LoadToolBar(511), 0u);
    int withTips = 0;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        QAction *button = bar.Button(i);
        if (button->isSeparator())
            continue;
        SCOPED_TRACE(button->data().toUInt());
        const unsigned command = button->data().toUInt();
        // The zeroed buffer gives an empty text if the load writes nothing, and the status tip
        // must then be empty as well.
        char prompt[256] = {};
        LfAfxLoadString(static_cast<int>(command), prompt, sizeof prompt);
        const QString text = QString::fromUtf8(prompt);
        auto *tool = ButtonOf(bar, i);
        ASSERT_NE(tool, nullptr);
        // One string holds both texts, split at the line break: "Opens a file\nOpen" would give
        // the status text "Opens a file" and the tool tip "Open".
        EXPECT_EQ(tool->statusTip(), text.section('\n', 0, 0));
        if (text.contains('\n')) {
            EXPECT_EQ(tool->toolTip(), text.section('\n', 1, 1));
            ++withTips;
        }
    }
    // Without this the test would pass even if no string had a second part and no tool tip had
    // been compared.
    EXPECT_GT(withTips, 0);
}

TEST_F(FwTest, AHoveredButtonsPromptShowsInTheStatusBarOfTheDialogOrContainerItServes)
{
    LcDialogWindow dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Prompts", LcDialogWindow::kModeless | LcBaseMgr::kStatusBarShown), 0u);
    auto *dialogWnd = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    ASSERT_NE(dialogWnd, nullptr);
    LcCWndContainer container;
    // The status bar must exist before the table below is built, since the table stores the
    // pointer that GetStatusBar returns at that moment.
    container.ShowStatusBar(1);
    struct Case
    {
        const char *name;
        QWidget *window;
        unsigned kind;
        LcStatusBar *status;
    };
    const Case cases[] = {{"dialog", dialogWnd, LcBar::kDialog, dialogWnd->GetStatusBar()},
                          {"container", &container, LcBar::kWidget, container.GetStatusBar()}};
    char prompt[256] = {};
    ASSERT_NE(LfAfxLoadString(1013, prompt, sizeof prompt), 0);
    const QString expected = QString::fromUtf8(prompt).section('\n', 0, 0);
    // An empty prompt would make the hover check below indistinguishable from the cleared pane.
    ASSERT_FALSE(expected.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.status, nullptr);
        // The window is also the bar's Qt parent and therefore owns it, so the loop does not
        // delete it.
        auto *bar = new LcBar(c.window, c.kind, nullptr, nullptr, c.window);
        ASSERT_EQ(bar->LoadToolBar(511), 0u);
        QAction *cut = bar->CommandButton(1013);
        // What the tool button does when the mouse comes over it, and leaves.
        cut->showStatusText(bar->widgetForAction(cut));
        EXPECT_EQ(c.status->PaneText(0), expected);
        // Qt signals the end of a hover with a status tip event whose text is empty, and that must
        // clear the pane.
        QStatusTipEvent leave{QString()};
        QCoreApplication::sendEvent(bar->widgetForAction(cut), &leave);
        EXPECT_EQ(c.status->PaneText(0), QString());
    }
    FlushDeletes();
}

TEST_F(FwTest, ALightColourEqualToTheFaceIsTheHighlightColour)
{
    LcBar bar(nullptr, LcBar::kFrame, nullptr, nullptr);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(100, 100, 100));
    palette.setColor(QPalette::Midlight, QColor(220, 220, 220));
    bar.setPalette(palette);
    // Midlight 220 differs from the face 200, so it serves as the light colour. Once midlight is
    // also 200 it could not be told from the face, and the light colour becomes the highlight 255.
    EXPECT_EQ(bar.FaceColour(), QColor(200, 200, 200));
    EXPECT_EQ(bar.LightColour(), QColor(220, 220, 220));
    EXPECT_EQ(bar.ShadowColour(), QColor(100, 100, 100));
    palette.setColor(QPalette::Midlight, QColor(200, 200, 200));
    // The bar holds its own copy of the palette, so the changed one has to be set again.
    bar.setPalette(palette);
    EXPECT_EQ(bar.LightColour(), QColor(255, 255, 255));
    EXPECT_EQ(bar.HighlightColour(), QColor(255, 255, 255));
}

// The sizes of a loaded bar's buttons and pictures, its parent window while
// that stands, and whether its buttons show texts.
TEST_F(FwTest, ABarAnswersItsSizesItsParentWhileItStandsAndWhetherItShowsTexts)
{
    auto parent = std::make_unique<QWidget>();
    auto *bar = new LcBar(nullptr, LcBar::kFrame, nullptr, nullptr, parent.get());
    // The guarded pointer turns null if the bar is deleted along with its parent, which the end of
    // the test relies on.
    QPointer<LcBar> kept(bar);
    ASSERT_EQ(bar->LoadToolBar(511), 0u);
    parent->show();
    QApplication::processEvents();
    QSize button, image;
    bar->GetSizes(&button, &image);
    EXPECT_EQ(image, QSize(16, 16));
    const QWidget *first = bar->widgetForAction(bar->Button(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(button, first->size());
    EXPECT_GT(button.width(), image.width());
    EXPECT_EQ(bar->GetParentFrame(), parent.get());

    // Pictures only until the buttons show their texts.
    EXPECT_FALSE(bar->HasButtonText());
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Whether the first button has a text after loading is not assumed: the expected answer
    // follows from the button itself. Setting "Open" below makes the answer certain.
    EXPECT_EQ(bar->HasButtonText(), !bar->Button(0)->text().isEmpty());
    bar->Button(0)->setText(QStringLiteral("Open"));
    EXPECT_TRUE(bar->HasButtonText());

    // Moved into a window of its own, the bar remembers its first parent
    // only while that stands.
    bar->setParent(nullptr);
    // The bar had to be unparented first, or Qt would delete it here together with its parent.
    parent.reset();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(bar->GetParentFrame(), nullptr);
    // Nothing owns the bar once it has no parent.
    delete bar;
}

TEST_F(FwTest, AFloatingBarNeverShowsACloseBox)
{
    LcBar bar(nullptr, LcBar::kFrame, nullptr, nullptr);
    ASSERT_EQ(bar.LoadToolBar(511), 0u);
    bar.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    bar.show();
    QApplication::processEvents();
    EXPECT_FALSE(bar.windowFlags() & Qt::WindowCloseButtonHint);
    // Changing window flags hides the window, hence the second show. The hint must also vanish
    // when it is added to a bar that has already been shown, with a resize following.
    bar.setWindowFlag(Qt::WindowCloseButtonHint, true);
    bar.show();
    bar.resize(bar.width() + 30, bar.height());
    QApplication::processEvents();
    EXPECT_FALSE(bar.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(FwTest, ABarLooksLikeAPlainToolBarWithTheSameButtons)
{
    QWidget host, peerHost;
    host.resize(400, 40);
    peerHost.resize(400, 40);
    LcBar bar(nullptr, LcBar::kDialog, nullptr, nullptr, &host);
    ASSERT_EQ(bar.LoadToolBar(511), 0u);
    QToolBar peer(&peerHost);
    peer.setIconSize(QSize(16, 16));
    // A command of 0 in the resource list stands for a separator. The peer gets the same icons in
    // the same order, so both bars can be compared at equal coordinates.
    for (unsigned command : *LfToolBarButtons(511)) {
        if (command == 0)
            peer.addSeparator();
        else
            peer.addAction(LfToolBarIcon(command), QString::number(command));
    }
    bar.setGeometry(0, 0, 300, 30);
    peer.setGeometry(0, 0, 300, 30);
    host.show();
    peerHost.show();
    QApplication::processEvents();
    const QImage mine = bar.grab().toImage(), plain = peer.grab().toImage();
    // The loops below use one set of coordinates for both images, which is valid just when the
    // sizes match.
    ASSERT_EQ(mine.size(), plain.size());
    // The button under the pointer is hot: raised in the bar's own look,
    // so it is probed instead of compared.
    std::vector<QRect> hot;
    // Button geometry is relative to the bar, as are the pixels of its grabbed image, so the
    // rectangles can be used on the image directly. The list is empty when the pointer is
    // elsewhere.
    for (int i = 0; i < bar.ButtonCount(); ++i)
        if (QToolButton *button = ButtonOf(bar, i); button && button->underMouse())
            hot.push_back(button->geometry());
    const auto inHot = [&hot](int x, int y) {
        return std::any_of(hot.begin(), hot.end(), [x, y](const QRect &r) { return r.contains(x, y); });
    };
    int differing = 0;
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x)
            differing += !inHot(x, y) && mine.pixel(x, y) != plain.pixel(x, y);
    EXPECT_EQ(differing, 0);
    for (const QRect &r : hot) {
        EXPECT_EQ(mine.pixel(r.topLeft()), bar.HighlightColour().rgb());
        EXPECT_EQ(mine.pixel(r.left() + 1, r.center().y()), bar.FaceColour().rgb());
    }
    // A checked button does not look like an unchecked one.
    bar.SetButtonStyle(0, LcBar::kCheck);
    bar.Button(0)->setChecked(true);
    QApplication::processEvents();
    const QImage checked = ButtonOf(bar, 0)->grab().toImage();
    const QImage unchecked =
        qobject_cast<QToolButton *>(peer.widgetForAction(peer.actions()[0]))->grab().toImage();
    EXPECT_NE(checked, unchecked);
    // Sunken: the shadow at the top left; unless hot, the light fill.
    EXPECT_EQ(checked.pixel(0, 0), bar.ShadowColour().rgb());
    // A checked button under the pointer is filled with the face colour instead, so the light fill
    // can be probed only when it is not hovered.
    if (!ButtonOf(bar, 0)->underMouse()) {
        EXPECT_EQ(checked.pixel(2, checked.height() / 2), bar.LightColour().rgb());
    }
}

TEST_F(FwTest, AnApplicationToolBarIsMadeOnceFromItsResource)
{
    QWidget parent;
    LcToolBar handle(512u);
    // Until Create succeeds the handle has no bar, so there is nothing to attach the callback to
    // and the call reports an error.
    EXPECT_EQ(handle.SetButtonPressFunc(Record), 0x40000002u);
    EXPECT_EQ(handle.GetWindow(), nullptr);
    ASSERT_EQ(handle.Create(&parent), 0u);
    LcBar *bar = handle.GetWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetType(), LcBar::kApplication);
    EXPECT_EQ(bar->GetLcToolBar(), &handle);
    EXPECT_EQ(bar->ButtonCount(), 6);
    // A second Create answers 2 and leaves the existing bar in place.
    EXPECT_EQ(handle.Create(&parent), 2u);
    EXPECT_EQ(handle.GetWindow(), bar);
    EXPECT_EQ(handle.SetButtonPressFunc(Record), 0u);
    g_pressed.clear();
    bar->Dispatch(1037);
    EXPECT_EQ(g_pressed, std::vector<unsigned>{1037});
    // A copy shares the bar; neither deletes it.
    {
        LcToolBar copy(handle);
        EXPECT_EQ(copy.GetWindow(), bar);
    }
    // Exactly one bar under the parent shows that the repeated Create added none and that the end
    // of the copy removed none.
    EXPECT_EQ(parent.findChildren<LcBar *>().size(), 1);
    LcToolBar unmade(999u);
    // Constructing a handle with an unknown id does not fail; the missing resource shows up when
    // the bar is made.
    EXPECT_EQ(unmade.Create(&parent), 0x40000002u);
}

TEST_F(FwTest, TheFlatLookRaisesTheHotButtonSinksTheCheckedOneAndEmbossesDisabledPictures)
{
    LcBar bar(nullptr, LcBar::kFrame, nullptr, nullptr);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(100, 100, 100));
    // The palette colours are all different, so a wrong choice of colour shows up in every probe.
    // The blank colour differs from them too, which exposes pixels that were never painted.
    palette.setColor(QPalette::Midlight, QColor(230, 230, 230));
    bar.setPalette(palette);
    ASSERT_EQ(bar.LoadToolBar(511), 0u);
    QStyle *style = bar.ButtonStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(ButtonOf(bar, 0)->style(), style);
    const QRgb face = qRgb(200, 200, 200), light = qRgb(230, 230, 230), high = qRgb(255, 255, 255),
               shadow = qRgb(100, 100, 100), blank = qRgb(1, 2, 3);
    // Each state's panel painted on a blank 24 x 22 picture, probed at the
    // corners (the border), one pixel in (the inner frame) and inside.
    struct Case
    {
        QStyle::State state;
        QRgb topLeft, bottomRight, inner, fill;
    };
    const QStyle::State on = QStyle::State_Enabled | QStyle::State_AutoRaise;
    // The first row is raised, light edge at the top left; the others are sunken, with the edges
    // swapped. Checked without hover is the one state filled with the light colour.
    const Case cases[] = {
        {on | QStyle::State_MouseOver, high, shadow, face, face},
        {on | QStyle::State_On, shadow, high, face, light},
        {on | QStyle::State_On | QStyle::State_MouseOver, shadow, high, face, face},
        {on | QStyle::State_Sunken | QStyle::State_MouseOver, shadow, high, face, face},
    };
    for (const Case &c : cases) {
        QImage image(24, 22, QImage::Format_RGB32);
        image.fill(blank);
        {
            // The inner scope ends the painter before the picture is read.
            QPainter painter(&image);
            QStyleOptionToolButton option;
            option.rect = image.rect();
            option.state = c.state;
            option.palette = palette;
            style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, ButtonOf(bar, 0));
        }
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(image.pixel(0, 0), c.topLeft);
        // The last pixel of a 24 x 22 picture is (23, 21).
        EXPECT_EQ(image.pixel(23, 21), c.bottomRight);
        EXPECT_EQ(image.pixel(1, 1), c.inner);
        EXPECT_EQ(image.pixel(5, 11), c.fill);
    }
    // Up and not hot paints as the application's style does.
    QImage up(24, 22, QImage::Format_RGB32), base(24, 22, QImage::Format_RGB32);
    for (QImage *image : {&up, &base}) {
        // Both pictures start from the same colour, so pixels that the style leaves alone compare
        // equal.
        image->fill(blank);
        QPainter painter(image);
        QStyleOptionToolButton option;
        option.rect = image->rect();
        option.state = on;
        option.palette = palette;
        (image == &up ? style : QApplication::style())
            ->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, ButtonOf(bar, 0));
    }
    EXPECT_EQ(up, base);

    // A disabled picture: its ink in the shadow colour, the highlight one
    // pixel down and right of the ink's lower right edge, face elsewhere.
    QPixmap picture(16, 16);
    picture.fill(QColor(200, 200, 200));
    {
        QPainter painter(&picture);
        // The ink covers x and y from 4 to 9. Its highlight copy, moved by one, covers 5 to 10,
        // and the ink hides all of it but column 10 and row 10. So (9, 9) is shadow, while (10,
        // 10) and (10, 5) are highlight.
        painter.fillRect(QRect(4, 4, 6, 6), Qt::red);
    }
    QStyleOption iconOption;
    iconOption.palette = palette;
    const QImage embossed = style->generatedIconPixmap(QIcon::Disabled, picture, &iconOption).toImage();
    EXPECT_EQ(embossed.pixel(4, 4), shadow);
    EXPECT_EQ(embossed.pixel(9, 9), shadow);
    EXPECT_EQ(embossed.pixel(10, 10), high);
    EXPECT_EQ(embossed.pixel(10, 5), high);
    EXPECT_EQ(embossed.pixel(2, 2), face);
    // With the flat look off the application's style decides.
    bar.SetFlatLook(0);
    const QImage plain = style->generatedIconPixmap(QIcon::Disabled, picture, &iconOption).toImage();
    EXPECT_NE(plain.pixel(4, 4), shadow);
}
