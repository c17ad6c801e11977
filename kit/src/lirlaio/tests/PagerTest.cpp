// Data sources and the pager: the stored page layout checked byte by byte
// and with Python's zlib, round trips in every page form, and damaged
// archives refused with their status.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "CallerStore.h"
#include "LcBinCodec.h"
#include "LcDataSourceFile.h"
#include "LcDataSourceMemory.h"
#include "LcDataSourceUser.h"
#include "LcPager.h"
#include "liiomgr.h"
#include "lisystem.h"
#include "ss_state.h"

#include <cstring>
#include <functional>
#include <random>

namespace
{

using Pager = CryptoTest;
using DataSources = CryptoTest;

// The same size and seed give the same bytes on each run, because the generator's sequence is
// fixed by the standard and is used without a distribution. A shorter payload is also a prefix of
// a longer one with the same seed.
Bytes Payload(size_t n, unsigned seed = 7)
{
    std::mt19937 random(seed);
    Bytes b(n);
    // Compressible but not trivial: small words.
    for (auto &c : b)
        c = static_cast<unsigned char>("abcdefgh"[random() % 8]);
    return b;
}

// A whole archive as stored, from the magic on, with the offset at which page 0 begins. Tests add
// multiples of the page stride to that offset to reach a later page.
struct Written
{
    Bytes bytes;
    LtNat32 pagesStart;
};

// Drives the pager by hand, with no object writer above it: magic, header, pages. The page size is
// two to the power of the exponent, so 8 gives 256 bytes. Bit 1 of the flags enciphers the pages
// and bit 2 compresses them.
Written WriteArchive(LtNat32 flags, LtNat32 exponent, const Bytes &payload)
{
    auto *source = new LcDataSourceMemory;
    EXPECT_EQ(source->OpenForWriting(), 0u);
    EXPECT_EQ(source->Write("LiRLA", 5), 0u);
    LcPager *pager = source->Pager();
    EXPECT_EQ(pager->SetUpForWriting(flags, exponent), 0u);
    EXPECT_EQ(pager->WriteHeader(), 0u);
    // Page 0 follows the five magic bytes and the header. The check below ties the length the
    // pager reports to the bytes it really wrote.
    LtNat32 start = 5 + pager->HeaderLength();
    EXPECT_EQ(source->Buffer()->Length(), start);
    pager->SetFirstPageStart(start, false);
    EXPECT_EQ(pager->Write(payload.data(), static_cast<LtNat32>(payload.size())), 0u);
    // The last page is usually part full and reaches the source with the flush. Reset comes after
    // it and gives up the page key, which the key count tests rely on.
    EXPECT_EQ(pager->Flush(), 0u);
    EXPECT_EQ(pager->Reset(), 0u);
    // The bytes are copied out before the source is released, since they are read from its buffer.
    Written w{Bytes(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length()), start};
    source->Release();
    return w;
}

// Reads `length` bytes of element stream; the status of the first failing
// step, or 0.
LtStatus ReadArchive(const Bytes &bytes, Bytes *out, size_t length)
{
    // Each step runs only while the status is still 0, so the first failure is the one returned
    // and the release at the end is reached on each path.
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(bytes.data(), static_cast<LtNat32>(bytes.size()));
    LtStatus status = source->OpenForReading();
    // The kind test answers yes or no and not with a status, so a refusal is turned into 2, the
    // same status as damaged data.
    if (status == 0 && !source->InputKindTest())
        status = 2;
    LcPager *pager = source->Pager();
    if (status == 0)
        status = pager->ReadHeader();
    if (status == 0) {
        pager->SetFirstPageStart(5 + pager->HeaderLength(), true);
        status = pager->GoToPage(0);
    }
    // Sized before the read, which writes straight into it. After an early failure the caller
    // finds zeros and no bytes from an earlier call.
    out->assign(length, 0);
    if (status == 0)
        status = pager->Read(out->data(), static_cast<LtNat32>(length));
    source->Release();
    return status;
}

TEST_F(DataSources, InputKindTest)
{
    // A leading A is enough by itself, whatever follows it; otherwise the full five letters must
    // be there. LiR is a correct start but too short.
    const std::pair<std::string, int> cases[] = {
        {"LiRLA", 1}, {"A", 1}, {"Axyz", 1}, {"LiRLB", 0}, {"LiR", 0}, {"", 0}, {"LiRLAextra", 1},
    };
    for (const auto &[text, accepted] : cases) {
        auto *source = new LcDataSourceMemory;
        source->Buffer()->Write(text.data(), static_cast<LtNat32>(text.size()));
        EXPECT_EQ(source->InputKindTest(), accepted) << text;
        source->Release();
    }
}

TEST_F(DataSources, BuffersAndTexts)
{
    LcGrowBuffer buffer;
    ASSERT_EQ(buffer.Write("0123456789", 10), 0u);
    char out[10];
    ASSERT_EQ(buffer.Read(out, 6), 0u);
    // Four bytes are left and ten are asked for: the read succeeds and delivers those four. Only a
    // read that starts with nothing left reports the end, as the check after the next one shows.
    EXPECT_EQ(buffer.Read(out, 10), 0u);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(buffer.Read(out, 1), 0x20000000u);
    // One past the ten bytes is refused, and the position stays where it was.
    EXPECT_EQ(buffer.SetReadPosition(11), 0x20000000u);
    EXPECT_EQ(buffer.ReadPosition(), 10u);

    auto *source = new LcDataSourceMemory;
    ASSERT_EQ(source->OpenForWriting(), 0u);
    // A source open for writing cannot be opened for reading as well.
    EXPECT_EQ(source->OpenForReading(), 0x20000012u);
    // The text has five letters but six bytes, because the accented letter takes two in UTF-8. The
    // stored length counts bytes, hence the 6 below.
    ASSERT_EQ(source->WriteText("héllo"), 0u);
    // A null text is stored as an empty one, so it comes back as an empty string and not as null.
    ASSERT_EQ(source->WriteText(nullptr), 0u);
    EXPECT_EQ(Hex(source->Buffer()->Data(), 4), "06000000") << "the length in little-endian order";
    EXPECT_EQ(source->Seek(100), 0x20000000u);
    source->Seek(0);
    char *text = nullptr;
    ASSERT_EQ(source->ReadText(&text), 0u);
    EXPECT_STREQ(text, "héllo");
    // ReadText allocates the string and the caller frees it, the empty string included.
    LiDeallocate(text);
    ASSERT_EQ(source->ReadText(&text), 0u);
    EXPECT_STREQ(text, "");
    LiDeallocate(text);
    EXPECT_EQ(source->ReadText(&text), 2u);
    // A length beyond what is there.
    source->Buffer()->Write("\xFF\xFF\xFF\x00", 4);
    // The four bytes are the length 0x00FFFFFF, or 16777215, with nothing behind it.
    EXPECT_EQ(source->ReadText(&text), 2u);
    // The pointer still held an address freed above; a failed read has to clear it, or a caller
    // that frees it would do so twice.
    EXPECT_EQ(text, nullptr);
    source->Release();
}

// The open callback is a plain function pointer and can capture nothing, so it records its calls
// in this static list.
std::vector<std::string> &Opened()
{
    static std::vector<std::string> opened;
    return opened;
}

TEST_F(DataSources, CallerSourceOpensOnceAndFreesItsWord)
{
    static int handle = 0;
    auto open = [](void *word, LtNat32 kind) -> void * {
        Opened().push_back(std::string(static_cast<char *>(word)) + ":" + std::to_string(kind));
        return &handle;
    };
    auto close = [](void *) -> LtStatus { return 0; };
    // The source takes over this word and frees it, so it must come from the library's allocator
    // and not from the stack or a literal. Eight bytes hold the four letters and the terminator.
    auto *word = static_cast<char *>(LiAllocate(8));
    std::strcpy(word, "path");
    // The list outlives a single test run, so entries from a repeated run in the same process are
    // dropped first.
    Opened().clear();
    auto *source = new LcDataSourceUser(nullptr, nullptr, nullptr, open, close, nullptr, word);
    EXPECT_EQ(source->Capabilities(), 6u);
    EXPECT_EQ(source->OpenForWriting(), 0u);
    EXPECT_EQ(source->OpenForWriting(), 0x20000012u);
    EXPECT_EQ(source->Handle(), &handle);
    // A single entry although the source was opened twice: the second attempt was refused without
    // reaching the callback.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"path:2"}));
    EXPECT_EQ(source->Write("x", 1), 2u) << "no write function";
    EXPECT_EQ(source->CloseWriting(), 0u);
    // Closing drops the handle, so the release below does not find it open.
    EXPECT_EQ(source->Handle(), nullptr);
    source->Release(); // frees the word; the leak check would see it otherwise
}

// A source files every shared record an archive numbers; its table grows
// with them, so a large mesh's records do not pile up in a fixed set of
// chains, and every record stays where it was filed through the moves, an
// overwrite included, and through a reset that keeps the grown table.
TEST_F(DataSources, TheObjectTableGrowsWithItsRecords)
{
    auto *source = new LcDataSourceMemory;
    const LtNat32 before = RlHashTableBuckets(source->Objects());
    constexpr LtNat32 kRecords = 200000;
    // The array supplies distinct addresses to compare and its contents are not used. Being
    // static, it keeps 200000 bytes off the stack.
    static char values[kRecords];
    for (LtNat32 n = 1; n <= kRecords; ++n)
        ASSERT_EQ(source->StoreObject(n, &values[n - 1]), 0u) << n;
    // Filing under a number that is already taken replaces the record. The null is what the later
    // loop expects for 7, while its neighbours keep their own addresses.
    ASSERT_EQ(source->StoreObject(7, nullptr), 0u);
    const LtNat32 grown = RlHashTableBuckets(source->Objects());
    EXPECT_EQ(before, 1999u);
    // At least 100000 buckets for 200000 records means two records a chain on average; the upper
    // bound of 800000 keeps the table from growing out of proportion.
    EXPECT_GE(grown, kRecords / 2);
    EXPECT_LE(grown, 4 * kRecords);
    for (LtNat32 n = 1; n <= kRecords; ++n)
        ASSERT_EQ(LiHashTableExtractRecord(source->Objects(), n), n == 7 ? nullptr : &values[n - 1]) << n;
    // Reset empties the table but keeps its size, so the next archive does not pay for the growth
    // again. Record 1 must be gone and then be storable anew.
    EXPECT_EQ(source->Reset(), 0u);
    EXPECT_EQ(RlHashTableBuckets(source->Objects()), grown);
    EXPECT_EQ(LiHashTableExtractRecord(source->Objects(), 1), nullptr);
    ASSERT_EQ(source->StoreObject(1, &values[0]), 0u);
    EXPECT_EQ(LiHashTableExtractRecord(source->Objects(), 1), &values[0]);
    source->Release();
}

TEST_F(Pager, FixedPagesSitAtTheirStride)
{
    const Bytes payload = Payload(1000);
    Written w = WriteArchive(0, 8, payload);
    // A page of 256 bytes with its 8 byte header takes 264. The 1000 bytes fill three pages and
    // leave 232 for a fourth, which is still stored at full size.
    ASSERT_EQ(w.bytes.size(), w.pagesStart + 4 * 264u);
    // Page 0 points to page 1 and is full; page 3 is the last.
    EXPECT_EQ(Hex(&w.bytes[w.pagesStart], 8), "0000000100000100");
    const size_t page3 = w.pagesStart + 3 * 264;
    // The word ffffffff stands where the next page number would be and marks the end of the chain;
    // e8 is 232, the bytes in use.
    EXPECT_EQ(Hex(&w.bytes[page3], 8), "ffffffff000000e8");
    EXPECT_EQ(Bytes(w.bytes.begin() + page3 + 8, w.bytes.begin() + page3 + 8 + 232),
              Bytes(payload.begin() + 768, payload.end()));
    // The page header of form 1: 0, version, 1, exponent, flags, reserved.
    EXPECT_EQ(Hex(&w.bytes[0], 5 + 4 + 18), "4c69524c41"
                                            "00000012"
                                            "000000000704030000000001"
                                            "0800"
                                            "ffffffff");
    Bytes back;
    ASSERT_EQ(ReadArchive(w.bytes, &back, payload.size()), 0u);
    EXPECT_EQ(back, payload);
    // One byte more than was written runs off the last page.
    EXPECT_EQ(ReadArchive(w.bytes, &back, payload.size() + 1), 2u);
}

TEST_F(Pager, AFullPageGetsItsSuccessorOnlyWithTheNextByte)
{
    // With exactly 256 bytes the page is full and yet marked as the last one. Byte 257 makes the
    // pager open page 1 and put its number into page 0, so a payload that ends on a page boundary
    // leaves no empty page behind.
    Written one = WriteArchive(0, 8, Payload(256));
    ASSERT_EQ(one.bytes.size(), one.pagesStart + 264u);
    EXPECT_EQ(Hex(&one.bytes[one.pagesStart], 8), "ffffffff00000100");
    Written two = WriteArchive(0, 8, Payload(257));
    ASSERT_EQ(two.bytes.size(), two.pagesStart + 2 * 264u);
    EXPECT_EQ(Hex(&two.bytes[two.pagesStart], 8), "0000000100000100");
}

TEST_F(Pager, CompressedPagesInflateWithPythonZlib)
{
    // With exponent 10 a page holds 1024 bytes, so 5000 make four full pages and one with 904 in
    // use.
    const Bytes payload = Payload(5000, 3);
    Written w = WriteArchive(2, 10, payload);
    // Python walks the pages by their lengths and joins the used bytes.
    const std::string script = "import sys,zlib,struct\n"
                               "d=open(sys.argv[1],'rb').read(); p=" +
                               std::to_string(w.pagesStart) +
                               "; out=b''\n"
                               "while p < len(d):\n"
                               "  t,n,u=struct.unpack('>IiI',d[p:p+12]); page=zlib.decompress(d[p+12:p+t])\n"
                               "  assert len(page)==1024; out+=page[:u]; p+=t\n"
                               "sys.stdout.write(out.hex())\n";
    // The script relies on a 12 byte page header holding stored length, next page and used count.
    // The stored length includes the header, so the stream runs from p+12 to p+t. Even the last
    // page inflates to the full 1024 bytes, and the used count cuts it.
    std::string out = RunOracle("python3 -c \"" + script + "\" %s", w.bytes);
    EXPECT_EQ(out, Hex(payload));
    Bytes back;
    ASSERT_EQ(ReadArchive(w.bytes, &back, payload.size()), 0u);
    EXPECT_EQ(back, payload);
}

TEST_F(Pager, EveryPageFormRoundTripsAndKeysDoNotPileUp)
{
    // The number of live keys before any archive is made. Both directions must return to it for
    // each form, whether or not the form needs a key.
    const LtNat32 keys = RlCryptoLiveKeyCount();
    for (LtNat32 flags : {0u, 1u, 2u, 3u}) {
        for (LtNat32 exponent : {8u, 12u}) {
            // The trace joins both numbers: 312 means flags 3 with exponent 12.
            SCOPED_TRACE(flags * 100 + exponent);
            const Bytes payload = Payload(20000, flags + exponent);
            Written w = WriteArchive(flags, exponent, payload);
            EXPECT_EQ(RlCryptoLiveKeyCount(), keys) << "the writer's key leaves with its reset";
            Bytes back;
            ASSERT_EQ(ReadArchive(w.bytes, &back, payload.size()), 0u);
            EXPECT_EQ(back, payload);
            EXPECT_EQ(RlCryptoLiveKeyCount(), keys) << "the reader's key too";
            if (flags & 1) {
                // No page stores the payload in the clear.
                std::string all(w.bytes.begin(), w.bytes.end());
                // The first 64 bytes fit within page 0 for both page sizes, so a page stored in
                // the clear would contain them in one piece.
                EXPECT_EQ(all.find(std::string(payload.begin(), payload.begin() + 64)), std::string::npos);
            }
        }
    }
}

TEST_F(Pager, ReadingAddsThePageKeyOnce)
{
    const Bytes payload = Payload(30000, 9);
    Written w = WriteArchive(3, 8, payload);
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(w.bytes.data(), static_cast<LtNat32>(w.bytes.size()));
    ASSERT_EQ(source->OpenForReading(), 0u);
    ASSERT_EQ(source->InputKindTest(), 1);
    // Taken before the header is read, because reading the header is what adds the key.
    const LtNat32 keys = RlCryptoLiveKeyCount();
    LcPager *pager = source->Pager();
    ASSERT_EQ(pager->ReadHeader(), 0u);
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys + 1);
    pager->SetFirstPageStart(5 + pager->HeaderLength(), true);
    Bytes back(payload.size());
    // The read starts without a GoToPage, so it begins at the first page that was just set.
    ASSERT_EQ(pager->Read(back.data(), static_cast<LtNat32>(back.size())), 0u);
    EXPECT_EQ(back, payload);
    // 30000 bytes in pages of 256 make 118 pages, which puts the count above 100 if each page has
    // its own schedule. The key store must still hold just one key more than before.
    EXPECT_GT(pager->KeySchedules(), 100u) << "a schedule per page";
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys + 1);
    EXPECT_EQ(pager->Reset(), 0u);
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys);
    source->Release();
}

