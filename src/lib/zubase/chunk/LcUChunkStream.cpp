// Chunk stream: the chunk list, the raw fields of the chunk-file layout and
// the enciphered checksum block of the chunk table.
#include "chunk/LcUChunkStream.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "chunk/LcUChunk.h"
#include "chunk/LcUChunkFile.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamByteOrder.h"

namespace
{
LcUComponent s_component;

// The key of the chunk table's checksum block. It is part of the file
// format: every existing document was written with it, so it never changes.
constexpr char kTableKey[] = "q7Vx#Lc2mR9tWz4KpB8sNf3Jd6Hy1Ge5";
static_assert(sizeof(kTableKey) - 1 == 32, "the table key is 32 bytes");

// Widths of the ascii forms of raw fields, line feed included.
constexpr int kAsciiNat32Width = 16;
// ReadRawHex sizes its buffer by this width, so it must stay the larger of the two.
constexpr int kAsciiFilePtrWidth = 32;
} // namespace

const char LcUChunkStream::kBinaryMagic[] = "#LcUStream-V1.1 binary double release C lichunk-";
const char LcUChunkStream::kAsciiMagic[] = "#LcUStream-V1.1 ascii double release C lichunka-";
// sizeof counts the closing NUL, which is not part of the magic; hence the 1 taken off.
static_assert(sizeof(LcUChunkStream::kBinaryMagic) - 1 == LcUChunkStream::kMagicSize, "magic size");
static_assert(sizeof(LcUChunkStream::kAsciiMagic) - 1 == LcUChunkStream::kMagicSize, "magic size");

LcUChunkStream::LcUChunkStream(LcUChunkFile *file) : LcUChunkFileSink(file) {}

LcUChunkStream::~LcUChunkStream()
{
    DeleteChunks();
}

void LcUChunkStream::DeleteChunks()
{
    for (LcUChunk *chunk : m_chunks)
        delete chunk;
    m_chunks.clear();
}

int LcUChunkStream::Initialise()
{
    // The block runs only when the component says that this call is the one to do the work;
    // Terminate has the same test and takes the parts down in reverse order.
    if (s_component.Initialise("LcUChunkStream", "LcUChunkStream.cpp")) {
        LcUError::Initialise();
        LcUStream::Initialise();
        LcUStreamSink::Initialise();
        LcUBlowfishFilter::Initialise();
        LcUChecksum::Initialise();
        LcUFileURL::Initialise();
    }
    return 1;
}

