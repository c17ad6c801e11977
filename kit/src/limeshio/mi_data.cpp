// The default write and read callbacks over the module's C file, and the
// byte reversal of data elements read from a file of the other byte order.
#include "limemman.h"
#include "mi_vars.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace meshio
{

namespace
{

constexpr LtNat32 kBufferSize = 1024;

// Moves what the buffer holds to its front and fills it from the file.
bool Fill(State &st)
{
    if (!st.buffer) {
        st.buffer = static_cast<unsigned char *>(LiAllocate(kBufferSize));
        if (!st.buffer)
            return false;
        st.at = st.held = 0;
    }
    if (st.at > 0) {
        std::memmove(st.buffer, st.buffer + st.at, st.held - st.at);
        st.held -= st.at;
        st.at = 0;
    }
    size_t got = std::fread(st.buffer + st.held, 1, kBufferSize - st.held, st.file);
    st.held += static_cast<LtNat32>(got);
    return got > 0;
}

bool Blank(unsigned char c)
{
    return c == ' ' || c == '\n';
}

// The next character, or -1 at the end of the file.
int Peek(State &st)
{
    if (st.at == st.held && !Fill(st))
        return -1;
    return st.buffer[st.at];
}

} // namespace

LtStatus DefaultWrite(LtNat32 length, const void *bytes)
{
    State *st = Current();
    if (!st || !st->file)
        return 0x20000012;
    if (st->form != kBinary && st->form != kText)
        return 0;
    return std::fwrite(bytes, 1, length, st->file) == length ? 0 : 2;
}

LtStatus DefaultRead(LtNat32 *length, void *buffer)
{
    State *st = Current();
    if (!st || !st->file)
        return 0x20000012;
    if (!length || !buffer)
        return 2;
    auto *out = static_cast<unsigned char *>(buffer);
    if (*length > 0) {
        LtNat32 done = 0;
        while (done < *length) {
            if (st->at == st->held && !Fill(*st))
                return 2;
            LtNat32 step = std::min(*length - done, st->held - st->at);
            std::memcpy(out + done, st->buffer + st->at, step);
            st->at += step;
            done += step;
        }
        st->consumed += *length;
        return 0;
    }
    // A token: blanks and line feeds before and after it are passed over.
    int c;
    while ((c = Peek(*st)) >= 0 && Blank(static_cast<unsigned char>(c)))
        ++st->at, ++st->consumed;
    LtNat32 n = 0;
    while ((c = Peek(*st)) >= 0 && !Blank(static_cast<unsigned char>(c))) {
        if (n + 1 >= kMeshTokenMax)
            return 2;
        out[n++] = static_cast<unsigned char>(c);
        ++st->at, ++st->consumed;
    }
    while ((c = Peek(*st)) >= 0 && Blank(static_cast<unsigned char>(c)))
        ++st->at, ++st->consumed;
    out[n] = 0;
    *length = n;
    return n ? 0 : 2;
}

uint64_t Remaining()
{
    State *st = Current();
    if (st && st->read != DefaultRead && st->sourceLength)
        return st->sourceLength - std::min(st->handed, st->sourceLength);
    if (!st || st->read != DefaultRead || !st->file)
        return kUnknownSourceCap;
    struct stat info;
    long here = std::ftell(st->file);
    if (fstat(fileno(st->file), &info) != 0 || !S_ISREG(info.st_mode) || here < 0)
        return kUnknownSourceCap;
    // What the file holds past the bytes the buffer already took from it,
    // and what the buffer still holds.
    uint64_t size = static_cast<uint64_t>(info.st_size);
    uint64_t pending = st->held - st->at;
    return static_cast<uint64_t>(here) > size ? pending : size - static_cast<uint64_t>(here) + pending;
}

bool PointerLike(LtNat32 type)
{
    return (type >= 11 && type <= 20) || type == 22 || type == 29 || type == 35 || type == 36 || type == 40 ||
           type == 46 || (type >= 50 && type <= 52);
}

void SwapElements(unsigned char *bytes, LtNat32 length, LtNat32 element)
{
    if (element < 2)
        return;
    for (LtNat32 at = 0; at + element <= length; at += element)
        std::reverse(bytes + at, bytes + at + element);
}

namespace
{

struct Run
{
    LtNat32 count, size;
};

void SwapRuns(unsigned char *bytes, LtNat32 length, const Run *runs, size_t runCount)
{
    LtNat32 at = 0;
    for (size_t r = 0; r < runCount; ++r)
        for (LtNat32 i = 0; i < runs[r].count; ++i) {
            if (at + runs[r].size > length)
                return;
            std::reverse(bytes + at, bytes + at + runs[r].size);
            at += runs[r].size;
        }
}

} // namespace

void SwapSaveState(unsigned char *bytes, LtNat32 length)
{
    static constexpr Run runs[] = {{34, 4}, {14, 8}, {1, 4}, {1, 8}, {2, 4}};
    SwapRuns(bytes, length, runs, std::size(runs));
}

void SwapPatch(unsigned char *bytes, LtNat32 length)
{
    static constexpr Run runs[] = {{1, 4}, {3, 8}, {2, 4}};
    SwapRuns(bytes, length, runs, std::size(runs));
}

} // namespace meshio
