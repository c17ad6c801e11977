#pragma once
// A kit session whose message handler holds the kit's first interrupt
// poll of a render until the test opens the gate, so a render is known to
// be running (and stays so) while the test acts; every notification then
// takes the framework's own road. Include it before Qt's headers (the
// kit's driver header names a member "slots").
#include "Utils/LfNotifyCallback.h"

#include "dr_drivr.h"
#include "lisesman.h"
#include "lisystem.h"
#include "liview.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class RenderGate
{
public:
    RenderGate()
    {
        s_gate = this;
        m_session = LiEntityCreateSession("gate", nullptr);
        LtData handler{};
        handler.type = LtTypeFunc;
        handler.value.func = reinterpret_cast<LtFunc>(Handler);
        LiEntitySetVariable(m_session, 0xC08014, &handler);
        LtView camera = LiViewCreate();
        m_view = LiEntityCreateSessionView("gate view", m_session, LiDriverFindFromName("lidrvnul"), nullptr,
                                           camera);
        LiViewDestroy(camera);
        const LtData method = RlDataNat32(0x170001, LtTypeEnum);
        const LtData w = RlDataNat32(32), h = RlDataNat32(32);
        LiEntitySetVariable(m_view, 0xB08014, &method);
        LiEntitySetVariable(m_view, 0xB08015, &w);
        LiEntitySetVariable(m_view, 0xB08016, &h);
    }
    ~RenderGate()
    {
        Open();
        if (m_view)
            LiEntityDestroy(m_view);
        if (m_session)
            LiEntityDestroy(m_session);
        s_gate = nullptr;
    }
    _LtEntity *View() const { return m_view; }
    // Serves the GUI thread's events until a render polls (and is held):
    // the render may ask the GUI thread questions before its first poll.
    void AwaitPoll()
    {
        if (!QCoreApplication::instance()) {
            // No GUI thread to serve: a plain wait.
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_held; });
            return;
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_held)
                    return;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    int Polls() const { return m_polls; }
    // The framework's answers to the polls: 6 asks the kit to stop.
    int LastAnswer() const { return m_lastAnswer; }
    std::thread::id PollThread() const { return m_pollThread; }

private:
    static int Handler(void *session, LtNat32 kind, LtNat32 number, const char *text, LtData *response,
                       const LtData *arguments, LtNat32 count)
    {
        RenderGate *gate = s_gate;
        if (gate && kind == 10 && number == 501) {
            std::unique_lock<std::mutex> lock(gate->m_lock);
            ++gate->m_polls;
            gate->m_pollThread = std::this_thread::get_id();
            gate->m_held = true;
            gate->m_changed.notify_all();
            // Wakes the GUI thread's wait for events.
            if (QCoreApplication *qt = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    qt, [] {}, Qt::QueuedConnection);
            gate->m_changed.wait(lock, [gate] { return gate->m_open; });
        }
        const int answer = LfNotifyCallback(session, kind, number, text, response, arguments, count);
        if (gate && kind == 10 && number == 501)
            gate->m_lastAnswer = answer;
        return answer;
    }

    static inline RenderGate *s_gate = nullptr;
    _LtEntity *m_session = nullptr;
    _LtEntity *m_view = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false, m_open = false;
    std::atomic<int> m_polls{0};
    std::atomic<int> m_lastAnswer{-1};
    std::atomic<std::thread::id> m_pollThread{};
};