int LcUChunkStream::Terminate()
{
    if (s_component.Terminate()) {
        LcUFileURL::Terminate();
        LcUChecksum::Terminate();
        LcUBlowfishFilter::Terminate();
        LcUStreamSink::Terminate();
        LcUStream::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcUChunkStream::IsInitialised()
{
    return s_component.IsInitialised();
}

int LcUChunkStream::FindChunk(const char *name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_chunks.size(); ++i)
        if (std::strcmp(m_chunks[i]->GetName().GetString(), name) == 0)
            return (int)i;
    return -1;
}

// One block is two 32-bit words, 64 bits, which is the block size of Blowfish. The cipher is built
// anew for each call, so no state passes from one block to the next.
void LcUChunkStream::EncryptTableBlock(const unsigned *in, unsigned *out)
{
    LcUBlowfishFilter cipher(32, kTableKey);
    cipher.Encrypt2(in, out);
}

void LcUChunkStream::DecryptTableBlock(const unsigned *in, unsigned *out)
{
    LcUBlowfishFilter cipher(32, kTableKey);
    cipher.Decrypt2(in, out);
}

int LcUChunkStream::WriteRawNat32(std::uint32_t value)
{
    LcUChunkFile *file = GetFile();
    int ok;
    if (m_raw_ascii) {
        char text[kAsciiNat32Width + 1];
        // Fifteen columns, right-aligned, and a line feed make the 16 bytes: 255 becomes thirteen
        // blanks, FF and the line feed. The buffer's extra byte takes the NUL, which is not
        // written to the file.
        std::snprintf(text, sizeof text, "%15X\n", (unsigned)value);
        ok = file && file->Write((const std::uint8_t *)text, kAsciiNat32Width);
    } else {
        unsigned char bytes[4];
        LcUStreamByteOrder::Put(bytes, &value, 1);
        ok = file && file->Write(bytes, 4);
    }
    if (!ok)
        m_error = eFILE_ERROR;
    return ok;
}

int LcUChunkStream::WriteRawFilePtr(std::uint64_t value)
{
    // Up to version 1 only the low 32 bits are stored, so positions in such a file must stay below
    // 4 GB.
    if (!HasWideFilePtrs())
        return WriteRawNat32((std::uint32_t)value);
    LcUChunkFile *file = GetFile();
    int ok;
    if (m_raw_ascii) {
        char text[kAsciiFilePtrWidth + 1];
        std::snprintf(text, sizeof text, "%31llX\n", (unsigned long long)value);
        ok = file && file->Write((const std::uint8_t *)text, kAsciiFilePtrWidth);
    } else {
        unsigned char bytes[8];
        LcUStreamByteOrder::Put(bytes, &value, 1);
        ok = file && file->Write(bytes, 8);
    }
    if (!ok)
        m_error = eFILE_ERROR;
    return ok;
}

// One ascii field: blanks, at least one hexadecimal digit, then only blanks
// up to the closing line feed.
int LcUChunkStream::ReadRawHex(int width, std::uint64_t *value)
{
    // The text gets no closing NUL, so all scanning below is bounded by end. The width may be at
    // most kAsciiFilePtrWidth.
    char text[kAsciiFilePtrWidth];
    LcUChunkFile *file = GetFile();
    if (!file || file->Read((std::uint8_t *)text, (std::uint32_t)width) != (std::uint32_t)width) {
        m_error = eFILE_ERROR;
        return 0;
    }
    const char *p = text;
    const char *end = text + width;
    while (p < end && *p == ' ')
        ++p;
    std::uint64_t v = 0;
    // from_chars skips no blanks itself, takes no sign or 0x prefix here, and reports a number
    // over 64 bits in ec. A field of blanks alone yields no digit and is bad data.
    auto result = std::from_chars(p, end, v, 16);
    const char *q = result.ptr;
    int ok = result.ec == std::errc() && q > p;
    while (ok && q < end - 1 && *q == ' ')
        ++q;
    // The line feed must be the field's last byte. A field filled with digits leaves q at end; the
    // comparison of q then fails first, so the byte behind the buffer is not read.
    if (!ok || q != end - 1 || *q != '\n') {
        m_error = eBAD_DATA;
        return 0;
    }
    *value = v;
    return 1;
}

int LcUChunkStream::ReadRawNat32(std::uint32_t *value)
{
    *value = 0;
    if (m_raw_ascii) {
        std::uint64_t v = 0;
        if (!ReadRawHex(kAsciiNat32Width, &v))
            return 0;
        // Fifteen hexadecimal digits can spell 60 bits, so a number that parses may still be too
        // large for the word.
        if (v > 0xffffffffu) {
            m_error = eBAD_DATA;
            return 0;
        }
        *value = (std::uint32_t)v;
        return 1;
    }
    unsigned char bytes[4];
    LcUChunkFile *file = GetFile();
    if (!file || file->Read(bytes, 4) != 4) {
        m_error = eFILE_ERROR;
        return 0;
    }
    LcUStreamByteOrder::Get(value, bytes, 1);
    return 1;
}

int LcUChunkStream::ReadRawFilePtr(std::uint64_t *value)
{
    *value = 0;
    // A 32-bit pointer goes through ReadRawNat32, which also handles its ascii form of 16 bytes;
    // the wide ascii form takes 32.
    if (!HasWideFilePtrs()) {
        std::uint32_t v = 0;
        if (!ReadRawNat32(&v))
            return 0;
        *value = v;
        return 1;
    }
    if (m_raw_ascii)
        return ReadRawHex(kAsciiFilePtrWidth, value);
    unsigned char bytes[8];
    LcUChunkFile *file = GetFile();
    if (!file || file->Read(bytes, 8) != 8) {
        m_error = eFILE_ERROR;
        return 0;
    }
    LcUStreamByteOrder::Get(value, bytes, 1);
    return 1;
}

void LcUChunkStream::AddFilePtrToChecksum(std::uint64_t value)
{
    // The width must follow that of the stored field, since the checksum covers 4 bytes for a
    // narrow pointer and 8 for a wide one.
    if (!HasWideFilePtrs()) {
        int low = (int)(std::uint32_t)value;
        m_checksum.AddInt32Array(&low, 1);
    } else {
        double bits;
        // The bit pattern is copied, not the number converted: a conversion to double would round
        // positions above 2^53 and change the checksum.
        std::memcpy(&bits, &value, sizeof bits);
        m_checksum.AddDoubleArray(&bits, 1);
    }
}
