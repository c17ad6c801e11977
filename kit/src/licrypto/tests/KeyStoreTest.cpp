// The key store: built-in keys alike everywhere, added, generated,
// exported and removed keys.
#include "CryptoTestSupport.h"

#include <cstring>
#include <sys/wait.h>

namespace
{

using KeyStore = CryptoTest;

// One SHA-512, in hex, over the digest texts of the 64 built-in keys.
std::string BuiltInKeysDigest()
{
    // The texts are joined in id order, so a changed key, a missing one or two swapped ones all
    // change the result.
    std::string all;
    for (LtNat32 id = 0; id < 64; ++id) {
        const char *digest = RlCryptoGetKeyDigest(id);
        EXPECT_NE(digest, nullptr) << id;
        // EXPECT_NE does not leave the function, so a null digest gets this far and must not be
        // appended to a string.
        all += digest ? digest : "";
    }
    unsigned char d[64];
    EXPECT_EQ(RlSha512Digest(all.data(), all.size(), d), 0u);
    return Hex(d, 64);
}

// Copies the key's bytes out of the store, so callers can compare them after later calls that
// change it.
Bytes Plain(LtNat32 id)
{
    LtNat32 length = 0;
    unsigned char *bytes = nullptr;
    EXPECT_EQ(RlCryptoGetKeyBytes(RlCryptoFindKeyById(id), &length, &bytes), 0u);
    return Bytes(bytes, bytes + length);
}

std::string LastMessage()
{
    // Takes the newest diagnostic numbered 106, or an empty text if there is none. The list is not
    // emptied between checks, so call this right after the refusal it is meant for. Returning a
    // string copies the text before the found records go away.
    auto found = RecordedWith(106);
    return found.empty() ? "" : found.back().arguments.at(0).value.str;
}

// The keys are compared twice: with a pinned digest, and with a second kit started in a child
// process.
TEST_F(KeyStore, BuiltInKeysAreAlikeInEveryProcess)
{
    EXPECT_EQ(RlCryptoLiveKeyCount(), 64u);
    for (LtNat32 id = 0; id < 64; ++id) {
        char name[16];
        // The number starts again with the algorithm: id 5 is blowfish005, id 35 is aes003.
        std::snprintf(name, sizeof name, id < 32 ? "blowfish%03u" : "aes%03u", id % 32);
        EXPECT_STREQ(RlCryptoGetKeyName(id), name);
        EXPECT_EQ(RlCryptoGetKeyIdByName(name), id);
        EXPECT_EQ(RlCryptoGetKeyAlgorithm(RlCryptoFindKeyById(id)),
                  id < 32 ? kCryptoBlowfish : kCryptoAes128);
        EXPECT_EQ(Plain(id).size(), 16u);
    }
    const std::string here = BuiltInKeysDigest();
    // Pinned: the frozen seed word makes these keys; a change here makes
    // archives of other builds unreadable.
    EXPECT_EQ(here.substr(0, 32), "e71af29d5d455e0ff63333d542794e56");

    // The pipe must exist before the fork, so that both processes share it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        // The child inherits the parent's finished store. It shuts that kit down and starts
        // another, so the keys are made anew and not merely copied by the fork.
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiSystemStart();
        std::string there = BuiltInKeysDigest();
        (void)!write(fds[1], there.data(), there.size());
        // _exit ends the child without running the test program's exit handlers or going on with
        // the remaining tests.
        _exit(0);
    }
    // The parent gives up its own write end, or the read below would wait forever if the child
    // died before writing.
    close(fds[1]);
    char buffer[256] = {};
    // A 64-byte digest is 128 hex digits. The buffer is larger and zeroed, so the text in it is
    // terminated when it is turned into a string.
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 128);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(std::string(buffer), here);
    // Digest texts are two lines, 72 and 16 characters.
    std::string text = RlCryptoGetKeyDigest(5);
    // Each line ends in CR LF, which makes 72 + 2 + 16 + 2 = 92 characters.
    EXPECT_EQ(text.size(), 72u + 2u + 16u + 2u);
    EXPECT_EQ(text.substr(72, 2), "\r\n");
}

