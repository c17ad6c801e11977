/*
 * Keeps the trees made by the selection-tree plug-ins in the database and passes on their update
 * requests as an event on the state. A notification deletes the old trees and asks the plug-ins
 * for new ones, with this object set as their owner. Through that link a tree calls Update, and
 * m_event_interface names the tree while the event is raised.
 */
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"

#include "error/LcUComponent.h"
#include "plugindb/LcOpDB.h"
#include "state/LcOpAutoLock.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpSelectionTreeInterfaceWatcher::LcOpSelectionTreeInterfaceWatcher(LcOpState *state)
{
    BeginWatch(state, LcOpPluginEnum::ePART_17);
}

LcOpSelectionTreeInterfaceWatcher::~LcOpSelectionTreeInterfaceWatcher()
{
    // The trees point back to this object as their owner, so they are deleted before it goes.
    DeleteInterfaces();
    EndWatch();
}

void LcOpSelectionTreeInterfaceWatcher::DeleteInterfaces()
{
    std::vector<LcOpSelectionTreeInterface *> old;
    // The member list is emptied first, so nothing that runs during a deletion can find a dying
    // tree in it.
    old.swap(m_interfaces);
    for (LcOpSelectionTreeInterface *tree : old)
        delete tree;
}

void LcOpSelectionTreeInterfaceWatcher::Notify(unsigned, Access)
{
    DeleteInterfaces();
    int count = LcOpDB::GetNumPlugins();
    for (int i = 0; i < count; ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!LcOpSelectionTreePlugin::IsA(plugin))
            continue;
        LcOpSelectionTreeInterface *tree =
            static_cast<LcOpSelectionTreePlugin *>(plugin)->CreateInterface(GetState(), 0);
        if (!tree)
            continue;
        tree->SetOwner(this);
        m_interfaces.push_back(tree);
    }
}

void LcOpSelectionTreeInterfaceWatcher::Update(unsigned bits, LcOpSelectionTreeInterface *tree)
{
    // Bits outside kEventBits raise nothing, nor does a watcher without a state, which the lock
    // needs.
    if (!(bits & kEventBits) || !GetState())
        return;
    m_event_interface = tree;
    {
        // Taken and released at once: every watcher of the event is told
        // while the tree that changed is named.
        LcOpAutoLock raise(&m_event, GetState());
    }
    m_event_interface = nullptr;
}

int LcOpSelectionTreeInterfaceWatcher::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSelectionTreeInterfaceWatcher", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpStateWatcher::Initialise();
    LcOpSelectionTreePlugin::Initialise();
    return 1;
}

int LcOpSelectionTreeInterfaceWatcher::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Reached only by the last Terminate, in the reverse order of Initialise.
    LcOpSelectionTreePlugin::Terminate();
    LcOpStateWatcher::Terminate();
    return 1;
}

int LcOpSelectionTreeInterfaceWatcher::IsInitialised()
{
    return s_component.IsInitialised();
}
