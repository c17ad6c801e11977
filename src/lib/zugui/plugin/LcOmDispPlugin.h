// LcOmDispPlugin: the descriptor of a plug-in kind that an automation client
// plays. It adds to the kernel's plug-in class of the kind only the client's
// automation object (the disp value), held as a plain pointer: the
// descriptor never adds or releases a reference of its own. The adaptor
// that sets it keeps the object alive and clears the pointer (KillRef)
// before it lets the object go. The descriptors add no virtual operations;
// the adaptors override the kernel kind's and forward them to the object.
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
    // The kernel kind's own default construction, where it has one: type,
    // name and capabilities are left to the adaptor's initialisation.
    LcOmDispPlugin() = default;
    LcOmDispPlugin(unsigned caps, const char *name, int version) : Kernel(caps, name, version) {}
    // Copies every field of the kernel kind and the disp value as a plain
    // pointer: the copy shares the object and adds no reference.
    LcOmDispPlugin(const LcOmDispPlugin &other) = default;
    LcOmDispPlugin &operator=(const LcOmDispPlugin &other) = default;
    // The disp value is not released.
    ~LcOmDispPlugin() override = default;

    // Stores the object, replacing the previous one without releasing it.
    void SetDispValue(IDispatch *value) { m_disp = value; }
    // The object with one reference added for the caller (who releases it);
    // null when none was set.
    IDispatch *GetDispValue() const
    {
        if (m_disp)
            m_disp->AddRef();
        return m_disp;
    }
    // Forgets the object without releasing it.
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
