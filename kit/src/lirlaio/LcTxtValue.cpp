/*
 * Turns kit values into text and back, choosing the form by type number. Format appends a value's
 * text through the Put helpers; Scan trims the layout around a text and passes it to the Scan
 * helpers, which move `at` past what they took so that the caller can check what follows. Both
 * switch on the same type numbers, so a change to one form has to be made on both sides. The texts
 * and number arrays that Scan builds are allocated with LiAllocate and belong to the value on
 * success.
 */
#include "LcTxtValue.h"
#include "LcTagAttrValue.h"
#include "licrypto.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <cstring>
#include <vector>

namespace
{

// Upper bound on the items of one scanned array or text list, 67,108,864; a further item makes
// Scan return 2.
constexpr LtNat32 kMaxElements = 0x4000000;

// A not-a-number is written with its bits, "nan(0x7ff8000000000123)", so
// its sign and payload come back; every other real as the shortest text
// that reads back the same double.
constexpr std::string_view kNanBits = "nan(0x";
// A 64-bit pattern takes 16 hex digits. ScanNanBits insists on exactly this count, so PutReal has
// to write the full width.
constexpr int kNanDigits = 16;

void PutReal(std::string &out, double d)
{
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // to_chars cannot run out of room here.
    char buffer[32];
    if (std::isnan(d)) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        out += kNanBits;
        auto r = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
        out.append(size_t(kNanDigits - (r.ptr - buffer)), '0');
        out.append(buffer, r.ptr);
        out += ')';
        return;
    }
    // Without a format or precision, to_chars ignores the locale and gives the shortest form that
    // reads back: 0.1 gives "0.1". An infinity gives "inf", which from_chars accepts again in
    // ScanReal.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, r.ptr);
}

// A text that spaces around it, or nothing at all, would not survive (the
// reader takes spaces around a value as layout and no content as no
// text) opens with U+E000, a mark no C text can hold otherwise (the
// writer's marks for C0 controls start at U+E001): what follows it is
// the text exactly.
constexpr std::string_view kVerbatim = "\xEE\x80\x80";

bool Space(char c);

void PutText(std::string &out, const char *text)
{
    const std::string_view t(text);
    // A text that already opens with the mark gets a second one, because Scan strips exactly one:
    // without it, the text's own mark would be lost on reading.
    if (t.empty() || Space(t.front()) || Space(t.back()) || t.substr(0, kVerbatim.size()) == kVerbatim)
        out += kVerbatim;
    out += t;
}

