// The base window mixin: upward messages from the window's controls reach
// the handler of the framework object that owns the window, unless the
// window keeps them; the entity and selection are copies the window owns;
// a splitter message moves the split of the window's layout.
#include "FwTestSupport.h"

#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcBaseWnd.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcSplitWnd.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "Dialogs/LcYesToAllDialog.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A container window: a QWidget that carries the mixin.
class ContainerWnd : public QWidget, public LcBaseWnd
{
public:
    explicit ContainerWnd(unsigned long long style, QWidget *parent = nullptr)
        : QWidget(parent), LcBaseWnd(style, 2)
    {}
    QWidget *Window() override { return this; }

protected:
    // Framework messages arrive as Qt events. The mixin translates the record into a handler call,
    // and the result is written back into the event, where the sender can read it. Returning true
    // ends the event here; other events keep QWidget's treatment.
    bool event(QEvent *e) override
    {
        if (e->type() == LcFwMessageEvent::MessageType()) {
            LcResourceScope scope;
            auto *message = static_cast<LcFwMessageEvent *>(e);
            message->SetResult(LFM_MsgMapTranslate(message->Record(), message->Id()));
            return true;
        }
        return QWidget::event(e);
    }
};

// A container widget whose handler records the messages it is handed.
class ContainerWidget : public LcWidget, public LcHandler
{
public:
    // Both operators go to LcHandler as a pair, so a block is released by the class that allocated
    // it, although there are two bases.
    static void *operator new(std::size_t size) { return LcHandler::operator new(size); }
    static void operator delete(void *block) { LcHandler::operator delete(block); }

    ContainerWidget() : LcWidget(12, true) {}
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    // Records first and then runs the handler's own dispatch, so the defaults still take effect;
    // the attached child in the first test depends on that.
    unsigned ProcessMessage(unsigned id, void *a, void *b, void *c) override
    {
        ids.push_back(id);
        return LcHandler::ProcessMessage(id, a, b, c);
    }
    // Does not call the base method, so a selection ends here and is not passed on to the outer
    // window. DefaultWidget below leaves the default in place and shows the other behaviour.
    unsigned OnSelectEntity(_LtEntity *entity, void *) override
    {
        selected.push_back(entity);
        return 0;
    }
    std::vector<unsigned> ids;
    std::vector<_LtEntity *> selected;
};

// Builds the chain outer, window, child and makes widget the owner of the middle window. A message
// sent upward from child meets window first, and from there either widget's handler or outer.
struct Container
{
    explicit Container(unsigned long long style)
    {
        window = new ContainerWnd(style, &outer);
        child = new RecordingWnd(window);
        widget.SetWindow(window);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(LfApp()->AddWidget(&widget), 0u);
    }
    // The handle outlives the windows, whose destruction looks it up.
    ContainerWidget widget;
    // Declared after widget and therefore destroyed before it, taking window and child along as
    // its Qt children. Swapping the two members would reverse that order.
    RecordingWnd outer;
    ContainerWnd *window;
    RecordingWnd *child;
};
} // namespace

