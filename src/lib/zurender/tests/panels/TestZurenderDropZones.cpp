// The model drop zones over a real review shown in a real selection tree:
// the drop table (button, Ctrl, source, target, the document's materials),
// the selection while the drag moves and after it leaves, the expander's
// timer, scrolling near the edges, and zones released from inside their
// own handlers.

// The kit's shader header comes before Qt's, whose "slots" it would read as
// a macro.
#include "lishader.h"

#include "DropZoneTestKit.h"

#include "sn_api.h"

#include "panels/ZurenderDragState.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderSelectionSetsDropZone.h"
#include "panels/ZurenderSelectionTreeDropZone.h"
#include "panels/ZurenderViewDropZone.h"
#include "session/ZurenderStateFacade.h"
#include "view/ZurenderSessionView.h"

#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "lists/LcOmListCtrl.h"
#include "sets/LcOmSelectionSetBar.h"
#include "text/LcOmBasicString.h"
#include "time/LcUTime.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ruletest;
using namespace dropzonetest;

namespace
{
// The labels Names can print. An item without one of these, such as the model's root row in the
// scrolling test, comes out as "?".
const char *const kLabels[] = {"Brick", "x", "y", "s1", "s2", "g", "h", "t"};
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// Writes a selection as labels in path order, matching links by address. A null selection gives
// "none" but an empty one gives an empty string, so an expected text such as "selection  undo"
// with two spaces means that nothing is selected.
std::string Names(RuleWorld &world, const LcOpSelection *selection)
{
    if (!selection)
        return "none";
    std::string out;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        // Starts as "?" so that a path without a label still takes a place in the text and is not
        // silently left out.
        std::string name = "?";
        for (const char *label : kLabels)
            if (selection->GetPath(i) == world.Link(label))
                name = label;
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

// Probes the document for three fixed names and joins those found with commas, in the order of the
// probe and not of the document. A material under another name would not show here, so a test that
// adds one has to extend this list.
std::string Materials(RuleWorld &world)
{
    // The cast to a const state picks the element for reading. A null element leaves the text
    // empty rather than failing.
    const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel));
    std::string out;
    for (const char *name : {"A", "A 2", "Z"})
        if (e && e->FindMaterialHandle(name))
            out += (out.empty() ? "" : ",") + std::string(name);
    return out;
}

// Tests take this before a drag and print the difference afterwards, so records left by setting up
// the world do not count.
int UndoDepth(RuleWorld &world)
{
    return world.kernel.GetUndoList().GetNumRecords();
}

// A review with material "A", the tree showing it with Brick open, a
// material list and the zone over the tree, the drag state of a drag of
// the button from the source.
struct DropWorld
{
    // The materials, the model and the selection are in the kernel before the tree is built over
    // it. Brick is then expanded, because At needs rows for the items inside it. The zone comes
    // last, as it refers to the facade, the tree and the material list.
    explicit DropWorld(std::vector<std::string> selected)
    {
        world.AddMaterials({"A"});
        ShowModel(world);
        world.Select(std::move(selected));
        tree = std::make_unique<Tree>(&world.kernel);
        tree->Expand(world.Link("Brick"));
        facade.m_state = &world.kernel;
        directory = LiEntityCreateDirectory("materials", kEvery);
        // The list starts over an empty directory, without the document's "A". A name found in it
        // later was therefore put there by the drop.
        list.SetContext(nullptr, nullptr, directory);
        // The zone is given a function that fetches the tree control, not the control itself, so
        // the tree member has to live as long as the zone may call it.
        zone = new ZurenderSelectionTreeDropZone(&facade, [this] { return tree->Get(); });
        zone->SetMaterialList(&list);
        // Takes the place of the popup menu. The member is read when the zone asks, so a test can
        // set menu after construction, and the counter shows whether the zone asked at all.
        zone->SetMenuChooser([this](QPoint) {
            ++menus;
            return menu;
        });
        // Takes the place of the question box in the same way: the answer is read at the moment of
        // asking, and nothing waits for a user.
        zone->SetQuestion([this](const std::string &) {
            ++questions;
            return answer;
        });
    }
    // The zone is released before the tree that its function reads. A test that has already
    // released the zone must have set the pointer to null, or it would be released twice.
    ~DropWorld()
    {
        if (zone)
            zone->Release();
        tree.reset();
        LiEntityDestroy(directory);
        // The button and source are set through free functions and not on the zone, so they would
        // outlast this world if they were not put back to none.
        ZurenderSetDragButton(kZurenderDragNone);
        ZurenderSetDragSource(kZurenderDragNone);
    }
    // A point on the item's text, in the coordinates the drag events use. The item needs a row, so
    // its parent has to be expanded first.
    QPoint At(const char *label) { return tree->TextPoint(tree->ItemOf(world.Link(label))); }
    std::string Selection() { return Names(world, world.kernel.GetSelection()); }

