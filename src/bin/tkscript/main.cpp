// tkscript: runs a Lua script against a document, as a page that embeds the
// viewer control runs one, without a window. The document (a local path or
// an http(s) URL) opens in a review kernel of the program's own; the
// control's script parser, made through its programmatic identifier, runs
// the script with the review's state object as m_state. What the script
// prints goes to standard output, its errors to standard error. With
// --save the review, as the script left it, is written to OUTPUT as a
// published document once the script has ended.
//
// The script gets what a page's script gets: no files, processes or
// modules, a memory limit, an instruction limit, and no members that write
// files or load code (SaveFile, DriveIOPlugin, CreatePlugin and the like);
// only tkscript itself writes OUTPUT.
//
// Usage: tkscript DOCUMENT SCRIPT.lua [--save OUTPUT]
//
// Exit status: 0 the script ran to its end (and OUTPUT was written); 1 the
// document, the script or the save failed (the reason on standard error);
// 2 the command line is wrong.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TkLoadReports.h"
#include "TkProgramArgs.h"
#include "TkScriptKernel.h"
#include "control/ControlStartup.h"
#include "control/tkControlModule.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"
#include "script/LcOcomScriptRun.h"
#include "state/tkOpState.h"
#include "status/LcOpFileStatus.h"

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: tkscript DOCUMENT SCRIPT.lua [--save OUTPUT]\n"
                         "  DOCUMENT: a document (.tkd, .tkf, .tkc), or an http:// or https:// URL of one\n"
                         "  --save OUTPUT: writes the document as the script left it\n");
    return 2;
}

struct Options
{
    std::string m_document;
    std::string m_script;
    std::string m_output;
    bool m_save = false;
};

bool ParseOptions(int argc, char **argv, Options *options)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--save") {
            if (options->m_save || i + 1 >= argc || !*argv[i + 1])
                return false;
            options->m_save = true;
            options->m_output = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return false;
    options->m_document = positional[0];
    options->m_script = positional[1];
    return true;
}

// The watcher plug-ins follow the review as a control's window makes them
// follow its own: activated before the document opens (the modules' review
// elements are registered then, so the document's records of them are
// read), watching the review while the script runs.
class Watchers
{
public:
    Watchers()
    {
        for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
            if (LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
                LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_WATCHER)) {
                plugin->Ref();
                m_plugins.push_back(static_cast<LcOmWatcherPlugin *>(plugin));
            }
    }
    ~Watchers()
    {
        Stop();
        for (LcOmWatcherPlugin *plugin : m_plugins)
            plugin->Unref();
    }
    Watchers(const Watchers &) = delete;
    Watchers &operator=(const Watchers &) = delete;
    void Watch(LcOpState *state)
    {
        m_state = state;
        for (LcOmWatcherPlugin *plugin : m_plugins)
            plugin->StartWatcher(state);
    }
    // Before the review goes.
    void Stop()
    {
        for (LcOmWatcherPlugin *plugin : m_plugins)
            if (m_state)
                plugin->StopWatcher(m_state);
        m_state = nullptr;
    }

private:
    std::vector<LcOmWatcherPlugin *> m_plugins;
    LcOpState *m_state = nullptr;
};

int RunScript(const Options &options, const std::string &text)
{
    std::u16string document, output;
    if (!TkArgumentToUtf16(options.m_document.c_str(), &document)) {
        std::fprintf(stderr, "tkscript: %s is not a valid UTF-8 name\n", options.m_document.c_str());
        return 1;
    }
    if (options.m_save && !TkArgumentToUtf16(options.m_output.c_str(), &output)) {
        std::fprintf(stderr, "tkscript: %s is not a valid UTF-8 name\n", options.m_output.c_str());
        return 1;
    }
    Watchers watchers;
    TkScriptKernel kernel;
    const int status = kernel.Open(reinterpret_cast<const unsigned short *>(document.c_str()));
    if (LcOpFileStatus::IsFailure(status)) {
        TkPrintLoadFailure("tkscript", options.m_document, status, kernel.GetReports());
        return 1;
    }
    watchers.Watch(&kernel);
    struct StopWatching
    {
        Watchers &watchers;
        ~StopWatching() { watchers.Stop(); }
    } stopWatching{watchers};
    // The state object a control's State property answers, bound to this
    // review; it goes before the kernel does.
    tkOpState *made = nullptr;
    if (tkOpState::CreateInstance(&made) != S_OK || !made) {
        std::fprintf(stderr, "tkscript: the state object could not be made\n");
        return 1;
    }
    LcAuPtr<tkOpState> state = LcAuPtr<tkOpState>::Adopt(made);
    state->Init(&kernel);
    std::vector<std::string> errors;
    const bool ran = LcOcomScriptRun::Run(static_cast<IDispatch *>(state.Get()), text, &errors);
    std::fflush(stdout);
    for (const std::string &error : errors)
        std::fprintf(stderr, "tkscript: %s: %s\n", options.m_script.c_str(), error.c_str());
    if (!ran)
        return 1;
    if (!options.m_save)
        return 0;
    if (!kernel.Save(reinterpret_cast<const unsigned short *>(output.c_str()))) {
        std::fprintf(stderr, "tkscript: %s could not be written\n", options.m_output.c_str());
        for (const std::string &report : kernel.GetReports())
            std::fprintf(stderr, "tkscript: %s\n", report.c_str());
        return 1;
    }
    std::printf("tkscript: wrote %s\n", options.m_output.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();
    std::string text, error;
    if (!LcOcomScriptRun::ReadScript(options.m_script, &text, &error)) {
        std::fprintf(stderr, "tkscript: %s %s\n", options.m_script.c_str(), error.c_str());
        return 1;
    }
    // What a control's creation starts: the kernel's components, the
    // plug-ins beside the library, the texts.
    tkControlModule::Attach();
    InitialiseControlModule();
    const int code = RunScript(options, text);
    TerminateControlModule();
    return code;
}
