// Session notifications, the console message handler, the session trace
// and progress levels.
//
// A notification's text is its message's catalogue text formatted with the
// notification's typed arguments. Catalogue texts come from outside the
// kit, so each is used only when its conversions are those of the English
// text the kit ships for that number (otherwise the shipped text is used),
// and the formatter takes every argument by the type it carries: a text
// never makes the formatter read an argument that is not there.
#include "sn_notfy.h"

#include "limemman.h"
#include "sn_entty.h"
#include "sn_msgs.h"
#include "sn_radio.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

LI_EXPORT void *RlSessionMessageRecordOf(LtEntity session);
LI_EXPORT LtStatus RlSessionFollowNotification(LtNat32 number, const LtData *arguments, LtNat32 count);

namespace
{

constexpr LtNat32 kInternal = 0x2000000;
constexpr LtNat32 kProgressList = 0x170004;
constexpr LtNat32 kSilent = 0x10000;
constexpr LtNat32 kCountedRead = 0x1000000;
constexpr LtNat32 kReadLevel = 0x170300;
constexpr size_t kLineSize = 4096;
constexpr size_t kMessageTextSize = 1542;

// The English texts the kit ships for the messages it sends.
const struct
{
    LtNat32 number;
    const char *text;
} kShippedTexts[] = {
    {2, "%s"},
    {9, "Assertion: %s (%d) %s"},
    {16, "KIVO(status[0x%x], module[%u], code[%u]):\n   %s\n"},
    {100, "Access %d to \"%s\" refused"},
    {102, "\"%s\" destroyed"},
    {108, "\"%s\" and \"%s\" refer to each other (from \"%s\")"},
    {111, "\"%s\" holds only its header: %s refused"},
    {128, "\"%s\" assigned"},
    {600, "Progress %u begins at depth %u"},
    {601, "Progress %u ends at depth %u"},
    {602, "Progress %u at %g"},
    {603, "Progress %u counts %u"},
    {604, "Progress %u ticks"},
    {605, "%s"},
    {607, "Reading %s"},
    {608, "Reading %s"},
    {617, "Rendering"},
};

const char *ShippedText(LtNat32 number)
{
    for (const auto &m : kShippedTexts)
        if (m.number == number)
            return m.text;
    return nullptr;
}

RlSessionTraceSink g_traceSink = nullptr;

struct ProgressLevel
{
    ProgressLevel *parent;
    LtNat32 depth;
    LtNat32 identifier;
    LtNat32 flags;
    double fraction, scale, weight;
    const char *text;
    FILE *file;
};

struct ProgressState
{
    RlFreeList *levels = nullptr;
    std::mutex lock;
    LtFunc savedCallback = reinterpret_cast<LtFunc>(1);
    // The application's and the render queue's stacks; every other thread
    // keeps its own (OtherStack).
    ProgressLevel *stacks[2] = {};
    // Which start of the notifications this is, so that a thread's own stack
    // left from an earlier start is never followed.
    unsigned generation = 0;
};

ProgressState *g_progress = nullptr;
std::atomic<unsigned> g_progressGenerations{0};
// Levels open on the application's and the render queue's threads. A
// renderer's workers open levels of their own while serving such a render,
// and must not clear its interrupt when their own outermost level opens or
// closes.
std::atomic<int> g_mainLevels{0};
// The session manager's interrupt flag: 1 asks running renders to stop. Set
// by the application's answer 6 to a progress notification and by the
// render queue; cleared when a thread opens its outermost progress scope and
// when it closes its last one.
std::atomic<LtNat32> g_interrupt{0};
// The render queue's requests to stop the running render, counted: each is
// held from before the queue waits for the render until after it ended. A
// progress scope never clears them, so a render that opens its outermost
// scope only after the request (a render just starting) still stops at its
// next check.
std::atomic<LtNat32> g_queueInterrupts{0};

// The conversion letters of a format, with their length modifiers.
std::string Conversions(const char *format)
{
    std::string out;
    for (const char *p = format; p && *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0123456789.*", *p))
            ++p;
        while (*p && std::strchr("hlLqjzt", *p))
            out += *p++;
        if (!*p)
            break;
        out += *p;
        out += ',';
    }
    return out;
}

// Formats a text with typed arguments; each conversion takes the next
// argument, and an argument of another kind than the conversion asks for
// prints as "?".
std::string FormatTyped(const char *format, const LtData *arguments, LtNat32 count)
{
    std::string out;
    LtNat32 next = 0;
    char piece[512];
    for (const char *p = format; p && *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        while (*p && std::strchr("-+ #0123456789.", *p))
            ++p;
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        if (!*p)
            break;
        std::string spec(start, p);
        // Length modifiers are dropped: the value's own width is used.
        while (!spec.empty() && std::strchr("hlLqjzt", spec.back()))
            spec.pop_back();
        const char conversion = *p;
        const LtData *a = next < count ? &arguments[next] : nullptr;
        ++next;
        int n = -1;
        switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            if (a && a->type != LtTypeString && a->type != LtTypeFloat && a->type != LtTypeDouble)
                n = std::snprintf(piece, sizeof piece, (spec + conversion).c_str(), a->value.i32);
            break;
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
            if (a && (a->type == LtTypeFloat || a->type == LtTypeDouble))
                n = std::snprintf(piece, sizeof piece, (spec + conversion).c_str(), a->value.d);
            break;
        case 's':
            if (a && a->type == LtTypeString)
                n = std::snprintf(piece, sizeof piece, (spec + 's').c_str(),
                                  a->value.str ? a->value.str : "(null)");
            break;
        case 'p':
            if (a)
                n = std::snprintf(piece, sizeof piece, "%p", a->value.ptr);
            break;
        default:
            break;
        }
        if (n < 0)
            out += '?';
        else
            out.append(piece,
                       static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
    }
    return out;
}

// The text of a message: the catalogue's when its conversions match the
// shipped English text's, else the shipped text; none for neither.
const char *MessageText(LtNat32 number)
{
    const char *shipped = ShippedText(number);
    const char *catalogue = RlSessionMessageLookup(1, number);
    if (catalogue && (!shipped || Conversions(catalogue) == Conversions(shipped)))
        return catalogue;
    return shipped;
}

// Answers of the console handler to a line.
int YesNo(const char *line, bool cancel)
{
    if (std::strcmp(line, "y") == 0)
        return 2;
    if (std::strcmp(line, "n") == 0)
        return 3;
    if (cancel && std::strcmp(line, "c") == 0)
        return 4;
    return 5;
}

bool ReadLine(char *line)
{
    if (!std::fgets(line, kLineSize, stdin)) {
        line[0] = 0;
        return false;
    }
    size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n')
        line[n - 1] = 0;
    return true;
}

// A thread other than the application's and the render queue's: a
// renderer's worker, or a host's second thread.
bool OtherThread()
{
    const int kind = RlThreadGetKind();
    return kind != 0 && kind != 1;
}

struct OtherStack
{
    unsigned generation = 0;
    ProgressLevel *top = nullptr;
};
thread_local OtherStack t_otherStack;

// The calling thread's stack of progress levels. Workers begin and end
// levels at the same time, so each has a stack of its own: on one shared
// stack a worker's level would sit on another's and be freed by it while
// still in use.
ProgressLevel *&Stack()
{
    const int kind = RlThreadGetKind();
    if (kind == 0 || kind == 1)
        return g_progress->stacks[kind];
    if (t_otherStack.generation != g_progress->generation) {
        t_otherStack.generation = g_progress->generation;
        t_otherStack.top = nullptr;
    }
    return t_otherStack.top;
}

// Whether the calling thread's outermost level clears the interrupt: always
// on the application's and the render queue's threads, on another thread
// only while neither of those has a level open (no render it could serve).
bool ClearsInterrupt()
{
    return !OtherThread() || g_mainLevels.load() == 0;
}

LtStatus SendOptional(LtNat32 message, const LtData *arguments, LtNat32 count)
{
    if (!message)
        return 0;
    int answer = RlSessionNotifyDispatch(nullptr, 12, message, nullptr, arguments, count);
    if (answer == 6) {
        g_interrupt.store(1);
        return 64;
    }
    return 0;
}

ProgressLevel *FindLevel(LtNat32 identifier)
{
    ProgressLevel *top = Stack();
    if (!identifier)
        return top;
    for (ProgressLevel *l = top; l; l = l->parent)
        if (l->identifier == identifier)
            return l;
    return nullptr;
}

double Overall(const ProgressLevel *top)
{
    double carry = 0;
    for (const ProgressLevel *l = top; l; l = l->parent) {
        if (l->weight == 0)
            return carry + l->fraction;
        carry = (carry + l->fraction) * l->weight;
    }
    return carry;
}

} // namespace