TEST_F(FwTest, UpwardMessagesReachTheOwnersHandlerUnlessKept)
{
    _LtEntity *entity = LiEntityCreateDirectory("picked", nullptr);
    for (unsigned long long style : {0ull, LcBaseWnd::kKeepUpwardMessages}) {
        Container s(style);
        // The outer window answers what reaches it with 5.
        s.outer.answer = 5;
        // The return value tells who answered: 0 comes from the handler, 5 from the outer window.
        const unsigned selected = LfSendEntityMsgToParent(s.child, LcFwId::LFM_UpdateSelectEntity, nullptr,
                                                          entity, nullptr, nullptr, 0);
        // Made anew in each pass, because the first pass leaves it attached under entity and the
        // second leaves it without a parent.
        _LtEntity *child = LiEntityCreateDirectory("added", nullptr);
        const unsigned added =
            LfSendGenMsgToParent(s.child, LcFwId::LFM_UpdateAddEntity, entity, child, nullptr, 0);
        if (style == 0) {
            EXPECT_EQ(selected, 0u);
            EXPECT_EQ(added, 0u);
            // The handler's default attached it.
            EXPECT_EQ(LfEntityParent(child), entity);
            EXPECT_EQ(s.widget.ids,
                      (std::vector<unsigned>{LcFwId::LFM_UpdateSelectEntity, LcFwId::LFM_UpdateAddEntity}));
            EXPECT_EQ(s.widget.selected, std::vector<_LtEntity *>{entity});
            EXPECT_EQ(s.outer.Count(LcFwId::LFM_UpdateSelectEntity), 0);
            EXPECT_EQ(s.widget.GetHandledWindow(), s.window);
        } else {
            // Kept: the handler sees nothing and the messages climb on.
            EXPECT_TRUE(s.widget.ids.empty());
            EXPECT_EQ(selected, 5u);
            EXPECT_EQ(s.outer.Count(LcFwId::LFM_UpdateSelectEntity), 1);
            EXPECT_EQ(s.outer.entities, std::vector<_LtEntity *>{entity});
            EXPECT_EQ(LfEntityParent(child), nullptr);
            // Nothing attached it in this pass, so it does not hang under entity and needs its own
            // destroy.
            LiEntityDestroy(child);
        }
    }
    LiEntityDestroy(entity);
}

// kCheckOff and kCheckOn are switches the window handles itself; another value is a real change
// report, which goes to the handler and also marks the entity as changeable.
TEST_F(FwTest, TheChangeCheckSwitchesStayWithTheWindow)
{
    Container s(0);
    EXPECT_EQ(s.window->IsEntityCheckOn(), 1);
    EXPECT_EQ(s.window->LFM_UpdateEntityChanged(nullptr, LcBaseWnd::kCheckOff), 0u);
    EXPECT_EQ(s.window->IsEntityCheckOn(), 0);
    EXPECT_EQ(s.window->LFM_UpdateEntityChanged(nullptr, LcBaseWnd::kCheckOn), 0u);
    EXPECT_EQ(s.window->IsEntityCheckOn(), 1);
    // Checked before the next report, since that one does reach the handler.
    EXPECT_TRUE(s.widget.ids.empty());
    EXPECT_EQ(s.window->CouldEntityBeChanged(), 0);
    // 0x20 is neither switch, so it takes the other path: the flag goes from 0 to 1 and the
    // handler records one message.
    EXPECT_EQ(s.window->LFM_UpdateEntityChanged(nullptr, 0x20), 0u);
    EXPECT_EQ(s.window->CouldEntityBeChanged(), 1);
    EXPECT_EQ(s.widget.ids, std::vector<unsigned>{LcFwId::LFM_UpdateEntityChanged});
}

TEST_F(FwTest, EntityAndSelectionAreTheWindowsOwnCopies)
{
    Container s(0);
    _LtEntity *a = LiEntityCreateDirectory("a", nullptr);
    _LtEntity *b = LiEntityCreateDirectory("b", nullptr);
    // The links live on this function's stack and form the list a, b. The window copies the links
    // but not the entities, so its nodes have other addresses and still point at the same a and b.
    _LtEntityRef tail{b, nullptr}, chain{a, &tail};
    _LtEntityRef *shown = s.window->SetEntity(&chain);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, &chain);
    EXPECT_EQ(shown->entity, a);
    ASSERT_NE(shown->next, nullptr);
    EXPECT_EQ(shown->next->entity, b);
    ASSERT_NE(s.window->GetSelectedEntity(), nullptr);
    // The selection starts as a second copy of the chain, separate from the shown one. That is why
    // it can be replaced below without disturbing what the window shows.
    EXPECT_NE(s.window->GetSelectedEntity(), shown);
    EXPECT_EQ(s.window->GetSelectedEntity()->entity, a);
    s.window->SetSelectedEntity(b);
    EXPECT_EQ(s.window->GetSelectedEntity()->entity, b);
    // Selecting a single entity replaces the whole selected chain, not just its first link.
    EXPECT_EQ(s.window->GetSelectedEntity()->next, nullptr);
    EXPECT_EQ(s.window->GetEntity(), shown);
    // The cast picks the overload for an entity, as a bare null would also fit the one for a
    // chain. Setting nothing clears the selection along with the entity.
    s.window->SetEntity(static_cast<_LtEntity *>(nullptr));
    EXPECT_EQ(s.window->GetEntity(), nullptr);
    EXPECT_EQ(s.window->GetSelectedEntity(), nullptr);
    LiEntityDestroy(a);
    LiEntityDestroy(b);
}

