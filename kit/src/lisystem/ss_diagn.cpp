// Diagnostics: a status, a message number, a module and typed arguments,
// collected between LiDiagnosticBegin and LiDiagnosticEnd and turned into
// one line of text from the message templates or in the generic form.
#include "ss_state.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Collects one diagnostic at a time under a recursive lock, hands it to the handler in slot 0, and
// can format and write the text itself. LiDiagnosticBegin locks and stores the heading, the typed
// calls append arguments, and LiDiagnosticEnd calls the handler and unlocks, so they have to run
// in that order on one thread. The default handler builds the text in a shared buffer, from a
// message file line or in the generic form, and sends it to the output file or the driver
// callback. Buffers, files, severity mask and template flags are shared through g_rlState.
constexpr LtNat32 kMaxArguments = 20;
constexpr size_t kDiagnosticBufferSize = 512;
// A quoted string argument is split into pieces of at most this many bytes.
constexpr size_t kStringPiece = 508;
// A message file counts as usable when it has a line for each of these four numbers;
// RlDiagnosticFormatMessage tests this when it reloads.
constexpr LtNat32 kRequiredTemplates[4] = {1, 2, 3, 5};

// Diagnostics being collected by this thread (the lock is recursive, so a
// handler may report one of its own).
thread_local int t_diagnosticDepth = 0;

// Appends whole pieces to a fixed text; once one does not fit nothing more
// goes in and the text ends with a newline when there is room.
class TextBuilder
{
public:
    // The size must be at least 1, since the terminating NUL is stored at once. From then on
    // m_length stays below m_size and the text is terminated after each Add.
    TextBuilder(char *text, size_t size) : m_text(text), m_size(size) { m_text[0] = 0; }

    void Add(const char *piece, size_t length)
    {
        if (m_cut)
            return;
        // The extra 1 is the NUL. With size 512 and 510 bytes in, a 2-byte piece needs 513 and is
        // refused; the newline then goes to index 510 and the NUL to 511. With 511 bytes in, there
        // is no room for the newline either.
        if (m_length + length + 1 > m_size) {
            m_cut = true;
            if (m_length + 2 <= m_size) {
                m_text[m_length++] = '\n';
                m_text[m_length] = 0;
            }
            return;
        }
        std::memcpy(m_text + m_length, piece, length);
        m_length += length;
        m_text[m_length] = 0;
    }
    void Add(const char *piece) { Add(piece, std::strlen(piece)); }
    void Add(const std::string &piece) { Add(piece.data(), piece.size()); }
    template <typename... A>
    void Format(const char *format, A... args)
    {
        char piece[64];
        int n = std::snprintf(piece, sizeof piece, format, args...);
        // snprintf returns the length it wanted, not the length it stored, so a longer result is
        // clamped to the 63 bytes that piece can hold. A negative return adds nothing.
        Add(piece, n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof piece - 1));
    }
    bool Cut() const { return m_cut; }

private:
    char *m_text;
    size_t m_size;
    size_t m_length = 0;
    bool m_cut = false;
};

