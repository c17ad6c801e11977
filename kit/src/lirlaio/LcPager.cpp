/*
 * Stores a byte stream in a data source as a chain of equal-sized pages, each optionally
 * compressed and then enciphered. SetUpForWriting with WriteHeader, or ReadHeader, settles the
 * page form and keys; SetFirstPageStart comes after them, because both set-ups clear the source
 * position. Write fills the newest page and passes full ones to WriteOut; Read and GoToPage use
 * Fetch, which finds a page in the cache or has LoadPage read and unpack it. In both directions
 * m_newest is the current page. Reset flushes before it drops the keys and page ends that flushing
 * needs.
 */
#include "LcPager.h"

#include "LcBinCodec.h"
#include "LcDataSource.h"
#include "LcGrowBuffer.h"

#include <cstring>
#include <string.h>
#include <zlib.h>

namespace
{

constexpr LtNat32 kVersion = 0x07040300;
// Versions up to this one write the page header in form 0.
constexpr LtNat32 kLastForm0Version = 0x07030300;
// Stands in the next word of a page without a successor and so ends the chain.
constexpr LtNat32 kNoPage = 0xFFFFFFFFu;
// CacheRoom divides this by the page size and adds one: 20481 pages of 256 bytes, but only 3 pages
// of 2097152 bytes.
constexpr LtNat32 kCacheBytes = 0x500000;
// A page header holds a few words, a key text and a vector: far below this.
constexpr LtNat32 kMaxHeaderBytes = 4096;
// Limits the key text's length word before memory is allocated for it.
constexpr LtNat32 kMaxKeyText = 1024;
// Key and vector are both this long, so form 0 counts 32 bytes of key material and form 1, which
// counts the vector alone, 16.
constexpr LtNat32 kKeyBytes = 16;
// Encipherment adds at most a padded block and its count byte.
constexpr LtNat32 kCipherSlack = 17;

// Posted for a page whose bytes were read but whose links, deciphering or unpacking failed; a
// short read or a bad length word is not posted.
void PostPageFailure()
{
    LiDiagnosticBegin(0x40000000, 1361, 150);
    LiDiagnosticEnd();
}

// A bounded reader over the page header's bytes.
struct Cursor
{
    const unsigned char *at;
    LtNat32 left;
    // Fails without moving when fewer than n bytes are left. A null target skips the bytes but
    // still counts them.
    bool Take(void *to, LtNat32 n)
    {
        if (n > left)
            return false;
        if (to)
            std::memcpy(to, at, n);
        at += n;
        left -= n;
        return true;
    }
    bool Word(LtNat32 *w)
    {
        unsigned char b[4];
        if (!Take(b, 4))
            return false;
        *w = LcBinCodec::Get32(b);
        return true;
    }
    bool Byte(LtNat32 *v)
    {
        unsigned char b;
        if (!Take(&b, 1))
            return false;
        *v = b;
        return true;
    }
};

} // namespace

LcPager::LcPager(LcDataSource *source) : m_source(source) {}

// Reset writes out pages still dirty, so the source must outlive the pager. Its status is lost
// here; a caller who needs it calls Flush or Reset first.
LcPager::~LcPager()
{
    Reset();
}

// Returns a page that is in no list yet, or null without memory. The memory comes raw, so each
// field is set here; next starts as kNoPage, which makes the page the end of the chain until Write
// adds another.
LcPager::Page *LcPager::MakePage(LtNat32 index)
{
    auto *page = static_cast<Page *>(LiAllocate(sizeof(Page)));
    if (!page)
        return nullptr;
    page->data = static_cast<unsigned char *>(LiAllocate(m_pageSize));
    if (!page->data) {
        LiDeallocate(page);
        return nullptr;
    }
    page->index = index;
    page->next = kNoPage;
    page->used = 0;
    page->dirty = false;
    page->position = 0;
    page->newer = page->older = nullptr;
    // The whole page is packed, not just its used part, so the unused tail is zeroed: it packs
    // small and carries no old memory.
    if (m_pageFlags & kCompressed) {
        std::memset(page->data, 0, m_pageSize);
    } else {
        // Unused bytes of fixed pages carry noise rather than old memory.
        for (LtNat32 i = 0; i + 4 <= m_pageSize; i += 4) {
            int32_t w = LiRandomInt32();
            std::memcpy(page->data + i, &w, 4);
        }
    }
    return page;
}

