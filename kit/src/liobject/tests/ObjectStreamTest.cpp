// The object stream: its header checked against hand-made bytes, xxd and a
// permutation rebuilt by Perl's Math::Random::ISAAC from the stored seeds;
// checksums against Python; header limits; peeking; truncated and damaged
// streams.
#include "../../lisystem/tests/KitTestFixture.h"
#include "liobject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using ByteVector = std::vector<unsigned char>;

// Every seed depends on its index and on the header word passed in, modulo 2^32, so two streams
// written under this hook get the same permutation and can be compared byte for byte. With header
// word 3, seed 0 is 3 * 0x01000193 = 0x030004B9, and seed 1 adds 0x9E3779B9 to give 0xA1377E72.
void FixedSeeds(LtNat32 headerWord, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = headerWord * 0x01000193u + i * 0x9E3779B9u;
}

// Fixture for the stream tests: a fresh object registry, fixed seeds through callback 0x700003 and
// a temporary directory of the test's own. A test that sets another object callback clears it
// itself, since TearDown resets only the seed hook.
class ObjectStream : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        RecordDiagnostics();
        // The registry is terminated before the hook is set and again after it is cleared, so that
        // no registry state passes from one test to the next.
        RlObjectRegistryTerminate();
        ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/objstreamXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        RlObjectCallBackSet(0x700003, nullptr);
        RlObjectRegistryTerminate();
        // Tests leave their files behind in dir; removing the whole directory here spares each of
        // them its own clean-up.
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
        KitTest::TearDown();
    }
    std::string dir;
};

// Copies what the stream has stored so far, permuted bytes as they stand. The copy is taken before
// the stream is closed, so it outlives the stream's buffer.
ByteVector Bytes(RlObjectStream *s)
{
    return ByteVector(RlObjectStreamBuffer(s), RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
}

// A written stream's bytes: the objects of write() then the end marker.
template <typename F>
ByteVector WriteStream(F write)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // bytes cannot do.
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    write(s);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    ByteVector bytes = Bytes(s);
    RlObjectStreamClose(s, true);
    return bytes;
}

// Opens a reader over the caller's own bytes without reading the header, so a test can check the
// header's status itself. The vector is taken by reference and must stay alive and unresized until
// the reader is closed.
RlObjectStream *ReadStream(ByteVector &bytes)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    return s;
}