TEST_F(FwTest, ASplitterMessageMovesTheSplitAndRedraws)
{
    Container s(LcWndMgr::kFractions);
    s.window->resize(400, 300);
    // Runs before the layout is fetched and before the widgets are added to it.
    ASSERT_EQ(s.window->InitBase(), 0u);
    LcWndMgr *layout = s.window->GetWndMgr();
    ASSERT_NE(layout, nullptr);
    LcWidget left(11), right(11);
    left.SetWindow(new QWidget(s.window));
    right.SetWindow(new QWidget(s.window));
    left.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
    right.SetStyle(LcWndMgr::kWidgetShown);
    ASSERT_EQ(layout->AddWidget(&left, nullptr, 0, 0.0), 0u);
    // Right is placed relative to left, and the split between them is looked up through right
    // further down.
    ASSERT_EQ(layout->AddWidget(&right, &left, 0x2, 0.0), 0u);
    // An inactive window does not lay out.
    left.GetWindow()->setGeometry(5, 5, 5, 5);
    s.window->ReDraw(0);
    // The odd rectangle is a marker: had the inactive window laid out its widgets, it would have
    // been overwritten.
    EXPECT_EQ(left.GetWindow()->geometry(), QRect(5, 5, 5, 5));
    s.window->ActiveSet(1);
    s.window->ReDraw(0);
    // The split falls at half of 400, which is 200, and one pixel of gap leaves left 199 wide.
    ASSERT_EQ(left.GetWindow()->geometry(), QRect(0, 0, 199, 300));
    // The bar posts its drag; the window moves the split by it.
    LcSplitWnd *bar = layout->GetSplitter(&right);
    ASSERT_NE(bar, nullptr);
    // Both numbers travel as pointers: first the bar's id, which tells the window which split to
    // move, then the drag in pixels. The drag is relative, so 40 moves the split from 200 to 240.
    ASSERT_EQ(LfSendGenMsgToParent(bar, LcSplitWnd::kSplitterMessage,
                                   reinterpret_cast<void *>(std::uintptr_t(bar->GetSplitterId())),
                                   reinterpret_cast<void *>(std::intptr_t(40)), nullptr, 0),
              0u);
    EXPECT_DOUBLE_EQ(layout->GetSplitPosition(&right), 240.0 / 400);
    // The layout has already been redone when the send returns: 240 less the gap of 1 is 239.
    EXPECT_EQ(left.GetWindow()->geometry(), QRect(0, 0, 239, 300));
    // The window deals with splitter messages itself, so its handler hears nothing of the drag.
    EXPECT_TRUE(s.widget.ids.empty());
    // The bar's width control sets the gap.
    EXPECT_EQ(s.window->LFM_ModifyControl(LcBaseMgr::kSplitterWidthControl, reinterpret_cast<void *>(8), 0),
              0u);
    // A bar width of 8 gives a gap of 4. The split stays at 240, so left shrinks to 236, again
    // without a separate ReDraw call.
    EXPECT_EQ(layout->GetGap(), 4);
    EXPECT_EQ(left.GetWindow()->geometry(), QRect(0, 0, 236, 300));
}

