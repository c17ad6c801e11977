// The encoder's ciphers against the published vectors, OpenSSL and nettle,
// and its padding and refusals.
#include "CryptoTestSupport.h"
#include "cr_encd.h"

#include <cstring>
#include <nettle/blowfish.h>
#include <random>

namespace
{

using Cipher = CryptoTest;

// Each vector is checked in both directions. The algorithm passed is kCryptoAes128 for the 16, 24
// and 32-byte keys alike, so it is the length of the key that selects the AES variant, and an
// encoder that ignored the length would fail on the second vector.
TEST_F(Cipher, AesFips197AppendixC)
{
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    const struct
    {
        const char *key, *cipher;
    } vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.key);
        Bytes cipher = Process(kCryptoAes128, 1, FromHex(v.key), plain);
        EXPECT_EQ(Hex(cipher), v.cipher);
        EXPECT_EQ(Process(kCryptoAes128, 2, FromHex(v.key), cipher), plain);
    }
}

// The generator has a fixed seed, so a failure comes back with the same keys and data on the next
// run.
TEST_F(Cipher, AesEqualsOpenssl)
{
    std::mt19937 random(1611);
    for (int bits : {128, 192, 256}) {
        for (int round = 0; round < 3; ++round) {
            // The key takes 16, 24 or 32 bytes and the data 16, 64 or 112, that is 1, 4 or 7
            // blocks. Whole blocks matter here: the encoder appends a count byte to anything else,
            // and openssl with -nopad accepts nothing else.
            Bytes key(bits / 8), data(16 * (1 + round * 3));
            for (auto &b : key)
                b = static_cast<unsigned char>(random());
            for (auto &b : data)
                b = static_cast<unsigned char>(random());
            // ECB is the mode to compare with because the encoder handles each block by itself.
            // RunOracle puts the name of a file holding the data in place of %s.
            std::string expected = RunOracle(
                "openssl enc -aes-" + std::to_string(bits) + "-ecb -nopad -K " + Hex(key) + " -in %s", data);
            EXPECT_EQ(Hex(Process(kCryptoAes128, 1, key, data)), Hex(expected.data(), expected.size()));
        }
    }
}

TEST_F(Cipher, BlowfishPublishedVectorsWithHalvesReversed)
{
    // Key, plain and cipher of the published set, halves read big-endian.
    const struct
    {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.key);
        // Only the text is reversed, never the key: the encoder's byte order differs from the
        // published one in the block halves alone. The result has to be reversed again before it
        // can be held against the published cipher.
        Bytes cipher = Process(kCryptoBlowfish, 1, FromHex(v.key), ReverseHalves(FromHex(v.plain)));
        EXPECT_EQ(Hex(ReverseHalves(cipher)), v.cipher);
        // The encoder's own output goes back in as it came, without reversal, since it already has
        // the order the encoder reads. Only the deciphered text is turned into the published
        // order.
        EXPECT_EQ(Hex(ReverseHalves(Process(kCryptoBlowfish, 2, FromHex(v.key), cipher))), v.plain);
    }
    // This pins the raw byte order the encoder hands out, which the loop hides behind
    // ReverseHalves. The first vector's cipher halves 4ef99745 and 6198dd78 must appear as
    // 4597f94e and 78dd9861.
    EXPECT_EQ(Hex(Process(kCryptoBlowfish, 1, Bytes(8, 0), Bytes(8, 0))), "4597f94e78dd9861");
}

// Lengths 1 to 56 cover the whole range of keys the encoder takes; BadKeysAndBadInputAreRefused
// shows 57 being turned down. The data is three blocks of 8, so no count byte enters the
// comparison.
TEST_F(Cipher, BlowfishEqualsNettleForEveryKeyLength)
{
    std::mt19937 random(56);
    for (size_t length = 1; length <= 56; ++length) {
        SCOPED_TRACE(length);
        Bytes key(length), data(24);
        for (auto &b : key)
            b = static_cast<unsigned char>(random());
        for (auto &b : data)
            b = static_cast<unsigned char>(random());
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, length, key.data());
        Bytes expected(data.size());
        // nettle reads each half most significant byte first, so it gets reversed data and its
        // answer is reversed back before the comparison.
        Bytes swapped = ReverseHalves(data);
        blowfish_encrypt(&ctx, data.size(), expected.data(), swapped.data());
        EXPECT_EQ(Hex(Process(kCryptoBlowfish, 1, key, data)), Hex(ReverseHalves(expected)));
    }
}

