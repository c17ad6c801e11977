// Fuzz target for the frame reader and the introduction's payload: peer
// bytes in pieces of a size the input chooses must give whole frames of
// known types within their caps, or a lasting error; nothing is read past
// a piece, and a frame or an introduction read and written again gives the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"
#include "memory/LcUMemory.h"
#include "string/LcUString.h"

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckFrame(std::uint32_t type, const std::vector<std::uint8_t> &payload)
{
    Check(LcCfFrame::IsKnownType(type) != 0);
    Check(payload.size() <= LcCfFrame::MaxPayload(type));
    std::vector<std::uint8_t> again;
    Check(LcCfFrame::Append(type, payload.data(), payload.size(), &again) == 1);
    LcCfFrameReader reader;
    std::size_t used = 0;
    Check(reader.Feed(again.data(), again.size(), &used) == LcCfFrameReader::eFrame);
    Check(used == again.size() && reader.Type() == type && reader.Payload() == payload);
    if (type == LcCfFrame::eIntroduction) {
        LcCfIntroduction introduction;
        if (introduction.Read(payload.data(), payload.size()) == LcCfIntroduction::eOk) {
            std::vector<std::uint8_t> written;
            Check(introduction.Write(&written) == 1);
            Check(written == payload);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        LcUMemory::Initialise();
        LcUString::Initialise();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    // The first byte: the size of the pieces the rest arrives in (0: one).
    std::size_t piece = data[0] ? data[0] : size;
    ++data;
    --size;
    LcCfFrameReader reader;
    std::size_t at = 0;
    while (at < size) {
        std::size_t n = piece < size - at ? piece : size - at;
        std::size_t offset = 0;
        while (offset < n) {
            std::size_t used = 0;
            LcCfFrameReader::Status status = reader.Feed(data + at + offset, n - offset, &used);
            Check(used <= n - offset);
            offset += used;
            if (status == LcCfFrameReader::eFrame) {
                CheckFrame(reader.Type(), reader.Payload());
                continue;
            }
            if (status == LcCfFrameReader::eNeedMore) {
                Check(offset == n);
                continue;
            }
            // An error lasts and takes nothing more.
            Check(!reader.InsideFrame());
            Check(reader.Feed(data, size, &used) == status && used == 0);
            return 0;
        }
        at += n;
    }
    return 0;
}
