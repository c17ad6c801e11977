// RecordingNotify: a lock holder that writes every call it receives into a
// shared log ("name Notify 0x100 0", "name RevokeOk", ...), answers RevokeOk
// as told, and forgets a revoked lock, so that tests compare the order of
// notifications and revocations with a table.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "element/LcOpElementClass.h"
#include "state/LcOpLock.h"
#include "state/LcOpNotify.h"

class RecordingNotify : public LcOpNotify
{
public:
    RecordingNotify(const char *name, std::vector<std::string> *log, int revokeOk = 1)
        : m_name(name), m_log(log), m_revoke_ok(revokeOk)
    {}

    void Notify(unsigned parts, Access access) override { Add("Notify", parts, access); }
    void NotifyNode(const LcOaNode *, unsigned parts, Access access) override
    {
        Add("NotifyNode", parts, access);
    }
    void NotifyFragment(const LcOaFragment *, unsigned parts, Access access) override
    {
        Add("NotifyFragment", parts, access);
    }
    void NotifyElement(const LcOpElementClass *c, unsigned parts, Access access) override
    {
        Add(std::string("NotifyElement ") + (c ? c->GetName() : "-"), parts, access);
    }
    void NotifyEvent(const LcOpStateEvent *, Access access) override { Add("NotifyEvent", 0, access); }
    void NotifyDelta(const LcOpElementClass *c, const LcOpDelta *delta, unsigned parts,
                     Access access) override
    {
        m_last_delta = delta;
        Add(std::string("NotifyDelta ") + (c ? c->GetName() : "-"), parts, access);
    }
    int RevokeOk(LcOpLock *) override
    {
        m_log->push_back(m_name + " RevokeOk");
        return m_revoke_ok;
    }
    void Revoke(LcOpLock *lock) override
    {
        m_log->push_back(m_name + " Revoke");
        if (lock == m_lock)
            m_lock = nullptr;
    }

    std::string m_name;
    std::vector<std::string> *m_log;
    int m_revoke_ok;
    LcOpLock *m_lock = nullptr;
    const LcOpDelta *m_last_delta = nullptr;
    // Runs after every notification is logged (a watcher that writes back).
    std::function<void()> m_on_notify;

private:
    void Add(const std::string &what, unsigned parts, Access access)
    {
        char text[64];
        std::snprintf(text, sizeof text, " 0x%X %d", parts, (int)access);
        m_log->push_back(m_name + " " + what + text);
        if (m_on_notify)
            m_on_notify();
    }
};
