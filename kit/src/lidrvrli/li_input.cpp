// The picture file reader: the probe that tells a picture file by its
// records, and the reader that replays the records into a kit image
// through the image-drawing driver "lidrvimg".
//
// Every size, position and count comes from the file: each is checked
// against the target image, the kit's image limits and what is left of
// the file before anything is allocated or drawn. A file that ends inside
// a record is read as far as it goes.
#include "li_state.h"

#include "if_driver.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{

// The most points one polyline record may carry.
constexpr int64_t kMaxPoints = int64_t{1} << 22;

class Reader
{
public:
    explicit Reader(FILE *file) : m_file(file)
    {
        struct stat st;
        m_size = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : INT64_MAX;
    }

    // The next tag, or -1 at the end of the file.
    int Tag() { return std::fgetc(m_file); }
    bool Bytes(void *to, size_t n) { return std::fread(to, 1, n, m_file) == n; }
    bool Int(int32_t *value)
    {
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        *value =
            static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
        return true;
    }
    bool Real(float *value)
    {
        int32_t bits;
        if (!Int(&bits))
            return false;
        std::memcpy(value, &bits, 4);
        return true;
    }
    bool Skip(int64_t n)
    {
        if (n < 0 || n > Left())
            return false;
        return fseeko(m_file, static_cast<off_t>(n), SEEK_CUR) == 0;
    }
    bool Text()
    {
        const int length = std::fgetc(m_file);
        return length >= 0 && Skip(length);
    }
    bool Line()
    {
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            if (c == '\n')
                return true;
        return false;
    }
    // Bytes left in the file (unbounded for a stream of unknown size).
    int64_t Left() const
    {
        const off_t at = ftello(m_file);
        return m_size == INT64_MAX || at < 0 ? INT64_MAX : m_size - at;
    }

private:
    FILE *m_file;
    int64_t m_size;
};

// Skips the payload of a record the probe and the reader do not act on;
// false at the end of the file or for a record that cannot be skipped.
bool SkipRecord(Reader &r, int tag)
{
    switch (tag) {
    case kRliScale:
    case kRliSkip8:
    case kRliSize:
    case kRliSizeB:
    case kRliSizeC:
        return r.Skip(8);
    case kRliSkip0:
    case kRliClear:
    case kRliSkip18:
    case kRliDraw28:
        return true;
    case kRliColour:
    case kRliBackground:
        return r.Skip(3);
    case kRliDraw9:
        return r.Skip(11);
    case kRliSkip19:
        return r.Skip(19);
    case kRliLine:
    case kRliDraw12:
        return r.Skip(16);
    case kRliInteger:
        return r.Skip(4);
    case kRliComment:
        return r.Line();
    case kRliSignature:
        return r.Text() && r.Skip(4);
    case kRliPoints16: {
        int32_t n;
        return r.Int(&n) && r.Skip(int64_t{n} * 11);
    }
    default:
        if (tag >= 13 && tag <= 15) {
            int32_t n;
            return r.Int(&n) && r.Skip(int64_t{n} * 8);
        }
        if (tag >= kRliProgram && tag <= kRliText27)
            return r.Text();
        return false;
    }
}

bool IsDrawing(int tag)
{
    return tag == kRliDraw9 || (tag >= kRliLine && tag <= kRliBlock) || tag == kRliDraw28 ||
           tag == kRliPrimitive;
}

// One replay of a file into the image through the drawing driver.
class Replay
{
public:
    Replay(Reader &r, _LtDriver *drawing, LtImage image) : m_r(r), m_drawing(drawing), m_image(image) {}

    // 0 at the end of the file, else the status that stopped the replay.
    LtStatus Run()
    {
        for (int tag; (tag = m_r.Tag()) != EOF;) {
            if (tag >= kRliFirstInvalid)
                return kRliFailed;
            bool more = true;
            LtStatus status = 0;
            switch (tag) {
            case kRliColour:
            case kRliBackground: {
                unsigned char rgb[3];
                more = m_r.Bytes(rgb, 3);
                if (more)
                    tag == kRliColour ? LiDriverColourRGBNat8(m_drawing, rgb)
                                      : LiDriverBGColourRGBNat8(m_drawing, rgb);
                break;
            }
            case kRliClear:
                LiDriverClear(m_drawing);
                break;
            case kRliLine: {
                int32_t p[4];
                more = m_r.Int(&p[0]) && m_r.Int(&p[1]) && m_r.Int(&p[2]) && m_r.Int(&p[3]);
                if (more)
                    LiDriverLine2(m_drawing, p, p + 2);
                break;
            }
            case kRliBlock:
                status = Block(&more);
                break;
            case kRliPrimitive:
                status = Primitive(&more);
                break;
            default:
                more = SkipRecord(m_r, tag);
                break;
            }
            if (status)
                return status;
            if (!more)
                return 0;
        }
        return 0;
    }

private:
    void BeginFrame()
    {
        LiDriverImageBegin(m_drawing, 0, static_cast<LtInt32>(m_image->width) - 1, 0,
                           static_cast<LtInt32>(m_image->height) - 1);
    }

