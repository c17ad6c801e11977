#pragma once
// LcOmAviWriter: an AVI 1.0 movie of one video stream written frame by
// frame - the RIFF form "AVI " with its header list (main header, one stream
// header "vids" and a 40-byte bitmap information header as the stream's
// format), the frames in the "movi" list and the "idx1" index, every value
// little-endian.
//
// Frames come as the off-screen viewer's bitmaps: 24-bit blue, green, red
// rows, the bottom row first, each padded to a multiple of 4 bytes. They are
// stored as they are ("00db" chunks, no compression, the stream without a
// handler) or, with the Motion-JPEG codec, each compressed to a baseline
// JPEG image ("00dc" chunks, handler and compression "MJPG").
//
// The movie goes to a temporary file beside the target (LcUChunkFileReplace)
// and replaces the target only at Close, when the header and the index are
// complete and every frame was written; a writer closed after a failure, or
// destroyed open, leaves an existing file as it was and no temporary behind.
// Answers are the platform's AVI result codes, 0 for success.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LcUChunkFileReplace;

class LcOmAviWriter
{
public:
    // Result codes, as the platform's AVI services number them.
    enum Result : uint32_t
    {
        eOK = 0,
        eUNSUPPORTED = 0x80044065,
        eBADFORMAT = 0x80044066,
        eINTERNAL = 0x80044068,
        eBADFLAGS = 0x80044069,
        eBADPARAM = 0x8004406A,
        eFILEWRITE = 0x8004406E,
        eFILEOPEN = 0x8004406F,
        eCOMPRESSOR = 0x80044070,
        eNOCOMPRESSOR = 0x80044071,
        eCANTCOMPRESS = 0x80044075,
        eERROR = 0x800440C7
    };
    // The codecs there are: none, and Motion-JPEG.
    static constexpr uint32_t kNoHandler = 0;
    static constexpr uint32_t kMotionJpeg = 0x47504A4D; // "MJPG"
    // An AVI 1.0 file's offsets and sizes are 32-bit words that readers take
    // as signed: a movie stays below 2 GiB.
    static constexpr uint64_t kSizeLimit = 0x7FFFFFFFull;
    // Bytes before the first frame's chunk; the "movi" list's name is at
    // kMoviAt, and index offsets count from there.
    static constexpr uint32_t kMoviAt = 220;
    static constexpr uint32_t kFirstFrameAt = 224;

    LcOmAviWriter();
    ~LcOmAviWriter();
    LcOmAviWriter(const LcOmAviWriter &) = delete;
    LcOmAviWriter &operator=(const LcOmAviWriter &) = delete;

    // The stride of a frame's rows: width × 3 rounded up to a multiple of 4.
    static uint32_t RowBytes(int width);

    // Starts a movie of width × height frames at framesPerSecond into path
    // (UTF-8), with handler kNoHandler or kMotionJpeg (any other:
    // eNOCOMPRESSOR) and, for Motion-JPEG, quality 0 to 10000 (-1: the
    // codec's default). eBADFORMAT for sides below 1 or a frame that cannot
    // be stored, eBADPARAM for a rate below 1, eFILEOPEN when the file
    // cannot be made. A movie already begun is abandoned first.
    Result Open(const char *path, int width, int height, int framesPerSecond, uint32_t handler, int quality);
    // Appends one frame of RowBytes(width) × height bytes as a key frame.
    // eBADPARAM without pixels or when not open; eCANTCOMPRESS when the
    // codec refuses it, eFILEWRITE when it cannot be written or the movie
    // would pass the size limit - then the movie is abandoned.
    Result AddFrame(const unsigned char *pixels);
    // Writes the index, completes the headers and puts the movie in place;
    // eFILEWRITE when that fails (nothing replaced) or when a frame failed
    // before; eBADPARAM when nothing was open.
    Result Close();
    // Drops the movie: the target stays as it was.
    void Abandon();

    int IsOpen() const { return m_file != nullptr; }
    int IsFailed() const { return m_failed; }
    int GetFrameCount() const { return int(m_index.size()); }
    uint32_t GetFrameSize() const { return m_frame_size; }
    // The temporary file of the open movie; empty when none.
    std::string GetTempPath() const;
    // A lower limit than kSizeLimit, for a test of the limit without
    // writing gigabytes; 0 restores kSizeLimit.
    static void SetSizeLimitForTesting(uint64_t limit);

private:
    struct Entry
    {
        uint32_t offset, size;
    };
    int WriteAt(uint32_t at, const void *bytes, size_t size);
    void Fail();

    std::unique_ptr<LcUChunkFileReplace> m_file;
    int m_width = 0, m_height = 0, m_rate = 0;
    uint32_t m_handler = kNoHandler;
    int m_quality = -1;
    uint32_t m_frame_size = 0;
    uint32_t m_largest = 0;
    uint64_t m_end = 0;
    std::vector<Entry> m_index;
    int m_failed = 0;
};