template <typename T>
void PutWord(std::string &out, T v)
{
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// The four characters XML counts as white space, whatever the locale. PutText and Scan must agree
// on this set, or a text could be trimmed on reading without having been marked on writing.
bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads a signed or unsigned word that fits 32 bits. A leading "+" is
// taken, as the C scanner takes it.
template <typename T>
bool ScanWord(const char *&at, const char *end, T &out)
{
    const char *p = at;
    if (p < end && *p == '+')
        ++p;
    // Parsing into 64 bits lets one range test serve both word types. For uint32_t, "-1" and
    // "4294967296" both parse and are then refused by the limits. `at` stays where it was on
    // failure.
    int64_t wide = 0;
    auto r = std::from_chars(p, end, wide);
    if (r.ec != std::errc() || wide < int64_t(std::numeric_limits<T>::min()) ||
        wide > int64_t(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(wide);
    at = r.ptr;
    return true;
}

bool ScanNanBits(const char *&at, const char *end, double &out)
{
    const char *p = at + kNanBits.size();
    uint64_t bits = 0;
    auto r = std::from_chars(p, end, bits, 16);
    if (r.ec != std::errc() || r.ptr - p != kNanDigits || r.ptr == end || *r.ptr != ')')
        return false;
    std::memcpy(&out, &bits, sizeof out);
    // Bits that are an ordinary number are refused: "nan(0x3ff0000000000000)" would otherwise slip
    // in as 1.0.
    if (!std::isnan(out))
        return false;
    at = r.ptr + 1;
    return true;
}

bool ScanReal(const char *&at, const char *end, double &out)
{
    // The bit form is tested first because from_chars has its own reading of "nan(...)" and does
    // not promise to keep the payload.
    if (std::string_view(at, size_t(end - at)).substr(0, kNanBits.size()) == kNanBits)
        return ScanNanBits(at, end, out);
    const char *p = at;
    if (p < end && *p == '+')
        ++p;
    auto r = std::from_chars(p, end, out);
    if (r.ec != std::errc())
        return false;
    at = r.ptr;
    return true;
}

// How many reals a fixed multi-real type holds, 0 for other types. Reals in LcValueCodec.cpp gives
// the same counts and has to stay in step.
LtNat32 Reals(LtNat32 type)
{
    switch (type) {
    case 7:
    case 8:
    case 9:
    case 42:
    case 43:
        return 3;
    case 31:
        return 4;
    case 44:
        return 6;
    default:
        return 0;
    }
}

// Reads the numbers of an array type separated by spaces, tabs, CR or LF.
template <typename T>
LtStatus ScanArray(const char *at, const char *end, LtData &value)
{
    // Items are gathered here first, so that the value gets one block of the exact size and a
    // failure halfway leaves nothing to free.
    std::vector<T> items;
    for (;;) {
        while (at < end && Space(*at))
            ++at;
        if (at == end)
            break;
        T item{};
        bool ok;
        if constexpr (std::is_same_v<T, double>)
            ok = ScanReal(at, end, item);
        else
            ok = ScanWord(at, end, item);
        // An item must end at a space or at the end of the text, so "1,2" and, for words, "1.5"
        // are refused instead of being cut short.
        if (!ok || (at < end && !Space(*at)) || items.size() >= kMaxElements)
            return 2;
        items.push_back(item);
    }
    value.value.arr = {0, nullptr};
    if (items.empty())
        return 0;
    void *elements = LiAllocate(items.size() * sizeof(T));
    if (!elements)
        return 0x20000006;
    std::memcpy(elements, items.data(), items.size() * sizeof(T));
    value.value.arr = {static_cast<uint32_t>(items.size()), elements};
    return 0;
}

// Makes a terminated copy that the caller owns, or returns null without memory. A length of 0
// gives an empty string, not null.
char *Copy(const char *from, size_t length)
{
    auto *text = static_cast<char *>(LiAllocate(length + 1));
    if (text) {
        std::memcpy(text, from, length);
        text[length] = 0;
    }
    return text;
}

} // namespace

LtStatus LcTxtValue::Format(const LtData &value, std::string &out)
{
    if (LtNat32 reals = Reals(value.type)) {
        for (LtNat32 i = 0; i < reals; ++i) {
            if (i)
                out += ' ';
            PutReal(out, value.value.v[i]);
        }
        return 0;
    }
    const LtArrayValue &arr = value.value.arr;
    switch (value.type) {
    case 1:
        PutWord(out, value.value.i32);
        return 0;
    case 2:
    case 5:
    case 39:
        PutWord(out, value.value.n32);
        return 0;
    case 3:
    case 4:
        PutReal(out, value.value.d);
        return 0;
    case 6:
        out += value.value.n32 ? "true" : "false";
        return 0;
    case 10:
        // A null string adds nothing, while an empty one is written as the mark alone.
        if (value.value.str)
            PutText(out, value.value.str);
        return 0;
    case 45:
        PutWord(out, unsigned(value.value.n8));
        return 0;
    case 23:
        // Each item is followed by a space, the last one too: 1, 2 gives "1 2 ". Scan trims the
        // end, so the extra space does no harm.
        for (uint32_t i = 0; arr.elements && i < arr.count; ++i)
            PutWord(out, static_cast<const int32_t *>(arr.elements)[i]), out += ' ';
        return 0;
    case 24:
    case 27:
    case 41:
        for (uint32_t i = 0; arr.elements && i < arr.count; ++i)
            PutWord(out, static_cast<const uint32_t *>(arr.elements)[i]), out += ' ';
        return 0;
    case 25:
    case 26:
        for (uint32_t i = 0; arr.elements && i < arr.count; ++i)
            PutReal(out, static_cast<const double *>(arr.elements)[i]), out += ' ';
        return 0;
    case 32: {
        // Texts are read back split at commas, tabs and line breaks, and an
        // empty one is dropped: such a text is refused rather than changed.
        auto *const *texts = static_cast<char *const *>(arr.elements);
        // Joined apart from `out`, so that a refused text leaves `out` as it was.
        std::string joined;
        for (uint32_t i = 0; texts && i < arr.count; ++i) {
            const char *text = texts[i] ? texts[i] : "";
            if (!*text || std::strpbrk(text, ",\t\r\n"))
                return 0x20000102;
            if (i)
                joined += ',';
            joined += text;
        }
        out += joined;
        return 0;
    }
    case 47: {
        if (!arr.count || !arr.elements)
            return 0;
        char *text = nullptr;
        if (RlBase64Encode(arr.count, arr.elements, &text) != 0 || !text)
            return 0x20000006;
        out += text;
        LiDeallocate(text);
        return 0;
    }
    default:
        return 0;
    }
}

LtStatus LcTxtValue::Scan(LtNat32 type, const char *text, LtData &value)
{
    // Cleared before anything can fail, so that the value holds no stray pointer when an error is
    // returned.
    std::memset(&value, 0, sizeof value);
    value.type = type;
    if (!text)
        return 2;
    const char *at = text, *end = text + std::strlen(text);
    // Has to come before the trimming below, which would strip the very spaces the mark protects.
    if (type == 10 && std::string_view(at, size_t(end - at)).substr(0, kVerbatim.size()) == kVerbatim) {
        value.value.str = Copy(at + kVerbatim.size(), size_t(end - at) - kVerbatim.size());
        return value.value.str ? 0 : 0x20000006;
    }
    while (at < end && Space(*at))
        ++at;
    while (end > at && Space(end[-1]))
        --end;
    if (type == 10) {
        value.value.str = Copy(at, size_t(end - at));
        return value.value.str ? 0 : 0x20000006;
    }
    if (at == end)
        return 2;
    // A whole value: every character is taken.
    auto whole = [&](bool ok) -> LtStatus { return ok && at == end ? 0 : 2; };
    if (LtNat32 reals = Reals(type)) {
        for (LtNat32 i = 0; i < reals; ++i) {
            if (i) {
                // Two reals need at least one space between them, so "1-2" does not pass as 1 and
                // -2.
                if (at == end || !Space(*at))
                    return 2;
                while (at < end && Space(*at))
                    ++at;
            }
            if (!ScanReal(at, end, value.value.v[i]))
                return 2;
        }
        return whole(true);
    }
    switch (type) {
    case 1:
        return whole(ScanWord(at, end, value.value.i32));
    case 2:
    case 5:
    case 39:
        return whole(ScanWord(at, end, value.value.n32));
    case 3:
    case 4:
        return whole(ScanReal(at, end, value.value.d));
    case 6:
        // Does not fail: a text other than "true" or "TRUE", such as "1" or "True", reads as 0.
        value.value.n32 = (std::string_view(at, size_t(end - at)) == "true" ||
                           std::string_view(at, size_t(end - at)) == "TRUE");
        return 0;
    case 45: {
        uint32_t word = 0;
        LtStatus status = whole(ScanWord(at, end, word));
        // Scanned as a 32-bit word and then limited to a byte: 255 is taken, 256 gives 2.
        if (status == 0 && word > 0xFF)
            return 2;
        value.value.n8 = static_cast<uint8_t>(word);
        return status;
    }
    case 23:
        return ScanArray<int32_t>(at, end, value);
    case 24:
    case 27:
    case 41:
        return ScanArray<uint32_t>(at, end, value);
    case 25:
    case 26:
        return ScanArray<double>(at, end, value);
    case 32: {
        std::vector<char *> texts;
        const char *from = at;
        for (const char *p = at;; ++p) {
            if (p == end || *p == ',' || *p == '\t' || *p == '\r' || *p == '\n') {
                // Empty pieces are dropped: "a,,b" gives two texts. Spaces inside the list are
                // kept, so "a, b" gives "a" and " b".
                if (p > from) {
                    char *copy = Copy(from, size_t(p - from));
                    // Either failure frees the copies made so far, since the value does not own
                    // them yet.
                    if (!copy || texts.size() >= kMaxElements) {
                        LiDeallocate(copy);
                        for (char *t : texts)
                            LiDeallocate(t);
                        return copy ? 2 : 0x20000006;
                    }
                    texts.push_back(copy);
                }
                from = p + 1;
            }
            if (p == end)
                break;
        }
        // The extra byte keeps the request above zero when no text was found, as for ",", so a
        // null result can only mean no memory.
        auto **list = static_cast<char **>(LiAllocate(texts.size() * sizeof(char *) + 1));
        if (!list) {
            for (char *t : texts)
                LiDeallocate(t);
            return 0x20000006;
        }
        if (!texts.empty())
            std::memcpy(list, texts.data(), texts.size() * sizeof(char *));
        value.value.arr = {static_cast<uint32_t>(texts.size()), list};
        return 0;
    }
    case 47: {
        // The decoder takes a terminated string, while `end` may stop short of the terminator
        // after trimming.
        std::string copy(at, size_t(end - at));
        LtNat32 count = 0;
        void *bytes = nullptr;
        if (RlBase64Decode(copy.c_str(), &count, &bytes) != 0)
            return 2;
        value.value.arr = {count, bytes};
        return 0;
    }
    default:
        return 0x20000012;
    }
}
