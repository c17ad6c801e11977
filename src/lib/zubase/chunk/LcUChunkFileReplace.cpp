// Chunk file replacement: temporary file beside the target, renamed over it
// once the whole document is on disk.
#include "chunk/LcUChunkFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

LcUChunkFileReplace::~LcUChunkFileReplace() { Abandon(); }

int LcUChunkFileReplace::Open(const char *path)
{
    Abandon();
    if (!path || !*path)
        return 0;
    m_target = path;
    std::string::size_type slash = m_target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    // mkstemp creates the file exclusively, so it never opens or replaces
    // an existing file or follows a planted link.
    std::string pattern = dir + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return 0;
    // The replacement keeps the permissions of the document it replaces.
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    m_stdio = fdopen(fd, "w+b");
    if (!m_stdio) {
        close(fd);
        unlink(name.data());
        return 0;
    }
    m_temp = name.data();
    m_file.SetFile(m_stdio);
    return 1;
}

int LcUChunkFileReplace::Commit()
{
    if (!m_stdio)
        return 0;
    int ok = fflush(m_stdio) == 0 && !ferror(m_stdio) && fsync(fileno(m_stdio)) == 0;
    ok = fclose(m_stdio) == 0 && ok;
    m_stdio = nullptr;
    m_file.SetFile(nullptr);
    if (ok)
        ok = rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok)
        unlink(m_temp.c_str());
    m_temp.clear();
    return ok;
}

void LcUChunkFileReplace::Abandon()
{
    if (m_stdio) {
        fclose(m_stdio);
        m_stdio = nullptr;
        m_file.SetFile(nullptr);
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}
