// Base64 with the standard alphabet and "=" padding, written in lines of
// 72 characters each ended by CR LF. The reader is tolerant: it skips every
// character outside the alphabet, so line breaks, blanks and padding never
// make an error, and it sizes its result in a first pass so that nothing is
// written beyond what it allocated.
#include "licrypto.h"
#include "limemman.h"

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Groups of three bytes per line: 18 groups make 72 characters.
constexpr uint64_t kGroupsPerLine = 18;

int Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void RlBase64EncodeBlock(const unsigned char in[3], int count, char out[4])
{
    unsigned b0 = in[0], b1 = count > 1 ? in[1] : 0, b2 = count > 2 ? in[2] : 0;
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = count > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out[3] = count > 2 ? kAlphabet[b2 & 63] : '=';
}

void RlBase64DecodeBlock(const unsigned char in[4], unsigned char out[3])
{
    out[0] = static_cast<unsigned char>((in[0] << 2) | (in[1] >> 4));
    out[1] = static_cast<unsigned char>((in[1] << 4) | (in[2] >> 2));
    out[2] = static_cast<unsigned char>((in[2] << 6) | in[3]);
}

LtStatus RlBase64Encode(LtNat32 count, const void *bytes, char **text)
{
    if (!text || (count && !bytes))
        return 0x40000012;
    *text = nullptr;
    const auto *in = static_cast<const unsigned char *>(bytes);
    uint64_t groups = (static_cast<uint64_t>(count) + 2) / 3;
    uint64_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
    auto *out = static_cast<char *>(LiAllocate(groups * 4 + lines * 2 + 1));
    if (!out)
        return 0x40000000;
    char *p = out;
    for (uint64_t g = 0; g < groups; ++g) {
        uint64_t left = count - g * 3;
        RlBase64EncodeBlock(in + g * 3, left >= 3 ? 3 : static_cast<int>(left), p);
        p += 4;
        if ((g + 1) % kGroupsPerLine == 0 || g + 1 == groups) {
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    *p = '\0';
    *text = out;
    return 0;
}

LtStatus RlBase64Decode(const char *text, LtNat32 *count, void **bytes)
{
    if (!text || !count || !bytes)
        return 0x40000012;
    *count = 0;
    *bytes = nullptr;
    uint64_t data = 0;
    for (const char *c = text; *c; ++c)
        data += Value(static_cast<unsigned char>(*c)) >= 0;
    // Each whole group of four gives three bytes; a last group of n data
    // characters gives n - 1 (none for a single one).
    uint64_t size = data / 4 * 3 + (data % 4 ? data % 4 - 1 : 0);
    if (size > 0xFFFFFFFFu)
        return 0x40000012;
    *count = static_cast<LtNat32>(size);
    if (!size)
        return 0;
    auto *out = static_cast<unsigned char *>(LiAllocate(size));
    if (!out)
        return 0x40000000;
    unsigned char group[4] = {}, three[3];
    int n = 0;
    uint64_t written = 0;
    for (const char *c = text; *c; ++c) {
        int v = Value(static_cast<unsigned char>(*c));
        if (v < 0)
            continue;
        group[n++] = static_cast<unsigned char>(v);
        if (n == 4) {
            RlBase64DecodeBlock(group, out + written);
            written += 3;
            n = 0;
        }
    }
    if (n > 1) {
        for (int i = n; i < 4; ++i)
            group[i] = 0;
        RlBase64DecodeBlock(group, three);
        for (int i = 0; i < n - 1; ++i)
            out[written++] = three[i];
    }
    *bytes = out;
    return 0;
}
