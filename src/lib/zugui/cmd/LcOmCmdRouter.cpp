/*
 * Keeps a table from command ids to the actions bound to them, and a chain of handlers asked in
 * order. A triggered action goes through Route to the first handler that answers nonzero.
 * UpdateAll runs the other way: it asks the chain for the state of each bound id and writes the
 * answer into that id's actions. Each walk uses a copy of the chain, and a destroyed action drops
 * out of the table through its own signal.
 */
#include "cmd/LcOmCmdRouter.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <chrono>

LcOmCmdRouter::LcOmCmdRouter(QObject *parent) : QObject(parent)
{
    m_clock = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
}

LcOmCmdRouter::~LcOmCmdRouter() = default;

void LcOmCmdRouter::AddAction(unsigned id, QAction *action)
{
    if (!action)
        return;
    // An action stands for one command: a new id replaces its binding.
    RemoveAction(action);
    action->setData(id);
    m_actions.emplace(id, action);
    connect(action, &QAction::triggered, this, [this, id] { Route(id); });
    // Forget compares the pointer and never follows it, which matters because the QAction part is
    // already gone when destroyed is emitted.
    connect(action, &QObject::destroyed, this, [this, action] { Forget(action); });
}

void LcOmCmdRouter::RemoveAction(QAction *action)
{
    if (!action)
        return;
    Forget(action);
    // Cuts both connections made by AddAction. Without it an action rebound from id 5 to id 7
    // would route both ids on one click.
    disconnect(action, nullptr, this, nullptr);
}

void LcOmCmdRouter::Forget(QAction *action)
{
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (it->second == action)
            it = m_actions.erase(it);
        else
            ++it;
    }
}

std::vector<QAction *> LcOmCmdRouter::GetActions(unsigned id) const
{
    std::vector<QAction *> actions;
    auto [first, last] = m_actions.equal_range(id);
    for (auto it = first; it != last; ++it)
        actions.push_back(it->second);
    return actions;
}

int LcOmCmdRouter::Route(unsigned id)
{
    // A copy: a handler may change the chain (a bar closing itself).
    std::vector<LcOmCmdHandler *> chain = m_chain;
    for (LcOmCmdHandler *handler : chain)
        if (handler && handler->OnCmdMsg(id))
            return 1;
    return 0;
}

int LcOmCmdRouter::RouteUpdate(LcOmCmdUI *ui)
{
    if (!ui)
        return 0;
    std::vector<LcOmCmdHandler *> chain = m_chain;
    for (LcOmCmdHandler *handler : chain)
        if (handler && handler->OnUpdateCmdUI(ui))
            return 1;
    return 0;
}

void LcOmCmdRouter::UpdateAll()
{
    // A slot run by setEnabled or setChecked below may ask for an update again; the nested call
    // returns at once.
    if (m_updating)
        return;
    m_updating = true;
    std::vector<LcOmCmdHandler *> chain = m_chain;
    // The ids first: an update handler may remove actions (a bar dropping
    // its buttons), and applying a state to an action may run slots that do.
    std::vector<unsigned> ids;
    // upper_bound skips to the next distinct id, so keys 3, 3, 8 give the ids 3 and 8.
    for (auto it = m_actions.begin(); it != m_actions.end(); it = m_actions.upper_bound(it->first))
        ids.push_back(it->first);
    for (unsigned id : ids) {
        LcOmCmdUI ui(id);
        for (LcOmCmdHandler *handler : chain)
            if (handler && handler->OnUpdateCmdUI(&ui))
                break;
        // A slot run for one action may delete another of the same id; its QPointer then reads
        // null and is skipped.
        std::vector<QPointer<QAction>> actions;
        auto [first, last] = m_actions.equal_range(id);
        for (auto it = first; it != last; ++it)
            actions.emplace_back(it->second);
        for (const QPointer<QAction> &action : actions) {
            if (action && ui.m_enable_set)
                action->setEnabled(ui.m_enabled);
            if (action && ui.m_check_set) {
                // Qt ignores setChecked on an action that is not checkable, so this comes first.
                action->setCheckable(true);
                action->setChecked(ui.m_checked != 0);
            }
            if (action && ui.m_text_set)
                action->setText(ui.m_text);
        }
    }
    for (LcOmCmdHandler *handler : chain)
        if (handler)
            handler->OnIdleUpdate();
    m_updating = false;
}

int LcOmCmdRouter::OnIdle()
{
    int64_t now = m_clock();
    // The INT64_MIN test must come before the subtraction, which would overflow with it. After a
    // pass at 1000, a call at 1099 is refused and one at 1100 runs.
    if (m_last_update != INT64_MIN && now - m_last_update < kIdleInterval)
        return 0;
    m_last_update = now;
    UpdateAll();
    return 1;
}

void LcOmCmdRouter::ConnectIdle()
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnIdle(); });
}
