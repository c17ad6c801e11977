// The extended-pixel driver's pages: the colour page opens the file with
// the header, its directory and data block; rows are written where the
// file position is when they arrive and each records its own place; the
// depth and material pages are appended when their channels end, each
// linked from the page before. Every value is written little-endian
// whatever the machine's order.
#include "ep_state.h"

#include "limemman.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace
{

constexpr LtStatus kFailed = 2;
constexpr LtStatus kNoColourPage = 0x20000082;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtStatus kBadChannel = 256;
// Sizes the format stores in 16 bits, offsets in 32.
constexpr LtNat32 kMaxSide = 65535;
// Tell answers one more than this when the position cannot be read, so the same range checks catch
// both a full file and a failed ftell.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;
constexpr LtNat32 kWideLegend = 256;
constexpr size_t kLongName = 255;
// snprintf cuts the software text to 132 characters and a terminator.
constexpr size_t kSoftwareSize = 133;
constexpr double kSoftwareVersion = 1177075.45;
constexpr const char kVersionText[] = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";

// Little-endian bytes of a page being written; appended to the file at
// once by Flush, so a failed write shows in the status.
class Bytes
{
public:
    // Only the low 16 bits are kept, low byte first: 0x1234 becomes 34 12.
    void U16(uint32_t v)
    {
        m_bytes.push_back(static_cast<unsigned char>(v));
        m_bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // The double's bits are copied out as an integer and written low half first, so the result
    // does not depend on the machine's byte order.
    void F64(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    // The terminator is written too, which is why directory counts for texts are the size plus
    // one.
    void Text(const std::string &s)
    {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        m_bytes.push_back(0);
    }
    void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    void Byte(unsigned char v) { m_bytes.push_back(v); }
    void Raw(const unsigned char *p, size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }
    // A directory entry: tag, type, count, value or offset.
    void Entry(uint32_t tag, uint32_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        // A single 16-bit value sits in the first half of the four-byte field and zeros fill the
        // rest. Three of them do not fit, so their entry holds an offset instead. Both branches
        // write four bytes, which keeps each entry at 12.
        if (type == 3 && count == 1) {
            U16(value);
            U16(0);
        } else {
            U32(value);
        }
    }
    size_t Size() const { return m_bytes.size(); }
    LtStatus Flush(FILE *file)
    {
        if (m_bytes.empty())
            return 0;
        const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size();
        // The buffer is emptied even after a failed write, so the same bytes are not sent twice.
        m_bytes.clear();
        return ok ? 0 : kFailed;
    }

private:
    std::vector<unsigned char> m_bytes;
};

uint64_t Tell(FILE *file)
{
    const long at = std::ftell(file);
    return at < 0 ? kMaxOffset + 1 : static_cast<uint64_t>(at);
}

LtStatus SeekEnd(FILE *file)
{
    return std::fseek(file, 0, SEEK_END) == 0 ? 0 : kFailed;
}

// Writes a 32-bit value at a place in the file and comes back.
LtStatus Patch(FILE *file, uint64_t at, uint32_t value)
{
    // The old position is restored even when the write fails, because the caller goes on writing
    // from there.
    const long back = std::ftell(file);
    Bytes b;
    b.U32(value);
    LtStatus status = std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 ? b.Flush(file) : kFailed;
    if (back < 0 || std::fseek(file, back, SEEK_SET) != 0)
        status |= kFailed;
    return status;
}

// Fills in the two arrays that the page reserved as zeros. MakeStrips must have set their places
// and the page must already be in the file. The counts are tried even if the offsets fail, and the
// file position is restored at the end.
LtStatus WriteStrips(FILE *file, const RlEpxStrips &strips)
{
    const long back = std::ftell(file);
    LtStatus status = 0;
    Bytes offsets, counts;
    for (uint32_t v : strips.offsets)
        offsets.U32(v);
    for (uint32_t v : strips.counts)
        counts.U32(v);
    status |=
        std::fseek(file, static_cast<long>(strips.offsetsAt), SEEK_SET) == 0 ? offsets.Flush(file) : kFailed;
    status |=
        std::fseek(file, static_cast<long>(strips.countsAt), SEEK_SET) == 0 ? counts.Flush(file) : kFailed;
    if (back < 0 || std::fseek(file, back, SEEK_SET) != 0)
        status |= kFailed;
    return status;
}

std::string Title()
{
    LtData value{};
    // A missing, non-string or empty title all give an empty string, and OpenColour then leaves
    // the title entry out.
    if (LiControlGet(kLiControlDriverTitle, &value) == 0 && value.type == LtTypeString && value.value.str &&
        *value.value.str)
        return value.value.str;
    return {};
}

std::string Environment(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v ? v : "";
}

std::string Software()
{
    char text[kSoftwareSize];
    // The number in the C locale whatever the process's is.
    const long whole = static_cast<long>(kSoftwareVersion);
    // The version is split into two integers because a printed double would take the locale's
    // decimal point. For 1177075.45 the whole part is 1177075, and the rest times 100 plus 0.5
    // truncates to 45.
    const long cents = static_cast<long>((kSoftwareVersion - double(whole)) * 100 + 0.5);
    const std::string arch = Environment("LI_ARCH");
    std::snprintf(text, sizeof text, "lidrvepx: Ver. %ld.%02ld :: %s/%s", whole, cents,
                  arch.empty() ? kVersionText : arch.c_str(), "dud_");
    return text;
}

std::string DateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0. The text is 19 characters, such as 2001:02:03
    // 04:05:06, and with its terminator makes the 20 that entry 306 declares.
    std::snprintf(text, sizeof text, "%4.4d:%2.2d:%2.2d %2.2d:%2.2d:%2.2d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(text, 19);
}

// Lays the counts directly after the offsets, four bytes a row: with 100 rows and offsets at 1000,
// the counts start at 1400. Both arrays are reset to zero, so a caller that needs recorded rows
// must copy them first.
void MakeStrips(RlEpxStrips &strips, LtNat32 height, uint64_t offsetsAt)
{
    strips.made = true;
    strips.offsetsAt = offsetsAt;
    strips.countsAt = offsetsAt + 4 * uint64_t{height};
    strips.offsets.assign(height, 0);
    strips.counts.assign(height, 0);
}

// The header, the colour directory and its data block (File layout).
LtStatus OpenColour(RlEpxState *s, const RlEpxChannel &c)
{
    FILE *file = s->file;
    const std::string title = Title(), user = Environment("USER"), software = Software(), date = DateTime();
    const uint32_t h = c.height;
    // The count must equal the Entry calls below: 19, less one for a missing user and one for a
    // missing title. All later places follow from it. With neither text, 100 rows and a software
    // text of 60 characters, n is 17, d 218, a 224, r 1024, and t and block are both 1121.
    const uint32_t n = 19 - (user.empty() ? 1 : 0) - (title.empty() ? 1 : 0);
    // The data starts after the 8-byte header, the 2-byte entry count, 12 bytes an entry and the
    // 4-byte next-page offset.
    const uint64_t d = 12 * uint64_t{n} + 14;
    const uint64_t a = d + 6 + (title.empty() ? 0 : title.size() + 1);
    const uint64_t r = a + 8 * uint64_t{h};
    // Between r and t lie two 8-byte fractions, the software text with its terminator and the
    // 20-byte date.
    const uint64_t t = r + software.size() + 37;
    const uint64_t block = t + (user.empty() ? 0 : user.size() + 1);
    // The data block and every row must fit 32-bit offsets.
    if (block + 8 + 3 * uint64_t{c.width} * h > kMaxOffset)
        return kFailed;
    Bytes b;
    // The TIFF header: the little-endian mark, the number 42 and the offset of the first
    // directory, which follows at once.
    b.U16(0x4949);
    b.U16(42);
    b.U32(8);
    b.U16(n);
    b.Entry(254, 4, 1, 0);
    b.Entry(256, 4, 1, c.width);
    b.Entry(257, 4, 1, h);
    b.Entry(258, 3, 3, uint32_t(d));
    b.Entry(259, 3, 1, 1);
    b.Entry(262, 3, 1, 2);
    if (!title.empty())
        b.Entry(270, 2, uint32_t(title.size() + 1), uint32_t(d + 6));
    b.Entry(273, 4, h, uint32_t(a));
    b.Entry(277, 3, 1, 3);
    b.Entry(278, 4, 1, 1);
    b.Entry(279, 4, h, uint32_t(a + 4 * uint64_t{h}));
    b.Entry(282, 5, 1, uint32_t(r));
    b.Entry(283, 5, 1, uint32_t(r + 8));
    b.Entry(284, 3, 1, 1);
    b.Entry(296, 3, 1, 1);
    b.Entry(305, 2, uint32_t(software.size() + 1), uint32_t(r + 16));
    b.Entry(306, 2, 20, uint32_t(r + software.size() + 17));
    if (!user.empty())
        b.Entry(315, 2, uint32_t(user.size() + 1), uint32_t(t));
    b.Entry(RL_EPX_CHANNEL_TAG, 4, 1, uint32_t(block));
    // This buffer is written at the start of the file, so a position in it is also a file offset.
    s->nextPageAt = b.Size();
    // Zero ends the chain of pages until ClosePage patches in the place of the next one. From here
    // on the bytes must follow the order in which d, a, r, t and block were computed.
    b.U32(0);
    b.U16(8);
    b.U16(8);
    b.U16(8);
    if (!title.empty())
        b.Text(title);
    // Room for the strip arrays; WriteStrips fills it when the channel ends.
    b.Zeros(8 * size_t{h});
    // Two fractions of 1/1, the values of entries 282 and 283.
    for (int i = 0; i < 4; ++i)
        b.U32(1);
    b.Text(software);
    b.Text(date);
    if (!user.empty())
        b.Text(user);
    b.U32(RL_EPX_COLOUR);
    b.U16(1);
    b.U16(0);
    MakeStrips(s->strips[RL_EPX_COLOUR], h, a);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return kFailed;
    return b.Flush(file);
}

// Appends a depth or material page's directory and data at the end of the
// file, linked from the page before; the material page's legend follows.
LtStatus ClosePage(RlEpxState *s, RlEpxChannel &c)
{
    FILE *file = s->file;
    // The page goes after everything written so far, its own rows included, and every offset in it
    // is counted from p.
    LtStatus status = SeekEnd(file);
    const uint64_t p = Tell(file);
    RlEpxStrips &strips = s->strips[c.format];
    const uint32_t h = c.height;
    // 162 is the 2-byte count, 13 entries of 12 bytes and the 4-byte next-page offset. Adding or
    // removing an entry changes it.
    const uint64_t d = p + 162;
    // The list is read here and not when the channel begins, so the caller must keep it alive
    // until the channel ends.
    std::vector<const RlEpxLegendEntry *> legend;
    if (c.format == RL_EPX_MATERIAL)
        for (auto *e = static_cast<const RlEpxLegendEntry *>(c.descriptor.extra); e; e = e->next)
            legend.push_back(e);
    uint64_t legendBytes = 0;
    // The 10 bytes besides the name are the next offset (4), the number (2), three colour bytes
    // and the name's terminator.
    for (const RlEpxLegendEntry *e : legend)
        legendBytes += 10 + (e->name ? std::strlen(e->name) : 0);
    // This check comes before the patch, so a page refused for its size does not change the link
    // in the page before.
    if (d + 8 * uint64_t{h} + 16 + 8 + 204 + legendBytes > kMaxOffset)
        return status | kFailed;
    // Patch returns to the end of the file, where the page has to land for its offsets to hold.
    if (s->nextPageAt)
        status |= Patch(file, s->nextPageAt, uint32_t(p));
    Bytes b;
    b.U16(13);
    b.Entry(256, 4, 1, c.width);
    b.Entry(257, 4, 1, h);
    b.Entry(258, 3, 1, c.format == RL_EPX_DEPTH ? 32 : s->sampleWidth);
    b.Entry(259, 3, 1, 1);
    b.Entry(273, 4, h, uint32_t(d));
    b.Entry(274, 3, 1, 1);
    b.Entry(277, 3, 1, 1);
    b.Entry(278, 4, 1, 1);
    b.Entry(279, 4, h, uint32_t(d + 4 * uint64_t{h}));
    b.Entry(282, 5, 1, uint32_t(d + 8 * uint64_t{h}));
    b.Entry(283, 5, 1, uint32_t(d + 8 * uint64_t{h} + 8));
    b.Entry(296, 3, 1, 1);
    b.Entry(RL_EPX_CHANNEL_TAG, 4, 1, uint32_t(d + 8 * uint64_t{h} + 16));
    // Taken just before the zero word is added, so it is that word's place in the file: p + 158.
    const uint64_t next = p + b.Size();
    b.U32(0);
    b.Zeros(8 * size_t{h});
    for (int i = 0; i < 4; ++i)
        b.U32(1);
    b.U32(c.format);
    b.U16(1);
    b.U16(0);
    // Rows written before this page's directory recorded their places; the
    // arrays lie in this page.
    const std::vector<uint32_t> offsets = strips.offsets, counts = strips.counts;
    MakeStrips(strips, h, d);
    for (size_t i = 0; i < offsets.size() && i < h; ++i) {
        strips.offsets[i] = offsets[i];
        strips.counts[i] = counts[i];
    }
    if (c.format == RL_EPX_DEPTH) {
        // Without a view record the page still gets the full block, filled with zeros.
        RlEpxViewRecord view{};
        if (c.descriptor.extra)
            std::memcpy(&view, c.descriptor.extra, sizeof view);
        b.U32(0);
        // A perspective value other than 1 is stored as 0.
        b.U32(view.perspective == 1 ? 1 : 0);
        for (const auto &v : view.vectors)
            for (double x : v)
                b.F64(x);
        for (double x : view.range)
            b.F64(x);
        b.U32(view.last);
    } else {
        b.U32(uint32_t(legend.size()));
        // The size already includes the count just written; the 4 skips this offset word itself,
        // so it points at the first entry. An empty legend stores 0.
        b.U32(legend.empty() ? 0 : uint32_t(p + b.Size() + 4));
        for (size_t i = 0; i < legend.size(); ++i) {
            const RlEpxLegendEntry *e = legend[i];
            const std::string name = e->name ? e->name : "";
            // A longer name marks the status, yet the entry is written in full so that the offsets
            // of the entries after it stay right.
            if (name.size() > kLongName)
                status |= 18;
            // An entry at 5000 with a 5-letter name puts the next one at 5015. The last entry
            // stores 0 to end the list.
            const uint64_t following = p + b.Size() + 10 + name.size();
            b.U32(i + 1 < legend.size() ? uint32_t(following) : 0);
            b.U16(e->number);
            b.Byte(e->red);
            b.Byte(e->green);
            b.Byte(e->blue);
            b.Text(name);
        }
    }
    // The page must be in the file before WriteStrips goes back into its reserved arrays.
    // nextPageAt then moves to this page, so the next one closed is linked from here.
    status |= b.Flush(file);
    s->nextPageAt = next;
    status |= WriteStrips(file, strips);
    return status;
}

} // namespace

LtStatus RlEpxImageBeginExt(const LtDriverExtDescriptor *descriptor, void *reference)
{
    RlEpxState *s = RlEpxStateGet();
    // The format later picks an element of the state's strips, so larger values are turned away
    // before a channel is made. The caller's reference is not written in this case.
    if (!reference || !descriptor || descriptor->format > RL_EPX_MATERIAL || !s)
        return kBadChannel;
    auto **out = static_cast<RlEpxChannel **>(reference);
    auto *c = new (std::nothrow) RlEpxChannel;
    *out = c;
    if (!c)
        return kNoMemory;
    c->format = descriptor->format;
    // This copies the descriptor but not what extra points to; ClosePage still reads that through
    // the caller's pointer.
    c->descriptor = *descriptor;
    // Problems of the opening show as failures of the rows and the close.
    const int64_t width = int64_t{descriptor->x1} - descriptor->x0 + 1;
    const int64_t height = int64_t{descriptor->y1} - descriptor->y0 + 1;
    if (!s->file || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        // The channel exists all the same, so the caller still has to end it, which frees it.
        c->broken = true;
        return 0;
    }
    c->width = LtNat32(width);
    c->height = LtNat32(height);
    c->firstRow = descriptor->y0;
    switch (c->format) {
    case RL_EPX_COLOUR:
        // The page flags are 1 for colour, 2 for depth and 4 for material with a legend;
        // RlEpxImageEndExt tests them.
        s->pageFlags |= 1;
        if (OpenColour(s, *c) != 0)
            c->broken = true;
        break;
    case RL_EPX_DEPTH:
        s->pageFlags |= 2;
        break;
    default: {
        size_t entries = 0;
        LtNat32 largest = 0;
        for (auto *e = static_cast<const RlEpxLegendEntry *>(descriptor->extra); e; e = e->next) {
            ++entries;
            largest = std::max<LtNat32>(largest, e->number);
        }
        // Material numbers run from 1 to the entry count (0 is no
        // material), so 256 entries and more take 16-bit samples, as the
        // output channel writes them; so does any number a byte cannot hold.
        s->sampleWidth = entries >= kWideLegend || largest >= kWideLegend ? 16 : 8;
        // A material channel with an empty legend leaves the flag unset, so its end writes no page
        // and answers kNoColourPage.
        if (entries)
            s->pageFlags |= 4;
    }
    }
    RlEpxStrips &strips = s->strips[c->format];
    // OpenColour has already made the colour arrays. The other pages have no place in the file
    // yet, so their arrays only collect rows until ClosePage.
    if (!strips.made) {
        strips.offsets.assign(c->height, 0);
        strips.counts.assign(c->height, 0);
    }
    return 0;
}

LtStatus RlEpxImageExt(void *channel, LtInt32, LtInt32 y, LtNat32 width, LtNat32 rows, const void *pixels)
{
    auto *c = static_cast<RlEpxChannel *>(channel);
    RlEpxState *s = RlEpxStateGet();
    if (!c)
        return 0;
    if (!s || c->broken || !s->file || !pixels)
        return kFailed;
    // Each row is one strip, so it must span the whole page width.
    if (width != c->width || (c->format != RL_EPX_MATERIAL && rows != 1))
        return kFailed;
    const int64_t row = int64_t{y} - c->firstRow;
    if (row < 0 || row >= int64_t{c->height})
        return kFailed;
    // For a width of 100 this gives 300 bytes of colour, 400 of depth, and 100 or 200 of material.
    const uint64_t unit = c->format == RL_EPX_COLOUR ? 3 : c->format == RL_EPX_DEPTH ? 4 : s->sampleWidth / 8;
    const uint64_t bytes = unit * width;
    // Each row is appended, so rows may come in any order and channels may alternate. A row sent
    // twice is written twice, and the arrays keep the later place.
    LtStatus status = SeekEnd(s->file);
    const uint64_t at = Tell(s->file);
    if (at + bytes > kMaxOffset)
        return kFailed;
    RlEpxStrips &strips = s->strips[c->format];
    if (strips.offsets.size() < c->height) {
        strips.offsets.resize(c->height, 0);
        strips.counts.resize(c->height, 0);
    }
    strips.offsets[size_t(row)] = uint32_t(at);
    strips.counts[size_t(row)] = uint32_t(bytes);
    Bytes b;
    const auto *p = static_cast<const unsigned char *>(pixels);
    if (c->format == RL_EPX_DEPTH) {
        for (LtNat32 i = 0; i < width; ++i) {
            uint32_t v;
            // memcpy lets the caller's pixels lie at any alignment; U32 then puts them in
            // little-endian order.
            std::memcpy(&v, p + 4 * size_t{i}, 4);
            b.U32(v);
        }
    } else if (c->format == RL_EPX_MATERIAL && s->sampleWidth == 16) {
        for (LtNat32 i = 0; i < width; ++i) {
            uint16_t v;
            std::memcpy(&v, p + 2 * size_t{i}, 2);
            b.U16(v);
        }
    } else {
        b.Raw(p, bytes);
    }
    return status | b.Flush(s->file);
}

LtStatus RlEpxImageEndExt(void *channel)
{
    auto *c = static_cast<RlEpxChannel *>(channel);
    RlEpxState *s = RlEpxStateGet();
    if (!c)
        return 0;
    // The colour flag is set once a colour channel has begun with a file and a usable size.
    LtStatus status = s && (s->pageFlags & 1) ? 0 : kNoColourPage;
    if (s && !c->broken && s->file) {
        switch (c->format) {
        case RL_EPX_COLOUR:
            // The colour directory is already in the file, so only its strip arrays remain to be
            // filled in.
            status |= WriteStrips(s->file, s->strips[RL_EPX_COLOUR]);
            break;
        case RL_EPX_DEPTH:
            status |= (s->pageFlags & 2) ? ClosePage(s, *c) : kNoColourPage;
            break;
        default:
            status |= (s->pageFlags & 4) ? ClosePage(s, *c) : kNoColourPage;
        }
        std::fflush(s->file);
    } else if (c->broken) {
        status |= kFailed;
    }
    // Every channel that is not null is freed here, whatever the status, so the pointer must not
    // be used again.
    delete c;
    return status;
}
