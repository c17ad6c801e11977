// The state events over a real kernel: what a connected sink receives, in
// which order and with which argument, for new documents, view and
// selection changes, selection sets and the kernel's own events; nothing
// while disabled or from inside a handler.
#include "StateTestKit.h"
#include "element/LcOpElement.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOpMeasureTool.h"

using namespace statetest;

namespace
{

class StateEvents : public StateFixture
{
protected:
    void Enable(bool on)
    {
        ASSERT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(on)}).hr,
                  S_OK);
    }
    // What the kernel tells its watchers when its own operation changes
    // `parts`.
    void Change(unsigned parts)
    {
        LcOpKernelWriteScope scope(m_kernel.get(), parts, 1);
        ASSERT_TRUE(scope.IsLocked());
    }
    void ChangeSelectionSets()
    {
        const int index = LcOpElement::FindElement("LcOpSelectionSetsElement");
        ASSERT_GE(index, 0);
        LcOpAutoLock lock(LcOpElement::GetClass(index), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        ASSERT_NE(m_kernel->EditElement(index, lock), nullptr);
    }

    // Outlive the state object, which holds them while connected.
    RecordingSink m_sink;
    RecordingSink m_second;
};

TEST_F(StateEvents, NothingArrivesUntilEventsAreEnabled)
{
    Connect(&m_sink);
    EXPECT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    Change(0x40100);
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(m_sink.m_got.empty());
}

TEST_F(StateEvents, AViewAndSelectionChangeRaisesTheViewEventFirst)
{
    Connect(&m_sink);
    Enable(true);
    Change(0x40100);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{2, ""}, {7, ""}}));
    m_sink.m_got.clear();
    // Every watched part in one notification, in the source's order. The
    // measure tool, which watches from before the state object, resets on
    // the scene change and tells of it first, as a notification of its own.
    Change(0x60F01);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{9, "MeasureTool_StateEvent"},
                                                   {8, ""},
                                                   {1, ""},
                                                   {2, ""},
                                                   {3, ""},
                                                   {4, ""},
                                                   {5, ""},
                                                   {7, ""},
                                                   {6, ""}}));
}

TEST_F(StateEvents, ANewDocumentRaisesSceneChangingFirstAndSceneChangedLast)
{
    Connect(&m_sink);
    Enable(true);
    ASSERT_EQ(Open(), 0);
    // The custom events come from other watchers' own notifications (the
    // measure tool resets when the scene goes); the load's own events open
    // with the scene changing and close with the scene changed.
    std::vector<Received> load;
    for (const Received &r : m_sink.m_got)
        if (r.id != eStateEvent_CustomChanged)
            load.push_back(r);
    ASSERT_GE(load.size(), 2u);
    EXPECT_EQ(load.front(), (Received{8, ""}));
    EXPECT_EQ(load.back(), (Received{6, ""}));
    int changing = 0, changed = 0;
    for (const Received &r : load) {
        changing += r.id == 8;
        changed += r.id == 6;
    }
    EXPECT_EQ(changing, changed);
    EXPECT_GE(changing, 1);
}

TEST_F(StateEvents, AChangeFromInsideAHandlerRaisesNothingMore)
{
    Connect(&m_sink);
    Enable(true);
    int inside = 0;
    m_sink.m_during = [&] {
        ++inside;
        Change(0x40000);
        ChangeSelectionSets();
    };
    Change(0x100);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{2, ""}}));
    // Once the handler is done, events flow again.
    m_sink.m_during = nullptr;
    Change(0x40000);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{2, ""}, {7, ""}}));
}

TEST_F(StateEvents, DisablingStopsDeliveryAndEnablingAgainAddsNoSecondWatch)
{
    Connect(&m_sink);
    Enable(true);
    Enable(false);
    EXPECT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    Change(0x40100);
    ChangeSelectionSets();
    EXPECT_TRUE(m_sink.m_got.empty());
    Enable(true);
    Enable(true);
    EXPECT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    Change(0x200);
    ChangeSelectionSets();
    // One event each: a second watch would tell the source twice.
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{3, ""}, {9, "SelectionSets_Element"}}));
}

