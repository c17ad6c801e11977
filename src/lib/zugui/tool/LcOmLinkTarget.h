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
//     regular file which nobody may execute and whose suffix is on the list
//     of opened types: documents and images by default, the user's list
//     when the settings store holds one ("Opened File Types" in the
//     "Hyperlinks" section). Anything else a desktop could start (a launcher,
//     an archive of code, a program without a suffix) is not on the list.
// An accepted target is handed to "xdg-open" as its one argument, started
// with posix_spawnp and an argument vector (no shell).

#include <string>

class LcOmLinkTarget
{
public:
    enum Result
    {
        eOPENED = 0,       // xdg-open was started (and, when waited for, succeeded)
        eREFUSED = 1,      // the target is none of the accepted kinds
        eNO_FILE = 2,      // a local target that does not exist or is no regular file
        eOUTSIDE = 3,      // a local target outside the model's folder (or no folder)
        eEXECUTABLE = 4,   // a local target that could be run
        eSPAWN_FAILED = 5, // xdg-open could not be started, or failed
        eTYPE_REFUSED = 6  // a local file whose suffix is not on the list of opened types
    };

    // The setting that lists the suffixes of local files links may open:
    // lower or upper case, each with its dot, separated by ";".
    static constexpr const char *kTypesSection = "Hyperlinks";
    static constexpr const char *kTypesName = "Opened File Types";
    static const char *const kDefaultTypes;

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

    // The suffix of the last name of path, lower case with its dot; "" when
    // the name has none (a name that only starts with a dot has none).
    static std::string Suffix(const std::string &path);
    // Whether path's suffix is one of types (a list as the setting holds).
    static int IsOpenedType(const std::string &path, const std::string &types);
    // The list of opened types from the settings store; the default is
    // written back when the store has none, so the user finds it to edit.
    static std::string OpenedTypes();
};