void LcPager::FreePage(Page *page)
{
    LiDeallocate(page->data);
    LiDeallocate(page);
}

// The page must be in the list, since m_cached goes down unconditionally. At either end of the
// list, m_newest or m_oldest takes the neighbour's place.
void LcPager::Unlink(Page *page)
{
    (page->newer ? page->newer->older : m_newest) = page->older;
    (page->older ? page->older->newer : m_oldest) = page->newer;
    page->newer = page->older = nullptr;
    --m_cached;
}

// Makes the page the current one, the one Read and Write work on. It must not be linked already.
void LcPager::PushFront(Page *page)
{
    page->older = m_newest;
    page->newer = nullptr;
    if (m_newest)
        m_newest->newer = page;
    m_newest = page;
    if (!m_oldest)
        m_oldest = page;
    ++m_cached;
}

// After a failed read the source's place is unknown. -1 matches no page index, so Position must
// seek, and fails on a source that cannot.
void LcPager::FailedPage()
{
    m_sourcePage = -1;
}

// Direction 1 enciphers and 2 deciphers, as WriteOut and LoadPage use it. The vector is set anew
// for each page, so pages can be deciphered in any order.
LtStatus LcPager::StartEncoder(LtNat32 direction)
{
    // The key bytes are fetched from the key store at the first page and kept in m_pageKey until
    // ForgetKeys.
    if (!m_encoder || (!m_pageKeyLength && TakePageKey() != 0))
        return 0x40000002;
    LtData key{};
    key.type = kLtTypeNat8Array;
    key.value.arr.count = m_pageKeyLength;
    key.value.arr.elements = m_pageKey;
    ++m_keySchedules;
    LtStatus status = RlEncoderStart(m_encoder, direction, 1, &key);
    if (status == 0)
        status = RlEncoderSetInitVector(m_encoder, m_vectorLength, m_vector);
    return status;
}

LtStatus LcPager::TakePageKey()
{
    LtNat32 length = 0;
    unsigned char *bytes = nullptr;
    RlCryptoKey *record = RlCryptoFindKeyById(m_ownKeyId);
    // The length is checked against m_pageKey before the copy, and a key of another algorithm is
    // refused.
    if (!record || RlCryptoGetKeyAlgorithm(record) != static_cast<LtNat32>(m_algorithm) ||
        RlCryptoGetKeyBytes(record, &length, &bytes) != 0 || length > sizeof m_pageKey)
        return 0x40000002;
    std::memcpy(m_pageKey, bytes, length);
    // Wiped once copied, so that m_pageKey is the copy left to clear later.
    explicit_bzero(bytes, length);
    m_pageKeyLength = length;
    return 0;
}

// Keeps in m_ends where each compressed page ends, counted from m_start. Records of 100 and 60
// bytes give 100 and 160, so page 2 starts at m_start + 160.
LtStatus LcPager::RecordEnd(LtNat32 index, uint64_t end)
{
    // A page read again after leaving the cache must end where it did before; another end means
    // the length word does not match.
    if (index < m_endCount)
        return m_ends[index] == end ? 0 : 2;
    // Ends are added strictly in page order, since each is computed from the one before.
    if (index != m_endCount)
        return 2;
    if (m_endCount == m_endCapacity) {
        auto *grown =
            static_cast<uint64_t *>(LiReallocate(m_ends, (uint64_t(m_endCapacity) + 64) * sizeof(uint64_t)));
        if (!grown)
            return 0x20000006;
        m_ends = grown;
        m_endCapacity += 64;
    }
    m_ends[m_endCount++] = end;
    return 0;
}