void RlSessionTraceSetSink(RlSessionTraceSink sink)
{
    g_traceSink = sink;
}

LtStatus RlSessionTrace(void *, const char *format, ...)
{
    if (!g_traceSink || !format)
        return 0;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_traceSink(text);
    return 0;
}

LtStatus RlDebugPrintDataValue(void *context, const LtData *value)
{
    if (!value)
        return 0x20000012;
    switch (value->type) {
    case LtTypeInt32:
    case LtTypeEnum:
        return RlSessionTrace(context, "         %d\n", value->value.i32);
    case LtTypeFloat:
        return RlSessionTrace(context, "         %.6g\n", value->value.d);
    case LtTypeBoolean:
        return RlSessionTrace(context, "         %s\n", value->value.n32 ? "TRUE" : "FALSE");
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
        return RlSessionTrace(context, "         [%.6g %.6g %.6g]\n", value->value.v[0], value->value.v[1],
                              value->value.v[2]);
    case LtTypeString:
        return RlSessionTrace(context, "         \"%s\"\n", value->value.str ? value->value.str : "");
    case LtTypeGenericPtr:
    case LtTypeShader:
        return RlSessionTrace(context, "         0x%p\n", value->value.ptr);
    case LtTypeBitfield:
        return RlSessionTrace(context, "         0x%0x\n", value->value.n32);
    default:
        return RlSessionTrace(context, "         <UNKNOWN-DATA-TYPE> = %d\n", static_cast<int>(value->type));
    }
}

