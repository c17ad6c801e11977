// The multiple-selection tree under a real X server: mouse and key
// sequences against the selection, the caret and what the parent is told,
// as a table of cases; then the item notifications, programmatic selection,
// label editing and the search by datum.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "tree/LcOmTreeCtrlEx.h"
#include "../DisplayWait.h"

namespace
{
using Tree = LcOmTreeCtrlEx;

// One input of a case.
struct Step
{
    enum Kind
    {
        eClick,      // left press and release on an item's label
        ePress,      // left press on an item's label
        eMove,       // pointer moved by (dx, dy) from the last press, button held
        eRelease,    // left release where the pointer is
        eRightClick, // right press and release on an item's label
        eEmpty,      // left click below the last item
        eButton,     // left click on an item's expand button
        eKey,        // key press (Qt key)
        eCurrent,    // the caret set directly, as a program would
        eMark,       // the notifications are counted from here
        eDelete,     // the item deleted
    };
    Kind kind;
    // The key into m_items, left empty by the kinds that act on no item. Run looks it up with
    // at(), so a name that was never built, or that an earlier Delete removed, throws instead of
    // reaching a stale pointer.
    std::string item;
    // Only eClick, ePress and eKey pass these on; the other kinds that send input send it with no
    // modifier held.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Measured from the last ePress and not from the pointer, so moves do not add up: Move(10, 0)
    // followed by Move(20, 0) ends 20 pixels right of the press.
    int dx = 0;
    int dy = 0;
    int key = 0;
};

Step Click(const std::string &item, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // The steps are filled in by member order, and members left out take their defaults, so
    // reordering the fields of Step breaks these helpers.
    return {Step::eClick, item, m};
}
Step Press(const std::string &item, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return {Step::ePress, item, m};
}
Step Move(int dx, int dy)
{
    return {Step::eMove, "", Qt::NoModifier, dx, dy};
}
Step Release()
{
    return {Step::eRelease, ""};
}
Step Right(const std::string &item)
{
    return {Step::eRightClick, item};
}
Step Empty()
{
    return {Step::eEmpty, ""};
}
Step Button(const std::string &item)
{
    return {Step::eButton, item};
}
Step Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // The two zeros stand in for dx and dy, so that the key code lands in the sixth member.
    return {Step::eKey, "", m, 0, 0, key};
}
Step Current(const std::string &item)
{
    return {Step::eCurrent, item};
}
Step Delete(const std::string &item)
{
    return {Step::eDelete, item};
}
Step Mark()
{
    return {Step::eMark, ""};
}

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// What the parent heard after the mark.
struct Heard
{
    int mouseSelChanged = 0;
    // Selection changes whose action is not TVC_BYMOUSE. Besides those from the keyboard, this
    // takes in the one after a right-click that moves a single selection.
    int otherSelChanged = 0;
    int beginDrag = 0;
    int keyDown = 0;
};

// A tree of a (a1, a2 under it, expanded), b, c, d; each item's datum is
// its position in that list.
class TreeExTest : public ::testing::Test
{
protected:
    void SetUp() override { Build(); }
    // m_heard is declared after m_tree and would be destroyed before it, while the Notify lambda
    // still refers to it. Dropping the tree here, with the fixture still whole, avoids depending
    // on that order.
    void TearDown() override { m_tree.reset(); }

