// LcUBlowfishFilter: a stream filter that enciphers everything a stream
// writes with the Blowfish block cipher and deciphers it on reading.
//
// Each WriteProcess becomes one enciphered record in the next sink:
//
//   bytes 0-7   one enciphered block holding the plain length n (1 to 65536)
//               and the Adler-32 checksum of the n plain bytes
//   bytes 8-    the n plain bytes, zero-padded to a multiple of 8,
//               enciphered block by block
//
// Every 8-byte block is two 32-bit little-endian words, the first being the
// left half; blocks are enciphered independently (electronic codebook). On
// reading, a record whose length is out of range or whose checksum does not
// match its deciphered bytes (a wrong key, damaged or truncated data) fails
// the read. The filter is listed in configuration lines as "liblowfish".
#pragma once

#include "stream/LcUStreamFilter.h"

class LcUBlowfishFilter : public LcUStreamFilter
{
public:
    // Size of the filter's buffer and of the largest record's plain text.
    static constexpr int kBlockSize = 65536;
    // Longest key in bytes; longer keys are cut to this length.
    static constexpr int kMaxKeyLength = 56;

    // No key: InitKey must be called before the filter serves a stream
    // (Begin fails until then).
    LcUBlowfishFilter();
    // The key is the text's bytes without the terminator.
    explicit LcUBlowfishFilter(const char *key);
    // The key is the first length bytes.
    LcUBlowfishFilter(int length, const char *key);
    ~LcUBlowfishFilter() override;

    // A copy takes the next sink, the block size and the key schedule; it
    // gets a buffer of its own at its first Begin.
    LcUBlowfishFilter(const LcUBlowfishFilter &other);
    LcUBlowfishFilter &operator=(const LcUBlowfishFilter &other);

    // Component "LcUBlowfishFilter".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // Computes the key schedule. A length of 0 or less (or a null key) leaves
    // the schedule as it was; a length above 56 uses the first 56 bytes.
    void InitKey(const char *key);
    void InitKey(int length, const char *key);
    // 1 once a key schedule has been computed.
    int HasKey() const { return m_keyed; }

    // Encipher or decipher one block given as two words (left, right);
    // in and out may be the same.
    void Encrypt2(const unsigned *in, unsigned *out) const;
    void Decrypt2(const unsigned *in, unsigned *out) const;

    int GetBlockSize() const { return m_block_size; }
    const char *GetName() const override;

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;
    int ReadEnd() override;

private:
    unsigned F(unsigned x) const;
    // Allocates the buffer unless it is held; 0 when that fails.
    int HoldBuffer();
    void FreeBuffer();
    // Deciphers the next record of the next sink into the buffer.
    int ReadRecord(const unsigned char **block, int *size);

    int m_block_size = kBlockSize;
    unsigned char *m_buffer = nullptr;
    const unsigned char *m_read_pos = nullptr;
    int m_read_length = 0;
    unsigned m_p[18];
    unsigned m_s[4][256];
    int m_keyed = 0;
};
