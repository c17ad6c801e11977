#pragma once
// LcOmLinkTarget: what a link of a document may open, and the opening.
//
// A link's text comes from the document, so it is never run: it is split
// into a target (a leading quoted part, or the whole text) and whatever
// follows the quotes, which is dropped. The target is accepted only as
//   - an "http:", "https:" or "ftp:" address (a "www." name becomes an
//     "http://" address), without spaces or control characters;
//   - a local file (an absolute or relative path, or a "file:" address)
//     that lies, after every symbolic link and ".." is resolved, inside the
//     folder of the model file the link belongs to, and that is an existing
//     regular file which nobody may execute and whose suffix is not one of
//     a script or launcher.
// An accepted target is handed to "xdg-open" as its one argument, started
// with posix_spawnp and an argument vector (no shell).

#include <string>

class LcOmLinkTarget
{
public:
    enum Result
    {
        eOPENED = 0,      // xdg-open was started (and, when waited for, succeeded)
        eREFUSED = 1,     // the target is none of the accepted kinds
        eNO_FILE = 2,     // a local target that does not exist or is no regular file
        eOUTSIDE = 3,     // a local target outside the model's folder (or no folder)
        eEXECUTABLE = 4,  // a local target that could be run
        eSPAWN_FAILED = 5 // xdg-open could not be started, or failed
    };

    // Splits text (UTF-8) into target and dropped parameters: trims it; a
    // leading double quote is removed, and text after a second double
    // quote is the parameters.
    static void Split(const std::string &text, std::string *target, std::string *parameters);

    // Decides the argument xdg-open gets for target; modelFolder (UTF-8,
    // may be empty) is the folder local targets must lie in.
    static Result Resolve(const std::string &target, const std::string &modelFolder, std::string *argument);

    // Starts xdg-open with argument. By default the child is reaped on a
    // thread of its own; after SetWaitForOpener(1) the call waits and
    // answers eSPAWN_FAILED unless xdg-open exits with 0.
    static Result Open(const std::string &argument);
    static void SetWaitForOpener(int wait);

    // Suffixes (lower case, with the dot) that are never opened.
    static int IsLauncherSuffix(const std::string &path);
};