    // Declared first and so destroyed last: the tree, the facade and the zone all work on the
    // kernel inside it.
    RuleWorld world;
    std::unique_ptr<Tree> tree;
    ZurenderStateFacade facade;
    _LtEntity *directory = nullptr;
    ZurenderListCtrl list;
    // A plain pointer because a zone is ended through Release and not by a smart pointer's delete.
    ZurenderSelectionTreeDropZone *zone = nullptr;
    // What the menu chooser returns for a right-button drop. Zero means that no command was
    // chosen, and the drop then assigns nothing.
    unsigned menu = 0;
    ZurenderModelDropZone::Answer answer = ZurenderModelDropZone::eANSWER_YES;
    int menus = 0, questions = 0;
};

// Empty space below the rows.
const QPoint kBelowRows(120, 170);
} // namespace

// Runs one complete drag per row of the table and compares a one-line report of all that the drop
// may touch: the assignments, the document's materials, the material list, the selection, the undo
// records and the questions asked. A new rule for drops is best added as a row here.
TEST(ZurenderDropZones, TheDropTableMapsTheMaterialAsTheButtonKeysAndSourceSay)
{
    // One drag and its expected report. In the reports "s1>Z" is an assignment to that one path,
    // while "s*>Z" covers all instances of the shared node. "drop 1" says that the drop was
    // accepted, which also holds where a missing menu command or Cancel leaves the document
    // unchanged.
    struct Case
    {
        const char *what;
        // The name of the dragged material. "A" is already in the document and "Z" is not, and
        // this decides whether the names can clash.
        const char *material;
        // A drag from the tree with an existing name asks which material to keep; the same drag
        // from the list uses the document's material without asking.
        int source;
        bool right;
        bool ctrl;
        // Handed to the menu chooser. The left-button rows leave it at 0 and expect "menus 0", as
        // no menu is opened for them.
        unsigned menu;
        ZurenderModelDropZone::Answer answer;
        // The user's selection before the drag. After the drop it has to be back: in the first row
        // "g" is selected, the drag passes to "x", "x" gets the material, and the report again
        // says "selection g".
        std::vector<std::string> selected;
        // The item dropped on. If it belongs to the selection the drag entered with, the whole
        // selection is mapped: with "x" and "g" selected, a drop on "x" gives both "g>Z" and
        // "x>Z".
        const char *over;
        const char *expected;
    } cases[] = {
        {"new material, left",
         "Z",
         kZurenderDragFromList,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_YES,
         {"g"},
         "x",
         "drop 1 [x>Z] materials A,Z list Z selection g undo +1 menus 0 questions 0 undone [] A"},
        {"new material, Ctrl: every instance",
         "Z",
         kZurenderDragFromList,
         false,
         true,
         0,
         ZurenderModelDropZone::eANSWER_YES,
         {},
         "s1",
         "drop 1 [s*>Z] materials A,Z list Z selection  undo +1 menus 0 questions 0 undone [] A"},
        {"right, no command: as before",
         "Z",
         kZurenderDragFromTree,
         true,
         false,
         0,
         ZurenderModelDropZone::eANSWER_YES,
         {"g"},
         "x",
         "drop 1 [] materials A list - selection g undo +0 menus 1 questions 0 undone [] A"},
        {"right, nodes",
         "Z",
         kZurenderDragFromTree,
         true,
         false,
         ZurenderModelDropZone::kMenuByNode,
         ZurenderModelDropZone::eANSWER_YES,
         {},
         "s1",
         "drop 1 [s*>Z] materials A,Z list Z selection  undo +1 menus 1 questions 0 undone [] A"},
        {"right, paths",
         "Z",
         kZurenderDragFromTree,
         true,
         false,
         ZurenderModelDropZone::kMenuByPath,
         ZurenderModelDropZone::eANSWER_YES,
         {},
         "s1",
         "drop 1 [s1>Z] materials A,Z list Z selection  undo +1 menus 1 questions 0 undone [] A"},
        {"archive, name exists, Yes keeps the document's",
         "A",
         kZurenderDragFromTree,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_YES,
         {},
         "x",
         "drop 1 [x>A] materials A list - selection  undo +1 menus 0 questions 1 undone [] A"},
        {"archive, name exists, No adds a second under a free name",
         "A",
         kZurenderDragFromTree,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_NO,
         {},
         "x",
         "drop 1 [x>A 2] materials A,A 2 list A 2 selection  undo +1 menus 0 questions 1 undone [] A"},
        {"archive, name exists, Cancel: as before",
         "A",
         kZurenderDragFromTree,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_CANCEL,
         {"g"},
         "x",
         "drop 1 [] materials A list - selection g undo +0 menus 0 questions 1 undone [] A"},
        {"list, name exists: no question",
         "A",
         kZurenderDragFromList,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_NO,
         {},
         "x",
         "drop 1 [x>A] materials A list - selection  undo +1 menus 0 questions 0 undone [] A"},
        {"over an item already selected: the whole selection",
         "Z",
         kZurenderDragFromList,
         false,
         false,
         0,
         ZurenderModelDropZone::eANSWER_YES,
         {"x", "g"},
         "x",
         "drop 1 [g>Z x>Z] materials A,Z list Z selection x g undo +1 menus 0 questions 0 undone [] A"},
    };
    for (const Case &c : cases) {
        // Each row gets a world of its own, so a material or an undo record from one row cannot
        // alter the next one's report.
        const std::string text = RuleWorld::Run([&c] {
            StartApplication();
            std::string out;
            {
                DropWorld w(c.selected);
                // Menu and answer are set after the world is built, which works because its
                // callbacks read the members only when called.
                w.menu = c.menu;
                w.answer = c.answer;
                // The button and source are set before the first event, as the code that starts a
                // real drag would have left them. The Dragger below must be given the matching Qt
                // button.
                ZurenderSetDragButton(c.right ? kZurenderDragRight : kZurenderDragLeft);
                ZurenderSetDragSource(c.source);
                // The dragged material has a colour of its own and is not the document's object,
                // even where both are called "A". That is the archive case, in which the names
                // agree but the materials are separate.
                _LtEntity *dragged = MaterialEntity(c.material, 0.2, 0.4, 0.6);
                std::unique_ptr<QMimeData> data(DragData(dragged));
                Dragger drag{w.tree->Viewport(), data.get(), c.right ? Qt::RightButton : Qt::LeftButton,
                             c.ctrl ? Qt::ControlModifier : Qt::NoModifier};
                // Taken before the drag enters, so a record made by merely selecting items on the
                // way would show up in the difference.
                const int depth = UndoDepth(w.world);
                // The drag enters over "g" and then moves to the target, so the selection has
                // already changed once or more when the drop has to restore it.
                drag.Enter(w.At("g"));
                drag.Move(w.At(c.over));
                const Qt::DropAction action = drag.Drop(w.At(c.over));
                // The list is searched for "Z" and then "A 2", the two names a drop can add here.
                // A "-" therefore means that nothing new was listed, even if "A" was assigned.
                out += "drop " + std::to_string(action != Qt::IgnoreAction) + " [" + w.world.Assignments() +
                       "] materials " + Materials(w.world) + " list " +
                       (w.list.FindByName("Z")     ? "Z"
                        : w.list.FindByName("A 2") ? "A 2"
                                                   : "-") +
                       " selection " + w.Selection() + " undo +" +
                       std::to_string(UndoDepth(w.world) - depth) + " menus " + std::to_string(w.menus) +
                       " questions " + std::to_string(w.questions);
                // The assignment's undo step takes it back.
                if (UndoDepth(w.world) > depth)
                    w.world.kernel.Undo();
                // One Undo has to remove both the assignment and any material added with it:
                // "[x>Z]" with "A,Z" goes back to "[]" with "A". Rows without a new record skip
                // the Undo, which would otherwise reach past the drop, and print the same ending.
                out += " undone [" + w.world.Assignments() + "] " + Materials(w.world);
                LiEntityDestroy(dragged);
            }
            return out;
        });
        // The row's description is added to a failure, since the reports of several rows look much
        // alike.
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

// A drop where no item is: refused, and the selection the user had comes
// back rather than the item the drag passed over last.
TEST(ZurenderDropZones, ADropOnEmptySpaceIsRefusedAndRestoresTheSelection)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        // Two items are selected and the drag passes over a third, so the report can tell the
        // user's selection from the item last passed over.
        DropWorld w({"g", "h"});
        ZurenderSetDragButton(kZurenderDragLeft);
        ZurenderSetDragSource(kZurenderDragFromList);
        _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
        std::unique_ptr<QMimeData> data(DragData(dragged));
        Dragger drag{w.tree->Viewport(), data.get()};
        drag.Enter(w.At("g"));
        drag.Move(w.At("x"));
        std::string out = "over x: " + w.Selection();
        // Leaving the rows does not end the drag. The zone still holds the saved selection here
        // and has to give it back when the drop is refused.
        drag.Move(kBelowRows);
        const Qt::DropAction action = drag.Drop(kBelowRows);
        // "saved 0" checks that the zone has let go of its saved selection. One left behind could
        // be restored later over a newer selection.
        out += "; drop " + std::to_string(action != Qt::IgnoreAction) + " [" + w.world.Assignments() + "] " +
               Materials(w.world) + " selection " + w.Selection() + " saved " +
               std::to_string(w.zone->GetSavedSelection() != nullptr);
        LiEntityDestroy(dragged);
        return out;
    });
    EXPECT_EQ(text, "over x: x; drop 0 [] A selection g h saved 0");
}

