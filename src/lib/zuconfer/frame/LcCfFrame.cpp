// Frames of the conferencing module: writing a header and a payload, and
// reading frames from a byte stream that arrives in pieces of any size.

#include "frame/LcCfFrame.h"

#include <algorithm>

namespace
{

// Shifts rather than a memory copy fix the byte order whatever the host's: kMagic, 0x46434B54,
// goes out as 54 4B 43 46.
void PutLe32(std::uint32_t value, std::uint8_t *out)
{
    out[0] = std::uint8_t(value);
    out[1] = std::uint8_t(value >> 8);
    out[2] = std::uint8_t(value >> 16);
    out[3] = std::uint8_t(value >> 24);
}

std::uint32_t GetLe32(const std::uint8_t *in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

} // namespace

// The goodbye and the retire frame share the default's 0 with unknown types, so a cap of 0 does
// not tell a bad type; IsKnownType decides that.
std::uint32_t LcCfFrame::MaxPayload(std::uint32_t type)
{
    switch (type) {
    case eIntroduction:
        return 4 + 2 + kMaxSocketNameBytes + kMaxUserNameBytes;
    case eHello:
        return 4 + kMaxUserNameBytes;
    case eChange:
        return kMaxChangeBytes;
    case eStarterPack:
        return kMaxStarterPackBytes;
    default:
        return 0;
    }
}

// The range test relies on the enumerators being consecutive; a type added after eRetire needs
// this bound moved, and a case in MaxPayload if it carries a payload.
int LcCfFrame::IsKnownType(std::uint32_t type)
{
    return type >= eIntroduction && type <= eRetire;
}

int LcCfFrame::Append(std::uint32_t type, const std::uint8_t *payload, std::size_t size,
                      std::vector<std::uint8_t> *out)
{
    // Every check precedes the first insert, so a refusal leaves out as it was. The cap also makes
    // the narrowing of size to 32 bits below lossless.
    if (!out || !IsKnownType(type) || size > MaxPayload(type) || (size > 0 && !payload))
        return 0;
    std::uint8_t header[kHeaderSize];
    PutLe32(kMagic, header);
    PutLe32(type, header + 4);
    PutLe32(std::uint32_t(size), header + 8);
    out->insert(out->end(), header, header + kHeaderSize);
    if (size > 0)
        out->insert(out->end(), payload, payload + size);
    return 1;
}

LcCfFrameReader::Status LcCfFrameReader::Feed(const std::uint8_t *data, std::size_t size, std::size_t *used)
{
    *used = 0;
    if (m_error != eNeedMore)
        return m_error;
    // The finished frame is dropped only here, which keeps it readable between calls; even a Feed
    // of no bytes discards it.
    if (m_complete) {
        m_complete = 0;
        m_header_size = 0;
        m_payload.clear();
    }
    std::size_t taken = 0;
    if (m_header_size < LcCfFrame::kHeaderSize) {
        // A header may arrive split: with 5 bytes held and 3 arriving, all 3 are taken and 4 are
        // still missing.
        std::size_t n = std::min(size, LcCfFrame::kHeaderSize - m_header_size);
        std::copy(data, data + n, m_header + m_header_size);
        m_header_size += n;
        taken += n;
        // The magic is checked as soon as it is there, so that bytes of
        // another protocol are refused at once.
        if (m_header_size >= 4 && GetLe32(m_header) != LcCfFrame::kMagic) {
            *used = taken;
            return m_error = eBadMagic;
        }
        if (m_header_size >= 8 && !LcCfFrame::IsKnownType(GetLe32(m_header + 4))) {
            *used = taken;
            return m_error = eUnknownType;
        }
        if (m_header_size < LcCfFrame::kHeaderSize) {
            *used = taken;
            return eNeedMore;
        }
        m_type = GetLe32(m_header + 4);
        m_length = GetLe32(m_header + 8);
        if (m_length > LcCfFrame::MaxPayload(m_type)) {
            *used = taken;
            return m_error = eTooLong;
        }
    }
    // Bytes past this frame stay with the caller: 30 bytes holding a header and a 10-byte payload
    // give *used 22, and the other 8 must be fed again. A length of 0 completes at once, without
    // waiting for more input.
    std::size_t missing = m_length - m_payload.size();
    std::size_t n = std::min(size - taken, missing);
    m_payload.insert(m_payload.end(), data + taken, data + taken + n);
    taken += n;
    *used = taken;
    if (m_payload.size() < m_length)
        return eNeedMore;
    m_complete = 1;
    return eFrame;
}
