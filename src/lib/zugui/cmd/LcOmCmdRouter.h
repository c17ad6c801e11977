#pragma once
// LcOmCmdRouter: routes the desktop layer's commands by id. Every menu item
// and toolbar button of a command is a QAction carrying the command id; a
// triggered action is offered to the command handlers in the router's fixed
// order (bars, the active view, its command target, the document, the
// frame) until one handles it. The update pass asks the same handlers, in
// the same order, for each command's state (enabled, checked, text) and
// applies the first answer to all its actions.
//
// The update pass runs when the GUI thread is about to wait for events
// (the event dispatcher's aboutToBlock), at most once per kIdleInterval of
// the router's clock, so a busy event loop does not spend its time on
// updates. Tests set the clock.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QAction;

// The state of one command an update handler fills.
class LcOmCmdUI
{
public:
    explicit LcOmCmdUI(unsigned id) : m_id(id) {}
    // Polymorphic, so that a handler can tell a special update object (one
    // that collects an answer) from a plain one.
    virtual ~LcOmCmdUI() = default;
    LcOmCmdUI(const LcOmCmdUI &) = default;
    LcOmCmdUI &operator=(const LcOmCmdUI &) = default;
    unsigned GetID() const { return m_id; }
    void Enable(bool enable = true) { m_enabled = enable, m_enable_set = true; }
    void SetCheck(int check = 1) { m_checked = check, m_check_set = true; }
    void SetText(const QString &text) { m_text = text, m_text_set = true; }

    unsigned m_id;
    bool m_enabled = true, m_enable_set = false;
    int m_checked = 0;
    bool m_check_set = false;
    QString m_text;
    bool m_text_set = false;
};

// A link in the command chain.
class LcOmCmdHandler
{
public:
    virtual ~LcOmCmdHandler() = default;
    // 1 when the command was handled (the chain stops).
    virtual int OnCmdMsg(unsigned id) = 0;
    // 1 when the handler set the command's state (the chain stops).
    virtual int OnUpdateCmdUI(LcOmCmdUI *) { return 0; }
    // Runs once per update pass after the bound commands: a bar whose
    // buttons the pass does not bind (an embedded toolbar) sets them here.
    virtual void OnIdleUpdate() {}
};

class LcOmCmdRouter : public QObject
{
    Q_OBJECT
public:
    // Shortest time between two idle update passes, in milliseconds: often
    // enough that a button follows the state at once to the eye, seldom
    // enough that a stream of events is not slowed by the pass.
    static constexpr int64_t kIdleInterval = 100;

    explicit LcOmCmdRouter(QObject *parent = nullptr);
    ~LcOmCmdRouter() override;

    // The chain, asked in the order given; handlers must outlive the router
    // or be removed.
    void SetChain(std::vector<LcOmCmdHandler *> chain) { m_chain = std::move(chain); }
    const std::vector<LcOmCmdHandler *> &GetChain() const { return m_chain; }

    // Binds the action to the command: triggering it routes the id. An
    // action already bound is bound to the new id instead.
    void AddAction(unsigned id, QAction *action);
    // Unbinds the action: triggering it routes nothing any more.
    void RemoveAction(QAction *action);
    std::vector<QAction *> GetActions(unsigned id) const;

    // 1 when a handler took the command.
    int Route(unsigned id);
    // Offers one update object to the chain, in order, until a handler sets
    // its state; 1 when one did. The object need not stand for a bound
    // command (LcOmFindTargetCmdUI collects the active command target).
    int RouteUpdate(LcOmCmdUI *ui);
    // Asks the chain for the state of every bound command.
    void UpdateAll();
    // The update pass as the idle hook runs it: only when kIdleInterval has
    // passed since the last one. 1 when it ran.
    int OnIdle();

    // Milliseconds of a monotonic clock; the steady clock unless set.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // Runs OnIdle whenever the GUI thread is about to wait.
    void ConnectIdle();

private:
    // Drops the action from the table (it is being destroyed, or unbound).
    void Forget(QAction *action);

    std::vector<LcOmCmdHandler *> m_chain;
    std::multimap<unsigned, QAction *> m_actions;
    std::function<int64_t()> m_clock;
    int64_t m_last_update = INT64_MIN;
    bool m_updating = false;
};