// While the drag moves the item under it is selected; an item of the
// selection the drag entered with brings that whole selection back;
// leaving brings it back too.
TEST(ZurenderDropZones, TheSelectionFollowsTheDragAndComesBackWhenItLeaves)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        // Both "x" and "y" are selected, so that passing over "x" can show the difference between
        // selecting one item and bringing back the pair.
        DropWorld w({"x", "y"});
        ZurenderSetDragButton(kZurenderDragLeft);
        ZurenderSetDragSource(kZurenderDragFromList);
        _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
        std::unique_ptr<QMimeData> data(DragData(dragged));
        Dragger drag{w.tree->Viewport(), data.get()};
        const int depth = UndoDepth(w.world);
        std::string out = "enter " + std::to_string(drag.Enter(w.At("t")));
        // Entering saves what the user had selected. The item first entered over, "t", must not be
        // part of it.
        out += " saved [" + Names(w.world, w.zone->GetSavedSelection()) + "]";
        drag.Move(w.At("g"));
        out += " g: " + w.Selection();
        drag.Move(w.At("x"));
        out += "; x: " + w.Selection();
        drag.Move(w.At("h"));
        out += "; h: " + w.Selection();
        // Over empty space the last item stays selected: the report still says "h" here, and the
        // user's pair comes back only with the leave that follows.
        drag.Move(kBelowRows);
        out += "; nothing: " + w.Selection();
        drag.Leave();
        // The drag has changed the selection several times by now, yet "undo +0" is expected:
        // previews of a drop must not fill the user's undo list.
        out += "; left: " + w.Selection() + " saved " +
               std::to_string(w.zone->GetSavedSelection() != nullptr) + " undo +" +
               std::to_string(UndoDepth(w.world) - depth) + " [" + w.world.Assignments() + "]";
        LiEntityDestroy(dragged);
        return out;
    });
    EXPECT_EQ(text, "enter 1 saved [x y] g: g; x: x y; h: h; nothing: h; left: x y saved 0 undo +0 []");
}

