// Error posting, the handler slots, the in-memory log, the log file, the
// console, message boxes and the exit path of the process.

#include "error/LcUError.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "error/LcUCrashDump.h"
#include "error/LcUFaultSignals.h"
#include "platform/LcUSysProcess.h"

namespace {

const char kInfo[] = "LcUError.cpp 1.0";

LcUComponent s_component;

// Recursive, so that a handler, a log callback or a message box may post again
// on the same thread; statically initialised, so it works before main().
pthread_mutex_t s_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

class Guard
{
public:
    Guard() { pthread_mutex_lock(&s_lock); }
    ~Guard() { pthread_mutex_unlock(&s_lock); }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
};

LcUComponent *s_first = nullptr;
LcUComponent *s_last = nullptr;

LtUErrorHandler s_global_handler = nullptr;
LtUErrorHandler s_severity_handler[6] = {};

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

LcUError::ForceExitCB s_force_exit = nullptr;

int BuiltinMessageBoxMbcs(const char *text, int buttons, int icon, int helpId);
int BuiltinMessageBoxWcs(const unsigned short *text, int buttons, int icon, int helpId);

LcUError::MessageBoxFuncMbcs s_message_box_func_mbcs = BuiltinMessageBoxMbcs;
LcUError::MessageBoxFuncWcs s_message_box_func_wcs = BuiltinMessageBoxWcs;

const char *SeverityWord(int severity)
{
    switch (severity) {
    case LcUError::eERROR: return "eERROR";
    case LcUError::eWARNING: return "eWARNING";
    case LcUError::ePRECONDITION: return "ePRECONDITION";
    case LcUError::eASSERT: return "eASSERT";
    case LcUError::eDEBUG: return "eDEBUG";
    case LcUError::eINFO: return "";
    default: return "UKNOWN";
    }
}

bool IsSeverity(int severity)
{
    return severity >= 0 && severity < 6;
}

size_t WideLength(const unsigned short *text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// A copy of a wide text with malloc (LcUError never uses the memory manager);
// null for null.
unsigned short *CopyWide(const unsigned short *text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = WideLength(text) + 1;
    auto *copy = static_cast<unsigned short *>(malloc(n * sizeof(unsigned short)));
    if (copy != nullptr)
        memcpy(copy, text, n * sizeof(unsigned short));
    return copy;
}

// UTF-16 to UTF-8 into `out` of `size` bytes, terminated. Returns the length,
// or -1 for an unpaired surrogate or a text that does not fit.
long WideToUtf8(const unsigned short *text, char *out, size_t size)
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

void WriteAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void ToConsole(const char *text, void *)
{
    WriteAll(STDOUT_FILENO, text, strlen(text));
}

void ToLogFile(const char *text, void *file)
{
    fputs(text, static_cast<FILE *>(file));
}

// Default answer of the built-in message boxes: the first button of the set.
int DefaultAnswer(unsigned style)
{
    switch (style & LcUError::eMB_BUTTONMASK) {
    case LcUError::eMB_ABORTRETRYIGNORE: return LcUError::eID_ABORT;
    case LcUError::eMB_RETRYCANCEL: return LcUError::eID_RETRY;
    case LcUError::eMB_YESNO:
    case LcUError::eMB_YESNOCANCEL: return LcUError::eID_YES;
    default: return LcUError::eID_OK;
    }
}

// There is no GUI in the base library: the built-in message box prints the
// text to stderr and answers with the default button. A GUI installs its own.
int BuiltinMessageBoxMbcs(const char *text, int buttons, int icon, int helpId)
{
    unsigned style = LcUError::ConvertMBFlagsToWin32(buttons, icon, helpId);
    fprintf(stderr, "Tarnwick Skyrail: %s\n", text ? text : "");
    return LcUError::ConvertWin32MBResult(DefaultAnswer(style));
}

int BuiltinMessageBoxWcs(const unsigned short *text, int buttons, int icon, int helpId)
{
    if (text == nullptr || text[0] == 0)
        return 1;
    size_t size = WideLength(text) * 3 + 1;
    char *converted = static_cast<char *>(malloc(size));
    if (converted == nullptr)
        return 1;
    int result = 1;
    if (WideToUtf8(text, converted, size) >= 0)
        result = BuiltinMessageBoxMbcs(converted, buttons, icon, helpId);
    free(converted);
    return result;
}

} // namespace

// ---------------------------------------------------------------- lock, list

void LcUError::Lock()
{
    pthread_mutex_lock(&s_lock);
}

void LcUError::Unlock()
{
    pthread_mutex_unlock(&s_lock);
}

void LcUError::LinkComponent(LcUComponent *component)
{
    component->m_next = nullptr;
    component->m_prev = s_last;
    if (s_last != nullptr)
        s_last->m_next = component;
    else
        s_first = component;
    s_last = component;
}

void LcUError::UnlinkComponent(LcUComponent *component)
{
    // Only a record that is in the list may be unlinked: a copy of a record
    // carries the links of the original.
    bool listed = false;
    for (LcUComponent *c = s_first; c != nullptr; c = c->m_next) {
        if (c == component) {
            listed = true;
            break;
        }
    }
    if (listed) {
        if (component->m_prev != nullptr)
            component->m_prev->m_next = component->m_next;
        else
            s_first = component->m_next;
        if (component->m_next != nullptr)
            component->m_next->m_prev = component->m_prev;
        else
            s_last = component->m_prev;
    }
    component->m_next = nullptr;
    component->m_prev = nullptr;
}

LcUComponent *LcUError::FindComponent(const char *name)
{
    if (name == nullptr)
        return nullptr;
    Guard guard;
    for (LcUComponent *c = s_first; c != nullptr; c = c->m_next) {
        if (c->IsName(name))
            return c;
    }
    return nullptr;
}

LcUComponent *LcUError::GetFirstComponent()
{
    Guard guard;
    return s_first;
}

LcUComponent *LcUError::GetLastComponent()
{
    Guard guard;
    return s_last;
}

const LcUComponent *LcUError::GetComponent()
{
    return &s_component;
}

// ---------------------------------------------------------------- component

void LcUError::Initialise()
{
    if (!s_component.Initialise("LcUError", kInfo))
        return;
    {
        Guard guard;
        s_global_handler = nullptr;
        for (auto &h : s_severity_handler)
            h = nullptr;
        s_force_exit = nullptr;
    }
    SetDumpOnUnhandledException(nullptr, 1, 0, nullptr, nullptr);

    char path[4096];
    if (LcUSysProcess::ExecutablePath(path, sizeof path))
        Log("Executable: %s\n", path);
    Log("Process Id: %d\n\n", LcUSysProcess::ProcessId());
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm utc;
    gmtime_r(&now.tv_sec, &utc);
    Log("UTC Date: %d/%d/%d %d:%d:%d.%d\n", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
        utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    struct timespec tick;
    clock_gettime(CLOCK_MONOTONIC, &tick);
    unsigned ticks = static_cast<unsigned>(static_cast<unsigned long long>(tick.tv_sec) * 1000u +
                                           static_cast<unsigned long long>(tick.tv_nsec) / 1000000u);
    Log("Windows Tick Count: %u\n", ticks);
}

void LcUError::Terminate()
{
    if (!s_component.Terminate())
        return;
    Guard guard;
    while (s_first != nullptr) {
        LcUComponent *c = s_first;
        Log("*** Component %s still initialised\n", c->m_name ? c->m_name : "");
        c->DeleteHandlers();
        UnlinkComponent(c);
    }
}

int LcUError::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------- handlers

LcUError::Handler *LcUError::FindSlot(int severity, const LcUComponent *component, int id,
                                      int create)
{
    if (component == nullptr) {
        if (severity == -1)
            return &s_global_handler;
        return IsSeverity(severity) ? &s_severity_handler[severity] : nullptr;
    }
    auto *c = const_cast<LcUComponent *>(component);
    if (severity == -1)
        return &c->m_any_handler;
    if (id == -1)
        return IsSeverity(severity) ? &c->m_severity_handler[severity] : nullptr;
    for (LcUComponent::IdHandler *node = c->m_id_handlers; node != nullptr; node = node->m_next) {
        if (node->m_id == id)
            return &node->m_handler;
    }
    if (!create)
        return nullptr;
    auto *node = static_cast<LcUComponent::IdHandler *>(malloc(sizeof(LcUComponent::IdHandler)));
    if (node == nullptr)
        return nullptr;
    node->m_next = c->m_id_handlers;
    node->m_id = id;
    node->m_handler = nullptr;
    c->m_id_handlers = node;
    return &node->m_handler;
}

LcUError::Handler LcUError::RemoveIdNode(LcUComponent *component, int id)
{
    for (LcUComponent::IdHandler **link = &component->m_id_handlers; *link != nullptr;
         link = &(*link)->m_next) {
        if ((*link)->m_id == id) {
            LcUComponent::IdHandler *node = *link;
            Handler handler = node->m_handler;
            *link = node->m_next;
            free(node);
            return handler;
        }
    }
    return nullptr;
}

void LcUError::SetHandler(Handler handler, int severity, LcUComponent *component, int id)
{
    Guard guard;
    Handler *slot = FindSlot(severity, component, id, 1);
    if (slot != nullptr)
        *slot = handler;
}

void LcUError::SetHandler(Handler handler, int severity, const char *componentName, int id)
{
    Guard guard;
    SetHandler(handler, severity, FindComponent(componentName), id);
}

void LcUError::SetHandler(Handler handler, int severity, std::nullptr_t, int id)
{
    SetHandler(handler, severity, static_cast<LcUComponent *>(nullptr), id);
}

LcUError::Handler LcUError::GetHandler(int severity, const LcUComponent *component, int id)
{
    Guard guard;
    Handler *slot = FindSlot(severity, component, id, 0);
    return slot ? *slot : nullptr;
}

LcUError::Handler LcUError::GetHandler(int severity, std::nullptr_t, int id)
{
    return GetHandler(severity, static_cast<const LcUComponent *>(nullptr), id);
}

LcUError::Handler LcUError::RemoveHandler(int severity, LcUComponent *component, int id)
{
    Guard guard;
    if (component != nullptr && severity != -1 && id != -1)
        return RemoveIdNode(component, id);
    Handler *slot = FindSlot(severity, component, id, 0);
    if (slot == nullptr)
        return nullptr;
    Handler previous = *slot;
    *slot = nullptr;
    return previous;
}

LcUError::Handler LcUError::RemoveHandler(int severity, const char *componentName, int id)
{
    Guard guard;
    return RemoveHandler(severity, FindComponent(componentName), id);
}

LcUError::Handler LcUError::RemoveHandler(int severity, std::nullptr_t, int id)
{
    return RemoveHandler(severity, static_cast<LcUComponent *>(nullptr), id);
}

// ---------------------------------------------------------------- posting

int LcUError::WalkHandlers(int severity, const LcUComponent *component, int id,
                           const void *data, const char *text)
{
    struct Step
    {
        int severity;
        const LcUComponent *component;
        int id;
    };
    const Step steps[5] = {{severity, component, id},
                           {severity, component, -1},
                           {-1, component, -1},
                           {severity, nullptr, -1},
                           {-1, nullptr, -1}};
    int count = 5;
    if (severity == eINFO)
        count = 2;
    else if (severity == eDEBUG)
        count = (id != -1 || data != nullptr) ? 1 : 2;

    for (int i = 0; i < count; ++i) {
        // The handler is read under the lock and called outside it, so that a
        // handler may post again or wait for another thread that posts.
        Handler handler = nullptr;
        {
            Guard guard;
            Handler *slot = FindSlot(steps[i].severity, steps[i].component, steps[i].id, 0);
            if (slot != nullptr)
                handler = *slot;
        }
        if (handler != nullptr && handler(severity, component, id, data, text))
            return 1;
    }
    return 0;
}

void LcUError::Post(int severity, const LcUComponent *component, int id, const void *data,
                    const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PostV(severity, component, id, data, format, args);
    va_end(args);
}

void LcUError::Post(int severity, const LcUComponent *component, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PostV(severity, component, -1, nullptr, format, args);
    va_end(args);
}

void LcUError::PostV(int severity, const LcUComponent *component, int id, const void *data,
                     const char *format, va_list args)
{
    char text[kPostTextSize];
    if (format == nullptr)
        text[0] = '\0';
    else if (vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';

    const char *word = SeverityWord(severity);
    const char *name = (component != nullptr && component->GetName() != nullptr)
                           ? component->GetName() : "";
    // Pointers are written in full hexadecimal (64 bits here).
    if (id != -1 || data != nullptr) {
        if (severity == eINFO)
            Log("%s id(%d), data(%" PRIxPTR "), \"%s\"\n", name, id,
                reinterpret_cast<uintptr_t>(data), text);
        else
            Log("%s: %s id(%d), data(%" PRIxPTR "), \"%s\"\n", word, name, id,
                reinterpret_cast<uintptr_t>(data), text);
    } else {
        if (severity == eINFO)
            Log("%s, \"%s\"\n", name, text);
        else
            Log("%s: %s, \"%s\"\n", word, name, text);
    }

    if (WalkHandlers(severity, component, id, data, text))
        return;
    if (severity == eWARNING || severity == eDEBUG || severity == eINFO)
        return;
    Log("LcUError: No handler for error\n");
    Abort();
}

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

namespace {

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
            LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(),
                           "Can't convert log dir name to mbs");
            return;
        }
        char tag[300];
        LcUSysProcess::ProcessTag(tag, sizeof tag);
        snprintf(path, sizeof path, "%s/%s.txt", name, tag);
    }
    FILE *file = fopen(path, "we");
    if (file == nullptr) {
        LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(), "Can't open log file \"%s\"",
                       path);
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

// ---------------------------------------------------------------- exit

void LcUError::SetForceExitCB(ForceExitCB callback)
{
    Guard guard;
    s_force_exit = callback;
}

void LcUError::ForceExit()
{
    ForceExitCB callback = s_force_exit;
    if (callback != nullptr)
        callback();
    // Ends at once, without running exit handlers: this is also the path out
    // of the crash handler, where nothing else is safe.
    _exit(1);
}

void LcUError::Abort()
{
    const LcUCrashDump::Settings &settings = LcUCrashDump::s_settings;
    if (settings.m_path[0] != '\0') {
        if (settings.m_before == nullptr || settings.m_before(settings.m_path)) {
            if (LcUCrashDump::Write(settings.m_path, settings.m_include_log, settings.m_type, 0, 0,
                                    0, nullptr, nullptr)) {
                if (settings.m_after != nullptr)
                    settings.m_after(settings.m_path);
            }
        }
        ForceExit();
    }
    abort();
}

// ---------------------------------------------------------------- message boxes

int LcUError::MessageBoxA(const char *text, int buttons, int icon, int helpId)
{
    MessageBoxFuncMbcs func;
    {
        Guard guard;
        func = s_message_box_func_mbcs;
    }
    return func ? func(text, buttons, icon, helpId) : 0;
}

int LcUError::MessageBoxA(const unsigned short *text, int buttons, int icon, int helpId)
{
    MessageBoxFuncWcs func;
    {
        Guard guard;
        func = s_message_box_func_wcs;
    }
    return func ? func(text, buttons, icon, helpId) : 0;
}

void LcUError::SetMessageBoxFuncMbcs(MessageBoxFuncMbcs func)
{
    Guard guard;
    s_message_box_func_mbcs = func;
}

void LcUError::SetMessageBoxFuncWcs(MessageBoxFuncWcs func)
{
    Guard guard;
    s_message_box_func_wcs = func;
}

unsigned LcUError::ConvertMBFlagsToWin32(int buttons, int icon, int helpId)
{
    unsigned style;
    switch (buttons) {
    case 0:
    case 1: style = eMB_ABORTRETRYIGNORE; break;
    case 3: style = eMB_OKCANCEL; break;
    case 4: style = eMB_RETRYCANCEL; break;
    case 5: style = eMB_YESNO; break;
    case 6: style = eMB_YESNOCANCEL; break;
    default: style = eMB_OK; break;
    }
    switch (icon) {
    case 1: style |= eMB_ICONINFORMATION; break;
    case 2: style |= eMB_ICONQUESTION; break;
    case 3: style |= eMB_ICONWARNING; break;
    case 4: style |= eMB_ICONERROR; break;
    default: break;
    }
    if (helpId >= 0)
        style |= eMB_HELP;
    return style;
}

int LcUError::ConvertWin32MBResult(int answer)
{
    switch (answer) {
    case eID_OK: return 7;
    case eID_CANCEL: return 3;
    case eID_ABORT: return 2;
    case eID_RETRY: return 8;
    case eID_IGNORE: return 5;
    case eID_YES: return 10;
    case eID_NO: return 6;
    default: return 1;
    }
}

// ---------------------------------------------------------------- crash dumps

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
            Post(eWARNING, &s_component, "Crash dump path too long: \"%s\"", path);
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
    FILE *file = fopen(path, "rbe");
    if (file == nullptr)
        return 0;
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