TEST_F(Cipher, BlowfishKeysMetAgainOrAlmostAlikeEachGetTheirOwnSchedule)
{
    // Keys one byte apart, a key that is the start of the one before, and a
    // key met again after another must each encipher as a schedule made
    // afresh does, and keys given as bytes leave no schedule behind.
    const LtNat32 keptBefore = RlBlowfishKeptSchedules();
    const Bytes a = FromHex("0123456789abcdef"), b = FromHex("0123456789abcdee"),
                prefix = FromHex("0123456789abcd");
    const Bytes data = FromHex("00112233445566778899aabbccddeeff");
    // The order is the point of the test. It meets a key twice running, then one differing in the
    // last byte, then the first again, then its 7-byte prefix. Process makes a new encoder for
    // every key, so a wrong schedule carried over could only come from state that outlives an
    // encoder.
    for (const Bytes *key : {&a, &a, &b, &a, &prefix, &a, &b, &b}) {
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, key->size(), key->data());
        Bytes expected(data.size());
        Bytes swapped = ReverseHalves(data);
        blowfish_encrypt(&ctx, data.size(), expected.data(), swapped.data());
        EXPECT_EQ(Hex(Process(kCryptoBlowfish, 1, *key, data)), Hex(ReverseHalves(expected))) << Hex(*key);
    }
    // The count is compared with the one taken at the start, not with 0, because starting the kit
    // may already have kept schedules for built-in keys.
    EXPECT_EQ(RlBlowfishKeptSchedules(), keptBefore);
}

// An encoder started again keeps its session key only for the same bytes
// and direction: every start of one encoder, over keys one byte apart, a
// shorter key and the other direction, answers as nettle does.
TEST_F(Cipher, AnEncoderStartedAgainUsesTheKeyOfEachStart)
{
    const Bytes a = FromHex("00112233445566778899aabbccddeeff"),
                b = FromHex("00112233445566778899aabbccddeefe"),
                shorter = FromHex("00112233445566778899aabbccdd");
    const Bytes data = FromHex("0123456789abcdeffedcba9876543210");
    // Serves as the reference for one key: it builds a new nettle context on every call, so
    // nothing can carry over from the key before.
    auto nettle = [&](const Bytes &key) {
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, key.size(), key.data());
        Bytes expected(data.size()), swapped = ReverseHalves(data);
        blowfish_encrypt(&ctx, data.size(), expected.data(), swapped.data());
        return ReverseHalves(expected);
    };
    LtEncoder encoder = RlEncoderCreate(kCryptoBlowfish);
    ASSERT_NE(encoder, nullptr);
    // Runs one start and one process on the shared encoder. A start is needed before every process
    // because processing uses up the session key. The checks are EXPECT and not ASSERT, since
    // ASSERT returns without a value and this lambda has to return one.
    auto run = [&](LtNat32 direction, const Bytes &key, const Bytes &in) {
        LtData descriptor{};
        descriptor.type = kLtTypeNat8Array;
        descriptor.value.arr.count = static_cast<uint32_t>(key.size());
        // The descriptor points into the caller's vector and does not own the bytes. The
        // const_cast is there only because the field is not const.
        descriptor.value.arr.elements = const_cast<unsigned char *>(key.data());
        EXPECT_EQ(RlEncoderStart(encoder, direction, 1, &descriptor), 0u);
        void *out = nullptr;
        LtNat32 length = 0;
        EXPECT_EQ(RlEncoderProcessMem(encoder, static_cast<LtNat32>(in.size()), in.data(), &length, &out),
                  0u);
        // The output is copied before LiDeallocate, as the buffer comes from the kit and is gone
        // afterwards.
        Bytes result(static_cast<unsigned char *>(out), static_cast<unsigned char *>(out) + length);
        LiDeallocate(out);
        return result;
    };
    // Each key is started for enciphering and then for deciphering, so the direction changes at
    // every start, while the key stays, changes by one byte or shrinks from 16 to 14 bytes between
    // rounds.
    for (const Bytes *key : {&a, &a, &b, &a, &shorter, &a, &b, &b}) {
        SCOPED_TRACE(Hex(*key));
        const Bytes enciphered = run(1, *key, data);
        EXPECT_EQ(Hex(enciphered), Hex(nettle(*key)));
        EXPECT_EQ(Hex(run(2, *key, enciphered)), Hex(data)) << "the other direction";
    }
    RlEncoderDestroy(encoder);
}

