// LcOmAviWriter: AVI 1.0 movies of bitmap or Motion-JPEG frames, put in
// place only when complete.
#include "export/LcOmAviWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chunk/LcUChunkFileReplace.h"
#include "imageformat/LcOpImageHeader.h"
#include "jpeg/LcOmJpegFile.h"

namespace
{

// Shared by every writer in the process and read again at each Open and AddFrame, so a change also
// reaches a movie already begun.
std::atomic<uint64_t> g_limit{LcOmAviWriter::kSizeLimit};

// The codec's default quality, on libjpeg's scale.
constexpr int kDefaultJpegQuality = 75;

// Little-endian words into a byte block.
class Bytes
{
public:
    // Starts as zeros, so a header field that Open does not put reads as 0 in the file.
    explicit Bytes(size_t size) : m_bytes(size, 0) {}
    // Shifts take the value apart byte by byte, so the file is little-endian on a machine of
    // either byte order. There is no range check: at + 4 must not pass the block's size.
    void Put32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void Put16(size_t at, uint16_t value)
    {
        m_bytes[at] = static_cast<unsigned char>(value);
        m_bytes[at + 1] = static_cast<unsigned char>(value >> 8);
    }
    void PutCode(size_t at, const char code[5]) { std::memcpy(&m_bytes[at], code, 4); }
    const unsigned char *Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// The word whose little-endian bytes spell the code, the first letter lowest: "MJPG" gives
// 0x47504A4D, the value of kMotionJpeg. Put32 of it writes the same four bytes as PutCode.
uint32_t Code(const char code[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

} // namespace

LcOmAviWriter::LcOmAviWriter() = default;

LcOmAviWriter::~LcOmAviWriter()
{
    // Close resets m_file, so this drops only a movie that was never closed.
    Abandon();
}

uint32_t LcOmAviWriter::RowBytes(int width)
{
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 has 15 bytes,
    // 18 after the addition, 16 as the stride; width 4 stays at 12.
    return width > 0 ? (uint32_t(width) * 3u + 3u) & ~3u : 0;
}

void LcOmAviWriter::SetSizeLimitForTesting(uint64_t limit)
{
    g_limit = limit ? limit : kSizeLimit;
}

std::string LcOmAviWriter::GetTempPath() const
{
    return m_file ? m_file->GetTempPath() : std::string();
}

LcOmAviWriter::Result LcOmAviWriter::Open(const char *path, int width, int height, int framesPerSecond,
                                          uint32_t handler, int quality)
{
    // Comes before the checks, so even an Open that is refused ends the movie begun before it.
    // Clearing m_failed makes a Close after such a refusal answer eBADPARAM, not the write error
    // of an earlier movie.
    Abandon();
    m_failed = 0;
    // The sides are also stored as 16-bit words in the stream header (offsets 160 and 162), hence
    // the bound of 65535.
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        return eBADFORMAT;
    if (framesPerSecond < 1)
        return eBADPARAM;
    if (handler != kNoHandler && handler != kMotionJpeg)
        return eNOCOMPRESSOR;
    // Counted in 64 bits because the largest sides overflow 32: 196608 bytes a row × 65535 rows is
    // about 12.9 billion. Under kSizeLimit the test below then keeps the narrowing to m_frame_size
    // exact.
    const uint64_t frame = uint64_t(RowBytes(width)) * uint64_t(height);
    // A movie of one frame must fit: both headers, the chunk and its index.
    if (kFirstFrameAt + 8 + frame + 8 + 16 > g_limit.load())
        return eBADFORMAT;
    if (!path || !*path)
        return eFILEOPEN;
    // Held in a local until the file is open, so m_file stays null after a failure and IsOpen
    // answers 0.
    auto file = std::make_unique<LcUChunkFileReplace>();
    if (!file->Open(path))
        return eFILEOPEN;
    m_file = std::move(file);
    m_width = width;
    m_height = height;
    m_rate = framesPerSecond;
    m_handler = handler;
    m_quality = quality;
    m_frame_size = uint32_t(frame);
    m_largest = 0;
    m_index.clear();

    // The headers as they stand before the first frame; Close fills in the
    // counts and sizes.
    const bool compressed = handler == kMotionJpeg;
    // Every offset below is fixed, and Close patches some of them by number; moving a field here
    // means changing the offset there too.
    Bytes head(kFirstFrameAt);
    head.PutCode(0, "RIFF");
    head.PutCode(8, "AVI ");
    head.PutCode(12, "LIST");
    // List and chunk sizes count from just after the size word. This list runs from 20 to the
    // "movi" LIST at 212, so 192; the stream list at 92 runs from 96 to 212, so 116.
    head.Put32(16, 192);
    head.PutCode(20, "hdrl");
    head.PutCode(24, "avih");
    head.Put32(28, 56);
    // Microseconds a frame, rounded: 25 frames a second give 40000, 30 give 33333. The stream
    // header keeps the rate exactly, as framesPerSecond over a scale of 1 (offsets 132 and 128).
    head.Put32(32, uint32_t(std::lround(1e6 / framesPerSecond)));
    head.Put32(44, 0x10); // an index follows the frames
    head.Put32(56, 1);
    head.Put32(60, m_frame_size);
    head.Put32(64, uint32_t(width));
    head.Put32(68, uint32_t(height));
    head.PutCode(88, "LIST");
    head.Put32(92, 116);
    head.PutCode(96, "strl");
    head.PutCode(100, "strh");
    head.Put32(104, 56);
    head.PutCode(108, "vids");
    head.Put32(112, compressed ? kMotionJpeg : kNoHandler);
    head.Put32(128, 1);
    head.Put32(132, uint32_t(framesPerSecond));
    head.Put32(144, m_frame_size);
    head.Put32(148, compressed ? uint32_t(quality) : 0xFFFFFFFFu);
    head.Put16(160, uint16_t(width));
    head.Put16(162, uint16_t(height));
    head.PutCode(164, "strf");
    head.Put32(168, 40);
    head.Put32(172, 40);
    head.Put32(176, uint32_t(width));
    // A positive height tells readers that the bottom row comes first, as the frames are
    // delivered.
    head.Put32(180, uint32_t(height));
    head.Put16(184, 1);
    head.Put16(186, 24);
    head.Put32(188, compressed ? kMotionJpeg : 0);
    head.Put32(192, m_frame_size);
    head.PutCode(212, "LIST");
    head.PutCode(220, "movi");
    if (std::fwrite(head.Data(), 1, head.Size(), m_file->GetStream()) != head.Size()) {
        Abandon();
        return eFILEWRITE;
    }
    // From here m_end follows the length of the file by counting; AddFrame takes chunk offsets
    // from it without asking the stream.
    m_end = kFirstFrameAt;
    return eOK;
}

// Unlike Abandon, this leaves m_failed set, so that AddFrame refuses further frames and a later
// Close still reports the failure. Only the next Open clears it.
void LcOmAviWriter::Fail()
{
    m_failed = 1;
    if (m_file)
        m_file->Abandon();
    m_file.reset();
}

void LcOmAviWriter::Abandon()
{
    if (m_file)
        m_file->Abandon();
    m_file.reset();
    m_index.clear();
}

LcOmAviWriter::Result LcOmAviWriter::AddFrame(const unsigned char *pixels)
{
    if (!pixels || !m_file)
        return eBADPARAM;
    const unsigned char *data = pixels;
    uint32_t size = m_frame_size;
    std::vector<unsigned char> jpeg;
    if (m_handler == kMotionJpeg) {
        // Scales 0 to 10000 down to the encoder's 1 to 100: 7550 becomes 76, and 0 is lifted to 1.
        // A negative quality selects the default.
        const int quality =
            m_quality < 0 ? kDefaultJpegQuality : std::clamp(int(std::lround(m_quality / 100.0)), 1, 100);
        // The height goes before the width here.
        const LcOpImageHeader header(unsigned(m_height), unsigned(m_width), LcOpImageHeader::eRGB);
        std::string error;
        if (!LcOmJpegFile::Encode(header, pixels, quality, &jpeg, &error)) {
            Fail();
            return eCANTCOMPRESS;
        }
        data = jpeg.data();
        size = uint32_t(jpeg.size());
    }
    // RIFF chunks begin at even offsets, so an odd one is followed by a zero byte that its size
    // does not count: a 1001-byte JPEG has size 1001 but moves m_end by 8 + 1001 + 1 = 1010.
    // Bitmap frames are multiples of 4 and need none.
    const uint32_t pad = size & 1u;
    // The frame, and the index entries of every frame and this one, must
    // stay within the limit.
    const uint64_t after = m_end + 8 + size + pad;
    // Tested before anything is written, with room kept for the 8-byte index header and 16 bytes a
    // frame, so that Close can still add the index.
    if (after + 8 + 16 * (m_index.size() + 1) > g_limit.load()) {
        Fail();
        return eFILEWRITE;
    }
    Bytes chunk(8);
    chunk.PutCode(0, m_handler == kMotionJpeg ? "00dc" : "00db");
    chunk.Put32(4, size);
    FILE *stream = m_file->GetStream();
    const unsigned char zero = 0;
    if (std::fwrite(chunk.Data(), 1, 8, stream) != 8 || std::fwrite(data, 1, size, stream) != size ||
        (pad && std::fwrite(&zero, 1, 1, stream) != 1)) {
        Fail();
        return eFILEWRITE;
    }
    // Entered only after the whole chunk is written. Offsets count from the "movi" name, so the
    // first frame has 224 - 220 = 4.
    m_index.push_back({uint32_t(m_end - kMoviAt), size});
    m_largest = std::max(m_largest, size);
    m_end = after;
    return eOK;
}

// Overwrites bytes already in the file and leaves the stream just behind them, no longer at the
// end; nothing may be appended after a call.
int LcOmAviWriter::WriteAt(uint32_t at, const void *bytes, size_t size)
{
    FILE *stream = m_file->GetStream();
    return fseeko(stream, off_t(at), SEEK_SET) == 0 && std::fwrite(bytes, 1, size, stream) == size;
}

LcOmAviWriter::Result LcOmAviWriter::Close()
{
    if (!m_file)
        return m_failed ? eFILEWRITE : eBADPARAM;
    const uint32_t frames = uint32_t(m_index.size());
    // A movie without frames gets an index of its 8-byte header alone.
    Bytes index(8 + 16 * size_t(frames));
    index.PutCode(0, "idx1");
    index.Put32(4, 16 * frames);
    const uint32_t kind = Code(m_handler == kMotionJpeg ? "00dc" : "00db");
    for (uint32_t i = 0; i < frames; ++i) {
        index.Put32(8 + 16 * i, kind);
        index.Put32(12 + 16 * i, 0x10); // a key frame
        index.Put32(16 + 16 * i, m_index[i].offset);
        index.Put32(20 + 16 * i, m_index[i].size);
    }
    const uint64_t total = m_end + index.Size();
    // Readers size their buffer by the largest chunk. JPEG frames vary, so the largest one seen
    // replaces the uncompressed size that Open put in.
    const uint32_t largest = m_handler == kMotionJpeg ? m_largest : m_frame_size;
    const uint64_t perSecond = uint64_t(largest) * uint64_t(m_rate);
    Bytes word(4);
    auto put = [&](uint32_t at, uint32_t value) {
        word.Put32(0, value);
        return WriteAt(at, word.Data(), 4);
    };
    // The index must go first, while the stream still stands behind the last frame; each put then
    // seeks back into the headers. For one 4 × 2 bitmap frame of 24 bytes, m_end is 256, the
    // "movi" size 36, the index 24 bytes, the file 280 and the RIFF size 272.
    const int written = std::fwrite(index.Data(), 1, index.Size(), m_file->GetStream()) == index.Size() &&
                        put(4, uint32_t(total - 8)) &&
                        put(36, uint32_t(std::min<uint64_t>(perSecond, 0xFFFFFFFFu))) && put(48, frames) &&
                        put(60, largest) && put(140, frames) && put(144, largest) &&
                        put(216, uint32_t(m_end - kMoviAt)) && !std::ferror(m_file->GetStream());
    if (!written) {
        Fail();
        return eFILEWRITE;
    }
    // The target is replaced only here, after every write has succeeded. A failed commit sets
    // m_failed, so that calling Close again repeats eFILEWRITE.
    const int committed = m_file->Commit();
    m_file.reset();
    m_index.clear();
    if (!committed) {
        m_failed = 1;
        return eFILEWRITE;
    }
    return eOK;
}
