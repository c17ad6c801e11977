// Chunk: the name, flags, position and key of one entry of a chunk file.
#include "chunk/LcUChunk.h"

LcUChunk::LcUChunk(const char *name) : m_name(name ? name : "") {}

LcUChunk::~LcUChunk() = default;

void LcUChunk::SetEncryptKey(const char *key, EncryptVersion version)
{
    m_key = key ? key : "";
    m_encrypt_version = version;
}

int LcUChunk::GetEncryptKeyLength() const
{
    int n = m_key.GetLength();
    return m_encrypt_version == eENCRYPT_VERSION_1 ? n + 1 : n;
}
