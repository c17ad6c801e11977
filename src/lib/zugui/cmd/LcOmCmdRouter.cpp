#include "cmd/LcOmCmdRouter.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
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
    action->setData(id);
    m_actions.emplace(id, action);
    connect(action, &QAction::triggered, this, [this, id] { Route(id); });
    connect(action, &QObject::destroyed, this, [this, action] { RemoveAction(action); });
}

void LcOmCmdRouter::RemoveAction(QAction *action)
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

void LcOmCmdRouter::UpdateAll()
{
    if (m_updating)
        return;
    m_updating = true;
    std::vector<LcOmCmdHandler *> chain = m_chain;
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        unsigned id = it->first;
        LcOmCmdUI ui(id);
        for (LcOmCmdHandler *handler : chain)
            if (handler && handler->OnUpdateCmdUI(&ui))
                break;
        for (; it != m_actions.end() && it->first == id; ++it) {
            QAction *action = it->second;
            if (ui.m_enable_set)
                action->setEnabled(ui.m_enabled);
            if (ui.m_check_set) {
                action->setCheckable(true);
                action->setChecked(ui.m_checked != 0);
            }
            if (ui.m_text_set)
                action->setText(ui.m_text);
        }
    }
    m_updating = false;
}

int LcOmCmdRouter::OnIdle()
{
    int64_t now = m_clock();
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