int RlConsoleMessageHandler(void *, LtNat32 kind, LtNat32, const char *text, LtData *response, const LtData *,
                            LtNat32)
{
    if (kind == 10)
        return 0;
    if (text) {
        const char *shown = RlSessionStringConvert(text, RlEncodingCurrent, RlEncodingMultiByte);
        std::fputs(shown ? shown : text, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (kind <= 3)
        return 0;
    if (kind >= 11)
        return 5;
    static thread_local char line[kLineSize];
    ReadLine(line);
    switch (kind) {
    case 4:
        return YesNo(line, false);
    case 5:
        return YesNo(line, true);
    case 6:
    case 9:
        if (response) {
            response->type = LtTypeString;
            response->value.str = line;
        }
        return 1;
    default: {
        if (response) {
            char *at = line;
            response->type = kind == 7 ? LtTypePoint : LtTypeVector;
            for (int i = 0; i < 3; ++i)
                response->value.v[i] = std::strtod(at, &at);
        }
        return 1;
    }
    }
}

LtStatus RlSessionMessageRecordInit(RlSessionMessageRecord *record)
{
    if (!record)
        return 0x20000012;
    record->handler = RlSessionGetMessageHandler(nullptr);
    record->text = static_cast<char *>(LiAllocate(kMessageTextSize));
    if (!record->text)
        return 0x20000006;
    record->text[0] = 0;
    record->second = record->text;
    return 0;
}

LtStatus RlSessionMessageRecordFree(RlSessionMessageRecord *record)
{
    if (!record)
        return 0x20000012;
    LiDeallocate(record->text);
    record->text = record->second = nullptr;
    return 0;
}

LtStatus RlSessionNotifyInitialise()
{
    if (g_progress)
        return 0x20000012;
    auto *p = new (std::nothrow) ProgressState;
    if (!p)
        return 0x20000006;
    p->levels = LiFreeListCreate(kProgressList, sizeof(ProgressLevel));
    if (!p->levels) {
        delete p;
        return 0x20000006;
    }
    p->generation = g_progressGenerations.fetch_add(1) + 1;
    g_mainLevels.store(0);
    g_progress = p;
    if (g_snState)
        g_snState->messageHandler = reinterpret_cast<LtFunc>(RlConsoleMessageHandler);
    return 0;
}

LtStatus RlSessionNotifyPurge()
{
    return g_progress ? LiFreeListPurge(g_progress->levels) : 0x20000012;
}

LtStatus RlSessionNotifyTerminate()
{
    ProgressState *p = g_progress;
    if (!p)
        return 0x20000012;
    if (p->savedCallback != reinterpret_cast<LtFunc>(1))
        LiCallBackSet(0x1000C, p->savedCallback);
    LiFreeListDestroy(p->levels);
    delete p;
    g_progress = nullptr;
    return 0;
}

LtStatus RlSessionNotifyHookProgress()
{
    ProgressState *p = g_progress;
    if (!p || p->savedCallback != reinterpret_cast<LtFunc>(1))
        return 0;
    p->savedCallback = LiCallBackGet(0x1000C);
    return LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RlKitProgressCallback));
}

