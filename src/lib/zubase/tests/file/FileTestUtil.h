#pragma once
// Helpers of the file and settings tests: UTF-16 literals, texts of wide
// buffers, a private scratch folder that is removed afterwards, and a child
// process for calls that could block.

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"

inline const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

inline std::u16string W(const std::string &utf8)
{
    std::u16string out;
    LcUSysFilePosix::FromNative(utf8.c_str(), &out);
    return out;
}

// The UTF-8 text of a buffer, or "<null>".
inline std::string T(const LcUWideStringBuffer &buffer)
{
    if (!buffer.GetString())
        return "<null>";
    return LcUSysFilePosix::ToNative(buffer.GetString());
}

// A fresh folder below $TMPDIR, deleted with everything in it at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = LcUSysFilePosix::SystemTempDir() + "/tk-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (!m_path.empty())
            LcUSysFilePosix::RemoveTree(m_path);
    }
    const std::string &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs body in a child process that an alarm ends after seconds, so a call
// that blocks for ever fails the test instead of hanging the run. The
// child's exit status (body's answer, 0 to 255), or 1000 + the signal that
// ended it.
template <typename Body>
int RunInChildWithAlarm(Body body, unsigned seconds = 20)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm(seconds);
        _exit(body() & 255);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}