TEST_F(KeyStore, GeneratedKeys)
{
    LtNat32 type = 0;
    LtData descriptor{};
    const unsigned char data[] = {1, 2, 3};
    // Mode 1 scrambles the data itself. The expected 3, 1, 0 match XORing each byte in place with
    // the next one, wrapping round: 1^2=3, 2^3=1, then 3 with the already changed first byte, 3,
    // gives 0.
    ASSERT_EQ(RlCryptoGenerateKey(kCryptoBlowfish, 1, 3, data, &type, &descriptor), 0u);
    EXPECT_EQ(type, 3u);
    // Ids 0 to 63 belong to the built-in keys, so a generated key must lie above them.
    EXPECT_GE(descriptor.value.n32, 64u);
    EXPECT_EQ(Plain(descriptor.value.n32), (Bytes{3, 1, 0}));
    // The id is printed as a signed number, so an id from 0x80000000 up would appear in the name
    // with a minus sign.
    EXPECT_STREQ(RlCryptoGetKeyName(descriptor.value.n32),
                 ("key" + std::to_string(static_cast<int32_t>(descriptor.value.n32))).c_str());

    // Any other mode: the data XOR its SHA-512 digest.
    Bytes big(256);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i);
    unsigned char digest[64];
    RlSha512Digest(big.data(), big.size(), digest);
    ASSERT_EQ(RlCryptoGenerateKey(kCryptoAes128, 0, 256, big.data(), &type, &descriptor), 0u);
    Bytes plain = Plain(descriptor.value.n32);
    ASSERT_EQ(plain.size(), 256u);
    // The digest has 64 bytes and repeats along the data: byte 70 is XORed with digest byte 6.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(plain[i], big[i] ^ digest[i % 64]) << i;

    // 256 bytes were accepted just above, so one more crosses the limit. The live count must stay
    // as it was, which shows that a refused key leaves no entry behind.
    big.push_back(0);
    LtNat32 before = RlCryptoLiveKeyCount();
    EXPECT_EQ(RlCryptoGenerateKey(kCryptoAes128, 0, 257, big.data(), &type, &descriptor), 0x40000012u);
    EXPECT_EQ(LastMessage(), "RlCryptoGenerateKey called with too long key.");
    EXPECT_EQ(RlCryptoLiveKeyCount(), before);
}

