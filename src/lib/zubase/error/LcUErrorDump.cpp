// Crash-dump settings of the error component, and writing and reading dumps
// on request.

#include "error/LcUError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error/LcUCrashDump.h"
#include "error/LcUErrorInternal.h"
#include "error/LcUFaultSignals.h"
#include "platform/LcUSysFilePosix.h"

#include <unistd.h>

using LcUErrorInternal::Guard;

void LcUError::SetDumpOnUnhandledException(const char *path, int includeLog, unsigned dumpType,
                                           BeforeDumpCB before, AfterDumpCB after)
{
    Guard guard;
    LcUCrashDump::Settings &settings = LcUCrashDump::s_settings;
    bool was_set = settings.m_path[0] != '\0';
    settings.m_include_log = includeLog;
    settings.m_type = dumpType;
    settings.m_before = before;
    settings.m_after = after;
    bool too_long = path != nullptr && strlen(path) >= sizeof settings.m_path;
    if (path != nullptr && path[0] != '\0' && !too_long) {
        memcpy(settings.m_path, path, strlen(path) + 1);
        LcUCrashDump::Prepare();
        LcUFaultSignals::EnsureAltStack();
        if (!was_set)
            LcUFaultSignals::Acquire();
    } else {
        settings.m_path[0] = '\0';
        if (was_set)
            LcUFaultSignals::Release();
        if (too_long)
            Post(eWARNING, GetComponent(), "Crash dump path too long: \"%s\"", path);
    }
}

void LcUError::WriteDump(const char *path, int includeLog, unsigned dumpType)
{
    if (path == nullptr || path[0] == '\0' || strlen(path) >= kDumpPathSize)
        return;
    LcUCrashDump::Prepare();
    if (LcUCrashDump::Write(path, includeLog, dumpType, 0, 0, 0, nullptr, nullptr))
        ForceExit();
}

int LcUError::ReadDump(const char *path, OutputCB output, void *userData)
{
    if (path == nullptr)
        return 0;
    // Only a regular file: a FIFO in its place would block the open for ever.
    int fd = LcUSysFilePosix::OpenRegularFile(path);
    if (fd < 0)
        return 0;
    FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return 0;
    }
    // A dump is read whole into memory (not mapped), so that a file cut short
    // while it is read cannot fault the reader.
    const size_t kMaxDump = size_t(256) << 20;
    unsigned char *data = nullptr;
    size_t size = 0, capacity = 0;
    int ok = 1;
    for (;;) {
        if (size == capacity) {
            if (capacity >= kMaxDump) {
                ok = 0;
                break;
            }
            size_t next = capacity ? capacity * 2 : 65536;
            auto *grown = static_cast<unsigned char *>(realloc(data, next));
            if (grown == nullptr) {
                ok = 0;
                break;
            }
            data = grown;
            capacity = next;
        }
        size_t n = fread(data + size, 1, capacity - size, file);
        size += n;
        if (n == 0) {
            if (ferror(file))
                ok = 0;
            break;
        }
    }
    fclose(file);
    int result = ok ? LcUCrashDump::Read(data, size, output, userData) : 0;
    free(data);
    return result;
}

int LcUError::ReadDumpMemory(const void *data, size_t size, OutputCB output, void *userData)
{
    if (data == nullptr)
        return 0;
    return LcUCrashDump::Read(static_cast<const unsigned char *>(data), size, output, userData);
}