TEST_F(Cipher, BuiltInBlowfishKeysKeepTheirSchedulesUntilTheStoreIsResetAndRandomKeysKeepNone)
{
    // Each Blowfish built-in key met, in turn and again, enciphers as nettle
    // does with its bytes. Meeting them keeps schedules (theirs and those of
    // the built-in keys their stored bytes are enciphered under); meeting
    // them again keeps no more. Random keys of the kind every archive gets
    // keep none, and a reset of the store wipes them all.
    std::vector<LtNat32> ids;
    // Collects the first three ids whose key is a Blowfish one. It asks the store for the
    // algorithm, so the test does not depend on how the ids are divided.
    for (LtNat32 id = 0; id < 64 && ids.size() < 3; ++id)
        if (RlCryptoGetKeyAlgorithm(RlCryptoFindKeyById(id)) == kCryptoBlowfish)
            ids.push_back(id);
    ASSERT_EQ(ids.size(), 3u);
    // Schedules may be left from starting the kit, and the counts below mean something only when
    // they begin at 0.
    RlBlowfishForgetSchedule();
    ASSERT_EQ(RlBlowfishKeptSchedules(), 0u);
    const Bytes data = FromHex("00112233445566778899aabbccddeeff");
    LtNat32 keptAfterFirstPass = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Ids come back within a pass as well as in the second pass, so a kept schedule is used
        // both straight after another key and much later.
        for (LtNat32 id : {ids[0], ids[1], ids[0], ids[2], ids[1]}) {
            LtNat32 length = 0;
            unsigned char *bytes = nullptr;
            ASSERT_EQ(RlCryptoGetKeyBytes(RlCryptoFindKeyById(id), &length, &bytes), 0u);
            blowfish_ctx ctx;
            blowfish_set_key(&ctx, length, bytes);
            Bytes expected(data.size());
            Bytes swapped = ReverseHalves(data);
            blowfish_encrypt(&ctx, data.size(), expected.data(), swapped.data());

            LtEncoder encoder = RlEncoderCreate(kCryptoBlowfish);
            ASSERT_NE(encoder, nullptr);
            LtData descriptor{};
            // Form 3 starts the encoder from a key id in n32. This is the form under which
            // schedules are kept; Process uses form 1, raw bytes, which keeps none.
            descriptor.type = LtTypeNat32;
            descriptor.value.n32 = id;
            ASSERT_EQ(RlEncoderStart(encoder, 1, 3, &descriptor), 0u);
            void *out = nullptr;
            LtNat32 outLength = 0;
            ASSERT_EQ(RlEncoderProcessMem(encoder, static_cast<LtNat32>(data.size()), data.data(), &outLength,
                                          &out),
                      0u);
            RlEncoderDestroy(encoder);
            EXPECT_EQ(Hex(out, outLength), Hex(ReverseHalves(expected))) << id;
            LiDeallocate(out);
        }
        // Taken once, after the first pass, so that the second pass can be shown to add nothing.
        if (pass == 0)
            keptAfterFirstPass = RlBlowfishKeptSchedules();
    }
    // At least 3 and not exactly 3, because reading the stored bytes of these keys may keep
    // schedules of further built-in keys.
    EXPECT_GE(keptAfterFirstPass, 3u);
    EXPECT_EQ(RlBlowfishKeptSchedules(), keptAfterFirstPass) << "keys met again made new schedules";

    // Forty keys in a row would show up in the count even if only some of them were kept.
    for (int i = 0; i < 40; ++i) {
        LtNat32 size = 0;
        unsigned char *bytes = nullptr;
        ASSERT_EQ(RlCryptoMakeRandomKey(kCryptoBlowfish, &size, &bytes), 0u);
        Process(kCryptoBlowfish, 1, Bytes(bytes, bytes + size), data);
    }
    EXPECT_EQ(RlBlowfishKeptSchedules(), keptAfterFirstPass) << "random keys were kept";

    ASSERT_EQ(RlCryptoKeyStoreClear(), 0u);
    EXPECT_EQ(RlBlowfishKeptSchedules(), 0u);
}