// Data that is not the framework's, the framework's with bytes that do not
// read, a light, and a disabled zone: refused, the selection as it was and
// no material added.
TEST(ZurenderDropZones, ForeignOrDamagedDataAndDisabledZonesAreRefused)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        DropWorld w({"g"});
        ZurenderSetDragButton(kZurenderDragLeft);
        ZurenderSetDragSource(kZurenderDragFromList);
        _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
        std::unique_ptr<QMimeData> good(DragData(dragged));
        QMimeData text;
        text.setText("Z");
        QMimeData damaged;
        // Both of the framework's formats are present but cut to 20 bytes, so a check for the
        // format names alone would accept this data. The zone has to try to read it.
        damaged.setData(LcOleMimeData::kObjectFormat, good->data(LcOleMimeData::kObjectFormat).left(20));
        damaged.setData(LcOleMimeData::kHeaderFormat, good->data(LcOleMimeData::kHeaderFormat).left(20));
        // A light is readable framework data of the wrong kind. It is let in on enter and refused
        // at the drop, and the selection must still come back afterwards.
        _LtEntity *light = LiEntityCreateLight("lamp", LiShaderCreate(0x50008, "point"));
        std::unique_ptr<QMimeData> lightData(DragData(light));
        std::string out;
        // The disabled case uses the undamaged material, so the switch is the one thing that can
        // cause its refusal.
        const struct
        {
            const char *what;
            const QMimeData *data;
            bool enabled;
        } cases[] = {{"text", &text, true},
                     {"damaged", &damaged, true},
                     {"a light", lightData.get(), true},
                     {"disabled", good.get(), false}};
        for (const auto &c : cases) {
            // Set for each case, because the same zone serves all four.
            w.zone->SetEnabled(c.enabled);
            Dragger drag{w.tree->Viewport(), c.data};
            // Move and Drop are sent whatever Enter answered, so a zone that refused the data must
            // also leave the selection alone in the later events.
            const bool entered = drag.Enter(w.At("g"));
            drag.Move(w.At("x"));
            const Qt::DropAction action = drag.Drop(w.At("x"));
            out += std::string(c.what) + ": enter " + std::to_string(entered) + " drop " +
                   std::to_string(action != Qt::IgnoreAction) + " [" + w.world.Assignments() +
                   "] selection " + w.Selection() + "\n";
        }
        LiEntityDestroy(dragged);
        LiEntityDestroy(light);
        // The materials are listed once after all four cases. A "Z" added by any of them would
        // appear here.
        return out + "materials " + Materials(w.world);
    });
    EXPECT_EQ(text, "text: enter 0 drop 0 [] selection g\n"
                    "damaged: enter 0 drop 0 [] selection g\n"
                    "a light: enter 1 drop 0 [] selection g\n"
                    "disabled: enter 0 drop 0 [] selection g\nmaterials A");
}

