// The API journal: each journalled call of the kit's interface becomes one
// statement of a small command language, built token by token in a
// 200-byte line buffer and handed to the output callback at each line end.
// Pointers become variables named after their value, typed data is loaded
// into the one data variable "ADV" by a statement of its own, and a call
// that creates an object records its result as Z<n>.
//
// Every writer returns at once when there are no system variables or the
// journal is off. A line passed on is at most 199 characters with its
// newline: a token that would pass column 197 moves to a new line after a
// backslash, and nothing is ever written past the buffer.
#include "ss_jnl.h"
#include "limemman.h"
#include "ss_state.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

constexpr int kLineSize = 200;
// A token goes on the line only while column + reserve stays below this.
constexpr int kRoomLimit = 198;
// The longest quoted string, quotes and escapes included: with its space
// it always fits on an empty line.
constexpr size_t kQuotedMax = 190;

using Guard = std::lock_guard<std::recursive_mutex>;

// The journal lives inside the system state, so it can't be reached before that state exists.
RlJournal *Journal()
{
    return g_rlState ? &g_rlState->journal : nullptr;
}

// The journal when it is on and has its buffers; null otherwise.
RlJournal *Active()
{
    RlJournal *j = Journal();
    return j && (j->flags & 1) && j->line ? j : nullptr;
}

// Lines go through slot 1, where RlJournalInitialise puts RlJournalFileWrite. A journal file must
// be set even if another callback sits in the slot, or the line is dropped.
void Flush(RlJournal &j)
{
    if (!(j.flags & 1) || !j.file)
        return;
    if (auto out = reinterpret_cast<LtStatus (*)(const char *)>(g_rlState->slots[1]))
        out(j.line);
}

// Appends text, never past the buffer's last byte.
void Raw(RlJournal &j, const char *text, size_t length)
{
    // One byte is kept for the terminator: at column 195 there is room for 4 more characters, and
    // a longer text is cut.
    size_t room = static_cast<size_t>(kLineSize - 1 - j.column);
    if (length > room)
        length = room;
    std::memcpy(j.line + j.column, text, length);
    j.column += static_cast<int>(length);
    j.line[j.column] = '\0';
}

void Raw(RlJournal &j, const char *text)
{
    Raw(j, text, std::strlen(text));
}

// Unlike EndLine, this leaves beforeFunction and state alone, because the statement goes on after
// the break.
void ContinueLine(RlJournal &j)
{
    Raw(j, "\\\n");
    Flush(j);
    j.column = 0;
    j.line[0] = '\0';
}

// Continues the line first when an item needing reserve characters would
// reach the limit. Callers pass at least the item's own length.
void Room(RlJournal &j, size_t reserve)
{
    // At column 190 a reserve of 7 stays on the line, while a reserve of 8 reaches 198 and moves
    // to the next.
    if (j.column + reserve >= static_cast<size_t>(kRoomLimit))
        ContinueLine(j);
}

// After a written line the value writers stay silent until the next function name. The state moves
// even when the line is empty. A new-style statement goes from 2 to 3 when its function name is
// written, to 4 when that line ends, and to 5 after the following line.
void EndLine(RlJournal &j)
{
    if ((j.flags & 1) && j.column > 0) {
        Raw(j, "\n");
        Flush(j);
        j.column = 0;
        j.line[0] = '\0';
        j.beforeFunction = true;
    }
    if (j.flags & 1) {
        if (j.state == 3)
            j.state = 4;
        else if (j.state == 4)
            j.state = 5;
    }
}

// A word and one space. A word too long for any line is not written; the
// line is continued and a bare continuation line follows.
void Word(RlJournal &j, const char *word)
{
    size_t length = std::strlen(word);
    if (length >= 197) {
        // The first call closes the line in progress and the second writes the bare one.
        ContinueLine(j);
        ContinueLine(j);
        return;
    }
    Room(j, length + 2);
    Raw(j, word, length);
    Raw(j, " ", 1);
}

// A formatted item that carries its own trailing space.
void Item(RlJournal &j, const char *text, size_t reserve = 0)
{
    // A reserve above the real length makes the line break earlier; a smaller one has no effect.
    size_t length = std::strlen(text);
    Room(j, std::max(reserve, length));
    Raw(j, text, length);
}

void Signed(RlJournal &j, int64_t value)
{
    char text[32];
    // Two bytes are held back for the space and the terminator, as to_chars writes neither. The
    // longest 64-bit value takes 20 characters, so the conversion can't run out of space.
    auto end = std::to_chars(text, text + sizeof text - 2, value).ptr;
    *end++ = ' ';
    *end = '\0';
    Item(j, text);
}

void Unsigned(RlJournal &j, uint64_t value)
{
    char text[32];
    auto end = std::to_chars(text, text + sizeof text - 2, value).ptr;
    *end++ = ' ';
    *end = '\0';
    Item(j, text);
}

// A real as the C library's "%.17g" gives it in the C locale, whatever
// locale the application has set.
void Real(RlJournal &j, double value)
{
    char text[48];
    auto end = std::to_chars(text, text + sizeof text - 2, value, std::chars_format::general, 17).ptr;
    *end++ = ' ';
    *end = '\0';
    Item(j, text);
}