// Walks the template once, turning backslash escapes into their characters and filling conversions
// from args in order, with next as the count used so far. It stops once out is cut, as later
// pieces would be dropped anyway.
void ExpandTemplate(TextBuilder &out, const char *tpl, LtNat32 count, const LtData *args)
{
    LtNat32 next = 0;
    for (const char *p = tpl; *p && !out.Cut();) {
        char c = *p;
        if (c == '\\') {
            char e = p[1];
            const char *map = nullptr;
            switch (e) {
            case '"':
                map = "\"";
                break;
            case '\'':
                map = "'";
                break;
            case '?':
                map = "?";
                break;
            case '\\':
                map = "\\";
                break;
            case 'b':
                map = "\b";
                break;
            case 'f':
                map = "\f";
                break;
            case 'n':
                map = "\n";
                break;
            case 'r':
                map = "\r";
                break;
            case 't':
                map = "\t";
                break;
            case 'v':
                map = "\v";
                break;
            default:
                break;
            }
            if (map)
                out.Add(map);
            // An escape outside the list is dropped together with its letter. A backslash at the
            // very end advances by one only, so the loop still meets the terminating NUL.
            p += e ? 2 : 1;
            continue;
        }
        if (c != '%') {
            out.Add(p, 1);
            ++p;
            continue;
        }
        // With no argument left, a %d prints as a question mark instead of reading past the end of
        // args.
        if (next >= count) {
            out.Add("?");
            p += p[1] ? 2 : 1;
            continue;
        }
        ++p;
        bool zero = false;
        // A first 0 asks for zero padding and the digits after it are the width: %04u with 42 has
        // length 2, gets two zeros in front and prints 0042.
        if (*p == '0') {
            zero = true;
            ++p;
        }
        // Widths beyond the text buffer cannot fit anyway; capping them keeps
        // a hostile template from asking for a huge pad.
        size_t width = 0;
        while (*p >= '0' && *p <= '9') {
            width = std::min<size_t>(width * 10 + static_cast<size_t>(*p - '0'), kDiagnosticBufferSize * 4);
            ++p;
        }
        char conversion = *p;
        // A template that ends inside a conversion leaves p on the NUL, which ends the loop.
        if (conversion)
            ++p;
        const LtData &a = args[next];
        std::string piece;
        char number[64];
        switch (conversion) {
        case 'd':
        case 'u':
        case 'x': {
            if (conversion == 'd')
                std::snprintf(number, sizeof number, "%d", a.value.i32);
            else if (conversion == 'u')
                std::snprintf(number, sizeof number, "%u", a.value.n32);
            else
                std::snprintf(number, sizeof number, "%x", a.value.n32);
            size_t length = std::strlen(number);
            if (length < width)
                piece.assign(width - length, zero ? '0' : ' ');
            piece += number;
            ++next;
            break;
        }
        case 'f':
        case 'g':
            std::snprintf(number, sizeof number, "%.15g", a.value.d);
            piece = number;
            ++next;
            break;
        case 'p':
            std::snprintf(number, sizeof number, "%p", a.value.ptr);
            piece = number;
            ++next;
            break;
        case 's':
            // The value is followed as a pointer here, so an argument of another type prints as a
            // question mark. Text is padded behind, while the integer conversions pad in front.
            if (a.type == LtTypeString)
                piece = a.value.str ? a.value.str : "<null string>";
            else
                piece = "?";
            if (piece.size() < width)
                piece.append(width - piece.size(), ' ');
            ++next;
            break;
        // An unknown conversion adds nothing and does not use up an argument; the next conversion
        // gets it.
        default:
            break;
        }
        out.Add(piece);
    }
}

void FormatGeneric(TextBuilder &out, LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                   const LtData *args)
{
    // The first bit found decides, so a status with both 0x40000000 and 0x20000000 is an error.
    // Warning 200 from module 1 with the integer 7 reads "WARNING:  Module 1, diagnostic code 200
    // [ 7 ]" and ends with a newline.
    if (status & 0x40000000)
        out.Add("ERROR: ");
    else if (status & 0x20000000)
        out.Add("WARNING: ");
    else if (status & 0x08000000)
        out.Add("INFO: ");
    else if (status & 0x10000000)
        out.Add("DEBUG: ");
    else
        out.Add("<UNKNOWN>: ");
    out.Format(" Module %u, diagnostic code %u", module, message);
    if (count == 0) {
        out.Add("\n");
        return;
    }
    out.Add(" [");
    for (LtNat32 i = 0; i < count; ++i) {
        const LtData &a = args[i];
        switch (a.type) {
        case LtTypeInt32:
            out.Format(" %d", a.value.i32);
            break;
        case LtTypeNat32:
            out.Format(" %u", a.value.n32);
            break;
        case LtTypeDouble:
            out.Format(" %.15g", a.value.d);
            break;
        case LtTypeGenericPtr:
            out.Format(" %p", a.value.ptr);
            break;
        case LtTypeString: {
            const char *s = a.value.str ? a.value.str : "";
            size_t length = std::strlen(s);
            size_t at = 0;
            // The body runs at least once, so an empty or null string still prints a pair of
            // quotes. A string of 1000 bytes gives quoted pieces of 508 and 492 bytes, each added
            // whole or not at all.
            do {
                size_t n = std::min(kStringPiece, length - at);
                std::string piece = " \"";
                piece.append(s + at, n);
                piece += '"';
                out.Add(piece);
                at += n;
            } while (at < length);
            break;
        }
        default:
            out.Add(" ?");
            break;
        }
    }
    out.Add(" ]\n");
}