// Resting on a closed item's expander opens it once the delay has passed
// on the zone's clock; moving off it first, or a tick that comes early,
// leaves it closed. The timer is the zone's: it goes with the zone.
TEST(ZurenderDropZones, TheExpanderOpensAfterTheDelayAndTheTimerGoesWithTheZone)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        DropWorld w({});
        // The zone's clock reads this variable, so the test moves time by adding to it and never
        // waits. The variable goes out of scope before the world does, which is one more reason
        // why the zone is released within the test.
        std::int64_t now = 1000;
        w.zone->SetClock([&now] { return now; });
        ZurenderSetDragButton(kZurenderDragLeft);
        ZurenderSetDragSource(kZurenderDragFromList);
        _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
        std::unique_ptr<QMimeData> data(DragData(dragged));
        Dragger drag{w.tree->Viewport(), data.get()};
        LcOmStateSelectionTreeCtrl *tree = w.tree->Get();
        LcOmWin32TreeCtrl::Item *y = w.tree->ItemOf(w.world.Link("y"));
        const QPoint expander = w.tree->ExpanderPoint(y);
        // Counts the timers by object name under the tree's viewport. Renaming the timer or giving
        // it another parent in the zone would make this count 0.
        auto timers = [&] {
            return std::to_string(tree->viewport()->findChildren<QTimer *>("zurenderExpandTimer").size());
        };
        // A negative x would mean that "y" has no expander, and the rest of the test would then
        // prove nothing.
        std::string out = "expander " + std::to_string(expander.x() >= 0);
        drag.Enter(w.At("g"));
        drag.Move(expander);
        out += " pending " + std::to_string(w.zone->IsExpandPending()) + " timers " + timers();
        now += 499;
        // The handler is called directly instead of running the event loop. It compares times on
        // the zone's clock, so a tick at 1499 for a rest begun at 1000 opens nothing and leaves
        // the expansion pending.
        w.zone->OnExpandTimer();
        out += "; at 499 ms open " + std::to_string(tree->GetItemState_Expanded(y)) + " pending " +
               std::to_string(w.zone->IsExpandPending());
        // Moving again on the same expander must not restart the delay. The rest still counts from
        // 1000, so the single millisecond added next makes it 500 and the item opens.
        drag.Move(expander);
        now += 1;
        w.zone->OnExpandTimer();
        out += "; at 500 ms open " + std::to_string(tree->GetItemState_Expanded(y)) + " pending " +
               std::to_string(w.zone->IsExpandPending());
        // Another closed item, left before its delay.
        tree->Expand(y, LcOmWin32TreeCtrl::eCOLLAPSE);
        // Painted after the collapse, so that the rows are laid out again before the expander's
        // old position is used.
        w.tree->Paint();
        drag.Move(expander);
        now += 200;
        // Leaving for "g" 200 ms into the rest cancels it. The tick comes 400 ms later, 600 ms
        // after the rest began, which would have opened the item had the move not cleared the
        // pending state.
        drag.Move(w.At("g"));
        now += 400;
        w.zone->OnExpandTimer();
        out += "; moved off: open " + std::to_string(tree->GetItemState_Expanded(y)) + " pending " +
               std::to_string(w.zone->IsExpandPending());
        // A timer running when the zone goes goes with it.
        drag.Move(expander);
        out += "; pending again " + std::to_string(w.zone->IsExpandPending()) + " timers " + timers();
        w.zone->Release();
        // Keeps the world's destructor from releasing the zone a second time.
        w.zone = nullptr;
        out += "; zone gone: timers " + timers();
        LiEntityDestroy(dragged);
        return out;
    });
    EXPECT_EQ(text, "expander 1 pending 1 timers 1; at 499 ms open 0 pending 1; at 500 ms open 1 pending 0; "
                    "moved off: open 0 pending 0; pending again 1 timers 1; zone gone: timers 0");
}

// Near the bottom edge the next item scrolls into view, near the top the
// one above.
TEST(ZurenderDropZones, NearAnEdgeTheTreeScrollsOneItem)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        RuleWorld world;
        ShowModel(world);
        // A tree four rows high, so that with Brick open some items lie outside the view and there
        // is something to scroll to. This is why the test does not use DropWorld.
        Tree tree(&world.kernel, 4);
        tree.Expand(world.Link("Brick"));
        ZurenderStateFacade facade;
        facade.m_state = &world.kernel;
        auto *zone = new ZurenderSelectionTreeDropZone(&facade, [&tree] { return tree.Get(); });
        ZurenderSetDragButton(kZurenderDragLeft);
        _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
        std::unique_ptr<QMimeData> data(DragData(dragged));
        Dragger drag{tree.Viewport(), data.get()};
        // Names the first visible row by turning it into a selection. The model's own row has no
        // label and reads "?", so "top ?" means that the tree is scrolled fully up.
        auto top = [&] {
            LcOpSelection items;
            tree.Get()->ItemToSelection(tree.Get()->GetFirstVisibleItem(), &items, nullptr);
            return Names(world, &items);
        };
        const int height = tree.Viewport()->height();
        const int row = tree.Get()->GetRowHeight();
        std::string out = "rows " + std::to_string(height / row) + " top " + top();
        // The rows: the model, Brick, x, y; then s1, g, h, t out of view.
        drag.Enter(QPoint(60, row + row / 2));
        // The last band of a fifteenth of the height, over y's text.
        const int yText = tree.TextPoint(tree.ItemOf(world.Link("y"))).x();
        // The text's x is combined with a y near the edge, so the pointer is in the scrolling band
        // and on the item at once. The view moves by one row, from the model to Brick, and "y",
        // which was under the pointer, is selected.
        drag.Move(QPoint(yText, height - 4));
        tree.Paint();
        out += "; bottom edge: top " + top() + " selection " + Names(world, world.kernel.GetSelection());
        // Worked out after the scroll, as Brick is now the top row. Two pixels from the top is in
        // the upper band, and the model's row comes back.
        const int brickText = tree.TextPoint(tree.ItemOf(world.Link("Brick"))).x();
        drag.Move(QPoint(brickText, 2));
        tree.Paint();
        out += "; top edge: top " + top();
        drag.Leave();
        // Released by hand before the local tree is destroyed, since the zone's function refers to
        // that tree.
        zone->Release();
        LiEntityDestroy(dragged);
        ZurenderSetDragButton(kZurenderDragNone);
        return out;
    });
    EXPECT_EQ(text, "rows 4 top ?; bottom edge: top Brick selection y; top edge: top ?");
}