    // Runs once from SetUp and again wherever a test wants a fresh start. The old items die with
    // the old tree, so the map is emptied as well; pointers to items taken before a call must not
    // be used after it.
    void Build()
    {
        TestQtApplication();
        m_items.clear();
        m_heard.clear();
        m_tree = std::make_unique<Tree>();
        m_tree->Create(Tree::TVS_HASBUTTONS | Tree::TVS_LINESATROOT | Tree::TVS_EDITLABELS, 0,
                       QRect(0, 0, 300, 300), nullptr, 1001);
        const char *names[] = {"a", "a1", "a2", "b", "c", "d"};
        std::uintptr_t datum = 0;
        for (const char *name : names) {
            // The second character decides the level: "a1" has one and goes under a, while "b" has
            // the terminating zero there and becomes a top-level item. For this a must stand
            // before its children in the list.
            QTreeWidgetItem *parent = name[1] ? m_items["a"] : nullptr;
            // The parent or the tree given to the constructor owns the item; m_items only borrows
            // the pointer.
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree.get());
            item->setText(0, QString::fromLatin1(name));
            // Gives a 0, a1 1, a2 2, b 3, c 4 and d 5. The tests compare lParam and search results
            // with these numbers, so a name inserted into the list shifts what they expect.
            Tree::SetItemData(item, datum++);
            m_items[name] = item;
        }
        m_items["a"]->setExpanded(true);
        // The mouse steps take their positions from the item rectangles, so the tree has to be up
        // before a test sends input.
        ASSERT_TRUE(displaywait::Exposed(m_tree.get()));
        m_tree->activateWindow();
        m_tree->setFocus();
        // Connected last, so whatever the tree tells while it is being filled and focused does not
        // reach m_heard.
        QObject::connect(m_tree.get(), &Tree::Notify,
                         [this](const LcOmTreeCtrlExNotify &n) { m_heard.push_back(n); });
    }
    // A point in viewport coordinates, just inside the left edge of the item's rectangle, which
    // starts to the right of the indentation and the expand button. It is worked out anew for
    // every event, because expanding or collapsing moves the rows. The item must be visible: one
    // in a collapsed branch has no usable rectangle.
    QPoint LabelPoint(const std::string &name) const
    {
        const QRect r = m_tree->visualItemRect(m_items.at(name));
        return QPoint(r.left() + 3, r.center().y());
    }
    // Here button is the one that changed and buttons are those held after the event, as Qt
    // defines them: left and left for a press, left and none for a release, none and left for a
    // drag move. sendEvent delivers at once, so the tree has handled the event when this returns.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
               Qt::KeyboardModifiers modifiers)
    {
        QWidget *viewport = m_tree->viewport();
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
        m_pointer = at;
    }
    void Run(const Step &s)
    {
        switch (s.kind) {
        case Step::eClick:
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, LabelPoint(s.item), s.modifiers);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, LabelPoint(s.item), s.modifiers);
            break;
        case Step::ePress:
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, LabelPoint(s.item), s.modifiers);
            // Only ePress records this point, so a Move needs a Press before it in the sequence; a
            // Click does not set it.
            m_pressed = m_pointer;
            break;
        case Step::eMove:
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, m_pressed + QPoint(s.dx, s.dy),
                  Qt::NoModifier);
            break;
        case Step::eRelease:
            // Uses the remembered pointer and no item, so the release still works after the
            // pressed item has been deleted.
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, m_pointer, Qt::NoModifier);
            break;
        case Step::eRightClick:
            Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, LabelPoint(s.item),
                  Qt::NoModifier);
            Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, LabelPoint(s.item),
                  Qt::NoModifier);
            break;
        case Step::eEmpty: {
            // Below the last row only while the rows leave the bottom of the viewport free, as the
            // six short rows do in a tree 300 pixels high. Many more items would put a row under
            // this point.
            const QPoint at(20, m_tree->viewport()->height() - 5);
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at, Qt::NoModifier);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at, Qt::NoModifier);
            break;
        }
        case Step::eButton: {
            const QRect r = m_tree->visualItemRect(m_items.at(s.item));
            // Half an indentation left of the item's rectangle is the middle of the branch column
            // next to it, where the expand button is drawn.
            const QPoint at(r.left() - m_tree->indentation() / 2, r.center().y());
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at, Qt::NoModifier);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at, Qt::NoModifier);
            break;
        }
        case Step::eKey:
            QTest::keyClick(m_tree.get(), Qt::Key(s.key), s.modifiers);
            break;
        case Step::eCurrent:
            // Goes through Qt's own setter, which gives a case a caret without any click that
            // could have set the anchor.
            m_tree->setCurrentItem(m_items.at(s.item));
            break;
        case Step::eMark:
            m_heard.clear();
            break;
        case Step::eDelete:
            // Deleting the item also takes it out of the tree. Its children would go with it while
            // their map entries stayed behind, so only childless items are to be deleted, as the
            // cases do with a1 and c.
            delete m_items.at(s.item);
            m_items.erase(s.item);
            break;
        }
    }
    // The names joined by single spaces in the order the tree's own walk gives them, as in "a1 b",
    // or an empty string when nothing is selected.
    std::string Selected() const
    {
        std::string out;
        for (QTreeWidgetItem *it = m_tree->GetFirstSelectedItem(); it; it = m_tree->GetNextSelectedItem(it))
            out += (out.empty() ? "" : " ") + it->text(0).toStdString();
        return out;
    }
    std::string Caret() const
    {
        QTreeWidgetItem *caret = m_tree->GetCaretItem();
        return caret ? caret->text(0).toStdString() : "-";
    }
    Heard Count() const
    {
        Heard h;
        for (const LcOmTreeCtrlExNotify &n : m_heard) {
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // goes into h.
            if (n.code == LcOmTreeCtrlExNotify::eSelChanged)
                ++(n.action == Tree::TVC_BYMOUSE ? h.mouseSelChanged : h.otherSelChanged);
            else if (n.code == LcOmTreeCtrlExNotify::eBeginDrag)
                ++h.beginDrag;
            else
                ++h.keyDown;
        }
        return h;
    }

    std::unique_ptr<Tree> m_tree;
    std::map<std::string, QTreeWidgetItem *> m_items;
    std::vector<LcOmTreeCtrlExNotify> m_heard;
    QPoint m_pointer;
    QPoint m_pressed;
};