// Brings the source to the first byte of the page's record. m_sourcePage is the index of the page
// the source stands at, so reading or writing in sequence needs no seek.
LtStatus LcPager::Position(LtNat32 index)
{
    if (m_sourcePage == int64_t(index))
        return 0;
    bool canSeek = m_source->Capabilities() & LcDataSource::kCanSeek;
    if (!(m_pageFlags & kCompressed)) {
        // Fixed pages take 8 header bytes and the body: with 256-byte pages the stride is 264, and
        // page 3 starts at m_start + 792.
        uint64_t stride = uint64_t(m_pageSize) + 8;
        if (canSeek) {
            if (m_source->Seek(m_start + index * stride) != 0)
                return 2;
        } else if (m_sourcePage >= 0 && m_sourcePage < int64_t(index)) {
            // Reading into null skips bytes. A source at page 2 asked for page 5 skips three
            // strides; going back is impossible without seeking.
            for (int64_t k = m_sourcePage; k < int64_t(index); ++k)
                if (m_source->Read(nullptr, static_cast<LtNat32>(stride)) != 0)
                    return 2;
        } else {
            return 2;
        }
        m_sourcePage = index;
        return 0;
    }
    // Compressed pages: walk from the last page whose end is known, reading
    // each length word and skipping the body.
    LtNat32 known = index <= m_endCount ? index : m_endCount;
    // The walk must begin exactly at page known. A source that cannot seek has to be there
    // already.
    if (m_sourcePage != int64_t(known) || (canSeek && m_sourcePage < 0)) {
        if (!canSeek)
            return 2;
        if (m_source->Seek(m_start + (known ? m_ends[known - 1] : 0)) != 0)
            return 2;
        m_sourcePage = known;
    }
    // A length word above what a packed and enciphered page can need is refused, so a damaged one
    // cannot send the walk far off.
    const uint64_t most = 12 + compressBound(m_pageSize) + kCipherSlack;
    for (LtNat32 k = known; k < index; ++k) {
        unsigned char b[4];
        if (m_source->Read(b, 4) != 0)
            return 2;
        LtNat32 total = LcBinCodec::Get32(b);
        if (total < 12 || total > most || m_source->Read(nullptr, total - 4) != 0)
            return 2;
        if (RecordEnd(k, (k ? m_ends[k - 1] : 0) + total) != 0)
            return 2;
        m_sourcePage = k + 1;
    }
    return 0;
}

// Reads one page and undoes WriteOut's steps in reverse: decipher, then unpack. Returns a page not
// yet in the cache, or null on any failure, with the body freed on each path.
LcPager::Page *LcPager::LoadPage(LtNat32 index)
{
    if (m_pageSize == 0 || Position(index) != 0) {
        FailedPage();
        return nullptr;
    }
    const bool compressed = m_pageFlags & kCompressed, enciphered = m_pageFlags & kEnciphered;
    unsigned char head[12];
    LtNat32 total = 0, bodyLength = m_pageSize;
    if (compressed) {
        if (m_source->Read(head, 12) != 0) {
            FailedPage();
            return nullptr;
        }
        total = LcBinCodec::Get32(head);
        uint64_t most = 12 + compressBound(m_pageSize) + (enciphered ? kCipherSlack : 0);
        if (total < 12 || total > most) {
            FailedPage();
            return nullptr;
        }
        // The length word counts the 12 header bytes as well: 112 means a body of 100.
        bodyLength = total - 12;
    } else if (m_source->Read(head + 4, 8) != 0) {
        FailedPage();
        return nullptr;
    }
    // Fixed pages have no length word; their 8 bytes were read to head + 4, so next and used lie
    // at the same offsets in both layouts.
    LtNat32 next = LcBinCodec::Get32(head + 4), used = LcBinCodec::Get32(head + 8);
    auto *body = static_cast<unsigned char *>(LiAllocate(bodyLength ? bodyLength : 1));
    if (!body) {
        FailedPage();
        return nullptr;
    }
    if (bodyLength && m_source->Read(body, bodyLength) != 0) {
        LiDeallocate(body);
        FailedPage();
        return nullptr;
    }
    // The record has been read to its end, so the source's place stays known even if the checks
    // below reject the page.
    m_sourcePage = index + 1;
    if (compressed && RecordEnd(index, (index ? m_ends[index - 1] : 0) + total) != 0) {
        LiDeallocate(body);
        return nullptr;
    }
    // A page may only point forwards, and use no more than it holds.
    if (used > m_pageSize || (next != kNoPage && next <= index)) {
        LiDeallocate(body);
        PostPageFailure();
        return nullptr;
    }
    if (enciphered) {
        void *plain = nullptr;
        LtNat32 plainLength = 0;
        LtStatus status = StartEncoder(2);
        if (status == 0)
            status = RlEncoderProcessMem(m_encoder, bodyLength, body, &plainLength, &plain);
        LiDeallocate(body);
        if (status != 0) {
            PostPageFailure();
            return nullptr;
        }
        body = static_cast<unsigned char *>(plain);
        bodyLength = plainLength;
    }
    Page *page = MakePage(index);
    if (!page) {
        LiDeallocate(body);
        return nullptr;
    }
    bool good;
    if (compressed) {
        // uncompress takes size as the room and sets it to the bytes produced. Anything but a full
        // page is refused.
        uLongf size = m_pageSize;
        good = uncompress(page->data, &size, body, bodyLength) == Z_OK && size == m_pageSize;
    } else {
        good = bodyLength == m_pageSize;
        if (good)
            std::memcpy(page->data, body, m_pageSize);
    }
    LiDeallocate(body);
    if (!good) {
        FreePage(page);
        PostPageFailure();
        return nullptr;
    }
    page->next = next;
    page->used = used;
    return page;
}