// A drop whose question lets the zones be rebuilt (a message box runs the
// event loop): the zone that is dropping on is released only once its
// drop has ended, and its drop still assigns.
TEST(ZurenderDropZones, AZoneRebuiltDuringItsOwnDropOutlivesItsHandler)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        DropWorld w({});
        // The world's own zone is given up first. With it alive, the counts below would include a
        // second zone.
        w.zone->Release();
        w.zone = nullptr;
        // The maker is shared by all session views and holds a reference to the local world, so it
        // is cleared before the world goes.
        ZurenderSessionView::SetDropZoneMaker(
            [&w](ZurenderTarnwickDropZone::Kind kind,
                 ZurenderStateFacade *facade) -> ZurenderTarnwickDropZone * {
                // Returning null for the other kinds keeps the live count at one zone per set.
                if (kind != ZurenderTarnwickDropZone::eSELECTION_TREE)
                    return nullptr;
                return new ZurenderSelectionTreeDropZone(facade, [&w] { return w.tree->Get(); });
            });
        std::string out;
        {
            ZurenderSessionView view(&w.facade);
            view.ResetDropZones();
            // The cast holds because the maker above returns this type for the selection tree.
            // After the drop the pointer must not be used, as the zone it names has been released
            // by then.
            auto *first = static_cast<ZurenderSelectionTreeDropZone *>(
                view.GetDropZone(ZurenderTarnwickDropZone::eSELECTION_TREE));
            int asked = 0;
            first->SetMaterialList(&w.list);
            // The rebuild happens inside the zone's own drop, between the question and the use of
            // the answer. If the zone were deleted at once, it would return from this call into a
            // destroyed object.
            first->SetQuestion([&](const std::string &) {
                ++asked;
                view.ResetDropZones();
                return ZurenderModelDropZone::eANSWER_YES;
            });
            ZurenderSetDragButton(kZurenderDragLeft);
            ZurenderSetDragSource(kZurenderDragFromTree);
            // The name "A" from the tree is what makes the zone ask. A new name would assign
            // without a question, and the rebuild would never run.
            _LtEntity *dragged = MaterialEntity("A", 1, 0, 0);
            std::unique_ptr<QMimeData> data(DragData(dragged));
            Dragger drag{w.tree->Viewport(), data.get()};
            drag.Enter(w.At("g"));
            drag.Move(w.At("x"));
            const int before = ZurenderModelDropZone::GetLiveCount();
            const Qt::DropAction action = drag.Drop(w.At("x"));
            // "live 1 then 1" is one zone before and one after, but not the same one: the first
            // has gone with the end of its drop and its replacement is counted. Two afterwards
            // would mean that the old zone was never released.
            out = "asked " + std::to_string(asked) + " drop " + std::to_string(action != Qt::IgnoreAction) +
                  " [" + w.world.Assignments() + "] live " + std::to_string(before) + " then " +
                  std::to_string(ZurenderModelDropZone::GetLiveCount()) + " new zone " +
                  std::to_string(view.GetDropZone(ZurenderTarnwickDropZone::eSELECTION_TREE) != nullptr);
            LiEntityDestroy(dragged);
        }
        ZurenderSessionView::SetDropZoneMaker(nullptr);
        // The view has gone out of scope, so the replacement zone has to be gone as well and the
        // count is 0.
        return out + " after " + std::to_string(ZurenderModelDropZone::GetLiveCount());
    });
    EXPECT_EQ(text, "asked 1 drop 1 [x>A] live 1 then 1 new zone 1 after 0");
}