struct Case
{
    // Shown by SCOPED_TRACE with each failure, to tell which row of the table broke.
    const char *name;
    std::vector<Step> steps;
    const char *selected; // visible selected items in display order
    const char *caret;    // "-": none
    Heard heard;          // after the last Mark
};

} // namespace

TEST_F(TreeExTest, MouseAndKeySelectionCases)
{
    // Three pixels past the platform's drag distance, whatever its setting, so that a single Move
    // starts the drag.
    const int far = QApplication::startDragDistance() + 3;
    // The counts stand in the order mouse, other, drag, key: {0, 2, 0, 2} means two shift-downs
    // told two selection changes and two key-downs. Several cases turn on the anchor, which a
    // control-click leaves where it was: after Click("b") and a control-click on d, shift-clicking
    // a2 selects "a2 b", the range from b and not from d. The caret can also rest on an unselected
    // item, as b does once a control-click has cleared it.
    const Case cases[] = {
        {"plain click selects one", {Click("b"), Mark(), Click("a1")}, "a1", "a1", {1, 0, 0, 0}},
        {"control-click adds", {Click("a1"), Mark(), Click("b", kCtrl)}, "a1 b", "b", {1, 0, 0, 0}},
        {"control-click on a selected item clears it and takes the caret",
         {Click("a1"), Click("b", kCtrl), Click("c", kCtrl), Mark(), Click("b", kCtrl)},
         "a1 c",
         "b",
         {1, 0, 0, 0}},
        {"press on a selected item waits for button-up",
         {Click("a1"), Click("b", kCtrl), Mark(), Press("a1")},
         "a1 b",
         "b",
         {0, 0, 0, 0}},
        {"click on a selected item leaves it alone selected at button-up",
         {Click("a1"), Click("b", kCtrl), Mark(), Press("a1"), Release()},
         "a1",
         "a1",
         {1, 0, 0, 0}},
        {"drag past the drag distance keeps the selection",
         {Click("a1"), Click("b", kCtrl), Mark(), Press("a1"), Move(far, 0), Release()},
         "a1 b",
         "b",
         {0, 0, 1, 0}},
        {"vertical drag past the drag distance keeps the selection",
         {Click("a1"), Click("b", kCtrl), Mark(), Press("a1"), Move(0, -far), Release()},
         "a1 b",
         "b",
         {0, 0, 1, 0}},
        {"move within the drag distance is still a click",
         {Click("a1"), Click("b", kCtrl), Mark(), Press("a1"), Move(1, 1), Release()},
         "a1",
         "a1",
         {1, 0, 0, 0}},
        {"shift-click without anchor takes the caret as anchor",
         {Current("a2"), Mark(), Click("c", kShift)},
         "a2 b c",
         "c",
         {1, 0, 0, 0}},
        {"shift-click ranges from the anchor",
         {Click("a1"), Mark(), Click("c", kShift)},
         "a1 a2 b c",
         "c",
         {1, 0, 0, 0}},
        {"shift-click upwards from the anchor",
         {Click("a2"), Click("d", kShift), Click("a", kShift)},
         "a a1 a2",
         "a",
         {}},
        {"shift-click with neither anchor nor caret selects the one item",
         {Click("b", kShift)},
         "b",
         "b",
         {}},
        {"a deleted anchor is forgotten: the caret becomes the anchor",
         {Click("a1"), Click("c", kCtrl), Delete("a1"), Click("d", kShift)},
         "c d",
         "d",
         {}},
        {"a deleted pressed item cancels the pending click; the caret falls on the row above",
         {Click("a1"), Click("c", kCtrl), Press("c"), Delete("c"), Release()},
         "a1",
         "b",
         {}},
        {"shift with control acts as shift",
         {Click("b"), Click("d", kCtrl), Mark(), Click("a2", kShift | kCtrl)},
         "a2 b",
         "a2",
         {1, 0, 0, 0}},
        {"collapsing clears the branch's selected items",
         {Click("a1"), Click("a2", kCtrl), Click("c", kCtrl), Mark(), Button("a")},
         "c",
         "c",
         {0, 0, 0, 0}},
        {"collapsed items stay unselected when expanded again",
         {Click("a1"), Click("c", kCtrl), Button("a"), Button("a")},
         "c",
         "c",
         {}},
        {"right-click in a multiple selection keeps it",
         {Click("a1"), Click("b", kCtrl), Mark(), Right("d")},
         "a1 b",
         "b",
         {0, 0, 0, 0}},
        {"right-click with one selected moves it", {Click("a1"), Mark(), Right("d")}, "d", "d", {0, 1, 0, 0}},
        {"right-click with none selected selects", {Right("d")}, "d", "d", {}},
        {"click on empty space clears the selection and the caret",
         {Click("a1"), Click("b", kCtrl), Empty()},
         "",
         "-",
         {}},
        {"shift-down grows the range",
         {Click("a2"), Mark(), Key(Qt::Key_Down, kShift), Key(Qt::Key_Down, kShift)},
         "a2 b c",
         "c",
         {0, 2, 0, 2}},
        {"shift-up after shift-down shrinks it",
         {Click("a2"), Key(Qt::Key_Down, kShift), Key(Qt::Key_Down, kShift), Key(Qt::Key_Up, kShift)},
         "a2 b",
         "b",
         {}},
        {"plain arrow leaves one selected",
         {Click("a1"), Click("c", kCtrl), Mark(), Key(Qt::Key_Down)},
         "d",
         "d",
         {0, 1, 0, 0}},
        {"arrow past the last item keeps only the caret unselected",
         {Click("b"), Click("d", kCtrl), Key(Qt::Key_Down)},
         "",
         "d",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no selection, caret or anchor, so the rows of the table do not
        // depend on their order.
        Build();
        for (const Step &s : c.steps)
            Run(s);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Caret(), c.caret);
        const std::string selected = Selected();
        // The names hold no spaces, so the items are one more than the spaces: "a1 a2 b c" has
        // three spaces and four items. This checks the tree's count against its own walk.
        const int words = selected.empty() ? 0 : 1 + int(std::count(selected.begin(), selected.end(), ' '));
        EXPECT_EQ(m_tree->GetSelectedCount(), words);
        // Without a Mark the record also holds what the preparing clicks told, so the counts are
        // compared only for cases that have one; the others leave them as {}.
        bool marked = false;
        for (const Step &s : c.steps)
            marked = marked || s.kind == Step::eMark;
        if (marked) {
            const Heard h = Count();
            EXPECT_EQ(h.mouseSelChanged, c.heard.mouseSelChanged);
            EXPECT_EQ(h.otherSelChanged, c.heard.otherSelChanged);
            EXPECT_EQ(h.beginDrag, c.heard.beginDrag);
            EXPECT_EQ(h.keyDown, c.heard.keyDown);
        }
    }
}

