// TkTestChildProcess: runs part of a test in a forked child that sends its
// answers back through a pipe. Tests use it for work whose process-wide side
// effects must not reach the test process (an OpenGL driver's allocations
// that the leak checker would report, a locale path glibc keeps).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

// Writes or reads exactly size bytes; 0 when the pipe closed or failed first.
inline int TkTestWriteAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n <= 0)
            return 0;
        p += n;
        size -= size_t(n);
    }
    return 1;
}

inline int TkTestReadAll(int fd, void *data, size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0)
            return 0;
        p += n;
        size -= size_t(n);
    }
    return 1;
}

// Forks; the child runs child(write end) and exits without running the
// process's exit handlers, the parent runs parent(read end) and then waits
// for the child. Returns parent's result, or 0 with the reason when no pipe
// or child could be made.
inline int TkTestRunInChild(const std::function<void(int)> &child, const std::function<int(int)> &parent,
                            std::string *reason)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *reason = "no pipe to the child process";
        return 0;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        *reason = "the child process could not be started";
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    int result = parent(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}
