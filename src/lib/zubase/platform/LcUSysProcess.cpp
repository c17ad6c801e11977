/*
 * Builds the process tag in two stages: ProcessTag fetches the path into a stack buffer, then
 * MakeTag, which asks the system nothing, cuts out the name and appends the id.
 */
#include "platform/LcUSysProcess.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

size_t LcUSysProcess::ExecutablePath(char *buffer, size_t size)
{
    if (buffer == nullptr || size < 2)
        return 0;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    // readlink cuts silently and adds no terminator, so a completely filled buffer counts as
    // truncated: with size 16, at most 14 characters pass.
    if (n <= 0 || static_cast<size_t>(n) >= size - 1) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[n] = '\0';
    return static_cast<size_t>(n);
}

int LcUSysProcess::ProcessId()
{
    return static_cast<int>(getpid());
}

size_t LcUSysProcess::MakeTag(const char *path, int processId, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    const char *name = "";
    size_t length = 0;
    if (path != nullptr) {
        const char *slash = strrchr(path, '/');
        name = slash ? slash + 1 : path;
        const char *dot = strchr(name, '.');
        length = dot ? static_cast<size_t>(dot - name) : strlen(name);
    }
    int n = snprintf(buffer, size, "%.*s%d", static_cast<int>(length), name, processId);
    // snprintf returns the length it needed, which exposes a cut tag: "app" with 4711 needs size
    // 8.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}

size_t LcUSysProcess::ProcessTag(char *buffer, size_t size)
{
    char path[4096];
    const char *p = ExecutablePath(path, sizeof path) ? path : nullptr;
    return MakeTag(p, ProcessId(), buffer, size);
}
