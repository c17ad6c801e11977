// The module's widget types: their registration with the framework, the
// drag state a press and release in a module list or tree leave (with the
// session view's drop zones they switch), the drop zone's handling of the
// mouse, and the keys a tree's label editor keeps from the host's
// shortcuts.
#include "PanelsTestRun.h"

#include "panels/ZurenderDragState.h"
#include "panels/ZurenderMfcDropZone.h"
#include "panels/ZurenderMfcListCtrl.h"
#include "panels/ZurenderMfcPreview.h"
#include "panels/ZurenderMfcTreeCtrl.h"
#include "panels/ZurenderViewDropZone.h"
#include "panels/ZurenderWidgetListCtrl.h"
#include "panels/ZurenderWidgetTreeCtrl.h"
#include "view/ZurenderSessionView.h"

#include "lisesman.h"
#include "sn_api.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Widgets/LcWidgetDropZone.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The first test walks these rows in order and joins what they give into one text, so a row added
// here needs its own line, at the same place, in that test's expected text.
const struct
{
    unsigned short type;
    const char *name;
} kTypes[] = {
    {1001, "ZurenderWidgetListCtrl"},     {1002, "ZurenderWidgetTreeCtrl"},
    {1003, "ZurenderWidgetDropZoneCtrl"}, {1004, "ZurenderWidgetCopyTreeCtrl"},
    {1005, "ZurenderWidgetPreview"},
};

// The # flag writes the 0x prefix for nonzero values only, so a status of success reads "0" and a
// refusal reads like "0x40000082". The longest result of a 32-bit value, "0xffffffff", takes 11
// bytes with its terminator and fits the buffer.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%#x", value);
    return text;
}

// A widget record of the type: what its creation answered, the kind of
// window the create routine wrote and the window's class and state.
std::string Create(unsigned short type, QWidget *parent)
{
    LcWidget widget(type);
    // The status is written first and whatever happened. A refused creation that leaves no window
    // gives the status alone, as "0x40000100" does for a type that is not registered yet.
    const unsigned status = widget.Create(parent, "name", 0);
    std::string out = Hex(status);
    if (QWidget *window = widget.GetWindow()) {
        out += " kind " + std::to_string(widget.GetBaseType()) + " " + window->windowTitle().toStdString() +
               (window->isEnabled() ? " enabled" : " disabled");
        // The order of the casts decides the word. The module's own tree is asked for before
        // LcTreeCtrl, so a window that is both reads "tree", and the copy tree reaches the later
        // cast only because it fails the earlier one.
        if (dynamic_cast<ZurenderMfcListCtrl *>(window))
            out += " list";
        else if (dynamic_cast<ZurenderMfcTreeCtrl *>(window))
            out += " tree";
        else if (dynamic_cast<LcTreeCtrl *>(window))
            out += " copy tree";
        else if (dynamic_cast<ZurenderMfcPreview *>(window))
            out += " preview";
        else if (dynamic_cast<ZurenderMfcDropZone *>(window))
            out += " zone " + window->objectName().toStdString();
        // The record is a local of this function, so the application gets it back before it goes
        // out of scope. Without a window there is nothing to give back.
        LfApp()->DestroyWidget(&widget);
    }
    return out;
}
} // namespace

