// LcCfFrame: the frames peers exchange on their sockets, and the reader that
// takes them apart.
//
// A frame is a 12-byte header - the magic, the type and the payload length,
// each a 32-bit little-endian value - followed by the payload. Every type has
// a cap on its payload; the reader checks the length against it as soon as
// the header is complete, before it keeps a single payload byte, and then
// keeps only the bytes that really arrived, so a peer that announces a large
// frame and stops holds no more memory than it sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class LcCfFrame
{
public:
    static constexpr std::uint32_t kMagic = 0x4643'4B54u; // "TKCF" in file order
    static constexpr std::size_t kHeaderSize = 12;

    enum Type : std::uint32_t
    {
        // Sent first on every connection, once: the sender's archive write
        // version, its socket's name in the folder and its user name.
        eIntroduction = 1,
        eHello = 2,
        eGoodbye = 3,
        eChange = 4,
        eStarterPack = 5,
        // Sent, with no payload, on the one of two connections to the same
        // peer that the sender gives up: it sends nothing more on it, reads
        // it on until the peer has sent the same, and then closes it.
        eRetire = 6
    };

    // The longest user name a greeting carries, in UTF-8 bytes.
    static constexpr std::uint32_t kMaxUserNameBytes = 256;
    // The longest socket name an introduction carries.
    static constexpr std::uint32_t kMaxSocketNameBytes = 64;
    // A view change is a viewpoint and a clip-plane set in a small archive
    // (a few hundred bytes); the cap leaves ample room.
    static constexpr std::uint32_t kMaxChangeBytes = 1u << 20;
    // A starter pack carries the file list and the document image of the
    // driver's review; the cap bounds what one peer can make another hold.
    static constexpr std::uint32_t kMaxStarterPackBytes = 256u << 20;

    // The cap of a type's payload; 0 for a type that is not known (and for
    // the goodbye, which carries nothing).
    static std::uint32_t MaxPayload(std::uint32_t type);
    static int IsKnownType(std::uint32_t type);

    // Appends a whole frame to out; 0 (nothing appended) when the payload is
    // over its type's cap or the type is not known.
    static int Append(std::uint32_t type, const std::uint8_t *payload, std::size_t size,
                      std::vector<std::uint8_t> *out);
};

class LcCfFrameReader
{
public:
    enum Status
    {
        eNeedMore = 0, // every byte was taken; no frame is complete
        eFrame,        // a frame is complete: Type() and Payload()
        eBadMagic,     // the header does not start with the magic
        eUnknownType,  // the header names no known type
        eTooLong       // the length is above the type's cap
    };

    // Takes bytes until a frame completes or an error is found, and says in
    // *used how many it took. After eFrame the frame stays readable until the
    // next Feed. After an error the reader takes nothing more (every later
    // Feed gives the same error), since nothing after a broken header can be
    // trusted to start a frame.
    Status Feed(const std::uint8_t *data, std::size_t size, std::size_t *used);

    std::uint32_t Type() const { return m_type; }
    const std::vector<std::uint8_t> &Payload() const { return m_payload; }
    // Moves the payload of a complete frame out (the reader keeps none).
    std::vector<std::uint8_t> TakePayload() { return std::move(m_payload); }
    // Nonzero while part of a frame has been taken (a connection that ends
    // now ends in a truncated frame).
    int InsideFrame() const { return m_header_size > 0 && !m_complete && m_error == eNeedMore; }

private:
    std::uint8_t m_header[LcCfFrame::kHeaderSize] = {};
    std::size_t m_header_size = 0;
    std::uint32_t m_type = 0;
    std::uint32_t m_length = 0;
    std::vector<std::uint8_t> m_payload;
    int m_complete = 0;
    Status m_error = eNeedMore;
};
