#pragma once
// Small helpers of the error tests: the log as one string, the log's parts as
// OutputLogBuffer hands them out, dump output, and a scratch folder that the
// parent test and its re-executed death-test child agree on.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "error/LcUError.h"

namespace tkerrortest
{

inline void AppendText(const char *text, void *user)
{
    static_cast<std::string *>(user)->append(text);
}

inline void AppendPart(const char *text, void *user)
{
    static_cast<std::vector<std::string> *>(user)->push_back(text);
}

// The whole in-memory log.
inline std::string LogText()
{
    std::string text;
    LcUError::OutputLogBuffer(AppendText, &text);
    return text;
}

// The log from the last occurrence of `mark` on.
inline std::string LogSince(const std::string &mark)
{
    std::string text = LogText();
    size_t at = text.rfind(mark);
    return at == std::string::npos ? std::string() : text.substr(at);
}

inline std::vector<std::string> LogParts()
{
    std::vector<std::string> parts;
    LcUError::OutputLogBuffer(AppendPart, &parts);
    return parts;
}

// True inside a death-test child (which gtest starts by re-executing the binary).
inline bool InDeathTestChild()
{
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// A scratch folder named after the test and the pid of the test process, so
// that a death-test child finds the folder its parent made.
class ScratchDir
{
public:
    ScratchDir()
    {
        const char *base = getenv("TMPDIR");
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        int owner = InDeathTestChild() ? getppid() : getpid();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char &c : name)
            if (c == '/')
                c = '_';
        m_path =
            std::string(base && *base ? base : "/tmp") + "/tk_error_" + std::to_string(owner) + "_" + name;
        if (!InDeathTestChild()) {
            Remove();
            mkdir(m_path.c_str(), 0700);
        }
    }
    ~ScratchDir()
    {
        if (!InDeathTestChild())
            Remove();
    }
    const std::string &Path() const { return m_path; }
    std::string File(const std::string &name) const { return m_path + "/" + name; }

private:
    // Everything in the folder goes, sub-folders too: a folder left behind
    // would be found again by a later test process given the same pid.
    void Remove()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::string m_path;
};

// A UTF-16 copy of an ASCII text.
inline std::vector<unsigned short> Wide(const std::string &text)
{
    std::vector<unsigned short> wide(text.begin(), text.end());
    wide.push_back(0);
    return wide;
}

// The text ReadDump prints for a dump, and its result.
struct DumpReading
{
    int result = 0;
    std::string text;
};

inline DumpReading ReadDumpFile(const std::string &path)
{
    DumpReading reading;
    reading.result = LcUError::ReadDump(path.c_str(), AppendText, &reading.text);
    return reading;
}

inline bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace tkerrortest