// Only 1 and 0 have a word. Any other value writes no token.
void Boolean(RlJournal &j, LtBoolean value)
{
    Room(j, 6);
    if (value == 1)
        Raw(j, "TRUE ");
    else if (value == 0)
        Raw(j, "FALSE ");
}

// The hexadecimal digits of a pointer-sized value, two a byte, most
// significant first.
void HexDigits(uintptr_t value, char *out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    int digits = 2 * static_cast<int>(sizeof(uintptr_t));
    // Filling runs from the back because the lowest digit comes off first. Leading zeros are kept,
    // so the width is fixed: on a 64-bit platform 0x1A2B becomes 0000000000001A2B, and out needs
    // 17 bytes.
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[i] = kDigits[value & 0xF];
    out[digits] = '\0';
}

// The decimal digits of the result counter in reverse order.
void ReversedCounter(LtNat32 counter, char *out)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
    // The length comes from the end pointer, as to_chars adds no terminator. Counter 12 gives 21
    // and counter 120 gives 021, so zeros at the end move to the front and different counters keep
    // different names.
    size_t n = static_cast<size_t>(end - digits);
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

// A pointer variable: the prefix, P and the digits least significant
// first, with its space.
size_t PointerVariable(const RlJournal &j, const void *pointer, char *out)
{
    char digits[20];
    HexDigits(reinterpret_cast<uintptr_t>(pointer), digits);
    size_t n = std::strlen(digits);
    char *p = out;
    p = std::strcpy(p, j.prefix) + std::strlen(j.prefix);
    *p++ = 'P';
    // With an empty prefix on a 64-bit platform, address 0x1A2B becomes PB2A1000000000000. The
    // same address yields the same name while the prefix is unchanged, which is how later
    // statements refer to an earlier object.
    for (size_t i = 0; i < n; ++i)
        *p++ = digits[n - 1 - i];
    *p++ = ' ';
    *p = '\0';
    return static_cast<size_t>(p - out);
}

// A variable takes P, the digits and a space, so 10 characters with 4-byte pointers and 18 with
// 8-byte ones. The 19 also covers the 0x form that LiJournalAddress writes.
size_t PointerReserve(const RlJournal &j)
{
    return (j.pointerWidth == 4 ? 10 : 19) + std::strlen(j.prefix);
}

// In a new-style statement whose line has ended, a pointer writer records
// the call's result: "= Z<n>" and the end of the line.
void ResultAssignment(RlJournal &j)
{
    char name[32] = "= Z";
    ReversedCounter(j.resultCounter, name + 3);
    Word(j, name);
    // Ending the line moves the state from 4 to 5, so the next pointer of this statement does not
    // record the result again.
    EndLine(j);
}

void Pointer(RlJournal &j, const void *pointer)
{
    // A pointer written before the function name is the target of an assignment. LiJournalFunction
    // reads this flag to put the equals sign in.
    if (j.beforeFunction)
        j.resultPointer = true;
    if (!pointer) {
        Room(j, 8);
        // In state 4 a null result has no variable to assign, so the line becomes a comment and
        // ResultAssignment is not called.
        Raw(j, j.state == 4 ? "# NULL " : "NULL ");
        return;
    }
    char text[128];
    size_t length = PointerVariable(j, pointer, text);
    Room(j, std::max(PointerReserve(j), length));
    Raw(j, text, length);
    if (j.state == 4)
        ResultAssignment(j);
}

// Quoted and escaped, with its space. A string too long for a line is cut
// at a character boundary, never inside an escape or a UTF-8 sequence.
void Quoted(RlJournal &j, const char *text)
{
    // The loop stops with at most 189 characters, the closing quote makes 190, and the terminator
    // follows, so this array can't overflow.
    char out[kQuotedMax + 2];
    size_t n = 0;
    out[n++] = '"';
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s;) {
        // The length of this character: an escape, a UTF-8 sequence or
        // one byte.
        char escape = 0;
        switch (*s) {
        case '\b':
            escape = 'b';
            break;
        case '\t':
            escape = 't';
            break;
        case '\n':
            escape = 'n';
            break;
        case '\v':
            escape = 'v';
            break;
        case '\f':
            escape = 'f';
            break;
        case '\r':
            escape = 'r';
            break;
        case '"':
            escape = '"';
            break;
        case '\\':
            escape = '\\';
            break;
        default:
            break;
        }
        size_t bytes = 1;
        if (!escape && *s >= 0xC0) {
            bytes = *s >= 0xF0 ? 4 : *s >= 0xE0 ? 3 : 2;
            // A lead byte without its continuation bytes is copied as a single byte. The
            // terminator is not a continuation byte either, so a sequence cut short at the end of
            // the text is not read past it.
            for (size_t k = 1; k < bytes; ++k)
                if ((s[k] & 0xC0) != 0x80) {
                    bytes = 1;
                    break;
                }
        }
        size_t width = escape ? 2 : bytes;
        // Room for this character and the closing quote.
        if (n + width + 1 > kQuotedMax)
            break;
        if (escape) {
            out[n++] = '\\';
            out[n++] = escape;
        } else {
            std::memcpy(out + n, s, bytes);
            n += bytes;
        }
        s += bytes;
    }
    out[n++] = '"';
    out[n] = '\0';
    Room(j, n + 2);
    Raw(j, out, n);
    Raw(j, " ", 1);
}

