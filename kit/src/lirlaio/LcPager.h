// The pager carries a binary archive's element stream in pages of a fixed
// power-of-two size. Each stored page names the page after it and how many
// of its bytes are used; pages may be compressed with zlib and enciphered
// with the encoder. A most-recently-used cache holds up to 5 MiB of pages.
//
// Reading never trusts the input: the page exponent must lie in 8 to 21, a
// compressed page's length between 12 and 12 + compressBound(page size),
// the used bytes within the page, and each next page index above the
// current one, so a chain can neither loop nor run backwards.
//
// Page keys are scrambling for the format's sake: a written archive carries
// its page key exported under a built-in key (form 0 carries it raw). The
// key a reader takes from the header enters the key store once and leaves
// it when the pager resets, as does the key a writer generated.
#pragma once

#include "LcRLObject.h"
#include "licrypto.h"

class LcDataSource;

class LcPager : public LcReadBuffer, public LcWriteBuffer, public LcRLObject
{
public:
    static constexpr LtNat32 kEnciphered = 1, kCompressed = 2;
    static constexpr LtNat32 kMinExponent = 8, kMaxExponent = 21;

    explicit LcPager(LcDataSource *source);
    ~LcPager() override;

    LtStatus SetUpForWriting(LtNat32 pageFlags, LtNat32 exponent);
    LtStatus WriteHeader();
    LtNat32 HeaderLength() const { return 4 + m_headerBytes; }
    LtStatus ReadHeader();
    void SetFirstPageStart(uint64_t offset, bool seek);
    LtStatus GoToPage(LtNat32 index);
    LtStatus Read(void *bytes, LtNat32 length) override;
    LtStatus Write(const void *bytes, LtNat32 length) override;
    int AtEnd() const override { return m_end; }
    uint64_t ReadPosition() const override;
    LtNat32 CurrentPage() const;
    LtNat32 PositionInPage() const;
    LtStatus Flush();
    LtStatus Reset();
    void ForgetSourcePage() { m_sourcePage = -1; }

    LtNat32 PageSize() const { return m_pageSize; }
    LtNat32 PageFlags() const { return m_pageFlags; }
    LtNat32 HeaderForm() const { return m_form; }
    LtNat32 Version() const { return m_version; }
    int32_t AlgorithmId() const { return m_algorithm; }
    // Key schedules made so far: one per enciphered or deciphered page.
    uint64_t KeySchedules() const { return m_keySchedules; }

private:
    struct Page
    {
        LtNat32 index;
        LtNat32 next;
        LtNat32 used;
        unsigned char *data;
        bool dirty;
        LtNat32 position;
        Page *newer, *older;
    };

    Page *MakePage(LtNat32 index);
    void FreePage(Page *page);
    void Unlink(Page *page);
    void PushFront(Page *page);
    Page *Fetch(LtNat32 index);
    Page *LoadPage(LtNat32 index);
    LtStatus WriteOut(Page *page);
    LtStatus Position(LtNat32 index);
    LtStatus CacheRoom();
    LtStatus StartEncoder(LtNat32 direction);
    LtStatus TakePageKey();
    LtStatus RecordEnd(LtNat32 index, uint64_t end);
    void FailedPage();
    void ForgetKeys();

    LcDataSource *m_source;
    uint64_t m_start = 0;
    LtNat32 m_pageSize = 0;
    LtNat32 m_exponent = 0;
    LtNat32 m_pageFlags = 0;
    LtNat32 m_form = 1;
    LtNat32 m_version = 0;
    LtNat32 m_compressedWord = 0;
    LtNat32 m_keyMaterial = 0;
    int32_t m_algorithm = -1;
    unsigned char m_key[32] = {};
    LtNat32 m_keyLength = 0;
    unsigned char m_vector[32] = {};
    LtNat32 m_vectorLength = 0;
    LtNat32 m_keyType = 0;
    LtData m_descriptor[3] = {};
    char *m_exportedText = nullptr;
    LtNat32 m_ownKeyId = LI_KEY_ID_NONE;
    // The page key's plain bytes, taken from the store once rather than
    // through its chain of keys at every page; wiped at reset.
    unsigned char m_pageKey[256] = {};
    LtNat32 m_pageKeyLength = 0;
    LtEncoder m_encoder = nullptr;
    LtNat32 m_headerBytes = 0;
    // End offsets of compressed pages from the first page's start.
    uint64_t *m_ends = nullptr;
    LtNat32 m_endCount = 0, m_endCapacity = 0;
    int64_t m_sourcePage = -1;
    Page *m_newest = nullptr, *m_oldest = nullptr;
    LtNat32 m_cached = 0;
    bool m_end = false;
    bool m_writeFailed = false;
    uint64_t m_keySchedules = 0;
};
