// The dialog item resizer: the integer layout of every edge rule as a table,
// then real child widgets laid out, clamped dividers dragged with the mouse
// handlers, a saved divider position honoured once the window is large
// enough, and controls hidden while they stick out.

#include <gtest/gtest.h>

#include <QFrame>
#include <QWidget>
#include <memory>

#include "../TestQtApplication.h"
#include "dialog/DialogTestSupport.h"
#include "dialog/LcOmDlgItemResizer.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The rows are filled by position, and the two orders differ: the rules go left, right, top,
// bottom, while a rectangle goes left, top, right, bottom.
struct RectCase
{
    const char *what;
    RType left, right, top, bottom;
    LcOmDlgRect reference; // the template rectangle
    QSize referenceSize;
    LcOmDlgRect client;
    // A divider edge moves by the difference between a divider's original and current rectangle.
    // CalcRect takes the horizontal pair first, the reverse of the order here.
    LcOmDlgRect vOrig, vCur, hOrig, hCur;
    LcOmDlgRect expected;
};

// Fills the divider fields of the rows in which no edge has the eRT_DIVIDER rule.
const LcOmDlgRect kNone{};

// In the first row the client grows by 100 x 60, so 300 becomes 400 and 200 becomes 260. The
// halves round toward zero: -3 gives -1 and +5 gives +2. Scaling multiplies before it is compared,
// 21 * 480 / 240 = 42. The dividers move by 170 - 150 = 20 and 90 - 80 = 10. An edge without a
// rule opposite an anchored one follows it at the template distance, which keeps the size.
const RectCase kRectCases[] = {
    {"a corner button moves with the corner, keeping its size",
     eRT_NONE,
     eRT_ANCHOR,
     eRT_NONE,
     eRT_ANCHOR,
     {300, 200, 380, 224},
     {400, 240},
     {0, 0, 500, 300},
     kNone,
     kNone,
     kNone,
     kNone,
     {400, 260, 480, 284}},
    {"an anchored list grows with the window",
     eRT_ANCHOR,
     eRT_ANCHOR,
     eRT_ANCHOR,
     eRT_ANCHOR,
     {10, 10, 390, 190},
     {400, 240},
     {0, 0, 500, 300},
     kNone,
     kNone,
     kNone,
     kNone,
     {10, 10, 490, 250}},
    {"an anchored right edge beyond the template width ends at the client width",
     eRT_ANCHOR,
     eRT_ANCHOR,
     eRT_ANCHOR,
     eRT_ANCHOR,
     {10, 10, 420, 250},
     {400, 240},
     {0, 0, 400, 240},
     kNone,
     kNone,
     kNone,
     kNone,
     {10, 10, 400, 240}},
    {"half of a width change of -3 moves the edge by -1",
     eRT_HALF,
     eRT_HALF,
     eRT_ANCHOR,
     eRT_ANCHOR,
     {100, 10, 200, 20},
     {400, 240},
     {0, 0, 397, 240},
     kNone,
     kNone,
     kNone,
     kNone,
     {99, 10, 199, 20}},
    {"half of a height change of +5 moves the edge by +2",
     eRT_ANCHOR,
     eRT_ANCHOR,
     eRT_HALF,
     eRT_HALF,
     {100, 10, 200, 20},
     {400, 240},
     {0, 0, 400, 245},
     kNone,
     kNone,
     kNone,
     kNone,
     {100, 12, 200, 22}},
    {"scaling against a reference width of 0 puts the edges at 0",
     eRT_SCALE,
     eRT_SCALE,
     eRT_ANCHOR,
     eRT_ANCHOR,
     {100, 10, 200, 20},
     {0, 240},
     {0, 0, 500, 240},
     kNone,
     kNone,
     kNone,
     kNone,
     {0, 10, 0, 20}},
    {"scaling doubles with the width",
     eRT_SCALE,
     eRT_SCALE,
     eRT_SCALE,
     eRT_SCALE,
     {100, 10, 200, 21},
     {400, 240},
     {0, 0, 800, 480},
     kNone,
     kNone,
     kNone,
     kNone,
     {200, 20, 400, 42}},
    {"edges follow the dividers",
     eRT_DIVIDER,
     eRT_DIVIDER,
     eRT_DIVIDER,
     eRT_DIVIDER,
     {100, 100, 200, 200},
     {400, 240},
     {0, 0, 400, 240},
     {150, 0, 154, 240},
     {170, 0, 174, 240},
     {0, 80, 400, 84},
     {0, 90, 400, 94},
     {100 + 20, 100 + 10, 200 + 20, 200 + 10}},
    {"an axis with no rule keeps its place and size",
     eRT_NONE,
     eRT_NONE,
     eRT_NONE,
     eRT_NONE,
     {10, 10, 50, 30},
     {400, 240},
     {0, 0, 900, 900},
     kNone,
     kNone,
     kNone,
     kNone,
     {10, 10, 50, 30}},
    {"a label under a list keeps its width and follows the bottom",
     eRT_ANCHOR,
     eRT_NONE,
     eRT_NONE,
     eRT_ANCHOR,
     {10, 200, 110, 214},
     {400, 240},
     {0, 0, 600, 340},
     kNone,
     kNone,
     kNone,
     kNone,
     {10, 300, 110, 314}},
};

} // namespace

