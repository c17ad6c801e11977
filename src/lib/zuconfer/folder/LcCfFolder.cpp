// The conference's private folder: made exclusively with mode 0700, or taken
// over only after checking through an open descriptor that it is a folder of
// this user with that mode.

#include "folder/LcCfFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{

// Opens (making it when missing) the folder name below the open folder
// parent; on eOk *out is its descriptor.
LcCfFolder::Status OpenPrivate(int parent, const char *name, int *out)
{
    *out = -1;
    int made = mkdirat(parent, name, 0700) == 0;
    if (!made && errno != EEXIST)
        return LcCfFolder::eCannotMake;
    // O_NOFOLLOW refuses a symbolic link in the folder's place; O_DIRECTORY
    // refuses every other kind of file.
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? LcCfFolder::eNotAFolder : LcCfFolder::eCannotMake;
    struct stat st;
    LcCfFolder::Status status = LcCfFolder::eOk;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        status = LcCfFolder::eNotAFolder;
    else if (st.st_uid != geteuid())
        status = LcCfFolder::eOtherOwner;
    else if (made) {
        // The umask may have taken bits from a folder just made.
        if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
            status = LcCfFolder::eCannotMake;
    } else if ((st.st_mode & 07777) != 0700)
        status = LcCfFolder::eNotPrivate;
    if (status != LcCfFolder::eOk) {
        close(fd);
        return status;
    }
    *out = fd;
    return LcCfFolder::eOk;
}

} // namespace

int LcCfFolder::IsConferenceName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxConferenceBytes || name == "." || name == "..")
        return 0;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f)
            return 0;
    return 1;
}

LcCfFolder::Status LcCfFolder::Open(const std::string &runtime, const std::string &conference,
                                    std::string *path)
{
    path->clear();
    if (!IsConferenceName(conference))
        return eBadName;
    if (runtime.empty() || runtime[0] != '/')
        return eNoRuntimeFolder;
    int root = open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return eNoRuntimeFolder;
    int top = -1;
    Status status = OpenPrivate(root, kTopName, &top);
    close(root);
    if (status != eOk)
        return status;
    int folder = -1;
    status = OpenPrivate(top, conference.c_str(), &folder);
    close(top);
    if (status != eOk)
        return status;
    close(folder);
    *path = runtime + (runtime.back() == '/' ? "" : "/") + kTopName + "/" + conference;
    return eOk;
}

std::vector<std::string> LcCfFolder::ListSockets(const std::string &folder)
{
    std::vector<std::string> names;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    while (struct dirent *entry = readdir(dir)) {
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}
