// LcUChunkStream: what the chunk-file writer and reader share: the file, the
// owned list of chunks in directory order, the container version, the error
// id, and the raw fields (header, file pointers, 32-bit words) written
// outside any typed stream.
//
// File layout: a 52-byte header (magic and version), the file pointer of the
// chunk table, the directory (a typed stream: chunk count, then name and
// flags per chunk), the chunk table (an enciphered checksum block from
// version 1 on, the start of every chunk, from version 6 on its header and
// footer words, and the end pointer), then the chunks' contents. File
// pointers are 32 bits wide up to version 1 and 64 bits from version 2 on.
// In ascii mode raw fields are fixed-width hexadecimal lines.
//
// The container is itself the sink of the directory and of every chunk
// stream, so all bytes reach the file through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chunk/LcUChunkFileSink.h"
#include "checksum/LcUChecksum.h"

class LcUChunk;
class LcUStream;

class LcUChunkStream : public LcUChunkFileSink
{
public:
    enum ErrorId : int
    {
        eNO_ERROR = 0,
        eNO_FILE = 1,
        eFILE_ERROR = 2,
        eBAD_DATA = 3,
        eDIRECTORY_ERROR = 4,
        eCHUNK_ERROR = 5,
        eNEWER_VERSION = 6,
        eBAD_HEADER = 7,
        eCANCELLED = 8,
        eCHECKSUM_ERROR = 9,
        eNO_KEY = 10,
        eSEGMENT_ERROR = 11
    };

    enum Version : int
    {
        eVERSION_0 = 0,
        eVERSION_1 = 1,
        eVERSION_2 = 2,
        eVERSION_3 = 3,
        eVERSION_4 = 4,
        eVERSION_5 = 5,
        eVERSION_6 = 6,
        eLATEST_VERSION = 6,
        eDEFAULT_VERSION = 1
    };

    // Bytes of the header: 48 of magic, three digits and a line feed.
    static constexpr int kHeaderSize = 52;
    static constexpr int kMagicSize = 48;
    static const char kBinaryMagic[];
    static const char kAsciiMagic[];

    explicit LcUChunkStream(LcUChunkFile *file);
    // Destroys every chunk of the list.
    ~LcUChunkStream() override;

    // Component "LcUChunkStream"; initialises the stream component first.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    ErrorId GetError() const { return m_error; }
    int IsError() const { return m_error != eNO_ERROR; }
    void SetError(ErrorId error) { m_error = error; }

    int GetNumChunks() const { return (int)m_chunks.size(); }
    // Index of the first chunk whose name equals name exactly; -1 when none.
    int FindChunk(const char *name) const;

    int IsAutoConfig() const { return m_auto_config; }
    void SetAutoConfig(int on) { m_auto_config = on ? 1 : 0; }
    Version GetVersion() const { return m_version; }
    void SetVersion(Version version) { m_version = version; }

    // The chunk-table key (a file-format constant) enciphers the checksum
    // block; from/to are two 32-bit words.
    static void EncryptTableBlock(const unsigned *in, unsigned *out);
    static void DecryptTableBlock(const unsigned *in, unsigned *out);

protected:
    // The multi-chunks write and read their tables as raw fields too.
    friend class LcUMultiWriteChunk;
    friend class LcUMultiReadChunk;

    // Appends a chunk; the container owns it from now on.
    void AddChunk(LcUChunk *chunk) { m_chunks.push_back(chunk); }
    LcUChunk *GetChunkAt(int i) const
    {
        return i >= 0 && i < (int)m_chunks.size() ? m_chunks[(std::size_t)i] : nullptr;
    }
    void DeleteChunks();

    // Raw fields, in binary or ascii form by the directory stream's mode.
    // A failed write or read sets error 2 (3 for an ascii number that does
    // not parse) and returns 0.
    int WriteRawNat32(std::uint32_t value);
    int WriteRawFilePtr(std::uint64_t value);
    int ReadRawNat32(std::uint32_t *value);
    int ReadRawFilePtr(std::uint64_t *value);
    // A file pointer into the checksum, 32 or 64 bits by the version.
    void AddFilePtrToChecksum(std::uint64_t value);
    int IsRawAscii() const { return m_raw_ascii; }
    void SetRawAscii(int ascii) { m_raw_ascii = ascii ? 1 : 0; }
    int HasWideFilePtrs() const { return m_version >= eVERSION_2; }

    LcUChecksum m_checksum;

private:
    int ReadRawHex(int width, std::uint64_t *value);

    ErrorId m_error = eNO_ERROR;
    std::vector<LcUChunk *> m_chunks;
    int m_auto_config = 1;
    Version m_version = eVERSION_1;
    int m_raw_ascii = 0;
};