TEST_F(KeyStore, ExportedKeysComeBackWithTheirBytes)
{
    LtNat32 type = 0;
    LtData generated{};
    Bytes seed(16, 0x21);
    ASSERT_EQ(RlCryptoGenerateKey(kCryptoAes128, 1, 16, seed.data(), &type, &generated), 0u);
    const LtNat32 id = generated.value.n32;
    const Bytes plain = Plain(id);

    LtData exported[3] = {};
    ASSERT_EQ(RlCryptoExportKey(id, exported), 0u);
    EXPECT_STREQ(exported[1].value.str, "RLD:AES128");
    // The third descriptor holds Base64 text. It is copied into a string that also serves as the
    // input for the import further down.
    std::string text = exported[2].value.str;
    LtNat32 count = 0;
    void *bytes = nullptr;
    ASSERT_EQ(RlBase64Decode(text.c_str(), &count, &bytes), 0u);
    // One byte names the key that enciphers this one, and 16 bytes of cipher follow. The count is
    // not 18, because 16 is a whole number of blocks and needs no count byte.
    ASSERT_EQ(count, 17u);
    EXPECT_EQ(static_cast<unsigned char *>(bytes)[0], 0);
    LiDeallocate(bytes);

    // The import gets an id of its own, since the exported key is still in the store. Equal plain
    // bytes under both ids show that the round trip loses nothing.
    LtNat32 newId = RlCryptoNewKeyId();
    LtData descriptor{};
    descriptor.type = LtTypeString;
    descriptor.value.str = text.c_str();
    ASSERT_EQ(RlCryptoAddKey(kCryptoAes128, "imported", newId, 5, &descriptor), 0u);
    EXPECT_EQ(Plain(newId), plain);

    // Refusals.
    EXPECT_EQ(RlCryptoExportKey(5, exported), 0x40000012u);
    EXPECT_EQ(RlCryptoAddKey(kCryptoAes128, nullptr, 5, 5, &descriptor), 0x40000012u);
    EXPECT_EQ(LastMessage(), "RlCryptoAddKey called with wrong key ID (you cannot add built-in keys).");
    EXPECT_EQ(RlCryptoAddKey(kCryptoAes128, nullptr, RlCryptoNewKeyId(), 3, &descriptor), 0x40000012u);
    EXPECT_EQ(
        LastMessage(),
        "RlCryptoAddKey called with wrong key type (only LI_CRYPTO_KEY_ENCRYPTED type of key is accepted).");
    // One byte for the enciphering key and 257 for the key itself, one more than the 256 a key may
    // have.
    Bytes tooLong(258, 0);
    char *longText = nullptr;
    RlBase64Encode(258, tooLong.data(), &longText);
    descriptor.value.str = longText;
    EXPECT_EQ(RlCryptoAddKey(kCryptoAes128, nullptr, RlCryptoNewKeyId(), 5, &descriptor), 0x40000012u);
    EXPECT_EQ(LastMessage(), "RlCryptoAddKey called with too long key.");
    LiDeallocate(longText);
    // An exported key under a key the store does not hold.
    Bytes other = {200, 1, 2, 3, 4, 5, 6, 7, 8};
    char *otherText = nullptr;
    RlBase64Encode(static_cast<LtNat32>(other.size()), other.data(), &otherText);
    descriptor.value.str = otherText;
    EXPECT_EQ(RlCryptoAddKey(kCryptoAes128, nullptr, RlCryptoNewKeyId(), 5, &descriptor), 0x40000002u);
    LiDeallocate(otherText);
    // Enciphered bytes that do not decipher (a bad count byte).
    Bytes damaged = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    char *damagedText = nullptr;
    // Byte 0 picks built-in key 0, a Blowfish key, which leaves 9 bytes: one block and a count
    // byte of 9, where only 1 to 7 can be valid.
    RlBase64Encode(static_cast<LtNat32>(damaged.size()), damaged.data(), &damagedText);
    descriptor.value.str = damagedText;
    EXPECT_EQ(RlCryptoAddKey(kCryptoAes128, nullptr, RlCryptoNewKeyId(), 5, &descriptor), 0x40000002u);
    LiDeallocate(damagedText);
}