// The view's zone picks in the review's viewer at the pointer (window rows
// counted from the top, the viewer's from the bottom): over a box drawn in
// the view's upper half the box's item becomes the selection; the same
// column in the lower half, where nothing is drawn, leaves it.
TEST(ZurenderDropZones, TheViewZonePicksTheItemUnderThePointer)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        // The three are ended in the opposite order below, after the inner block has destroyed the
        // viewer and the world that depend on them.
        LcUTime::Initialise();
        LcOaViewer::Initialise();
        LcOaTransform::Initialise();
        std::string out;
        {
            RuleWorld world;
            // Selects something that is not drawn under the pointer, so that keeping it and
            // picking a box give different reports.
            world.Select({"y"});
            LcOaOffscreenViewer viewer;
            if (!viewer.Create(200, 200))
                return std::string("no off-screen viewer: ") + viewer.GetErrorText();
            LcNvNavigator *navigator = viewer.GetNavigator();
            // The camera is changed on a local viewpoint, which then has to be set on the
            // navigator to take effect.
            LcNvViewPoint viewpoint = navigator->GetViewPoint();
            LcNvCamera camera;
            // Looking down on the boxes from below their middle: they fill
            // part of the upper half of the picture.
            camera.SetPosition(LcLPos3f(0, -1.5, 10));
            camera.AlignUp(LcLVec3f(0, 1, 0));
            camera.SetHeightField(0.8);
            camera.SetNear(1);
            camera.SetFar(50);
            viewpoint.SetCamera(camera);
            navigator->SetViewPoint(viewpoint);
            viewer.SetPartition(const_cast<LcOaPartition *>(world.kernel.GetPartition()));
            // The zone finds the viewer through the kernel, so it is attached before the zone is
            // used and the picture is drawn before the first pick.
            world.kernel.SetViewer(&viewer);
            viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
            viewer.DrawPending(4);
            ZurenderStateFacade facade;
            facade.m_state = &world.kernel;
            auto *zone = new ZurenderViewDropZone(&facade);
            // The handlers are called directly, without Qt events. Entering is what saves "y" for
            // the restore at the end.
            zone->DZHDragEnter(QPoint(100, 100));
            auto picked = [&](QPoint p) {
                const LcOaPathLink *link = zone->PickTarget(p.x(), p.y());
                std::string name = link ? "?" : "nothing";
                // The three boxes are reported under one name, as the test asks whether a box was
                // hit and not which of them lies in front.
                for (const char *label : {"g", "h", "t"})
                    if (link == world.Link(label))
                        name = "box";
                return name;
            };
            // The picture is 200 high, so window row 60 is about 140 from the bottom. Handed to
            // the viewer without the conversion, it would be looked up in the empty lower half.
            out += "lower half " + picked(QPoint(100, 150)) + " upper half " + picked(QPoint(100, 60));
            zone->DZHInDragDrop(QPoint(100, 150));
            out += "; over nothing: " + Names(world, world.kernel.GetSelection());
            zone->DZHInDragDrop(QPoint(100, 60));
            const LcOpSelection *selection = world.kernel.GetSelection();
            // A null selection prints -1, which keeps it apart from an empty one. The selected
            // path is compared with a fresh pick at the same point, so the test needs no knowledge
            // of which box it is.
            out += "; over the box: " + std::to_string(selection ? selection->GetNumPaths() : -1) + " " +
                   std::string(selection && selection->GetNumPaths() == 1 &&
                                       selection->GetPath(0) == zone->PickTarget(100, 60)
                                   ? "the picked item"
                                   : "other");
            zone->DZHDragLeave();
            out += "; left: " + Names(world, world.kernel.GetSelection());
            zone->Release();
            // The viewer and kernel refer to each other, so both links are cut before either is
            // destroyed.
            world.kernel.SetViewer(nullptr);
            viewer.SetPartition(nullptr);
            viewer.Destroy();
        }
        LcOaTransform::Terminate();
        LcOaViewer::Terminate();
        LcUTime::Terminate();
        return out;
    });
    EXPECT_EQ(text,
              "lower half nothing upper half box; over nothing: y; over the box: 1 the picked item; left: y");
}

namespace
{
// The review with the sets "one" (x), "two" (g), "three" (h) and more,
// listed by a real selection-sets bar in a main window, and the sets zone
// over the bar's list.
struct SetsWorld
{
    // The argument adds further sets after the first three, for tests that need a list longer than
    // its window. Rows follow the order of adding: "one" is row 0, "two" row 1 and "three" row 2.
    explicit SetsWorld(int more = 0)
    {
        LcOmBasicString::Initialise();
        LcOmSelectionSetBar::Initialise();
        world.AddMaterials({"A"});
        world.AddSet("one", {"x"});
        world.AddSet("two", {"g"});
        world.AddSet("three", {"h"});
        for (int i = 0; i < more; ++i)
            world.AddSet(("more " + std::to_string(i)).c_str(), {"t"});
        // Small, as the tree in DropZoneTestKit.h is.
        frame.resize(160, 180);
        // The bar's class is initialised before the first bar is made, and the bar is shown in the
        // frame before it is connected to the kernel and its list is filled.
        bar = std::make_unique<LcOmSelectionSetBar>();
        bar->Create("Sets", &frame, QSize(150, 120), 1, 0, LcOmSelectionSetBar::kBarId, 0);
        frame.addDockWidget(Qt::RightDockWidgetArea, bar.get());
        frame.show();
        bar->Init(&world.kernel);
        // No scroll bar drawn: a test child has the parent's painting
        // threads without the threads behind them, and the raster engine
        // hands a tall bar's fills to them (the list scrolls all the same).
        bar->GetList()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Several rounds, since handling one event can post another, and the row rectangles are of
        // use only once the layout has settled.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        facade.m_state = &world.kernel;
        zone = new ZurenderSelectionSetsDropZone(&facade, bar.get());
        // No material list is attached, so a drop here changes the document alone.
        zone->SetMaterialList(nullptr);
    }
    ~SetsWorld()
    {
        // The zone holds a plain pointer to the bar and goes first. The bar is then deleted here
        // and not with the members, because Terminate for its class follows in this same body.
        zone->Release();
        bar.reset();
        LcOmSelectionSetBar::Terminate();
        LcOmBasicString::Terminate();
        ZurenderSetDragButton(kZurenderDragNone);
        ZurenderSetDragSource(kZurenderDragNone);
    }
    LcOmListCtrl *List() const { return bar->GetList(); }
    // The middle of a row. A row scrolled out of view gives a point outside the viewport, which is
    // no use for a drag event.
    QPoint Row(int row) const { return List()->GetItemRect(row).center(); }
    std::string Rows() const
    {
        std::string out;
        for (int row : List()->GetSelectedItems())
            out += (out.empty() ? "" : ",") + std::to_string(row);
        return out;
    }
    // Sets the state of all rows, so rows marked earlier are cleared as well. The events are then
    // run so that the review's selection has followed the list before a test reads it.
    void Mark(std::vector<int> rows)
    {
        for (int row = 0; row < List()->GetItemCount(); ++row)
            List()->SetItemSelected(row, std::find(rows.begin(), rows.end(), row) != rows.end());
        QApplication::processEvents();
    }

