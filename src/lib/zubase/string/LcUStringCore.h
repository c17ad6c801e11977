#pragma once
// Private to the string classes: the operations that the 8-bit and the UTF-16
// classes share, written once over the character type T (char or unsigned
// short). Value classes keep exactly length + 1 units; buffers keep a pointer,
// a length and a capacity and grow in LcUMemory's best block sizes.

#include <climits>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "memory/LcUMemory.h"

namespace LcUStringCore
{

template <class T>
inline int Length(const T *s)
{
    if (!s)
        return 0;
    const T *p = s;
    while (*p)
        ++p;
    return int(p - s);
}

template <>
inline int Length<char>(const char *s)
{
    return s ? int(std::strlen(s)) : 0;
}

// Storage of `units` units (the terminator included) from the memory manager;
// null for a count that does not fit its 32-bit sizes.
template <class T>
inline T *AllocUnits(long long units)
{
    if (units <= 0 || units > (long long)(INT_MAX / sizeof(T)))
        return nullptr;
    return static_cast<T *>(LcUMemory::Alloc(unsigned(units * sizeof(T)), sizeof(T)));
}

template <class T>
inline void DeallocUnits(T *p, long long units)
{
    if (p)
        LcUMemory::Dealloc(p, unsigned(units * sizeof(T)), sizeof(T));
}

// Whether p points into the n units from base (used when a caller passes a
// buffer's own text back to it).
template <class T>
inline bool Inside(const T *p, const T *base, int n)
{
    return base && p && !std::less<const T *>()(p, base) && std::less<const T *>()(p, base + n);
}

template <class T>
inline T *Copy(const T *s, int n)
{
    T *p = AllocUnits<T>((long long)n + 1);
    if (p) {
        std::memcpy(p, s, size_t(n) * sizeof(T));
        p[n] = 0;
    }
    return p;
}

template <class T>
inline int Equal(const T *a, const T *b)
{
    if (a == b)
        return 1;
    if (!a || !b)
        return 0;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Null and empty rules of the orderings: sets *result and gives true when they decide.
template <class T>
inline bool OrderNulls(const T *a, const T *b, int *result)
{
    if (!a) {
        *result = b ? -1 : 0;
        return true;
    }
    if (!b) {
        *result = 1;
        return true;
    }
    if (!*a && !*b) {
        *result = 0;
        return true;
    }
    return false;
}

// Ordinal ordering of units (bytes as unsigned); -1, 0 or 1.
template <class T>
inline int Ordinal(const T *a, const T *b)
{
    typedef typename std::make_unsigned<T>::type U;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    U ca = U(*a), cb = U(*b);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

template <class T>
inline const T *Find(const T *text, const T *pattern)
{
    if (!text || !pattern || !*text || !*pattern)
        return nullptr;
    for (const T *s = text; *s; ++s) {
        if (*s != *pattern)
            continue;
        const T *a = s, *b = pattern;
        while (*b && *a == *b) {
            ++a;
            ++b;
        }
        if (!*b)
            return s;
        if (!*a)
            return nullptr; // the rest of the text is shorter than the pattern
    }
    return nullptr;
}

template <class T>
inline const T *FindLastChar(const T *text, T c)
{
    if (!text)
        return nullptr;
    const T *last = nullptr;
    const T *s = text;
    for (; *s; ++s)
        if (*s == c)
            last = s;
    return c == 0 ? s : last;
}

template <class T>
inline int HasPrefix(const T *text, const T *prefix)
{
    if (!text || !prefix || !*text || !*prefix)
        return 0;
    while (*prefix && *text == *prefix) {
        ++text;
        ++prefix;
    }
    return *prefix == 0;
}

template <class T>
inline int HasSuffix(const T *text, const T *suffix)
{
    int ns = Length(suffix);
    if (ns == 0)
        return 0;
    int nt = Length(text);
    if (nt < ns)
        return 0;
    return std::memcmp(text + (nt - ns), suffix, size_t(ns) * sizeof(T)) == 0;
}

// ---------------------------------------------------------------- buffers

// Releases the storage: the buffer becomes null.
template <class T>
inline void Release(T *&s, int &len, int &cap)
{
    if (s)
        LcUMemory::Dealloc(s, unsigned(cap) * sizeof(T), sizeof(T));
    s = nullptr;
    len = 0;
    cap = 0;
}

// Capacity in units of the best block for `units` units, 0 when none fits.
template <class T>
inline int BestCapacity(long long units)
{
    if (units <= 0 || units > (long long)(INT_MAX / sizeof(T)))
        return 0;
    unsigned best = LcUMemory::GetBestBlockSize(unsigned(units * sizeof(T)));
    unsigned c = best / unsigned(sizeof(T));
    if (best == 0 || c > unsigned(INT_MAX) || c < units)
        return 0;
    return int(c);
}

// Room for n units and a terminator. Nothing when the storage already has room
// (a negative n is then ignored too, and a negative n without storage does
// nothing); else the storage grows to the best block size for n + 1, keeping
// the text. A failed allocation leaves the buffer null.
template <class T>
inline void Reserve(T *&s, int &len, int &cap, int n)
{
    if (n < 0 || (s && n < cap))
        return;
    int c = BestCapacity<T>((long long)n + 1);
    T *p = c ? static_cast<T *>(LcUMemory::Alloc(unsigned(c) * sizeof(T), sizeof(T))) : nullptr;
    if (!p) {
        Release(s, len, cap);
        return;
    }
    if (s)
        std::memcpy(p, s, (size_t(len) + 1) * sizeof(T));
    else
        p[0] = 0;
    p[n] = 0;
    if (s)
        LcUMemory::Dealloc(s, unsigned(cap) * sizeof(T), sizeof(T));
    s = p;
    cap = c;
}

// Exactly n units of text (which may lie in the buffer's own storage).
template <class T>
inline void SetUnits(T *&s, int &len, int &cap, const T *text, int n)
{
    if (!text || n < 0) {
        Release(s, len, cap);
        return;
    }
    if (s && n < cap) {
        std::memmove(s, text, size_t(n) * sizeof(T));
        s[n] = 0;
        len = n;
        return;
    }
    int c = BestCapacity<T>((long long)n + 1);
    T *p = c ? static_cast<T *>(LcUMemory::Alloc(unsigned(c) * sizeof(T), sizeof(T))) : nullptr;
    if (p) {
        std::memcpy(p, text, size_t(n) * sizeof(T));
        p[n] = 0;
    }
    // Release only after copying: text may lie in the old storage.
    Release(s, len, cap);
    if (p) {
        s = p;
        len = n;
        cap = c;
    }
}

template <class T>
inline void EndEdit(T *s, int &len, int cap, int n)
{
    if (!s)
        return;
    if (n < 0) {
        n = 0;
        while (n < cap && s[n])
            ++n;
        if (n == cap)
            n = cap - 1;
    } else if (n > cap - 1) {
        n = cap - 1;
    }
    s[n] = 0;
    len = n;
}

template <class T>
inline void Append(T *&s, int &len, int &cap, const T *text, int n)
{
    if (!text || n <= 0)
        return;
    if (!s || len == 0) {
        SetUnits(s, len, cap, text, n);
        return;
    }
    if ((long long)len + n + 1 >= INT_MAX)
        return;
    // The text may be the buffer's own: find it again after growing.
    bool own = Inside(text, s, cap);
    long long offset = own ? text - s : 0;
    Reserve(s, len, cap, len + n + 1);
    if (!s)
        return;
    if (own)
        text = s + offset;
    std::memmove(s + len, text, size_t(n) * sizeof(T));
    len += n;
    s[len] = 0;
}

template <class T>
inline void SetAt(T *s, int &len, int i, T c)
{
    if (!s || i < 0 || i >= len)
        return;
    s[i] = c;
    if (c == 0)
        len = i;
}

// Builds the replaced text in a new buffer reserved for at least the old
// capacity, then swaps it in. Occurrences are searched left to right in the
// old text only, never in inserted text.
template <class T>
inline int Replace(T *&s, int &len, int &cap, const T *pattern, const T *replacement, int all)
{
    int np = Length(pattern);
    if (!s || np == 0)
        return 0;
    const T *first = Find<T>(s, pattern);
    if (!first)
        return 0;
    int nr = Length(replacement);
    long long count = 1;
    if (all)
        for (const T *p = Find<T>(first + np, pattern); p; p = Find<T>(p + np, pattern))
            ++count;
    long long newLen = len + count * (nr - np);
    if (newLen >= INT_MAX - 1)
        return 0;
    T *ns = nullptr;
    int nlen = 0, ncap = 0;
    Reserve(ns, nlen, ncap, int(newLen > cap - 1 ? newLen : cap - 1));
    if (!ns)
        return 0;
    const T *src = s;
    T *dst = ns;
    const T *hit = first;
    for (long long i = 0; i < count; ++i) {
        size_t before = size_t(hit - src);
        std::memcpy(dst, src, before * sizeof(T));
        dst += before;
        if (nr)
            std::memcpy(dst, replacement, size_t(nr) * sizeof(T));
        dst += nr;
        src = hit + np;
        if (i + 1 < count)
            hit = Find<T>(src, pattern);
    }
    size_t rest = size_t(s + len - src);
    std::memcpy(dst, src, rest * sizeof(T));
    dst += rest;
    *dst = 0;
    nlen = int(dst - ns);
    std::swap(s, ns);
    std::swap(len, nlen);
    std::swap(cap, ncap);
    Release(ns, nlen, ncap);
    return 1;
}

// Left trim: counts the leading white space and moves the rest to the front.
template <class T, class IsSpace>
inline void TrimLeft(T *s, int &len, IsSpace isSpace)
{
    if (!s)
        return;
    int n = 0;
    while (n < len && isSpace(s[n]))
        ++n;
    if (n == 0)
        return;
    std::memmove(s, s + n, (size_t(len - n) + 1) * sizeof(T));
    len -= n;
}

// Right trim: walks back from the last character but never examines the first.
template <class T, class IsSpace>
inline void TrimRight(T *s, int &len, IsSpace isSpace)
{
    if (!s)
        return;
    while (len > 1 && isSpace(s[len - 1]))
        s[--len] = 0;
}

// out gets [start, end) of text: null for a null text, "" for a bad range.
// out may hold text itself: the units are then moved down in place.
template <class T>
inline void ExtractSubString(const T *text, int start, int end, T *&s, int &len, int &cap)
{
    if (!text) {
        Release(s, len, cap);
        return;
    }
    int n = Length(text);
    if (start < 0 || start >= end || end > n) {
        static const T empty[1] = {0};
        SetUnits(s, len, cap, empty, 0);
        return;
    }
    SetUnits(s, len, cap, text + start, end - start);
}

// Precision of the localised float text: `decimals`, grown for small values
// when extend is set so that about `decimals` significant digits show (at most
// 20 in all).
inline int LocalizedPrecision(double value, int decimals, int extend)
{
    int p = decimals;
    double a = value < 0 ? -value : value;
    if (extend && a > 1e-14 && decimals < 20 - decimals) {
        double t = 0.1;
        for (int i = 0; i < decimals; ++i)
            t *= 0.1;
        bool grew = false;
        while (a < t && p < 20 - decimals) {
            ++p;
            t *= 0.1;
            grew = true;
        }
        if (grew)
            p += decimals;
    }
    return p;
}

} // namespace LcUStringCore