// Appends a word most significant byte first, the order the stream uses: 0x01020304 becomes 01 02
// 03 04.
void Put32(ByteVector &b, LtNat32 v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A header by hand with the permutation off, so later bytes are plain.
ByteVector PlainHeader(const std::vector<std::vector<LtNat32>> &records, LtNat32 declared)
{
    // The layout is 16 bytes of leading words, 1024 of seeds, the record count, then 12 bytes a
    // record in the order type, version, size. The declared count is separate from the records
    // passed, so a test can make the two disagree.
    ByteVector b = {'L', 'i', 'O', 'b'};
    Put32(b, 3);
    Put32(b, 1);
    // This fourth word is 1 in a stream the writer makes; 0 turns the permutation off.
    Put32(b, 0);
    // The seeds take up their 1024 bytes even when no permutation is built from them.
    for (int i = 0; i < 256; ++i)
        Put32(b, 0);
    Put32(b, declared);
    for (const auto &r : records)
        for (LtNat32 w : r)
            Put32(b, w);
    return b;
}

// Runs a command and returns its standard output, or nothing if the pipe cannot be opened. A
// non-zero exit fails the test with the command in the message.
std::string Shell(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // The output is read to its end before pclose, otherwise a command still writing could be
    // stopped by the closed pipe and report failure.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

// The temporary ofstream is destroyed at the end of the statement, so the file is flushed and
// closed before a command opens it.
void Save(const std::string &path, const ByteVector &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

TEST_F(ObjectStream, HeaderBytesAsXxdShowsThem)
{
    std::string path = dir + "/empty.liob";
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamSetFile(s, f, true), 0u);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    ASSERT_EQ(RlObjectStreamWriteEnd(s), 0u);
    // The file is inspected only after the close, since bytes may still sit in the C library's
    // buffer until then.
    RlObjectStreamClose(s, true);
    // These sixteen bytes are the letters LiOb and the words 3, 1 and 1. They and the seeds are
    // stored unpermuted, because a reader needs them before it can build the permutation.
    EXPECT_EQ(Shell("xxd -p -l 16 " + path), "4c694f62000000030000000100000001\n");
    // The first seed word as the hook fixed it.
    EXPECT_EQ(Shell("xxd -p -s 16 -l 8 " + path), "030004b9a1377e72\n");
}

// Perl rebuilds the permutation from the stored seeds with the published
// generator and unscrambles the rest: the record count equals the declared
// types and the stream ends with the end marker.
TEST_F(ObjectStream, PermutationRebuiltByPerlIsaac)
{
    ByteVector bytes = WriteStream([](RlObjectStream *) {});
    std::string path = dir + "/empty.liob";
    Save(path, bytes);
    std::string script = dir + "/unscramble.pl";
    // The low byte of each draw is kept unless it has come up before. The j-th new byte b is what
    // plain byte j is stored as, so inv[b] = j undoes it. Decoding starts at 1040 = 16 + 1024, and
    // the tail starts past the count and n records of 12 bytes.
    std::ofstream(script) << R"(use strict; use Math::Random::ISAAC;
open(my $f, '<:raw', $ARGV[0]) or die; local $/; my $d = <$f>;
my @seeds = unpack('N256', substr($d, 16, 1024));
my $rng = Math::Random::ISAAC->new(@seeds);
my (@inv, %seen); my $j = 0;
while ($j < 256) { my $b = $rng->irand() & 255; next if $seen{$b}++; $inv[$b] = $j++; }
my $body = join('', map { chr($inv[ord($_)]) } split(//, substr($d, 1040)));
my $n = unpack('N', $body);
my $tail = unpack('H*', substr($body, 4 + 12 * $n));
print "$n $tail\n";
)";
    std::string out = Shell("perl " + script + " " + path);
    // The end marker: code 9, member code 2, value 0, then its checksum.
    std::ostringstream expected;
    expected << RlObjectRegistryCount() << " 000000090000000200000000";
    ASSERT_GE(out.size(), expected.str().size());
    EXPECT_EQ(out.substr(0, expected.str().size()), expected.str());
    // Eight more hex digits for the checksum word and one newline: nothing else may follow the end
    // marker. The checksum's value is not compared here.
    EXPECT_EQ(out.size(), expected.str().size() + 8 + 1) << out;
}

TEST_F(ObjectStream, ChecksumMatchesPython)
{
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    // The lengths before and after the write mark off the object within the stream; its last four
    // bytes are the checksum, which does not cover itself.
    LtNat32 start = RlObjectStreamLength(w);
    double value = 1234.5;
    ASSERT_EQ(LiDataObjectWrite(10 - 6, &value, w), 0u);
    LtNat32 end = RlObjectStreamLength(w);
    ByteVector all = Bytes(w);
    RlObjectStreamClose(w, true);
    ByteVector object(all.begin() + start, all.begin() + end - 4);
    std::string hex;
    char two[3];
    for (unsigned char b : object) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // The sum starts at 13 and adds each stored byte shifted left by its index modulo 24, all
    // modulo 2^32. Bytes 01 02 give 13 + 1 + 4 = 18, and byte 24 is shifted by 0 again.
    std::string py = Shell("python3 -c \"import sys; b=bytes.fromhex(sys.argv[1]); "
                           "print((13+sum(x<<(i%24) for i,x in enumerate(b)))%2**32)\" " +
                           hex);
    EXPECT_EQ(std::stoul(py), RlObjectChecksum(object.data(), object.size()));
    // The stored checksum word, un-permuted, is the same number.
    RlObjectStream *r = ReadStream(all);
    // No end marker was written to this stream; reading a single object does not need one.
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    double back = 0;
    ASSERT_EQ(LiDataObjectRead(4, &back, r), 0u);
    EXPECT_EQ(back, value);
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, EmptyStreamHoldsHeaderAndEndMarker)
{
    ByteVector bytes = WriteStream([](RlObjectStream *) {});
    // Header words, seeds, record count, one record of 12 bytes for each registered type, then the
    // end marker's three words and its checksum.
    EXPECT_EQ(bytes.size(), 16 + 1024 + 4 + 12 * RlObjectRegistryCount() + 12 + 4);
    RlObjectStream *r = ReadStream(bytes);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    LtNat32 code = 0;
    void *object = nullptr;
    // The end marker comes back as an ordinary object with code 9, and reading it is what sets the
    // end flag. The object handed out is the caller's to free.
    EXPECT_EQ(LiDataObjectReadAny(&code, &object, r), 0u);
    EXPECT_EQ(code, 9u);
    EXPECT_TRUE(RlObjectStreamEndSeen(r));
    LiDeallocate(object);
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, HeaderLimits)
{
    struct Case
    {
        const char *what;
        LtNat32 count;
        std::vector<std::vector<LtNat32>> records;
        LtStatus status;
    };
    // The same type is repeated in every record, so the accepted case also shows that duplicates
    // do not fail the header. The refused list really holds its 1000 records, so its status comes
    // from the limit and not from missing bytes.
    std::vector<std::vector<LtNat32>> many(999, {5000, 1, 4});
    std::vector<std::vector<LtNat32>> tooMany(1000, {5000, 1, 4});
    const Case cases[] = {
        {"999 records", 999, many, 0},
        {"1000 records", 1000, tooMany, 2},
        {"version 999", 1, {{2, 999, 4}}, 0},
        {"version 1000", 1, {{2, 1000, 4}}, 2},
        {"cut inside the records", 2, {{2, 1, 4}}, 2},
    };
    for (const Case &c : cases) {
        ByteVector b = PlainHeader(c.records, c.count);
        RlObjectStream *r = ReadStream(b);
        EXPECT_EQ(RlObjectStreamHeader(r), c.status) << c.what;
        RlObjectStreamClose(r, false);
    }
    ByteVector wrong = PlainHeader({}, 0);
    // One wrong letter in the four-byte mark at the start is enough to refuse the stream.
    wrong[3] = 'c';
    RlObjectStream *r = ReadStream(wrong);
    EXPECT_EQ(RlObjectStreamHeader(r), 2u);
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, VersionZeroRecordIsNotKept)
{
    // The header as a whole is still accepted: only the record with version 0 is dropped, and type
    // 2 is then unknown to this stream, with version 0 reported for it.
    ByteVector b = PlainHeader({{2, 0, 4}, {3, 1, 4}}, 2);
    RlObjectStream *r = ReadStream(b);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    LtNat32 size = 0, version = 0;
    EXPECT_EQ(RlObjectStreamGetTypeInfo(r, 2, &size, &version), 2u);
    EXPECT_EQ(RlObjectStreamGetTypeInfo(r, 3, &size, &version), 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(LiDataObjectGetVersion(r, 2), 0u);
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, FourByteRealsAreWidened)
{
    // The declared sizes tell the reader that reals are short here: 4 bytes for type 4, and 12 for
    // type 10 with its three reals.
    ByteVector b = PlainHeader({{4, 1, 4}, {10, 1, 12}}, 2);
    size_t start = b.size();
    Put32(b, 10);
    const float parts[3] = {1.5f, -2.25f, 1e-3f};
    for (float f : parts) {
        LtNat32 bits;
        std::memcpy(&bits, &f, 4);
        Put32(b, 4);
        Put32(b, bits);
    }
    // The checksum runs from the object's code word through its last member, 4 + 3 * 8 = 28 bytes.
    Put32(b, RlObjectChecksum(b.data() + start, b.size() - start));
    RlObjectStream *r = ReadStream(b);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    double v[3] = {};
    ASSERT_EQ(LiDataObjectRead(10, v, r), 0u);
    for (int i = 0; i < 3; ++i) {
        // The expected value is the float widened, not the decimal literal: 1e-3f is not exactly
        // 0.001, and widening keeps its rounding.
        EXPECT_EQ(v[i], double{parts[i]});
    }
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, PeekingTwiceReturnsTheSameCode)
{
    LtNat32 word = 77;
    ByteVector bytes = WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(2, &word, s), 0u); });
    RlObjectStream *r = ReadStream(bytes);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    LtNat32 first = 0, second = 0;
    ASSERT_EQ(RlObjectStreamNextType(&first, r), 0u);
    // Taken after the first peek; the second must leave it unchanged, which shows that the peeked
    // code is handed out again and no new word is read.
    LtNat32 at = RlObjectStreamLength(r);
    ASSERT_EQ(RlObjectReadTypeCode(&second, true, r), 0u);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(RlObjectStreamLength(r), at);
    // A read after the peek takes the peeked code and checks the checksum
    // over the whole object, code word included.
    LtNat32 back = 0;
    EXPECT_EQ(LiDataObjectRead(2, &back, r), 0u);
    EXPECT_EQ(back, 77u);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_TRUE(RlObjectStreamEndSeen(r));
    RlObjectStreamClose(r, false);
}

// Without the hook the seed words are the C library's generator seeded
// with the second the stream is written in, drawn from a state of the
// stream's own: the process's rand sequence goes on undisturbed, and each
// stream decodes by the words it stores.
TEST_F(ObjectStream, SeedsComeFromTheSecondOfWritingAndDecodeAlike)
{
    RlObjectCallBackSet(0x700003, nullptr);
    LtNat32 word = 0xCAFEF00D;
    auto write = [&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(3, &word, s), 0u); };
    std::srand(5);
    const int firstRand = std::rand();
    // Seeded again after the first draw, so the next rand() must repeat firstRand. Had the writer
    // drawn from the shared generator, the sequence would have moved on.
    std::srand(5);
    // The clock may tick between these two readings, so each second in between is tried as the
    // seed for each stream.
    const std::time_t before = std::time(nullptr);
    ByteVector a = WriteStream(write), b = WriteStream(write);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(std::rand(), firstRand);
    for (ByteVector *bytes : {&a, &b}) {
        std::vector<LtNat32> stored;
        // The seed words lie unpermuted from byte 16 on. Each byte is widened to an unsigned word
        // before the shift, since a promoted int could overflow when shifted by 24.
        for (size_t at = 16; at < 16 + 256 * 4; at += 4)
            stored.push_back(LtNat32{(*bytes)[at]} << 24 | LtNat32{(*bytes)[at + 1]} << 16 |
                             LtNat32{(*bytes)[at + 2]} << 8 | (*bytes)[at + 3]);
        bool fromASecond = false;
        for (std::time_t second = before; second <= after && !fromASecond; ++second) {
            auto state = static_cast<unsigned>(second);
            std::vector<LtNat32> expected;
            for (int i = 0; i < 256; ++i)
                expected.push_back(static_cast<LtNat32>(rand_r(&state)));
            fromASecond = stored == expected;
        }
        EXPECT_TRUE(fromASecond);
        RlObjectStream *r = ReadStream(*bytes);
        ASSERT_EQ(RlObjectStreamHeader(r), 0u);
        LtNat32 back = 0;
        EXPECT_EQ(LiDataObjectRead(3, &back, r), 0u);
        EXPECT_EQ(back, word);
        RlObjectStreamClose(r, false);
    }
}

