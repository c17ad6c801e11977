// Session strings: the four encodings' operation tables, the conversions
// between them, the fixed strings and the buffers conversions reuse.
//
// Every encoding is read and written through one pair of character
// functions (next character, encode one character), so the conversions,
// counts and comparisons are written once. Results of conversions live in
// rotating buffers that only grow; each thread has its own ten scratch and
// ten conversion buffers, since the render-queue thread converts texts as
// the application thread does. The fixed strings and work buffers belong to
// callers that hold the session function lock.
#include "sn_strng.h"

#include "limemman.h"
#include "liiomgr.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// A result handed out from a rotating set survives nine further requests on the same thread and
// set; the tenth reuses its memory. Callers that need a text longer must copy it.
constexpr int kRotating = 10;
constexpr int kWorkBuffers = 9;
constexpr int kFixedStrings = 7;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The multibyte locale: the user's LC_CTYPE unless a test names another.
std::mutex g_localeLock;
// Guarded by g_localeLock; null until the first multibyte operation or until a locale is set by
// name.
locale_t g_multiByteLocale = nullptr;

// The locale is made on first use. When the user's settings name a locale the system cannot
// supply, newlocale gives null and the "C" locale takes its place. The handle is used after the
// lock is dropped, so a locale once handed out must stay alive.
locale_t MultiByteLocale()
{
    std::lock_guard<std::mutex> lock(g_localeLock);
    if (!g_multiByteLocale)
        g_multiByteLocale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (!g_multiByteLocale)
        g_multiByteLocale = newlocale(LC_CTYPE_MASK, "C", nullptr);
    return g_multiByteLocale;
}

// Makes the multibyte locale the calling thread's while it lives.
class MultiByteScope
{
public:
    // uselocale changes the calling thread's locale without touching other threads and answers the
    // one before it, so nested scopes restore correctly in reverse order.
    MultiByteScope() : m_previous(uselocale(MultiByteLocale())) {}
    ~MultiByteScope() { uselocale(m_previous); }
    MultiByteScope(const MultiByteScope &) = delete;
    MultiByteScope &operator=(const MultiByteScope &) = delete;

private:
    locale_t m_previous;
};

// MB_CUR_MAX depends on the thread's current locale, so the scope is opened here and callers need
// none of their own.
size_t MultiByteMax()
{
    MultiByteScope scope;
    return MB_CUR_MAX;
}

// One character of each encoding: Next reads the character at p into c and
// answers its byte length (0 at the terminator, -1 when invalid); Encode
// writes c and answers its byte length (-1 when it cannot be written).

int NarrowNext(const char *p, char32_t &c)
{
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9 rather than
    // a sign-extended huge value.
    c = static_cast<unsigned char>(*p);
    return c ? 1 : 0;
}

// This encoder has no failing case, so conversion to narrow loses characters instead of being
// refused: U+20AC is written as 0xAC.
int NarrowEncode(char32_t c, char *out)
{
    // The low byte, as a narrow text always kept it.
    *out = static_cast<char>(c & 0xFF);
    return 1;
}

// Wide texts travel as char pointers that may be unaligned, so units are copied with memcpy
// instead of being read through a char16_t pointer.
char16_t Unit(const char *p)
{
    char16_t u;
    std::memcpy(&u, p, 2);
    return u;
}

void PutUnit(char *p, char16_t u)
{
    std::memcpy(p, &u, 2);
}

// Reads one UTF-16 character in the machine's byte order. A low surrogate without a high one
// before it, or a high one without a low one after it, is invalid.
int WideNext(const char *p, char32_t &c)
{
    char16_t u = Unit(p);
    if (u == 0) {
        c = 0;
        return 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        // Reading the next unit stays inside the text, since at worst it is the terminator, which
        // then fails the low surrogate test.
        char16_t low = Unit(p + 2);
        if (low < 0xDC00 || low > 0xDFFF)
            return -1;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        return 4;
    }
    if (u >= 0xDC00 && u <= 0xDFFF)
        return -1;
    c = u;
    return 2;
}