// A null pointer gives a closed pair of brackets in one word, while a count of 0 with a valid
// pointer gives the two brackets as separate words. The element writer makes its own room as well,
// so the reserve of 10 is just an early break.
template <typename T, typename Write>
void Array(RlJournal &j, LtNat32 count, const T *values, Write write)
{
    if (!values) {
        Word(j, "[]");
        return;
    }
    Word(j, "[");
    for (LtNat32 i = 0; i < count; ++i) {
        Room(j, 10);
        write(values[i]);
    }
    Word(j, "]");
}

// A fixed number of reals, or null as given.
void Reals(RlJournal &j, const double *values, int count, const char *null)
{
    // Null values are written as the word the caller passes. If that is null too, NULL is written
    // as a quoted string.
    if (!values) {
        if (null)
            Word(j, null);
        else
            Quoted(j, "NULL");
        return;
    }
    Word(j, "[");
    for (int i = 0; i < count; ++i) {
        Room(j, 10);
        Real(j, values[i]);
    }
    Word(j, "]");
}

// Moves the half-built statement aside so that a separate statement can be
// built, and puts it back afterwards.
void SaveLine(RlJournal &j)
{
    // Room keeps an unfinished line at 197 characters or fewer, so 198 bytes hold it with its
    // terminator. There is a single save slot: a second save before RestoreLine would overwrite
    // the first.
    std::memcpy(j.saved, j.line, 198);
    j.savedColumn = j.column;
    j.column = 0;
    j.line[0] = '\0';
}

void RestoreLine(RlJournal &j)
{
    std::memcpy(j.line, j.saved, 198);
    j.column = j.savedColumn;
    j.line[j.column] = '\0';
}

bool IsPointerType(LtNat32 type)
{
    return (type >= 11 && type <= 20) || type == 29;
}

// The pending mark is cleared first, so the header appears once for each time a file is set.
void Header(RlJournal &j)
{
    j.headerPending = false;
    j.beforeFunction = false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[32] = "";
    // asctime's form is fixed by the C standard, whatever the locale.
    if (localtime_r(&now, &local))
        asctime_r(&local, when);
    LtData version{}, code{};
    // An enquiry that does not yield a string leaves its header line with an empty value.
    RlEntrySystem(11, &version);
    RlEntrySystem(14, &code);
    auto item = [&j](const char *label, const char *text, const char *end) {
        size_t length = std::strlen(label) + std::strlen(text) + std::strlen(end);
        Room(j, length + 10);
        Raw(j, label);
        Raw(j, text);
        Raw(j, end);
    };
    // The text from asctime already ends in a newline, so no end is passed here. The header lines
    // collect in the one buffer, newlines included, and go out together at EndLine unless Room has
    // to break them.
    item("# Journal file generated: ", when, "");
    item("# Rayloom version: ", version.type == LtTypeString ? version.value.str : "", "\n");
    item("# LI_CODE = ", code.type == LtTypeString ? code.value.str : "", "\n");
    // This creates the data variable that the later load statements set, so it must come before
    // any of them.
    Word(j, "ADV = LiDataCreate\n");
    EndLine(j);
    j.beforeFunction = true;
    // Result numbering restarts with the header, so the first result after it is Z1.
    j.resultCounter = 0;
}

// The file and the on flag can be set in either order. The header waits until both are there, and
// whichever setting comes last writes it.
void MaybeHeader(RlJournal &j)
{
    if (j.headerPending && j.file && (j.flags & 1) && j.line)
        Header(j);
}

// The element type and count of a geometry property, from the geometry
// module's enquiry; both 0 when there is none or it does not know it.
void PropertyShape(LtNat32 property, LtNat32 &type, LtNat32 &count)
{
    type = count = 0;
    using Enquire = LtStatus (*)(LtNat32, const char **, LtNat32 *, LtNat32 *, uint16_t *);
    auto enquire = reinterpret_cast<Enquire>(LiCallBackGet(0x20001));
    if (!enquire)
        return;
    const char *name = nullptr;
    uint16_t flags = 0;
    // A failed enquiry may have filled in part of the results, so both are cleared again.
    if (enquire(property, &name, &type, &count, &flags) != 0)
        type = count = 0;
}

// Values of one property at values, count of them, in line.
void PropertyValues(RlJournal &j, LtNat32 count, LtNat32 property, const void *values)
{
    // By default an entry is three doubles in a row. Stride is in bytes, so entry 2 of property
    // 1027, with four doubles, is read from bytes 64 to 95.
    size_t stride = 24;
    int reals = 3;
    bool addresses = false;
    switch (property) {
    case 1026:
    case 1029:
        // For these two properties the address of each entry is written, and its content is not
        // read.
        addresses = true;
        stride = 4;
        break;
    case 1027:
        stride = 32, reals = 4;
        break;
    case 1031:
    case 1032:
    case 1034:
        stride = 16, reals = 2;
        break;
    case 1036:
        return;
    default:
        break;
    }
    auto base = static_cast<const unsigned char *>(values);
    for (LtNat32 i = 0; i < count; ++i) {
        // Without values every entry is null; nothing is read.
        const unsigned char *at = base ? base + stride * i : nullptr;
        if (addresses) {
            Pointer(j, at);
            continue;
        }
        if (!at) {
            Word(j, "NULL");
            continue;
        }
        for (int r = 0; r < reals; ++r) {
            double v;
            // Copying the bytes reads each double without requiring the caller's array to be
            // aligned.
            std::memcpy(&v, at + 8 * r, sizeof v);
            Room(j, 10);
            Real(j, v);
        }
    }
}

