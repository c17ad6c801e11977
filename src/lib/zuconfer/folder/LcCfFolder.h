// LcCfFolder: the private folder of a conference, where every peer keeps its
// listening socket: <runtime folder>/tarnwick-confer/<conference>/.
//
// Both levels are made with mode 0700 by whoever comes first (mkdir is
// exclusive); a peer that finds one there already takes it only when it is a
// real folder (not a symbolic link), owned by this user, with mode 0700
// exactly. Anything else may be another user's trap: the join fails before a
// socket is made.
#pragma once

#include <string>
#include <vector>

class LcCfFolder
{
public:
    enum Status
    {
        eOk = 0,
        eNoRuntimeFolder, // the runtime folder is not set or cannot be opened
        eBadName,         // the conference name cannot be one folder name
        eNotAFolder,      // a symbolic link or another kind of file stands there
        eOtherOwner,      // the folder belongs to another user
        eNotPrivate,      // the folder's mode is not 0700
        eCannotMake       // the folder could not be made or opened
    };

    // The longest conference name, in bytes: the socket's whole path must
    // fit the 108 bytes of a Unix socket address.
    static constexpr std::size_t kMaxConferenceBytes = 40;
    static constexpr const char *kTopName = "tarnwick-confer";

    // A name is one folder name of printable characters: not empty, at most
    // kMaxConferenceBytes, no '/', not "." or "..".
    static int IsConferenceName(const std::string &name);

    // Makes or checks both levels below runtime (usually $XDG_RUNTIME_DIR);
    // on eOk *path is the conference folder.
    static Status Open(const std::string &runtime, const std::string &conference, std::string *path);

    // The names of the sockets in the folder (no other kind of file).
    static std::vector<std::string> ListSockets(const std::string &folder);
};
