#include "LcDataSource.h"

#include "LcPager.h"

#include <cstring>

namespace
{

constexpr LtNat32 kObjectBuckets = 1999;
// A text read from a binary source is refused beyond this length.
constexpr LtNat32 kMaxTextLength = 0x1000000;
// Blank bytes a text archive may open with before its first markup; the
// writer puts none there, so a long run of blanks is not taken for one.
constexpr LtNat32 kMaxLeadingBlanks = 4096;

} // namespace

LcDataSource::LcDataSource(int textForm) : m_text(textForm)
{
    m_pager = new LcPager(this);
    m_objects = LiHashTableCreate(kObjectBuckets);
    m_objectBuckets = kObjectBuckets;
}

LcDataSource::~LcDataSource()
{
    delete m_pager;
    if (m_objects)
        LiHashTableDestroy(m_objects);
}

void LcDataSource::Release()
{
    if (--m_references == 0)
        delete this;
}

LtStatus LcDataSource::ResetBase()
{
    m_tested = false;
    m_headerRead = false;
    LtStatus status = m_pager ? m_pager->Reset() : 0;
    if (m_objects)
        LiHashTableReset(&m_objects, kObjectBuckets);
    m_objectStores = 0;
    m_objectCounter = 1;
    return status;
}

// A kit hash table keeps the bucket count it was made with, and an archive
// numbers one shared record per mesh entity: a table of fixed size would
// make reading a large mesh quadratic. Once the records stored outnumber the
// buckets twice over, the records move to a table of twice the buckets; a
// table that cannot be made leaves the old one in use.
LtStatus LcDataSource::StoreObject(LtNat32 number, void *value)
{
    if (!m_objects)
        return 0x20000006;
    // A withdrawal overwrites a record filed before (or files a null one),
    // so it neither counts nor grows the table: the records withdrawn when
    // a reader stops would otherwise move them all once more.
    if (value && m_objectStores >= 2 * uint64_t{m_objectBuckets} && m_objectBuckets < 0x40000000u) {
        const LtNat32 buckets = 2 * m_objectBuckets;
        if (RlHashTable *fresh = LiHashTableCreate(buckets)) {
            LtNat32 key;
            void *data;
            uint64_t moved = 0;
            bool whole = true;
            for (int more = LiHashTableGetFirst(m_objects, &key, &data); more && whole;
                 more = LiHashTableGetNext(m_objects, &key, &data)) {
                whole = LiHashTableStoreRecord(fresh, key, data) == 0;
                ++moved;
            }
            if (whole) {
                LiHashTableDestroy(m_objects);
                m_objects = fresh;
                m_objectBuckets = buckets;
                m_objectStores = moved;
            } else {
                LiHashTableDestroy(fresh);
            }
        }
    }
    const LtStatus status = LiHashTableStoreRecord(m_objects, number, value);
    if (status == 0 && value)
        ++m_objectStores;
    return status;
}

LtStatus LcDataSource::Reset()
{
    return ResetBase();
}

LtNat32 LcDataSource::NotePosition()
{
    if (m_text || !m_pager)
        return 0;
    m_notedPage = m_pager->CurrentPage();
    m_notedOffset = m_pager->PositionInPage();
    return m_notedOffset;
}

LcDataSourceAddress *LcDataSource::NewAddress()
{
    if (m_text)
        return nullptr;
    return new LcDataSourceAddressBin(m_notedPage, m_notedOffset);
}

int LcDataSource::InputKindTest()
{
    if (m_tested)
        return 1;
    Reset();
    unsigned char magic[5] = {};
    if (Read(magic, 1) != 0)
        return 0;
    int accepted = magic[0] == 'A';
    if (!accepted) {
        if (Read(magic + 1, 4) != 0)
            return 0;
        accepted = std::memcmp(magic, "LiRLA", 5) == 0;
    }
    m_tested = true;
    return accepted;
}

int LcDataSource::TextInputTest()
{
    Reset();
    unsigned char c = ' ';
    for (LtNat32 blanks = 0; c == ' ' || c == '\t' || c == '\r' || c == '\n'; ++blanks)
        if (blanks > kMaxLeadingBlanks || Read(&c, 1) != 0)
            return 0;
    return c == '<' && Reset() == 0;
}

LtStatus LcDataSource::Read(void *, LtNat32)
{
    return 0x20000102;
}

LtStatus LcDataSource::Write(const void *, LtNat32)
{
    return 0x20000102;
}

LtStatus LcDataSource::Seek(uint64_t)
{
    return 0x20000102;
}

LtStatus LcDataSource::OpenForReading()
{
    m_open |= 1;
    return 0;
}

LtStatus LcDataSource::OpenForWriting()
{
    m_open |= 2;
    return 0;
}

LtStatus LcDataSource::CloseReading()
{
    m_open &= ~1u;
    if (m_pager)
        m_pager->ForgetSourcePage();
    return 0;
}

LtStatus LcDataSource::CloseWriting()
{
    m_open &= ~2u;
    if (m_pager)
        m_pager->ForgetSourcePage();
    return 0;
}

// Texts of the binary form carry their length in the machine's order,
// which the file fixes as little-endian.
LtStatus LcDataSource::WriteText(const char *text)
{
    if (m_text)
        return text ? Write(text, static_cast<LtNat32>(std::strlen(text))) : 0x20000012;
    size_t n = text ? std::strlen(text) : 0;
    if (n > 0xFFFFFFFFu)
        return 0x20000012;
    unsigned char length[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                               static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    LtStatus status = Write(length, 4);
    if (status == 0 && n)
        status = Write(text, static_cast<LtNat32>(n));
    return status;
}

LtStatus LcDataSource::ReadText(char **text)
{
    if (!text)
        return 0x20000012;
    *text = nullptr;
    if (m_text)
        return 0x20000012;
    unsigned char b[4];
    if (Read(b, 4) != 0)
        return 2;
    LtNat32 n = LtNat32(b[0]) | LtNat32(b[1]) << 8 | LtNat32(b[2]) << 16 | LtNat32(b[3]) << 24;
    if (n > kMaxTextLength)
        return 2;
    auto *out = static_cast<char *>(LiAllocate(uint64_t(n) + 1));
    if (!out)
        return 0x20000006;
    if (n && Read(out, n) != 0) {
        LiDeallocate(out);
        return 2;
    }
    out[n] = '\0';
    *text = out;
    return 0;
}