// Every cut and every damaged byte of a stream is reported, never a crash.
TEST_F(ObjectStream, TruncatedAndDamagedStreamsFail)
{
    LtNat32 word = 5;
    double vector[3] = {1, 2, 3};
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(2, &word, s), 0u);
        ASSERT_EQ(LiDataObjectWrite(10 | kObjectCompressed, vector, s), 0u);
    });
    // Takes its bytes by value, so the copy stays alive until the reader is closed and the
    // original is left intact. The statuses are combined bit by bit, which is why the loops below
    // test bit 2 and not equality.
    auto readAll = [](ByteVector b) {
        RlObjectStream *r = ReadStream(b);
        LtStatus status = RlObjectStreamHeader(r);
        if (status == 0)
            status = RlObjectStreamSkipToEnd(r) | RlObjectStreamReadStatus(r);
        bool end = RlObjectStreamEndSeen(r);
        RlObjectStreamClose(r, false);
        return std::make_pair(status, end);
    };
    EXPECT_EQ(readAll(bytes), std::make_pair(LtStatus{0}, true));
    // Cuts go in steps of 97 up to 1164 = 12 * 97, since most of the header is seed words, and
    // then byte by byte. The longest cut lacks just the last byte of the end marker's checksum.
    for (size_t cut = 0; cut < bytes.size(); cut += cut < 1100 ? 97 : 1) {
        auto [status, end] = readAll(ByteVector(bytes.begin(), bytes.begin() + cut));
        EXPECT_TRUE((status & 2) && !end) << "cut at " << cut;
    }
    size_t firstObject = 16 + 1024 + 4 + 12 * RlObjectRegistryCount();
    // Damage starts at the first object, leaving the header alone. XOR with a non-zero value
    // changes the byte at every position, and a one-to-one permutation then decodes it to a
    // different one.
    for (size_t at = firstObject; at < bytes.size(); ++at) {
        ByteVector damaged = bytes;
        damaged[at] ^= 0x41;
        auto [status, end] = readAll(damaged);
        EXPECT_TRUE(status & 2) << "damage at " << at;
    }
}