// The false handed to RunWithWidgetLayer starts the layer without the module's widgets: type 1001
// is refused at first, and the first start brings the count from 0 to 1. The other tests leave
// that argument out and can create the types at once.
TEST(ZurenderWidgets, RegisterOncePerStartOfTheirComponent)
{
    const std::string text = RunWithWidgetLayer(
        [] {
            QWidget parent;
            std::string out = "before: " + Create(1001, &parent) + "\n";
            // Starts are counted. The first registers the types; the second also answers 0 but
            // only raises the count to 2, so two components can each start the widgets without
            // knowing of the other.
            const unsigned first = ZurenderWidgetsInitialise();
            out +=
                "first start " + Hex(first) + " count " + std::to_string(ZurenderWidgetsInitCount()) + "\n";
            // A second registration of a type would be refused (0x40000002).
            const unsigned second = ZurenderWidgetsInitialise();
            out +=
                "second start " + Hex(second) + " count " + std::to_string(ZurenderWidgetsInitCount()) + "\n";
            for (const auto &row : kTypes) {
                // A type without a class name gives a null pointer, which must not be made into a
                // std::string; it is written as "(none)" so that the comparison fails with a
                // readable text.
                const char *name = LfApp()->GetObjectClassName(LcFw::kWidgetRegister, row.type);
                out += std::to_string(row.type) + " " + (name ? name : "(none)") + ": " +
                       Create(row.type, &parent) + "\n";
            }
            // Each start needs its own end: the first end lowers the count from 2 to 1, the second
            // to 0. The number of notices is read between the two, when one start still holds the
            // types.
            ZurenderWidgetsTerminate();
            out += "types taken " + std::to_string(PanelsHost()->Count(LcFw::kNoticeWidgetTaken)) + "\n";
            out += "after one end " + std::to_string(ZurenderWidgetsInitCount());
            ZurenderWidgetsTerminate();
            out += ", after two " + std::to_string(ZurenderWidgetsInitCount()) + "\n";
            return out;
        },
        false);
    EXPECT_EQ(text, "before: 0x40000100\n"
                    "first start 0 count 1\n"
                    "second start 0 count 2\n"
                    "1001 ZurenderWidgetListCtrl: 0 kind 5 name enabled list\n"
                    "1002 ZurenderWidgetTreeCtrl: 0 kind 6 name enabled tree\n"
                    "1003 ZurenderWidgetDropZoneCtrl: 0 kind 11 name disabled zone c1000\n"
                    "1004 ZurenderWidgetCopyTreeCtrl: 0 kind 6 name enabled copy tree\n"
                    "1005 ZurenderWidgetPreview: 0 kind 11 name enabled preview\n"
                    "types taken 0\n"
                    "after one end 1, after two 0\n");
}

TEST(ZurenderWidgets, CreateRoutinesRefuseAMissingWidgetRecord)
{
    const std::string text = RunWithWidgetLayer([] {
        QWidget parent;
        std::string out;
        // The routines are called directly, past the framework that would hand them a record. Each
        // has to refuse the null record before it makes a window, which the parent's empty list of
        // children shows afterwards.
        for (auto create : {ZurenderCreateListCtrl, ZurenderCreateTreeCtrl, ZurenderCreateCopyTreeCtrl,
                            ZurenderCreatePreview, ZurenderCreateDropZoneCtrl})
            out += Hex(static_cast<unsigned>(create(nullptr, &parent, "x", 0, 0, 1))) + " ";
        out += parent.children().isEmpty() ? "no window" : "a window";
        return out;
    });
    EXPECT_EQ(text, "0x40000002 0x40000002 0x40000002 0x40000002 0x40000002 no window");
}

namespace
{
// What the module's drag state reads.
std::string DragState()
{
    // As the cases below set them, button 1 is the left and 3 the right, source 1 is a tree and 2
    // a list. Zero in both means that no drag is under way.
    return "button " + std::to_string(ZurenderGetDragButton()) + " source " +
           std::to_string(ZurenderGetDragSource());
}

// The view's zone over the model view: the number it was made as and
// whether it is on ("-" for none).
std::string Zone(const ZurenderSessionView &view, const std::vector<ZurenderTarnwickDropZone *> &made)
{
    // With no zone the loop does not run and "-" comes back. Otherwise it searches from the end:
    // with two zones made, i starts at 2, is lowered to 1 before the body runs, and a match at
    // made[1] reads "view#2".
    ZurenderTarnwickDropZone *zone = view.GetDropZone(ZurenderTarnwickDropZone::eVIEW);
    // The latest made at that address: a freed zone's may be reused.
    for (size_t i = made.size(); zone && i-- > 0;)
        if (made[i] == zone)
            return "view#" + std::to_string(i + 1) + (zone->IsEnabled() ? " on" : " off") + " live " +
                   std::to_string(ZurenderModelDropZone::GetLiveCount());
    return "-";
}
} // namespace

