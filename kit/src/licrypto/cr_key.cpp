// The key store: named, numbered keys, each held enciphered under another
// key of the store (the first of a chain under the pass phrase) as Base64
// text. The 64 built-in keys come from a generator seeded with one frozen
// word, so every installation holds the same keys and reads the others'
// archives: this scrambles the format and protects nothing. Plain key
// bytes are wiped as soon as they are no longer needed and never logged.
#include "cr_encd.h"
#include "cr_vars.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string.h>

namespace
{

// Chosen once; changing it changes every built-in key and makes archives of
// other builds unreadable.
constexpr uint32_t kBuiltInSeed = 0x7E1A9C35u;
constexpr LtNat32 kBuiltInKeys = 64;
constexpr LtNat32 kMaxKeyBytes = 256;
constexpr LtNat32 kMaxNameLength = 512;
constexpr LtNat32 kMaxExportedBytes = 257;
constexpr unsigned char kVectorConstant = 0xA5;
// The phrase under which each chain's first key is held in memory; it is
// fixed, part of nothing written, and no secret.
constexpr char kPassPhrase[] = "Rain on blue hats";

RlCryptoModuleState &St()
{
    return RlCryptoState();
}

char *CopyText(const char *text)
{
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

void FreeRecord(RlCryptoKey *r)
{
    LiDeallocate(r->name);
    if (r->stored) {
        explicit_bzero(r->stored, std::strlen(r->stored));
        LiDeallocate(r->stored);
    }
    LiDeallocate(r);
}

void FreeAllRecords()
{
    for (RlCryptoKey *r = St().first; r;) {
        RlCryptoKey *next = r->next;
        FreeRecord(r);
        r = next;
    }
    St().first = nullptr;
    St().liveKeys = 0;
}

// The r-th live record in id order, from 0.
RlCryptoKey *NthLive(LtNat32 n)
{
    for (RlCryptoKey *r = St().first; r; r = r->next)
        if (!r->removed && n-- == 0)
            return r;
    return nullptr;
}

// Processes bytes under a key given by its bytes; builtIn for the kit's
// built-in keys and pass phrase, which are alike in every installation.
LtStatus WithEncoder(LtNat32 algorithm, bool builtIn, LtNat32 direction, LtNat32 keyLength,
                     const unsigned char *key, LtNat32 *length, unsigned char *bytes)
{
    LtEncoder encoder = RlEncoderCreate(algorithm);
    if (!encoder)
        return 0x40000002;
    LtStatus status = 0;
    if (builtIn) {
        status = encoder->StartWithBuiltInKey(direction, keyLength, key);
    } else {
        LtData descriptor{};
        descriptor.type = kLtTypeNat8Array;
        descriptor.value.arr.count = keyLength;
        descriptor.value.arr.elements = const_cast<unsigned char *>(key);
        status = RlEncoderStart(encoder, direction, 1, &descriptor);
    }
    void *out = nullptr;
    LtNat32 outLength = 0;
    if (status == 0)
        status = RlEncoderProcessMem(encoder, *length, bytes, &outLength, &out);
    RlEncoderDestroy(encoder);
    if (status)
        return 0x40000002;
    // Callers' buffers have room for the enciphered form (key bytes plus at
    // most one block and a count byte).
    std::memcpy(bytes, out, outLength);
    explicit_bzero(out, outLength);
    LiDeallocate(out);
    *length = outLength;
    return 0;
}

void AddBuiltInKeysWith(RlIsaac *generator, LtStatus *status)
{
    RlIsaac *saved = St().generator;
    St().generator = generator;
    for (LtNat32 id = 0; id < kBuiltInKeys; ++id) {
        char name[16];
        LtNat32 algorithm = id < 32 ? kCryptoBlowfish : kCryptoAes128;
        std::snprintf(name, sizeof name, id < 32 ? "blowfish%03i" : "aes%03i", static_cast<int>(id % 32));
        LtNat32 length = RlCryptoGetKeySize(algorithm);
        unsigned char key[16];
        for (LtNat32 w = 0; w < length / 4; ++w) {
            uint32_t word = RlIsaacNext(generator);
            for (int b = 0; b < 4; ++b)
                key[w * 4 + b] = static_cast<unsigned char>(word >> (8 * b));
        }
        *status |= cr_add_key(name, id, algorithm, length, key);
        explicit_bzero(key, sizeof key);
    }
    St().generator = saved;
}

} // namespace

LtNat32 RlCryptoLiveKeyCount()
{
    return St().liveKeys;
}

LtNat32 RlCryptoGetKeyAlgorithm(const RlCryptoKey *record)
{
    return record ? record->algorithm : 0;
}

RlCryptoKey *RlCryptoFindKeyById(LtNat32 id)
{
    if (id == LI_KEY_ID_NONE)
        return nullptr;
    void *data = nullptr;
    if (St().index && LiBinaryTreeGetData(St().index, id, &data) == 0 && data)
        return static_cast<RlCryptoKey *>(data);
    for (RlCryptoKey *r = St().first; r && r->id <= id; r = r->next)
        if (r->id == id && !r->removed)
            return r;
    return nullptr;
}

RlCryptoKey *RlCryptoFindKeyByName(const char *name)
{
    if (!name)
        return nullptr;
    for (RlCryptoKey *r = St().first; r; r = r->next)
        if (!r->removed && r->name && std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

LtNat32 RlCryptoGetKeyIdByName(const char *name)
{
    RlCryptoKey *r = RlCryptoFindKeyByName(name);
    return r ? r->id : LI_KEY_ID_NONE;
}

char *RlCryptoGetKeyName(LtNat32 id)
{
    RlCryptoKey *r = RlCryptoFindKeyById(id);
    if (!r || !r->name)
        return nullptr;
    std::snprintf(St().nameBuffer, sizeof St().nameBuffer, "%s", r->name);
    return St().nameBuffer;
}

LtStatus cr_add_key(const char *name, LtNat32 id, LtNat32 algorithm, LtNat32 length, const void *bytes)
{
    if (algorithm == 0xFFFFFFFFu) {
        RlCryptoMessage("cr_add_key called with wrong encryption algorihtm ID.");
        return 0x40000012;
    }
    if (id == LI_KEY_ID_NONE) {
        RlCryptoMessage("cr_add_key called with wrong key ID (LI_KEY_ID_NONE).");
        return 0x40000012;
    }
    if (RlCryptoFindKeyById(id)) {
        RlCryptoMessage("cr_add_key called with wrong key ID (key ID already exists in key store).");
        return 0x40000012;
    }
    if (name && std::strlen(name) > kMaxNameLength) {
        RlCryptoMessage("cr_add_key called with too long key name.");
        return 0x40000012;
    }
    if (name && RlCryptoFindKeyByName(name)) {
        RlCryptoMessage("cr_add_key called with wrong key name (key name already exists in key store).");
        return 0x40000012;
    }
    if (length > kMaxKeyBytes) {
        RlCryptoMessage("cr_add_key called with too long key.");
        return 0x40000012;
    }
    if (length == 0 || !bytes)
        return 0x40000012;
    auto *r = static_cast<RlCryptoKey *>(LiAllocate(sizeof(RlCryptoKey)));
    if (!r)
        return 0x40000006;
    std::memset(r, 0, sizeof *r);
    r->id = id;
    r->algorithm = algorithm;
    if (name && !(r->name = CopyText(name))) {
        LiDeallocate(r);
        return 0x40000006;
    }
    if (St().liveKeys && St().generator) {
        r->encipheringKey = NthLive(RlIsaacNext(St().generator) % St().liveKeys);
        ++r->encipheringKey->dependants;
    }
    RlCryptoKey **place = &St().first;
    RlCryptoKey *previous = nullptr;
    while (*place && (*place)->id < id) {
        previous = *place;
        place = &(*place)->next;
    }
    r->previous = previous;
    r->next = *place;
    if (*place)
        (*place)->previous = r;
    *place = r;
    ++St().liveKeys;
    if (St().index)
        LiBinaryTreeInsert(St().index, id, r);

    // Room for the key, a padded last block and its count byte.
    unsigned char buffer[kMaxKeyBytes + 40];
    std::memcpy(buffer, bytes, length);
    LtNat32 size = length;
    LtStatus status = r->encipheringKey ? RlCryptoEncipherWithKey(r->encipheringKey, &size, buffer)
                                        : RlCryptoEncipherWithPassPhrase(&size, buffer);
    if (status == 0) {
        status = RlBase64Encode(size, buffer, &r->stored);
        if (status)
            status = 0x40000006;
    }
    explicit_bzero(buffer, sizeof buffer);
    if (status) {
        RlCryptoRemoveKeyRecord(r);
        return status;
    }
    return 0;
}

LtStatus RlCryptoRemoveKeyRecord(RlCryptoKey *r)
{
    if (!r)
        return 0x40000012;
    if (!r->removed) {
        if (St().index)
            LiBinaryTreeRemove(St().index, r->id);
        --St().liveKeys;
        r->removed = true;
    }
    while (r && r->removed && r->dependants == 0) {
        (r->previous ? r->previous->next : St().first) = r->next;
        if (r->next)
            r->next->previous = r->previous;
        RlCryptoKey *above = r->encipheringKey;
        FreeRecord(r);
        r = nullptr;
        if (above) {
            --above->dependants;
            r = above;
        }
    }
    return 0;
}

LtStatus RlCryptoRemoveKey(LtNat32 id)
{
    RlCryptoKey *r = RlCryptoFindKeyById(id);
    return r ? RlCryptoRemoveKeyRecord(r) : 0x40000012;
}

LtStatus RlCryptoGetKeyBytes(RlCryptoKey *r, LtNat32 *length, unsigned char **bytes)
{
    if (!r || !length || !bytes)
        return 0x40000012;
    LtNat32 count = 0;
    void *decoded = nullptr;
    LtStatus status = RlBase64Decode(r->stored, &count, &decoded);
    if (status || count > kMaxKeyBytes + 40) {
        LiDeallocate(decoded);
        return 0x40000002;
    }
    unsigned char buffer[kMaxKeyBytes + 40];
    std::memcpy(buffer, decoded, count);
    explicit_bzero(decoded, count);
    LiDeallocate(decoded);
    status = r->encipheringKey ? RlCryptoDecipherWithKey(r->encipheringKey, &count, buffer)
                               : RlCryptoDecipherWithPassPhrase(&count, buffer);
    if (status == 0 && count <= kMaxKeyBytes) {
        std::memcpy(St().keyBytes, buffer, count);
        *length = count;
        *bytes = St().keyBytes;
    } else if (status == 0) {
        status = 0x40000002;
    }
    explicit_bzero(buffer, sizeof buffer);
    return status;
}

LtStatus RlCryptoEncipherWithKey(RlCryptoKey *r, LtNat32 *length, unsigned char *bytes)
{
    LtNat32 keyLength = 0;
    unsigned char *key = nullptr;
    if (RlCryptoGetKeyBytes(r, &keyLength, &key))
        return 0x40000002;
    unsigned char copy[kMaxKeyBytes];
    std::memcpy(copy, key, keyLength);
    LtStatus status = WithEncoder(r->algorithm, r->id < kBuiltInKeys, 1, keyLength, copy, length, bytes);
    explicit_bzero(copy, sizeof copy);
    return status;
}

LtStatus RlCryptoDecipherWithKey(RlCryptoKey *r, LtNat32 *length, unsigned char *bytes)
{
    LtNat32 keyLength = 0;
    unsigned char *key = nullptr;
    if (RlCryptoGetKeyBytes(r, &keyLength, &key))
        return 0x40000002;
    unsigned char copy[kMaxKeyBytes];
    std::memcpy(copy, key, keyLength);
    LtStatus status = WithEncoder(r->algorithm, r->id < kBuiltInKeys, 2, keyLength, copy, length, bytes);
    explicit_bzero(copy, sizeof copy);
    return status;
}

LtStatus RlCryptoEncipherWithPassPhrase(LtNat32 *length, unsigned char *bytes)
{
    const LtNat32 l = sizeof kPassPhrase - 1;
    for (LtNat32 i = 0; i < *length; ++i)
        bytes[i] ^= static_cast<unsigned char>(kPassPhrase[i % l]);
    return WithEncoder(kCryptoBlowfish, true, 1, l, reinterpret_cast<const unsigned char *>(kPassPhrase),
                       length, bytes);
}

LtStatus RlCryptoDecipherWithPassPhrase(LtNat32 *length, unsigned char *bytes)
{
    const LtNat32 l = sizeof kPassPhrase - 1;
    LtStatus status = WithEncoder(kCryptoBlowfish, true, 2, l,
                                  reinterpret_cast<const unsigned char *>(kPassPhrase), length, bytes);
    if (status)
        return status;
    for (LtNat32 i = 0; i < *length; ++i)
        bytes[i] ^= static_cast<unsigned char>(kPassPhrase[i % l]);
    return 0;
}

LtNat32 RlCryptoNewKeyId()
{
    LtNat32 id = (St().generator ? RlIsaacNext(St().generator) : 0) + kBuiltInKeys;
    while (id < kBuiltInKeys || id == LI_KEY_ID_NONE || RlCryptoFindKeyById(id))
        ++id;
    return id;
}

LtStatus RlCryptoGenerateKey(LtNat32 algorithm, LtNat32 mode, LtNat32 length, const void *data,
                             LtNat32 *keyType, LtData *descriptor)
{
    if (length > kMaxKeyBytes) {
        RlCryptoMessage("RlCryptoGenerateKey called with too long key.");
        return 0x40000012;
    }
    if (!data || length == 0 || !keyType || !descriptor)
        return 0x40000012;
    const auto *in = static_cast<const unsigned char *>(data);
    unsigned char key[kMaxKeyBytes];
    if (mode == 1) {
        key[0] = in[length - 1];
        for (LtNat32 i = 1; i < length; ++i)
            key[i] = key[i - 1] ^ in[length - 1 - i];
    } else {
        unsigned char digest[64];
        if (RlSha512Digest(in, length, digest))
            return 0x20000006;
        for (LtNat32 i = 0; i < length; ++i)
            key[i] = digest[i % 64] ^ in[i];
        explicit_bzero(digest, sizeof digest);
    }
    LtNat32 id = RlCryptoNewKeyId();
    char name[16];
    std::snprintf(name, sizeof name, "key%i", static_cast<int32_t>(id));
    LtStatus status = cr_add_key(name, id, algorithm, length, key);
    explicit_bzero(key, sizeof key);
    if (status == 0) {
        *keyType = 3;
        descriptor->type = LtTypeNat32;
        descriptor->value.n32 = id;
    }
    return status;
}

LtStatus RlCryptoAddKey(LtNat32 algorithm, const char *name, LtNat32 id, LtNat32 keyType,
                        const LtData *descriptor)
{
    if (id < kBuiltInKeys) {
        RlCryptoMessage("RlCryptoAddKey called with wrong key ID (you cannot add built-in keys).");
        return 0x40000012;
    }
    if (!descriptor || !descriptor->value.str)
        return 0x40000012;
    if (keyType != LI_CRYPTO_KEY_ENCRYPTED) {
        RlCryptoMessage("RlCryptoAddKey called with wrong key type (only LI_CRYPTO_KEY_ENCRYPTED type of key "
                        "is accepted).");
        return 0x40000012;
    }
    LtNat32 count = 0;
    void *decoded = nullptr;
    if (RlBase64Decode(descriptor->value.str, &count, &decoded))
        return 0x40000006;
    if (count > kMaxExportedBytes) {
        explicit_bzero(decoded, count);
        LiDeallocate(decoded);
        RlCryptoMessage("RlCryptoAddKey called with too long key.");
        return 0x40000012;
    }
    unsigned char buffer[kMaxExportedBytes + 40];
    if (count)
        std::memcpy(buffer, decoded, count);
    if (decoded) {
        explicit_bzero(decoded, count);
        LiDeallocate(decoded);
    }
    LtStatus status;
    RlCryptoKey *under = count ? RlCryptoFindKeyById(buffer[0]) : nullptr;
    if (count < 2) {
        status = 0x40000012;
    } else if (!under) {
        status = 0x40000002;
    } else {
        LtNat32 length = count - 1;
        status = RlCryptoDecipherWithKey(under, &length, buffer + 1);
        if (status == 0)
            status = cr_add_key(name, id, algorithm, length, buffer + 1);
    }
    explicit_bzero(buffer, sizeof buffer);
    return status;
}

LtStatus RlCryptoExportKey(LtNat32 id, LtData descriptor[3])
{
    RlCryptoKey *r = id < kBuiltInKeys ? nullptr : RlCryptoFindKeyById(id);
    if (!r || !descriptor)
        return 0x40000012;
    descriptor[0].type = LtTypeString;
    descriptor[0].value.str = RlCryptoGetKeyName(id);
    descriptor[1].type = LtTypeString;
    descriptor[1].value.str = RlCryptoGetAlgorithmName(r->algorithm);
    LtNat32 length = 0;
    unsigned char *key = nullptr;
    if (RlCryptoGetKeyBytes(r, &length, &key))
        return 0x40000002;
    RlCryptoKey *zero = RlCryptoFindKeyById(0);
    unsigned char *out = St().exportBytes;
    out[0] = 0;
    unsigned char buffer[kMaxKeyBytes + 40];
    std::memcpy(buffer, key, length);
    LtStatus status = zero ? RlCryptoEncipherWithKey(zero, &length, buffer) : 0x40000002;
    if (status == 0 && length + 1 > sizeof St().exportBytes)
        status = 0x40000002;
    char *text = nullptr;
    if (status == 0) {
        std::memcpy(out + 1, buffer, length);
        status = RlBase64Encode(length + 1, out, &text);
    }
    explicit_bzero(buffer, sizeof buffer);
    if (status == 0 && std::strlen(text) >= sizeof St().exportText)
        status = 0x40000002;
    if (status == 0) {
        std::strcpy(St().exportText, text);
        descriptor[2].type = LtTypeString;
        descriptor[2].value.str = St().exportText;
    }
    LiDeallocate(text);
    return status;
}

LcSessionKey *RlCryptoMakeSessionKey(LcEncryptionAlg *algorithm, LtNat32 id, LtNat32 direction)
{
    RlCryptoKey *r = RlCryptoFindKeyById(id);
    if (!r || !algorithm || r->algorithm != algorithm->GetId())
        return nullptr;
    LtNat32 length = 0;
    unsigned char *key = nullptr;
    if (RlCryptoGetKeyBytes(r, &length, &key))
        return nullptr;
    LtStatus status = 0;
    LcSessionKey *session = id < kBuiltInKeys
                                ? algorithm->CreateBuiltInSessionKey(direction, length, key, &status)
                                : algorithm->CreateSessionKey(direction, length, key, &status);
    explicit_bzero(St().keyBytes, sizeof St().keyBytes);
    return session;
}

LtNat32 RlCryptoChooseAlgorithm()
{
    return St().generator && (RlIsaacNext(St().generator) & 1) ? kCryptoBlowfish : kCryptoAes128;
}

LtStatus RlCryptoChooseBuiltInKey(LtNat32 *algorithm, LtNat32 *id)
{
    if (!algorithm || !id || !St().generator)
        return 0x40000012;
    uint32_t w = RlIsaacNext(St().generator);
    *id = w & 63;
    *algorithm = w & 32 ? kCryptoAes128 : kCryptoBlowfish;
    return 0;
}

LtStatus RlCryptoMakeRandomKey(LtNat32 algorithm, LtNat32 *size, unsigned char **bytes)
{
    if (!size || !bytes || !St().generator)
        return 0x40000012;
    LtNat32 n = RlCryptoGetKeySize(algorithm);
    for (LtNat32 w = 0; w < n / 4; ++w) {
        uint32_t word = RlIsaacNext(St().generator);
        for (int b = 0; b < 4; ++b)
            St().randomBytes[w * 4 + b] = static_cast<unsigned char>(word >> (8 * b));
    }
    *size = n;
    *bytes = St().randomBytes;
    return 0;
}

LtStatus RlCryptoMakeRandomVector(LtNat32 algorithm, LtNat32 *size, unsigned char **bytes)
{
    LtNat32 n = 0;
    unsigned char *r = nullptr;
    LtStatus status = RlCryptoMakeRandomKey(algorithm, &n, &r);
    unsigned char *t = St().randomVector;
    if (status == 0 && n) {
        t[0] = r[0] ^ kVectorConstant;
        for (LtNat32 i = 1; i < n; ++i)
            t[i] = t[i - 1] ^ r[i];
    }
    if (bytes)
        *bytes = t;
    if (!size || !bytes)
        return 0x40000012;
    *size = n;
    return status;
}

const char *RlCryptoGetAlgorithmName(LtNat32 algorithm)
{
    switch (algorithm) {
    case kCryptoAes128:
        return "RLD:AES128";
    case kCryptoBlowfish:
        return "RLD:Blowfish";
    default:
        return nullptr;
    }
}

int32_t RlCryptoGetAlgorithmId(const char *name)
{
    if (!name)
        return -1;
    for (LtNat32 id : {kCryptoAes128, kCryptoBlowfish})
        if (std::strcmp(RlCryptoGetAlgorithmName(id), name) == 0)
            return static_cast<int32_t>(id);
    return -1;
}

LtNat32 RlCryptoGetKeySize(LtNat32 algorithm)
{
    return RlCryptoIsAlgorithmValid(algorithm) ? 16 : 0;
}

bool RlCryptoIsAlgorithmValid(LtNat32 algorithm)
{
    return algorithm == kCryptoAes128 || algorithm == kCryptoBlowfish;
}

void RlCryptoWordsToBigEndian(LtNat32 length, unsigned char *bytes)
{
    for (LtNat32 i = 0; i + 4 <= length; i += 4) {
        uint32_t w;
        std::memcpy(&w, bytes + i, 4);
        bytes[i] = static_cast<unsigned char>(w >> 24);
        bytes[i + 1] = static_cast<unsigned char>(w >> 16);
        bytes[i + 2] = static_cast<unsigned char>(w >> 8);
        bytes[i + 3] = static_cast<unsigned char>(w);
    }
}

LtStatus RlCryptoAddBuiltInKeys()
{
    LtStatus status = 0;
    AddBuiltInKeysWith(St().generator, &status);
    return status;
}

LtStatus RlCryptoKeyStoreInitialise()
{
    if (!St().index && !(St().index = LiBinaryTreeCreate(nullptr)))
        return 0x20000006;
    RlIsaac *seeded = RlIsaacCreate();
    if (!seeded)
        return 0x20000006;
    RlIsaacSeed(seeded, kBuiltInSeed);
    LtStatus status = 0;
    AddBuiltInKeysWith(seeded, &status);
    RlIsaacDestroy(seeded);
    if (St().generator)
        RlIsaacDestroy(St().generator);
    if (!(St().generator = RlIsaacCreate()))
        status |= 0x20000006;
    return status;
}

LtStatus RlCryptoKeyStoreClear()
{
    FreeAllRecords();
    RlBlowfishForgetSchedule();
    if (St().index)
        LiBinaryTreeDestroy(St().index);
    St().index = LiBinaryTreeCreate(nullptr);
    return St().index ? 0 : 0x20000006;
}

LtStatus RlCryptoKeyStoreReset()
{
    LtStatus status = RlCryptoKeyStoreClear();
    return status | RlCryptoKeyStoreInitialise();
}

LtStatus RlCryptoKeyStoreTerminate()
{
    FreeAllRecords();
    if (St().index)
        LiBinaryTreeDestroy(St().index);
    St().index = nullptr;
    if (St().generator)
        RlIsaacDestroy(St().generator);
    St().generator = nullptr;
    return 0;
}

const char *RlCryptoGetKeyDigest(LtNat32 id)
{
    RlCryptoKey *r = RlCryptoFindKeyById(id);
    LtNat32 length = 0;
    unsigned char *key = nullptr;
    if (!r || RlCryptoGetKeyBytes(r, &length, &key))
        return nullptr;
    unsigned char digest[64];
    LtStatus status = RlSha512Digest(key, length, digest);
    explicit_bzero(St().keyBytes, sizeof St().keyBytes);
    char *text = nullptr;
    if (status || RlBase64Encode(sizeof digest, digest, &text))
        return nullptr;
    std::snprintf(St().digestText, sizeof St().digestText, "%s", text);
    LiDeallocate(text);
    return St().digestText;
}
