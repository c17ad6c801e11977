// The command router: a triggered action goes down the handler chain by its
// command id until one takes it, the update pass applies the first answer
// of the chain to every action of a command, and the idle pass that the
// event dispatcher's aboutToBlock runs is throttled by the router's clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestQtApplication.h"
#include "cmd/LcOmCmdRouter.h"

namespace
{

// A link of the chain that takes the commands it was given and records what
// reached it.
class Handler : public LcOmCmdHandler
{
public:
    Handler(std::string name, std::vector<std::string> *log) : m_name(std::move(name)), m_log(log) {}

    int OnCmdMsg(unsigned id) override
    {
        m_log->push_back(m_name + ":" + std::to_string(id));
        return m_takes.count(id) ? 1 : 0;
    }
    int OnUpdateCmdUI(LcOmCmdUI *ui) override
    {
        ++m_updates[ui->GetID()];
        auto found = m_state.find(ui->GetID());
        if (found == m_state.end())
            return 0;
        found->second(ui);
        return 1;
    }

    std::set<unsigned> m_takes;
    std::map<unsigned, std::function<void(LcOmCmdUI *)>> m_state;
    std::map<unsigned, int> m_updates;

private:
    std::string m_name;
    std::vector<std::string> *m_log;
};

class CmdRouter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        m_router.SetChain({&m_bar, &m_view, &m_document});
    }

    std::vector<std::string> m_log;
    Handler m_bar{"bar", &m_log}, m_view{"view", &m_log}, m_document{"document", &m_log};
    LcOmCmdRouter m_router;
};