TEST(ZurenderWidgets, APressInAModuleTreeOrListMarksTheDragAndSwitchesTheDropZones)
{
    const std::string text = RunWithWidgetLayer([] {
        // This list only remembers addresses and owns nothing. Entries may point to zones already
        // freed, so they may be compared with a pointer but not followed.
        std::vector<ZurenderTarnwickDropZone *> made;
        ZurenderSessionView::SetDropZoneMaker(
            [&made](ZurenderTarnwickDropZone::Kind kind,
                    ZurenderStateFacade *facade) -> ZurenderTarnwickDropZone * {
                // Only the zone over the model view is made. For the other kinds the maker answers
                // null, so the numbers in the text count view zones alone.
                if (kind != ZurenderTarnwickDropZone::eVIEW)
                    return nullptr;
                made.push_back(new ZurenderViewDropZone(facade));
                return made.back();
            });
        std::string out;
        {
            // The inner scope ends the view, the parent and the controls while the maker and its
            // list still exist.
            ZurenderSessionView view(nullptr);
            QWidget parent;
            parent.resize(200, 200);
            ZurenderWidgetTreeCtrl tree;
            ZurenderWidgetListCtrl list;
            // A control takes a session view only once it has a window. Before Create both calls
            // answer 0x40000082, and the same calls answer 0 afterwards.
            out += "before creation " + Hex(tree.SetSessionView(&view)) + " " +
                   Hex(list.SetSessionView(&view)) + "\n";
            if (tree.Create(&parent, "tree", 0) != 0 || list.Create(&parent, "list", 0) != 0)
                return std::string("no controls");
            out += "after " + Hex(tree.SetSessionView(&view)) + " " + Hex(list.SetSessionView(&view)) + "\n";
            parent.show();
            const struct
            {
                const char *name;
                // The control under the mouse is the viewport: Qt delivers the mouse events of a
                // scroll area to its viewport, so a press sent to the outer widget would not take
                // the path of a user's press.
                QWidget *control;
                Qt::MouseButton button;
            } cases[] = {
                {"tree right", static_cast<QAbstractScrollArea *>(tree.GetWindow())->viewport(),
                 Qt::RightButton},
                {"tree left", static_cast<QAbstractScrollArea *>(tree.GetWindow())->viewport(),
                 Qt::LeftButton},
                {"list right", static_cast<QAbstractScrollArea *>(list.GetWindow())->viewport(),
                 Qt::RightButton},
                {"list left", static_cast<QAbstractScrollArea *>(list.GetWindow())->viewport(),
                 Qt::LeftButton},
            };
            // The cases share one view, so the zone numbers run on. Each press brings a new zone,
            // view#1 to view#4, while the live count stays 1: the zone before it is gone by then.
            // The release keeps the zone and switches it off.
            for (const auto &c : cases) {
                QTest::mousePress(c.control, c.button, {}, QPoint(5, 5));
                out += std::string(c.name) + " press: " + DragState() + " [" + Zone(view, made) + "]";
                // A middle button neither begins nor ends a drag.
                QTest::mouseRelease(c.control, Qt::MiddleButton, {}, QPoint(5, 5));
                out += " middle: " + DragState();
                QTest::mouseRelease(c.control, c.button, {}, QPoint(5, 5));
                out += " release: " + DragState() + " [" + Zone(view, made) + "]\n";
            }
            // Without a session view the state alone is kept.
            tree.SetSessionView(nullptr);
            QWidget *viewport = static_cast<QAbstractScrollArea *>(tree.GetWindow())->viewport();
            QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(5, 5));
            out += "no view press: " + DragState();
            QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(5, 5));
            out += " release: " + DragState() + " [" + Zone(view, made) + "]\n";
            // Both controls are given back while the parent and the view they were attached to
            // still exist.
            LfApp()->DestroyWidget(&tree);
            LfApp()->DestroyWidget(&list);
        }
        // The maker is set for the whole class and refers to the local list by reference. It has
        // to be taken out before the list goes, or the next session view would write through a
        // dangling reference.
        ZurenderSessionView::SetDropZoneMaker(nullptr);
        return out;
    });
    EXPECT_EQ(text, "before creation 0x40000082 0x40000082\n"
                    "after 0 0\n"
                    "tree right press: button 3 source 1 [view#1 on live 1] middle: button 3 source 1 "
                    "release: button 0 source 0 "
                    "[view#1 off live 1]\n"
                    "tree left press: button 1 source 1 [view#2 on live 1] middle: button 1 source 1 "
                    "release: button 0 source 0 "
                    "[view#2 off live 1]\n"
                    "list right press: button 3 source 2 [view#3 on live 1] middle: button 3 source 2 "
                    "release: button 0 source 0 "
                    "[view#3 off live 1]\n"
                    "list left press: button 1 source 2 [view#4 on live 1] middle: button 1 source 2 "
                    "release: button 0 source 0 "
                    "[view#4 off live 1]\n"
                    "no view press: button 3 source 1 release: button 0 source 0 [view#4 off live 1]\n");
}