// Keys are 16 bytes because that is the key length openssl uses for bf-ecb; other lengths are
// compared with nettle instead.
TEST_F(Cipher, BlowfishEqualsOpensslForSixteenByteKeys)
{
    std::mt19937 random(16);
    for (int round = 0; round < 4; ++round) {
        Bytes key(16), data(32);
        for (auto &b : key)
            b = static_cast<unsigned char>(random());
        for (auto &b : data)
            b = static_cast<unsigned char>(random());
        // Blowfish lives in OpenSSL's legacy provider. Once a provider is named on the command
        // line the default one is no longer loaded by itself, so it is named too.
        std::string expected = RunOracle("openssl enc -bf-ecb -provider legacy -provider default -nopad -K " +
                                             Hex(key) + " -in %s",
                                         ReverseHalves(data));
        EXPECT_EQ(Hex(ReverseHalves(Process(kCryptoBlowfish, 1, key, data))),
                  Hex(expected.data(), expected.size()));
    }
}

// Whole blocks keep their size. A partial last block is filled up and one byte is added that holds
// the number of filler bytes: 17 bytes under Blowfish become 24 plus 1, with a count of 7, and 31
// under AES become 32 plus 1, with a count of 1.
TEST_F(Cipher, PartialLastBlocksArePaddedAndCounted)
{
    const struct
    {
        LtNat32 algorithm;
        size_t plain, cipher;
        unsigned char count;
    } cases[] = {
        {kCryptoBlowfish, 16, 16, 0}, {kCryptoBlowfish, 17, 25, 7}, {kCryptoBlowfish, 1, 9, 7},
        {kCryptoBlowfish, 7, 9, 1},   {kCryptoAes128, 16, 16, 0},   {kCryptoAes128, 1, 17, 15},
        {kCryptoAes128, 31, 33, 1},   {kCryptoAes128, 0, 0, 0},
    };
    Bytes key(16, 0x5A);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        Bytes plain(c.plain);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<unsigned char>(i * 31 + 1);
        Bytes cipher = Process(c.algorithm, 1, key, plain);
        ASSERT_EQ(cipher.size(), c.cipher);
        // A count of 0 in the table means that no count byte is written, so the last byte is
        // ordinary cipher and there is nothing to compare.
        if (c.count) {
            EXPECT_EQ(cipher.back(), c.count);
        }
        // The empty case stops at enciphering, which gives empty output.
        if (c.cipher) {
            EXPECT_EQ(Process(c.algorithm, 2, key, cipher), plain);
        }
    }
    // The padding of a Blowfish block: each missing byte is the one before
    // it XOR its index within its half.
    Bytes one = Process(kCryptoBlowfish, 1, key, {0x40});
    // Without its count byte the cipher is one whole block, so deciphering returns all 8 bytes and
    // the filler becomes visible.
    Bytes padded = Process(kCryptoBlowfish, 2, key, Bytes(one.begin(), one.end() - 1));
    // From 0x40 the first half runs 40, 40^1=41, 41^2=43, 43^3=40. The second half starts again at
    // index 0: 40^0=40, then 41, 43, 40.
    EXPECT_EQ(Hex(padded), "4041434040414340");
}

