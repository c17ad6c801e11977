// Helpers of the module's tests: UTF-16 texts, private scratch folders and
// work run in a forked child that reports one line of text back, for what
// changes process-wide state once per process (the kit, the resource
// library, the help file).
#pragma once

#include <gtest/gtest.h>

#include <ftw.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "TkTestChildProcess.h"
#include "error/LcUError.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

inline std::u16string U16(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

inline const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

inline std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

inline bool IsDir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool IsFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of the test's own below $TMPDIR, removed with all in it.
class ScratchDir
{
public:
    ScratchDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zurender-test-XXXXXX";
        if (mkdtemp(folder.data()))
            m_path = folder;
    }
    ~ScratchDir()
    {
        if (m_path.empty())
            return;
        nftw(
            m_path.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Ends the threads of Qt's global thread pool (in ZurenderTestSupport.cpp,
// apart from the kit's headers, which must come before Qt's).
void EndQtPoolThreads();

// Runs body in a forked child and answers the text it gave back; a child
// that dies answers "child died". The child ends with the test process: a
// test runner that kills a test past its time limit would otherwise wait on
// a stuck child that still holds its output open.
inline std::string RunInChild(const std::function<std::string()> &body)
{
    std::string reason, answer;
    const pid_t parent = getpid();
    // The child is a copy of this process without its threads. Qt's global
    // thread pool, which its raster painter hands parts of a fill to, may
    // have threads here from painting done in this process; the child would
    // queue work for them and wait for it forever. The pool ends its threads
    // first, so the child's pool starts threads of its own.
    EndQtPoolThreads();
    const int ok = TkTestRunInChild(
        [&](int fd) {
            // The parent may have gone before the child asked to follow it.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(1);
            const std::string text = body();
            const size_t size = text.size();
            if (TkTestWriteAll(fd, &size, sizeof size))
                TkTestWriteAll(fd, text.data(), size);
        },
        [&](int fd) {
            size_t size = 0;
            if (!TkTestReadAll(fd, &size, sizeof size))
                return 0;
            answer.resize(size);
            return TkTestReadAll(fd, answer.data(), size);
        },
        &reason);
    if (!reason.empty())
        return reason;
    return ok ? answer : "child died";
}

// The texts posted under one component at the given severities while it
// lives, each led by its severity ("0 " an error, "1 " a warning).
class ComponentPosts
{
public:
    ComponentPosts(LcUComponent *component, std::initializer_list<int> severities)
        : m_component(component), m_severities(severities)
    {
        s_active = this;
        for (int severity : m_severities)
            LcUError::SetHandler(Handle, severity, m_component);
    }
    ~ComponentPosts()
    {
        for (int severity : m_severities)
            LcUError::RemoveHandler(severity, m_component->GetName());
        s_active = nullptr;
    }
    ComponentPosts(const ComponentPosts &) = delete;
    ComponentPosts &operator=(const ComponentPosts &) = delete;

    std::vector<std::string> texts;

private:
    static int Handle(int severity, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_active)
            s_active->texts.push_back(std::to_string(severity) + " " + (text ? text : ""));
        return 1;
    }
    static inline ComponentPosts *s_active = nullptr;
    LcUComponent *m_component;
    std::vector<int> m_severities;
};
