// LcOmDispPlugin: the descriptor of a plug-in kind that a host drives through
// automation. It adds to the kernel's plug-in class of the kind only the
// host's application object (an IDispatch held without a reference, which
// plug-in sites hand to plug-ins through GetApplication). Nothing in the
// control sets it, so inside the control it stays null.
#pragma once

#include "dispatch/LcAuDispatch.h"
#include "export/LcOpExportPlugin.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugin/LcOpVistrelPlugin.h"
#include "property/LcOpPropertyPlugin.h"
#include "property/LcOpPropertyPlugin2.h"
#include "tree/LcOpSelectionTreePlugin.h"

template <class Kernel>
class LcOmDispPlugin : public Kernel
{
public:
    LcOmDispPlugin(unsigned caps, const char *name, int version) : Kernel(caps, name, version) {}
    ~LcOmDispPlugin() override = default;

    // Stores the application object without a reference.
    void SetDispValue(IDispatch *value) { m_disp = value; }
    // The application object with a reference added for the caller; null
    // when none was set.
    IDispatch *GetDispValue() const
    {
        if (m_disp)
            m_disp->AddRef();
        return m_disp;
    }
    void KillRef() { m_disp = nullptr; }

private:
    IDispatch *m_disp = nullptr;
};

using LcOmExportPlugin = LcOmDispPlugin<LcOpExportPlugin>;
using LcOmCollidorPlugin = LcOmDispPlugin<LcOpCollidorPlugin>;
using LcOmPropertyPlugin = LcOmDispPlugin<LcOpPropertyPlugin>;
using LcOmPropertyPlugin2 = LcOmDispPlugin<LcOpPropertyPlugin2>;
using LcOmVistrelPlugin = LcOmDispPlugin<LcOpVistrelPlugin>;
using LcOmSelectionTreePlugin = LcOmDispPlugin<LcOpSelectionTreePlugin>;