// Reads one line, keeping at most size - 1 bytes of it (NUL bytes
// included) and skipping the rest, so the tail of an over-long line is
// never taken for a line of its own. False at the end of the file.
bool ReadLine(FILE *file, char *line, size_t size)
{
    size_t n = 0;
    int c;
    // Set by the first byte read, so a last line without a newline is still returned as a line.
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        // One place is kept for the NUL: a 600-byte line in a 512-byte buffer keeps 511 bytes and
        // loses its newline with the rest.
        if (n + 1 < size)
            line[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line[n] = 0;
    return any;
}

// Returns a malloc copy that is released with std::free, or null when text is null or memory runs
// out. The template reload treats both as a missing template.
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

LtStatus RlDiagnosticCreate()
{
    RlSystemState *st = g_rlState;
    // One zeroed block holds both buffers, so freeing lineBuffer releases the two. They have to be
    // separate halves because a template is read from the line buffer while its expansion is
    // written to the text buffer.
    st->lineBuffer = static_cast<char *>(std::calloc(2, kDiagnosticBufferSize));
    if (!st->lineBuffer)
        return 0x40000006;
    st->textBuffer = st->lineBuffer + kDiagnosticBufferSize;
    st->bufferSize = kDiagnosticBufferSize;
    st->severityMask = 0xFFFFFFFFu;
    return RlDiagnosticChooseOutput();
}

void RlDiagnosticFree()
{
    RlSystemState *st = g_rlState;
    std::lock_guard<std::recursive_mutex> hold(st->diagnosticLock);
    std::free(st->lineBuffer);
    // With textBuffer null, RlDiagnosticDefaultHandler returns without formatting or writing. The
    // message and output files are not closed here.
    st->lineBuffer = st->textBuffer = nullptr;
    for (char *&t : st->templates) {
        std::free(t);
        t = nullptr;
    }
}

// Needs a matching LiDiagnosticEnd on the same thread, which releases the lock taken here. A
// second begin resets the shared heading and argument count, so a nested diagnostic belongs in the
// handler, which has its own copy, and not between the argument calls.
void LiDiagnosticBegin(LtStatus status, LtNat32 message, LtNat32 module)
{
    RlSystemState *st = g_rlState;
    if (!st)
        return;
    // The lock is always taken: the render-queue thread reports diagnostics
    // while the application thread does.
    st->diagnosticLock.lock();
    ++t_diagnosticDepth;
    st->status = status;
    st->message = message;
    st->module = module;
    st->argumentCount = 0;
}

// The depth test keeps a thread that has no open diagnostic, and so does not hold the lock, away
// from the shared array. Arguments after the twentieth are dropped silently.
static void AppendArgument(const LtData &data)
{
    RlSystemState *st = g_rlState;
    if (!st || t_diagnosticDepth == 0 || st->argumentCount >= kMaxArguments)
        return;
    st->arguments[st->argumentCount++] = data;
}

void LiDiagnosticInt32(int32_t value)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = value;
    AppendArgument(d);
}

void LiDiagnosticNat32(uint32_t value)
{
    LtData d{};
    d.type = LtTypeNat32;
    d.value.n32 = value;
    AppendArgument(d);
}

void LiDiagnosticDouble(double value)
{
    LtData d{};
    d.type = LtTypeDouble;
    d.value.d = value;
    AppendArgument(d);
}

// Stores the pointer and not the text, so the string has to live until LiDiagnosticEnd. A null
// adds no argument at all, and the arguments after it move up one place.
void LiDiagnosticString(const char *value)
{
    if (!value)
        return;
    LtData d{};
    d.type = LtTypeString;
    d.value.str = value;
    AppendArgument(d);
}

void LiDiagnosticGenericPtr(void *value)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = value;
    AppendArgument(d);
}