int WideEncode(char32_t c, char *out)
{
    // Surrogate code points are refused because, written alone, they would read back as half of a
    // pair.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > kMaxCodePoint)
        return -1;
    if (c < 0x10000) {
        PutUnit(out, static_cast<char16_t>(c));
        return 2;
    }
    // The reverse of the pair arithmetic in WideNext: U+1F600 leaves 0xF600, whose upper bits 0x3D
    // give D83D and whose low ten bits 0x200 give DE00.
    c -= 0x10000;
    PutUnit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
    PutUnit(out + 2, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    return 4;
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
int Utf8Next(const char *p, char32_t &c)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    if (b[0] < 0x80) {
        c = b[0];
        return b[0] ? 1 : 0;
    }
    int n;
    // The smallest code point that needs this many bytes; a smaller decoded value means an
    // overlong spelling.
    char32_t min;
    if ((b[0] & 0xE0) == 0xC0)
        n = 2, c = b[0] & 0x1F, min = 0x80;
    else if ((b[0] & 0xF0) == 0xE0)
        n = 3, c = b[0] & 0x0F, min = 0x800;
    else if ((b[0] & 0xF8) == 0xF0)
        n = 4, c = b[0] & 0x07, min = 0x10000;
    else
        return -1;
    for (int i = 1; i < n; ++i) {
        // The terminator is no continuation byte, so a sequence cut off by the end of the text
        // fails here before anything past the terminator is read.
        if ((b[i] & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (b[i] & 0x3F);
    }
    // For example C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, and is refused, while
    // E2 82 AC decodes to 0x20AC and passes.
    if (c < min || c > kMaxCodePoint || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    return n;
}

// Writes one to four bytes without a terminator, so the caller must have room for four. Code point
// 0 is written as a single zero byte of length 1.
int Utf8Encode(char32_t c, char *out)
{
    auto *b = reinterpret_cast<unsigned char *>(out);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > kMaxCodePoint)
        return -1;
    if (c < 0x80) {
        b[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        b[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        b[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        b[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        b[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        b[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    b[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    b[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    b[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

// Multibyte characters decode to the C library's wide characters, which
// are code points here; callers hold a MultiByteScope.
int MultiByteNext(const char *p, char32_t &c)
{
    if (*p == 0) {
        c = 0;
        return 0;
    }
    // Each character starts from a fresh shift state, so any character can be decoded on its own
    // without knowing what went before it.
    std::mbstate_t state{};
    wchar_t w = 0;
    size_t n = std::mbrtowc(&w, p, MB_CUR_MAX, &state);
    // mbrtowc answers -1 for a bad sequence and -2 for an incomplete one, both as huge size_t
    // values, so they must be caught before the result is narrowed to int.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0)
        return -1;
    c = static_cast<char32_t>(w);
    return static_cast<int>(n);
}

int MultiByteEncode(char32_t c, char *out)
{
    std::mbstate_t state{};
    size_t n = std::wcrtomb(out, static_cast<wchar_t>(c), &state);
    return n == static_cast<size_t>(-1) ? -1 : static_cast<int>(n);
}

// What the shared routines need to know of an encoding. next and encode follow the return
// conventions given above NarrowNext; for multibyte both depend on the thread's locale.
struct Coder
{
    int (*next)(const char *p, char32_t &c);
    int (*encode)(char32_t c, char *out);
    int unit; // bytes of the terminator
};

// Indexed by the encoding number, so the rows must stay in the same order as the encodings and as
// the rows in Tables().
const Coder kCoders[4] = {{NarrowNext, NarrowEncode, 1},
                          {WideNext, WideEncode, 2},
                          {MultiByteNext, MultiByteEncode, 1},
                          {Utf8Next, Utf8Encode, 1}};

// The largest bytes one character takes in an encoding.
size_t CharBytes(int encoding)
{
    switch (encoding) {
    case RlEncodingNarrow:
        return 1;
    case RlEncodingWide:
        // A surrogate pair takes two units of two bytes.
        return 4;
    case RlEncodingMultiByte:
        return MultiByteMax();
    default:
        return 4;
    }
}

// Counts a text's characters and bytes (terminator excluded); -1 when a
// character is invalid.
int Count(int encoding, const char *s, size_t *bytes)
{
    // For multibyte text the caller must already hold a MultiByteScope. When a character is
    // invalid, *bytes is left unwritten.
    const Coder &coder = kCoders[encoding];
    size_t at = 0;
    int characters = 0;
    for (;;) {
        char32_t c;
        int n = coder.next(s + at, c);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        at += static_cast<size_t>(n);
        ++characters;
    }
    if (bytes)
        *bytes = at;
    return characters;
}

// The process-wide part of the strings' state.
struct WorkBuffer
{
    char *p;
    // Bytes in the threads' rotating buffers, but in the session's work slots the character count
    // that was passed to allocate.
    size_t size;
};

// This state has no lock of its own. An encoding of RlEncodingCurrent means the strings are not
// initialised; otherwise current points at the table row of that encoding.
struct StringState
{
    const RlStringOps *current = nullptr;
    int encoding = RlEncodingCurrent;
    const RlStringOps *tables = nullptr;
    const char *fixedSources[kFixedStrings] = {};
    // Made on first request or when the encoding changes, allocated through the current table, and
    // owned here.
    char *fixed[kFixedStrings] = {};
    WorkBuffer work[kWorkBuffers] = {};
};

StringState g_state;

// One thread's rotating buffers, sizes in bytes.
struct ThreadBuffers
{
    WorkBuffer scratch[kRotating] = {};
    WorkBuffer conversion[kRotating] = {};
    // The two sets rotate independently, so scratch requests do not shorten the life of conversion
    // results, nor the other way round.
    int scratchIndex = 0;
    int conversionIndex = 0;
    ThreadBuffers();
    ~ThreadBuffers();
    void Release()
    {
        // Clearing the size along with the pointer makes the next Rotate allocate again instead of
        // writing through freed memory. Callers hold g_threadsLock.
        for (WorkBuffer &b : scratch)
            LiDeallocate(b.p), b = {};
        for (WorkBuffer &b : conversion)
            LiDeallocate(b.p), b = {};
    }
};

// Guards the list and the releasing of buffers. Rotate does not take it, so whoever releases
// another thread's buffers must know that the thread is not using them.
std::mutex g_threadsLock;
std::vector<ThreadBuffers *> g_threads;

// Registering lets RlSessionStringsTerminate reach the buffers of threads other than its own.
ThreadBuffers::ThreadBuffers()
{
    std::lock_guard<std::mutex> lock(g_threadsLock);
    g_threads.push_back(this);
}

ThreadBuffers::~ThreadBuffers()
{
    // The lock covers both the release and the removal, so a terminating session cannot release
    // the same buffers at the same moment or find this object in the list after it is gone.
    std::lock_guard<std::mutex> lock(g_threadsLock);
    Release();
    for (auto it = g_threads.begin(); it != g_threads.end(); ++it)
        if (*it == this) {
            g_threads.erase(it);
            break;
        }
}

// The buffers are built at a thread's first request and destroyed, with their memory, when that
// thread ends.
ThreadBuffers &Mine()
{
    thread_local ThreadBuffers buffers;
    return buffers;
}

// The next buffer of a rotation, holding at least `bytes` zeroed bytes.
char *Rotate(WorkBuffer *set, int &index, size_t bytes)
{
    WorkBuffer &b = set[index];
    // The rotation moves on even when the allocation below fails.
    index = (index + 1) % kRotating;
    if (b.size < bytes) {
        // The new block is taken before the old one is freed, so after a failure the slot still
        // holds a valid buffer of its old size. Old contents are not carried over.
        char *grown = static_cast<char *>(LiAllocate(bytes));
        if (!grown)
            return nullptr;
        LiDeallocate(b.p);
        b.p = grown;
        b.size = bytes;
    }
    // The zeroing supplies the terminator for callers such as Convert, which write just the
    // characters.
    std::memset(b.p, 0, bytes);
    return b.p;
}

// Converts a whole text between two encodings into a conversion buffer;
// none on any character the target cannot hold or the source spells
// wrongly. Two passes: the first measures, so the buffer fits exactly.
const char *Convert(int from, const char *s, int to)
{
    // Just the target is range checked; from must be a valid encoding number.
    if (!s || to < 0 || to > 3)
        return nullptr;
    // The caller gets its own pointer back, unchecked and uncopied, so a result may be the source
    // itself and must not be freed or outlive it.
    if (from == to)
        return s;
    const bool multiByte = from == RlEncodingMultiByte || to == RlEncodingMultiByte;
    // One scope spans both passes, so measuring and writing use the same locale even if another
    // thread sets a new one in between.
    std::unique_ptr<MultiByteScope> scope(multiByte ? new MultiByteScope : nullptr);
    const Coder &in = kCoders[from], &out = kCoders[to];
    char scratch[16];
    // Room for the terminator comes first, then each character adds its encoded length: a narrow
    // "A" followed by 0xE9 needs 1 + 1 + 2 = 4 bytes in UTF-8.
    size_t need = static_cast<size_t>(out.unit);
    for (size_t at = 0;;) {
        char32_t c;
        int n = in.next(s + at, c);
        if (n < 0)
            return nullptr;
        if (n == 0)
            break;
        int m = out.encode(c, scratch);
        if (m < 0)
            return nullptr;
        need += static_cast<size_t>(m);
        at += static_cast<size_t>(n);
    }
    // The buffer is taken after measuring succeeds, so a refused text costs no place in the
    // rotation. The source may itself be one of this thread's last nine conversion results; the
    // tenth last is the buffer about to be cleared.
    ThreadBuffers &mine = Mine();
    char *buffer = Rotate(mine.conversion, mine.conversionIndex, need);
    if (!buffer)
        return nullptr;
    size_t written = 0;
    for (size_t at = 0;;) {
        char32_t c;
        int n = in.next(s + at, c);
        if (n <= 0)
            break;
        // The measuring pass has already accepted every character, so encode cannot answer -1
        // here.
        written += static_cast<size_t>(out.encode(c, buffer + written));
        at += static_cast<size_t>(n);
    }
    return buffer;
}

// Operations shared by the encodings, parameterised by the encoding.

template <int E>
char *Allocate(size_t n)
{
    // Room for n characters of the largest size plus a terminator, with zero counted as one: ten
    // wide characters take 10 * 4 + 2 = 42 bytes. The zeroed block is a valid empty text.
    const size_t bytes = (n ? n : 1) * CharBytes(E) + static_cast<size_t>(kCoders[E].unit);
    char *p = static_cast<char *>(LiAllocate(bytes));
    if (p)
        std::memset(p, 0, bytes);
    return p;
}

// Serves all four encodings, since their texts come from the same allocator. A null pointer is
// answered with an error status rather than ignored.
LtStatus Free(char *s)
{
    if (!s)
        return 0x20000012;
    LiDeallocate(s);
    return 0;
}

// The copy belongs to the caller and is released through the table's free. A text with an invalid
// character is not copied at all.
template <int E>
char *Duplicate(const char *s)
{
    if (!s)
        return nullptr;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    size_t bytes = 0;
    int characters = Count(E, s, &bytes);
    if (characters < 0)
        return nullptr;
    // Sized for the largest characters, so SetChar can later replace each one with a longer one in
    // place: UTF-8 "abc" gets (3 + 1) * 4 = 16 bytes.
    size_t room = (static_cast<size_t>(characters) + 1) * CharBytes(E);
    // CharBytes asks for the multibyte locale afresh, and another thread may have changed it since
    // the count. This floor makes the text and its terminator fit in any case.
    if (room < bytes + static_cast<size_t>(kCoders[E].unit))
        room = bytes + static_cast<size_t>(kCoders[E].unit);
    char *copy = static_cast<char *>(LiAllocate(room));
    if (!copy)
        return nullptr;
    std::memset(copy, 0, room);
    std::memcpy(copy, s, bytes);
    return copy;
}

// Byte length of a text of the encoding, terminator excluded (units for
// wide), without validating.
template <int E>
size_t RawBytes(const char *s)
{
    if (E != RlEncodingWide)
        return std::strlen(s);
    // A wide text ends at a zero unit, not a zero byte: either byte of an ordinary unit may be
    // zero, so strlen would stop too early.
    size_t n = 0;
    while (Unit(s + n))
        n += 2;
    return n;
}

template <int E>
LtStatus Copy(char *dst, const char *src)
{
    if (!dst || !src)
        return 0x20000012;
    // memmove lets source and destination overlap. The size of dst is not known here, so the
    // caller must provide room for the text and terminator.
    std::memmove(dst, src, RawBytes<E>(src) + static_cast<size_t>(kCoders[E].unit));
    return 0;
}

template <int E>
LtStatus Concatenate(char *dst, const char *src)
{
    if (!dst || !src)
        return 0x20000012;
    // The copy starts on dst's terminator and brings src's own, so dst must already be terminated
    // and have room for both texts.
    return Copy<E>(dst + RawBytes<E>(dst), src);
}

// None counts as empty. Invalid characters are not looked for, as the first unit alone decides.
template <int E>
int IsEmpty(const char *s)
{
    return !s || (E == RlEncodingWide ? Unit(s) == 0 : *s == 0);
}

template <int E>
int Length(const char *s, size_t *bytes)
{
    // Cleared first, so a null or invalid text gives -1 with a byte count of 0.
    if (bytes)
        *bytes = 0;
    if (!s)
        return -1;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    size_t n = 0;
    int characters = Count(E, s, &n);
    if (characters >= 0 && bytes)
        *bytes = n;
    return characters;
}

// Whole-character comparison of the multibyte and UTF-8 encodings: the
// 1-based position of the first difference, negative when a is smaller or
// ends first. An invalid character ends its text.
template <int E>
int ComparePositional(const char *a, const char *b, int limit)
{
    // None sorts before any text and equals none. "abc" against "abd" gives -3, and "ab" against
    // "abc" also gives -3, because the first text ends at position 3. With a limit of 2 both give
    // 0; a negative limit compares to the end.
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    const Coder &coder = kCoders[E];
    size_t i = 0, j = 0;
    for (int p = 1; limit < 0 || p <= limit; ++p) {
        char32_t x = 0, y = 0;
        int n = coder.next(a + i, x), m = coder.next(b + j, y);
        if (n <= 0 && m <= 0)
            return 0;
        if (n <= 0)
            return -p;
        if (m <= 0)
            return p;
        if (x != y)
            return x < y ? -p : p;
        i += static_cast<size_t>(n);
        j += static_cast<size_t>(m);
    }
    return 0;
}

// The C library promises just the sign of its comparison results, so they are reduced to -1, 0 or
// 1.
int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Answers an order without a position, unlike ComparePositional. n counts bytes, and a negative n
// compares the whole texts.
int NarrowCompare(const char *a, const char *b, int n)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    return Sign(n < 0 ? std::strcmp(a, b) : std::strncmp(a, b, static_cast<size_t>(n)));
}

int WideCompare(const char *a, const char *b, int n)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    // Compares units, not characters, and n counts units too. A surrogate pair therefore sorts
    // below U+FF5E, since its first unit lies between D800 and DBFF, although its code point is
    // higher.
    for (size_t i = 0; n < 0 || i < static_cast<size_t>(n); ++i) {
        char16_t x = Unit(a + 2 * i), y = Unit(b + 2 * i);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
    return 0;
}

// Equality is decided on the raw bytes, so no locale scope is needed and invalid texts can be
// compared too.
template <int E>
int Equal(const char *a, const char *b)
{
    if (!a || !b)
        return !a && !b;
    const size_t n = RawBytes<E>(a);
    return n == RawBytes<E>(b) && std::memcmp(a, b, n) == 0;
}

template <int E>
int FindChar(const char *s, int c, int *position)
{
    // The answer counts characters, not bytes: in UTF-8, z is at index 2 in a text of a, U+00E9
    // and z, although it starts at byte 3. Searching for 0 finds nothing, because the terminator
    // ends the search first, as an invalid character does.
    if (position)
        *position = -1;
    if (!s)
        return -1;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    const Coder &coder = kCoders[E];
    size_t at = 0;
    for (int index = 0;; ++index) {
        char32_t x;
        int n = coder.next(s + at, x);
        if (n <= 0)
            return -1;
        if (x == static_cast<char32_t>(c)) {
            if (position)
                *position = index;
            return index;
        }
        at += static_cast<size_t>(n);
    }
}

template <int E>
int GetChar(const char *p)
{
    if (!p)
        return 0;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    char32_t c = 0;
    int n = kCoders[E].next(p, c);
    // An invalid character reads as 0 in multibyte text, the same as the end of the text, and as
    // -1 in wide and UTF-8 text.
    if (n < 0)
        return E == RlEncodingMultiByte ? 0 : -1;
    // Narrow characters come back as signed values, so byte 0xE9 gives -23.
    if (E == RlEncodingNarrow)
        return static_cast<signed char>(*p);
    return static_cast<int>(c);
}

// The start of the character before p, none when there is none valid.
template <int E>
const char *StepBack(const char *p)
{
    // No start of text is known here, so the caller must make sure that a character lies before p.
    // For multibyte text it must also hold a MultiByteScope.
    if (E == RlEncodingNarrow)
        return p - 1;
    if (E == RlEncodingWide) {
        char16_t u = Unit(p - 2);
        // The unit four bytes back is read just when the nearer one is a low surrogate, since
        // otherwise the character is a single unit.
        if (u >= 0xDC00 && u <= 0xDFFF) {
            char16_t high = Unit(p - 4);
            if (high >= 0xD800 && high <= 0xDBFF)
                return p - 4;
        }
        return p - 2;
    }
    if (E == RlEncodingUtf8) {
        // Steps over continuation bytes, those of the form 10xxxxxx, to the byte that starts the
        // character; four bytes is the longest form.
        for (int back = 1; back <= 4; ++back)
            if ((static_cast<unsigned char>(p[-back]) & 0xC0) != 0x80)
                return p - back;
        return nullptr;
    }
    const int most = static_cast<int>(MB_CUR_MAX);
    // Multibyte encodings have no general mark for a first byte, so growing lengths are tried
    // until one decodes to exactly the bytes between the candidate and p.
    for (int back = 1; back <= most; ++back) {
        std::mbstate_t state{};
        wchar_t w;
        size_t n = std::mbrtowc(&w, p - back, static_cast<size_t>(back), &state);
        if (n == static_cast<size_t>(back))
            return p - back;
    }
    return nullptr;
}

template <int E>
char *Skip(const char *p, int n)
{
    if (!p)
        return nullptr;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    const char *at = p;
    // Landing on the terminator is allowed, moving beyond it is not: in "ab" a skip of 2 gives the
    // terminator and a skip of 3 gives none.
    for (; n > 0; --n) {
        char32_t c;
        int step = kCoders[E].next(at, c);
        // An invalid character, or a step past the end of the text.
        if (step <= 0)
            return nullptr;
        at += step;
    }
    // Going back has no check against the start of the text, so the caller must keep -n within the
    // characters before p.
    for (; n < 0; ++n)
        if (!(at = StepBack<E>(at)))
            return nullptr;
    return const_cast<char *>(at);
}

// Moves by the largest character size without decoding, which gives the far end of room for n
// characters rather than the nth character: three wide characters are 12 bytes on.
template <int E>
char *OffsetMax(const char *p, size_t n)
{
    return p ? const_cast<char *>(p) + n * CharBytes(E) : nullptr;
}

// Replaces the character at p and shifts the rest of the text when the lengths differ, so the
// buffer needs spare room when the new one is longer. Duplicate and Allocate leave such room.
template <int E>
LtStatus SetChar(char *p, int c)
{
    if (!p)
        return 0x20000012;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    const Coder &coder = kCoders[E];
    char encoded[16];
    // Zero is not encoded as a character; it cuts the text at p further down.
    int n = c == 0 ? 0 : coder.encode(static_cast<char32_t>(c), encoded);
    if (n < 0 || (E == RlEncodingMultiByte && MB_CUR_MAX > 10))
        return 0x20000012;
    char32_t old;
    int length = coder.next(p, old);
    // An invalid character is replaced as one unit, so a damaged text can be overwritten step by
    // step.
    if (length < 0)
        length = coder.unit;
    if (c == 0) {
        std::memset(p, 0, static_cast<size_t>(coder.unit));
        return 0;
    }
    if (length == 0) {
        // At the terminator: the character is appended and the text ended.
        std::memcpy(p, encoded, static_cast<size_t>(n));
        std::memset(p + n, 0, static_cast<size_t>(coder.unit));
        return 0;
    }
    // Putting a two-byte character over the e of UTF-8 "es" moves a tail of 2 bytes, the s and the
    // terminator, from p + 1 to p + 2.
    const size_t tail = RawBytes<E>(p + length) + static_cast<size_t>(coder.unit);
    // The tail must move before the new character is written, or a longer character would
    // overwrite its first bytes.
    std::memmove(p + n, p + length, tail);
    std::memcpy(p, encoded, static_cast<size_t>(n));
    return 0;
}

// Stores c in the character before p and answers where it went. Without
// a valid character before p, multibyte text takes c at p itself and UTF-8
// at p minus c's length.
template <int E>
char *PutCharBefore(char *p, int c)
{
    if (!p)
        return nullptr;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    char encoded[16];
    int n = kCoders[E].encode(static_cast<char32_t>(c), encoded);
    // Narrow and wide text is overwritten straight before p with nothing shifted, so a wide
    // character above U+FFFF takes the place of two units.
    if (E == RlEncodingNarrow || E == RlEncodingWide) {
        if (n < 0)
            return nullptr;
        std::memcpy(p - n, encoded, static_cast<size_t>(n));
        return p - n;
    }
    // SetChar may shift what follows when the lengths differ, so the old p need no longer be where
    // the next character starts.
    if (const char *back = StepBack<E>(p)) {
        SetChar<E>(const_cast<char *>(back), c);
        return const_cast<char *>(back);
    }
    if (E == RlEncodingMultiByte) {
        SetChar<E>(p, c);
        return p;
    }
    if (n < 0)
        return nullptr;
    std::memcpy(p - n, encoded, static_cast<size_t>(n));
    return p - n;
}

// Copies n characters of src over dst: a shorter src is padded with zero
// bytes; a dst of more than n characters keeps its characters after the
// first n; the result always ends with a terminator.
template <int E>
LtStatus CopyN(char *dst, const char *src, size_t n)
{
    if (!dst || !src)
        return 0x20000012;
    std::unique_ptr<MultiByteScope> scope(E == RlEncodingMultiByte ? new MultiByteScope : nullptr);
    const Coder &coder = kCoders[E];
    const size_t unit = static_cast<size_t>(coder.unit);
    // Bytes of src's first n characters, and whether src has fewer.
    size_t srcBytes = 0, copied = 0;
    // src is measured before dst is touched, so an invalid character within its first n leaves dst
    // unchanged.
    for (; copied < n; ++copied) {
        char32_t c;
        int step = coder.next(src + srcBytes, c);
        if (step < 0)
            return 0x20000012;
        if (step == 0)
            break;
        srcBytes += static_cast<size_t>(step);
    }
    if (copied < n) {
        // All of src, padded as strncpy pads, to n characters' room.
        const size_t total = srcBytes + (n - copied) * unit + unit;
        std::memmove(dst, src, srcBytes);
        std::memset(dst + srcBytes, 0, total - srcBytes);
        return 0;
    }
    // Once src fills all n characters, dst is read as a text too, so it must already be terminated
    // and valid as far as it is read here.
    size_t dstBytes = 0, dstCharacters = 0;
    for (; dstCharacters < n; ++dstCharacters) {
        char32_t c;
        int step = coder.next(dst + dstBytes, c);
        if (step < 0)
            return 0x20000012;
        if (step == 0)
            break;
        dstBytes += static_cast<size_t>(step);
    }
    char32_t c;
    int more = dstCharacters == n ? coder.next(dst + dstBytes, c) : 0;
    if (more < 0)
        return 0x20000012;
    // dst had no characters beyond the first n, so there is no tail to keep and the result is
    // ended right after the copied part.
    if (more == 0) {
        std::memmove(dst, src, srcBytes);
        std::memset(dst + srcBytes, 0, unit);
        return 0;
    }
    const size_t tail = RawBytes<E>(dst + dstBytes) + unit;
    // The kept tail moves first, since the new head may be longer than the old one and would
    // overwrite it. src must not overlap dst here. Copying two characters of "XYZ" over "abcdef"
    // gives "XYcdef".
    std::memmove(dst + srcBytes, dst + dstBytes, tail);
    std::memmove(dst, src, srcBytes);
    return 0;
}

// Narrow literals made into each encoding.
const char *NarrowFromNarrow(const char *literal)
{
    return literal;
}

const char *WideFromNarrow(const char *literal)
{
    if (!literal)
        return nullptr;
    // Narrow text is Latin-1: each byte is the code point of its character.
    const size_t n = std::strlen(literal);
    ThreadBuffers &mine = Mine();
    // This takes a scratch buffer, unlike the other conversions, so its result lasts as long as
    // the thread's next nine scratch requests.
    char *buffer = Rotate(mine.scratch, mine.scratchIndex, 2 * (n + 1));
    if (!buffer)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        PutUnit(buffer + 2 * i, static_cast<unsigned char>(literal[i]));
    return buffer;
}

// Narrow text is Latin-1 into UTF-8 too, as into wide, so a narrow name
// is stored as the same characters it shows.
const char *Utf8FromNarrow(const char *literal)
{
    return Convert(RlEncodingNarrow, literal, RlEncodingUtf8);
}

LtStatus FormatNarrow(char *dst, size_t size, const char *format, va_list arguments)
{
    if (!dst || !format || size == 0)
        return 0x20000012;
    int n = std::vsnprintf(dst, size, format, arguments);
    // vsnprintf answers the length the full text would have had, so a value of size or more means
    // it was cut. A cut text is not delivered; dst is made empty instead.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        dst[0] = 0;
        return 0x20000012;
    }
    return 0;
}

// Counts the UTF-16 units of a UTF-8 text; -1 when it is not valid.
long Utf16Units(const char *s)
{
    long units = 0;
    for (size_t at = 0;;) {
        char32_t c;
        int n = Utf8Next(s + at, c);
        if (n < 0)
            return -1;
        if (n == 0)
            return units;
        // A code point from U+10000 up takes a surrogate pair: U+1F600 counts as 2.
        units += c >= 0x10000 ? 2 : 1;
        at += static_cast<size_t>(n);
    }
}

// UTF-8 formatting: the C library's formatter over UTF-8 texts, held to
// the wide formatting limit of 2,048 units.
LtStatus FormatUtf8(char *dst, size_t size, const char *format, va_list arguments)
{
    if (!dst || !format || size == 0)
        return 0x20000012;
    // One UTF-16 unit needs at most three bytes in UTF-8, and a pair needs four, so every result
    // within the unit limit fits. Because dst is written last, it may also be one of the
    // arguments.
    char text[4 * kRlWideFormatLimit + 1];
    int n = std::vsnprintf(text, sizeof text, format, arguments);
    // A precision in the format counts bytes and may cut a character in half; the text is then
    // invalid, counts as -1 and is refused.
    long units = n < 0 ? -1 : Utf16Units(text);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text || units < 0 ||
        static_cast<size_t>(units) > kRlWideFormatLimit || static_cast<size_t>(n) >= size) {
        dst[0] = 0;
        return 0x20000012;
    }
    std::memcpy(dst, text, static_cast<size_t>(n) + 1);
    return 0;
}

// Wide formatting: the format is UTF-16; "%s" takes a wide string and
// "%hs" a narrow one, "%c" a wide unit; every other conversion is the C
// library's. The result must fit 2,048 units and `size` bytes.
LtStatus FormatWide(char *dst, size_t size, const char *format, va_list arguments)
{
    if (!dst || !format || size < 2)
        return 0x20000012;
    const char *utf8Format = Convert(RlEncodingWide, format, RlEncodingUtf8);
    if (!utf8Format)
        return 0x20000006;
    // The format is copied out of its conversion buffer because each wide string argument takes
    // another one, and the tenth would overwrite it. In UTF-8 a '%' byte can stand just for
    // itself, so scanning by bytes is sound.
    std::string spec(utf8Format), text;
    char piece[512];
    for (size_t i = 0; i < spec.size();) {
        if (spec[i] != '%') {
            text += spec[i++];
            continue;
        }
        size_t j = i + 1;
        while (j < spec.size() && std::strchr("-+ #0123456789.*", spec[j]))
            ++j;
        std::string length;
        while (j < spec.size() && std::strchr("hlLqjzt", spec[j]))
            length += spec[j++];
        if (j >= spec.size())
            return 0x20000012;
        const char conversion = spec[j];
        // The specification without its length letters: "%-8ls" leaves "%-8", to which each case
        // adds the letters it needs.
        std::string one = spec.substr(i, j - i - length.size());
        // A star would take its width from the argument list, which the cases below do not read,
        // so every later argument would be taken from the wrong place.
        if (one.find('*') != std::string::npos)
            return 0x20000012;
        int n = 0;
        switch (conversion) {
        case '%':
            text += '%';
            break;
        case 's': {
            const char *arg;
            if (length == "h") {
                arg = va_arg(arguments, const char *);
            } else {
                const char *wide = va_arg(arguments, const char *);
                arg = wide ? Convert(RlEncodingWide, wide, RlEncodingUtf8) : "(null)";
                if (!arg)
                    return 0x20000012;
            }
            n = std::snprintf(piece, sizeof piece, (one + "s").c_str(), arg ? arg : "(null)");
            break;
        }
        case 'c': {
            char encoded[8] = {};
            // A wide unit that is half of a surrogate pair is no character by itself, so it fails
            // the whole format.
            int m = Utf8Encode(static_cast<char32_t>(va_arg(arguments, int) & 0xFFFF), encoded);
            if (m < 0)
                return 0x20000012;
            n = std::snprintf(piece, sizeof piece, (one + "s").c_str(), encoded);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            // The argument must be read with the size the caller passed, or the following ones go
            // astray. Lengths are reduced to long long, long and int; char and short arguments
            // arrive as int by the rules for variable arguments.
            if (length == "ll" || length == "q" || length == "j")
                n = std::snprintf(piece, sizeof piece, (one + "ll" + conversion).c_str(),
                                  va_arg(arguments, long long));
            else if (length == "l" || length == "z" || length == "t")
                n = std::snprintf(piece, sizeof piece, (one + "l" + conversion).c_str(),
                                  va_arg(arguments, long));
            else
                n = std::snprintf(piece, sizeof piece, (one + conversion).c_str(), va_arg(arguments, int));
            break;
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
        case 'a':
        case 'A':
            n = std::snprintf(piece, sizeof piece, (one + conversion).c_str(), va_arg(arguments, double));
            break;
        case 'p':
            n = std::snprintf(piece, sizeof piece, (one + 'p').c_str(), va_arg(arguments, void *));
            break;
        default:
            return 0x20000012;
        }
        // One conversion may give at most 511 bytes; a longer one is refused rather than cut.
        if (n < 0 || static_cast<size_t>(n) >= sizeof piece)
            return 0x20000012;
        if (conversion != '%')
            text.append(piece, static_cast<size_t>(n));
        i = j + 1;
        // Stops the growth early: at three bytes or fewer for each unit, a text of this many bytes
        // is already over the unit limit.
        if (text.size() > 4 * kRlWideFormatLimit)
            return 0x20000012;
    }
    const char *wide = Convert(RlEncodingUtf8, text.c_str(), RlEncodingWide);
    if (!wide)
        return 0x20000012;
    size_t bytes = RawBytes<RlEncodingWide>(wide);
    // size counts bytes, so "abc" needs 8. This failure empties dst, while the earlier ones return
    // before writing to it.
    if (bytes / 2 > kRlWideFormatLimit || bytes + 2 > size) {
        PutUnit(dst, 0);
        return 0x20000012;
    }
    std::memcpy(dst, wide, bytes + 2);
    return 0;
}

size_t MultiByteMaxCharBytes()
{
    return MultiByteMax();
}

const char *ConvertFromNarrow(const char *s, int k)
{
    return RlNarrowStringConvert(s, k);
}

template <int E>
RlStringOps MakeTable(const char *(*fromNarrow)(const char *), const char *(*convert)(const char *, int),
                      int (*compare)(const char *, const char *, int),
                      LtStatus (*format)(char *, size_t, const char *, va_list), size_t (*maxBytes)(),
                      int charBytes)
{
    // The template supplies the functions that differ just by their coder, and the arguments those
    // written separately for an encoding. Multibyte text has no fixed character size, so its
    // char_bytes is 0 and max_char_bytes asks the locale.
    RlStringOps t{};
    t.allocate = Allocate<E>;
    t.free = Free;
    t.duplicate = Duplicate<E>;
    t.copy = Copy<E>;
    t.copy_n = CopyN<E>;
    t.concatenate = Concatenate<E>;
    t.is_empty = IsEmpty<E>;
    t.length = Length<E>;
    t.compare = compare;
    t.equal = Equal<E>;
    t.find_char = FindChar<E>;
    t.from_narrow = fromNarrow;
    t.convert = convert;
    t.set_char = SetChar<E>;
    t.put_char_before = PutCharBefore<E>;
    t.get_char = GetChar<E>;
    t.skip = Skip<E>;
    t.offset_max = OffsetMax<E>;
    t.format = format;
    t.max_char_bytes = maxBytes;
    t.encoding = E;
    t.char_bytes = charBytes;
    return t;
}

// RlSessionGetFixedString picks these by position, so their order must not change.
const char *const kFixedSources[kFixedStrings] = {"\\", "/", "\"", "'", "/", "\x01", "<Null>"};

bool Initialised()
{
    return g_state.encoding != RlEncodingCurrent;
}

// The four tables, built once; they hold functions only.
const RlStringOps *Tables()
{
    // Rows are picked by encoding number and must keep this order. As a function static the array
    // is built safely even when threads ask for it at the same time.
    static const RlStringOps tables[4] = {
        MakeTable<RlEncodingNarrow>(NarrowFromNarrow, ConvertFromNarrow, NarrowCompare, FormatNarrow, nullptr,
                                    1),
        MakeTable<RlEncodingWide>(WideFromNarrow, RlWideStringConvert, WideCompare, FormatWide, nullptr, 2),
        MakeTable<RlEncodingMultiByte>(NarrowFromNarrow, RlMultiByteStringConvert,
                                       ComparePositional<RlEncodingMultiByte>, FormatNarrow,
                                       MultiByteMaxCharBytes, 0),
        MakeTable<RlEncodingUtf8>(Utf8FromNarrow, RlUtf8StringConvert, ComparePositional<RlEncodingUtf8>,
                                  FormatUtf8, nullptr, 4)};
    return tables;
}

} // namespace

// Begins in the narrow encoding with nothing allocated; fixed strings and work buffers are made
// when first asked for. A second call without a termination between is refused.
LtStatus RlSessionStringsInitialise()
{
    if (Initialised())
        return 0x20000012;
    StringState &s = g_state;
    s.tables = Tables();
    for (int i = 0; i < kFixedStrings; ++i) {
        s.fixedSources[i] = kFixedSources[i];
        s.fixed[i] = nullptr;
    }
    for (WorkBuffer &w : s.work)
        w = {};
    s.current = &s.tables[RlEncodingNarrow];
    s.encoding = RlEncodingNarrow;
    return 0;
}

// Releases nothing and just reports whether the strings are initialised.
LtStatus RlSessionStringsPurge()
{
    return Initialised() ? 0 : 0x20000012;
}

LtStatus RlSessionStringsTerminate()
{
    if (!Initialised())
        return 0x20000012;
    StringState &s = g_state;
    // The session's own buffers go back through the current table, so this must come before
    // current is cleared.
    for (WorkBuffer &w : s.work) {
        if (w.p)
            s.current->free(w.p);
        w = {};
    }
    for (char *&f : s.fixed) {
        if (f)
            s.current->free(f);
        f = nullptr;
    }
    {
        // Releases the rotating buffers of every registered thread, so no thread may still use an
        // earlier conversion or scratch result.
        std::lock_guard<std::mutex> lock(g_threadsLock);
        for (ThreadBuffers *t : g_threads)
            t->Release();
    }
    // Marks the state as not initialised, after which RlSessionStringsInitialise may be called
    // again.
    s.encoding = RlEncodingCurrent;
    s.current = nullptr;
    return 0;
}

int RlSessionGetTextEncoding()
{
    return g_state.encoding;
}

const RlStringOps *RlSessionStringOps()
{
    // Before initialisation the narrow table answers, so callers can use the result without a null
    // test.
    return g_state.current ? g_state.current : &Tables()[RlEncodingNarrow];
}

const RlStringOps *RlSessionStringOpsFor(int encoding)
{
    if (encoding == RlEncodingCurrent)
        return RlSessionStringOps();
    if (encoding < 0 || encoding > 3)
        return nullptr;
    return &Tables()[encoding];
}

LtStatus RlSessionSetTextEncoding(int k)
{
    if (k < 0 || k > 3 || !Initialised())
        return 0x20000012;
    StringState &s = g_state;
    // Setting the encoding already in force rebuilds nothing, so pointers to fixed strings and
    // work buffers stay valid.
    if (k == s.encoding)
        return 0;
    // The existing buffers were allocated through the old table and are freed through it, while
    // their replacements come from the new one.
    const RlStringOps *old = s.current;
    s.current = &s.tables[k];
    s.encoding = k;
    for (int i = 0; i < kWorkBuffers; ++i) {
        WorkBuffer &w = s.work[i];
        if (!w.size)
            continue;
        old->free(w.p);
        // The size is a character count and stays the same while the bytes change: 100 characters
        // take 101 bytes in narrow and 402 in wide. The old text is not converted, so the new
        // buffer is empty.
        w.p = s.current->allocate(w.size);
        if (w.p)
            continue;
        // Out of memory: this buffer and those not yet rebuilt, and the
        // fixed strings, are emptied so their next use allocates afresh in
        // the new encoding.
        w = {};
        for (int j = i + 1; j < kWorkBuffers; ++j) {
            if (s.work[j].p)
                old->free(s.work[j].p);
            s.work[j] = {};
        }
        for (char *&f : s.fixed) {
            if (f)
                old->free(f);
            f = nullptr;
        }
        // The new encoding stays in force although the call reports running out of memory.
        return 0x20000006;
    }
    for (int i = 0; i < kFixedStrings; ++i) {
        if (s.fixed[i])
            old->free(s.fixed[i]);
        // All the fixed strings are remade, even those not asked for yet. Wide takes seven scratch
        // buffers for this and UTF-8 seven conversion buffers, so just the calling thread's last
        // three results in that set survive. A failed copy leaves null, and
        // RlSessionGetFixedString tries again.
        s.fixed[i] = s.current->duplicate(s.current->from_narrow(s.fixedSources[i]));
    }
    return 0;
}

const char *RlSessionStringConvert(const char *s, int from, int to)
{
    if (!s)
        return nullptr;
    // Before initialisation the current encoding counts as narrow, as in RlSessionStringOps.
    const int current = RlSessionGetTextEncoding() == RlEncodingCurrent ? 0 : RlSessionGetTextEncoding();
    if (from == RlEncodingCurrent)
        from = current;
    if (to == RlEncodingCurrent)
        to = current;
    if (from < 0 || from > 3 || to < 0 || to > 3)
        return nullptr;
    // The source itself is the answer when no conversion is needed, so callers must copy whatever
    // they want to keep and must not free the result.
    if (from == to)
        return s;
    return RlSessionStringOpsFor(from)->convert(s, to);
}

const char *RlSessionStringFromMultiByte(const char *s)
{
    return RlMultiByteStringConvert(s, RlSessionStringOps()->encoding);
}

// The copy is narrow whatever the current encoding, unlike the table's duplicate, and belongs to
// the caller. Characters above U+00FF keep just their low byte.
char *RlSessionStringDuplicate(const char *s)
{
    if (!s)
        return nullptr;
    const char *narrow = RlSessionStringConvert(s, RlEncodingCurrent, RlEncodingNarrow);
    if (!narrow)
        return nullptr;
    size_t n = std::strlen(narrow) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, narrow, n);
    return copy;
}

// The format must be in the current encoding, and size counts bytes in every encoding.
LtStatus RlSessionStringFormat(char *dst, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LtStatus status = RlSessionStringOps()->format(dst, size, format, arguments);
    va_end(arguments);
    return status;
}

const char *RlSessionGetFixedString(int n)
{
    if (n < 0 || n >= kFixedStrings || !Initialised())
        return nullptr;
    StringState &s = g_state;
    // The string stays owned by the session and is valid until the encoding changes or the session
    // terminates. If memory runs out the answer is null, and the next call tries again.
    if (!s.fixed[n])
        s.fixed[n] = s.current->duplicate(s.current->from_narrow(s.fixedSources[n]));
    return s.fixed[n];
}

// Gives zeroed room for the characters, one more and a terminator: ten wide characters take 11 * 4
// + 2 = 46 bytes.
char *RlSessionScratchBuffer(size_t characters)
{
    ThreadBuffers &mine = Mine();
    const int encoding = Initialised() ? g_state.encoding : RlEncodingNarrow;
    return Rotate(mine.scratch, mine.scratchIndex,
                  (characters + 1) * CharBytes(encoding) + static_cast<size_t>(kCoders[encoding].unit));
}

char **RlSessionWorkBuffer(int slot, size_t characters)
{
    if (slot < 0 || slot >= kWorkBuffers || !Initialised())
        return nullptr;
    WorkBuffer &w = g_state.work[slot];
    // Growing drops the old text. If the allocation fails, the slot keeps its former buffer and
    // size.
    if (characters > w.size) {
        char *grown = g_state.current->allocate(characters);
        if (grown) {
            if (w.p)
                g_state.current->free(w.p);
            w.p = grown;
            w.size = characters;
        }
    }
    // The address of the slot's pointer is handed out, so a caller holding it sees the new buffer
    // after a later growth or change of encoding.
    return &w.p;
}

char *RlSessionConversionBuffer(int encoding, size_t characters)
{
    if (encoding == RlEncodingCurrent)
        encoding = Initialised() ? g_state.encoding : RlEncodingNarrow;
    if (encoding < 0 || encoding > 3)
        return nullptr;
    // Shares the rotation of Convert, so each request here brings the thread's earlier conversion
    // results one step nearer to reuse.
    ThreadBuffers &mine = Mine();
    return Rotate(mine.conversion, mine.conversionIndex,
                  (characters + 1) * CharBytes(encoding) + static_cast<size_t>(kCoders[encoding].unit));
}

const char *RlMultiByteStringConvert(const char *s, int k)
{
    return Convert(RlEncodingMultiByte, s, k);
}

const char *RlWideStringConvert(const char *s, int k)
{
    return Convert(RlEncodingWide, s, k);
}

const char *RlUtf8StringConvert(const char *s, int k)
{
    return Convert(RlEncodingUtf8, s, k);
}

const char *RlNarrowStringConvert(const char *s, int k)
{
    if (!s || k < 0 || k > 3)
        return nullptr;
    switch (k) {
    case RlEncodingWide:
        return WideFromNarrow(s);
    case RlEncodingUtf8:
        return Utf8FromNarrow(s);
    // Narrow bytes pass into multibyte text unchanged, without a conversion or a check against the
    // locale.
    default:
        return s;
    }
}

LtStatus RlSessionSetMultiByteLocale(const char *name)
{
    // The new locale is made before the lock is taken, and an unknown name leaves the present one
    // in force.
    locale_t made = newlocale(LC_CTYPE_MASK, name ? name : "", nullptr);
    if (!made)
        return 0x20000012;
    std::lock_guard<std::mutex> lock(g_localeLock);
    // The previous locale may still be in use by a conversion on another
    // thread; it is kept rather than freed.
    static auto *previous = new std::vector<locale_t>;
    // The list is allocated once and not deleted, so the locales kept in it remain usable until
    // the process ends.
    if (g_multiByteLocale)
        previous->push_back(g_multiByteLocale);
    g_multiByteLocale = made;
    return 0;
}

LtStatus RlSessionDataObjectWrite(const char *s, void *stream)
{
    LtObject object{};
    // RlSessionDataObjectRead asks for this same kind, so the two must change together.
    object.kind = 6;
    object.value.str = nullptr;
    if (s) {
        // The object points into a rotating buffer, or at s itself when the text is already UTF-8.
        // A null text is written as an object with a null string and reads back as none.
        object.value.str = RlSessionStringConvert(s, RlEncodingCurrent, RlEncodingUtf8);
        if (!object.value.str)
            return 0x20000006;
    }
    return LiObjectWrite(stream, &object);
}

LtStatus RlSessionDataObjectRead(char **out, void *stream)
{
    if (!out)
        return 0x20000012;
    *out = nullptr;
    LtObject object{};
    LtStatus status = LiObjectReadSpecific(stream, 6, &object);
    // Just this bit of the status means failure; other bits do not stop the read.
    if (status & 2)
        return status;
    if (!object.value.str)
        return 0;
    // The text passes through the fixed read buffer, which a longer one
    // would overrun: such a text is refused.
    thread_local char buffer[kRlStringObjectBufferSize];
    char *text = const_cast<char *>(object.value.str);
    const size_t n = std::strlen(text);
    // A text as long as the buffer is refused too, since its terminator would not fit. The text
    // read from the stream is freed on both paths.
    if (n >= sizeof buffer) {
        LiDeallocate(text);
        return 0x20000012;
    }
    std::memcpy(buffer, text, n + 1);
    LiDeallocate(text);
    // When the current encoding is UTF-8 this answers the buffer itself, which the thread's next
    // read overwrites, so the caller is given a duplicate.
    const char *mine = RlSessionStringConvert(buffer, RlEncodingUtf8, RlEncodingCurrent);
    if (!mine)
        return 0x20000012;
    *out = RlSessionStringOps()->duplicate(mine);
    return *out ? 0 : 0x20000006;
}

LtStatus RlArchiveAttributeSetString(LcTagAttributes *set, LtNat32 number, const char *s)
{
    // No text means no attribute: nothing is set and the call succeeds.
    if (!s)
        return 0;
    const char *utf8 = RlSessionStringConvert(s, RlEncodingCurrent, RlEncodingUtf8);
    if (!utf8)
        return 0x20000006;
    // The setter is looked up by number at run time, so the type in this cast must match the
    // registered function exactly. Without one the answer is 2.
    auto attributeSet = reinterpret_cast<LtStatus (*)(LcTagAttributes *, LtNat32, const LtData *, int)>(
        LiCallBackGet(0x960420));
    if (!attributeSet)
        return 2;
    // The set takes a copy of its own: the converted text lives in a
    // rotating buffer.
    const size_t n = std::strlen(utf8) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (!copy)
        return 0x20000006;
    std::memcpy(copy, utf8, n);
    LtData value{};
    value.type = LtTypeString;
    value.value.str = copy;
    LtStatus status = attributeSet(set, number, &value, 1);
    // Once the set accepts the value the copy belongs to it; after a refusal it is still ours to
    // free.
    if (status)
        LiDeallocate(copy);
    return status;
}

LtStatus RlArchiveElementGetString(char **out, LcElementFrame *element, LtNat32 number)
{
    if (!out)
        return 0x20000012;
    *out = nullptr;
    auto getAttribute =
        reinterpret_cast<LtData *(*)(LcElementFrame *, LtNat32, int)>(LiCallBackGet(0x960428));
    LtData *value = getAttribute ? getAttribute(element, number, 1) : nullptr;
    // A missing attribute, one of another type and a null string all succeed with *out as none, so
    // the caller cannot tell them apart.
    if (!value || value->type != LtTypeString || !value->value.str)
        return 0;
    // The attribute's text is stored as UTF-8 and is not freed here; the caller owns just the
    // duplicate made in the current encoding.
    const char *mine = RlSessionStringConvert(value->value.str, RlEncodingUtf8, RlEncodingCurrent);
    if (!mine)
        return 0x20000012;
    *out = RlSessionStringOps()->duplicate(mine);
    return *out ? 0 : 0x20000006;
}