// Needs no widgets or application, since CalcRect works on plain rectangles. A failure names its
// row through the text in what.
TEST(DlgItemResizer, EdgeRulesTable)
{
    for (const RectCase &c : kRectCases) {
        LcOmDlgItemInfo info;
        info.m_left = c.left;
        info.m_right = c.right;
        info.m_top = c.top;
        info.m_bottom = c.bottom;
        info.m_template = c.reference;
        // The control stands at its template place.
        LcOmDlgRect r = LcOmDlgItemResizer::CalcRect(info, c.reference, c.client, c.referenceSize,
                                                     c.reference, c.hOrig, c.hCur, c.vOrig, c.vCur);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

namespace
{

// The parent owns the child, so the returned pointer is valid for as long as the parent lives.
QWidget *Child(QWidget *parent, int x, int y, int w, int h)
{
    QWidget *child = new QFrame(parent);
    child->setGeometry(x, y, w, h);
    return child;
}

// A 400 x 300 window: a list above a horizontal divider, a pane below it,
// OK in the corner.
struct SplitWindow
{
    // The window and its children get their geometry before they are registered, because
    // registration takes the reference size from the window.
    SplitWindow()
    {
        TestQtApplication();
        // A QWidget may not be constructed before the application object, so the window is made
        // here and not as a plain member.
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        list = Child(window.get(), 10, 10, 380, 130);
        divider = Child(window.get(), 0, 140, 400, 4);
        pane = Child(window.get(), 10, 144, 380, 116);
        ok = Child(window.get(), 310, 270, 80, 24);
        // The bottom of the list and the top of the pane follow the divider, so moving it makes
        // one larger and the other smaller.
        resizer.Add(list, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_DIVIDER, 0);
        // The divider scales its top and has no rule for its bottom, so it keeps its height of 4.
        resizer.AddHDivider(divider, eRT_ANCHOR, eRT_ANCHOR, eRT_SCALE, eRT_NONE, 0);
        resizer.Add(pane, eRT_ANCHOR, eRT_ANCHOR, eRT_DIVIDER, eRT_ANCHOR, 0);
        resizer.Add(ok, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, 0);
    }
    // Resizing the window alone does not move the children; the call to Resize lays them out.
    void SizeTo(int w, int h)
    {
        window->resize(w, h);
        resizer.Resize(window.get());
    }
    // Presses on the divider at its middle and drags it by dy.
    void Drag(int dy)
    {
        // Read from the current geometry, so that a second drag presses where the first one left
        // the divider.
        QPoint at = divider->geometry().center();
        // A failed ASSERT here leaves Drag but not the calling test, whose own checks then still
        // run.
        ASSERT_EQ(resizer.OnSetCursor(window.get(), at), 1);
        ASSERT_EQ(resizer.OnLButtonDown(window.get(), 0, at), 1);
        EXPECT_EQ(resizer.OnMouseMove(window.get(), 0, at + QPoint(0, dy)), 0);
        EXPECT_EQ(resizer.OnLButtonUp(window.get(), 0, at + QPoint(0, dy)), 0);
    }
    // Declared before the resizer and so destroyed after it: the widgets outlive the resizer they
    // were registered with.
    std::unique_ptr<QWidget> window;
    QWidget *list, *divider, *pane, *ok;
    LcOmDlgItemResizer resizer;
};

} // namespace

TEST(DlgItemResizer, RegistrationFixesTheReferenceSizeAndResizeMovesWidgets)
{
    SplitWindow w;
    EXPECT_EQ(w.resizer.GetInitialSize(), QSize(400, 300));
    // No child has this id, so nothing is registered and the call answers 0.
    EXPECT_EQ(w.resizer.Add(w.window.get(), 4711, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, 0), 0);
    w.SizeTo(500, 360);
    // The window grew by 100 x 60, which takes the corner button from 310, 270 to 410, 330.
    EXPECT_EQ(w.ok->geometry(), QRect(410, 330, 80, 24));
    EXPECT_EQ(w.pane->geometry().width(), 480);
    // The divider scales its top: 360 * 140 / 300 = 168.
    EXPECT_EQ(w.divider->geometry(), QRect(0, 168, 500, 4));
    // The list ends where the divider begins: 168 - 10 = 158 high.
    EXPECT_EQ(w.list->geometry(), QRect(10, 10, 480, 158));
    // The divider moved by 168 - 140 = 28, and the pane's top with it, from 144 to 172.
    EXPECT_EQ(w.pane->geometry().top(), 172);
}

TEST(DlgItemResizer, MinimisedWindowOrNoReferenceChangesNothing)
{
    SplitWindow w;
    w.window->setWindowState(Qt::WindowMinimized);
    // With the window not minimised, this size would put OK at 510, 470.
    w.window->resize(600, 500);
    w.resizer.Resize(w.window.get());
    EXPECT_EQ(w.ok->geometry(), QRect(310, 270, 80, 24));

    // With nothing registered there is no reference size, and Resize has to cope with that.
    LcOmDlgItemResizer empty;
    empty.Resize(w.window.get());
    EXPECT_EQ(empty.GetInitialSize(), QSize(0, 0));
}

TEST(DlgItemResizer, DraggedDividerIsClampedAndTheControlsFollowIt)
{
    SplitWindow w;
    w.SizeTo(400, 500); // divider at 500 * 140 / 300 = 233
    ASSERT_EQ(w.divider->geometry().top(), 233);
    // Above its template position: held at the template position.
    w.Drag(-200);
    // Unclamped, the divider would stand at 233 - 200 = 33.
    EXPECT_EQ(w.divider->geometry().top(), 140);
    // QRect::bottom() is top + height - 1, hence the + 1 to get the edge itself.
    EXPECT_EQ(w.list->geometry().bottom() + 1, 140);
    EXPECT_EQ(w.pane->geometry().top(), 144);
    // So low that the pane below would be smaller than in the template (156):
    // held where that pane keeps its template height.
    w.Drag(+300);
    // The pane is 300 - 144 = 156 high in the template, so its top may go down to 500 - 156 = 344
    // and the divider, 4 high, to 340. The drag asked for 440.
    EXPECT_EQ(w.divider->geometry().top(), 140 + 200);
    EXPECT_EQ(w.pane->geometry().top(), 344);
    EXPECT_EQ(500 - w.divider->geometry().bottom() - 1, 156);
    // A drag within the limits is taken as it is.
    w.Drag(-100);
    // 340 - 100 = 240 lies between the limits of 140 and 340.
    EXPECT_EQ(w.divider->geometry().top(), 240);
    EXPECT_EQ(w.pane->geometry().top(), 244);
}

TEST(DlgItemResizer, SavedDividerIsHonouredOnceTheWindowIsLargeEnough)
{
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmAppProfile::SetRegistryKey("ResizerTest");
    {
        // This window is gone before the next one loads, so the position can reach that one only
        // through the profile. At a height of 700 the lower limit is 700 - 156 - 4 = 540, so 536
        // is saved unclamped.
        SplitWindow w;
        w.SizeTo(400, 700);
        w.Drag(+210); // 700 * 140 / 300 = 326, dragged to 536
        ASSERT_EQ(w.divider->geometry().top(), 536);
        w.resizer.SaveDividerState(w.window.get(), "Split");
    }
    // The default of -1 tells a missing entry from a saved position.
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("Split", "hdivider_top", -1), 536);
    SplitWindow w;
    w.resizer.LoadDividerState(w.window.get(), "Split");
    // Too low for 400 x 300: held so that the pane below keeps its template height.
    EXPECT_EQ(w.divider->geometry().top(), 140);
    w.SizeTo(400, 500);
    // The limit at this height is 500 - 160 = 340, still above the saved 536.
    EXPECT_EQ(w.divider->geometry().top(), 340);
    w.SizeTo(400, 800);
    // The limit is now 640, so the saved position fits. It has to survive the two clamped layouts
    // before: had 140 or 340 replaced it, 536 could not come back.
    EXPECT_EQ(w.divider->geometry().top(), 536);
    EXPECT_EQ(w.pane->geometry().top(), 540);
}

TEST(DlgItemResizer, FlagBitZeroHidesAControlWhileItSticksOut)
{
    TestQtApplication();
    QWidget window;
    window.resize(400, 300);
    // Both children end at 350 + 40 = 390, beyond a width of 380 but within one of 420. They
    // differ in the flag alone.
    QWidget *right = Child(&window, 350, 10, 40, 20);
    QWidget *plain = Child(&window, 350, 40, 40, 20);
    LcOmDlgItemResizer resizer;
    resizer.Add(right, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, eRT_NONE, LcOmDlgItemInfo::kHideOutside);
    resizer.Add(plain, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, eRT_NONE, 0);
    window.show();
    window.resize(380, 300);
    resizer.Resize(&window);
    EXPECT_TRUE(right->isHidden());
    EXPECT_FALSE(plain->isHidden());
    window.resize(420, 300);
    resizer.Resize(&window);
    EXPECT_FALSE(right->isHidden());
    // The left edge is anchored and the right has no rule, so hiding and showing leave the place
    // and size as they were.
    EXPECT_EQ(right->geometry(), QRect(350, 10, 40, 20));
}