// Null means that the type has no statement of its own, and DataScalar then writes no statement
// word.
const char *ScalarStatement(LtNat32 type)
{
    switch (type) {
    case 1:
        return "LiDataSetInt32 ADV";
    case 2:
        return "LiDataSetNat32 ADV";
    case 3:
        return "LiDataSetFloat ADV";
    case 4:
        return "LiDataSetDouble ADV";
    case 5:
        return "LiDataSetEnum ADV";
    case 6:
        return "LiDataSetBoolean ADV";
    case 7:
        return "LiDataSetColour ADV";
    case 8:
        return "LiDataSetVector ADV";
    case 9:
        return "LiDataSetPoint ADV";
    case 10:
        return "LiDataSetString ADV";
    case 21:
        return "LiDataSetStatus ADV";
    case 31:
        return "LiDataSetHPoint ADV";
    case 39:
        return "LiDataSetBitfield ADV";
    case 42:
        return "LiDataSetDoublePoint ADV";
    case 43:
        return "LiDataSetDoubleVector ADV";
    case 44:
        return "LiDataSetBounds ADV";
    case 52:
        return "LiDataSetShader ADV";
    default:
        return nullptr;
    }
}

// The statement loading a scalar typed value into ADV; its value is
// written only after a function name, like every value.
void DataScalar(RlJournal &j, const LtData &d)
{
    const char *statement = ScalarStatement(d.type);
    if (statement)
        Word(j, statement);
    if (j.beforeFunction)
        return;
    switch (d.type) {
    case 1:
        Signed(j, d.value.i32);
        break;
    case 2:
    case 5:
    case 21:
    case 39:
        Unsigned(j, d.value.n32);
        break;
    // Float and double values are both held as a double in the data record, so one writer serves
    // both.
    case 3:
    case 4:
        Real(j, d.value.d);
        break;
    case 6:
        Boolean(j, d.value.n32);
        break;
    case 7:
    case 8:
    case 9:
    case 42:
    case 43:
        Reals(j, d.value.v, 3, "NULL");
        break;
    case 10:
        // A null string is written as the quoted word NULL, so in the journal it looks the same as
        // a string with that text.
        Quoted(j, d.value.str ? d.value.str : "NULL");
        break;
    case 31:
        Reals(j, d.value.v, 4, "NULL");
        break;
    case 44:
        Reals(j, d.value.v, 6, "[]");
        break;
    case 52:
        Pointer(j, d.value.ptr);
        break;
    default:
        Signed(j, d.value.i32);
        break;
    }
}

} // namespace

// The system state must exist already. The journal starts switched off and without a file, so
// nothing is written until RlJournalControlSet has supplied both.
LtStatus RlJournalInitialise()
{
    RlJournal &j = g_rlState->journal;
    j.pointerWidth = sizeof(void *);
    j.beforeFunction = true;
    j.resultPointer = false;
    j.state = 1;
    j.locked = false;
    j.column = j.savedColumn = 0;
    j.flags = 0;
    j.file = nullptr;
    j.headerPending = false;
    j.line = static_cast<char *>(LiAllocate(kLineSize));
    j.saved = static_cast<char *>(LiAllocate(kLineSize));
    // A buffer that was obtained stays in the journal when the other allocation fails, and
    // RlJournalTerminate frees it.
    if (!j.line || !j.saved)
        return 6;
    std::memset(j.line, 0, kLineSize);
    std::memset(j.saved, 0, kLineSize);
    g_rlState->slots[1] = reinterpret_cast<LtFunc>(RlJournalFileWrite);
    return 0;
}

LtStatus RlJournalTerminate()
{
    RlJournal &j = g_rlState->journal;
    Guard guard(j.mutex);
    LiDeallocate(j.line);
    LiDeallocate(j.saved);
    // With no line buffer Active returns null, so writers called after this do nothing.
    j.line = j.saved = nullptr;
    return 0;
}

LtStatus RlJournalControlSet(LtNat32 code, const LtData *value)
{
    RlJournal &j = g_rlState->journal;
    Guard guard(j.mutex);
    switch (code) {
    case 0x10005:
        j.file = static_cast<FILE *>(value->value.ptr);
        // Setting a file asks for a new header, even if it is the same file again.
        j.headerPending = true;
        break;
    case 0x10006:
        j.flags = value->value.n32;
        break;
    case 0x1000A: {
        // The prefix is copied: the caller's text need not outlive the
        // setting, and a bounded prefix keeps every pointer on one line.
        const char *prefix = value->value.str ? value->value.str : "";
        std::strncpy(j.prefix, prefix, sizeof j.prefix - 1);
        // A prefix that fills the array is copied without a terminator, so one is added here.
        j.prefix[sizeof j.prefix - 1] = '\0';
        break;
    }
    default:
        // An unknown code returns before MaybeHeader, leaving the journal as it was.
        return 16;
    }
    MaybeHeader(j);
    return 0;
}

