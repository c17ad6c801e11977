// Pieces for the collaborator tests: a facade of the test's own that keeps
// every call and every message the collaborator fills, the collaborator
// with its readers opened up, little-endian byte tables, and a kernel with
// a published plant loaded from a private folder.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chunk/LcUChunkFileBuffer.h"
#include "collab/LcOmCollaborator.h"
#include "string/LcUWideStringBuffer.h"

namespace collabtest
{

// A message the collaborator filled: the bytes from 0 to the file position.
struct Sent
{
    LcCfPeer peer = 0;
    int ok = 0;
    std::vector<std::uint8_t> bytes;
    std::u16string failure;
};

class RecordingFacade : public LcCfFacade
{
public:
    int InConference() override { return m_joined; }
    int Leave() override { return 0; }
    int GetUserName(LcCfPeer peer, LcUWideStringBuffer *out) override
    {
        auto it = m_names.find(peer);
        if (!out || it == m_names.end())
            return 0;
        out->SetString(reinterpret_cast<const unsigned short *>(it->second.c_str()));
        return 1;
    }
    void SetCollaborator(LcCfCollaboratorSink *collaborator) override
    {
        m_sink = collaborator;
        ++m_set_collaborator;
    }
    int Join() override
    {
        ++m_join_calls;
        m_joined = m_join_result;
        return m_join_result;
    }
    void SetPeerWriteVersion(int version) override { m_versions.push_back(version); }
    int SendStarterPack(LcCfPeer peer) override
    {
        Sent sent;
        sent.peer = peer;
        LcUChunkFileBuffer buffer;
        LcUWideStringBuffer failure;
        int version = m_versions.empty() ? 72 : m_versions.back();
        sent.ok = m_sink ? m_sink->FillStarterPack(&buffer, version, &failure) : 0;
        if (failure.GetString())
            sent.failure = reinterpret_cast<const char16_t *>(failure.GetString());
        sent.bytes.assign(buffer.GetSink(), buffer.GetSink() + buffer.GetFilePtr());
        m_packs.push_back(sent);
        return sent.ok && m_pack_result;
    }
    void SendHello(LcCfPeer peer) override { m_hellos.push_back(peer); }
    void SendChange(int kind, LcCfPeer peer, void *data) override
    {
        Sent sent;
        sent.peer = peer;
        LcUChunkFileBuffer buffer;
        sent.ok = m_sink ? m_sink->FillChange(&buffer, kind, data, 72) : 0;
        sent.bytes.assign(buffer.GetSink(), buffer.GetSink() + buffer.GetFilePtr());
        m_changes.push_back(sent);
    }
    int SendGoodbye() override
    {
        ++m_goodbyes;
        if (m_on_goodbye)
            m_on_goodbye();
        return m_goodbye_result;
    }

    std::map<LcCfPeer, std::u16string> m_names;
    LcCfCollaboratorSink *m_sink = nullptr;
    int m_set_collaborator = 0;
    int m_join_result = 1;
    int m_join_calls = 0;
    int m_joined = 0;
    int m_pack_result = 1;
    int m_goodbye_result = 1;
    int m_goodbyes = 0;
    std::function<void()> m_on_goodbye;
    std::vector<int> m_versions;
    std::vector<LcCfPeer> m_hellos;
    std::vector<Sent> m_packs;
    std::vector<Sent> m_changes;
};

// The collaborator with its readers reachable.
class OpenCollaborator : public LcOmCollaborator
{
public:
    using LcOmCollaborator::EffectChange;
    using LcOmCollaborator::EffectStarterPack;
    using LcOmCollaborator::LcOmCollaborator;
};

// Little-endian bytes of a message built by hand.
struct Bytes
{
    std::vector<std::uint8_t> v;
    Bytes &I32(std::uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back(std::uint8_t(x >> (8 * i)));
        return *this;
    }
    Bytes &Utf16(const std::u16string &s)
    {
        for (char16_t c : s) {
            v.push_back(std::uint8_t(c));
            v.push_back(std::uint8_t(c >> 8));
        }
        return *this;
    }
    Bytes &Raw(const std::vector<std::uint8_t> &raw)
    {
        v.insert(v.end(), raw.begin(), raw.end());
        return *this;
    }
};

inline std::uint32_t Adler(const std::vector<std::uint8_t> &bytes)
{
    return std::uint32_t(adler32(adler32(0, nullptr, 0), bytes.data(), uInt(bytes.size())));
}

// A message buffer holding exactly the bytes.
inline void Fill(LcUChunkFileBuffer *buffer, const std::vector<std::uint8_t> &bytes)
{
    buffer->Assign(bytes.data(), std::uint32_t(bytes.size()));
}

} // namespace collabtest