// Memory behind the caller's sink and source. Writing always appends; at is the read position
// alone and is set back to 0 before reading.
struct Store
{
    ByteVector bytes;
    size_t at = 0;
};

LtStatus StoreSink(const void *bytes, LtNat32 length, void *handle)
{
    auto *s = static_cast<Store *>(handle);
    const auto *b = static_cast<const unsigned char *>(bytes);
    s->bytes.insert(s->bytes.end(), b, b + length);
    return 0;
}

LtStatus StoreSource(void *buffer, LtNat32 length, void *handle)
{
    auto *s = static_cast<Store *>(handle);
    // Comparing what is left with the length cannot wrap, as at never passes the end. A request
    // that is too long fails whole: nothing is copied and the position stays.
    if (s->bytes.size() - s->at < length)
        return 2;
    // A null buffer means skipping: the position moves on without a copy.
    if (buffer)
        std::memcpy(buffer, s->bytes.data() + s->at, length);
    s->at += length;
    return 0;
}

// Returns a status with bits other than 2, so that it can be told apart from the stream's own
// failures.
LtStatus FailingSink(const void *, LtNat32, void *)
{
    return 0x40000012;
}

// The same objects through a memory buffer, a C file and the caller's
// sink and source give the same bytes and read back alike.
TEST_F(ObjectStream, BackingsGiveTheSameBytes)
{
    ASSERT_EQ(RlObjectCallBackSet(0x700001, reinterpret_cast<LtFunc>(StoreSink)), 0u);
    ASSERT_EQ(RlObjectCallBackSet(0x700002, reinterpret_cast<LtFunc>(StoreSource)), 0u);
    double point[3] = {0.5, 1e300, -7};
    LtNat32 word = 0x80000001u;
    // Shared by the three backings, header included. Whole streams can be compared because the
    // fixture's hook gives each the same seeds.
    auto write = [&](RlObjectStream *s) {
        EXPECT_EQ(RlObjectStreamHeader(s), 0u);
        EXPECT_EQ(LiDataObjectWrite(11, point, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(1, &word, s), 0u);
        EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    };
    RlObjectStream *m = RlObjectStreamCreate(kObjectStreamWrite);
    write(m);
    ByteVector memory = Bytes(m);
    RlObjectStreamClose(m, true);

    std::string path = dir + "/file.liob";
    RlObjectStream *f = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamSetFile(f, std::fopen(path.c_str(), "wb"), true), 0u);
    write(f);
    RlObjectStreamClose(f, true);
    // Read back only after the stream is closed, when all its bytes have reached the file.
    std::ifstream in(path, std::ios::binary);
    ByteVector file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Store store;
    RlObjectStream *c = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamSetCaller(c, &store), 0u);
    write(c);
    RlObjectStreamClose(c, true);
    EXPECT_EQ(file, memory);
    EXPECT_EQ(store.bytes, memory);

    for (int backing = 0; backing < 3; ++backing) {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        FILE *opened = nullptr;
        // Only the caller's backing uses this, but the rewind is needed before its first read.
        store.at = 0;
        if (backing == 0) {
            RlObjectStreamSetMemory(r, memory.data(), static_cast<LtNat32>(memory.size()), false);
        } else if (backing == 1) {
            opened = std::fopen(path.c_str(), "rb");
            RlObjectStreamSetFile(r, opened, true);
        } else {
            RlObjectStreamSetCaller(r, &store);
        }
        ASSERT_EQ(RlObjectStreamHeader(r), 0u) << backing;
        double back[3] = {};
        LtNat32 w = 0;
        EXPECT_EQ(LiDataObjectRead(11, back, r), 0u) << backing;
        EXPECT_EQ(LiDataObjectRead(1, &w, r), 0u) << backing;
        // Compared bit for bit, so a real that changed in its last place would show.
        EXPECT_EQ(std::memcmp(back, point, sizeof point), 0) << backing;
        EXPECT_EQ(w, word);
        EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
        EXPECT_TRUE(RlObjectStreamEndSeen(r));
        RlObjectStreamClose(r, false);
    }

    // A sink's failure comes back as its own status.
    ASSERT_EQ(RlObjectCallBackSet(0x700001, reinterpret_cast<LtFunc>(FailingSink)), 0u);
    RlObjectStream *bad = RlObjectStreamCreate(kObjectStreamWrite);
    RlObjectStreamSetCaller(bad, &store);
    EXPECT_EQ(RlObjectStreamWrite("x", 1, bad), 0x40000012u);
    // The direct write passes on the sink's status, while the header reports its failed write as
    // 2.
    EXPECT_EQ(RlObjectStreamHeader(bad), 2u);
    RlObjectStreamClose(bad, true);
    // The fixture does not reset these two, so they are cleared here; the next test would
    // otherwise inherit the failing sink.
    RlObjectCallBackSet(0x700001, nullptr);
    RlObjectCallBackSet(0x700002, nullptr);
    // A code past the three object callbacks used here is refused, even with a null function.
    EXPECT_EQ(RlObjectCallBackSet(0x700004, nullptr), 2u);
}