TEST_F(TreeExTest, AMouseSelectionTellsTheOldCaretAndTheClickedItem)
{
    Run(Click("a1"));
    Run(Click("b", kCtrl));
    Run(Mark());
    Run(Click("c", kShift));
    ASSERT_EQ(m_heard.size(), 1u);
    const LcOmTreeCtrlExNotify &n = m_heard[0];
    EXPECT_EQ(n.code, LcOmTreeCtrlExNotify::eSelChanged);
    EXPECT_EQ(n.action, Tree::TVC_BYMOUSE);
    // The old item is the caret b, left there by the control-click, and not a1, from which the
    // shift range starts.
    EXPECT_EQ(n.itemOld.hItem, m_items["b"]);
    EXPECT_EQ(n.itemOld.lParam, 3u);
    EXPECT_EQ(n.itemNew.hItem, m_items["c"]);
    EXPECT_EQ(n.itemNew.lParam, 4u);
    EXPECT_EQ(n.itemNew.state & Tree::TVIS_SELECTED, Tree::TVIS_SELECTED);
    // The first mouse selection had no caret before it.
    Build();
    Run(Click("a"));
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0].itemOld.hItem, nullptr);
    EXPECT_EQ(m_heard[0].itemOld.state, 0u);
    EXPECT_EQ(m_heard[0].itemNew.hItem, m_items["a"]);
    // The whole state is compared here, and Build leaves a expanded, so that bit comes along with
    // the selected one.
    EXPECT_EQ(m_heard[0].itemNew.state, Tree::TVIS_SELECTED | Tree::TVIS_EXPANDED);
}

