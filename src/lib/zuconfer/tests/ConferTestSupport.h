// What the conferencing tests share: a scratch folder the test made (and
// removes without following symbolic links), an environment variable set
// for a scope, and a wait on Qt's event loop for a condition, with no time
// limit of its own (the test runner's limit ends a wait that never ends).
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include "ScopedEnv.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class ConferScratch
{
public:
    ConferScratch()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zuconfer-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ConferScratch()
    {
        if (m_path.empty())
            return;
        nftw(
            m_path.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    ConferScratch(const ConferScratch &) = delete;
    ConferScratch &operator=(const ConferScratch &) = delete;

    const std::string &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs the event loop until done() holds.
template <typename Done>
void ConferRunUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the events that are ready now (and those they post), without
// waiting for more.
inline void ConferRunPending()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The mode bits of a path (not following a symbolic link); -1 when missing.
inline int ConferMode(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
