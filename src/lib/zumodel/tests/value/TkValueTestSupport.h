// Helpers of the value, unit and property tests: UTF-16 literals, the
// English unit texts of the string resources, in-memory document streams,
// a captured warning list and a thread locale with a decimal comma.
#pragma once

#include <gtest/gtest.h>

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

extern char **environ;

namespace TkValueTest
{

inline const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

inline std::string Utf8(const unsigned short *text)
{
    if (text == nullptr)
        return "(null)";
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

inline std::string Utf8(const LcUWideStringBuffer &text)
{
    return Utf8(text.GetString());
}

// The English texts of the unit keys, as the string tables give them: the
// foot and inch marks, the degree sign and an apostrophe for minutes.
inline void AddEnglishUnitTexts()
{
    static const struct
    {
        const char *m_key;
        const char16_t *m_text;
    } kTexts[] = {
        {"LcOaUnitMetresAbbrev", u"m"},
        {"LcOaUnitCentimetresAbbrev", u"cm"},
        {"LcOaUnitMillimetresAbbrev", u"mm"},
        {"LcOaUnitFeetAbbrev", u"'"},
        {"LcOaUnitInchesAbbrev", u"\""},
        {"LcOaUnitYardsAbbrev", u"yd"},
        {"LcOaUnitKilometresAbbrev", u"km"},
        {"LcOaUnitMilesAbbrev", u"mi"},
        {"LcOaUnitMicrometresAbbrev", u"\u00b5m"},
        {"LcOaUnitMilsAbbrev", u"mil"},
        {"LcOaUnitMicroInchesAbbrev", u"\u00b5in"},
        {"LcOaUnitDegreesAbbrev", u"\u00b0"},
        {"LcOaUnitRadiansAbbrev", u"rad"},
        {"LcOaUnitMinutesAbbrev", u"'"},
        {"LcOaUnitMetres", u"Metres"},
        {"LcOaUnitCentimetres", u"Centimetres"},
        {"LcOaUnitMillimetres", u"Millimetres"},
        {"LcOaUnitFeet", u"Feet"},
        {"LcOaUnitInches", u"Inches"},
        {"LcOaUnitYards", u"Yards"},
        {"LcOaUnitKilometres", u"Kilometres"},
        {"LcOaUnitMiles", u"Miles"},
        {"LcOaUnitMicrometres", u"Micrometres"},
        {"LcOaUnitMils", u"Mils"},
        {"LcOaUnitMicroInches", u"Micro-inches"},
        {"LcOaUnitFeetInches", u"Feet and decimal inches"},
        {"LcOaUnitFeetInchesFractions", u"Feet, inches and fractions"},
        {"LcOaUnitInchesFractions", u"Inches and fractions"},
        {"LcOaUnitYardsFeetInchesFractions", u"Yards, feet, inches and fractions"},
        {"LcOaUnitMilesYardsFeetInchesFractions", u"Miles, yards, feet, inches and fractions"},
        {"LcOaUnitDegrees", u"Degrees"},
        {"LcOaUnitRadians", u"Radians"},
        {"LcOaUnitDegreesMinutesSeconds", u"Degrees, minutes and seconds"},
        {"LcOaDataBooleanTrue", u"Yes"},
        {"LcOaDataBooleanFalse", u"No"},
    };
    for (const auto &entry : kTexts)
        LcOaName::AddOverride(entry.m_key, U(entry.m_text));
}

// Writes with `write` into a document stream of the given version and reads
// the result back with `read`; answers 1 when the read stream has no error.
inline int StreamRoundTrip(int version, const std::function<void(LcUWriteStream *)> &write,
                           const std::function<void(LcUReadStream *)> &read)
{
    LcUStreamBuffer buffer;
    {
        LcUWriteStream out(&buffer);
        out.SetFormat(LcOaBase::GetStreamFormat());
        out.SetFormatVersion(version);
        if (!out.Begin(0, 0))
            return 0;
        write(&out);
        if (!out.End())
            return 0;
    }
    LcUReadStream in(&buffer);
    in.SetFormat(LcOaBase::GetStreamFormat());
    if (!in.Begin(0, 0))
        return 0;
    in.SetCurrentReadVersion(version);
    read(&in);
    int ok = !in.IsError();
    in.End(1);
    return ok;
}

// Collects the warnings posted under one component while it lives.
class PostCapture
{
public:
    explicit PostCapture(const char *component) : m_component(component)
    {
        s_active = this;
        LcUError::SetHandler(Handle, LcUError::eWARNING, component);
    }
    ~PostCapture()
    {
        LcUError::RemoveHandler(LcUError::eWARNING, m_component);
        s_active = nullptr;
    }
    PostCapture(const PostCapture &) = delete;
    PostCapture &operator=(const PostCapture &) = delete;

    const std::vector<std::string> &Texts() const { return m_texts; }

private:
    static int Handle(int, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_active)
            s_active->m_texts.push_back(text ? text : "");
        return 1;
    }

    static inline PostCapture *s_active = nullptr;
    const char *m_component;
    std::vector<std::string> m_texts;
};

// de_DE.UTF-8, compiled with localedef into a temporary folder of the
// test's own, as the calling thread's locale while the object lives.
class CommaLocale
{
public:
    CommaLocale()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zumodel-locale-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        std::string target = m_folder + "/de_DE.UTF-8";
        const char *argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
            return;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        // LOCPATH points at the folder only while the locale is loaded, so
        // that nothing else in the test loads its locale from there.
        const char *old = std::getenv("LOCPATH");
        std::string saved = old ? old : "";
        setenv("LOCPATH", m_folder.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        // The C library keeps the parsed LOCPATH for the life of the process.
        __lsan_disable();
#endif
        m_locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (old)
            setenv("LOCPATH", saved.c_str(), 1);
        else
            unsetenv("LOCPATH");
        if (m_locale != nullptr)
            m_previous = uselocale(m_locale);
    }
    ~CommaLocale()
    {
        if (m_locale != nullptr) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;
    int IsActive() const
    {
        return m_locale != nullptr;
    }

private:
    std::string m_folder;
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

// Runs a program with an argument vector and answers its standard output
// (empty when it could not run or failed).
inline std::string RunProgram(const std::vector<std::string> &args, const char *tz = nullptr)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char **e = environ; *e != nullptr; ++e)
        if (tz == nullptr || std::string(*e).rfind("TZ=", 0) != 0)
            env_text.push_back(*e);
    if (tz != nullptr)
        env_text.push_back(std::string("TZ=") + tz);
    std::vector<char *> envp;
    for (std::string &e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string out;
    char chunk[256];
    ssize_t n;
    while (spawned && (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return out;
}

} // namespace TkValueTest
