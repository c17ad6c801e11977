#pragma once
// LcUSysFilePosix: what LcUSysFile needs from the system.
//
// UTF-16 <-> UTF-8 conversion of paths, the user's private temporary folder,
// private sub-folders, removal of a folder tree that never follows a symbolic
// link, and starting a process from an argument vector.

#include <cstdio>
#include <string>
#include <vector>

class LcUWideStringBuffer;

class LcUSysFilePosix
{
public:
    // UTF-16 to UTF-8; surrogate pairs are joined, a lone surrogate becomes U+FFFD.
    static void ToNative(const unsigned short *text, std::string *out);
    static std::string ToNative(const unsigned short *text);
    // UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
    static void FromNative(const char *text, std::u16string *out);
    static void FromNative(const char *text, LcUWideStringBuffer *out);

    // $TMPDIR when it names an absolute folder, else "/tmp".
    static std::string SystemTempDir();
    // The user's private temporary folder "<system temp>/tarnwick-<uid>", made
    // with mode 0700 when missing. When that name is taken by something that is
    // not a private folder of this user, a fresh private folder is made with
    // mkdtemp for this process instead. 0 when neither is possible.
    static int UserTempDir(std::string *out);
    // Makes the folder with mode 0700, or accepts an existing one that is a real
    // folder (not a symbolic link) owned by this user; 1 on success.
    static int EnsurePrivateDir(const std::string &path);
    // A folder of this process's own inside parent, "proc-<pid>-XXXXXX" with
    // mode 0700, held locked (flock) for as long as this process or a child
    // it forked lives. It is made on the first call for parent, and the
    // folders of processes that no longer run are removed then
    // (RemoveDeadProcessDirs). 0 when it cannot be made.
    static int ProcessTempDir(const std::string &parent, std::string *out);
    // Removes this process's folder in parent with everything in it; the
    // next ProcessTempDir makes a new one. 1 when nothing of it is left.
    static int RemoveProcessTempDir(const std::string &parent);
    // Removes the folders "proc-*" in parent that belong to processes that
    // no longer run: real folders of this user that nobody holds locked. A
    // live process's folder is never touched and no link is followed. The
    // number removed.
    static int RemoveDeadProcessDirs(const std::string &parent);
    // Removes the scratch files that earlier versions left directly in
    // folder: "TarnwickSR<32 hex digits>_<pid>x<n>x<n>.tkremote",
    // "lcuseg_<pid>_<n>.tktemp" and "lcupage_<pid>_<n>.tktemp". Those
    // versions held no lock, so a file goes only when it is a regular file
    // of this user with no other name (never a link), unchanged for at least
    // minAgeSeconds, and the process its name gives no longer runs. The
    // number removed.
    static int RemoveStaleScratchFiles(const std::string &folder, long long minAgeSeconds);
    // Age after which such a file may go: an earlier version's viewer left
    // open for days keeps its files, since its process still runs.
    static constexpr long long kStaleScratchAgeSeconds = 24 * 3600;
    // Deletes path: a folder with everything below it, depth first, or a file
    // or symbolic link (never what it points at). 1 when everything went.
    static int RemoveTree(const std::string &path);

    // Opens path for reading only when it is a regular file: the open does
    // not block (a FIFO would wait for a writer that may never come), anything
    // but a regular file is refused (a device could be read forever), and the
    // descriptor then blocks as usual. The descriptor, or -1 with errno set
    // (ENOENT for a missing file, EINVAL for one that is no regular file);
    // size, when given, receives the file's size.
    static int OpenRegularFile(const char *path, long long *size = nullptr);
    // The same as a stdio stream opened for reading in binary; null when the
    // file is missing or no regular file.
    static FILE *OpenRegularFileForReading(const char *path, long long *size = nullptr);
    // Opens path as fopen does with mode ("r", "w" or "a", with "+" or "b";
    // close-on-exec always), but only a regular file: "w" and "a" create a
    // missing one. The open does not block, so a FIFO that nobody reads or
    // writes is refused at once instead of waiting for ever; anything that
    // is no regular file is refused (errno EINVAL) before "w" truncates it.
    // Null with errno set on failure.
    static FILE *OpenRegularFileStream(const char *path, const char *mode);

    // Starts argv[0] (searched in PATH when it has no "/") with posix_spawn.
    // With wait, waits for it to end. 1 when the process started.
    static int Spawn(const std::vector<std::string> &argv, int wait);
    // Splits a command line into arguments: white space separates, double
    // quotes group, a backslash before a double quote escapes it.
    static void SplitArguments(const std::string &line, std::vector<std::string> *out);

private:
    LcUSysFilePosix() = delete;
};
