// Scripts against a real state object: the script's m_state_<Event>
// handlers run for the state's events after Run and not after Stop, and a
// handler's error reaches OnScriptError.
#include "ScriptStateKit.h"
#include "kernel/LcOpKernelWriteScope.h"

using namespace scripttest;
using namespace statetest;

namespace
{

class ScriptStateEvents : public ScriptStateParserFixture
{
protected:
    // What the kernel tells its watchers when the selection changes.
    void ChangeSelection()
    {
        LcOpKernelWriteScope scope(m_kernel.get(), 0x40000, 1);
        ASSERT_TRUE(scope.IsLocked());
    }
    std::int32_t Count()
    {
        LcAuVariant v = ReadGlobal(m_parser, "count");
        return v.vt == VT_I4 ? v.lVal : -1;
    }
};

TEST_F(ScriptStateEvents, SelectionHandlersRunAfterRunAndNotAfterStop)
{
    ASSERT_EQ(
        m_parser->LoadScript(Text("count = 0\n"
                                  "m_state.EventsEnabled = true\n"
                                  "function m_state_OnCurrentSelectionChanged() count = count + 1 end\n")),
        S_OK);
    // Queued, not run: no handler yet.
    ChangeSelection();
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_EQ(Count(), 0);
    ChangeSelection();
    EXPECT_EQ(Count(), 1);
    ChangeSelection();
    EXPECT_EQ(Count(), 2);
    ASSERT_EQ(m_parser->Stop(), S_OK);
    ChangeSelection();
    EXPECT_EQ(Count(), 2);
    // Run connects again.
    ASSERT_EQ(m_parser->Run(), S_OK);
    ChangeSelection();
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(m_errors.m_got.empty());
}

TEST_F(ScriptStateEvents, AHandlersErrorIsReportedAndLaterEventsStillArrive)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    ASSERT_EQ(m_parser->LoadScript(Text("count = 0\n"
                                        "m_state.EventsEnabled = true\n"
                                        "function m_state_OnCurrentSelectionChanged()\n"
                                        "  count = count + 1\n"
                                        "  m_state.NoSuchThing = 1\n"
                                        "end\n")),
              S_OK);
    ChangeSelection();
    ChangeSelection();
    EXPECT_EQ(Count(), 2);
    ASSERT_EQ(m_errors.m_got.size(), 2u);
    EXPECT_NE(m_errors.m_got[0].description.find("NoSuchThing"), std::string::npos);
    EXPECT_EQ(m_errors.m_got[0].line, "  m_state.NoSuchThing = 1");
}

TEST_F(ScriptStateEvents, AKillDisconnectsTheHandlers)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    ASSERT_EQ(
        m_parser->LoadScript(Text("count = 0\n"
                                  "m_state.EventsEnabled = true\n"
                                  "function m_state_OnCurrentSelectionChanged() count = count + 1 end\n")),
        S_OK);
    ChangeSelection();
    EXPECT_EQ(Count(), 1);
    // On the parser's own thread with no script running.
    ASSERT_EQ(m_parser->ThreadSafeKill(), S_OK);
    ChangeSelection();
    // The handlers stay disconnected until Run.
    EXPECT_EQ(Count(), 1);
    ChangeSelection();
    EXPECT_EQ(Count(), 1);
    ASSERT_EQ(m_parser->Run(), S_OK);
    ChangeSelection();
    EXPECT_EQ(Count(), 2);
}

} // namespace
