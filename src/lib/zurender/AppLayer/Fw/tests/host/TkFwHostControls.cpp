// The controls the test host opens for xdotool.
#include "TkFwHostControls.h"

#include "KitHost.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcButtons.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcName.h"
#include "CWidgets/LcTreeCtrl.h"
#include "CWidgets/LcTreeList.h"
#include "Misc/LcEditName.h"
#include "Misc/LcGenButton.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcButtonConfig.h"
#include "Widgets/LcWidgetButtons.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetName.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "Widgets/LcWidgetTreeList.h"
#include "sn_api.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Output to a pipe is buffered in blocks, so without this a reader waiting for a line would not
// see it until the buffer filled or the process ended.
void Flush()
{
    std::fflush(stdout);
}

// Writes one line of label, x and y in screen coordinates. Labels may hold spaces themselves, as
// in "item 0 woods 120 45", so a reader has to take the last two words as the position.
void PrintAt(const std::string &what, const QPoint &screen)
{
    std::printf("%s %d %d\n", what.c_str(), screen.x(), screen.y());
    Flush();
}

// Returns the new directory so that calls can be nested. Without a parent it is a root, which the
// caller has to destroy; with one it is filed under that parent.
_LtEntity *Dir(const char *name, _LtEntity *parent)
{
    _LtEntity *d = LiEntityCreateDirectory(name, nullptr);
    if (parent)
        LiEntitySetEntity(parent, d, nullptr, 0x20000);
    return d;
}

// Builds shelf with woods and stone in it, woods with oak and ash, and oak with acorn. Callers
// keep the root and destroy it once their window is gone.
_LtEntity *MakeShelf()
{
    _LtEntity *shelf = Dir("shelf", nullptr);
    _LtEntity *woods = Dir("woods", shelf);
    // The inner call runs first: oak is filed under woods and then becomes the parent of acorn.
    Dir("acorn", Dir("oak", woods));
    Dir("ash", woods);
    Dir("stone", shelf);
    return shelf;
}

// The top window of a control: it hears what the control reports and
// takes the upward messages that would otherwise climb past the top.
class HostWindow : public LcCWnd
{
public:
    std::function<void(unsigned, void *)> onMessage;
    // Passes on only the id and the first parameter, and answers 0 whether or not anyone listens.
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *, void *) override
    {
        if (onMessage)
            onMessage(id, p0);
        return 0;
    }
    // This and the update handlers below end the message here with 0. A derived window overrides
    // the ones it wants to act on.
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *, void *) override { return 0; }
    unsigned LFM_UpdateSetEntity(_LtEntityRef *, void *) override { return 0; }
    unsigned LFM_UpdateSelectParent(_LtEntity *) override { return 0; }
    unsigned LFM_UpdateMessage(unsigned, long) override { return 0; }
    unsigned LFM_UpdateEntityChanged(_LtEntity *, unsigned) override { return 0; }
    unsigned LFM_UpdatePreview(unsigned) override { return 0; }
    unsigned LFM_UpdateAddEntity(_LtEntity *, _LtEntity *) override { return 0; }
    unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *, int *, int) override { return 0; }
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override
    {
        if (onChanged)
            onChanged(entity, flags);
        return 0;
    }
    // Optional, like onMessage: left empty, the change is still answered with 0.
    std::function<void(_LtEntity *, unsigned)> onChanged;
};

// Joins the item texts with single spaces, such as "woods stone". A null list or an empty one
// gives an empty string.
std::string Names(LcListCtrl *list)
{
    std::string out;
    for (int i = 0; list && i < list->count(); ++i)
        out += (i ? " " : "") + list->item(i)->text().toStdString();
    return out;
}
} // namespace