namespace
{
// A container widget with the handler's defaults; when told of a set
// entity, its owner sends another entity straight back down.
class DefaultWidget : public LcWidget, public LcHandler
{
public:
    static void *operator new(std::size_t size) { return LcHandler::operator new(size); }
    static void operator delete(void *block) { LcHandler::operator delete(block); }
    DefaultWidget() : LcWidget(12, true) {}
    // Apart from these two getters no handler method is overridden, so messages run through
    // LcHandler's defaults, including the step that passes them on to the owner.
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
};

// Plays the owner above the container. Its answer to a set entity is sent from inside the
// handler's forwarding call, which is the moment at which the handler has to ignore messages
// coming back down.
class EchoingOwner : public RecordingWnd
{
public:
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override
    {
        received.push_back(LcFwId::LFM_UpdateSetEntity);
        // Without an echo entity this is a plain recorder, so the tests that do not set one see no
        // message sent back.
        if (echo && inner)
            LfSendEntityMsgToWindow(inner, LcFwId::LFM_SetEntity, nullptr, echo,
                                    reinterpret_cast<void *>(std::uintptr_t(1)), nullptr, 0);
        (void)chain;
        (void)context;
        return 0;
    }
    // Both pointers are borrowed: the test owns the echo entity, and DefaultContainer fills in
    // inner.
    _LtEntity *echo = nullptr;
    QWidget *inner = nullptr;
};

// Records the control changes that reach it.
class ControlRecorder : public RecordingWnd
{
public:
    explicit ControlRecorder(QWidget *parent) : RecordingWnd(parent) {}
    // The base method still runs with the same arguments, so recording does not change how the
    // control is handled or passed on.
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        controls.push_back({id, value});
        return RecordingWnd::LFM_ModifyControl(id, value, children);
    }
    std::vector<std::pair<unsigned, void *>> controls;
};

// Like Container, but with a grandchild, a handler that keeps its defaults and windows that are
// active. The grandchild shows whether a message travels further than one level.
struct DefaultContainer
{
    DefaultContainer()
    {
        window = new ContainerWnd(0, &outer);
        child = new ControlRecorder(window);
        grandchild = new ControlRecorder(child);
        widget.SetWindow(window);
        EXPECT_EQ(LfApp()->AddWidget(&widget), 0u);
        // SetUp comes after the widget has its window and is known to the application.
        EXPECT_EQ(widget.SetUp(window), 0u);
        // An inactive window ignores selections, so without this the messages sent from child
        // would have no effect.
        window->ActiveSet(1);
        child->ActiveSet(1);
        outer.inner = window;
    }
    // First member again, so that it is destroyed after outer and the windows below it.
    DefaultWidget widget;
    EchoingOwner outer;
    ContainerWnd *window;
    ControlRecorder *child;
    ControlRecorder *grandchild;
};
} // namespace