    // A pixel block; *more is false when the file ended inside it.
    LtStatus Block(bool *more)
    {
        int32_t x, y, w;
        if (!m_r.Int(&x) || !m_r.Int(&y) || !m_r.Int(&w)) {
            *more = false;
            return 0;
        }
        const int64_t width = m_image->width, height = m_image->height;
        if (w <= 0 || x < 0 || y < 0 || int64_t{x} + w > width || y >= height)
            return kRliFailed;
        if (m_row.size() != size_t(w) * 3 + 3) {
            try {
                m_row.assign(size_t(w) * 3 + 3, 0);
            } catch (const std::bad_alloc &) {
                return kRliNoRowMemory;
            }
        }
        LiDriverImageEnd(m_drawing);
        LiDriverImageBegin(m_drawing, x, x + w - 1, y, static_cast<LtInt32>(height) - 1);
        int64_t row = y;
        int32_t filled = 0;
        unsigned char run[4];
        while (true) {
            if (!m_r.Bytes(run, 4)) {
                *more = false;
                break;
            }
            if (run[0] == 0 || filled + int32_t{run[0]} > w)
                break;
            for (int k = 0; k < run[0]; ++k)
                std::memcpy(&m_row[size_t(filled + k) * 3], run + 1, 3);
            filled += run[0];
            if (filled == w) {
                // Rows below the image are read and left out.
                if (row < height)
                    LiDriverScanRGBNat8(m_drawing, static_cast<LtInt32>(row), m_row.data());
                ++row;
                filled = 0;
            }
        }
        LiDriverImageEnd(m_drawing);
        BeginFrame();
        return 0;
    }

    LtStatus Primitive(bool *more)
    {
        int32_t flags, count;
        if (!m_r.Int(&flags) || !m_r.Int(&count)) {
            *more = false;
            return 0;
        }
        const uint32_t kind = static_cast<uint32_t>(flags) & kRliKindMask;
        if (kind & kRliCircle || kind & kRliEllipse) {
            int32_t values[4] = {};
            const int n = kind & kRliCircle ? 3 : 4;
            for (int i = 0; i < n; ++i)
                if (!m_r.Int(&values[i])) {
                    *more = false;
                    return 0;
                }
            return LiDriverImagePrimitive(m_drawing, static_cast<LtNat32>(flags), static_cast<LtNat32>(count),
                                          reinterpret_cast<const LtDriverPointList *>(values));
        }
        if (kind & kRliArc) {
            double values[6];
            for (double &v : values) {
                float f;
                if (!m_r.Real(&f)) {
                    *more = false;
                    return 0;
                }
                v = f;
            }
            return LiDriverImagePrimitive(m_drawing, static_cast<LtNat32>(flags), static_cast<LtNat32>(count),
                                          reinterpret_cast<const LtDriverPointList *>(values));
        }
        if (!(kind & kRliPolyline))
            return kRliUnknownKind;
        if (count < 0 || count > kMaxPoints)
            return kRliFailed;
        // A count the rest of the file cannot hold ends the file here.
        if (int64_t{count} * 8 > m_r.Left()) {
            *more = false;
            return 0;
        }
        std::vector<LtInt32> points;
        std::vector<LtInt32 *> list;
        try {
            points.resize(size_t(count) * 2);
            list.resize(size_t(count));
        } catch (const std::bad_alloc &) {
            return kRliNoMemory;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (!m_r.Int(&points[size_t(i) * 2]) || !m_r.Int(&points[size_t(i) * 2 + 1])) {
                *more = false;
                return 0;
            }
            list[size_t(i)] = &points[size_t(i) * 2];
        }
        LtDriverPointList data{list.data(), nullptr};
        return LiDriverImagePrimitive(m_drawing, static_cast<LtNat32>(flags), static_cast<LtNat32>(count),
                                      &data);
    }

    Reader &m_r;
    _LtDriver *m_drawing;
    LtImage m_image;
    std::vector<unsigned char> m_row;
};

} // namespace

LtStatus RlRliInputTest(LtImage image)
{
    if (!image || !image->file)
        return kRliFailed;
    std::rewind(image->file);
    Reader r(image->file);
    bool sized = false;
    for (int tag; (tag = r.Tag()) != EOF;) {
        if (tag >= kRliFirstInvalid)
            return kRliFailed;
        if (IsDrawing(tag))
            return sized ? 0 : kRliFailed;
        if (tag == kRliSize || tag == kRliSizeB || tag == kRliSizeC) {
            int32_t width, height;
            if (!r.Int(&width) || !r.Int(&height))
                break;
            if (!RlImageSizeAllowed(width, height))
                return kRliFailed;
            image->width = static_cast<LtNat32>(width);
            image->height = static_cast<LtNat32>(height);
            sized = true;
            continue;
        }
        if (!SkipRecord(r, tag))
            break;
    }
    return kRliFailed;
}

LtStatus RlRliInputData(LtImage image)
{
    if (!image || !image->file || !image->data || !image->width || !image->height)
        return kRliFailed;
    std::rewind(image->file);
    _LtDriver *drawing = LiDriverFindFromName("lidrvimg");
    if (!drawing)
        return kRliFailed;
    LiDriverDisplayBegin(drawing);
    LtData clear{};
    // The clear control is the kit's: on, every image begin of the replay
    // would clear what the records before it drew.
    const bool saved = LiControlGet(kLiControlDriverClear, &clear) == 0;
    LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(kLiControlDriverClear, &off);
    LtData pointer = RlDataPointer(image);
    LiDriverSetControl(drawing, kLiControlDriverImage, &pointer);
    LiDriverImageBegin(drawing, 0, static_cast<LtInt32>(image->width) - 1, 0,
                       static_cast<LtInt32>(image->height) - 1);
    Reader r(image->file);
    const LtStatus status = Replay(r, drawing, image).Run();
    LiDriverImageEnd(drawing);
    LiDriverDisplayEnd(drawing);
    if (saved)
        LiControlSet(kLiControlDriverClear, &clear);
    return status;
}
