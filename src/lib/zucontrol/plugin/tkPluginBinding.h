// tkPluginBinding: how an automation plug-in joins the review kernel.
//
// CreatePluginByProgID finds the class of a programmatic identifier in the
// class table of the settings store, maps its module - only a module inside
// the plug-in folder, so no path a setting or a script names is ever loaded
// from anywhere else - and asks the module's class object for the new
// plug-in's ItkPlugin. BindPlugin then makes the adaptor of the first kind
// the plug-in answers, a site of that kind under a new permanent lock of its
// own, hands the site to the plug-in, reads the plug-in's parameter names and
// registers the adaptor with the plug-in database, which owns it from then
// on and deletes it when the plug-ins are released; the export and option
// members of the state object reach it there by its name.
//
// The handle answered is the site's key for the adaptor (its tkHandle), a
// handle-table key rather than an address.
#pragma once

#include <cstdint>

#include "ItkPlugin.h"

// The module of a registered class could not be opened from the plug-in
// folder.
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
// The module has no class object entry.
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

class tkPluginBinding
{
public:
    // S_OK with the handle; REGDB_E_CLASSNOTREG for an identifier with no
    // class or no module, CO_E_DLLNOTFOUND for a module outside the plug-in
    // folder or that cannot be mapped, CO_E_ERRORINDLL for one without
    // DllGetClassObject, a failure of the class object as it answered,
    // then BindPlugin's. The handle stays 0 on failure.
    static HRESULT CreatePluginByProgID(const char *progId, std::int32_t *handle);

    // E_NOINTERFACE (no site made, nothing handed to the plug-in) when the
    // plug-in answers none of the six kinds, E_FAIL when the site cannot be
    // bound or the plug-in database does not run.
    // `plugin` is any automation object answering ItkPlugin (a module's
    // object or a script's); it is called late-bound, as the adaptors call
    // it.
    static HRESULT BindPlugin(IDispatch *plugin, std::int32_t *handle);
};