// A move and a release of the right or left button switch the zone off, but they differ in the
// drag state they leave: the move keeps it, the right button clears button and source, the left
// button clears the button and keeps the source. The middle button changes nothing.
TEST(ZurenderWidgets, TheDropZoneSwitchesItselfOffAndEndsTheDrag)
{
    const std::string text = RunWithWidgetLayer([] {
        QWidget parent;
        parent.resize(200, 200);
        std::string out;
        const struct
        {
            const char *name;
            QEvent::Type type;
            Qt::MouseButton button;
        } cases[] = {
            {"move", QEvent::MouseMove, Qt::NoButton},
            {"right up", QEvent::MouseButtonRelease, Qt::RightButton},
            {"left up", QEvent::MouseButtonRelease, Qt::LeftButton},
            {"middle up", QEvent::MouseButtonRelease, Qt::MiddleButton},
        };
        // Each case gets a fresh zone and sets the drag state anew, because the event before it
        // may have switched the zone off and cleared the state.
        for (const auto &c : cases) {
            LcWidgetDropZone widget;
            // The framework's drop zone record carries the module's type number here, so Create
            // runs the module's routine and the window is the module's zone.
            widget.SetType(1003);
            if (widget.Create(&parent, "zone", 0) != 0)
                return std::string("no zone");
            QWidget *zone = widget.GetWindow();
            zone->setGeometry(0, 0, 100, 100);
            parent.show();
            // A drag from a module tree with the right button switched it on.
            zone->setEnabled(true);
            // The state is set by hand in place of a press in a tree. Starting from nonzero values
            // makes visible which of the two an event clears.
            ZurenderSetDragButton(3);
            ZurenderSetDragSource(1);
            // No button counts as held in any case: a move that arrives like this comes after the
            // button was let go, and a release reports the remaining buttons, of which there are
            // none.
            QMouseEvent event(c.type, QPointF(10, 10), zone->mapToGlobal(QPointF(10, 10)), c.button,
                              c.type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(),
                              Qt::NoModifier);
            // sendEvent returns only after the zone has handled the event and does not take it
            // over, so the event can live on the stack and the state can be read on the next line.
            QApplication::sendEvent(zone, &event);
            out += std::string(c.name) + ": " + (zone->isEnabled() ? "on " : "off ") + DragState() + "\n";
            LfApp()->DestroyWidget(&widget);
        }
        return out;
    });
    EXPECT_EQ(text, "move: off button 3 source 1\n"
                    "right up: off button 0 source 0\n"
                    "left up: off button 0 source 1\n"
                    "middle up: on button 3 source 1\n");
}

