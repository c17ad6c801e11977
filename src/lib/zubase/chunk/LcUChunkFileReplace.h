// LcUChunkFileReplace: writes a document so that a failed or cancelled write
// never destroys the document already stored under that name.
//
// Open creates a new temporary file beside the target (same folder, so the
// final rename stays on one file system) and GetFile gives a chunk file over
// it. Commit flushes it to disk and renames it over the target in one step;
// Abandon (or the destructor without Commit) removes it and leaves the
// target as it was.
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
    // Flushes, syncs and renames over the target; 1 on success. On failure
    // the temporary file is removed and the target is untouched.
    int Commit();
    // Removes the temporary file.
    void Abandon();

    const std::string &GetTempPath() const { return m_temp; }

private:
    LcUChunkFileHandle m_file;
    FILE *m_stdio = nullptr;
    std::string m_target;
    std::string m_temp;
};
