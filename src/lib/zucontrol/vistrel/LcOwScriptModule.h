// LcOwScriptModule: the control's way to the materials-lighting module's
// table of calls (LcOwScriptCalls). The control does not link the module
// and does not load it: the table is looked up in the module the plug-in
// database loaded, so without that module there is none and the objects
// over its element are not listed.
#pragma once

#include "vistrel/LcOwScriptCalls.h"

class LcOwScriptModule
{
public:
    // The loaded module's table; null when the module is not loaded or its
    // table is of another build.
    static const LcOwScriptCalls *Calls();
    // The table, else error 500 (a member that needs the module).
    static const LcOwScriptCalls &Require();

private:
    LcOwScriptModule() = delete;
};