TEST_F(StateEvents, CustomEventsNameWhatChanged)
{
    Connect(&m_sink);
    Enable(true);
    ChangeSelectionSets();
    ASSERT_FALSE(m_sink.m_got.empty());
    EXPECT_EQ(m_sink.m_got.front(), (Received{9, "SelectionSets_Element"}));
    m_sink.m_got.clear();

    // The kernel's application-close event and its measure tool's event.
    {
        LcOpAutoLock lock(m_kernel->GetApplictionCloseEvent(), m_kernel.get());
        ASSERT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{9, "ApplictionClose_StateEvent"}}));
    m_sink.m_got.clear();
    const LcOpMeasureTool *measure = m_kernel->GetMeasureTool();
    ASSERT_NE(measure, nullptr);
    {
        LcOpAutoLock lock(measure->GetEvent(), m_kernel.get());
        ASSERT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{9, "MeasureTool_StateEvent"}}));
}

TEST_F(StateEvents, EverySinkReceivesAndAnUnadvisedOneNoLonger)
{
    RecordingSink &second = m_second;
    std::uint32_t first = Connect(&m_sink);
    Connect(&second);
    Enable(true);
    Change(0x800);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{5, ""}}));
    EXPECT_EQ(second.m_got, (std::vector<Received>{{5, ""}}));

    LcAuPtr<IConnectionPointContainer> container;
    ASSERT_EQ(
        State()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container.Out())),
        S_OK);
    LcAuPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__ItkOpStateEvents, point.Out()), S_OK);
    EXPECT_EQ(point->Unadvise(first), S_OK);
    EXPECT_EQ(point->Unadvise(first), CONNECT_E_NOCONNECTION);
    Change(0x1);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{5, ""}}));
    EXPECT_EQ(second.m_got, (std::vector<Received>{{5, ""}, {1, ""}}));
}

TEST_F(StateEvents, AStateObjectGoingAwayEndsItsWatch)
{
    Connect(&m_sink);
    Enable(true);
    static_cast<IDispatch *>(m_state)->Release();
    m_state = nullptr;
    // The kernel tells nobody that is gone; under ASan a watcher left
    // behind would be a use after free.
    Change(0x40100);
    ChangeSelectionSets();
    EXPECT_TRUE(m_sink.m_got.empty());
    EXPECT_EQ(m_sink.m_refs, 1u);
}

TEST_F(StateEvents, LuaTurnsEventsOnAndOff)
{
    Connect(&m_sink);
    RunLua({{"state", State()}}, "state.EventsEnabled = true; assert(state.EventsEnabled)");
    Change(0x100);
    RunLua({{"state", State()}}, "state.EventsEnabled = false; assert(not state.EventsEnabled)");
    Change(0x100);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{2, ""}}));
}

} // namespace

namespace
{

TEST_F(StateEvents, ASinkMayLetTheStateObjectGoWhileHandlingAnEvent)
{
    Connect(&m_sink);
    Connect(&m_second);
    Enable(true);
    // The first sink drops the host's last reference; the second still
    // gets the event, and nothing is told afterwards.
    m_sink.m_during = [&] {
        if (m_state) {
            static_cast<IDispatch *>(m_state)->Release();
            m_state = nullptr;
        }
    };
    Change(0x40100);
    EXPECT_EQ(m_sink.m_got, (std::vector<Received>{{2, ""}, {7, ""}}));
    EXPECT_EQ(m_second.m_got, (std::vector<Received>{{2, ""}, {7, ""}}));
    Change(0x40100);
    ChangeSelectionSets();
    EXPECT_EQ(m_sink.m_got.size(), 2u);
    EXPECT_EQ(m_sink.m_refs, 1u);
    EXPECT_EQ(m_second.m_refs, 1u);
}

} // namespace