LtStatus RlSessionSetMessageHandler(RlSessionMessageRecord *record, LtFunc handler)
{
    if (record) {
        record->handler = handler;
        return 0;
    }
    if (g_snState)
        g_snState->messageHandler = handler ? handler : reinterpret_cast<LtFunc>(RlConsoleMessageHandler);
    return 0;
}

LtFunc RlSessionGetMessageHandler(RlSessionMessageRecord *record)
{
    if (record)
        return record->handler;
    return g_snState ? g_snState->messageHandler : nullptr;
}

int RlSessionNotify(LtNat32 kind, LtNat32 number, std::initializer_list<LtData> arguments)
{
    std::vector<LtData> list(arguments);
    return RlSessionNotifyDispatch(nullptr, kind, number, nullptr, list.data(),
                                   static_cast<LtNat32>(list.size()));
}

int RlSessionNotifyDispatch(void *session, LtNat32 kind, LtNat32 number, LtData *response,
                            const LtData *arguments, LtNat32 count)
{
    auto *record =
        session
            ? static_cast<RlSessionMessageRecord *>(RlSessionMessageRecordOf(static_cast<LtEntity>(session)))
            : nullptr;
    std::string text;
    if (const char *format = MessageText(number)) {
        if (number == 2) {
            // Message 2's first argument is shown as it is, never applied
            // as a format to the arguments after it.
            LtData first = count && arguments[0].type == LtTypeString ? arguments[0] : RlDataText("");
            text = FormatTyped(format, &first, 1);
        } else {
            text = FormatTyped(format, arguments, count);
        }
    } else {
        if (!g_snState || !g_snState->initialised)
            return 0;
        LtData n{};
        n.type = LtTypeInt32;
        n.value.i32 = static_cast<int32_t>(number);
        const char *zero = MessageText(0);
        text = FormatTyped(zero ? zero : "Warning: Unknown message id: %d\n", &n, 1);
    }
    // The session layer follows every notification, the internal ones
    // (sent for it alone) included.
    if (kind & kInternal) {
        RlSessionFollowNotification(number, arguments, count);
        return 0;
    }
    LtFunc handler = record && record->handler ? record->handler : RlSessionGetMessageHandler(nullptr);
    if (!handler)
        handler = reinterpret_cast<LtFunc>(RlConsoleMessageHandler);
    if (response)
        response->type = 0;
    const char *shown = RlSessionStringConvert(text.c_str(), RlEncodingUtf8, RlEncodingCurrent);
    int answer = reinterpret_cast<RlMessageHandler>(handler)(
        session, kind & 0xFFFFFF, number, shown ? shown : text.c_str(), response, arguments, count);
    if ((kind & 0xFFFFFF) == 6 && answer == 1 &&
        (!response || response->type != LtTypeString || RlSessionStringOps()->is_empty(response->value.str)))
        answer = 5;
    RlSessionFollowNotification(number, arguments, count);
    return answer;
}

LtStatus RlProgressBegin(LtEntity, LtNat32 identifier, LtNat32 flags, LtNat32 message,
                         const LtData *arguments, LtNat32 count)
{
    if (!g_progress)
        return 0x20000012;
    ProgressLevel *level;
    {
        std::lock_guard<std::mutex> lock(g_progress->lock);
        level = static_cast<ProgressLevel *>(LiFreeListAllocate(g_progress->levels));
    }
    if (!level)
        return 0x20000006;
    ProgressLevel *&top = Stack();
    *level = ProgressLevel{top,        top ? top->depth + 1 : 0,
                           identifier, flags | (top ? top->flags & kSilent : 0),
                           0,          1.0,
                           0,          nullptr,
                           nullptr};
    if (!top && ClearsInterrupt())
        g_interrupt.store(0);
    if (!OtherThread())
        g_mainLevels.fetch_add(1);
    top = level;
    if (level->flags & kSilent)
        return 0;
    const LtData begin[] = {RlDataNat32(identifier), RlDataNat32(level->depth), RlDataNat32(level->flags)};
    if (RlSessionNotifyDispatch(nullptr, 12, 600, nullptr, begin, 3) == 6) {
        g_interrupt.store(1);
        return 64;
    }
    return SendOptional(message, arguments, count);
}