// Returns the handler's result, or 0 without a handler or an open diagnostic. The lock is still
// held while the handler runs, so another thread's LiDiagnosticBegin waits until it returns.
LtStatus LiDiagnosticEnd(void)
{
    RlSystemState *st = g_rlState;
    if (!st || t_diagnosticDepth == 0)
        return 0;
    LtStatus result = 0;
    if (auto handler = reinterpret_cast<LtDiagnosticHandler>(st->slots[0])) {
        // The handler may report diagnostics of its own: hand it a copy.
        LtData arguments[kMaxArguments];
        LtNat32 count = st->argumentCount;
        std::memcpy(arguments, st->arguments, count * sizeof(LtData));
        result = handler(st->status, st->message, st->module, count, arguments);
    }
    --t_diagnosticDepth;
    st->diagnosticLock.unlock();
    return result;
}

// Reports under module 1 with integer arguments alone and drops the handler's result.
void RlDiagnose(LtStatus status, LtNat32 message, std::initializer_list<int32_t> ints)
{
    LiDiagnosticBegin(status, message, 1);
    for (int32_t v : ints)
        LiDiagnosticInt32(v);
    LiDiagnosticEnd();
}

void RlDiagnoseText(LtStatus status, LtNat32 message, const char *text)
{
    LiDiagnosticBegin(status, message, 1);
    LiDiagnosticString(text);
    LiDiagnosticEnd();
}

// Searches the message file from its start on each call and returns the text behind the number, or
// null. The result points into the shared line buffer and lasts only until the next search. No
// lock is taken here, so the caller should hold the diagnostic lock as RlDiagnosticDefaultHandler
// does.
const char *RlDiagnosticFindTemplate(LtNat32 message)
{
    RlSystemState *st = g_rlState;
    if (!st->messageFile)
        return nullptr;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", message);
    size_t nd = std::strlen(digits);
    std::rewind(st->messageFile);
    char *line = st->lineBuffer;
    while (ReadLine(st->messageFile, line, kDiagnosticBufferSize)) {
        const char *p = line;
        // The digits to match carry no leading zeros, so those in the file are skipped: a line
        // starting with 0023 serves message 23.
        while (*p == '0')
            ++p;
        // The number must end where the line's digits end: a line for 234
        // does not serve message 23.
        if (std::strncmp(p, digits, nd) != 0 || (p[nd] >= '0' && p[nd] <= '9'))
            continue;
        p += nd;
        while (*p == ' ' || *p == '\t')
            ++p;
        return p;
    }
    return nullptr;
}

LtStatus RlDiagnosticFormatMessage(char *text, size_t size, LtStatus status, LtNat32 message, LtNat32 module,
                                   LtNat32 count, const LtData *arguments)
{
    RlSystemState *st = g_rlState;
    if (!text || size == 0)
        return kStFailed;
    // Empties the text before the mask is tested. The default handler writes the buffer whatever
    // is returned, so without this a masked status would print the previous message again.
    TextBuilder out(text, size);
    if ((status & st->severityMask) == 0)
        return 0;
    RlCLocaleScope cLocale;
    // Templates are checked at the first message after a file is set, not when it is set. Each
    // search overwrites the line buffer, hence the copies. If one required number is missing, all
    // messages use the generic form until the next reload.
    if (st->reloadTemplates) {
        if (st->messageFile) {
            st->templatesAvailable = true;
            for (int i = 0; i < 4; ++i) {
                std::free(st->templates[i]);
                st->templates[i] = CopyText(RlDiagnosticFindTemplate(kRequiredTemplates[i]));
                if (!st->templates[i])
                    st->templatesAvailable = false;
            }
        }
        st->reloadTemplates = false;
    }
    if (st->templatesAvailable) {
        // Message 23 starts with "0023: " and its expanded template. A number the file lacks, such
        // as 999, gets "<UNKNOWN CODE[999]> " in front of the generic form.
        if (const char *tpl = RlDiagnosticFindTemplate(message)) {
            out.Format("%04u: ", message);
            ExpandTemplate(out, tpl, count, arguments);
            return out.Cut() ? kStFailed : 0;
        }
        out.Format("<UNKNOWN CODE[%d]> ", static_cast<int>(message));
    }
    FormatGeneric(out, status, message, module, count, arguments);
    return out.Cut() ? kStFailed : 0;
}

