#pragma once
// LcUSysProcess: facts about the running process that the log and the crash
// handler need before anything else is initialised: the executable's full
// path, the process id and the process tag ("name without extension" + pid),
// which names the default log file. Nothing here allocates.

#include <cstddef>

class LcUSysProcess
{
public:
    // Writes the executable's full path (from /proc/self/exe) into `buffer`
    // of `size` bytes, terminated. Returns its length, or 0 when it cannot be
    // had or does not fit.
    static size_t ExecutablePath(char *buffer, size_t size);

    // The decimal process id.
    static int ProcessId();

    // Writes the process tag into `buffer`: the executable's file name up to
    // its first dot, followed by the process id ("zubase_tests4711"); just the
    // process id when the executable's path cannot be had. Returns the length,
    // or 0 when it does not fit.
    static size_t ProcessTag(char *buffer, size_t size);

    // The process tag computed from a path (the file name after the last '/'
    // up to its first '.') and a process id; the same contract as ProcessTag.
    static size_t MakeTag(const char *path, int processId, char *buffer, size_t size);
};