// Evicts from the oldest end until one more page fits under the limit. Both branches remove the
// page from the list, so the loop ends even when a write fails.
LtStatus LcPager::CacheRoom()
{
    LtStatus status = 0;
    while (m_oldest && m_cached >= kCacheBytes / m_pageSize + 1) {
        Page *old = m_oldest;
        if (old->dirty) {
            status |= WriteOut(old);
        } else {
            Unlink(old);
            FreePage(old);
        }
    }
    return status;
}

// Returns the page as the current one, or null. A cached page keeps its old read position, so
// callers that start it afresh must set position to 0.
LcPager::Page *LcPager::Fetch(LtNat32 index)
{
    for (Page *p = m_newest; p; p = p->older)
        if (p->index == index) {
            // Moving the page to the front both makes it current and keeps it from being evicted
            // next.
            Unlink(p);
            PushFront(p);
            return p;
        }
    if (CacheRoom() & 2)
        return nullptr;
    Page *page = LoadPage(index);
    if (page)
        PushFront(page);
    return page;
}

// Writes the page if dirty, then unlinks and frees it in every case, failure included; the caller
// must not touch it afterwards. Any failure comes back as plain 2.
LtStatus LcPager::WriteOut(Page *page)
{
    LtStatus status = 0;
    if (page->dirty) {
        status = Position(page->index);
        const unsigned char *data = page->data;
        LtNat32 length = m_pageSize;
        unsigned char *packed = nullptr;
        void *ciphered = nullptr;
        if (status == 0 && (m_pageFlags & kCompressed)) {
            // compress is certain to fit only within compressBound bytes, so a smaller estimate is
            // raised to that. On return room holds the packed length.
            uLongf room = static_cast<uLongf>(12.0f + 1.02f * static_cast<float>(m_pageSize));
            if (room < compressBound(m_pageSize))
                room = compressBound(m_pageSize);
            packed = static_cast<unsigned char *>(LiAllocate(room));
            if (!packed || compress(packed, &room, page->data, m_pageSize) != Z_OK)
                status = 2;
            data = packed;
            length = static_cast<LtNat32>(room);
        }
        // Enciphering comes after packing, because enciphered bytes hardly compress.
        if (status == 0 && (m_pageFlags & kEnciphered)) {
            LtNat32 cipheredLength = 0;
            status = StartEncoder(1);
            if (status == 0)
                status = RlEncoderProcessMem(m_encoder, length, data, &cipheredLength, &ciphered);
            data = static_cast<unsigned char *>(ciphered);
            length = cipheredLength;
        }
        if (status == 0) {
            unsigned char head[12];
            LtNat32 headLength = 8;
            if (m_pageFlags & kCompressed) {
                LcBinCodec::Put32(head, length + 12);
                headLength = 12;
                status = RecordEnd(page->index, (page->index ? m_ends[page->index - 1] : 0) + length + 12);
            }
            // Counted from the header's end, the two words go to offsets 0 and 4 of a fixed page's
            // header and 4 and 8 of a compressed one's.
            LcBinCodec::Put32(head + headLength - 8, page->next);
            LcBinCodec::Put32(head + headLength - 4, page->used);
            if (status == 0)
                status = m_source->Write(head, headLength);
            if (status == 0)
                status = m_source->Write(data, length);
            if (status == 0)
                m_sourcePage = page->index + 1;
        }
        LiDeallocate(packed);
        LiDeallocate(ciphered);
        // One lost page breaks the chain, so Write refuses further bytes until Reset clears this.
        if (status)
            m_writeFailed = true;
    }
    Unlink(page);
    FreePage(page);
    return status ? 2 : 0;
}

