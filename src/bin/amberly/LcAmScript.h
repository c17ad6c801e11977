// LcAmRunScript: what "-Script PATH" does once the document is open: the
// script runs against the viewer control's state object through the
// control's script parser, with what a page's script may do and no more
// (LcOcomScriptRun). Its errors, or why it could not run, are shown to the
// user and written to standard error; what it prints goes to standard
// output.
#pragma once

#include <string>

class LcAmApp;

// True when the script ran to its end.
bool LcAmRunScript(LcAmApp *app, const std::string &path);
