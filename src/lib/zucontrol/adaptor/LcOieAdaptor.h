// LcOieAdaptor: what every automation plug-in adaptor answers whatever its
// kind. An adaptor is a kernel plug-in (LcOpPlugin) whose operations call an
// automation object - a C++ object of the automation layer or a script's
// object - that implements ItkPlugin and one kind interface. The kernel
// calls the adaptor like any plug-in; the adaptor turns kernel objects into
// wrappers, texts into BSTRs and values into VARIANTs, calls the object and
// converts the answer back. A failure the object reports with error
// information is posted as "COM Plugin Error:<member>:<description>" through
// the error component below; the kernel then goes on with what the out
// arguments hold, so a failing or misbehaving plug-in never takes the
// kernel down.
//
// CreateFromAutomation tries the kinds in the order export, interference-test
// ignore rule, property page, property 2, materials module, selection tree
// and keeps the first adaptor made; the caller registers it with the plug-in
// database (which then owns it) or deletes it.
#pragma once

#include "dispatch/LcAuDispatch.h"

class LcAuMemberTable;
class LcOpPlugin;
class LcUComponent;

class LcOieAdaptor
{
public:
    enum Kind
    {
        eKIND_EXPORT = 1,
        eKIND_COLLIDOR = 2,
        eKIND_PROPERTY = 3,
        eKIND_PROPERTY2 = 4,
        eKIND_VISTREL = 5,
        eKIND_SELECTION_TREE = 6
    };
    static constexpr int kNumKinds = 6;

    virtual ~LcOieAdaptor() = default;

    virtual Kind GetKind() const = 0;
    // The adaptor as the kernel sees it (the same object).
    virtual LcOpPlugin *GetKernelPlugin() = 0;
    // Reads the plug-in's parameter names once, after AdviseSite.
    virtual void LoadParameterNames() = 0;
    // The automation object's ItkPlugin interface, not counted.
    virtual IDispatch *GetPluginObject() const = 0;
    // The state object of the current state, with a reference added.
    virtual HRESULT GetStateTearOff(IDispatch **out) = 0;

    // The adaptor of an automation object: the first kind whose interface it
    // answers and whose InitialisePlugin and ObjectName succeed; null when
    // there is none (failures with error information are posted).
    static LcOieAdaptor *CreateFromAutomation(IDispatch *plugin);
    // The adaptor behind a kernel plug-in: null for every other plug-in.
    static LcOieAdaptor *Of(LcOpPlugin *plugin);
    // The kernel name prefix of a kind ("tkCOMExportPluginBase_", ...).
    static const char *GetPrefix(Kind kind);
    // The component the adaptors post plug-in failures through. It is the
    // adaptors' own and never registered, so a handler set on it sees
    // exactly the adaptors' posts.
    static LcUComponent *GetErrorComponent();

protected:
    // Steps shared by the kinds' CreateFromAutomation: the kind interface,
    // InitialisePlugin, ObjectName, the kernel name "<prefix><name>".
    template <class Adaptor>
    static Adaptor *Build(IDispatch *plugin, REFIID kindIid, const LcAuMemberTable &kindTable, Kind kind);
};