// Stores the highest byte first, as the page and header words are stored: 257 becomes 00 00 01 01.
// The caller makes sure that four bytes exist at the offset.
void Put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

TEST_F(Pager, DamagedArchivesAreRefused)
{
    const Bytes payload = Payload(1000);
    const Written fixed = WriteArchive(0, 8, payload);
    const Written packed = WriteArchive(2, 8, payload);
    // Offsets in the form-1 header: 9 zero word, 13 version, 17 form, 21
    // exponent, 22 flags.
    struct Case
    {
        const char *what;
        const Written *base;
        // Gets a private copy of the archive and the offset of page 0. In the fixed form s + 264
        // is the next page word of page 1, and s + 4 the used count of page 0. In the packed form
        // s + 14 lies just behind the two byte zlib header, within the compressed data.
        std::function<void(Bytes &, LtNat32)> damage;
        // Zero marks damage that does no harm until the stream is read beyond the payload.
        LtStatus expected;
    } cases[] = {
        {"form 2", &fixed, [](Bytes &b, LtNat32) { b[20] = 2; }, 258},
        {"exponent 7", &fixed, [](Bytes &b, LtNat32) { b[21] = 7; }, 2},
        {"exponent 22", &fixed, [](Bytes &b, LtNat32) { b[21] = 22; }, 2},
        {"unknown page flag", &fixed, [](Bytes &b, LtNat32) { b[22] = 4; }, 2},
        {"header length past the input", &fixed, [](Bytes &b, LtNat32) { Put32(b, 5, 5000); }, 2},
        {"used beyond the page", &fixed, [](Bytes &b, LtNat32 s) { Put32(b, s + 4, 257); }, 2},
        {"next page pointing back", &fixed, [](Bytes &b, LtNat32 s) { Put32(b, s + 264, 0); }, 2},
        {"next page pointing at itself", &fixed, [](Bytes &b, LtNat32 s) { Put32(b, s + 264, 1); }, 2},
        {"next page past the end", &fixed, [](Bytes &b, LtNat32 s) { Put32(b, s + 3 * 264, 9); }, 0},
        {"page length below 12", &packed, [](Bytes &b, LtNat32 s) { Put32(b, s, 11); }, 2},
        {"page length past the bound", &packed, [](Bytes &b, LtNat32 s) { Put32(b, s, 12 + 300); }, 2},
        {"damaged zlib stream", &packed, [](Bytes &b, LtNat32 s) { b[s + 14] ^= 0x40; }, 2},
        {"truncated", &packed, [](Bytes &b, LtNat32) { b.resize(b.size() - 3); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The base archives are shared by several cases, so the damage is done to a copy.
        Bytes damaged = c.base->bytes;
        c.damage(damaged, c.base->pagesStart);
        Bytes back;
        // "past the end": the payload reads whole, one byte more cannot.
        size_t want = c.expected == 0 ? payload.size() : payload.size();
        LtStatus status = ReadArchive(damaged, &back, want);
        if (c.expected == 0) {
            EXPECT_EQ(status, 0u);
            // The last page now names page 9, which does not exist. The payload never needs it,
            // but one byte more makes the pager follow the link and fail.
            EXPECT_EQ(ReadArchive(damaged, &back, want + 1), 2u);
        } else {
            EXPECT_EQ(status, c.expected);
        }
    }
    // Every truncation of every form fails cleanly.
    for (LtNat32 flags : {0u, 2u, 3u}) {
        Written w = WriteArchive(flags, 8, payload);
        // The cut moves in steps of 7 and stays below the full size, so it falls in the magic, in
        // the header, in page headers and in page bodies.
        for (size_t cut = 0; cut < w.bytes.size(); cut += 7) {
            Bytes back;
            Bytes part(w.bytes.begin(), w.bytes.begin() + cut);
            // Which status comes back depends on where the cut falls, so the check asks just for a
            // failure. The cut at 0 leaves an empty input, which the kind test turns away.
            EXPECT_NE(ReadArchive(part, &back, payload.size()), 0u) << flags << " cut at " << cut;
        }
    }
}

} // namespace

namespace
{

LtStatus StandInInitialise()
{
    return 0;
}

// A stand-in for the archive module, so the IO manager starts and its
// write version chooses the page header's form.
LtStatus ArchiveStandIn(LtNat32 query, LtData *answer)
{
    // A query that is not handled below gets a null answer and still a status of 0.
    answer->type = LtTypeNull;
    if (query == 3 || query == 4) {
        answer->type = LtTypeNat32;
        answer->value.n32 = query == 3 ? 8 : 0x96;
    } else if (query == 5) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(StandInInitialise);
    }
    return 0;
}

class PagerForm0 : public CryptoTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(ArchiveStandIn), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // Cleared first, so that the parts of the value not set here are zero.
        LtData version{};
        version.type = LtTypeEnum;
        version.value.n32 = 0x07030300;
        ASSERT_EQ(LiControlSet(0x950002, &version), 0u);
    }
};

