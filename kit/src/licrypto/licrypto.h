// The crypto module (module 152): Base64 text, SHA-512 digests, ISAAC
// random generators, the encoder over Blowfish and AES, and the key store.
// The keys it builds in are alike in every installation and exported keys
// are enciphered under one of them: this scrambles the archive format, it
// protects nothing, and no key is ever logged.
#pragma once

#include "lisystem.h"

// Base64 (cr_base): standard alphabet, "=" padding, lines of 72 characters
// each ended by CR LF; the reader skips everything outside the alphabet.
LtStatus RlBase64Encode(LtNat32 count, const void *bytes, char **text);
LtStatus RlBase64Decode(const char *text, LtNat32 *count, void **bytes);
void RlBase64EncodeBlock(const unsigned char in[3], int count, char out[4]);
void RlBase64DecodeBlock(const unsigned char in[4], unsigned char out[3]);

// Kit type of a byte array, the raw key descriptor of an encoder start.
constexpr LtNat32 kLtTypeNat8Array = 47;
constexpr LtNat32 LI_KEY_ID_NONE = 0xFFFFFFFFu;
constexpr LtNat32 LI_CRYPTO_KEY_ENCRYPTED = 5;
constexpr LtNat32 kCryptoAes128 = 1;
constexpr LtNat32 kCryptoBlowfish = 4;

LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LtStatus RlCryptoModuleInitialise();
LtStatus RlCryptoModuleTerminate();

// Posts one of the module's messages (message 106 of module 152).
void RlCryptoMessage(const char *text);

// SHA-512 (cr_sha) over nettle, contexts from the module's free list.
struct RlSha512Context;
RlSha512Context *RlSha512ContextAllocate();
void RlSha512ContextFree(RlSha512Context *context);
void RlSha512Init(RlSha512Context *context);
void RlSha512Update(RlSha512Context *context, const void *bytes, size_t length);
void RlSha512Transform(RlSha512Context *context, const unsigned char block[128]);
void RlSha512Final(RlSha512Context *context, unsigned char digest[64]);
LtStatus RlSha512Digest(const void *bytes, size_t length, unsigned char digest[64]);

// ISAAC generators (cr_isaac): the published generator, handing out each
// generation's results from index 0 upwards.
struct RlIsaac;
RlIsaac *RlIsaacCreate();
RlIsaac *RlIsaacCopy(const RlIsaac *other);
void RlIsaacSeed(RlIsaac *generator, uint32_t seed);
uint32_t RlIsaacNext(RlIsaac *generator);
void RlIsaacDestroy(RlIsaac *generator);
void RlIsaacDestroyAll();

// A plain ISAAC state in the published layout (result counter, results,
// memory, a, b, c), kept by its owner and needing no module state.
struct RlIsaacState
{
    uint32_t count;
    uint32_t results[256];
    uint32_t memory[256];
    uint32_t a, b, c;
};
// The published initialisation seeded from 256 words (none: all zero).
void RlIsaacStateSeed(RlIsaacState *state, const uint32_t words[256]);
// The next result in the published order: each generation's results from
// the last word down, a new generation when they are used up.
uint32_t RlIsaacStateNext(RlIsaacState *state);

// The encoder (cr_encd) over Blowfish (id 4) and AES (id 1).
class LcEncoder;
typedef LcEncoder *LtEncoder;
LtEncoder RlEncoderCreate(LtNat32 algorithm);
LtStatus RlEncoderDestroy(LtEncoder encoder);
LtStatus RlEncoderStart(LtEncoder encoder, LtNat32 direction, LtNat32 keyType, const LtData *descriptor);
LtStatus RlEncoderSetInitVector(LtEncoder encoder, LtNat32 size, const void *bytes);
int32_t RlEncoderGetAlgId(LtEncoder encoder);
LtNat32 RlEncoderGetOutputSize(LtEncoder encoder, LtNat32 length, const void *data);
LtStatus RlEncoderProcessMem(LtEncoder encoder, LtNat32 length, const void *data, LtNat32 *outLength,
                             void **outBytes);
LtStatus RlEncoderProcessText(LtEncoder encoder, const char *text, char **out);
LtStatus RlEncoderProcessByte(LtEncoder encoder, LtNat32 ignored, unsigned char in, unsigned char *out);
LtStatus RlCryptoHexToBytes(const char *text, LtNat32 count, unsigned char *out);
LtStatus RlCryptoBytesToHex(LtNat32 count, const void *bytes, char **text);

// The key store (cr_key).
struct RlCryptoKey;
class LcEncryptionAlg;
class LcSessionKey;
LtStatus cr_add_key(const char *name, LtNat32 id, LtNat32 algorithm, LtNat32 length, const void *bytes);
LtStatus RlCryptoGenerateKey(LtNat32 algorithm, LtNat32 mode, LtNat32 length, const void *data,
                             LtNat32 *keyType, LtData *descriptor);
LtStatus RlCryptoAddKey(LtNat32 algorithm, const char *name, LtNat32 id, LtNat32 keyType,
                        const LtData *descriptor);
LtStatus RlCryptoExportKey(LtNat32 id, LtData descriptor[3]);
LtStatus RlCryptoRemoveKey(LtNat32 id);
LtStatus RlCryptoRemoveKeyRecord(RlCryptoKey *record);
RlCryptoKey *RlCryptoFindKeyById(LtNat32 id);
RlCryptoKey *RlCryptoFindKeyByName(const char *name);
LtNat32 RlCryptoGetKeyIdByName(const char *name);
char *RlCryptoGetKeyName(LtNat32 id);
LtNat32 RlCryptoGetKeyAlgorithm(const RlCryptoKey *record);
LtStatus RlCryptoGetKeyBytes(RlCryptoKey *record, LtNat32 *length, unsigned char **bytes);
const char *RlCryptoGetKeyDigest(LtNat32 id);
LcSessionKey *RlCryptoMakeSessionKey(LcEncryptionAlg *algorithm, LtNat32 id, LtNat32 direction);
LtNat32 RlCryptoNewKeyId();
LtNat32 RlCryptoLiveKeyCount();
LtStatus RlCryptoEncipherWithKey(RlCryptoKey *record, LtNat32 *length, unsigned char *bytes);
LtStatus RlCryptoDecipherWithKey(RlCryptoKey *record, LtNat32 *length, unsigned char *bytes);
LtStatus RlCryptoEncipherWithPassPhrase(LtNat32 *length, unsigned char *bytes);
LtStatus RlCryptoDecipherWithPassPhrase(LtNat32 *length, unsigned char *bytes);
LtNat32 RlCryptoChooseAlgorithm();
LtStatus RlCryptoChooseBuiltInKey(LtNat32 *algorithm, LtNat32 *id);
LtStatus RlCryptoMakeRandomKey(LtNat32 algorithm, LtNat32 *size, unsigned char **bytes);
LtStatus RlCryptoMakeRandomVector(LtNat32 algorithm, LtNat32 *size, unsigned char **bytes);
const char *RlCryptoGetAlgorithmName(LtNat32 algorithm);
int32_t RlCryptoGetAlgorithmId(const char *name);
LtNat32 RlCryptoGetKeySize(LtNat32 algorithm);
bool RlCryptoIsAlgorithmValid(LtNat32 algorithm);
void RlCryptoWordsToBigEndian(LtNat32 length, unsigned char *bytes);
LtStatus RlCryptoKeyStoreInitialise();
LtStatus RlCryptoKeyStoreReset();
LtStatus RlCryptoKeyStoreClear();
LtStatus RlCryptoKeyStoreTerminate();
LtStatus RlCryptoAddBuiltInKeys();