// Appends to the current page, making page 0 at the first call. With 256-byte pages, 300 bytes
// fill page 0, which goes out with next 1, and leave 44 in page 1.
LtStatus LcPager::Write(const void *bytes, LtNat32 length)
{
    if (m_writeFailed)
        return 2;
    if (m_pageSize == 0)
        return 0x20000012;
    const auto *in = static_cast<const unsigned char *>(bytes);
    Page *page = m_newest;
    if (!page) {
        if (!(page = MakePage(0)))
            return 0x20000006;
        PushFront(page);
    }
    while (length) {
        // A full page goes out only when more bytes arrive, for only then is it known to have a
        // successor. Data that exactly fills a page leaves no empty page behind it.
        if (page->used == m_pageSize) {
            LtNat32 index = page->index;
            page->next = index + 1;
            if (WriteOut(page) != 0)
                return 2;
            if (!(page = MakePage(index + 1)))
                return 0x20000006;
            PushFront(page);
        }
        LtNat32 n = m_pageSize - page->used < length ? m_pageSize - page->used : length;
        std::memcpy(page->data + page->used, in, n);
        page->used += n;
        page->dirty = true;
        in += n;
        length -= n;
    }
    return 0;
}

// Copies length bytes across page borders, or skips them when bytes is null. Running out sets
// m_end and returns 2, by which time part of the output may be filled.
LtStatus LcPager::Read(void *bytes, LtNat32 length)
{
    auto *out = static_cast<unsigned char *>(bytes);
    Page *page = m_newest;
    if (!page && !(page = Fetch(0))) {
        m_end = true;
        return 2;
    }
    while (length) {
        LtNat32 left = page->used > page->position ? page->used - page->position : 0;
        if (left == 0) {
            // LoadPage accepts only links to higher indexes, so following them cannot loop, even
            // through pages with nothing used.
            if (page->next == kNoPage) {
                m_end = true;
                return 2;
            }
            Page *next = Fetch(page->next);
            if (!next) {
                m_end = true;
                return 2;
            }
            page = next;
            // The page may come from the cache with the position an earlier read left.
            page->position = 0;
            continue;
        }
        LtNat32 n = left < length ? left : length;
        if (out) {
            std::memcpy(out, page->data + page->position, n);
            out += n;
        }
        page->position += n;
        length -= n;
    }
    return 0;
}

// Makes the page current and sets reading to its start. An index that cannot be loaded sets m_end,
// as running out does.
LtStatus LcPager::GoToPage(LtNat32 index)
{
    Page *page = Fetch(index);
    if (!page) {
        m_end = true;
        return 2;
    }
    page->position = 0;
    return 0;
}

// Counts from the start of the current page, not of the stream; CurrentPage tells which page that
// is.
uint64_t LcPager::ReadPosition() const
{
    return m_newest ? m_newest->position : 0;
}

