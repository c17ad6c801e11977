/*
 * Reads a script file, runs it against the active view's state and gathers the path and every
 * error into one message box.
 */
#include "LcAmScript.h"

#include <cstdio>
#include <vector>

#include "LcAmApp.h"
#include "LcAmView.h"
#include "script/LcOcomScriptRun.h"

bool LcAmRunScript(LcAmApp *app, const std::string &path)
{
    std::string text, error;
    if (!LcOcomScriptRun::ReadScript(path, &text, &error)) {
        app->MessageBox(QString::fromStdString(path + "\nThe script " + error + "."));
        return false;
    }
    LcAmView *view = app->GetActiveView();
    // With no active view the script still runs, with an empty state handed to Run.
    const LcAmDispatch state = view ? view->GetControl().GetState() : LcAmDispatch();
    std::vector<std::string> errors;
    const bool ran = LcOcomScriptRun::Run(state.Get(), text, &errors);
    std::fflush(stdout);
    if (!ran) {
        std::string shown = path;
        for (const std::string &e : errors)
            shown += "\n" + e;
        app->MessageBox(QString::fromStdString(shown));
    }
    return ran;
}