TEST_F(FwTest, SelectingRecordsTellsTheChildrenAndTheOwner)
{
    _LtEntity *a = LiEntityCreateDirectory("a", nullptr);
    _LtEntity *b = LiEntityCreateDirectory("b", nullptr);
    DefaultContainer c;
    // Just its address matters: it is sent along as the control that made the selection, and
    // GetSelectWindow must give the same pointer back.
    int control = 0;
    ASSERT_EQ(
        LfSendEntityMsgToParent(c.child, LcFwId::LFM_UpdateSelectEntity, nullptr, a, &control, nullptr, 0),
        0u);
    ASSERT_NE(c.window->GetSelectedEntity(), nullptr);
    EXPECT_EQ(c.window->GetSelectedEntity()->entity, a);
    EXPECT_EQ(c.window->GetSelectWindow(), &control);
    EXPECT_EQ(c.child->Count(LcFwId::LFM_SelectEntity), 1);
    EXPECT_EQ(c.grandchild->Count(LcFwId::LFM_SelectEntity), 1); // passed on by the child
    EXPECT_EQ(c.outer.Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(c.outer.entities, std::vector<_LtEntity *>{a});
    // The forwarding mark is down again once the send has returned; while it is up, a set entity
    // from the owner is dropped.
    EXPECT_EQ(c.widget.IsForwarding(), 0);
    // A chain arrives whole.
    _LtEntityRef tail{b, nullptr}, chain{a, &tail};
    // A chain goes in the third argument with the entity left null, the reverse of the call above.
    ASSERT_EQ(LfSendEntityMsgToParent(c.child, LcFwId::LFM_UpdateSelectEntity, &chain, nullptr, nullptr,
                                      nullptr, 0),
              0u);
    // The recorder keeps the entities of the latest message, so this is a, b and not a, a, b.
    EXPECT_EQ(c.outer.entities, (std::vector<_LtEntity *>{a, b}));
    ASSERT_NE(c.window->GetSelectedEntity()->next, nullptr);
    // An inactive window does nothing with a selection.
    c.window->ActiveSet(0);
    ASSERT_EQ(
        LfSendEntityMsgToParent(c.child, LcFwId::LFM_UpdateSelectEntity, nullptr, b, nullptr, nullptr, 0),
        0u);
    // The count stays at the two earlier selections. The send still returns 0, so the result alone
    // does not show that the message was ignored.
    EXPECT_EQ(c.outer.Count(LcFwId::LFM_UpdateSelectEntity), 2);
    LiEntityDestroy(a);
    LiEntityDestroy(b);
}

// The path is child, handler, window, outer, and from there back down to window with the other
// entity. If the handler took that last message, the window would end up showing an entity the
// child never sent.
TEST_F(FwTest, ASetEntityComingBackFromTheOwnerIsIgnored)
{
    _LtEntity *a = LiEntityCreateDirectory("a", nullptr);
    _LtEntity *other = LiEntityCreateDirectory("other", nullptr);
    DefaultContainer c;
    c.outer.echo = other;
    ASSERT_EQ(LfSendEntityMsgToParent(c.child, LcFwId::LFM_UpdateSetEntity, nullptr, a, nullptr, nullptr, 0),
              0u);
    EXPECT_EQ(c.outer.Count(LcFwId::LFM_UpdateSetEntity), 1);
    ASSERT_NE(c.window->GetEntity(), nullptr);
    EXPECT_EQ(c.window->GetEntity()->entity, a);
    // One message means the child was told of a and not of the echoed entity.
    EXPECT_EQ(c.child->Count(LcFwId::LFM_SetEntity), 1);
    // Outside the forwarding the same message is taken.
    LfSendEntityMsgToWindow(c.window, LcFwId::LFM_SetEntity, nullptr, other,
                            reinterpret_cast<void *>(std::uintptr_t(1)), nullptr, 0);
    // This time the message starts from outside, with no forwarding under way, so the window
    // accepts it.
    EXPECT_EQ(c.window->GetEntity()->entity, other);
    LiEntityDestroy(a);
    LiEntityDestroy(other);
}

TEST_F(FwTest, FilterAndViewModeReachEveryDescendant)
{
    DefaultContainer c;
    // The mask is the number 5 in pointer form, the all-kinds value, and not the address of a
    // mask.
    _LtEntityMask *const mask = reinterpret_cast<_LtEntityMask *>(5);
    EXPECT_EQ(c.widget.OnEntityFilter(mask), 0u);
    EXPECT_EQ(c.widget.OnEntityViewMode(6), 0u);
    EXPECT_EQ(c.window->GetEntityViewMode(), 6u);
    // The filter travels as control 0x10002 and the view mode as 0x10006, in the order of the two
    // calls, with the value itself in the pointer.
    const std::vector<std::pair<unsigned, void *>> expected{{0x10002u, mask},
                                                            {0x10006u, reinterpret_cast<void *>(6)}};
    EXPECT_EQ(c.child->controls, expected);
    EXPECT_EQ(c.grandchild->controls, expected);
    // A handler whose window has no mixin does nothing.
    RecordingWnd plain;
    DefaultWidget handler;
    handler.SetWindow(&plain);
    ASSERT_EQ(LfApp()->AddWidget(&handler), 0u);
    ASSERT_EQ(handler.SetUp(&plain), 0u);
    EXPECT_EQ(handler.OnEntityViewMode(2), 0u);
    // Setting an entity reports 2 when there is no mixin to hold it, whereas the view mode above
    // reports 0.
    EXPECT_EQ(handler.OnSetEntity(static_cast<_LtEntity *>(nullptr), nullptr), 2u);
    EXPECT_TRUE(plain.received.empty());
}

namespace
{
// Makes what the framework's defaults make and remembers it; answers
// null for materials when told to, as a cancelled request would.
class MakingHost : public RecordingCallBack
{
public:
    // Calls LcCallBackHandler directly for a real material and keeps the pointer, so the test can
    // later ask whether that entity was attached or destroyed. A cancelled request also resets
    // made.
    _LtEntity *NewMaterial(void *parent) override
    {
        made = cancel ? nullptr : LcCallBackHandler::NewMaterial(parent);
        return made;
    }
    // Makes nothing and just counts, as the test expects that no light is asked for.
    _LtEntity *NewLight(void *) override
    {
        ++lights;
        return nullptr;
    }
    _LtEntity *made = nullptr;
    bool cancel = false;
    int lights = 0;
};
} // namespace

TEST_F(FwTest, NewEntitiesTakeTheFirstKindAndAttachOrGo)
{
    MakingHost host;
    LfApp()->SetCallBackHandler(&host);
    DefaultContainer c;
    // Kind 3 is the material, 7 the light and 1 the directory. Material comes first in the pair,
    // and that is the kind expected to be made.
    const LtNat32 materialAndLight[] = {3, 7}, directories = 1, materials = 3;
    _LtEntityMask *const empty = reinterpret_cast<_LtEntityMask *>(1);
    _LtEntityMask *both = LiEntityMaskOperation(empty, 0, 2, materialAndLight);
    // The mask given to a directory limits what it accepts: this one takes materials, the next one
    // takes directories alone and so must refuse a material.
    _LtEntity *folder = LiEntityCreateDirectory("materials", LiEntityMaskOperation(empty, 0, 1, &materials));
    _LtEntity *onlyFolders =
        LiEntityCreateDirectory("folders", LiEntityMaskOperation(empty, 0, 1, &directories));

    // Material and light: a material, attached under the parent.
    EXPECT_EQ(c.widget.OnNew(folder, both, nullptr), 0u);
    ASSERT_NE(host.made, nullptr);
    EXPECT_EQ(host.lights, 0);
    EXPECT_TRUE(LiEntityIsType(host.made, 3));
    EXPECT_EQ(LfEntityGetChildOfType(folder, 3), host.made);

    // A parent that refuses it: the new material is destroyed.
    const unsigned refused = c.widget.OnNew(onlyFolders, both, nullptr);
    // Bit 2 marks the failure. The cancelled request further down returns 0x40000000, which does
    // not have that bit.
    EXPECT_NE(refused & 2, 0u);
    LtData name{};
    // Reading the name of an entity that is gone fails with bit 2, which is how these tests
    // recognise a destroyed entity.
    EXPECT_NE(LiEntityGetVariable(host.made, 0x8001, &name) & 2, 0u);
    EXPECT_EQ(LfEntityGetChildOfType(onlyFolders, 3), nullptr);

    // A cancelled request is nothing to do, not an out-of-memory failure.
    host.cancel = true;
    // Taken beforehand, so that the comparison shows the cancelled request added no notice to
    // those already there.
    const std::size_t notices = host.notices.size();
    EXPECT_EQ(c.widget.OnNew(folder, both, nullptr), 0x40000000u);
    EXPECT_EQ(host.notices.size(), notices);
    // The all-kinds mask makes nothing.
    host.cancel = false;
    // Cleared so that a pointer found here afterwards could come from the next call alone.
    host.made = nullptr;
    EXPECT_EQ(c.widget.OnNew(folder, reinterpret_cast<_LtEntityMask *>(5), nullptr), 0u);
    EXPECT_EQ(host.made, nullptr);
    // The host is local to this test, so the application gets the fixture's handler back before
    // the host goes out of scope.
    LfApp()->SetCallBackHandler(&m_callBack);
    LiEntityDestroy(folder);
    LiEntityDestroy(onlyFolders);
}

namespace
{
// Answers every yes-to-all question that opens with one button, counting
// them; it runs from the question's own event loop.
struct Answerer
{
    explicit Answerer(int button) : button(button)
    {
        timer.setInterval(0);
        // A question blocks its caller in a nested event loop, and the timer keeps firing inside
        // that loop, which lets the test press a button from there. The lambda holds this, so the
        // object has to stay where it was built.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<LcYesToAllDialog *>(QApplication::activeModalWidget());
            // The timer also fires when no question is open, or another modal window is; such
            // ticks are not counted.
            if (!dialog)
                return;
            ++asked;
            (this->button == LcYesToAllDialog::kYesToAll ? dialog->YesToAllButton()
             : this->button == LcYesToAllDialog::kYes    ? dialog->YesButton()
                                                         : dialog->NoButton())
                ->click();
        });
        timer.start();
    }
    int button;
    int asked = 0;
    QTimer timer;
};
} // namespace

