// The encoder's objects: an algorithm, the session key it prepares for one
// direction, and the encoder that cuts a buffer into blocks and pads the
// last one. Every object and buffer lives in kit memory.
#pragma once

#include "licrypto.h"
#include "limemman.h"

#include <new>

class LcCrObject
{
public:
    virtual ~LcCrObject() = default;
    static void *operator new(size_t size) noexcept { return LiAllocate(size); }
    static void operator delete(void *block) { LiDeallocate(block); }
};

class LcSessionKey : public LcCrObject
{};

class LcEncryptionAlg : public LcCrObject
{
public:
    // A new session key, or none with the reason in status: 0x40000012 for a
    // key length the algorithm refuses, 0x20000006 when memory runs out.
    virtual LcSessionKey *CreateSessionKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes,
                                           LtStatus *status) = 0;
    // The same for one of the kit's built-in keys, which are alike in every
    // installation: an algorithm may keep what it prepares from them.
    virtual LcSessionKey *CreateBuiltInSessionKey(LtNat32 direction, LtNat32 length,
                                                  const unsigned char *bytes, LtStatus *status)
    {
        return CreateSessionKey(direction, length, bytes, status);
    }
    virtual void DestroySessionKey(LcSessionKey *key) { delete key; }
    virtual void EncipherBlock(LcSessionKey *key, const unsigned char *in, unsigned char *out) = 0;
    // The last count bytes (1 to block size - 1) to one padded block and
    // the count byte that follows it.
    virtual void EncipherLastBlock(LcSessionKey *key, LtNat32 count, const unsigned char *in,
                                   unsigned char *out) = 0;
    virtual void DecipherBlock(LcSessionKey *key, const unsigned char *in, unsigned char *out) = 0;
    virtual const char *GetName() const = 0;
    virtual LtNat32 GetId() const = 0;
    virtual LtNat32 GetInputBlockSize() const = 0;
    virtual LtNat32 GetOutputBlockSize() const = 0;
    virtual LtNat32 GetKeySize() const { return 16; }
    // Output size of processing length bytes; 0 for deciphering input that
    // no enciphering could have made (shorter than a block, or a count byte
    // outside 1 to block size - 1).
    LtNat32 GetOutputSize(LtNat32 direction, LtNat32 length, const void *data) const;
};

LcEncryptionAlg *RlBlowfishCreate();
// Wipes the schedules Blowfish keeps of the built-in keys it met.
void RlBlowfishForgetSchedule();
// How many schedules Blowfish keeps.
LtNat32 RlBlowfishKeptSchedules();
LcEncryptionAlg *RlAes128Create();

class LcEncoder : public LcCrObject
{
public:
    explicit LcEncoder(LcEncryptionAlg *algorithm) : m_algorithm(algorithm) {}
    ~LcEncoder() override;
    LtStatus start(LtNat32 direction, LtNat32 keyType, const LtData *descriptor);
    // A start with the bytes of one of the kit's built-in keys.
    LtStatus StartWithBuiltInKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes);
    LtStatus SetInitVector(LtNat32 size, const void *bytes);
    LtStatus ProcessMem(LtNat32 length, const void *data, LtNat32 *outLength, void **outBytes);
    LcEncryptionAlg *Algorithm() const { return m_algorithm; }
    LtNat32 Direction() const { return m_direction; }

private:
    LtStatus StartFromBytes(LtNat32 length, const unsigned char *bytes);
    LtStatus StartFromId(LtNat32 id);
    void DropSessionKey();
    // Whether the session key was made from these bytes for this direction.
    bool HoldsKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes) const;

    LtNat32 m_direction = 0;
    // The bytes the session key was made from, when given as bytes: a start
    // with the same bytes and direction keeps the session key (an archive
    // starts its encoder again at every page). Wiped with the session key.
    unsigned char m_keyBytes[56] = {};
    LtNat32 m_keyLength = 0;
    LtNat32 m_keyDirection = 0;
    unsigned char *m_workingVector = nullptr;
    unsigned char *m_givenVector = nullptr;
    LcSessionKey *m_sessionKey = nullptr;
    LcEncryptionAlg *m_algorithm = nullptr;
};