// A damaged object is reported with message 1210 and its type number.
TEST_F(ObjectStream, DamagedObjectIsDiagnosed)
{
    double vector[3] = {1, 2, 3};
    ByteVector bytes =
        WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(12, vector, s), 0u); });
    size_t firstObject = 16 + 1024 + 4 + 12 * RlObjectRegistryCount();
    // The second member's code word no longer says 4.
    bytes[firstObject + 4 + 12 + 3] ^= 0x10;
    RlObjectStream *r = ReadStream(bytes);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    double back[3] = {};
    EXPECT_EQ(LiDataObjectRead(12, back, r), 2u);
    auto seen = RecordedWith(1210);
    ASSERT_EQ(seen.size(), 1u);
    // The diagnostic comes from module 112, and its single argument is the type number 12 of the
    // object that failed.
    EXPECT_EQ(seen[0].module, 112u);
    ASSERT_EQ(seen[0].arguments.size(), 1u);
    EXPECT_EQ(seen[0].arguments[0].value.n32, 12u);
    // A failed read does not enter the read status.
    EXPECT_EQ(RlObjectStreamReadStatus(r), 0u);
    RlObjectStreamClose(r, false);
}

TEST_F(ObjectStream, SidePermutation)
{
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    // A side stream borrows the permutation of the stream it is made for, so the owner's header
    // has to be written first; that is when the permutation exists.
    RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, w);
    ASSERT_NE(side, nullptr);
    const unsigned char plain[3] = {0, 1, 255};
    ASSERT_EQ(RlObjectStreamWrite(plain, 3, side), 0u);
    // Switching the permutation off affects later writes only; the three bytes already stored keep
    // their permuted form.
    ASSERT_EQ(RlObjectStreamSetPermute(side, false), 0u);
    ASSERT_EQ(RlObjectStreamWrite(plain, 3, side), 0u);
    const unsigned char *forward = RlObjectStreamForward(w);
    const ByteVector expected = {forward[0], forward[1], forward[255], 0, 1, 255};
    // The six bytes start at the front of the buffer: a side stream writes no header of its own.
    EXPECT_EQ(ByteVector(RlObjectStreamBuffer(side), RlObjectStreamBuffer(side) + 6), expected);
    EXPECT_EQ(RlObjectStreamLength(side), 6u);
    // The side stream is closed while its owner is still open, since the close takes the owner as
    // an argument.
    EXPECT_EQ(RlObjectStreamCloseSide(side, true, w), 0u);
    RlObjectStreamClose(w, true);
}

} // namespace