LtStatus RlJournalControlGet(LtNat32 code, LtData *value)
{
    RlJournal &j = g_rlState->journal;
    Guard guard(j.mutex);
    switch (code) {
    case 0x10005:
        value->type = LtTypeGenericPtr;
        value->value.ptr = j.file;
        return 0;
    case 0x10006:
        value->type = LtTypeBitfield;
        value->value.n32 = j.flags;
        return 0;
    case 0x1000A:
        value->type = LtTypeString;
        // The caller gets the journal's own array, not a copy, so the text changes when the prefix
        // is next set.
        value->value.str = j.prefix;
        return 0;
    default:
        return 16;
    }
}

LtStatus RlJournalFileWrite(const char *line)
{
    RlJournal *j = Journal();
    if (j && j->file && line) {
        std::fputs(line, j->file);
        // Flushing after each line keeps the journal complete up to the last line passed on, even
        // if the process stops abruptly.
        std::fflush(j->file);
    }
    return 0;
}

namespace
{

// On success the mutex stays held until LiJournalUnlock, so other threads wait for the whole
// statement. Without system variables the result is also 1, but nothing is held and the writers do
// nothing.
int Lock(LtNat32 state)
{
    RlJournal *j = Journal();
    if (!j)
        return 1;
    // Another thread's statement finishes before this one starts.
    j->mutex.lock();
    // The mutex is recursive, so a thread that finds the journal locked here is the owner itself:
    // one kit call made inside another. It gets 0, and the inner call must not be journalled.
    if (!(j->flags & 1) || j->locked) {
        j->mutex.unlock();
        return 0;
    }
    j->locked = true;
    j->owner = std::this_thread::get_id();
    j->beforeFunction = true;
    j->resultPointer = false;
    // State 2 asks LiJournalFunction to name the result; state 1 leaves the statement in the old
    // form.
    j->state = state;
    return 1;
}

} // namespace

int LiJournalLock()
{
    return Lock(1);
}

int LiJournalLockNewStyle()
{
    return Lock(2);
}

// Only the caller whose lock succeeded should call this. An inner call of the same thread that was
// given 0 would otherwise end the outer statement early.
void LiJournalUnlock()
{
    RlJournal *j = Journal();
    if (!j)
        return;
    Guard guard(j->mutex);
    if (j->locked && j->owner == std::this_thread::get_id()) {
        j->locked = false;
        j->owner = std::thread::id();
        // This drops the level taken by Lock. The guard holds a second one, released on return,
        // and only then can another thread go on.
        j->mutex.unlock();
    }
}

int LiJournalBeforeFunction(int flag)
{
    if (RlJournal *j = Journal()) {
        Guard guard(j->mutex);
        j->beforeFunction = flag != 0;
    }
    return flag;
}

// A name is accepted once per statement; later names are ignored until a line ends or a new lock
// sets beforeFunction again.
void LiJournalFunction(const char *name, const void *)
{
    RlJournal *j = Active();
    if (!j || !name)
        return;
    Guard guard(j->mutex);
    if (!j->beforeFunction)
        return;
    // A leading hash turns the statement into a comment. It is written as a word of its own, and
    // one space after it is skipped.
    if (name[0] == '#') {
        Word(*j, "# ");
        ++name;
        if (*name == ' ')
            ++name;
    }
    // From here on the value writers are let through.
    j->beforeFunction = false;
    if (j->state == 2) {
        // Counting comes before naming, so the first result is Z1. The tenth is Z01, since the
        // digits are reversed.
        ++j->resultCounter;
        char result[32] = "Z";
        ReversedCounter(j->resultCounter, result + 1);
        std::strcat(result, " = ");
        Item(*j, result);
        j->state = 3;
    } else if (j->resultPointer) {
        Word(*j, "=");
    }
    Word(*j, name);
}

// The on flag is tested inside EndLine, so this needs only the line buffer.
void LiJournalEnd()
{
    RlJournal *j = Journal();
    if (!j || !j->line)
        return;
    Guard guard(j->mutex);
    EndLine(*j);
}

void LiJournalText(const char *text)
{
    RlJournal *j = Active();
    if (!j || !text)
        return;
    Guard guard(j->mutex);
    Word(*j, text);
}

void LiJournalVariableDeclaration(const char *typeName, const void *pointer)
{
    RlJournal *j = Active();
    if (!j)
        return;
    Guard guard(j->mutex);
    // A statement still in progress is finished first, so the declaration stands on a line of its
    // own.
    EndLine(*j);
    Word(*j, typeName ? typeName : "");
    Pointer(*j, pointer);
    EndLine(*j);
}