    RuleWorld world;
    QMainWindow frame;
    std::unique_ptr<LcOmSelectionSetBar> bar;
    ZurenderStateFacade facade;
    ZurenderSelectionSetsDropZone *zone = nullptr;
};
} // namespace

// Over the set list: the set under the pointer becomes the current one; a
// set of the marked ones the drag entered with brings all of them back;
// leaving marks the user's sets again; a drop maps the material to the
// set's items.
TEST(ZurenderDropZones, OverTheSetListTheSetUnderThePointerIsTheSelection)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        std::string out;
        {
            SetsWorld w;
            // Marks "one" and "three", which makes the review's selection "x" and "h" and leaves
            // "two" free as a set outside the marked ones.
            w.Mark({0, 2});
            out += "marked " + w.Rows() + " review " + Names(w.world, w.world.kernel.GetSelection());
            ZurenderSetDragButton(kZurenderDragLeft);
            ZurenderSetDragSource(kZurenderDragFromList);
            _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
            std::unique_ptr<QMimeData> data(DragData(dragged));
            Dragger drag{w.List()->viewport(), data.get()};
            const int depth = UndoDepth(w.world);
            drag.Enter(w.Row(1));
            drag.Move(w.Row(1));
            out += "; over two: " + w.Rows() + " review " + Names(w.world, w.world.kernel.GetSelection());
            // Row 0 was marked when the drag entered, so both rows 0 and 2 return, not row 0
            // alone.
            drag.Move(w.Row(0));
            out += "; over one: " + w.Rows();
            drag.Leave();
            out += "; left: " + w.Rows() + " review " + Names(w.world, w.world.kernel.GetSelection()) +
                   " saved " + std::to_string(w.zone->GetSavedRows() != nullptr) + " undo +" +
                   std::to_string(UndoDepth(w.world) - depth);
            w.Mark({0});
            // Taken again after the new marking, so the expected single record is the drop's own.
            const int marked = UndoDepth(w.world);
            drag.Enter(w.Row(1));
            drag.Move(w.Row(1));
            const Qt::DropAction action = drag.Drop(w.Row(1));
            // The material goes to "g", the item of the set dropped on, while the marking returns
            // to row 0, the user's own.
            out += "; drop on two " + std::to_string(action != Qt::IgnoreAction) + " [" +
                   w.world.Assignments() + "] rows " + w.Rows() + " undo +" +
                   std::to_string(UndoDepth(w.world) - marked);
            w.world.kernel.Undo();
            out += " undone [" + w.world.Assignments() + "]";
            LiEntityDestroy(dragged);
        }
        return out;
    });
    EXPECT_EQ(
        text,
        "marked 0,2 review x h; over two: 1 review g; over one: 0,2; left: 0,2 review x h saved 0 undo +0; "
        "drop on two 1 [g>Z] rows 0 undo +1 undone []");
}

// Near the bottom edge of the list the next set scrolls into view.
TEST(ZurenderDropZones, NearTheSetListsBottomEdgeTheNextSetScrollsIntoView)
{
    const std::string text = RuleWorld::Run([] {
        StartApplication();
        std::string out;
        {
            // Gives 33 sets, far more than the small list can show, so a row after the last
            // visible one exists.
            SetsWorld w(30);
            LcOmListCtrl *list = w.List();
            ZurenderSetDragButton(kZurenderDragLeft);
            _LtEntity *dragged = MaterialEntity("Z", 1, 0, 0);
            std::unique_ptr<QMimeData> data(DragData(dragged));
            Dragger drag{list->viewport(), data.get()};
            const int height = list->viewport()->height();
            // The row under the lower edge, found by a hit test so that the test does not depend
            // on the font or row height.
            const int last = list->HitTest(QPoint(10, height - 2));
            out += "last shown " + std::to_string(last >= 0) + " next hidden " +
                   std::to_string(!list->viewport()->rect().contains(list->GetItemRect(last + 1)));
            // Entering at half height keeps clear of the edges, so the scroll comes from the move
            // that follows.
            drag.Enter(QPoint(10, height / 2));
            drag.Move(QPoint(10, height - 2));
            QApplication::processEvents();
            // The row's whole rectangle has to lie in the viewport. A row that shows just its
            // upper part does not pass.
            out += "; after the edge: next shown " +
                   std::to_string(list->viewport()->rect().contains(list->GetItemRect(last + 1)));
            drag.Leave();
            LiEntityDestroy(dragged);
        }
        return out;
    });
    EXPECT_EQ(text, "last shown 1 next hidden 1; after the edge: next shown 1");
}