LtNat32 LcPager::CurrentPage() const
{
    return m_newest ? m_newest->index : 0;
}

LtNat32 LcPager::PositionInPage() const
{
    return m_newest ? m_newest->position : 0;
}

// Page offsets are counted from here. Call it after the header is done and before the first page:
// until then m_sourcePage is -1, and a source that cannot seek could not be positioned.
void LcPager::SetFirstPageStart(uint64_t offset, bool seek)
{
    m_start = offset;
    if (seek)
        m_source->Seek(offset);
    // Either way the source stands at the first page now.
    m_sourcePage = 0;
}

// Empties the cache: dirty pages are written, clean ones just freed. No page is current
// afterwards.
LtStatus LcPager::Flush()
{
    LtStatus status = 0;
    // Oldest first: pages go out in the order they were made.
    while (m_oldest)
        status |= WriteOut(m_oldest);
    return status;
}

// Removes the pager's key from the key store and wipes each copy held here. Pages can be neither
// enciphered nor deciphered afterwards until a set-up call supplies a new key.
void LcPager::ForgetKeys()
{
    if (m_ownKeyId != LI_KEY_ID_NONE && RlCryptoFindKeyById(m_ownKeyId))
        RlCryptoRemoveKey(m_ownKeyId);
    m_ownKeyId = LI_KEY_ID_NONE;
    explicit_bzero(m_key, sizeof m_key);
    explicit_bzero(m_pageKey, sizeof m_pageKey);
    m_pageKeyLength = 0;
    explicit_bzero(m_vector, sizeof m_vector);
    m_keyLength = m_vectorLength = m_keyMaterial = 0;
    if (m_exportedText) {
        // The text is wiped before its memory goes back to the allocator.
        explicit_bzero(m_exportedText, std::strlen(m_exportedText));
        LiDeallocate(m_exportedText);
        m_exportedText = nullptr;
    }
    std::memset(m_descriptor, 0, sizeof m_descriptor);
    m_keyType = 0;
    RlEncoderDestroy(m_encoder);
    m_encoder = nullptr;
}

LtStatus LcPager::Reset()
{
    // Must come first: writing the remaining pages still needs the encoder, the key and m_ends.
    LtStatus status = Flush();
    ForgetKeys();
    LiDeallocate(m_ends);
    m_ends = nullptr;
    m_endCount = m_endCapacity = 0;
    m_sourcePage = -1;
    m_end = false;
    m_writeFailed = false;
    m_keySchedules = 0;
    return status ? 2 : 0;
}

// Settles version, form, page size and keys, but writes nothing; WriteHeader puts them in the
// source. Pages of an earlier use are flushed first, and a failure there shows in the returned
// status.
LtStatus LcPager::SetUpForWriting(LtNat32 pageFlags, LtNat32 exponent)
{
    LtStatus status = Reset();
    m_version = kVersion;
    LtData written{};
    // Form 0 is chosen only if the control can be read and holds at most 0x07030300. The version
    // written is kVersion in either form.
    m_form = (LiControlGet(0x950002, &written) != 0 || written.value.n32 > kLastForm0Version) ? 1 : 0;
    // Readers accept exponents 8 to 21 only; others are brought inside.
    if (exponent < kMinExponent || exponent > kMaxExponent) {
        exponent = exponent < kMinExponent ? kMinExponent : kMaxExponent;
        status |= 0x20000000;
    }
    // An exponent of 5 was raised to 8 above, giving 256-byte pages, and 0x20000000 in the status
    // tells the caller of the change.
    m_exponent = exponent;
    m_pageSize = 1u << exponent;
    m_pageFlags = pageFlags & (kEnciphered | kCompressed);
    m_algorithm = -1;
    if (m_pageFlags & kEnciphered) {
        m_algorithm = m_form == 1 ? static_cast<int32_t>(RlCryptoChooseAlgorithm()) : 1;
        LtNat32 size = 0;
        unsigned char *bytes = nullptr;
        unsigned char key[kKeyBytes];
        if (RlCryptoMakeRandomKey(m_algorithm, &size, &bytes) != 0 || size != kKeyBytes)
            return status | 0x40000002;
        // Copied out now because the call for the vector reuses size and bytes.
        std::memcpy(key, bytes, kKeyBytes);
        if (m_form == 0) {
            std::memcpy(m_key, key, kKeyBytes);
            m_keyLength = kKeyBytes;
            // Adding up from zero relies on the Reset above, which clears the count.
            m_keyMaterial += kKeyBytes;
        }
        if (RlCryptoMakeRandomVector(m_algorithm, &size, &bytes) != 0 || size != kKeyBytes) {
            explicit_bzero(key, sizeof key);
            return status | 0x40000002;
        }
        std::memcpy(m_vector, bytes, kKeyBytes);
        m_vectorLength = kKeyBytes;
        m_keyMaterial += kKeyBytes;
        LtData id{};
        LtStatus generated =
            RlCryptoGenerateKey(m_algorithm, m_form == 1 ? 2 : 1, kKeyBytes, key, &m_keyType, &id);
        // Wiped before the result is looked at, so the failing path leaves no copy on the stack
        // either.
        explicit_bzero(key, sizeof key);
        if (generated)
            return status | generated;
        m_ownKeyId = id.value.n32;
        if (!(m_encoder = RlEncoderCreate(m_algorithm)))
            status |= 0x20000006;
    }
    return status;
}