// Prints where each button is, then a "command" line for each click, and ends when the fourth
// button is pressed. Returns 1 only if the control cannot be created.
int TkFwHostButtons()
{
    HostWindow window;
    window.setWindowTitle("Framework Buttons");
    window.resize(300, 300);
    LcWidgetButtons buttons;
    if (buttons.Create(&window, "", 1) != 0)
        return 1;
    const char *names[] = {"Up", "Right", "Down", "Left"};
    for (int i = 0; i < 4; ++i) {
        // Lives for one round only, so AddButton has to take what it needs from the record before
        // it returns.
        LcButtonConfig config;
        // IDs start at 1 while the index starts at 0: "Left" has index 3 and ID 4, which is the
        // command that ends the program below.
        config.SetID(i + 1);
        config.SetLabel(names[i]);
        buttons.AddButton(&config);
    }
    buttons.SetLayout(LcButtons::kCross);
    buttons.MoveWindow(0, 0, 300, 300, 1);
    window.onMessage = [](unsigned id, void *p0) {
        if (id != LcButtons::kButtonMessage)
            return;
        // The pointer parameter carries the number itself and points to nothing. Going through
        // intptr_t first keeps the narrowing to int legal on 64-bit platforms.
        const auto command = static_cast<int>(reinterpret_cast<intptr_t>(p0));
        std::printf("command %d\n", command);
        Flush();
        if (command == 4)
            QCoreApplication::quit();
    };
    window.show();
    auto *control = dynamic_cast<LcButtons *>(buttons.GetWindow());
    // Waits for the event loop to start, after show(), because positions mapped earlier could miss
    // the window's final place. The array of names is copied into the lambda.
    QTimer::singleShot(0, &window, [control, names] {
        for (int i = 0; i < 4; ++i) {
            LcGenButton *b = control->ButtonAt(i);
            PrintAt(std::string("button ") + names[i], b->mapToGlobal(b->rect().center()));
        }
    });
    QApplication::exec();
    return 0;
}

// Shows the shelf in columns, prints the columns again after each change, and ends once the list
// has shifted to a deeper level.
int TkFwHostTreeList()
{
    _LtEntity *shelf = MakeShelf();
    int status = 0;
    {
        // The inner block makes the window and the handle go away before the shelf is destroyed,
        // so no control is left showing a destroyed entity.
        HostWindow window;
        window.setWindowTitle("Framework Tree List");
        window.resize(600, 300);
        LcWidgetTreeList widget;
        if (widget.Create(&window, "", 1) != 0) {
            LiEntityDestroy(shelf);
            return 1;
        }
        widget.SetActive(1, 0);
        widget.MoveWindow(0, 0, 600, 300, 1);
        widget.SetEntity(shelf, 1);
        auto *control = dynamic_cast<LcTreeList *>(widget.GetWindow());
        // Shared by reference between all copies of the lambda below, so one finished report
        // silences those still queued.
        bool done = false;
        auto report = [control, &done] {
            if (done)
                return;
            std::printf("columns %s | %s\n", Names(control->ColumnList(0)).c_str(),
                        Names(control->ColumnList(1)).c_str());
            for (unsigned c = 0; c < 2; ++c) {
                LcListCtrl *list = control->ColumnList(c);
                // Item rectangles are relative to the viewport and not to the list with its frame,
                // hence the mapping through the viewport.
                for (int i = 0; i < list->count(); ++i)
                    PrintAt("item " + std::to_string(c) + " " + list->item(i)->text().toStdString(),
                            list->viewport()->mapToGlobal(list->visualItemRect(list->item(i)).center()));
            }
            // The parent count stays 0 until the columns have moved on by a level. Setting done
            // before quit keeps later reports from printing after the "shifted" line.
            if (control->GetParentCount() > 0) {
                done = true;
                std::printf("shifted %d\n", control->GetParentCount());
                Flush();
                QCoreApplication::quit();
            }
        };
        // Every change of the columns is a selection or an opening that
        // came up from a column.
        for (unsigned c = 0; c < 2; ++c)
            QObject::connect(control->ColumnList(c)->model(), &QAbstractItemModel::modelReset, &window,
                             [report] { QTimer::singleShot(0, report); });
        // A column can be refilled by inserting rows as well as by a reset, so both signals are
        // heard. Each report is put off to the next turn of the event loop, when the model has
        // finished changing and the items can be laid out.
        for (unsigned c = 0; c < 2; ++c)
            QObject::connect(control->ColumnList(c)->model(), &QAbstractItemModel::rowsInserted, &window,
                             [report] { QTimer::singleShot(0, report); });
        window.show();
        // The starting state needs a report of its own, since the columns were filled before the
        // signals were connected.
        QTimer::singleShot(0, &window, report);
        QApplication::exec();
    }
    LiEntityDestroy(shelf);
    return status;
}