void LiRemoteProcedureCallLock()
{
    RlJournal *j = Journal();
    if (!j)
        return;
    Guard guard(j->mutex);
    // The outermost lock keeps the flags, which its unlock puts back.
    if (j->remoteDepth++ == 0)
        j->remoteSavedFlags = j->flags;
    // With the flags at 0, Lock returns 0 and Active returns null, so kit calls made in between
    // leave no trace in the journal. Flags set during that time are replaced at the outermost
    // unlock.
    j->flags = 0;
}

void LiRemoteProcedureCallUnlock()
{
    RlJournal *j = Journal();
    if (!j)
        return;
    Guard guard(j->mutex);
    // An unlock without a matching lock is ignored, which keeps the depth from dropping below zero
    // and stale flags from being restored.
    if (j->remoteDepth == 0)
        return;
    if (--j->remoteDepth == 0)
        j->flags = j->remoteSavedFlags;
}

namespace
{

// Runs write on the active journal under its lock, for value writers only
// after a function name has been written.
template <typename Write>
void Value(Write write)
{
    RlJournal *j = Active();
    if (!j)
        return;
    // The guard comes before the test of beforeFunction, because another thread's statement may be
    // changing that flag.
    Guard guard(j->mutex);
    if (!j->beforeFunction)
        write(*j);
}

// Pointer writers use this instead of Value, because a pointer may come before the function name
// as the target of an assignment.
template <typename Write>
void Always(Write write)
{
    RlJournal *j = Active();
    if (!j)
        return;
    Guard guard(j->mutex);
    write(*j);
}

} // namespace

void LiJournalInt32(int32_t value)
{
    Value([&](RlJournal &j) { Signed(j, value); });
}

void LiJournalInt16(int16_t value)
{
    Value([&](RlJournal &j) { Signed(j, value); });
}

void LiJournalNat32(LtNat32 value)
{
    Value([&](RlJournal &j) { Unsigned(j, value); });
}

void LiJournalNat16(uint16_t value)
{
    Value([&](RlJournal &j) { Unsigned(j, value); });
}

void LiJournalNat8(uint8_t value)
{
    Value([&](RlJournal &j) { Unsigned(j, value); });
}

void LiJournalEnum(LtNat32 value)
{
    LiJournalNat32(value);
}

void LiJournalStatus(LtStatus value)
{
    LiJournalNat32(value);
}

void LiJournalBitfield(LtNat32 value)
{
    LiJournalNat32(value);
}

void LiJournalFloat(double value)
{
    Value([&](RlJournal &j) { Real(j, value); });
}

void LiJournalDouble(double value)
{
    LiJournalFloat(value);
}

void LiJournalBoolean(LtBoolean value)
{
    Value([&](RlJournal &j) { Boolean(j, value); });
}

// The digits run from the most significant down and carry neither prefix nor P, so this is a plain
// number and not a variable. The 24 bytes hold 16 digits, the space and the terminator.
void LiJournalIntAddr(uintptr_t value)
{
    Value([&](RlJournal &j) {
        char text[24];
        HexDigits(value, text);
        std::strcat(text, " ");
        Item(j, text);
    });
}

void LiJournalString(const char *text)
{
    Value([&](RlJournal &j) { Quoted(j, text ? text : "NULL"); });
}

void LiJournalInt32Array(LtNat32 count, const int32_t *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](int32_t v) { Signed(j, v); }); });
}

void LiJournalInt16Array(LtNat32 count, const int16_t *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](int16_t v) { Signed(j, v); }); });
}

void LiJournalNat32Array(LtNat32 count, const LtNat32 *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](LtNat32 v) { Unsigned(j, v); }); });
}

void LiJournalNat16Array(LtNat32 count, const uint16_t *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](uint16_t v) { Unsigned(j, v); }); });
}

void LiJournalNat8Array(LtNat32 count, const uint8_t *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](uint8_t v) { Unsigned(j, v); }); });
}

void LiJournalBitfieldArray(LtNat32 count, const LtNat32 *values)
{
    LiJournalNat32Array(count, values);
}

void LiJournalFloatArray(LtNat32 count, const double *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](double v) { Real(j, v); }); });
}

void LiJournalDoubleArray(LtNat32 count, const double *values)
{
    LiJournalFloatArray(count, values);
}

void LiJournalGenericPtrArray(LtNat32 count, void *const *values)
{
    Value([&](RlJournal &j) { Array(j, count, values, [&](const void *v) { Pointer(j, v); }); });
}

// Points, vectors and double points come here too, so a change to this form changes theirs.
void LiJournalColour(const double *rgb)
{
    Value([&](RlJournal &j) { Reals(j, rgb, 3, "NULL"); });
}

void LiJournalPoint(const double *xyz)
{
    LiJournalColour(xyz);
}

void LiJournalVector(const double *xyz)
{
    LiJournalColour(xyz);
}

void LiJournalDoublePoint(const double *xyz)
{
    LiJournalColour(xyz);
}

// This differs from LiJournalColour in the null case only, where it writes NULL in quotes.
void LiJournalDoubleVector(const double *xyz)
{
    Value([&](RlJournal &j) { Reals(j, xyz, 3, nullptr); });
}

void LiJournalHPoint(const double *xyzw)
{
    Value([&](RlJournal &j) { Reals(j, xyzw, 4, "NULL"); });
}