LtStatus RlProgressSetFraction(LtEntity, LtNat32 identifier, double value, LtNat32 message,
                               const LtData *arguments, LtNat32 count)
{
    ProgressLevel *level = g_progress ? FindLevel(identifier) : nullptr;
    if (!level)
        return 0x20000012;
    level->fraction = level->scale > 0 ? value * level->scale : value;
    if (level->flags & kSilent)
        return 0;
    RlSessionNotify(12, 602,
                    {RlDataNat32(identifier ? identifier : level->identifier), RlDataReal(Overall(Stack()))});
    return SendOptional(message, arguments, count);
}

LtStatus RlProgressSetCount(LtEntity, LtNat32 identifier, LtNat32 value, LtNat32 message,
                            const LtData *arguments, LtNat32 count)
{
    ProgressLevel *level = g_progress ? FindLevel(identifier) : nullptr;
    if (!level)
        return 0x20000012;
    if (level->flags & kSilent)
        return 0;
    RlSessionNotify(12, 603, {RlDataNat32(identifier ? identifier : level->identifier), RlDataNat32(value)});
    return SendOptional(message, arguments, count);
}

LtStatus RlProgressTick(LtEntity, LtNat32 identifier, LtNat32 message, const LtData *arguments, LtNat32 count)
{
    ProgressLevel *level = g_progress ? FindLevel(identifier) : nullptr;
    if (!level)
        return 0x20000012;
    if (level->flags & kSilent)
        return 0;
    RlSessionNotify(12, 604, {RlDataNat32(identifier ? identifier : level->identifier)});
    return SendOptional(message, arguments, count);
}

LtStatus RlProgressEnd(LtEntity session, LtNat32 identifier)
{
    if (!g_progress)
        return 0x20000012;
    ProgressLevel *&top = Stack();
    ProgressLevel *target = FindLevel(identifier);
    if (!top || !target)
        return 0x20000012;
    while (top != target)
        RlProgressEnd(session, 0);
    ProgressLevel *level = top;
    if (level->parent)
        level->parent->fraction += level->weight * level->fraction;
    if (!(level->flags & kSilent))
        RlSessionNotify(12, 601, {RlDataNat32(level->identifier), RlDataNat32(level->depth)});
    top = level->parent;
    {
        std::lock_guard<std::mutex> lock(g_progress->lock);
        LiFreeListDeallocate(g_progress->levels, level);
    }
    if (!OtherThread())
        g_mainLevels.fetch_sub(1);
    if (!top) {
        const bool interrupted = RlSessionInterruptGet() != 0;
        if (ClearsInterrupt())
            g_interrupt.store(0);
        return interrupted ? 64 : 0;
    }
    return RlSessionInterruptGet() ? 64 : 0;
}

LtStatus RlProgressSetWeight(double weight)
{
    ProgressLevel *top = g_progress ? Stack() : nullptr;
    if (!top)
        return 0x20000012;
    top->weight = weight;
    return 0;
}

LtStatus RlProgressBeginRead(const char *text, FILE *file, int variant, long count)
{
    const LtData arguments[] = {RlDataText(text ? text : RlSessionGetFixedString(6)), RlDataText(nullptr)};
    LtStatus status = RlProgressBegin(nullptr, kReadLevel, count ? 9 : 10, variant ? 608 : 607, arguments, 1);
    if (status & 2)
        return status;
    ProgressLevel *level = Stack();
    level->flags |= kCountedRead;
    level->text = text;
    level->file = file;
    if (count == -1) {
        long size = -1;
        if (file) {
            long at = std::ftell(file);
            if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
                size = std::ftell(file);
                std::fseek(file, at, SEEK_SET);
            }
        }
        count = size;
    }
    level->scale = count > 0 ? 100.0 / static_cast<double>(count) : 0;
    return status;
}