TEST_F(Cipher, BlocksAreNotChained)
{
    LtEncoder encoder = RlEncoderCreate(kCryptoAes128);
    Bytes key(16, 1), data(32, 0x33);
    LtData d{};
    d.type = kLtTypeNat8Array;
    d.value.arr = {16, key.data()};
    ASSERT_EQ(RlEncoderStart(encoder, 1, 1, &d), 0u);
    // A non-zero vector is set on purpose: if it or the previous block entered the cipher, the two
    // equal plain blocks would come out different.
    ASSERT_EQ(RlEncoderSetInitVector(encoder, 16, Bytes(16, 9).data()), 0u);
    void *out = nullptr;
    LtNat32 length = 0;
    ASSERT_EQ(RlEncoderProcessMem(encoder, 32, data.data(), &length, &out), 0u);
    auto *o = static_cast<unsigned char *>(out);
    EXPECT_EQ(Hex(o, 16), Hex(o + 16, 16));
    LiDeallocate(out);
    // The session key is used up.
    EXPECT_EQ(RlEncoderProcessMem(encoder, 32, data.data(), &length, &out), 0x40000002u);
    // The variable still held the address freed above, so null here shows that a refused call
    // clears the output pointer.
    EXPECT_EQ(out, nullptr);
    RlEncoderDestroy(encoder);
}

