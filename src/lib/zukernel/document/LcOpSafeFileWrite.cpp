#include "document/LcOpSafeFileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

int LcOpSafeFileWrite::IsReadOnly(const char *path)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return 0;
    // A privileged process may write anything; the permission bits still
    // say that the user wants the file kept.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path, W_OK) != 0;
}

int LcOpSafeFileWrite::Begin(const char *path)
{
    if (!path || !*path || IsReadOnly(path))
        return 0;
    return m_replace.Open(path);
}

int LcOpSafeFileWrite::Commit(int success)
{
    if (!success || !m_replace.GetFile()) {
        m_replace.Abandon();
        return 1;
    }
    return m_replace.Commit();
}
