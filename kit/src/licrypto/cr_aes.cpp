// AES (id 1, "RLD:AES128") over nettle: 16-byte blocks; keys of 16, 24 and
// 32 bytes give AES-128, -192 and -256. Other lengths would prepare no
// rounds at all, so they are refused.
#include "cr_encd.h"

#include <cstring>
#include <nettle/aes.h>
#include <string.h>

namespace
{

constexpr LtNat32 kBlock = 16;

// One prepared key. keyLength tells which member of the union is in use, and the destructor wipes
// the union whole, with explicit_bzero because a plain memset before freeing may be optimised
// away.
class LcAesSessionKey : public LcSessionKey
{
public:
    ~LcAesSessionKey() override { explicit_bzero(&context, sizeof context); }
    LtNat32 keyLength = 0;
    union
    {
        aes128_ctx a128;
        aes192_ctx a192;
        aes256_ctx a256;
    } context;
};

// Keeps no state of its own, as the schedule lives in the session key. Despite its name it serves
// all three key lengths.
class LcAes128 : public LcEncryptionAlg
{
public:
    // Direction 2 prepares a deciphering schedule and any other value an enciphering one. AES
    // needs different schedules for the two, so a key works only in the direction it was made for.
    // The key bytes needn't outlive the call.
    LcSessionKey *CreateSessionKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes,
                                   LtStatus *status) override
    {
        if ((length != 16 && length != 24 && length != 32) || !bytes) {
            *status = 0x40000012;
            return nullptr;
        }
        auto *key = new LcAesSessionKey;
        if (!key) {
            *status = 0x20000006;
            return nullptr;
        }
        key->keyLength = length;
        bool decipher = direction == 2;
        switch (length) {
        case 16:
            (decipher ? aes128_set_decrypt_key : aes128_set_encrypt_key)(&key->context.a128, bytes);
            break;
        case 24:
            (decipher ? aes192_set_decrypt_key : aes192_set_encrypt_key)(&key->context.a192, bytes);
            break;
        // Only 32 can arrive here, because other lengths were refused above.
        default:
            (decipher ? aes256_set_decrypt_key : aes256_set_encrypt_key)(&key->context.a256, bytes);
            break;
        }
        *status = 0;
        return key;
    }
    void EncipherBlock(LcSessionKey *session, const unsigned char *in, unsigned char *out) override
    {
        auto *key = static_cast<LcAesSessionKey *>(session);
        switch (key->keyLength) {
        case 16:
            // Nettle takes the byte count first, then the destination before the source.
            aes128_encrypt(&key->context.a128, kBlock, out, in);
            break;
        case 24:
            aes192_encrypt(&key->context.a192, kBlock, out, in);
            break;
        default:
            aes256_encrypt(&key->context.a256, kBlock, out, in);
            break;
        }
    }
    // Fills a short block up and enciphers it. Each missing byte is the one before it XOR its
    // index: with 14 bytes ending in 0x41, the fill is 0x41 ^ 14 = 0x4F, then 0x4F ^ 15 = 0x40.
    // The count must be 1 to 16, since the fill reads the byte before it. The number of filled
    // bytes, here 2, follows in clear, so out needs room for 17 bytes.
    void EncipherLastBlock(LcSessionKey *key, LtNat32 count, const unsigned char *in,
                           unsigned char *out) override
    {
        unsigned char block[kBlock];
        std::memcpy(block, in, count);
        for (LtNat32 i = count; i < kBlock; ++i)
            block[i] = static_cast<unsigned char>(block[i - 1] ^ i);
        EncipherBlock(key, block, out);
        out[kBlock] = static_cast<unsigned char>(kBlock - count);
    }
    void DecipherBlock(LcSessionKey *session, const unsigned char *in, unsigned char *out) override
    {
        auto *key = static_cast<LcAesSessionKey *>(session);
        switch (key->keyLength) {
        case 16:
            aes128_decrypt(&key->context.a128, kBlock, out, in);
            break;
        case 24:
            aes192_decrypt(&key->context.a192, kBlock, out, in);
            break;
        default:
            aes256_decrypt(&key->context.a256, kBlock, out, in);
            break;
        }
    }
    const char *GetName() const override { return "RLD:AES128"; }
    LtNat32 GetId() const override { return kCryptoAes128; }
    LtNat32 GetInputBlockSize() const override { return kBlock; }
    // Doesn't include the extra count byte that EncipherLastBlock writes.
    LtNat32 GetOutputBlockSize() const override { return kBlock; }
};

} // namespace

LcEncryptionAlg *RlAes128Create()
{
    return new LcAes128;
}