// Yes to all answers for the rest of the chain, so three entities cost one question. Plain Yes and
// No apply to one entity each and are asked three times.
TEST_F(FwTest, DeletingAChainAsksPerEntityUntilYesToAll)
{
    struct Case
    {
        int button;
        int asked;
        bool deleted;
    };
    const Case cases[] = {
        {LcYesToAllDialog::kYesToAll, 1, true},
        {LcYesToAllDialog::kYes, 3, true},
        {LcYesToAllDialog::kNo, 3, false},
    };
    for (const Case &c : cases) {
        DefaultContainer container;
        _LtEntity *e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = LiEntityCreateDirectory(("node " + std::to_string(i)).c_str(), nullptr);
        // Built from the end, because each link needs the address of the one after it.
        _LtEntityRef third{e[2], nullptr}, second{e[1], &third}, chain{e[0], &second};
        // Shows the first entity, so that its deletion has to reach the window as well.
        container.window->SetEntity(e[0]);
        // Has to exist before the delete call, which does not return until its questions are
        // answered.
        Answerer answerer(c.button);
        // A chain reports 0 even when every question was answered No; deleting a single entity
        // reports 2 in that case.
        EXPECT_EQ(container.widget.OnDeleteEntity(&chain), 0u) << c.button;
        EXPECT_EQ(answerer.asked, c.asked) << c.button;
        for (_LtEntity *entity : e) {
            LtData name{};
            EXPECT_EQ((LiEntityGetVariable(entity, 0x8001, &name) & 2) != 0, c.deleted) << c.button;
        }
        // The window no longer shows an entity that went.
        EXPECT_EQ(container.window->GetEntity() == nullptr, c.deleted);
        // Entities that survived are still the test's to destroy; the others are already gone.
        if (!c.deleted)
            for (_LtEntity *entity : e)
                LiEntityDestroy(entity);
    }
}

