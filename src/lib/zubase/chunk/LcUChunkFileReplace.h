// LcUChunkFileReplace: writes a document so that a failed or cancelled write
// never destroys the document already stored under that name.
//
// Open creates a new temporary file beside the target (same folder, so the
// final rename stays on one file system) and GetFile gives a chunk file over
// it. Commit flushes it to disk, renames it over the target in one step and
// syncs the folder so that the rename itself survives a crash; Abandon (or
// the destructor without Commit) removes it and leaves the target as it was.
//
// The temporary is named ".<target name>.partial-XXXXXX" and stays locked
// (flock) while its writer lives. A writer that was killed leaves it behind
// unlocked; the next Open for the same target removes such leftovers: only
// regular files of the current user that match the pattern exactly, never
// through a symbolic link, and never one that a live writer still locks.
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

    // path: the target, UTF-8. 1 when the temporary file is open.
    int Open(const char *path);
    // The chunk file over the temporary file; null when not open.
    LcUChunkFile *GetFile() { return m_stdio ? &m_file : nullptr; }
    // Flushes, syncs and renames over the target, then syncs the folder; 1
    // on success. When the temporary cannot be completed or renamed it is
    // removed and the target is untouched. A failed folder sync also gives
    // 0: the new document is then in place but may not survive a crash.
    int Commit();
    // Removes the temporary file.
    void Abandon();

    const std::string &GetTempPath() const { return m_temp; }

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
};