LtStatus RlProgressStepRead(FILE *file, long step)
{
    ProgressLevel *level = g_progress ? Stack() : nullptr;
    if (!level || !(level->flags & kCountedRead))
        return 0x20000012;
    const LtData name[] = {RlDataText(level->text ? level->text : RlSessionGetFixedString(6))};
    if (level->scale != 0)
        return RlProgressSetFraction(nullptr, 0, static_cast<double>(step), file ? 605 : 0, name, 1);
    return RlProgressSetCount(nullptr, 0, static_cast<LtNat32>(step), file ? 605 : 0, name, 1);
}

LtStatus RlProgressEndRead()
{
    ProgressLevel *level = g_progress ? Stack() : nullptr;
    if (!level || !(level->flags & kCountedRead))
        return 0x20000012;
    return RlProgressEnd(nullptr, 0);
}

LtStatus RlKitProgressCallback(LtNat32 code, const LtData *value)
{
    const LtNat32 flags = code & 0xFF, base = code & ~LtNat32(0xFF);
    LtNat32 identifier = base, message = 0;
    switch (base) {
    case 0xC0100:
    case 0xC0200:
    case 0xC0300:
    case 0x200100:
    case 0x200300:
    case 0x200400:
    case 0x880200:
    case 0x890100:
        identifier = 0x170200;
        message = 617;
        break;
    default:
        if ((code >> 16) == 6) {
            identifier = 0x170600;
            message = RlRadiosityProgressMessage((code >> 8) & 0xFF);
            // A radiosity step in progress may be paused for a display.
            if ((flags & 0x4) && RlRadiosityProgressConsult() == 64)
                return 64;
        }
        break;
    }
    const LtNat32 type = value ? value->type : 0;
    if (flags & 0x2) {
        if (type == 0)
            return RlProgressBegin(nullptr, identifier, 0, message, nullptr, 0);
        if (type == LtTypeString) {
            const LtData text[] = {*value};
            return RlProgressBegin(nullptr, identifier, 0, 605, text, 1);
        }
        return 0x20000012;
    }
    if (!g_progress || !Stack())
        return 0x20000012;
    if (flags & 0x4) {
        if (type == 0)
            return RlProgressTick(nullptr, 0, 0, nullptr, 0);
        if (type == LtTypeNat32)
            return RlProgressSetCount(nullptr, 0, value->value.n32, 0, nullptr, 0);
        if (type == LtTypeFloat || type == LtTypeDouble)
            return RlProgressSetFraction(nullptr, 0, value->value.d, 0, nullptr, 0);
        return 0x20000012;
    }
    if (flags & 0x10) {
        if (type == LtTypeFloat || type == LtTypeDouble)
            return RlProgressSetWeight(value->value.d);
        return type == LtTypeNat32 ? 0 : 0x20000012;
    }
    if (flags & 0x8)
        return RlProgressEnd(nullptr, identifier);
    return 0;
}

LtStatus LiSessionNotify(LtEntity session, LtNat32 kind, LtNat32 number, LtData *response, LtNat32 count,
                         const LtData *arguments)
{
    RlSessionFuncLock *lock = rl_sn_func_begin(0x170106, 0);
    int answer = 5;
    if (lock && (!session || RlEntityNodeOf(session)))
        answer = RlSessionNotifyDispatch(session, kind, number, response, arguments, count);
    rl_sn_func_end(lock);
    return static_cast<LtStatus>(answer);
}

std::string RlFormatConversions(const char *format)
{
    return Conversions(format);
}

void RlSessionInterruptSet(LtNat32 value)
{
    g_interrupt.store(value ? 1 : 0);
}

LtNat32 RlSessionInterruptGet()
{
    return g_interrupt.load() || g_queueInterrupts.load() ? 1 : 0;
}

void RlSessionInterruptHold(bool hold)
{
    if (hold) {
        g_queueInterrupts.fetch_add(1);
        return;
    }
    LtNat32 held = g_queueInterrupts.load();
    while (held > 0 && !g_queueInterrupts.compare_exchange_weak(held, held - 1)) {
    }
}