namespace
{
// Answers each message-box question in turn from a list of buttons,
// recording the questions' texts.
struct BoxAnswerer
{
    // Takes a list because one deletion can ask two questions that need different answers, for
    // example Yes and then No.
    explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> buttons) : buttons(std::move(buttons))
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = dynamic_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The second condition keeps the index inside the list: once the answers are used up,
            // a further question is not touched.
            if (!box || next >= this->buttons.size())
                return;
            // The text is copied before the click, which closes the box.
            texts.push_back(box->text().toStdString());
            box->button(this->buttons[next++])->click();
        });
        timer.start();
    }
    std::vector<QMessageBox::StandardButton> buttons;
    // Moves on with each answer, so it also counts the questions that were answered.
    std::size_t next = 0;
    std::vector<std::string> texts;
    QTimer timer;
};

// TestShift is a plain function without an object, so the state it reports has to be global.
bool g_shift = false;
bool TestShift()
{
    return g_shift;
}

// Holds the Shift query for a test, and lets it go.
struct ShiftHeld
{
    explicit ShiftHeld(bool held)
    {
        // The flag is set before the query is installed, so the query never answers with the value
        // of an earlier test.
        g_shift = held;
        LcHandler::SetShiftQuery(TestShift);
    }
    // Resets the query even when an assertion leaves the test early, since the destructor still
    // runs.
    ~ShiftHeld() { LcHandler::SetShiftQuery(nullptr); }
};

