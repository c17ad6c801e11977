// Creating an automation plug-in and binding it to the review kernel.
#include "plugin/tkPluginBinding.h"

#include <string>

#include "classes/LcAuClassTable.h"
#include "control/tkControlModule.h"
#include "library/LcUSysDynamicLib.h"
#include "adaptor/LcOieAdaptor.h"
#include "adaptor/LcOieCall.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/LcOpPluginCallGuard.h"
#include "plugin/tkPluginSite.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "variant/LcAuBstr.h"

namespace
{
using GetClassObjectFunc = HRESULT (*)(REFCLSID, REFIID, void **);

// The module file the class table names for `clsid`, "" when none.
std::string ModuleOf(REFCLSID clsid)
{
    if (!LcUSysRegistry::IsInitialised())
        return std::string();
    LcUStringBuffer text;
    std::string section = tkControlModule::ClassSection(clsid) + "\\InprocServer32";
    LcUSysRegistry::GetString(section.c_str(), "Default", nullptr, &text, LcUSysRegistry::eUser);
    return text.GetString() ? std::string(text.GetString()) : std::string();
}

// A site of class S bound to `adaptor` under `lock`, not owning it; the
// site's interface for the plug-in, or null.
template <class S>
IDispatch *MakeSite(LcOieAdaptor *adaptor, const LcOcomLockRef &lock)
{
    S *site = nullptr;
    if (S::CreateInstance(&site) != S_OK)
        return nullptr;
    if (!site->Attach(adaptor, lock, false)) {
        static_cast<IDispatch *>(site)->Release();
        return nullptr;
    }
    return static_cast<IDispatch *>(site);
}

IDispatch *MakeSiteOfKind(LcOieAdaptor::Kind kind, LcOieAdaptor *adaptor, const LcOcomLockRef &lock)
{
    switch (kind) {
    case LcOieAdaptor::eKIND_EXPORT:
        return MakeSite<tkExportPlugin_Site>(adaptor, lock);
    case LcOieAdaptor::eKIND_COLLIDOR:
        return MakeSite<tkCollidorPlugin_Site>(adaptor, lock);
    case LcOieAdaptor::eKIND_PROPERTY:
        return MakeSite<tkPropertyPlugin_Site>(adaptor, lock);
    case LcOieAdaptor::eKIND_PROPERTY2:
        return MakeSite<tkPropertyPlugin2_Site>(adaptor, lock);
    case LcOieAdaptor::eKIND_VISTREL:
        return MakeSite<tkVistrelPlugin_Site>(adaptor, lock);
    case LcOieAdaptor::eKIND_SELECTION_TREE:
        return MakeSite<tkSelectionTreePlugin_Site>(adaptor, lock);
    }
    return nullptr;
}
} // namespace

HRESULT tkPluginBinding::CreatePluginByProgID(const char *progId, std::int32_t *handle)
{
    if (!handle)
        return E_POINTER;
    *handle = 0;
    CLSID clsid;
    if (!progId || !LcAuClassTable::CLSIDFromProgID(progId, &clsid))
        return REGDB_E_CLASSNOTREG;
    std::string module = ModuleOf(clsid);
    if (module.empty())
        return REGDB_E_CLASSNOTREG;
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(module.c_str());
    void *library = LcOpDB::OpenAutomationModule(wide.GetString());
    if (!library)
        return CO_E_DLLNOTFOUND;
    auto entry =
        reinterpret_cast<GetClassObjectFunc>(LcUSysDynamicLib::FindFunction(library, "DllGetClassObject"));
    if (!entry)
        return CO_E_ERRORINDLL;

    LcAuPtr<IDispatch> plugin;
    {
        // The plug-in's own code runs here; what it changes of the locale and
        // the fault handlers is put back.
        LcOpPluginCallGuard guard;
        LcAuPtr<IClassFactory> factory;
        HRESULT hr = entry(clsid, IID_IClassFactory, reinterpret_cast<void **>(factory.Out()));
        if (FAILED(hr))
            return hr;
        if (!factory)
            return E_FAIL;
        hr = factory->CreateInstance(nullptr, IID_ItkPlugin, reinterpret_cast<void **>(plugin.Out()));
        if (FAILED(hr))
            return hr;
        if (!plugin)
            return E_NOINTERFACE;
    }
    return BindPlugin(plugin.Get(), handle);
}

HRESULT tkPluginBinding::BindPlugin(IDispatch *plugin, std::int32_t *handle)
{
    if (!handle)
        return E_POINTER;
    *handle = 0;
    if (!plugin)
        return E_POINTER;
    LcOieAdaptor *adaptor = LcOieAdaptor::CreateFromAutomation(plugin);
    if (!adaptor)
        return E_NOINTERFACE;
    const LcOieAdaptor::Kind kind = adaptor->GetKind();
    // A lock of the site's own, permanent, of no review state.
    LcOcomLockRef lock(LcOcomLock::ePERMANENT);
    LcAuPtr<IDispatch> site = LcAuPtr<IDispatch>::Adopt(MakeSiteOfKind(kind, adaptor, lock));
    if (!site) {
        delete adaptor->GetKernelPlugin();
        return E_FAIL;
    }
    // The plug-in keeps its site; what AdviseSite answers is the plug-in's
    // affair.
    LcOieCall(plugin, kItkPluginTable, "AdviseSite").In(site.Get()).Invoke();
    adaptor->LoadParameterNames();
    if (!LcOpDB::LoadPlugin(adaptor->GetKernelPlugin(), LcOpDB::eLOAD_DEFAULT)) {
        // Nobody would own the adaptor: it goes now, and the site it leaves
        // answers as invalidated.
        delete adaptor->GetKernelPlugin();
        return E_FAIL;
    }
    *handle = static_cast<std::int32_t>(tkWrapperCore::Of(site.Get())->GetObjectKey());
    return S_OK;
}
