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

#include "TkTestCommaLocale.h"
#include "TkTestPostCapture.h"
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

using PostCapture = TkTestPostCapture;

using CommaLocale = TkTestCommaLocale;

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
