#include "document/LcOpSafeFileWrite.h"

int LcOpSafeFileWrite::IsReadOnly(const char *path)
{
    return LcUChunkFileReplace::IsReadOnly(path);
}

int LcOpSafeFileWrite::Begin(const char *path)
{
    // The replacement itself refuses what is not a writable regular file and
    // writes through symbolic links.
    return path && *path ? m_replace.Open(path) : 0;
}

int LcOpSafeFileWrite::Commit(int success)
{
    if (!success || !m_replace.GetFile()) {
        m_replace.Abandon();
        return 1;
    }
    return m_replace.Commit();
}