// Form 0 carries the page key raw; the pages are AES under the key that
// the key store derives from it, which OpenSSL deciphers.
TEST_F(PagerForm0, RawPageKeyDeciphersWithOpenssl)
{
    // 600 bytes make pages of 256, 256 and 88 used bytes, hence the three turns of the loop below.
    const Bytes payload = Payload(600, 4);
    const LtNat32 keys = RlCryptoLiveKeyCount();
    Written w = WriteArchive(1, 8, payload);
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys);
    // Magic, length, then version, exponent, flags, key material, algorithm.
    ASSERT_EQ(Hex(&w.bytes[5], 4 + 4 + 2 + 8), "00000032"
                                               "07040300"
                                               "0801"
                                               "00000020"
                                               "00000001");
    // Offset 23 is 5 for the magic, 4 for the length word and 14 for the fields checked above. The
    // raw key is the next 16 bytes.
    const Bytes raw(w.bytes.begin() + 23, w.bytes.begin() + 39);
    Bytes key(16);
    key[0] = raw[15];
    // Each byte is the previous one XORed with the next raw byte from the end: key[1] is raw[15] ^
    // raw[14], and key[15] combines all sixteen.
    for (int i = 1; i < 16; ++i)
        key[i] = key[i - 1] ^ raw[15 - i];
    std::string plain;
    for (int page = 0; page < 3; ++page) {
        const size_t at = w.pagesStart + page * 264;
        // The 8 byte page header is stored in the clear, so just the 256 bytes behind it are
        // deciphered. They are a multiple of the 16 byte block, which is why the command can go
        // without padding.
        Bytes body(w.bytes.begin() + at + 8, w.bytes.begin() + at + 264);
        std::string out = RunOracle("openssl enc -aes-128-ecb -d -nopad -K " + Hex(key) + " -in %s", body);
        // The used count cuts the filler from the last page, which would otherwise add 256 - 88 =
        // 168 bytes to the text.
        const size_t used = LcBinCodec::Get32(&w.bytes[at + 4]);
        plain += out.substr(0, used);
    }
    EXPECT_EQ(plain, std::string(payload.begin(), payload.end()));
    Bytes back;
    ASSERT_EQ(ReadArchive(w.bytes, &back, payload.size()), 0u);
    EXPECT_EQ(back, payload);
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys);
}

} // namespace

