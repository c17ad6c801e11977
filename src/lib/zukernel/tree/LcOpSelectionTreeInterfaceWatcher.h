// LcOpSelectionTreeInterfaceWatcher: keeps, for the kernel's own use, one
// tree interface of every selection-tree plug-in, made afresh whenever the
// loaded scene changes, and raises its event "LcOpSelectionTreeInterfaceWatcher"
// when one of them says its items, the selection or names changed; while the
// event is raised GetEventInterface names the tree that changed. Selection
// sets whose scope is a tree item use the event to search again.
#pragma once

#include <vector>

#include "state/LcOpStateEvent.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpSelectionTreeInterfaceWatcher : public LcOpStateWatcher, public LcOpSelectionTreeOwner
{
public:
    static constexpr const char *kEventName = "LcOpSelectionTreeInterfaceWatcher";
    // The update bits that raise the event: items, selection and names.
    static constexpr unsigned kEventBits = 0x07;

    // Watches state's scene; the list stays empty until the scene changes.
    explicit LcOpSelectionTreeInterfaceWatcher(LcOpState *state);
    // Deletes every interface, then stops watching.
    ~LcOpSelectionTreeInterfaceWatcher() override;

    int GetNumInterfaces() const { return (int)m_interfaces.size(); }
    // No range check.
    LcOpSelectionTreeInterface *GetInterface(int index) const { return m_interfaces[(size_t)index]; }
    LcOpSelectionTreeInterface *GetEventInterface() const { return m_event_interface; }
    const LcOpStateEvent *GetEvent() const { return &m_event; }

    // Makes one fresh interface per selection-tree plug-in, in database
    // order.
    void Notify(unsigned parts, Access access) override;
    void Update(unsigned bits, LcOpSelectionTreeInterface *tree) override;

    // Component "LcOpSelectionTreeInterfaceWatcher".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    class Event : public LcOpStateEvent
    {
    public:
        Event() : LcOpStateEvent(kEventName) {}
    };

    void DeleteInterfaces();

    Event m_event;
    std::vector<LcOpSelectionTreeInterface *> m_interfaces;
    LcOpSelectionTreeInterface *m_event_interface = nullptr;
};