TEST_F(TreeExTest, ADragCarriesThePressedItemAndThePointer)
{
    Run(Click("a1"));
    Run(Click("b", kCtrl));
    Run(Mark());
    // a1 is already selected, so this press changes nothing yet and the selection is still there
    // to be dragged.
    Run(Press("a1"));
    const int far = QApplication::startDragDistance() + 3;
    Run(Move(far, 0));
    // One drag per press: moving on tells nothing more.
    Run(Move(far + 10, 0));
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0].code, LcOmTreeCtrlExNotify::eBeginDrag);
    EXPECT_EQ(m_heard[0].itemNew.hItem, m_items["a1"]);
    EXPECT_EQ(m_heard[0].itemNew.lParam, 1u);
    // The pointer where the drag began, that is, at the first move past the distance: neither the
    // press point nor the later move ten pixels on. Both sides are in viewport coordinates.
    EXPECT_EQ(m_heard[0].ptDrag, m_pressed + QPoint(far, 0));
}

TEST_F(TreeExTest, SelectItemExAndSelectItems)
{
    Tree &t = *m_tree;
    // The result is 1 when the call changed something. Unlike a plain click, selecting this way
    // adds to what is selected, so a1 stays when c follows.
    EXPECT_EQ(t.SelectItemEx(m_items["a1"], true), 1);
    EXPECT_EQ(t.SelectItemEx(m_items["c"], true), 1);
    EXPECT_EQ(Selected(), "a1 c");
    EXPECT_EQ(t.GetAnchorItem(), m_items["c"]);
    // The caret again: selecting is no change, deselecting removes it.
    EXPECT_EQ(t.SelectItemEx(m_items["c"], true), 0);
    EXPECT_EQ(t.SelectItemEx(m_items["c"], false), 1);
    EXPECT_EQ(Caret(), "-");
    EXPECT_EQ(Selected(), "a1");

    // The ends may come in either order: d to a2 selects everything from a2 down to d. The second
    // argument becomes the caret, and the former selection is replaced.
    EXPECT_EQ(t.SelectItems(m_items["d"], m_items["a2"]), 1);
    EXPECT_EQ(Selected(), "a2 b c d");
    EXPECT_EQ(Caret(), "a2");
    EXPECT_EQ(t.SelectItems(m_items["b"], m_items["b"]), 1);
    EXPECT_EQ(Selected(), "b");
    // The search begins above the given item, which need not be selected itself: from d it finds
    // b, and from b, the only selected item, it finds nothing.
    EXPECT_EQ(t.GetPrevSelectedItem(m_items["d"]), m_items["b"]);
    EXPECT_EQ(t.GetPrevSelectedItem(m_items["b"]), nullptr);
    // Items inside a collapsed branch are not visible: no range.
    m_items["a"]->setExpanded(false);
    EXPECT_EQ(t.SelectItems(m_items["a1"], m_items["a2"]), 0);
    // The refused range has left the earlier selection as it was.
    EXPECT_EQ(Selected(), "b");

    // ClearSelection(true) keeps the caret but clears its bit.
    t.SelectItems(m_items["b"], m_items["d"]);
    t.ClearSelection(true);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Caret(), "d");
    t.ClearSelection(false);
    EXPECT_EQ(Caret(), "-");

    // No Create and no items: the calls have to cope with null ends and an empty tree.
    Tree empty;
    EXPECT_EQ(empty.SelectItems(nullptr, nullptr), 0);
    EXPECT_EQ(empty.GetSelectedCount(), 0);
    EXPECT_EQ(empty.ItemFromData(0), nullptr);
}

