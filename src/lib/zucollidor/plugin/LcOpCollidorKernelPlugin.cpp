/*
 * Turns the plug-in's numbered commands into calls on the interference element of one review
 * state. IStateCreated and IStateDestroyed keep the list of known states and the one served,
 * m_state, which Run and FillView then use. Showing a result takes an order of calls: eBEGIN_VIEW
 * stores a test index in m_view_test, eFILL_VIEW fills a view for one result of that test, and
 * eEND_VIEW sets the index back to -1. Between commands only that index is kept, not an element or
 * test pointer, so the element is looked up again and the index checked against its present size.
 */
#include "plugin/LcOpCollidorKernelPlugin.h"

#include <algorithm>
#include <cstdint>

#include "driver/LcNvNavDriver.h"
#include "element/LcOpCollidorElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "views/LcOpAnonView.h"

namespace
{

// The automation layer passes indexes in the pointer argument.
long IndexOf(void *data)
{
    // The index is the pointer's own value, not an address to follow; intptr_t keeps the sign, so
    // -1 arrives as -1.
    return (long)(std::intptr_t)data;
}

} // namespace

LcOpCollidorKernelPlugin::LcOpCollidorKernelPlugin() : LcOpPlugin(ePLUGIN_COLLIDOR_REPORT, 0, kName, 1) {}

LcOpCollidorKernelPlugin::~LcOpCollidorKernelPlugin() = default;

void LcOpCollidorKernelPlugin::IStateCreated(LcOpState *state)
{
    if (!state)
        return;
    m_states.push_back(state);
    m_state = state;
}

void LcOpCollidorKernelPlugin::IStateDestroyed(LcOpState *state)
{
    m_states.erase(std::remove(m_states.begin(), m_states.end(), state), m_states.end());
    if (m_state == state) {
        // Falls back on the state listed last: with states 1, 2 and 3 known and 3 served, the end
        // of 3 makes 2 the served one. The chosen test index belonged to the lost state's element,
        // so it goes too.
        m_state = m_states.empty() ? nullptr : m_states.back();
        m_view_test = -1;
    }
}

int LcOpCollidorKernelPlugin::Run(long index)
{
    if (!m_state || !LcOpCollidorElement::GetClass())
        return 0;
    // Edit takes this lock, and it is held until Run returns, so it covers the tests' own runs as
    // well.
    LcOpAutoLock lock(LcOpCollidorElement::GetClass(), m_state, 0);
    if (!lock.IsLocked())
        return 0;
    LcOpCollidorElement *element = LcOpCollidorElement::Edit(m_state, lock);
    if (!element)
        return 0;
    LcUOwnPtrVector<LcOcdCollidorTest> &tests = element->EditTests();
    if (index >= 0) {
        if (index >= tests.Size() || !tests[(int)index])
            return 0;
        return tests[(int)index]->Run(m_state);
    }
    // A null or failing test turns the answer to 0 but does not stop the loop, so the tests after
    // it still run. An element with no tests answers 1.
    int ok = 1;
    for (int i = 0; i < tests.Size(); ++i)
        if (!tests[i] || !tests[i]->Run(m_state))
            ok = 0;
    return ok;
}

int LcOpCollidorKernelPlugin::FillView(long index, void *view)
{
    if (!m_state || !view || m_view_test < 0)
        return 0;
    const LcOpCollidorElement *element = LcOpCollidorElement::Get(m_state);
    if (!element || m_view_test >= element->GetTests().Size())
        return 0;
    const LcOcdCollidorTest *test = element->GetTests()[(int)m_view_test];
    if (!test || index < 0 || index >= test->m_results.Size() || !test->m_results[(int)index])
        return 0;
    // Start from the current view, so the picture keeps the user's camera
    // kind and look, and aim it at the interference.
    LcNvNavDriver nav;
    if (const LcNvViewPoint *current = m_state->GetCurrentView())
        nav.SetViewPoint(*current);
    test->m_results[(int)index]->ViewResult(&nav);
    auto *anon = static_cast<LcOpAnonView *>(view);
    *anon->EditViewPoint() = nav.GetViewPoint();
    return 1;
}

int LcOpCollidorKernelPlugin::IExecuteCommand(long command, long subcommand, void *in1, void *in2, void **)
{
    if (command == eCOMMAND_USE_STATE) {
        // A state made before the module was opened was never announced:
        // it is known from now on, until it is destroyed.
        auto *state = static_cast<LcOpState *>(in1);
        if (!state)
            return 0;
        if (std::find(m_states.begin(), m_states.end(), state) == m_states.end())
            m_states.push_back(state);
        m_state = state;
        return 1;
    }
    if (command == eCOMMAND_VIEW_OPEN)
        return m_view_test >= 0 ? 1 : 0;
    if (command != eCOMMAND_TESTS)
        return 0;
    switch (subcommand) {
    case eRUN_TEST:
        // A negative index must stop here, because Run takes one to mean every test.
        return IndexOf(in1) >= 0 ? Run(IndexOf(in1)) : 0;
    case eRUN_ALL:
        return Run(-1);
    case eBEGIN_VIEW: {
        const LcOpCollidorElement *element = m_state ? LcOpCollidorElement::Get(m_state) : nullptr;
        const long index = IndexOf(in1);
        if (!element || index < 0 || index >= element->GetTests().Size())
            return 0;
        m_view_test = index;
        return 1;
    }
    case eFILL_VIEW:
        return FillView(IndexOf(in1), in2);
    case eEND_VIEW:
        m_view_test = -1;
        return 1;
    default:
        return 0;
    }
}
