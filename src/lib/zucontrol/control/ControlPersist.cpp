// The stream form of the control's persisted properties.
#include "control/ControlPersist.h"

#include "base/LcAuTypes.h"

namespace
{
// Turns the properties into a little-endian byte string and back. Write appends the fields in a
// fixed order through the Put functions; Read takes them in that same order through a Reader, so a
// change to one side needs the same change on the other. Any failed check ends the read with its
// error, and the caller's properties are assigned only after the last one.
void PutU16(std::string *out, std::uint16_t v)
{
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8));
}

void PutU32(std::string *out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char((v >> (8 * i)) & 0xFF));
}

// An unset text is written as length 0 and an empty but set one as length 2, its terminator alone,
// which keeps the two apart. For example "ab" gives the type, the length 6, then the units a, b
// and 0: 12 bytes in all.
void PutText(std::string *out, const std::u16string &text, bool set)
{
    PutU16(out, VT_BSTR);
    if (!set) {
        PutU32(out, 0);
        return;
    }
    PutU32(out, std::uint32_t((text.size() + 1) * 2));
    for (char16_t c : text)
        PutU16(out, std::uint16_t(c));
    PutU16(out, 0);
}

// A cursor over the bytes that moves only when a whole value was there to read. It holds a
// reference, so the string must outlive it.
class Reader
{
public:
    explicit Reader(const std::string &bytes) : m_bytes(bytes) {}
    bool U16(std::uint16_t *v)
    {
        if (Left() < 2)
            return false;
        *v = std::uint16_t(Byte(0) | (Byte(1) << 8));
        m_pos += 2;
        return true;
    }
    bool U32(std::uint32_t *v)
    {
        if (Left() < 4)
            return false;
        *v = std::uint32_t(Byte(0)) | (std::uint32_t(Byte(1)) << 8) | (std::uint32_t(Byte(2)) << 16) |
             (std::uint32_t(Byte(3)) << 24);
        m_pos += 4;
        return true;
    }
    // Cannot wrap below zero, because m_pos only advances after a check that enough bytes remain.
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    // The cast stops a byte such as 0xFF from being sign-extended where char is signed.
    unsigned Byte(std::size_t i) const { return static_cast<unsigned char>(m_bytes[m_pos + i]); }
    const std::string &m_bytes;
    std::size_t m_pos = 0;
};

// Sets the outputs only on success; an empty variant and a length of 0 both give an unset text.
ControlPersist::Error ReadText(Reader *r, std::u16string *text, bool *set)
{
    std::uint16_t type;
    if (!r->U16(&type))
        return ControlPersist::eTRUNCATED;
    if (type == VT_EMPTY) {
        text->clear();
        *set = false;
        return ControlPersist::eOK;
    }
    if (type != VT_BSTR)
        return ControlPersist::eBAD_TYPE;
    std::uint32_t bytes;
    if (!r->U32(&bytes))
        return ControlPersist::eTRUNCATED;
    if (bytes == 0) {
        text->clear();
        *set = false;
        return ControlPersist::eOK;
    }
    // The length counts bytes with the terminator, so the largest accepted is 32769 units, or
    // 65538 bytes. The check comes before the reserve, which keeps a damaged length from asking
    // for a huge buffer.
    if (bytes % 2 != 0 || bytes / 2 > ControlPersist::kMaxText + 1)
        return ControlPersist::eBAD_TEXT;
    if (r->Left() < bytes)
        return ControlPersist::eTRUNCATED;
    std::u16string read;
    read.reserve(bytes / 2);
    for (std::uint32_t i = 0; i < bytes / 2; ++i) {
        std::uint16_t unit = 0;
        r->U16(&unit);
        read.push_back(char16_t(unit));
    }
    // The last unit is the terminator, and the only zero.
    if (read.back() != 0)
        return ControlPersist::eBAD_TEXT;
    read.pop_back();
    if (read.find(char16_t(0)) != std::u16string::npos)
        return ControlPersist::eBAD_TEXT;
    *text = read;
    *set = true;
    return ControlPersist::eOK;
}
} // namespace

// With the default properties the result is 38 bytes: 16 for the four words, 4 for the flag and 6
// for each of the three unset texts.
std::string ControlPersist::Write(const Properties &p)
{
    std::string out;
    PutU32(&out, kVersion);
    PutU32(&out, p.data);
    PutU32(&out, std::uint32_t(p.cx));
    PutU32(&out, std::uint32_t(p.cy));
    PutU16(&out, VT_BOOL);
    PutU16(&out, p.showProgress ? std::uint16_t(0xFFFF) : 0);
    PutText(&out, p.state, p.stateSet);
    PutText(&out, p.localisationCode, p.localisationCodeSet);
    PutText(&out, p.src, p.srcSet);
    return out;
}

ControlPersist::Error ControlPersist::Read(const std::string &bytes, Properties *out)
{
    Reader r(bytes);
    // Everything is read into this local copy, so an early return leaves the caller's object as it
    // was.
    Properties p;
    std::uint32_t version, cx, cy;
    if (!r.U32(&version))
        return eTRUNCATED;
    if (version != kVersion)
        return eBAD_VERSION;
    if (!r.U32(&p.data) || !r.U32(&cx) || !r.U32(&cy))
        return eTRUNCATED;
    p.cx = std::int32_t(cx);
    p.cy = std::int32_t(cy);
    std::uint16_t type, flag;
    if (!r.U16(&type))
        return eTRUNCATED;
    if (type != VT_BOOL)
        return eBAD_TYPE;
    if (!r.U16(&flag))
        return eTRUNCATED;
    // Only VARIANT_TRUE is true.
    p.showProgress = flag == 0xFFFF;
    Error e = ReadText(&r, &p.state, &p.stateSet);
    if (e == eOK)
        e = ReadText(&r, &p.localisationCode, &p.localisationCodeSet);
    if (e == eOK)
        e = ReadText(&r, &p.src, &p.srcSet);
    if (e != eOK)
        return e;
    if (r.Left() != 0)
        return eTRAILING_BYTES;
    *out = p;
    return eOK;
}
