// LcOcomScriptRun: runs one script file against a review state the way a
// host page does - the script parser created through the class table by its
// programmatic identifier, its OnScriptError event connected, the state's
// automation object added as m_state, the text loaded and run, and the
// parser stopped again - for the programs that run a user's script
// (tkscript, amberly -Script). The script gets what a page's script gets
// and no more: the parser's sandbox and memory limit, no members that write
// files or load code, and the instruction and time limits of the settings
// store (tkScriptParser::kSettingsSection), so that a script that never
// ends is stopped rather than holding the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/LcAuDispatch.h"

class LcOcomScriptRun
{
public:
    // The longest script file read.
    static constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

    // Reads the script at `path` (UTF-8 text); false with the reason in
    // `error` when it cannot be read, is not a regular file or is larger
    // than kMaxScriptBytes.
    static bool ReadScript(const std::string &path, std::string *text, std::string *error);

    // Runs `text` against `state` under the limits of the settings store
    // (the store is started for the run when the host has not started it) (the state object a control's State
    // property answers, or one bound to a review of the host's own). True
    // when the script ran to its end; otherwise `errors` holds one line per
    // error the script reported ("script:<line>: <description>", followed
    // by the failing line's text when known), or why it could not start.
    static bool Run(IDispatch *state, const std::string &text, std::vector<std::string> *errors);
};