namespace
{

// Writes the payload through a source and reads it back through another
// over the same storage.
template <typename MakeSource>
void RoundTrip(LtNat32 flags, const Bytes &payload, MakeSource make)
{
    {
        // The factory is asked for kind 2 to write and kind 1 to read. It returns a source over
        // storage that is already open, so no open call follows.
        LcDataSource *source = make(2);
        ASSERT_EQ(source->Write("LiRLA", 5), 0u);
        LcPager *pager = source->Pager();
        ASSERT_EQ(pager->SetUpForWriting(flags, 9), 0u);
        ASSERT_EQ(pager->WriteHeader(), 0u);
        pager->SetFirstPageStart(5 + pager->HeaderLength(), false);
        ASSERT_EQ(pager->Write(payload.data(), static_cast<LtNat32>(payload.size())), 0u);
        // The flush must come before the release, or the last part of the payload would not reach
        // the storage.
        ASSERT_EQ(pager->Flush(), 0u);
        source->Release();
    }
    LcDataSource *source = make(1);
    ASSERT_EQ(source->InputKindTest(), 1);
    LcPager *pager = source->Pager();
    ASSERT_EQ(pager->ReadHeader(), 0u);
    pager->SetFirstPageStart(5 + pager->HeaderLength(), true);
    // Start in the middle: page 2 first, then the whole stream from page 0.
    ASSERT_EQ(pager->GoToPage(2), 0u);
    Bytes middle(100);
    ASSERT_EQ(pager->Read(middle.data(), 100), 0u);
    EXPECT_EQ(middle, Bytes(payload.begin() + 1024, payload.begin() + 1124));
    // Going back after a read shows that the pager can return to an earlier page and drops what it
    // held of the later one.
    ASSERT_EQ(pager->GoToPage(0), 0u);
    Bytes back(payload.size());
    ASSERT_EQ(pager->Read(back.data(), static_cast<LtNat32>(back.size())), 0u);
    EXPECT_EQ(back, payload);
    source->Release();
}

TEST_F(DataSources, FileAndCallerSourcesCarryEveryPageForm)
{
    // 9000 bytes fill 17 pages of 512 and leave 296 for one more, enough for the jump to page 2.
    const Bytes payload = Payload(9000, 11);
    for (LtNat32 flags : {0u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        FILE *file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        RoundTrip(flags, payload, [file](LtNat32 kind) -> LcDataSource * {
            // Both sources share one stream. After writing it stands at the end, and C also
            // requires a repositioning between writing and reading.
            std::rewind(file);
            return new LcDataSourceFile(file, kind);
        });
        // The test opened the file and closes it here, after both sources over it were released.
        // Closing also removes the temporary file.
        std::fclose(file);

        CallerStore store;
        RoundTrip(flags, payload, [&store](LtNat32) -> LcDataSource * {
            // The store keeps its own position, so it is set back for the same reason as the file.
            // The store is passed as the handle, with no open or close function and no word to
            // free.
            store.at = 0;
            return new LcDataSourceUser(StoreRead, StoreWrite, StoreSeek, nullptr, nullptr, &store, nullptr);
        });
    }
}

} // namespace
