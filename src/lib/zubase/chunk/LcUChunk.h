// LcUChunk: one named entry of a chunk file: its name (the directory key),
// its flags, where its contents start and, for a chunk that is enciphered,
// its key.
//
// Flag bit 0: the chunk shares the directory stream's configuration (it has
// no configuration line of its own). Flag bit 1: the contents are enciphered
// with the chunk's key.
#pragma once

#include <cstdint>

#include "string/LcUString.h"

class LcUChunk
{
public:
    enum Flags : std::uint32_t
    {
        eSHARED_CONFIG = 1u,
        eENCRYPTED = 2u
    };

    enum EncryptVersion
    {
        // The key's bytes are its characters without the terminating NUL.
        eENCRYPT_VERSION_0 = 0,
        // The terminating NUL is part of the key.
        eENCRYPT_VERSION_1 = 1
    };

    explicit LcUChunk(const char *name);
    virtual ~LcUChunk();
    LcUChunk(const LcUChunk &) = delete;
    LcUChunk &operator=(const LcUChunk &) = delete;

    const LcUString &GetName() const { return m_name; }
    int IsMultiChunk() const { return m_multi_chunk; }

    std::uint64_t GetStartFilePtr() const { return m_start; }
    void SetStartFilePtr(std::uint64_t pos) { m_start = pos; }
    std::uint32_t GetHeader() const { return m_header; }
    void SetHeader(std::uint32_t header) { m_header = header; }
    std::uint32_t GetFooter() const { return m_footer; }
    void SetFooter(std::uint32_t footer) { m_footer = footer; }

    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }
    void AddFlags(std::uint32_t flags) { m_flags |= flags; }

    // An empty or null key: not enciphered.
    void SetEncryptKey(const char *key, EncryptVersion version = eENCRYPT_VERSION_0);
    const LcUString &GetEncryptKey() const { return m_key; }
    EncryptVersion GetEncryptVersion() const { return m_encrypt_version; }
    int HasEncryptKey() const { return m_key.GetLength() > 0; }
    // The key's length as the cipher takes it (plus one for version 1).
    int GetEncryptKeyLength() const;

protected:
    void SetMultiChunk(int multi) { m_multi_chunk = multi ? 1 : 0; }

private:
    LcUString m_name;
    int m_multi_chunk = 0;
    std::uint64_t m_start = 0;
    std::uint32_t m_header = 0;
    std::uint32_t m_footer = 0;
    std::uint32_t m_flags = 0;
    LcUString m_key;
    EncryptVersion m_encrypt_version = eENCRYPT_VERSION_0;
};