LtStatus RlDiagnosticDefaultHandler(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                    const LtData *arguments)
{
    RlSystemState *st = g_rlState;
    // LiDiagnosticEnd already holds this lock when it calls the handler, which works because the
    // lock is recursive; a direct call takes it for the shared buffers.
    std::lock_guard<std::recursive_mutex> hold(st->diagnosticLock);
    if (!st->textBuffer)
        return 0;
    RlDiagnosticFormatMessage(st->textBuffer, st->bufferSize, status, message, module, count, arguments);
    // The driver's output is looked up on every text, so a driver module that
    // has gone away is never called through a kept pointer.
    return RlDiagnosticWriteText(st->textBuffer);
}

// An output file takes precedence over the driver callback. With neither, RlDiagnosticWriteText is
// kept, which drops the text and notes the loss.
LtStatus RlDiagnosticChooseOutput()
{
    RlSystemState *st = g_rlState;
    if (st->outputFile) {
        st->outputFunction = RlDiagnosticWriteText;
        return 0;
    }
    auto driver = reinterpret_cast<LtTextOutputFunc>(LiCallBackGet(0x1A0017));
    st->outputFunction = driver ? driver : RlDiagnosticWriteText;
    return 0;
}

LtStatus RlDiagnosticWriteText(const char *text)
{
    RlSystemState *st = g_rlState;
    if (st->outputFile) {
        std::fputs(text, st->outputFile);
        std::fflush(st->outputFile);
        return 0;
    }
    auto driver = reinterpret_cast<LtTextOutputFunc>(LiCallBackGet(0x1A0017));
    if (!driver) {
        // The text is dropped, and the next one that reaches a driver is followed by warning 442.
        st->outputLost = true;
        return 0;
    }
    st->outputFunction = driver;
    // The text goes out before the handler is called below, as the handler may format its own
    // message into the buffer that text points to.
    driver(text);
    if (st->outputLost) {
        std::lock_guard<std::recursive_mutex> hold(st->diagnosticLock);
        // Cleared before the handler runs: the default handler comes back into this function with
        // the text of 442 and would otherwise report the loss again without end.
        st->outputLost = false;
        if (auto handler = reinterpret_cast<LtDiagnosticHandler>(st->slots[0]))
            handler(0x20000000, 442, 1, 0, nullptr);
    }
    return 0;
}

LtStatus RlDiagnosticControlSet(LtNat32 code, const LtData *value)
{
    RlSystemState *st = g_rlState;
    // Makes a change wait while another thread is between LiDiagnosticBegin and LiDiagnosticEnd,
    // so its message is not formatted with half-changed settings.
    std::lock_guard<std::recursive_mutex> hold(st->diagnosticLock);
    switch (code) {
    case 0x10001:
        st->messageFile = static_cast<FILE *>(value->value.ptr);
        st->reloadTemplates = true;
        st->templatesAvailable = false;
        return 0;
    case 0x10002:
        // A null file brings the driver callback back into use.
        st->outputFile = static_cast<FILE *>(value->value.ptr);
        return RlDiagnosticChooseOutput();
    case 0x10003:
        st->severityMask = value->value.n32;
        return 0;
    default:
        return 0x20000012;
    }
}

// Answers with the same union member that RlDiagnosticControlSet reads for the code, so a value
// read here can be set again later.
LtStatus RlDiagnosticControlGet(LtNat32 code, LtData *value)
{
    RlSystemState *st = g_rlState;
    switch (code) {
    case 0x10001:
        value->type = LtTypeGenericPtr;
        value->value.ptr = st->messageFile;
        return 0;
    case 0x10002:
        value->type = LtTypeGenericPtr;
        value->value.ptr = st->outputFile;
        return 0;
    case 0x10003:
        value->type = LtTypeNat32;
        value->value.n32 = st->severityMask;
        return 0;
    default:
        return 0x20000012;
    }
}

LtStatus LiMemoryDiagnostic(LtNat32 filter)
{
    if (!g_rlState)
        return 0;
    RlFreeListStatistics(filter);
    // The high half of 0x110001 is 0x11, or 17, the module tested here; its callback is looked up
    // only while that module is active.
    if (RlModuleFindActive(17)) {
        if (auto f = reinterpret_cast<LtStepFunc>(LiCallBackGet(0x110001)))
            f();
    }
    return 0;
}