void LiJournalDoubleHPoint(const double *xyzw)
{
    LiJournalHPoint(xyzw);
}

void LiJournalBounds(const double *bounds)
{
    Value([&](RlJournal &j) { Reals(j, bounds, 6, "[]"); });
}

// The 16 reals follow their order in memory. At 17 significant digits they may need several lines,
// which Room joins with continuations.
void LiJournalMatrix(const double *matrix)
{
    Value([&](RlJournal &j) { Reals(j, matrix, 16, "NULL"); });
}

void LiJournalGenericPtr(const void *pointer)
{
    Always([&](RlJournal &j) { Pointer(j, pointer); });
}

void LiJournalShader(const void *shader)
{
    LiJournalGenericPtr(shader);
}

// The variable name follows the ampersand directly, as in the address of a variable that receives
// an output. Unlike Pointer, this does not record a result in state 4.
void LiJournalAddressOfGenericPtr(const void *pointer)
{
    Always([&](RlJournal &j) {
        if (j.beforeFunction)
            j.resultPointer = true;
        char text[128] = "&";
        size_t length = 1;
        if (pointer) {
            length += PointerVariable(j, pointer, text + 1);
        } else {
            std::strcat(text, "NULL ");
            length += 5;
        }
        Room(j, std::max<size_t>(11 + std::strlen(j.prefix), length));
        Raw(j, text, length);
    });
}

void LiJournalAddress(const void *pointer)
{
    Always([&](RlJournal &j) {
        if (j.beforeFunction)
            j.resultPointer = true;
        if (!pointer) {
            Item(j, "NULL ");
            return;
        }
        char text[128];
        std::strcpy(text, j.prefix);
        // The 0x form keeps the digits in reading order, whereas a pointer variable has them
        // reversed, so the two texts for one address do not match.
        std::strcat(text, "0x");
        HexDigits(reinterpret_cast<uintptr_t>(pointer), text + std::strlen(text));
        std::strcat(text, " ");
        Item(j, text, PointerReserve(j));
        if (j.state == 4)
            ResultAssignment(j);
    });
}

void LiJournalFuncPtr(LtFunc function)
{
    Always([&](RlJournal &j) {
        if (j.beforeFunction)
            j.resultPointer = true;
        if (!function) {
            Item(j, "NULL ");
            return;
        }
        char text[24];
        // A function appears as bare digits, without the prefix, P or 0x.
        HexDigits(reinterpret_cast<uintptr_t>(function), text);
        std::strcat(text, " ");
        Item(j, text, 10);
        if (j.state == 4)
            ResultAssignment(j);
    });
}

void LiJournalDataPtr(const LtData *data)
{
    Always([&](RlJournal &j) {
        if (!data) {
            Word(j, "NULL");
            return;
        }
        // The call that takes this data is half written. It is set aside so that the statement
        // loading ADV is passed on first, and afterwards the call resumes with ADV as its
        // argument.
        SaveLine(j);
        const LtData &d = *data;
        if (IsPointerType(d.type)) {
            Word(j, "LiDataSetGenericPtr ADV");
            Pointer(j, d.value.ptr);
        } else if (d.type == 22) {
            // A function value is written as a comment line, so this statement does not load ADV.
            Word(j, "# LiDataSetFunc ADV");
            Pointer(j, reinterpret_cast<const void *>(d.value.func));
        } else if (d.type >= 23 && d.type <= 27) {
            static const char *const kNames[] = {"LiDataSetInt32Array ADV", "LiDataSetNat32Array ADV",
                                                 "LiDataSetFloatArray ADV", "LiDataSetDoubleArray ADV",
                                                 "LiDataSetEnumArray ADV"};
            // The names follow the type numbers from 23 on: type 25 takes index 2, the float
            // array.
            Word(j, kNames[d.type - 23]);
            if (!j.beforeFunction) {
                LtNat32 count = d.value.arr.count;
                const void *elements = d.value.arr.elements;
                switch (d.type) {
                case 23:
                    Array(j, count, static_cast<const int32_t *>(elements), [&](int32_t v) { Signed(j, v); });
                    break;
                case 24:
                case 27:
                    Array(j, count, static_cast<const LtNat32 *>(elements),
                          [&](LtNat32 v) { Unsigned(j, v); });
                    break;
                default:
                    // Types 25 and 26 arrive here, and the elements of both are read as doubles.
                    Array(j, count, static_cast<const double *>(elements), [&](double v) { Real(j, v); });
                    break;
                }
            }
        } else {
            DataScalar(j, d);
        }
        EndLine(j);
        RestoreLine(j);
        Word(j, "ADV");
    });
}

// The call itself ends with ADV, and the statement after it fetches the pointer out of ADV into a
// variable. The data is read here, so it must already hold the value that the call stored.
void LiJournalDataPtrForOutput(const LtData *data)
{
    Always([&](RlJournal &j) {
        if (!data) {
            Word(j, "NULL");
            return;
        }
        Word(j, "ADV");
        EndLine(j);
        if (IsPointerType(data->type)) {
            Pointer(j, data->value.ptr);
            Word(j, "= LiDataGetGenericPtr ADV");
        } else if (data->type == 22) {
            Pointer(j, reinterpret_cast<const void *>(data->value.func));
            Word(j, "= LiDataGetFunc ADV");
        } else {
            Word(j, "# WARNING - Cannot journal LiControlGet of non-pointer variable.");
        }
    });
}

