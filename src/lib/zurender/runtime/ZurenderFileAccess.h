#pragma once
// ZurenderFileAccess: every touch of the file system and the network that
// the module's file resolver and its publish make, in one place: whether a
// local file exists, fetching a URL into a local copy, making a folder,
// copying a file into a published maps folder and removing that folder.
//
// The runtime asks its policy first (which names may be fetched, which
// folders a name may be looked for in, which files a publish may copy) and
// only then calls through here, so a recording access sees exactly what the
// resolver would open or fetch. The default access uses the base library's
// file URLs for fetches (TLS verified, redirects to http and https only)
// and the kernel's safe writer for copies.
#include <string>

class LcOpState;

class ZurenderFileAccess
{
public:
    virtual ~ZurenderFileAccess() = default;

    // 1 when a regular file is at path (UTF-8).
    virtual int Exists(const std::string &path) = 0;
    // 1 and local = the path of a local copy of url's contents.
    virtual int Fetch(const std::string &url, std::string *local) = 0;
    // 1 when folder exists afterwards.
    virtual int MakeFolder(const std::string &folder) = 0;
    // Replaces to with the contents of from; 1 when done.
    virtual int Copy(const std::string &from, const std::string &to) = 0;
    // Removes an empty folder.
    virtual void RemoveFolder(const std::string &folder) = 0;

    // The process's ordinary access.
    static ZurenderFileAccess *GetDefault();
};