TEST(ZurenderWidgets, KeysOfALabelBeingEditedGoToTheEditorNotToTheHostsShortcuts)
{
    const std::string text = RunWithWidgetLayer([] {
        std::string out;
        const struct
        {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool editing;
        } cases[] = {
            {"delete", Qt::Key_Delete, Qt::NoModifier, true},
            {"escape", Qt::Key_Escape, Qt::NoModifier, true},
            {"enter", Qt::Key_Return, Qt::NoModifier, true},
            {"ctrl+b", Qt::Key_B, Qt::ControlModifier, true},
            // Outside an edit the host's shortcut has the key.
            {"delete, no edit", Qt::Key_Delete, Qt::NoModifier, false},
        };
        for (const auto &c : cases) {
            QWidget parent;
            parent.resize(200, 200);
            // The host's command on the key (its Delete deletes the item).
            int fired = 0;
            // The action is declared after its parent and so destroyed before it. In the other
            // order the parent would delete a child that lives on the stack.
            QAction command(&parent);
            command.setShortcut(QKeySequence(c.key | c.modifiers));
            // With this context the shortcut is open to the whole application, whichever widget
            // has the focus, so it competes with the label editor for the key.
            command.setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(&command, &QAction::triggered, [&fired] { ++fired; });
            parent.addAction(&command);
            ZurenderWidgetTreeCtrl widget;
            if (widget.Create(&parent, "tree", 0) != 0)
                return std::string("no tree");
            auto *tree = static_cast<ZurenderMfcTreeCtrl *>(widget.GetWindow());
            tree->setGeometry(0, 0, 200, 200);
            // The entity has to outlive the tree that shows it, so it is destroyed last, at the
            // end of each case.
            _LtEntity *entity = LiEntityCreateDirectory("Marble", nullptr);
            tree->TreeAdd(entity, nullptr);
            parent.show();
            // Qt matches shortcuts for the active window. Without this call the last case could
            // not fire its command, and the zeros of the other cases would prove nothing.
            QApplication::setActiveWindow(&parent);
            QLineEdit *editor = nullptr;
            if (c.editing) {
                // The rename opens a line edit somewhere below the tree. findChild searches all
                // levels, so the test does not depend on which widget the editor hangs on.
                tree->EditRename(entity);
                editor = tree->findChild<QLineEdit *>();
                if (!editor)
                    return std::string("no label editor");
                // Setting the position also drops the selection a rename starts with. From
                // position 0 Delete takes the "M" and leaves "arble"; with the whole label
                // selected it would leave nothing.
                editor->setCursorPosition(0);
                QTest::keyClick(editor, c.key, c.modifiers);
                // The editor's delegate closes it on Enter by a queued call.
                QCoreApplication::processEvents();
            } else {
                QTest::keyClick(tree, c.key, c.modifiers);
            }
            out += std::string(c.name) + ": shortcut " + std::to_string(fired) +
                   (tree->IsEditingLabel() ? " editing" : " not editing");
            // The editor is read only while the tree still reports an edit. After Escape or Enter
            // it may already be deleted, and the pointer would dangle.
            if (editor && tree->IsEditingLabel())
                out += " \"" + editor->text().toStdString() + "\"";
            out += "\n";
            LfApp()->DestroyWidget(&widget);
            // The tree is deleted here and not left to the parent, which goes only at the end of
            // the loop body, after the entity.
            delete tree;
            LiEntityDestroy(entity);
        }
        return out;
    });
    EXPECT_EQ(text, "delete: shortcut 0 editing \"arble\"\n"
                    "escape: shortcut 0 not editing\n"
                    "enter: shortcut 0 not editing\n"
                    "ctrl+b: shortcut 0 editing \"Marble\"\n"
                    "delete, no edit: shortcut 1 not editing\n");
}