TEST_F(KeyStore, AddChecksAndRemoval)
{
    const Bytes key(16, 7);
    // Each call breaks a single rule, so the message tells which check refused it: a used id, a
    // used name, the reserved id, an unknown algorithm, a 513-character name, a 257-byte key and
    // an empty one.
    EXPECT_EQ(cr_add_key("x", 5, kCryptoBlowfish, 16, key.data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with wrong key ID (key ID already exists in key store).");
    EXPECT_EQ(cr_add_key("aes003", 100, kCryptoBlowfish, 16, key.data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with wrong key name (key name already exists in key store).");
    EXPECT_EQ(cr_add_key("x", LI_KEY_ID_NONE, kCryptoBlowfish, 16, key.data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with wrong key ID (LI_KEY_ID_NONE).");
    EXPECT_EQ(cr_add_key("x", 100, 0xFFFFFFFFu, 16, key.data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with wrong encryption algorihtm ID.");
    EXPECT_EQ(cr_add_key(std::string(513, 'n').c_str(), 100, kCryptoBlowfish, 16, key.data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with too long key name.");
    EXPECT_EQ(cr_add_key("x", 100, kCryptoBlowfish, 257, Bytes(257).data()), 0x40000012u);
    EXPECT_EQ(LastMessage(), "cr_add_key called with too long key.");
    EXPECT_EQ(cr_add_key("x", 100, kCryptoBlowfish, 0, key.data()), 0x40000012u);
    // None of the seven refused calls may have left an entry.
    EXPECT_EQ(RlCryptoLiveKeyCount(), 64u);

    // A chain: each new key is enciphered under some live key. Add many and
    // remove every one of them that carries dependants first.
    for (LtNat32 id = 100; id < 140; ++id)
        ASSERT_EQ(
            cr_add_key(("k" + std::to_string(id)).c_str(), id, kCryptoBlowfish, 16, Bytes(16, id).data()),
            0u);
    ASSERT_EQ(RlCryptoRemoveKey(100), 0u);
    EXPECT_EQ(RlCryptoFindKeyById(100), nullptr);
    EXPECT_EQ(RlCryptoGetKeyIdByName("k100"), LI_KEY_ID_NONE);
    // Removing every odd id leaves the even keys, some of which may have been stored under a key
    // now gone. Such a key has to be put under another before its own is removed.
    for (LtNat32 id = 101; id < 140; id += 2)
        ASSERT_EQ(RlCryptoRemoveKey(id), 0u);
    // Each key consists of its id repeated 16 times, so a key that was damaged or mixed up with a
    // neighbour shows at once.
    for (LtNat32 id = 102; id < 140; id += 2)
        EXPECT_EQ(Plain(id), Bytes(16, id)) << id;
    // A second removal is an error, not a silent success.
    EXPECT_EQ(RlCryptoRemoveKey(101), 0x40000012u);
    ASSERT_EQ(cr_add_key("k100", 100, kCryptoBlowfish, 16, key.data()), 0u) << "name and id free again";
    EXPECT_EQ(Plain(100), key);
}

TEST_F(KeyStore, RandomChoicesAgreeWithTheBuiltInTable)
{
    // The choices are random, so the checks are repeated 200 times and test only what must hold
    // for every draw: the id is a built-in one and the algorithm returned is the one that key has.
    for (int i = 0; i < 200; ++i) {
        LtNat32 algorithm = 0, id = 0;
        ASSERT_EQ(RlCryptoChooseBuiltInKey(&algorithm, &id), 0u);
        ASSERT_LE(id, 63u);
        EXPECT_EQ(RlCryptoGetKeyAlgorithm(RlCryptoFindKeyById(id)), algorithm);
        LtNat32 a = RlCryptoChooseAlgorithm();
        EXPECT_TRUE(a == 1 || a == 4);
    }
    EXPECT_EQ(LiCallBackGet(0x98002B), reinterpret_cast<LtFunc>(RlCryptoChooseAlgorithm));
    LtNat32 size = 0;
    unsigned char *key = nullptr, *vector = nullptr;
    ASSERT_EQ(RlCryptoMakeRandomKey(kCryptoAes128, &size, &key), 0u);
    EXPECT_EQ(size, 16u);
    Bytes keyCopy(key, key + 16);
    ASSERT_EQ(RlCryptoMakeRandomVector(kCryptoAes128, &size, &vector), 0u);
    // The vector is a running XOR of fresh random bytes over the constant.
    Bytes r(key, key + 16);
    // r is read through the key pointer after the vector was made, so the check relies on that
    // buffer holding the bytes that went into the vector. With r starting 01, 02 the vector starts
    // 01^A5=A4, then A4^02=A6.
    EXPECT_EQ(vector[0], r[0] ^ 0xA5);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(vector[i], vector[i - 1] ^ r[i]);
}

} // namespace

namespace
{

// Form 5 takes three strings: name, algorithm and enciphered key. The name decides whether the
// store is searched first or the key is added.
TEST_F(KeyStore, EncoderStartsFromAnExportedKeyWithoutAddingItTwice)
{
    LtNat32 type = 0;
    LtData generated{};
    Bytes seed(16, 0x42);
    ASSERT_EQ(RlCryptoGenerateKey(kCryptoBlowfish, 1, 16, seed.data(), &type, &generated), 0u);
    LtData exported[3] = {};
    ASSERT_EQ(RlCryptoExportKey(generated.value.n32, exported), 0u);
    // Both texts are copied, so the descriptors do not depend on what later calls do with the
    // exported ones.
    std::string name = exported[0].value.str, text = exported[2].value.str;
    LtData descriptor[3] = {};
    descriptor[0].type = descriptor[1].type = descriptor[2].type = LtTypeString;
    descriptor[1].value.str = "RLD:Blowfish";
    descriptor[2].value.str = text.c_str();

    // A known name: the store's key is used, nothing is added.
    descriptor[0].value.str = name.c_str();
    const LtNat32 keys = RlCryptoLiveKeyCount();
    LtEncoder encoder = RlEncoderCreate(kCryptoBlowfish);
    ASSERT_EQ(RlEncoderStart(encoder, 1, 5, descriptor), 0u);
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys);
    void *out = nullptr;
    LtNat32 length = 0;
    ASSERT_EQ(RlEncoderProcessMem(encoder, 8, "abcdefgh", &length, &out), 0u);
    Bytes data(8);
    std::memcpy(data.data(), "abcdefgh", 8);
    // Equal cipher shows that the key found by name is the generated one, which an unchanged key
    // count could not show.
    EXPECT_EQ(Bytes(static_cast<unsigned char *>(out), static_cast<unsigned char *>(out) + length),
              Process(kCryptoBlowfish, 1, Plain(generated.value.n32), data));
    LiDeallocate(out);
    // No name: the exported key enters the store under a new name-less id.
    descriptor[0].value.str = nullptr;
    ASSERT_EQ(RlEncoderStart(encoder, 1, 5, descriptor), 0u);
    // Exactly one more key than before, though the same key is already in the store under its
    // generated name.
    EXPECT_EQ(RlCryptoLiveKeyCount(), keys + 1);
    RlEncoderDestroy(encoder);
}

TEST_F(KeyStore, ResetBringsBackTheBuiltInKeysAlone)
{
    // Kept as a string, because the key behind the returned pointer is removed and made again
    // below.
    const std::string before = RlCryptoGetKeyDigest(40);
    LtNat32 type = 0;
    LtData generated{};
    Bytes seed(16, 3);
    ASSERT_EQ(RlCryptoGenerateKey(kCryptoAes128, 0, 16, seed.data(), &type, &generated), 0u);
    ASSERT_EQ(RlCryptoRemoveKey(40), 0u);
    // One key added and one removed gives 64, the same count as after the reset. The count alone
    // therefore proves nothing, and the two checks at the end look at the keys themselves.
    EXPECT_EQ(RlCryptoLiveKeyCount(), 64u);
    ASSERT_EQ(RlCryptoKeyStoreReset(), 0u);
    EXPECT_EQ(RlCryptoLiveKeyCount(), 64u);
    EXPECT_EQ(RlCryptoFindKeyById(generated.value.n32), nullptr);
    EXPECT_EQ(std::string(RlCryptoGetKeyDigest(40)), before);
}

TEST_F(KeyStore, ModuleEntryAnswers)
{
    const struct
    {
        LtNat32 query, type, value;
    } cases[] = {{3, LtTypeInt32, 8},           {4, LtTypeNat32, 152},  {13, LtTypeNat32, 0x07041319},
                 {15, LtTypeNat32, 0x4017D83A}, {16, LtTypeBoolean, 0}, {99, LtTypeNull, 0}};
    // The answer starts zeroed, so a value narrower than n32 still compares correctly. Query 99 is
    // one the module does not know: it returns 0 all the same and gives the null type, which has
    // no value to compare.
    for (const auto &c : cases) {
        LtData answer{};
        EXPECT_EQ(LiEntryCrypto(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.value) << c.query;
        }
    }
    LtData name{};
    LiEntryCrypto(6, &name);
    EXPECT_STREQ(name.value.str, "licrypto");
    // Clearing the callback is refused, and an id with no callback yields null, not an error.
    EXPECT_EQ(LiCallBackSet(0x98002B, nullptr), 0x20000012u);
    EXPECT_EQ(LiCallBackGet(0x98002C), nullptr);
    EXPECT_EQ(RlCryptoModuleInitialise(), 0x20000012u) << "a second initialise";
}

} // namespace
