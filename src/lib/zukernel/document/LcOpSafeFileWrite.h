// LcOpSafeFileWrite: replaces a document file only when everything was
// written, through LcUChunkFileReplace. Begin refuses a target that exists
// and is no regular file or may not be written, and otherwise opens an
// exclusive temporary file beside it (beside the file a link names); Commit(1) syncs
// the temporary and renames it over the target in one step, so the target
// is at every moment either the old document or the new one (never removed
// first); Commit(0) removes the temporary and leaves the target as it was.
#pragma once

#include "chunk/LcUChunkFileReplace.h"

class LcUChunkFile;

class LcOpSafeFileWrite
{
public:
    LcOpSafeFileWrite() = default;
    LcOpSafeFileWrite(const LcOpSafeFileWrite &) = delete;
    LcOpSafeFileWrite &operator=(const LcOpSafeFileWrite &) = delete;

    // path: UTF-8. 1 when the temporary is open.
    int Begin(const char *path);
    // Why Begin failed, as LcUChunkFileReplace::GetError tells it.
    int GetError() const { return m_replace.GetError(); }
    // The chunk file over the temporary; null before Begin succeeded.
    LcUChunkFile *GetFile() { return m_replace.GetFile(); }
    // success: 1 when the new document is in place. Failure: the temporary
    // is removed and 1 is answered.
    int Commit(int success);

    // 1 when the file exists and may not be written (no write permission
    // bit, or no write access for this process).
    static int IsReadOnly(const char *path);

private:
    LcUChunkFileReplace m_replace;
};
