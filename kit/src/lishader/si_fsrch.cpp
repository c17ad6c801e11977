// Finding an image file along a list of folders.
#include "si_fsrch.h"

#include <sys/stat.h>

#include <cstring>

namespace rlshade
{

// stat follows symbolic links, so a link to a regular file passes. The null test stands first
// because stat must not be handed a null path.
bool IsRegularFile(const char *path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const char *path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0;
}

std::string SearchRegularFile(const char *name, const char *folders)
{
    if (!name)
        return {};
    if (IsRegularFile(name))
        return name;
    for (const char *entry = folders; entry && *entry;) {
        const char *end = std::strchr(entry, ';');
        const size_t length = end ? size_t(end - entry) : std::strlen(entry);
        // An empty entry, as between the two semicolons of "a;;b", is skipped; otherwise back()
        // would run on an empty string.
        if (length) {
            std::string path(entry, length);
            if (path.back() != '/')
                path.push_back('/');
            path += name;
            if (IsRegularFile(path.c_str()))
                return path;
        }
        entry = end ? end + 1 : nullptr;
    }
    return {};
}

} // namespace rlshade