TEST_F(Cipher, BadKeysAndBadInputAreRefused)
{
    LtStatus status = 0;
    // These lengths lie just beside or far from the accepted 16, 24 and 32.
    for (size_t length : {1u, 15u, 17u, 33u}) {
        Process(kCryptoAes128, 1, Bytes(length, 1), Bytes(16, 0), &status);
        EXPECT_EQ(status, 0x40000012u) << length;
    }
    Process(kCryptoBlowfish, 1, Bytes(57, 1), Bytes(8, 0), &status);
    EXPECT_EQ(status, 0x40000012u);
    Process(kCryptoBlowfish, 1, Bytes(1, 1), Bytes(8, 0), &status);
    EXPECT_EQ(status, 0u);

    // Deciphering what no enciphering makes.
    struct
    {
        LtNat32 algorithm;
        Bytes data;
    } bad[] = {
        {kCryptoBlowfish, Bytes(7, 1)}, {kCryptoBlowfish, Bytes(0)},   {kCryptoAes128, Bytes(15, 1)},
        {kCryptoAes128, Bytes(18, 1)},  {kCryptoAes128, Bytes(16, 1)}, {kCryptoBlowfish, Bytes(8, 1)},
    };
    // The edits go by index, so reordering the table means changing them too. What deciphering
    // accepts is whole blocks, or whole blocks and one count byte from 1 to the block size less
    // one.
    bad[3].data.back() = 1;    // two bytes after the block
    bad[4].data.push_back(16); // a count byte claiming the whole block
    bad[5].data.push_back(0);  // a count byte of 0
    for (const auto &c : bad) {
        Process(c.algorithm, 2, Bytes(16, 2), c.data, &status);
        EXPECT_EQ(status, 0x40000012u) << c.data.size();
    }

    // Two stages without a key follow: an encoder never started, and one started with form 0,
    // which succeeds but supplies no key. Both make processing fail with the same status.
    LtEncoder encoder = RlEncoderCreate(kCryptoBlowfish);
    void *out = nullptr;
    LtNat32 length = 0;
    EXPECT_EQ(RlEncoderProcessMem(encoder, 8, "12345678", &length, &out), 0x40000002u) << "never started";
    EXPECT_EQ(RlEncoderStart(encoder, 1, 0, nullptr), 0u);
    EXPECT_EQ(RlEncoderProcessMem(encoder, 8, "12345678", &length, &out), 0x40000002u) << "no key";
    EXPECT_EQ(RlEncoderSetInitVector(encoder, 0, nullptr), 0x40000002u);
    EXPECT_EQ(RlEncoderSetInitVector(encoder, 15, Bytes(15).data()), 0x40000012u);
    LtData hex{};
    hex.type = LtTypeString;
    // Form 2 reads the key as hex text in either letter case; both spellings must equal the two
    // raw bytes 0x0A and 0x1B.
    for (const char *text : {"0a1B", "0A1b"}) {
        hex.value.str = text;
        EXPECT_EQ(RlEncoderStart(encoder, 1, 2, &hex), 0u);
        ASSERT_EQ(RlEncoderProcessMem(encoder, 8, "12345678", &length, &out), 0u);
        Bytes data(8);
        std::memcpy(data.data(), "12345678", 8);
        EXPECT_EQ(Hex(static_cast<unsigned char *>(out), length),
                  Hex(Process(kCryptoBlowfish, 1, {0x0A, 0x1B}, data)));
        LiDeallocate(out);
    }
    // An odd number of digits is refused, and so are characters that are not hex digits.
    hex.value.str = "abc";
    EXPECT_EQ(RlEncoderStart(encoder, 1, 2, &hex), 0x40000012u);
    hex.value.str = "zz";
    EXPECT_EQ(RlEncoderStart(encoder, 1, 2, &hex), 0x40000012u);
    // Form 4 looks a key up by name. An unknown name and the unknown form 6 give different
    // statuses.
    hex.value.str = "nobody";
    EXPECT_EQ(RlEncoderStart(encoder, 1, 4, &hex), 0x40000002u);
    EXPECT_EQ(RlEncoderStart(encoder, 1, 6, &hex), 0x40000102u);
    RlEncoderDestroy(encoder);

    // Earlier refusals may have recorded diagnostics, so the list is emptied for the indices and
    // the count of three below to fit.
    Recorded().clear();
    EXPECT_EQ(RlEncoderCreate(2), nullptr);
    EXPECT_EQ(RlEncoderProcessMem(nullptr, 1, "x", &length, &out), 0x40000012u);
    EXPECT_EQ(RlEncoderGetAlgId(nullptr), -1);
    ASSERT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(Recorded()[0].message, 106u);
    EXPECT_EQ(Recorded()[0].module, 152u);
    EXPECT_STREQ(Recorded()[0].arguments.at(0).value.str,
                 "RlEncoderCreate invalid call (encryption algorithm with ID = 2 not yet implemented).");
    EXPECT_STREQ(RecordedWith(106).at(1).arguments.at(0).value.str,
                 "RlEncoderProcessMem called with LtEncoder enc equal to NULL");
    hex.value.str = "nobody";
}

// The same encoder is started for each direction with built-in key 40, an AES key.
TEST_F(Cipher, TextIsEncipheredIntoBase64AndBack)
{
    LtEncoder encoder = RlEncoderCreate(kCryptoAes128);
    LtData id{};
    id.type = LtTypeNat32;
    id.value.n32 = 40;
    ASSERT_EQ(RlEncoderStart(encoder, 1, 3, &id), 0u);
    char *text = nullptr;
    ASSERT_EQ(RlEncoderProcessText(encoder, "a text of some length, longer than a block", &text), 0u);
    ASSERT_NE(text, nullptr);
    std::string cipher = text;
    LiDeallocate(text);
    // The Base64 text ends with a line break and goes back in with it, so the decoding side has to
    // accept line ends.
    EXPECT_EQ(cipher.substr(cipher.size() - 2), "\r\n");
    ASSERT_EQ(RlEncoderStart(encoder, 2, 3, &id), 0u);
    ASSERT_EQ(RlEncoderProcessText(encoder, cipher.c_str(), &text), 0u);
    EXPECT_STREQ(text, "a text of some length, longer than a block");
    LiDeallocate(text);
    // A built-in key of the other algorithm cannot start this encoder.
    id.value.n32 = 3;
    EXPECT_EQ(RlEncoderStart(encoder, 1, 3, &id), 0x40000002u);
    RlEncoderDestroy(encoder);
}

} // namespace
