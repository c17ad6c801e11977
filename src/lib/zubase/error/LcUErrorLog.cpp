// The log: two in-memory buffers (A keeps the start of the process, B the
// latest text), copied to the log file and the console when they are on.

#include "error/LcUError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "error/LcUErrorInternal.h"
#include "platform/LcUSysFilePosix.h"
#include "platform/LcUSysProcess.h"

using LcUErrorInternal::CopyWide;
using LcUErrorInternal::Guard;
using LcUErrorInternal::WideToUtf8;
using LcUErrorInternal::WriteAll;

// ---------------------------------------------------------------- text helpers

size_t LcUErrorInternal::WideLength(const unsigned short *text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

unsigned short *LcUErrorInternal::CopyWide(const unsigned short *text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = WideLength(text) + 1;
    auto *copy = static_cast<unsigned short *>(malloc(n * sizeof(unsigned short)));
    if (copy != nullptr)
        memcpy(copy, text, n * sizeof(unsigned short));
    return copy;
}

long LcUErrorInternal::WideToUtf8(const unsigned short *text, char *out, size_t size)
{
    size_t o = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        unsigned long c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            unsigned long low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return -1;
        }
        unsigned char bytes[4];
        size_t n;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 4;
        }
        if (o + n >= size)
            return -1;
        memcpy(out + o, bytes, n);
        o += n;
    }
    if (o >= size)
        return -1;
    out[o] = '\0';
    return static_cast<long>(o);
}

void LcUErrorInternal::WriteAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

namespace
{

// The in-memory log: A keeps the start of the process, B the latest text.
char s_buffer_a[LcUError::kLogBufferSize];
char s_buffer_b[LcUError::kLogBufferSize];
char *s_current = s_buffer_a;
size_t s_position = 0;
bool s_moved_to_b = false;  // the log moved on from A to B
size_t s_end_a = 0;         // end of A's text, when s_moved_to_b
bool s_b_restarted = false; // B restarted at least once
size_t s_end_b_prev = 0;    // end of B's previous text, when s_b_restarted

unsigned short *s_log_dir = nullptr;
unsigned short *s_log_file_name = nullptr;
FILE *s_log_file = nullptr;
int s_log_file_enable = 0;
int s_console_enable = 0;
bool s_console_created = false;

void ToConsole(const char *text, void *)
{
    WriteAll(STDOUT_FILENO, text, strlen(text));
}

void ToLogFile(const char *text, void *file)
{
    fputs(text, static_cast<FILE *>(file));
}

} // namespace

// ---------------------------------------------------------------- the log

void LcUError::Log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void LcUError::LogV(const char *format, va_list args)
{
    Guard guard;
    AppendLog(format, args);
}

void LcUError::AppendLog(const char *format, va_list args)
{
    if (format == nullptr)
        return;
    size_t left = kLogBufferSize - s_position;
    int n;
    va_list copy;
    va_copy(copy, args);
    if (left >= 2)
        n = vsnprintf(s_current + s_position, left, format, copy);
    else
        n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return; // an empty text always fits; a format error adds nothing
    if (static_cast<size_t>(n) > left - 1 || left < 2) {
        // Did not fit: keep A for good, or restart B.
        s_current[s_position] = '\0';
        if (s_current == s_buffer_a) {
            s_end_a = s_position;
            s_moved_to_b = true;
            s_current = s_buffer_b;
        } else {
            s_end_b_prev = s_position;
            s_b_restarted = true;
        }
        s_position = 0;
        va_copy(copy, args);
        n = vsnprintf(s_current, kLogBufferSize, format, copy);
        va_end(copy);
        if (n < 0) {
            s_current[0] = '\0';
            return;
        }
        if (static_cast<size_t>(n) > kLogBufferSize - 1)
            n = static_cast<int>(kLogBufferSize - 1);
    }
    WriteNewText(s_current + s_position, static_cast<size_t>(n));
    s_position += static_cast<size_t>(n);
}

void LcUError::WriteNewText(const char *text, size_t length)
{
    if (length == 0)
        return;
    if (s_console_enable)
        WriteAll(STDOUT_FILENO, text, length);
    if (s_log_file != nullptr)
        fwrite(text, 1, length, s_log_file);
}

