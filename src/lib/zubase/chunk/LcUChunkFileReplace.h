// LcUChunkFileReplace: writes a document so that a failed or cancelled write
// never destroys the document already stored under that name.
//
// Open creates a new temporary file beside the target (same folder, so the
// final rename stays on one file system) and GetFile gives a chunk file over
// it. Commit flushes it to disk, renames it over the target in one step and
// syncs the folder so that the rename itself survives a crash; Abandon (or
// the destructor without Commit) removes it and leaves the target as it was.
//
// What is replaced is a regular file or nothing: a target that exists and is
// something else (a device, a FIFO, a folder) is refused, and so is one that
// is read-only (no write permission bit, or no write access). A symbolic link
// is written through: the temporary goes beside the file the link finally
// names and is renamed there, so the link stays and its document is the new
// one. A dangling link makes the file it names when that file's folder
// exists. A link that another user owns in a sticky, world-writable folder
// (such as /tmp) is not followed, as the system's own protection does.
//
// The temporary is named ".<target name>.partial-XXXXXX" and stays locked
// (flock) while its writer lives. When that would pass the longest name a
// folder entry may have, the target's name is cut and a hash of the whole
// name added: ".<start of name>~<hash>.partial-XXXXXX". A writer that was
// killed leaves the temporary behind unlocked; the next Open in the same
// folder, and RemoveLeftoversBeside (which the kernel calls when it opens a
// document), remove such leftovers: only regular files of the current user
// that match the pattern exactly, never through a symbolic link, and never
// one that a live writer still locks.
#pragma once

#include <cstdio>
#include <string>

#include "chunk/LcUChunkFileHandle.h"

class LcUChunkFileReplace
{
public:
    LcUChunkFileReplace() = default;
    ~LcUChunkFileReplace();
    LcUChunkFileReplace(const LcUChunkFileReplace &) = delete;
    LcUChunkFileReplace &operator=(const LcUChunkFileReplace &) = delete;

    // path: the target, UTF-8. 1 when the temporary file is open; 0 with the
    // reason in GetError otherwise.
    int Open(const char *path);
    // The chunk file over the temporary file; null when not open.
    LcUChunkFile *GetFile() { return m_stdio ? &m_file : nullptr; }
    // The same temporary as a stdio stream, for writers that produce their
    // own byte stream (pictures); null when not open. Commit closes it.
    FILE *GetStream() { return m_stdio; }
    // Why the last Open failed, as an errno value: EINVAL when the target is
    // no regular file (EISDIR for a folder), EACCES when it is read-only,
    // ELOOP for a link that goes round or may not be followed, otherwise
    // what the system answered (ENOENT for a missing folder, ...). 0 after a
    // successful Open.
    int GetError() const { return m_error; }
    // Flushes, syncs and renames over the target, then syncs the folder; 1
    // on success. When the temporary cannot be completed or renamed it is
    // removed and the target is untouched. A failed folder sync also gives
    // 0: the new document is then in place but may not survive a crash.
    int Commit();
    // Removes the temporary file.
    void Abandon();

    const std::string &GetTempPath() const { return m_temp; }
    // The file that Commit replaces: the target, or the file its symbolic
    // links finally name.
    const std::string &GetTargetPath() const { return m_target; }

    // 1 when path names an existing file that may not be written: no write
    // permission bit (a privileged process could write it all the same; the
    // bits say the user wants it kept) or no write access for this process.
    static int IsReadOnly(const char *path);
    // The part of a temporary's name before the six random letters, for the
    // target named base: ".<base>.partial-", or the shortened form when that
    // would make the name too long.
    static std::string TempPrefix(const std::string &base);
    // Removes the temporaries that killed writers left in the folder of the
    // file path names (of the file its symbolic links finally name).
    static void RemoveLeftoversBeside(const char *path);

    // The fixed part of a temporary's name after ".<target name>"; six
    // letters or digits follow it.
    static constexpr const char *kTempInfix = ".partial-";

private:
    LcUChunkFileHandle m_file;
    FILE *m_stdio = nullptr;
    // A second descriptor of the temporary that holds its lock until the
    // rename is done, after the stdio stream is closed.
    int m_lock_fd = -1;
    std::string m_target;
    std::string m_folder;
    std::string m_temp;
    int m_error = 0;
};