// Prints the place of each tree row and then what the list shows whenever that changes. It ends
// when the list contains oak, which is a child of woods, so woods has to be selected in the tree.
int TkFwHostExplorer()
{
    _LtEntity *shelf = MakeShelf();
    {
        HostWindow window;
        window.setWindowTitle("Framework Explorer");
        window.resize(600, 400);
        LcWidgetEntityExplorer widget;
        if (widget.Create(&window, "", 1) != 0) {
            LiEntityDestroy(shelf);
            return 1;
        }
        widget.SetActive(1, 0);
        widget.MoveWindow(0, 0, 600, 400, 1);
        widget.SetEntity(shelf, 1);
        // The explorer's handle has inner handles for its tree and its list; the controls
        // themselves are the windows of those two.
        auto *tree = dynamic_cast<LcTreeCtrl *>(widget.GetTreeCtrl()->GetWindow());
        auto *list = dynamic_cast<LcListCtrl *>(widget.GetListCtrl()->GetWindow());
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &window, [list] {
            // The signal can come once per row while the list is being filled. Reading it on the
            // next turn gives the full list, and the comparison with last drops the repeats.
            QTimer::singleShot(0, [list] {
                const std::string names = Names(list);
                // Static because each signal queues a new lambda, and the last printed names must
                // outlive them all.
                static std::string last;
                if (names == last)
                    return;
                last = names;
                std::printf("list %s\n", names.c_str());
                Flush();
                if (names.find("oak") != std::string::npos)
                    QCoreApplication::quit();
            });
        });
        window.show();
        QTimer::singleShot(0, &window, [tree] {
            for (QTreeWidgetItem *item = tree->topLevelItem(0); item; item = tree->itemBelow(item)) {
                // Expanded before itemBelow is asked for the next row, since that call only finds
                // visible rows; otherwise the walk would pass over the children. Later expansions
                // open further down, so the positions already printed are not pushed away by them.
                item->setExpanded(true);
                PrintAt("tree " + item->text(0).toStdString(),
                        tree->viewport()->mapToGlobal(tree->visualItemRect(item).center()));
            }
        });
        QApplication::exec();
    }
    LiEntityDestroy(shelf);
    return 0;
}

// Shows one entity in a name control, prints where its edit field is, and ends when the entity has
// been renamed.
int TkFwHostName()
{
    _LtEntity *walnut = LiEntityCreateDirectory("Walnut", nullptr);
    {
        HostWindow window;
        window.setWindowTitle("Framework Name");
        window.resize(300, 40);
        LcWidgetName widget;
        if (widget.Create(&window, "", 1) != 0) {
            LiEntityDestroy(walnut);
            return 1;
        }
        widget.SetActive(1, 0);
        widget.MoveWindow(0, 5, 300, 30, 1);
        widget.SetDescriptorText("Name");
        widget.SetEntity(walnut, 1);
        // Puts the host window itself in the application's list of widgets, through a handle with
        // the plain window's type 11.
        LcWidget counter(11);
        counter.SetWindow(&window);
        LfApp()->AddWidget(&counter);
        bool done = false;
        window.onChanged = [walnut, &done](_LtEntity *entity, unsigned flags) {
            // Only a change of this entity with bit 2 set counts: flags of 2 or 3 pass, 1 or 4 do
            // not. Once done is set, further changes print nothing.
            if (done || entity != walnut || !(flags & 2))
                return;
            done = true;
            std::printf("renamed %s\n", LfEntityName(walnut).c_str());
            Flush();
            QCoreApplication::quit();
        };
        window.show();
        auto *control = dynamic_cast<LcName *>(widget.GetWindow());
        QTimer::singleShot(0, &window, [control] {
            LcEditName *edit = control->Edit();
            PrintAt("edit", edit->mapToGlobal(edit->rect().center()));
        });
        QApplication::exec();
        // The counter is declared after the window and so is destroyed before it. The application
        // is told here, while both still exist, and does not have to wait for the window's own
        // end.
        LfApp()->WidgetWindowDestroyed(&counter);
    }
    LiEntityDestroy(walnut);
    return 0;
}

namespace
{
// The window of a library tree: every entity command is agreed to, and an
// entity pasted or dropped here is filed under its target.
class LibraryWindow : public HostWindow
{
public:
    // Writes through answer without a check, so callers must pass a valid pointer.
    unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *, int *answer, int) override
    {
        *answer = 1;
        return 0;
    }
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        // Only bit 2 of the result counts as failure. A result of 1 becomes 0 and the tree is told
        // of the new entity; 2 or 3 becomes 2 and the tree is left as it was.
        const unsigned status = LiEntitySetEntity(parent, entity, nullptr, 0x20000) & 2;
        if (status == 0 && tree)
            tree->LFM_AddEntity(parent, entity);
        return status;
    }
    // Null until the tree has been made, which the handler above allows for. The tree is owned by
    // the window as its Qt child.
    LcTreeCtrl *tree = nullptr;
};

class DragCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DragMove) {
            std::printf("drag %d\n", ++moves);
            Flush();
        }
        // Passes the event on, so the tree still handles the drag after it has been counted.
        return QObject::eventFilter(watched, event);
    }
    int moves = 0;
};

