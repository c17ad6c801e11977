// FakeDropZone: a stand-in for the panels' drop zones. It records what the
// session view asks of it in a shared log and, as the panels' zones do on a
// drop, calls back into the session view from a handler of its own; a
// release inside that handler waits until the handler has returned.
#pragma once

#include "view/ZurenderSessionView.h"
#include "view/ZurenderTarnwickDropZone.h"

#include <memory>
#include <string>
#include <vector>

class FakeDropZone : public ZurenderTarnwickDropZone
{
public:
    FakeDropZone(Kind kind, int serial, std::vector<std::string> *log) : m_log(log)
    {
        static const char *const kNames[] = {"view", "tree", "sets"};
        m_name = std::string(kNames[kind]) + "#" + std::to_string(serial);
        Note("create");
    }

    // The maker for a session view: zones of the kinds given, numbered in
    // the order they are made, into log.
    static ZurenderSessionView::DropZoneMaker Maker(std::vector<Kind> kinds, std::vector<std::string> *log)
    {
        auto serial = std::make_shared<int>(0);
        return [kinds, log, serial](Kind kind, ZurenderStateFacade *) -> ZurenderTarnwickDropZone * {
            for (Kind k : kinds)
                if (k == kind)
                    return new FakeDropZone(kind, ++*serial, log);
            return nullptr;
        };
    }

    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override
    {
        m_enabled = enabled;
        Note(enabled ? "enable" : "disable");
    }
    void Place() override { Note("place"); }
    void BringToTop() override { Note("top"); }
    void Release() override
    {
        if (m_busy) {
            m_release_pending = true;
            Note("release later");
            return;
        }
        Note("release");
        delete this;
    }

    // A drop onto the zone: the zones are rebuilt (which releases this one),
    // then the handler goes on with its own state.
    void Drop(ZurenderSessionView *view)
    {
        m_busy = true;
        Note("drop");
        view->ResetDropZones();
        Note("drop done");
        m_busy = false;
        if (m_release_pending)
            Release();
    }
    // A zone that turns the zones off and on around work of its own.
    void Pause(ZurenderSessionView *view)
    {
        view->DisableDropZones();
        Note("paused");
        view->EnableDropZones();
    }

    const std::string &Name() const { return m_name; }

private:
    ~FakeDropZone() override = default;
    void Note(const char *what) { m_log->push_back(std::string(what) + " " + m_name); }

    std::vector<std::string> *m_log;
    std::string m_name;
    bool m_enabled = true;
    bool m_busy = false;
    bool m_release_pending = false;
};