TEST_F(TreeExTest, ItemFromDataSearchesDepthFirstFromTheStart)
{
    Tree &t = *m_tree;
    // A second item holding b's datum, inside the collapsed a: the search
    // goes through collapsed branches too.
    auto *twin = new QTreeWidgetItem(m_items["a1"]);
    twin->setText(0, "twin");
    Tree::SetItemData(twin, 3);
    m_items["a"]->setExpanded(false);
    // Depth first the order is a, a1, twin, a2, b, so the twin is met before b, which holds the
    // same datum.
    EXPECT_EQ(t.ItemFromData(3), twin);
    // a2 comes after the twin in that order, so a search starting there reaches b first.
    EXPECT_EQ(t.ItemFromData(3, m_items["a2"]), m_items["b"]);
    // From inside a's subtree the search goes on past it.
    EXPECT_EQ(t.ItemFromData(5, m_items["a1"]), m_items["d"]);
    // Only a holds 0 and it lies before b; the search does not wrap round to the top.
    EXPECT_EQ(t.ItemFromData(0, m_items["b"]), nullptr);
    EXPECT_EQ(t.ItemFromData(99), nullptr);
}

TEST_F(TreeExTest, ASecondClickOnTheFocusedCaretEditsItsLabel)
{
    // Label editing needs the keyboard focus, which an active window has.
    m_tree->activateWindow();
    ASSERT_TRUE(displaywait::Active(m_tree.get()));
    Run(Click("b"));
    ASSERT_TRUE(m_tree->hasFocus());
    // The first click only moves the caret to b. The edit needs a click on an item that is already
    // the caret in a focused tree.
    EXPECT_EQ(m_tree->findChild<QLineEdit *>(), nullptr);
    Run(Click("b"));
    QLineEdit *editor = m_tree->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b");
    EXPECT_EQ(Selected(), "b");
    // A press on the caret's label that goes on into a drag drags it and
    // opens no edit.
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // Asks for a visible editor and not just for a child, since a closed editor can remain a child
    // of the tree until its deletion is carried out.
    auto open = [&] {
        for (QLineEdit *edit : m_tree->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return true;
        return false;
    };
    ASSERT_FALSE(open());
    m_heard.clear();
    Run(Press("b"));
    // The press alone must not open the edit, because it may still turn into a drag; the click is
    // settled only at the release.
    EXPECT_FALSE(open());
    Run(Move(4 * QApplication::startDragDistance(), 0));
    Run(Release());
    EXPECT_FALSE(open());
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0].code, LcOmTreeCtrlExNotify::eBeginDrag);
    // Without the style the second click is an ordinary one.
    Build();
    // Create runs a second time on the tree that Build has just filled, now without
    // TVS_EDITLABELS. The items and the Notify connection stay in use.
    m_tree->Create(Tree::TVS_HASBUTTONS | Tree::TVS_LINESATROOT, 0, QRect(0, 0, 300, 300), nullptr, 1001);
    Run(Click("b"));
    Run(Click("b"));
    EXPECT_EQ(m_tree->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(Selected(), "b");
}

TEST_F(TreeExTest, EverySelectedRowIsDrawnHighlighted)
{
    Run(Click("a1"));
    Run(Click("c", kCtrl));
    const QImage image = m_tree->viewport()->grab().toImage();
    auto rowColour = [&](const std::string &name) {
        const QRect r = m_tree->visualItemRect(m_items.at(name));
        // Sampled near the right end of the row, clear of the short label, so the pixel shows the
        // background and not the text.
        return image.pixelColor(r.right() - 5, r.center().y());
    };
    // The reference comes from a1, which is selected but not the caret; c is both, so equal
    // colours show that the caret's row is highlighted no differently.
    const QColor selected = rowColour("a1");
    EXPECT_EQ(rowColour("c"), selected);
    for (const char *plain : {"a", "a2", "b", "d"})
        EXPECT_NE(rowColour(plain), selected) << plain;
}