// Builds the header in memory so that its length can go in front of it. The fields must keep the
// order in which ReadHeader takes them.
LtStatus LcPager::WriteHeader()
{
    LcGrowBuffer header(256, 256);
    LtStatus status = 0;
    // The zero word marks form 1: in form 0 the version comes first and is never zero, which is
    // how ReadHeader tells them apart.
    if (m_form == 1) {
        status |= LcBinCodec::Write32(&header, 0);
        status |= LcBinCodec::Write32(&header, m_version);
        status |= LcBinCodec::Write32(&header, 1);
    } else {
        status |= LcBinCodec::Write32(&header, m_version);
    }
    status |= LcBinCodec::Write8(&header, static_cast<uint8_t>(m_exponent));
    status |= LcBinCodec::Write8(&header, static_cast<uint8_t>(m_pageFlags));
    if (m_pageFlags & kCompressed)
        status |= LcBinCodec::Write32(&header, 1);
    if (m_pageFlags & kEnciphered) {
        status |= LcBinCodec::Write32(&header, m_keyMaterial);
        status |= LcBinCodec::Write32(&header, static_cast<LtNat32>(m_algorithm));
        if (m_form == 0) {
            // Form 0 carries the page key itself, as older readers expect.
            if (!m_keyLength) {
                // Contains the bit 2 tested below, so a header without its key is not sent.
                status |= 0x102;
            } else {
                status |= header.Write(m_key, m_keyLength);
                status |= header.Write(m_vector, m_vectorLength);
            }
        } else {
            // Form 1 carries the key as the exported text, not as its bytes; ReadHeader adds that
            // text to the key store again.
            LtStatus exported = RlCryptoExportKey(m_ownKeyId, m_descriptor);
            if (exported)
                return status | exported;
            const char *text = m_descriptor[2].value.str;
            LtNat32 n = static_cast<LtNat32>(std::strlen(text));
            status |= LcBinCodec::WriteString(&header, text, n);
            status |= header.Write(m_vector, m_vectorLength);
            m_keyType = LI_CRYPTO_KEY_ENCRYPTED;
        }
    }
    status |= LcBinCodec::Write32(&header, 0xFFFFFFFFu);
    // Only statuses with bit 2 stop the header; others are passed on with it written.
    if (status & 2)
        return status;
    m_headerBytes = header.Length();
    unsigned char count[4];
    // The count leaves itself out. A form 0 header with no flags is 4 + 1 + 1 + 4 = 10 bytes, so
    // 14 reach the source.
    LcBinCodec::Put32(count, m_headerBytes);
    status |= m_source->Write(count, 4);
    status |= m_source->Write(header.Data(), header.Length());
    return status;
}