TEST_F(CmdRouter, ACommandGoesDownTheChainUntilOneTakesIt)
{
    m_view.m_takes = {2};
    m_document.m_takes = {2, 3};
    struct Case
    {
        unsigned id;
        int handled;
        std::vector<std::string> reached;
    } cases[] = {
        {2, 1, {"bar:2", "view:2"}},
        {3, 1, {"bar:3", "view:3", "document:3"}},
        {9, 0, {"bar:9", "view:9", "document:9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        m_log.clear();
        EXPECT_EQ(m_router.Route(c.id), c.handled);
        EXPECT_EQ(m_log, c.reached);
    }
}

TEST_F(CmdRouter, TriggeringAnActionRoutesItsCommand)
{
    m_document.m_takes = {7, 8};
    QAction menuItem("Fit"), button("Fit"), other("Home");
    m_router.AddAction(7, &menuItem);
    m_router.AddAction(7, &button);
    m_router.AddAction(8, &other);
    EXPECT_EQ(menuItem.data().toUInt(), 7u);
    EXPECT_EQ(m_router.GetActions(7).size(), 2u);

    button.trigger();
    EXPECT_EQ(m_log, (std::vector<std::string>{"bar:7", "view:7", "document:7"}));
    m_log.clear();
    other.trigger();
    EXPECT_EQ(m_log, (std::vector<std::string>{"bar:8", "view:8", "document:8"}));

    // Bound again, an action routes only its new command; unbound, none.
    m_log.clear();
    m_router.AddAction(8, &button);
    button.trigger();
    EXPECT_EQ(m_log, (std::vector<std::string>{"bar:8", "view:8", "document:8"}));
    EXPECT_EQ(m_router.GetActions(7), std::vector<QAction *>{&menuItem});
    m_log.clear();
    m_router.RemoveAction(&button);
    button.trigger();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_router.GetActions(8), std::vector<QAction *>{&other});

    // A destroyed action leaves the table.
    {
        QAction gone("Gone");
        m_router.AddAction(9, &gone);
    }
    EXPECT_TRUE(m_router.GetActions(9).empty());
}

TEST_F(CmdRouter, UpdatePassAppliesTheFirstAnswerToEveryActionOfACommand)
{
    QAction saveItem("Save"), saveButton("Save"), grid("Grid"), play("Play"), free("Free");
    m_router.AddAction(1, &saveItem);
    m_router.AddAction(1, &saveButton);
    m_router.AddAction(2, &grid);
    m_router.AddAction(3, &play);
    m_router.AddAction(4, &free);
    // The view answers first for 1 and 3; the document's answer for 1 is
    // never asked for.
    m_view.m_state[1] = [](LcOmCmdUI *ui) { ui->Enable(false); };
    m_document.m_state[1] = [](LcOmCmdUI *ui) { ui->Enable(true); };
    m_view.m_state[3] = [](LcOmCmdUI *ui) { ui->SetText("Pause"); };
    m_document.m_state[2] = [](LcOmCmdUI *ui) { ui->SetCheck(1); };

    m_router.UpdateAll();

    EXPECT_FALSE(saveItem.isEnabled());
    EXPECT_FALSE(saveButton.isEnabled());
    EXPECT_EQ(m_document.m_updates[1], 0);
    EXPECT_TRUE(grid.isCheckable());
    EXPECT_TRUE(grid.isChecked());
    EXPECT_TRUE(grid.isEnabled());
    EXPECT_EQ(play.text(), QString("Pause"));
    EXPECT_TRUE(play.isEnabled());
    // Nobody answered for 4: its action is left as it was.
    EXPECT_TRUE(free.isEnabled());
    EXPECT_FALSE(free.isCheckable());
    EXPECT_EQ(free.text(), QString("Free"));
    // Each command is asked once, however many actions it has.
    EXPECT_EQ(m_bar.m_updates[1], 1);

    m_document.m_state[2] = [](LcOmCmdUI *ui) { ui->SetCheck(0); };
    m_router.UpdateAll();
    EXPECT_FALSE(grid.isChecked());
}

TEST_F(CmdRouter, OneUpdateObjectGoesDownTheChainUntilOneAnswers)
{
    // The object stands for no bound action: the chain fills it and the
    // caller reads the answer.
    m_document.m_state[7] = [](LcOmCmdUI *ui) { ui->SetText("document"); };
    LcOmCmdUI ui(7);
    EXPECT_EQ(m_router.RouteUpdate(&ui), 1);
    EXPECT_EQ(ui.m_text, QString("document"));
    EXPECT_EQ(m_bar.m_updates[7], 1);
    EXPECT_EQ(m_view.m_updates[7], 1);
    // An earlier answer stops it.
    m_view.m_state[7] = [](LcOmCmdUI *ui) { ui->SetText("view"); };
    LcOmCmdUI again(7);
    EXPECT_EQ(m_router.RouteUpdate(&again), 1);
    EXPECT_EQ(again.m_text, QString("view"));
    EXPECT_EQ(m_document.m_updates[7], 1);
    // Nobody answers for 8.
    LcOmCmdUI none(8);
    EXPECT_EQ(m_router.RouteUpdate(&none), 0);
    EXPECT_FALSE(none.m_text_set);
    EXPECT_EQ(m_router.RouteUpdate(nullptr), 0);
}

TEST_F(CmdRouter, UpdateHandlerMayDropTheActionsItIsAskedAbout)
{
    // A bar that removes its own buttons while the pass asks about them.
    QPointer<QAction> first = new QAction("First");
    QPointer<QAction> second = new QAction("Second");
    QAction kept("Kept");
    m_router.AddAction(5, first);
    m_router.AddAction(5, second);
    m_router.AddAction(6, &kept);
    m_bar.m_state[5] = [&](LcOmCmdUI *ui) {
        delete first;
        delete second;
        ui->Enable(false);
    };
    m_bar.m_state[6] = [](LcOmCmdUI *ui) { ui->Enable(false); };
    m_router.UpdateAll();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(m_router.GetActions(5).empty());
    EXPECT_FALSE(kept.isEnabled());
}

TEST_F(CmdRouter, IdlePassIsThrottledByTheRoutersClock)
{
    int64_t now = 5000;
    m_router.SetClock([&] { return now; });
    QAction action("Fit");
    m_router.AddAction(1, &action);
    bool enabled = false;
    m_view.m_state[1] = [&](LcOmCmdUI *ui) { ui->Enable(enabled); };

    struct Step
    {
        int64_t advance;
        bool enabled;
        int ran;
        bool shown;
    } steps[] = {
        {0, false, 1, false}, // the first idle pass always runs
        {0, true, 0, false},  // same moment: skipped, the action keeps its state
        {LcOmCmdRouter::kIdleInterval - 1, true, 0, false},
        {1, true, 1, true}, // a whole interval after the last pass
        {0, false, 0, true},
        {LcOmCmdRouter::kIdleInterval, false, 1, false},
    };
    for (const Step &s : steps) {
        now += s.advance;
        SCOPED_TRACE(now);
        enabled = s.enabled;
        EXPECT_EQ(m_router.OnIdle(), s.ran);
        EXPECT_EQ(action.isEnabled(), s.shown);
    }
}

TEST_F(CmdRouter, IdlePassRunsWhenTheEventLoopIsAboutToWait)
{
    int64_t now = 0;
    m_router.SetClock([&] { return now; });
    QAction action("Fit");
    m_router.AddAction(1, &action);
    bool enabled = false;
    m_view.m_state[1] = [&](LcOmCmdUI *ui) { ui->Enable(enabled); };
    m_router.ConnectIdle();

    // A queued call keeps the wait short: the loop announces the wait, runs
    // the call and returns.
    auto waitOnce = [] {
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    waitOnce();
    EXPECT_FALSE(action.isEnabled());
    enabled = true;
    waitOnce();
    EXPECT_FALSE(action.isEnabled()); // within the interval
    now += LcOmCmdRouter::kIdleInterval;
    waitOnce();
    EXPECT_TRUE(action.isEnabled());
}

} // namespace