// Asks for the name and looks at bit 2 of the status, which is set once the entity has been
// destroyed. The name itself is not used.
bool Gone(_LtEntity *entity)
{
    LtData name{};
    return (LiEntityGetVariable(entity, 0x8001, &name) & 2) != 0;
}
} // namespace

TEST_F(FwTest, DeletingOneEntityAsksOnceAndAgainWhenItIsUsedElsewhere)
{
    using B = QMessageBox::StandardButton;
    struct Case
    {
        bool shift;
        bool used;
        std::vector<B> answers;
        int asked;
        unsigned result;
        bool deleted;
    };
    // The result is 0 when the entity was deleted and 2 when a question was declined, be it the
    // first or the second. A Yes followed by No therefore leaves the entity and the window's view
    // of it as they were.
    const std::vector<Case> cases = {
        {false, false, {B::Yes}, 1, 0, true},
        {false, false, {B::No}, 1, 2, false},
        {false, true, {B::Yes, B::Yes}, 2, 0, true},
        {false, true, {B::Yes, B::No}, 2, 2, false},
        // Shift deletes one entity without asking, used elsewhere or not.
        {true, true, {}, 0, 0, true},
    };
    for (const Case &c : cases) {
        ShiftHeld shift(c.shift);
        DefaultContainer container;
        _LtEntity *entity = LiEntityCreateDirectory("lamp", nullptr);
        // The reference is what makes the entity count as used elsewhere and brings up the second
        // question.
        _LtEntity *reference = c.used ? LiEntityCreateReference("lamp link", entity) : nullptr;
        // Setting the entity also selects it, and the delete call below relies on that because it
        // names no entity.
        container.window->SetEntity(entity);
        BoxAnswerer answerer(c.answers);
        // With no entity named, the window's selection is deleted.
        EXPECT_EQ(container.widget.OnDeleteEntity(static_cast<_LtEntity *>(nullptr)), c.result);
        // Fatal on purpose: with fewer answers than expected, the texts read below would not
        // exist.
        ASSERT_EQ(answerer.next, static_cast<std::size_t>(c.asked));
        if (c.asked > 0) {
            EXPECT_EQ(answerer.texts[0], "Delete \"lamp\"?");
        }
        if (c.asked > 1) {
            EXPECT_EQ(answerer.texts[1], "\"lamp\" is used elsewhere. Delete \"lamp\" anyway?");
        }
        EXPECT_EQ(Gone(entity), c.deleted);
        EXPECT_EQ(container.window->GetEntity() == nullptr, c.deleted);
        // Entity and selection are separate copies, so both have to be cleared after a deletion.
        EXPECT_EQ(container.window->GetSelectedEntity() == nullptr, c.deleted);
        // The reference goes first, while the entity it points at may still exist.
        if (reference)
            LiEntityDestroy(reference);
        if (!c.deleted)
            LiEntityDestroy(entity);
    }
}

// In a chain Shift skips the plain question but not the one about use elsewhere. For a single
// entity, as the last case above shows, it skips both.
TEST_F(FwTest, ShiftDeletingAChainStillAsksAboutEntitiesUsedElsewhere)
{
    ShiftHeld shift(true);
    DefaultContainer container;
    _LtEntity *plain = LiEntityCreateDirectory("plain", nullptr);
    _LtEntity *used = LiEntityCreateDirectory("used", nullptr);
    _LtEntity *reference = LiEntityCreateReference("used link", used);
    // The unused entity comes first, so the walk has to go on after a silent deletion to reach the
    // one that needs a question.
    _LtEntityRef second{used, nullptr}, chain{plain, &second};
    Answerer answerer(LcYesToAllDialog::kNo);
    EXPECT_EQ(container.widget.OnDeleteEntity(&chain), 0u);
    // One question for two entities: plain was deleted unasked, and the No kept used.
    EXPECT_EQ(answerer.asked, 1);
    EXPECT_TRUE(Gone(plain));
    EXPECT_FALSE(Gone(used));
    LiEntityDestroy(reference);
    LiEntityDestroy(used);
}