// Parses the header and sets up form, page size and keys for LoadPage. Failures return at once and
// may leave fields partly set; the next Reset clears a key already entered.
LtStatus LcPager::ReadHeader()
{
    LtStatus status = Reset();
    unsigned char count[4];
    if (m_source->Read(count, 4) != 0)
        return 2;
    LtNat32 n = LcBinCodec::Get32(count);
    // The upper limit also keeps the read within the stack buffer below.
    if (n < 7 || n > kMaxHeaderBytes)
        return 2;
    unsigned char bytes[kMaxHeaderBytes];
    if (m_source->Read(bytes, n) != 0)
        return 2;
    m_headerBytes = n;
    Cursor in{bytes, n};
    LtNat32 first = 0, exponent = 0, flags = 0, reserved = 0;
    if (!in.Word(&first))
        return 2;
    if (first != 0) {
        m_form = 0;
        m_version = first;
    } else {
        LtNat32 form = 0;
        if (!in.Word(&m_version) || !in.Word(&form))
            return 2;
        if (form > 1)
            return 258;
        m_form = form;
    }
    if (!in.Byte(&exponent) || !in.Byte(&flags))
        return 2;
    if (exponent < kMinExponent || exponent > kMaxExponent || (flags & ~(kEnciphered | kCompressed)))
        return 2;
    m_exponent = exponent;
    m_pageSize = 1u << exponent;
    m_pageFlags = flags;
    if ((flags & kCompressed) && !in.Word(&m_compressedWord))
        return 2;
    m_algorithm = -1;
    if (flags & kEnciphered) {
        LtNat32 material = 0, algorithm = 0;
        if (!in.Word(&material) || !in.Word(&algorithm))
            return 2;
        if (!RlCryptoIsAlgorithmValid(algorithm))
            return 2;
        m_algorithm = static_cast<int32_t>(algorithm);
        m_keyMaterial = material;
        // The vector must be a whole key's length: the encoder takes no other.
        LtNat32 keyLength = m_form == 0 ? RlCryptoGetKeySize(algorithm) : 0;
        // Form 0 counts key and vector, 32 bytes with a 16-byte key; form 1 counts the vector
        // alone, 16.
        if (material != keyLength + kKeyBytes)
            return 2;
        m_vectorLength = kKeyBytes;
        LtData id{};
        if (m_form == 0) {
            unsigned char key[kKeyBytes];
            if (!in.Take(key, kKeyBytes))
                return 2;
            LtStatus generated = RlCryptoGenerateKey(algorithm, 1, kKeyBytes, key, &m_keyType, &id);
            explicit_bzero(key, sizeof key);
            if (generated)
                return generated;
            m_ownKeyId = id.value.n32;
        } else {
            LtNat32 textLength = 0;
            // Checked against the bytes left too, so the Take below cannot fail.
            if (!in.Word(&textLength) || textLength > kMaxKeyText || textLength > in.left)
                return 2;
            if (!(m_exportedText = static_cast<char *>(LiAllocate(uint64_t(textLength) + 1))))
                return 0x20000006;
            in.Take(m_exportedText, textLength);
            m_exportedText[textLength] = '\0';
            // The page key enters the store once, here, and leaves it when
            // the pager resets.
            LtData text{};
            text.type = LtTypeString;
            text.value.str = m_exportedText;
            LtNat32 newId = RlCryptoNewKeyId();
            LtStatus added = RlCryptoAddKey(algorithm, nullptr, newId, LI_CRYPTO_KEY_ENCRYPTED, &text);
            // Makes sure a refused key comes back with bit 2 set, whatever the store returned.
            if (added)
                return added & 2 ? added : 2;
            // Set only once the key is in the store, since ForgetKeys removes the key under this
            // number.
            m_ownKeyId = newId;
            m_keyType = 3;
        }
        if (!in.Take(m_vector, kKeyBytes))
            return 2;
        if (!(m_encoder = RlEncoderCreate(algorithm)))
            return 0x20000006;
    }
    // The closing word must be there, but its value is not checked.
    if (!in.Word(&reserved))
        return 2;
    return status;
}