// Lists direct children only: for library a that means brick, glass and woods, but not the oak
// inside woods.
std::string ChildNames(_LtEntity *library)
{
    std::string out;
    for (_LtEntity *child : LfEntityChildren(library))
        out += (out.empty() ? "" : " ") + LfEntityName(child);
    return out;
}
} // namespace

// Runs one of two libraries, chosen by "a" or "b"; another name returns 1 before anything is
// created. It goes on until Ctrl+Q and meanwhile prints menu entries, drag moves, cuts and the
// library's children.
int TkFwHostLibrary(const char *name)
{
    const bool first = std::string(name) == "a";
    if (!first && std::string(name) != "b")
        return 1;
    // A library that holds folders.
    const LtNat32 folder = 1;
    _LtEntity *library = LiEntityCreateDirectory(
        name, LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &folder));
    if (first) {
        Dir("brick", library);
        Dir("glass", library);
        Dir("oak", Dir("woods", library));
    } else {
        Dir("stone", library);
    }
    {
        LibraryWindow window;
        window.setWindowTitle(first ? "Framework Library A" : "Framework Library B");
        window.resize(300, 300);
        // Both windows are 300 wide, so A at 0 and B at 400 leave both trees uncovered for a drag
        // from one process to the other.
        window.move(first ? 0 : 400, 0);
        auto *tree = new LcTreeCtrl(&window);
        // Set before the tree gets its entity, so that additions reported to the window are passed
        // on to the tree from the start.
        window.tree = tree;
        tree->setGeometry(0, 0, 300, 300);
        tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kDragAccept);
        tree->LFM_SetActive(1, 0);
        tree->LFM_SetEntity(library, 1);
        int menus = 0;
        // Exec does not return until the menu closes, so the printing is queued first and runs in
        // the menu's own event loop. With the popup as context, the timer is dropped if the popup
        // goes first.
        tree->SetMenuRunner([&menus](QMenu *popup, QPoint at) {
            const int number = ++menus;
            // Once it is on the screen, where each entry is.
            QTimer::singleShot(0, popup, [popup, number] {
                // Entries without a command, whose number is 0, and disabled ones are left out.
                // The menu number lets a reader tell a second menu from the first.
                for (QAction *action : popup->actions())
                    if (const unsigned command = LcEntityMenu::CommandOf(action);
                        command && action->isEnabled())
                        PrintAt("menu " + std::to_string(number) + " " + std::to_string(command),
                                popup->mapToGlobal(popup->actionGeometry(action).center()));
            });
            return LcEntityMenu::Exec(popup, at);
        });
        auto *quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &window);
        // Works whichever widget of the application has the focus.
        quit->setContext(Qt::ApplicationShortcut);
        QObject::connect(quit, &QShortcut::activated, &window, [] { QCoreApplication::quit(); });
        // The library's children, printed when they change (a paste, or
        // the completion of a move another process took).
        std::string last;
        int cut = 0;
        // Checks the cut count before the names, since a cut leaves the children as they are and
        // the early return below would hide it. Positions are printed again only when the names
        // have changed.
        auto report = [tree, library, &last, &cut] {
            if (tree->CutCount() != cut) {
                cut = tree->CutCount();
                std::printf("cut %d\n", cut);
                Flush();
            }
            const std::string names = ChildNames(library);
            if (names == last)
                return;
            last = names;
            std::printf("children %s\n", names.c_str());
            // Tracks the lowest row so that the "empty" point lies 60 pixels under it: a last row
            // ending at 59 gives 119, and a tree without rows gives 60.
            int bottom = 0;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QRect rect = tree->visualItemRect(tree->topLevelItem(i));
                PrintAt("item " + tree->topLevelItem(i)->text(0).toStdString(),
                        tree->viewport()->mapToGlobal(rect.center()));
                bottom = std::max(bottom, rect.bottom());
            }
            PrintAt("empty",
                    tree->viewport()->mapToGlobal(QPoint(tree->viewport()->width() / 2, bottom + 60)));
        };
        // Each move of a drag over the tree, so a road knows the drop
        // target has heard of the drag before it lets go.
        DragCounter dragged;
        // Installed on the viewport because an item view receives its drag events there and not on
        // the tree itself.
        tree->viewport()->installEventFilter(&dragged);
        // Polled every 100 ms, so a change is found by comparison however it came about, including
        // a move that another process completed.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, report);
        poll.start(100);
        window.show();
        QTimer::singleShot(0, &window, report);
        QApplication::exec();
    }
    // The window and its tree have gone with the block above, so nothing shows the library any
    // more.
    LiEntityDestroy(library);
    return 0;
}
