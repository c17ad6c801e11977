// Version words: major, minor, revision, state flags, kind and build in
// 32 bits, with their short and long texts and older numberings.
#include "ss_state.h"

#include <cstring>

namespace
{

// A letter's position is the two-bit kind stored in the version word, so this string and
// kKindWords must keep the same order.
const char kKindLetters[] = "dabr";
const char *const kKindWords[] = {"dev", "alpha", "beta", "release"};

void Fail(LtNat32 message, const char *text, const char *rest)
{
    LiDiagnosticBegin(0x20000012, message, 1);
    LiDiagnosticString(text);
    LiDiagnosticString(rest);
    LiDiagnosticEnd();
}

} // namespace

LtNat32 LiVersionCurrent(void)
{
    return 0x07040300;
}

LtStatus LiVersionToString(LtNat32 version, const char **text)
{
    if (!text) {
        LiDiagnosticBegin(0, 1218, 1);
        LiDiagnosticEnd();
        return 0;
    }
    // LiVersionString writes to the same per-thread buffer, so the text lasts until the thread's
    // next call of either function.
    char *buffer = RlThreadBuffer(2, 1024);
    buffer[0] = 0;
    *text = buffer;
    // The mask covers the two state flags, bits 10 and 11. The buffer was emptied first, so a
    // refused version still leaves the caller an empty text.
    if (version == 0 || (version & 0xC00)) {
        LiDiagnosticBegin(0x20000012, 1217, 1);
        LiDiagnosticNat32(version);
        LiDiagnosticEnd();
        return 0x20000012;
    }
    unsigned major = version >> 24, minor = (version >> 16) & 0xFF, revision = (version >> 12) & 0xF;
    unsigned kind = (version >> 8) & 3, build = version & 0xFF;
    int n = std::snprintf(buffer, 1024, "%u.%u", major, minor);
    if (revision || build)
        n += std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), ".%u", revision);
    if (build)
        n += std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), ".%u", build);
    std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), "%c", kKindLetters[kind]);
    return 0;
}

const char *LiVersionString(LtNat32 version)
{
    char *buffer = RlThreadBuffer(2, 1024);
    LtNat32 flags = (version >> 10) & 3;
    if (version == 0 || flags) {
        std::snprintf(buffer, 1024, "%s", flags == 3 ? "invalid" : flags == 2 ? "incompatible" : "unknown");
        return buffer;
    }
    unsigned major = version >> 24, minor = (version >> 16) & 0xFF, revision = (version >> 12) & 0xF;
    unsigned kind = (version >> 8) & 3, build = version & 0xFF;
    int n = std::snprintf(buffer, 1024, "KIVO %u.%u", major, minor);
    if (revision)
        n += std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), ".%u", revision);
    if (build)
        std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), " (%s, build %u)", kKindWords[kind], build);
    else
        std::snprintf(buffer + n, 1024 - static_cast<size_t>(n), " (%s)", kKindWords[kind]);
    return buffer;
}

LtStatus LiStringToVersion(const char *text, LtNat32 *version)
{
    if (!version) {
        LiDiagnosticBegin(0x20000012, 1211, 1);
        LiDiagnosticEnd();
        return 0x20000012;
    }
    *version = 0;
    if (!text || !*text) {
        LiDiagnosticBegin(0x20000012, 1212, 1);
        LiDiagnosticEnd();
        return 0x20000012;
    }
    static const unsigned kLimits[4] = {255, 255, 15, 15};
    unsigned numbers[4] = {0, 0, 0, 0};
    const char *p = text;
    int count = 0;
    // One pass reads one number and, if a dot follows, goes round again; a trailing dot as in "7."
    // therefore fails the digit test, and a fifth number fails the count test.
    for (;;) {
        if (count == 4) {
            Fail(1215, text, p);
            return 0x20000012;
        }
        if (*p < '0' || *p > '9') {
            Fail(1213, text, p);
            return 0x20000012;
        }
        unsigned value = 0;
        bool over = false;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            // Holding the value at one past its limit keeps a long run of digits from overflowing,
            // while the rest of the run is still consumed.
            if (value > kLimits[count])
                over = true, value = kLimits[count] + 1;
            ++p;
        }
        if (over) {
            LiDiagnosticBegin(0x20000012, 1214, 1);
            LiDiagnosticString(text);
            LiDiagnosticInt32(count + 1);
            LiDiagnosticEnd();
            return 0x20000012;
        }
        numbers[count++] = value;
        if (*p != '.')
            break;
        ++p;
    }
    unsigned kind = 3;
    // The test for the end comes first because strchr would also match the terminating zero of
    // kKindLetters. Without a letter the kind stays 3, release.
    if (*p) {
        const char *k = std::strchr(kKindLetters, *p);
        if (!k) {
            Fail(1213, text, p);
            return 0x20000012;
        }
        kind = static_cast<unsigned>(k - kKindLetters);
        ++p;
        if (*p) {
            Fail(1216, text, p);
            return 0x20000012;
        }
    }
    *version = numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 12 | kind << 8 | numbers[3];
    return 0;
}

LtNat32 LiVersionConvert(LtNat32 n)
{
    // Small numbers are read as decimal digits: 210 becomes major 2, minor 1, revision 0, release,
    // which is 0x02010300.
    if (n <= 210)
        return (n / 100) << 24 | ((n / 10) % 10) << 16 | (n % 10) << 12 | 3u << 8;
    // Here the low 16 bits hold build, kind and revision in that order and are rearranged:
    // 0x05021234 has build 0x12, kind 3 and revision 4, and becomes 0x05024312.
    if (n < 0x06000000) {
        LtNat32 revision = n & 0xF, kind = (n >> 4) & 0xF, build = (n >> 8) & 0xFF;
        return (n & 0xFFFF0000u) | revision << 12 | kind << 8 | build;
    }
    return n;
}