// The property's values first become a variable of their own, declared and then assigned. ADV is
// next loaded with that variable, and last the saved call resumes with ADV as its argument.
void LiJournalPropertyData(LtNat32 property, const LtData *data)
{
    Always([&](RlJournal &j) {
        j.beforeFunction = false;
        LtNat32 type, count;
        // An unknown property yields type 0. Declaration and assignment are then left out and only
        // the loading of ADV is written.
        PropertyShape(property, type, count);
        SaveLine(j);
        const void *elements = data ? data->value.ptr : nullptr;
        const char *declaration = nullptr;
        switch (type) {
        case 1:
            declaration = "LtInt32[%d]";
            break;
        case 2:
            declaration = "LtNat32[%d]";
            break;
        case 3:
            declaration = "LtFloat[%d]";
            break;
        case 4:
            declaration = "LtDouble[%d]";
            break;
        case 5:
            declaration = "LtEnum[%d]";
            break;
        case 33:
            declaration = "LtInt16[%d]";
            break;
        case 34:
            declaration = "LtNat16[%d]";
            break;
        case 39:
            declaration = "LtBitfield[%d]";
            break;
        default:
            break;
        }
        if (declaration) {
            char word[32];
            // Type 3 with a count of 3 gives LtFloat[3]. The longest form, a bitfield with a
            // full-width count, still fits the 32 bytes.
            std::snprintf(word, sizeof word, declaration, static_cast<int>(count));
            Word(j, word);
            // The variable is named after the address of the data record, not of its elements. The
            // declaration, the assignment and the loading of ADV must use the same address to mean
            // the same variable.
            Pointer(j, data);
            EndLine(j);
            Pointer(j, data);
            Word(j, "=");
            j.beforeFunction = false;
            switch (type) {
            case 1:
                Array(j, count, static_cast<const int32_t *>(elements), [&](int32_t v) { Signed(j, v); });
                break;
            case 2:
            case 5:
            case 39:
                Array(j, count, static_cast<const LtNat32 *>(elements), [&](LtNat32 v) { Unsigned(j, v); });
                break;
            case 3:
            case 4:
                Array(j, count, static_cast<const double *>(elements), [&](double v) { Real(j, v); });
                break;
            case 33:
                Array(j, count, static_cast<const int16_t *>(elements), [&](int16_t v) { Signed(j, v); });
                break;
            case 34:
                Array(j, count, static_cast<const uint16_t *>(elements), [&](uint16_t v) { Unsigned(j, v); });
                break;
            default:
                break;
            }
        } else if (type == 11) {
            // For a pointer property the journal can record the address but not what it points to,
            // so these two comment lines go ahead of the declaration.
            Word(j, "# WARNING --- The following may point to application data\n");
            Word(j, "# which cannot be resolved by the command interpreter.\n");
            Word(j, "LtGenericPtr");
            Pointer(j, data);
            EndLine(j);
            Pointer(j, data);
            Word(j, "=");
            Pointer(j, elements);
        }
        EndLine(j);
        // One word carries two statements: ADV is set to 0 and then to the variable whose name
        // Pointer adds next.
        Word(j, "LiDataSetGenericPtr ADV 0\nLiDataSetGenericPtr ADV");
        Pointer(j, data);
        EndLine(j);
        RestoreLine(j);
        Word(j, "ADV");
    });
}

// Null data still writes an entry for each value, but without reading anything.
void LiJournalPropValues(LtNat32 count, LtNat32 property, const LtData *data)
{
    Value([&](RlJournal &j) { PropertyValues(j, count, property, data ? data->value.ptr : nullptr); });
}

void LiJournalPropValuesArray(LtNat32 n, LtNat32 count, const LtNat32 *properties, const LtData *data)
{
    Value([&](RlJournal &j) {
        if (!properties || !data)
            return;
        // Entry k of data holds the values of property k, so both arrays need n entries. Each
        // property gets its own pair of brackets, with count values inside.
        for (LtNat32 k = 0; k < n; ++k) {
            Word(j, "[");
            PropertyValues(j, count, properties[k], data[k].value.ptr);
            Word(j, "]");
        }
    });
}

// These arguments have no text in the journal: the functions ignore the pointer and leave the line
// as it is.
void LiJournalBitfieldPtr(const void *) {}
void LiJournalBooleanPtr(const void *) {}
void LiJournalDoublePtr(const void *) {}
void LiJournalDoubleArrayPtr(const void *) {}
void LiJournalEnumPtr(const void *) {}
void LiJournalFloatPtr(const void *) {}
void LiJournalInt16Ptr(const void *) {}
void LiJournalInt32Ptr(const void *) {}
void LiJournalMatrixPtr(const void *) {}
void LiJournalNat8Ptr(const void *) {}
void LiJournalNat16Ptr(const void *) {}
void LiJournalNat32Ptr(const void *) {}
void LiJournalStringPtr(const void *) {}
