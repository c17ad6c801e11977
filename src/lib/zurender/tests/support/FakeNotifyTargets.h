// FakeNotifyTargets: a stand-in for the dock bar's lists and progress
// display in the notification tests, until the dock bar exists: it names a
// container per list, logs the managers' calls and answers the progress
// display with a chosen stop request.
#pragma once

#include "panel/ZurenderDialog.h"

#include <string>

class FakeNotifyTargets : public ZurenderDialogNotifyTargets
{
public:
    _LtEntity *GetListContainer(List list) override { return m_lists[list]; }
    void OnListRemoved(List list, _LtEntity *) override { m_log += "removed " + std::to_string(list) + "; "; }
    void OnListAdded(List list, _LtEntity *) override { m_log += "added " + std::to_string(list) + "; "; }
    void OnListRenamed(List list, _LtEntity *, const char *oldName, const char *newName) override
    {
        m_log += "renamed " + std::to_string(list) + " " + oldName + ">" + newName + "; ";
    }
    _LtEntity *GetMaterialControlContainer() override { return m_control; }
    void RenameMaterialControlEntry(const char *oldName, const char *newName) override
    {
        m_log += std::string("entry ") + oldName + ">" + newName + "; ";
    }
    int ShowRenderProgress(double fraction) override
    {
        m_log += "display " + std::to_string(fraction) + "; ";
        return m_stop;
    }

    _LtEntity *m_lists[3] = {nullptr, nullptr, nullptr};
    _LtEntity *m_control = nullptr;
    int m_stop = 0;
    std::string m_log;
};
