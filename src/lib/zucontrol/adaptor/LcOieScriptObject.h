// LcOieScriptObject: a Lua table of a running script acting as an automation
// object, so that a script can implement a plug-in:
//
//     plugin = {
//         interfaces = {"ItkPlugin", "ItkPropertyPlugin"},
//         ObjectName = "Alpha",
//         InitialisePlugin = function(caps, version) return 2, 1 end,
//         iCanTake = function(attrib, path, state) return 2 end,
//         ...
//     }
//
// The object answers the interfaces the table lists (the plug-in interfaces
// the adaptors call and the selection-tree object), each as its own
// dispatch facet. A call by dispatch id finds the member's name in that
// interface's member table and calls the table's function of that name with
// the in-arguments; the function's results fill the member's result first
// (when it has one) and then its out arguments in order. A field that is not
// a function answers a property get with its value. A table returned where
// an object is expected (iCreateInterface's tree) becomes an object of its
// own. A Lua error fails the call with DISP_E_EXCEPTION and leaves the
// error text as the thread's error information, which the object says its
// interfaces leave.
//
// The object holds the script parser (and so the Lua state) alive; it is
// used on the parser's thread only.
#pragma once

#include "dispatch/LcAuDispatch.h"

class tkScriptParser;

class LcOieScriptObject
{
public:
    // The object over the script's global table `name` (one reference);
    // E_INVALIDARG when there is no such table or it lists no interface this
    // layer knows, E_UNEXPECTED without a running engine.
    static HRESULT Create(tkScriptParser *parser, const char *name, IDispatch **out);
};