void LcUError::OutputLogBuffer(OutputCB callback, void *userData)
{
    if (callback == nullptr)
        return;
    Guard guard;
    if (s_moved_to_b || (s_current == s_buffer_a && s_position > 0))
        callback(s_buffer_a, userData);
    if (s_current == s_buffer_b && s_b_restarted) {
        callback(".\n.\n.\n.\n.\n", userData);
        if (s_end_b_prev > s_position)
            callback(s_buffer_b + s_position + 1, userData);
    }
    if (s_current == s_buffer_b && s_position > 0)
        callback(s_buffer_b, userData);
}

void LcUError::ClearLogBuffer()
{
    Guard guard;
    s_current = s_buffer_a;
    s_position = 0;
    s_buffer_a[0] = '\0';
    s_moved_to_b = false;
    s_end_a = 0;
    s_b_restarted = false;
    s_end_b_prev = 0;
}

int LcUError::CollectLogParts(const char *text[3], size_t size[3])
{
    static const char kEmpty[] = "Empty Log\n";
    size_t end_a = s_moved_to_b ? s_end_a : (s_current == s_buffer_a ? s_position : 0);
    int count = 0;
    if (end_a > 0) {
        text[0] = s_buffer_a;
        size[0] = end_a + 1;
    } else {
        text[0] = kEmpty;
        size[0] = sizeof kEmpty;
    }
    count = 1;
    if (s_current == s_buffer_b) {
        size_t position = s_position;
        if (s_b_restarted && s_end_b_prev > position) {
            text[count] = s_buffer_b + position + 1;
            size[count] = s_end_b_prev - position;
            ++count;
        }
        if (position > 0) {
            text[count] = s_buffer_b;
            size[count] = position + 1;
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------- log file

namespace
{

// Opens the log file named by the settings and copies the log into it. The
// failures are reported as warnings: a missing or unwritable log folder is
// ordinary input and must not end a process that has no handler yet.
void OpenLogFile()
{
    char name[1024];
    char path[1024 + 512];
    if (s_log_file_name != nullptr) {
        if (WideToUtf8(s_log_file_name, path, 1024) < 0) {
            LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(),
                           "Can't convert log file name to mbs");
            return;
        }
    } else {
        if (s_log_dir == nullptr || WideToUtf8(s_log_dir, name, sizeof name) < 0) {
            LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(), "Can't convert log dir name to mbs");
            return;
        }
        char tag[300];
        LcUSysProcess::ProcessTag(tag, sizeof tag);
        snprintf(path, sizeof path, "%s/%s.txt", name, tag);
    }
    // Only a regular file: a FIFO there would block the start for ever.
    FILE *file = LcUSysFilePosix::OpenRegularFileStream(path, "w");
    if (file == nullptr) {
        LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(), "Can't open log file \"%s\"", path);
        return;
    }
    setvbuf(file, nullptr, _IONBF, 0);
    LcUError::OutputLogBuffer(ToLogFile, file);
    s_log_file = file;
}

void CloseLogFile()
{
    if (s_log_file != nullptr) {
        fclose(s_log_file);
        s_log_file = nullptr;
    }
}

} // namespace

void LcUError::SetLogFileEnable(int on)
{
    Guard guard;
    on = on ? 1 : 0;
    if (on == s_log_file_enable)
        return;
    s_log_file_enable = on;
    if (on)
        OpenLogFile();
    else
        CloseLogFile();
}

int LcUError::IsLogFileEnable()
{
    Guard guard;
    return s_log_file_enable;
}

void LcUError::SetLogDir(const unsigned short *dir)
{
    Guard guard;
    int enabled = s_log_file_enable;
    SetLogFileEnable(0);
    free(s_log_dir);
    s_log_dir = CopyWide(dir);
    SetLogFileEnable(enabled);
}

const unsigned short *LcUError::GetLogDir()
{
    Guard guard;
    return s_log_dir;
}

void LcUError::SetLogFile(const unsigned short *name)
{
    Guard guard;
    int enabled = s_log_file_enable;
    SetLogFileEnable(0);
    free(s_log_file_name);
    s_log_file_name = CopyWide(name);
    SetLogFileEnable(enabled);
}

const unsigned short *LcUError::GetLogFile()
{
    Guard guard;
    return s_log_file_name;
}

// ---------------------------------------------------------------- console

void LcUError::SetConsoleEnable(int on)
{
    Guard guard;
    if (on && !s_console_created) {
        // The console is the process's standard output; it gets the whole log so far.
        s_console_created = true;
        OutputLogBuffer(ToConsole, nullptr);
    }
    s_console_enable = on ? 1 : 0;
}

int LcUError::IsConsoleEnable()
{
    Guard guard;
    return s_console_enable;
}
